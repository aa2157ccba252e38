// Editing the menu inside the program: the real start-up and main loop on
// the memory driver, driven by mouse and keyboard input. The popup menu's
// "Config ~Menu" opens the setup dialog; Add Program opens the program
// notebook, whose first page gets the program typed in; Save writes the
// file; the next start of the program reads the entry back and its popup
// item starts it.
//
// Each start runs in a child process of its own, so that it is a fresh
// program with fresh state; the child's test failures are its exit code.
#include "zeqmain.h"
#include "menutree.h"
#include "setupdlg.h"
#include "proginst.h"
#include "os2test_dlg.h"
#include "os2test_driver.h"
#include "snapshot.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Drives two starts of the program and checks the files between and after them. In each child the
// main thread runs ZeqMain while a driver thread plays the script; the dialog callbacks publish
// window handles in the two atomics, which the script polls to learn that a dialog has opened or
// closed. The parent sees only the exit code and the files, so the second start gets the new entry
// through the configuration file alone. SetUp must fill the two strings before the fork, as the
// child works on its copy.
std::atomic<HWND> hwndSetup{NULLHANDLE}, hwndNotebook{NULLHANDLE};
// Global rather than members of the fixture, so that the scripts, which capture nothing, can read
// them.
std::string recorder, outFile;

// Lets no message box wait for a user: the closing question gets yes, any other box its default
// button, or OK when it has none.
ULONG APIENTRY Answer(PVOID, const OS2TESTBOX *pbox)
{
    if (pbox->pszText && std::strcmp(pbox->pszText, "Are you sure you want to close Zeq?") == 0)
        return MBID_YES;
    return pbox->idDefault ? pbox->idDefault : MBID_OK;
}

VOID APIENTRY OnDialog(PVOID, HWND hwnd, ULONG id)
{
    if (id == IDD_MENUSETUP)
        hwndSetup = hwnd;
    if (id == IDD_PROGRAMINSTALLATION)
        hwndNotebook = hwnd;
}

// Clearing the handle is what the script's waits for a closed dialog depend on.
VOID APIENTRY OnEnd(PVOID, HWND, ULONG id, ULONG)
{
    if (id == IDD_MENUSETUP)
        hwndSetup = NULLHANDLE;
    if (id == IDD_PROGRAMINSTALLATION)
        hwndNotebook = NULLHANDLE;
}

// Tries every 10 ms and once more after the last sleep. Only the sleeps count towards ms, so a
// slow pred makes the wait longer: 10000 means 1000 sleeps, not exactly ten seconds.
bool WaitFor(const std::function<bool()> &pred, int ms = 10000)
{
    for (int t = 0; t < ms; t += 10) {
        if (pred())
            return true;
        usleep(10000);
    }
    return pred();
}

// Binary mode keeps the bytes as they are for the comparisons. A file that can't be opened reads
// as an empty string, so callers may poll for one that doesn't exist yet.
std::string ReadAll(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void ClickWindow(HWND hwnd)
{
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    // The middle is in the window's own coordinates and has to be mapped to the desktop's before
    // the click.
    POINTL ptl{(rcl.xLeft + rcl.xRight) / 2, (rcl.yBottom + rcl.yTop) / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &ptl, 1);
    os2test::click(1, ptl.x, ptl.y);
}

// Returns false without clicking when the menu gives no rectangle for the id. TRUE extends the
// search to submenus.
bool ClickItem(USHORT id)
{
    HWND hwndMenu = HookParameters.hwndPopupMenu;
    RECTL rcl{};
    if (!WinSendMsg(hwndMenu, MM_QUERYITEMRECT, MPFROM2SHORT(id, TRUE), MPFROMP(&rcl)))
        return false;
    POINTL ptl{(rcl.xLeft + rcl.xRight) / 2, (rcl.yBottom + rcl.yTop) / 2};
    WinMapWindowPoints(hwndMenu, HWND_DESKTOP, &ptl, 1);
    os2test::click(1, ptl.x, ptl.y);
    return true;
}

// The item is clicked only after the menu has become visible; a menu that never shows gives false.
bool PopUpAndChoose(USHORT id)
{
    os2test::doubleClick(1, 700, 500);
    return WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) != FALSE; }) && ClickItem(id);
}

class MenuEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        char sz[1024];
        ssize_t n = readlink("/proc/self/exe", sz, sizeof sz - 1);
        ASSERT_GT(n, 0);
        // readlink writes no terminating zero, so the length comes from its result.
        std::string base(sz, (size_t)n);
        // Cuts at the first dot anywhere in the path, or not at all without one: "/b/setup.bin"
        // leads to "/b/setup.cfg".
        base.resize(base.find('.') == std::string::npos ? base.size() : base.find('.'));
        cfg = base + ".cfg";
        ini = base + ".ini";
        recorder = std::string(ZEQ_TEST_BIN_DIR) + "/helpers/recordargs";
        // Named with the parent's process id before any fork, so both children and the parent use
        // the same file.
        outFile = "/tmp/zeq_setup_" + std::to_string(getpid()) + ".out";
        // Leftovers of an earlier run would spoil the checks that the program has not started yet
        // and that the backup is new.
        for (const auto &f : {ini, outFile, cfg + ".bak"})
            std::remove(f.c_str());
        std::ofstream(cfg, std::ios::binary) << "PROFILE START\r\nMENUCONTROL\r\nPgmTitle: Config ~Menu\r\n"
                                                "MENUCONTROL\r\nPgmTitle: E~xit\tF3\r\nPROFILE END\r\n";
    }
    void TearDown() override
    {
        for (const auto &f : {cfg, ini, outFile, cfg + ".bak"})
            std::remove(f.c_str());
    }

    // Runs one start of the program in a child: `script` drives it from a
    // thread of its own, then Exit ends it. The child's result: 0 when it
    // saw no failure and the program ended by itself.
    int RunProgram(const std::function<void()> &script)
    {
        // Output still buffered at the fork would exist in both processes and could be written
        // twice.
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            // The responder is on this stack frame, which lasts until the child's _exit, so it
            // outlives ZeqMain and the driver thread.
            OS2TESTRESPONDER r{Answer, OnDialog, OnEnd, nullptr};
            Os2TestSetResponder(&r);
            std::atomic<bool> fEnded{false};
            std::thread driver([&] {
                // The first queue of the process is the desktop's: ours
                // comes only once the program has its own.
                bool fUp = WaitFor([] { return HookParameters.hwndThread && HookParameters.hwndClient; });
                HAB hab = WinInitialize(0);
                HMQ hmq = WinCreateMsgQueue(hab, 50);
                fUp = fUp && WaitFor([] { return WinIsWindowVisible(HookParameters.hwndFrame) != FALSE; });
                EXPECT_TRUE(fUp) << "the program did not come up";
                if (fUp) {
                    script();
                    EXPECT_TRUE(PopUpAndChoose(ID_EXIT));
                }
                if (!WaitFor([&] { return fEnded.load(); }, 20000)) {
                    ADD_FAILURE() << "the program did not end";
                    // The main thread is still inside ZeqMain here and would never reach the join,
                    // so the whole child is ended from this thread.
                    _exit(3);
                }
                WinDestroyMsgQueue(hmq);
                WinTerminate(hab);
            });
            int iResult = ZeqMain();
            fEnded = true;
            driver.join();
            // _exit keeps the child from returning into the test framework, where TearDown would
            // delete the files the parent is about to check. A failed expectation gives 1,
            // otherwise a nonzero result of ZeqMain gives 2.
            _exit(::testing::Test::HasFailure() ? 1 : iResult == 0 ? 0 : 2);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal also gives a nonzero result: signal 9 becomes 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string cfg, ini;
};

TEST_F(MenuEditing, ProgramAddedInTheSetupDialogIsSavedReadBackAndStarts)
{
    std::string before = ReadAll(cfg);
    // A failed ASSERT leaves only the script; the driver still chooses Exit, and the failure
    // reaches the parent as exit code 1.
    int rc = RunProgram([] {
        ASSERT_TRUE(PopUpAndChoose(ID_CONFIGMENU));
        ASSERT_TRUE(WaitFor([] { return hwndSetup.load() != NULLHANDLE; })) << "no setup dialog";
        HWND dlg = hwndSetup;
        MENUITEM mi{};
        WinSendMsg(HookParameters.hwndPopupMenu, MM_QUERYITEM, MPFROM2SHORT(ID_CONFIGMENU, TRUE), MPFROMP(&mi));
        EXPECT_EQ(mi.afAttribute & MIA_DISABLED, MIA_DISABLED) << "Config ~Menu is off while the dialog is up";
        ClickWindow(WinWindowFromID(dlg, IDPB_ADDPROGRAM));
        ASSERT_TRUE(WaitFor([] { return hwndNotebook.load() != NULLHANDLE; })) << "no notebook";
        DosSleep(200);
        HWND book = WinWindowFromID(hwndNotebook, IDNB_PROGRAM);
        ULONG idPage = LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_FIRST, BKA_MAJOR)));
        HWND page1 = (HWND)LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(idPage), MPVOID));
        ASSERT_NE(page1, NULLHANDLE);
        // The user types into the first page's fields.
        for (auto [id, text] : {std::pair<ULONG, std::string>{IDEF_PGMTITLE, "~Recorder"},
                                {IDEF_PGMNAME, recorder}, {IDEF_PGMINPUTS, outFile}}) {
            HWND field = WinWindowFromID(page1, id);
            // The click gives the field the focus, which the typed keys need.
            ClickWindow(field);
            DosSleep(50);
            // Selects what the field already holds, so that typing replaces it instead of adding
            // to it.
            WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(0, 600), 0);
            os2test::typeText(text.c_str());
            EXPECT_TRUE(WaitFor([&] {
                char sz[300] = "";
                WinQueryWindowText(field, sizeof sz, sz);
                return text == sz;
            })) << "typed into " << id;
        }
        DosSleep(200);
        os2test::snapshotScreen("setup_notebook");
        ClickWindow(WinWindowFromID(hwndNotebook, DID_OK));
        ASSERT_TRUE(WaitFor([] { return hwndNotebook.load() == NULLHANDLE; })) << "the notebook stays";
        // Three lines are the two entries written by SetUp and the new one.
        EXPECT_TRUE(WaitFor([dlg] {
            return LONGFROMMR(WinSendDlgItemMsg(dlg, IDLB_SETUP, LM_QUERYITEMCOUNT, 0, 0)) == 3;
        })) << "the new line";
        DosSleep(200);
        os2test::snapshotScreen("setup_program_added");
        ClickWindow(WinWindowFromID(dlg, DID_OK));
        ASSERT_TRUE(WaitFor([] { return hwndSetup.load() == NULLHANDLE; })) << "Save did not close it";
        WinSendMsg(HookParameters.hwndPopupMenu, MM_QUERYITEM, MPFROM2SHORT(ID_CONFIGMENU, TRUE), MPFROMP(&mi));
        EXPECT_EQ(mi.afAttribute & MIA_DISABLED, 0);
        char sz[100] = "";
        WinSendMsg(HookParameters.hwndPopupMenu, MM_QUERYITEMTEXT, MPFROM2SHORT(ID_FIRSTENTRY, sizeof sz), MPFROMP(sz));
        EXPECT_STREQ(sz, "~Recorder") << "in the popup menu at once";
    });
    // Stops here on failure, since the second start needs the file saved by the first.
    ASSERT_EQ(rc, 0);
    std::string saved = ReadAll(cfg);
    // rfind with position 0 tests for a prefix: the new entry must stand directly after Config
    // ~Menu, and so before Exit.
    EXPECT_EQ(saved.rfind("PROFILE START\r\nMENUCONTROL\r\nPgmTitle: Config ~Menu\r\nMENUITEM\r\n"
                          "PgmTitle: ~Recorder\r\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("PgmName: " + recorder + "\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("PgmInputs: " + outFile + "\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("MENUCONTROL\r\nPgmTitle: E~xit\tF3\r\nPROFILE END\r\n"), std::string::npos) << saved;
    EXPECT_EQ(ReadAll(cfg + ".bak"), before);
    EXPECT_NE(access(outFile.c_str(), F_OK), 0) << "not started yet";

    rc = RunProgram([] {
        // The root is Config ~Menu, the first entry in the saved file, so the added program is the
        // one after it.
        PMENUDATA p = HookParameters.pMenuRoot ? HookParameters.pMenuRoot->Next : nullptr;
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->PgmTitle, "~Recorder");
        ASSERT_TRUE(PopUpAndChoose((USHORT)p->id));
        // Waits for the text and not just for the file, which can exist before its contents are
        // written.
        EXPECT_TRUE(WaitFor([] { return ReadAll(outFile).find("end") != std::string::npos; }))
            << "the entry did not start";
    });
    EXPECT_EQ(rc, 0);
    EXPECT_NE(ReadAll(outFile).find("end"), std::string::npos);
}

} // namespace
