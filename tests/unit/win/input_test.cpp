// Raw input through the memory driver: mouse message synthesis, routing,
// hooks, keys, capture and foreign input.
#include "wmtest.hpp"
#include "os2test_driver.h"

using namespace wmtest;
using os2test::MsgExpect;
using os2test::MsgTrace;
using os2test::POSTED;
using os2test::HOOK;
using os2test::MP1;
using os2test::MP2;
using os2test::WND;

namespace {

// Feeds button, pointer and key events with explicit times into the memory driver and checks the
// messages that reach windows and hooks. Each test starts from a reset driver and one visible
// window, w_, covering x 100 to 300 and y 100 to 250, so window coordinates are screen coordinates
// less 100. SetUp pumps once to keep creation messages out of later traces. Events only queue
// messages, so a test pumps before it reads its trace.
class Input : public WmTest {
protected:
    void SetUp() override
    {
        WmTest::SetUp();
        os2test::memoryDriver().reset();
        w_ = topWindow(100, 100, 200, 150, WS_VISIBLE);
        pump();
    }
    HWND w_ = 0;
};

const ULONG kMouse[] = {WM_MOUSEMOVE, WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK, WM_BUTTON1DBLCLK,
                        WM_BUTTON1MOTIONSTART, WM_BUTTON1MOTIONEND, WM_BUTTON2DOWN, WM_BUTTON2UP,
                        WM_BUTTON2CLICK, WM_CONTEXTMENU, WM_CHAR};

// Leaves WM_MOUSEMOVE out, so that tests can list exact sequences without counting the pointer
// moves in between.
void onlyMouse(MsgTrace &tr)
{
    tr.only({WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK, WM_BUTTON1DBLCLK, WM_BUTTON1MOTIONSTART,
             WM_BUTTON1MOTIONEND, WM_BUTTON2DOWN, WM_BUTTON2UP, WM_BUTTON2CLICK, WM_CONTEXTMENU, WM_CHAR});
}

TEST_F(Input, ClickGivesDownUpClickInWindowCoordinates)
{
    MsgTrace tr;
    onlyMouse(tr);
    tr.watch(w_);
    os2test::click(1, 150, 160, 5000);
    pump();
    // The screen point 150,160 less the window's corner 100,100 gives 50,60 in all three messages.
    const MsgExpect seq[] = {
        {WM_BUTTON1DOWN, POSTED | MP1 | WND, MPFROM2SHORT(50, 60), nullptr, w_},
        {WM_BUTTON1UP, POSTED | MP1, MPFROM2SHORT(50, 60)},
        {WM_BUTTON1CLICK, POSTED | MP1, MPFROM2SHORT(50, 60)},
    };
    EXPECT_TRUE(tr.matches(seq));
    POINTL pt;
    WinQueryPointerPos(HWND_DESKTOP, &pt);
    EXPECT_EQ(pt.x, 150);
    EXPECT_EQ(pt.y, 160);
    POINTL mp{0, 0};
    ASSERT_TRUE(WinQueryMsgPos(hab(), &mp));
    EXPECT_EQ(mp.x, 150) << "screen position of the last message read";
    EXPECT_EQ(mp.y, 160);
    // The time belongs to the last message read, 30 ms after the 5000 given to click().
    EXPECT_EQ(WinQueryMsgTime(hab()), 5030u);
}

TEST_F(Input, DoubleClickNeedsTimeAndPlace)
{
    struct Case { const char *what; ULONG dt; LONG dx; bool dbl; };
    // dt runs from the first press to the second and dx is the sideways distance between them. The
    // failing cases each break one condition and keep the other well within its limit.
    const Case cases[] = {
        {"quick, same place", 200, 0, true},
        {"quick, 3 pixels off", 200, 3, true},
        {"too slow", 600, 0, false},
        {"too far", 200, 20, false},
    };
    ULONG t = 10000;
    for (const Case &c : cases) {
        MsgTrace tr;
        onlyMouse(tr);
        tr.watch(w_);
        os2test::buttonDown(1, 150, 150, t);
        os2test::buttonUp(1, 150, 150, t + 20);
        os2test::buttonDown(1, 150 + c.dx, 150, t + c.dt);
        os2test::buttonUp(1, 150 + c.dx, 150, t + c.dt + 20);
        pump();
        if (c.dbl) {
            // The second press arrives as WM_BUTTON1DBLCLK in place of WM_BUTTON1DOWN, and its
            // release gives no further click, so there are five messages instead of six.
            const MsgExpect seq[] = {{WM_BUTTON1DOWN, POSTED}, {WM_BUTTON1UP, POSTED}, {WM_BUTTON1CLICK, POSTED},
                                     {WM_BUTTON1DBLCLK, POSTED}, {WM_BUTTON1UP, POSTED}};
            EXPECT_TRUE(tr.matches(seq)) << c.what;
        } else {
            const MsgExpect seq[] = {{WM_BUTTON1DOWN, POSTED}, {WM_BUTTON1UP, POSTED}, {WM_BUTTON1CLICK, POSTED},
                                     {WM_BUTTON1DOWN, POSTED}, {WM_BUTTON1UP, POSTED}, {WM_BUTTON1CLICK, POSTED}};
            EXPECT_TRUE(tr.matches(seq)) << c.what;
        }
        // The next case starts far beyond the 600 ms that is already too slow, so its first press
        // cannot pair with the last one of this case.
        t += 5000;
    }
}

TEST_F(Input, MotionWithButtonDownIsNoClick)
{
    MsgTrace tr;
    onlyMouse(tr);
    tr.watch(w_);
    os2test::buttonDown(1, 120, 120, 20000);
    os2test::pointerMove(121, 121);   // within the threshold
    os2test::pointerMove(140, 130);
    os2test::buttonUp(1, 140, 130, 20100);
    pump();
    // The move to 140,130 starts the motion, and the release then ends it with WM_BUTTON1MOTIONEND
    // where a click would otherwise follow.
    const MsgExpect seq[] = {{WM_BUTTON1DOWN, POSTED}, {WM_BUTTON1MOTIONSTART, POSTED}, {WM_BUTTON1UP, POSTED},
                             {WM_BUTTON1MOTIONEND, POSTED}};
    EXPECT_TRUE(tr.matches(seq));
}

TEST_F(Input, Button2ClickAsksForTheContextMenu)
{
    MsgTrace tr;
    onlyMouse(tr);
    tr.watch(w_);
    os2test::click(2, 110, 110, 30000);
    pump();
    // The menu request comes after the click it results from, at 110 - 100 = 10 in both
    // directions.
    const MsgExpect seq[] = {{WM_BUTTON2DOWN, POSTED}, {WM_BUTTON2UP, POSTED}, {WM_BUTTON2CLICK, POSTED},
                             {WM_CONTEXTMENU, POSTED | MP1, MPFROM2SHORT(10, 10)}};
    EXPECT_TRUE(tr.matches(seq));
}

TEST_F(Input, InputHookSeesAndMaySwallow)
{
    {
        MsgTrace tr;
        onlyMouse(tr);
        tr.hookInput(hab());
        tr.watch(w_);
        os2test::click(1, 150, 150, 40000);
        pump();
        // Hook and window entries alternate because the hook sees each message just before that
        // message is delivered, not all three in advance.
        const MsgExpect seq[] = {
            {WM_BUTTON1DOWN, HOOK | WND, nullptr, nullptr, w_}, {WM_BUTTON1DOWN, POSTED},
            {WM_BUTTON1UP, HOOK}, {WM_BUTTON1UP, POSTED},
            {WM_BUTTON1CLICK, HOOK}, {WM_BUTTON1CLICK, POSTED},
        };
        EXPECT_TRUE(tr.matches(seq));
    }
    MsgTrace tr;
    onlyMouse(tr);
    // With true the hook swallows what it sees. It still gets down, up and click, so the click is
    // made even though the window never received the press.
    tr.hookInput(hab(), true);
    tr.watch(w_);
    os2test::click(1, 150, 150, 50000);
    pump();
    EXPECT_EQ(tr.entries(HOOK).size(), 3u);
    EXPECT_TRUE(tr.entries(POSTED).empty()) << "swallowed input reaches no window";
}

TEST_F(Input, PointOverNothingGoesToTheDesktop)
{
    MsgTrace tr;
    onlyMouse(tr);
    tr.hookInput(hab());
    // The point is outside w_, and only the hook can record the result, as no window is watched.
    // Desktop coordinates equal screen coordinates, so mp1 holds the point unchanged.
    os2test::click(1, 900, 700, 60000);
    pump();
    auto v = tr.entries(HOOK);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].hwnd, HWND_DESKTOP);
    EXPECT_EQ(v[0].mp1, MPFROM2SHORT(900, 700));
}

TEST_F(Input, CaptureTakesTheMouseEverywhere)
{
    MsgTrace tr;
    onlyMouse(tr);
    tr.watch(w_);
    ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, w_));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), w_);
    os2test::buttonDown(1, 50, 60, 70000);
    pump();
    // Captured positions stay relative to w_ and can be negative: 50 - 100 = -50 and 60 - 100 =
    // -40. They are packed as 16-bit halves, so a reader has to take them back as signed values.
    const MsgExpect seq[] = {{WM_BUTTON1DOWN, POSTED | MP1, MPFROM2SHORT(-50, -40)}};
    EXPECT_TRUE(tr.matches(seq));
    // Capture ends between press and release. The release at 50,60 is outside w_, so the count of
    // posted messages stays at one.
    WinSetCapture(HWND_DESKTOP, 0);
    os2test::buttonUp(1, 50, 60, 70010);
    pump();
    EXPECT_EQ(tr.entries(POSTED).size(), 1u) << "after release the point decides again";
}

TEST_F(Input, KeysGoToTheFocusWithPmFlags)
{
    WinSetFocus(HWND_DESKTOP, w_);
    pump();
    MsgTrace tr;
    tr.only({WM_CHAR});
    tr.watch(w_);
    // These calls make five messages: a press, an auto-repeat, a release, and the press and
    // release that key() produces for F1.
    os2test::keyDown(0, 'a', 0, 0x1e);
    os2test::keyDown(0, 'a', 0, 0x1e, true);
    os2test::keyUp(0, 'a', 0, 0x1e);
    os2test::key(VK_F1, 0, KC_CTRL, 0x3b);
    pump();
    auto v = tr.entries(POSTED);
    ASSERT_EQ(v.size(), 5u);
    struct Want { ULONG fs; UCHAR scan; USHORT ch; USHORT vk; };
    // KC_PREVDOWN marks the repeat and both releases, since the key was already down before them.
    // A character key fills ch and leaves vk at 0; F1 does the reverse.
    const Want want[] = {
        {KC_CHAR | KC_SCANCODE, 0x1e, 'a', 0},
        {KC_CHAR | KC_SCANCODE | KC_PREVDOWN, 0x1e, 'a', 0},
        {KC_CHAR | KC_SCANCODE | KC_KEYUP | KC_PREVDOWN, 0x1e, 'a', 0},
        {KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL, 0x3b, 0, VK_F1},
        {KC_VIRTUALKEY | KC_SCANCODE | KC_CTRL | KC_KEYUP | KC_PREVDOWN, 0x3b, 0, VK_F1},
    };
    for (size_t i = 0; i < 5; ++i) {
        // The low half of mp1 holds the flags, its third byte the repeat count and its fourth the
        // scan code; mp2 holds the character and then the virtual key. A repeat is a message of
        // its own with count 1, not a higher count.
        EXPECT_EQ(SHORT1FROMMP(v[i].mp1), want[i].fs) << i;
        EXPECT_EQ(CHAR3FROMMP(v[i].mp1), 1) << "repeat count " << i;
        EXPECT_EQ(CHAR4FROMMP(v[i].mp1), want[i].scan) << i;
        EXPECT_EQ(SHORT1FROMMP(v[i].mp2), want[i].ch) << i;
        EXPECT_EQ(SHORT2FROMMP(v[i].mp2), want[i].vk) << i;
    }
    os2test::keyDown(VK_SHIFT, 0, KC_SHIFT, 0x2a);
    // The high bit means down. It is tested before pump(), so the state has to follow the input
    // itself and not the reading of WM_CHAR.
    EXPECT_TRUE(WinGetKeyState(HWND_DESKTOP, VK_SHIFT) & 0x8000);
    EXPECT_TRUE(WinGetPhysKeyState(HWND_DESKTOP, 0x2a) & 0x8000);
    os2test::keyUp(VK_SHIFT, 0, 0, 0x2a);
    EXPECT_FALSE(WinGetKeyState(HWND_DESKTOP, VK_SHIFT) & 0x8000);
    pump();
}

TEST_F(Input, ForeignInputOnlyPassesTheHooks)
{
    ULONG id = os2test::createForeign("XTerm", "shell", RECTL{400, 400, 600, 600});
    HWND f = os2test::foreignHwnd(id);
    ASSERT_NE(f, 0u);
    MsgTrace tr;
    onlyMouse(tr);
    tr.hookInput(hab());
    tr.watch(w_);
    os2test::click(1, 450, 420, 80000);
    pump();
    auto v = tr.entries(HOOK);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].hwnd, f);
    EXPECT_EQ(v[0].msg, (ULONG)WM_BUTTON1DOWN);
    // The hook gets coordinates relative to the foreign window: 450 - 400 = 50 and 420 - 400 = 20.
    EXPECT_EQ(v[0].mp1, MPFROM2SHORT(50, 20));
    EXPECT_TRUE(tr.entries(POSTED).empty());
    os2test::destroyForeign(id);
}

} // namespace
