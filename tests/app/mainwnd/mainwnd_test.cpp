// The main window's start-up handlers, commands, request arbitration,
// timer and close, driven one message at a time on the test's thread.
#include "mainwndfixture.hpp"

#include "smalldlg.h"
#include "menutree.h"

#include <algorithm>
#include <fstream>

using namespace mainwndtest;

namespace {

// The empty subclass gives the shared MainWindow fixture a suite name for this file. GoogleTest
// builds a new fixture object for each test, but HookParameters is a global that the handlers
// read. A test that points it at its own stack data or menu nodes must therefore clear the pointer
// before it returns.
class MainWnd : public MainWindow {};

// ---- WM_SETUPDESKTOP -------------------------------------------------------

struct DesktopCase {
    // Input of one case: the number of screens across and up, and how far one scroll step goes as
    // a percentage of a screen.
    ULONG h, v, percent;
    // Expected results in pels. The edges are relative to the home screen's lower left corner, so
    // left and bottom are zero or negative. Right and top are exclusive.
    LONG left, bottom, right, top, hscroll, vscroll;
};

TEST_F(MainWnd, SetupDesktopGeometryOn1024x768)
{
    ASSERT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1024);
    ASSERT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 768);
    // The home screen sits in the middle, and an even count puts the extra screen on the right or
    // top. With 3 across, one screen lies to the left, giving -1024 to 2048. With 4, still one
    // lies to the left and two to the right, giving -1024 to 3072. Scroll steps are truncated: 33
    // % of 1024 is 337.92, so 337, and 33 % of 768 is 253.44, so 253.
    static const DesktopCase cases[] = {
        {3, 1, 50, -1024, 0, 2048, 768, 512, 384},
        {2, 1, 50, 0, 0, 2048, 768, 512, 384},
        {1, 1, 100, 0, 0, 1024, 768, 1024, 768},
        {3, 3, 33, -1024, -768, 2048, 1536, 337, 253},
        {4, 2, 0, -1024, 0, 3072, 1536, 0, 0},
    };
    for (const auto &c : cases) {
        HookParameters.ulHorizontalDesktops = c.h;
        HookParameters.ulVerticalDesktops = c.v;
        HookParameters.ulScrollPercentage = c.percent;
        // Stale values are planted before each pass, because the handler must put the view back
        // home and forget the desktop windows it knew. Without them the checks for zero and
        // NULLHANDLE could pass on what the previous case left behind. The handles 5 and 6 are
        // plain non-null markers.
        HookParameters.lVirtualDesktopPosX = 77;
        HookParameters.hwndDesktop = (HWND)5;
        HookParameters.hwndWPSContainer = (HWND)6;
        // Sent rather than posted, so the handler has finished when the call returns and its
        // results can be read without Pump.
        WinSendMsg(hwndClient, WM_SETUPDESKTOP, MPVOID, MPVOID);
        SCOPED_TRACE(testing::Message() << c.h << " x " << c.v << " at " << c.percent << " %");
        EXPECT_EQ(HookParameters.lVirtualDesktopLeft, c.left);
        EXPECT_EQ(HookParameters.lVirtualDesktopBottom, c.bottom);
        EXPECT_EQ(HookParameters.lVirtualDesktopRight, c.right);
        EXPECT_EQ(HookParameters.lVirtualDesktopTop, c.top);
        EXPECT_EQ(HookParameters.lHorizontalScroll, c.hscroll);
        EXPECT_EQ(HookParameters.lVerticalScroll, c.vscroll);
        EXPECT_EQ(HookParameters.lVirtualDesktopPosX, 0);
        EXPECT_EQ(HookParameters.lVirtualDesktopPosY, 0);
        EXPECT_EQ(HookParameters.hwndDesktop, NULLHANDLE);
        EXPECT_EQ(HookParameters.hwndWPSContainer, NULLHANDLE);
    }
    // Screen size and slide limits do not depend on the case, so one look after the last pass is
    // enough.
    EXPECT_EQ(HookParameters.lScreenCx, 1024);
    EXPECT_EQ(HookParameters.lDesktopCx, 1024);
    EXPECT_EQ(HookParameters.lScreenCy, 768);
    EXPECT_EQ(HookParameters.lDesktopCy, 768);
    // 15 % and 85 %, truncated: 153.6, 115.2, 870.4, 652.8.
    EXPECT_EQ(HookParameters.lSlideXMin, 153);
    EXPECT_EQ(HookParameters.lSlideYMin, 115);
    EXPECT_EQ(HookParameters.lSlideXMax, 870);
    EXPECT_EQ(HookParameters.lSlideYMax, 652);
}

// ---- request arbitration -------------------------------------------------

TEST_F(MainWnd, SecondMoveRequestIsDroppedUntilTheThreadAnswers)
{
    // All three requests are in the queue before Pump runs, and the thread's answer comes only
    // when the test posts WM_THREADREADY. The first request takes the move bit and the other two
    // find it set. The differing heights 300 and 310 show which move got through.
    WinPostMsg(hwndClient, WM_MOVEREQUEST, MPFROM2SHORT(0, 300), MPFROMLONG(MOVE_LEFT));
    WinPostMsg(hwndClient, WM_MOVEREQUEST, MPFROM2SHORT(0, 310), MPFROMLONG(MOVE_LEFT));
    // The overview's double click shares the move bit.
    WinPostMsg(hwndClient, WM_BUTTON1DBLCLK, MPFROM2SHORT(20, 30), MPVOID);
    Pump();
    ASSERT_EQ(threadLog().size(), 1u);
    EXPECT_EQ(threadLog()[0].msg, (ULONG)WM_MOVEREQUEST);
    EXPECT_EQ(threadLog()[0].mp1, MPFROM2SHORT(0, 300));
    EXPECT_EQ(threadLog()[0].mp2, MPFROMLONG(MOVE_LEFT));

    // A size answer does not free the move bit.
    WinPostMsg(hwndClient, WM_THREADREADY, MPFROMLONG(1), MPVOID);
    WinPostMsg(hwndClient, WM_BUTTON1DBLCLK, MPFROM2SHORT(20, 30), MPVOID);
    Pump();
    EXPECT_EQ(threadLog().size(), 1u);

    // Answer 2 frees the move bit, and queue order decides who gets it next. The double click
    // comes first and is passed on, so the move to the right behind it is dropped and the log
    // grows by one, not two.
    WinPostMsg(hwndClient, WM_THREADREADY, MPFROMLONG(2), MPVOID);
    WinPostMsg(hwndClient, WM_BUTTON1DBLCLK, MPFROM2SHORT(20, 30), MPVOID);
    WinPostMsg(hwndClient, WM_MOVEREQUEST, MPFROM2SHORT(1023, 300), MPFROMLONG(MOVE_RIGHT));
    Pump();
    ASSERT_EQ(threadLog().size(), 2u);
    EXPECT_EQ(threadLog()[1].msg, (ULONG)WM_BUTTON1DBLCLK);
    EXPECT_EQ(threadLog()[1].mp1, MPFROM2SHORT(20, 30));
}

TEST_F(MainWnd, SizeRequestsWhileOneIsOutQueueExactlyOneMore)
{
    // The parameters tell the requests apart: 6 is the one that goes out, 1 marks the three that
    // arrive while it is being worked on. Unlike moves, they are not lost but fold into a single
    // queued request.
    WinPostMsg(hwndClient, WM_SETUPSIZEPOSITION, MPFROMLONG(6), MPVOID);
    for (int i = 0; i < 3; i++)
        WinPostMsg(hwndClient, WM_SETUPSIZEPOSITION, MPFROMLONG(1), MPVOID);
    Pump();
    ASSERT_EQ(threadLog().size(), 1u);
    EXPECT_EQ(threadLog()[0].msg, (ULONG)WM_SETUPSIZEPOSITION);
    EXPECT_EQ(threadLog()[0].mp1, MPFROMLONG(6));

    // A move answer leaves the size bits alone.
    WinPostMsg(hwndClient, WM_THREADREADY, MPFROMLONG(2), MPVOID);
    Pump();
    EXPECT_EQ(threadLog().size(), 1u);

    // The size answer sends the queued request straight away. It goes out with a zero parameter
    // instead of the 1 the waiting requests carried, since they were folded together. The queued
    // bit is cleared but the busy bit stays set, because the thread now owes an answer for this
    // second request.
    WinPostMsg(hwndClient, WM_THREADREADY, MPFROMLONG(1), MPVOID);
    Pump();
    ASSERT_EQ(threadLog().size(), 2u);
    EXPECT_EQ(threadLog()[1].msg, (ULONG)WM_SETUPSIZEPOSITION);
    EXPECT_EQ(threadLog()[1].mp1, MPVOID);
    EXPECT_EQ(ulRequestBits, REQ_SIZEBUSY);

    // With nothing queued, the second answer sends nothing more and leaves all request bits clear.
    WinPostMsg(hwndClient, WM_THREADREADY, MPFROMLONG(1), MPVOID);
    Pump();
    EXPECT_EQ(threadLog().size(), 2u);
    EXPECT_EQ(ulRequestBits, 0UL);
}

TEST_F(MainWnd, ArbitrationTracesAndBeepsByDebugLevel)
{
    DebugLines dbg;
    ASSERT_TRUE(dbg.ok);
    HookParameters.ulDebug = 3;
    // The bell log counts on from earlier beeps, so the test compares the difference between two
    // readings.
    os2test::BellLog before = os2test::bellLog();
    // The second move finds the bit set, and the answer 2 then frees it. The two size requests
    // after it go the same way, except that the second one is queued, so it takes two answers of 1
    // to come to rest. Messages are sent, not posted, which fixes the order of the trace lines.
    WinSendMsg(hwndClient, WM_MOVEREQUEST, MPVOID, MPVOID);
    WinSendMsg(hwndClient, WM_MOVEREQUEST, MPVOID, MPVOID);
    WinSendMsg(hwndClient, WM_THREADREADY, MPFROMLONG(2), MPVOID);
    WinSendMsg(hwndClient, WM_SETUPSIZEPOSITION, MPVOID, MPVOID);
    WinSendMsg(hwndClient, WM_SETUPSIZEPOSITION, MPVOID, MPVOID);
    WinSendMsg(hwndClient, WM_THREADREADY, MPFROMLONG(1), MPVOID);
    WinSendMsg(hwndClient, WM_THREADREADY, MPFROMLONG(1), MPVOID);
    // Reading the lines also uses them up: the next call returns just what was traced since. The
    // comparison with the start of the text further down relies on this.
    std::string s = dbg.all();
    EXPECT_EQ(s, "ZEQ: WM_MOVEREQUEST Thread not busy\n"
                 "ZEQ: WM_MOVEREQUEST Thread busy\n"
                 "ZEQ: WM_THREADREADY return from move request\n"
                 "ZEQ: WM_SETUPSIZEPOSITION Thread not busy\n"
                 "ZEQ: WM_SETUPSIZEPOSITION Thread busy, request queued\n"
                 "ZEQ: WM_THREADREADY return from size request, doing queued size request\n"
                 "ZEQ: WM_THREADREADY return from size request\n");
    os2test::BellLog after = os2test::bellLog();
    EXPECT_EQ(after.count - before.count, 3u);
    EXPECT_EQ(after.lastFrequency, 250u);
    EXPECT_EQ(after.lastDuration, 250u);

    // Level 1: the double click lists the hotkey table first.
    KEYDATA keys[ZEQ_KEYCOUNT]{};
    // One bound and one unbound key show both forms of a line: a bound key ends in "<", an unbound
    // one in a blank. The remaining entries stay zero.
    keys[0].usFlags = KC_CTRL;
    keys[0].usCharacter = 'a';
    keys[0].ulBound = 1;
    keys[1].usFlags = KC_ALT;
    keys[1].usCharacter = 'b';
    HookParameters.pKeyData = keys;
    HookParameters.ulDebug = 1;
    WinSendMsg(hwndClient, WM_BUTTON1DBLCLK, MPVOID, MPVOID);
    s = dbg.all();
    // The two lines are 11 and 10 characters long with their line ends, hence 21. One line end per
    // table entry in the next check means that unbound and empty entries are listed too, and that
    // level 1 adds no other trace line.
    EXPECT_EQ(s.substr(0, 21), "CTRL+a : <\nALT+b :  \n");
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), ZEQ_KEYCOUNT);
    // The table lives on this test's stack, so the global pointer to it must not outlive the test.
    HookParameters.pKeyData = nullptr;
}

TEST_F(MainWnd, HotkeyRemembersTheActiveWindowAndGoesOn)
{
    HWND hwndOther = os2test::foreignHwnd(
        os2test::createForeign("XTerm", "other", RECTL{10, 10, 200, 200}, 4242));
    ASSERT_NE(hwndOther, NULLHANDLE);
    WinSetActiveWindow(HWND_DESKTOP, hwndOther);
    // The hotkey handler has to note the active window before the request goes to the thread, as
    // acting on it may change which window is active. Both messages must reach the thread with
    // their parameters unchanged and in the order they were posted.
    WinPostMsg(hwndClient, WM_HOTKEY, MPFROM2SHORT(KC_CTRL, 'x'), MPFROMLONG(7));
    WinPostMsg(hwndClient, WM_WINDOWLIST, MPFROM2SHORT(5, 6), MPVOID);
    Pump();
    EXPECT_EQ(HookParameters.hwndActive, WinQueryActiveWindow(HWND_DESKTOP));
    ASSERT_EQ(threadLog().size(), 2u);
    EXPECT_EQ(threadLog()[0].msg, (ULONG)WM_HOTKEY);
    EXPECT_EQ(threadLog()[0].mp1, MPFROM2SHORT(KC_CTRL, 'x'));
    EXPECT_EQ(threadLog()[0].mp2, MPFROMLONG(7));
    EXPECT_EQ(threadLog()[1].msg, (ULONG)WM_WINDOWLIST);
    EXPECT_EQ(threadLog()[1].mp1, MPFROM2SHORT(5, 6));
    os2test::resetDriver();
}

TEST_F(MainWnd, FocusFollowsThePointerToAnotherTopLevelWindow)
{
    ASSERT_TRUE(WinRegisterClass(hab, "Test - Client", WinDefWindowProc, 0, 0));
    HWND hwndClient1 = NULLHANDLE, hwndClient2 = NULLHANDLE;
    ULONG fl = FCF_TITLEBAR;
    HWND hwnd1 = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "Test - Client", "one", 0, NULLHANDLE,
                                    1, &hwndClient1);
    fl = FCF_TITLEBAR;
    HWND hwnd2 = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fl, "Test - Client", "two", 0, NULLHANDLE,
                                    2, &hwndClient2);
    // Window one covers x from 0 to 300 and window two from 400 to 700. They do not overlap, so a
    // point in one can't also belong to the other, whatever their z order.
    WinSetWindowPos(hwnd1, HWND_TOP, 0, 0, 300, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    WinSetWindowPos(hwnd2, HWND_TOP, 400, 0, 300, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    WinSetFocus(HWND_DESKTOP, hwndClient1);
    Pump();
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), hwndClient1);

    // The pointer still over the window it reports: nothing changes.
    WinSendMsg(hwndClient, WM_FOCUSPOINT, MPFROM2SHORT(20, 20), MPFROMHWND(hwndClient1));
    Pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hwndClient1);
    // 450 pels right of client one's origin lies over window two.
    WinSendMsg(hwndClient, WM_FOCUSPOINT, MPFROM2SHORT(450, 20), MPFROMHWND(hwndClient1));
    Pump();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hwndClient2);
    WinDestroyWindow(hwnd1);
    WinDestroyWindow(hwnd2);
}

// Other programs' windows have no client: the focus goes to the window
// itself, raising it unless "Preserve Z Order" is set.
TEST_F(MainWnd, FocusFollowsThePointerIntoOtherProgramsWindows)
{
    // The two overlap between x 200 and 300, and the one created last lies on top. The point (50,
    // 50) used below is covered by the lower window alone.
    ULONG idLow = os2test::createForeign("XTerm", "low", RECTL{0, 0, 300, 300}, 4243);
    ULONG idTop = os2test::createForeign("XTerm", "top", RECTL{200, 0, 500, 300}, 4244);
    HWND hwndLow = os2test::foreignHwnd(idLow), hwndTop = os2test::foreignHwnd(idTop);
    ASSERT_NE(hwndLow, NULLHANDLE);
    // The stacking list starts at the top, so the first foreign entry is the highest window of
    // another program. Our own windows are skipped, as they may lie above it. Zero means there is
    // no foreign window.
    auto topOfStack = [] {
        for (const auto &e : os2test::memoryDriver().stacking())
            if (e.isForeign)
                return e.idOrHwnd;
        return 0ul;
    };
    ASSERT_EQ(topOfStack(), idTop);

    // The preserving pass has to come first. The raising pass leaves the lower window on top, and
    // nothing in the loop puts it back, so in the other order the preserving pass would not find
    // idTop at the top.
    for (bool fPreserve : {true, false}) {
        SCOPED_TRACE(fPreserve ? "preserve z order" : "raise");
        HookParameters.ulStatusFlag = fPreserve ? (HookParameters.ulStatusFlag | DS_PRESERVEZORDER)
                                                : (HookParameters.ulStatusFlag & ~DS_PRESERVEZORDER);
        // Each pass starts with the focus on the top window. FC_NOBRINGTOTOP moves the focus
        // without touching the z order, so a change in the stack can come only from the handler.
        WinFocusChange(HWND_DESKTOP, hwndTop, FC_NOBRINGTOTOP);
        Pump();
        // The pointer entered the lower window where the top one leaves it.
        WinSendMsg(hwndClient, WM_FOCUSPOINT, MPFROM2SHORT(50, 50), MPFROMHWND(hwndLow));
        Pump();
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hwndLow);
        EXPECT_EQ(os2test::activeForeign(), idLow);
        EXPECT_EQ(topOfStack(), fPreserve ? idTop : idLow);
    }
    HookParameters.ulStatusFlag &= ~DS_PRESERVEZORDER;
    os2test::resetDriver();
}

// The display holds every bound hotkey while hotkeys are on, so that the
// focused program never sees it; a key another program holds is told once.
TEST_F(MainWnd, BoundHotkeysAreHeldOnTheDisplay)
{
    os2test::resetDriver();
    KEYDATA keys[ZEQ_KEYCOUNT]{};
    // The first 36 entries are CTRL with the digits and then the letters, and the entries from 36
    // on repeat the same characters with ALT.
    for (ULONG k = 0; k < ZEQ_KEYCOUNT; k++) {
        keys[k].usFlags = k < 36 ? KC_CTRL : KC_ALT;
        keys[k].usCharacter = (USHORT)"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[k % 36];
    }
    // T is letter 19 counted from zero and follows ten digits, which makes 29, so ALT+T is entry
    // 65. CTRL+5 is simply entry 5.
    const ULONG kAltT = 36 + 29, kCtrl5 = 5;
    HookParameters.pKeyData = keys;
    // Reduces the driver's grabs to pairs of shift state and character, in the driver's own order.
    // The table holds capital letters but the display grabs the lower case key, so the expected
    // pair has 't'.
    auto held = [] {
        std::vector<std::pair<ULONG, ULONG>> v;
        for (const auto &g : os2test::grabbedKeys())
            v.push_back({g.shift, g.ch});
        return v;
    };
    using Keys = std::vector<std::pair<ULONG, ULONG>>;
    // Sends the timer message by hand, so no clock has to run. The timer handler compares the
    // table with the grabs in force and takes or drops keys accordingly, which is why each change
    // below is followed by a tick.
    auto tick = [&] {
        WinSendMsg(hwndClient, WM_TIMER, MPFROMSHORT(usTimerId), MPVOID);
        Pump();
    };
    os2test::Responder r;
    r.answerBox(IDMB_HOOKS, MBID_OK);
    // CTRL+5 is taken by another program before we ask for it. That one grab fails, while ALT+T
    // must still succeed in the same tick.
    os2test::holdKeyElsewhere(0, '5', KC_CTRL);
    keys[kAltT].ulBound = 1;
    keys[kCtrl5].ulBound = 1;
    tick();
    EXPECT_EQ(held(), (Keys{{KC_ALT, 't'}}));
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_EQ(r.boxes()[0].id, (ULONG)IDMB_HOOKS);
    EXPECT_NE(r.boxes()[0].text.find("CTRL+5 is held by another program"), std::string::npos)
        << r.boxes()[0].text;
    // The grab is tried and fails again here, but the user has already been told, so the number of
    // boxes stays at one.
    tick();
    EXPECT_EQ(r.boxes().size(), 1u) << "told once";
    // Let go by the other program: taken at the next chance.
    os2test::holdKeyElsewhere(0, '5', KC_CTRL, false);
    tick();
    EXPECT_EQ(held(), (Keys{{KC_ALT, 't'}, {KC_CTRL, '5'}}));
    // Unbound, or hotkeys switched off: let go.
    keys[kCtrl5].ulBound = 0;
    tick();
    EXPECT_EQ(held(), (Keys{{KC_ALT, 't'}}));
    // The keys stay bound in the table while hotkeys are off. That is why clearing the flag is
    // enough to get ALT+T back at the next tick.
    HookParameters.ulStatusFlag |= DS_NOHOTKEYS;
    tick();
    EXPECT_TRUE(held().empty());
    HookParameters.ulStatusFlag &= ~DS_NOHOTKEYS;
    tick();
    EXPECT_EQ(held(), (Keys{{KC_ALT, 't'}}));
    // The close lets every key go.
    r.answerBox(ZEQ_FRAME_ID, MBID_YES);
    Command(ID_EXIT);
    Pump();
    EXPECT_TRUE(held().empty());
    HookParameters.pKeyData = nullptr;
}

// ---- timer ---------------------------------------------------------------

TEST_F(MainWnd, TimerEveryTenSecondsAndSpoolerEverySixthTick)
{
    os2test::useFakeClock();
    // Hiding the overview and skipping autostart keep the start-up step down to what matters here,
    // the timer.
    HookParameters.ulStatusFlag &= ~DS_OVERVIEW;
    HookParameters.ulStatusFlag |= DS_IGNOREAUTOSTART;
    WinSendMsg(hwndClient, WM_THREADSTARTUPREADY, MPVOID, MPVOID);
    ASSERT_TRUE(fTimerStarted);
    EXPECT_EQ(usTimerId, 1) << "id 0 is refused, 1 is the first that starts";
    Pump();
    // Start-up has already sent messages to the thread. Clearing them lets the counts below begin
    // at zero.
    threadLog().clear();

    // One millisecond short of the period nothing may come. The next millisecond brings the first
    // tick.
    os2test::advanceClock(9999);
    Pump();
    EXPECT_EQ(Count(threadLog(), WM_PERIODIC), 0u);
    os2test::advanceClock(1);
    Pump();
    EXPECT_EQ(Count(threadLog(), WM_PERIODIC), 1u);
    // Ticks two to five reach the thread alone. The sixth also refreshes the spooler, which makes
    // one refresh a minute. Six more ticks bring the second refresh at tick twelve, so the counter
    // starts over rather than firing on every later tick.
    for (int i = 0; i < 4; i++) {
        os2test::advanceClock(10000);
        Pump();
    }
    EXPECT_EQ(Count(threadLog(), WM_PERIODIC), 5u);
    EXPECT_EQ(Count(spoolerLog(), WM_SPOOLERREFRESH), 0u);
    os2test::advanceClock(10000);
    Pump();
    EXPECT_EQ(Count(threadLog(), WM_PERIODIC), 6u);
    EXPECT_EQ(Count(spoolerLog(), WM_SPOOLERREFRESH), 1u);
    for (int i = 0; i < 6; i++) {
        os2test::advanceClock(10000);
        Pump();
    }
    EXPECT_EQ(Count(threadLog(), WM_PERIODIC), 12u);
    EXPECT_EQ(Count(spoolerLog(), WM_SPOOLERREFRESH), 2u);

    // From debug level 1 each tick beeps three times.
    os2test::BellLog before = os2test::bellLog();
    // Tick thirteen, with debug off, must be silent. The level is raised only afterwards, so the
    // three beeps belong to tick fourteen.
    os2test::advanceClock(10000);
    Pump();
    EXPECT_EQ(os2test::bellLog().count, before.count);
    HookParameters.ulDebug = 1;
    os2test::advanceClock(10000);
    Pump();
    os2test::BellLog after = os2test::bellLog();
    EXPECT_EQ(after.count - before.count, 3u);
    EXPECT_EQ(after.lastFrequency, 1000u);
    EXPECT_EQ(after.lastDuration, 20u);
}

TEST_F(MainWnd, ThreadStartupReadyShowsOverviewStartsAutostart)
{
    struct Case {
        ULONG flags;
        bool shown, autostart;
    } cases[] = {
        {DS_OVERVIEW, true, true},
        {DS_IGNOREAUTOSTART, false, false},
        {DS_OVERVIEW | DS_IGNOREAUTOSTART, true, false},
    };
    DebugLines dbg;
    ASSERT_TRUE(dbg.ok);
    HookParameters.ulDebug = 3;
    for (const auto &c : cases) {
        WinShowWindow(hwndFrame, FALSE);
        // Both tested bits are cleared from the default flags before the case's own are added, so
        // a case without DS_OVERVIEW really runs without it.
        HookParameters.ulStatusFlag = (DS_DEFAULT & ~(DS_OVERVIEW | DS_IGNOREAUTOSTART)) | c.flags;
        threadLog().clear();
        // The timer of the previous pass is stopped and its flag cleared. Otherwise fTimerStarted
        // would still be true from that pass and prove nothing about this one.
        if (fTimerStarted)
            WinStopTimer(hab, hwndClient, usTimerId);
        fTimerStarted = FALSE;
        WinSendMsg(hwndClient, WM_THREADSTARTUPREADY, MPVOID, MPVOID);
        Pump();
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags);
        EXPECT_EQ(WinIsWindowVisible(hwndFrame) != FALSE, c.shown);
        EXPECT_EQ(Count(threadLog(), WM_AUTOSTART), c.autostart ? 1u : 0u);
        EXPECT_GE(Count(threadLog(), WM_PAINT), c.shown ? 1u : 0u);
        EXPECT_EQ(Count(threadLog(), WM_PRESPARAMCHANGED), 1u) << "the font goes to the thread";
        EXPECT_TRUE(fTimerStarted);
        // The autostart trace comes whether or not it was sent.
        EXPECT_EQ(dbg.all(), "ZEQ: WM_THREADSTARTUPREADY\nZEQ: Sending WM_AUTOSTART\n");
    }
}

// ---- commands --------------------------------------------------------------

TEST_F(MainWnd, DebugCyclesAndIsSavedEachTime)
{
    HookParameters.ulDebug = 1;
    // Starting from 1, the level goes to 2 and 3, wraps to 0 and comes back to 1.
    const ULONG expected[] = {2, 3, 0, 1};
    for (ULONG want : expected) {
        // Deleting the profile first means that a value found in it was written by this very
        // command and not by an earlier pass.
        std::remove(szIniHost);
        Command(ID_DEBUG);
        EXPECT_EQ(HookParameters.ulDebug, want);
        HINI hini = PrfOpenProfile(hab, szIni);
        ASSERT_NE(hini, NULLHANDLE);
        // 99 lies outside the range of levels, so a read that stores nothing can't look like a
        // match.
        ULONG ulSaved = 99, cb = sizeof ulSaved;
        EXPECT_TRUE(PrfQueryProfileData(hini, PRF_APP_DESKTOP, "Debug Flag", &ulSaved, &cb));
        EXPECT_EQ(ulSaved, want);
        PrfCloseProfile(hini);
    }
}

TEST_F(MainWnd, ExitRulesAsShellProcessAndOtherwise)
{
    // When the program runs as the shell, the ordinary exit is ignored without a question, while
    // ID_EXITNOW still asks. Otherwise both ask. The answer is no each time, so the window
    // survives for the next case.
    struct Case {
        bool workplace;
        USHORT id;
        bool asked;
    } cases[] = {
        {false, ID_EXIT, true},
        {false, ID_EXITNOW, true},
        {true, ID_EXIT, false},
        {true, ID_EXITNOW, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "workplace " << c.workplace << " id " << c.id);
        os2test::Responder r;
        if (c.asked)
            r.answerBox(ZEQ_FRAME_ID, MBID_NO);
        HookParameters.ulStatusFlag = DS_DEFAULT | (c.workplace ? DS_WORKPLACE : 0);
        Command(c.id);
        Pump();
        ASSERT_EQ(r.boxes().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(r.boxes()[0].text, "Are you sure you want to close Zeq?");
            EXPECT_EQ(r.boxes()[0].title, "Zeq - Vantrel");
            EXPECT_EQ(r.boxes()[0].style, (ULONG)(MB_YESNO | MB_ICONQUESTION | MB_MOVEABLE));
        }
        EXPECT_FALSE(HookParameters.ulStatusFlag & DS_QUIT) << "a refused close clears it";
        EXPECT_TRUE(quits.empty());
        EXPECT_EQ(Count(threadLog(), WM_QUIT), 0u);
    }
}

// Runs while the message box is open, which is the one moment the disabled state can be seen. It
// stores the attributes of the popup menu's and the smarticon bar's exit items in the caller's
// two-element array, then answers no. TRUE in the query makes the menu search its submenus as
// well.
ULONG APIENTRY CheckExitDisabled(PVOID pUser, const OS2TESTBOX *)
{
    auto *seen = static_cast<USHORT *>(pUser);
    seen[0] = SHORT1FROMMR(WinSendMsg(HookParameters.hwndPopupMenu, MM_QUERYITEMATTR,
                                      MPFROM2SHORT(ID_EXIT, TRUE), MPFROMSHORT(MIA_DISABLED)));
    seen[1] = SHORT1FROMMR(WinSendMsg(HookParameters.hwndSmarticonBar, MM_QUERYITEMATTR,
                                      MPFROM2SHORT(ID_ICONEXIT, TRUE), MPFROMSHORT(MIA_DISABLED)));
    return MBID_NO;
}

TEST_F(MainWnd, RefusedCloseReEnablesTheExitItems)
{
    AddPopupItem(ID_EXIT, "E~xit\tF3");
    USHORT seen[2] = {0, 0};
    OS2TESTRESPONDER resp{CheckExitDisabled, nullptr, nullptr, seen};
    // The responder and its result array are locals, so it is taken out again right after the
    // close has been handled.
    Os2TestSetResponder(&resp);
    Command(ID_EXIT);
    Pump();
    Os2TestSetResponder(nullptr);
    EXPECT_EQ(seen[0], MIA_DISABLED) << "disabled while the question is open";
    EXPECT_EQ(seen[1], MIA_DISABLED);
    EXPECT_EQ(Attr(HookParameters.hwndPopupMenu, ID_EXIT, MIA_DISABLED), 0);
    EXPECT_EQ(Attr(HookParameters.hwndSmarticonBar, ID_ICONEXIT, MIA_DISABLED), 0);
    EXPECT_TRUE(WinIsWindow(hab, hwndClient));
    EXPECT_TRUE(quits.empty());
}

TEST_F(MainWnd, ConfirmedCloseEndsThreadSpoolerHooksAndSaves)
{
    WinSendMsg(hwndClient, WM_INSTALLHOOKS, MPVOID, MPVOID);
    // A failed hook installation would set this flag, and the close would then run without asking,
    // as ThreadFailureClosesWithoutAQuestion shows. The question expected below depends on the
    // flag being clear.
    ASSERT_FALSE(HookParameters.ulStatusFlag & DS_THREADFAILED);
    os2test::Responder r;
    r.answerBox(ZEQ_FRAME_ID, MBID_YES);
    // A known value to look for in the profile, to show that the close saves the settings.
    HookParameters.ulDebug = 2;
    Command(ID_EXIT);
    Pump();
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_TRUE(HookParameters.ulStatusFlag & DS_QUIT);
    // WM_EXPANDWPS 0 is sent before the thread is told to quit.
    ASSERT_EQ(threadLog().size(), 1u);
    EXPECT_EQ(threadLog()[0].msg, (ULONG)WM_EXPANDWPS);
    EXPECT_EQ(threadLog()[0].mp1, MPFROMLONG(0));
    ASSERT_EQ(spoolerLog().size(), 1u);
    EXPECT_EQ(spoolerLog()[0].msg, (ULONG)WM_DESTROY);
    // Both queues' WM_QUIT: the thread's window and the main window's.
    ASSERT_EQ(quits.size(), 2u);
    EXPECT_EQ(quits[0], hwndThread);
    EXPECT_EQ(quits[1], hwndClient);
    HINI hini = PrfOpenProfile(hab, szIni);
    ULONG ulSaved = 0, cb = sizeof ulSaved;
    EXPECT_TRUE(PrfQueryProfileData(hini, PRF_APP_DESKTOP, "Debug Flag", &ulSaved, &cb));
    EXPECT_EQ(ulSaved, 2u);
    PrfCloseProfile(hini);
    // The hooks are gone: installing them again works.
    EXPECT_TRUE(WinSetHook(hab, NULLHANDLE, HK_INPUT, pfnInputHook, NULLHANDLE));
    EXPECT_TRUE(WinReleaseHook(hab, NULLHANDLE, HK_INPUT, pfnInputHook, NULLHANDLE));
    // Start-up steps still queued behind the close (a quit while a start-up
    // box was open) neither start the thread nor hook anything again.
    tidThread = 0;
    // With tidThread set to zero, a thread started by mistake would show. Releasing a hook that
    // isn't installed fails, so the two FALSE results prove that WM_INSTALLHOOKS did nothing after
    // the quit.
    WinSendMsg(hwndClient, WM_STARTTHREAD, MPVOID, MPVOID);
    WinSendMsg(hwndClient, WM_INSTALLHOOKS, MPVOID, MPVOID);
    EXPECT_EQ(tidThread, (TID)0);
    EXPECT_FALSE(WinReleaseHook(hab, NULLHANDLE, HK_INPUT, pfnInputHook, NULLHANDLE));
    EXPECT_FALSE(WinReleaseHook(hab, NULLHANDLE, HK_SENDMSG, pfnSendMsgHook, NULLHANDLE));
}

// Closed while another screen is shown, the desktop goes home first, so
// that no window is left off the screen; a refused close moves nothing.
TEST_F(MainWnd, CloseAwayFromHomeMovesTheDesktopHomeFirst)
{
    // The view is one screen away from home both across and down. The move home carries this
    // position as it stands, signs included, so 1024 and -768 appear unchanged in the message.
    HookParameters.lVirtualDesktopPosX = 1024;
    HookParameters.lVirtualDesktopPosY = -768;
    {
        os2test::Responder r;
        r.answerBox(ZEQ_FRAME_ID, MBID_NO);
        Command(ID_EXIT);
        Pump();
        EXPECT_TRUE(threadLog().empty());
    }
    os2test::Responder r;
    r.answerBox(ZEQ_FRAME_ID, MBID_YES);
    Command(ID_EXIT);
    Pump();
    // The order matters: the windows have to be back before WM_EXPANDWPS and the thread's quit, as
    // the thread can't move anything once it has ended.
    ASSERT_EQ(threadLog().size(), 2u);
    EXPECT_EQ(threadLog()[0].msg, (ULONG)WM_DESKTOPMOVE);
    EXPECT_EQ(threadLog()[0].mp1, MPFROMLONG(1024));
    EXPECT_EQ(threadLog()[0].mp2, MPFROMLONG(-768));
    EXPECT_EQ(threadLog()[1].msg, (ULONG)WM_EXPANDWPS);
}

TEST_F(MainWnd, ThreadFailureClosesWithoutAQuestion)
{
    // No answer is registered, because no question may come. Both queues still get their WM_QUIT,
    // just as after a confirmed close.
    os2test::Responder r;
    HookParameters.ulStatusFlag |= DS_THREADFAILED;
    WinSendMsg(hwndClient, WM_CLOSE, MPVOID, MPVOID);
    Pump();
    EXPECT_TRUE(r.boxes().empty());
    ASSERT_EQ(quits.size(), 2u);
}

TEST_F(MainWnd, ShutdownAsksUnlessNormalShutdown)
{
    os2test::Responder r;
    HookParameters.ulStatusFlag &= ~DS_NORMALSHUTDOWN;
    r.answerBox(ZEQ_FRAME_ID, MBID_CANCEL);
    // Sent directly instead of through Command, because the handler's return value is checked as
    // well. The cancelled question must end the matter, so no dialog may follow.
    MRESULT mr = WinSendMsg(hwndClient, WM_COMMAND, MPFROM2SHORT(ID_SHUTDOWN, 0),
                            MPFROM2SHORT(CMDSRC_MENU, FALSE));
    EXPECT_EQ(mr, (MRESULT)1);
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_EQ(r.boxes()[0].text, "Are you really sure you want to ShutDown OS/2?");
    EXPECT_EQ(r.boxes()[0].style, (ULONG)(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_TRUE(r.dialogs().empty());

    r.clear();
    // With a normal shutdown the program leaves the question to others and shows no box itself.
    HookParameters.ulStatusFlag |= DS_NORMALSHUTDOWN;
    Command(ID_SHUTDOWN);
    EXPECT_TRUE(r.boxes().empty()) << "no question of its own";
}

TEST_F(MainWnd, MissingDialogsAreReportedAndItemsEnabledAgain)
{
    AddPopupItem(ID_CONFIGMENU, "Config ~Menu");
    AddPopupItem(ID_CONFIGDESKTOP, "Config ~Desktop");
    for (USHORT id : {ID_CONFIGMENU, ID_CONFIGDESKTOP}) {
        os2test::Responder r;
        // The setup dialogs can't be created here, which brings up the failure box. The command
        // disables its menu item before it tries, so the failure path has to enable it again or
        // the user could not choose it a second time.
        r.answerBox(IDMB_DIALOG, MBID_OK);
        Command(id);
        ASSERT_EQ(r.boxes().size(), 1u) << id;
        EXPECT_EQ(r.boxes()[0].id, (ULONG)IDMB_DIALOG);
        // rfind with position 0 looks at the start of the text only, so a result of 0 means the
        // message begins with these words. What follows them is left open.
        EXPECT_EQ(r.boxes()[0].text.rfind("Creation of a dialog box failed - continuing...", 0), 0u);
        EXPECT_EQ(r.boxes()[0].style, (ULONG)(MB_MOVEABLE | MB_HELP | MB_ERROR));
        EXPECT_EQ(r.boxes()[0].hwndOwner, hwndFrame);
        EXPECT_EQ(Attr(HookParameters.hwndPopupMenu, id, MIA_DISABLED), 0);
    }
}

TEST_F(MainWnd, AboutRunsDialog550WithItsItemDisabled)
{
    AddPopupItem(ID_ABOUT, "~About Zeq");
    os2test::Responder r;
    USHORT usAttr = 0;
    // The callback runs inside the modal dialog. The attribute has to be read here, since the item
    // is enabled again once the dialog ends, and without WinDismissDlg the command would not
    // return.
    r.onDialog(IDD_ABOUT, [&](HWND dlg) {
        usAttr = Attr(HookParameters.hwndPopupMenu, ID_ABOUT, MIA_DISABLED);
        WinDismissDlg(dlg, DID_OK);
    });
    Command(ID_ABOUT);
    ASSERT_EQ(r.dialogs().size(), 1u);
    EXPECT_EQ(r.dialogs()[0].id, 550u);
    EXPECT_EQ(usAttr, MIA_DISABLED);
    EXPECT_EQ(Attr(HookParameters.hwndPopupMenu, ID_ABOUT, MIA_DISABLED), 0);
}

// A quit from outside while a dialog is open ends the dialog as cancelled:
// no false failure report, and the quit reaches the main loop for its
// close question.
TEST_F(MainWnd, QuitWhileADialogIsOpenIsNoDialogFailure)
{
    AddPopupItem(ID_ABOUT, "~About Zeq");
    os2test::Responder r;
    // The callback does not dismiss the dialog, so the WM_QUIT in the queue is what has to end it.
    // The dialog's own message loop takes that quit out and must put it back, or the main loop
    // would never learn of it. The single entry in quits after Pump shows that it did.
    r.onDialog(IDD_ABOUT, [&](HWND) { WinPostQueueMsg(hmq, WM_QUIT, MPVOID, MPVOID); });
    Command(ID_ABOUT);
    ASSERT_EQ(r.dialogs().size(), 1u);
    for (const auto &b : r.boxes())
        EXPECT_NE(b.id, (ULONG)IDMB_DIALOG) << b.text;
    EXPECT_EQ(Attr(HookParameters.hwndPopupMenu, ID_ABOUT, MIA_DISABLED), 0);
    Pump();
    EXPECT_EQ(quits.size(), 1u) << "the quit is left for the main loop";
}

TEST_F(MainWnd, SpoolerAndHelpCommands)
{
    Command(ID_SPOOLER);
    Pump();
    ASSERT_EQ(spoolerLog().size(), 1u);
    EXPECT_EQ(spoolerLog()[0].msg, (ULONG)WM_SPOOLERSHOW);
    // Without a help instance the help command does nothing.
    HookParameters.hwndHelp = NULLHANDLE;
    Command(ID_HELP);
    // 999 belongs to no command and no menu entry, and has to be ignored in the same way.
    Command(999);
    Pump();
    EXPECT_EQ(spoolerLog().size(), 1u);
    EXPECT_TRUE(threadLog().empty());
}

// ---- tree entries ------------------------------------------------------------

std::string HostToOs2(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return "C:" + path;
}

// Builds a menu entry that runs the recordargs helper with the host path "out" as its argument.
// The file appearing there is the sign that the program ran. The caller owns the node and frees it
// with FreeMenuData.
PMENUDATA ProgramNode(ULONG id, const std::string &out, USHORT usControl)
{
    PMENUDATA p = AllocateMenuData();
    p->Item = ENTRY_PROGRAM;
    p->id = id;
    std::string exe = HostToOs2(std::string(ZEQ_TEST_BIN_DIR) + "/helpers/recordargs");
    // The strings the node came with are freed before new ones take their place. The new ones come
    // from strdup because the node's strings are released with free.
    free(p->PgmTitle);
    p->PgmTitle = strdup("~Recorder");
    free(p->PgmName);
    p->PgmName = strdup(exe.c_str());
    free(p->PgmInputs);
    p->PgmInputs = strdup(out.c_str());
    p->SessionType = PROG_PM;
    p->PgmControl = usControl;
    p->FgBg = SSF_FGBG_FORE;
    p->WindowControl = 0;
    return p;
}

// The started program is a process of its own, so its file may appear some time after the command
// returns. This looks up to 250 times at intervals of 20 ms, about five seconds in all. It waits
// for the file to exist, not for its contents to be complete.
bool WaitForFile(const std::string &path)
{
    for (int i = 0; i < 250; i++) {
        if (access(path.c_str(), F_OK) == 0)
            return true;
        usleep(20000);
    }
    return false;
}

TEST_F(MainWnd, ProgramEntryStartsWithPendingPlacement)
{
    // An entry with a position has to be moved once its window appears, and it is started hidden
    // so that the jump isn't seen. It is then shown, unless the entry itself asks to be invisible,
    // when only the move is pending. Without a position nothing is pending.
    struct Case {
        USHORT control;
        ULONG pending;
    } cases[] = {
        {SSF_CONTROL_SETPOS, WC_MOVEPENDING | WC_SHOWPENDING},
        {SSF_CONTROL_SETPOS | SSF_CONTROL_INVISIBLE, WC_MOVEPENDING},
        {0, 0},
    };
    // Each pass gets its own id and therefore its own file name, so a slow program from one pass
    // can't pass for the next one's.
    ULONG id = ID_FIRSTENTRY;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "PgmControl " << std::hex << c.control);
        std::string out = "/tmp/zeq_mainwnd_entry_" + std::to_string(getpid()) + "_" + std::to_string(id);
        std::remove(out.c_str());
        PMENUDATA p = ProgramNode(id, out, c.control);
        HookParameters.pMenuRoot = p;
        threadLog().clear();
        os2test::Responder r;
        Command((USHORT)id);
        Pump();
        EXPECT_TRUE(r.boxes().empty()) << (r.boxes().empty() ? "" : r.boxes()[0].text);
        EXPECT_TRUE(WaitForFile(out)) << "the program was started";
        // The pending bits are kept in the menu node itself, while the hidden start is applied to
        // a copy. PgmControl must stay as configured, or the entry would start hidden the next
        // time too.
        EXPECT_EQ(p->WindowControl, c.pending);
        EXPECT_EQ(p->PgmControl, c.control) << "only the copy starts hidden";
        ASSERT_EQ(threadLog().size(), 1u);
        EXPECT_EQ(threadLog()[0].msg, (ULONG)WM_SCANDRIVES);
        // The global root is cleared before the node is freed, so that no handler can come upon
        // freed memory through it.
        HookParameters.pMenuRoot = nullptr;
        FreeMenuData(p);
        std::remove(out.c_str());
        id++;
    }
}

// A program started in the background gives the focus back to the window
// that was active; another program's window has no client and takes it
// itself.
TEST_F(MainWnd, BackgroundStartGivesTheFocusBackToAnotherProgramsWindow)
{
    os2test::resetDriver();
    ULONG idOther = os2test::createForeign("XTerm", "worked in", RECTL{10, 10, 300, 300}, 4245);
    HWND hwndOther = os2test::foreignHwnd(idOther);
    ASSERT_NE(hwndOther, NULLHANDLE);
    WinSetActiveWindow(HWND_DESKTOP, hwndOther);
    Pump();
    // Stands in for what the hotkey handler does: the window to go back to has to be noted before
    // the menu takes the focus.
    HookParameters.hwndActive = hwndOther;
    std::string out = "/tmp/zeq_mainwnd_back_" + std::to_string(getpid());
    std::remove(out.c_str());
    PMENUDATA p = ProgramNode(ID_FIRSTENTRY, out, 0);
    // The background start is the case under test. The focus must end up on the foreign window's
    // own handle, because looking for a client window inside it would find nothing.
    p->FgBg = SSF_FGBG_BACK;
    HookParameters.pMenuRoot = p;
    WinFocusChange(HWND_DESKTOP, hwndClient, 0);   // the menu's choice left it with us
    Pump();
    os2test::Responder r;
    Command(ID_FIRSTENTRY);
    Pump();
    EXPECT_TRUE(WaitForFile(out)) << "the program was started";
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), hwndOther);
    EXPECT_EQ(os2test::activeForeign(), idOther);
    HookParameters.pMenuRoot = nullptr;
    FreeMenuData(p);
    std::remove(out.c_str());
    os2test::resetDriver();
}

TEST_F(MainWnd, OnlyProgramEntriesStart)
{
    PMENUDATA p = AllocateMenuData();
    p->Item = ENTRY_SUBMENU;
    p->id = ID_FIRSTENTRY;
    HookParameters.pMenuRoot = p;
    os2test::Responder r;
    // The first id is found in the tree but belongs to a submenu, the second is not in the tree at
    // all. Both must end without a start, a message to the thread or an error box.
    Command(ID_FIRSTENTRY);
    Command(ID_FIRSTENTRY + 1);
    Pump();
    EXPECT_TRUE(threadLog().empty());
    EXPECT_TRUE(r.boxes().empty());
    HookParameters.pMenuRoot = nullptr;
    FreeMenuData(p);
}

// ---- the configuration file and the popup menu ---------------------------

TEST_F(MainWnd, ConfigurationWithoutStartLineOpensSetupOnNextClick)
{
    // The same file under two names: the OS/2 path is what the program opens, the host path is
    // what the test writes and later removes. The process id keeps parallel runs apart.
    std::snprintf(szConfigFile, sizeof szConfigFile, "C:\\tmp\\zeq_mainwnd_%d.cfg", (int)getpid());
    std::string host = "/tmp/zeq_mainwnd_" + std::to_string(getpid()) + ".cfg";
    std::ofstream(host) << "no start line here\r\nPROFILE\r\n";
    os2test::Responder r;
    r.answerBox(IDMB_CONFIGFILE, MBID_OK);
    WinSendMsg(hwndClient, WM_LOADPOPUPMENU, MPVOID, MPVOID);
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_EQ(r.boxes()[0].text.rfind("Configuration file does not contain valid data - assuming empty file", 0), 0u);
    EXPECT_EQ(r.boxes()[0].style, (ULONG)(MB_MOVEABLE | MB_HELP | MB_INFORMATION));
    ASSERT_NE(HookParameters.pMenuRoot, nullptr);
    // Even without usable data the tree gets one empty entry, so code that follows the root
    // pointer does not meet null. DS_NOCONFIGMENU records that there is nothing to show, and the
    // click below acts on it.
    EXPECT_EQ(HookParameters.pMenuRoot->Item, ENTRY_EMPTY);
    EXPECT_EQ(HookParameters.pMenuCurrent, HookParameters.pMenuRoot);
    EXPECT_TRUE(HookParameters.ulStatusFlag & DS_NOCONFIGMENU);
    EXPECT_TRUE(HookParameters.ulStatusFlag & DS_NOSPOOLER) << "no SpoolerInitialize";

    // The next desktop click asks for the setup dialog, which is not there.
    r.clear();
    r.answerBox(IDMB_DIALOG, MBID_OK);
    // With the flag set, the click goes to the setup dialog instead of the popup menu. The
    // dialog's failure box and the still hidden menu together show which way it took.
    WinPostMsg(hwndClient, WM_POPUPMENU, MPFROM2SHORT(100, 200), MPVOID);
    Pump();
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_EQ(r.boxes()[0].id, (ULONG)IDMB_DIALOG);
    EXPECT_FALSE(WinIsWindowVisible(HookParameters.hwndPopupMenu));
    std::remove(host.c_str());
}

TEST_F(MainWnd, PopupMenuAtThePointerOnTheRootItemOrReported)
{
    PMENUDATA p = AllocateMenuData();
    p->Item = ENTRY_PROGRAM;
    p->id = ID_FIRSTENTRY;
    // The node at the root decides which item is placed under the pointer, so its id has to match
    // the first menu item added below.
    HookParameters.pMenuRoot = p;
    AddPopupItem(ID_FIRSTENTRY, "~First");
    AddPopupItem(ID_FIRSTENTRY + 1, "~Second");
    AddPopupItem(ID_FIRSTENTRY + 2, "~Third");
    HookParameters.ulStatusFlag = DS_DEFAULT | DS_PRESELECTION;
    WinPostMsg(hwndClient, WM_POPUPMENU, MPFROM2SHORT(500, 400), MPVOID);
    Pump();
    HWND hwndMenu = HookParameters.hwndPopupMenu;
    ASSERT_TRUE(WinIsWindowVisible(hwndMenu));
    RECTL rcl{};
    // The rectangle comes back in the menu's own coordinates. It is mapped to the desktop as two
    // points, lower left and upper right, and can then be compared with the pointer at (500, 400).
    ASSERT_TRUE(WinSendMsg(hwndMenu, MM_QUERYITEMRECT, MPFROM2SHORT(ID_FIRSTENTRY, TRUE), MPFROMP(&rcl)));
    WinMapWindowPoints(hwndMenu, HWND_DESKTOP, (PPOINTL)&rcl, 2);
    EXPECT_LE(rcl.xLeft, 500);
    EXPECT_GE(rcl.xRight, 500);
    EXPECT_LE(rcl.yBottom, 400);
    EXPECT_GE(rcl.yTop, 400) << "positioned on the root entry";
    os2test::key(VK_ESC, 0);
    Pump();
    EXPECT_FALSE(WinIsWindowVisible(hwndMenu));

    // No menu to pop up: the failure is reported.
    os2test::Responder r;
    r.answerBox(IDMB_PMERROR, MBID_OK);
    // The handle is kept in hwndMenu and put back right after the failing call, so that what runs
    // later finds the real menu again.
    HookParameters.hwndPopupMenu = NULLHANDLE;
    WinSendMsg(hwndClient, WM_POPUPMENU, MPFROM2SHORT(500, 400), MPVOID);
    HookParameters.hwndPopupMenu = hwndMenu;
    ASSERT_EQ(r.boxes().size(), 1u);
    EXPECT_EQ(r.boxes()[0].text.rfind("Activation of Zeq's Popup-Menu failed - continuing...", 0), 0u);
    HookParameters.pMenuRoot = nullptr;
    FreeMenuData(p);
}

// Stands in for the spooler's initialization and fails with a code that is easy to find. It
// appears as 1234 in the box, since the message prints it in hexadecimal.
ULONG APIENTRY SpoolerFails(HMODULE) { return 0x1234; }

TEST_F(MainWnd, SpoolerFailureAndShellRoleDisableItems)
{
    // This file is not created, so loading fails at the open and not at the contents. The
    // configuration box has to come first and the spooler box second, as the start-up goes on
    // after the former.
    std::snprintf(szConfigFile, sizeof szConfigFile, "C:\\tmp\\zeq_mainwnd_none_%d.cfg", (int)getpid());
    AddPopupItem(ID_SPOOLER, "Zeq Spoo~ler");
    AddPopupItem(ID_EXIT, "E~xit\tF3");
    pfnSpoolerInitialize = SpoolerFails;
    HookParameters.ulStatusFlag = DS_DEFAULT | DS_WORKPLACE;
    os2test::Responder r;
    r.answerBox(IDMB_CONFIGFILE, MBID_OK);
    r.answerBox(IDMB_SPOOLER, MBID_OK);
    WinSendMsg(hwndClient, WM_LOADPOPUPMENU, MPVOID, MPVOID);
    ASSERT_EQ(r.boxes().size(), 2u);
    EXPECT_EQ(r.boxes()[0].text.rfind("Cannot open confguration file - assuming empty file", 0), 0u);
    EXPECT_NE(r.boxes()[1].text.find("The error code is 1234. - Continuing"), std::string::npos)
        << r.boxes()[1].text;
    EXPECT_TRUE(HookParameters.ulStatusFlag & DS_NOSPOOLER);
    // After the failure the entry point is forgotten as well as the flag set, so nothing can call
    // into the failed spooler later. Two separate causes disable items here: the spooler failure
    // its own item, the shell role both exit items.
    EXPECT_EQ(pfnSpoolerInitialize, nullptr);
    EXPECT_EQ(Attr(HookParameters.hwndPopupMenu, ID_SPOOLER, MIA_DISABLED), MIA_DISABLED);
    EXPECT_EQ(Attr(HookParameters.hwndPopupMenu, ID_EXIT, MIA_DISABLED), MIA_DISABLED);
    EXPECT_EQ(Attr(HookParameters.hwndSmarticonBar, ID_ICONEXIT, MIA_DISABLED), MIA_DISABLED);
}

// ---- start-up order --------------------------------------------------------

std::vector<ULONG> &startLog()
{
    static std::vector<ULONG> v;
    return v;
}
// The window procedure that StartRecorder replaced. It has to be set before messages are
// dispatched to the recorder, because the recorder calls it for whatever it does not swallow.
PFNWP pfnClientProc;

// Records the client's user messages; the three posted start steps are
// recorded and not run (no working thread, hooks or file here).
MRESULT EXPENTRY StartRecorder(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Commands are stored as 0x10000 plus their id. Message numbers used here stay below that, so
    // a command can't be mistaken for a message with the same number.
    if (msg == WM_STARTUP || msg == WM_SETUPDESKTOP || msg == WM_OVERVIEWFCF || msg == WM_COMMAND ||
        msg == WM_STARTTHREAD || msg == WM_LOADPOPUPMENU || msg == WM_INSTALLHOOKS)
        startLog().push_back(msg == WM_COMMAND ? 0x10000UL | SHORT1FROMMP(mp1) : msg);
    // Messages that are not stopped here go on to the real procedure, which is needed because the
    // WM_STARTUP handler itself brings about the later steps. Commands are stopped too, so the
    // help command is recorded without help being opened.
    if (msg == WM_STARTTHREAD || msg == WM_LOADPOPUPMENU || msg == WM_INSTALLHOOKS || msg == WM_COMMAND)
        return (MRESULT)0;
    return pfnClientProc(hwnd, msg, mp1, mp2);
}

TEST_F(MainWnd, StartupRunsItsHandlersInOrder)
{
    startLog().clear();
    pfnClientProc = WinSubclassWindow(hwndClient, StartRecorder);
    // The two hide flags and DS_INSTALL bring two extra steps, the frame change and the help
    // command. Neither occurs in the next test, which runs with the default flags alone.
    HookParameters.ulStatusFlag = DS_DEFAULT | DS_HIDETITLEBAR | DS_HIDESMARTICONS | DS_INSTALL;
    HookParameters.ulOverviewFCF = ZEQ_OVERVIEW_FCF & ~(FCF_TITLEBAR | FCF_HIDEBUTTON | FCF_MENU);
    HookParameters.swpOverview.x = 40;
    HookParameters.swpOverview.y = 50;
    HookParameters.swpOverview.cx = 300;
    HookParameters.swpOverview.cy = 200;
    WinPostMsg(hwndClient, WM_STARTUP, MPVOID, MPVOID);
    Pump();
    // The desktop geometry comes before anything that relies on it, and the frame is changed
    // before the thread starts. The last three steps are stopped by the recorder, so their order
    // here is the order in which start-up issued them.
    const std::vector<ULONG> want = {WM_STARTUP, WM_SETUPDESKTOP, WM_OVERVIEWFCF,
                                     0x10000UL | ID_HELP, WM_STARTTHREAD, WM_LOADPOPUPMENU,
                                     WM_INSTALLHOOKS};
    EXPECT_EQ(startLog(), want);
    // -1 stands for no entry yet, since 0 would be a valid index.
    EXPECT_EQ(HookParameters.lDesktopIndex, -1);
    EXPECT_EQ(HookParameters.lWindowListIndex, -1);
    EXPECT_EQ(usClickMode, ID_ICONMOVE);
    EXPECT_NE(hptrMove, NULLHANDLE);
    EXPECT_NE(hptrMode, NULLHANDLE);
    EXPECT_NE(hptrMove, hptrMode);
    CHAR szTitle[40] = "";
    WinQueryWindowText(hwndFrame, sizeof szTitle, szTitle);
    EXPECT_STREQ(szTitle, "Zeq Overview");
    // The parts left out of ulOverviewFCF must be gone from the frame, yet position and size must
    // be exactly those stored. Changing the frame must neither shift the window nor show it, as
    // showing it is left to WM_THREADSTARTUPREADY.
    EXPECT_EQ(WinWindowFromID(hwndFrame, FID_TITLEBAR), NULLHANDLE);
    EXPECT_EQ(WinWindowFromID(hwndFrame, FID_MENU), NULLHANDLE);
    SWP swp;
    WinQueryWindowPos(hwndFrame, &swp);
    EXPECT_EQ(swp.x, 40);
    EXPECT_EQ(swp.y, 50);
    EXPECT_EQ(swp.cx, 300);
    EXPECT_EQ(swp.cy, 200);
    EXPECT_FALSE(WinIsWindowVisible(hwndFrame));
    // The real procedure is put back before the test ends. Otherwise the client would go on
    // swallowing commands and start-up messages.
    WinSubclassWindow(hwndClient, pfnClientProc);
}

TEST_F(MainWnd, StartupWithoutHiddenPartsSendsNoFrameChange)
{
    startLog().clear();
    pfnClientProc = WinSubclassWindow(hwndClient, StartRecorder);
    HookParameters.ulStatusFlag = DS_DEFAULT;
    WinPostMsg(hwndClient, WM_STARTUP, MPVOID, MPVOID);
    Pump();
    // The same sequence without WM_OVERVIEWFCF and the help command. The common steps keep their
    // order.
    const std::vector<ULONG> want = {WM_STARTUP, WM_SETUPDESKTOP, WM_STARTTHREAD, WM_LOADPOPUPMENU,
                                     WM_INSTALLHOOKS};
    EXPECT_EQ(startLog(), want);
    WinSubclassWindow(hwndClient, pfnClientProc);
}

} // namespace
