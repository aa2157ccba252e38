// desktopfixture.hpp - the working thread started in the test process.
//
// The test thread plays the main window: hwndClient is a window of ours
// (titled "Zeq Overview", so the table leaves it alone) that records what
// the thread posts and sends to it, the shared record is filled as the
// main window fills it at start, and the memory driver holds the other
// programs' windows.
#pragma once

#include "desktop.h"
#include "workthread.h"
#include "zeqmain.h"
#include "menutree.h"
#include "os2test_driver.h"
#include "os2test_gpi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace desktoptest {

struct Posted {
    ULONG msg;
    ULONG mp1;
    ULONG mp2;
};

inline std::vector<Posted> &received()
{
    static std::vector<Posted> v;
    return v;
}

inline MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_THREADREADY:
    case WM_THREADSTARTUPREADY:
    case WM_COMMAND:
        received().push_back({msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
        return (MRESULT)0;
    case WM_PAINT: {
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, NULL);
        WinEndPaint(hps);
        return (MRESULT)0;
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A program entry of the menu tree, linked by the test.
struct Entry {
    MENUDATA md{};
    std::string title, windowTitle;
    Entry(ULONG id, const char *pszTitle, const char *pszWindowTitle)
        : title(pszTitle), windowTitle(pszWindowTitle)
    {
        md.Item = ENTRY_PROGRAM;
        md.id = id;
        md.PgmTitle = (PSZ)title.c_str();
        md.WindowTitle = (PSZ)windowTitle.c_str();
    }
};

class DesktopTest : public ::testing::Test {
protected:
    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND hwndClient = NULLHANDLE;
    KEYDATA keys[ZEQ_KEYCOUNT]{};
    ULONG readyCount = 0;      // replies already looked at

    // Geometry as the main window computes it at start.
    static void setGeometry(ULONG nx, ULONG ny, ULONG percent, LONG cx = 1024, LONG cy = 768)
    {
        ULONG a = (nx - 1) / 2, b = (ny - 1) / 2;
        HookParameters.lDesktopCx = cx;
        HookParameters.lDesktopCy = cy;
        HookParameters.ulHorizontalDesktops = nx;
        HookParameters.ulVerticalDesktops = ny;
        HookParameters.ulScrollPercentage = percent;
        HookParameters.lHorizontalScroll = (LONG)((ULONG)cx * percent / 100);
        HookParameters.lVerticalScroll = (LONG)((ULONG)cy * percent / 100);
        HookParameters.lVirtualDesktopLeft = -cx * (LONG)a;
        HookParameters.lVirtualDesktopBottom = -cy * (LONG)b;
        HookParameters.lVirtualDesktopRight = cx * (LONG)(nx - a);
        HookParameters.lVirtualDesktopTop = cy * (LONG)(ny - b);
    }

    void SetUp() override
    {
        os2test::resetDriver();
        received().clear();
        memset(pHookParameters, 0, sizeof(HOOKPARAMETERS));
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, NULLHANDLE);
        WinRegisterClass(hab, "DesktopTestClient", ClientProc, CS_SIZEREDRAW, 0);
        hwndClient = WinCreateWindow(HWND_DESKTOP, "DesktopTestClient", "Zeq Overview", WS_VISIBLE,
                                     0, 0, 301, 100, NULLHANDLE, HWND_TOP, 1, NULL, NULL);
        ASSERT_NE(hwndClient, NULLHANDLE);
        HookParameters.hab = hab;
        HookParameters.hmq = hmq;
        HookParameters.hwndClient = hwndClient;
        HookParameters.hwndFrame = hwndClient;
        HookParameters.pKeyData = keys;
        HookParameters.lLastWindow = -1;
        HookParameters.lDesktopIndex = -1;
        HookParameters.lWindowListIndex = -1;
        CopyText((PCHAR)HookParameters.ucWindowListName, "Window List", ZEQ_TITLELEN);
        CopyText((PCHAR)HookParameters.ucDesktopName, "Desktop", ZEQ_TITLELEN);
        HookParameters.swpOverviewClient.cx = 301;
        HookParameters.swpOverviewClient.cy = 100;
        setGeometry(3, 1, 100);
    }

    void TearDown() override
    {
        stopThread();
        if (hwndClient)
            WinDestroyWindow(hwndClient);
        if (hmq)
            WinDestroyMsgQueue(hmq);
        if (hab)
            WinTerminate(hab);
        HookParameters.pMenuRoot = NULL;
        os2test::gpiJournalStop();
        os2test::gpiJournalClear();
    }

    // Pumps the test thread's queue until pred holds or ms have passed.
    bool waitFor(const std::function<bool()> &pred, int ms = 3000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            os2test::pumpMessages();
            if (pred())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ULONG countOf(ULONG msg) const
    {
        ULONG n = 0;
        for (const auto &p : received())
            n += p.msg == msg;
        return n;
    }

    // Starts the thread and waits for its start-up to end (the table
    // rebuilt and the startup-ready message back).
    void startThread()
    {
        _beginthread(WorkingThread, NULL, 65536, NULL);
        ASSERT_TRUE(waitFor([&] { return countOf(WM_THREADSTARTUPREADY) >= 1 && countOf(WM_THREADREADY) >= 1; }))
            << "the thread did not finish its start-up";
        sync();
        readyCount = countOf(WM_THREADREADY);
    }

    void stopThread()
    {
        HWND hwndThread = HookParameters.hwndThread;
        if (!hwndThread)
            return;
        WinPostMsg(hwndThread, WM_QUIT, MPVOID, MPVOID);
        EXPECT_TRUE(waitFor([&] { return ThreadData.hmqThread == NULLHANDLE; })) << "the thread did not end";
        HookParameters.hwndThread = NULLHANDLE;
    }

    // Everything posted to the thread so far has been handled: a
    // round trip through its queue.
    void sync()
    {
        ULONG n = countOf(WM_THREADSTARTUPREADY);
        WinPostMsg(HookParameters.hwndThread, WM_THREADSTARTUPREADY, MPVOID, MPVOID);
        ASSERT_TRUE(waitFor([&] { return countOf(WM_THREADSTARTUPREADY) > n; }));
    }

    // Posts a request and returns the handshake replies it brought
    // (waits for the first, then for the queue to drain).
    std::vector<ULONG> request(ULONG msg, ULONG mp1, ULONG mp2)
    {
        WinPostMsg(HookParameters.hwndThread, msg, MPFROMLONG(mp1), MPFROMLONG(mp2));
        waitFor([&] { return countOf(WM_THREADREADY) > readyCount; });
        sync();
        std::vector<ULONG> replies;
        ULONG seen = 0;
        for (const auto &p : received())
            if (p.msg == WM_THREADREADY && seen++ >= readyCount)
                replies.push_back(p.mp1);
        readyCount = countOf(WM_THREADREADY);
        return replies;
    }

    std::vector<ULONG> rebuild() { return request(WM_SETUPSIZEPOSITION, 0, 0); }

    // A foreign window; rc is x, y, cx, cy.
    HWND foreign(const char *title, LONG x, LONG y, LONG cx, LONG cy, const char *cls = "XTerm",
                 bool visible = true, ULONG *pid = nullptr)
    {
        os2test::ForeignSpec s;
        s.className = cls;
        s.title = title;
        s.rc = RECTL{x, y, x + cx, y + cy};
        s.visible = visible;
        ULONG id = os2test::createForeign(s);
        if (pid)
            *pid = id;
        return os2test::foreignHwnd(id);
    }

    static RECTL rectOf(HWND hwnd)
    {
        SWP swp{};
        WinQueryWindowPos(hwnd, &swp);
        return RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
    }

    // Table entry of a window, or nullptr.
    static PWINDOWDATA entryOf(HWND hwnd)
    {
        for (LONG i = 0; i <= HookParameters.lLastWindow; i++)
            if (HookParameters.wdWindow[i].swpWindow.hwnd == hwnd)
                return &HookParameters.wdWindow[i];
        return nullptr;
    }
};

} // namespace desktoptest
