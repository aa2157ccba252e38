// mainwndfixture.hpp - the overview frame with the main window as its
// client, on the test's thread, the shared record filled as the start-up
// leaves it, and stand-ins for the working thread's object window and the
// spooler window that record what they get (and answer nothing).
#pragma once

#include "zeqmain.h"
#include "mainwnd.h"
#include "profile.h"
#include "reporters.h"
#include "os2test_driver.h"
#include "os2test_wm.h"
#include "responder.hpp"
#include "debuglines.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace mainwndtest {


// Builds a live main window on the test's own queue and lets a test drive it by sent commands and
// by draining that queue. What the window passes on lands in two process-wide logs, which the fake
// window procedures fill and SetUp empties, so counts start fresh in each test. SetUp has to
// create the windows before it can put their handles in the shared record, and WM_SETUPDESKTOP
// goes out only after that. TearDown takes things down in order: timer, windows, left-over
// messages, queue, and last the record.
struct Seen {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
};

inline std::vector<Seen> &threadLog()
{
    static std::vector<Seen> v;
    return v;
}

inline std::vector<Seen> &spoolerLog()
{
    static std::vector<Seen> v;
    return v;
}

inline MRESULT EXPENTRY FakeThreadProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The system messages named here lie below WM_USER, so the range test alone would miss them.
    // They are answered with 0 and do not reach the default procedure. The log keeps mp1 and mp2
    // as plain values, so a heap block passed in them is left for the test to free.
    if (msg >= WM_USER || msg == WM_PAINT || msg == WM_PRESPARAMCHANGED || msg == WM_BUTTON1DBLCLK ||
        msg == WM_QUIT) {
        threadLog().push_back({hwnd, msg, mp1, mp2});
        return (MRESULT)0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline MRESULT EXPENTRY FakeSpoolerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg >= WM_USER || msg == WM_DESTROY)
        spoolerLog().push_back({hwnd, msg, mp1, mp2});
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline BOOL EXPENTRY NoInputHook(HAB, PQMSG, ULONG) { return FALSE; }
inline VOID EXPENTRY NoSendHook(HAB, PSMHSTRUCT, BOOL) {}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        hab = WinInitialize(0);
        ASSERT_NE(hab, NULLHANDLE);
        hmq = WinCreateMsgQueue(hab, 50);
        ASSERT_NE(hmq, NULLHANDLE);
        // Zeroed before ProfileDefaults, since zeroing afterwards would wipe the defaults.
        std::memset(pHookParameters, 0, sizeof(HOOKPARAMETERS));
        ProfileDefaults();
        ulRequestBits = 0;
        ulTimerTicks = 0;
        usTimerId = 0;
        fTimerStarted = FALSE;
        usClickMode = ID_ICONMOVE;
        threadLog().clear();
        spoolerLog().clear();
        pfnInputHook = (PFN)NoInputHook;
        pfnSendMsgHook = (PFN)NoSendHook;
        pfnSpoolerInitialize = nullptr;

        ASSERT_TRUE(WinRegisterClass(hab, ZEQ_MAIN_CLASS, ZeqMainWndProc,
                                     CS_SAVEBITS | CS_SIZEREDRAW | CS_MOVENOTIFY, 0));
        // WinCreateStdWindow takes the flags by address, hence the local copy. The client's
        // procedure already runs during this call, while the handles in the record are still zero.
        ULONG fl = ZEQ_OVERVIEW_FCF;
        hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, ZEQ_MAIN_CLASS, "", 0, NULLHANDLE,
                                       ZEQ_FRAME_ID, &hwndClient);
        ASSERT_NE(hwndFrame, NULLHANDLE);
        ASSERT_TRUE(WinRegisterClass(hab, "Test - Thread", FakeThreadProc, 0, 0));
        ASSERT_TRUE(WinRegisterClass(hab, "Test - Spooler", FakeSpoolerProc, 0, 0));
        hwndThread = WinCreateWindow(HWND_OBJECT, "Test - Thread", "", 0, 0, 0, 0, 0, HWND_OBJECT,
                                     HWND_BOTTOM, 256, nullptr, nullptr);
        hwndSpooler = WinCreateWindow(HWND_OBJECT, "Test - Spooler", "", 0, 0, 0, 0, 0, HWND_OBJECT,
                                      HWND_BOTTOM, 257, nullptr, nullptr);
        ASSERT_NE(hwndThread, NULLHANDLE);

        // One file under two names: the drive path is for the profile calls, the host path for
        // std::remove in TearDown. The process id keeps test programs that run side by side apart.
        std::snprintf(szIni, sizeof szIni, "C:\\tmp\\zeq_mainwnd_%d.ini", (int)getpid());
        std::snprintf(szIniHost, sizeof szIniHost, "/tmp/zeq_mainwnd_%d.ini", (int)getpid());
        HookParameters.hab = hab;
        HookParameters.hmq = hmq;
        HookParameters.hwndFrame = hwndFrame;
        HookParameters.hwndClient = hwndClient;
        HookParameters.hwndThread = hwndThread;
        HookParameters.hwndSpooler = hwndSpooler;
        HookParameters.ulProcessId = (ULONG)getpid();
        HookParameters.MenuDataId = ID_FIRSTENTRY;
        HookParameters.ulOverviewFCF = ZEQ_OVERVIEW_FCF;
        HookParameters.ulOverviewFCFDefault = ZEQ_OVERVIEW_FCF_DEFAULT;
        HookParameters.ulClickFlag = WM_BUTTON1DBLCLK;
        // This is the index of the last table entry, not a count: -1 is an empty table, whereas
        // the zero left by memset would mean one entry.
        HookParameters.lLastWindow = -1;
        CopyText((PCHAR)HookParameters.ucIniPath, szIni, ZEQ_PATHLEN);
        HookParameters.hwndSmarticonBar = WinWindowFromID(hwndFrame, FID_MENU);
        HookParameters.hwndPopupMenu = WinLoadMenu(hwndClient, NULLHANDLE, ZEQ_POPUPMENU_ID);
        ASSERT_NE(HookParameters.hwndSmarticonBar, NULLHANDLE);
        ASSERT_NE(HookParameters.hwndPopupMenu, NULLHANDLE);
        WinSendMsg(hwndClient, WM_SETUPDESKTOP, MPVOID, MPVOID);
    }

    void TearDown() override
    {
        // The timer belongs to the client window, so it is stopped while that window still exists.
        if (fTimerStarted)
            WinStopTimer(hab, hwndClient, usTimerId);
        fTimerStarted = FALSE;
        os2test::useRealClock();
        if (hwndFrame)
            WinDestroyWindow(hwndFrame);
        if (hwndThread)
            WinDestroyWindow(hwndThread);
        if (hwndSpooler)
            WinDestroyWindow(hwndSpooler);
        if (HookParameters.hwndPopupMenu)
            WinDestroyWindow(HookParameters.hwndPopupMenu);
        quits.clear();
        Pump();
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
        std::remove(szIniHost);
        // Cleared last, since the window procedures can still read the record while their windows
        // are destroyed and the queue is drained.
        std::memset(pHookParameters, 0, sizeof(HOOKPARAMETERS));
    }

    // Dispatches the queue until it is empty; a WM_QUIT is noted with the
    // window it was posted to and not dispatched.
    void Pump()
    {
        QMSG qmsg;
        // The bound turns a window that keeps posting to itself into a test failure instead of a
        // hang.
        for (int i = 0; i < 10000; i++) {
            os2test::memoryDriver().deliverPending();
            if (!WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE))
                return;
            if (qmsg.msg == WM_QUIT) {
                quits.push_back(qmsg.hwnd);
                continue;
            }
            WinDispatchMsg(hab, &qmsg);
        }
        ADD_FAILURE() << "the queue never ran dry";
    }

    static size_t Count(const std::vector<Seen> &v, ULONG msg)
    {
        size_t n = 0;
        for (const auto &s : v)
            n += s.msg == msg;
        return n;
    }

    void Command(USHORT id)
    {
        // Sent, so the handler has finished on return; what it posted stays queued until Pump or a
        // WinPeekMsg takes it.
        WinSendMsg(hwndClient, WM_COMMAND, MPFROM2SHORT(id, 0), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    }

    // Adds a text item to the popup menu, as the configuration reader does.
    void AddPopupItem(USHORT id, const char *text)
    {
        MENUITEM mi{};
        mi.iPosition = MIT_END;
        mi.afStyle = MIS_TEXT;
        mi.id = id;
        WinSendMsg(HookParameters.hwndPopupMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
    }

    static USHORT Attr(HWND hwndMenu, USHORT id, USHORT mask)
    {
        // TRUE in mp1 makes the menu search its submenus too; bits outside mask come back as 0.
        return SHORT1FROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE),
                                       MPFROMSHORT(mask)));
    }

    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND hwndFrame = NULLHANDLE, hwndClient = NULLHANDLE;
    // A test that destroys one of these itself must set it to NULLHANDLE, or TearDown destroys it
    // a second time.
    HWND hwndThread = NULLHANDLE, hwndSpooler = NULLHANDLE;
    char szIni[ZEQ_PATHBUFFER] = "", szIniHost[ZEQ_PATHBUFFER] = "";
    std::vector<HWND> quits;
};

} // namespace mainwndtest
