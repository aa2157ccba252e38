// Timers on the fake clock.
#include "wmtest.hpp"

using namespace wmtest;

namespace {

// Checks when timers fire, how missed periods merge, and what restarting, stopping and destroying
// do to them. Most tests move a fake clock by hand and then count with countTimers, so they depend
// on exact times; the last one waits on the real clock.
class Timers : public WmTest {};

int countTimers(HWND hwnd, ULONG id)
{
    int n = 0;
    QMSG q;
    // This removes the WM_TIMER messages of other windows and ids too, though it does not count
    // them.
    while (WinPeekMsg(hab(), &q, 0, WM_TIMER, WM_TIMER, PM_REMOVE))
        if (q.hwnd == hwnd && SHORT1FROMMP(q.mp1) == id)
            ++n;
    return n;
}

TEST_F(Timers, FireWhenDueAndCoalesce)
{
    HWND w = topWindow(0, 0, 10, 10, 0);
    ASSERT_EQ(WinStartTimer(hab(), w, 7, 100), 7u);
    os2test::advanceClock(99);
    EXPECT_EQ(countTimers(w, 7), 0);
    os2test::advanceClock(1);
    EXPECT_EQ(countTimers(w, 7), 1);
    // The clock goes from 100 to 450, past 200, 300 and 400. The rhythm is kept, so the next one
    // is due at 500 and not at 550.
    os2test::advanceClock(350);   // three periods missed: one message
    EXPECT_EQ(countTimers(w, 7), 1);
    os2test::advanceClock(50);    // next due at 500
    EXPECT_EQ(countTimers(w, 7), 1);
    EXPECT_TRUE(WinStopTimer(hab(), w, 7));
    os2test::advanceClock(1000);
    EXPECT_EQ(countTimers(w, 7), 0);
    EXPECT_FALSE(WinStopTimer(hab(), w, 7));
}

TEST_F(Timers, RestartReplacesAndWindowlessTimersGetTheirOwnId)
{
    HWND w = topWindow(0, 0, 10, 10, 0);
    WinStartTimer(hab(), w, 1, 100);
    os2test::advanceClock(80);
    WinStartTimer(hab(), w, 1, 100);   // starts over
    // The clock is at 160: the first start would have fired at 100, but the restart at 80 moved
    // that to 180.
    os2test::advanceClock(80);
    EXPECT_EQ(countTimers(w, 1), 0);
    os2test::advanceClock(20);
    EXPECT_EQ(countTimers(w, 1), 1);
    WinStopTimer(hab(), w, 1);

    // Without a window the id passed is not used; the returned one is needed to recognize and stop
    // the timer.
    ULONG id = WinStartTimer(hab(), 0, 0, 10);
    ASSERT_GT(id, (ULONG)TID_USERMAX);
    os2test::advanceClock(10);
    EXPECT_EQ(countTimers(0, id), 1);
    EXPECT_TRUE(WinStopTimer(hab(), 0, id));
}

TEST_F(Timers, DestroyedWindowsTimersStop)
{
    HWND w = topWindow(0, 0, 10, 10, 0);
    WinStartTimer(hab(), w, 3, 10);
    WinDestroyWindow(w);
    os2test::advanceClock(100);
    QMSG q;
    EXPECT_FALSE(WinPeekMsg(hab(), &q, 0, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(Timers, WaitingGetMsgWakesOnTheRealClock)
{
    // WinGetMsg blocks here, so nobody could advance a fake clock.
    os2test::useRealClock();
    HWND w = topWindow(0, 0, 10, 10, 0);
    WinStartTimer(hab(), w, 2, 20);
    QMSG q;
    ASSERT_TRUE(WinGetMsg(hab(), &q, w, WM_TIMER, WM_TIMER));
    EXPECT_EQ(q.msg, (ULONG)WM_TIMER);
    WinStopTimer(hab(), w, 2);
}

} // namespace
