/* objimport.cpp - turns a tree of extracted Workplace Shell objects into
 * menu entries of the level the setup dialog shows.
 *
 * The tree lies in a block shared with the extractor, at the same address
 * in both processes; ImportObjectBlock checks it (objtree.cpp) before
 * ImportObjectTree follows a single address, so a damaged or hostile block
 * is refused whole and imports nothing.
 */
#include "zeqmain.h"
#include "objimport.h"
#include "objtree.h"
#include "menutree.h"
#include "popupmenu.h"
#include "reporters.h"
#include "setupdlg.h"

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>

#define ZEQ_UNIT "Zeq - Object Import " ZEQ_VERSION

/* A refused tree's box has no help panel of its own. */
#define IDMB_OBJECTTREE         3114

// ObjectTreeItem accepts a drag item only when it offers this mechanism and format, so the
// extractor must use the same two strings.
#define OBJIMPORT_RMF_MECH      "DRM_WPS2ZEQ"
#define OBJIMPORT_RMF_FMT       "DRF_WPS2ZEQ"

#define IMPORT_EXECUTABLE       260     /* the executable as examined */
#define IMPORT_COMMAND          520     /* a batch file's command text */

static VOID ReplaceText(PSZ *ppsz, PCSZ pszNew)
{
    // The copy is made before the old text is released, so a failure keeps the old text and pszNew
    // may even point into it.
    PSZ psz = strdup(pszNew);

    if (!psz)
        return;
    free(*ppsz);
    *ppsz = psz;
}

/* Is the executable a command file for the command processor? */
static BOOL IsBatchFile(PCSZ pszExecutable)
{
    CHAR szUpper[IMPORT_EXECUTABLE];
    PCHAR pc;

    CopyText(szUpper, pszExecutable, sizeof(szUpper));
    // The cast to UCHAR is needed because toupper is undefined for negative values, which
    // characters above 127 can be where CHAR is signed.
    for (pc = szUpper; *pc; pc++)
        *pc = (CHAR)toupper((UCHAR)*pc);
    return strstr(szUpper, ".CMD") != NULL || strstr(szUpper, ".BAT") != NULL;
}

// Fields that are null or empty leave the node's values as they were, so defaults from
// AllocateMenuData survive. All texts are copied, and the node keeps no pointer into the record.
VOID ProgDetailsToMenuData(PMENUDATA pMD, const PROGDETAILS *pD)
{
    CHAR szCommand[IMPORT_COMMAND];
    BOOL fBatch = FALSE;

    pMD->Item = ENTRY_PROGRAM;
    if (pD->pszTitle && *pD->pszTitle) {
        ReplaceText(&pMD->PgmTitle, pD->pszTitle);
        ReplaceText(&pMD->WindowTitle, pD->pszTitle);
    } else {
        ReplaceText(&pMD->PgmTitle, "Unknown");
    }
    if (pD->pszStartupDir && *pD->pszStartupDir)
        ReplaceText(&pMD->PgmDirectory, pD->pszStartupDir);
    if (pD->pszExecutable && *pD->pszExecutable) {
        fBatch = IsBatchFile(pD->pszExecutable);
        // A batch file is not stored as PgmName; its path goes into the inputs together with its
        // parameters. C:\GO.CMD with the parameter X gives "/c C:\GO.CMD X".
        if (fBatch) {
            /* The command processor runs it: "/c" and the file, quoted
             * when its path holds a blank. */
            if (strchr(pD->pszExecutable, ' '))
                snprintf(szCommand, sizeof(szCommand), "/c \"%s\"\"", pD->pszExecutable);
            else
                snprintf(szCommand, sizeof(szCommand), "/c %s", pD->pszExecutable);
            if (pD->pszParameters && *pD->pszParameters) {
                // snprintf ends the text inside the buffer even when it cuts it, so cb is at most
                // 519 and the remaining size is at least 1.
                size_t cb = strlen(szCommand);
                snprintf(szCommand + cb, sizeof(szCommand) - cb, " %s", pD->pszParameters);
            }
            ReplaceText(&pMD->PgmInputs, szCommand);
        } else {
            ReplaceText(&pMD->PgmName, pD->pszExecutable);
        }
    }
    // For a batch file the parameters are already part of the command text, and storing them here
    // would overwrite it.
    if (!fBatch && pD->pszParameters && *pD->pszParameters)
        ReplaceText(&pMD->PgmInputs, pD->pszParameters);
    if (pD->pszEnvironment && *pD->pszEnvironment) {
        /* The list's bytes up to its last string's terminator. */
        PCSZ pc = pD->pszEnvironment;
        ULONG cb;
        PSZ pszText;

        // Steps from string to string up to the empty one that closes the list. For "A=1" and
        // "B=2" it moves 4 bytes twice, so cb is 8 and the closing NUL is not counted; counting it
        // would add a blank line to the text.
        while (*pc)
            pc += strlen(pc) + 1;
        cb = (ULONG)(pc - pD->pszEnvironment);
        pszText = SettingsListToText(pD->pszEnvironment, &cb);
        if (pszText) {
            // The converted text comes from malloc and now belongs to the node, which releases it
            // in FreeMenuData.
            free(pMD->PgmDosSettings);
            pMD->PgmDosSettings = pszText;
        }
    }
    if (pD->progt.fbVisible & SHE_INVISIBLE)
        pMD->PgmControl |= SSF_CONTROL_INVISIBLE;
    pMD->SessionType = (USHORT)pD->progt.progc;
}

/* An other object's "title@identifier", split at the last '@'. */
static VOID OtherToMenuData(PMENUDATA pMD, PCSZ pszText)
{
    // Splitting at the last '@' lets a title contain one: "A@B@ID" gives the title "A@B" and the
    // name "ID". Without any '@' the whole text is the title and the name is empty.
    PCSZ pszAt = strrchr(pszText, '@');
    size_t cbTitle = pszAt ? (size_t)(pszAt - pszText) : strlen(pszText);
    // The title is cut in a private copy, so the text in the shared block is not written to.
    PSZ pszTitle = (PSZ)malloc(cbTitle + 1);

    pMD->Item = ENTRY_PROGRAM;
    pMD->SessionType = PROG_WPSOBJECT;
    if (pszTitle) {
        memcpy(pszTitle, pszText, cbTitle);
        pszTitle[cbTitle] = '\0';
        ReplaceText(&pMD->PgmTitle, pszTitle);
        ReplaceText(&pMD->WindowTitle, pszTitle);
        free(pszTitle);
    }
    ReplaceText(&pMD->PgmName, pszAt ? pszAt + 1 : "");
}

VOID ImportObjectTree(PMENUDATA pLevel, POBJECTNODE pFirst)
{
    PMENUDATA pL = pLevel, pN;
    POBJECTNODE pObject;

    if (!pL)
        return;
    // pLevel may be any node of the level, since new entries go behind its last one.
    while (pL->Next)
        pL = pL->Next;
    for (pObject = pFirst; pObject; pObject = (POBJECTNODE)(uintptr_t)pObject->Next) {
        // An ENTRY_EMPTY node at the end is filled instead of getting a neighbour. This can happen
        // for the first object only, because each pass leaves pL as a program or a submenu.
        if (pL->Item != ENTRY_EMPTY) {
            pN = AllocateMenuData();
            // Entries linked before memory ran out stay in the menu.
            if (!pN)
                return;
            LinkMenuDataAfter(pN, pL);
            pL = pN;
        }
        AssignMenuDataId(pL);
        switch (pObject->Type) {
        case OBJECT_PROGRAM:
            ProgDetailsToMenuData(pL, (const PROGDETAILS *)(uintptr_t)pObject->Data);
            InsertPopupMenuItem(pL);
            break;
        case OBJECT_FOLDER:
            pN = AllocateMenuData();
            if (!pN)
                return;
            ReplaceText(&pL->PgmTitle, (PCSZ)(uintptr_t)pObject->Data);
            // The three changes happen under the lock, so a walk on the other thread sees either
            // no submenu or one with its first node in place.
            MenuTreeLock();
            pN->Back = pL;
            pL->Submenu = pN;
            pL->Item = ENTRY_SUBMENU;
            MenuTreeUnlock();
            InsertPopupMenuItem(pL);
            // The new placeholder is the level for the children: the first child fills it, and an
            // empty folder keeps it. The recursion is bounded, because the check refuses trees
            // deeper than OBJTREE_MAXDEPTH.
            ImportObjectTree(pN, (POBJECTNODE)(uintptr_t)pObject->Child);
            break;
        // After ObjTreeCheck only OBJECT_OTHER can arrive here, as unknown types were refused.
        default:
            OtherToMenuData(pL, (PCSZ)(uintptr_t)pObject->Data);
            InsertPopupMenuItem(pL);
            break;
        }
    }
}

BOOL ImportObjectBlock(HWND hwndOwner, PMENUDATA pLevel, PVOID pBlock)
{
    CHAR szText[200];
    // The block's own address is passed as the base, so the addresses stored in it must be valid
    // in this process too. A NULL result means that the tree passed.
    PCSZ pszWhy = ObjTreeCheck(pBlock, (ULONG)(uintptr_t)pBlock, OBJTREE_BLOCKSIZE);

    if (pszWhy) {
        snprintf(szText, sizeof(szText),
                 "The dropped objects cannot be imported: %s. Nothing was added to the menu - continuing...",
                 pszWhy);
        USERINFO(hwndOwner, IDMB_OBJECTTREE, MB_MOVEABLE | MB_OK | MB_ERROR, szText);
        return FALSE;
    }
    // The first object lies at the very start of the block, where the check began as well.
    ImportObjectTree(pLevel, (POBJECTNODE)pBlock);
    return TRUE;
}

BOOL ImportSharedObjects(HWND hwndOwner, PMENUDATA pLevel, PVOID pBlock)
{
    if (!pBlock || DosGetSharedMem(pBlock, PAG_READ | PAG_WRITE) != NO_ERROR)
        return FALSE;
    // The result is not passed on: TRUE tells the caller that the block could be accessed, even
    // when its tree was refused and the user was told.
    ImportObjectBlock(hwndOwner, pLevel, pBlock);
    // The block can go now, because the new entries hold their own copies of its texts.
    DosFreeMem(pBlock);
    return TRUE;
}

/* Is this the extractor's one item of an object tree? */
static PDRAGITEM ObjectTreeItem(PDRAGINFO pInfo)
{
    PDRAGITEM pItem = DrgQueryDragitemPtr(pInfo, 0);

    if (!pItem || !DrgVerifyRMF(pItem, OBJIMPORT_RMF_MECH, OBJIMPORT_RMF_FMT))
        return NULL;
    return pItem;
}

MRESULT EXPENTRY ObjectDropListProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    PDRAGINFO pInfo;
    PDRAGITEM pItem;
    HWND hwndDlg;

    switch (msg) {
    case DM_DRAGOVER:
        pInfo = (PDRAGINFO)PVOIDFROMMP(mp1);
        if (!DrgAccessDraginfo(pInfo))
            break;
        // Several items, or one of another format, are answered with DOR_NODROP.
        if (DrgQueryDragitemCount(pInfo) == 1 && ObjectTreeItem(pInfo))
            return MRFROM2SHORT(DOR_DROP, DO_UNKNOWN);
        return MRFROM2SHORT(DOR_NODROP, DO_UNKNOWN);

    case DM_DROP:
        pInfo = (PDRAGINFO)PVOIDFROMMP(mp1);
        // Without access to the drag information the message goes on to the list's own procedure.
        if (!DrgAccessDraginfo(pInfo))
            break;
        pItem = ObjectTreeItem(pInfo);
        if (!pItem)
            return (MRESULT)0;
        hwndDlg = WinQueryWindow(hwnd, QW_PARENT);
        // The tree goes into the level that pMenuCurrent points to; the drag item's id carries the
        // block's address.
        if (!ImportSharedObjects(hwndDlg, HookParameters.pMenuCurrent, (PVOID)(uintptr_t)pItem->ulItemID))
            break;
        // The dialog, as the list's parent, refills the list from the level's nodes. The message
        // is then still passed to the list's own procedure.
        WinSendMsg(hwndDlg, WM_SETUPLISTBOX, MPFROMP(HookParameters.pMenuCurrent), MPVOID);
        break;
    }
    // Until a previous procedure has been saved, PM's default handling takes the message.
    if (!pfnSetupListBoxProcedure)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    return pfnSetupListBoxProcedure(hwnd, msg, mp1, mp2);
}
