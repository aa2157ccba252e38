// xconn.cpp - the X11 driver's connection, error handling, event thread
// and report delivery.
//
// The event thread polls the connection, the RECORD data connection and a
// wakeup pipe; before it sleeps it drains XPending, processes recorded
// input, refreshes the foreign windows that changed and delivers what it
// queued. Asynchronous errors on windows that went away meanwhile are
// normal on X and ignored, any other goes to the trace; a lost connection is reported once and the
// thread ends, and every later call becomes a no-op.
#include "x11driver.hpp"
#include "settings.hpp"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace os2::x11 {

namespace {

// Clients read per round of the event thread; between rounds input is
// read and the lock is free for the window manager's calls.
constexpr size_t kRefreshSlice = 16;

// Every driver of the process (tests make several): the handlers are
// the process's, and each error belongs to the driver of its connection.
std::mutex g_drvLock;
std::vector<X11Driver *> g_drivers;

X11Driver *driverOf(Display *d)
{
    std::lock_guard lk(g_drvLock);
    for (X11Driver *drv : g_drivers)
        if (drv->owns(d))
            return drv;
    return nullptr;
}

// Errors that only say that a window went away, or changed hands,
// between two of our requests: normal on X, where other programs' windows
// come and go at any moment.
bool harmless(const XErrorEvent &e)
{
    // Core request codes (X11/Xproto.h, whose BOOL clashes with ours).
    constexpr int X_ConfigureWindow = 12, X_SetInputFocus = 42;
    switch (e.error_code) {
    case BadWindow:
    case BadDrawable:
        return true;
    case BadMatch:
        // Focus on a window unmapped meanwhile; a sibling reparented meanwhile.
        return e.request_code == X_SetInputFocus || e.request_code == X_ConfigureWindow;
    }
    return false;
}

// Into the trace with the request that failed: an error we did not expect
// is a fault to be found, not counted and forgotten.
void traceError(Display *d, const XErrorEvent &e)
{
    char text[128] = "", req[64] = "", num[16];
    XGetErrorText(d, e.error_code, text, sizeof text);
    std::snprintf(num, sizeof num, "%d", e.request_code);
    XGetErrorDatabaseText(d, "XRequest", num, num, req, sizeof req);
    std::fprintf(stderr, "os2: X error %d (%s) on request %s (%d.%d), resource 0x%lx, serial %lu\n", e.error_code,
                 text, req, e.request_code, e.minor_code, e.resourceid, e.serial);
}

int onXError(Display *d, XErrorEvent *e)
{
    if (X11Driver *drv = driverOf(d)) {
        drv->xError(d, *e);
        return 0;
    }
    // Another connection in the process (a test's): report, never exit.
    traceError(d, *e);
    return 0;
}

int onIOError(Display *d)
{
    if (X11Driver *drv = driverOf(d))
        drv->ioError(d);
    return 0;
}

// Without this Xlib ends the process when the server goes away; we end
// in order instead (the window manager saves and quits).
void onIOErrorExit(Display *d, void *)
{
    if (X11Driver *drv = driverOf(d))
        drv->ioError(d);
}

} // namespace

void installExitHandler(Display *d)
{
    XSetIOErrorExitHandler(d, onIOErrorExit, nullptr);
}

X11Driver::X11Driver(Display *dpy) : dpy_(dpy)
{
    dpyName_ = DisplayString(dpy);
    screen_ = DefaultScreen(dpy);
    root_ = RootWindow(dpy, screen_);
    visual_ = DefaultVisual(dpy, screen_);
    directPut_ = takesImagePixels(dpy, screen_);
    if (directPut_)
        putGc_ = XCreateGC(dpy, root_, 0, nullptr);
    scrW_ = DisplayWidth(dpy, screen_);
    scrH_ = DisplayHeight(dpy, screen_);
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        wakePipe_[0] = wakePipe_[1] = -1;
    {
        std::lock_guard lk(g_drvLock);
        g_drivers.push_back(this);
    }
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onIOError);
    installExitHandler(dpy_);
    initAtoms();
}

X11Driver::~X11Driver()
{
    close();
    {
        std::lock_guard lk(mu_);
        if (dpy_ && !lost_)
            XCloseDisplay(dpy_);
        dpy_ = nullptr;
    }
    std::lock_guard lk(g_drvLock);
    std::erase(g_drivers, this);
    for (int fd : wakePipe_)
        if (fd >= 0)
            ::close(fd);
}

Atom X11Driver::atom(const char *n)
{
    return XInternAtom(dpy_, n, False);
}

void X11Driver::initAtoms()
{
    static const char *names[] = {
        "WM_STATE", "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_CLASS", "WM_NAME", "UTF8_STRING",
        "_NET_WM_NAME", "_NET_WM_PID", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_MAXIMIZED_VERT",
        "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_CLIENT_LIST",
        "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_NET_MOVERESIZE_WINDOW", "_NET_RESTACK_WINDOW",
        "_NET_CLOSE_WINDOW", "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_WINDOW_TYPE",
        "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_FRAME_EXTENTS", "_XROOTPMAP_ID",
        "ESETROOT_PMAP_ID", "_MOTIF_WM_HINTS", "_NET_WM_STATE_ABOVE"};
    constexpr int n = sizeof names / sizeof names[0];
    static_assert(sizeof(Atoms) == n * sizeof(Atom), "one name per atom");
    Atom got[n];
    if (!XInternAtoms(dpy_, const_cast<char **>(names), n, False, got))
        std::memset(got, 0, sizeof got);
    std::memcpy(&a_, got, sizeof a_);
}

void X11Driver::xError(Display *d, const XErrorEvent &e)
{
    if (trapping_) {
        // Asked for by a caller that looks at the answer (a key grab).
        ++errors_;
        lastError_ = e.error_code;
        return;
    }
    if (!harmless(e))
        traceError(d, e);
}

void X11Driver::ioError(Display *d)
{
    lost_ = true;
    wake();
}

void X11Driver::wake()
{
    if (wakePipe_[1] >= 0) {
        char c = 1;
        (void)!::write(wakePipe_[1], &c, 1);
    }
}

bool X11Driver::open(DriverSink *sink)
{
    std::lock_guard lk(mu_);
    sink_ = sink;
    if (!usable() || thread_.joinable())
        return usable();
    stop_ = false;
    // Events on the root only make the server flush recorded input to
    // us: it holds that input until it writes to some client, and with
    // nobody else watching the pointer that can take a second. A window
    // manager holds the root's button presses; selecting them then fails
    // and leaves the first mask, which still has the pointer's motion.
    const long rootMask = SubstructureNotifyMask | PropertyChangeMask | PointerMotionMask | ButtonReleaseMask;
    XSelectInput(dpy_, root_, rootMask);
    XSync(dpy_, False);
    trapping_ = true;                    // BadAccess under a manager
    XSelectInput(dpy_, root_, rootMask | ButtonPressMask);
    XSync(dpy_, False);
    trapping_ = false;
    readModifierMap();
    checkWm();
    // Read the windows now so that enumForeign answers at once; their
    // creation reports go out from the event thread.
    scan();
    refreshDirty();
    updateStacking();
    XFlush(dpy_);
    // Global input is recorded on a connection of its own, set up by the
    // event thread: the start does not wait for a second connection.
    thread_ = std::thread([this] {
        startRecord();
        eventThread();
    });
    return true;
}

// Runs on the event thread before its loop, mu_ not held: the second
// connection is opened unlocked, so the window manager's first calls
// (its first windows) do not wait for it.
void X11Driver::startRecord()
{
    {
        std::lock_guard lk(mu_);
        if (stop_ || !usable())
            return;
        int maj = 0, min = 0;
        if (!XRecordQueryVersion(dpy_, &maj, &min)) {
            std::fprintf(stderr, "os2: the X server has no RECORD extension: no global input\n");
            return;
        }
    }
    Display *rec = XOpenDisplay(dpyName_.c_str());
    if (!rec)
        return;
    std::lock_guard lk(mu_);
    XRecordRange *range = (stop_ || !usable()) ? nullptr : XRecordAllocRange();
    if (!range) {
        // A connection to a server that went away is not closed: Xlib's
        // close of a broken display crashes (as in close()).
        if (!lost_)
            XCloseDisplay(rec);
        return;
    }
    recDpy_ = rec;
    installExitHandler(recDpy_);
    range->device_events.first = KeyPress;
    range->device_events.last = MotionNotify;
    XRecordClientSpec spec = XRecordAllClients;
    recCtx_ = XRecordCreateContext(dpy_, 0, &spec, 1, &range, 1);
    XFree(range);
    XSync(dpy_, False);
    if (!recCtx_ || !XRecordEnableContextAsync(recDpy_, recCtx_, recordCallback, reinterpret_cast<XPointer>(this))) {
        std::fprintf(stderr, "os2: cannot record X input: no global input\n");
        if (!lost_)
            XCloseDisplay(recDpy_);
        recDpy_ = nullptr;
        return;
    }
    XFlush(recDpy_);
}

void X11Driver::close()
{
    std::thread t;
    {
        std::lock_guard lk(mu_);
        stop_ = true;
        wake();
        t = std::move(thread_);
    }
    if (t.joinable() && t.get_id() != std::this_thread::get_id())
        t.join();
    std::lock_guard lk(mu_);
    if (usable()) {
        for (const Grab &g : grabs_)
            for (unsigned lock : lockCombos())
                XUngrabKey(dpy_, g.keycode, g.mods | lock, root_);
        grabs_.clear();
        if (!keepRoot_)
            restoreRoot();
        for (auto &[h, s] : surfaces_) {
            if (s.xs)
                cairo_surface_destroy(s.xs);
            cairo_surface_destroy(s.img);
            XDestroyWindow(dpy_, s.win);
        }
        surfaces_.clear();
        surfaceWin_.clear();
        if (recDpy_ && recCtx_) {
            XRecordDisableContext(dpy_, recCtx_);
            XRecordFreeContext(dpy_, recCtx_);
        }
        XSync(dpy_, False);
    }
    if (recDpy_) {
        if (!lost_)
            XCloseDisplay(recDpy_);
        recDpy_ = nullptr;
        recCtx_ = 0;
    }
    // The connection itself stays: the window manager may still reach
    // the driver while the process ends.
    sink_ = nullptr;
}

void X11Driver::eventThread()
{
    for (;;) {
        int fd = -1, recFd = -1, timeout = 1000;
        {
            std::lock_guard lk(mu_);
            if (stop_)
                return;
            if (!lost_) {
                while (!lost_ && XPending(dpy_)) {
                    XEvent ev;
                    XNextEvent(dpy_, &ev);
                    handleEvent(ev);
                }
                if (!lost_ && recDpy_)
                    XRecordProcessReplies(recDpy_);
                if (!lost_) {
                    if (needScan_)
                        scan();
                    int settling = refreshDirty(kRefreshSlice);
                    updateStacking();
                    int due = putsDue();
                    if (due >= 0)
                        timeout = due;
                    if (settling >= 0)
                        timeout = std::min(timeout, settling);
                    int xdnd = xdndTick(dpy_);
                    if (xdnd >= 0)
                        timeout = std::min(timeout, xdnd);
                    XFlush(dpy_);
                }
            }
            if (lost_ && !lostReported_) {
                lostReported_ = true;
                Report r;
                r.kind = Report::Lost;
                queue(std::move(r));
            }
            fd = lost_ ? -1 : ConnectionNumber(dpy_);
            recFd = (lost_ || !recDpy_) ? -1 : ConnectionNumber(recDpy_);
        }
        reports_.deliver(mu_, sink_);
        {
            std::lock_guard lk(mu_);
            if (lost_) {
                if (lostReported_ && reports_.empty())
                    return;
            } else if (XEventsQueued(dpy_, QueuedAlready) > 0 || !reports_.empty() || dueDirty()) {
                // Read meanwhile by a call of the window manager: the
                // socket will not wake us for these.
                continue;
            }
        }
        pollfd p[3] = {{wakePipe_[0], POLLIN, 0}, {fd, POLLIN, 0}, {recFd, POLLIN, 0}};
        int r = ::poll(p, 3, timeout);
        if (r > 0 && (p[0].revents & POLLIN)) {
            char buf[64];
            while (::read(wakePipe_[0], buf, sizeof buf) > 0) {
            }
        }
        if (r > 0 && ((p[1].revents & (POLLHUP | POLLERR)) || (p[2].revents & (POLLHUP | POLLERR)))) {
            // XPending on the next round reads the end of the stream and
            // raises the I/O error; make sure it does.
            std::lock_guard lk(mu_);
            if (!lost_)
                XNoOp(dpy_), XSync(dpy_, False);
        }
    }
}

} // namespace os2::x11

namespace os2 {

// Opens the display now so that a display that cannot be reached falls
// back to the memory driver instead of failing later.
Driver *createX11Driver()
{
    XInitThreads();
    std::string name = setting("DISPLAY");
    Display *dpy = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!dpy) {
        std::fprintf(stderr, "os2: cannot open the X display \"%s\"\n", name.c_str());
        return nullptr;
    }
    return new x11::X11Driver(dpy);
}

} // namespace os2
