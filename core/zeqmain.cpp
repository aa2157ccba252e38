/* zeqmain.cpp - start-up, main loop and shutdown of the program.
 *
 * The start-up runs once, in a fixed order; a failure before the hook
 * library is bound ends the program with a message. Everything after the
 * message loop starts is driven by messages the main window posts itself.
 * A WM_QUIT from outside never ends the loop directly: it becomes a
 * confirmed close (refused while the program is the shell process).
 */
#include "zeqmain.h"
#include "profile.h"
#include "reporters.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

// Brings the process from PM initialization to a running message loop and takes it down again
// behind a single label. ZeqMain calls the helpers in a fixed order, and most of what they find
// ends up in the HookParameters record. BindHookLibrary moves that record into the hook library
// and clears it, so values for it are stored after that call. The profile is read before the
// command line, so that options given at the start win over saved ones. Failures jump to Shutdown,
// which tests each handle before releasing it.
#define ZEQ_UNIT "Zeq - Utility " ZEQ_VERSION

// The handle stays open until the process ends, because the existence of the named semaphore is
// what a second start runs into.
static HEV hevInstance;

/* The help instance: the full help file name first, then the bare name
 * that the help manager searches for itself. */
static HWND CreateHelp(HAB hab, HWND hwndFrame)
{
    static CHAR szTitle[] = "Zeq - Vantrel Help";
    static CHAR szBareName[] = "ZEQ.HLP";
    PSZ  apszLibrary[2] = { szHelpFile, szBareName };
    int  iTry;

    for (iTry = 0; iTry < 2; iTry++) {
        HELPINIT hinit;
        HWND     hwndHelp;

        memset(&hinit, 0, sizeof(hinit));
        hinit.cb = sizeof(hinit);
        // A high word of 0xffff tells the help manager that the low word is a resource id and not
        // part of an address; 3001 gives 0xffff0bb9.
        hinit.phtHelpTable = (PHELPTABLE)(0xffff0000UL | ZEQ_HELPTABLE_ID);
        hinit.pszHelpWindowTitle = szTitle;
        hinit.fShowPanelId = CMIC_HIDE_PANEL_ID;
        hinit.pszHelpLibraryName = apszLibrary[iTry];
        hwndHelp = WinCreateHelpInstance(hab, &hinit);
        // A handle alone is no proof of success: the help manager can report a load problem in
        // ulReturnCode and still return an instance.
        if (hwndHelp != NULLHANDLE && hinit.ulReturnCode == 0 &&
            WinAssociateHelpInstance(hwndHelp, hwndFrame))
            return hwndHelp;
        if (hwndHelp != NULLHANDLE)
            WinDestroyHelpInstance(hwndHelp);
    }
    return NULLHANDLE;
}

/* The program directory becomes the current drive and directory. */
static void EnterProgramDirectory(PCSZ pszDirectory)
{
    if (pszDirectory[0] != '\0' && pszDirectory[1] == ':') {
        DosSetDefaultDisk((ULONG)(toupper((UCHAR)pszDirectory[0]) - 'A' + 1));
        // A program in the root directory arrives as "C:" because DerivePaths cuts at the last
        // backslash; the empty rest then becomes "\". For "C:\ZEQ" the call gets "\ZEQ".
        DosSetCurrentDir(pszDirectory[2] ? pszDirectory + 2 : "\\");
    }
}

/* Empty extended library paths for the program itself; the launcher uses
 * the same entries for the sessions it starts. */
static void SetupExtLibpath(void)
{
    HMODULE hmodDoscall = NULLHANDLE;
    CHAR    szError[16];
    PFN     pfn = NULL;

    if (DosLoadModule(szError, sizeof(szError), "DOSCALL1", &hmodDoscall) != NO_ERROR)
        return;
    // Looked up by ordinal at run time, so a system without these entries still starts the program
    // and leaves the field NULL.
    if (DosQueryProcAddr(hmodDoscall, 998, NULL, &pfn) == NO_ERROR)
        HookParameters.pfnSetExtLIBPATH = pfn;
    if (DosQueryProcAddr(hmodDoscall, 999, NULL, &pfn) == NO_ERROR)
        HookParameters.pfnQueryExtLIBPATH = pfn;
    DosFreeModule(hmodDoscall);
    if (HookParameters.pfnSetExtLIBPATH != NULL) {
        PFNSETEXTLIBPATH pfnSet = (PFNSETEXTLIBPATH)HookParameters.pfnSetExtLIBPATH;
        pfnSet("", BEGIN_LIBPATH);
        pfnSet("", END_LIBPATH);
    }
}

// Loads ZEQHook and takes its entries by ordinal: 4 is the shared record, 5 the key table, 1 to 3
// are functions. On TRUE pHookParameters points into the library; on FALSE the library is
// released, hmodHook is NULLHANDLE and the message has been shown.
static BOOL BindHookLibrary(HWND hwndFrame)
{
    CHAR   szError[64];
    APIRET rc;
    PFN    pfn = NULL;

    rc = DosLoadModule(szError, sizeof(szError), "ZEQHook", &hmodHook);
    if (rc != NO_ERROR) {
        hmodHook = NULLHANDLE;
        OS2ERROR(rc, hwndFrame, IDMB_HOOKLIBRARY, MB_MOVEABLE | MB_HELP | MB_ERROR,
                 "Zeq can't find ZEQHOOK.DLL, please check that the DLL resides in the directory Zeq was started from - exiting");
        return FALSE;
    }
    rc = DosQueryProcAddr(hmodHook, 4, NULL, &pfn);
    if (rc == NO_ERROR) {
        // From here on HookParameters means the library's record; anything written through the
        // macro earlier stays in the old one.
        pHookParameters = (PHOOKPARAMETERS)(PVOID)pfn;
        memset(pHookParameters, 0, sizeof(HOOKPARAMETERS));
        HookParameters.hDLLHook = hmodHook;
        rc = DosQueryProcAddr(hmodHook, 1, NULL, &pfn);
        pfnSetParameters = (PFNSETPARAMETERS)pfn;
    }
    // Each lookup runs only while rc is still NO_ERROR, so the first failure is the one that gets
    // reported.
    if (rc == NO_ERROR)
        rc = DosQueryProcAddr(hmodHook, 2, NULL, &pfnInputHook);
    if (rc == NO_ERROR)
        rc = DosQueryProcAddr(hmodHook, 3, NULL, &pfnSendMsgHook);
    if (rc == NO_ERROR) {
        rc = DosQueryProcAddr(hmodHook, 5, NULL, &pfn);
        HookParameters.pKeyData = (PKEYDATA)(PVOID)pfn;
    }
    if (rc != NO_ERROR) {
        // Static, because pHookParameters goes on pointing at it after the return.
        static HOOKPARAMETERS hpDetached;
        DosFreeModule(hmodHook);
        hmodHook = NULLHANDLE;
        /* The record belonged to the library just released. */
        memset(&hpDetached, 0, sizeof(hpDetached));
        pHookParameters = &hpDetached;
        OS2ERROR(rc, hwndFrame, IDMB_HOOKLIBRARY, MB_MOVEABLE | MB_HELP | MB_ERROR,
                 "Zeq can't load from ZEQHOOK.DLL, maybe you are using an outdated version - exiting");
        return FALSE;
    }
    return TRUE;
}

// The spooler library is optional: both failure paths show a message, leave hmodSpooler at
// NULLHANDLE and return, and ZeqMain carries on.
static void LoadSpoolerLibrary(HWND hwndFrame)
{
    CHAR   szError[64];
    APIRET rc;
    PFN    pfn = NULL;

    rc = DosLoadModule(szError, sizeof(szError), "ZEQSpool", &hmodSpooler);
    if (rc != NO_ERROR) {
        hmodSpooler = NULLHANDLE;
        OS2ERROR(rc, hwndFrame, IDMB_SPOOLER, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 "Zeq can't find ZEQSPOOL.DLL, please check that the DLL resides in the directory Zeq was started from. Spooler window services will not be available - continuing...");
        return;
    }
    rc = DosQueryProcAddr(hmodSpooler, 1, NULL, &pfn);
    if (rc != NO_ERROR) {
        DosFreeModule(hmodSpooler);
        hmodSpooler = NULLHANDLE;
        OS2ERROR(rc, hwndFrame, IDMB_SPOOLER, MB_MOVEABLE | MB_HELP | MB_ERROR,
                 "Zeq can't load from ZEQSPOOL.DLL, maybe you are using an outdated version - continuing...");
        return;
    }
    pfnSpoolerInitialize = (PFNSPOOLERINITIALIZE)pfn;
}

// Copies a new font of the smarticon bar to the popup menu and into ucPopupMenuFont, so the menu
// follows the bar. The message then goes on to the old procedure like any other, or the bar itself
// would miss the change.
MRESULT EXPENTRY SmarticonSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PRESPARAMCHANGED && LONGFROMMP(mp1) == PP_FONTNAMESIZE) {
        ULONG ulFound = 0;
        ULONG cb = WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, &ulFound,
                                     sizeof(HookParameters.ucPopupMenuFont),
                                     HookParameters.ucPopupMenuFont, 0);
        if (cb != 0) {
            HookParameters.ucPopupMenuFont[sizeof(HookParameters.ucPopupMenuFont) - 1] = '\0';
            WinSetPresParam(HookParameters.hwndPopupMenu, PP_FONTNAMESIZE, cb,
                            HookParameters.ucPopupMenuFont);
        }
    }
    // The old procedure is unknown until WinSubclassWindow has returned in ZeqMain; a message
    // before that gets default handling.
    return pfnOldSmarticonProc ? pfnOldSmarticonProc(hwnd, msg, mp1, mp2)
                               : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

/* The arguments after the program name, from the process's command block. */
static PCHAR CommandArguments(PPIB ppib)
{
    PCHAR pch;

    if (ppib == NULL || ppib->pib_pchcmd == NULL)
        return NULL;
    pch = ppib->pib_pchcmd;
    // The block holds the program name, a zero, then the arguments: the name "ZEQ.EXE" takes 7
    // characters, so the arguments start at offset 8.
    return pch + strlen(pch) + 1;
}

int ZeqMain(void)
{
    HAB      hab;
    // These handles start out empty because Shutdown can be reached from an early step and
    // releases whatever is set.
    HMQ      hmq = NULLHANDLE;
    HWND     hwndFrame = NULLHANDLE;
    HWND     hwndClient = NULLHANDLE;
    HWND     hwndHelp = NULLHANDLE;
    ULONG    flCreate = ZEQ_OVERVIEW_FCF;
    PTIB     ptib = NULL;
    PPIB     ppib = NULL;
    CHAR     szModule[ZEQ_PATHBUFFER];
    ZEQPATHS paths;
    ULONG    ulDrive = 0, ulLogical = 0;
    BOOL     fLoop = FALSE;
    BOOL     fSessionEnd;
    QMSG     qmsg;
    PCHAR    pszArgs;
    PSZ      pszRunWorkplace = NULL;
    int      iResult;

    /* 1 */
    hab = WinInitialize(0);
    if (hab != NULLHANDLE)
        hmq = WinCreateMsgQueue(hab, 50);
    if (hab == NULLHANDLE || hmq == NULLHANDLE)
        goto Shutdown;

    /* 2 */
    if (!WinRegisterClass(hab, ZEQ_MAIN_CLASS, ZeqMainWndProc,
                          CS_SAVEBITS | CS_SIZEREDRAW | CS_MOVENOTIFY, 0)) {
        PMERROR(hab, HWND_DESKTOP, IDMB_PMERROR, MB_MOVEABLE | MB_ERROR,
                "Initializing the PM environment failed, Zeq can't continue. You may have run out of resources, close some windows or applications and retry. Exiting...");
        goto Shutdown;
    }

    /* 3 */
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, ZEQ_MAIN_CLASS, "", 0,
                                   NULLHANDLE, ZEQ_FRAME_ID, &hwndClient);
    if (hwndFrame == NULLHANDLE) {
        PMERROR(hab, HWND_DESKTOP, IDMB_PMERROR, MB_MOVEABLE | MB_ERROR,
                "Creation of Zeq's Overview Window, Zeq can't continue. You may have run out of resources, close some windows or applications and retry. Exiting...");
        goto Shutdown;
    }

    /* 4, 5 */
    DosGetInfoBlocks(&ptib, &ppib);
    memset(szModule, 0, sizeof(szModule));
    DosQueryModuleName(ppib ? ppib->pib_hmte : NULLHANDLE, ZEQ_PATHLEN, szModule);
    // 0 makes DerivePaths fall back to drive C for a name that starts with a backslash; 4 would
    // make it D.
    if (DosQueryCurrentDisk(&ulDrive, &ulLogical) != NO_ERROR)
        ulDrive = 0;
    DerivePaths(szModule, ulDrive, &paths);
    memcpy(szConfigFile, paths.szConfigFile, sizeof(szConfigFile));
    memcpy(szHelpFile, paths.szHelpFile, sizeof(szHelpFile));

    /* 6 */
    hwndHelp = CreateHelp(hab, hwndFrame);
    if (hwndHelp == NULLHANDLE)
        PMERROR(hab, hwndFrame, IDMB_HELPLIBRARY, MB_MOVEABLE | MB_INFORMATION,
                "Can't find or load from ZEQ.HLP, please check that ZEQ.HLP is in the directory you started Zeq from. All help help requests will be ignored - continuing...");

    /* 7 */
    if (DosCreateEventSem("\\SEM32\\ZEQ_SEM.SEM", &hevInstance, 0, FALSE) != NO_ERROR) {
        // The semaphore test precedes BindHookLibrary, which clears the shared record; a second
        // instance getting that far would wipe the settings of the running one.
        USERINFO(hwndFrame, IDMB_INSTANCE, MB_MOVEABLE | MB_HELP | MB_ERROR,
                 "One instance of Zeq is already loaded - exiting...");
        goto Shutdown;
    }

    /* 8, 9, 10 */
    EnterProgramDirectory(paths.szProgramPath);
    // ZEQHook is loaded by its bare name, so the current directory has to be the program's by now
    // for a library path that contains ".".
    if (!BindHookLibrary(hwndFrame))
        goto Shutdown;

    /* 11 */
    for (ULONG ulKey = 0; ulKey < ZEQ_KEYCOUNT; ulKey++)
        HookParameters.pKeyData[ulKey].ulBound = 0;

    /* 12 */
    HookParameters.ptib = ptib;
    HookParameters.ppib = ppib;
    HookParameters.ulProcessId = ppib ? ppib->pib_ulpid : 0;
    if (ptib != NULL && ptib->tib_ptib2 != NULL) {
        // The priority word has the class in its second byte and the delta in its lowest: 0x021f
        // gives class 2 and delta 31.
        HookParameters.usPriorityClass = (USHORT)((ptib->tib_ptib2->tib2_ulpri >> 8) & 0xff);
        HookParameters.usPriorityDelta = (USHORT)(ptib->tib_ptib2->tib2_ulpri & 0xff);
    }
    HookParameters.MenuDataId = ID_FIRSTENTRY;
    HookParameters.hab = hab;
    HookParameters.hmq = hmq;
    HookParameters.hwndFrame = hwndFrame;
    HookParameters.hwndClient = hwndClient;
    HookParameters.hwndHelp = hwndHelp;
    // Same value the frame was created with; the desktop dialog compares its wishes with this
    // field to find what to toggle.
    HookParameters.ulOverviewFCF = ZEQ_OVERVIEW_FCF;
    HookParameters.ulOverviewFCFDefault = ZEQ_OVERVIEW_FCF_DEFAULT;
    CopyText((PCHAR)HookParameters.ucProgramPath, paths.szProgramPath, ZEQ_PATHLEN);
    CopyText((PCHAR)HookParameters.ucIniPath, paths.szIniFile, ZEQ_PATHLEN);
    HookParameters.pfnSetExtLIBPATH = NULL;
    HookParameters.pfnQueryExtLIBPATH = NULL;

    /* 13 */
    SetupExtLibpath();

    /* 14: a profile that cannot be opened leaves the defaults in place. */
    ProfileDefaults();
    if (AccessProfile((PCSZ)HookParameters.ucIniPath, PROFILE_LOAD) == 0)
        USERINFO(hwndFrame, IDMB_PROFILE, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 "Can't load configuration data from ZEQ.INI. Either you have started Zeq for the first time, or you upgraded from a previous version of Zeq, or ZEQ.INI is defective. For unreadable data default values are assumed - continuing...");

    /* 15 */
    if (DosScanEnv("RUNWORKPLACE", &pszRunWorkplace) == NO_ERROR &&
        IsWorkplaceProcess(pszRunWorkplace))
        HookParameters.ulStatusFlag |= DS_WORKPLACE;

    /* 16, 17: a missing spooler library keeps the shell role. */
    if (HookParameters.ulStatusFlag & (DS_WORKPLACE | DS_SPOOLER))
        LoadSpoolerLibrary(hwndFrame);
    HookParameters.hDLLSpooler = hmodSpooler;
    // Comes after the profile and before the command line, so /SINGLECLICK and /DOUBLECLICK still
    // have the last word.
    if (HookParameters.ulClickFlag == 0)
        HookParameters.ulClickFlag = WM_BUTTON1DBLCLK;

    /* 18 */
    pszArgs = CommandArguments(ppib);
    if (pszArgs != NULL) {
        CHAR szArgs[1024];
        // ParseCommandLine upper-cases its text in place; working on a copy leaves the process's
        // command block as it was.
        CopyText(szArgs, pszArgs, sizeof(szArgs));
        ParseCommandLine(szArgs, &HookParameters.ulStatusFlag, &HookParameters.ulClickFlag,
                         szConfigFile, sizeof(szConfigFile));
    }

    /* 19 */
    pfnSetParameters();

    /* 20 */
    HookParameters.hwndSmarticonBar = WinWindowFromID(hwndFrame, FID_MENU);
    if (HookParameters.hwndSmarticonBar != NULLHANDLE)
        pfnOldSmarticonProc = WinSubclassWindow(HookParameters.hwndSmarticonBar, SmarticonSubclassProc);

    /* 21 */
    HookParameters.hwndPopupMenu = WinLoadMenu(hwndClient, NULLHANDLE, ZEQ_POPUPMENU_ID);
    if (HookParameters.hwndPopupMenu != NULLHANDLE)
        WinSetPresParam(HookParameters.hwndPopupMenu, PP_FONTNAMESIZE,
                        sizeof(HookParameters.ucPopupMenuFont), HookParameters.ucPopupMenuFont);

    /* 22 */
    WinPostMsg(hwndClient, WM_STARTUP, MPVOID, MPVOID);
    fLoop = TRUE;
    for (;;) {
        while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
            WinDispatchMsg(hab, &qmsg);
        // DS_QUIT marks a close that has been accepted. A first WM_QUIT from outside finds it
        // unset and, if accepted below, sets it and posts WM_CLOSE; the next WM_QUIT then leaves
        // the loop here.
        if (HookParameters.ulStatusFlag & DS_QUIT)
            break;
        WinDispatchMsg(hab, &qmsg);
        /* The session's end is no request to refuse: it closes as the
         * forced exit does. */
        fSessionEnd = LONGFROMMP(qmsg.mp1) == QUIT_SESSIONEND;
        if ((HookParameters.ulStatusFlag & DS_WORKPLACE) && !fSessionEnd)
            USERINFO(hwndFrame, IDMB_WORKPLACE, MB_MOVEABLE | MB_HELP | MB_ERROR,
                     "Zeq is running as the WPS (WorkPlace Shell) process. The WorkPlace process mustn't be terminated. Zeq will ignore your request - continuing...");
        // A shell process may close in two cases: at the end of the session, or when the working
        // thread has failed.
        if (!(HookParameters.ulStatusFlag & DS_WORKPLACE) || fSessionEnd ||
            (HookParameters.ulStatusFlag & DS_THREADFAILED)) {
            HookParameters.ulStatusFlag |= DS_QUIT;
            WinPostMsg(hwndClient, WM_CLOSE, MPVOID, MPVOID);
        }
    }

Shutdown:
    if (fLoop && hwndFrame != NULLHANDLE)
        WinDestroyWindow(hwndFrame);
    // The thread may still use the libraries and the record, so it must have ended before they are
    // released. The wait has no time limit.
    if (tidThread != 0) {
        TID tid = tidThread;
        DosWaitThread(&tid, DCWW_WAIT);
    }
    if (hmodSpooler != NULLHANDLE)
        DosFreeModule(hmodSpooler);
    if (hmodHook != NULLHANDLE) {
        static HOOKPARAMETERS hpAfter;
        /* Keep the record readable after the library is gone. */
        memcpy(&hpAfter, pHookParameters, sizeof(hpAfter));
        // Copy, switch the pointer, then free: in another order HookParameters would for a moment
        // name memory that is gone. Pointers inside the copy, such as pKeyData, still lead into
        // the library and must not be followed afterwards.
        pHookParameters = &hpAfter;
        DosFreeModule(hmodHook);
    }
    if (hwndHelp != NULLHANDLE)
        WinDestroyHelpInstance(hwndHelp);
    // 1 means that PM could not be initialized; later failures, such as a second instance, show a
    // message and still return 0.
    iResult = (hab != NULLHANDLE && hmq != NULLHANDLE) ? 0 : 1;
    if (hmq != NULLHANDLE)
        WinDestroyMsgQueue(hmq);
    if (hab != NULLHANDLE)
        WinTerminate(hab);
    return iResult;
}
