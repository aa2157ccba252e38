// The road of a user: the real program's start-up and main loop on a
// thread of this process (its program directory is this test's own, with
// a configuration file written beside it), the hook library bound, the
// working thread running. A desktop double click opens the popup menu at
// the pointer; a click on an entry starts a program; its window appears
// and is placed; its hotkey brings it to the front; the hotkey of an entry
// that is not running starts it; Exit asks and, answered yes, ends it all.
#include "zeqmain.h"
#include "os2test_dlg.h"
#include "os2test_driver.h"

#include <gtest/gtest.h>
#include "snapshot.hpp"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {


std::mutex muBoxes;
std::vector<std::string> boxes;     // "id\ttext" of every box shown

ULONG APIENTRY Answer(PVOID, const OS2TESTBOX *pbox)
{
    std::lock_guard<std::mutex> g(muBoxes);
    boxes.push_back(std::to_string(pbox->idWindow) + "\t" + (pbox->pszText ? pbox->pszText : ""));
    if (pbox->pszText && std::strcmp(pbox->pszText, "Are you sure you want to close Zeq?") == 0)
        return MBID_YES;
    return pbox->idDefault ? pbox->idDefault : MBID_OK;
}

bool HasBox(const std::string &text)
{
    std::lock_guard<std::mutex> g(muBoxes);
    for (const auto &b : boxes)
        if (b.find(text) != std::string::npos)
            return true;
    return false;
}

std::string AllBoxes()
{
    std::lock_guard<std::mutex> g(muBoxes);
    std::string s;
    for (const auto &b : boxes)
        s += "\n  " + b;
    return s;
}

std::string ExePath()
{
    char sz[1024];
    ssize_t n = readlink("/proc/self/exe", sz, sizeof sz - 1);
    return std::string(sz, n > 0 ? (size_t)n : 0);
}

bool WaitFor(const std::function<bool()> &pred, int ms = 10000)
{
    for (int t = 0; t < ms; t += 10) {
        if (pred())
            return true;
        usleep(10000);
    }
    return pred();
}

std::string ReadAll(const std::string &path)
{
    std::ifstream f(path);
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return s;
}

class Road : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string exe = ExePath();
        ASSERT_FALSE(exe.empty());
        base = exe;                      // the program's paths: cut at the first dot
        size_t dot = base.find('.');
        if (dot != std::string::npos)
            base.resize(dot);
        cfg = base + ".cfg";
        ini = base + ".ini";
        std::remove(ini.c_str());
        tag = "/tmp/zeq_road_" + std::to_string(getpid());
        outFirst = tag + "_first.out";
        pidFirst = tag + "_first.pid";
        outSecond = tag + "_second.out";
        for (const auto &f : {outFirst, pidFirst, outSecond})
            std::remove(f.c_str());
        std::string rec = std::string(ZEQ_TEST_BIN_DIR) + "/helpers/recordargs";
        std::ofstream c(cfg, std::ios::binary);
        c << "Written for the road test\r\n"
             "PROFILE START\r\n"
             "MENUITEM\r\n"
             "PgmTitle: ~Road Program\r\n"
             "WindowTitle: Road Window\r\n"
             "PgmName: /bin/sh\r\n"
             "PgmInputs: -c \"echo $$ > " << pidFirst << ".tmp && mv " << pidFirst << ".tmp " << pidFirst
          << " && exec " << rec << " " << outFirst << "\"\r\n"
             "SessionType: PROG_PM\r\n"
             "PgmControl: SSF_CONTROL_SETPOS\r\n"
             "InitXPos: 200\r\n"
             "InitYPos: 150\r\n"
             "InitXSize: 400\r\n"
             "InitYSize: 300\r\n"
             "KeyControl: KC_CTRL\r\n"
             "KeyData: R\r\n"
             "MENUITEM\r\n"
             "PgmTitle: ~Second Program\r\n"
             "WindowTitle: Second Window\r\n"
             "PgmName: " << rec << "\r\n"
             "PgmInputs: " << outSecond << "\r\n"
             "SessionType: PROG_PM\r\n"
             "KeyControl: KC_CTRL\r\n"
             "KeyData: T\r\n"
             "MENUCONTROL\r\n"
             "PgmTitle: Config ~Menu\r\n"
             "MENUCONTROL\r\n"
             "PgmTitle: E~xit\tF3\r\n"
             "PROFILE END\r\n";
    }
    void TearDown() override
    {
        if (helperPid > 0)
            kill(helperPid, SIGKILL);
        for (const auto &f : {cfg, ini, outFirst, pidFirst, outSecond})
            std::remove(f.c_str());
        os2test::resetDriver();
        Os2TestSetResponder(nullptr);
    }

    // Finds the popup item with this id and clicks its middle.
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

    std::string base, cfg, ini, tag, outFirst, pidFirst, outSecond;
    pid_t helperPid = 0;
};

TEST_F(Road, DesktopClickToPlacedProgramAndExit)
{
    OS2TESTRESPONDER r{Answer, nullptr, nullptr, nullptr};
    Os2TestSetResponder(&r);
    int iResult = -1;
    std::atomic<bool> fEnded{false};
    std::thread program([&] {
        iResult = ZeqMain();
        fEnded = true;
    });
    // A failed step still ends the program: a confirmed quit for both loops.
    struct Joiner {
        std::thread &t;
        ~Joiner()
        {
            if (t.joinable()) {
                HookParameters.ulStatusFlag |= DS_QUIT;
                if (HookParameters.hwndThread)
                    WinPostMsg(HookParameters.hwndThread, WM_QUIT, MPVOID, MPVOID);
                WinPostMsg(HookParameters.hwndClient, WM_QUIT, MPVOID, MPVOID);
                t.join();
            }
        }
    } joiner{program};

    // Running: the working thread has reported and the timer runs.
    ASSERT_TRUE(WaitFor([] { return HookParameters.hwndThread != NULLHANDLE && HookParameters.hwndClient != NULLHANDLE; }))
        << "the working thread never started; boxes: " << AllBoxes();
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 50);
    ASSERT_NE(hmq, NULLHANDLE);
    ASSERT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndFrame) != FALSE; }))
        << "the overview was never shown";
    HWND hwndThread = HookParameters.hwndThread;
    ASSERT_NE(HookParameters.pMenuRoot, nullptr);
    ASSERT_EQ(HookParameters.pMenuRoot->Item, ENTRY_PROGRAM) << "the configuration file was read";

    // A desktop double click (through the hook library) pops the menu up
    // at the pointer.
    os2test::doubleClick(1, 700, 500);
    ASSERT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) != FALSE; }))
        << "no popup menu";
    SWP swpMenu;
    WinQueryWindowPos(HookParameters.hwndPopupMenu, &swpMenu);
    EXPECT_LE(swpMenu.x, 700);
    EXPECT_GE(swpMenu.x + swpMenu.cx, 700);
    EXPECT_LE(swpMenu.y, 500);
    EXPECT_GE(swpMenu.y + swpMenu.cy, 500);

    // Choosing the entry starts the program.
    ASSERT_TRUE(ClickItem(ID_FIRSTENTRY));
    ASSERT_TRUE(WaitFor([&] { return access(outFirst.c_str(), F_OK) == 0 && access(pidFirst.c_str(), F_OK) == 0; }))
        << "the program did not start";
    EXPECT_FALSE(WinIsWindowVisible(HookParameters.hwndPopupMenu));
    helperPid = (pid_t)std::atoi(ReadAll(pidFirst).c_str());
    EXPECT_GT(helperPid, 0);
    EXPECT_NE(ReadAll(outFirst).find("end"), std::string::npos);

    // Its window appears (hidden, as the entry is placed) and is placed
    // at the entry's position on the current desktop, then shown.
    ULONG id = os2test::createForeign({"XTerm", "Road Window - recordargs", RECTL{10, 10, 410, 310},
                                       (PID)helperPid, false, true, true});
    os2::ForeignInfo fi;
    ASSERT_TRUE(WaitFor([&] { return os2test::queryForeign(id, &fi) && fi.rc.xLeft == 200 && fi.rc.yBottom == 150; }))
        << "not placed: at " << fi.rc.xLeft << ", " << fi.rc.yBottom;
    EXPECT_TRUE(WaitFor([&] { return os2test::queryForeign(id, &fi) && fi.visible; })) << "not shown";
    EXPECT_EQ(fi.rc.xRight - fi.rc.xLeft, 400) << "the size is the program's own";

    // Another window comes to the front; the hotkey brings ours back.
    ULONG other = os2test::createForeign("XTerm", "Other", RECTL{100, 100, 600, 500}, 0);
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, os2test::foreignHwnd(other)));
    ASSERT_EQ(os2test::activeForeign(), other);
    os2test::memoryDriver().keyToForeign(other, 0, 'r', KC_CTRL);
    EXPECT_TRUE(WaitFor([&] { return os2test::activeForeign() == id; })) << "the hotkey did not switch";
    auto stack = os2test::memoryDriver().stacking();
    ULONG firstForeign = 0;
    for (const auto &e : stack)
        if (e.isForeign) {
            firstForeign = e.idOrHwnd;
            break;
        }
    EXPECT_EQ(firstForeign, id) << "in front of the other window";

    // The hotkey of an entry that is not running starts it.
    os2test::memoryDriver().keyToForeign(id, 0, 't', KC_CTRL);
    EXPECT_TRUE(WaitFor([&] { return access(outSecond.c_str(), F_OK) == 0; })) << "the second program did not start";

    // The overview shows both windows; pictures with the smarticon bar and,
    // after the desktop settings turn it off, without the title bar.
    HWND hwndFrame = HookParameters.hwndFrame;
    EXPECT_NE(WinWindowFromID(hwndFrame, FID_MENU), NULLHANDLE) << "smarticon bar";
    EXPECT_NE(WinWindowFromID(hwndFrame, FID_TITLEBAR), NULLHANDLE);
    DosSleep(300);
    EXPECT_FALSE(os2test::snapshotWindow(hwndFrame, "overview_smarticons").empty());
    EXPECT_FALSE(os2test::snapshotScreen("road_desktop").empty());
    HookParameters.ulOverviewFCF &= ~(FCF_TITLEBAR | FCF_HIDEBUTTON);
    WinPostMsg(HookParameters.hwndClient, WM_OVERVIEWFCF, MPFROMLONG(FCF_TITLEBAR | FCF_HIDEBUTTON), MPVOID);
    EXPECT_TRUE(WaitFor([&] { return WinWindowFromID(hwndFrame, FID_TITLEBAR) == NULLHANDLE; })) << "title bar kept";
    EXPECT_NE(WinWindowFromID(hwndFrame, FID_MENU), NULLHANDLE);
    DosSleep(300);
    EXPECT_FALSE(os2test::snapshotWindow(hwndFrame, "overview_no_titlebar").empty());

    // Exit from the menu: the question, answered yes, ends the loop.
    os2test::doubleClick(1, 700, 500);
    ASSERT_TRUE(WaitFor([] { return WinIsWindowVisible(HookParameters.hwndPopupMenu) != FALSE; }));
    ASSERT_TRUE(ClickItem(ID_EXIT));
    ASSERT_TRUE(WaitFor([&] { return fEnded.load(); }, 20000)) << "the program did not end";
    program.join();
    EXPECT_EQ(iResult, 0);
    EXPECT_TRUE(HasBox("Are you sure you want to close Zeq?"));
    EXPECT_EQ(access(ini.c_str(), F_OK), 0) << "the profile was saved";
    EXPECT_FALSE(WinIsWindow(hab, hwndThread)) << "the working thread has ended";

    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

} // namespace
