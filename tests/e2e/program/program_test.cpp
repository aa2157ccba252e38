// The whole program on a real X server. Zeq's start-up and main loop run
// on a thread of this test with the X11 driver (its program directory is
// this test's own, with a menu and a profile written beside it), so its
// shared record can be read. The clients are real programs (xterm, xlogo,
// and the xclock its menu starts); all input goes through xdotool; every
// check is against what the server has, read over a connection of our
// own. Run under scripts/xvfb-run-test, once bare and once under a window
// manager. One program run carries the steps in order; whatever fails,
// the suite's end closes the program and every client.
#include "../spawn.hpp"
#include "zeqmain.h"
#include "profile.h"
#include "menutree.h"
#include "setupdlg.h"
#include "os2test_dlg.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include "../xframe.hpp"
#include <cairo.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// ---- the program's message boxes ------------------------------------------------

std::mutex muBoxes;
std::vector<std::string> boxes;

ULONG APIENTRY Answer(PVOID, const OS2TESTBOX *pbox)
{
    std::lock_guard<std::mutex> g(muBoxes);
    boxes.push_back(std::to_string(pbox->idWindow) + "\t" + (pbox->pszText ? pbox->pszText : ""));
    if (pbox->pszText && std::strcmp(pbox->pszText, "Are you sure you want to close Zeq?") == 0)
        return MBID_YES;
    return pbox->idDefault ? pbox->idDefault : MBID_OK;
}

std::string AllBoxes()
{
    std::lock_guard<std::mutex> g(muBoxes);
    std::string s;
    for (const auto &b : boxes)
        s += "\n  " + b;
    return s;
}

// The dialogs open now, by id (the program's thread runs them).
std::mutex muDialogs;
std::map<ULONG, HWND> openDialogs;

VOID APIENTRY DialogUp(PVOID, HWND hwnd, ULONG id)
{
    std::lock_guard<std::mutex> g(muDialogs);
    openDialogs[id] = hwnd;
}

VOID APIENTRY DialogDown(PVOID, HWND, ULONG id, ULONG)
{
    std::lock_guard<std::mutex> g(muDialogs);
    openDialogs.erase(id);
}

HWND OpenDialog(ULONG id)
{
    std::lock_guard<std::mutex> g(muDialogs);
    auto it = openDialogs.find(id);
    return it == openDialogs.end() ? NULLHANDLE : it->second;
}

const OS2TESTRESPONDER responder{Answer, DialogUp, DialogDown, nullptr};

// ---- small helpers -----------------------------------------------------------------

bool WaitFor(const std::function<bool()> &pred, std::chrono::milliseconds limit = 8000ms)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return pred();
}

int Xdo(const std::string &args)
{
    return std::system(("xdotool " + args).c_str());
}

std::string Variant()
{
    const char *w = std::getenv("ZEQ_E2E_WM");
    return w && *w ? w : "bare";
}

bool UnderWm()
{
    return Variant() != "bare";
}

std::string ExePath()
{
    char sz[1024];
    ssize_t n = readlink("/proc/self/exe", sz, sizeof sz - 1);
    return std::string(sz, n > 0 ? size_t(n) : 0);
}

std::string Str(const RECTL &r)
{
    return "{" + std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + "," + std::to_string(r.xRight) + "," +
           std::to_string(r.yTop) + "}";
}

// A client the test started itself, ended and reaped at the end.
struct Child {
    pid_t pid = 0;
    bool reaped = false;

    bool Start(std::vector<std::string> argv)
    {
        pid = SpawnQuiet(std::move(argv));
        reaped = false;
        return pid > 0;
    }
    bool WaitExit(std::chrono::milliseconds limit)
    {
        if (pid <= 0 || reaped)
            return true;
        return WaitFor([&] { return reaped = waitpid(pid, nullptr, WNOHANG) == pid; }, limit);
    }
    void Stop()
    {
        if (pid <= 0 || reaped)
            return;
        kill(pid, SIGTERM);
        if (!WaitExit(3000ms)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            reaped = true;
        }
    }
};

// A small file of /proc; empty when the process is gone (a read of a
// vanished process fails, and the streams would throw).
std::string ReadProc(const std::string &path)
{
    std::string out;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    ::close(fd);
    return out;
}

// Ends every process whose command line names the tag: the programs the
// menu started are not our children (the platform reaps them).
void StopTagged(const std::string &tag)
{
    std::vector<pid_t> found;
    if (DIR *d = opendir("/proc")) {
        while (struct dirent *e = readdir(d)) {
            pid_t pid = std::atoi(e->d_name);
            if (pid <= 0 || pid == getpid())
                continue;
            std::string cmd = ReadProc(std::string("/proc/") + e->d_name + "/cmdline");
            if (cmd.find(tag) != std::string::npos)
                found.push_back(pid);
        }
        closedir(d);
    }
    for (pid_t pid : found)
        kill(pid, SIGTERM);
    for (pid_t pid : found) {
        std::string stat = "/proc/" + std::to_string(pid) + "/stat";
        auto gone = [&] {
            std::string s = ReadProc(stat);
            size_t p = s.rfind(')');
            return s.empty() || (p != std::string::npos && p + 2 < s.size() && s[p + 2] == 'Z');
        };
        if (!WaitFor(gone, 3000ms))
            kill(pid, SIGKILL);
    }
}

// ---- the server's view -----------------------------------------------------------

Display *dpy;
::Window root;
int W, H;

std::string TitleOf(::Window w)
{
    std::string t;
    char *name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        t = name;
        XFree(name);
    }
    return t;
}

// The window carrying this title, anywhere below the root (a window
// manager puts clients inside frames); 0 when there is none.
::Window FindTitled(const std::string &title)
{
    std::function<::Window(::Window, int)> look = [&](::Window w, int depth) -> ::Window {
        ::Window r, p, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &r, &p, &kids, &n))
            return 0;
        ::Window hit = 0;
        for (unsigned i = 0; i < n && !hit; ++i) {
            if (TitleOf(kids[i]) == title)
                hit = kids[i];
            else if (depth < 3)
                hit = look(kids[i], depth + 1);
        }
        if (kids)
            XFree(kids);
        return hit;
    };
    return look(root, 0);
}

// The child of the root holding w: the frame under a window manager.
::Window TopOf(::Window w)
{
    return TopOfClient(dpy, w);
}

bool Viewable(::Window w)
{
    XWindowAttributes wa;
    return XGetWindowAttributes(dpy, w, &wa) && wa.map_state == IsViewable;
}

bool Exists(::Window w)
{
    XWindowAttributes wa;
    return XGetWindowAttributes(dpy, w, &wa) != 0;
}

// The PM rectangle (origin lower left) of the frame holding w.
RECTL FrameRect(::Window w)
{
    XSync(dpy, False);
    XWindowAttributes wa;
    ::Window f = TopOf(w);
    if (!f || !XGetWindowAttributes(dpy, f, &wa))
        return RECTL{-99999, -99999, -99999, -99999};
    int fw = wa.width + 2 * wa.border_width, fh = wa.height + 2 * wa.border_width;
    return RECTL{wa.x, H - wa.y - fh, wa.x + fw, H - wa.y};
}

bool SameRect(const RECTL &a, const RECTL &b)
{
    return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

RECTL Shifted(const RECTL &r, LONG dx)
{
    return RECTL{r.xLeft + dx, r.yBottom, r.xRight + dx, r.yTop};
}

::Window FocusedWindow()
{
    ::Window f = 0;
    int revert;
    XGetInputFocus(dpy, &f, &revert);
    return f;
}

::Window ActiveWindow()
{
    Atom net = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False), type;
    int fmt;
    unsigned long n = 0, after;
    unsigned char *data = nullptr;
    ::Window w = 0;
    if (XGetWindowProperty(dpy, root, net, 0, 1, False, XA_WINDOW, &type, &fmt, &n, &after, &data) == Success &&
        data && n == 1)
        w = *reinterpret_cast<::Window *>(data);
    if (data)
        XFree(data);
    return w;
}

// Whether the focus is on w or inside it.
bool FocusInside(::Window w)
{
    for (::Window f = FocusedWindow(); f && f != root && f != PointerRoot;) {
        if (f == w)
            return true;
        ::Window r, parent, *kids = nullptr;
        unsigned n;
        if (!XQueryTree(dpy, f, &r, &parent, &kids, &n))
            return false;
        if (kids)
            XFree(kids);
        f = parent;
    }
    return false;
}

// Gives w the focus the way a user's click would: through the window
// manager where one runs.
void Activate(::Window w)
{
    if (UnderWm()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XRaiseWindow(dpy, w);
        XSetInputFocus(dpy, w, RevertToPointerRoot, CurrentTime);
    }
    XSync(dpy, False);
}

ULONG Pixel(const XImage *img, int x, int y)
{
    if (!img || x < 0 || y < 0 || x >= img->width || y >= img->height)
        return 0xFFFFFFFF;
    return XGetPixel(const_cast<XImage *>(img), x, y) & 0xFFFFFF;
}

XImage *GrabScreen()
{
    XSync(dpy, False);
    return XGetImage(dpy, root, 0, 0, unsigned(W), unsigned(H), AllPlanes, ZPixmap);
}

// A part of the screen (X coordinates) as a PNG among the artifacts.
std::string SavePng(const XImage *img, int x0, int y0, int w, int h, const std::string &name)
{
    if (!img || w <= 0 || h <= 0)
        return {};
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char *data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t *>(data + y * stride)[x] = Pixel(img, x0 + x, y0 + y) & 0xFFFFFF;
    cairo_surface_mark_dirty(s);
    mkdir(ZEQ_ARTIFACT_DIR, 0755);
    std::string path = std::string(ZEQ_ARTIFACT_DIR) + "/e2e_program_" + Variant() + "_" + name + ".png";
    cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    return st == CAIRO_STATUS_SUCCESS ? path : std::string();
}

// ---- the program -----------------------------------------------------------------

const std::string tag = "zqe2e" + std::to_string(getpid());
const std::string termTitle = "term-" + tag;
const std::string keysTitle = "keys-" + tag;
const std::string clockTitle = "clock-" + tag;
const std::string clock2Title = "clocktwo-" + tag;
// The clock's entry: where and how big its frame is to be (PM, virtual).
const LONG clockX = 500, clockY = 400, clockCx = 200, clockCy = 180;

std::string cfgPath, iniPath;
std::thread program;
std::atomic<bool> programEnded{false};
int programResult = -1;
HAB hab;
HMQ hmq;
Child term, logo, keys;
::Window termWin, logoWin, clockWin, keysWin;
RECTL termHome, logoHome, clockHome;   // frames while the desktop is at home
RECTL keysAway;                        // the second xterm's, one screen to the right

void WriteConfiguration()
{
    std::ofstream c(cfgPath, std::ios::binary);
    c << "Written for the end-to-end test\r\n"
         "PROFILE START\r\n"
         "MENUITEM\r\n"
         "PgmTitle: ~Clock\r\n"
         "WindowTitle: clock-zqe2e\r\n"
         "PgmName: xclock\r\n"
         "PgmInputs: -title " << clockTitle << "\r\n"
         "SessionType: PROG_PM\r\n"
         "PgmControl: SSF_CONTROL_SETPOS\r\n"
         "InitXPos: " << clockX << "\r\n"
         "InitYPos: " << clockY << "\r\n"
         "InitXSize: " << clockCx << "\r\n"
         "InitYSize: " << clockCy << "\r\n"
         "MENUITEM\r\n"
         "PgmTitle: ~Terminal\r\n"
         "WindowTitle: term-zqe2e\r\n"
         "PgmName: xterm\r\n"
         "PgmInputs: -T " << termTitle << "\r\n"
         "SessionType: PROG_PM\r\n"
         "KeyControl: KC_ALT\r\n"
         "KeyData: T\r\n"
         "MENUITEM\r\n"
         "PgmTitle: ~DOS Tool\r\n"
         "PgmName: /bin/sh\r\n"
         "SessionType: PROG_WINDOWEDVDM\r\n"
         "DOSSETTINGS BEGIN\r\n"
         "DOS_FILES=40\r\n"
         "DOS_DEVICE=C:\\A.SYS*C:\\B.SYS\r\n"
         "DOSSETTINGS END\r\n"
         "MENUITEM\r\n"
         "PgmTitle: ~Second clock\r\n"
         "WindowTitle: clocktwo-zqe2e\r\n"
         "PgmName: xclock\r\n"
         "PgmInputs: -title " << clock2Title << "\r\n"
         "SessionType: PROG_PM\r\n"
         "PgmControl: SSF_CONTROL_SETPOS\r\n"
         "InitXPos: " << clockX << "\r\n"
         "InitYPos: " << clockY - 300 << "\r\n"
         "InitXSize: " << clockCx << "\r\n"
         "InitYSize: " << clockCy << "\r\n"
         "MENUCONTROL\r\n"
         "PgmTitle: Config ~Menu\r\n"
         "MENUCONTROL\r\n"
         "PgmTitle: E~xit\tF3\r\n"
         "PROFILE END\r\n";
}

// The default desktop, but the pointer at an edge scrolls without a
// click, and no spooler.
bool WriteProfile()
{
    std::remove(iniPath.c_str());
    HINI hini = PrfOpenProfile(hab, iniPath.c_str());
    if (hini == NULLHANDLE)
        return false;
    ULONG ulStatus = DS_DEFAULT & ~(DS_CLICKTOMOVE | DS_SPOOLER);
    BOOL ok = PrfWriteProfileData(hini, PRF_APP_DESKTOP, "Desktop Status", &ulStatus, sizeof ulStatus);
    return PrfCloseProfile(hini) && ok;
}

// The table entry of the window with this title, or -1.
LONG TableIndex(const std::string &title)
{
    for (LONG i = 0; i <= HookParameters.lLastWindow && i < ZEQ_MAXWINDOWS; ++i)
        if (title == (const char *)HookParameters.wdWindow[i].ucWindowTitle)
            return i;
    return -1;
}

// The overview's client: its origin on the screen and the scales the
// working thread drew with.
struct Overview {
    POINTL org{0, 0};   // PM, the client's lower left on the screen
    LONG cx = 0, cy = 0;
    float sx = 0, sy = 0;
    LONG dx = 0, dy = 0;
};

Overview QueryOverview()
{
    Overview o;
    WinMapWindowPoints(HookParameters.hwndClient, HWND_DESKTOP, &o.org, 1);
    SWP swp{};
    WinQueryWindowPos(HookParameters.hwndClient, &swp);
    o.cx = swp.cx;
    o.cy = swp.cy;
    o.sx = HookParameters.fScaleX;
    o.sy = HookParameters.fScaleY;
    o.dx = HookParameters.lDisplayX;
    o.dy = HookParameters.lDisplayY;
    return o;
}

// Where the overview pictures a frame at this screen rectangle, in its
// client's coordinates.
RECTL Picture(const Overview &o, const RECTL &r)
{
    LONG x = LONG(r.xLeft * o.sx + o.dx), y = LONG(r.yBottom * o.sy + o.dy);
    return RECTL{x, y, x + LONG((r.xRight - r.xLeft) * o.sx), y + LONG((r.yTop - r.yBottom) * o.sy)};
}

// X coordinates of a point of the overview's client.
int XOf(const Overview &o, LONG x) { return int(o.org.x + x); }
int YOf(const Overview &o, LONG y) { return int(H - 1 - (o.org.y + y)); }

// The X position of a window of ours (PM rectangle of its surface).
RECTL PmRect(HWND hwnd)
{
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    POINTL p{0, 0};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return RECTL{p.x, p.y, p.x + swp.cx, p.y + swp.cy};
}

// The viewable window of class Zeq whose outside holds the X point; its
// rectangle in PM coordinates. Our popups are children of the root; our
// frames may sit inside a window manager's.
bool OurWindowAt(int x, int y, RECTL *prc)
{
    ::Window r, p, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, root, &r, &p, &kids, &n))
        return false;
    bool found = false;
    std::function<void(::Window, int)> look = [&](::Window w, int depth) {
        XClassHint ch{};
        bool ours = false;
        if (XGetClassHint(dpy, w, &ch)) {
            ours = ch.res_class && std::string(ch.res_class) == "Zeq";
            XFree(ch.res_name);
            XFree(ch.res_class);
        }
        if (ours && Viewable(w)) {
            XWindowAttributes wa;
            int rx = 0, ry = 0;
            ::Window child;
            if (XGetWindowAttributes(dpy, w, &wa) && XTranslateCoordinates(dpy, w, root, 0, 0, &rx, &ry, &child) &&
                rx <= x && x < rx + wa.width && ry <= y && y < ry + wa.height) {
                *prc = RECTL{rx, H - ry - wa.height, rx + wa.width, H - ry};
                found = true;
            }
        }
        if (depth < 2 && !found) {
            ::Window r2, p2, *k2 = nullptr;
            unsigned n2 = 0;
            if (XQueryTree(dpy, w, &r2, &p2, &k2, &n2)) {
                for (unsigned j = n2; j-- > 0 && !found;)
                    look(k2[j], depth + 1);
                if (k2)
                    XFree(k2);
            }
        }
    };
    for (unsigned i = n; i-- > 0 && !found;)   // top first
        look(kids[i], 0);
    if (kids)
        XFree(kids);
    return found;
}

// Clicks the middle of an item of a menu window of ours.
bool ClickMenuItem(HWND hwndMenu, USHORT id, int button = 1)
{
    RECTL rcl{};
    if (!hwndMenu || !WinSendMsg(hwndMenu, MM_QUERYITEMRECT, MPFROM2SHORT(id, TRUE), MPFROMP(&rcl)))
        return false;
    POINTL ptl{(rcl.xLeft + rcl.xRight) / 2, (rcl.yBottom + rcl.yTop) / 2};
    WinMapWindowPoints(hwndMenu, HWND_DESKTOP, &ptl, 1);
    return Xdo("mousemove " + std::to_string(ptl.x) + " " + std::to_string(H - 1 - ptl.y) + " click " +
               std::to_string(button)) == 0;
}

// Whether the working thread's table has the window with this title at
// this place (PM, relative to the screen shown).
bool InTableAt(const std::string &title, const RECTL &r)
{
    LONG i = TableIndex(title);
    if (i < 0)
        return false;
    const SWP &s = HookParameters.wdWindow[i].swpWindow;
    return s.x == r.xLeft && s.y == r.yBottom && s.cx == r.xRight - r.xLeft && s.cy == r.yTop - r.yBottom;
}

// What the table has for it, for failure messages.
std::string TableStr(const std::string &title)
{
    LONG i = TableIndex(title);
    if (i < 0)
        return "no entry";
    const SWP &s = HookParameters.wdWindow[i].swpWindow;
    return "entry " + std::to_string(i) + " {" + std::to_string(s.x) + "," + std::to_string(s.y) + " " +
           std::to_string(s.cx) + "x" + std::to_string(s.cy) + " fl " + std::to_string(s.fl) + "}";
}

// Waits for that, so that the overview has it.
bool TableAt(const std::string &title, const RECTL &r)
{
    return WaitFor([&] { return InTableAt(title, r); });
}

// ... at the place the server has its frame.
bool TableHas(const std::string &title, ::Window w)
{
    return WaitFor([&] { return InTableAt(title, FrameRect(w)); });
}

// A window manager keeps part of every window on the screen: a window
// wholly off it is iconified there, its place kept by the program.
bool Iconic(::Window w)
{
    Atom wmState = XInternAtom(dpy, "WM_STATE", False), type;
    int fmt;
    unsigned long n = 0, after;
    unsigned char *data = nullptr;
    bool iconic = false;
    if (XGetWindowProperty(dpy, w, wmState, 0, 2, False, wmState, &type, &fmt, &n, &after, &data) == Success &&
        data && n >= 1)
        iconic = reinterpret_cast<long *>(data)[0] == IconicState;
    if (data)
        XFree(data);
    return iconic;
}

// Off the screen on the server: there (bare), or out of sight (managed).
bool AwayAt(::Window w, const RECTL &r)
{
    return SameRect(FrameRect(w), r) || (UnderWm() && Iconic(w) && !Viewable(w));
}

class Program : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr) << "run under scripts/xvfb-run-test";
        root = DefaultRootWindow(dpy);
        W = DisplayWidth(dpy, DefaultScreen(dpy));
        H = DisplayHeight(dpy, DefaultScreen(dpy));

        // The program's files: its name cut at the first dot.
        std::string base = ExePath();
        ASSERT_FALSE(base.empty());
        size_t slash = base.rfind('/');
        size_t dot = base.find('.', slash == std::string::npos ? 0 : slash);
        if (dot != std::string::npos)
            base.resize(dot);
        cfgPath = base + ".cfg";
        iniPath = base + ".ini";

        // No queue of ours yet: the first queue of the process is the
        // desktop's, and the desktop's input must reach the program's.
        hab = WinInitialize(0);
        ASSERT_NE(hab, NULLHANDLE);
        WriteConfiguration();
        ASSERT_TRUE(WriteProfile());

        // Real clients, away from the overview in the lower left corner.
        ASSERT_TRUE(term.Start({"xterm", "-T", termTitle, "-geometry", "40x10+120+60"}));
        ASSERT_TRUE(logo.Start({"xlogo", "-geometry", "100x100+650+80"}));
        ASSERT_TRUE(WaitFor([] { return (termWin = FindTitled(termTitle)) && Viewable(termWin); }))
            << "no xterm";
        ASSERT_TRUE(WaitFor([] { return (logoWin = FindTitled("xlogo")) && Viewable(logoWin); })) << "no xlogo";

        Os2TestSetResponder(&responder);
        program = std::thread([] {
            programResult = ZeqMain();
            programEnded = true;
        });
        ASSERT_TRUE(WaitFor([] { return HookParameters.hwndThread != NULLHANDLE && HookParameters.hwndClient; }))
            << "the working thread never started; boxes: " << AllBoxes();
        hmq = WinCreateMsgQueue(hab, 50);
        ASSERT_NE(hmq, NULLHANDLE);
        ASSERT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndFrame) != FALSE; }))
            << "the overview was never shown; boxes: " << AllBoxes();
        ASSERT_NE(HookParameters.pMenuRoot, nullptr) << "the configuration was not read";
        ASSERT_TRUE(TableHas(termTitle, termWin));
        ASSERT_TRUE(TableHas("xlogo", logoWin));
        termHome = FrameRect(termWin);
        logoHome = FrameRect(logoWin);
    }

    static void TearDownTestSuite()
    {
        if (program.joinable()) {
            // A confirmed close; a program stuck in a step gets the quit
            // of both loops; one that still hangs ends the test process.
            WinPostMsg(HookParameters.hwndClient, WM_CLOSE, MPVOID, MPVOID);
            if (!WaitFor([] { return programEnded.load(); }, 20000ms)) {
                HookParameters.ulStatusFlag |= DS_QUIT;
                if (HookParameters.hwndThread)
                    WinPostMsg(HookParameters.hwndThread, WM_QUIT, MPVOID, MPVOID);
                WinPostMsg(HookParameters.hwndClient, WM_QUIT, MPVOID, MPVOID);
            }
            if (!WaitFor([] { return programEnded.load(); }, 10000ms)) {
                ADD_FAILURE() << "the program does not end; boxes: " << AllBoxes();
                term.Stop();
                logo.Stop();
                keys.Stop();
                StopTagged(tag);
                std::fflush(stdout);
                std::fflush(stderr);
                std::_Exit(1);
            }
            program.join();
            EXPECT_EQ(programResult, 0);
        }
        Os2TestSetResponder(nullptr);
        term.Stop();
        logo.Stop();
        keys.Stop();
        StopTagged(tag);
        if (hmq)
            WinDestroyMsgQueue(hmq);
        if (hab)
            WinTerminate(hab);
        std::remove(cfgPath.c_str());
        std::remove(iniPath.c_str());
        if (dpy)
            XCloseDisplay(dpy);
        dpy = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(program.joinable() && !programEnded) << "the program is not running";
    }

    // The desktop at home, as the steps expect it at their start.
    static bool AtHome() { return HookParameters.lVirtualDesktopPosX == 0 && HookParameters.lVirtualDesktopPosY == 0; }

    // Scrolls one screen to the right with the pointer at the right edge.
    static bool ScrollRight()
    {
        LONG before = HookParameters.lVirtualDesktopPosX;
        Xdo("mousemove " + std::to_string(W / 2) + " 400");
        Xdo("mousemove " + std::to_string(W - 1) + " 400");
        return WaitFor([&] { return HookParameters.lVirtualDesktopPosX == before + W; });
    }

    // A double click in the overview cell of screen (col, row).
    static void DoubleClickCell(ULONG col, ULONG row)
    {
        Overview o = QueryOverview();
        LONG cw = o.cx / LONG(HookParameters.ulHorizontalDesktops);
        LONG ch = o.cy / LONG(HookParameters.ulVerticalDesktops);
        LONG x = LONG(col) * cw + cw / 2, y = LONG(row) * ch + ch / 4;
        Xdo("mousemove " + std::to_string(XOf(o, x)) + " " + std::to_string(YOf(o, y)) +
            " click --repeat 2 --delay 80 1");
    }
};

// A root double click pops the menu up at the pointer; its first entry
// starts xclock, whose frame appears where the entry places it.
TEST_F(Program, DesktopDoubleClickStartsThePlacedClock)
{
    ASSERT_TRUE(AtHome());
    const int px = 760, py = 650;   // X coordinates: bare root
    RECTL rcOurs{};
    ASSERT_FALSE(OurWindowAt(px, py, &rcOurs)) << "the spot is not bare root";
    // Another program has the keyboard: the open menu takes the keys all
    // the same (Escape closes it).
    Activate(termWin);
    ASSERT_TRUE(WaitFor([] { return FocusInside(termWin); })) << "the xterm did not get the focus";
    const std::string dblClick = "mousemove " + std::to_string(px) + " " + std::to_string(py) + " click --repeat 2 --delay 80 1";
    ASSERT_EQ(Xdo(dblClick), 0);
    ASSERT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) != FALSE; }))
        << "no popup menu; boxes: " << AllBoxes();
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(Xdo("key Escape"), 0);
    EXPECT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) == FALSE; }))
        << "Escape went past the menu";
    // A click outside closes it and reaches no other program.
    ::Window probe = XCreateSimpleWindow(dpy, root, 40, 420, 150, 80, 0, 0, 0xFFFFFF);
    XSelectInput(dpy, probe, ButtonPressMask | StructureNotifyMask);
    XMapWindow(dpy, probe);
    XSync(dpy, False);
    ASSERT_TRUE(WaitFor([&] { return Viewable(probe); })) << "the probe window was not mapped";
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(Xdo(dblClick), 0);
    ASSERT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) != FALSE; }))
        << "no popup menu the second time";
    std::this_thread::sleep_for(200ms);
    int probeX = 0, probeY = 0;
    ::Window child;
    XTranslateCoordinates(dpy, probe, root, 75, 40, &probeX, &probeY, &child);
    ASSERT_EQ(Xdo("mousemove " + std::to_string(probeX) + " " + std::to_string(probeY) + " click 1"), 0);
    EXPECT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) == FALSE; }))
        << "a click outside left the menu open";
    std::this_thread::sleep_for(200ms);
    XEvent ev;
    XSync(dpy, False);
    EXPECT_FALSE(XCheckTypedWindowEvent(dpy, probe, ButtonPress, &ev)) << "the click went past the menu";
    XDestroyWindow(dpy, probe);
    XSync(dpy, False);
    ASSERT_EQ(Xdo(dblClick), 0);
    ASSERT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) != FALSE; }))
        << "no popup menu the third time";
    // On the server: a window of ours under the pointer, where PM has the menu.
    RECTL rcMenu = PmRect(HookParameters.hwndPopupMenu);
    EXPECT_TRUE(WaitFor([&] { return OurWindowAt(px, py, &rcOurs) && SameRect(rcOurs, rcMenu); }))
        << "menu at " << Str(rcMenu) << ", server has " << Str(rcOurs);
    EXPECT_LE(rcMenu.xLeft, px);
    EXPECT_GT(rcMenu.xRight, px);
    EXPECT_LE(rcMenu.yBottom, H - 1 - py);
    EXPECT_GT(rcMenu.yTop, H - 1 - py);
    // Painted: its items' texts on its background.
    std::this_thread::sleep_for(200ms);
    XImage *img = GrabScreen();
    ASSERT_NE(img, nullptr);
    EXPECT_FALSE(SavePng(img, 0, 0, W, H, "popup_menu").empty());
    std::set<ULONG> colours;
    for (LONG y = H - rcMenu.yTop; y < H - rcMenu.yBottom; ++y)
        for (LONG x = rcMenu.xLeft; x < rcMenu.xRight; ++x)
            colours.insert(Pixel(img, int(x), int(y)));
    XDestroyImage(img);
    EXPECT_GE(colours.size(), 2u) << "the menu is blank";

    // Every place the server gives the clock's window or frame on the
    // way: a window manager may place a new window its own way after
    // ours was carried out.
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    std::vector<std::pair<::Window, RECTL>> places;
    auto takePlaces = [&] {
        XEvent ev;
        while (XCheckTypedWindowEvent(dpy, root, ConfigureNotify, &ev)) {
            const XConfigureEvent &c = ev.xconfigure;
            int fw = c.width + 2 * c.border_width, fh = c.height + 2 * c.border_width;
            places.push_back({c.window, RECTL{c.x, H - c.y - fh, c.x + fw, H - c.y}});
        }
    };
    ASSERT_TRUE(ClickMenuItem(HookParameters.hwndPopupMenu, ID_FIRSTENTRY));
    ASSERT_TRUE(WaitFor([] { return (clockWin = FindTitled(clockTitle)) != 0; }, 10000ms))
        << "xclock did not start; boxes: " << AllBoxes();
    EXPECT_FALSE(WinIsWindowVisible(HookParameters.hwndPopupMenu));
    const RECTL want{clockX, clockY, clockX + clockCx, clockY + clockCy};
    RECTL got{};
    bool atWant = WaitFor([&] {
        takePlaces();
        return Viewable(clockWin) && SameRect(got = FrameRect(clockWin), want);
    });
    takePlaces();
    XSelectInput(dpy, root, NoEventMask);
    XSync(dpy, False);
    bool wasAtWant = false;
    std::string seen;
    for (const auto &[w, rc] : places)
        if (w == clockWin || w == TopOf(clockWin)) {
            wasAtWant |= SameRect(rc, want);
            seen += " " + Str(rc);
        }
    if (UnderWm() && !atWant) {
        // The manager's own place, after ours: the size it kept is ours.
        std::printf("the window manager placed the clock at %s after it was at %s (places:%s)\n", Str(got).c_str(),
                    Str(want).c_str(), seen.c_str());
        EXPECT_TRUE(wasAtWant) << "the clock was never at " << Str(want) << "; places:" << seen;
        EXPECT_EQ(got.xRight - got.xLeft, clockCx);
        EXPECT_EQ(got.yTop - got.yBottom, clockCy);
    } else {
        EXPECT_TRUE(atWant) << "the clock's frame is at " << Str(got) << ", not " << Str(want) << "; places:" << seen;
    }
    clockHome = FrameRect(clockWin);
    EXPECT_TRUE(TableHas(clockTitle, clockWin));
}

// The pointer at the right edge moves every real window left by a screen
// (our own overview stays); a double click on the home cell of the
// overview brings them back.
TEST_F(Program, EdgeScrollsAndTheOverviewJumpsBack)
{
    ASSERT_TRUE(AtHome());
    struct Tracked {
        const char *what;
        ::Window win;
        RECTL home;
        std::string title;
    };
    std::vector<Tracked> wins = {{"xterm", termWin, termHome, termTitle}, {"xlogo", logoWin, logoHome, "xlogo"}};
    if (clockWin)
        wins.push_back({"xclock", clockWin, clockHome, clockTitle});
    for (const Tracked &t : wins)
        ASSERT_TRUE(SameRect(FrameRect(t.win), t.home)) << t.what << " not at home: " << Str(FrameRect(t.win));
    RECTL overview = PmRect(HookParameters.hwndFrame);

    ASSERT_TRUE(ScrollRight()) << "no scroll: at " << HookParameters.lVirtualDesktopPosX;
    for (const Tracked &t : wins) {
        RECTL got{};
        EXPECT_TRUE(WaitFor([&] { return AwayAt(t.win, Shifted(t.home, -W)); }))
            << t.what << " at " << Str(got = FrameRect(t.win)) << ", not " << Str(Shifted(t.home, -W));
        EXPECT_TRUE(TableAt(t.title, Shifted(t.home, -W))) << t.what << " not moved in the table";
    }
    EXPECT_TRUE(SameRect(PmRect(HookParameters.hwndFrame), overview)) << "the overview moved";
    RECTL rcOurs{};
    EXPECT_TRUE(OurWindowAt(int(overview.xLeft) + 5, H - int(overview.yTop) + 5, &rcOurs) &&
                SameRect(rcOurs, overview))
        << "the overview is at " << Str(rcOurs) << " on the server, not " << Str(overview);
    // A whole screen: the pointer goes to the middle of what it crossed.
    int rx = -1, ry, wx, wy;
    unsigned mask;
    ::Window r, c;
    XQueryPointer(dpy, root, &r, &c, &rx, &ry, &wx, &wy, &mask);
    EXPECT_EQ(rx, W - 1 - W / 2);

    // The cells of the overview: home is the middle one of three.
    ASSERT_EQ(HookParameters.ulHorizontalDesktops, 3u);
    DoubleClickCell(1, 0);
    EXPECT_TRUE(WaitFor([] { return AtHome(); })) << "no jump: at " << HookParameters.lVirtualDesktopPosX;
    for (const Tracked &t : wins) {
        RECTL got{};
        EXPECT_TRUE(WaitFor([&] { return SameRect(got = FrameRect(t.win), t.home); }))
            << t.what << " at " << Str(got) << " after the jump, not " << Str(t.home);
    }
}

// With the desktop moved away from the xterm and another program focused,
// its hotkey moves the desktop back to it and activates it.
TEST_F(Program, HotkeyBringsTheTerminalBack)
{
    ASSERT_TRUE(AtHome());
    ASSERT_TRUE(ScrollRight());
    ASSERT_TRUE(WaitFor([] { return AwayAt(termWin, Shifted(termHome, -W)); }))
        << "xterm not away: at " << Str(FrameRect(termWin)) << " iconic " << Iconic(termWin) << " viewable "
        << Viewable(termWin) << ", table " << TableStr(termTitle);
    // A focused window that records every key it receives, on the screen
    // now shown.
    const std::string typed = "/tmp/zeq-e2e-keys-" + tag;
    std::remove(typed.c_str());
    ASSERT_TRUE(keys.Start({"xterm", "-T", keysTitle, "-geometry", "30x6+300+420", "-e", "sh", "-c",
                            "stty raw -echo; exec cat > " + typed}));
    ASSERT_TRUE(WaitFor([] { return (keysWin = FindTitled(keysTitle)) && Viewable(keysWin); })) << "no second xterm";
    ASSERT_TRUE(TableHas(keysTitle, keysWin));
    keysAway = FrameRect(keysWin);
    Activate(keysWin);
    ASSERT_TRUE(WaitFor([] { return FocusInside(keysWin); })) << "the second xterm has no focus";
    auto recorded = [&] {
        std::string got;
        if (FILE *f = std::fopen(typed.c_str(), "rb")) {
            char buf[256];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                got.append(buf, n);
            std::fclose(f);
        }
        return got;
    };
    ASSERT_EQ(Xdo("key q"), 0);
    ASSERT_TRUE(WaitFor([&] { return recorded() == "q"; })) << "the recorder got \"" << recorded() << "\"";

    ASSERT_EQ(Xdo("key alt+t"), 0);
    EXPECT_TRUE(WaitFor([] { return AtHome(); })) << "the desktop did not move: at "
                                                  << HookParameters.lVirtualDesktopPosX;
    RECTL got{};
    EXPECT_TRUE(WaitFor([&] { return SameRect(got = FrameRect(termWin), termHome); }))
        << "xterm at " << Str(got) << ", not " << Str(termHome);
    EXPECT_TRUE(WaitFor([] { return FocusInside(termWin); })) << "focus on " << FocusedWindow() << ", not " << termWin;
    if (UnderWm()) {
        EXPECT_TRUE(WaitFor([] { return ActiveWindow() == termWin; })) << "active: " << ActiveWindow();
    }
    // The other xterm went along with its screen, and never saw the hotkey.
    EXPECT_TRUE(WaitFor([] { return AwayAt(keysWin, Shifted(keysAway, W)); })) << Str(FrameRect(keysWin));
    EXPECT_TRUE(TableAt(keysTitle, Shifted(keysAway, W)));
    EXPECT_EQ(recorded(), "q") << "the focused program received the hotkey";
    std::remove(typed.c_str());
}

// Another program (or the window manager) restacking a window: the table
// follows at once, so the overview draws the overlaps as they are.
TEST_F(Program, TableFollowsARaiseByAnotherProgram)
{
    ASSERT_TRUE(AtHome());
    for (::Window w : {termWin, logoWin, termWin}) {
        ::Window other = w == termWin ? logoWin : termWin;
        const std::string title = w == termWin ? termTitle : "xlogo";
        const std::string otherTitle = w == termWin ? "xlogo" : termTitle;
        ASSERT_EQ(Xdo("windowraise " + std::to_string(w)), 0);
        EXPECT_TRUE(WaitFor([&] {
            LONG a = TableIndex(title), b = TableIndex(otherTitle);
            return a >= 0 && b >= 0 && a < b;
        })) << title << " raised over " << otherTitle << " (" << other << "), table: " << TableIndex(title)
            << " and " << TableIndex(otherTitle);
    }
}

// Sliding focus into other programs' windows: the focus moves to the
// window under the pointer; with "Preserve Z Order" it is not raised.
TEST_F(Program, SlidingFocusMovesIntoOtherProgramsWindows)
{
    ASSERT_TRUE(AtHome());
    ASSERT_EQ(Xdo("windowraise " + std::to_string(termWin)), 0);
    ASSERT_TRUE(WaitFor([] { return TableIndex(termTitle) < TableIndex("xlogo"); }));
    ULONG ulSaved = HookParameters.ulStatusFlag;
    for (bool fPreserve : {true, false}) {
        SCOPED_TRACE(fPreserve ? "preserve z order" : "raise");
        HookParameters.ulStatusFlag |= DS_SLIDINGFOCUS;
        if (fPreserve)
            HookParameters.ulStatusFlag |= DS_PRESERVEZORDER;
        else
            HookParameters.ulStatusFlag &= ~DS_PRESERVEZORDER;
        ASSERT_EQ(Xdo("mousemove 200 100"), 0);
        EXPECT_TRUE(WaitFor([] { return FocusInside(termWin); })) << "focus on " << FocusedWindow();
        ASSERT_EQ(Xdo("mousemove 400 300"), 0);
        ASSERT_EQ(Xdo("mousemove 700 130"), 0);
        EXPECT_TRUE(WaitFor([] { return FocusInside(logoWin); })) << "focus on " << FocusedWindow();
        if (fPreserve) {
            std::this_thread::sleep_for(500ms);
            EXPECT_LT(TableIndex(termTitle), TableIndex("xlogo")) << "the xlogo was raised";
        } else {
            EXPECT_TRUE(WaitFor([] { return TableIndex("xlogo") < TableIndex(termTitle); })) << "not raised";
        }
        ASSERT_EQ(Xdo("mousemove 400 300"), 0);
    }
    HookParameters.ulStatusFlag = ulSaved;
}

// A program started while another screen is shown keeps the size its
// entry gives: it is placed on its own screen (off this one) and has its
// size there when the desktop comes back.
TEST_F(Program, ProgramStartedFromAnotherScreenKeepsItsSize)
{
    ASSERT_TRUE(AtHome());
    PMENUDATA pmd = HookParameters.pMenuRoot;
    while (pmd && std::strcmp((const char *)pmd->PgmTitle, "~Second clock") != 0)
        pmd = pmd->Next;
    ASSERT_NE(pmd, nullptr) << "no second clock in the menu";
    ASSERT_TRUE(ScrollRight());
    WinPostMsg(HookParameters.hwndClient, WM_COMMAND, MPFROM2SHORT((USHORT)pmd->id, CMDSRC_MENU), MPVOID);
    ::Window w = 0;
    ASSERT_TRUE(WaitFor([&] { return (w = FindTitled(clock2Title)) != 0; }, 10000ms))
        << "xclock did not start; boxes: " << AllBoxes();
    const RECTL want{clockX, clockY - 300, clockX + clockCx, clockY - 300 + clockCy};
    EXPECT_TRUE(WaitFor([&] { return AwayAt(w, Shifted(want, -W)); })) << "placed at " << Str(FrameRect(w));
    EXPECT_TRUE(TableAt(clock2Title, Shifted(want, -W)));
    DoubleClickCell(HookParameters.ulHorizontalDesktops / 2, 0);
    ASSERT_TRUE(WaitFor([] { return AtHome(); }))
        << "not back home: at " << HookParameters.lVirtualDesktopPosX << ", active "
        << (WinQueryActiveWindow(HWND_DESKTOP) == HookParameters.hwndFrame ? "the overview" : "another window");
    RECTL got{};
    EXPECT_TRUE(WaitFor([&] { return Viewable(w) && SameRect(got = FrameRect(w), want); }))
        << "the clock's frame is at " << Str(got) << ", not " << Str(want);
    XKillClient(dpy, w);
    XSync(dpy, False);
}

// A middle click on the desktop brings the system's Window List to the
// pointer, on top and with the focus; Enter on a line switches to that
// program and hides the list. The table follows the list's move at once.
TEST_F(Program, MiddleClickOnTheDesktopOpensTheWindowList)
{
    ASSERT_TRUE(AtHome());
    // The working thread refills the table now and then, the index
    // unset meanwhile: it is read between two refills.
    HWND hwndList = NULLHANDLE;
    ASSERT_TRUE(WaitFor([&] {
        LONG i = HookParameters.lWindowListIndex;
        hwndList = i >= 0 ? HookParameters.wdWindow[i].swpWindow.hwnd : NULLHANDLE;
        return i >= 0 && HookParameters.lWindowListIndex == i;
    })) << "the table has no Window List";
    ASSERT_NE(hwndList, NULLHANDLE);
    ASSERT_FALSE(WinIsWindowVisible(hwndList));
    const LONG px = 880, py = 560;   // X coordinates of an empty part of the desktop
    ASSERT_EQ(Xdo("mousemove " + std::to_string(px) + " " + std::to_string(py) + " click 2"), 0);
    ASSERT_TRUE(WaitFor([&] { return WinIsWindowVisible(hwndList) != FALSE; })) << "no window list";
    RECTL rc = PmRect(hwndList);
    LONG cx = rc.xRight - rc.xLeft, cy = rc.yTop - rc.yBottom;
    // Centred on the pointer, pushed inside the screen.
    LONG x = std::min<LONG>(std::max<LONG>(px - cx / 2, 0), W - cx);
    LONG y = std::min<LONG>(std::max<LONG>((H - 1 - py) - cy / 2, 0), H - cy);
    EXPECT_EQ(rc.xLeft, x);
    EXPECT_EQ(rc.yBottom, y);
    EXPECT_TRUE(TableAt("Window List", rc)) << "the table keeps the list's old place";
    ::Window xList = FindTitled("Window List");
    ASSERT_NE(xList, 0u);
    // Openbox opens its own client list on a middle click on the root and
    // holds the keyboard while it is open: that one is closed first.
    std::this_thread::sleep_for(300ms);
    if (XGrabKeyboard(dpy, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == AlreadyGrabbed)
        Xdo("key Escape");
    else
        XUngrabKeyboard(dpy, CurrentTime);
    XSync(dpy, False);
    EXPECT_TRUE(WaitFor([&] { return FocusInside(xList); })) << "the list has no focus";

    // Its lines: the programs of the switch list, the xterm among them.
    HWND hwndBox = WinWindowFromID(WinWindowFromID(hwndList, FID_CLIENT), 1);
    LONG n = LONGFROMMR(WinSendMsg(hwndBox, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), at = -1;
    for (LONG i = 0; i < n; i++) {
        char sz[100] = "";
        WinSendMsg(hwndBox, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof sz), MPFROMP(sz));
        if (termTitle == sz)
            at = i;
    }
    ASSERT_GE(at, 0) << n << " lines, no xterm";
    WinSendMsg(hwndBox, LM_SELECTITEM, MPFROMSHORT(at), MPFROMSHORT(TRUE));
    ASSERT_EQ(Xdo("key Return"), 0);
    EXPECT_TRUE(WaitFor([&] { return !WinIsWindowVisible(hwndList); })) << "the list stays";
    EXPECT_TRUE(WaitFor([] { return FocusInside(termWin); })) << "focus on " << FocusedWindow();
}

// A click in the overview (button 1 or a window action of button 2) does
// not take the focus from the program the user works in, bare or under a
// window manager.
TEST_F(Program, ClickInTheOverviewLeavesTheFocus)
{
    ASSERT_TRUE(AtHome());
    Activate(termWin);
    ASSERT_TRUE(WaitFor([] { return FocusInside(termWin); })) << "the xterm has no focus";
    Overview o = QueryOverview();
    // An empty corner of the grid, away from every picture.
    LONG x = o.cx - 4, y = o.cy - 4;
    ASSERT_EQ(Xdo("mousemove " + std::to_string(XOf(o, x)) + " " + std::to_string(YOf(o, y)) + " click 1"), 0);
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(FocusInside(termWin)) << "focus on " << FocusedWindow() << ", not " << termWin;
    EXPECT_NE(WinQueryActiveWindow(HWND_DESKTOP), HookParameters.hwndFrame) << "the overview became active";
    ASSERT_EQ(Xdo("click 3"), 0);
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(FocusInside(termWin)) << "focus on " << FocusedWindow() << " after button 2";
}

// A minimized window is an icon in the table and the overview, bare and
// under a window manager: an icon-sized place where it was, and a click of
// button 2 beside the icon hits nothing; restored, it is whole again.
TEST_F(Program, MinimizedWindowIsAnIconInTheOverview)
{
    ASSERT_TRUE(AtHome());
    ASSERT_TRUE(TableHas("xlogo", logoWin));
    const RECTL whole = FrameRect(logoWin);
    HWND bar = HookParameters.hwndSmarticonBar;
    Overview o = QueryOverview();
    auto clickAt = [&](const RECTL &r, double fx, double fy) {
        RECTL pic = Picture(o, r);
        LONG x = pic.xLeft + LONG((pic.xRight - pic.xLeft) * fx), y = pic.yBottom + LONG((pic.yTop - pic.yBottom) * fy);
        return Xdo("mousemove " + std::to_string(XOf(o, x)) + " " + std::to_string(YOf(o, y)) + " click 3") == 0;
    };
    auto entry = [] { LONG i = TableIndex("xlogo"); return i < 0 ? SWP{} : HookParameters.wdWindow[i].swpWindow; };
    auto chosen = [&](USHORT id) {
        return WaitFor([&] {
            return (SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_FRAMED))) &
                    MIA_FRAMED) != 0;
        });
    };
    ASSERT_TRUE(ClickMenuItem(bar, ID_ICONMINIMIZE));
    ASSERT_TRUE(chosen(ID_ICONMINIMIZE));
    ASSERT_TRUE(clickAt(whole, 0.5, 0.5));
    EXPECT_TRUE(WaitFor([&] {
        SWP e = entry();
        return (e.fl & SWP_MINIMIZE) && e.cx == 40 && e.cy == 40 && e.x == whole.xLeft && e.y == whole.yBottom;
    })) << "table: " << entry().x << "," << entry().y << " " << entry().cx << "x" << entry().cy;
    EXPECT_TRUE(WaitFor([] { return !Viewable(logoWin); })) << "the xlogo is still on the screen";

    ASSERT_TRUE(ClickMenuItem(bar, ID_ICONRESTORE));
    ASSERT_TRUE(chosen(ID_ICONRESTORE));
    // Its old place's upper right, beside the icon: nothing there.
    ASSERT_TRUE(clickAt(whole, 0.9, 0.9));
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(Viewable(logoWin)) << "a click beside the icon restored it";
    SWP e = entry();
    ASSERT_TRUE(clickAt(RECTL{e.x, e.y, e.x + e.cx, e.y + e.cy}, 0.5, 0.5));
    EXPECT_TRUE(WaitFor([] { return Viewable(logoWin); })) << "the icon was not hit";
    EXPECT_TRUE(WaitFor([&] { return SameRect(FrameRect(logoWin), whole); })) << Str(FrameRect(logoWin));
    EXPECT_TRUE(TableHas("xlogo", logoWin));
    ASSERT_TRUE(ClickMenuItem(bar, ID_ICONMOVE));
    EXPECT_TRUE(chosen(ID_ICONMOVE));
}

// The overview pictures every real window where the server has it, on
// the plain background; pictures of the desktop and the overview are kept.
TEST_F(Program, OverviewShowsTheRealWindows)
{
    ASSERT_TRUE(AtHome());
    struct Shown {
        const char *what;
        std::string title;
        RECTL at;   // where it is, on the screen shown or off it
    };
    std::vector<Shown> wins = {{"xterm", termTitle, termHome}, {"xlogo", "xlogo", logoHome}};
    if (clockWin)
        wins.push_back({"xclock", clockTitle, clockHome});
    if (keysWin)
        wins.push_back({"second xterm", keysTitle, Shifted(keysAway, W)});
    for (const Shown &s : wins)
        ASSERT_TRUE(TableAt(s.title, s.at)) << s.what << " not in the table at " << Str(s.at) << ": " << TableStr(s.title);
    ASSERT_TRUE(SameRect(FrameRect(termWin), termHome));
    std::this_thread::sleep_for(500ms);   // the thread's repaint after the last change

    Overview o = QueryOverview();
    ASSERT_GT(o.sx, 0.0f);
    ASSERT_GT(o.sy, 0.0f);
    RECTL frame = PmRect(HookParameters.hwndFrame);
    XImage *img = GrabScreen();
    ASSERT_NE(img, nullptr);
    EXPECT_FALSE(SavePng(img, 0, 0, W, H, "desktop").empty());
    EXPECT_FALSE(SavePng(img, frame.xLeft, H - frame.yTop, frame.xRight - frame.xLeft, frame.yTop - frame.yBottom,
                         "overview")
                     .empty());

    // The background: white in the cell of the screen shown, the dialog
    // colour in the others.
    LONG cw = o.cx / LONG(HookParameters.ulHorizontalDesktops);
    const ULONG plain = ULONG(WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0)) & 0xFFFFFF;
    auto background = [&](LONG x) { return x > o.dx && x < o.dx + cw - 1 ? 0xFFFFFFu : plain; };
    EXPECT_EQ(Pixel(img, XOf(o, cw / 2), YOf(o, o.cy / 2)), plain) << "the empty left cell";
    for (const Shown &s : wins) {
        RECTL pic = Picture(o, s.at);
        ASSERT_GT(pic.xRight - pic.xLeft, 6) << s.what;
        ASSERT_GT(pic.yTop - pic.yBottom, 6) << s.what;
        // Inside near both edges and in the middle; just outside both edges.
        LONG y = pic.yBottom + (pic.yTop - pic.yBottom) / 4;
        for (LONG x : {pic.xLeft + 2, (pic.xLeft + pic.xRight) / 2, pic.xRight - 2})
            EXPECT_NE(Pixel(img, XOf(o, x), YOf(o, y)), background(x))
                << s.what << " not pictured at " << x << " of " << Str(pic);
        for (LONG x : {pic.xLeft - 3, pic.xRight + 3})
            EXPECT_EQ(Pixel(img, XOf(o, x), YOf(o, y)), background(x))
                << s.what << " pictured beyond " << Str(pic) << " at " << x;
    }
    XDestroyImage(img);
}

// In the smarticon bar's hide mode a button-2 click on the clock's
// picture unmaps it; in the close mode one on the xlogo's asks it to
// close, and it ends.
TEST_F(Program, OverviewHidesAndCloses)
{
    ASSERT_TRUE(AtHome());
    ASSERT_NE(clockWin, 0u) << "no clock from the first step";
    ASSERT_TRUE(TableHas(clockTitle, clockWin));
    ASSERT_TRUE(TableHas("xlogo", logoWin));
    HWND bar = HookParameters.hwndSmarticonBar;
    ASSERT_NE(bar, NULLHANDLE);
    Overview o = QueryOverview();
    auto clickPicture = [&](::Window w) {
        RECTL pic = Picture(o, FrameRect(w));
        LONG x = (pic.xLeft + pic.xRight) / 2, y = pic.yBottom + (pic.yTop - pic.yBottom) / 4;
        return Xdo("mousemove " + std::to_string(XOf(o, x)) + " " + std::to_string(YOf(o, y)) + " click 3") == 0;
    };

    // The chosen mode is the framed item of the bar.
    auto chosen = [&](USHORT id) {
        return WaitFor([&] {
            return (SHORT1FROMMR(WinSendMsg(bar, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_FRAMED))) &
                    MIA_FRAMED) != 0;
        });
    };

    ASSERT_TRUE(ClickMenuItem(bar, ID_ICONHIDE));
    ASSERT_TRUE(chosen(ID_ICONHIDE)) << "hide mode not chosen";
    ASSERT_TRUE(clickPicture(clockWin));
    EXPECT_TRUE(WaitFor([] { return !Viewable(clockWin); })) << "the clock is still mapped";
    EXPECT_TRUE(Viewable(logoWin)) << "the xlogo went too";

    ASSERT_TRUE(ClickMenuItem(bar, ID_ICONCLOSE));
    ASSERT_TRUE(chosen(ID_ICONCLOSE)) << "close mode not chosen";
    ASSERT_TRUE(clickPicture(logoWin));
    EXPECT_TRUE(logo.WaitExit(5000ms)) << "the xlogo did not end";
    EXPECT_TRUE(WaitFor([] { return !Exists(logoWin); })) << "its window is still there";
    EXPECT_TRUE(Viewable(termWin));
    EXPECT_TRUE(WaitFor([] { return TableIndex("xlogo") < 0; })) << "the table still has it";
}

// A DOS entry with settings runs its runner, here a wrapper script, with
// the program's environment: its window comes up on the display, and its
// title shows the settings as the wrapper got them (the value with "*"
// in two lines) and that PATH and HOME came along.
TEST_F(Program, DosSessionRunnerOpensItsWindow)
{
    const std::string script = "/tmp/" + tag + "-dosrunner.sh", pidFile = "/tmp/" + tag + "-dosrunner.pid";
    {
        std::ofstream f(script);
        f << "echo $$ > " << pidFile << "\n"
          << "lines=$(printf '%s\\n' \"$DOSSETTING_DOS_DEVICE\" | wc -l)\n"
          << "exec xmessage -geometry +600+300 -title \"dos-" << tag
          << "-$DOSSETTING_DOS_FILES-$lines-${HOME:+home}\" \"$DOSSETTING_DOS_DEVICE\"\n";
    }
    setenv("OS2_RUNNER_DOS", ("/bin/sh " + script).c_str(), 1);
    const int px = 760, py = 650;
    ASSERT_EQ(Xdo("mousemove " + std::to_string(px) + " " + std::to_string(py) + " click --repeat 2 --delay 80 1"), 0);
    ASSERT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) != FALSE; }))
        << "no popup menu; boxes: " << AllBoxes();
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(ClickMenuItem(HookParameters.hwndPopupMenu, ID_FIRSTENTRY + 2));
    const std::string title = "dos-" + tag + "-40-2-home";
    ::Window dosWin = 0;
    EXPECT_TRUE(WaitFor([&] { return (dosWin = FindTitled(title)) && Viewable(dosWin); }, 10000ms))
        << "no window titled " << title << "; boxes: " << AllBoxes();
    if (dosWin) {
        XImage *img = GrabScreen();
        if (img) {
            EXPECT_FALSE(SavePng(img, 0, 0, W, H, "dos_session").empty());
            XDestroyImage(img);
        }
    }
    unsetenv("OS2_RUNNER_DOS");
    std::ifstream pf(pidFile);
    pid_t pid = 0;
    if (pf >> pid && pid > 0)
        kill(pid, SIGTERM);
    if (dosWin) {
        EXPECT_TRUE(WaitFor([&] { return !Exists(dosWin); })) << "the runner's window stays";
    }
    std::remove(script.c_str());
    std::remove(pidFile.c_str());
}

namespace {

// What the user types into the program notebook, for the entry the setup
// dialog adds: a logo titled with the test's tag.
ULONG LogoNotebook(HWND, PSESSIONDATA pSD)
{
    CopyText((PCHAR)pSD->PgmTitle, "~Logo", sizeof(pSD->PgmTitle));
    CopyText((PCHAR)pSD->WindowTitle, ("logo-" + tag).c_str(), sizeof(pSD->WindowTitle));
    CopyText((PCHAR)pSD->PgmName, "xlogo", sizeof(pSD->PgmName));
    CopyText((PCHAR)pSD->PgmInputs, ("-title logo-" + tag + " -geometry 90x90+300+200").c_str(),
             sizeof(pSD->PgmInputs));
    pSD->SessionType = PROG_PM;
    return DID_OK;
}

// Clicks the middle of a control of a dialog of ours.
bool ClickControl(HWND dlg, ULONG id)
{
    RECTL r = PmRect(WinWindowFromID(dlg, id));
    return Xdo("mousemove " + std::to_string((r.xLeft + r.xRight) / 2) + " " +
               std::to_string(H - 1 - (r.yBottom + r.yTop) / 2) + " click 1") == 0;
}

HWND WaitDialog(ULONG id)
{
    HWND hwnd = NULLHANDLE;
    WaitFor([&] { return (hwnd = OpenDialog(id)) != NULLHANDLE && WinIsWindowVisible(hwnd); });
    std::this_thread::sleep_for(300ms);
    return hwnd;
}

void Shot(const std::string &name)
{
    XImage *img = GrabScreen();
    ASSERT_NE(img, nullptr);
    EXPECT_FALSE(SavePng(img, 0, 0, W, H, name).empty());
    XDestroyImage(img);
}

} // namespace

// The menu edited inside the program, by mouse and keyboard: a submenu,
// a separator and a program added, the level resorted, Save; the popup
// menu has the new entries at once and the new program starts from it.
TEST_F(Program, MenuSetupRoundAddsResortsAndSaves)
{
    pfnProgramDialog = LogoNotebook;
    const std::string before = [] {
        std::ifstream f(cfgPath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }();
    const int px = 760, py = 650;
    const std::string dblClick = "mousemove " + std::to_string(px) + " " + std::to_string(py) +
                                 " click --repeat 2 --delay 80 1";
    ASSERT_EQ(Xdo(dblClick), 0);
    ASSERT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) != FALSE; }))
        << "no popup menu; boxes: " << AllBoxes();
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(ClickMenuItem(HookParameters.hwndPopupMenu, ID_CONFIGMENU));
    HWND dlg = WaitDialog(IDD_MENUSETUP);
    ASSERT_NE(dlg, NULLHANDLE) << "no setup dialog; boxes: " << AllBoxes();
    const ULONG ulBefore = LONGFROMMR(WinSendDlgItemMsg(dlg, IDLB_SETUP, LM_QUERYITEMCOUNT, 0, 0));
    const ULONG ulLines = ulBefore + 3;
    Shot("setup_700");

    // A submenu after the first entry: its title typed into 800.
    ASSERT_TRUE(ClickControl(dlg, IDPB_ADDSUBMENU));
    HWND dlg800 = WaitDialog(IDD_MENUINSTALLATION);
    ASSERT_NE(dlg800, NULLHANDLE);
    ASSERT_TRUE(ClickControl(dlg800, IDEF_SUBMENUTITLE));
    // Without a window manager the server's keyboard focus stays with the
    // program that had it (the xterm) when one of our dialogs comes up or
    // is clicked: the driver gives it to our windows only for the popup
    // menu. The user's focus is given as a window manager would.
    Xdo("search --name 'Menu Installation' windowfocus --sync");
    Xdo("key End");
    Xdo("key --repeat 18 BackSpace");
    Xdo("type Tools");
    CHAR szTyped[80] = "";
    bool fTyped = WaitFor([&] {
        WinQueryDlgItemText(dlg800, IDEF_SUBMENUTITLE, sizeof szTyped, szTyped);
        return std::string(szTyped) == "Tools";
    });
    Shot("setup_800");
    ASSERT_TRUE(fTyped) << "the field holds " << szTyped;
    Xdo("key Return");
    ASSERT_TRUE(WaitFor([] { return OpenDialog(IDD_MENUINSTALLATION) == NULLHANDLE; }));

    // A separator: 850 opens with it checked.
    ASSERT_TRUE(ClickControl(dlg, IDPB_ADDCONTROL));
    HWND dlg850 = WaitDialog(IDD_CONTROLADDITION);
    ASSERT_NE(dlg850, NULLHANDLE);
    EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg850, IDRB_CONFIGMENU)));
    EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg850, IDRB_EXIT)));
    Shot("setup_850");
    ASSERT_TRUE(ClickControl(dlg850, DID_OK));
    ASSERT_TRUE(WaitFor([] { return OpenDialog(IDD_CONTROLADDITION) == NULLHANDLE; }));

    // A program through the notebook's place.
    ASSERT_TRUE(ClickControl(dlg, IDPB_ADDPROGRAM));
    ASSERT_TRUE(WaitFor([&] {
        return LONGFROMMR(WinSendDlgItemMsg(dlg, IDLB_SETUP, LM_QUERYITEMCOUNT, 0, 0)) == ulLines;
    })) << "three entries added";

    // Resort: the last entry first, then the rest in order.
    ASSERT_TRUE(ClickControl(dlg, IDPB_RESORT));
    HWND dlg750 = WaitDialog(IDD_RESORT);
    ASSERT_NE(dlg750, NULLHANDLE);
    WinSendDlgItemMsg(dlg750, IDLB_CURRENTORDER, LM_SELECTITEM, MPFROMSHORT(ulLines - 1), MPFROMSHORT(TRUE));
    ASSERT_TRUE(ClickControl(dlg750, IDPB_REORDER));
    ASSERT_TRUE(WaitFor([&] { return !WinIsWindowEnabled(WinWindowFromID(dlg750, DID_CANCEL)); }));
    std::this_thread::sleep_for(200ms);
    Shot("setup_750");
    for (ULONG i = 0; i + 1 < ulLines; i++) {
        WinSendDlgItemMsg(dlg750, IDLB_CURRENTORDER, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        ASSERT_TRUE(ClickControl(dlg750, IDPB_REORDER));
        ULONG left = ulLines - 2 - i;
        ASSERT_TRUE(WaitFor([&] {
            return LONGFROMMR(WinSendDlgItemMsg(dlg750, IDLB_CURRENTORDER, LM_QUERYITEMCOUNT, 0, 0)) == left;
        }));
    }
    ASSERT_TRUE(WaitFor([&] { return WinIsWindowEnabled(WinWindowFromID(dlg750, DID_OK)) != FALSE; }));
    ASSERT_TRUE(ClickControl(dlg750, DID_OK));
    ASSERT_TRUE(WaitFor([] { return OpenDialog(IDD_RESORT) == NULLHANDLE; }));
    std::this_thread::sleep_for(200ms);
    Shot("setup_700_resorted");
    ASSERT_TRUE(ClickControl(dlg, DID_OK));
    ASSERT_TRUE(WaitFor([] { return OpenDialog(IDD_MENUSETUP) == NULLHANDLE; })) << "Save did not close";

    std::ifstream f(cfgPath, std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t pExit = saved.find("PgmTitle: E~xit\tF3"), pClock = saved.find("PgmTitle: ~Clock"),
           pLogo = saved.find("PgmTitle: ~Logo"), pSep = saved.find("PgmTitle: --- Separator ---"),
           pTools = saved.find("SUBMENU BEGIN\r\nPgmTitle: Tools\r\nSUBMENU END"),
           pTerm = saved.find("PgmTitle: ~Terminal");
    ASSERT_NE(pTools, std::string::npos) << saved;
    EXPECT_TRUE(pExit < pClock && pClock < pLogo && pLogo < pSep && pSep < pTools && pTools < pTerm) << saved;
    std::ifstream b(cfgPath + ".bak", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>()), before);

    // The popup menu has it all at once; the new entry starts its program.
    ASSERT_EQ(Xdo(dblClick), 0);
    ASSERT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) != FALSE; }));
    std::this_thread::sleep_for(300ms);
    Shot("setup_popup");
    PMENUDATA pLogoEntry = HookParameters.pMenuRoot->Next->Next;
    ASSERT_STREQ(pLogoEntry->PgmTitle, "~Logo");
    ASSERT_TRUE(ClickMenuItem(HookParameters.hwndPopupMenu, (USHORT)pLogoEntry->id));
    EXPECT_TRUE(WaitFor([] { return FindTitled("logo-" + tag) != 0; }, 10000ms))
        << "the added program did not start; boxes: " << AllBoxes();
    pfnProgramDialog = nullptr;
    std::remove((cfgPath + ".bak").c_str());
}

// The desktop notebook on the real desktop: the program runs it on its own
// thread; the test finds it among the desktop's windows and works its
// controls as the user would, then Save. New counts are in force at once
// (the edge scroll moves the real windows vertically), and "No systemwide
// Hotkeys" lets the program's key grabs on the server go and takes them
// again.
HWND FindDesktopDialog()
{
    HWND found = NULLHANDLE;
    HENUM henum = WinBeginEnumWindows(HWND_DESKTOP);
    HWND h;
    while ((h = WinGetNextWindow(henum)) != NULLHANDLE) {
        CHAR sz[80] = "";
        WinQueryWindowText(h, sizeof(sz), sz);
        if (std::strcmp(sz, "Zeq - Vantrel (Desktop Configuration)") == 0 && WinIsWindowVisible(h))
            found = h;
    }
    WinEndEnumWindows(henum);
    return found;
}

// The dialog opened by the command, its page windows in tab order.
std::vector<HWND> OpenDesktopDialog(HWND *phwndDlg)
{
    std::vector<HWND> pages;
    WinPostMsg(HookParameters.hwndClient, WM_COMMAND, MPFROM2SHORT(ID_CONFIGDESKTOP, CMDSRC_MENU), MPVOID);
    if (!WaitFor([&] { return (*phwndDlg = FindDesktopDialog()) != NULLHANDLE; }))
        return pages;
    // filled once WM_SETUPNOTEBOOK has come through the program's queue
    std::this_thread::sleep_for(300ms);
    HWND book = WinWindowFromID(*phwndDlg, 601);
    ULONG id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, 0)));
    while (id != 0 && (LONG)id != BOOKERR_INVALID_PARAMETERS) {
        pages.push_back((HWND)LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id), MPVOID)));
        id = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, 0)));
    }
    return pages;
}

bool grabFailed;
int GrabError(Display *, XErrorEvent *e)
{
    if (e->error_code == BadAccess)
        grabFailed = true;
    return 0;
}

// Whether another client holds Alt+T on the server: our own grab fails then.
bool AltTHeldElsewhere()
{
    KeyCode kc = XKeysymToKeycode(dpy, XK_t);
    grabFailed = false;
    XSync(dpy, False);
    auto old = XSetErrorHandler(GrabError);
    XGrabKey(dpy, kc, Mod1Mask, root, True, GrabModeAsync, GrabModeAsync);
    XSync(dpy, False);
    if (!grabFailed)
        XUngrabKey(dpy, kc, Mod1Mask, root);
    XSync(dpy, False);
    XSetErrorHandler(old);
    return grabFailed;
}

TEST_F(Program, DesktopNotebookAppliesCountsAndHotkeysAtOnce)
{
    ASSERT_TRUE(AtHome());
    ASSERT_TRUE(AltTHeldElsewhere()) << "the program does not hold its hotkey";
    HWND dlg = NULLHANDLE;
    std::vector<HWND> pages = OpenDesktopDialog(&dlg);
    ASSERT_EQ(pages.size(), 3u) << "no notebook; boxes: " << AllBoxes();
    // the first and the last page as the user sees them
    for (USHORT usOrder : {BKA_FIRST, BKA_LAST}) {
        HWND book = WinWindowFromID(dlg, 601);
        WinSendMsg(book, BKM_TURNTOPAGE, WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(usOrder, 0)), MPVOID);
        std::this_thread::sleep_for(300ms);
        XImage *img = GrabScreen();
        SavePng(img, 0, 0, W, H, usOrder == BKA_FIRST ? "desktopnotebook_620" : "desktopnotebook_680");
        XDestroyImage(img);
    }
    WinSendMsg(WinWindowFromID(pages[0], 627), SPBM_SETCURRENTVALUE, MPFROMLONG(2), MPVOID);
    WinSendMsg(WinWindowFromID(pages[0], 628), SPBM_SETCURRENTVALUE, MPFROMLONG(2), MPVOID);
    WinSendMsg(WinWindowFromID(pages[2], 684), BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    ASSERT_TRUE(WaitFor([] { return FindDesktopDialog() == NULLHANDLE; })) << "the dialog stays";
    EXPECT_EQ(HookParameters.ulVerticalDesktops, 2u);
    EXPECT_EQ(HookParameters.lVirtualDesktopTop, 2 * H);
    EXPECT_NE(HookParameters.ulStatusFlag & DS_NOHOTKEYS, 0u);
    EXPECT_TRUE(WaitFor([] { return !AltTHeldElsewhere(); })) << "the hotkey grab stays with hotkeys off";

    // Up one screen at the top edge: the real windows go down by a screen.
    Xdo("mousemove 400 " + std::to_string(H / 2));
    Xdo("mousemove 400 0");
    EXPECT_TRUE(WaitFor([] { return HookParameters.lVirtualDesktopPosY == H; }))
        << "no vertical scroll: at " << HookParameters.lVirtualDesktopPosY;
    EXPECT_TRUE(WaitFor([] { return AwayAt(termWin, RECTL{termHome.xLeft, termHome.yBottom - H, termHome.xRight, termHome.yTop - H}); }))
        << "xterm at " << Str(FrameRect(termWin));
    Xdo("mousemove 400 " + std::to_string(H / 2));
    Xdo("mousemove 400 " + std::to_string(H - 1));
    EXPECT_TRUE(WaitFor([] { return HookParameters.lVirtualDesktopPosY == 0; }));
    EXPECT_TRUE(WaitFor([] { return SameRect(FrameRect(termWin), termHome); }));
    Xdo("mousemove 400 " + std::to_string(H / 2));

    // Back as it was: 3 x 1, hotkeys on.
    pages = OpenDesktopDialog(&dlg);
    ASSERT_EQ(pages.size(), 3u);
    WinSendMsg(WinWindowFromID(pages[0], 627), SPBM_SETCURRENTVALUE, MPFROMLONG(3), MPVOID);
    WinSendMsg(WinWindowFromID(pages[0], 628), SPBM_SETCURRENTVALUE, MPFROMLONG(1), MPVOID);
    WinSendMsg(WinWindowFromID(pages[2], 684), BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    ASSERT_TRUE(WaitFor([] { return FindDesktopDialog() == NULLHANDLE; }));
    EXPECT_EQ(HookParameters.lVirtualDesktopTop, H);
    EXPECT_EQ(HookParameters.ulStatusFlag & DS_NOHOTKEYS, 0u);
    EXPECT_TRUE(WaitFor([] { return AltTHeldElsewhere(); })) << "the hotkey is not taken again";
}

// "Sliding Focus" checked in the notebook: from Save on the X focus follows
// the pointer between two real xterms; cleared again, it stays put.
TEST_F(Program, DesktopNotebookTurnsSlidingFocusOnAndOff)
{
    ASSERT_TRUE(AtHome());
    ASSERT_EQ(HookParameters.ulStatusFlag & DS_SLIDINGFOCUS, 0u);
    // a second xterm of this step's own (earlier steps may have closed others)
    const std::string otherTitle = "slide-" + tag;
    Child other;
    ASSERT_TRUE(other.Start({"xterm", "-T", otherTitle, "-geometry", "30x6+600+300"}));
    ::Window otherWin = 0;
    ASSERT_TRUE(WaitFor([&] { return (otherWin = FindTitled(otherTitle)) && Viewable(otherWin); })) << "no xterm";
    for (bool fOn : {true, false}) {
        SCOPED_TRACE(fOn ? "on" : "off");
        HWND dlg = NULLHANDLE;
        std::vector<HWND> pages = OpenDesktopDialog(&dlg);
        ASSERT_EQ(pages.size(), 3u);
        WinSendMsg(WinWindowFromID(pages[0], 636), BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        ASSERT_TRUE(WaitFor([] { return FindDesktopDialog() == NULLHANDLE; }));
        EXPECT_EQ((HookParameters.ulStatusFlag & DS_SLIDINGFOCUS) != 0, fOn);
        Activate(termWin);
        ASSERT_TRUE(WaitFor([] { return FocusInside(termWin); }));
        // into the middle of each real frame, wherever earlier steps left them
        auto middle = [](::Window w) {
            RECTL rc = FrameRect(w);
            return std::to_string((rc.xLeft + rc.xRight) / 2) + " " + std::to_string(H - (rc.yBottom + rc.yTop) / 2);
        };
        ASSERT_EQ(Xdo("mousemove " + middle(termWin)), 0);
        ASSERT_EQ(Xdo("mousemove 400 300"), 0);
        ASSERT_EQ(Xdo("mousemove " + middle(otherWin)), 0);
        if (fOn) {
            EXPECT_TRUE(WaitFor([&] { return FocusInside(otherWin); })) << "focus on " << FocusedWindow();
        } else {
            std::this_thread::sleep_for(500ms);
            EXPECT_TRUE(FocusInside(termWin)) << "the focus slid: on " << FocusedWindow();
        }
        ASSERT_EQ(Xdo("mousemove 400 300"), 0);
    }
    other.Stop();
}

// A PNG wallpaper chosen in the notebook, scaled: the root shows its two
// halves over the whole screen at once; switched off, the root is bare.
TEST_F(Program, DesktopNotebookSetsAScaledPngBackground)
{
    const std::string png = "/tmp/zeq-e2e-wall-" + tag + ".png";
    // 16 x 2: the halves blend only near the middle when scaled up
    cairo_surface_t *src = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 2);
    cairo_t *cr = cairo_create(src);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 8, 2);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 8, 0, 8, 2);
    cairo_fill(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(src, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(src);
    std::string os2Path = "C:" + png;
    for (char &c : os2Path)
        if (c == '/')
            c = '\\';

    auto rootAt = [](int x, int y) {
        XImage *img = GrabScreen();
        ULONG p = Pixel(img, x, y);
        XDestroyImage(img);
        return p;
    };
    // two free spots of the root: left and right of the middle
    const int yFree = H - 100, xLeft = W / 2 - 160, xRight = W - 100;

    HWND dlg = NULLHANDLE;
    std::vector<HWND> pages = OpenDesktopDialog(&dlg);
    ASSERT_EQ(pages.size(), 3u);
    WinSendMsg(WinWindowFromID(pages[1], 658), BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
    WinSetWindowText(WinWindowFromID(pages[1], 659), os2Path.c_str());
    WinSendMsg(WinWindowFromID(pages[1], 662), BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
    WinSendMsg(WinWindowFromID(dlg, 601), BKM_TURNTOPAGE,
               WinSendMsg(WinWindowFromID(dlg, 601), BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, 0)), MPVOID);
    WinSendMsg(WinWindowFromID(dlg, 601), BKM_TURNTOPAGE,
               WinSendMsg(WinWindowFromID(dlg, 601), BKM_QUERYPAGEID,
                          WinSendMsg(WinWindowFromID(dlg, 601), BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, 0)),
                          MPFROM2SHORT(BKA_NEXT, 0)),
               MPVOID);
    std::this_thread::sleep_for(300ms);
    {
        XImage *img = GrabScreen();
        SavePng(img, 0, 0, W, H, "desktopnotebook_650");
        XDestroyImage(img);
    }
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    ASSERT_TRUE(WaitFor([] { return FindDesktopDialog() == NULLHANDLE; }));
    EXPECT_EQ(HookParameters.ulBackgroundBitmapFlag & 0xffff0000u, 0x00020000u);
    EXPECT_TRUE(WaitFor([&] { return rootAt(xLeft, yFree) == 0xFF0000 && rootAt(xRight, yFree) == 0x0000FF; }))
        << std::hex << rootAt(xLeft, yFree) << " " << rootAt(xRight, yFree);
    {
        XImage *img = GrabScreen();
        SavePng(img, 0, 0, W, H, "desktopnotebook_scaledpng");
        XDestroyImage(img);
    }

    // A JPEG photo, tiled twice across: each tile's left half red, right
    // half blue (JPEG is lossy: near those colours).
    const std::string jpg = "/tmp/zeq-e2e-wall-" + tag + ".jpg", cut = "/tmp/zeq-e2e-cut-" + tag + ".jpg";
    ASSERT_EQ(std::system(("convert -size 8x2 xc:red -size 8x2 xc:blue +append -quality 95 " + jpg).c_str()), 0)
        << "ImageMagick's convert is missing";
    auto nearly = [](ULONG got, ULONG want) {
        for (int sh = 0; sh < 24; sh += 8)
            if (std::abs(int((got >> sh) & 0xff) - int((want >> sh) & 0xff)) > 40)
                return false;
        return true;
    };
    auto setPicture = [&](const std::string &file, ULONG idStyle, LONG lTiles) {
        HWND dlg2 = NULLHANDLE;
        std::vector<HWND> pg = OpenDesktopDialog(&dlg2);
        if (pg.size() != 3u)
            return false;
        std::string os2 = "C:" + file;
        for (char &c : os2)
            if (c == '/')
                c = '\\';
        WinSetWindowText(WinWindowFromID(pg[1], 659), os2.c_str());
        WinSendMsg(WinWindowFromID(pg[1], idStyle), BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
        WinSendMsg(WinWindowFromID(pg[1], 664), SPBM_SETCURRENTVALUE, MPFROMLONG(lTiles), MPVOID);
        WinPostMsg(dlg2, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        return WaitFor([] { return FindDesktopDialog() == NULLHANDLE; });
    };
    const int xTile2Left = W * 6 / 10, xTile2Right = W - 100;
    ASSERT_TRUE(setPicture(jpg, 663, 2));
    EXPECT_EQ(HookParameters.ulBackgroundBitmapFlag, 0x00040002u);
    EXPECT_TRUE(WaitFor([&] { return nearly(rootAt(xTile2Left, yFree), 0xFF0000) && nearly(rootAt(xTile2Right, yFree), 0x0000FF); }))
        << std::hex << rootAt(xTile2Left, yFree) << " " << rootAt(xTile2Right, yFree);
    {
        XImage *img = GrabScreen();
        SavePng(img, 0, 0, W, H, "desktopnotebook_tiledjpeg");
        XDestroyImage(img);
    }
    // The same photo cut short: the user is told, the root keeps the tiles.
    {
        std::ifstream in(jpg, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    size_t boxesBefore;
    {
        std::lock_guard<std::mutex> g(muBoxes);
        boxesBefore = boxes.size();
    }
    ASSERT_TRUE(setPicture(cut, 662, 2));
    auto reported = [&] {
        std::lock_guard<std::mutex> g(muBoxes);
        for (size_t i = boxesBefore; i < boxes.size(); ++i)
            if (boxes[i].rfind("3100\t", 0) == 0 && boxes[i].find("can't be shown") != std::string::npos &&
                boxes[i].find("zeq-e2e-cut-") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(WaitFor(reported)) << "no report of the damaged picture; boxes: " << AllBoxes();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(nearly(rootAt(xTile2Left, yFree), 0xFF0000) && nearly(rootAt(xTile2Right, yFree), 0x0000FF))
        << "the old background went: " << std::hex << rootAt(xTile2Left, yFree) << " " << rootAt(xTile2Right, yFree);

    pages = OpenDesktopDialog(&dlg);
    ASSERT_EQ(pages.size(), 3u);
    WinSendMsg(WinWindowFromID(pages[1], 658), BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    ASSERT_TRUE(WaitFor([] { return FindDesktopDialog() == NULLHANDLE; }));
    EXPECT_EQ(HookParameters.ulStatusFlag & DS_BACKGROUND, 0u);
    EXPECT_TRUE(WaitFor([&] { return !nearly(rootAt(xTile2Right, yFree), 0x0000FF); })) << "the wallpaper stays";
    std::remove(png.c_str());
    std::remove(jpg.c_str());
    std::remove(cut.c_str());
}

// Saves the desktop notebook with these check boxes and radio buttons
// clicked (page index, control id), as a user does.
bool SaveNotebookClicking(std::initializer_list<std::pair<int, ULONG>> clicks)
{
    HWND dlg = NULLHANDLE;
    std::vector<HWND> pages = OpenDesktopDialog(&dlg);
    if (pages.size() != 3u)
        return false;
    for (const auto &c : clicks)
        WinSendMsg(WinWindowFromID(pages[size_t(c.first)], c.second), BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    return WaitFor([] { return FindDesktopDialog() == NULLHANDLE; });
}

// A strip of the screen (PM rectangle), pixel by pixel.
std::vector<ULONG> Strip(const RECTL &r)
{
    std::vector<ULONG> v;
    XImage *img = GrabScreen();
    for (LONG y = H - r.yTop; y < H - r.yBottom; ++y)
        for (LONG x = r.xLeft; x < r.xRight; ++x)
            v.push_back(Pixel(img, int(x), int(y)));
    XDestroyImage(img);
    return v;
}

// The share of pixels two strips of one place have alike.
double Alike(const std::vector<ULONG> &a, const std::vector<ULONG> &b)
{
    if (a.empty() || a.size() != b.size())
        return 0;
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i)
        same += a[i] == b[i];
    return double(same) / double(a.size());
}

// "Hide Titlebar" and "Hide Smarticons": the overview on the server loses
// the title bar and the smarticon bar (their places show something else,
// the frame keeps its size) and gets them back, looking as before.
TEST_F(Program, DesktopNotebookHidesTheOverviewsBars)
{
    ASSERT_TRUE(AtHome());
    HWND frame = HookParameters.hwndFrame;
    ASSERT_NE(WinWindowFromID(frame, FID_TITLEBAR), NULLHANDLE);
    ASSERT_NE(WinWindowFromID(frame, FID_MENU), NULLHANDLE);
    std::this_thread::sleep_for(300ms);
    const RECTL rcFrame = PmRect(frame), rcTitle = PmRect(WinWindowFromID(frame, FID_TITLEBAR)),
                rcIcons = PmRect(WinWindowFromID(frame, FID_MENU));
    const std::vector<ULONG> title = Strip(rcTitle), icons = Strip(rcIcons);

    ASSERT_TRUE(SaveNotebookClicking({{0, 639}, {0, 640}}));
    EXPECT_NE(HookParameters.ulStatusFlag & DS_HIDETITLEBAR, 0u);
    EXPECT_TRUE(WaitFor([&] { return WinWindowFromID(frame, FID_TITLEBAR) == NULLHANDLE; })) << "the title bar stays";
    EXPECT_TRUE(WaitFor([&] { return WinWindowFromID(frame, FID_MENU) == NULLHANDLE; })) << "the smarticons stay";
    EXPECT_TRUE(WaitFor([&] { return Alike(Strip(rcTitle), title) < 0.5 && Alike(Strip(rcIcons), icons) < 0.5; }))
        << "the server still shows them: " << Alike(Strip(rcTitle), title) << " " << Alike(Strip(rcIcons), icons);
    EXPECT_TRUE(SameRect(PmRect(frame), rcFrame)) << Str(PmRect(frame));
    ::Window xOverview = FindTitled("Zeq Overview");
    ASSERT_NE(xOverview, 0u);
    EXPECT_TRUE(SameRect(FrameRect(xOverview), rcFrame)) << "on the server: " << Str(FrameRect(xOverview));
    {
        XImage *img = GrabScreen();
        SavePng(img, rcFrame.xLeft, H - rcFrame.yTop, rcFrame.xRight - rcFrame.xLeft, rcFrame.yTop - rcFrame.yBottom,
                "overview_bars_hidden");
        XDestroyImage(img);
    }

    ASSERT_TRUE(SaveNotebookClicking({{0, 639}, {0, 640}}));
    EXPECT_TRUE(WaitFor([&] { return WinWindowFromID(frame, FID_TITLEBAR) && WinWindowFromID(frame, FID_MENU); }));
    HookParameters.hwndSmarticonBar = WinWindowFromID(frame, FID_MENU);
    EXPECT_TRUE(WaitFor([&] { return Alike(Strip(rcTitle), title) > 0.95 && Alike(Strip(rcIcons), icons) > 0.95; }))
        << "not as before: " << Alike(Strip(rcTitle), title) << " " << Alike(Strip(rcIcons), icons);
    EXPECT_TRUE(SameRect(PmRect(WinWindowFromID(frame, FID_TITLEBAR)), rcTitle));
}

// "Single Click" pops the menu up on one click of the root, and a single
// click does nothing with "Double Click" again; "Click to Move" makes the
// pointer at an edge scroll only when it clicks there.
TEST_F(Program, DesktopNotebookSetsTheClicks)
{
    ASSERT_TRUE(AtHome());
    const std::string spot = "mousemove 760 650";
    // The clicks open the menu, and Escape closes it again.
    auto menuOn = [&](const std::string &clicks, const char *what) {
        ASSERT_EQ(Xdo(spot + clicks), 0);
        EXPECT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) != FALSE; }))
            << "no menu on " << what;
        std::this_thread::sleep_for(200ms);
        Xdo("key Escape");
        ASSERT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) == FALSE; }));
    };
    ASSERT_TRUE(SaveNotebookClicking({{0, 632}}));
    EXPECT_EQ(HookParameters.ulClickFlag, (ULONG)WM_BUTTON1CLICK);
    ASSERT_NO_FATAL_FAILURE(menuOn(" click 1", "a single click"));

    ASSERT_TRUE(SaveNotebookClicking({{0, 633}}));
    EXPECT_EQ(HookParameters.ulClickFlag, (ULONG)WM_BUTTON1DBLCLK);
    std::this_thread::sleep_for(600ms);   // no double click with the click before
    ASSERT_EQ(Xdo(spot + " click 1"), 0);
    std::this_thread::sleep_for(800ms);
    EXPECT_FALSE(WinIsWindowVisible(HookParameters.hwndPopupMenu)) << "a single click popped the menu up";
    ASSERT_NO_FATAL_FAILURE(menuOn(" click --repeat 2 --delay 80 1", "a double click"));

    // Click to Move: resting at the edge moves nothing, a click there does.
    ASSERT_TRUE(SaveNotebookClicking({{0, 625}}));
    ASSERT_NE(HookParameters.ulStatusFlag & DS_CLICKTOMOVE, 0u);
    Xdo("mousemove " + std::to_string(W / 2) + " 400");
    Xdo("mousemove " + std::to_string(W - 1) + " 400");
    std::this_thread::sleep_for(800ms);
    EXPECT_TRUE(AtHome()) << "the edge scrolled without a click: at " << HookParameters.lVirtualDesktopPosX;
    EXPECT_TRUE(SameRect(FrameRect(termWin), termHome));
    Xdo("click 1");
    EXPECT_TRUE(WaitFor([] { return HookParameters.lVirtualDesktopPosX == W; }))
        << "a click at the edge did not scroll: at " << HookParameters.lVirtualDesktopPosX;
    EXPECT_TRUE(WaitFor([] { return AwayAt(termWin, Shifted(termHome, -W)); })) << Str(FrameRect(termWin));
    Xdo("mousemove 0 400 click 1");
    EXPECT_TRUE(WaitFor([] { return AtHome(); })) << "not back: at " << HookParameters.lVirtualDesktopPosX;
    EXPECT_TRUE(WaitFor([] { return SameRect(FrameRect(termWin), termHome); }));
    Xdo("mousemove " + std::to_string(W / 2) + " 400");
    ASSERT_TRUE(SaveNotebookClicking({{0, 625}}));
    EXPECT_EQ(HookParameters.ulStatusFlag & DS_CLICKTOMOVE, 0u);
    EXPECT_TRUE(ScrollRight()) << "the edge does not scroll again";
    DoubleClickCell(1, 0);
    EXPECT_TRUE(WaitFor([] { return AtHome(); }));
}

// "No systemwide Hotkeys": Alt+T goes to the focused program (a recorder
// of every key it receives) and Zeq does nothing with it; with hotkeys on
// the recorder never sees it and Zeq switches to the terminal.
TEST_F(Program, DesktopNotebookHotkeysReachTheFocusedProgramOnlyWhenOff)
{
    ASSERT_TRUE(AtHome());
    ASSERT_EQ(HookParameters.ulStatusFlag & DS_NOHOTKEYS, 0u);
    const std::string recTitle = "rec-" + tag, recFile = "/tmp/zeq-e2e-rec-" + tag;
    Child rec;
    ASSERT_TRUE(rec.Start({std::string(ZEQ_HELPER_DIR) + "/keyrecorder", recTitle, recFile, "420", "300"}));
    ::Window recWin = 0;
    ASSERT_TRUE(WaitFor([&] { return (recWin = FindTitled(recTitle)) && Viewable(recWin); })) << "no recorder";
    auto lines = [&] {
        std::vector<std::string> v;
        std::ifstream f(recFile);
        for (std::string l; std::getline(f, l);)
            v.push_back(l);
        return v;
    };
    auto sawAltT = [&] {
        for (const std::string &l : lines())
            if (l.rfind("t ", 0) == 0 && (std::atoi(l.c_str() + 2) & Mod1Mask))
                return true;
        return false;
    };
    auto focusRecorder = [&] {
        Activate(recWin);
        return WaitFor([&] { return FocusInside(recWin); });
    };
    ASSERT_TRUE(focusRecorder()) << "the recorder has no focus";
    ASSERT_EQ(Xdo("key q"), 0);
    ASSERT_TRUE(WaitFor([&] { return !lines().empty() && lines().back() == "q 0"; })) << "the recorder records nothing";

    for (bool fOff : {false, true, false}) {
        SCOPED_TRACE(fOff ? "hotkeys off" : "hotkeys on");
        if (fOff != ((HookParameters.ulStatusFlag & DS_NOHOTKEYS) != 0)) {
            ASSERT_TRUE(SaveNotebookClicking({{2, 684}}));
            ASSERT_EQ((HookParameters.ulStatusFlag & DS_NOHOTKEYS) != 0, fOff);
            ASSERT_TRUE(WaitFor([&] { return AltTHeldElsewhere() != fOff; })) << "the grab did not follow";
        }
        std::remove(recFile.c_str());
        rec.Stop();
        ASSERT_TRUE(rec.Start({std::string(ZEQ_HELPER_DIR) + "/keyrecorder", recTitle, recFile, "420", "300"}));
        ASSERT_TRUE(WaitFor([&] { return (recWin = FindTitled(recTitle)) && Viewable(recWin); }));
        ASSERT_TRUE(focusRecorder());
        ASSERT_EQ(Xdo("key alt+t"), 0);
        if (fOff) {
            EXPECT_TRUE(WaitFor(sawAltT)) << "the focused program did not get Alt+T";
            std::this_thread::sleep_for(500ms);
            EXPECT_TRUE(FocusInside(recWin)) << "Zeq acted on the key: focus on " << FocusedWindow();
        } else {
            EXPECT_TRUE(WaitFor([] { return FocusInside(termWin); })) << "Zeq did not switch: focus on " << FocusedWindow();
            std::this_thread::sleep_for(300ms);
            EXPECT_FALSE(sawAltT()) << "the focused program received the hotkey";
        }
    }
    rec.Stop();
    std::remove(recFile.c_str());
}

// The stacking order of the root's children (frames), bottom first.
std::vector<::Window> RootOrder()
{
    std::vector<::Window> v;
    ::Window r, p, *kids = nullptr;
    unsigned n = 0;
    XSync(dpy, False);
    if (XQueryTree(dpy, root, &r, &p, &kids, &n))
        v.assign(kids, kids + n);
    if (kids)
        XFree(kids);
    return v;
}

// Whether a's frame is above b's on the server.
bool StackedOver(::Window a, ::Window b)
{
    std::vector<::Window> v = RootOrder();
    auto ia = std::find(v.begin(), v.end(), TopOf(a)), ib = std::find(v.begin(), v.end(), TopOf(b));
    return ia != v.end() && ib != v.end() && ia > ib;
}

bool NetStateAbove(::Window w)
{
    Atom st = XInternAtom(dpy, "_NET_WM_STATE", False), above = XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False), type;
    int fmt;
    unsigned long n = 0, after;
    unsigned char *data = nullptr;
    bool found = false;
    if (XGetWindowProperty(dpy, w, st, 0, 32, False, XA_ATOM, &type, &fmt, &n, &after, &data) == Success && data)
        for (unsigned long i = 0; i < n; ++i)
            found = found || reinterpret_cast<Atom *>(data)[i] == above;
    if (data)
        XFree(data);
    return found;
}

// "Keep Zeq on Z-order top": another program's window opened over the
// overview does not cover it (bare: raised over it again; managed: the
// manager keeps it above); cleared, the new window covers it. A button-2
// click on the overview's title bar puts it below the others.
TEST_F(Program, DesktopNotebookKeepsTheOverviewOnTop)
{
    ASSERT_TRUE(AtHome());
    ::Window xOverview = FindTitled("Zeq Overview");
    ASSERT_NE(xOverview, 0u);
    const RECTL rcOverview = FrameRect(xOverview);
    const int cx = int(rcOverview.xRight + rcOverview.xLeft) / 2, cy = int(H - (rcOverview.yTop + rcOverview.yBottom) / 2);
    // A magenta window of another program over the whole overview.
    auto cover = [&] {
        ::Window w = XCreateSimpleWindow(dpy, root, int(rcOverview.xLeft), int(H - rcOverview.yTop),
                                         unsigned(rcOverview.xRight - rcOverview.xLeft),
                                         unsigned(rcOverview.yTop - rcOverview.yBottom), 0, 0, 0xFF00FF);
        XSizeHints sh{};
        sh.flags = USPosition | USSize;
        XSetWMNormalHints(dpy, w, &sh);
        XStoreName(dpy, w, ("cover-" + tag).c_str());
        XMapRaised(dpy, w);
        XSync(dpy, False);
        // A manager may map it below the active window: the user activates it.
        if (WaitFor([&] { return Viewable(w); }))
            Activate(w);
        return w;
    };
    auto centre = [&] {
        XImage *img = GrabScreen();
        ULONG p = Pixel(img, cx, cy);
        XDestroyImage(img);
        return p;
    };

    ASSERT_TRUE(SaveNotebookClicking({{1, 653}}));
    ASSERT_NE(HookParameters.ulStatusFlag & DS_KEEPONTOP, 0u);
    if (UnderWm()) {
        EXPECT_TRUE(WaitFor([&] { return NetStateAbove(xOverview); })) << "the manager was not asked";
    }
    ::Window w = cover();
    EXPECT_TRUE(WaitFor([&] { return Viewable(w); }));
    EXPECT_TRUE(WaitFor([&] { return StackedOver(xOverview, w); })) << "the new window stays over the overview";
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(centre(), 0xFF00FFu) << "the overview is covered";
    // activated by the user again: the overview stays over it
    Activate(w);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(WaitFor([&] { return StackedOver(xOverview, w); })) << "a raise covers the overview";
    {
        XImage *img = GrabScreen();
        SavePng(img, 0, 0, W, H, "overview_kept_on_top");
        XDestroyImage(img);
    }
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
    // Hidden and shown again ("Overview Window" off, then on): a manager
    // forgets a withdrawn window's state, and is told again with the map.
    ASSERT_TRUE(SaveNotebookClicking({{0, 626}}));
    ASSERT_TRUE(WaitFor([&] { return !Viewable(xOverview); })) << "the overview stays shown";
    ASSERT_TRUE(SaveNotebookClicking({{0, 626}}));
    ASSERT_TRUE(WaitFor([&] { return Viewable(xOverview); })) << "the overview is not shown again";
    if (UnderWm()) {
        EXPECT_TRUE(WaitFor([&] { return NetStateAbove(xOverview); })) << "shown again without the above state";
    }
    w = cover();
    EXPECT_TRUE(WaitFor([&] { return StackedOver(xOverview, w); })) << "shown again, it is covered";
    XDestroyWindow(dpy, w);
    XSync(dpy, False);

    ASSERT_TRUE(SaveNotebookClicking({{1, 653}}));
    ASSERT_EQ(HookParameters.ulStatusFlag & DS_KEEPONTOP, 0u);
    if (UnderWm()) {
        EXPECT_TRUE(WaitFor([&] { return !NetStateAbove(xOverview); })) << "the manager keeps it above";
    }
    w = cover();
    EXPECT_TRUE(WaitFor([&] { return Viewable(w) && StackedOver(w, xOverview); })) << "the overview stays over the new window";
    EXPECT_TRUE(WaitFor([&] { return centre() == 0xFF00FFu; })) << std::hex << centre();
    XDestroyWindow(dpy, w);
    XSync(dpy, False);

    // Button 2 on its title bar lowers it below the xterm; a raise of ours
    // brings it back.
    ASSERT_NE(HookParameters.ulStatusFlag & DS_BUTTON2ZORDER, 0u);
    WinSetWindowPos(HookParameters.hwndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    ASSERT_TRUE(WaitFor([&] { return StackedOver(xOverview, termWin); })) << "the overview is not over the xterm";
    RECTL rcTitle = PmRect(WinWindowFromID(HookParameters.hwndFrame, FID_TITLEBAR));
    ASSERT_EQ(Xdo("mousemove " + std::to_string((rcTitle.xLeft + rcTitle.xRight) / 2) + " " +
                  std::to_string(H - 1 - (rcTitle.yBottom + rcTitle.yTop) / 2) + " click 3"), 0);
    EXPECT_TRUE(WaitFor([&] { return StackedOver(termWin, xOverview); })) << "the overview was not lowered";
    WinSetWindowPos(HookParameters.hwndFrame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_TRUE(WaitFor([&] { return StackedOver(xOverview, termWin); }));
    // Unchecked, the same click leaves it where it is.
    ASSERT_TRUE(SaveNotebookClicking({{1, 652}}));
    ASSERT_EQ(HookParameters.ulStatusFlag & DS_BUTTON2ZORDER, 0u);
    ASSERT_TRUE(WaitFor([&] { return StackedOver(xOverview, termWin); }));
    ASSERT_EQ(Xdo("mousemove " + std::to_string((rcTitle.xLeft + rcTitle.xRight) / 2) + " " +
                  std::to_string(H - 1 - (rcTitle.yBottom + rcTitle.yTop) / 2) + " click 3"), 0);
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(StackedOver(xOverview, termWin)) << "lowered with the setting off";
    ASSERT_TRUE(SaveNotebookClicking({{1, 652}}));
}

// Last, as it ends the program: the forced exit by the keys an X server
// leaves alone, while another screen is shown. The desktop goes home
// before Zeq is gone, so no window is left off the screen (bare) or
// iconified (under a window manager).
TEST_F(Program, ForcedExitAwayFromHomeLeavesEveryWindowOnTheScreen)
{
    ASSERT_TRUE(AtHome());
    ASSERT_TRUE(ScrollRight());
    ASSERT_TRUE(WaitFor([] { return AwayAt(termWin, Shifted(termHome, -W)); })) << "xterm not away";
    ::Window overview = FindTitled("Zeq Overview");
    ASSERT_NE(overview, 0u) << "no overview window";
    // The user activates the overview by its title bar.
    HWND hwndTitle = WinWindowFromID(HookParameters.hwndFrame, FID_TITLEBAR);
    ASSERT_NE(hwndTitle, NULLHANDLE);
    RECTL rcTitle = PmRect(hwndTitle);
    ASSERT_EQ(Xdo("mousemove " + std::to_string((rcTitle.xLeft + rcTitle.xRight) / 2) + " " +
                  std::to_string(H - 1 - (rcTitle.yBottom + rcTitle.yTop) / 2) + " click 1"), 0);
    ASSERT_TRUE(WaitFor([&] { return FocusInside(overview); })) << "the overview has no focus";
    ASSERT_EQ(Xdo("key ctrl+alt+shift+F3"), 0);
    ASSERT_TRUE(WaitFor([] { return programEnded.load(); }, 20000ms)) << "Zeq did not end; boxes: " << AllBoxes();
    RECTL got{};
    EXPECT_TRUE(WaitFor([&] { return SameRect(got = FrameRect(termWin), termHome); }))
        << "xterm at " << Str(got) << ", not " << Str(termHome);
    EXPECT_TRUE(WaitFor([] { return Viewable(termWin) && !Iconic(termWin); }))
        << "the xterm is not on the screen" << (Iconic(termWin) ? ": left iconified" : "");
}

} // namespace
