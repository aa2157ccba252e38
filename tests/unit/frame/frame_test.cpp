// Frames: the standard window and its controls, their layout when controls
// come and go, system commands, and the min/max buttons driven by input.
#include "frame_fixture.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The menu bar of the test frames.
const MTI aFile[] = {
    {MIS_TEXT, 0, 101, "~Open", 0, nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, 0, nullptr},
    {MIS_TEXT, MIA_DISABLED, 102, "E~xit", 0, nullptr},
};
// The pull-down below "~File". It has id 0, as it is reached through the pointer in aBar and not
// loaded by number.
const MENUTEMPLATE mtFile = MENU_TEMPLATE(0, 0, aFile);
const MTI aBar[] = {
    {MIS_SUBMENU | MIS_TEXT, 0, 100, "~File", 0, &mtFile},
    {MIS_TEXT, 0, 110, "~Help", 0, nullptr},
};
// Registered under kResId, the same number as the accelerator table; the resource type keeps them
// apart.
const MENUTEMPLATE mtBar = MENU_TEMPLATE(kResId, MS_ACTIONBAR, aBar);

// ACCELTABLE has room for one entry, so more supplies the second right behind it. The leading
// count of 2 covers both, and the resource size is that of the whole struct.
struct {
    ACCELTABLE t;
    ACCEL more[1];
} const accels = {{2, 850, {{AF_VIRTUALKEY | AF_CONTROL, VK_F1, 501}}}, {{AF_CHAR, 'q', 502}}};

OS2_RESOURCES_BEGIN(frametest)
OS2_RESOURCE(RT_MENU, kResId, &mtBar)
OS2_RESOURCE_BYTES(RT_ACCELTABLE, kResId, &accels, sizeof accels)
OS2_RESOURCES_END(frametest)

RECTL rectOf(HWND hwnd)
{
    // Positions are relative to the parent with the origin at the bottom left, so yTop is y plus
    // the height. Zeroed first, so a failed query yields an empty rectangle.
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return RECTL{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
}

// Checks origin and size separately; the label tells which control failed when several are checked
// in a row.
void expectRect(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, const char *what)
{
    RECTL rc = rectOf(hwnd);
    EXPECT_EQ(rc.xLeft, x) << what;
    EXPECT_EQ(rc.yBottom, y) << what;
    EXPECT_EQ(rc.xRight - rc.xLeft, cx) << what;
    EXPECT_EQ(rc.yTop - rc.yBottom, cy) << what;
}

std::string text(HWND hwnd)
{
    // Starts empty, so a failed query reads as "". Longer text is cut at 127 characters.
    char buf[128] = "";
    WinQueryWindowText(hwnd, sizeof buf, buf);
    return buf;
}

class Frame : public FrameTest {};

TEST_F(Frame, StandardWindowHasItsControlsLaidOut)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_MENU | FCF_ACCELTABLE;
    HWND hwndClient = 0;
    // Created with style 0 and no size. The controls are checked after WinSetWindowPos has given
    // the frame a size to lay them out in.
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kClientClass, "Layout", 0, 0, kResId, &hwndClient);
    ASSERT_TRUE(hwndFrame);
    ASSERT_TRUE(hwndClient);
    EXPECT_EQ(WinWindowFromID(hwndFrame, FID_CLIENT), hwndClient);
    EXPECT_EQ(WinQueryWindowUShort(hwndFrame, QWS_ID), kResId);
    EXPECT_TRUE(WinQueryWindowULong(hwndFrame, QWL_STYLE) & FS_SIZEBORDER);
    EXPECT_FALSE(WinIsWindowVisible(hwndFrame)) << "no WS_VISIBLE asked for";
    // The client saw its creation inside the call.
    EXPECT_EQ(clientLog().count(hwndClient, WM_CREATE), 1u);

    ASSERT_TRUE(WinSetWindowPos(hwndFrame, 0, 100, 100, 400, 300, SWP_MOVE | SWP_SIZE));
    // Sizes are read from the system, so the expected rectangles follow its settings and are not
    // tied to fixed pixels.
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    const LONG t = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    const LONG m = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    const LONG bw = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
    HWND hSys = WinWindowFromID(hwndFrame, FID_SYSMENU);
    HWND hTitle = WinWindowFromID(hwndFrame, FID_TITLEBAR);
    HWND hMinMax = WinWindowFromID(hwndFrame, FID_MINMAX);
    HWND hMenu = WinWindowFromID(hwndFrame, FID_MENU);
    ASSERT_TRUE(hSys && hTitle && hMinMax && hMenu);
    // The client counts as well: system menu, title bar, min/max, menu bar and client make 5.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwndFrame, WM_QUERYFRAMECTLCOUNT, 0, 0)), 5u);

    // A square as high as the title bar, at the top left inside the border. With b = 4 and t = 20
    // it sits at (4, 276), since y grows upwards from the bottom.
    expectRect(hSys, b, 300 - b - t, t, t, "system menu");
    expectRect(hMinMax, 400 - b - 2 * bw, 300 - b - t, 2 * bw, t, "min/max");
    // The title bar gets what the system menu and the two buttons leave. With b = 4, t = 20 and bw
    // = 20 that is 400 - 8 - 20 - 40 = 332.
    expectRect(hTitle, b + t, 300 - b - t, 400 - 2 * b - t - 2 * bw, t, "title bar");
    expectRect(hMenu, b, 300 - b - t - m, 400 - 2 * b, m, "menu bar");
    // What remains after the border on four sides and the two bars on top; only the height pays
    // for the bars.
    expectRect(hwndClient, b, b, 400 - 2 * b, 300 - 2 * b - t - m, "client");
    EXPECT_EQ(text(hTitle), "Layout");

    char cls[16] = "";
    WinQueryClassName(hTitle, sizeof cls, cls);
    // The class name of a predefined control reads back as its number; #9 is WC_TITLEBAR.
    EXPECT_STREQ(cls, "#9");
    MENUITEM mi{};
    // FALSE keeps the search out of submenus, so item 100 has to be in the bar itself.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(hMenu, MM_QUERYITEM, MPFROM2SHORT(100, FALSE), MPFROMP(&mi))));
    EXPECT_TRUE(mi.hwndSubMenu);
    EXPECT_TRUE(WinQueryAccelTable(0, hwndFrame)) << "FCF_ACCELTABLE loads the table";

    // Client and frame rectangles convert into each other.
    RECTL rc{100, 100, 500, 400};
    // TRUE turns the frame rectangle into its client rectangle in place. The call with FALSE then
    // starts from that result and must arrive back at the original edges.
    ASSERT_TRUE(WinCalcFrameRect(hwndFrame, &rc, TRUE));
    EXPECT_EQ(rc.xLeft, 100 + b);
    EXPECT_EQ(rc.yBottom, 100 + b);
    EXPECT_EQ(rc.xRight, 500 - b);
    EXPECT_EQ(rc.yTop, 400 - b - t - m);
    ASSERT_TRUE(WinCalcFrameRect(hwndFrame, &rc, FALSE));
    EXPECT_EQ(rc.xLeft, 100);
    EXPECT_EQ(rc.yTop, 400);
    WinDestroyWindow(hwndFrame);
}

TEST_F(Frame, ControlsDestroyedAndRecreatedAreLaidOutAgain)
{
    ULONG fcf = FCF_TITLEBAR | FCF_HIDEBUTTON | FCF_SIZEBORDER | FCF_MENU;
    HWND hwndClient = 0;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kClientClass, "", 0, 0, kResId, &hwndClient);
    ASSERT_TRUE(hwndFrame);
    WinSetWindowPos(hwndFrame, 0, 0, 0, 300, 200, SWP_MOVE | SWP_SIZE);
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    const LONG t = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    const LONG m = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
    const LONG bw = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
    // FCF_HIDEBUTTON gives one button where FCF_MINMAX gives two, so the control is bw wide, not 2
    // * bw.
    expectRect(WinWindowFromID(hwndFrame, FID_MINMAX), 300 - b - bw, 200 - b - t, bw, t, "hide button only");

    WinDestroyWindow(WinWindowFromID(hwndFrame, FID_TITLEBAR));
    WinDestroyWindow(WinWindowFromID(hwndFrame, FID_MINMAX));
    WinDestroyWindow(WinWindowFromID(hwndFrame, FID_MENU));
    // Destroying the controls is followed by this message, which makes the frame lay out what is
    // left. The count of 1 is the client, which then fills the inside of the border.
    WinSendMsg(hwndFrame, WM_UPDATEFRAME, MPFROMLONG(FCF_TITLEBAR | FCF_HIDEBUTTON | FCF_MENU), 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(hwndFrame, WM_QUERYFRAMECTLCOUNT, 0, 0)), 1u);
    expectRect(hwndClient, b, b, 300 - 2 * b, 200 - 2 * b, "client takes all");

    // Names the title bar and button but no menu; the menu comes from WinLoadMenu below, so both
    // ways of adding a control are used.
    FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_HIDEBUTTON, 0, kResId};
    ASSERT_TRUE(WinCreateFrameControls(hwndFrame, &fcd, "Again"));
    ASSERT_TRUE(WinLoadMenu(hwndFrame, 0, kResId));
    // The new controls get their places here, after all of them exist.
    WinSendMsg(hwndFrame, WM_UPDATEFRAME, MPFROMLONG(FCF_TITLEBAR | FCF_HIDEBUTTON | FCF_MENU), 0);
    EXPECT_EQ(text(WinWindowFromID(hwndFrame, FID_TITLEBAR)), "Again");
    // There is no system menu in this frame, so the title bar starts at b directly and loses only
    // one button's width.
    expectRect(WinWindowFromID(hwndFrame, FID_TITLEBAR), b, 200 - b - t, 300 - 2 * b - bw, t, "title bar back");
    expectRect(WinWindowFromID(hwndFrame, FID_MENU), b, 200 - b - t - m, 300 - 2 * b, m, "menu back");
    expectRect(hwndClient, b, b, 300 - 2 * b, 200 - 2 * b - t - m, "client shrinks again");

    // A bad call leaves the frame as it is.
    EXPECT_FALSE(WinCreateFrameControls(hwndFrame, nullptr, "x"));
    // The size field of 2 is smaller than the structure, which must be refused like the null
    // pointer above.
    FRAMECDATA small{2, FCF_MENU, 0, kResId};
    EXPECT_FALSE(WinCreateFrameControls(hwndFrame, &small, "x"));
    WinDestroyWindow(hwndFrame);
}

TEST_F(Frame, ScrollBarsTakeTheRightAndBottom)
{
    ULONG fcf = FCF_BORDER | FCF_VERTSCROLL | FCF_HORZSCROLL;
    HWND hwndClient = 0;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kClientClass, "", 0, 0, 0, &hwndClient);
    ASSERT_TRUE(hwndFrame);
    WinSetWindowPos(hwndFrame, 0, 0, 0, 200, 100, SWP_MOVE | SWP_SIZE);
    const LONG b = WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER);
    const LONG sv = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    const LONG sh = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    HWND hV = WinWindowFromID(hwndFrame, FID_VERTSCROLL);
    HWND hH = WinWindowFromID(hwndFrame, FID_HORZSCROLL);
    ASSERT_TRUE(hV && hH);
    EXPECT_TRUE(WinQueryWindowULong(hV, QWL_STYLE) & SBS_VERT);
    // Starts above the horizontal bar, so the bottom right corner belongs to neither. With b = 1
    // and both bars 16 thick: x 183, y 17, 16 wide and 82 high, while the horizontal bar is 182
    // wide.
    expectRect(hV, 200 - b - sv, b + sh, sv, 100 - 2 * b - sh, "vertical");
    expectRect(hH, b, b, 200 - 2 * b - sv, sh, "horizontal");
    expectRect(hwndClient, b, b + sh, 200 - 2 * b - sv, 100 - 2 * b - sh, "client");
    WinDestroyWindow(hwndFrame);
}

TEST_F(Frame, LayoutFollowsSystemValues)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kClientClass, "", 0, 0, 0, nullptr);
    ASSERT_TRUE(hwndFrame);
    WinSetWindowPos(hwndFrame, 0, 0, 0, 200, 100, SWP_MOVE | SWP_SIZE);
    LONG old = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    // No new size is set on the frame, so a taller title bar can only come from the frame reacting
    // to the changed value once messages are pumped.
    ASSERT_TRUE(WinSetSysValue(HWND_DESKTOP, SV_CYTITLEBAR, old + 10));
    os2test::pumpMessages();
    RECTL rc = rectOf(WinWindowFromID(hwndFrame, FID_TITLEBAR));
    EXPECT_EQ(rc.yTop - rc.yBottom, old + 10);
    // System values outlive this window, so the old height goes back for the tests that follow,
    // and the layout must follow it down too.
    WinSetSysValue(HWND_DESKTOP, SV_CYTITLEBAR, old);
    os2test::pumpMessages();
    rc = rectOf(WinWindowFromID(hwndFrame, FID_TITLEBAR));
    EXPECT_EQ(rc.yTop - rc.yBottom, old);
    WinDestroyWindow(hwndFrame);
}

TEST_F(Frame, UnknownClientClassLeavesNoFrame)
{
    // Counts the desktop's children. Comparing before and after finds a frame left behind although
    // its handle was never returned.
    auto topLevels = [] {
        ULONG n = 0;
        HENUM henum = WinBeginEnumWindows(HWND_DESKTOP);
        while (WinGetNextWindow(henum))
            n++;
        WinEndEnumWindows(henum);
        return n;
    };
    ULONG before = topLevels();
    ULONG fcf = FCF_TITLEBAR | FCF_TASKLIST;
    // A value that is not null to begin with, so the check below proves that the failing call
    // cleared it.
    HWND hwndClient = 0x1234;
    EXPECT_FALSE(WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, "NoSuchClass", "Ghost", 0, 0, 0, &hwndClient));
    EXPECT_EQ(hwndClient, NULLHANDLE);
    EXPECT_EQ(topLevels(), before);
    // With no buffer the call returns just the number of entries. The buffer then holds 4 bytes
    // for the count plus that many entries, which is enough even for an empty list.
    ULONG n = WinQuerySwitchList(0, nullptr, 0);
    std::vector<BYTE> buf(4 + n * sizeof(SWENTRY));
    PSWBLOCK pswb = (PSWBLOCK)buf.data();
    WinQuerySwitchList(0, pswb, (ULONG)buf.size());
    // The title must be missing here as well: FCF_TASKLIST asks for a switch list entry, and a
    // failed creation may not leave one.
    for (ULONG i = 0; i < pswb->cswentry; i++)
        EXPECT_STRNE(pswb->aswentry[i].swctl.szSwtitle, "Ghost");
}

TEST_F(Frame, ShellPositionAndIcon)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SHELLPOSITION | FCF_ICON;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kClientClass, "", 0, 0, kResId, nullptr);
    ASSERT_TRUE(hwndFrame);
    // No position is set by the test; FCF_SHELLPOSITION has to supply a size that is not empty and
    // edges that stay on the screen.
    RECTL rc = rectOf(hwndFrame);
    EXPECT_GT(rc.xRight - rc.xLeft, 0);
    EXPECT_GT(rc.yTop - rc.yBottom, 0);
    EXPECT_GE(rc.xLeft, 0);
    EXPECT_LE(rc.xRight, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
    EXPECT_LE(rc.yTop, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN));
    HPOINTER hptr = (HPOINTER)LONGFROMMR(WinSendMsg(hwndFrame, WM_QUERYICON, 0, 0));
    EXPECT_TRUE(hptr) << "FCF_ICON loads the pointer resource";
    POINTERINFO pi{};
    EXPECT_TRUE(WinQueryPointerInfo(hptr, &pi));
    WinDestroyWindow(hwndFrame);
    // The same query now serves as a test of the handle: it worked while the frame lived and must
    // fail once the frame has destroyed its icon.
    EXPECT_FALSE(WinQueryPointerInfo(hptr, &pi)) << "the frame's own icon goes with it";
}

TEST_F(Frame, ActivationRepaintKeepsTheChildren)
{
    // A frame without a client paints its inside (a dialog's background);
    // its children must still show after the frame repaints for activation.
    FRAMECDATA fcd{sizeof(FRAMECDATA), FCF_TITLEBAR, 0, 0};
    // Created from WC_FRAME directly, with the title bar requested through the control data, as
    // WinCreateStdWindow with a client class would cover the background.
    HWND hwndDlg = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "Dialog", WS_VISIBLE | FS_DLGBORDER, 100, 100, 200, 150,
                                   0, HWND_TOP, 1, &fcd, nullptr);
    ASSERT_TRUE(hwndDlg);
    WinSendMsg(hwndDlg, WM_UPDATEFRAME, MPFROMLONG(FCF_TITLEBAR), 0);
    // Uses the recording client class for its white painting, which stands out from the dialog's
    // grey. It covers x 120 to 169 and y 120 to 149 on the screen.
    HWND hwndItem = WinCreateWindow(hwndDlg, kClientClass, "", WS_VISIBLE, 20, 20, 50, 30, hwndDlg, HWND_TOP, 10,
                                    nullptr, nullptr);
    ULONG fcf = FCF_TITLEBAR;
    HWND hwndOther = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kClientClass, "Other", 0, 0, 0, nullptr);
    // Placed clear of the dialog, which ends at x 299, so the pixels read below are never hidden
    // by this window.
    WinSetWindowPos(hwndOther, 0, 600, 100, 200, 150, SWP_MOVE | SWP_SIZE);
    WinSetActiveWindow(HWND_DESKTOP, hwndDlg);
    os2test::pumpMessages();
    // Activation moves away and back with a pump after each step, so that the repaint of each
    // change is carried out and not merged with the next.
    WinSetActiveWindow(HWND_DESKTOP, hwndOther);
    os2test::pumpMessages();
    WinSetActiveWindow(HWND_DESKTOP, hwndDlg);
    os2test::pumpMessages();
    // The centre of the item, (145, 135): dialog origin, plus the item's offset, plus half its
    // size.
    EXPECT_EQ(os2test::screenPixel(100 + 20 + 25, 100 + 20 + 15), 0xffffffu) << "the item painted last";
    // At (250, 110) there is neither item nor title bar, so the frame's own painting shows.
    EXPECT_EQ(os2test::screenPixel(100 + 150, 100 + 10), 0xccccccu) << "the dialog's background";
    WinDestroyWindow(hwndOther);
    WinDestroyWindow(hwndDlg);
    (void)hwndItem;
}

TEST_F(Frame, TitleFollowsWindowText)
{
    ULONG fcf = FCF_TITLEBAR | FCF_TASKLIST;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kClientClass, "First", 0, 0, 0, nullptr);
    ASSERT_TRUE(hwndFrame);
    EXPECT_EQ(text(hwndFrame), "First");
    // One call has to reach three places: the frame's text, the title bar control and the entry in
    // the switch list.
    ASSERT_TRUE(WinSetWindowText(hwndFrame, "Zeq Overview"));
    EXPECT_EQ(text(hwndFrame), "Zeq Overview");
    EXPECT_EQ(text(WinWindowFromID(hwndFrame, FID_TITLEBAR)), "Zeq Overview");
    SWCNTRL ctl{};
    HSWITCH hsw = WinQuerySwitchHandle(hwndFrame, 0);
    ASSERT_TRUE(hsw);
    // Returns 0 on success, unlike the calls around it that return TRUE.
    ASSERT_EQ(WinQuerySwitchEntry(hsw, &ctl), 0u);
    EXPECT_STREQ(ctl.szSwtitle, "Zeq Overview");
    WinDestroyWindow(hwndFrame);
}

TEST_F(Frame, CloseGoesToTheClientOrEndsTheLoop)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
    HWND hwndClient = 0;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kClientClass, "", 0, 0, 0, &hwndClient);
    ASSERT_TRUE(hwndFrame);
    clientLog().clear();
    // Keeps the close from going on to default processing, which would post WM_QUIT.
    clientLog().swallowClose = true;
    // Sent, not posted, so the client has been asked by the time the call returns and no pump is
    // needed.
    WinSendMsg(hwndFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    EXPECT_EQ(clientLog().count(hwndClient, WM_CLOSE), 1u);
    clientLog().swallowClose = false;
    WinDestroyWindow(hwndFrame);

    // No client: the frame's own default posts WM_QUIT.
    fcf = FCF_TITLEBAR;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, nullptr, "", 0, 0, 0, nullptr);
    ASSERT_TRUE(hwndFrame);
    EXPECT_FALSE(WinWindowFromID(hwndFrame, FID_CLIENT));
    WinSendMsg(hwndFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    QMSG qmsg;
    // The filter runs from WM_QUIT to WM_QUIT, so other waiting messages are not touched. Removing
    // it keeps it from the next test.
    EXPECT_TRUE(WinPeekMsg(hab(), &qmsg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    WinDestroyWindow(hwndFrame);
}

TEST_F(Frame, SystemKeysReachTheFrame)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX;
    HWND hwndClient = 0;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kClientClass, "", 0, 0, 0, &hwndClient);
    ASSERT_TRUE(hwndFrame);
    WinSetWindowPos(hwndFrame, HWND_TOP, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_ACTIVATE);
    // The client holds the focus, so the keys arrive there first and have to find their way up to
    // the frame.
    WinSetFocus(HWND_DESKTOP, hwndClient);
    os2test::pumpMessages();
    os2test::key(VK_F10, 0, KC_ALT);
    os2test::pumpMessages();
    EXPECT_TRUE(WinQueryWindowULong(hwndFrame, QWL_STYLE) & WS_MAXIMIZED) << "Alt+F10";
    // Starts the count afresh after the messages of creation and maximizing.
    clientLog().clear();
    clientLog().swallowClose = true;
    // swallowClose keeps the frame alive past this key; the fixture's TearDown resets the flag.
    os2test::key(VK_F4, 0, KC_ALT);
    os2test::pumpMessages();
    EXPECT_EQ(clientLog().count(hwndClient, WM_CLOSE), 1u) << "Alt+F4";
    WinDestroyWindow(hwndFrame);
}

// The display's window manager closes the frame (its own Alt+F4): the
// client gets WM_CLOSE as from the frame's Close; a window that is gone by
// then gets nothing.
TEST_F(Frame, TheManagersCloseReachesTheClient)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU;
    HWND hwndClient = 0;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kClientClass, "", 0, 0, 0, &hwndClient);
    ASSERT_TRUE(hwndFrame);
    os2test::pumpMessages();
    clientLog().clear();
    clientLog().swallowClose = true;
    os2test::memoryDriver().managerClose(hwndFrame);
    os2test::pumpMessages();
    EXPECT_EQ(clientLog().count(hwndClient, WM_CLOSE), 1u);
    clientLog().swallowClose = false;
    WinDestroyWindow(hwndFrame);
    // Removes what the destruction logged. The second close then names a dead handle and must
    // leave neither a WM_CLOSE in the log nor a WM_QUIT in the queue.
    clientLog().clear();
    os2test::memoryDriver().managerClose(hwndFrame);
    os2test::pumpMessages();
    EXPECT_EQ(clientLog().count(hwndClient, WM_CLOSE), 0u);
    QMSG qmsg;
    EXPECT_FALSE(WinPeekMsg(hab(), &qmsg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(Frame, SystemCommandsMinimizeMaximizeRestoreHide)
{
    ULONG fcf = FCF_TITLEBAR | FCF_MINMAX | FCF_SIZEBORDER;
    HWND hwndClient = 0;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kClientClass, "", 0, 0, 0, &hwndClient);
    ASSERT_TRUE(hwndFrame);
    // The position and size that both restores below must bring back exactly.
    WinSetWindowPos(hwndFrame, 0, 50, 60, 300, 200, SWP_MOVE | SWP_SIZE);
    // Reads the style anew on every call, because each command changes it.
    auto style = [&] { return WinQueryWindowULong(hwndFrame, QWL_STYLE); };

    WinSendMsg(hwndFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_MAXIMIZE), 0);
    EXPECT_TRUE(style() & WS_MAXIMIZED);
    expectRect(hwndFrame, 0, 0, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
               WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), "maximized");
    RECTL rcClient;
    // The client's own rectangle starts at 0, so xRight is its width; more than 300 means that it
    // outgrew the old frame.
    WinQueryWindowRect(hwndClient, &rcClient);
    EXPECT_GT(rcClient.xRight, 300) << "the client follows the frame's size";

    WinSendMsg(hwndFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), 0);
    // Neither bit may remain: a restored frame is in its normal state, not just out of the
    // maximized one.
    EXPECT_FALSE(style() & (WS_MAXIMIZED | WS_MINIMIZED));
    expectRect(hwndFrame, 50, 60, 300, 200, "restored");

    WinSendMsg(hwndFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), 0);
    EXPECT_TRUE(style() & WS_MINIMIZED);
    EXPECT_FALSE(WinIsWindowVisible(hwndClient)) << "a minimized frame shows its icon only";
    EXPECT_FALSE(WinIsWindowVisible(WinWindowFromID(hwndFrame, FID_TITLEBAR)));
    WinSendMsg(hwndFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_RESTORE), 0);
    expectRect(hwndFrame, 50, 60, 300, 200, "restored from minimized");
    // The children hidden by minimizing must be back in place. There is no menu here, so with a
    // border of 4 and a title bar of 20 the client is 292 by 172.
    expectRect(hwndClient, WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER),
               WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER), 300 - 2 * WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER),
               200 - 2 * WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER) - WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR),
               "client laid out again after restore");
    EXPECT_TRUE(WinIsWindowVisible(hwndClient));
    EXPECT_TRUE(WinIsWindowVisible(WinWindowFromID(hwndFrame, FID_MINMAX)));

    WinSendMsg(hwndFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_HIDE), 0);
    // Hidden is not destroyed, so the frame still has to be destroyed below.
    EXPECT_FALSE(WinIsWindowVisible(hwndFrame));
    WinDestroyWindow(hwndFrame);
}

TEST_F(Frame, MinMaxButtonsClickedWithTheMouse)
{
    ULONG fcf = FCF_TITLEBAR | FCF_MINMAX | FCF_SIZEBORDER;
    HWND hwndClient = 0;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kClientClass, "", 0, 0, 0, &hwndClient);
    ASSERT_TRUE(hwndFrame);
    WinSetWindowPos(hwndFrame, HWND_TOP, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_ZORDER);
    os2test::pumpMessages();
    HWND hMinMax = WinWindowFromID(hwndFrame, FID_MINMAX);
    ASSERT_TRUE(hMinMax);

    // The right-hand button maximizes, then (same place) restores.
    auto clickRightButton = [&] {
        // Read again on each click, since maximizing moves and resizes the frame and takes the
        // button along.
        RECTL rc;
        WinQueryWindowRect(hMinMax, &rc);
        // Five pixels in from the right edge hits the second of the two buttons, at half height.
        POINTL pt{rc.xRight - 5, rc.yTop / 2};
        // Injected clicks use screen coordinates, so the point is converted from the control's
        // own.
        WinMapWindowPoints(hMinMax, HWND_DESKTOP, &pt, 1);
        os2test::click(1, pt.x, pt.y);
        os2test::pumpMessages();
    };
    clickRightButton();
    EXPECT_TRUE(WinQueryWindowULong(hwndFrame, QWL_STYLE) & WS_MAXIMIZED);
    clickRightButton();
    EXPECT_FALSE(WinQueryWindowULong(hwndFrame, QWL_STYLE) & WS_MAXIMIZED);
    // The size alone would not prove a restore; the frame has to return to its old position as
    // well.
    expectRect(hwndFrame, 100, 100, 300, 200, "restored by the button");
    WinDestroyWindow(hwndFrame);
}

TEST_F(Frame, SystemMenuCloses)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND hwndClient = 0;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kClientClass, "Sys", 0, 0, 0, &hwndClient);
    ASSERT_TRUE(hwndFrame);
    WinSetWindowPos(hwndFrame, HWND_TOP, 100, 100, 300, 200, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_ACTIVATE);
    os2test::pumpMessages();
    HWND hSys = WinWindowFromID(hwndFrame, FID_SYSMENU);
    ASSERT_TRUE(hSys);
    // Just inside the lower left corner of the system menu symbol.
    POINTL pt{5, 5};
    WinMapWindowPoints(hSys, HWND_DESKTOP, &pt, 1);
    os2test::click(1, pt.x, pt.y);
    os2test::pumpMessages();
    // The control keeps the handle of its pull-down in QWL_USER. It is read after the click has
    // been pumped.
    HWND hMenu = WinQueryWindowULong(hSys, QWL_USER);
    ASSERT_TRUE(hMenu);
    EXPECT_TRUE(WinIsWindowVisible(hMenu)) << "the pull-down is shown";
    RECTL rcShot{80, 0, 420, 320};
    // Taken while the pull-down is still open, since the key below closes it.
    os2test::saveRectPng(rcShot, os2test::snapshotPath("frame_sysmenu").c_str());
    // The enabled state follows the creation flags: no FCF_MINMAX means no maximizing, while
    // FCF_SIZEBORDER allows sizing.
    EXPECT_FALSE(WinIsMenuItemEnabled(hMenu, SC_MAXIMIZE)) << "no maximize button";
    EXPECT_TRUE(WinIsMenuItemEnabled(hMenu, SC_SIZE));
    clientLog().clear();
    clientLog().swallowClose = true;
    // A plain 'c' picks Close by its mnemonic. This has to send one WM_CLOSE to the client and
    // also take the menu off the screen.
    os2test::key(0, 'c');
    os2test::pumpMessages();
    EXPECT_EQ(clientLog().count(hwndClient, WM_CLOSE), 1u);
    EXPECT_FALSE(WinIsWindowVisible(hMenu));
    WinDestroyWindow(hwndFrame);
}

TEST_F(Frame, SnapshotWithMenuBar)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINMAX | FCF_SIZEBORDER | FCF_MENU;
    HWND hwndClient = 0;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kClientClass, "Zeq - Frame", 0, 0, kResId,
                                        &hwndClient);
    ASSERT_TRUE(hwndFrame);
    // Raised to the top and activated, so no other window covers the area that is captured.
    WinSetWindowPos(hwndFrame, HWND_TOP, 40, 300, 360, 220, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_ACTIVATE);
    os2test::pumpMessages();
    std::string path = os2test::snapshotWindow(hwndFrame, "frame_menubar");
    ASSERT_FALSE(path.empty());
    // Title bar, menu bar and client differ from the desktop behind.
    ULONG desk = os2test::memoryDriver().desktopColor();
    // The frame's top edge is at 520, so y 510 falls in the title bar, and x 220 is the middle of
    // the width. Testing for a difference from the desktop leaves the actual colours free.
    EXPECT_NE(os2test::screenPixel(40 + 180, 300 + 220 - 10), desk) << "title bar painted";
    // Two pixels in from the left edge and well below the bars, which is inside the sizing border.
    EXPECT_NE(os2test::screenPixel(40 + 2, 300 + 100), desk) << "border painted";
    EXPECT_NE(os2test::screenPixel(40 + 180, 300 + 50), desk) << "client painted";
    WinDestroyWindow(hwndFrame);
}

} // namespace
