// Positions: the message sequence of WinSetWindowPos, adjustments,
// minimize/maximize/restore, batches, and showing.
#include "wmtest.hpp"
#include "os2test_driver.h"

using namespace wmtest;
using os2test::MsgExpect;
using os2test::MsgTrace;
using os2test::SENT;
using os2test::DEFPROC;
using os2test::MP1;
using os2test::MP2;

namespace {

// Checks what happens when windows are moved, sized, stacked, shown, minimized or maximized, and
// that the driver's surfaces keep up. A WinSetWindowPos request first goes to the window as
// WM_ADJUSTWINDOWPOS, unless SWP_NOADJUST is given; then it is applied and announced with
// WM_WINDOWPOSCHANGED. The tests trace those messages or read the result back with
// WinQueryWindowPos. Only the values whose SWP flags are set count, which is why many calls pass
// zeros.
class WinPos : public WmTest {};

TEST_F(WinPos, MoveAndSizeSequence)
{
    HWND p = topWindow(0, 0, 400, 400, WS_VISIBLE);
    HWND w = child(p, 1, 10, 10, 50, 40, WS_VISIBLE);
    MsgTrace tr;
    tr.only({WM_ADJUSTWINDOWPOS, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE, WM_SHOW});
    tr.watch(w);
    ASSERT_TRUE(WinSetWindowPos(w, 0, 20, 30, 60, 70, SWP_MOVE | SWP_SIZE));
    // WM_SIZE carries the old size first and the new one second. WM_MOVE is traced as well but
    // must not come, although the window moves, because its class does not ask for it.
    const MsgExpect seq[] = {
        {WM_ADJUSTWINDOWPOS, SENT},
        {WM_WINDOWPOSCHANGED, SENT},
        {WM_SIZE, SENT | MP1 | MP2, MPFROM2SHORT(50, 40), MPFROM2SHORT(60, 70)},
    };
    EXPECT_TRUE(tr.matches(seq));
    SWP swp;
    WinQueryWindowPos(w, &swp);
    EXPECT_EQ(swp.x, 20);
    EXPECT_EQ(swp.y, 30);
    EXPECT_EQ(swp.cx, 60);
    EXPECT_EQ(swp.cy, 70);
    EXPECT_TRUE(swp.fl & SWP_SHOW);

    tr.clear();
    // The size stays as it is, so neither WM_ADJUSTWINDOWPOS nor WM_SIZE is expected.
    WinSetWindowPos(w, 0, 1, 1, 0, 0, SWP_MOVE | SWP_NOADJUST);
    const MsgExpect noadj[] = {{WM_WINDOWPOSCHANGED, SENT}};
    EXPECT_TRUE(tr.matches(noadj));

    tr.clear();
    WinShowWindow(w, FALSE);
    // When hiding, WM_SHOW comes before the position change is announced.
    const MsgExpect hide[] = {{WM_SHOW, SENT | MP1, MPFROMSHORT(FALSE)}, {WM_WINDOWPOSCHANGED, SENT}};
    EXPECT_TRUE(tr.matches(hide));
    WinQueryWindowPos(w, &swp);
    EXPECT_TRUE(swp.fl & SWP_HIDE);
}

TEST_F(WinPos, AdjustWindowPosMayChangeTheRequest)
{
    HWND w = topWindow(0, 0, 50, 50, 0);
    setHandler(w, [](HWND, ULONG msg, MPARAM mp1, MPARAM, bool *) -> MRESULT {
        if (msg == WM_ADJUSTWINDOWPOS) {
            // The parameter points to the request itself, so writing to it changes what is
            // applied: the width 500 becomes 100, and the height 80 stays.
            PSWP s = (PSWP)mp1;
            if (s->cx > 100)
                s->cx = 100;   // a maximum tracking size
        }
        return nullptr;
    });
    WinSetWindowPos(w, 0, 0, 0, 500, 80, SWP_SIZE);
    SWP swp;
    WinQueryWindowPos(w, &swp);
    EXPECT_EQ(swp.cx, 100);
    EXPECT_EQ(swp.cy, 80);
    // The handler is not asked this time, so its limit does not hold and the width becomes 500.
    WinSetWindowPos(w, 0, 0, 0, 500, 90, SWP_SIZE | SWP_NOADJUST);
    WinQueryWindowPos(w, &swp);
    EXPECT_EQ(swp.cx, 500);
}

TEST_F(WinPos, MaximizeAndRestoreKeepTheRestorePosition)
{
    HWND f = topWindow(30, 40, 200, 100, WS_VISIBLE, kFrameClass);
    MsgTrace tr;
    tr.only({WM_MINMAXFRAME});
    tr.watch(f);
    ASSERT_TRUE(WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MAXIMIZE));
    SWP swp;
    WinQueryWindowPos(f, &swp);
    RECTL desk;
    WinQueryWindowRect(HWND_DESKTOP, &desk);
    EXPECT_TRUE(swp.fl & SWP_MAXIMIZE);
    // The desktop starts at (0,0), so its right and top edges are also its width and height.
    EXPECT_EQ(swp.cx, desk.xRight);
    EXPECT_EQ(swp.cy, desk.yTop);
    EXPECT_TRUE(WinQueryWindowULong(f, QWL_STYLE) & WS_MAXIMIZED);
    // The restore words are read as unsigned, but a position may be negative; the cast brings back
    // the sign.
    EXPECT_EQ((SHORT)WinQueryWindowUShort(f, QWS_XRESTORE), 30);
    EXPECT_EQ((SHORT)WinQueryWindowUShort(f, QWS_YRESTORE), 40);
    EXPECT_EQ(WinQueryWindowUShort(f, QWS_CXRESTORE), 200);
    EXPECT_EQ(WinQueryWindowUShort(f, QWS_CYRESTORE), 100);

    // Minimizing from maximized keeps the same restore position.
    WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_MINIMIZE);
    EXPECT_TRUE(WinQueryWindowULong(f, QWL_STYLE) & WS_MINIMIZED);
    EXPECT_FALSE(WinQueryWindowULong(f, QWL_STYLE) & WS_MAXIMIZED);
    WinSetWindowPos(f, 0, 0, 0, 0, 0, SWP_RESTORE);
    WinQueryWindowPos(f, &swp);
    EXPECT_EQ(swp.x, 30);
    EXPECT_EQ(swp.y, 40);
    EXPECT_EQ(swp.cx, 200);
    EXPECT_EQ(swp.cy, 100);
    EXPECT_FALSE(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE));
    // One each for maximizing, minimizing and restoring.
    EXPECT_EQ(tr.entries(SENT).size(), 3u) << "frames hear of each change";
}

TEST_F(WinPos, MultWindowPosRefusesABatchWithAStaleWindow)
{
    HWND a = topWindow(0, 0, 10, 10, 0);
    HWND b = topWindow(0, 0, 10, 10, 0);
    WinDestroyWindow(b);
    SWP s[2] = {};
    // The good entry comes first on purpose: if entries were applied one by one, a would already
    // be at 77 when the stale handle is met.
    s[0].hwnd = a; s[0].fl = SWP_MOVE; s[0].x = 77; s[0].y = 5;
    s[1].hwnd = b; s[1].fl = SWP_MOVE; s[1].x = 1;
    EXPECT_FALSE(WinSetMultWindowPos(hab(), s, 2));
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab())), PMERR_INVALID_HWND);
    SWP q;
    WinQueryWindowPos(a, &q);
    EXPECT_EQ(q.x, 0) << "nothing of the batch was applied";
    // The same first entry alone succeeds, so the refusal was due to the second one.
    EXPECT_TRUE(WinSetMultWindowPos(hab(), s, 1));
    WinQueryWindowPos(a, &q);
    EXPECT_EQ(q.x, 77);
}

TEST_F(WinPos, MoveNotifyClassesGetWmMove)
{
    // The window procedure is the same as for the other test windows; only CS_MOVENOTIFY differs,
    // so the class style decides who gets WM_MOVE.
    WinRegisterClass(hab(), "WmTestMoveNotify", testProc, CS_MOVENOTIFY, 0);
    HWND p = topWindow(0, 0, 100, 100, 0);
    HWND m = track(WinCreateWindow(p, "WmTestMoveNotify", "", 0, 0, 0, 10, 10, 0, HWND_TOP, 1, nullptr, nullptr));
    HWND n = child(p, 2, 0, 0, 10, 10, 0);
    MsgTrace tr;
    tr.only({WM_MOVE});
    tr.watch(m);
    tr.watch(n);
    WinSetWindowPos(m, 0, 5, 5, 0, 0, SWP_MOVE);
    WinSetWindowPos(n, 0, 5, 5, 0, 0, SWP_MOVE);
    auto v = tr.entries(SENT);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].hwnd, m);

    // Moving the parent moves the child on the screen: it is told too,
    // and a child that did not ask is not.
    tr.clear();
    // The child keeps its position within the parent; only its place on the screen changes.
    WinSetWindowPos(p, 0, 30, 40, 0, 0, SWP_MOVE);
    v = tr.entries(SENT);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].hwnd, m);
    tr.clear();
    WinSetWindowPos(p, 0, 30, 40, 0, 0, SWP_MOVE);      // no change, no news
    EXPECT_TRUE(tr.entries(SENT).empty());
}

} // namespace

namespace {

// Our top-level windows are driver surfaces that follow their windows.
TEST_F(WinPos, TopLevelSurfacesFollowTheirWindows)
{
    auto &md = os2test::memoryDriver();
    HWND a = topWindow(10, 20, 100, 50, WS_VISIBLE, kFrameClass);
    HWND b = topWindow(40, 40, 100, 50, 0);
    RECTL rc;
    ASSERT_TRUE(md.surfaceRect(a, &rc));
    EXPECT_EQ(rc.xLeft, 10);
    // The surface is given by its edges, with y growing upwards: bottom 20 plus height 50 is 70.
    EXPECT_EQ(rc.yTop, 70);
    EXPECT_TRUE(md.surfaceVisible(a));
    EXPECT_FALSE(md.surfaceVisible(b));
    EXPECT_TRUE(md.surfaceFlags(b) & os2::SURF_POPUP) << "not a frame: no decoration";
    EXPECT_FALSE(md.surfaceFlags(a) & os2::SURF_POPUP);

    WinSetWindowPos(a, 0, 200, 300, 120, 60, SWP_MOVE | SWP_SIZE);
    ASSERT_TRUE(md.surfaceRect(a, &rc));
    EXPECT_EQ(rc.xLeft, 200);
    EXPECT_EQ(rc.yBottom, 300);
    // The left edge 200 plus the new width 120.
    EXPECT_EQ(rc.xRight, 320);
    WinShowWindow(b, TRUE);
    EXPECT_TRUE(md.surfaceVisible(b));

    // Reduces the driver's stacking, topmost first, to these two windows, so other surfaces cannot
    // disturb the comparison.
    auto order = [&] {
        std::vector<HWND> v;
        for (auto &e : md.stacking())
            if (!e.isForeign && (e.idOrHwnd == a || e.idOrHwnd == b))
                v.push_back(e.idOrHwnd);
        return v;
    };
    WinSetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(order(), (std::vector<HWND>{a, b}));
    // The second argument is the window to go behind, so a drops below b.
    WinSetWindowPos(a, b, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(order(), (std::vector<HWND>{b, a}));
    WinDestroyWindow(a);
    // The surface goes away together with its window, so there is no rectangle left to report.
    EXPECT_FALSE(md.surfaceRect(a, &rc));
}

} // namespace
