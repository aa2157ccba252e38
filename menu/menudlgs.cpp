/* menudlgs.cpp - the setup dialog's helpers: the submenu title (800), the
 * kind of a new control entry (850) and the resort of a level (750).
 *
 * The resort splits the level into the entries not yet placed and the new
 * chain; only OK joins the new chain back, and OK needs every entry
 * placed, so a level is either left alone or reordered whole. A vertical
 * break (and any break right behind it) travels with the entry before it.
 */
#define ZEQ_UNIT "Zeq - Menu Setup " ZEQ_VERSION

#include <stdio.h>
#include <string.h>

#include "zeqmain.h"
#include "reporters.h"
#include "menutree.h"
#include "popupmenu.h"
#include "smalldlg.h"
#include "setupdlg.h"

/* ---- 800: the submenu title ------------------------------------------------ */

MRESULT EXPENTRY SubmenuDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    PSESSIONDATA pSD;

    switch (msg) {
    case WM_INITDLG:
        WinDefDlgProc(hwndDlg, msg, mp1, mp2);
        CenterDialog(hwndDlg);
        pSD = (PSESSIONDATA)PVOIDFROMMP(mp2);
        WinSetWindowPtr(hwndDlg, QWL_USER, pSD);
        WinSendDlgItemMsg(hwndDlg, IDEF_SUBMENUTITLE, EM_SETTEXTLIMIT, MPFROMSHORT(ZEQ_TITLELEN - 1), MPVOID);
        if (pSD)
            WinSetDlgItemText(hwndDlg, IDEF_SUBMENUTITLE, (PCSZ)pSD->PgmTitle);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwndDlg, IDEF_SUBMENUTITLE));
        return (MRESULT)TRUE;

    case WM_HELP:
        DisplayHelp(HELP_MENUINSTALLATION);
        return (MRESULT)0;

    case WM_COMMAND:
        pSD = (PSESSIONDATA)WinQueryWindowPtr(hwndDlg, QWL_USER);
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            if (pSD)
                WinQueryDlgItemText(hwndDlg, IDEF_SUBMENUTITLE, sizeof(pSD->PgmTitle), (PSZ)pSD->PgmTitle);
            WinDismissDlg(hwndDlg, DID_OK);
            break;
        case DID_CANCEL:
            WinDismissDlg(hwndDlg, DID_CANCEL);
            break;
        default:
            break;
        }
        return (MRESULT)0;

    default:
        break;
    }
    return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
}

/* ---- 850: the kind of a new control entry ------------------------------- */

/* In the order OK examines them; id 0: never disabled. */
static const struct {
    USHORT usButton;
    PCSZ   pszText;
    ULONG  id;
} aControlButtons[] = {
    { IDRB_CONFIGMENU, CTRL_CONFIGMENU, ID_CONFIGMENU },
    { IDRB_CONFIGDESKTOP, CTRL_CONFIGDESKTOP, ID_CONFIGDESKTOP },
    { IDRB_ABOUT, CTRL_ABOUT, ID_ABOUT },
    { IDRB_SHUTDOWN, CTRL_SHUTDOWN, ID_SHUTDOWN },
    { IDRB_HELP, CTRL_HELP, ID_HELP },
    { IDRB_EXIT, CTRL_EXIT, ID_EXIT },
    { IDRB_SPOOLER, CTRL_SPOOLER, ID_SPOOLER },
    { IDRB_SEPARATOR, CTRL_SEPARATOR, 0 },
    { IDRB_BREAKSEPARATOR, CTRL_BREAKSEPARATOR, 0 },
};
#define CONTROL_BUTTONS (sizeof(aControlButtons) / sizeof(aControlButtons[0]))

MRESULT EXPENTRY ControlDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    PSESSIONDATA pSD;
    size_t i;

    switch (msg) {
    case WM_INITDLG:
        WinDefDlgProc(hwndDlg, msg, mp1, mp2);
        CenterDialog(hwndDlg);
        WinSetWindowPtr(hwndDlg, QWL_USER, PVOIDFROMMP(mp2));
        /* A fixed control exists once in the whole menu. */
        MenuTreeLock();
        for (i = 0; i < CONTROL_BUTTONS; i++)
            if (aControlButtons[i].id && SearchMenuDataId(HookParameters.pMenuRoot, aControlButtons[i].id))
                WinEnableWindow(WinWindowFromID(hwndDlg, aControlButtons[i].usButton), FALSE);
        MenuTreeUnlock();
        /* Exactly one button is checked: the separator, which is never
         * disabled. */
        for (i = 0; i < CONTROL_BUTTONS; i++)
            WinSendDlgItemMsg(hwndDlg, aControlButtons[i].usButton, BM_SETCHECK,
                              MPFROMSHORT(aControlButtons[i].usButton == IDRB_SEPARATOR), MPVOID);
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwndDlg, IDRB_SEPARATOR));
        return (MRESULT)TRUE;

    case WM_HELP:
        DisplayHelp(HELP_CONTROLADDITION);
        return (MRESULT)0;

    case WM_COMMAND:
        pSD = (PSESSIONDATA)WinQueryWindowPtr(hwndDlg, QWL_USER);
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            for (i = 0; i < CONTROL_BUTTONS; i++)
                if (SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, aControlButtons[i].usButton, BM_QUERYCHECK,
                                                   MPVOID, MPVOID))) {
                    if (pSD)
                        CopyText((PCHAR)pSD->PgmTitle, aControlButtons[i].pszText, sizeof(pSD->PgmTitle));
                    break;
                }
            WinDismissDlg(hwndDlg, DID_OK);
            break;
        case DID_CANCEL:
            WinDismissDlg(hwndDlg, DID_CANCEL);
            break;
        default:
            break;
        }
        return (MRESULT)0;

    default:
        break;
    }
    return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
}

/* ---- 750: the resort ----------------------------------------------------- */

static struct {
    PMENUDATA pFirst;           /* the new chain */
    PMENUDATA pLast;
    PMENUDATA pParent;          /* the level's submenu, NULL at the top */
    BOOL      fMoved;
} Resort;

/* Moves line lIndex of 756 to the end of 761; TRUE when 756 is empty. */
static BOOL MoveLine(HWND hwndDlg, LONG lIndex)
{
    CHAR szLine[SETUP_LINELEN];
    LONG lLeft;

    szLine[0] = '\0';
    WinSendDlgItemMsg(hwndDlg, IDLB_CURRENTORDER, LM_QUERYITEMTEXT, MPFROM2SHORT(lIndex, sizeof(szLine)),
                      MPFROMP(szLine));
    WinSendDlgItemMsg(hwndDlg, IDLB_CURRENTORDER, LM_DELETEITEM, MPFROMSHORT(lIndex), MPVOID);
    WinSendDlgItemMsg(hwndDlg, IDLB_NEWORDER, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(szLine));
    if (!Resort.fMoved) {
        Resort.fMoved = TRUE;
        WinEnableWindow(WinWindowFromID(hwndDlg, DID_CANCEL), FALSE);
    }
    lLeft = LONGFROMMR(WinSendDlgItemMsg(hwndDlg, IDLB_CURRENTORDER, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    if (lLeft > 0)
        return FALSE;
    WinEnableWindow(WinWindowFromID(hwndDlg, DID_OK), TRUE);
    WinEnableWindow(WinWindowFromID(hwndDlg, IDPB_REORDER), FALSE);
    return TRUE;
}

/* Takes node N (line lIndex) and the breaks behind it out of the level and
 * appends them to the new chain; FALSE when N is a break itself. */
static BOOL ReorderOne(HWND hwndDlg, LONG lIndex)
{
    PMENUDATA pMD = HookParameters.pMenuCurrent, pTail, pFollower, pBack;
    LONG i;

    for (i = 0; pMD && i < lIndex; i++)
        pMD = pMD->Next;
    if (!pMD || pMD->Item == ENTRY_EMPTY || IsBreakSeparator(pMD))
        return FALSE;
    MoveLine(hwndDlg, lIndex);
    pTail = pMD;
    while (pTail->Next && IsBreakSeparator(pTail->Next)) {
        pTail = pTail->Next;
        MoveLine(hwndDlg, lIndex);
    }
    pFollower = pTail->Next;

    /* The popup menu first, while the links still say where N was. */
    if (Resort.pLast)
        SetPopupMenu(MM_MOVEITEM, pMD, MPFROMP(Resort.pLast));
    else if (Resort.pParent)
        SetPopupMenu(MM_MOVEITEM, pMD, MPFROMP(Resort.pParent));
    else if (pMD != HookParameters.pMenuRoot)
        SetPopupMenu(MM_MOVEITEM, pMD, MPFROMP(HookParameters.pMenuRoot));

    MenuTreeLock();
    pBack = pMD->Back;
    if (pBack && pBack != Resort.pParent) {
        pBack->Next = pFollower;
        if (pFollower)
            pFollower->Back = pBack;
    } else if (pBack) {
        /* N was the first of a submenu's level. */
        if (pFollower) {
            pFollower->Back = pBack;
            pBack->Submenu = pFollower;
            HookParameters.pMenuCurrent = pFollower;
        } else {
            pBack->Submenu = Resort.pFirst ? Resort.pFirst : pMD;
            HookParameters.pMenuCurrent = pBack->Submenu;
        }
    } else if (pFollower) {
        pFollower->Back = NULL;
        HookParameters.pMenuRoot = HookParameters.pMenuCurrent = pFollower;
    } else {
        HookParameters.pMenuRoot = HookParameters.pMenuCurrent = Resort.pFirst ? Resort.pFirst : pMD;
    }
    /* The new chain's first node already names the submenu as its Back,
     * as it will once OK makes the chain the level. */
    pMD->Back = Resort.pLast ? Resort.pLast : Resort.pParent;
    if (Resort.pLast)
        Resort.pLast->Next = pMD;
    else
        Resort.pFirst = pMD;
    pTail->Next = NULL;
    Resort.pLast = pTail;
    MenuTreeUnlock();
    return TRUE;
}

static VOID Reorder(HWND hwndDlg)
{
    LONG lIndex;

    for (;;) {
        lIndex = LONGFROMMR(WinSendDlgItemMsg(hwndDlg, IDLB_CURRENTORDER, LM_QUERYSELECTION,
                                              MPFROMSHORT(LIT_FIRST), MPVOID));
        if (lIndex < 0 || !ReorderOne(hwndDlg, lIndex))
            break;
    }
}

/* OK: the new chain is the level. */
static VOID JoinNewChain(VOID)
{
    PMENUDATA pOld = HookParameters.pMenuCurrent;

    if (!Resort.pFirst)
        return;
    MenuTreeLock();
    Resort.pFirst->Back = Resort.pParent;
    if (Resort.pParent)
        Resort.pParent->Submenu = Resort.pFirst;
    else
        HookParameters.pMenuRoot = Resort.pFirst;
    HookParameters.pMenuCurrent = Resort.pFirst;
    MenuTreeUnlock();
    /* What is left of the old chain is a placeholder a short file left at
     * the end of the level; it has no line and no item. */
    while (pOld && pOld != Resort.pFirst && pOld->Item == ENTRY_EMPTY) {
        PMENUDATA pNext = pOld->Next;

        pOld->Back = pOld->Next = NULL;
        FreeMenuData(pOld);
        pOld = pNext;
    }
}

MRESULT EXPENTRY ResortDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG: {
        CHAR szLine[SETUP_LINELEN];
        PMENUDATA pMD;

        WinDefDlgProc(hwndDlg, msg, mp1, mp2);
        CenterDialog(hwndDlg);
        WinEnableWindow(WinWindowFromID(hwndDlg, DID_OK), FALSE);
        Resort.pFirst = Resort.pLast = NULL;
        Resort.fMoved = FALSE;
        Resort.pParent = HookParameters.pMenuCurrent == HookParameters.pMenuRoot
                             ? NULL
                             : HookParameters.pMenuCurrent->Back;
        MenuTreeLock();
        for (pMD = HookParameters.pMenuCurrent; pMD; pMD = pMD->Next)
            if (SetupListLine(pMD, szLine, sizeof(szLine)))
                WinSendDlgItemMsg(hwndDlg, IDLB_CURRENTORDER, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                                  MPFROMP(szLine));
        MenuTreeUnlock();
        return (MRESULT)FALSE;
    }

    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == IDLB_CURRENTORDER && SHORT2FROMMP(mp1) == LN_ENTER)
            Reorder(hwndDlg);
        return (MRESULT)0;

    case WM_HELP:
        DisplayHelp(HELP_RESORT);
        return (MRESULT)0;

    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case IDPB_REORDER:
            Reorder(hwndDlg);
            break;
        case DID_OK:
            if (!WinIsWindowEnabled(WinWindowFromID(hwndDlg, DID_OK)))
                break;
            JoinNewChain();
            WinDismissDlg(hwndDlg, DID_OK);
            break;
        case DID_CANCEL:
            /* Once something moved, only OK puts the level back together. */
            if (!Resort.fMoved)
                WinDismissDlg(hwndDlg, DID_CANCEL);
            break;
        default:
            break;
        }
        return (MRESULT)0;

    default:
        break;
    }
    return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
}
