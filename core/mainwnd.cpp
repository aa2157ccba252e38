/* mainwnd.cpp - the main window: the program's switchboard on the main
 * thread. This unit holds the close sequence and the help manager's error;
 * every message it does not handle goes to the default procedure.
 */
#include "zeqmain.h"
#include "profile.h"
#include "reporters.h"

#define ZEQ_UNIT "Zeq - Main Window " ZEQ_VERSION

static BOOL fInputHook;             /* HK_INPUT installed */
static BOOL fSendMsgHook;           /* HK_SENDMSG installed */

/* MM_SETITEMATTR with the search of submenus on. */
void SetMenuItemDisabled(HWND hwndMenu, USHORT usId, BOOL fDisabled)
{
    if (hwndMenu == NULLHANDLE)
        return;
    WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(usId, TRUE),
               MPFROM2SHORT(MIA_DISABLED, fDisabled ? MIA_DISABLED : 0));
}

static void EnableExitItems(BOOL fEnable)
{
    SetMenuItemDisabled(HookParameters.hwndPopupMenu, ID_EXIT, !fEnable);
    SetMenuItemDisabled(HookParameters.hwndSmarticonBar, ID_ICONEXIT, !fEnable);
}

static MRESULT CloseMainWindow(HWND hwnd)
{
    ULONG ulAnswer;

    if (!(HookParameters.ulStatusFlag & DS_THREADFAILED)) {
        if (!(HookParameters.ulStatusFlag & DS_WORKPLACE))
            EnableExitItems(FALSE);
        ulAnswer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Are you sure you want to close Zeq?",
                                 "Zeq - Vantrel", ZEQ_FRAME_ID,
                                 MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE);
        if (ulAnswer != MBID_YES) {
            if (!(HookParameters.ulStatusFlag & DS_WORKPLACE))
                EnableExitItems(TRUE);
            HookParameters.ulStatusFlag &= ~DS_QUIT;
            return (MRESULT)1;
        }
    }
    if (HookParameters.hwndThread != NULLHANDLE)
        WinSendMsg(HookParameters.hwndThread, WM_EXPANDWPS, MPFROMLONG(0), MPVOID);
    if (HookParameters.hwndSpooler != NULLHANDLE)
        WinSendMsg(HookParameters.hwndSpooler, WM_DESTROY, MPVOID, MPVOID);
    if (HookParameters.hwndThread != NULLHANDLE)
        WinPostMsg(HookParameters.hwndThread, WM_QUIT, MPVOID, MPVOID);
    if (AccessProfile((PCSZ)HookParameters.ucIniPath, PROFILE_SAVE) == 0)
        USERINFO(HookParameters.hwndFrame, IDMB_PROFILE, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 "Error writing to ZEQ.INI - continuing...");
    if (fInputHook &&
        !WinReleaseHook(HookParameters.hab, NULLHANDLE, HK_INPUT, pfnInputHook, HookParameters.hDLLHook))
        USERINFO(HookParameters.hwndFrame, IDMB_HOOKS, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 "Unhooking the system input queue failed, System ShutDown suggested - exiting...");
    if (fSendMsgHook &&
        !WinReleaseHook(HookParameters.hab, NULLHANDLE, HK_SENDMSG, pfnSendMsgHook, HookParameters.hDLLHook))
        USERINFO(HookParameters.hwndFrame, IDMB_HOOKS, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 "Unhooking the sendmessage dispatcher failed, System ShutDown suggested - exiting...");
    fInputHook = fSendMsgHook = FALSE;
    WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    return (MRESULT)0;
}

static void InstallHooks(HWND hwnd)
{
    fInputHook = WinSetHook(HookParameters.hab, NULLHANDLE, HK_INPUT, pfnInputHook,
                            HookParameters.hDLLHook);
    if (!fInputHook) {
        USERINFO(HookParameters.hwndFrame, IDMB_HOOKS, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 "Hooking the system input queue failed - exiting...");
        HookParameters.ulStatusFlag |= DS_THREADFAILED;
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    }
    fSendMsgHook = WinSetHook(HookParameters.hab, NULLHANDLE, HK_SENDMSG, pfnSendMsgHook,
                              HookParameters.hDLLHook);
    if (!fSendMsgHook) {
        USERINFO(HookParameters.hwndFrame, IDMB_HOOKS, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 "Hooking the system sendmessage dispatcher failed - exiting...");
        HookParameters.ulStatusFlag |= DS_THREADFAILED;
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    }
}

MRESULT EXPENTRY ZeqMainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        WinDefWindowProc(hwnd, msg, mp1, mp2);
        return (MRESULT)0;

    case WM_INSTALLHOOKS:
        InstallHooks(hwnd);
        return (MRESULT)0;

    case WM_CLOSE:
        return CloseMainWindow(hwnd);

    case HM_ERROR:
        PMERROR(HookParameters.hab, HookParameters.hwndFrame, IDMB_PMERROR,
                MB_MOVEABLE | MB_HELP | MB_ERROR, "Help request failed - continuing...");
        return (MRESULT)0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
