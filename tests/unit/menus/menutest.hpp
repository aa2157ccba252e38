// Shared set-up of the menu tests: one anchor block and queue for the
// process, and an owner window that records the notifications it gets.
#pragma once

#include "os2.h"
#include "os2test_driver.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Gives the menu tests a window to send to and a record of what arrives. Menu notifications,
// commands, system commands and help requests reaching a window of the class MenuTestOwner are
// stored in ownerLog() by ownerProc, and last() and count() read them there. The fixture keeps one
// anchor block and queue for the process but creates a fresh owner window and an empty log for
// each test. Messages that were posted appear in the log only after the queue has been pumped.
struct OwnerMsg {
    ULONG msg;
    ULONG mp1;
    ULONG mp2;
};

inline std::vector<OwnerMsg> &ownerLog()
{
    // A static local of an inline function is one object for the whole program, so the window
    // procedure and the tests of different sources share it.
    static std::vector<OwnerMsg> log;
    return log;
}

inline MRESULT EXPENTRY ownerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_COMMAND: case WM_SYSCOMMAND: case WM_HELP:
    case WM_INITMENU: case WM_MENUSELECT: case WM_MENUEND:
        // The parameters are stored as plain numbers, to be taken apart with LOUSHORT and HIUSHORT
        // later.
        ownerLog().push_back({msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
        return 0;
    case WM_PAINT: {
        RECTL rc;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
        // Replaces the update rectangle, so the whole window is filled.
        WinQueryWindowRect(hwnd, &rc);
        WinFillRect(hps, &rc, CLR_WHITE);
        WinEndPaint(hps);
        return 0;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

class MenuTest : public ::testing::Test {
protected:
    static HAB hab;
    static HMQ hmq;
    HWND owner = NULLHANDLE;

    static void SetUpTestSuite()
    {
        // Runs for each suite built on this fixture, so the handle guards against a second queue
        // and class registration.
        if (!hab) {
            hab = WinInitialize(0);
            hmq = WinCreateMsgQueue(hab, 0);
            WinRegisterClass(hab, "MenuTestOwner", ownerProc, 0, 0);
        }
    }
    void SetUp() override
    {
        // With HWND_OBJECT as parent the owner does not appear on the screen; it is there to
        // receive messages.
        owner = WinCreateWindow(HWND_OBJECT, "MenuTestOwner", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                HWND_TOP, 1, NULL, NULL);
        ASSERT_NE(owner, NULLHANDLE);
        ownerLog().clear();
    }
    void TearDown() override
    {
        // Handles what is still queued while the owner exists, so that it does not run into the
        // next test.
        os2test::pumpMessages();
        WinDestroyWindow(owner);
    }

    // Inserts a text item at the end (or at pos) and returns the position.
    static SHORT insert(HWND menu, USHORT id, PCSZ text, USHORT style = MIS_TEXT,
                        HWND sub = NULLHANDLE, SHORT pos = MIT_END)
    {
        // In order: position, style, attributes, id, submenu, item handle.
        MENUITEM mi = {pos, style, 0, id, sub, 0};
        return (SHORT)SHORT1FROMMR(WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text)));
    }
    static std::string text(HWND menu, USHORT id)
    {
        // Starts out empty, so an item that is not found gives an empty string.
        char buf[128] = "";
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof buf), MPFROMP(buf));
        return buf;
    }
    static std::vector<USHORT> ids(HWND menu)
    {
        std::vector<USHORT> v;
        LONG n = LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
        for (LONG i = 0; i < n; ++i)
            v.push_back(SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMLONG(i), MPVOID)));
        return v;
    }
    // The item's rectangle in screen coordinates.
    static RECTL itemRect(HWND menu, USHORT id)
    {
        RECTL rc = {0, 0, 0, 0};
        WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, FALSE), MPFROMP(&rc));
        // The two corners are mapped as two points.
        WinMapWindowPoints(menu, HWND_DESKTOP, (PPOINTL)&rc, 2);
        return rc;
    }
    static POINTL center(const RECTL &rc)
    {
        return POINTL{(rc.xLeft + rc.xRight) / 2, (rc.yBottom + rc.yTop) / 2};
    }
    static size_t count(ULONG msg)
    {
        size_t n = 0;
        for (const OwnerMsg &m : ownerLog())
            n += m.msg == msg;
        return n;
    }
    static const OwnerMsg *last(ULONG msg)
    {
        // Counts down with the test before the decrement, so the unsigned index does not wrap and
        // an empty log gives nullptr. The pointer goes into the vector: a further message or a
        // clear() can make it invalid.
        for (size_t i = ownerLog().size(); i-- > 0;)
            if (ownerLog()[i].msg == msg)
                return &ownerLog()[i];
        return nullptr;
    }
};

// Inline, so that several test sources can include this header and still share one handle.
inline HAB MenuTest::hab = NULLHANDLE;
inline HMQ MenuTest::hmq = NULLHANDLE;
