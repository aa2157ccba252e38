// The X11 driver against a real server and real clients. Run under
// scripts/xvfb-run-test, which gives DISPLAY (and ZEQ_E2E_WM when a window
// manager runs). The test keeps a connection of its own to check what the
// server really has: window positions, pixels, focus, key delivery.
#include <gtest/gtest.h>

#include "../spawn.hpp"
#include "../xframe.hpp"
#include "bsedos.h"
#include "os2driver.hpp"
#include "pmframe.h"
#include "pmwin.h"

// After the test framework: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using os2::ForeignInfo;
using os2::RawInput;

std::string wmName()
{
    const char *w = std::getenv("ZEQ_E2E_WM");
    return w && *w ? w : "";
}

std::string variant() { return wmName().empty() ? "bare" : wmName(); }

// What the driver reported, with a wait for the report a test expects.
class Sink : public os2::DriverSink {
public:
    struct Event {
        enum Kind { Input, Created, Changed, Destroyed, Stacking, Exposed, Lost } kind = Input;
        RawInput in;
        ForeignInfo info;
        ULONG id = 0;
        std::vector<ULONG> ids;
        HWND hwnd = 0;
        RECTL rc{};
    };

    void input(const RawInput &ev) override { add(Event::Input, [&](Event &e) { e.in = ev; }); }
    void foreignCreated(const ForeignInfo &i) override { add(Event::Created, [&](Event &e) { e.info = i; }); }
    void foreignChanged(const ForeignInfo &i) override { add(Event::Changed, [&](Event &e) { e.info = i; }); }
    void foreignDestroyed(ULONG id) override { add(Event::Destroyed, [&](Event &e) { e.id = id; }); }
    void foreignStacking(const std::vector<ULONG> &ids) override
    {
        add(Event::Stacking, [&](Event &e) { e.ids = ids; });
    }
    void expose(HWND h, const RECTL &rc) override
    {
        add(Event::Exposed, [&](Event &e) {
            e.hwnd = h;
            e.rc = rc;
        });
    }
    void displayLost() override { add(Event::Lost, [](Event &) {}); }

    // Waits for an event matching pred that arrived after mark; true when seen.
    bool waitFor(const std::function<bool(const Event &)> &pred, std::chrono::milliseconds limit = 5000ms,
                 size_t mark = 0, Event *got = nullptr)
    {
        std::unique_lock lk(mu_);
        size_t from = mark;
        return cv_.wait_for(lk, limit, [&] {
            for (; from < events_.size(); ++from)
                if (pred(events_[from])) {
                    if (got)
                        *got = events_[from];
                    return true;
                }
            return false;
        });
    }
    size_t mark()
    {
        std::lock_guard lk(mu_);
        return events_.size();
    }
    // The latest report of a foreign window, by id.
    bool latest(ULONG id, ForeignInfo *info)
    {
        std::lock_guard lk(mu_);
        for (auto it = events_.rbegin(); it != events_.rend(); ++it)
            if ((it->kind == Event::Created || it->kind == Event::Changed) && it->info.id == id) {
                *info = it->info;
                return true;
            }
        return false;
    }

private:
    void add(Event::Kind kind, const std::function<void(Event &)> &fill)
    {
        Event e;
        e.kind = kind;
        fill(e);
        {
            std::lock_guard lk(mu_);
            events_.push_back(std::move(e));
        }
        cv_.notify_all();
    }
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Event> events_;
};

// A real client, ended (and reaped) when the test ends.
class Child {
public:
    explicit Child(std::vector<std::string> argv) : pid_(SpawnQuiet(std::move(argv))) {}
    ~Child()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            if (!waitExit(3000ms)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
    }
    pid_t pid() const { return pid_; }
    bool waitExit(std::chrono::milliseconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                return exited_ = true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

private:
    pid_t pid_ = 0;
    bool exited_ = false;
};

int run(const std::string &cmd)
{
    return std::system(cmd.c_str());
}

class X11Driver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under scripts/xvfb-run-test";
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr);
        root = DefaultRootWindow(dpy);
        W = DisplayWidth(dpy, DefaultScreen(dpy));
        H = DisplayHeight(dpy, DefaultScreen(dpy));
        drv.reset(os2::createX11Driver());
        ASSERT_NE(drv, nullptr);
        ASSERT_STREQ(drv->name(), "x11");
        ASSERT_TRUE(drv->open(&sink));
    }
    void TearDown() override
    {
        if (drv)
            drv->close();
        drv.reset();
        if (dpy)
            XCloseDisplay(dpy);
    }

    Window topOf(Window w) { return TopOfClient(dpy, w); }
    RECTL frameRect(Window w) { return FrameRectOf(dpy, w); }
    ULONG pixel(int x, int y)
    {
        XImage *img = XGetImage(dpy, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img)
            return 0xFFFFFFFF;
        ULONG p = XGetPixel(img, 0, 0) & 0xFFFFFF;
        XDestroyImage(img);
        return p;
    }
    void screenshot(const std::string &name)
    {
        XImage *img = XGetImage(dpy, root, 0, 0, W, H, AllPlanes, ZPixmap);
        if (!img)
            return;
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
        unsigned char *data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                reinterpret_cast<uint32_t *>(data + y * stride)[x] = XGetPixel(img, x, y) & 0xFFFFFF;
        cairo_surface_mark_dirty(s);
        mkdir(ZEQ_ARTIFACT_DIR, 0755);
        std::string path = std::string(ZEQ_ARTIFACT_DIR) + "/x11_" + variant() + "_" + name + ".png";
        cairo_surface_write_to_png(s, path.c_str());
        cairo_surface_destroy(s);
        XDestroyImage(img);
    }
    // Waits for the driver to report a foreign window of this class and title.
    bool waitForeign(const char *cls, const char *title, ForeignInfo *info, std::chrono::milliseconds limit = 8000ms)
    {
        Sink::Event e;
        bool ok = sink.waitFor(
            [&](const Sink::Event &ev) {
                return (ev.kind == Sink::Event::Created || ev.kind == Sink::Event::Changed) &&
                       ev.info.className == cls && (!title || ev.info.title == title) && ev.info.visible;
            },
            limit, 0, &e);
        if (ok)
            *info = e.info;
        return ok;
    }
    bool waitChanged(ULONG id, const std::function<bool(const ForeignInfo &)> &pred, size_t mark,
                     std::chrono::milliseconds limit = 5000ms)
    {
        return sink.waitFor(
            [&](const Sink::Event &ev) {
                return (ev.kind == Sink::Event::Changed || ev.kind == Sink::Event::Created) && ev.info.id == id &&
                       pred(ev.info);
            },
            limit, mark);
    }
    // A plain window of the test's own connection: a client the driver
    // sees as another program's.
    Window makeClientWindow(int x, int y, const char *title)
    {
        XSetWindowAttributes a{};
        a.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
        a.background_pixel = 0x808080;
        Window w = XCreateWindow(dpy, root, x, y, 200, 120, 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWEventMask | CWBackPixel, &a);
        XClassHint ch{const_cast<char *>("e2e"), const_cast<char *>("E2ETest")};
        XSetClassHint(dpy, w, &ch);
        XStoreName(dpy, w, title);
        Atom del = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(dpy, w, &del, 1);
        XMapWindow(dpy, w);
        XSync(dpy, False);
        return w;
    }
    bool waitMapped(Window w, std::chrono::milliseconds limit = 5000ms)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            XWindowAttributes wa;
            if (XGetWindowAttributes(dpy, w, &wa) && wa.map_state == IsViewable)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    void focus(Window w)
    {
        waitMapped(w);
        XSetInputFocus(dpy, w, RevertToPointerRoot, CurrentTime);
        XSync(dpy, False);
    }
    // Whether w received a key press of keysym ks within the time.
    bool gotKey(Window w, KeySym ks, std::chrono::milliseconds limit)
    {
        KeyCode kc = XKeysymToKeycode(dpy, ks);
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            XEvent ev;
            while (XCheckWindowEvent(dpy, w, KeyPressMask, &ev))
                if (ev.xkey.keycode == kc)
                    return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    Display *dpy = nullptr;
    Window root = 0;
    int W = 0, H = 0;
    Sink sink;
    std::unique_ptr<os2::Driver> drv;
};

using os2::sameRect;

std::string str(const RECTL &r)
{
    return "{" + std::to_string(r.xLeft) + "," + std::to_string(r.yBottom) + "," + std::to_string(r.xRight) + "," +
           std::to_string(r.yTop) + "}";
}

// Our window: at its PM place as an X window, painted, exposed, moved,
// and a popup bypasses the window manager.
TEST_F(X11Driver, SurfaceAppearsAtItsPlaceAndPaints)
{
    const HWND hwnd = 0x80001001;
    const RECTL rc{100, 200, 300, 350};   // PM: origin lower left
    size_t m = sink.mark();
    ASSERT_TRUE(drv->createSurface(hwnd, rc, os2::SURF_VISIBLE));
    // Not painted yet: the first expose asks the window manager to paint.
    Sink::Event ex;
    ASSERT_TRUE(sink.waitFor([&](const Sink::Event &e) { return e.kind == Sink::Event::Exposed && e.hwnd == hwnd; },
                             5000ms, m, &ex));
    EXPECT_GE(ex.rc.xLeft, rc.xLeft);
    EXPECT_LE(ex.rc.xRight, rc.xRight);
    EXPECT_GE(ex.rc.yBottom, rc.yBottom);
    EXPECT_LE(ex.rc.yTop, rc.yTop);

    cairo_surface_t *s = drv->surface(hwnd);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(s), 200);
    EXPECT_EQ(cairo_image_surface_get_height(s), 150);
    cairo_t *cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    // A blue band at the top of the window (device y 0..10).
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 200, 10);
    cairo_fill(cr);
    cairo_destroy(cr);
    drv->flush(hwnd, rc);

    // Find our X window by its class and check where the server has it.
    Window ours = 0;
    for (int tries = 0; tries < 100 && !ours; ++tries) {
        Window r, p, *kids = nullptr;
        unsigned n = 0;
        XQueryTree(dpy, root, &r, &p, &kids, &n);
        std::function<void(Window)> look = [&](Window w) {
            XClassHint ch{};
            if (XGetClassHint(dpy, w, &ch)) {
                if (ch.res_class && std::string(ch.res_class) == "Zeq")
                    ours = w;
                XFree(ch.res_name);
                XFree(ch.res_class);
            }
        };
        for (unsigned i = 0; i < n; ++i) {
            look(kids[i]);
            Window r2, p2, *k2 = nullptr;
            unsigned n2 = 0;
            if (XQueryTree(dpy, kids[i], &r2, &p2, &k2, &n2)) {
                for (unsigned j = 0; j < n2; ++j)
                    look(k2[j]);
                if (k2)
                    XFree(k2);
            }
        }
        if (kids)
            XFree(kids);
        if (!ours)
            std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(ours, 0u);
    ASSERT_TRUE(waitMapped(ours));
    int x = -1, y = -1;
    Window child;
    XTranslateCoordinates(dpy, ours, root, 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, H - 350);
    std::this_thread::sleep_for(200ms);
    XSync(dpy, False);
    EXPECT_EQ(pixel(150, H - 300), 0xFF0000u);   // body
    EXPECT_EQ(pixel(150, H - 345), 0x0000FFu);   // the band at the window's top
    screenshot("surface");

    // Moved and sized as PM says; the backing store repaints the expose.
    drv->setSurfaceRect(hwnd, RECTL{400, 100, 700, 300});
    std::this_thread::sleep_for(300ms);
    XSync(dpy, False);
    XTranslateCoordinates(dpy, ours, root, 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, H - 300);
    EXPECT_EQ(pixel(410, H - 250), 0xFF0000u);
    // Input on our own window: not foreign, not the desktop.
    m = sink.mark();
    run("xdotool mousemove 420 " + std::to_string(H - 250) + " click 1");
    Sink::Event down;
    ASSERT_TRUE(sink.waitFor(
        [&](const Sink::Event &e) { return e.kind == Sink::Event::Input && e.in.kind == RawInput::ButtonDown; },
        5000ms, m, &down));
    EXPECT_EQ(down.in.button, 1u);
    EXPECT_FALSE(down.in.toDesktop);
    EXPECT_EQ(down.in.foreign, 0u);
    EXPECT_EQ(down.in.pt.x, 420);
    EXPECT_EQ(down.in.pt.y, 249);

    // A popup is override-redirect: no window manager moves it.
    const HWND popup = 0x80001002;
    ASSERT_TRUE(drv->createSurface(popup, RECTL{10, 10, 60, 40}, os2::SURF_VISIBLE | os2::SURF_POPUP));
    drv->showSurface(hwnd, false);
    XSync(dpy, False);
    std::this_thread::sleep_for(200ms);
    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(dpy, ours, &wa));
    EXPECT_EQ(wa.map_state, IsUnmapped);
    drv->destroySurface(popup);
    drv->destroySurface(hwnd);
    XSync(dpy, False);
    EXPECT_EQ(drv->surface(hwnd), nullptr);
}

// A click on the bare desktop reaches the sink as desktop input, also
// where a window manager holds the root's button presses.
TEST_F(X11Driver, RootClickIsDesktopInput)
{
    std::this_thread::sleep_for(200ms);
    size_t m = sink.mark();
    run("xdotool mousemove 7 9 click 1");
    Sink::Event down, up;
    ASSERT_TRUE(sink.waitFor(
        [&](const Sink::Event &e) { return e.kind == Sink::Event::Input && e.in.kind == RawInput::ButtonDown; },
        5000ms, m, &down));
    EXPECT_TRUE(down.in.toDesktop);
    EXPECT_EQ(down.in.foreign, 0u);
    EXPECT_EQ(down.in.button, 1u);
    EXPECT_EQ(down.in.pt.x, 7);
    EXPECT_EQ(down.in.pt.y, H - 1 - 9);
    ASSERT_TRUE(sink.waitFor(
        [&](const Sink::Event &e) { return e.kind == Sink::Event::Input && e.in.kind == RawInput::ButtonUp; },
        5000ms, m, &up));
    EXPECT_TRUE(up.in.toDesktop);
    // The right button is PM's button 2.
    m = sink.mark();
    run("xdotool click 3");
    ASSERT_TRUE(sink.waitFor(
        [&](const Sink::Event &e) {
            return e.kind == Sink::Event::Input && e.in.kind == RawInput::ButtonDown && e.in.toDesktop;
        },
        5000ms, m, &down));
    EXPECT_EQ(down.in.button, 2u);
    run("xdotool key Escape");   // a window manager's root menu, if one opened
    // Motion anywhere is seen, for the screen edges.
    m = sink.mark();
    run("xdotool mousemove " + std::to_string(W - 1) + " 300");
    EXPECT_TRUE(sink.waitFor(
        [&](const Sink::Event &e) {
            return e.kind == Sink::Event::Input && e.in.kind == RawInput::PointerMove && e.in.pt.x == W - 1;
        },
        5000ms, m));
}

// A desktop environment's desktop window stands for the desktop: a click
// on it is desktop input and it is not another program's window.
TEST_F(X11Driver, DesktopWindowOfAnEnvironmentIsTheDesktop)
{
    XSetWindowAttributes a{};
    a.background_pixel = 0x204060;
    Window desk = XCreateWindow(dpy, root, 0, 0, W, H, 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel,
                                &a);
    XClassHint ch{const_cast<char *>("e2e"), const_cast<char *>("E2EDesktop")};
    XSetClassHint(dpy, desk, &ch);
    Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(dpy, desk, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&type), 1);
    XSelectInput(dpy, desk, ButtonPressMask);   // as a desktop program does
    XMapWindow(dpy, desk);
    XLowerWindow(dpy, desk);
    XSync(dpy, False);
    ASSERT_TRUE(waitMapped(desk));
    std::this_thread::sleep_for(300ms);

    size_t m = sink.mark();
    run("xdotool mousemove 500 400 click 1");
    Sink::Event down;
    ASSERT_TRUE(sink.waitFor(
        [&](const Sink::Event &e) { return e.kind == Sink::Event::Input && e.in.kind == RawInput::ButtonDown; },
        5000ms, m, &down));
    EXPECT_TRUE(down.in.toDesktop);
    EXPECT_EQ(down.in.foreign, 0u);
    for (const ForeignInfo &i : drv->enumForeign())
        EXPECT_NE(i.className, "E2EDesktop");
    XDestroyWindow(dpy, desk);
    XSync(dpy, False);
}

// Real clients: enumerated top first with class, title, frame geometry and
// pid; moved, restacked, hidden, minimized, maximized in batches; closed.
TEST_F(X11Driver, ForeignWindowsFollowTheServer)
{
    Child term({"xterm", "-T", "e2e-term", "-geometry", "40x10+50+60"});
    ASSERT_GT(term.pid(), 0);
    ForeignInfo ti, li;
    ASSERT_TRUE(waitForeign("XTerm", "e2e-term", &ti));
    Child logo({"xlogo", "-geometry", "120x100+400+300"});
    ASSERT_TRUE(waitForeign("XLogo", nullptr, &li));
    std::this_thread::sleep_for(500ms);   // let a window manager settle its frames
    ASSERT_TRUE(sink.latest(ti.id, &ti));
    ASSERT_TRUE(sink.latest(li.id, &li));

    EXPECT_EQ(ti.pid, PID(term.pid()));
    EXPECT_TRUE(ti.inSwitchList);
    EXPECT_TRUE(ti.jumpable);
    EXPECT_FALSE(ti.minimized);
    EXPECT_TRUE(sameRect(ti.rc, frameRect(ti.id))) << str(ti.rc) << " vs " << str(frameRect(ti.id));
    EXPECT_TRUE(sameRect(li.rc, frameRect(li.id))) << str(li.rc) << " vs " << str(frameRect(li.id));
    if (wmName().empty()) {
        EXPECT_EQ(ti.rc.xLeft, 50);
        EXPECT_EQ(ti.rc.yTop, H - 60);
    }
    std::vector<ForeignInfo> all = drv->enumForeign();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].id, li.id) << "the last mapped is on top";
    screenshot("foreign");

    // One batch: both move; an op for a window that does not exist is skipped.
    size_t m = sink.mark();
    std::vector<os2::ForeignOp> ops(3);
    ops[0].id = ti.id;
    ops[0].fl = SWP_MOVE;
    ops[0].rc = RECTL{200, 100, 200 + (ti.rc.xRight - ti.rc.xLeft), 100 + (ti.rc.yTop - ti.rc.yBottom)};
    ops[1].id = 0x7FFFFFF;
    ops[1].fl = SWP_MOVE | SWP_SIZE;
    ops[2].id = li.id;
    ops[2].fl = SWP_MOVE | SWP_SIZE;
    ops[2].rc = RECTL{600, 400, 800, 550};
    drv->applyForeign(ops);
    EXPECT_TRUE(waitChanged(ti.id, [](const ForeignInfo &i) { return i.rc.xLeft == 200 && i.rc.yBottom == 100; }, m));
    EXPECT_TRUE(waitChanged(li.id, [](const ForeignInfo &i) { return sameRect(i.rc, RECTL{600, 400, 800, 550}); }, m));
    std::this_thread::sleep_for(200ms);
    XSync(dpy, False);
    RECTL fr = frameRect(ti.id);
    EXPECT_EQ(fr.xLeft, 200);
    EXPECT_EQ(fr.yBottom, 100);
    EXPECT_TRUE(sameRect(frameRect(li.id), RECTL{600, 400, 800, 550})) << str(frameRect(li.id));

    // A click on another program's window is its input, seen by us.
    m = sink.mark();
    run("xdotool mousemove 700 " + std::to_string(H - 475) + " click 1");
    Sink::Event click;
    ASSERT_TRUE(sink.waitFor(
        [&](const Sink::Event &e) { return e.kind == Sink::Event::Input && e.in.kind == RawInput::ButtonDown; },
        5000ms, m, &click));
    EXPECT_EQ(click.in.foreign, li.id);
    EXPECT_FALSE(click.in.toDesktop);

    // Restack: the terminal to the top.
    m = sink.mark();
    os2::ForeignOp z;
    z.id = ti.id;
    z.fl = SWP_ZORDER;
    z.toTop = true;
    drv->applyForeign({z});
    EXPECT_TRUE(sink.waitFor(
        [&](const Sink::Event &e) { return e.kind == Sink::Event::Stacking && !e.ids.empty() && e.ids[0] == ti.id; },
        5000ms, m));
    all = drv->enumForeign();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].id, ti.id);

    // Hide and show, minimize and restore, maximize and restore.
    struct Step {
        const char *what;
        ULONG fl;
        std::function<bool(const ForeignInfo &)> want;
    };
    const RECTL logoRc{600, 400, 800, 550};
    std::vector<Step> steps = {
        {"hide", SWP_HIDE, [](const ForeignInfo &i) { return !i.visible; }},
        {"show", SWP_SHOW, [](const ForeignInfo &i) { return i.visible && !i.minimized; }},
        {"minimize", SWP_MINIMIZE, [](const ForeignInfo &i) { return i.minimized && i.visible; }},
        {"restore", SWP_RESTORE, [](const ForeignInfo &i) { return !i.minimized && i.visible; }},
        {"maximize", SWP_MAXIMIZE,
         [this](const ForeignInfo &i) { return i.maximized && i.rc.xRight - i.rc.xLeft >= W - 20; }},
        {"restore", SWP_RESTORE,
         [](const ForeignInfo &i) { return !i.maximized && i.rc.xRight - i.rc.xLeft < 400; }},
    };
    for (const Step &s : steps) {
        m = sink.mark();
        os2::ForeignOp op;
        op.id = li.id;
        op.fl = s.fl;
        drv->applyForeign({op});
        EXPECT_TRUE(waitChanged(li.id, s.want, m)) << s.what;
        std::this_thread::sleep_for(100ms);
    }
    ForeignInfo now;
    ASSERT_TRUE(sink.latest(li.id, &now));
    EXPECT_TRUE(sameRect(now.rc, logoRc)) << "restored to " << str(now.rc);

    // Close asks the program to close (WM_DELETE_WINDOW): it ends.
    m = sink.mark();
    drv->closeForeign(ti.id);
    EXPECT_TRUE(term.waitExit(5000ms));
    EXPECT_TRUE(sink.waitFor([&](const Sink::Event &e) { return e.kind == Sink::Event::Destroyed && e.id == ti.id; },
                             5000ms, m));
    for (const ForeignInfo &i : drv->enumForeign())
        EXPECT_NE(i.id, ti.id);
}

// A desktop move takes a window wholly off the screen. A window manager
// would keep part of it on the screen: there the window is iconified
// instead and reported where it was asked to be; moved back, it returns
// to its place without taking the focus. A move alone right after a
// resize keeps the new size; a hidden window moved and shown appears
// where it was moved to.
TEST_F(X11Driver, WindowsLeaveTheScreenAndComeBack)
{
    Window a = makeClientWindow(100, 100, "e2e-off");
    Window b = makeClientWindow(500, 300, "e2e-stay");
    ForeignInfo ai, bi;
    ASSERT_TRUE(waitForeign("E2ETest", "e2e-off", &ai));
    ASSERT_TRUE(waitForeign("E2ETest", "e2e-stay", &bi));
    std::this_thread::sleep_for(300ms);   // a window manager's frames and placement
    ASSERT_TRUE(sink.latest(ai.id, &ai));
    focus(b);
    const RECTL home = ai.rc;
    const RECTL away{home.xLeft - W, home.yBottom, home.xRight - W, home.yTop};
    auto iconic = [&](Window w) {
        Atom st = XInternAtom(dpy, "WM_STATE", False), t;
        int f;
        unsigned long n = 0, after;
        unsigned char *d = nullptr;
        bool ic = XGetWindowProperty(dpy, w, st, 0, 2, False, st, &t, &f, &n, &after, &d) == Success && d && n &&
                  reinterpret_cast<long *>(d)[0] == IconicState;
        if (d)
            XFree(d);
        return ic;
    };
    auto settled = [&](const std::function<bool()> &pred) {
        for (int i = 0; i < 250; ++i) {
            XSync(dpy, False);
            if (pred())
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    };

    size_t m = sink.mark();
    os2::ForeignOp op;
    op.id = ai.id;
    op.fl = SWP_MOVE;
    op.rc = away;
    drv->applyForeign({op});
    EXPECT_TRUE(waitChanged(ai.id, [&](const ForeignInfo &i) { return sameRect(i.rc, away) && i.visible && !i.minimized; },
                            m))
        << "not reported away";
    if (wmName().empty())
        EXPECT_TRUE(settled([&] { return sameRect(frameRect(a), away); })) << str(frameRect(a));
    else
        EXPECT_TRUE(settled([&] { return iconic(a); })) << "still on the screen at " << str(frameRect(a));
    ForeignInfo now;
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(sink.latest(ai.id, &now));
    EXPECT_TRUE(sameRect(now.rc, away) && now.visible && !now.minimized) << "later reported at " << str(now.rc);

    m = sink.mark();
    op.rc = home;
    drv->applyForeign({op});
    EXPECT_TRUE(waitChanged(ai.id, [&](const ForeignInfo &i) { return sameRect(i.rc, home) && i.visible; }, m));
    EXPECT_TRUE(settled([&] { return sameRect(frameRect(a), home) && !iconic(a); })) << str(frameRect(a));
    XWindowAttributes wa;
    ASSERT_TRUE(XGetWindowAttributes(dpy, a, &wa));
    EXPECT_EQ(wa.map_state, IsViewable);
    Window f = 0;
    int revert;
    XGetInputFocus(dpy, &f, &revert);
    EXPECT_EQ(f, b) << "coming back took the focus";

    // Sized, then moved at once: the move keeps the new size.
    m = sink.mark();
    os2::ForeignOp size = op, move = op;
    size.fl = SWP_MOVE | SWP_SIZE;
    size.rc = RECTL{300, 200, 560, 380};
    move.rc = RECTL{320, 220, 580, 400};
    drv->applyForeign({size});
    drv->applyForeign({move});
    EXPECT_TRUE(waitChanged(ai.id, [&](const ForeignInfo &i) { return sameRect(i.rc, move.rc); }, m));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(sameRect(frameRect(a), move.rc)) << str(frameRect(a));

    // Hidden, moved and shown: it appears where it was moved to (a window
    // manager places a window anew when it maps it).
    const RECTL later{150, 100, 410, 280};
    os2::ForeignOp hide = op, place = op;
    hide.fl = SWP_HIDE;
    place.fl = SWP_MOVE | SWP_SHOW;
    place.rc = later;
    drv->applyForeign({hide});
    EXPECT_TRUE(settled([&] {
        XWindowAttributes at;
        return XGetWindowAttributes(dpy, a, &at) && at.map_state == IsUnmapped;
    }));
    m = sink.mark();
    drv->applyForeign({place});
    EXPECT_TRUE(waitChanged(ai.id, [&](const ForeignInfo &i) { return sameRect(i.rc, later) && i.visible; }, m));
    EXPECT_TRUE(settled([&] { return sameRect(frameRect(a), later); })) << str(frameRect(a));
    XDestroyWindow(dpy, a);
    XDestroyWindow(dpy, b);
    XSync(dpy, False);
}

// Hotkeys: grabbed keys reach the driver and not the focused program;
// released keys reach the program again; a key another client holds is
// refused, not fatal. Keys while another program has the focus are seen.
TEST_F(X11Driver, GrabbedKeysStayFromTheFocusedClient)
{
    Window w = makeClientWindow(300, 200, "e2e-keys");
    ForeignInfo wi;
    ASSERT_TRUE(waitForeign("E2ETest", "e2e-keys", &wi));
    focus(w);
    XSync(dpy, False);

    // Ordinary keys to the focused program are recorded as its input.
    size_t m = sink.mark();
    run("xdotool key a");
    Sink::Event k;
    ASSERT_TRUE(sink.waitFor(
        [&](const Sink::Event &e) { return e.kind == Sink::Event::Input && e.in.kind == RawInput::KeyDown; }, 5000ms,
        m, &k));
    EXPECT_EQ(k.in.ch, ULONG('a'));
    EXPECT_EQ(k.in.foreign, wi.id);
    EXPECT_TRUE(gotKey(w, XK_a, 2000ms));
    ASSERT_TRUE(drv->grabKey(VK_F6, 0, KC_CTRL));
    m = sink.mark();
    run("xdotool key ctrl+F6");
    ASSERT_TRUE(sink.waitFor(
        [&](const Sink::Event &e) {
            return e.kind == Sink::Event::Input && e.in.kind == RawInput::KeyDown && e.in.vk == VK_F6;
        },
        5000ms, m, &k));
    EXPECT_EQ(k.in.shift & (KC_CTRL | KC_SHIFT | KC_ALT), ULONG(KC_CTRL));
    EXPECT_FALSE(gotKey(w, XK_F6, 500ms)) << "the grabbed key reached the focused client";
    // With Num Lock on the grab still holds.
    run("xdotool key Num_Lock ctrl+F6 Num_Lock");
    EXPECT_FALSE(gotKey(w, XK_F6, 500ms)) << "Num Lock let the grabbed key through";

    drv->ungrabKey(VK_F6, 0, KC_CTRL);
    run("xdotool key ctrl+F6");
    EXPECT_TRUE(gotKey(w, XK_F6, 2000ms)) << "the released key did not reach the client";

    // Held by another client: refused; the driver goes on working.
    KeyCode f7 = XKeysymToKeycode(dpy, XK_F7);
    XGrabKey(dpy, f7, ControlMask, root, True, GrabModeAsync, GrabModeAsync);
    XSync(dpy, False);
    EXPECT_FALSE(drv->grabKey(VK_F7, 0, KC_CTRL));
    EXPECT_TRUE(drv->grabKey(VK_F8, 0, KC_ALT));
    EXPECT_TRUE(drv->grabKey(0, 'z', KC_CTRL | KC_ALT));
    XUngrabKey(dpy, f7, ControlMask, root);
    XSync(dpy, False);
    EXPECT_TRUE(drv->grabKey(VK_F7, 0, KC_CTRL));
    // Alt+Print is SysRq, as the keyboard has it with Alt. (Openbox runs a
    // screenshot program on Print: bare only.)
    if (wmName().empty()) {
        focus(w);
        XSync(dpy, False);
        m = sink.mark();
        run("xdotool key alt+Print");
        ASSERT_TRUE(sink.waitFor(
            [&](const Sink::Event &e) { return e.kind == Sink::Event::Input && e.in.kind == RawInput::KeyDown && e.in.vk && e.in.vk != VK_ALT; },
            5000ms, m, &k));
        EXPECT_EQ(k.in.vk, ULONG(VK_SYSRQ));
        EXPECT_EQ(k.in.shift & KC_ALT, ULONG(KC_ALT));
    }
    XDestroyWindow(dpy, w);
    XSync(dpy, False);
}

// Switch-list flags from the window's state, and activation: the window
// comes to the top with the focus.
TEST_F(X11Driver, SwitchListFlagsAndActivation)
{
    struct Case {
        const char *title;
        const char *state;   // _NET_WM_STATE set before mapping, or null
        bool inSwitchList, jumpable;
    } cases[] = {
        {"e2e-plain", nullptr, true, true},
        {"e2e-notask", "_NET_WM_STATE_SKIP_TASKBAR", false, false},
        {"e2e-nopager", "_NET_WM_STATE_SKIP_PAGER", true, false},
    };
    std::vector<Window> wins;
    for (const Case &c : cases) {
        XSetWindowAttributes a{};
        a.background_pixel = 0x404040;
        Window w = XCreateWindow(dpy, root, 100 + 60 * int(wins.size()), 100, 150, 100, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWBackPixel, &a);
        XClassHint ch{const_cast<char *>("e2e"), const_cast<char *>("E2ESwitch")};
        XSetClassHint(dpy, w, &ch);
        XStoreName(dpy, w, c.title);
        if (c.state) {
            Atom st = XInternAtom(dpy, c.state, False);
            XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char *>(&st), 1);
        }
        XMapWindow(dpy, w);
        wins.push_back(w);
    }
    XSync(dpy, False);
    ULONG plainId = 0;
    for (const Case &c : cases) {
        ForeignInfo fi;
        ASSERT_TRUE(waitForeign("E2ESwitch", c.title, &fi)) << c.title;
        std::this_thread::sleep_for(100ms);
        sink.latest(fi.id, &fi);
        EXPECT_EQ(fi.inSwitchList, c.inSwitchList) << c.title;
        EXPECT_EQ(fi.jumpable, c.jumpable) << c.title;
        if (!c.state)
            plainId = fi.id;
    }
    size_t m = sink.mark();
    drv->activateForeign(plainId);
    EXPECT_TRUE(sink.waitFor(
        [&](const Sink::Event &e) { return e.kind == Sink::Event::Stacking && !e.ids.empty() && e.ids[0] == plainId; },
        5000ms, m));
    Window focus = 0;
    int revert;
    for (int i = 0; i < 100 && focus != Window(plainId); ++i) {
        std::this_thread::sleep_for(20ms);
        XGetInputFocus(dpy, &focus, &revert);
    }
    EXPECT_EQ(focus, Window(plainId));

    // A driver opened while the windows exist lists them at once.
    Sink other;
    std::unique_ptr<os2::Driver> late(os2::createX11Driver());
    ASSERT_TRUE(late->open(&other));
    int found = 0;
    for (const ForeignInfo &i : late->enumForeign())
        found += i.className == "E2ESwitch";
    EXPECT_EQ(found, 3);
    late->close();
    late.reset();
    for (Window w : wins)
        XDestroyWindow(dpy, w);
    XSync(dpy, False);
}

// A client that sets a 10 000-character title, and one that vanishes in
// the middle of a batch, are handled without harm.
TEST_F(X11Driver, HostileClientsDoNotHurt)
{
    Window a = makeClientWindow(20, 20, "e2e-a");
    Window b = makeClientWindow(300, 20, "e2e-b");
    ForeignInfo ai, bi;
    ASSERT_TRUE(waitForeign("E2ETest", "e2e-a", &ai));
    ASSERT_TRUE(waitForeign("E2ETest", "e2e-b", &bi));

    size_t m = sink.mark();
    std::string huge(10000, 'x');
    Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False), utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    XChangeProperty(dpy, a, netName, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char *>(huge.data()),
                    int(huge.size()));
    XSync(dpy, False);
    Sink::Event e;
    ASSERT_TRUE(sink.waitFor(
        [&](const Sink::Event &ev) {
            return ev.kind == Sink::Event::Changed && ev.info.id == ai.id && ev.info.title.size() > 100;
        },
        5000ms, m, &e));
    EXPECT_LT(e.info.title.size(), 2000u);
    EXPECT_EQ(e.info.title.find_first_not_of('x'), std::string::npos);

    // b is destroyed just before the batch reaches the server.
    m = sink.mark();
    XDestroyWindow(dpy, b);
    XSync(dpy, False);
    std::vector<os2::ForeignOp> ops(2);
    ops[0].id = bi.id;
    ops[0].fl = SWP_MOVE | SWP_ZORDER;
    ops[0].rc = RECTL{10, 10, 210, 130};
    ops[0].toTop = true;
    ops[1].id = ai.id;
    ops[1].fl = SWP_MOVE;
    ops[1].rc = RECTL{500, 300, 700, 420};
    drv->applyForeign(ops);
    EXPECT_TRUE(waitChanged(ai.id, [](const ForeignInfo &i) { return i.rc.xLeft == 500 && i.rc.yBottom == 300; }, m));
    EXPECT_TRUE(sink.waitFor([&](const Sink::Event &ev) { return ev.kind == Sink::Event::Destroyed && ev.id == bi.id; },
                             5000ms, m));
    drv->closeForeign(bi.id);   // gone: nothing happens
    drv->activateForeign(bi.id);
    XDestroyWindow(dpy, a);
    XSync(dpy, False);
}

// What a program changes on its own window is followed, each change by
// what it touches: its place and size, its title, its class, its
// minimized state; a change of a property nobody reads changes nothing.
TEST_F(X11Driver, ChangesByTheProgramAreFollowed)
{
    Window a = makeClientWindow(40, 40, "e2e-own");
    ForeignInfo ai;
    ASSERT_TRUE(waitForeign("E2ETest", "e2e-own", &ai));
    std::this_thread::sleep_for(300ms);   // a window manager's frame settles

    size_t m = sink.mark();
    XMoveResizeWindow(dpy, a, 300, 200, 260, 150);
    XSync(dpy, False);
    EXPECT_TRUE(waitChanged(ai.id, [&](const ForeignInfo &i) { return sameRect(i.rc, frameRect(a)); }, m));
    RECTL fr = frameRect(a);
    EXPECT_GE(fr.xRight - fr.xLeft, 260);
    EXPECT_GE(fr.yTop - fr.yBottom, 150);

    m = sink.mark();
    XStoreName(dpy, a, "e2e-renamed");
    XClassHint ch{const_cast<char *>("e2e"), const_cast<char *>("Renamed")};
    XSetClassHint(dpy, a, &ch);
    XSync(dpy, False);
    EXPECT_TRUE(waitChanged(
        ai.id, [](const ForeignInfo &i) { return i.title == "e2e-renamed" && i.className == "Renamed"; }, m));

    // Minimized through the window manager where one runs, by the
    // program's own WM_STATE where none does.
    m = sink.mark();
    if (!wmName().empty()) {
        XIconifyWindow(dpy, a, DefaultScreen(dpy));
    } else {
        long st[2] = {IconicState, None};
        Atom wmState = XInternAtom(dpy, "WM_STATE", False);
        XChangeProperty(dpy, a, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char *>(st), 2);
        XUnmapWindow(dpy, a);
    }
    XSync(dpy, False);
    EXPECT_TRUE(waitChanged(ai.id, [](const ForeignInfo &i) { return i.minimized && i.visible; }, m));

    std::this_thread::sleep_for(700ms);   // a window manager's iconify animation ends
    m = sink.mark();
    XChangeProperty(dpy, a, XInternAtom(dpy, "E2E_UNREAD", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&m), 1);
    XSync(dpy, False);
    EXPECT_FALSE(waitChanged(ai.id, [](const ForeignInfo &) { return true; }, m, 500ms));
    XDestroyWindow(dpy, a);
    XSync(dpy, False);
}

// Pointer, screen, bell, pointer shapes.
TEST_F(X11Driver, PointerScreenAndBell)
{
    SIZEL sz = drv->screenSize();
    EXPECT_EQ(sz.cx, W);
    EXPECT_EQ(sz.cy, H);
    drv->setPointerPos(POINTL{10, 20});
    Window r, c;
    int rx = -1, ry = -1, wx, wy;
    unsigned mask;
    XQueryPointer(dpy, root, &r, &c, &rx, &ry, &wx, &wy, &mask);
    EXPECT_EQ(rx, 10);
    EXPECT_EQ(ry, H - 21);
    POINTL p = drv->pointerPos();
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);

    const HWND hwnd = 0x80002001;
    ASSERT_TRUE(drv->createSurface(hwnd, RECTL{0, 0, 100, 100}, os2::SURF_VISIBLE));
    drv->setPointerShape(hwnd, SPTR_TEXT, nullptr, POINTL{0, 0});
    drv->setPointerShape(hwnd, 0, nullptr, POINTL{0, 0});   // hidden
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    drv->setPointerShape(hwnd, 0, img, POINTL{3, 12});
    cairo_surface_destroy(img);
    drv->bell(800, 50);
    drv->destroySurface(hwnd);
    XSync(dpy, False);
    // The settings of the bell are the user's and stay.
    XKeyboardState ks;
    XGetKeyboardControl(dpy, &ks);
    EXPECT_NE(ks.bell_pitch, 800);
}

// The root's background: scaled, tiled with a count, normal (centred),
// and none gives the default back and forgets the pixmap.
TEST_F(X11Driver, RootBackground)
{
    // 64x64 in four quadrants: red green / blue white.
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
    auto *px = reinterpret_cast<uint32_t *>(cairo_image_surface_get_data(img));
    int stride = cairo_image_surface_get_stride(img) / 4;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            px[y * stride + x] = y < 32 ? (x < 32 ? 0xFF0000 : 0x00FF00) : (x < 32 ? 0x0000FF : 0xFFFFFF);
    cairo_surface_mark_dirty(img);
    Atom rootPm = XInternAtom(dpy, "_XROOTPMAP_ID", False);
    auto hasPixmap = [&] {
        Atom t;
        int f;
        unsigned long n = 0, after;
        unsigned char *d = nullptr;
        XGetWindowProperty(dpy, root, rootPm, 0, 1, False, XA_PIXMAP, &t, &f, &n, &after, &d);
        if (d)
            XFree(d);
        return n == 1;
    };
    auto settle = [&] {
        XSync(dpy, False);
        std::this_thread::sleep_for(200ms);
    };

    drv->setRootBackground(img, os2::BG_SCALED, 0, false);
    settle();
    EXPECT_TRUE(hasPixmap());
    EXPECT_EQ(pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(pixel(W - 5, 5), 0x00FF00u);
    EXPECT_EQ(pixel(5, H - 5), 0x0000FFu);
    screenshot("background_scaled");

    // Four across and down: each image is W/4 wide, each quadrant W/8.
    drv->setRootBackground(img, os2::BG_TILED, 4, false);
    settle();
    EXPECT_EQ(pixel(W / 8 + 20, 20), 0x00FF00u);
    EXPECT_EQ(pixel(W / 4 + 20, 20), 0xFF0000u);
    EXPECT_EQ(pixel(W / 4 + W / 8 + 20, 20), 0x00FF00u);
    EXPECT_EQ(pixel(20, H / 4 + 20), 0xFF0000u);

    drv->setRootBackground(img, os2::BG_NORMAL, 0, false);
    settle();
    EXPECT_EQ(pixel(W / 2 - 10, H / 2 - 10), 0xFF0000u);
    EXPECT_EQ(pixel(W / 2 + 10, H / 2 + 10), 0xFFFFFFu);
    EXPECT_EQ(pixel(W / 2 - 40, H / 2), 0x000000u);   // outside the centred image

    drv->setRootBackground(nullptr, os2::BG_NONE, 0, false);
    settle();
    EXPECT_FALSE(hasPixmap());

    // Not asked to keep it: gone when the driver closes.
    drv->setRootBackground(img, os2::BG_SCALED, 0, false);
    settle();
    drv->close();
    drv.reset();
    settle();
    EXPECT_FALSE(hasPixmap());
    EXPECT_NE(pixel(5, 5), 0xFF0000u);

    // Asked to keep it: it outlives the driver's connection.
    drv.reset(os2::createX11Driver());
    ASSERT_TRUE(drv->open(&sink));
    drv->setRootBackground(img, os2::BG_SCALED, 0, true);
    settle();
    drv->close();
    drv.reset();
    settle();
    EXPECT_TRUE(hasPixmap());
    EXPECT_EQ(pixel(5, 5), 0xFF0000u);
    // Free the kept pixmap so that the other tests see the bare root.
    Atom t;
    int f;
    unsigned long n = 0, after;
    unsigned char *d = nullptr;
    XGetWindowProperty(dpy, root, rootPm, 0, 1, True, XA_PIXMAP, &t, &f, &n, &after, &d);
    if (d && n == 1)
        XKillClient(dpy, *reinterpret_cast<Pixmap *>(d));
    if (d)
        XFree(d);
    XSetWindowBackgroundPixmap(dpy, root, None);
    XClearWindow(dpy, root);
    XSync(dpy, False);
    cairo_surface_destroy(img);
}

// A server of the test's own, to be killed; its display's name.
pid_t privateServer(std::string *display)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t xvfb = fork();
    if (xvfb < 0)
        return -1;
    if (xvfb == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = 0;
    for (int i = 0; i < 100 && n <= 0; ++i) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0)
            n = read(fds[0], buf, sizeof buf - 1);
    }
    close(fds[0]);
    if (n <= 0) {
        kill(xvfb, SIGKILL);
        waitpid(xvfb, nullptr, 0);
        return -1;
    }
    *display = ":" + std::string(buf, strcspn(buf, "\n"));
    return xvfb;
}

os2::Driver *driverOn(const std::string &display)
{
    std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", display.c_str(), 1);
    os2::Driver *drv = os2::createX11Driver();
    setenv("DISPLAY", saved.c_str(), 1);
    return drv;
}

// The server goes away: displayLost is reported once; later calls are
// harmless.
TEST(X11DriverLost, DisplayGoneIsReported)
{
    signal(SIGPIPE, SIG_IGN);   // as a program of the platform has it
    std::string display;
    pid_t xvfb = privateServer(&display);
    ASSERT_GT(xvfb, 0) << "the second Xvfb did not start";
    std::unique_ptr<os2::Driver> drv(driverOn(display));
    ASSERT_NE(drv, nullptr);
    Sink sink;
    ASSERT_TRUE(drv->open(&sink));
    EXPECT_EQ(drv->screenSize().cx, 640);
    ASSERT_TRUE(drv->createSurface(0x80003001, RECTL{0, 0, 50, 50}, os2::SURF_VISIBLE));

    kill(xvfb, SIGKILL);
    waitpid(xvfb, nullptr, 0);
    EXPECT_TRUE(sink.waitFor([](const Sink::Event &e) { return e.kind == Sink::Event::Lost; }, 5000ms));
    // Everything after is a no-op, not a crash.
    drv->flush(0x80003001, RECTL{0, 0, 50, 50});
    drv->applyForeign({os2::ForeignOp{}});
    EXPECT_FALSE(drv->createSurface(0x80003002, RECTL{0, 0, 10, 10}, 0));
    EXPECT_FALSE(drv->grabKey(VK_F1, 0, 0));
    drv->bell(440, 10);
    std::this_thread::sleep_for(200ms);
    int lost = 0;
    sink.waitFor([&](const Sink::Event &e) { lost += e.kind == Sink::Event::Lost; return false; }, 10ms);
    EXPECT_EQ(lost, 1);
    drv->close();
}

// The server goes away while windows are being painted (a logout ends
// the server at any moment): every put ends, and the driver still answers
// the window manager, which must go on to save and quit. 0 when so; 1
// when the loss was not reported; 2 when a put did not end.
int PaintWhileTheServerGoes(int round)
{
    signal(SIGPIPE, SIG_IGN);   // as a program of the platform has it
    std::string display;
    pid_t xvfb = privateServer(&display);
    if (xvfb <= 0)
        return 3;
    // A round that cannot start leaves no server behind.
    auto failed = [&] {
        kill(xvfb, SIGKILL);
        waitpid(xvfb, nullptr, 0);
        return 3;
    };
    std::unique_ptr<os2::Driver> drv(driverOn(display));
    Sink sink;
    if (!drv || !drv->open(&sink))
        return failed();
    const HWND hwnds[2] = {0x80003001, 0x80003002};
    if (!drv->createSurface(hwnds[0], RECTL{0, 0, 400, 300}, os2::SURF_VISIBLE) ||
        !drv->createSurface(hwnds[1], RECTL{100, 100, 340, 280}, os2::SURF_VISIBLE))
        return failed();
    // The event thread runs once its record connection is set up: the
    // loss is to come while windows are painted, not while that opens.
    if (!sink.waitFor([](const Sink::Event &e) { return e.kind == Sink::Event::Exposed; }, 5000ms))
        return failed();
    std::atomic<bool> stop{false};
    std::atomic<int> puts{0};
    std::thread painter([&] {
        for (int i = 0; !stop; ++i) {
            drv->flush(hwnds[i % 2], RECTL{0, 0, 400, 300});
            ++puts;
        }
    });
    while (puts < 20 + round * 7)
        std::this_thread::sleep_for(1ms);
    kill(xvfb, SIGKILL);
    waitpid(xvfb, nullptr, 0);
    // The painter's puts go on ending.
    int before = puts;
    auto until = std::chrono::steady_clock::now() + 5s;
    while (puts < before + 10 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    if (puts < before + 10)
        _exit(2);   // the painter holds the driver: nothing more can end
    stop = true;
    painter.join();
    // Reported once the painter leaves the event thread its turn.
    bool reported = sink.waitFor([](const Sink::Event &e) { return e.kind == Sink::Event::Lost; }, 5000ms);
    if (drv->createSurface(0x80003003, RECTL{0, 0, 10, 10}, 0))
        return 4;
    drv->destroySurface(hwnds[0]);
    drv->destroySurface(hwnds[1]);
    drv->close();
    return reported ? 0 : 1;
}

// Each round in a process of its own: a program has one display, and
// Xlib's extensions keep what they knew of a lost one.
TEST(X11DriverLost, ServerGoneWhilePainting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int round = 0; round < 8; ++round)
        EXPECT_EXIT(_exit(PaintWhileTheServerGoes(round)), ::testing::ExitedWithCode(0), "") << "round " << round;
}

} // namespace
