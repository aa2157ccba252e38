// Other programs' windows as desktop children.
#include "wmtest.hpp"
#include "os2test_driver.h"
#include "os2test_wm.h"
#include "bsedos.h"

#include <cstdlib>
#include <string>

using namespace wmtest;

namespace {

class Foreign : public WmTest {
protected:
    void SetUp() override
    {
        WmTest::SetUp();
        os2test::memoryDriver().reset();
    }
};

TEST_F(Foreign, AppearsWithClassTextPositionAndProcess)
{
    ULONG id = os2test::createForeign("XTerm", "user@host: ~", RECTL{10, 20, 310, 220}, 4242);
    HWND f = os2test::foreignHwnd(id);
    ASSERT_NE(f, 0u);
    EXPECT_TRUE(os2test::isForeign(f));
    EXPECT_EQ(os2test::foreignHwnd(id), f);
    EXPECT_EQ(WinQueryWindow(f, QW_PARENT), HWND_DESKTOP);
    char buf[64];
    WinQueryWindowText(f, sizeof buf, buf);
    EXPECT_STREQ(buf, "user@host: ~");
    WinQueryClassName(f, sizeof buf, buf);
    EXPECT_STREQ(buf, "XTerm");
    SWP swp;
    WinQueryWindowPos(f, &swp);
    EXPECT_EQ(swp.x, 10);
    EXPECT_EQ(swp.y, 20);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
    EXPECT_TRUE(swp.fl & SWP_SHOW);
    PID pid = 0;
    WinQueryWindowProcess(f, &pid, nullptr);
    EXPECT_EQ(pid, 4242u);

    os2test::memoryDriver().setForeignTitle(id, "renamed");
    os2test::memoryDriver().setForeignVisible(id, false);
    f = os2test::foreignHwnd(id);   // delivers the reports
    WinQueryWindowText(f, sizeof buf, buf);
    EXPECT_STREQ(buf, "renamed");
    EXPECT_FALSE(WinIsWindowVisible(f));

    os2test::destroyForeign(id);
    os2test::memoryDriver().deliverPending();
    EXPECT_FALSE(WinIsWindow(hab(), f));
    EXPECT_EQ(os2test::foreignHwnd(id), 0u);
}

TEST_F(Foreign, PositionsGoToTheDriverInOneBatch)
{
    ULONG a = os2test::createForeign("XTerm", "a", RECTL{0, 0, 100, 100});
    ULONG b = os2test::createForeign("XTerm", "b", RECTL{0, 0, 100, 100});
    HWND ha = os2test::foreignHwnd(a), hb = os2test::foreignHwnd(b);
    SWP s[2] = {};
    s[0].hwnd = ha; s[0].fl = SWP_MOVE | SWP_NOADJUST; s[0].x = 500; s[0].y = 300;
    s[1].hwnd = hb; s[1].fl = SWP_SIZE | SWP_MAXIMIZE; s[1].cx = 50; s[1].cy = 60;
    ASSERT_TRUE(WinSetMultWindowPos(hab(), s, 2));
    os2::ForeignInfo info;
    ASSERT_TRUE(os2test::queryForeign(a, &info));
    EXPECT_EQ(info.rc.xLeft, 500);
    EXPECT_EQ(info.rc.yBottom, 300);
    EXPECT_EQ(info.rc.xRight, 600);
    ASSERT_TRUE(os2test::queryForeign(b, &info));
    EXPECT_TRUE(info.maximized);
    // Our own picture follows at once.
    SWP q;
    WinQueryWindowPos(ha, &q);
    EXPECT_EQ(q.x, 500);
}

TEST_F(Foreign, CloseAndActivateReachTheDriver)
{
    ULONG id = os2test::createForeign("XTerm", "x", RECTL{0, 0, 100, 100});
    HWND f = os2test::foreignHwnd(id);
    os2test::memoryDriver().setForeignIgnoresClose(id, true);   // asks "save changes?"
    WinSendMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    EXPECT_EQ(os2test::memoryDriver().closeRequests(id), 1u);
    ULONG other = os2test::createForeign("XTerm", "y", RECTL{0, 0, 100, 100});
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, os2test::foreignHwnd(other)));
    EXPECT_EQ(os2test::activeForeign(), other);
    // As a hotkey switches to a program: one record, brought up and activated.
    SWP swp{};
    swp.hwnd = f;
    swp.hwndInsertBehind = HWND_TOP;
    swp.fl = SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE;
    ASSERT_TRUE(WinSetMultWindowPos(hab(), &swp, 1));
    EXPECT_EQ(os2test::activeForeign(), id);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f);
    // A program that obeys goes away, and so does its handle.
    os2test::memoryDriver().setForeignIgnoresClose(id, false);
    WinPostMsg(f, WM_CLOSE, nullptr, nullptr);
    pump();
    os2test::memoryDriver().deliverPending();
    EXPECT_FALSE(WinIsWindow(hab(), f));
}

TEST_F(Foreign, StackingFollowsTheDriver)
{
    HWND mine = topWindow(0, 0, 10, 10, WS_VISIBLE);
    ULONG a = os2test::createForeign("XTerm", "a", RECTL{0, 0, 100, 100});
    ULONG b = os2test::createForeign("XTerm", "b", RECTL{0, 0, 100, 100});
    HWND ha = os2test::foreignHwnd(a), hb = os2test::foreignHwnd(b);
    os2test::memoryDriver().raiseForeign(a);
    os2test::memoryDriver().deliverPending();
    std::vector<HWND> order;
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    for (HWND h; (h = WinGetNextWindow(e)) != 0;)
        if (h == ha || h == hb || h == mine)
            order.push_back(h);
    WinEndEnumWindows(e);
    auto pa = std::find(order.begin(), order.end(), ha), pb = std::find(order.begin(), order.end(), hb);
    ASSERT_NE(pa, order.end());
    ASSERT_NE(pb, order.end());
    EXPECT_LT(pa, pb) << "a was raised above b";
}

// A started program's first window takes the place and state its start
// asked for, and the keyboard when it started in the foreground; later
// windows of the program are left as they come. The window manager
// decides, so this holds alike on every display.
PID startRecorder(USHORT control, USHORT fgbg)
{
    std::string program = std::string(ZEQ_TEST_BIN_DIR) + "/helpers/recordargs";
    CHAR szInputs[] = "/dev/null";
    STARTDATA sd = {};
    sd.Length = sizeof sd;
    sd.FgBg = fgbg;
    sd.PgmName = program.data();
    sd.PgmInputs = (PBYTE)szInputs;
    sd.SessionType = SSF_TYPE_PM;
    sd.PgmControl = control;
    sd.InitXPos = 40;
    sd.InitYPos = 50;
    sd.InitXSize = 300;
    sd.InitYSize = 200;
    ULONG idSession = 0;
    PID pid = 0;
    APIRET rc = DosStartSession(&sd, &idSession, &pid);
    EXPECT_TRUE(rc == NO_ERROR || rc == ERROR_SMG_START_IN_BACKGROUND) << rc;
    return pid;
}

TEST_F(Foreign, StartedProgramsFirstWindowTakesTheRequestedPlacement)
{
    const RECTL asked{40, 50, 340, 250}, own{100, 100, 500, 400};
    struct Case { USHORT control, fgbg; bool visible, minimized, maximized, active; RECTL rc; };
    const Case cases[] = {
        {SSF_CONTROL_SETPOS, SSF_FGBG_BACK, true, false, false, false, asked},
        {SSF_CONTROL_SETPOS, SSF_FGBG_FORE, true, false, false, true, asked},
        {SSF_CONTROL_SETPOS | SSF_CONTROL_INVISIBLE, SSF_FGBG_FORE, false, false, false, false, asked},
        {SSF_CONTROL_MAXIMIZE, SSF_FGBG_BACK, true, false, true, false, RECTL{0, 0, 1024, 768}},
        {SSF_CONTROL_SETPOS | SSF_CONTROL_MAXIMIZE, SSF_FGBG_FORE, true, false, true, true, RECTL{0, 0, 1024, 768}},
        {SSF_CONTROL_MINIMIZE, SSF_FGBG_FORE, true, true, false, false, own},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control << " fgbg " << c.fgbg);
        os2test::memoryDriver().reset();
        PID pid = startRecorder(c.control, c.fgbg);
        os2test::ForeignSpec spec;
        spec.title = "first";
        spec.pid = pid;
        spec.rc = own;
        ULONG first = os2test::createForeign(spec);
        spec.title = "second";
        ULONG second = os2test::createForeign(spec);
        os2test::pumpMessages();
        os2::ForeignInfo fi;
        ASSERT_TRUE(os2test::queryForeign(first, &fi));
        EXPECT_EQ(fi.visible, c.visible);
        EXPECT_EQ(fi.minimized, c.minimized);
        EXPECT_EQ(fi.maximized, c.maximized);
        EXPECT_TRUE(os2::sameRect(fi.rc, c.rc)) << fi.rc.xLeft << "," << fi.rc.yBottom;
        EXPECT_EQ(os2test::activeForeign() == first, c.active);
        // The window manager's picture is the driver's; a minimized
        // window's is its icon at the corner of the place it keeps.
        SWP swp;
        WinQueryWindowPos(os2test::foreignHwnd(first), &swp);
        const RECTL pictured = c.minimized ? RECTL{fi.rc.xLeft, fi.rc.yBottom, fi.rc.xLeft + 40, fi.rc.yBottom + 40} : fi.rc;
        EXPECT_TRUE(os2::sameRect(RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy}, pictured));
        EXPECT_EQ((swp.fl & SWP_SHOW) != 0, c.visible);
        ASSERT_TRUE(os2test::queryForeign(second, &fi));
        EXPECT_TRUE(fi.visible);
        EXPECT_TRUE(os2::sameRect(fi.rc, own));
        if (c.maximized) {
            // Restored, it goes where its start put it.
            WinSetWindowPos(os2test::foreignHwnd(first), 0, 0, 0, 0, 0, SWP_RESTORE);
            ASSERT_TRUE(os2test::queryForeign(first, &fi));
            EXPECT_TRUE(os2::sameRect(fi.rc, (c.control & SSF_CONTROL_SETPOS) ? asked : own));
        }
    }
}

// A window we placed ourselves before it was shown keeps that place; only
// the size its start asked for is still applied when it appears.
TEST_F(Foreign, StartedProgramsWindowMovedBeforeItShowsKeepsThatPlace)
{
    PID pid = startRecorder(SSF_CONTROL_SETPOS, SSF_FGBG_FORE);
    os2test::ForeignSpec spec;
    spec.title = "late";
    spec.pid = pid;
    spec.visible = false;
    spec.rc = RECTL{100, 100, 500, 400};
    ULONG id = os2test::createForeign(spec);
    HWND f = os2test::foreignHwnd(id);
    ASSERT_TRUE(WinSetWindowPos(f, 0, 600, 500, 0, 0, SWP_MOVE | SWP_NOADJUST));
    os2test::memoryDriver().setForeignVisible(id, true);
    os2test::pumpMessages();
    os2::ForeignInfo fi;
    ASSERT_TRUE(os2test::queryForeign(id, &fi));
    EXPECT_TRUE(os2::sameRect(fi.rc, RECTL{600, 500, 900, 700})) << fi.rc.xLeft << "," << fi.rc.yBottom << " "
                                                           << fi.rc.xRight << "," << fi.rc.yTop;
    EXPECT_NE(os2test::activeForeign(), id) << "a window we handled ourselves is not activated again";
}

// Every program's send-message hook sees other programs' windows come, go
// and move, as the messages PM sends them.
std::vector<std::pair<HWND, ULONG>> g_sent;
VOID EXPENTRY RecordSend(HAB, PSMHSTRUCT psmh, BOOL)
{
    switch (psmh->msg) {
    case WM_CREATE: case WM_WINDOWPOSCHANGED: case WM_SHOW: case WM_DESTROY:
        g_sent.push_back({psmh->hwnd, psmh->msg});
    }
}

TEST_F(Foreign, SendHooksSeeCreationMovesAndDestruction)
{
    g_sent.clear();
    ASSERT_TRUE(WinSetHook(hab(), NULLHANDLE, HK_SENDMSG, (PFN)RecordSend, NULLHANDLE));
    ULONG id = os2test::createForeign("XClock", "clock", RECTL{0, 0, 100, 100}, 77);
    HWND f = os2test::foreignHwnd(id);
    ASSERT_NE(f, 0u);
    os2test::memoryDriver().setForeignRect(id, RECTL{50, 50, 150, 150});
    os2test::memoryDriver().setForeignTitle(id, "clock 2");      // a rename is no move
    os2test::memoryDriver().setForeignVisible(id, false);
    os2test::destroyForeign(id);
    os2test::pumpMessages();
    WinReleaseHook(hab(), NULLHANDLE, HK_SENDMSG, (PFN)RecordSend, NULLHANDLE);
    std::vector<ULONG> msgs;
    for (auto &e : g_sent)
        if (e.first == f)
            msgs.push_back(e.second);
    std::vector<ULONG> expected = {WM_CREATE, WM_WINDOWPOSCHANGED, WM_WINDOWPOSCHANGED, WM_SHOW, WM_DESTROY};
    EXPECT_EQ(msgs, expected);
}

// A minimized window of another program is an icon, as on PM: minimized,
// with an icon-sized place at the corner of the place it returns to; a
// move of it moves the window itself.
TEST_F(Foreign, MinimizedWindowHasAnIconSizedPlace)
{
    ULONG id = os2test::createForeign("XTerm", "icon", RECTL{100, 200, 500, 500});
    HWND f = os2test::foreignHwnd(id);
    os2test::memoryDriver().setForeignState(id, true, false);
    os2test::pumpMessages();
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(f, &swp));
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
    EXPECT_EQ(swp.x, 100);
    EXPECT_EQ(swp.y, 200);
    EXPECT_EQ(swp.cx, 40);
    EXPECT_EQ(swp.cy, 40);
    RECTL rc;
    ASSERT_TRUE(os2test::restoreRect(f, &rc));
    EXPECT_EQ(rc.xRight - rc.xLeft, 400);
    EXPECT_EQ(rc.yTop - rc.yBottom, 300);
    // Only its picture is small: nothing is hit beside the icon.
    POINTL pt{300, 400};
    EXPECT_NE(WinWindowFromPoint(HWND_DESKTOP, &pt, FALSE), f);

    ASSERT_TRUE(WinSetWindowPos(f, 0, 1100, 200, 0, 0, SWP_MOVE | SWP_NOADJUST));
    os2test::pumpMessages();
    os2::ForeignInfo info;
    ASSERT_TRUE(os2test::queryForeign(id, &info));
    EXPECT_EQ(info.rc.xLeft, 1100);
    EXPECT_EQ(info.rc.xRight - info.rc.xLeft, 400) << "the window keeps its size";
    ASSERT_TRUE(WinQueryWindowPos(f, &swp));
    EXPECT_EQ(swp.x, 1100);
    EXPECT_EQ(swp.cx, 40);

    os2test::memoryDriver().setForeignState(id, false, false);
    os2test::pumpMessages();
    ASSERT_TRUE(WinQueryWindowPos(f, &swp));
    EXPECT_FALSE(swp.fl & SWP_MINIMIZE);
    EXPECT_EQ(swp.cx, 400);
    EXPECT_EQ(swp.cy, 300);
}

// A change of stacking is a z-order change of the windows it reorders,
// whoever made it: another program raising itself, or our own batch.
std::vector<std::pair<HWND, ULONG>> g_posChanged;
VOID EXPENTRY RecordPosChanged(HAB, PSMHSTRUCT psmh, BOOL)
{
    if (psmh->msg == WM_WINDOWPOSCHANGED)
        g_posChanged.push_back({psmh->hwnd, ((PSWP)psmh->mp1)->fl});
}

TEST_F(Foreign, SendHooksSeeStackingChanges)
{
    ULONG a = os2test::createForeign("XTerm", "a", RECTL{0, 0, 100, 100});
    ULONG b = os2test::createForeign("XTerm", "b", RECTL{200, 0, 300, 100});
    HWND ha = os2test::foreignHwnd(a), hb = os2test::foreignHwnd(b);
    os2test::pumpMessages();
    ASSERT_TRUE(WinSetHook(hab(), NULLHANDLE, HK_SENDMSG, (PFN)RecordPosChanged, NULLHANDLE));
    auto flagsOf = [](HWND h) {
        ULONG fl = 0;
        for (auto &e : g_posChanged)
            if (e.first == h)
                fl |= e.second;
        return fl;
    };

    g_posChanged.clear();
    os2test::memoryDriver().raiseForeign(a);     // the program raised itself
    os2test::pumpMessages();
    EXPECT_TRUE(flagsOf(ha) & SWP_ZORDER);
    EXPECT_FALSE(flagsOf(ha) & SWP_MOVE);

    g_posChanged.clear();
    SWP swp{};
    swp.hwnd = hb;
    swp.hwndInsertBehind = HWND_TOP;
    swp.x = 250;
    swp.y = 10;
    swp.fl = SWP_MOVE | SWP_ZORDER | SWP_NOADJUST;
    ASSERT_TRUE(WinSetMultWindowPos(hab(), &swp, 1));
    os2test::pumpMessages();
    EXPECT_EQ(flagsOf(hb) & (SWP_MOVE | SWP_ZORDER), (ULONG)(SWP_MOVE | SWP_ZORDER));
    // The driver's report of the same change tells nothing twice.
    EXPECT_EQ(g_posChanged.size(), 1u + (flagsOf(ha) ? 1u : 0u));

    g_posChanged.clear();
    ASSERT_TRUE(WinSetMultWindowPos(hab(), &swp, 1));   // already there
    os2test::pumpMessages();
    EXPECT_EQ(flagsOf(hb), 0u);
    WinReleaseHook(hab(), NULLHANDLE, HK_SENDMSG, (PFN)RecordPosChanged, NULLHANDLE);
}

// Messages posted to other programs' windows are handled by the program's
// main queue. A queue the platform makes on its own thread (the drag
// listener starts with the first queue) while the program has none must
// not take that place. In a child process, to be the first queue there.
TEST(MainQueueDeathTest, APlatformThreadsQueueIsNeverTheMainOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            HAB hab = WinInitialize(0);
            WinDestroyMsgQueue(WinCreateMsgQueue(hab, 0));
            DosSleep(300);   // the listener makes its queue meanwhile
            HMQ hmq = WinCreateMsgQueue(hab, 0);
            ULONG id = os2test::createForeign("XTerm", "x", RECTL{0, 0, 100, 100});
            HWND f = os2test::foreignHwnd(id);
            os2test::memoryDriver().setForeignIgnoresClose(id, true);
            WinPostMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
            QMSG q;
            BOOL here = WinPeekMsg(hab, &q, f, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE);
            if (here)
                WinDispatchMsg(hab, &q);
            DosSleep(100);
            ULONG n = os2test::memoryDriver().closeRequests(id);
            WinDestroyMsgQueue(hmq);
            std::exit(here && n == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
