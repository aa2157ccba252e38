// The messages between the main window and the working thread over one
// start-up and one close, in order, as the hooks see them.
#include "desktopfixture.hpp"
#include "msgtrace.hpp"

using namespace desktoptest;
using os2test::HOOK;

TEST_F(DesktopTest, StartUpAndCloseSequence)
{
    HookParameters.ulStatusFlag |= DS_EXPANDWPS;
    foreign("Editor", 100, 100, 300, 200);
    os2test::MsgTrace tr;
    tr.only({WM_PERIODIC, WM_EXPANDWPS, WM_BACKGROUNDBITMAP, WM_SETUPSIZEPOSITION, WM_SCANDRIVES,
             WM_THREADSTARTUPREADY, WM_DESKTOPMOVE, WM_THREADREADY, WM_PAINT, WM_QUIT});
    tr.hookInput(hab);
    tr.hookSend(hab);
    startThread();
    HWND hwndThread = HookParameters.hwndThread;
    WinSendMsg(HookParameters.hwndThread, WM_EXPANDWPS, MPFROMLONG(0), MPVOID);
    stopThread();

    // The two sides interleave by timing; each side's order is fixed.
    auto side = [&](HWND hwnd) {
        std::vector<std::pair<ULONG, ULONG>> v;
        for (const auto &e : tr.entries(HOOK, hwnd))
            v.push_back({e.msg, LONGFROMMP(e.mp1)});
        return v;
    };
    using Seq = std::vector<std::pair<ULONG, ULONG>>;
    EXPECT_EQ(side(hwndThread), (Seq{
                                    {WM_PERIODIC, 0},
                                    {WM_EXPANDWPS, 1},
                                    {WM_BACKGROUNDBITMAP, 0},
                                    {WM_SETUPSIZEPOSITION, 0},
                                    {WM_SCANDRIVES, 0},
                                    {WM_THREADSTARTUPREADY, 0},
                                    {WM_DESKTOPMOVE, 0},     // the closing step of the rebuild
                                    {WM_PAINT, 0},           // sent: the table changed
                                    {WM_THREADSTARTUPREADY, 0}, // the fixture's round trip
                                    {WM_EXPANDWPS, 0},       // the close: shrink, then quit
                                    {WM_QUIT, 0},
                                }))
        << os2test::MsgTrace::dump(tr.entries());
    EXPECT_EQ(side(hwndClient), (Seq{
                                    {WM_THREADSTARTUPREADY, 0},
                                    {WM_THREADREADY, 1},
                                    {WM_THREADSTARTUPREADY, 0},
                                }))
        << os2test::MsgTrace::dump(tr.entries());
}
