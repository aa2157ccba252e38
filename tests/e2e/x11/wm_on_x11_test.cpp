// The window manager on the X11 driver: a window created through the API
// is an X window painted through the GPI, and a click on it comes back as
// a PM message. The driver is chosen as the program would choose it.
#include <gtest/gtest.h>

#include "os2.h"
#include "bsedos.h"
#include "../xframe.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

class X11WindowManager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("OS2_DRIVER", "x11", 1);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
    }
    static void TearDownTestSuite()
    {
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    void SetUp() override
    {
        ASSERT_NE(hmq, NULLHANDLE);
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr);
        root = DefaultRootWindow(dpy);
        H = DisplayHeight(dpy, DefaultScreen(dpy));
    }
    void TearDown() override
    {
        if (dpy)
            XCloseDisplay(dpy);
    }
    Window topOf(Window w) { return TopOfClient(dpy, w); }
    RECTL frameRect(Window w) { return FrameRectOf(dpy, w); }
    // The desktop child of another program with this title, or NULLHANDLE.
    HWND foreignTitled(const char *title)
    {
        HWND found = NULLHANDLE;
        HENUM he = WinBeginEnumWindows(HWND_DESKTOP);
        for (HWND h; !found && (h = WinGetNextWindow(he)) != NULLHANDLE;) {
            char text[64] = "";
            WinQueryWindowText(h, sizeof text, text);
            if (std::strcmp(text, title) == 0)
                found = h;
        }
        WinEndEnumWindows(he);
        return found;
    }
    static HAB hab;
    static HMQ hmq;
    Display *dpy = nullptr;
    Window root = 0;
    int H = 0;
};
HAB X11WindowManager::hab = NULLHANDLE;
HMQ X11WindowManager::hmq = NULLHANDLE;

TEST_F(X11WindowManager, WindowPaintsAndGetsClicks)
{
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
}

// A program started in the foreground with a position gets it on its
// first window, in PM coordinates of the frame, and the keyboard.
TEST_F(X11WindowManager, StartedProgramGetsItsPlacementAndTheFocus)
{
    STARTDATA sd{};
    sd.Length = sizeof sd;
    sd.Related = SSF_RELATED_INDEPENDENT;
    sd.FgBg = SSF_FGBG_FORE;
    char pgm[] = "C:\\usr\\bin\\xterm";
    char args[] = "-T e2e-placed -geometry 30x8+5+5";
    sd.PgmName = pgm;
    sd.PgmInputs = reinterpret_cast<PBYTE>(args);
    sd.SessionType = SSF_TYPE_PM;
    sd.PgmControl = SSF_CONTROL_SETPOS;
    sd.InitXPos = 300;
    sd.InitYPos = 200;
    sd.InitXSize = 400;
    sd.InitYSize = 300;
    ULONG sid = 0;
    PID pid = 0;
    ASSERT_EQ(DosStartSession(&sd, &sid, &pid), NO_ERROR);
    ASSERT_GT(pid, 0u);
    struct Reap {
        PID pid;
        ~Reap() { kill(pid_t(pid), SIGTERM); }
    } reap{pid};
    // A terminal sizes in whole character cells: a window manager rounds
    // the size down, keeping the upper left corner.
    auto near = [](const RECTL &r) {
        return r.xLeft == 300 && r.yTop == 500 && r.xRight <= 700 && r.xRight > 680 && r.yBottom >= 200 &&
               r.yBottom < 225;
    };
    HWND hwnd = NULLHANDLE;
    SWP swp{};
    pump(hab, 8000ms, [&] {
        hwnd = hwnd ? hwnd : foreignTitled("e2e-placed");
        return hwnd && WinQueryWindowPos(hwnd, &swp) && near(RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy});
    });
    ASSERT_NE(hwnd, NULLHANDLE) << "the terminal never appeared";
    PID owner = 0;
    WinQueryWindowProcess(hwnd, &owner, nullptr);
    EXPECT_EQ(owner, pid);
    EXPECT_TRUE(near(RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy}))
        << swp.x << "," << swp.y << " " << swp.cx << "x" << swp.cy;
    pump(hab, 300ms, [] { return false; });
    XSync(dpy, False);

    // The server's word: where the frame is, and who has the keyboard.
    Window client = 0;
    {
        Window r, p, *kids = nullptr;
        unsigned n = 0;
        XQueryTree(dpy, root, &r, &p, &kids, &n);
        for (unsigned i = 0; i < n && !client; ++i) {
            // The client is the root child itself, or a window inside a frame.
            std::function<Window(Window, int)> find = [&](Window w, int depth) -> Window {
                char *name = nullptr;
                if (XFetchName(dpy, w, &name) && name) {
                    bool hit = std::strcmp(name, "e2e-placed") == 0;
                    XFree(name);
                    if (hit)
                        return w;
                }
                Window r2, p2, *k2 = nullptr;
                unsigned n2 = 0;
                Window got = 0;
                if (depth < 3 && XQueryTree(dpy, w, &r2, &p2, &k2, &n2))
                    for (unsigned j = 0; j < n2 && !got; ++j)
                        got = find(k2[j], depth + 1);
                if (k2)
                    XFree(k2);
                return got;
            };
            client = find(kids[i], 0);
        }
        if (kids)
            XFree(kids);
    }
    ASSERT_NE(client, 0u);
    RECTL fr = frameRect(client);
    EXPECT_TRUE(near(fr)) << fr.xLeft << "," << fr.yBottom << "," << fr.xRight << "," << fr.yTop;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    EXPECT_EQ(focus, client) << "a program started in the foreground has the keyboard";
}

} // namespace
