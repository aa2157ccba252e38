// WinTrackRect driven by the keyboard: the queued keys are read by the
// tracking loop itself, so they are injected before the call.
#include "frame_fixture.hpp"

#include <vector>

namespace {

class Track : public FrameTest {
protected:
    HWND hwndFrame = 0;
    HWND hwndClient = 0;

    void SetUp() override
    {
        ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
        hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kClientClass, "Track", 0, 0, 0, &hwndClient);
        ASSERT_TRUE(hwndFrame);
        WinSetWindowPos(hwndFrame, HWND_TOP, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_ACTIVATE);
        WinSetFocus(HWND_DESKTOP, hwndClient);
        os2test::pumpMessages();
    }
    void TearDown() override
    {
        WinDestroyWindow(hwndFrame);
        FrameTest::TearDown();
    }

    TRACKINFO info(ULONG fs) const
    {
        TRACKINFO ti{};
        ti.cxBorder = ti.cyBorder = 1;
        ti.cxGrid = ti.cyGrid = 1;
        ti.cxKeyboard = 5;
        ti.cyKeyboard = 3;
        ti.rclTrack = RECTL{20, 20, 60, 50};
        ti.rclBoundary = RECTL{0, 0, 100, 80};
        ti.ptlMinTrackSize = POINTL{10, 10};
        ti.ptlMaxTrackSize = POINTL{100, 80};
        ti.fs = fs;
        return ti;
    }
};

struct TrackCase {
    const char *name;
    ULONG fs;
    std::vector<ULONG> keys;   // VK_*
    BOOL result;
    RECTL expected;
};

TEST_F(Track, KeysMoveSizeAcceptAndCancel)
{
    const TrackCase cases[] = {
        {"move right twice, up once", TF_MOVE, {VK_RIGHT, VK_RIGHT, VK_UP, VK_ENTER}, TRUE, {30, 23, 70, 53}},
        {"newline accepts too", TF_MOVE, {VK_LEFT, VK_NEWLINE}, TRUE, {15, 20, 55, 50}},
        {"escape cancels", TF_MOVE, {VK_RIGHT, VK_ESC}, FALSE, {20, 20, 60, 50}},
        {"kept inside the boundary", TF_MOVE | TF_ALLINBOUNDARY,
         {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT,
          VK_ENTER},
         TRUE, {55, 20, 95, 50}},
        {"right edge only", TF_RIGHT, {VK_RIGHT, VK_UP, VK_ENTER}, TRUE, {20, 20, 65, 50}},
        {"not below the minimum size", TF_RIGHT,
         {VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT, VK_ENTER}, TRUE, {20, 20, 30, 50}},
        {"top and left", TF_TOP | TF_LEFT, {VK_LEFT, VK_UP, VK_ENTER}, TRUE, {15, 20, 60, 53}},
        {"grid steps", TF_MOVE | TF_GRID, {VK_RIGHT, VK_ENTER}, TRUE, {28, 20, 68, 50}},
    };
    for (const TrackCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (ULONG vk : c.keys)
            os2test::key(vk, 0);
        TRACKINFO ti = info(c.fs);
        if (c.fs & TF_GRID)
            ti.cxGrid = ti.cyGrid = 8;
        BOOL ok = WinTrackRect(hwndClient, NULLHANDLE, &ti);
        EXPECT_EQ(ok, c.result);
        EXPECT_EQ(ti.rclTrack.xLeft, c.expected.xLeft);
        EXPECT_EQ(ti.rclTrack.yBottom, c.expected.yBottom);
        EXPECT_EQ(ti.rclTrack.xRight, c.expected.xRight);
        EXPECT_EQ(ti.rclTrack.yTop, c.expected.yTop);
    }
}

TEST_F(Track, PointerFollowsAndButtonEnds)
{
    // TF_SETPOINTERPOS puts the pointer on the middle of the rectangle;
    // moving the mouse moves the rectangle, a button release ends.
    TRACKINFO ti = info(TF_MOVE | TF_SETPOINTERPOS);
    POINTL mid{40, 35};
    WinMapWindowPoints(hwndClient, HWND_DESKTOP, &mid, 1);
    os2test::pointerMove(mid.x + 7, mid.y - 4);
    os2test::buttonUp(2, mid.x + 7, mid.y - 4);
    // The pointer is placed before the queued input is read, so the move
    // above is measured from the middle.
    ASSERT_TRUE(WinTrackRect(hwndClient, NULLHANDLE, &ti));
    EXPECT_EQ(ti.rclTrack.xLeft, 27);
    EXPECT_EQ(ti.rclTrack.yBottom, 16);
    EXPECT_EQ(ti.rclTrack.xRight - ti.rclTrack.xLeft, 40);
}

TEST_F(Track, FrameMovedByTrackFrame)
{
    // Alt+F7 style: the frame tracks itself, arrows move it by its
    // keyboard step, Enter places it there.
    TRACKINFO ti{};
    ASSERT_TRUE(WinSendMsg(hwndFrame, WM_QUERYTRACKINFO, MPFROMSHORT(TF_MOVE), MPFROMP(&ti)));
    EXPECT_EQ(ti.rclTrack.xLeft, 100);
    EXPECT_EQ(ti.rclTrack.yTop, 400);
    os2test::key(VK_RIGHT, 0);
    os2test::key(VK_DOWN, 0);
    os2test::key(VK_ENTER, 0);
    ASSERT_TRUE(WinSendMsg(hwndFrame, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), 0));
    SWP swp;
    WinQueryWindowPos(hwndFrame, &swp);
    EXPECT_EQ(swp.x, 100 + ti.cxKeyboard);
    EXPECT_EQ(swp.y, 100 - ti.cyKeyboard);
    EXPECT_EQ(swp.cx, 400);

    // The frame follows while it is moved; cancelled, it goes back.
    os2test::key(VK_LEFT, 0);
    os2test::key(VK_LEFT, 0);
    os2test::key(VK_ESC, 0);
    EXPECT_FALSE(WinSendMsg(hwndFrame, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), 0));
    SWP after;
    WinQueryWindowPos(hwndFrame, &after);
    EXPECT_EQ(after.x, swp.x);
    EXPECT_EQ(after.y, swp.y);
}

TEST_F(Track, BorderDraggedWithTheMouse)
{
    // Over the border the pointer shows which edges a drag would move.
    os2test::pointerMove(100 + 400 - 2, 250);
    os2test::pumpMessages();
    EXPECT_EQ(os2test::memoryDriver().pointerShape().sptr, (ULONG)SPTR_SIZEWE);
    os2test::pointerMove(100 + 1, 100 + 1);
    os2test::pumpMessages();
    EXPECT_EQ(os2test::memoryDriver().pointerShape().sptr, (ULONG)SPTR_SIZENESW) << "lower left corner";

    // Press on the right border, drag 30 pels right and 10 up, release:
    // only the right edge moves (the top is not grabbed away from a corner).
    os2test::buttonDown(1, 100 + 400 - 2, 250);
    os2test::pointerMove(100 + 400 - 2 + 30, 260);
    os2test::buttonUp(1, 100 + 400 - 2 + 30, 260);
    os2test::pumpMessages();
    SWP swp;
    WinQueryWindowPos(hwndFrame, &swp);
    EXPECT_EQ(swp.x, 100);
    EXPECT_EQ(swp.y, 100);
    EXPECT_EQ(swp.cx, 430);
    EXPECT_EQ(swp.cy, 300);
    RECTL rc;
    WinQueryWindowRect(hwndClient, &rc);
    EXPECT_EQ(rc.xRight, 430 - 2 * WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER)) << "client follows";
}

TEST_F(Track, BadArgumentsFail)
{
    EXPECT_FALSE(WinTrackRect(hwndClient, NULLHANDLE, nullptr));
    TRACKINFO ti = info(TF_MOVE);
    EXPECT_FALSE(WinTrackRect(0x7ffff00d, NULLHANDLE, &ti));
}

} // namespace
