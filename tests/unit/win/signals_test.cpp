// Termination signals and a lost display end the main loop.
#include "wmtest.hpp"
#include "os2test_driver.h"

#include <csignal>

using namespace wmtest;

namespace {

class Signals : public WmTest {};

bool nextIsQuit(MPARAM *pmp1 = nullptr)
{
    // The signal is handled by a thread of the window manager; wait for it.
    os2test::useRealClock();
    HWND w = WinCreateWindow(HWND_OBJECT, kClass, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
    WinStartTimer(hab(), w, 1, 2000);   // a bound on the wait
    QMSG q;
    bool quit = !WinGetMsg(hab(), &q, 0, 0, 0);
    if (pmp1)
        *pmp1 = q.mp1;
    WinStopTimer(hab(), w, 1);
    WinDestroyWindow(w);
    return quit;
}

TEST_F(Signals, SigtermPostsQuitToTheMainQueue)
{
    MPARAM mp1 = nullptr;
    raise(SIGTERM);
    EXPECT_TRUE(nextIsQuit(&mp1));
    EXPECT_EQ(LONGFROMMP(mp1), (LONG)QUIT_SESSIONEND) << "the session ends";
    raise(SIGINT);
    EXPECT_TRUE(nextIsQuit(&mp1));
    EXPECT_EQ(mp1, nullptr);
}

TEST_F(Signals, LostDisplayPostsQuit)
{
    os2test::memoryDriver().loseDisplay();
    os2test::memoryDriver().deliverPending();
    EXPECT_TRUE(nextIsQuit());
    os2test::memoryDriver().reset();
}

} // namespace
