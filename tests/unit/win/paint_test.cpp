// Update areas and WM_PAINT.
#include "wmtest.hpp"
#include "os2test_driver.h"

using namespace wmtest;
using os2test::MsgTrace;
using os2test::POSTED;
using os2test::SENT;

namespace {

// Checks how invalid areas build up, reach a window as WM_PAINT and are cleared, and that drawing
// shows on the screen of the memory driver. Tests that start with visible windows call pump()
// first, so the paint from their creation is out of the way before an area is invalidated. After
// that they look at the update rectangle, the messages or the screen pixels. fillOnPaint gives a
// window one colour, so a pixel tells which window painted there last.
class Paint : public WmTest {};

TEST_F(Paint, InvalidAreaBecomesOneWmPaintAndBeginPaintValidates)
{
    HWND w = topWindow(0, 0, 100, 100, WS_VISIBLE);
    pump();
    RECTL r1{10, 10, 20, 20}, r2{50, 60, 70, 80};
    WinInvalidateRect(w, &r1, FALSE);
    WinInvalidateRect(w, &r2, FALSE);
    RECTL upd;
    ASSERT_TRUE(WinQueryUpdateRect(w, &upd));
    // The update area is reported as one bounding rectangle: (10,10)-(20,20) joined with
    // (50,60)-(70,80) gives (10,10)-(70,80), including the gap between them.
    EXPECT_EQ(upd.xLeft, 10);
    EXPECT_EQ(upd.yTop, 80);
    RECTL painted{};
    int paints = 0;
    setHandler(w, [&](HWND h, ULONG msg, MPARAM, MPARAM, bool *handled) -> MRESULT {
        if (msg != WM_PAINT)
            return nullptr;
        *handled = true;
        ++paints;
        // WinBeginPaint hands out the update rectangle and validates it; without this the window
        // would stay invalid and WM_PAINT would come again.
        HPS hps = WinBeginPaint(h, 0, &painted);
        WinEndPaint(hps);
        return nullptr;
    });
    pump();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(painted.xLeft, 10);
    EXPECT_EQ(painted.yBottom, 10);
    EXPECT_EQ(painted.xRight, 70);
    EXPECT_EQ(painted.yTop, 80);
    EXPECT_FALSE(WinQueryUpdateRect(w, nullptr));
}

TEST_F(Paint, ChildrenAreInvalidatedUnlessClipped)
{
    HWND p = topWindow(0, 0, 100, 100, WS_VISIBLE);
    HWND c = child(p, 1, 10, 10, 20, 20, WS_VISIBLE);
    HWND clipped = topWindow(0, 0, 100, 100, WS_VISIBLE | WS_CLIPCHILDREN);
    HWND cc = child(clipped, 1, 10, 10, 20, 20, WS_VISIBLE);
    pump();
    RECTL r{15, 15, 50, 50};
    WinInvalidateRect(p, &r, FALSE);
    WinInvalidateRect(clipped, &r, FALSE);
    RECTL u;
    ASSERT_TRUE(WinQueryUpdateRect(c, &u));
    // The area is clipped to the child and moved to its coordinates: 15..50 meets the child's
    // 10..30 in 15..30, which less its origin 10 is 5..20.
    EXPECT_EQ(u.xLeft, 5);
    EXPECT_EQ(u.xRight, 20);
    EXPECT_FALSE(WinQueryUpdateRect(cc, nullptr));
    // TRUE includes the children, even under a parent with WS_CLIPCHILDREN.
    WinInvalidateRect(clipped, &r, TRUE);
    EXPECT_TRUE(WinQueryUpdateRect(cc, nullptr));
    pump();
    EXPECT_FALSE(WinQueryUpdateRect(c, nullptr)) << "the default procedure validates";
}

TEST_F(Paint, HiddenWindowsGetNoPaint)
{
    HWND w = topWindow(0, 0, 100, 100, 0);
    WinInvalidateRect(w, nullptr, FALSE);
    EXPECT_FALSE(WinQueryUpdateRect(w, nullptr));
    MsgTrace tr;
    tr.only({WM_PAINT});
    tr.watch(w);
    WinShowWindow(w, TRUE);
    EXPECT_TRUE(WinQueryUpdateRect(w, nullptr)) << "showing makes the whole window invalid";
    // WM_PAINT is sent within this call, so it is in the trace without a pump().
    WinUpdateWindow(w);
    EXPECT_EQ(tr.entries(SENT).size(), 1u);
    EXPECT_FALSE(WinQueryUpdateRect(w, nullptr));
}

TEST_F(Paint, PaintingReachesTheSurface)
{
    HWND w = topWindow(200, 200, 50, 50, WS_VISIBLE);
    pump();
    HPS hps = WinGetPS(w);
    ASSERT_NE(hps, 0u);
    RECTL r{0, 0, 50, 50};
    WinFillRect(hps, &r, CLR_RED);
    EXPECT_TRUE(WinReleasePS(hps));
    // Screen coordinates: the window covers 200..250 both ways, so 225 is its middle.
    EXPECT_EQ(os2test::memoryDriver().screenPixel(225, 225), 0xFF0000u);
    EXPECT_FALSE(WinReleasePS(hps));
}

} // namespace

namespace {

void fillOnPaint(HWND w, LONG color)
{
    setHandler(w, [color](HWND h, ULONG msg, MPARAM, MPARAM, bool *handled) -> MRESULT {
        if (msg != WM_PAINT)
            return nullptr;
        *handled = true;
        RECTL r;
        HPS hps = WinBeginPaint(h, 0, &r);
        // This replaces the update rectangle in r, so the whole window is filled and not just its
        // invalid part.
        WinQueryWindowRect(h, &r);
        WinFillRect(hps, &r, color);
        WinEndPaint(hps);
        return nullptr;
    });
}

// Overlapping siblings: the upper one is painted last and stays on top.
TEST_F(Paint, SiblingsPaintFromTheBottomUp)
{
    HWND p = topWindow(300, 300, 60, 60, WS_VISIBLE);
    HWND lower = child(p, 1, 0, 0, 40, 40, WS_VISIBLE);
    HWND upper = child(p, 2, 20, 20, 40, 40, WS_VISIBLE, HWND_TOP);
    fillOnPaint(p, CLR_WHITE);
    fillOnPaint(lower, CLR_RED);
    fillOnPaint(upper, CLR_BLUE);
    WinInvalidateRect(p, nullptr, TRUE);
    pump();
    auto &md = os2test::memoryDriver();
    // On the screen the lower child covers 300..340 and the upper one 320..360 both ways. Thus 305
    // is in the lower one alone, 330 is in both, and (355,305) is in neither and shows the parent.
    EXPECT_EQ(md.screenPixel(305, 305), 0xFF0000u);
    EXPECT_EQ(md.screenPixel(330, 330), 0x0000FFu) << "the overlap belongs to the upper window";
    EXPECT_EQ(md.screenPixel(355, 305), 0xFFFFFFu);
}

} // namespace
