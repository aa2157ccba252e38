// A drag between two programs of the platform on a real X server: the
// project's dragpeer shows its window; a drag of the extractor's kind from
// our window (button 2 held, moved by xdotool) ends over it, and the peer
// reads the block named by the item id at the same address.
#include <gtest/gtest.h>

#include "os2.h"

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Carries values between the test and sourceProc: block must be set before the drag starts, while
// dropped and done are filled in when it ends.
struct Log {
    PVOID block = nullptr;
    HWND dropped = NULLHANDLE;
    bool done = false;
} g;

MRESULT EXPENTRY sourceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_BEGINDRAG) {
        PDRAGINFO p = DrgAllocDraginfo(1);
        DRAGITEM di{};
        di.hwndItem = hwnd;
        // The id is the block's address itself, so the test must have allocated the block before
        // the mouse moves.
        di.ulItemID = (ULONG)(uintptr_t)g.block;
        di.hstrType = DrgAddStrHandle("DRT_OBJECT");
        di.hstrRMF = DrgAddStrHandle("<DRM_WPS2ZEQ,DRF_WPS2ZEQ>");
        di.hstrContainerName = DrgAddStrHandle("WPS 2 Zeq");
        di.fsControl = DC_REMOVEABLEMEDIA;
        di.fsSupportedOps = DO_MOVEABLE;
        DrgSetDragitem(p, &di, sizeof di, 0);
        // DrgDrag has its own message loop and returns only when the drag is over, with the target
        // window or NULLHANDLE. Setting done afterwards releases the pump that dispatched this
        // message.
        g.dropped = DrgDrag(hwnd, p, NULL, 0, VK_ENDDRAG, NULL);
        g.done = true;
        // The string handles are found through the items, so they go before the structure that
        // holds them.
        DrgDeleteDraginfoStrHandles(p);
        DrgFreeDraginfo(p);
        return MRFROMLONG(TRUE);
    }
    if (msg == WM_PAINT) {
        RECTL rc;
        // Begin and end paint mark the area as drawn; without them WM_PAINT would keep coming.
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
        WinFillRect(hps, &rc, CLR_WHITE);
        WinEndPaint(hps);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Runs this thread's messages until done() holds or the time is up. The limit is looked at only
// between dispatches, so a drag inside one can outlast it. The caller must check the outcome
// itself.
void pump(HAB hab, std::chrono::milliseconds d, const std::function<bool()> &done)
{
    auto end = std::chrono::steady_clock::now() + d;
    QMSG q;
    while (std::chrono::steady_clock::now() < end && !done()) {
        while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
        std::this_thread::sleep_for(5ms);
    }
}

TEST(PlatformDragOnX11, DropOnAnotherPlatformProgramReadsTheBlockThere)
{
    // Set before WinInitialize, so that the platform finds it when it starts.
    setenv("OS2_DRIVER", "x11", 1);
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    int H = DisplayHeight(dpy, DefaultScreen(dpy));
    // This connection served only to learn the height, needed to turn PM's y into X's.
    XCloseDisplay(dpy);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "E2EPlatformSource", sourceProc, 0, 0);
    // 150 x 150 at 40,300 puts the centre at 115,375, where the button is pressed below.
    HWND src = WinCreateWindow(HWND_DESKTOP, "E2EPlatformSource", "", WS_VISIBLE, 40, 300, 150, 150, NULLHANDLE,
                               HWND_TOP, 1, NULL, NULL);
    ASSERT_NE(src, NULLHANDLE);

    FILE *peer = popen((std::string(ZEQ_HELPER_DIR) + "/dragpeer").c_str(), "r");
    ASSERT_NE(peer, nullptr);
    char line[256] = "";
    // Blocks until the peer has written its first line, so the search for its window starts after
    // that.
    ASSERT_TRUE(fgets(line, sizeof line, peer));
    EXPECT_STREQ(line, "ready\n");
    // The peer's window (PM 300,300, 200 x 150) becomes one of the other
    // programs' windows here.
    POINTL at = {400, 375};
    // The middle of the peer's window: 300 + 100 and 300 + 75. The pump ends when the window at
    // that point belongs to another process; peerPid may hold our own id after a timeout, hence
    // both checks.
    PID peerPid = 0;
    pump(hab, 5000ms, [&] {
        POINTL p = at;
        HWND h = WinWindowFromPoint(HWND_DESKTOP, &p, TRUE);
        return h && h != HWND_DESKTOP && WinQueryWindowProcess(h, &peerPid, NULL) && peerPid != (PID)getpid();
    });
    ASSERT_NE(peerPid, 0u);
    ASSERT_NE(peerPid, (PID)getpid());

    // An unnamed block is private unless it is made giveable or gettable, and the peer has to
    // reach it.
    ASSERT_EQ(DosAllocSharedMem(&g.block, NULL, 131072, PAG_READ | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE),
              (APIRET)NO_ERROR);
    strcpy((char *)g.block, "OBJECT TREE");
    // The button goes down in the source window and a move of 10,10 with it held makes this a drag
    // and not a click.
    std::string cmd = "xdotool mousemove 115 " + std::to_string(H - 1 - 375) +
                      " mousedown 3 mousemove_relative 10 10 sleep 0.5";
    // Five steps across 285 pixels: x becomes 172, 229, 286, 343 and 400, so the drag passes over
    // the space between instead of jumping to the target.
    for (int k = 1; k <= 5; ++k)
        cmd += " mousemove " + std::to_string(115 + (at.x - 115) * k / 5) + " " + std::to_string(H - 1 - at.y) +
               " sleep 0.1";
    cmd += " sleep 0.3 mouseup 3";   // X button 3 is PM button 2
    // xdotool runs beside this thread, which must stay free to dispatch the messages that the drag
    // consists of.
    std::thread mover([&] { std::system(cmd.c_str()); });
    pump(hab, 10s, [] { return g.done; });
    mover.join();

    std::string got;
    // Waits for the peer's report; if the peer ends without one, got stays empty and the
    // comparison fails.
    if (fgets(line, sizeof line, peer))
        got = line;
    pclose(peer);
    char want[80];
    // The address is padded to eight hex digits, so 0x1a0000 reads 001a0000.
    snprintf(want, sizeof want, "drop %08lx 0 OBJECT TREE | WPS 2 Zeq\n", (unsigned long)(uintptr_t)g.block);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(g.done);
    EXPECT_NE(g.dropped, NULLHANDLE);
    DosFreeMem(g.block);
    WinDestroyWindow(src);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
