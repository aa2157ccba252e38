// The virtual desktop: edge scrolling, the jump from the overview, which
// windows move, a refused batch, the window list and the shell desktop.
#include "desktopfixture.hpp"

using namespace desktoptest;

namespace {

POINTL pointer()
{
    POINTL ptl{0, 0};
    WinQueryPointerPos(HWND_DESKTOP, &ptl);
    return ptl;
}

} // namespace

// Positions count in pixels from the start screen: at 3x1 they run from -1024 to 1024, at 2x1 from
// 0 to 1024, at 1x3 from -768 to 768. A step is the given percentage of the screen, cut short at
// the limit: from 768 a half step of 512 finds only 256 left and ends at 1024.
TEST_F(DesktopTest, EdgeRequestsStepTowardsTheLimits)
{
    // The pointer goes back by the step, but by no more than half a screen: a step of 1024 takes
    // it from 1023 to 511, one cut to 256 takes it to 767, and without a step it stays.
    struct Case {
        const char *what;
        ULONG nx, ny, percent;
        LONG px0, py0;
        ULONG edges;
        LONG ptrX, ptrY;
        LONG px, py;          // position afterwards
        LONG toX, toY;        // pointer afterwards
    } cases[] = {
        {"3x1 right, whole screen: pointer halfway", 3, 1, 100, 0, 0, MOVE_RIGHT, 1023, 300, 1024, 0, 511, 300},
        {"3x1 right at the limit: no move", 3, 1, 100, 1024, 0, MOVE_RIGHT, 1023, 300, 1024, 0, 1023, 300},
        {"3x1 left from the start", 3, 1, 100, 0, 0, MOVE_LEFT, 0, 300, -1024, 0, 512, 300},
        {"3x1 half steps follow the pointer", 3, 1, 50, 0, 0, MOVE_RIGHT, 1023, 300, 512, 0, 511, 300},
        {"3x1 last half step shortened", 3, 1, 50, 768, 0, MOVE_RIGHT, 1023, 300, 1024, 0, 767, 300},
        {"2x1 starts on the left screen", 2, 1, 100, 0, 0, MOVE_LEFT, 0, 300, 0, 0, 0, 300},
        {"2x1 right", 2, 1, 100, 0, 0, MOVE_RIGHT, 1023, 300, 1024, 0, 511, 300},
        {"1x3 top", 1, 3, 100, 0, 0, MOVE_TOP, 500, 767, 0, 768, 500, 383},
        {"1x3 bottom corner with right: only bottom moves", 1, 3, 100, 0, 0, MOVE_BOTTOM | MOVE_RIGHT, 1023, 0, 0, -768, 1023, 384},
        {"left then right: the later bit decides", 3, 1, 100, 0, 0, MOVE_LEFT | MOVE_RIGHT, 1023, 300, 1024, 0, 511, 300},
    };
    HWND hwnd = foreign("Editor", 100, 100, 300, 200);
    startThread();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setGeometry(c.nx, c.ny, c.percent);
        // The window back to where it is shown at px0, py0.
        WinSetWindowPos(hwnd, HWND_TOP, 100, 100, 0, 0, SWP_MOVE);
        // Writing the position moves no window, so the rebuild has to read the window's place into
        // the table again. Otherwise the move would start from the place left by the case before.
        HookParameters.lVirtualDesktopPosX = c.px0;
        HookParameters.lVirtualDesktopPosY = c.py0;
        ASSERT_EQ(rebuild(), std::vector<ULONG>{1});
        WinSetPointerPos(HWND_DESKTOP, c.ptrX, c.ptrY);

        // The answer is 2 even where the limit leaves nothing to move: it tells that the request
        // is done, not that the desktop moved.
        EXPECT_EQ(request(WM_MOVEREQUEST, MAKELONG(c.ptrX, c.ptrY), c.edges), std::vector<ULONG>{2});
        EXPECT_EQ(HookParameters.lVirtualDesktopPosX, c.px);
        EXPECT_EQ(HookParameters.lVirtualDesktopPosY, c.py);
        EXPECT_EQ(pointer().x, c.toX);
        EXPECT_EQ(pointer().y, c.toY);
        // The window moved opposite to the position, table and screen alike.
        RECTL rc = rectOf(hwnd);
        EXPECT_EQ(rc.xLeft, 100 - (c.px - c.px0));
        EXPECT_EQ(rc.yBottom, 100 - (c.py - c.py0));
        EXPECT_EQ(entryOf(hwnd)->swpWindow.x, rc.xLeft);
        EXPECT_EQ(entryOf(hwnd)->swpWindow.y, rc.yBottom);
    }
}

// The click comes in overview pixels and picks a whole cell. A width of 301 over three columns
// gives cells of 100: x 250 falls in the third, position 1024, and x 10 in the first, position
// -1024. At x 300 the division gives a fourth column, which is held at the last one. A width of 2
// gives cells of 0, and the click is answered without a move.
TEST_F(DesktopTest, DoubleClickJumpsToTheCell)
{
    struct Case {
        const char *what;
        LONG ocx;
        LONG x, y;
        LONG px;
    } cases[] = {
        {"the cell shown: no move", 301, 150, 50, 0},
        {"right cell", 301, 250, 50, 1024},
        {"left cell", 301, 10, 99, -1024},
        {"right of the last whole cell", 301, 300, 50, 1024},
        {"cells of size 0: ignored", 2, 1, 1, 0},
    };
    HWND hwnd = foreign("Editor", 100, 100, 300, 200);
    startThread();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WinSetWindowPos(hwnd, HWND_TOP, 100, 100, 0, 0, SWP_MOVE);
        HookParameters.lVirtualDesktopPosX = 0;
        ASSERT_EQ(rebuild(), std::vector<ULONG>{1});
        HookParameters.swpOverviewClient.cx = c.ocx;
        EXPECT_EQ(request(WM_BUTTON1DBLCLK, MAKELONG(c.x, c.y), 0), std::vector<ULONG>{2});
        EXPECT_EQ(HookParameters.lVirtualDesktopPosX, c.px);
        EXPECT_EQ(HookParameters.lVirtualDesktopPosY, 0);
        EXPECT_EQ(rectOf(hwnd).xLeft, 100 - c.px);
        HookParameters.swpOverviewClient.cx = 301;
    }
}

TEST_F(DesktopTest, MoveTakesOnlyWindowsThatMove)
{
    Entry sticky(1500, "Clock", "Clock");
    sticky.md.WindowControl = WC_NOMOVE;
    // Set before the thread starts, because the first rebuild already looks for the entry that
    // matches each window's title.
    HookParameters.pMenuRoot = &sticky.md;
    HWND hwndPlain = foreign("Editor", 100, 100, 300, 200);
    HWND hwndHidden = foreign("Hidden", 200, 100, 300, 200, "XTerm", false);
    HWND hwndSticky = foreign("Clock", 900, 700, 100, 60);
    HWND hwndMenu = foreign("menu", 300, 300, 100, 100, "#4");
    HWND hwndList = foreign("Window List", 400, 300, 200, 300);
    HWND hwndDesk = foreign("Desktop", 0, 0, 1024, 768);
    startThread();

    EXPECT_EQ(request(WM_MOVEREQUEST, MAKELONG(1023, 300), MOVE_RIGHT), std::vector<ULONG>{2});
    EXPECT_EQ(rectOf(hwndPlain).xLeft, 100 - 1024);
    EXPECT_EQ(rectOf(hwndHidden).xLeft, 200 - 1024);
    EXPECT_EQ(rectOf(hwndSticky).xLeft, 900);             // stays on the screen ...
    EXPECT_EQ(entryOf(hwndSticky)->swpWindow.x, 900 - 1024); // ... but its table place shifts
    EXPECT_EQ(rectOf(hwndMenu).xLeft, 300);
    EXPECT_EQ(rectOf(hwndList).xLeft, 400);
    EXPECT_EQ(rectOf(hwndDesk).xLeft, 0);
    EXPECT_EQ(rectOf(hwndClient).xLeft, 0);

    // With DS_MOVEWPS the shell desktop moves along.
    HookParameters.ulStatusFlag |= DS_MOVEWPS;
    // The flag is set after start-up, so the table is rebuilt before the move. Going from 1024
    // back to 0 shifts by +1024: the editor returns from -924 to 100, while the shell desktop,
    // which stayed at 0 the first time, ends at 1024.
    ASSERT_EQ(rebuild(), std::vector<ULONG>{1});
    EXPECT_EQ(request(WM_MOVEREQUEST, MAKELONG(0, 300), MOVE_LEFT), std::vector<ULONG>{2});
    EXPECT_EQ(rectOf(hwndDesk).xLeft, 1024);
    EXPECT_EQ(rectOf(hwndPlain).xLeft, 100);
}

TEST_F(DesktopTest, AWindowGoneSinceTheTableWasMadeDoesNotStopTheMove)
{
    // Another program's window goes after the table was made: it would
    // refuse the batch, and so every move while windows come and go.
    HWND hwndStays = foreign("Editor", 100, 100, 300, 200);
    ULONG idGone = 0;
    foreign("Goes away", 500, 100, 300, 200, "XTerm", true, &idGone);
    startThread();
    // No rebuild follows the destruction, so the table still has an entry for this window when the
    // move is requested.
    os2test::destroyForeign(idGone);
    os2test::memoryDriver().deliverPending();

    EXPECT_EQ(request(WM_MOVEREQUEST, MAKELONG(1023, 300), MOVE_RIGHT), std::vector<ULONG>{2});
    EXPECT_EQ(HookParameters.lVirtualDesktopPosX, 1024);
    EXPECT_EQ(rectOf(hwndStays).xLeft, 100 - 1024);
    EXPECT_EQ(entryOf(hwndStays)->swpWindow.x, 100 - 1024);

    // The next rebuild drops the window that went away; moving goes on.
    ASSERT_EQ(rebuild(), std::vector<ULONG>{1});
    EXPECT_EQ(request(WM_MOVEREQUEST, MAKELONG(0, 300), MOVE_LEFT), std::vector<ULONG>{2});
    EXPECT_EQ(HookParameters.lVirtualDesktopPosX, 0);
    EXPECT_EQ(rectOf(hwndStays).xLeft, 100);
}

// The list is centred on the position sent with the message, then pushed inside the 1024 by 768
// screen. In the second case 10 - 300 = -290 becomes 0; in the third 1000 - 100 = 900 becomes 1024
// - 200 = 824, and 700 - 150 = 550 becomes 768 - 300 = 468.
TEST_F(DesktopTest, WindowListOpensAtThePointerInsideTheScreen)
{
    struct Case {
        const char *what;
        LONG cx, cy, ptrX, ptrY, x, y;
    } cases[] = {
        {"centred", 200, 300, 500, 400, 400, 250},
        {"wider than half the screen at the left edge", 600, 300, 10, 400, 0, 250},
        {"pushed in at the top right", 200, 300, 1000, 700, 824, 468},
    };
    ULONG id = 0;
    HWND hwndList = foreign("Window List", 0, 0, 200, 300, "XTerm", true, &id);
    foreign("Editor", 100, 100, 300, 200);    // on top, active
    startThread();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WinSetWindowPos(hwndList, HWND_BOTTOM, 0, 0, c.cx, c.cy, SWP_SIZE | SWP_MOVE | SWP_ZORDER);
        ASSERT_EQ(rebuild(), std::vector<ULONG>{1});
        // Posted directly and followed by sync(), because this message brings no WM_THREADREADY
        // that could be waited for.
        WinPostMsg(HookParameters.hwndThread, WM_WINDOWLIST, MPFROMLONG(MAKELONG(c.ptrX, c.ptrY)), MPVOID);
        sync();
        RECTL rc = rectOf(hwndList);
        EXPECT_EQ(rc.xLeft, c.x);
        EXPECT_EQ(rc.yBottom, c.y);
        EXPECT_EQ(os2test::activeForeign(), id);
    }
    EXPECT_EQ(countOf(WM_THREADREADY), readyCount);    // no handshake for the list
}

namespace {
MRESULT EXPENTRY PlainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
} // namespace

TEST_F(DesktopTest, ShellDesktopStretchesOverTheVirtualDesktopAndBack)
{
    ASSERT_TRUE(WinRegisterClass(hab, "#37", PlainProc, 0, 0));
    HWND hwndShell = WinCreateWindow(HWND_DESKTOP, "DesktopTestClient", "Desktop", WS_VISIBLE, 0, 0,
                                     1024, 768, NULLHANDLE, HWND_BOTTOM, 2, NULL, NULL);
    WinCreateWindow(hwndShell, "DesktopTestClient", "", WS_VISIBLE, 0, 0, 10, 10, hwndShell, HWND_TOP, 3, NULL, NULL);
    // The thread has to pick this child as the container, and not its sibling of another class.
    HWND hwndContainer = WinCreateWindow(hwndShell, "#37", "", WS_VISIBLE, 0, 0, 1024, 768, hwndShell,
                                         HWND_TOP, 4, NULL, NULL);
    setGeometry(3, 3, 100);
    HookParameters.lVirtualDesktopPosX = 1024;   // one screen right of the start
    HookParameters.ulStatusFlag |= DS_EXPANDWPS;
    startThread();
    LONG t = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);

    EXPECT_EQ(HookParameters.hwndWPSContainer, hwndContainer);
    EXPECT_EQ(HookParameters.hwndDesktop, WinQueryDesktopWindow(hab, NULLHANDLE));
    SWP swp{};
    WinQueryWindowPos(hwndShell, &swp);      // expanded at start
    // Expanded, the window covers all nine screens, with one pixel over on each side and the title
    // bar above the top. The view is at 1024 and the leftmost column at -1024, so x is -2048 - 1 =
    // -2049, and the width is 3072 + 2 = 3074.
    EXPECT_EQ(swp.x, -1024 - 1024 - 1);
    EXPECT_EQ(swp.y, -768 - 1);
    EXPECT_EQ(swp.cx, 3 * 1024 + 2);
    EXPECT_EQ(swp.cy, 3 * 768 + t + 2);

    // Sent, not posted, so the shrink is done when the call returns. The result does not depend on
    // the position: that is still 1024, yet x is -1.
    WinSendMsg(HookParameters.hwndThread, WM_EXPANDWPS, MPFROMLONG(0), MPVOID);
    WinQueryWindowPos(hwndShell, &swp);
    EXPECT_EQ(swp.x, -1);
    EXPECT_EQ(swp.y, -1);
    EXPECT_EQ(swp.cx, 1024 + 2);
    EXPECT_EQ(swp.cy, 768 + t + 2);
    stopThread();
    WinDestroyWindow(hwndShell);
}

TEST_F(DesktopTest, MovesBeepFromDebugLevelTwo)
{
    foreign("Editor", 100, 100, 300, 200);
    startThread();
    for (ULONG level : {1u, 2u}) {
        HookParameters.ulDebug = level;
        ULONG before = os2test::bellLog().count;
        // Level 1 moves right and level 2 moves back, so both requests have room to move and the
        // silence at level 1 does not come from a request that did nothing.
        EXPECT_EQ(request(WM_MOVEREQUEST, MAKELONG(1023, 300), level == 1 ? MOVE_RIGHT : MOVE_LEFT),
                  std::vector<ULONG>{2});
        auto log = os2test::bellLog();
        if (level == 1) {
            EXPECT_EQ(log.count, before) << "no beep below level 2";
        } else {
            EXPECT_EQ(log.count, before + 2) << "the request and the move it posts";
            EXPECT_EQ(log.lastFrequency, 1000u);
            EXPECT_EQ(log.lastDuration, 250u);
        }
    }
    HookParameters.ulDebug = 0;
}
