/* menutree.cpp - the menu tree: node allocation and ids, the copies to and
 * from the session record, the walks, the settings conversions, linking.
 *
 * Walks are iterative: a level's parent is reached again through the Back
 * links (the first node's Back is its submenu), so a tree of any depth is
 * walked without recursion. Walks and link changes hold the tree's mutex;
 * the autostart walk collects its ids first and sends after releasing it,
 * because the main window looks the ids up while handling the commands.
 */
#define ZEQ_UNIT "Zeq - Menu Tree " ZEQ_VERSION

#include <stdlib.h>
#include <string.h>

#include "zeqmain.h"
#include "reporters.h"
#include "menutree.h"

// The semaphore is created on the first call. C++ runs the initializer of a local static once,
// even when two threads arrive together, so no start-up step has to come before the first lock. It
// has no name and starts unowned.
static HMTX TreeSem(VOID)
{
    static HMTX hmtxTree = []() {
        HMTX hmtx = NULLHANDLE;
        DosCreateMutexSem(NULL, &hmtx, 0, FALSE);
        return hmtx;
    }();
    return hmtxTree;
}

VOID MenuTreeLock(VOID)
{
    // Requests nest, and each one needs its own MenuTreeUnlock; other threads get in after the
    // last release.
    DosRequestMutexSem(TreeSem(), SEM_INDEFINITE_WAIT);
}

VOID MenuTreeUnlock(VOID)
{
    DosReleaseMutexSem(TreeSem());
}

static PSZ NewText(PCSZ psz)
{
    // A null source gives an empty text, so a NULL result means that memory ran out.
    size_t cb = psz ? strlen(psz) : 0;
    PSZ pszNew = (PSZ)malloc(cb + 1);

    if (pszNew) {
        if (cb)
            memcpy(pszNew, psz, cb);
        pszNew[cb] = '\0';
    }
    return pszNew;
}

PMENUDATA AllocateMenuData(void)
{
    // The zeroed memory matters: the links and the id start at 0, and text pointers not yet filled
    // are NULL, so FreeMenuData can release a node whose allocation stopped halfway.
    PMENUDATA pMD = (PMENUDATA)calloc(1, sizeof(MENUDATA));
    PSZ *apsz[7];
    int i;

    if (!pMD)
        return NULL;
    apsz[0] = &pMD->PgmTitle;
    apsz[1] = &pMD->WindowTitle;
    apsz[2] = &pMD->PgmName;
    apsz[3] = &pMD->PgmDirectory;
    apsz[4] = &pMD->PgmInputs;
    apsz[5] = &pMD->PgmDosSettings;
    apsz[6] = &pMD->PgmEnvironment;
    // Each text gets its own heap copy, even though it is empty, because FreeMenuData and
    // UpdateText pass these pointers to free().
    for (i = 0; i < 7; i++) {
        *apsz[i] = NewText("");
        if (!*apsz[i]) {
            FreeMenuData(pMD);
            return NULL;
        }
    }
    pMD->Item = ENTRY_EMPTY;
    // Multiplying before dividing keeps the precision: a 1024 by 768 screen gives position 153,
    // 115 and size 716, 537.
    pMD->InitXPos = (SHORT)(HookParameters.lScreenCx * 15 / 100);
    pMD->InitYPos = (SHORT)(HookParameters.lScreenCy * 15 / 100);
    pMD->InitXSize = (SHORT)(HookParameters.lScreenCx * 70 / 100);
    pMD->InitYSize = (SHORT)(HookParameters.lScreenCy * 70 / 100);
    pMD->KeyControl = KC_CTRL;
    pMD->WindowControl = SWP_RESTORE;
    return pMD;
}

VOID AssignMenuDataId(PMENUDATA pMD)
{
    // The node gets the counter's value from before the step. Ids stay within 16 bits, which is
    // what the WM_COMMAND parameter in AutostartMenuData can carry.
    pMD->id = HookParameters.MenuDataId;
    HookParameters.MenuDataId = (USHORT)(HookParameters.MenuDataId + 1);
}

VOID FreeMenuData(PMENUDATA pMD)
{
    if (!pMD)
        return;
    free(pMD->PgmTitle);
    free(pMD->WindowTitle);
    free(pMD->PgmName);
    free(pMD->PgmDirectory);
    free(pMD->PgmInputs);
    free(pMD->PgmDosSettings);
    free(pMD->PgmEnvironment);
    free(pMD);
}

VOID FreeMenuTree(PMENUDATA pFirst)
{
    PMENUDATA pMD = pFirst, pLast, pNext;

    /* Each submenu's chain is spliced in behind its node, so the whole
     * tree becomes one chain, released front to back. */
    while (pMD) {
        if (pMD->Submenu) {
            // With A holding B and C, and D after A, C's Next becomes D and A's Next becomes B,
            // which gives the chain A, B, C, D. Deeper submenus are spliced when the loop reaches
            // their node. Back links are not kept up, so ParentMenuData must not be used on the
            // chain from here on.
            for (pLast = pMD->Submenu; pLast->Next; pLast = pLast->Next)
                ;
            pLast->Next = pMD->Next;
            pMD->Next = pMD->Submenu;
            pMD->Submenu = NULL;
        }
        // Next has to be read before the node is released.
        pNext = pMD->Next;
        FreeMenuData(pMD);
        pMD = pNext;
    }
}

BOOL SessionKeepsDosSettings(USHORT us)
{
    return us == 4 || us == 7 || us == 10 || us == 11 || us == 16 || us == 18 || us == 19;
}

BOOL SessionKeepsEnvironment(USHORT us)
{
    return us == 1 || us == 2 || us == 3;
}

BOOL SessionKeepsPriority(USHORT us)
{
    // Types 16 and 18 are missing here although they keep DOS settings, so these two keep both. A
    // type in none of the three lists, such as 0, keeps its priority but neither settings text.
    return !(us == 4 || us == 7 || us == 10 || us == 11 || us == 19);
}

BOOL IsBreakSeparator(PMENUDATA pMD)
{
    // The item kind is tested as well, so a program that happens to bear this title is not taken
    // for a break.
    return pMD && pMD->Item == ENTRY_CONTROL && pMD->PgmTitle &&
           strcmp(pMD->PgmTitle, CTRL_BREAKSEPARATOR) == 0;
}

BOOL IsSeparator(PMENUDATA pMD)
{
    return pMD && pMD->Item == ENTRY_CONTROL && pMD->PgmTitle &&
           strcmp(pMD->PgmTitle, CTRL_SEPARATOR) == 0;
}

VOID MenuDataToSessionData(PMENUDATA pMD, PSESSIONDATA pSD)
{
    CopyText((PCHAR)pSD->PgmTitle, pMD->PgmTitle, sizeof(pSD->PgmTitle));
    CopyText((PCHAR)pSD->WindowTitle, pMD->WindowTitle, sizeof(pSD->WindowTitle));
    CopyText((PCHAR)pSD->PgmName, pMD->PgmName, sizeof(pSD->PgmName));
    CopyText((PCHAR)pSD->PgmDirectory, pMD->PgmDirectory, sizeof(pSD->PgmDirectory));
    CopyText((PCHAR)pSD->PgmInputs, pMD->PgmInputs, sizeof(pSD->PgmInputs));
    // Only the pointers of the two settings texts go over, so the node must outlive the record's
    // use of them.
    pSD->PgmDosSettings = pMD->PgmDosSettings;
    pSD->PgmEnvironment = pMD->PgmEnvironment;
    pSD->SessionType = pMD->SessionType;
    pSD->PgmControl = pMD->PgmControl;
    pSD->FgBg = pMD->FgBg;
    pSD->InitXPos = pMD->InitXPos;
    pSD->InitYPos = pMD->InitYPos;
    pSD->InitXSize = pMD->InitXSize;
    pSD->InitYSize = pMD->InitYSize;
    pSD->KeyControl = pMD->KeyControl;
    pSD->KeyData = pMD->KeyData;
    pSD->WindowControl = pMD->WindowControl;
    pSD->PriorityClass = pMD->PriorityClass;
    pSD->PriorityDelta = pMD->PriorityDelta;
    // The record remembers which node it was filled from.
    pSD->pMenuData = pMD;
}

/* Replaces a node's text by a copy of a record field when they differ. */
static VOID UpdateText(PSZ *ppszNode, const UCHAR *pucField, size_t cbField)
{
    char szField[257];
    PSZ pszNew;

    // The limit is the smaller of the field and the local buffer, so neither size is exceeded
    // whatever field is passed.
    CopyText(szField, (PCSZ)pucField, cbField < sizeof(szField) ? cbField : sizeof(szField));
    // An unchanged text keeps its allocation, so pointers to it stay good.
    if (*ppszNode && strcmp(*ppszNode, szField) == 0)
        return;
    pszNew = NewText(szField);
    if (!pszNew)
        return;                         /* keeps the old text */
    free(*ppszNode);
    *ppszNode = pszNew;
}

VOID SessionDataToMenuData(PMENUDATA pMD, PSESSIONDATA pSD)
{
    UpdateText(&pMD->PgmTitle, pSD->PgmTitle, sizeof(pSD->PgmTitle));
    UpdateText(&pMD->WindowTitle, pSD->WindowTitle, sizeof(pSD->WindowTitle));
    UpdateText(&pMD->PgmName, pSD->PgmName, sizeof(pSD->PgmName));
    UpdateText(&pMD->PgmDirectory, pSD->PgmDirectory, sizeof(pSD->PgmDirectory));
    UpdateText(&pMD->PgmInputs, pSD->PgmInputs, sizeof(pSD->PgmInputs));

    /* The record borrowed the node's texts: when it hands a text back, the
     * node owns it; a text it does not keep is released once, and both
     * sides get a fresh empty one. */
    if (SessionKeepsDosSettings(pSD->SessionType)) {
        // A null pointer in the record leaves the node's own text in place.
        if (pSD->PgmDosSettings)
            pMD->PgmDosSettings = pSD->PgmDosSettings;
    } else {
        /* A record text that differs from the node's replaced it, and its
         * editor released the node's (so it is not released twice). */
        free(pSD->PgmDosSettings);
        pMD->PgmDosSettings = NewText("");
        pSD->PgmDosSettings = NewText("");
    }
    if (SessionKeepsEnvironment(pSD->SessionType)) {
        if (pSD->PgmEnvironment)
            pMD->PgmEnvironment = pSD->PgmEnvironment;
    } else {
        free(pSD->PgmEnvironment);
        pMD->PgmEnvironment = NewText("");
        pSD->PgmEnvironment = NewText("");
    }

    pMD->SessionType = pSD->SessionType;
    pMD->PgmControl = pSD->PgmControl;
    pMD->FgBg = pSD->FgBg;
    pMD->InitXPos = pSD->InitXPos;
    pMD->InitYPos = pSD->InitYPos;
    pMD->InitXSize = pSD->InitXSize;
    pMD->InitYSize = pSD->InitYSize;
    pMD->KeyControl = pSD->KeyControl;
    pMD->KeyData = pSD->KeyData;
    pMD->WindowControl = pSD->WindowControl;
    pMD->PriorityClass = pSD->PriorityClass;
    pMD->PriorityDelta = pSD->PriorityDelta;
}

PMENUDATA ParentMenuData(PMENUDATA pMD)
{
    // Steps back over the siblings to the level's first node, recognized by a Back whose Submenu
    // is that node. With S holding B and C, the search from C goes to B, stops there because S's
    // Submenu is B, and returns S. At the top level the first node has no Back, which gives NULL.
    while (pMD && pMD->Back && pMD->Back->Submenu != pMD)
        pMD = pMD->Back;
    return pMD ? pMD->Back : NULL;
}

/* The node after pMD in pre-order within the tree below pFirst's level,
 * NULL at the end. *plDepth tracks the level relative to pFirst's. */
static PMENUDATA PreorderNext(PMENUDATA pMD, LONG *plDepth)
{
    // Children follow their submenu node directly. Both conditions are needed: a node with a
    // Submenu but another item kind is not entered.
    if (pMD->Item == ENTRY_SUBMENU && pMD->Submenu) {
        (*plDepth)++;
        return pMD->Submenu;
    }
    // Without a child or a sibling, the walk climbs until some ancestor has a Next. The depth
    // counter stops it at the starting level, so it does not run on into the levels above pFirst.
    while (pMD) {
        if (pMD->Next)
            return pMD->Next;
        if (*plDepth == 0)
            return NULL;
        (*plDepth)--;
        pMD = ParentMenuData(pMD);
    }
    return NULL;
}

static BOOL AddAutostartId(PMENUDATA pMD, ULONG **ppulIds, ULONG *pcIds, ULONG *pcMax)
{
    // TRUE means that the walk may go on, also for an entry that is not started; FALSE means that
    // the array could not grow.
    if (!(pMD->PgmControl & SSF_CONTROL_AUTOSTART))
        return TRUE;
    // The array doubles from 16 to 32 to 64 entries. On failure realloc leaves the old block
    // alone, so the ids collected so far stay usable.
    if (*pcIds == *pcMax) {
        ULONG cNew = *pcMax ? *pcMax * 2 : 16;
        ULONG *p = (ULONG *)realloc(*ppulIds, cNew * sizeof(ULONG));
        if (!p)
            return FALSE;
        *ppulIds = p;
        *pcMax = cNew;
    }
    (*ppulIds)[(*pcIds)++] = pMD->id;
    return TRUE;
}

VOID AutostartMenuData(PMENUDATA pFirst)
{
    ULONG *pulIds = NULL;
    ULONG cIds = 0, cMax = 0, i;
    LONG lDepth = 0;
    PMENUDATA pMD = pFirst;
    BOOL fOk = TRUE;

    /* A submenu's children come before the submenu node itself. */
    MenuTreeLock();
    while (pMD && fOk) {
        // Going down skips the submenu node for now; it is added when the inner loop climbs back
        // to it.
        if (pMD->Item == ENTRY_SUBMENU && pMD->Submenu) {
            lDepth++;
            pMD = pMD->Submenu;
            continue;
        }
        fOk = AddAutostartId(pMD, &pulIds, &cIds, &cMax);
        // Climbs out of each level that ends here, adding the submenu node it returns to. For A, S
        // holding B and C, then D, the ids are collected as A, B, C, S, D.
        while (fOk && pMD && !pMD->Next) {
            if (lDepth == 0) {
                pMD = NULL;
                break;
            }
            lDepth--;
            pMD = ParentMenuData(pMD);
            if (pMD)
                fOk = AddAutostartId(pMD, &pulIds, &cIds, &cMax);
        }
        // The inner loop leaves a node that has a Next, or NULL at the end of the starting level.
        if (pMD)
            pMD = pMD->Next;
    }
    MenuTreeUnlock();
    // When the array could not grow, the ids gathered up to then are still sent.
    for (i = 0; i < cIds; i++)
        WinSendMsg(HookParameters.hwndClient, WM_COMMAND, MPFROMSHORT((USHORT)pulIds[i]),
                   MPFROM2SHORT(CMDSRC_MENU, FALSE));
    free(pulIds);
}

PMENUDATA SearchWindowTitle(PMENUDATA pFirst, PCSZ pszWindowTitle, PCSZ pszSwitchTitle,
                            PULONG pfFound)
{
    PMENUDATA pMD, pFound = NULL;
    LONG lDepth = 0;

    MenuTreeLock();
    for (pMD = pFirst; pMD; pMD = PreorderNext(pMD, &lDepth)) {
        // strstr finds an empty string in any text, so an entry without a window title would match
        // every window.
        if (!pMD->WindowTitle || !*pMD->WindowTitle)
            continue;
        if ((pszWindowTitle && strstr(pszWindowTitle, pMD->WindowTitle)) ||
            (pszSwitchTitle && strstr(pszSwitchTitle, pMD->WindowTitle))) {
            pFound = pMD;
            if (pfFound)
                *pfFound = TRUE;
            break;
        }
    }
    MenuTreeUnlock();
    return pFound;
}

PMENUDATA SearchMenuDataId(PMENUDATA pFirst, ULONG id)
{
    PMENUDATA pMD, pFound = NULL;
    LONG lDepth = 0;

    MenuTreeLock();
    // Should two nodes share an id after the counter wrapped, the one met first is returned.
    for (pMD = pFirst; pMD; pMD = PreorderNext(pMD, &lDepth))
        if (pMD->id == id) {
            pFound = pMD;
            break;
        }
    MenuTreeUnlock();
    return pFound;
}

PSZ SettingsListToText(PCSZ pList, PULONG pcb)
{
    ULONG cbIn = *pcb, cStrings = 0, i, o = 0;
    PSZ pszText;

    for (i = 0; i < cbIn; i++)
        if (pList[i] == '\0')
            cStrings++;
    // Each NUL grows into the two bytes CR LF, and one byte is added for the final NUL. "A=1" and
    // "B=2" with their terminators take 8 bytes and give 8 + 2 + 1 = 11.
    pszText = (PSZ)malloc(cbIn + cStrings + 1);
    if (!pszText)
        return NULL;
    for (i = 0; i < cbIn; i++) {
        if (pList[i] == '\0') {
            pszText[o++] = '\r';
            pszText[o++] = '\n';
        } else if (pList[i] == '\n') {
            pszText[o++] = '*';
        } else {
            pszText[o++] = pList[i];
        }
    }
    pszText[o] = '\0';
    *pcb = cbIn + cStrings + 1;
    return pszText;
}

PSZ SettingsTextToList(PCSZ pText, PULONG pcb)
{
    ULONG cbIn = *pcb, cbText, i, o = 0;
    PSZ pList;

    // The text ends at its NUL or after *pcb bytes, whichever comes first, so it need not be
    // terminated within that size.
    cbText = pText ? (ULONG)strnlen(pText, cbIn) : 0;
    // The list is not longer than the text, as CR LF shrinks to one byte and other characters keep
    // their size. The extra byte keeps the request above zero for an empty text.
    pList = (PSZ)malloc(cbText + 1);
    if (!pList) {
        *pcb = 0;
        return NULL;
    }
    for (i = 0; i < cbText; i++) {
        // A CR without a following LF is copied as an ordinary character.
        if (pText[i] == '\r' && i + 1 < cbText && pText[i + 1] == '\n') {
            pList[o++] = '\0';
            i++;
        } else if (pText[i] == '*') {
            pList[o++] = '\n';
        } else {
            pList[o++] = pText[i];
        }
    }
    if (o == 0) {
        free(pList);
        *pcb = 0;
        return NULL;
    }
    *pcb = o;
    return pList;
}

VOID LinkMenuDataAfter(PMENUDATA pMD, PMENUDATA pBack)
{
    MenuTreeLock();
    // pBack must not be null. Its old Next has to be saved in the new node before it is
    // overwritten, or the rest of the level would be lost.
    pMD->Back = pBack;
    pMD->Next = pBack->Next;
    if (pMD->Next)
        pMD->Next->Back = pMD;
    pBack->Next = pMD;
    MenuTreeUnlock();
}

VOID LinkMenuDataFirst(PMENUDATA pMD, PMENUDATA pSubmenu)
{
    PMENUDATA pOld;

    MenuTreeLock();
    pOld = pSubmenu ? pSubmenu->Submenu : HookParameters.pMenuRoot;
    // The placeholder is released only when it stands alone; with a node behind it, it stays and
    // becomes the second node.
    if (pOld && pOld->Item == ENTRY_EMPTY && !pOld->Next) {
        FreeMenuData(pOld);
        pOld = NULL;
    }
    // The first node's Back names the submenu, or is NULL at the top level; ParentMenuData relies
    // on this. The submenu's Item is not changed here, and the walks enter it only when that is
    // ENTRY_SUBMENU.
    pMD->Back = pSubmenu;
    pMD->Next = pOld;
    if (pOld)
        pOld->Back = pMD;
    if (pSubmenu)
        pSubmenu->Submenu = pMD;
    else
        HookParameters.pMenuRoot = pMD;
    MenuTreeUnlock();
}

VOID UnlinkMenuData(PMENUDATA pMD)
{
    PMENUDATA pBack, pNext;
    BOOL fFirst;

    MenuTreeLock();
    pBack = pMD->Back;
    pNext = pMD->Next;
    // Back has two meanings: the owning submenu for a first node, the previous sibling for the
    // others. This test tells which link has to be changed below.
    fFirst = !pBack || pBack->Submenu == pMD;
    if (!pNext && fFirst) {
        /* The level would be empty: it keeps a placeholder. */
        pNext = AllocateMenuData();
    }
    // This also gives a new placeholder its Back, since it takes the removed node's place in the
    // level.
    if (pNext)
        pNext->Back = pBack;
    if (fFirst) {
        if (pBack)
            pBack->Submenu = pNext;
        else if (HookParameters.pMenuRoot == pMD)
            HookParameters.pMenuRoot = pNext;
    } else {
        pBack->Next = pNext;
    }
    // This comes after the root was updated; earlier, removing the root itself would make the
    // current level the removed node again.
    if (HookParameters.pMenuCurrent == pMD)
        HookParameters.pMenuCurrent = HookParameters.pMenuRoot;
    // Clearing the links detaches the node from its old neighbours; its Submenu stays with it.
    pMD->Back = NULL;
    pMD->Next = NULL;
    MenuTreeUnlock();
}
