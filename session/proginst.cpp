/* proginst.cpp - the program installation notebook, dialog 400.
 *
 * The frame loads six page dialogs into notebook 401; all pages share one
 * procedure, and a message sent to any page acts on the page that owns the
 * controls it touches, through the page table below. Nothing but KeyData
 * is written into the record before OK: the key list releases the entry's
 * own hotkey while the dialog is open, OK reserves the key finally chosen,
 * Cancel reserves the saved one again.
 */
#include "proginst.h"
#include "menutree.h"
#include "reporters.h"
#include "zeqmain.h"
#include "smalldlg.h"
#include "pmvdmp.h"

#include <stdlib.h>
#include <string.h>

#define ZEQ_UNIT "Zeq - Dialog " ZEQ_VERSION

#define PI_STYLE            (MB_OK | MB_INFORMATION | MB_MOVEABLE)
// The tab width is held to at least this value before MeasureTabs adds 5, so the narrowest tab
// comes out at 55.
#define PI_TABMINWIDTH      50
// Upper end of the priority delta. SetupPriority and ScrollPriority hold the value to 0 through
// 31, and the scroll bar gets the same range.
#define PI_DELTAMAX         31
// EditDosSettings adds this to the text length when it empties the settings field, so that the
// delete reaches past the end of the text.
#define PI_SETTINGSMAX      8192
#define IDMB_VDMSUPPORT     3103

// The PAGE_ numbers are indexes into aNotebookPage. Reordering the table without them would send
// messages to the wrong page.
#define PAGE_APPLICATION    0
#define PAGE_SESSION        1
#define PAGE_STYLE          2
#define PAGE_HOTKEY         3
#define PAGE_PRIORITY       4
#define PAGE_ENVIRONMENT    5

// One page of the notebook. The first four fields are fixed; hwndPage and ulPageId belong to one
// opening of the dialog and are reset in WM_INITDLG before the pages are loaded.
typedef struct _NOTEBOOKPAGE {
    USHORT usDialogId;
    PCSZ   pszStatusText;
    PCSZ   pszTabText;
    USHORT usHelpPanel;
    HWND   hwndPage;
    ULONG  ulPageId;
} NOTEBOOKPAGE;

// The rows stand in PAGE_ order, which is also the order of the tabs, because InitNotebook inserts
// each page behind the last one. The tilde marks the mnemonic and is left out when the tab width
// is measured.
static NOTEBOOKPAGE aNotebookPage[PI_PAGES] = {
    {IDD_PIAPPLICATION, "Application Settings", "~Application", IDD_PIAPPLICATION, NULLHANDLE, 0},
    {IDD_PISESSION, "Session Settings", "~Session", IDD_PISESSION, NULLHANDLE, 0},
    {IDD_PISTYLE, "Style Settings", "S~tyle", IDD_PISTYLE, NULLHANDLE, 0},
    {IDD_PIHOTKEY, "Hotkey Settings", "Hot~key", IDD_PIHOTKEY, NULLHANDLE, 0},
    {IDD_PIPRIORITY, "Priority Settings", "~Priority", IDD_PIPRIORITY, NULLHANDLE, 0},
    {IDD_PIENVIRONMENT, "Environment Settings", "~Environment", IDD_PIENVIRONMENT, NULLHANDLE, 0},
};

/* The state of the open dialog: it is modal, so there is one. */
static PSESSIONDATA pSessionData;
// The hotkey as it was on opening. FillKeyList sets KeyData in the record to 0 once it has
// released the key, so Cancel needs this copy to reserve the key again.
static USHORT       usSavedKeyControl;
static USHORT       usSavedKeyData;
static PMENUDATA    pSavedMenuData;
// The delta the scroll bar stands for. Line and page commands are relative, so ScrollPriority
// needs the last value; the entry field and the slider are updated together with it.
static SHORT        sPriorityDelta;
// Lets a page pass its Escape on to the notebook dialog. It is NULLHANDLE again after WM_DESTROY,
// so nothing is posted to a dialog that is gone.
static HWND         hwndProgramDialog;

/* ---- Control groups ------------------------------------------------------- */

#define GROUP_SHOWN         0
// The controls stay visible but can't be used, in contrast to GROUP_HIDDEN, where a static text
// may take their place.
#define GROUP_DISABLED      1
#define GROUP_HIDDEN        2

// One control of a group that changes state as a whole. A group may span pages, since each item
// names its own page; an item with usControl 0 ends the list.
typedef struct _GROUPITEM {
    USHORT usPage;
    USHORT usControl;
    USHORT usBehind;        /* the static text shown when it is hidden, or 0 */
} GROUPITEM;

#define GROUP_END           {0, 0, 0}

static const GROUPITEM aGroupEnvironment[] = {{PAGE_ENVIRONMENT, IDML_ENVIRONMENT, IDST_NOENVIRONMENT}, GROUP_END};
static const GROUPITEM aGroupDosSettings[] = {
    {PAGE_APPLICATION, IDML_DOSSETTINGS, IDST_NODOSSETTINGS}, {PAGE_APPLICATION, IDPB_DOSSETTINGS, 0}, GROUP_END};
static const GROUPITEM aGroupDirectory[] = {
    {PAGE_APPLICATION, IDEF_PGMDIRECTORY, 0}, {PAGE_APPLICATION, IDEF_PGMINPUTS, 0}, GROUP_END};
static const GROUPITEM aGroupPriority[] = {
    {PAGE_PRIORITY, IDRB_PRTYIDLE, 0}, {PAGE_PRIORITY, IDRB_PRTYREGULAR, 0}, {PAGE_PRIORITY, IDRB_PRTYCRITICAL, 0},
    {PAGE_PRIORITY, IDRB_PRTYSERVER, 0}, {PAGE_PRIORITY, IDEF_PRTYDELTA, 0}, {PAGE_PRIORITY, IDSB_PRTYDELTA, 0},
    GROUP_END};
static const GROUPITEM aGroupStyle[] = {
    {PAGE_STYLE, IDRB_MAXIMIZED, 0}, {PAGE_STYLE, IDRB_MINIMIZED, 0}, {PAGE_STYLE, IDCB_SETPOS, 0},
    {PAGE_STYLE, IDCB_INVISIBLE, 0}, {PAGE_STYLE, IDCB_NOAUTOCLOSE, 0}, {PAGE_STYLE, IDCB_BACKGROUND, 0},
    {PAGE_STYLE, IDEF_XPOS, 0}, {PAGE_STYLE, IDEF_YPOS, 0}, {PAGE_STYLE, IDEF_XSIZE, 0},
    {PAGE_STYLE, IDEF_YSIZE, 0}, GROUP_END};
static const GROUPITEM aGroupWinOs2[] = {
    {PAGE_SESSION, IDRB_REALMODE, 0}, {PAGE_SESSION, IDRB_STANDARDMODE, 0}, {PAGE_SESSION, IDRB_ENHANCEDMODE, 0},
    {PAGE_SESSION, IDCB_SEPARATESESSION, 0}, GROUP_END};
// The four number fields are also part of aGroupStyle. This smaller group lets the IDCB_SETPOS
// check box switch them without touching the rest of the style page.
static const GROUPITEM aGroupSizePosition[] = {
    {PAGE_STYLE, IDEF_XPOS, 0}, {PAGE_STYLE, IDEF_YPOS, 0}, {PAGE_STYLE, IDEF_XSIZE, 0},
    {PAGE_STYLE, IDEF_YSIZE, 0}, GROUP_END};
static const GROUPITEM aGroupHotkey[] = {
    {PAGE_HOTKEY, IDRB_HKDEFAULT, 0}, {PAGE_HOTKEY, IDRB_HKMAXIMIZED, 0}, {PAGE_HOTKEY, IDRB_HKRESTORED, 0},
    {PAGE_HOTKEY, IDRB_CTRLKEY, 0}, {PAGE_HOTKEY, IDRB_ALTKEY, 0}, {PAGE_HOTKEY, IDCO_HOTKEY, 0}, GROUP_END};

/* Radio button sets, in the order their values count. */
static const USHORT aSessionButtons[] = {IDRB_WPSDEFAULT, IDRB_OS2FULLSCREEN, IDRB_OS2WINDOW, IDRB_PM,
                                         IDRB_DOSFULLSCREEN, IDRB_DOSWINDOW, IDRB_WPSOBJECT, IDRB_WINOS2, 0};
// Runs parallel to the first seven entries of aSessionButtons. IDRB_WINOS2 has no entry here,
// because its type also depends on the mode buttons and the separate session box; see
// QuerySessionType.
static const USHORT aSessionTypes[] = {0, PROG_FULLSCREEN, PROG_WINDOWABLEVIO, PROG_PM, PROG_VDM,
                                       PROG_WINDOWEDVDM, PROG_WPSOBJECT};
static const USHORT aModeButtons[] = {IDRB_REALMODE, IDRB_STANDARDMODE, IDRB_ENHANCEDMODE, 0};
static const USHORT aStyleButtons[] = {IDRB_RESTORED, IDRB_MAXIMIZED, IDRB_MINIMIZED, 0};
static const USHORT aHotkeyStateButtons[] = {IDRB_HKDEFAULT, IDRB_HKMAXIMIZED, IDRB_HKRESTORED, 0};
static const USHORT aModifierButtons[] = {IDRB_CTRLKEY, IDRB_ALTKEY, 0};
// The position in this set is the value stored in PriorityClass: IDRB_PRTYNOCHANGE is 0,
// IDRB_PRTYREGULAR is 2 and IDRB_PRTYSERVER is 4. The order must not change.
static const USHORT aPriorityButtons[] = {IDRB_PRTYNOCHANGE, IDRB_PRTYIDLE, IDRB_PRTYREGULAR,
                                          IDRB_PRTYCRITICAL, IDRB_PRTYSERVER, 0};

// Gives NULLHANDLE for a page number outside the table and for a page that is not loaded, so
// callers have to expect it.
static HWND PageWindow(USHORT usPage)
{
    return usPage < PI_PAGES ? aNotebookPage[usPage].hwndPage : NULLHANDLE;
}

static HWND PageItem(USHORT usPage, USHORT usControl)
{
    HWND hwndPage = PageWindow(usPage);

    return hwndPage ? WinWindowFromID(hwndPage, usControl) : NULLHANDLE;
}

// Puts a whole group into one of the GROUP_ states. Calls may repeat or follow in any order,
// because visibility is set each time, for the control as well as for the text behind it.
static VOID SetGroup(const GROUPITEM *pGroup, ULONG ulState)
{
    for (; pGroup->usControl != 0; pGroup++) {
        HWND hwndControl = PageItem(pGroup->usPage, pGroup->usControl);

        WinShowWindow(hwndControl, ulState != GROUP_HIDDEN);
        // A hidden control keeps its enabled state; the next call with GROUP_SHOWN or
        // GROUP_DISABLED sets it anew.
        if (ulState != GROUP_HIDDEN)
            WinEnableWindow(hwndControl, ulState == GROUP_SHOWN);
        if (pGroup->usBehind)
            WinShowWindow(PageItem(pGroup->usPage, pGroup->usBehind), ulState == GROUP_HIDDEN);
    }
}

static BOOL IsChecked(USHORT usPage, USHORT usControl)
{
    return SHORT1FROMMR(WinSendMsg(PageItem(usPage, usControl), BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
}

// BM_SETCHECK changes the mark without a WM_CONTROL message. Code that also wants the enabling
// rules to run has to call SimulateClick afterwards.
static VOID SetCheck(USHORT usPage, USHORT usControl, BOOL fChecked)
{
    WinSendMsg(PageItem(usPage, usControl), BM_SETCHECK, MPFROMSHORT(fChecked ? 1 : 0), MPVOID);
}

/* Checks one button of a radio set and unchecks the others. */
static VOID CheckRadio(USHORT usPage, const USHORT *pusSet, USHORT usChecked)
{
    // The set ends with 0. If usChecked is not in the set, every button in it ends up unchecked.
    for (; *pusSet; pusSet++)
        SetCheck(usPage, *pusSet, *pusSet == usChecked);
}

/* The checked button of a radio set, 0 when none is. */
static USHORT CheckedRadio(USHORT usPage, const USHORT *pusSet)
{
    for (; *pusSet; pusSet++)
        if (IsChecked(usPage, *pusSet))
            return *pusSet;
    return 0;
}

/* A click on a control, as the control itself would report it. */
static VOID SimulateClick(USHORT usPage, USHORT usControl)
{
    // Sent and not posted, so the page has applied its rules by the time this returns. The message
    // goes to the page that owns the control, which matters because ProgramPageProcedure compares
    // its window with the page table for some controls.
    WinSendMsg(PageWindow(usPage), WM_CONTROL, MPFROM2SHORT(usControl, BN_CLICKED),
               MPFROMHWND(PageItem(usPage, usControl)));
}

static VOID SetItemNumber(USHORT usPage, USHORT usControl, LONG lValue)
{
    CHAR szNumber[16];

    snprintf(szNumber, sizeof(szNumber), "%ld", (long)lValue);
    WinSetWindowText(PageItem(usPage, usControl), szNumber);
}

/* The decimal value of a field's first cchMax characters (leading blanks
 * and a sign allowed), 0 when it holds none. */
static LONG QueryItemNumber(USHORT usPage, USHORT usControl, LONG cchMax)
{
    // Starts empty, so that a missing page or field gives 0. The count passed on includes the
    // closing NUL: for cchMax 5 it is 6, so "-1234" is read in full. Reading stops at the first
    // character that is not a digit, so "12ab" gives 12.
    CHAR szNumber[16] = "";

    WinQueryWindowText(PageItem(usPage, usControl), cchMax + 1 <= (LONG)sizeof(szNumber) ? cchMax + 1 : 16,
                       szNumber);
    return strtol(szNumber, NULL, 10);
}

// Holds a number to the range of a SHORT instead of letting the cast wrap: 40000 becomes 32767,
// where a plain cast would give a negative number.
static SHORT ToShort(LONG l)
{
    return (SHORT)(l < -32768 ? -32768 : l > 32767 ? 32767 : l);
}

/* The whole text of a window in a new heap text. */
static PSZ QueryWholeText(HWND hwnd)
{
    // The caller frees the result. NULL means that no memory was left; an empty window gives an
    // empty text, not NULL.
    LONG cch = WinQueryWindowTextLength(hwnd);
    PSZ  pszText = (PSZ)malloc(cch + 1);

    if (pszText == NULL)
        return NULL;
    // Makes the buffer a valid empty text even if the query copies nothing.
    pszText[0] = '\0';
    WinQueryWindowText(hwnd, cch + 1, pszText);
    return pszText;
}

/* A settings text as the record keeps it: the lines of the field, every
 * CR and LF at its end removed and, if anything is left, one CR LF. */
static PSZ QuerySettingsText(HWND hwnd)
{
    PSZ    pszText = QueryWholeText(hwnd);
    size_t cb;

    if (pszText == NULL)
        return NULL;
    // For "A=1" followed by two CR LF pairs, cb starts at 7 and goes down to 3. The block is then
    // resized to 6 bytes: the three characters, one CR LF and the NUL. A text of nothing but line
    // ends becomes the empty text.
    cb = strlen(pszText);
    while (cb > 0 && (pszText[cb - 1] == '\r' || pszText[cb - 1] == '\n'))
        cb--;
    pszText[cb] = '\0';
    if (cb > 0) {
        PSZ pszLonger = (PSZ)realloc(pszText, cb + 3);

        // A failed realloc leaves the old block allocated, so it has to be freed here.
        if (pszLonger == NULL) {
            free(pszText);
            return NULL;
        }
        pszText = pszLonger;
        // The three bytes are CR, LF and the closing NUL of the literal.
        memcpy(pszText + cb, "\r\n", 3);
    }
    return pszText;
}

/* Replaces one of the record's settings texts by a new heap text. */
static VOID ReplaceSettings(PSZ *ppszField, HWND hwndField)
{
    PSZ pszNew = QuerySettingsText(hwndField);

    if (pszNew == NULL)
        return;             /* out of memory: the record keeps its text */
    // The old text goes only once the new one exists. The field must therefore hold NULL or a
    // pointer from malloc, and the record owns the new text from here on.
    free(*ppszField);
    *ppszField = pszNew;
}

/* ---- Hotkeys ---------------------------------------------------------------- */

static PKEYDATA KeyTable(VOID)
{
    return HookParameters.pKeyData;
}

/* Marks the entry with this key and modifier as taken by pOwner. */
static VOID ReserveKey(USHORT usKeyControl, USHORT usKeyData, PMENUDATA pOwner)
{
    PKEYDATA pKD = KeyTable();
    ULONG    i;

    // Key 0 stands for "no hotkey", so an entry that had none can be passed here without marking
    // anything.
    if (pKD == NULL || usKeyData == 0)
        return;
    for (i = 0; i < ZEQ_KEYCOUNT; i++)
        if (pKD[i].usFlags == usKeyControl && pKD[i].usCharacter == usKeyData) {
            pKD[i].ulBound = 1;
            pKD[i].pMenuData = pOwner;
        }
}

/* The key list of 489 for a modifier: the record's own key is released,
 * the free keys are listed. A key that another entry holds is never
 * released, whatever the record says. */
static VOID FillKeyList(USHORT usModifier)
{
    HWND     hwndKey = PageItem(PAGE_HOTKEY, IDCO_HOTKEY);
    PKEYDATA pKD = KeyTable();
    // Tells whether the entry field already shows a key. The record's own key has precedence;
    // without one, the first free key listed below is shown.
    BOOL     fTextSet = FALSE;
    ULONG    i;

    if (pSessionData->KeyData != 0) {
        CHAR szKey[2] = {(CHAR)pSessionData->KeyData, '\0'};

        WinSetWindowText(hwndKey, szKey);
        fTextSet = TRUE;
    }
    WinSendMsg(hwndKey, LM_DELETEALL, MPVOID, MPVOID);
    if (pKD == NULL)
        return;
    for (i = 0; i < ZEQ_KEYCOUNT; i++) {
        // The key is released only if it is free already or held by this record's menu entry.
        // Clearing KeyData makes this happen once: after a change to the other modifier the record
        // has no key of its own left, and the first free key there is proposed.
        if (pSessionData->KeyData != 0 && pKD[i].usCharacter == pSessionData->KeyData &&
            pKD[i].usFlags == usModifier &&
            (pKD[i].ulBound == 0 || pKD[i].pMenuData == pSessionData->pMenuData)) {
            pKD[i].ulBound = 0;
            pKD[i].pMenuData = NULL;
            pSessionData->KeyData = 0;
        }
        // This test follows the release on purpose, so the record's own key, just made free, is
        // listed among the others.
        if (pKD[i].ulBound == 0 && pKD[i].usFlags == usModifier) {
            CHAR szKey[2] = {(CHAR)pKD[i].usCharacter, '\0'};

            WinSendMsg(hwndKey, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(szKey));
            if (!fTextSet) {
                WinSetWindowText(hwndKey, szKey);
                fTextSet = TRUE;
            }
        }
    }
}

/* The switch-list titles of the windows that can be switched to. */
static VOID FillWindowList(HWND hwndPage)
{
    HAB      hab = WinQueryAnchorBlock(hwndPage);
    HWND     hwndList = PageItem(PAGE_HOTKEY, IDLB_WINDOWLIST);
    ULONG    cEntries, i;
    PSWBLOCK pSwBlock;

    WinSendMsg(hwndList, LM_DELETEALL, MPVOID, MPVOID);
    // A call without a buffer only returns the number of entries, from which the block is sized: a
    // leading ULONG count and one SWENTRY per entry.
    cEntries = WinQuerySwitchList(hab, NULL, 0);
    if (cEntries == 0)
        return;
    pSwBlock = (PSWBLOCK)malloc(sizeof(ULONG) + cEntries * sizeof(SWENTRY));
    if (pSwBlock == NULL)
        return;
    cEntries = WinQuerySwitchList(hab, pSwBlock, sizeof(ULONG) + cEntries * sizeof(SWENTRY));
    // The switch list can change between the two calls. The loop is held to the count stored in
    // the block, so it doesn't read entries that were not filled in.
    if (cEntries > pSwBlock->cswentry)
        cEntries = pSwBlock->cswentry;
    for (i = 0; i < cEntries; i++) {
        PSWCNTRL pSwCntrl = &pSwBlock->aswentry[i].swctl;
        CHAR     szTitle[MAXNAMEL + 4];

        if (pSwCntrl->fbJump != SWL_JUMPABLE)
            continue;
        CopyText(szTitle, pSwCntrl->szSwtitle, sizeof(szTitle));
        WinSendMsg(hwndList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(szTitle));
    }
    free(pSwBlock);
}

/* ---- Filling the pages ------------------------------------------------------ */

static VOID SetupNotebook(HWND hwndPage, PSESSIONDATA pSD)
{
    // SetupNotebook copies the record into the controls of all pages. The setup messages go to the
    // page it was called for, whose procedure reaches the other pages through the table. Styles
    // are set after the session type, since the simulated session click changes style controls
    // too.
    USHORT usControl = pSD->PgmControl;

    WinSendMsg(PageItem(PAGE_APPLICATION, IDEF_PGMTITLE), EM_SETTEXTLIMIT, MPFROMSHORT(ZEQ_TITLELEN - 1), MPVOID);
    WinSendMsg(PageItem(PAGE_APPLICATION, IDEF_PGMNAME), EM_SETTEXTLIMIT, MPFROMSHORT(255), MPVOID);
    WinSendMsg(PageItem(PAGE_APPLICATION, IDEF_PGMDIRECTORY), EM_SETTEXTLIMIT, MPFROMSHORT(255), MPVOID);
    WinSendMsg(PageItem(PAGE_APPLICATION, IDEF_PGMINPUTS), EM_SETTEXTLIMIT, MPFROMSHORT(255), MPVOID);
    WinSetWindowText(PageItem(PAGE_APPLICATION, IDEF_PGMTITLE), (PCSZ)pSD->PgmTitle);
    WinSetWindowText(PageItem(PAGE_APPLICATION, IDEF_PGMNAME), (PCSZ)pSD->PgmName);
    WinSetWindowText(PageItem(PAGE_APPLICATION, IDEF_PGMDIRECTORY), (PCSZ)pSD->PgmDirectory);
    WinSetWindowText(PageItem(PAGE_APPLICATION, IDEF_PGMINPUTS), (PCSZ)pSD->PgmInputs);
    // A record without DOS settings shows the default text. As ReadNotebook stores whatever the
    // field holds, that default becomes the record's own text on OK unless it is edited.
    WinSetWindowText(PageItem(PAGE_APPLICATION, IDML_DOSSETTINGS),
                     pSD->PgmDosSettings && *pSD->PgmDosSettings ? pSD->PgmDosSettings : PI_DEFAULTDOSSETTINGS);

    WinSendMsg(hwndPage, WM_SETUPPROGRAMTYPE, MPFROMSHORT(pSD->SessionType), MPVOID);

    CheckRadio(PAGE_STYLE, aStyleButtons,
               usControl & SSF_CONTROL_MAXIMIZE ? IDRB_MAXIMIZED
               : usControl & SSF_CONTROL_MINIMIZE ? IDRB_MINIMIZED : IDRB_RESTORED);
    SetCheck(PAGE_STYLE, IDCB_INVISIBLE, (usControl & SSF_CONTROL_INVISIBLE) != 0);
    SetCheck(PAGE_STYLE, IDCB_NOAUTOCLOSE, (usControl & SSF_CONTROL_NOAUTOCLOSE) != 0);
    SetCheck(PAGE_STYLE, IDCB_AUTOSTART, (usControl & SSF_CONTROL_AUTOSTART) != 0);
    SetCheck(PAGE_STYLE, IDCB_BACKGROUND, (pSD->FgBg & SSF_FGBG_BACK) != 0);
    SetCheck(PAGE_STYLE, IDCB_SETPOS, (usControl & SSF_CONTROL_SETPOS) != 0);
    // The second parameter asks for the numbers to be filled in from the record. The simulated
    // click that follows passes 0 there and only sets the editable state and the enabling.
    WinSendMsg(hwndPage, WM_SETUPSIZEPOSITION, MPFROMSHORT((usControl & SSF_CONTROL_SETPOS) ? 1 : 0), MPFROMSHORT(1));
    SimulateClick(PAGE_STYLE, IDCB_SETPOS);

    WinSendMsg(hwndPage, WM_SETUPPRIORITY, MPFROMSHORT(pSD->PriorityClass), MPFROMSHORT(pSD->PriorityDelta));
    WinSendMsg(hwndPage, WM_SETUPHOTKEY, MPVOID, MPVOID);

    WinSetWindowText(PageItem(PAGE_ENVIRONMENT, IDML_ENVIRONMENT), pSD->PgmEnvironment ? pSD->PgmEnvironment : "");
}

static VOID SetupProgramType(USHORT usType)
{
    ULONG i;

    // Types with a button of their own are handled here: the button is checked and its click runs
    // ApplySessionButton. Type 0 selects IDRB_WPSDEFAULT. The types behind IDRB_WINOS2 find no
    // match and are handled by the switch below.
    for (i = 0; i < sizeof(aSessionTypes) / sizeof(aSessionTypes[0]); i++)
        if (aSessionTypes[i] == usType) {
            CheckRadio(PAGE_SESSION, aSessionButtons, aSessionButtons[i]);
            SimulateClick(PAGE_SESSION, aSessionButtons[i]);
            break;
        }
    // Also covers types without an entry in aSessionTypes, for which no click has hidden the
    // environment field yet.
    if (usType != PROG_FULLSCREEN && usType != PROG_WINDOWABLEVIO && usType != PROG_PM)
        SetGroup(aGroupEnvironment, GROUP_HIDDEN);
    switch (usType) {
    case PROG_WINDOW_REAL:
    case PROG_WINDOW_PROT:
    case PROG_31_ENH:
    case PROG_31_STDSEAMLESSCOMMON:
    case PROG_31_ENHSEAMLESSCOMMON:
        // Three of the five types mean a separate session. PROG_31_ENH, for example, checks the
        // box and IDRB_ENHANCEDMODE, while PROG_31_STDSEAMLESSCOMMON leaves the box empty and
        // checks IDRB_STANDARDMODE. QuerySessionType maps the same pairs back.
        SetCheck(PAGE_SESSION, IDCB_SEPARATESESSION,
                 usType == PROG_WINDOW_REAL || usType == PROG_WINDOW_PROT || usType == PROG_31_ENH);
        CheckRadio(PAGE_SESSION, aModeButtons,
                   usType == PROG_WINDOW_REAL ? IDRB_REALMODE
                   : usType == PROG_WINDOW_PROT || usType == PROG_31_STDSEAMLESSCOMMON ? IDRB_STANDARDMODE
                   : IDRB_ENHANCEDMODE);
        CheckRadio(PAGE_SESSION, aSessionButtons, IDRB_WINOS2);
        SimulateClick(PAGE_SESSION, IDRB_WINOS2);
        break;
    default:
        // Presets for the other session types, so that a later click on IDRB_WINOS2 finds one mode
        // button checked.
        SetCheck(PAGE_SESSION, IDCB_SEPARATESESSION, TRUE);
        CheckRadio(PAGE_SESSION, aModeButtons, IDRB_STANDARDMODE);
        break;
    }
    if (usType == PROG_WPSOBJECT)
        CheckRadio(PAGE_STYLE, aStyleButtons, IDRB_RESTORED);
}

// Sets the class button, the remembered delta, the entry field and the slider together; if one
// were left out, the next scroll command would start from a value that isn't shown.
static VOID ResetPriority(VOID)
{
    CheckRadio(PAGE_PRIORITY, aPriorityButtons, IDRB_PRTYNOCHANGE);
    sPriorityDelta = 0;
    SetItemNumber(PAGE_PRIORITY, IDEF_PRTYDELTA, 0);
    WinSendMsg(PageItem(PAGE_PRIORITY, IDSB_PRTYDELTA), SBM_SETPOS, MPFROMSHORT(0), MPVOID);
}

/* The enabling rules of a session type button. */
static VOID ApplySessionButton(USHORT usButton)
{
    // Each case sets all six groups, so the result doesn't depend on which button was active
    // before. A new group has to be added to every case.
    switch (usButton) {
    case IDRB_WPSDEFAULT:
    case IDRB_OS2FULLSCREEN:
    case IDRB_OS2WINDOW:
    case IDRB_PM:
        SetGroup(aGroupEnvironment, usButton == IDRB_WPSDEFAULT ? GROUP_HIDDEN : GROUP_SHOWN);
        SetGroup(aGroupDosSettings, GROUP_HIDDEN);
        SetGroup(aGroupDirectory, GROUP_SHOWN);
        SetGroup(aGroupPriority, GROUP_SHOWN);
        SetGroup(aGroupStyle, GROUP_SHOWN);
        SetGroup(aGroupWinOs2, GROUP_DISABLED);
        break;
    case IDRB_DOSFULLSCREEN:
    case IDRB_DOSWINDOW:
    case IDRB_WINOS2:
        SetGroup(aGroupEnvironment, GROUP_HIDDEN);
        SetGroup(aGroupDosSettings, GROUP_SHOWN);
        SetGroup(aGroupDirectory, GROUP_SHOWN);
        SetGroup(aGroupPriority, GROUP_DISABLED);
        SetGroup(aGroupStyle, GROUP_SHOWN);
        SetGroup(aGroupWinOs2, usButton == IDRB_WINOS2 ? GROUP_SHOWN : GROUP_DISABLED);
        // The buttons are disabled now, but ReadNotebook still reads them. Resetting them makes OK
        // store class 0 and delta 0 for these sessions.
        ResetPriority();
        break;
    case IDRB_WPSOBJECT:
        SetGroup(aGroupEnvironment, GROUP_HIDDEN);
        SetGroup(aGroupDosSettings, GROUP_HIDDEN);
        SetGroup(aGroupDirectory, GROUP_HIDDEN);
        SetGroup(aGroupPriority, GROUP_DISABLED);
        SetGroup(aGroupStyle, GROUP_DISABLED);
        SetGroup(aGroupWinOs2, GROUP_DISABLED);
        CheckRadio(PAGE_STYLE, aStyleButtons, IDRB_RESTORED);
        SetCheck(PAGE_STYLE, IDCB_SETPOS, FALSE);
        // The fields are hidden, yet OK still reads them, so they are emptied here. Text typed
        // earlier doesn't come back when another session type is chosen.
        WinSetWindowText(PageItem(PAGE_APPLICATION, IDEF_PGMDIRECTORY), "");
        WinSetWindowText(PageItem(PAGE_APPLICATION, IDEF_PGMINPUTS), "");
        break;
    default:
        break;
    }
}

// fEditable switches the four fields between editable and read-only; fFill also writes the
// record's numbers into them. A click on IDCB_SETPOS passes no fFill, so numbers typed by the user
// survive turning the box off and on.
static VOID SetupSizePosition(BOOL fEditable, BOOL fFill)
{
    static const USHORT aFields[] = {IDEF_XPOS, IDEF_YPOS, IDEF_XSIZE, IDEF_YSIZE};
    SHORT asValue[4] = {pSessionData->InitXPos, pSessionData->InitYPos, pSessionData->InitXSize,
                        pSessionData->InitYSize};
    ULONG i;

    for (i = 0; i < 4; i++) {
        HWND hwndField = PageItem(PAGE_STYLE, aFields[i]);

        WinSendMsg(hwndField, EM_SETREADONLY, MPFROMSHORT(!fEditable), MPVOID);
        if (fFill) {
            // Five characters, which is also what ReadNotebook reads back from these fields.
            WinSendMsg(hwndField, EM_SETTEXTLIMIT, MPFROMSHORT(5), MPVOID);
            SetItemNumber(PAGE_STYLE, aFields[i], asValue[i]);
        }
    }
}

static VOID SetupPriority(USHORT usClass, SHORT sDelta)
{
    HWND hwndScroll = PageItem(PAGE_PRIORITY, IDSB_PRTYDELTA);

    /* A class outside 0 to 4 (from a hand-edited file) shows as "No
     * Change", and OK stores 0. */
    CheckRadio(PAGE_PRIORITY, aPriorityButtons, usClass <= 4 ? aPriorityButtons[usClass] : IDRB_PRTYNOCHANGE);
    // A delta from the record is brought into the range of the scroll bar first: -5 shows as 0 and
    // 40 as 31.
    if (sDelta < 0)
        sDelta = 0;
    if (sDelta > PI_DELTAMAX)
        sDelta = PI_DELTAMAX;
    sPriorityDelta = sDelta;
    WinSendMsg(PageItem(PAGE_PRIORITY, IDEF_PRTYDELTA), EM_SETTEXTLIMIT, MPFROMSHORT(3), MPVOID);
    SetItemNumber(PAGE_PRIORITY, IDEF_PRTYDELTA, sDelta);
    WinSendMsg(hwndScroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(1, PI_DELTAMAX), MPVOID);
    WinSendMsg(hwndScroll, SBM_SETSCROLLBAR, MPFROMSHORT(sDelta), MPFROM2SHORT(0, PI_DELTAMAX));
}

static VOID ScrollPriority(USHORT usCommand, SHORT sSlider)
{
    // The new value is worked out in a LONG and held to the range before it is stored. A page step
    // right from 25 gives 35, which becomes 31.
    LONG lDelta = sPriorityDelta;

    switch (usCommand) {
    case SB_LINELEFT: lDelta -= 1; break;
    case SB_LINERIGHT: lDelta += 1; break;
    case SB_PAGELEFT: lDelta -= 10; break;
    case SB_PAGERIGHT: lDelta += 10; break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: lDelta = sSlider; break;
    // Other scroll codes, such as the end of a scroll, change nothing.
    default: return;
    }
    if (lDelta < 0)
        lDelta = 0;
    if (lDelta > PI_DELTAMAX)
        lDelta = PI_DELTAMAX;
    sPriorityDelta = (SHORT)lDelta;
    SetItemNumber(PAGE_PRIORITY, IDEF_PRTYDELTA, lDelta);
    // The scroll bar only reports what the user did; its slider moves when the position is set
    // here.
    WinSendMsg(PageItem(PAGE_PRIORITY, IDSB_PRTYDELTA), SBM_SETPOS, MPFROMSHORT(lDelta), MPVOID);
}

static VOID SetupHotkey(HWND hwndPage)
{
    ULONG ulWindowControl = pSessionData->WindowControl;

    WinSendMsg(PageItem(PAGE_HOTKEY, IDEF_WINDOWTITLE), EM_SETTEXTLIMIT, MPFROMSHORT(ZEQ_TITLELEN - 1), MPVOID);
    WinSetWindowText(PageItem(PAGE_HOTKEY, IDEF_WINDOWTITLE), (PCSZ)pSessionData->WindowTitle);
    WinSendMsg(PageItem(PAGE_HOTKEY, IDCO_HOTKEY), EM_SETTEXTLIMIT, MPFROMSHORT(2), MPVOID);
    CheckRadio(PAGE_HOTKEY, aHotkeyStateButtons,
               ulWindowControl & SWP_MAXIMIZE ? IDRB_HKMAXIMIZED
               : ulWindowControl & SWP_RESTORE ? IDRB_HKRESTORED : IDRB_HKDEFAULT);
    SetCheck(PAGE_HOTKEY, IDCB_KEEPONDESKTOP, (ulWindowControl & WC_NOMOVE) != 0);
    // This has to read KeyData before the modifier click below. That click runs FillKeyList, which
    // sets KeyData to 0 when it releases the key, and the box would then show as off.
    SetCheck(PAGE_HOTKEY, IDCB_ENABLEHOTKEY, pSessionData->KeyData != 0);
    SimulateClick(PAGE_HOTKEY, IDCB_ENABLEHOTKEY);
    CheckRadio(PAGE_HOTKEY, aModifierButtons, pSessionData->KeyControl == KC_CTRL ? IDRB_CTRLKEY : IDRB_ALTKEY);
    // The click fills the key list for this modifier and releases the record's own key. A
    // KeyControl other than KC_CTRL, such as the 0 of an entry without hotkey, selects
    // IDRB_ALTKEY.
    SimulateClick(PAGE_HOTKEY, pSessionData->KeyControl == KC_CTRL ? IDRB_CTRLKEY : IDRB_ALTKEY);
    FillWindowList(hwndPage);
}

/* ---- DOS settings -------------------------------------------------------- */

static VOID EditDosSettings(HWND hwndPage)
{
    // Starts as NULLHANDLE so that the failure path can tell a module that didn't load from one
    // that loaded but lacks the entry point; only the latter has to be freed.
    HMODULE        hmodVdm = NULLHANDLE;
    PFNDOSSETTINGS pfnDosSettings = NULL;
    CHAR           szFailure[CCHMAXPATH];
    HWND           hwndSettings = PageItem(PAGE_APPLICATION, IDML_DOSSETTINGS);
    PSZ            pszText, pList, pResult;
    ULONG          cb;
    USHORT         cbResult = 0, usReserved = 0;

    if (DosLoadModule(szFailure, sizeof(szFailure), PMVDMP_MODULE, &hmodVdm) != NO_ERROR ||
        DosQueryProcAddr(hmodVdm, PMVDMP_ORD_DOSSETTINGS, NULL, (PFN *)&pfnDosSettings) != NO_ERROR) {
        if (hmodVdm)
            DosFreeModule(hmodVdm);
        USERINFO(hwndPage, IDMB_VDMSUPPORT, PI_STYLE,
                 "Can't load VDM support from PMVDMP.DLL. You have either not installed the DOS support of "
                 "OS/2, or your DOS support is not setup correctly. The DOS settings dialog of Zeq will not "
                 "be available until you correct this problem - continuing...");
        return;
    }
    pszText = QueryWholeText(hwndSettings);
    // On the way in, cb is the size of the text with its NUL. SettingsTextToList takes it by
    // address, and the value it holds afterwards is checked and passed on as the size of the list.
    cb = pszText ? strlen(pszText) + 1 : 0;
    pList = pszText ? SettingsTextToList(pszText, &cb) : NULL;
    free(pszText);
    // The entry takes the size as a USHORT. The cast would cut a larger number, so such a text
    // isn't handed over.
    if (cb > 0xffff) {
        /* More than the entry can be told: leave the text to be edited by hand. */
        free(pList);
        DosFreeModule(hmodVdm);
        return;
    }
    pResult = pfnDosSettings(hwndPage, hwndPage, pList, (USHORT)cb, &cbResult, &usReserved);
    free(pList);
    // NULL leaves the field as it is. A result of size 0 is different: the field is emptied,
    // because the text inserted below is then empty.
    if (pResult != NULL) {
        cb = cbResult;
        pszText = cb ? SettingsListToText(pResult, &cb) : NULL;
        DosFreeMem(pResult);
        WinSendMsg(hwndSettings, MLM_DELETE, MPFROMLONG(0),
                   MPFROMLONG(WinQueryWindowTextLength(hwndSettings) + PI_SETTINGSMAX));
        WinSendMsg(hwndSettings, MLM_INSERT, MPFROMP(pszText ? pszText : ""), MPVOID);
        free(pszText);
    }
    // The module is released last, after the call into it and the handling of its result.
    DosFreeModule(hmodVdm);
}

/* ---- OK and Cancel ------------------------------------------------------------ */

static USHORT QuerySessionType(VOID)
{
    USHORT usButton = CheckedRadio(PAGE_SESSION, aSessionButtons);
    USHORT usMode;
    BOOL   fSeparate;
    ULONG  i;

    // The bound is the number of types, 7, though the button set is longer. IDRB_WINOS2 at index 7
    // therefore leaves the loop unmatched and is worked out from the mode and the separate session
    // box.
    for (i = 0; i < sizeof(aSessionTypes) / sizeof(aSessionTypes[0]); i++)
        if (aSessionButtons[i] == usButton)
            return aSessionTypes[i];
    if (usButton != IDRB_WINOS2)
        return pSessionData->SessionType;     /* none checked: a type without a button */
    usMode = CheckedRadio(PAGE_SESSION, aModeButtons);
    fSeparate = IsChecked(PAGE_SESSION, IDCB_SEPARATESESSION);
    if (usMode == IDRB_REALMODE)
        return PROG_WINDOW_REAL;
    if (usMode == IDRB_ENHANCEDMODE)
        return fSeparate ? PROG_31_ENH : PROG_31_ENHSEAMLESSCOMMON;
    // Standard mode, and also the case that no mode button is checked.
    return fSeparate ? PROG_WINDOW_PROT : PROG_31_STDSEAMLESSCOMMON;
}

/* A position held to the virtual desktop: below the low limit it is the
 * limit, above twice the high limit it is the high limit. */
static SHORT LimitPosition(LONG lValue, LONG lLow, LONG lHigh)
{
    // With a high limit of 1024, the value 1500 is kept because it is not above 2048, while 3000
    // becomes 1024.
    if (lValue < lLow)
        lValue = lLow;
    if (lValue > 2 * lHigh)
        lValue = lHigh;
    return ToShort(lValue);
}

// Runs on OK and copies the pages back into the record. Controls that are hidden or disabled are
// read like the others, which is why ApplySessionButton resets those that don't suit the session
// type.
static VOID ReadNotebook(VOID)
{
    PSESSIONDATA pSD = pSessionData;
    USHORT       usControl;
    USHORT       usPriority;
    CHAR         szKey[3] = "";
    ULONG        i;

    WinQueryWindowText(PageItem(PAGE_APPLICATION, IDEF_PGMTITLE), sizeof(pSD->PgmTitle), (PSZ)pSD->PgmTitle);
    WinQueryWindowText(PageItem(PAGE_APPLICATION, IDEF_PGMNAME), sizeof(pSD->PgmName), (PSZ)pSD->PgmName);
    WinQueryWindowText(PageItem(PAGE_APPLICATION, IDEF_PGMDIRECTORY), sizeof(pSD->PgmDirectory),
                       (PSZ)pSD->PgmDirectory);
    WinQueryWindowText(PageItem(PAGE_APPLICATION, IDEF_PGMINPUTS), sizeof(pSD->PgmInputs), (PSZ)pSD->PgmInputs);

    ReplaceSettings(&pSD->PgmDosSettings, PageItem(PAGE_APPLICATION, IDML_DOSSETTINGS));

    pSD->SessionType = QuerySessionType();
    // For these two types only the part of the name behind the last backslash is kept:
    // "C:\APPS\SOL.EXE" becomes "SOL.EXE". The type has to be stored before this test.
    if (pSD->SessionType == PROG_31_STDSEAMLESSCOMMON || pSD->SessionType == PROG_31_ENHSEAMLESSCOMMON) {
        PCHAR pchName = strrchr((PCHAR)pSD->PgmName, '\\');

        if (pchName != NULL)
            memmove(pSD->PgmName, pchName + 1, strlen(pchName + 1) + 1);
    }

    // Clears just the bits that the style page shows. Other bits of PgmControl pass through
    // unchanged, and a restored window is the case where neither maximize nor minimize is set
    // again.
    usControl = pSD->PgmControl & ~(SSF_CONTROL_MAXIMIZE | SSF_CONTROL_MINIMIZE | SSF_CONTROL_INVISIBLE |
                                    SSF_CONTROL_NOAUTOCLOSE | SSF_CONTROL_AUTOSTART | SSF_CONTROL_SETPOS);
    if (IsChecked(PAGE_STYLE, IDRB_MAXIMIZED))
        usControl |= SSF_CONTROL_MAXIMIZE;
    if (IsChecked(PAGE_STYLE, IDRB_MINIMIZED))
        usControl |= SSF_CONTROL_MINIMIZE;
    if (IsChecked(PAGE_STYLE, IDCB_INVISIBLE))
        usControl |= SSF_CONTROL_INVISIBLE;
    if (IsChecked(PAGE_STYLE, IDCB_NOAUTOCLOSE))
        usControl |= SSF_CONTROL_NOAUTOCLOSE;
    if (IsChecked(PAGE_STYLE, IDCB_AUTOSTART))
        usControl |= SSF_CONTROL_AUTOSTART;
    if (IsChecked(PAGE_STYLE, IDCB_SETPOS))
        usControl |= SSF_CONTROL_SETPOS;
    pSD->PgmControl = usControl;
    pSD->FgBg = (USHORT)((pSD->FgBg & ~SSF_FGBG_BACK) | (IsChecked(PAGE_STYLE, IDCB_BACKGROUND) ? SSF_FGBG_BACK : 0));

    pSD->InitXPos = LimitPosition(QueryItemNumber(PAGE_STYLE, IDEF_XPOS, 5), HookParameters.lVirtualDesktopLeft,
                                  HookParameters.lVirtualDesktopRight);
    pSD->InitYPos = LimitPosition(QueryItemNumber(PAGE_STYLE, IDEF_YPOS, 5), HookParameters.lVirtualDesktopBottom,
                                  HookParameters.lVirtualDesktopTop);
    // A size has no sign, so "-640" is stored as 640. Positions may be negative and are held to
    // the virtual desktop instead.
    pSD->InitXSize = ToShort(labs(QueryItemNumber(PAGE_STYLE, IDEF_XSIZE, 5)));
    pSD->InitYSize = ToShort(labs(QueryItemNumber(PAGE_STYLE, IDEF_YSIZE, 5)));

    pSD->WindowControl = 0;
    if (IsChecked(PAGE_HOTKEY, IDRB_HKMAXIMIZED))
        pSD->WindowControl |= SWP_MAXIMIZE;
    else if (IsChecked(PAGE_HOTKEY, IDRB_HKRESTORED))
        pSD->WindowControl |= SWP_RESTORE;
    if (IsChecked(PAGE_HOTKEY, IDCB_KEEPONDESKTOP))
        pSD->WindowControl |= WC_NOMOVE;

    pSD->KeyControl = IsChecked(PAGE_HOTKEY, IDRB_CTRLKEY) ? KC_CTRL : KC_ALT;
    WinQueryWindowText(PageItem(PAGE_HOTKEY, IDCO_HOTKEY), sizeof(szKey), szKey);
    if (szKey[0] != '\0' && IsChecked(PAGE_HOTKEY, IDCB_ENABLEHOTKEY)) {
        // The cast to UCHAR keeps characters above 127 from being sign-extended: 0xE4 is stored as
        // 0x00E4 and not as 0xFFE4, which would match no such character in the key table.
        pSD->KeyData = (USHORT)(UCHAR)szKey[0];
        ReserveKey(pSD->KeyControl, pSD->KeyData, pSD->pMenuData);
    } else {
        // The old key was released when the list was filled, so nothing more has to be undone in
        // the key table when the hotkey is turned off.
        pSD->KeyControl = 0;
        pSD->KeyData = 0;
    }

    WinQueryWindowText(PageItem(PAGE_HOTKEY, IDEF_WINDOWTITLE), sizeof(pSD->WindowTitle), (PSZ)pSD->WindowTitle);
    if (pSD->WindowTitle[0] == '\0') {
        ULONG o = 0;

        // An empty window title is derived from the program title without its mnemonic marks:
        // "~Editor" gives "Editor". The test on o keeps one byte free for the NUL.
        for (i = 0; pSD->PgmTitle[i] != '\0' && o + 1 < sizeof(pSD->WindowTitle); i++)
            if (pSD->PgmTitle[i] != '~')
                pSD->WindowTitle[o++] = pSD->PgmTitle[i];
        pSD->WindowTitle[o] = '\0';
    }

    usPriority = CheckedRadio(PAGE_PRIORITY, aPriorityButtons);
    pSD->PriorityClass = 0;
    // The index of the checked button is the class, so IDRB_PRTYCRITICAL gives 3. Without a
    // checked button the class stays 0.
    for (i = 0; aPriorityButtons[i]; i++)
        if (aPriorityButtons[i] == usPriority)
            pSD->PriorityClass = (USHORT)i;
    pSD->PriorityDelta = (SHORT)QueryItemNumber(PAGE_PRIORITY, IDEF_PRTYDELTA, 2);

    ReplaceSettings(&pSD->PgmEnvironment, PageItem(PAGE_ENVIRONMENT, IDML_ENVIRONMENT));
}

/* ---- Drops on the controls of page 1 ------------------------------------------ */

/* A file dropped on one of page 1's fields is dropped on the page: its
 * controls hand the drag messages to it. */
#define PI_DROPCONTROLS     32

// The subclassed controls with the window procedures they had before. DropControlProcedure needs
// the old procedure for every message it doesn't redirect.
static struct {
    HWND  hwnd;
    PFNWP pfnOld;
} aDropControl[PI_DROPCONTROLS];
static ULONG cDropControls;

static MRESULT EXPENTRY DropControlProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    PFNWP pfnOld = NULL;
    ULONG i;

    // The procedure is shared by all the subclassed controls, so the window handle decides which
    // old procedure applies.
    for (i = 0; i < cDropControls; i++)
        if (aDropControl[i].hwnd == hwnd)
            pfnOld = aDropControl[i].pfnOld;
    switch (msg) {
    case DM_DRAGOVER:
    case DM_DRAGLEAVE:
    case DM_DROP:
        return WinSendMsg(PageWindow(PAGE_APPLICATION), msg, mp1, mp2);
    default:
        break;
    }
    return pfnOld ? pfnOld(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

static VOID ForwardDrops(HWND hwndPage)
{
    HENUM henum = WinBeginEnumWindows(hwndPage);
    HWND  hwndChild;

    // Starts the table over for each opening of the dialog, since the page and its controls are
    // created anew.
    cDropControls = 0;
    while ((hwndChild = WinGetNextWindow(henum)) != NULLHANDLE && cDropControls < PI_DROPCONTROLS) {
        aDropControl[cDropControls].hwnd = hwndChild;
        aDropControl[cDropControls].pfnOld = WinSubclassWindow(hwndChild, DropControlProcedure);
        // Counted only after the row is complete, so DropControlProcedure doesn't look at a row
        // without its old procedure.
        cDropControls++;
    }
    WinEndEnumWindows(henum);
}

/* ---- The frame -------------------------------------------------------------- */

/* Tab size from the tab texts in the notebook's font. */
static VOID MeasureTabs(HWND hwndNotebook, LONG *plWidth, LONG *plHeight)
{
    HPS         hps = WinGetPS(hwndNotebook);
    FONTMETRICS fm;
    LONG        lWidest = 0;
    ULONG       i;

    *plHeight = 24;
    // Without a presentation space or font metrics the height stays 24. A line height of 16 gives
    // 25.6, cut to 25.
    if (hps && GpiQueryFontMetrics(hps, sizeof(fm), &fm))
        *plHeight = (LONG)(fm.lMaxBaselineExt * 1.6);
    for (i = 0; hps && i < PI_PAGES; i++) {
        CHAR   szTab[32];
        ULONG  o = 0, j;
        POINTL aptl[TXTBOX_COUNT];

        // Copies the tab text without the tilde, which takes no room on the tab, and cuts it to 31
        // characters.
        for (j = 0; aNotebookPage[i].pszTabText[j] && o + 1 < sizeof(szTab); j++)
            if (aNotebookPage[i].pszTabText[j] != '~')
                szTab[o++] = aNotebookPage[i].pszTabText[j];
        szTab[o] = '\0';
        if (GpiQueryTextBox(hps, (LONG)o, szTab, TXTBOX_COUNT, aptl)) {
            LONG lWidth = aptl[TXTBOX_TOPRIGHT].x - aptl[TXTBOX_TOPLEFT].x;

            if (lWidth > lWidest)
                lWidest = lWidth;
        }
    }
    if (hps)
        WinReleasePS(hps);
    *plWidth = (lWidest < PI_TABMINWIDTH ? PI_TABMINWIDTH : lWidest) + 5;
}

/* Sizes the notebook so that its page area is 200 x 150 dialog units; the
 * dialog grows or shrinks with it so that the notebook stays inside. */
static VOID SizeNotebook(HWND hwndDlg, HWND hwndNotebook)
{
    SWP  swpDlg;
    LONG lDx, lDy;

    // The current size is needed below, because the notebook's growth is added to it. A negative
    // lDx or lDy makes the dialog smaller.
    if (!WinQueryWindowPos(hwndDlg, &swpDlg))
        return;
    SizeNotebookPageArea(hwndDlg, hwndNotebook, 200, 150, &lDx, &lDy);
    if (lDx != 0 || lDy != 0)
        WinSetWindowPos(hwndDlg, NULLHANDLE, 0, 0, swpDlg.cx + lDx, swpDlg.cy + lDy, SWP_SIZE);
}

static VOID InitNotebook(HWND hwndDlg)
{
    HWND  hwndNotebook = WinWindowFromID(hwndDlg, IDNB_PROGRAM);
    LONG  lTabWidth, lTabHeight;
    ULONG i;

    // BKS_SPIRALBIND is added to the style bits the dialog template has set.
    WinSetWindowULong(hwndNotebook, QWL_STYLE, WinQueryWindowULong(hwndNotebook, QWL_STYLE) | BKS_SPIRALBIND);
    MeasureTabs(hwndNotebook, &lTabWidth, &lTabHeight);
    for (i = 0; i < PI_PAGES; i++) {
        NOTEBOOKPAGE *pPage = &aNotebookPage[i];

        pPage->hwndPage = WinLoadDlg(hwndDlg, hwndDlg, ProgramPageProcedure, NULLHANDLE, pPage->usDialogId, NULL);
        // The failure is reported and the page is still inserted, without a window. PageItem then
        // returns NULLHANDLE for its controls, and the indexes of the other pages stay right.
        if (pPage->hwndPage == NULLHANDLE)
            PMERROR(WinQueryAnchorBlock(hwndDlg), hwndDlg, IDMB_DIALOG, PI_STYLE,
                    "Creation of a dialog box failed - continuing...");
        pPage->ulPageId = LONGFROMMR(WinSendMsg(hwndNotebook, BKM_INSERTPAGE, MPVOID,
                                                MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON | BKA_AUTOPAGESIZE,
                                                             BKA_LAST)));
        WinSendMsg(hwndNotebook, BKM_SETSTATUSLINETEXT, MPFROMLONG(pPage->ulPageId), MPFROMP(pPage->pszStatusText));
        WinSendMsg(hwndNotebook, BKM_SETTABTEXT, MPFROMLONG(pPage->ulPageId), MPFROMP(pPage->pszTabText));
        WinSendMsg(hwndNotebook, BKM_SETPAGEWINDOWHWND, MPFROMLONG(pPage->ulPageId), MPFROMHWND(pPage->hwndPage));
    }
    if (PageWindow(PAGE_APPLICATION))
        ForwardDrops(PageWindow(PAGE_APPLICATION));
    WinSendMsg(hwndNotebook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_FIELDBACKGROUND),
               MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX));
    WinSendMsg(hwndNotebook, BKM_SETDIMENSIONS, MPFROM2SHORT(lTabWidth, lTabHeight), MPFROMSHORT(BKA_MAJORTAB));
    // Comes after the tab dimensions, which take room from the page area, and before centering,
    // which needs the final size of the dialog.
    SizeNotebook(hwndDlg, hwndNotebook);
    CenterDialog(hwndDlg);
}

static VOID DisplayPageHelp(HWND hwndDlg)
{
    HWND  hwndNotebook = WinWindowFromID(hwndDlg, IDNB_PROGRAM);
    ULONG ulTop = LONGFROMMR(WinSendMsg(hwndNotebook, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_TOP, BKA_MAJOR)));
    ULONG i;

    // A page that could not be inserted has id 0, and so has an empty answer to the query. The
    // test for 0 keeps the two from matching.
    for (i = 0; i < PI_PAGES; i++)
        if (aNotebookPage[i].ulPageId == ulTop && ulTop != 0)
            DisplayHelp(aNotebookPage[i].usHelpPanel);
}

MRESULT EXPENTRY ProgramInstallationProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        ULONG i;

        // The record arrives as the creation parameter that ProgramInstallation gives to
        // WinDlgBox.
        pSessionData = (PSESSIONDATA)PVOIDFROMMP(mp2);
        if (pSessionData == NULL) {
            WinDismissDlg(hwndDlg, DID_ERROR);
            return (MRESULT)FALSE;
        }
        hwndProgramDialog = hwndDlg;
        // Saved before the pages are set up, because filling the key list clears KeyData.
        usSavedKeyControl = pSessionData->KeyControl;
        usSavedKeyData = pSessionData->KeyData;
        pSavedMenuData = pSessionData->pMenuData;
        // Drops the handles of an earlier opening, so that messages arriving while the pages are
        // being loaded don't reach windows that no longer exist.
        for (i = 0; i < PI_PAGES; i++) {
            aNotebookPage[i].hwndPage = NULLHANDLE;
            aNotebookPage[i].ulPageId = 0;
        }
        InitNotebook(hwndDlg);
        // Posted, so the pages are filled after this message has been handled and the dialog is
        // complete.
        WinPostMsg(PageWindow(PAGE_APPLICATION), WM_SETUPNOTEBOOK, MPFROMP(pSessionData), MPVOID);
        return (MRESULT)FALSE;
    }

    case WM_HELP:
        DisplayPageHelp(hwndDlg);
        return (MRESULT)0;

    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            // The record is read before the dialog is dismissed, while the controls still exist.
            ReadNotebook();
            WinDismissDlg(hwndDlg, DID_OK);
            break;
        case DID_CANCEL:
            ReserveKey(usSavedKeyControl, usSavedKeyData, pSavedMenuData);
            WinDismissDlg(hwndDlg, DID_CANCEL);
            break;
        default:
            break;
        }
        return (MRESULT)0;

    case WM_DESTROY:
        hwndProgramDialog = NULLHANDLE;
        break;

    default:
        break;
    }
    return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
}

// The shared procedure of the six pages. The WM_SETUP messages work on whichever page receives
// them, while the session buttons, IDCB_SETPOS and the drops count only on the page that owns
// them.
MRESULT EXPENTRY ProgramPageProcedure(HWND hwndPage, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        return (MRESULT)FALSE;

    case WM_SETUPNOTEBOOK:
        if (PVOIDFROMMP(mp1) != NULL)
            SetupNotebook(hwndPage, (PSESSIONDATA)PVOIDFROMMP(mp1));
        return (MRESULT)0;

    case WM_SETUPPROGRAMTYPE:
        SetupProgramType(SHORT1FROMMP(mp1));
        return (MRESULT)0;

    case WM_SETUPPRIORITY:
        SetupPriority(SHORT1FROMMP(mp1), (SHORT)SHORT1FROMMP(mp2));
        return (MRESULT)0;

    case WM_SETUPSIZEPOSITION:
        SetupSizePosition(SHORT1FROMMP(mp1) == 1, SHORT1FROMMP(mp2) == 1);
        return (MRESULT)0;

    case WM_SETUPHOTKEY:
        SetupHotkey(hwndPage);
        return (MRESULT)0;

    case WM_HSCROLL:
        if (SHORT1FROMMP(mp1) == IDSB_PRTYDELTA)
            ScrollPriority(SHORT2FROMMP(mp2), (SHORT)SHORT1FROMMP(mp2));
        return (MRESULT)0;

    case WM_CONTROL: {
        USHORT usId = SHORT1FROMMP(mp1), usCode = SHORT2FROMMP(mp1);

        // Double-click or Enter on a window title copies it into the title field of the hotkey
        // page. This has to come before the test for button clicks, which would leave the message
        // to the default procedure.
        if (usId == IDLB_WINDOWLIST && usCode == LN_ENTER) {
            HWND  hwndList = PageItem(PAGE_HOTKEY, IDLB_WINDOWLIST);
            SHORT sItem = SHORT1FROMMR(WinSendMsg(hwndList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
            CHAR  szTitle[ZEQ_TITLELEN - 1] = "";

            if (sItem != LIT_NONE) {
                WinSendMsg(hwndList, LM_QUERYITEMTEXT, MPFROM2SHORT(sItem, sizeof(szTitle)), MPFROMP(szTitle));
                WinSetWindowText(PageItem(PAGE_HOTKEY, IDEF_WINDOWTITLE), szTitle);
            }
            return (MRESULT)0;
        }
        if (usCode != BN_CLICKED && usCode != BN_DBLCLICKED)
            break;
        // Without a record, FillKeyList and SetupSizePosition would go through a NULL pointer, so
        // clicks are ignored until the dialog has one and after it has closed.
        if (pSessionData == NULL)
            return (MRESULT)0;
        switch (usId) {
        case IDRB_WPSDEFAULT: case IDRB_OS2FULLSCREEN: case IDRB_OS2WINDOW: case IDRB_PM:
        case IDRB_DOSFULLSCREEN: case IDRB_DOSWINDOW: case IDRB_WPSOBJECT: case IDRB_WINOS2:
            if (hwndPage == PageWindow(PAGE_SESSION))
                ApplySessionButton(usId);
            break;
        case IDCB_SETPOS:
            if (hwndPage == PageWindow(PAGE_STYLE)) {
                BOOL fChecked = IsChecked(PAGE_STYLE, IDCB_SETPOS);

                // The 0 in the second parameter keeps the numbers in the fields; only the
                // read-only state changes.
                WinSendMsg(hwndPage, WM_SETUPSIZEPOSITION, MPFROMSHORT(fChecked ? 1 : 0), MPFROMSHORT(0));
                SetGroup(aGroupSizePosition, fChecked ? GROUP_SHOWN : GROUP_DISABLED);
            }
            break;
        case IDCB_ENABLEHOTKEY:
            SetGroup(aGroupHotkey, IsChecked(PAGE_HOTKEY, IDCB_ENABLEHOTKEY) ? GROUP_SHOWN : GROUP_DISABLED);
            break;
        case IDRB_CTRLKEY:
            FillKeyList(KC_CTRL);
            break;
        case IDRB_ALTKEY:
            FillKeyList(KC_ALT);
            break;
        default:
            break;
        }
        return (MRESULT)0;
    }

    case DM_DRAGOVER:
        /* Only page 1 takes drops; the others leave them to the default. */
        if (hwndPage == PageWindow(PAGE_APPLICATION))
            return ProgramDragOver(hwndPage, mp1);
        break;

    case DM_DROP:
        if (hwndPage == PageWindow(PAGE_APPLICATION))
            return ProgramDrop(hwndPage, mp1);
        break;

    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDPB_FINDAPPLICATION:
            FindApplication(hwndPage);
            break;
        case IDPB_DOSSETTINGS:
            EditDosSettings(hwndPage);
            break;
        case DID_CANCEL:
            /* Escape in a page cancels the whole notebook. */
            if (hwndProgramDialog)
                WinPostMsg(hwndProgramDialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            break;
        default:
            break;
        }
        return (MRESULT)0;

    default:
        break;
    }
    return WinDefDlgProc(hwndPage, msg, mp1, mp2);
}

ULONG ProgramInstallation(HWND hwndOwner, PSESSIONDATA pSD)
{
    ULONG ulResult;

    // The caller gets one of three results: DID_OK with the record updated, DID_CANCEL, or
    // DID_ERROR when there was no record or the dialog could not be run.
    if (pSD == NULL)
        return DID_ERROR;
    ulResult = WinDlgBox(HWND_DESKTOP, hwndOwner, ProgramInstallationProcedure, NULLHANDLE,
                         IDD_PROGRAMINSTALLATION, pSD);
    // WinDlgBox returns after the dialog has ended. Clearing the pointer makes the page procedure
    // ignore button clicks until the next opening.
    pSessionData = NULL;
    if (ulResult != DID_OK && ulResult != DID_CANCEL) {
        PMERROR(HookParameters.hab, hwndOwner, IDMB_DIALOG, PI_STYLE, "Creation of a dialog box failed - continuing...");
        return DID_ERROR;
    }
    return ulResult;
}
