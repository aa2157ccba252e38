// Shared set-up of the frame tests: one anchor block and queue for the
// test thread, and a client class that records what it is sent.
#pragma once

#include "os2.h"
#include "os2test_driver.h"
#include "snapshot.hpp"

#include <gtest/gtest.h>
#include <mutex>
#include <vector>

// Gives frame tests a message queue and a client window whose traffic can be counted.
// testClientProc appends every message to the one log behind clientLog(), paints white, and can
// hold back WM_CLOSE on request. Tests usually clear the log, act, then call count(). TearDown
// pumps, removes quit messages and resets the log, so tests can share the queue.
inline const char *const kClientClass = "FrameTestClient";
constexpr ULONG kResId = 256;

struct ClientLog {
    struct Entry { HWND hwnd; ULONG msg; MPARAM mp1; MPARAM mp2; };
    std::vector<Entry> entries;
    // When true, WM_CLOSE stops at the client and default processing never sees it.
    bool swallowClose = false;

    void clear() { entries.clear(); }
    size_t count(HWND hwnd, ULONG msg) const
    {
        size_t n = 0;
        for (const Entry &e : entries)
            if (e.hwnd == hwnd && e.msg == msg)
                n++;
        return n;
    }
};

inline ClientLog &clientLog()
{
    // A static inside an inline function, so all source files of the program share one log.
    static ClientLog log;
    return log;
}

inline MRESULT EXPENTRY testClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Logged before the switch, so a swallowed WM_CLOSE is counted too.
    clientLog().entries.push_back({hwnd, msg, mp1, mp2});
    switch (msg) {
    case WM_PAINT: {
        RECTL rc;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
        WinQueryWindowRect(hwnd, &rc);
        WinFillRect(hps, &rc, CLR_WHITE);
        WinEndPaint(hps);
        return 0;
    }
    case WM_CLOSE:
        if (clientLog().swallowClose)
            return 0;
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class FrameTest : public ::testing::Test {
protected:
    static HAB &habRef()
    {
        static HAB h = 0;
        return h;
    }
    static HAB hab() { return habRef(); }

    static void SetUpTestSuite()
    {
        // Several fixtures derive from this class; the first suite to run sets things up for all.
        if (habRef())
            return;
        habRef() = WinInitialize(0);
        WinCreateMsgQueue(habRef(), 0);
        WinRegisterClass(habRef(), kClientClass, testClientProc, CS_SIZEREDRAW, 0);
    }

    void TearDown() override
    {
        os2test::pumpMessages();
        QMSG qmsg;
        // A leftover WM_QUIT would end a message loop in the next test.
        while (WinPeekMsg(hab(), &qmsg, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        clientLog().clear();
        clientLog().swallowClose = false;
    }
};
