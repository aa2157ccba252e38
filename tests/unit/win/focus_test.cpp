// Focus and activation.
#include "wmtest.hpp"
#include "os2test_driver.h"

using namespace wmtest;
using os2test::MsgExpect;
using os2test::MsgTrace;
using os2test::SENT;
using os2test::MP1;
using os2test::MP2;
using os2test::WND;

namespace {

// The tests build small top-level windows, move focus or activation by a call, a destroy or a
// click, and compare what happened with fixed expectations. Where messages matter, the MsgTrace is
// created after the set-up calls, so that creation and the initial focus change stay out of the
// sequence. The resulting state is then read back with the WinQuery calls.
class Focus : public WmTest {};

TEST_F(Focus, MovingBetweenTopLevelWindows)
{
    HWND a = topWindow(0, 0, 100, 100, WS_VISIBLE);
    HWND ac = child(a, 1, 0, 0, 10, 10, WS_VISIBLE);
    HWND b = topWindow(200, 0, 100, 100, WS_VISIBLE);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, ac));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ac);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);

    MsgTrace tr;
    tr.only({WM_FOCUSCHANGE, WM_SETFOCUS, WM_ACTIVATE});
    for (HWND h : {a, ac, b})
        tr.watch(h);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, b));
    // The losing side is told first: a is deactivated before ac loses the focus, and only then
    // does b hear anything. In WM_SETFOCUS mp1 names the other window, so ac gets b and b gets ac.
    // A parameter whose flag is missing from the mask is not part of the expectation.
    const MsgExpect seq[] = {
        {WM_FOCUSCHANGE, SENT | WND | MP1 | MP2, MPFROMHWND(b), MPFROM2SHORT(FALSE, 0), ac},
        {WM_FOCUSCHANGE, SENT | WND, nullptr, nullptr, a},     // climbs to the top-level
        {WM_ACTIVATE, SENT | WND | MP1, MPFROMSHORT(FALSE), nullptr, a},
        {WM_SETFOCUS, SENT | WND | MP1 | MP2, MPFROMHWND(b), MPFROMSHORT(FALSE), ac},
        {WM_FOCUSCHANGE, SENT | WND | MP2, nullptr, MPFROM2SHORT(TRUE, 0), b},
        {WM_ACTIVATE, SENT | WND | MP1, MPFROMSHORT(TRUE), nullptr, b},
        {WM_SETFOCUS, SENT | WND | MP1 | MP2, MPFROMHWND(ac), MPFROMSHORT(TRUE), b},
    };
    EXPECT_TRUE(tr.matches(seq));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), b);
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    EXPECT_EQ(WinGetNextWindow(e), b) << "the activated window comes to the top";
    WinEndEnumWindows(e);

    // Activating a again returns the focus to where it was inside a.
    ASSERT_TRUE(WinSetActiveWindow(HWND_DESKTOP, a));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), ac);
}

TEST_F(Focus, FlagsLeaveActivationAlone)
{
    HWND a = topWindow(0, 0, 100, 100, WS_VISIBLE);
    HWND b = topWindow(200, 0, 100, 100, WS_VISIBLE);
    WinSetFocus(HWND_DESKTOP, a);
    MsgTrace tr;
    tr.only({WM_ACTIVATE, WM_SETFOCUS});
    tr.watch(a);
    tr.watch(b);
    // A plain focus change would also deactivate a, activate b and tell a that it lost the focus.
    // The three flags suppress those, leaving one WM_SETFOCUS and a focus window that is not the
    // active one.
    ASSERT_TRUE(WinFocusChange(HWND_DESKTOP, b, FC_NOSETACTIVE | FC_NOLOSEACTIVE | FC_NOLOSEFOCUS));
    const MsgExpect seq[] = {{WM_SETFOCUS, SENT | WND | MP2, nullptr, MPFROMSHORT(TRUE), b}};
    EXPECT_TRUE(tr.matches(seq));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
}

TEST_F(Focus, DestroyingTheActiveWindowActivatesAnother)
{
    HWND a = topWindow(0, 0, 100, 100, WS_VISIBLE);
    HWND b = topWindow(200, 0, 100, 100, WS_VISIBLE);
    HWND bc = child(b, 1, 0, 0, 10, 10, WS_VISIBLE);
    WinSetFocus(HWND_DESKTOP, bc);
    // The child must go first: destroying b would take bc with it and skip the fallback inside b.
    WinDestroyWindow(bc);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b) << "a child's focus falls back to its top-level window";
    WinDestroyWindow(b);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a);
}

TEST_F(Focus, ClickActivatesAnInactiveFrame)
{
    HWND a = topWindow(0, 0, 100, 100, WS_VISIBLE, kFrameClass);
    HWND b = topWindow(300, 300, 100, 100, WS_VISIBLE, kFrameClass);
    WinSetActiveWindow(HWND_DESKTOP, a);
    pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
    // The point lies in b, which spans 300 to 400 both ways, and outside a.
    os2test::click(1, 350, 350, 900000);
    pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), b);
}

} // namespace
