// The whole program on a real X server with a private CUPS scheduler:
// "Zeq Spoo~ler" from the desktop's popup menu shows the spooler window,
// and a hold chosen from its context menu over a real job is seen by the
// scheduler. Zeq's main loop runs on a thread of this test (so its shared
// record can be read); every click goes through xdotool.
#include "os2.h"
#include "zeqmain.h"
#include "profile.h"
#include "os2test_dlg.h"
#include "cupsd.hpp"
#include "spooler.h"

#include <cairo.h>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Shared by the fixture and the helpers. SetUpTestSuite fills dpy, W and H before the first
// conversion from PM to X coordinates, which needs H.
Display *dpy;
int W, H;
HAB hab;
HMQ hmq;
std::thread program;
// Set by the program's thread once ZeqMain has returned. Teardown polls it because std::thread has
// no join with a time limit.
std::atomic<bool> programEnded{false};
std::string cfgPath, iniPath;
os2test::PrivateCupsd *cupsd;
int jobId;
std::mutex muBoxes;
// Text of the message boxes met so far, one to a line, for the failure messages.
std::string boxes;

// Answers message boxes in place of a user. The question about closing gets "yes", so that
// teardown's WM_CLOSE can go through; another box gets its default button, or OK when idDefault is
// 0.
ULONG APIENTRY Answer(PVOID, const OS2TESTBOX *box)
{
    std::lock_guard<std::mutex> g(muBoxes);
    boxes += std::string("\n  ") + (box->pszText ? box->pszText : "");
    if (box->pszText && std::strcmp(box->pszText, "Are you sure you want to close Zeq?") == 0)
        return MBID_YES;
    return box->idDefault ? box->idDefault : MBID_OK;
}
const OS2TESTRESPONDER responder{Answer, nullptr, nullptr, nullptr};

// Polls every 20 ms and handles no messages, as the program has its own thread for that. The last
// test after the deadline counts a condition that came true during the final sleep, and gives a
// limit of 0 one try.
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

// Returns 0 when xdotool succeeds. The text passes through a shell, so an argument with special
// characters needs its own quotes, as the window name '^Zeq Spooler$' has.
int Xdo(const std::string &args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

// A PM screen point as X coordinates.
std::string XAt(POINTL p) { return std::to_string(p.x) + " " + std::to_string(H - 1 - p.y); }

// Takes a rectangle in the window's own coordinates and gives its centre on the desktop, still
// counted from the bottom; XAt then turns y over. A rectangle from 10,20 to 110,40 has the centre
// 60,30 before mapping.
POINTL Middle(HWND hwnd, const RECTL &rc)
{
    POINTL p{(rc.xLeft + rc.xRight) / 2, (rc.yBottom + rc.yTop) / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

// False when the menu has no such item or xdotool fails. The menu must already be on the screen,
// since the click goes to a place and not to a window.
bool ClickMenuItem(HWND menu, USHORT id)
{
    RECTL rc{};
    if (!WinSendMsg(menu, MM_QUERYITEMRECT, MPFROM2SHORT(id, TRUE), MPFROMP(&rc)))
        return false;
    return Xdo("mousemove " + XAt(Middle(menu, rc)) + " click 1") == 0;
}

// Looks through the desktop's direct children, where an open popup menu is found. The walk goes on
// to the end, so the last match wins; NULLHANDLE means none is shown yet, which lets WaitFor poll
// it.
HWND VisibleMenu(USHORT id)
{
    HENUM he = WinBeginEnumWindows(HWND_DESKTOP);
    HWND h, found = NULLHANDLE;
    while ((h = WinGetNextWindow(he)) != NULLHANDLE)
        if (WinQueryWindowUShort(h, QWS_ID) == id && WinIsWindowVisible(h))
            found = h;
    WinEndEnumWindows(he);
    return found;
}

// Asks the scheduler itself, so the answer does not depend on what the program's list shows. A
// result of 0 means the job was not found or the query failed; real IPP job states start at 3.
int JobState(int id)
{
    cups_job_t *jobs = nullptr;
    // No queue name and 0 for "my jobs" take in all queues and users, and CUPS_WHICHJOBS_ALL keeps
    // finished jobs in the answer. On failure n is not positive and the loop is passed over.
    int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, NULL, 0, CUPS_WHICHJOBS_ALL), st = 0;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id == id)
            st = jobs[i].state;
    cupsFreeJobs(n, jobs);
    return st;
}

std::string Variant()
{
    const char *w = std::getenv("ZEQ_E2E_WM");
    return w && *w ? w : "bare";
}

// The screen as the X server has it, to the artifact directory.
void Screenshot(const char *name)
{
    // Without an image there is no picture, but the test goes on: the pictures are not part of its
    // verdict.
    XImage *img = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, W, H, AllPlanes, ZPixmap);
    if (!img)
        return;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    unsigned char *data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // RGB24 keeps a pixel in 32 bits with the top byte unused, hence the mask. Rows are stepped by
    // cairo's stride, which is in bytes, so the cast to 32-bit pixels comes after that addition.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ((uint32_t *)(data + y * stride))[x] = XGetPixel(img, x, y) & 0xffffff;
    // Cairo must be told that the pixels were written behind its back before it uses the surface
    // again.
    cairo_surface_mark_dirty(s);
    std::string path = std::string(ZEQ_ARTIFACT_DIR) + "/e2e_spooler_" + Variant() + "_" + name + ".png";
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    XDestroyImage(img);
}

class Spooler : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr) << "run under scripts/xvfb-run-test";
        W = DisplayWidth(dpy, DefaultScreen(dpy));
        H = DisplayHeight(dpy, DefaultScreen(dpy));
        // The process id in the directory name keeps runs at the same time apart.
        cupsd = new os2test::PrivateCupsd("/tmp/zeqe2e-" + std::to_string(getpid()));
        // A skip leaves set-up here, before the program's thread exists; teardown then finds
        // nothing to join and only cleans up.
        if (!cupsd->start())
            GTEST_SKIP() << cupsd->error();
        ASSERT_TRUE(cupsd->queue("Office", "Printer by the door"));
        ASSERT_TRUE(cupsd->queue("Draft"));
        // A job in a stopped queue cannot print and finish before the test reaches it, so the
        // later hold is a real change of state.
        cupsd->run("cupsdisable Office");   // its job waits, not held
        jobId = cupsd->submit("Office", "quarterly report.pdf", false);
        ASSERT_GT(jobId, 0);

        char sz[1024];
        // readlink writes no ending zero, so the string is built from the returned length. Both
        // files take their names from the running executable, which is this test, as ZeqMain runs
        // inside it.
        ssize_t n = readlink("/proc/self/exe", sz, sizeof sz - 1);
        std::string base(sz, n > 0 ? size_t(n) : 0);
        cfgPath = base + ".cfg";
        iniPath = base + ".ini";
        std::ofstream c(cfgPath, std::ios::binary);
        c << "PROFILE START\r\nMENUCONTROL\r\nPgmTitle: The Spooler\r\nMENUCONTROL\r\nPgmTitle: Config ~Menu\r\nMENUCONTROL\r\nPgmTitle: E~xit\tF3\r\n"
             "PROFILE END\r\n";
        c.close();
        hab = WinInitialize(0);
        // Removes a profile left by an earlier run, so that the status written below does not mix
        // with old settings. Both files must be complete before the thread starts.
        std::remove(iniPath.c_str());
        HINI hini = PrfOpenProfile(hab, iniPath.c_str());
        ULONG ulStatus = DS_DEFAULT & ~DS_CLICKTOMOVE;
        // The test relies on the spooler being on by default; this stops at once if DS_DEFAULT no
        // longer has that bit.
        ASSERT_TRUE(ulStatus & DS_SPOOLER);
        PrfWriteProfileData(hini, PRF_APP_DESKTOP, "Desktop Status", &ulStatus, sizeof ulStatus);
        PrfCloseProfile(hini);

        // In place before the program starts, so that a box during start-up is answered too.
        Os2TestSetResponder(&responder);
        program = std::thread([] {
            ZeqMain();
            programEnded = true;
        });
        // The record is filled in by the other thread, so the handles are polled. The frame is
        // asked about only once the client and thread fields are set.
        ASSERT_TRUE(WaitFor([] { return HookParameters.hwndClient && HookParameters.hwndThread &&
                                        WinIsWindowVisible(HookParameters.hwndFrame); }, 15000ms))
            << "the program did not start; boxes: " << boxes;
        // This thread sends messages to the program's windows later, and a PM thread needs a queue
        // of its own for that.
        hmq = WinCreateMsgQueue(hab, 50);
    }
    static void TearDownTestSuite()
    {
        // Ends the program in steps: an ordinary close with 20 seconds to finish, then the quit
        // flag with WM_QUIT and 10 more. A thread that still runs is detached, because destroying
        // a joinable std::thread ends the whole process.
        if (program.joinable()) {
            WinPostMsg(HookParameters.hwndClient, WM_CLOSE, MPVOID, MPVOID);
            if (!WaitFor([] { return programEnded.load(); }, 20000ms)) {
                HookParameters.ulStatusFlag |= DS_QUIT;
                WinPostMsg(HookParameters.hwndClient, WM_QUIT, MPVOID, MPVOID);
            }
            if (WaitFor([] { return programEnded.load(); }, 10000ms))
                program.join();
            else
                program.detach();
        }
        // Only after the program has had its time to end, since closing may ask a question that
        // Answer must reply to.
        Os2TestSetResponder(nullptr);
        delete cupsd;
        std::remove(cfgPath.c_str());
        std::remove(iniPath.c_str());
        if (dpy)
            XCloseDisplay(dpy);
    }
};

TEST_F(Spooler, ShownFromThePopupMenuAndAHoldReachesTheScheduler)
{
    ASSERT_NE(HookParameters.hwndSpooler, NULLHANDLE) << "no spooler window; boxes: " << boxes;
    // Showing and hiding is judged by the frame, the parent of the window kept in the record.
    HWND frame = WinQueryWindow(HookParameters.hwndSpooler, QW_PARENT);
    EXPECT_FALSE(WinIsWindowVisible(frame)) << "hidden until asked for";

    // The desktop's popup menu, then its spooler entry.
    bool popped = false;
    // Up to three double clicks, 80 ms between the presses, each given 3 seconds to bring up the
    // menu. The loop stops at the first success, so an open menu is not clicked again.
    for (int i = 0; i < 3 && !popped; ++i) {
        ASSERT_EQ(Xdo("mousemove 760 650 click --repeat 2 --delay 80 1"), 0);
        popped = WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) != FALSE; }, 3000ms);
    }
    ASSERT_TRUE(popped) << "no popup menu; boxes: " << boxes;
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(ClickMenuItem(HookParameters.hwndPopupMenu, ID_SPOOLER));
    ASSERT_TRUE(WaitFor([&] { return WinIsWindowVisible(frame) != FALSE; })) << "the spooler window was not shown";
    // The check above asks PM; this one asks the X server whether a window of exactly that name is
    // mapped.
    EXPECT_TRUE(WaitFor([] { return Xdo("search --onlyvisible --name '^Zeq Spooler$'") == 0; }))
        << "the server has no shown window of that name";

    // The job's row: queue Office after Draft.
    HWND cnr = HookParameters.hwndSpoolerContainer;
    PRECORDCORE row = nullptr;
    // Takes the second record in item order. With fewer than two rows the result is null and the
    // wait goes on, as the list may still be filling.
    ASSERT_TRUE(WaitFor([&] {
        PRECORDCORE r = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)));
        r = r ? (PRECORDCORE)PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))) : nullptr;
        row = r;
        return r != nullptr;
    })) << "no rows";
    // The program shares this process, so the record's pointers can be followed directly.
    EXPECT_STREQ(((PSPOOLERRECORD)row)->apszColumn[0], "Office");
    EXPECT_STREQ(((PSPOOLERRECORD)row)->apszColumn[4], "quarterly report.pdf");
    std::this_thread::sleep_for(300ms);
    Screenshot("shown");

    QUERYRECORDRECT q{sizeof q, row, FALSE, 0};
    RECTL rc{};
    ASSERT_TRUE(WinSendMsg(cnr, CM_QUERYRECORDRECT, MPFROMP(&rc), MPFROMP(&q)));
    POINTL at = Middle(cnr, rc);
    ASSERT_EQ(Xdo("mousemove " + XAt(at) + " click 3"), 0);
    HWND menu = NULLHANDLE;
    ASSERT_TRUE(WaitFor([&] { return (menu = VisibleMenu(ID_SPOOLERMENU)) != NULLHANDLE; })) << "no context menu";
    std::this_thread::sleep_for(200ms);
    Screenshot("context_menu");
    ASSERT_TRUE(ClickMenuItem(menu, ID_SPOOLERHOLDJOB));
    EXPECT_TRUE(WaitFor([] { return JobState(jobId) == IPP_JSTATE_HELD; })) << "the scheduler has state "
                                                                            << JobState(jobId);
    // The hold must also come back to the list. The record is fetched anew on each poll, so that
    // nothing rests on the pointer taken before the hold; Office is the last row.
    EXPECT_TRUE(WaitFor([&] {
        PRECORDCORE r = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_LAST, CMA_ITEMORDER)));
        return r && std::string(((PSPOOLERRECORD)r)->apszColumn[6]) == "Paused, Normal";
    })) << "the list does not show the hold";
    std::this_thread::sleep_for(300ms);
    Screenshot("held");
}

} // namespace
