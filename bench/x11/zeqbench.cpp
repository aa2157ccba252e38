// zeqbench - timings of the program on a real X server, against peers.
//
//   zeqbench --bindir DIR --label NAME --out FILE [--reps N] [--starts N]
//            [--xterms N] [--cases menu,move,startup]
//
// Runs on $DISPLAY (a private server started by bench/run-x11). Every
// program it measures is started here and stopped again; timings are taken
// from the moment the triggering request leaves this client to the moment
// the answering event (the last damage, the last ConfigureNotify, the
// MapNotify) is read from the server, so both sides of a comparison pay
// the same delivery costs.
//
// One line per case goes to --out: label, case, unit, count, median, min,
// p90, max, failures. ZEQBENCH_VERBOSE=1 shows the programs' stderr and
// every event taken into a timing; ZEQBENCH_SAMPLES=1 every sample of a
// case; ZEQBENCH_STRACE=FILE traces the program's X traffic during the
// desktop moves (ZEQBENCH_STRACE_SET=trace=... other calls), and
// ZEQBENCH_STATUS=flags gives the program other desktop flags there.
#include "os2.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <ctime>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- time and figures ------------------------------------------------------------

double now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void sleepMs(double ms)
{
    if (ms > 0)
        usleep(useconds_t(ms * 1000));
}

struct Figures {
    int n = 0;
    double median = 0, min = 0, p90 = 0, max = 0;
};

Figures figuresOf(std::vector<double> v)
{
    Figures f;
    f.n = int(v.size());
    if (v.empty())
        return f;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        double pos = q * double(v.size() - 1);
        size_t lo = size_t(pos);
        size_t hi = std::min(lo + 1, v.size() - 1);
        return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
    };
    f.median = at(0.5);
    f.min = v.front();
    f.p90 = at(0.9);
    f.max = v.back();
    return f;
}

// ---- options and output ----------------------------------------------------------------

struct Options {
    std::string bindir;
    std::string label = "bare";
    std::string out;
    std::set<std::string> cases{"menu", "move", "startup"};
    int reps = 50;
    int starts = 10;
    int xterms = 128;
    bool wm = false;
};
Options opt;

void record(const std::string &name, const std::vector<double> &v, int failures, const char *unit = "ms")
{
    Figures f = figuresOf(v);
    if (std::getenv("ZEQBENCH_SAMPLES")) {
        std::fprintf(stderr, "ZB samples %s:", name.c_str());
        for (double x : v)
            std::fprintf(stderr, " %.2f", x);
        std::fprintf(stderr, "\n");
    }
    std::printf("  %-8s %-28s n=%-3d median %9.3f  min %9.3f  p90 %9.3f  max %9.3f %s%s\n", opt.label.c_str(),
                name.c_str(), f.n, f.median, f.min, f.p90, f.max, unit,
                failures ? ("  (" + std::to_string(failures) + " failed)").c_str() : "");
    std::fflush(stdout);
    if (opt.out.empty())
        return;
    FILE *fp = std::fopen(opt.out.c_str(), "ab");   // binary: the platform's text mode writes CR LF
    if (!fp)
        return;
    std::fprintf(fp, "%s\t%s\t%s\t%d\t%.3f\t%.3f\t%.3f\t%.3f\t%d\n", opt.label.c_str(), name.c_str(), unit, f.n,
                 f.median, f.min, f.p90, f.max, failures);
    std::fclose(fp);
}

// A desktop move alternates: the windows go off the screen, then come
// back. The two differ (windows brought into view repaint), so each
// direction is reported too.
//
// The two directions are reported apart, never as one median over both:
// they fall in two groups. A move onto the screen is over when the moved
// windows have repainted (their last damage), which comes after their
// last ConfigureNotify; both end points are reported.
bool damageOff();

struct MoveRuns {
    std::vector<double> events, painted;   // to the last event, to the last repaint
    std::vector<bool> off;
    int failures = 0;
};

void recordMoves(const std::string &name, const MoveRuns &r)
{
    std::vector<double> away, back, backPainted;
    for (size_t i = 0; i < r.events.size() && i < r.off.size(); ++i) {
        (r.off[i] ? away : back).push_back(r.events[i]);
        if (!r.off[i] && i < r.painted.size() && r.painted[i] > 0)
            backPainted.push_back(r.painted[i]);
    }
    record(name + " off the screen", away, r.failures);
    record(name + " onto the screen", back, r.failures);
    if (!damageOff())
        record(name + " onto the screen, repainted", backPainted, r.failures);
}

[[noreturn]] void die(const std::string &why);

// ---- children ----------------------------------------------------------------------------

std::set<pid_t> children;

pid_t spawn(const std::vector<std::string> &argv, const std::string &dir, const std::vector<std::string> &env)
{
    pid_t pid = fork();
    if (pid < 0)
        die("fork failed");
    if (pid == 0) {
        // Nothing started here outlives the harness.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setpgid(0, 0);
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(126);
        for (const std::string &e : env)
            putenv(strdup(e.c_str()));
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            if (!std::getenv("ZEQBENCH_VERBOSE"))
                dup2(devnull, 2);
        }
        std::vector<char *> a;
        for (const std::string &s : argv)
            a.push_back(const_cast<char *>(s.c_str()));
        a.push_back(nullptr);
        execvp(a[0], a.data());
        _exit(127);
    }
    children.insert(pid);
    return pid;
}

bool exited(pid_t pid, int *status = nullptr)
{
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) {
        children.erase(pid);
        if (status)
            *status = st;
        return true;
    }
    return false;
}

// Asks politely first; a program that does not end in time is killed.
void stop(pid_t pid, int sig = SIGTERM, double graceMs = 10000)
{
    if (!children.count(pid))
        return;
    kill(pid, sig);
    double end = now() + graceMs;
    while (now() < end) {
        if (exited(pid))
            return;
        sleepMs(10);
    }
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    children.erase(pid);
}

void stopAll()
{
    for (pid_t p : std::vector<pid_t>(children.begin(), children.end())) {
        kill(-p, SIGKILL);
        kill(p, SIGKILL);
    }
    for (pid_t p : std::vector<pid_t>(children.begin(), children.end()))
        waitpid(p, nullptr, 0);
    children.clear();
}

std::vector<std::string> tempDirs;

void die(const std::string &why)
{
    std::fprintf(stderr, "zeqbench: %s\n", why.c_str());
    stopAll();
    for (const std::string &d : tempDirs)
        std::system(("rm -rf '" + d + "'").c_str());
    std::exit(1);
}

void onSignal(int)
{
    // Only async-safe calls: the children are killed by group.
    for (pid_t p : children) {
        kill(-p, SIGKILL);
        kill(p, SIGKILL);
    }
    _exit(130);
}

std::string makeTemp(const char *tag)
{
    // Under $TMPDIR where the caller gives one (bench/run-x11 removes it
    // whole, also after an interrupted run).
    const char *base = std::getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/zeqbench-" + tag + "-XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
        die("cannot make a temporary directory");
    tempDirs.push_back(buf.data());
    return buf.data();
}

bool writeFile(const std::string &path, const std::string &text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
    return bool(f);
}

std::string procStatus(pid_t pid, const char *key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, std::strlen(key), key) == 0 && line.size() > std::strlen(key) &&
            line[std::strlen(key)] == ':')
            return line.substr(std::strlen(key) + 1);
    return "";
}

double statusKb(pid_t pid, const char *key)
{
    std::string v = procStatus(pid, key);
    return v.empty() ? -1 : std::atof(v.c_str());
}

// ---- X ----------------------------------------------------------------------------------

Display *dpy;
::Window root;
int scrW, scrH;
int damageEvent, damageError;

int xerrors(Display *, XErrorEvent *)
{
    return 0;   // windows come and go under us; a stale id is harmless
}

struct Ev {
    int type = 0;
    ::Window win = 0;    // the window the event is about
    double t = 0;        // when it was read
    int x = 0, y = 0, w = 0, h = 0;
    bool override = false;
};

std::set<::Window> damaged;   // windows with a damage object

// ZEQBENCH_NODAMAGE=1: no damage objects at all, to see what following
// the repaints costs the cases that are timed by other events.
bool damageOff()
{
    static bool off = std::getenv("ZEQBENCH_NODAMAGE") != nullptr;
    return off;
}

void trackDamage(::Window w)
{
    if (!damageOff() && damaged.insert(w).second)
        XDamageCreate(dpy, w, XDamageReportRawRectangles);
}

// Reads what the server has sent until `until` or until `done` says so.
void pump(double until, const std::function<bool(const Ev &)> &done)
{
    for (;;) {
        while (XPending(dpy)) {
            double t = now();
            XEvent xe;
            XNextEvent(dpy, &xe);
            Ev e;
            e.t = t;
            e.type = xe.type;
            switch (xe.type) {
            case CreateNotify:
                e.win = xe.xcreatewindow.window;
                e.override = xe.xcreatewindow.override_redirect;
                if (xe.xcreatewindow.parent == root)
                    trackDamage(e.win);
                break;
            case MapNotify:
                e.win = xe.xmap.window;
                e.override = xe.xmap.override_redirect;
                if (xe.xmap.event != root)
                    continue;
                break;
            case UnmapNotify:
                e.win = xe.xunmap.window;
                if (xe.xunmap.event != root)
                    continue;
                break;
            case DestroyNotify:
                e.win = xe.xdestroywindow.window;
                if (xe.xdestroywindow.event != root)
                    continue;
                damaged.erase(e.win);
                break;
            case ConfigureNotify:
                if (xe.xconfigure.event != root)
                    continue;
                e.win = xe.xconfigure.window;
                e.x = xe.xconfigure.x;
                e.y = xe.xconfigure.y;
                e.w = xe.xconfigure.width;
                e.h = xe.xconfigure.height;
                break;
            case ReparentNotify:
                e.win = xe.xreparent.window;
                break;
            default:
                if (xe.type == damageEvent + XDamageNotify) {
                    auto &d = reinterpret_cast<XDamageNotifyEvent &>(xe);
                    e.win = d.drawable;
                    e.x = d.area.x;
                    e.y = d.area.y;
                    e.w = d.area.width;
                    e.h = d.area.height;
                    break;
                }
                continue;
            }
            if (done && done(e))
                return;
        }
        double left = until - now();
        if (left <= 0)
            return;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, int(std::ceil(std::min(left, 100.0))));
        if (p.revents & (POLLERR | POLLHUP))
            die("the X server went away");
    }
}

void drain(double ms)
{
    pump(now() + ms, nullptr);
}

std::string nameOf(::Window w)
{
    char *name = nullptr;
    std::string s;
    if (XFetchName(dpy, w, &name) && name)
        s = name;
    if (name)
        XFree(name);
    return s;
}

// The window itself or, under a window manager, the client inside a frame.
::Window findNamed(::Window w, const std::string &name, int depth = 0)
{
    if (nameOf(w) == name)
        return w;
    if (depth >= 3)
        return 0;
    ::Window r, p, *kids = nullptr;
    unsigned n = 0;
    ::Window found = 0;
    if (XQueryTree(dpy, w, &r, &p, &kids, &n)) {
        for (unsigned i = 0; i < n && !found; ++i)
            found = findNamed(kids[i], name, depth + 1);
        if (kids)
            XFree(kids);
    }
    return found;
}

std::vector<::Window> rootChildren()
{
    std::vector<::Window> v;
    ::Window r, p, *kids = nullptr;
    unsigned n = 0;
    if (XQueryTree(dpy, root, &r, &p, &kids, &n)) {
        v.assign(kids, kids + n);
        if (kids)
            XFree(kids);
    }
    return v;
}

bool viewable(::Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

void motion(int x, int y)
{
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, 0);
    XFlush(dpy);
}

void button(unsigned b, bool down)
{
    XTestFakeButtonEvent(dpy, b, down, 0);
    XFlush(dpy);
}

void key(KeySym ks)
{
    KeyCode kc = XKeysymToKeycode(dpy, ks);
    XTestFakeKeyEvent(dpy, kc, True, 0);
    XTestFakeKeyEvent(dpy, kc, False, 0);
    XFlush(dpy);
}

// ---- the program ----------------------------------------------------------------------------

std::string runtimeDir;

std::vector<std::string> zeqEnv(const char *driver)
{
    return {std::string("OS2_DRIVER=") + driver, "OS2_MSGBOX_ANSWER=default", "XDG_RUNTIME_DIR=" + runtimeDir,
            "OS2_MSGBOX_LOG=" + runtimeDir + "/boxes.log"};
}

std::string os2Path(const std::string &host)
{
    std::string s = "C:" + host;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

// A running copy holds the instance semaphore's lock file open.
bool waitRunning(pid_t pid, double ms)
{
    std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    double end = now() + ms;
    while (now() < end) {
        if (DIR *d = opendir(fds.c_str())) {
            bool found = false;
            while (dirent *e = readdir(d)) {
                char target[512];
                ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
                if (n > 0) {
                    target[n] = 0;
                    found = found || std::strstr(target, "ZEQ_SEM.SEM");
                }
            }
            closedir(d);
            if (found)
                return true;
        }
        if (exited(pid))
            return false;
        sleepMs(10);
    }
    return false;
}

// The program's default desktop flags without the spooler window
// (DS_DEFAULT less DS_SPOOLER): virtual desktop, overview, click to move.
constexpr ULONG kDesktopNoSpooler = 0x4052;

struct Settings {
    ULONG status = 0;          // 0: the program's default
    ULONG click = 115;         // WM_BUTTON1DBLCLK
    ULONG scroll = 100;
};

// A program directory of its own: the program, its libraries, a menu of
// `entries` program entries and a profile with the settings asked for.
std::string programDir(int entries, const Settings &s)
{
    std::string dir = makeTemp("prog");
    for (const char *f : {"zeq", "libos2.so", "zeqhook.so", "doscall1.so"})
        if (std::system(("cp '" + opt.bindir + "/" + f + "' '" + dir + "/'").c_str()) != 0)
            die(std::string("cannot copy ") + f + " from " + opt.bindir);
    // The program's other files, where they are built.
    for (const char *f : {"zeq.hlp", "zeqspool.so"})
        std::system(("cp '" + opt.bindir + "/" + f + "' '" + dir + "/' 2>/dev/null").c_str());
    std::ostringstream cfg;
    cfg << "PROFILE START\n";
    for (int i = 1; i <= entries; ++i)
        cfg << "MENUITEM\nPgmTitle: Program " << i << "\nPgmName: true\nSessionType: PROG_PM\n";
    cfg << "MENUCONTROL\nPgmTitle: Config ~Menu\nPROFILE END\n";
    writeFile(dir + "/zeq.cfg", cfg.str());

    // A first run without a display writes the whole profile on close;
    // then the settings asked for replace their keys.
    pid_t pid = spawn({dir + "/zeq"}, dir, zeqEnv("memory"));
    if (!waitRunning(pid, 20000))
        die("the program did not start on the memory driver (" + dir + ")");
    sleepMs(200);
    stop(pid);
    HINI hini = PrfOpenProfile(0, os2Path(dir + "/zeq.ini").c_str());
    if (!hini)
        die("no profile written by the first run in " + dir);
    const char *app = "Zeq Desktop Configuration";
    if (s.status)
        PrfWriteProfileData(hini, app, "Desktop Status", &s.status, 4);
    PrfWriteProfileData(hini, app, "Click Flag", &s.click, 4);
    PrfWriteProfileData(hini, app, "Scroll Percentage", &s.scroll, 4);
    PrfCloseProfile(hini);
    return dir;
}

bool isZeq(::Window w, int depth = 0)
{
    XClassHint ch{};
    bool yes = false;
    if (XGetClassHint(dpy, w, &ch)) {
        yes = ch.res_class && std::strcmp(ch.res_class, "Zeq") == 0;
        if (ch.res_name)
            XFree(ch.res_name);
        if (ch.res_class)
            XFree(ch.res_class);
    }
    if (yes || depth >= 2)
        return yes;
    ::Window r, p, *kids = nullptr;
    unsigned n = 0;
    if (XQueryTree(dpy, w, &r, &p, &kids, &n)) {
        for (unsigned i = 0; i < n && !yes; ++i)
            yes = isZeq(kids[i], depth + 1);
        if (kids)
            XFree(kids);
    }
    return yes;
}

// The overview is the program's window titled "Zeq Overview"; where our
// windows carry no title on the server, it is the one of the program's
// ordinary top-levels (or their frames) that stays mapped once the
// start-up has settled: message boxes of the start come and go before it.
// Gives the time of its MapNotify.
::Window waitOverview(double *when, double settleMs = 1200)
{
    std::map<::Window, double> maps;
    double lastMap = 0;
    ::Window named = 0;
    double end = now() + 20000;
    while (now() < end && !named) {
        double until = lastMap ? std::min(end, lastMap + settleMs) : end;
        bool fresh = false;
        pump(until, [&](const Ev &e) {
            if (e.type == MapNotify && !e.override && !maps.count(e.win)) {
                maps[e.win] = e.t;
                lastMap = e.t;
                fresh = true;
                if (findNamed(e.win, "Zeq Overview"))
                    named = e.win;
                return true;
            }
            return false;
        });
        if (named) {
            *when = maps[named];
            return named;
        }
        if (!fresh && lastMap)
            break;
    }
    ::Window best = 0;
    for (auto &[w, t] : maps)
        if (viewable(w) && isZeq(w) && (!best || t > maps[best]))
            best = w;
    if (best)
        *when = maps[best];
    return best;
}

// Starts the program on the display and waits for its overview.
pid_t startZeq(const std::string &dir, double *mapMs = nullptr)
{
    double t0 = now(), when = 0;
    pid_t pid = spawn({dir + "/zeq"}, dir, zeqEnv("x11"));
    ::Window w = waitOverview(&when);
    if (!w) {
        stop(pid);
        return 0;
    }
    if (mapMs)
        *mapMs = when - t0;
    return pid;
}

// ---- 1. root click to popup menu painted ------------------------------------------------------

struct Shown {
    bool ok = false;
    double mapped = 0, painted = 0;   // from the trigger
    int damages = 0;
    int w = 0, h = 0;
    ::Window win = 0;
};

// After the trigger at t0: the first override-redirect root child mapped
// is the menu; it is painted when no damage has come for `quietMs`.
Shown awaitMenuQuiet(double t0, double quietMs = 150)
{
    Shown s;
    double lastDamage = 0;
    std::vector<Ev> early;   // damage read before the map event
    pump(now() + 10000, [&](const Ev &e) {
        if (e.type == damageEvent + XDamageNotify)
            early.push_back(e);
        if (e.type == MapNotify && e.override) {
            if (std::getenv("ZEQBENCH_VERBOSE"))
                std::fprintf(stderr, "ZB %.3f trigger, %.3f mapped\n", t0, e.t);
            s.win = e.win;
            s.mapped = e.t - t0;
            return true;
        }
        return false;
    });
    if (!s.win)
        return s;
    s.painted = s.mapped;
    for (const Ev &e : early)
        if (e.win == s.win) {
            ++s.damages;
            s.painted = std::max(s.painted, e.t - t0);
        }
    lastDamage = now();
    double hardEnd = now() + 5000;
    for (;;) {
        bool more = false;
        pump(std::min(lastDamage + quietMs, hardEnd), [&](const Ev &e) {
            if (e.type == damageEvent + XDamageNotify && e.win == s.win) {
                if (std::getenv("ZEQBENCH_VERBOSE"))
                    std::fprintf(stderr, "ZB %.3f damage %d,%d %dx%d\n", e.t, e.x, e.y, e.w, e.h);
                ++s.damages;
                s.painted = std::max(s.painted, e.t - t0);
                lastDamage = e.t;
                more = true;
                return true;
            }
            return false;
        });
        if (!more || now() >= hardEnd)
            break;
    }
    XWindowAttributes a;
    if (XGetWindowAttributes(dpy, s.win, &a)) {
        s.w = a.width;
        s.h = a.height;
    }
    s.ok = s.damages > 0;
    if (std::getenv("ZEQBENCH_VERBOSE"))
        std::fprintf(stderr, "zeqbench: window 0x%lx %dx%d mapped %.3f painted %.3f, %d damage events\n", s.win, s.w,
                     s.h, s.mapped, s.painted, s.damages);
    return s;
}

bool awaitUnmap(::Window w, double ms)
{
    bool gone = false;
    pump(now() + ms, [&](const Ev &e) {
        gone = (e.type == UnmapNotify || e.type == DestroyNotify) && e.win == w;
        return gone;
    });
    return gone;
}

bool wmRunning()
{
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char *data = nullptr;
    bool yes = XGetWindowProperty(dpy, root, XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                  XA_WINDOW, &type, &format, &n, &after, &data) == Success && n == 1;
    if (data)
        XFree(data);
    return yes;
}

void trackAllTopLevels()
{
    for (::Window w : rootChildren())
        trackDamage(w);
    XSync(dpy, False);
}

const int kWarmup = 3;   // first runs of every case, not counted

// The shows of a menu after the warm-up: painted ones, and how many were not.
struct MenuRuns {
    std::vector<Shown> shown;
    int failures = 0;
    void add(int i, const Shown &s)
    {
        if (i < kWarmup)
            return;
        if (s.ok)
            shown.push_back(s);
        else
            ++failures;
    }
};

void reportMenu(const std::string &name, const MenuRuns &menuRuns)
{
    const std::vector<Shown> &runs = menuRuns.shown;
    int failures = menuRuns.failures;
    std::vector<double> painted, mapped;
    int dmg = 0, w = 0, h = 0;
    for (const Shown &s : runs) {
        painted.push_back(s.painted);
        mapped.push_back(s.mapped);
        dmg += s.damages;
        w = s.w;
        h = s.h;
    }
    record(name + " painted", painted, failures);
    record(name + " mapped", mapped, failures);
    if (!runs.empty())
        std::printf("  %-8s %-28s window %dx%d, %.1f damage events per show\n", opt.label.c_str(), name.c_str(), w, h,
                    double(dmg) / double(runs.size()));
}

const int kMenuX = 200, kMenuY = 150;

void menuZeq(int entries)
{
    std::string dir = programDir(entries, Settings{});
    pid_t pid = startZeq(dir);
    if (!pid)
        die("the program's overview did not appear");
    drain(800);
    trackAllTopLevels();
    motion(kMenuX, kMenuY);
    drain(100);
    MenuRuns runs;
    double lastPress = 0;
    for (int i = 0; i < kWarmup + opt.reps; ++i) {
        // Far enough from the last press that this one starts a new pair.
        sleepMs(lastPress + 650 - now());
        button(1, true);
        button(1, false);
        sleepMs(15);
        double t0 = now();
        button(1, true);
        lastPress = now();
        button(1, false);
        Shown s = awaitMenuQuiet(t0);
        if (s.win) {
            key(XK_Escape);
            if (!awaitUnmap(s.win, 1000)) {
                // Not dismissed by the key: a click elsewhere does.
                sleepMs(lastPress + 650 - now());
                motion(scrW - 5, scrH - 5);
                button(1, true);
                button(1, false);
                lastPress = now();
                awaitUnmap(s.win, 1000);
                motion(kMenuX, kMenuY);
            }
        }
        runs.add(i, s);
    }
    stop(pid);
    reportMenu("zeq menu " + std::to_string(entries + 1), runs);
}

void menuJgmenu(int entries)
{
    std::string dir = makeTemp("jg");
    std::ostringstream csv;
    for (int i = 1; i <= entries; ++i)
        csv << "Program " << i << ",true\n";
    csv << "Config Menu,true\n";
    writeFile(dir + "/menu.csv", csv.str());
    writeFile(dir + "/jgmenurc", "stay_alive = 1\nhide_on_startup = 1\nposition_mode = pointer\n"
                                 "tint2_look = 0\nicon_size = 0\ncsv_cmd = \n");
    motion(kMenuX, kMenuY);
    drain(50);
    size_t before = damaged.size();
    pid_t pid = spawn({"jgmenu", "--config-file=" + dir + "/jgmenurc", "--csv-file=" + dir + "/menu.csv",
                       "--hide-on-startup"},
                      dir, {"HOME=" + dir, "XDG_CONFIG_HOME=" + dir, "XDG_CACHE_HOME=" + dir});
    // Ready for the signal once its window exists and it has settled.
    double end = now() + 10000;
    while (damaged.size() == before && now() < end)
        drain(50);
    drain(1500);
    if (exited(pid))
        die("jgmenu ended at start-up");
    trackAllTopLevels();
    MenuRuns runs;
    for (int i = 0; i < kWarmup + opt.reps; ++i) {
        double t0 = now();
        kill(pid, SIGUSR1);
        Shown s = awaitMenuQuiet(t0);
        if (s.win) {
            key(XK_Escape);
            awaitUnmap(s.win, 1000);
        }
        drain(50);
        runs.add(i, s);
    }
    stop(pid);
    reportMenu("jgmenu menu " + std::to_string(entries + 1), runs);
}

// ---- 2. a desktop move of real xterms ------------------------------------------------------------

struct Term {
    ::Window client = 0;
    ::Window top = 0;    // the root child: the client, or its frame
    int x = 0, y = 0;
    int hx = 0, hy = 0;  // where it started (the client's request position)
    int away = 0;        // unmapped by a move to that side (-1 left, 1 right)
};

std::vector<Term> terms;

void startXterms()
{
    terms.clear();
    int cols = 16;
    for (int i = 0; i < opt.xterms; ++i) {
        int x = 8 + (i % cols) * 62, y = 8 + (i / cols) * 90;
        spawn({"xterm", "-T", "zeqbench-term", "-geometry", "8x2+" + std::to_string(x) + "+" + std::to_string(y),
               "-e", "sleep", "100000"},
              "", {});
    }
    double end = now() + 60000;
    bool framed = wmRunning();
    for (;;) {
        drain(200);
        terms.clear();
        for (::Window top : rootChildren()) {
            ::Window c = findNamed(top, "zeqbench-term");
            // Under a window manager only once it has put the client in a frame.
            if (c && viewable(top) && (!framed || c != top)) {
                Term t;
                t.client = c;
                t.top = top;
                terms.push_back(t);
            }
        }
        if (std::getenv("ZEQBENCH_VERBOSE"))
            std::fprintf(stderr, "ZB %zu xterms mapped\n", terms.size());
        if (int(terms.size()) >= opt.xterms)
            break;
        if (now() > end)
            die("only " + std::to_string(terms.size()) + " of " + std::to_string(opt.xterms) + " xterms appeared");
    }
    drain(500);
    for (Term &t : terms) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, t.top, &a)) {
            t.x = a.x;
            t.y = a.y;
        }
        // A move request places the client's window with its frame's
        // corner where the request says (NorthWest gravity): the frame's
        // place is what to ask for.
        t.hx = t.x;
        t.hy = t.y;
        trackDamage(t.top);
        trackDamage(t.client);
    }
    XSync(dpy, False);
}

// From t0 to the last ConfigureNotify that brings a terminal by about dx:
// all of them, or as many as come before a pause of `quietMs`.
struct Moved {
    bool ok = false;
    double last = 0;
    double painted = 0;  // the last repaint of a moved window, 0 if none came
    int count = 0;
};

Moved awaitMoved(double t0, int dx, double timeoutMs = 5000, double quietMs = 200)
{
    std::map<::Window, Term *> byTop;
    for (Term &t : terms)
        byTop[t.top] = &t;
    std::set<::Window> done;
    std::set<::Window> mine;             // where their repaints show
    for (const Term &t : terms)
        mine.insert(t.top), mine.insert(t.client);
    Moved m;
    double hardEnd = now() + timeoutMs;
    double lastSeen = 0;
    for (;;) {
        double until = lastSeen ? std::min(hardEnd, lastSeen + quietMs) : hardEnd;
        bool more = false;
        pump(until, [&](const Ev &e) {
            if (e.type == damageEvent + XDamageNotify && mine.count(e.win))
                m.painted = e.t - t0;
            if (e.type != ConfigureNotify && e.type != UnmapNotify && e.type != MapNotify)
                return false;
            auto it = byTop.find(e.win);
            if (std::getenv("ZEQBENCH_VERBOSE"))
                std::fprintf(stderr, "ZB %.3f %s 0x%lx %d,%d %dx%d %s\n", e.t - t0,
                             e.type == ConfigureNotify ? "configure" : e.type == MapNotify ? "map" : "unmap", e.win,
                             e.x, e.y, e.w, e.h, it == byTop.end() ? "(other)" : "");
            if (it == byTop.end())
                return false;
            Term &t = *it->second;
            // Moved by about dx; or, through a window manager that keeps
            // windows on the screen, put away (unmapped) or brought back.
            bool arrived = e.type == ConfigureNotify ? std::abs((e.x - t.x) - dx) <= std::abs(dx) / 2
                                                     : e.type == UnmapNotify ? dx * t.away <= 0 : t.away != 0;
            if (arrived) {
                done.insert(e.win);
                m.last = e.t - t0;
                if (e.type != ConfigureNotify)
                    t.away = e.type == UnmapNotify ? (dx < 0 ? -1 : 1) : 0;
            }
            lastSeen = e.t;
            more = true;
            return true;   // the pause is measured from this one
        });
        if (done.size() == terms.size() || !more || now() >= hardEnd)
            break;
    }
    m.count = int(done.size());
    m.ok = m.count > 0;
    // A second configure of the same windows still belongs to the move;
    // their repaints go on until they pause.
    if (m.ok) {
        double end = now() + 3000, quiet = now() + 150;
        while (now() < std::min(end, quiet)) {
            pump(std::min(end, quiet), [&](const Ev &e) {
                if (e.type == ConfigureNotify && byTop.count(e.win)) {
                    m.last = e.t - t0;
                } else if (e.type == damageEvent + XDamageNotify && mine.count(e.win)) {
                    m.painted = e.t - t0;
                    quiet = e.t + 100;
                }
                return false;
            });
        }
    }
    for (Term &t : terms) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, t.top, &a)) {
            t.x = a.x;
            t.y = a.y;
        }
    }
    return m;
}

// On the screen: the terminals start there and a move takes them all
// off it or back (the program may have left them off).
bool termsShown()
{
    // Most of them: the program's table may leave one where it was.
    size_t on = 0;
    for (const Term &t : terms)
        on += t.away == 0 && t.x > -scrW / 2 && t.x < scrW;
    return !terms.empty() && on * 2 > terms.size();
}

// Where they are now: the next case's moves are told by it.
void readTermPlaces()
{
    for (Term &t : terms) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, t.top, &a))
            t.x = a.x, t.y = a.y;
    }
}

// The plain batch: every window moved, then one round trip; with grab,
// under a server grab as the program sends its batches (the server then
// applies the batch whole before anything else).
void moveXlibBatch(const std::string &name, bool grab = false)
{
    MoveRuns r;
    // All on the screen first: the program may have left them off it, and
    // the one its table had no room for where it was.
    readTermPlaces();
    bool moved = false;
    for (const Term &t : terms)
        if (t.x < 0 || t.x >= scrW) {
            XMoveWindow(dpy, t.top, t.hx, t.hy);
            moved = true;
        }
    if (moved) {
        XSync(dpy, False);
        drain(300);
        readTermPlaces();
    }
    for (int i = 0; i < kWarmup + opt.reps; ++i) {
        bool shown = termsShown();
        int dx = shown ? -scrW : scrW;
        drain(30);
        double t0 = now();
        if (grab)
            XGrabServer(dpy);
        for (const Term &t : terms)
            XMoveWindow(dpy, t.top, t.x + dx, t.y);
        if (grab)
            XUngrabServer(dpy);
        XSync(dpy, False);
        Moved m = awaitMoved(t0, dx);
        if (i < kWarmup)
            continue;
        if (m.count == int(terms.size()))
            r.events.push_back(m.last), r.painted.push_back(m.painted), r.off.push_back(shown);
        else
            ++r.failures;
    }
    // Left on the screen, as they started.
    if (!termsShown())
        for (const Term &t : terms)
            XMoveWindow(dpy, t.top, t.x + scrW, t.y);
    XSync(dpy, False);
    drain(200);
    readTermPlaces();
    recordMoves(name + " " + std::to_string(terms.size()), r);
}

// Through a window manager, one client at a time: a configure request to
// a screen further left (and back), then the frame's ConfigureNotify
// before the next. The manager decides where the frame goes: one that
// keeps frames on the screen answers with the nearest place it allows.
void moveOneByOne()
{
    MoveRuns r;
    int kept = 0;   // frames the manager did not let go off the screen
    for (int i = 0; i < kWarmup + opt.reps; ++i) {
        bool away = i % 2 == 0;
        drain(30);
        double t0 = now();
        bool ok = true;
        double last = 0;
        for (Term &t : terms) {
            XMoveWindow(dpy, t.client, away ? t.hx - scrW : t.hx, t.hy);
            XFlush(dpy);
            bool moved = false;
            pump(now() + 2000, [&](const Ev &e) {
                if (e.type == ConfigureNotify && std::getenv("ZEQBENCH_VERBOSE"))
                    std::fprintf(stderr, "ZB %.3f one-by-one 0x%lx at %d,%d (waiting for 0x%lx)\n", e.t - t0, e.win,
                                 e.x, e.y, t.top);
                if (e.type == ConfigureNotify && e.win == t.top) {
                    moved = true;
                    last = e.t - t0;
                    if (away && i == 0 && e.x + e.w > 0)
                        ++kept;
                    t.x = e.x;
                    t.y = e.y;
                }
                return moved;
            });
            ok = ok && moved;
        }
        if (i < kWarmup)
            continue;
        if (ok)
            r.events.push_back(last), r.painted.push_back(0), r.off.push_back(away);
        else
            ++r.failures;
    }
    for (Term &t : terms)
        XMoveWindow(dpy, t.client, t.hx, t.hy);
    XSync(dpy, False);
    drain(300);
    for (Term &t : terms) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, t.top, &a)) {
            t.x = a.x;
            t.y = a.y;
        }
    }
    recordMoves("wm one-by-one move " + std::to_string(terms.size()), r);
    if (kept)
        std::printf("  %-8s %-28s %d of %zu frames kept on the screen by the window manager\n", opt.label.c_str(),
                    "wm one-by-one move", kept, terms.size());
}

void sendToRoot(::Window w, const char *type, long d0, long d1 = 0, long d2 = 0)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy, type, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = d0;
    e.xclient.data.l[1] = d1;
    e.xclient.data.l[2] = d2;
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// Under a window manager, alternately off and back by a batch of one
// request per window, sent at once and then one round trip: `off` and
// `back` send a window's request. The end is every frame unmapped, or
// mapped again (and repainted).
void moveByBatch(const std::string &name, const std::function<void(Term &)> &off,
                 const std::function<void(Term &)> &back)
{
    MoveRuns r;
    bool away = false;
    for (int i = 0; i < kWarmup + opt.reps; ++i) {
        drain(30);
        double t0 = now();
        for (Term &t : terms)
            (away ? back : off)(t);
        XSync(dpy, False);
        Moved m = awaitMoved(t0, away ? scrW : -scrW);
        away = !away;
        if (i < kWarmup)
            continue;
        if (m.count == int(terms.size()))
            r.events.push_back(m.last), r.painted.push_back(m.painted), r.off.push_back(away);
        else
            ++r.failures;
    }
    if (away) {
        for (Term &t : terms)
            back(t);
        XSync(dpy, False);
        awaitMoved(now(), scrW);
    }
    drain(300);
    recordMoves(name + " " + std::to_string(terms.size()), r);
}

// A plain client's iconify batch (ICCCM WM_CHANGE_STATE) and its way back
// (the hidden state taken off, as the program does; a map where the
// manager has no such state): the best a request per window can do where
// only unmapping takes a window off the manager's screen.
void moveIconifyBatch()
{
    Atom hidden = XInternAtom(dpy, "_NET_WM_STATE_HIDDEN", False);
    bool netHidden = false;
    {
        Atom type;
        int fmt;
        unsigned long n = 0, after;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy, root, XInternAtom(dpy, "_NET_SUPPORTED", False), 0, 4096, False, XA_ATOM, &type,
                               &fmt, &n, &after, &data) == Success && data) {
            Atom *a = reinterpret_cast<Atom *>(data);
            netHidden = std::find(a, a + n, hidden) != a + n;
            XFree(data);
        }
    }
    moveByBatch(
        "xlib iconify batch", [](Term &t) { XIconifyWindow(dpy, t.client, DefaultScreen(dpy)); },
        [&](Term &t) {
            if (netHidden)
                sendToRoot(t.client, "_NET_WM_STATE", 0 /* remove */, long(hidden), 0);
            else
                XMapWindow(dpy, t.client);
        });
}

// The manager's own desktop switch of the same windows (to its second
// desktop and back): what a user of that manager compares with.
void moveDesktopSwitch()
{
    sendToRoot(root, "_NET_NUMBER_OF_DESKTOPS", 2);
    XSync(dpy, False);
    drain(300);
    bool first = true;
    moveByBatch(
        "wm desktop switch",
        [&](Term &) {
            if (first)
                sendToRoot(root, "_NET_CURRENT_DESKTOP", 1, CurrentTime);
            first = false;
        },
        [&](Term &) {
            if (!first)
                sendToRoot(root, "_NET_CURRENT_DESKTOP", 0, CurrentTime);
            first = true;
        });
}

// The program moves the desktop when the pointer arrives at an edge.
void moveZeq()
{
    Settings s;
    // Virtual desktop and overview; the edge scrolls without a click.
    const char *status = std::getenv("ZEQBENCH_STATUS");
    s.status = status ? ULONG(std::strtoul(status, nullptr, 0)) : kDesktopNoSpooler;
    s.scroll = 100;
    std::string dir = programDir(20, s);
    pid_t pid = startZeq(dir);
    if (!pid)
        die("the program's overview did not appear");
    pid_t tracer = 0;
    if (const char *out = std::getenv("ZEQBENCH_STRACE")) {
        const char *set = std::getenv("ZEQBENCH_STRACE_SET");
        tracer = spawn({"strace", "-f", "-ttt", "-e", set ? set : "trace=writev,write,sendmsg,poll,recvmsg,read", "-o",
                        out, "-p", std::to_string(pid)},
                       "", {});
    }
    drain(1500);
    MoveRuns r;
    std::vector<double> moved;
    int &failures = r.failures;
    int streak = 0;
    bool flipped = false;
    int dir1 = -1;   // the windows move left when the pointer is at the right edge
    for (int i = 0; i < kWarmup + opt.reps; ++i) {
        motion(scrW / 2, scrH / 2);
        drain(60);
        int dx = dir1 * scrW;
        bool shownBefore = termsShown();
        double t0 = now();
        if (std::getenv("ZEQBENCH_VERBOSE")) {
            timespec rt;
            clock_gettime(CLOCK_REALTIME, &rt);
            std::fprintf(stderr, "ZB move at %ld.%06ld\n", long(rt.tv_sec), long(rt.tv_nsec / 1000));
        }
        motion(dx < 0 ? scrW - 1 : 0, scrH / 2);
        Moved m = awaitMoved(t0, dx, i == 0 ? 3000 : 5000);
        if (i == 0 && m.count == 0 && !flipped) {
            // Started at that end of the desktop: the other way first.
            if (std::getenv("ZEQBENCH_VERBOSE"))
                std::fprintf(stderr, "ZB no move to the %s: the other way first\n", dx < 0 ? "right" : "left");
            flipped = true;
            dir1 = -dir1;
            --i;
            continue;
        }
        dir1 = -dir1;
        // A move that never completes is not waited for fifty times.
        streak = m.ok ? 0 : streak + 1;
        if (streak >= 3) {
            failures += kWarmup + opt.reps - i - 1 + (i >= kWarmup ? 1 : 0);
            std::fprintf(stderr, "zeqbench: %s: the desktop move does not complete; case abandoned\n",
                         opt.label.c_str());
            break;
        }
        if (i < kWarmup)
            continue;
        if (m.ok) {
            r.events.push_back(m.last);
            r.painted.push_back(m.painted);
            r.off.push_back(shownBefore);
            moved.push_back(m.count);
        } else {
            ++failures;
        }
    }
    motion(scrW / 2, scrH / 2);
    if (tracer)
        stop(tracer, SIGINT, 2000);
    // The same batch while the program watches the windows: what its
    // reading of their changes costs the server.
    if (!wmRunning())
        moveXlibBatch("xlib batch move with zeq running");
    stop(pid);
    recordMoves("zeq desktop move " + std::to_string(terms.size()), r);
    record("zeq desktop move windows moved", moved, failures, "windows");
}

// ---- 3. start-up -------------------------------------------------------------------------------------

// The message boxes the program has shown so far (one line each).
std::vector<std::string> boxesShown()
{
    std::vector<std::string> v;
    std::ifstream in(runtimeDir + "/boxes.log");
    std::string line;
    while (std::getline(in, line))
        v.push_back(line);
    return v;
}

// The start itself, not a message box in it: the profile leaves out the
// spooler (not built here), the program directory holds everything the
// program looks for. A start that shows a box all the same (its beeps and
// its answer hold the start up) is a failed sample.
void startup()
{
    Settings s;
    s.status = kDesktopNoSpooler;
    std::string dir = programDir(20, s);
    std::vector<double> t, rss, hwm;
    int failures = 0;
    for (int i = 0; i < opt.starts; ++i) {
        double ms = 0;
        size_t before = boxesShown().size();
        pid_t pid = startZeq(dir, &ms);
        if (!pid) {
            ++failures;
            continue;
        }
        drain(1500);
        std::vector<std::string> boxes = boxesShown();
        if (boxes.size() > before) {
            for (size_t k = before; k < boxes.size(); ++k)
                std::fprintf(stderr, "zeqbench: %s: the start showed a box: %s\n", opt.label.c_str(), boxes[k].c_str());
            ++failures;
            stop(pid);
            continue;
        }
        t.push_back(ms);
        rss.push_back(statusKb(pid, "VmRSS"));
        hwm.push_back(statusKb(pid, "VmHWM"));
        stop(pid);
    }
    record("zeq start to overview", t, failures);
    record("zeq VmRSS after start", rss, failures, "kB");
    record("zeq VmHWM after start", hwm, failures, "kB");
}

std::set<std::string> splitList(const std::string &s)
{
    std::set<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ','))
        if (!item.empty())
            out.insert(item);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto val = [&]() -> std::string {
            if (i + 1 >= argc)
                die("missing value after " + a);
            return argv[++i];
        };
        if (a == "--bindir")
            opt.bindir = val();
        else if (a == "--label")
            opt.label = val();
        else if (a == "--out")
            opt.out = val();
        else if (a == "--reps")
            opt.reps = std::max(1, std::atoi(val().c_str()));
        else if (a == "--starts")
            opt.starts = std::max(1, std::atoi(val().c_str()));
        else if (a == "--xterms")
            opt.xterms = std::max(1, std::atoi(val().c_str()));
        else if (a == "--cases")
            opt.cases = splitList(val());
        else
            die("unknown option " + a);
    }
    if (opt.bindir.empty())
        die("--bindir is required");
    signal(SIGINT, onSignal);
    signal(SIGTERM, onSignal);
    signal(SIGHUP, onSignal);

    dpy = XOpenDisplay(nullptr);
    if (!dpy)
        die("cannot open the display");
    XSetErrorHandler(xerrors);
    int ev, er, maj, min;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError))
        die("the server has no DAMAGE extension");
    if (!XTestQueryExtension(dpy, &ev, &er, &maj, &min))
        die("the server has no XTEST extension");
    root = DefaultRootWindow(dpy);
    scrW = DisplayWidth(dpy, DefaultScreen(dpy));
    scrH = DisplayHeight(dpy, DefaultScreen(dpy));
    XSelectInput(dpy, root, SubstructureNotifyMask);
    trackAllTopLevels();
    runtimeDir = makeTemp("rt");
    chmod(runtimeDir.c_str(), 0700);

    std::printf("zeqbench: %s on %s (%dx%d), %ld cores, %d repetitions\n", opt.label.c_str(), DisplayString(dpy),
                scrW, scrH, sysconf(_SC_NPROCESSORS_ONLN), opt.reps);
    std::fflush(stdout);
    if (opt.cases.count("menu")) {
        for (int n : {19, 1499}) {
            menuZeq(n);
            menuJgmenu(n);
        }
    }
    if (opt.cases.count("move")) {
        startXterms();
        if (!wmRunning()) {
            moveXlibBatch("xlib batch move");
            moveXlibBatch("xlib grabbed batch move", true);
        } else {
            moveOneByOne();
            moveIconifyBatch();
            moveDesktopSwitch();
        }
        moveZeq();
        for (pid_t p : std::vector<pid_t>(children.begin(), children.end()))
            kill(p, SIGTERM);
        drain(300);
    }
    if (opt.cases.count("startup"))
        startup();
    stopAll();
    for (const std::string &d : tempDirs)
        std::system(("rm -rf '" + d + "'").c_str());
    XCloseDisplay(dpy);
    return 0;
}
