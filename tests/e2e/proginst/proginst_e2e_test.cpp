// The program installation notebook on a real X server: the user clicks
// "Find Application...", types a program's path into the file dialog and
// presses Enter, then OK; page 1 then holds the program, its directory,
// its title and its session type. All input goes through xdotool.
#include "os2.h"
#include "os2test_dlg.h"
#include "proginst.h"
#include "zeqmain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <sys/wait.h>

namespace {

// Counted as X does, from the upper left with y growing downwards, ready to be passed to xdotool.
struct Point { LONG x, y; };

// A control's centre in X coordinates relative to the dialog's window.
Point centreOf(HWND dlg, ULONG id)
{
    // PM counts y upwards from the lower left and X downwards from the upper left, so the result
    // is flipped within the dialog's height. In a dialog 400 high, a centre at PM y 30 becomes 400
    // - 1 - 30 = 369.
    SWP dlgPos, swp;
    WinQueryWindowPos(dlg, &dlgPos);
    HWND h = WinWindowFromID(dlg, id);
    WinQueryWindowPos(h, &swp);
    POINTL pt = {swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(h, dlg, &pt, 1);
    return {pt.x, dlgPos.cy - 1 - pt.y};
}

int Xdo(const std::string &args)
{
    // The line goes through a shell, so callers may use quotes and $(...) in args, and must quote
    // what the shell would change. The result is the raw status of std::system; the scripts below
    // ignore it.
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str());
}

// A screenshot of the whole X screen, one per variant (bare, openbox).
bool Shot(const char *name)
{
    // An unset and an empty variable both give "bare".
    const char *wm = std::getenv("ZEQ_E2E_WM");
    std::string path = std::string(ZEQ_ARTIFACT_DIR) + "/" + name + "_" + (wm && *wm ? wm : "bare") + ".png";
    return std::system(("import -window root '" + path + "' >/dev/null 2>&1").c_str()) == 0;
}

// Shared by the test and its input thread. The points are written before the thread starts, and
// the test joins it before it checks the flags.
struct Script {
    Point find{}, ok{};
    std::thread th;
    std::atomic<bool> done{false};
    std::atomic<bool> shot{false};
} script;

// Works out both click points while it has the dialog's handle, then leaves the input to a thread,
// so that this call can return and the dialog can handle what is typed. It expects to see the
// dialog once per run: assigning to a std::thread that is still joinable ends the process.
VOID APIENTRY OnDialog(PVOID, HWND dlg, ULONG id)
{
    if (id != IDD_PROGRAMINSTALLATION)
        return;

    // Page 1's button lies inside the notebook; reach it through the page.
    HWND book = WinWindowFromID(dlg, IDNB_PROGRAM);
    ULONG first = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
    HWND page = (HWND)LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(first), MPVOID));
    SWP dlgPos, swp;
    WinQueryWindowPos(dlg, &dlgPos);
    HWND btn = WinWindowFromID(page, IDPB_FINDAPPLICATION);
    WinQueryWindowPos(btn, &swp);
    POINTL pt = {swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(btn, dlg, &pt, 1);
    // The same flip as in centreOf, which can't be used here because it looks the control up
    // directly under the dialog.
    script.find = {pt.x, dlgPos.cy - 1 - pt.y};
    script.ok = centreOf(dlg, DID_OK);
    script.th = std::thread([] {
        // Kept as text: the shell runs the search anew in each command that contains it, and
        // --sync makes it wait for the window.
        const std::string win = "$(xdotool search --sync --onlyvisible --name 'Program Installation' | head -1)";
        Xdo("mousemove --window " + win + " " + std::to_string(script.find.x) + " " + std::to_string(script.find.y) +
            " click 1");
        Xdo("search --sync --onlyvisible --name 'Zeq File Search'");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // The shell sees single backslashes, and the single quotes keep it from removing them. No
        // window is named, so the keys go to whatever has the focus; hence the wait before.
        Xdo("type --delay 20 'C:\\usr\\bin\\xclock'");
        Xdo("key Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        script.shot = Shot("proginst_x11_found");
        Xdo("mousemove --window " + win + " " + std::to_string(script.ok.x) + " " + std::to_string(script.ok.y) +
            " click 1");
        // Set last: it tells that the script ran through, not that each xdotool call succeeded.
        script.done = true;
    });
}

// ---- a drop from another X program ---------------------------------------------

struct DropScript {
    Point ok{};
    // Text, as they are only pasted into the helper's command line.
    std::string x, y;
    std::thread th;
    std::atomic<bool> done{false};
    std::atomic<bool> shot{false};
    std::string out;
    // Stays -1 when the helper could not be started or did not exit by itself.
    int rc = -1;
} drop;

// Like OnDialog, but the drop point is in root coordinates, which the helper is given, while the
// OK button stays relative to the dialog.
VOID APIENTRY OnDropDialog(PVOID, HWND dlg, ULONG id)
{
    if (id != IDD_PROGRAMINSTALLATION)
        return;

    HWND book = WinWindowFromID(dlg, IDNB_PROGRAM);
    ULONG first = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
    HWND page = (HWND)LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(first), MPVOID));
    // The middle of the "Executable:" field, in X root coordinates.
    HWND field = WinWindowFromID(page, IDEF_PGMNAME);
    SWP swp;
    WinQueryWindowPos(field, &swp);
    POINTL pt = {swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(field, HWND_DESKTOP, &pt, 1);
    drop.x = std::to_string(pt.x);
    // Flipped within the screen's height here: on a screen 768 high, PM y 500 becomes 267.
    drop.y = std::to_string(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - 1 - pt.y);
    drop.ok = centreOf(dlg, DID_OK);
    drop.th = std::thread([] {
        const std::string win = "$(xdotool search --sync --onlyvisible --name 'Program Installation' | head -1)";
        Xdo("search --sync --onlyvisible --name 'Program Installation'");
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        Shot("proginst_x11_before_drop");
        // The helper's error output is joined to its normal output, so a failed check can print
        // both.
        std::string cmd = std::string(ZEQ_HELPER_DIR) + "/xdndsource 5 text/uri-list " + drop.x + " " + drop.y +
                          " file:///usr/bin/xclock 2>&1";
        FILE *f = popen(cmd.c_str(), "r");
        if (f) {
            char buf[256];
            // Read to the end before pclose, so the helper can't block on a full pipe.
            while (fgets(buf, sizeof buf, f))
                drop.out += buf;
            int st = pclose(f);
            drop.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        drop.shot = Shot("proginst_x11_dropped");
        Xdo("mousemove --window " + win + " " + std::to_string(drop.ok.x) + " " + std::to_string(drop.ok.y) +
            " click 1");
        drop.done = true;
    });
}

const OS2TESTRESPONDER responder{nullptr, OnDialog, nullptr, nullptr};
const OS2TESTRESPONDER dropResponder{nullptr, OnDropDialog, nullptr, nullptr};

// Static, because HookParameters keeps a pointer to it after Start returns.
KEYDATA keys[ZEQ_KEYCOUNT];

// The queue and the shared record as the program has them, and a new
// entry's record.
void Start(HAB *phab, HMQ *phmq, PSESSIONDATA psd, const char *title)
{
    setenv("OS2_DRIVES", "C:=/", 1);
    *phab = WinInitialize(0);
    *phmq = WinCreateMsgQueue(*phab, 0);
    std::memset(&HookParameters, 0, sizeof(HookParameters));
    HookParameters.hab = *phab;
    HookParameters.lScreenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    HookParameters.lScreenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // A desktop three screens wide and one high.
    HookParameters.lVirtualDesktopRight = HookParameters.lScreenCx * 3;
    HookParameters.lVirtualDesktopTop = HookParameters.lScreenCy;
    for (ULONG i = 0; i < ZEQ_KEYCOUNT; i++) {
        // The first 36 keys are 0 to Z with Ctrl, the following ones start over with Alt: entry 10
        // is Ctrl+A, entry 46 is Alt+A.
        keys[i].usFlags = i < 36 ? KC_CTRL : KC_ALT;
        keys[i].usCharacter = (UCHAR)"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[i % 36];
    }
    HookParameters.pKeyData = keys;
    std::memset(psd, 0, sizeof(*psd));
    // Copied without a length check: the title must fit the field.
    std::strcpy((char *)psd->PgmTitle, title);
    // Old parameters, which must be gone once a program has been found or dropped; both tests
    // expect an empty field.
    std::strcpy((char *)psd->PgmInputs, "-old");
    // Allocated, since the tests pass these pointers to free at the end.
    psd->PgmDosSettings = strdup("");
    psd->PgmEnvironment = strdup("");
    psd->KeyControl = KC_CTRL;
    psd->WindowControl = SWP_RESTORE;
}

TEST(ProgramInstallationOnX, FindApplicationByMouseAndKeyboardFillsPageOne)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    HAB hab = 0;
    HMQ hmq = 0;
    SESSIONDATA sd;
    // A title is already there, and the found program's name must replace it.
    Start(&hab, &hmq, &sd, "Insert here please");
    Os2TestSetResponder(&responder);
    ULONG ul = ProgramInstallation(HWND_DESKTOP, &sd);
    // If the dialog never came up there is no thread, and join would throw.
    if (script.th.joinable())
        script.th.join();
    Os2TestSetResponder(nullptr);

    EXPECT_TRUE(script.done);
    EXPECT_TRUE(script.shot);
    EXPECT_EQ(ul, (ULONG)DID_OK);
    EXPECT_STREQ((PCSZ)sd.PgmName, "C:\\usr\\bin\\xclock");
    EXPECT_STREQ((PCSZ)sd.PgmDirectory, "C:\\usr\\bin");
    EXPECT_STREQ((PCSZ)sd.PgmTitle, "xclock");
    EXPECT_STREQ((PCSZ)sd.PgmInputs, "");         // the typed path went to the file dialog only
    EXPECT_EQ(sd.SessionType, PROG_PM);
    free(sd.PgmDosSettings);
    free(sd.PgmEnvironment);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// A file dragged from another X program (an XDND source offering a
// text/uri-list) onto page 1's "Executable:" field.
TEST(ProgramInstallationOnX, ExecutableDroppedFromAnXdndSourceFillsPageOne)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    HAB hab = 0;
    HMQ hmq = 0;
    SESSIONDATA sd;
    // Here the title starts empty and must be filled in.
    Start(&hab, &hmq, &sd, "");
    Os2TestSetResponder(&dropResponder);
    ULONG ul = ProgramInstallation(HWND_DESKTOP, &sd);
    if (drop.th.joinable())
        drop.th.join();
    Os2TestSetResponder(nullptr);

    EXPECT_TRUE(drop.done);
    EXPECT_TRUE(drop.shot);
    EXPECT_EQ(drop.rc, 0) << drop.out;
    // The exit code alone is not enough: the helper must also have printed this line.
    EXPECT_NE(drop.out.find("finished 1"), std::string::npos) << drop.out;
    EXPECT_EQ(ul, (ULONG)DID_OK);
    EXPECT_STREQ((PCSZ)sd.PgmName, "C:\\usr\\bin\\xclock");
    EXPECT_STREQ((PCSZ)sd.PgmDirectory, "C:\\usr\\bin");
    EXPECT_STREQ((PCSZ)sd.PgmTitle, "xclock");
    EXPECT_STREQ((PCSZ)sd.PgmInputs, "");
    EXPECT_EQ(sd.SessionType, PROG_PM);
    free(sd.PgmDosSettings);
    free(sd.PgmEnvironment);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
