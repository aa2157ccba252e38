// Every message the main window and the working thread exchange during one
// start-up, a few requests and one close. The thread is a stand-in on a
// thread of its own that answers as the working thread's table says: its
// start posts, a rebuild answered through WM_DESKTOPMOVE (0, 0), move
// requests answered at once, the font block released.
#include "mainwndfixture.hpp"
#include "os2rtl.h"
#include "msgtrace.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>

using namespace mainwndtest;

namespace {

std::mutex muLog;
std::vector<Seen> threadSide;       // what the thread's window got
std::vector<Seen> mainSide;         // what the main window got from the thread
PFNWP pfnMainProc;

void Note(std::vector<Seen> &v, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    std::lock_guard<std::mutex> g(muLog);
    v.push_back({hwnd, msg, mp1, mp2});
}

MRESULT EXPENTRY StandInProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg < WM_USER && msg != WM_PAINT && msg != WM_PRESPARAMCHANGED && msg != WM_BUTTON1DBLCLK)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    Note(threadSide, hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_SETUPSIZEPOSITION:
        WinPostMsg(hwnd, WM_DESKTOPMOVE, MPFROMLONG(0), MPFROMLONG(0));
        break;
    case WM_DESKTOPMOVE:
        WinPostMsg(HookParameters.hwndClient, WM_THREADREADY, MPFROMLONG(1), MPVOID);
        break;
    case WM_MOVEREQUEST:
    case WM_BUTTON1DBLCLK:
        WinPostMsg(HookParameters.hwndClient, WM_THREADREADY, MPFROMLONG(2), MPVOID);
        break;
    case WM_THREADSTARTUPREADY:
        WinPostMsg(HookParameters.hwndClient, WM_THREADSTARTUPREADY, MPVOID, MPVOID);
        break;
    case WM_HOTKEY:
        // The program of the key is not running: start it by its entry.
        WinPostMsg(HookParameters.hwndClient, WM_COMMAND, MPFROM2SHORT(ID_FIRSTENTRY, CMDSRC_MENU), MPVOID);
        break;
    case WM_AUTOSTART:
        // An autostart entry's command goes across synchronously.
        WinSendMsg(HookParameters.hwndClient, WM_COMMAND, MPFROM2SHORT(ID_LASTENTRY, CMDSRC_MENU), MPVOID);
        break;
    case WM_PRESPARAMCHANGED:
        if (LONGFROMMP(mp1) == PP_FONTNAMESIZE)
            std::free(PVOIDFROMMP(mp2));
        break;
    }
    return (MRESULT)0;
}

void StandInThread(void *)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 50);
    WinRegisterClass(hab, "Test - Working Thread", StandInProc, 0, 0);
    HWND hwnd = WinCreateWindow(HWND_OBJECT, "Test - Working Thread", "", 0, 0, 0, 0, 0, HWND_OBJECT,
                                HWND_BOTTOM, 256, nullptr, nullptr);
    HookParameters.hwndThread = hwnd;
    WinPostMsg(hwnd, WM_PERIODIC, MPVOID, MPVOID);
    if (HookParameters.ulStatusFlag & DS_EXPANDWPS)
        WinPostMsg(hwnd, WM_EXPANDWPS, MPFROMLONG(1), MPVOID);
    WinPostMsg(hwnd, WM_BACKGROUNDBITMAP, MPVOID, MPVOID);
    WinPostMsg(hwnd, WM_SETUPSIZEPOSITION, MPVOID, MPVOID);
    WinPostMsg(hwnd, WM_SCANDRIVES, MPVOID, MPVOID);
    WinPostMsg(hwnd, WM_THREADSTARTUPREADY, MPVOID, MPVOID);
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);
    Note(threadSide, qmsg.hwnd, WM_QUIT, qmsg.mp1, qmsg.mp2);
    WinDestroyWindow(hwnd);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

// The main window as it is, except that WM_STARTTHREAD starts the stand-in.
MRESULT EXPENTRY MainRecorder(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_THREADREADY || msg == WM_THREADSTARTUPREADY ||
        (msg == WM_COMMAND && SHORT1FROMMP(mp1) >= ID_FIRSTENTRY))
        Note(mainSide, hwnd, msg, mp1, mp2);
    if (msg == WM_STARTTHREAD) {
        int tid = _beginthread(StandInThread, nullptr, 65536, nullptr);
        EXPECT_NE(tid, -1);
        tidThread = (TID)tid;
        return (MRESULT)0;
    }
    return pfnMainProc(hwnd, msg, mp1, mp2);
}

class Sequence : public MainWindow {
protected:
    // The program's loop, until pred holds or the loop ends on a
    // confirmed WM_QUIT. False on a time-out.
    bool RunUntil(const std::function<bool()> &pred, int ms = 5000)
    {
        QMSG qmsg;
        for (int t = 0; t < ms * 10; t++) {
            if (pred())
                return true;
            os2test::memoryDriver().deliverPending();
            if (!WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) {
                DosSleep(0);
                usleep(100);
                continue;
            }
            if (qmsg.msg == WM_QUIT) {
                quits.push_back(qmsg.hwnd);
                if (HookParameters.ulStatusFlag & DS_QUIT) {
                    ended = true;
                    return pred();
                }
                continue;
            }
            WinDispatchMsg(hab, &qmsg);
        }
        return false;
    }
    size_t ThreadCount(ULONG msg)
    {
        std::lock_guard<std::mutex> g(muLog);
        return Count(threadSide, msg);
    }
    bool ended = false;
};

std::vector<ULONG> Ids(const std::vector<Seen> &v)
{
    std::vector<ULONG> ids;
    for (const auto &s : v)
        if (s.msg != WM_PAINT)
            ids.push_back(s.msg);
    return ids;
}

TEST_F(Sequence, OneStartUpAndOneClose)
{
    threadSide.clear();
    mainSide.clear();
    WinDestroyWindow(hwndThread);
    hwndThread = NULLHANDLE;
    HookParameters.hwndThread = NULLHANDLE;
    // One entry, started by the stand-in's answer to a hotkey.
    std::string tag = "/tmp/zeq_seq_" + std::to_string(getpid());
    std::string out = tag + ".out";
    std::remove(out.c_str());
    std::snprintf(szConfigFile, sizeof szConfigFile, "C:\\tmp\\zeq_seq_%d.cfg", (int)getpid());
    std::ofstream(tag + ".cfg", std::ios::binary)
        << "PROFILE START\r\nMENUITEM\r\nPgmTitle: ~Recorder\r\nPgmName: " << ZEQ_TEST_BIN_DIR
        << "/helpers/recordargs\r\nPgmInputs: " << out << "\r\nSessionType: PROG_PM\r\n"
        << "KeyControl: KC_ALT\r\nKeyData: E\r\nPROFILE END\r\n";
    HookParameters.ulStatusFlag = DS_DEFAULT | DS_EXPANDWPS;
    os2test::useFakeClock();
    os2test::Responder r;
    pfnMainProc = WinSubclassWindow(hwndClient, MainRecorder);

    WinPostMsg(hwndClient, WM_STARTUP, MPVOID, MPVOID);
    ASSERT_TRUE(RunUntil([] { return fTimerStarted != FALSE; }));
    ASSERT_TRUE(RunUntil([&] { return ThreadCount(WM_AUTOSTART) == 1; }));
    EXPECT_TRUE(WinIsWindowVisible(hwndFrame));

    os2test::advanceClock(10000);
    ASSERT_TRUE(RunUntil([&] { return ThreadCount(WM_PERIODIC) == 2; }));
    // The hook library's requests.
    WinPostMsg(hwndClient, WM_MOVEREQUEST, MPFROM2SHORT(0, 300), MPFROMLONG(MOVE_LEFT));
    ASSERT_TRUE(RunUntil([&] { return ulRequestBits == 0 && ThreadCount(WM_MOVEREQUEST) == 1; }));
    WinPostMsg(hwndClient, WM_HOTKEY, MPFROM2SHORT(KC_ALT, 'e'), MPFROMLONG(3));
    ASSERT_TRUE(RunUntil([&] { return ThreadCount(WM_SCANDRIVES) == 2; }));
    EXPECT_TRUE(RunUntil([&] { return access(out.c_str(), F_OK) == 0; })) << "the entry was started";
    WinPostMsg(hwndClient, WM_WINDOWLIST, MPFROM2SHORT(500, 400), MPVOID);
    ASSERT_TRUE(RunUntil([&] { return ThreadCount(WM_WINDOWLIST) == 1; }));
    // A double click in the overview.
    WinPostMsg(hwndClient, WM_BUTTON1DBLCLK, MPFROM2SHORT(30, 20), MPVOID);
    ASSERT_TRUE(RunUntil([&] { return ulRequestBits == 0 && ThreadCount(WM_BUTTON1DBLCLK) == 1; }));
    WinPostMsg(hwndClient, WM_SETUPSIZEPOSITION, MPFROMLONG(1), MPVOID);
    ASSERT_TRUE(RunUntil([&] { return ulRequestBits == 0 && ThreadCount(WM_DESKTOPMOVE) == 2; }));

    r.answerBox(ZEQ_FRAME_ID, MBID_YES);
    WinPostMsg(hwndClient, WM_COMMAND, MPFROM2SHORT(ID_EXIT, 0), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    ASSERT_TRUE(RunUntil([&] { return ended; }));
    TID tid = tidThread;
    EXPECT_EQ(DosWaitThread(&tid, DCWW_WAIT), 0UL);
    tidThread = 0;

    const std::vector<ULONG> wantThread = {
        // its own start posts, in their order
        WM_PERIODIC, WM_EXPANDWPS, WM_BACKGROUNDBITMAP, WM_SETUPSIZEPOSITION, WM_SCANDRIVES,
        WM_THREADSTARTUPREADY, WM_DESKTOPMOVE,
        // the main window once the thread reported
        WM_PRESPARAMCHANGED, WM_AUTOSTART,
        // timer, move request, hotkey (whose program then starts), window
        // list, overview double click, size request
        WM_PERIODIC, WM_MOVEREQUEST, WM_HOTKEY, WM_SCANDRIVES, WM_WINDOWLIST, WM_BUTTON1DBLCLK,
        WM_SETUPSIZEPOSITION, WM_DESKTOPMOVE,
        // close
        WM_EXPANDWPS, WM_QUIT};
    std::vector<Seen> t;
    {
        std::lock_guard<std::mutex> g(muLog);
        t = threadSide;
    }
    std::vector<std::string> names;
    for (const auto &s : t)
        names.push_back(os2test::MsgTrace::name(s.msg));
    EXPECT_EQ(Ids(t), wantThread) << ::testing::PrintToString(names);
    EXPECT_EQ(t[1].mp1, MPFROMLONG(1)) << "expand at start";
    auto last = std::find_if(t.rbegin(), t.rend(), [](const Seen &s) { return s.msg == WM_EXPANDWPS; });
    EXPECT_EQ(last->mp1, MPFROMLONG(0)) << "shrink back at close";
    auto firstPaint = std::find_if(t.begin(), t.end(), [](const Seen &s) { return s.msg == WM_PAINT; });
    auto ready = std::find_if(t.begin(), t.end(), [](const Seen &s) { return s.msg == WM_PRESPARAMCHANGED; });
    ASSERT_NE(firstPaint, t.end()) << "the shown overview is painted by the thread";
    EXPECT_GT(firstPaint - t.begin(), ready - t.begin() - 1);

    // What the thread sends (the commands) and what it posts (the answers)
    // keep their own orders; how the two interleave depends on when the
    // main thread next reads its queue.
    ASSERT_FALSE(mainSide.empty());
    EXPECT_EQ(mainSide[0].msg, (ULONG)WM_THREADSTARTUPREADY);
    std::vector<MPARAM> readies, commands;
    for (const Seen &s : mainSide) {
        if (s.msg == WM_THREADREADY)
            readies.push_back(s.mp1);
        else if (s.msg == WM_COMMAND)
            commands.push_back(s.mp1);
    }
    EXPECT_EQ(mainSide.size(), 7u);
    const std::vector<MPARAM> wantReadies = {MPFROMLONG(1), MPFROMLONG(2), MPFROMLONG(2), MPFROMLONG(1)};
    EXPECT_EQ(readies, wantReadies) << "size request, move request, hotkey's move, size request";
    const std::vector<MPARAM> wantCommands = {MPFROM2SHORT(ID_LASTENTRY, CMDSRC_MENU),
                                              MPFROM2SHORT(ID_FIRSTENTRY, CMDSRC_MENU)};
    EXPECT_EQ(commands, wantCommands) << "autostart, then the hotkey's start";
    std::remove(out.c_str());
    std::remove((tag + ".cfg").c_str());
    WinSubclassWindow(hwndClient, pfnMainProc);
}

} // namespace
