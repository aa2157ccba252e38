// The window manager on the X11 driver: a window created through the API
// is an X window painted through the GPI, and a click on it comes back as
// a PM message. The driver is chosen as the program would choose it.
#include <gtest/gtest.h>

#include "os2.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::atomic<int> g_clicks{0};
std::atomic<int> g_paints{0};

MRESULT EXPENTRY paintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT: {
        RECTL rc;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
        WinFillRect(hps, &rc, CLR_RED);
        WinEndPaint(hps);
        ++g_paints;
        return 0;
    }
    case WM_BUTTON1DOWN:
        ++g_clicks;
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void pump(HAB hab, std::chrono::milliseconds d, const std::function<bool()> &done)
{
    auto end = std::chrono::steady_clock::now() + d;
    QMSG q;
    while (std::chrono::steady_clock::now() < end && !done()) {
        while (WinPeekMsg(hab, &q, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &q);
        std::this_thread::sleep_for(10ms);
    }
}

TEST(X11WindowManager, WindowPaintsAndGetsClicks)
{
    setenv("OS2_DRIVER", "x11", 1);
    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    int H = DisplayHeight(dpy, DefaultScreen(dpy));

    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
    ASSERT_TRUE(WinRegisterClass(hab, "E2EPaint", paintProc, 0, 0));
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, "E2EPaint", "", WS_VISIBLE, 50, 60, 120, 80, NULLHANDLE, HWND_TOP, 1,
                                nullptr, nullptr);
    ASSERT_NE(hwnd, NULLHANDLE);
    pump(hab, 3000ms, [] { return g_paints > 0; });
    pump(hab, 300ms, [] { return false; });
    EXPECT_GT(g_paints.load(), 0);

    // PM (50,60) size 120x80: X rows H-140 .. H-61.
    XImage *img = XGetImage(dpy, DefaultRootWindow(dpy), 110, H - 100, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(XGetPixel(img, 0, 0) & 0xFFFFFF, 0xFF0000u);
    XDestroyImage(img);

    std::system(("xdotool mousemove 110 " + std::to_string(H - 100) + " click 1").c_str());
    pump(hab, 3000ms, [] { return g_clicks > 0; });
    EXPECT_EQ(g_clicks.load(), 1);

    WinDestroyWindow(hwnd);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    XCloseDisplay(dpy);
}

} // namespace
