// The test API against the real window manager: foreign windows getting
// handles, the pump, injected input reaching a window, snapshots.
#include "os2.h"
#include "os2test_driver.h"
#include "snapshot.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

// Runs windows of a recording class on the memory driver and checks both the messages they get and
// the pixels they leave. RecordProc logs each message in g_msgs and fills the window with
// g_paintRgb when painting. Posted messages, paints and injected clicks take effect when
// pumpMessages() runs, so tests act, pump, then look at the log or the screen. The queue is shared
// by the suite, while SetUp resets the driver and the log before each test.
ULONG g_paintRgb = 0xFF0000;
std::vector<ULONG> g_msgs;

MRESULT EXPENTRY RecordProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    g_msgs.push_back(msg);
    if (msg == WM_PAINT) {
        RECTL rcl;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
        // Replaces the update rectangle from WinBeginPaint with the whole window, so the fill does
        // not depend on which part was invalid.
        WinQueryWindowRect(hwnd, &rcl);
        // Switches the presentation space to RGB values. Without it WinFillRect would take
        // g_paintRgb as a colour index.
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, NULL);
        WinFillRect(hps, &rcl, LONG(g_paintRgb));
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool seen(ULONG msg)
{
    for (ULONG m : g_msgs)
        if (m == msg)
            return true;
    return false;
}

class WmDriverTest : public ::testing::Test {
protected:
    // Runs once for the suite; SetUp checks the queue and so stops each test if this failed.
    static void SetUpTestSuite()
    {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "DrvRecord", RecordProc, 0, 0);
    }
    void SetUp() override
    {
        ASSERT_NE(hmq, NULLHANDLE);
        ASSERT_STREQ(os2::driver().name(), "memory");
        // The order matters: the reset can leave messages behind, the pump delivers them, and
        // clearing the log last removes their traces.
        os2test::resetDriver();
        os2test::pumpMessages();
        g_msgs.clear();
    }
    HWND makeWindow(LONG x, LONG y, LONG cx, LONG cy)
    {
        HWND hwnd = WinCreateWindow(HWND_DESKTOP, "DrvRecord", "", WS_VISIBLE, x, y, cx, cy, NULLHANDLE, HWND_TOP,
                                    1, NULL, NULL);
        // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns
        // a value.
        EXPECT_NE(hwnd, NULLHANDLE);
        return hwnd;
    }
    static HAB hab;
    static HMQ hmq;
};
HAB WmDriverTest::hab = NULLHANDLE;
HMQ WmDriverTest::hmq = NULLHANDLE;

} // namespace

TEST_F(WmDriverTest, ForeignWindowsBecomeDesktopChildren)
{
    ULONG id = os2test::createForeign("XTerm", "Shell", RECTL{100, 100, 400, 300}, 77);
    // Asked for without a pump in between: the handle must exist as soon as createForeign returns.
    HWND hwnd = os2test::foreignHwnd(id);
    ASSERT_NE(hwnd, NULLHANDLE);
    char text[64] = "";
    WinQueryWindowText(hwnd, sizeof text, text);
    EXPECT_STREQ(text, "Shell");
    EXPECT_EQ(WinQueryWindow(hwnd, QW_PARENT), HWND_DESKTOP);

    ASSERT_TRUE(os2test::memoryDriver().setForeignTitle(id, "Shell - vi"));
    WinQueryWindowText(hwnd, sizeof text, text);
    EXPECT_STREQ(text, "Shell - vi");

    ASSERT_TRUE(os2test::destroyForeign(id));
    EXPECT_FALSE(WinIsWindow(hab, hwnd));
    // The id must lose its handle too, not just the window its validity.
    EXPECT_EQ(os2test::foreignHwnd(id), NULLHANDLE);
}

TEST_F(WmDriverTest, PumpDispatchesPostedMessagesAndPaintsOnTheScreen)
{
    HWND hwnd = makeWindow(200, 200, 120, 80);
    g_paintRgb = 0xFF0000;
    WinPostMsg(hwnd, WM_USER + 7, MPVOID, MPVOID);
    // At least two, for the posted message and the paint; other messages may come along, so the
    // exact number is left open.
    EXPECT_GE(os2test::pumpMessages(), 2u);
    EXPECT_TRUE(seen(WM_USER + 7));
    EXPECT_TRUE(seen(WM_PAINT));
    // The middle of the window: 200 + 120 / 2 and 200 + 80 / 2.
    EXPECT_EQ(os2test::screenPixel(260, 240), 0xFF0000u);
    EXPECT_EQ(os2test::pumpMessages(), 0u) << "nothing left";

    // WM_QUIT stays in the queue for the test's own loop.
    WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
    os2test::pumpMessages();
    QMSG qmsg;
    // Proves the pump left WM_QUIT alone, and takes it out so the next test does not find it in
    // the shared queue.
    ASSERT_TRUE(WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(qmsg.msg, ULONG(WM_QUIT));
    WinDestroyWindow(hwnd);
}

TEST_F(WmDriverTest, InjectedClickReachesTheWindowUnderThePointer)
{
    HWND hwnd = makeWindow(300, 300, 100, 100);
    os2test::pumpMessages();
    // Drops the creation and first paint messages, leaving what the click causes.
    g_msgs.clear();
    os2test::click(1, 350, 350);
    os2test::pumpMessages();
    EXPECT_TRUE(seen(WM_BUTTON1DOWN));
    EXPECT_TRUE(seen(WM_BUTTON1UP));
    WinDestroyWindow(hwnd);
}

TEST_F(WmDriverTest, SnapshotOfAWindowIsItsScreenRectangle)
{
    HWND hwnd = makeWindow(50, 60, 90, 40);
    g_paintRgb = 0x00FF00;
    os2test::pumpMessages();
    std::string path = os2test::snapshotWindow(hwnd, "drivers_window");
    ASSERT_FALSE(path.empty());
    cairo_surface_t *png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 90);
    EXPECT_EQ(cairo_image_surface_get_height(png), 40);
    const uint32_t *px = reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(png));
    // Row 20, column 45 is the centre of the 90x40 image. Indexing by 90 works as a row is 360
    // bytes of 32-bit pixels; the mask removes the top byte, which is not colour.
    EXPECT_EQ(px[20 * 90 + 45] & 0xFFFFFF, 0x00FF00u);
    cairo_surface_destroy(png);

    EXPECT_FALSE(os2test::snapshotScreen("drivers_fullscreen").empty());
    EXPECT_TRUE(os2test::snapshotWindow(0xDEAD, "drivers_stale").empty()) << "a stale handle writes nothing";
    WinDestroyWindow(hwnd);
}

TEST_F(WmDriverTest, OurWindowCanGoBehindAForeignOne)
{
    HWND ours = makeWindow(100, 100, 200, 200);
    g_paintRgb = 0x0000FF;
    // Overlaps our window from 150 to 299 on both axes, so (200,200) shows whichever is in front.
    ULONG id = os2test::createForeign("XTerm", "Shell", RECTL{150, 150, 400, 400});
    HWND foreign = os2test::foreignHwnd(id);
    ASSERT_NE(foreign, NULLHANDLE);
    WinSetWindowPos(ours, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    os2test::pumpMessages();
    EXPECT_EQ(os2test::screenPixel(200, 200), 0x0000FFu);

    // Passing the foreign handle as the insert-behind window puts ours directly below it. With
    // SWP_ZORDER alone the zero position and size are ignored.
    WinSetWindowPos(ours, foreign, 0, 0, 0, 0, SWP_ZORDER);
    os2test::pumpMessages();
    EXPECT_EQ(os2test::screenPixel(200, 200), 0xFFFFFFu) << "the foreign client covers ours";
    // This point lies in our window but outside the foreign one, so ours must still be showing
    // there.
    EXPECT_EQ(os2test::screenPixel(120, 120), 0x0000FFu);
    WinDestroyWindow(ours);
}
