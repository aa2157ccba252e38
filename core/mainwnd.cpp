/* mainwnd.cpp - the main window: the program's switchboard on the main
 * thread.
 *
 * It runs the start-up that the entry point begins with WM_STARTUP, reads
 * the configuration file, installs and releases the hooks, pops up the
 * menu, carries out commands, hands the hook library's requests to the
 * working thread without flooding it (the request bits), drives the
 * 10-second timer and runs the confirmed close. The overview's own
 * messages are handled in overview.cpp.
 */
#include "zeqmain.h"
#include "mainwnd.h"
#include "profile.h"
#include "reporters.h"
#include "menutree.h"
#include "configfile.h"
#include "launcher.h"
#include "smalldlg.h"
#include "setupdlg.h"
#include "workthread.h"
#include "desktopdlg.h"
#include "os2rtl.h"

// Turns the messages of the main window into actions, with ZeqMainWndProc as the dispatcher.
// Start-up is a chain: Startup prepares desktop and overview, then posts the messages that start
// the thread, load the configuration and install the hooks; WM_THREADSTARTUPREADY later shows the
// frame and starts the timer. Move and size requests go to the thread one of each kind at a time,
// and ThreadReady releases the next. The static flags record which hooks, keys and timer are in
// place, so that CloseMainWindow undoes just those.
#define ZEQ_UNIT "Zeq - Main Window " ZEQ_VERSION


// A REQ_...BUSY bit is set when a request is posted to the thread and cleared by ThreadReady; the
// matching QUEUED bit says that another request came in between.
ULONG    ulRequestBits;
ULONG    ulTimerTicks;
USHORT   usTimerId;
BOOL     fTimerStarted;

static BOOL fInputHook;             /* HK_INPUT installed */
static BOOL fSendMsgHook;           /* HK_SENDMSG installed */
static BOOL fTitleBarHook;          /* the main queue's HK_INPUT installed */
BOOL fClosed;                /* the close was confirmed and done */
static BOOL afKeyHeld[ZEQ_KEYCOUNT];      /* the display holds this hotkey for us */
static BOOL afKeyReported[ZEQ_KEYCOUNT];  /* its being held elsewhere was told */

// The first parameter's TRUE makes the menu search its submenus too. The second holds the
// attribute mask and its new value, so attributes other than MIA_DISABLED keep their state.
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

// While there is no thread window the message is dropped without a report, so callers such as
// Timer need no check of their own.
static void PostToThread(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (HookParameters.hwndThread != NULLHANDLE)
        WinPostMsg(HookParameters.hwndThread, msg, mp1, mp2);
}

// Level 3 turns on the trace text; the lower levels only add beeps (1 in Timer, 2 in ThreadReady)
// and the hotkey list on a double click.
static BOOL Tracing(void)
{
    return HookParameters.ulDebug >= 3;
}

/* ---- hotkeys ---------------------------------------------------------------- */

/* Holds every bound hotkey on the display while hotkeys are on, so that the
 * focused program never sees it, and lets the others go. A key another
 * program holds is told once. fRelease lets every key go (at close). */
void SyncHotkeyGrabs(BOOL fRelease)
{
    PKEYDATA pKey = HookParameters.pKeyData;
    BOOL     fOn = !fRelease && !(HookParameters.ulStatusFlag & DS_NOHOTKEYS);
    ULONG    ulKey;
    CHAR     szText[ZEQ_REPORT_BUFFER];

    if (pKey == NULL)
        return;
    for (ulKey = 0; ulKey < ZEQ_KEYCOUNT; ulKey++) {
        // Compares the wanted state with the held one and acts only on a difference, so the
        // function may be called at any time and as often as needed. With fRelease or DS_NOHOTKEYS
        // no key is wanted, and each held one is let go.
        BOOL fWanted = fOn && pKey[ulKey].ulBound == 1;

        if (fWanted == afKeyHeld[ulKey])
            continue;
        if (!fWanted) {
            WinSetHookKey(HookParameters.hab, pKey[ulKey].usFlags, pKey[ulKey].usCharacter & 0xff, FALSE);
            afKeyHeld[ulKey] = FALSE;
            continue;
        }
        afKeyHeld[ulKey] = WinSetHookKey(HookParameters.hab, pKey[ulKey].usFlags,
                                         pKey[ulKey].usCharacter & 0xff, TRUE);
        // A failed grab leaves afKeyHeld FALSE, so every later call tries again, and a key that
        // the other program has given up is picked up at the next timer tick. afKeyReported keeps
        // those retries from showing the box each time; it is reset only in WM_CREATE.
        if (!afKeyHeld[ulKey] && !afKeyReported[ulKey]) {
            afKeyReported[ulKey] = TRUE;
            snprintf(szText, sizeof(szText),
                     "The hotkey %s+%c is held by another program, Zeq does not get it - continuing...",
                     pKey[ulKey].usFlags == KC_CTRL ? "CTRL" : "ALT", (char)(pKey[ulKey].usCharacter & 0xff));
            USERINFO(HookParameters.hwndFrame, IDMB_HOOKS, MB_MOVEABLE | MB_HELP | MB_INFORMATION, szText);
        }
    }
}

/* ---- start-up ------------------------------------------------------------ */

void SetupDesktop(void)
{
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);

    HookParameters.lScreenCx = HookParameters.lDesktopCx = cx;
    HookParameters.lScreenCy = HookParameters.lDesktopCy = cy;
    // The slide limits leave a margin of 15 percent at each edge, with fractions cut off: a screen
    // 1024 wide gives 153 and 870.
    HookParameters.lSlideXMin = (LONG)(cx * 0.15);
    HookParameters.lSlideYMin = (LONG)(cy * 0.15);
    HookParameters.lSlideXMax = (LONG)(cx * 0.85);
    HookParameters.lSlideYMax = (LONG)(cy * 0.85);
    HookParameters.lVirtualDesktopPosX = 0;
    HookParameters.lVirtualDesktopPosY = 0;
    ComputeDesktopLimits();
    HookParameters.hwndWPSContainer = NULLHANDLE;
    HookParameters.hwndDesktop = NULLHANDLE;
}

static void Startup(HWND hwnd)
{
    ULONG flHide = 0;
    SWP  *pswp = &HookParameters.swpOverview;

    // Sent, not posted: the screen size and slide limits must be set before the overview starts up
    // below.
    WinSendMsg(hwnd, WM_SETUPDESKTOP, MPVOID, MPVOID);
    if (HookParameters.ulStatusFlag & DS_HIDETITLEBAR)
        flHide |= FCF_TITLEBAR | FCF_HIDEBUTTON;
    if (HookParameters.ulStatusFlag & DS_HIDESMARTICONS)
        flHide |= FCF_MENU;
    // The parts to hide are collected first, so the frame is changed by one message, and by none
    // if nothing is hidden.
    if (flHide)
        WinSendMsg(hwnd, WM_OVERVIEWFCF, MPFROMLONG(flHide), MPVOID);
    OverviewStartup();
    HookParameters.lDesktopIndex = -1;
    HookParameters.lWindowListIndex = -1;
    // Posted, so the help is handled only after Startup has returned, yet ahead of the three
    // start-up messages posted further down.
    if (HookParameters.ulStatusFlag & DS_INSTALL)
        WinPostMsg(hwnd, WM_COMMAND, MPFROM2SHORT(ID_HELP, 0), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    WinSetWindowText(HookParameters.hwndFrame, OVERVIEW_TITLE);
    // The frame gets its place while still hidden; ThreadStartupReady shows it, if DS_OVERVIEW is
    // set.
    WinSetWindowPos(HookParameters.hwndFrame, NULLHANDLE, pswp->x, pswp->y, pswp->cx, pswp->cy,
                    SWP_SIZE | SWP_MOVE | SWP_HIDE | SWP_DEACTIVATE);
    /* A size the frame cannot take (the profile's -1: not yet placed)
     * leaves it as it is, so no WM_SIZE comes to correct it: correct now. */
    if (pswp->cx <= 0 || pswp->cy <= 0)
        OverviewPlaceFrame(hwnd, TRUE);
    // Posted messages are taken in order, so the thread is started first, then the configuration
    // is read, and the hooks go in last. Each step begins only when the one before it has
    // returned.
    WinPostMsg(hwnd, WM_STARTTHREAD, MPVOID, MPVOID);
    WinPostMsg(hwnd, WM_LOADPOPUPMENU, MPVOID, MPVOID);
    WinPostMsg(hwnd, WM_INSTALLHOOKS, MPVOID, MPVOID);
}

static void StartThread(void)
{
    int iTid = _beginthread(WorkingThread, NULL, 65536, NULL);

    if (iTid == -1) {
        USERINFO(HookParameters.hwndFrame, IDMB_THREAD, MB_MOVEABLE | MB_HELP | MB_ERROR,
                 "Zeq can't start its working thread - exiting...");
        // With this flag CloseMainWindow skips its question, since a program without its thread
        // has nothing to go on with.
        HookParameters.ulStatusFlag |= DS_THREADFAILED;
        WinPostMsg(HookParameters.hwndFrame, WM_QUIT, MPVOID, MPVOID);
        return;
    }
    tidThread = (TID)iTid;
}

static void LoadPopupMenu(void)
{
    ULONG ulResult;
    CHAR  szText[ZEQ_REPORT_BUFFER];

    ReadConfiguration(HookParameters.hwndFrame);
    // The keys are grabbed only now, after the configuration has been read; later changes are
    // caught by the dialogs and the timer.
    SyncHotkeyGrabs(FALSE);
    // Without the entry point the spooler counts as absent. From here on DS_NOSPOOLER alone tells
    // the other code so, and the pointer is not called.
    if (pfnSpoolerInitialize == NULL)
        HookParameters.ulStatusFlag |= DS_NOSPOOLER;
    if ((HookParameters.ulStatusFlag & (DS_WORKPLACE | DS_SPOOLER)) &&
        !(HookParameters.ulStatusFlag & DS_NOSPOOLER)) {
        ulResult = pfnSpoolerInitialize(HookParameters.hDLLHook);
        if (ulResult != 0) {
            snprintf(szText, sizeof(szText),
                     "Initialisation of the OS/2 Spooler failed. Because the Spooler PMSPL.DLL is part of any OS/2 installation, your installation may bedefective. The error code is %04X. - Continuing without Zeq Spooler Control Window...",
                     (unsigned)ulResult);
            USERINFO(HookParameters.hwndFrame, IDMB_SPOOLER, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                     szText);
            // Once the module is freed its entry point is invalid, so the flag, both handles and
            // the pointer are all reset together; leaving one behind would let later code use an
            // unloaded DLL.
            HookParameters.ulStatusFlag |= DS_NOSPOOLER;
            if (hmodSpooler != NULLHANDLE)
                DosFreeModule(hmodSpooler);
            hmodSpooler = NULLHANDLE;
            HookParameters.hDLLSpooler = NULLHANDLE;
            pfnSpoolerInitialize = NULL;
        }
    }
    // The menu item is usable only if the spooler window is wanted by either flag and the spooler
    // is there. The ID_CONFIGDESKTOP command repeats this test after its dialog; keep the two
    // alike.
    if (!(HookParameters.ulStatusFlag & (DS_WORKPLACE | DS_SPOOLER)) ||
        (HookParameters.ulStatusFlag & DS_NOSPOOLER))
        SetMenuItemDisabled(HookParameters.hwndPopupMenu, ID_SPOOLER, TRUE);
    // Command ignores ID_EXIT under the same flag, so disabling the items only makes that visible.
    // ID_EXITNOW has no such test and still leads to the close question.
    if (HookParameters.ulStatusFlag & DS_WORKPLACE) {
        SetMenuItemDisabled(HookParameters.hwndPopupMenu, ID_EXIT, TRUE);
        SetMenuItemDisabled(HookParameters.hwndSmarticonBar, ID_ICONEXIT, TRUE);
    }
}

static void InstallHooks(HWND hwnd)
{
    // A null queue handle asks for a system-wide hook, whose procedure must live in a DLL because
    // it runs in other processes too. The title bar hook below watches only our own queue and
    // therefore needs no module.
    fInputHook = WinSetHook(HookParameters.hab, NULLHANDLE, HK_INPUT, pfnInputHook,
                            HookParameters.hDLLHook);
    // A failure only posts WM_QUIT and goes on with the next hook. Each result is kept in its own
    // flag, so the close releases exactly the hooks that went in.
    if (!fInputHook) {
        USERINFO(HookParameters.hwndFrame, IDMB_HOOKS, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 "Hooking the system input queue failed - exiting...");
        HookParameters.ulStatusFlag |= DS_THREADFAILED;
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    }
    fTitleBarHook = WinSetHook(HookParameters.hab, HookParameters.hmq, HK_INPUT, (PFN)TitleBarInputHook,
                               NULLHANDLE);
    fSendMsgHook = WinSetHook(HookParameters.hab, NULLHANDLE, HK_SENDMSG, pfnSendMsgHook,
                              HookParameters.hDLLHook);
    if (!fSendMsgHook) {
        USERINFO(HookParameters.hwndFrame, IDMB_HOOKS, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 "Hooking the system sendmessage dispatcher failed - exiting...");
        HookParameters.ulStatusFlag |= DS_THREADFAILED;
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    }
}

static void ThreadStartupReady(HWND hwnd)
{
    ULONG ulId;

    if (Tracing())
        DebugPrintf("ZEQ: WM_THREADSTARTUPREADY\n");
    /* The resulting WM_PRESPARAMCHANGED hands the font to the thread. */
    WinSetPresParam(hwnd, PP_FONTNAMESIZE, sizeof(HookParameters.ucWindowFont),
                    HookParameters.ucWindowFont);
    /* before the frame is shown: a window manager learns it with the map */
    OverviewKeepOnTop();
    // SWP_DEACTIVATE shows the frame without making it the active window, so the start-up does not
    // pull the focus from the program in use.
    if (HookParameters.ulStatusFlag & DS_OVERVIEW) {
        WinSetWindowPos(HookParameters.hwndFrame, HWND_TOP, 0, 0, 0, 0,
                        SWP_ZORDER | SWP_SHOW | SWP_DEACTIVATE);
        PostToThread(WM_PAINT, MPVOID, MPVOID);
    }
    if (!(HookParameters.ulStatusFlag & DS_IGNOREAUTOSTART))
        PostToThread(WM_AUTOSTART, MPVOID, MPVOID);
    if (Tracing())
        DebugPrintf("ZEQ: Sending WM_AUTOSTART\n");
    // Takes the first timer id from 0 to TIMER_LASTID that can be started and keeps it for
    // WinStopTimer. If none can be, fTimerStarted stays FALSE and Zeq runs without its periodic
    // work.
    for (ulId = 0; ulId <= TIMER_LASTID; ulId++)
        if (WinStartTimer(HookParameters.hab, hwnd, ulId, TIMER_INTERVAL)) {
            usTimerId = (USHORT)ulId;
            fTimerStarted = TRUE;
            break;
        }
}

/* ---- popup menu and commands ------------------------------------------ */

static void PopupMenu(HWND hwnd, MPARAM mp1)
{
    // An empty tree is allowed: the menu still pops up, but with no entry to preselect.
    // PU_POSITIONONITEM needs the id of a real item, hence the fEmpty test before that flag is
    // added.
    PMENUDATA pRoot = HookParameters.pMenuRoot;
    ULONG     flPopup = PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD;
    BOOL      fEmpty = pRoot == NULL || pRoot->Item == ENTRY_EMPTY;

    if (HookParameters.ulStatusFlag & DS_NOCONFIGMENU) {
        /* A menu without "Config ~Menu" can always be repaired. */
        WinPostMsg(hwnd, WM_COMMAND, MPFROM2SHORT(ID_CONFIGMENU, 0), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        return;
    }
    if (!fEmpty && (HookParameters.ulStatusFlag & DS_PRESELECTION))
        flPopup |= PU_POSITIONONITEM;
    if (!WinPopupMenu(HWND_DESKTOP, hwnd, HookParameters.hwndPopupMenu,
                      SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), pRoot ? (LONG)pRoot->id : 0, flPopup))
        PMERROR(HookParameters.hab, HookParameters.hwndFrame, IDMB_PMERROR,
                MB_MOVEABLE | MB_HELP | MB_ERROR, "Activation of Zeq's Popup-Menu failed - continuing...");
}

/* The window inside a top-level window that takes the focus: its client;
 * another program's window has none and takes it itself. */
static HWND FocusTarget(HWND hwndTop)
{
    HWND hwndFocus = WinWindowFromID(hwndTop, FID_CLIENT);

    return hwndFocus != NULLHANDLE ? hwndFocus : hwndTop;
}

static void StartEntry(ULONG ulId)
{
    PMENUDATA   pMenuData;
    SESSIONDATA sd;
    HWND        hwndActive;

    // The id is looked up afresh in the tree. An id that is no longer there, or an entry that is
    // not a program, is ignored without a message.
    pMenuData = SearchMenuDataId(HookParameters.pMenuRoot, ulId);
    if (pMenuData == NULL || pMenuData->Item != ENTRY_PROGRAM)
        return;
    // sd is a working copy: the invisible flag added below affects this start only, and the entry
    // in the tree keeps the setting the user gave it.
    MenuDataToSessionData(pMenuData, &sd);
    if (pMenuData->PgmControl & SSF_CONTROL_SETPOS) {
        /* The thread places (and shows) the window when it appears. */
        MenuTreeLock();
        // The pending marks must be in the tree before StartSession, because the window may appear
        // at once and the thread has to find them then. The lock covers the change since the
        // thread works on the same entry.
        pMenuData->WindowControl |= WC_MOVEPENDING;
        // An entry that is itself set to be invisible gets no show mark: its window is placed but
        // stays hidden.
        if (!(pMenuData->PgmControl & SSF_CONTROL_INVISIBLE))
            pMenuData->WindowControl |= WC_SHOWPENDING;
        MenuTreeUnlock();
        sd.PgmControl |= SSF_CONTROL_INVISIBLE;
    }
    // OS/2 starts a session in the foreground only for a program that is in the foreground itself,
    // so Zeq switches to itself first.
    if (pMenuData->FgBg == SSF_FGBG_FORE)
        WinSwitchToProgram(WinQuerySwitchHandle(HookParameters.hwndFrame, HookParameters.ulProcessId));
    StartSession(&sd);
    // Popping up the menu took the focus away. For a background start it goes back to the window
    // that was active before; FC_NOSETACTIVE leaves the activation out of the focus change, and
    // the posted WM_ACTIVATE brings it about separately.
    if (pMenuData->FgBg == SSF_FGBG_BACK) {
        hwndActive = HookParameters.hwndActive;
        WinFocusChange(HWND_DESKTOP, FocusTarget(hwndActive), FC_NOSETACTIVE);
        WinPostMsg(hwndActive, WM_ACTIVATE, MPFROMSHORT(1),
                   MPFROMHWND(WinWindowFromID(hwndActive, FID_TITLEBAR)));
    }
    PostToThread(WM_SCANDRIVES, MPVOID, MPVOID);
}

static ULONG RunDialog(PFNWP pfnProc, ULONG idDialog)
{
    // The dialog is modal, yet its message loop goes on dispatching, so timer ticks, thread
    // replies and commands still reach ZeqMainWndProc before this call returns. This is why
    // commands with a dialog need a guard.
    ULONG ulResult = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, pfnProc, NULLHANDLE, idDialog, NULL);

    if (ulResult == DID_ERROR)
        PMERROR(HookParameters.hab, HookParameters.hwndFrame, IDMB_DIALOG,
                MB_MOVEABLE | MB_HELP | MB_ERROR, "Creation of a dialog box failed - continuing...");
    return ulResult;
}

/* A command whose dialog must not open twice: its items stay disabled
 * while the dialog runs. */
static void GuardedDialog(USHORT usId, PFNWP pfnProc, ULONG idDialog)
{
    SetMenuItemDisabled(HookParameters.hwndPopupMenu, usId, TRUE);
    RunDialog(pfnProc, idDialog);
    SetMenuItemDisabled(HookParameters.hwndPopupMenu, usId, FALSE);
    /* the dialog may have bound, unbound or switched off hotkeys */
    SyncHotkeyGrabs(FALSE);
}

static MRESULT Command(HWND hwnd, MPARAM mp1, MPARAM mp2)
{
    USHORT usId = SHORT1FROMMP(mp1);

    // Ids in this range belong to the user's own menu entries; they are handled first, so the
    // fixed commands must lie outside it.
    if (usId >= ID_FIRSTENTRY && usId <= ID_LASTENTRY) {
        StartEntry(usId);
        return (MRESULT)0;
    }
    /* The smarticon bar may have been re-created. */
    HookParameters.hwndSmarticonBar = WinWindowFromID(HookParameters.hwndFrame, FID_MENU);
    switch (usId) {
    case ID_CONFIGMENU: {
        /* A menu without "Config ~Menu" has no item to disable: a desktop
         * click while the dialog is up must not open a second one on the
         * same tree. */
        static BOOL fSetupOpen = FALSE;

        // A second request while the dialog is up is dropped, not kept for later. The flag is
        // static because the second call arrives nested inside the first one.
        if (fSetupOpen)
            break;
        fSetupOpen = TRUE;
        GuardedDialog(ID_CONFIGMENU, MenuSetupDialogProcedure, IDD_MENUSETUP);
        fSetupOpen = FALSE;
        break;
    }
    case ID_ABOUT:
        GuardedDialog(ID_ABOUT, AboutDialogProcedure, IDD_ABOUT);
        break;
    case ID_EXIT:
        if (!(HookParameters.ulStatusFlag & DS_WORKPLACE)) {
            // DS_QUIT marks the close as asked for by the user; CloseMainWindow takes it back if
            // the question is answered with no.
            HookParameters.ulStatusFlag |= DS_QUIT;
            WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
        }
        break;
    case ID_SHUTDOWN:
        if (HookParameters.ulStatusFlag & DS_NORMALSHUTDOWN) {
            WinShutdownSystem(HookParameters.hab, HookParameters.hmq);
            break;
        }
        if (WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Are you really sure you want to ShutDown OS/2?",
                          "Zeq - Vantrel", ZEQ_FRAME_ID, MB_OKCANCEL | MB_ICONQUESTION) != MBID_OK)
            return (MRESULT)1;
        RunDialog(ShutdownDialogProcedure, IDD_SHUTDOWN);
        break;
    case ID_CONFIGDESKTOP:
        GuardedDialog(ID_CONFIGDESKTOP, DesktopDialogProcedure, IDD_DESKTOPCONFIG);
        /* "Use Spooler Control Window" may have changed */
        SetMenuItemDisabled(HookParameters.hwndPopupMenu, ID_SPOOLER,
                            !(HookParameters.ulStatusFlag & (DS_WORKPLACE | DS_SPOOLER)) ||
                                (HookParameters.ulStatusFlag & DS_NOSPOOLER));
        break;
    case ID_HELP:
        DisplayHelp(ID_HELP);
        break;
    case ID_SPOOLER:
        if (HookParameters.hwndSpooler != NULLHANDLE)
            WinPostMsg(HookParameters.hwndSpooler, WM_SPOOLERSHOW, MPVOID, MPVOID);
        break;
    case ID_DEBUG:
        // Each call raises the debug level by one and wraps round after 3: 0, 1, 2, 3, 0. The
        // profile is saved at once, so the level outlasts this run.
        HookParameters.ulDebug++;
        if (HookParameters.ulDebug > 3)
            HookParameters.ulDebug = 0;
        AccessProfile((PCSZ)HookParameters.ucIniPath, PROFILE_SAVE);
        break;
    case ID_EXITNOW:
        HookParameters.ulStatusFlag |= DS_QUIT;
        WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
        break;
    default:
        // The smarticon commands belong to the overview, which also supplies the result; other
        // unknown ids are ignored.
        if (usId >= ID_ICONEXIT && usId <= ID_ICONHELP)
            return OverviewMessage(hwnd, WM_COMMAND, mp1, mp2);
        break;
    }
    return (MRESULT)0;
}

/* ---- requests to the working thread ------------------------------------- */

static void ListHotkeys(void)
{
    PKEYDATA pKey = HookParameters.pKeyData;
    ULONG    ulKey;

    if (pKey == NULL)
        return;
    for (ulKey = 0; ulKey < ZEQ_KEYCOUNT; ulKey++)
        DebugPrintf("%s+%c : %c\n", pKey[ulKey].usFlags == KC_CTRL ? "CTRL" : "ALT",
                    (char)(pKey[ulKey].usCharacter & 0xff), pKey[ulKey].ulBound ? '<' : ' ');
}

/* A move asked for while the thread is still busy with the last one (its
 * ready message waits behind another program's storm of window changes)
 * is kept, the latest only, and handed over when the thread is ready. */
static ULONG  ulQueuedMoveMsg;
static MPARAM mpQueuedMove1, mpQueuedMove2;

static void MoveRequest(ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Requests do not pile up: if A is with the thread and B and then C arrive, C overwrites B,
    // and only C is posted when A is done. For moves only the latest target matters.
    BOOL fBusy = (ulRequestBits & REQ_MOVEBUSY) != 0;

    if (Tracing()) {
        if (msg == WM_BUTTON1DBLCLK)
            DebugPrintf("ZEQ: WM_BUTTON1DBLCLK %s", fBusy ? "thread busy\n" : "thread not busy\n");
        else
            DebugPrintf("ZEQ: WM_MOVEREQUEST %s", fBusy ? "Thread busy\n" : "Thread not busy\n");
    }
    if (fBusy) {
        ulRequestBits |= REQ_MOVEQUEUED;
        ulQueuedMoveMsg = msg;
        mpQueuedMove1 = mp1;
        mpQueuedMove2 = mp2;
        return;
    }
    ulRequestBits |= REQ_MOVEBUSY;
    PostToThread(msg, mp1, mp2);
}

static void SizePositionRequest(MPARAM mp1)
{
    if (ulRequestBits & REQ_SIZEBUSY) {
        if (Tracing())
            DebugPrintf("ZEQ: WM_SETUPSIZEPOSITION Thread busy, request queued\n");
        // One bit is enough however many requests come in, because they are all met by a single
        // further pass. The parameter of a queued request is not kept; ThreadReady posts the
        // repeat with an empty one.
        ulRequestBits |= REQ_SIZEQUEUED;
        return;
    }
    if (Tracing())
        DebugPrintf("ZEQ: WM_SETUPSIZEPOSITION Thread not busy\n");
    ulRequestBits |= REQ_SIZEBUSY;
    PostToThread(WM_SETUPSIZEPOSITION, mp1, MPVOID);
}

static void ThreadReady(MPARAM mp1)
{
    if (HookParameters.ulDebug >= 2)
        DosBeep(250, 250);
    // The value 2 reports the end of a move; any other value counts as the end of a size request.
    if (LONGFROMMP(mp1) == 2) {
        if (Tracing())
            DebugPrintf("ZEQ: WM_THREADREADY return from move request\n");
        // The busy bit must be cleared before MoveRequest is called, or the kept move would be
        // queued again instead of being posted.
        ulRequestBits &= ~REQ_MOVEBUSY;
        if (ulRequestBits & REQ_MOVEQUEUED) {
            ulRequestBits &= ~REQ_MOVEQUEUED;
            MoveRequest(ulQueuedMoveMsg, mpQueuedMove1, mpQueuedMove2);
        }
        return;
    }
    ulRequestBits &= ~REQ_SIZEBUSY;
    if (ulRequestBits & REQ_SIZEQUEUED) {
        if (Tracing())
            DebugPrintf("ZEQ: WM_THREADREADY return from size request, doing queued size request\n");
        ulRequestBits &= ~REQ_SIZEQUEUED;
        // The repeat is posted directly, not through SizePositionRequest, so the busy bit has to
        // be set here; requests arriving during the repeat are then queued as usual.
        ulRequestBits |= REQ_SIZEBUSY;
        PostToThread(WM_SETUPSIZEPOSITION, MPVOID, MPVOID);
    } else if (Tracing()) {
        DebugPrintf("ZEQ: WM_THREADREADY return from size request\n");
    }
}

static void FocusPoint(MPARAM mp1, MPARAM mp2)
{
    HWND   hwndFrom = HWNDFROMMP(mp2);
    POINTL ptl;
    HWND   hwndTop;

    ptl.x = SHORT1FROMMP(mp1);
    ptl.y = SHORT2FROMMP(mp1);
    // The point comes in the coordinates of the sending window and must be turned into desktop
    // coordinates before the search.
    WinMapWindowPoints(hwndFrom, HWND_DESKTOP, &ptl, 1);
    // FALSE limits the search to direct children of the desktop, so the result is a top-level
    // window and not a control inside it.
    hwndTop = WinWindowFromPoint(HWND_DESKTOP, &ptl, FALSE);
    // Nothing happens if the point lies over the sender's own frame, or over no window at all;
    // otherwise the focus would be set anew without need.
    if (hwndTop != NULLHANDLE && hwndTop != WinQueryWindow(hwndFrom, QW_PARENT))
        WinFocusChange(HWND_DESKTOP, FocusTarget(hwndTop),
                       (HookParameters.ulStatusFlag & DS_PRESERVEZORDER) ? FC_NOBRINGTOTOP : 0);
}

static void Timer(void)
{
    if (HookParameters.ulDebug >= 1) {
        DosBeep(1000, 20);
        DosBeep(250, 20);
        DosBeep(1000, 20);
    }
    PostToThread(WM_PERIODIC, MPVOID, MPVOID);
    // Takes another try at hotkeys that another program held at the last attempt.
    SyncHotkeyGrabs(FALSE);
    // The spooler window is refreshed only every TIMER_SPOOLERTICKS ticks. The count runs on and
    // restarts even while there is no such window.
    if (++ulTimerTicks >= TIMER_SPOOLERTICKS) {
        ulTimerTicks = 0;
        if (HookParameters.hwndSpooler != NULLHANDLE)
            WinPostMsg(HookParameters.hwndSpooler, WM_SPOOLERREFRESH, MPVOID, MPVOID);
    }
}

/* ---- close -------------------------------------------------------------- */

static MRESULT CloseMainWindow(HWND hwnd)
{
    ULONG ulAnswer;

    if (!(HookParameters.ulStatusFlag & DS_THREADFAILED)) {
        // The question box lets messages through, so the exit items are disabled while it is open;
        // a second exit command would otherwise stack another question. With DS_WORKPLACE they are
        // disabled already and must stay so, hence the same test before they are enabled again.
        if (!(HookParameters.ulStatusFlag & DS_WORKPLACE))
            EnableExitItems(FALSE);
        ulAnswer = WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Are you sure you want to close Zeq?",
                                 "Zeq - Vantrel", ZEQ_FRAME_ID,
                                 MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE);
        if (ulAnswer != MBID_YES) {
            if (!(HookParameters.ulStatusFlag & DS_WORKPLACE))
                EnableExitItems(TRUE);
            // The refusal withdraws the wish to quit, and the result 1 tells a sender that the
            // window stays.
            HookParameters.ulStatusFlag &= ~DS_QUIT;
            return (MRESULT)1;
        }
    }
    if (fTimerStarted) {
        WinStopTimer(HookParameters.hab, hwnd, usTimerId);
        fTimerStarted = FALSE;
    }
    /* Every window back on the screen before Zeq is gone: the desktop
     * goes home first. */
    if (HookParameters.hwndThread != NULLHANDLE &&
        (HookParameters.lVirtualDesktopPosX != 0 || HookParameters.lVirtualDesktopPosY != 0))
        WinSendMsg(HookParameters.hwndThread, WM_DESKTOPMOVE, MPFROMLONG(HookParameters.lVirtualDesktopPosX),
                   MPFROMLONG(HookParameters.lVirtualDesktopPosY));
    // Sent, so this call waits until the thread has handled it. The WM_QUIT below is posted only
    // afterwards, or the thread could end with this work undone.
    if (HookParameters.hwndThread != NULLHANDLE)
        WinSendMsg(HookParameters.hwndThread, WM_EXPANDWPS, MPFROMLONG(0), MPVOID);
    if (HookParameters.hwndSpooler != NULLHANDLE)
        WinSendMsg(HookParameters.hwndSpooler, WM_DESTROY, MPVOID, MPVOID);
    PostToThread(WM_QUIT, MPVOID, MPVOID);
    // A result of 0 means that the profile was not written. This is reported but does not hold up
    // the close.
    if (AccessProfile((PCSZ)HookParameters.ucIniPath, PROFILE_SAVE) == 0)
        USERINFO(HookParameters.hwndFrame, IDMB_PROFILE, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 "Error writing to ZEQ.INI - continuing...");
    // Each hook is released with the same queue, procedure and module it was installed with, as PM
    // finds it by these. Clearing the flags afterwards keeps a hook from being released twice.
    if (fInputHook &&
        !WinReleaseHook(HookParameters.hab, NULLHANDLE, HK_INPUT, pfnInputHook, HookParameters.hDLLHook))
        USERINFO(HookParameters.hwndFrame, IDMB_HOOKS, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 "Unhooking the system input queue failed, System ShutDown suggested - exiting...");
    if (fSendMsgHook &&
        !WinReleaseHook(HookParameters.hab, NULLHANDLE, HK_SENDMSG, pfnSendMsgHook, HookParameters.hDLLHook))
        USERINFO(HookParameters.hwndFrame, IDMB_HOOKS, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 "Unhooking the sendmessage dispatcher failed, System ShutDown suggested - exiting...");
    if (fTitleBarHook)
        WinReleaseHook(HookParameters.hab, HookParameters.hmq, HK_INPUT, (PFN)TitleBarInputHook, NULLHANDLE);
    fInputHook = fSendMsgHook = fTitleBarHook = FALSE;
    // Grabbed keys are held on the display, not by our window, so each one is given back here.
    SyncHotkeyGrabs(TRUE);
    // From now on a further WM_CLOSE returns at once, and start-up messages still in the queue no
    // longer start the thread or install hooks.
    fClosed = TRUE;
    WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    return (MRESULT)0;
}

MRESULT EXPENTRY ZeqMainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        // These variables are static and outlive a window, so a newly created one must start with
        // no keys held or reported.
        fClosed = FALSE;
        memset(afKeyHeld, 0, sizeof(afKeyHeld));
        memset(afKeyReported, 0, sizeof(afKeyReported));
        WinDefWindowProc(hwnd, msg, mp1, mp2);
        return (MRESULT)0;

    case WM_STARTUP:
        Startup(hwnd);
        return (MRESULT)0;

    case WM_SETUPDESKTOP:
        SetupDesktop();
        return (MRESULT)0;

    /* A close that came before the start-up's later steps (a quit while a
     * start-up box was open) must not leave a thread or hooks behind. */
    case WM_STARTTHREAD:
        if (!fClosed)
            StartThread();
        return (MRESULT)0;

    case WM_LOADPOPUPMENU:
        LoadPopupMenu();
        return (MRESULT)0;

    case WM_INSTALLHOOKS:
        if (!fClosed)
            InstallHooks(hwnd);
        return (MRESULT)0;

    case WM_THREADSTARTUPREADY:
        ThreadStartupReady(hwnd);
        return (MRESULT)0;

    case WM_POPUPMENU:
        PopupMenu(hwnd, mp1);
        return (MRESULT)0;

    case WM_COMMAND:
        return Command(hwnd, mp1, mp2);

    case WM_SETUPSIZEPOSITION:
        SizePositionRequest(mp1);
        return (MRESULT)0;

    case WM_MOVEREQUEST:
        MoveRequest(msg, mp1, mp2);
        return (MRESULT)0;

    case WM_BUTTON1DBLCLK:
        if (HookParameters.ulDebug >= 1)
            ListHotkeys();
        MoveRequest(msg, mp1, mp2);
        return (MRESULT)0;

    case WM_THREADREADY:
        ThreadReady(mp1);
        return (MRESULT)0;

    case WM_HOTKEY:
        // The active window is noted before the thread acts on the key; StartEntry later uses it
        // to give the focus back after a background start.
        HookParameters.hwndActive = WinQueryActiveWindow(HWND_DESKTOP);
        PostToThread(WM_HOTKEY, mp1, mp2);
        return (MRESULT)0;

    case WM_WINDOWLIST:
        PostToThread(WM_WINDOWLIST, mp1, mp2);
        return (MRESULT)0;

    case WM_FOCUSPOINT:
        FocusPoint(mp1, mp2);
        return (MRESULT)0;

    case WM_TIMER:
        Timer();
        return (MRESULT)0;

    case WM_CLOSE:
        /* The close sequence runs once: a close that comes after it (a
         * quit and a lost display together) finds nothing left to do. */
        if (fClosed)
            return (MRESULT)0;
        return CloseMainWindow(hwnd);

    case HM_ERROR:
        PMERROR(HookParameters.hab, HookParameters.hwndFrame, IDMB_PMERROR,
                MB_MOVEABLE | MB_HELP | MB_ERROR, "Help request failed - continuing...");
        return (MRESULT)0;

    case WM_MOVE:
    case WM_SIZE:
    case WM_PAINT:
    case WM_PRESPARAMCHANGED:
    case WM_OVERVIEWFCF:
    case WM_MOUSEMOVE:
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
        return OverviewMessage(hwnd, msg, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
