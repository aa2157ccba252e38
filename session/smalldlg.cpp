/* smalldlg.cpp - the startup parameters, ShutDown and About dialogs.
 *
 * 950 asks for the text of an entry's "[...]" placeholder while the start
 * waits; 900 shuts the file systems down and then waits for the power to
 * go, so it swallows every command; 550 only shows who we are.
 */
#include "smalldlg.h"
#include "zeqmain.h"
#include "reporters.h"

// Three dialog procedures and the window helpers they share with other dialogs. Each procedure
// lets WinDefDlgProc see WM_INITDLG before it does its own work, and answers WM_COMMAND itself, so
// the default procedure does not dismiss the dialog for an unknown button. The startup dialog
// keeps its caller's record in the QWL_USER window word between messages. The screen size and the
// help instance come from HookParameters.
#define ZEQ_UNIT "Zeq - Utility " ZEQ_VERSION

#define SP_CURRENTLEN           256
#define SP_ANSWERLEN            128

VOID DisplayHelp(USHORT usPanel)
{
    // HM_RESOURCEID says that the first parameter is a panel's number and not a pointer to its
    // name.
    if (HookParameters.hwndHelp != NULLHANDLE)
        WinSendMsg(HookParameters.hwndHelp, HM_DISPLAY_HELP, MPFROMSHORT(usPanel), MPFROMSHORT(HM_RESOURCEID));
}

/* Half of a difference, rounded down also when it is negative. */
static LONG HalfDown(LONG l)
{
    // Plain division rounds towards zero, so the negative side is done by hand: 5 gives 2, but -5
    // gives -((5 + 1) / 2) = -3.
    return l >= 0 ? l / 2 : -((-l + 1) / 2);
}

VOID CenterDialog(HWND hwndDlg)
{
    SWP  swp;
    LONG lCx = HookParameters.lScreenCx;
    LONG lCy = HookParameters.lScreenCy;

    // The shared record may not hold the screen size yet; then the system is asked.
    if (lCx <= 0 || lCy <= 0) {
        lCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
        lCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    }
    if (!WinQueryWindowPos(hwndDlg, &swp))
        return;
    // Only SWP_MOVE is set, so HWND_TOP and the two zero sizes are ignored. On a 1024 pel screen a
    // 300 pel dialog starts at 362; one wider than the screen gets a negative start.
    WinSetWindowPos(hwndDlg, HWND_TOP, HalfDown(lCx - swp.cx), HalfDown(lCy - swp.cy), 0, 0, SWP_MOVE);
}

VOID SizeNotebookPageArea(HWND hwndDlg, HWND hwndNotebook, LONG cxPage, LONG cyPage, PLONG plDx, PLONG plDy)
{
    POINTL ptlWant;
    SWP    swp;
    RECTL  rcl;

    *plDx = 0;
    *plDy = 0;
    ptlWant.x = cxPage;
    ptlWant.y = cyPage;
    WinMapDlgPoints(hwndDlg, &ptlWant, 1, TRUE);
    if (!WinQueryWindowPos(hwndNotebook, &swp))
        return;
    rcl.xLeft = 0;
    rcl.yBottom = 0;
    rcl.xRight = swp.cx;
    rcl.yTop = swp.cy;
    // With TRUE the notebook turns its own rectangle into that of the page area, in place.
    if (!WinSendMsg(hwndNotebook, BKM_CALCPAGERECT, MPFROMP(&rcl), MPFROMLONG(TRUE)))
        return;
    *plDx = ptlWant.x - (rcl.xRight - rcl.xLeft);
    *plDy = ptlWant.y - (rcl.yTop - rcl.yBottom);
    // What surrounds the page keeps its size, so the page's shortage is simply added to the
    // window: 300 pels wanted and 260 found widens the notebook by 40.
    WinSetWindowPos(hwndNotebook, NULLHANDLE, 0, 0, swp.cx + *plDx, swp.cy + *plDy, SWP_SIZE);
}

MRESULT EXPENTRY StartupDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    PSTARTUPPARAMETERS pStartupParameters;

    switch (msg) {
    case WM_INITDLG: {
        CHAR szCurrent[SP_CURRENTLEN];

        WinDefDlgProc(hwndDlg, msg, mp1, mp2);
        pStartupParameters = (PSTARTUPPARAMETERS)PVOIDFROMMP(mp2);
        // Stored even when NULL, because WM_COMMAND reads it back and tests it.
        WinSetWindowPtr(hwndDlg, QWL_USER, pStartupParameters);
        if (pStartupParameters == NULL)
            return (MRESULT)FALSE;
        WinSetDlgItemText(hwndDlg, IDST_SPTITLE, (PCSZ)pStartupParameters->ucTitle);
        snprintf(szCurrent, sizeof(szCurrent), "%s[...] %s", (PCSZ)pStartupParameters->ucBefore,
                 (PCSZ)pStartupParameters->ucAfter);
        WinSetDlgItemText(hwndDlg, IDST_SPCURRENT, szCurrent);
        WinSetDlgItemText(hwndDlg, IDST_SPPROMPT, (PCSZ)pStartupParameters->ucPrompt);
        WinSendDlgItemMsg(hwndDlg, IDEF_SPUSER, EM_SETTEXTLIMIT, MPFROMSHORT(SP_USERLIMIT), MPVOID);
        WinSetDlgItemText(hwndDlg, IDEF_SPUSER, "");
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwndDlg, IDEF_SPUSER));
        // TRUE tells the system that the focus has been set here; FALSE would let it choose the
        // control.
        return (MRESULT)TRUE;
    }

    case WM_HELP:
        DisplayHelp(HELP_STARTUPPARAMETERS);
        return (MRESULT)0;

    case WM_COMMAND:
        pStartupParameters = (PSTARTUPPARAMETERS)WinQueryWindowPtr(hwndDlg, QWL_USER);
        switch (SHORT1FROMMP(mp1)) {
        case IDPB_SPACCEPT:
            // ucPrompt serves both ways: it held the question and now takes the answer, so it must
            // have room for SP_ANSWERLEN bytes with the closing null.
            if (pStartupParameters != NULL)
                WinQueryDlgItemText(hwndDlg, IDEF_SPUSER, SP_ANSWERLEN, (PSZ)pStartupParameters->ucPrompt);
            WinDismissDlg(hwndDlg, IDPB_SPACCEPT);
            break;
        case IDPB_SPIGNORE:
            WinDismissDlg(hwndDlg, IDPB_SPIGNORE);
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

MRESULT EXPENTRY ShutdownDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        WinDefDlgProc(hwndDlg, msg, mp1, mp2);
        CenterDialog(hwndDlg);
        WinSetDlgItemText(hwndDlg, IDST_SDTEXT, SD_TEXT_SUSPEND);
        // Posted and not called, so that WM_INITDLG can return before the file systems are
        // stopped.
        WinPostMsg(hwndDlg, WM_DOSSHUTDOWN, MPVOID, MPVOID);
        return (MRESULT)FALSE;

    case WM_DOSSHUTDOWN:
        /* Let the first text be drawn before the disks stop. */
        DosSleep(512);
        DosShutdown(SHUTDOWN_COMPLETE);
        WinSetDlgItemText(hwndDlg, IDST_SDTEXT, SD_TEXT_STOPPED);
        return (MRESULT)0;

    case WM_COMMAND:
        /* Neither Enter nor Escape ends it: the machine is going down. */
        return (MRESULT)0;

    default:
        break;
    }
    return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
}

MRESULT EXPENTRY AboutDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        WinDefDlgProc(hwndDlg, msg, mp1, mp2);
        CenterDialog(hwndDlg);
        return (MRESULT)FALSE;

    case WM_HELP:
        DisplayHelp(HELP_ABOUT);
        return (MRESULT)0;

    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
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
