// Files dragged from another X program: a real XDND source (the project's
// xdndsource) offers file: URIs to one of our windows; the window gets a
// drag of DRM_OS2FILE items named by OS/2 paths through the drive map, and
// the source learns whether the drop was taken. Sources that speak a
// version we do not, offer no file list, or send URIs we refuse get no
// drop.
#include <gtest/gtest.h>

#include "os2.h"
#include "os2test_dos.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Drop {
    int overs = 0, leaves = 0, drops = 0, otherInput = 0;
    std::vector<std::string> names;     // container + source of each dropped item
    std::string rmf;
} g;

MRESULT EXPENTRY targetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    PDRAGINFO p = (PDRAGINFO)PVOIDFROMMP(mp1);
    switch (msg) {
    case DM_DRAGOVER: {
        ++g.overs;
        if (!DrgAccessDraginfo(p))
            return MRFROM2SHORT(DOR_NODROP, DO_UNKNOWN);
        bool ok = DrgQueryDragitemCount(p) >= 1;
        for (ULONG i = 0; i < DrgQueryDragitemCount(p); ++i)
            ok = ok && DrgVerifyRMF(DrgQueryDragitemPtr(p, i), "DRM_OS2FILE", "DRF_UNKNOWN");
        return MRFROM2SHORT(ok ? DOR_DROP : DOR_NODROP, DO_UNKNOWN);
    }
    case DM_DRAGLEAVE:
        ++g.leaves;
        return 0;
    case DM_DROP:
        ++g.drops;
        if (DrgAccessDraginfo(p)) {
            for (ULONG i = 0; i < DrgQueryDragitemCount(p); ++i) {
                PDRAGITEM it = DrgQueryDragitemPtr(p, i);
                char c[CCHMAXPATH] = "", s[CCHMAXPATH] = "", r[64] = "";
                DrgQueryStrName(it->hstrContainerName, sizeof c, c);
                DrgQueryStrName(it->hstrSourceName, sizeof s, s);
                DrgQueryStrName(it->hstrRMF, sizeof r, r);
                g.names.push_back(std::string(c) + s);
                g.rmf = r;
            }
            DrgFreeDraginfo(p);
        }
        return 0;
    case WM_PAINT: {
        RECTL rc;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
        WinFillRect(hps, &rc, CLR_WHITE);
        WinEndPaint(hps);
        return 0;
    }
    }
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST)
        ++g.otherInput;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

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

// Runs the source while our queue is served; its output and exit code.
std::pair<std::string, int> runSource(HAB hab, const std::vector<std::string> &args)
{
    std::string cmd = std::string(ZEQ_HELPER_DIR) + "/xdndsource";
    for (const std::string &a : args)
        cmd += " '" + a + "'";
    cmd += " 2>&1";
    FILE *f = popen(cmd.c_str(), "r");
    if (!f)
        return {"", -1};
    std::string out;
    std::thread reader([&] {
        char buf[256];
        while (fgets(buf, sizeof buf, f))
            out += buf;
    });
    bool done = false;
    std::thread waiter([&] {
        reader.join();
        done = true;
    });
    pump(hab, 15s, [&] { return done; });
    waiter.join();
    int st = pclose(f);
    return {out, WIFEXITED(st) ? WEXITSTATUS(st) : -1};
}

TEST(Xdnd, FilesFromAnotherProgramArriveAsOs2FileItems)
{
    setenv("OS2_DRIVER", "x11", 1);
    std::string dir = "/tmp/zeq xdnd " + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/My App.exe") << "x";
    std::ofstream(dir + "/Gr\xc3\xbcn.cmd") << "x";
    // C: is the root; D: maps the directory itself.
    setenv("OS2_DRIVES", ("C:=/;D:=" + dir).c_str(), 1);
    os2test::reloadDriveMap();

    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    int H = DisplayHeight(dpy, DefaultScreen(dpy));
    XCloseDisplay(dpy);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, "E2EDrop", targetProc, 0, 0));
    ULONG fcf = FCF_TITLEBAR | FCF_BORDER;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "E2EDrop", "Drop here", 0, NULLHANDLE, 0,
                                    &client);
    ASSERT_NE(frame, NULLHANDLE);
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    pump(hab, 1500ms, [] { return false; });
    // The middle of the client, in X root coordinates.
    POINTL pt = {150, 80};
    WinMapWindowPoints(client, HWND_DESKTOP, &pt, 1);
    std::string x = std::to_string(pt.x), y = std::to_string(H - 1 - pt.y);

    std::string uriDir = "file://" + dir;
    for (size_t i = 0; (i = uriDir.find(' ', i)) != std::string::npos;)
        uriDir.replace(i, 1, "%20");
    auto [out, rc] = runSource(hab, {"5", "text/uri-list", x, y, uriDir + "/My%20App.exe",
                                     "file://localhost" + dir.substr(0, 0) + uriDir.substr(7) + "/Gr%C3%BCn.cmd"});
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("finished 1"), std::string::npos) << out;
    EXPECT_EQ(g.drops, 1);
    EXPECT_GE(g.overs, 1);
    EXPECT_EQ(g.rmf, "<DRM_OS2FILE,DRF_UNKNOWN>");
    EXPECT_EQ(g.names, (std::vector<std::string>{os2test::os2Path(dir + "/My App.exe"),
                                                 os2test::os2Path(dir + "/Gr\xc3\xbcn.cmd")}));
    EXPECT_EQ(g.names.size() == 2 ? g.names[0].substr(0, 3) : "", "D:\\");
    EXPECT_EQ(g.otherInput, 0);   // the drag sent no mouse input to the window

    // Refused: a version we do not speak, no file list, URIs we do not take.
    struct Case {
        std::vector<std::string> args;
    };
    const Case bad[] = {
        {{"6", "text/uri-list", x, y, uriDir + "/My%20App.exe"}},
        {{"2", "text/uri-list", x, y, uriDir + "/My%20App.exe"}},
        {{"5", "text/plain", x, y, uriDir + "/My%20App.exe"}},
        {{"5", "text/uri-list", x, y, uriDir + "/../etc/passwd"}},
        {{"5", "text/uri-list", x, y, uriDir + "/x%00y"}},
        {{"5", "text/uri-list", x, y, uriDir + "/bad%zz"}},
        {{"5", "text/uri-list", x, y, "http://example.com/a.exe"}},
        {{"5", "text/uri-list", x, y, "file://otherhost/tmp/a.exe"}},
    };
    Case huge{{"5", "text/uri-list", x, y}};   // more files than a drag takes
    for (int i = 0; i < 300; ++i)
        huge.args.push_back(uriDir + "/f" + std::to_string(i));
    setenv("XDNDSOURCE_MS", "800", 1);
    std::vector<Case> all(std::begin(bad), std::end(bad));
    all.push_back(huge);
    for (const Case &c : all) {
        g = Drop();
        auto [o, r] = runSource(hab, c.args);
        EXPECT_EQ(r, 5) << c.args[0] << " " << c.args[1] << " " << c.args.back() << ": " << o;
        EXPECT_EQ(g.drops, 0) << c.args.back();
    }

    // A source that ends in the middle of its drag: the window hears the
    // drag leave, and nothing is dropped.
    setenv("XDNDSOURCE_MODE", "vanish", 1);
    g = Drop();
    auto [vo, vr] = runSource(hab, {"5", "text/uri-list", x, y, uriDir + "/My%20App.exe"});
    EXPECT_EQ(vr, 0) << vo;
    pump(hab, 3s, [] { return g.leaves > 0; });
    EXPECT_GE(g.overs, 1);
    EXPECT_EQ(g.leaves, 1);
    EXPECT_EQ(g.drops, 0);
    // One that never hands over its list and drops at once: told no after
    // the wait for the data, and the window never sees the drag.
    setenv("XDNDSOURCE_MODE", "mute", 1);
    g = Drop();
    auto t0 = std::chrono::steady_clock::now();
    auto [mo, mr] = runSource(hab, {"5", "text/uri-list", x, y, uriDir + "/My%20App.exe"});
    EXPECT_EQ(mr, 4) << mo;
    EXPECT_NE(mo.find("finished 0"), std::string::npos) << mo;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 4500ms);
    EXPECT_EQ(g.overs + g.drops, 0);
    // The next drag is taken as ever.
    unsetenv("XDNDSOURCE_MODE");
    g = Drop();
    auto [no, nr] = runSource(hab, {"5", "text/uri-list", x, y, uriDir + "/My%20App.exe"});
    EXPECT_EQ(nr, 0) << no;
    EXPECT_EQ(g.drops, 1);

    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// The other way: our drag of a file over another program's XDND-aware
// window (the project's xdndtarget) is offered to it as a file: URI.
struct Offer {
    std::string os2File;
    HWND dropped = NULLHANDLE;
    bool done = false;
} gOfferLog;

MRESULT EXPENTRY sourceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_BEGINDRAG) {
        PDRAGINFO p = DrgAllocDraginfo(1);
        std::string f = gOfferLog.os2File;
        size_t cut = f.find_last_of('\\');
        DRAGITEM di{};
        di.hwndItem = hwnd;
        di.hstrType = DrgAddStrHandle(DRT_UNKNOWN);
        di.hstrRMF = DrgAddStrHandle("<DRM_OS2FILE,DRF_UNKNOWN>");
        di.hstrContainerName = DrgAddStrHandle(f.substr(0, cut + 1).c_str());
        di.hstrSourceName = DrgAddStrHandle(f.substr(cut + 1).c_str());
        di.fsSupportedOps = DO_COPYABLE;
        DrgSetDragitem(p, &di, sizeof di, 0);
        gOfferLog.dropped = DrgDrag(hwnd, p, NULL, 0, VK_ENDDRAG, NULL);
        gOfferLog.done = true;
        DrgDeleteDraginfoStrHandles(p);
        DrgFreeDraginfo(p);
        return MRFROMLONG(TRUE);
    }
    return targetProc(hwnd, msg, mp1, mp2);
}

TEST(Xdnd, OurFileDragIsOfferedToAnotherProgram)
{
    setenv("OS2_DRIVER", "x11", 1);
    std::string dir = "/tmp/zeq xdnd src " + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/My App.exe") << "x";
    setenv("OS2_DRIVES", "C:=/", 1);
    os2test::reloadDriveMap();
    gOfferLog = Offer();
    gOfferLog.os2File = os2test::os2Path(dir + "/My App.exe");
    ASSERT_FALSE(gOfferLog.os2File.empty());

    Display *dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    int H = DisplayHeight(dpy, DefaultScreen(dpy));
    XCloseDisplay(dpy);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "E2EDragSource", sourceProc, 0, 0);
    ULONG fcf = FCF_TITLEBAR | FCF_BORDER;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "E2EDragSource", "Drag from here", 0,
                                    NULLHANDLE, 0, &client);
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);

    // The other program's window at X 600, 100 (200 x 150).
    FILE *t = popen((std::string(ZEQ_HELPER_DIR) + "/xdndtarget 600 100").c_str(), "r");
    ASSERT_NE(t, nullptr);
    char line[1024] = "";
    ASSERT_TRUE(fgets(line, sizeof line, t));
    EXPECT_STREQ(line, "ready\n");
    pump(hab, 1500ms, [] { return false; });

    POINTL pt = {150, 80};
    WinMapWindowPoints(client, HWND_DESKTOP, &pt, 1);
    std::string from = std::to_string(pt.x) + " " + std::to_string(H - 1 - pt.y);
    std::string cmd = "xdotool mousemove " + from + " mousedown 3 mousemove_relative 10 10 sleep 0.5";
    for (int k = 1; k <= 6; ++k)
        cmd += " mousemove " + std::to_string(pt.x + (700 - pt.x) * k / 6) + " " +
               std::to_string(H - 1 - pt.y + (175 - (H - 1 - pt.y)) * k / 6) + " sleep 0.1";
    cmd += " sleep 0.3 mouseup 3";   // X button 3 is PM button 2
    std::thread mover([&] { std::system(cmd.c_str()); });
    pump(hab, 10s, [] { return gOfferLog.done; });
    mover.join();

    std::string got;
    if (fgets(line, sizeof line, t))
        got = line;
    int st = pclose(t);
    std::string uri = "file://";
    for (char c : dir + "/My App.exe")
        uri += c == ' ' ? std::string("%20") : std::string(1, c);
    EXPECT_EQ(got, "data " + uri + "\\n\n");
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_TRUE(gOfferLog.done);
    EXPECT_NE(gOfferLog.dropped, NULLHANDLE);   // the other program's window took it

    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
