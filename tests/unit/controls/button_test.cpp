// Buttons: what each kind tells its owner, check states, radio groups.
#include "ctltest.hpp"

using namespace ctltest;

namespace {

// Drives button controls with mouse, keyboard and direct messages, then checks what the owner was
// told and what state the button reports. Tests create buttons with make, act on them, call pump
// where the notification is posted, and compare gNotes with an expected list. Tables of styles run
// several kinds of button through the same steps. RadioTest adds two groups of radio buttons that
// are set up before each of its tests.
struct PushCase {
    ULONG style;
    ULONG msg;
};

class ButtonTest : public Controls {};

TEST_F(ButtonTest, PushButtonReportsToOwnerByStyle)
{
    const PushCase cases[] = {
        {BS_PUSHBUTTON, WM_COMMAND},
        {BS_PUSHBUTTON | BS_HELP, WM_HELP},
        {BS_PUSHBUTTON | BS_SYSCOMMAND, WM_SYSCOMMAND},
    };
    for (const PushCase &c : cases) {
        // Notes from the round before would otherwise count against this style.
        gNotes.clear();
        HWND b = make(WC_BUTTON, "~OK", c.style, 10, 10, 80, 24, 101);
        click(b, 40, 12);
        // Push buttons post: nothing arrives before the queue is read.
        EXPECT_TRUE(gNotes.empty()) << describe(gNotes);
        pump();
        // The last value is TRUE for a mouse click; the keyboard test below expects FALSE in the
        // same place.
        std::vector<Note> want = {{c.msg, 101, CMDSRC_PUSHBUTTON, TRUE}};
        EXPECT_EQ(gNotes, want) << describe(gNotes);
        WinDestroyWindow(b);
    }
}

TEST_F(ButtonTest, PushButtonReleasedOutsideDoesNothing)
{
    HWND b = make(WC_BUTTON, "OK", BS_PUSHBUTTON, 10, 10, 80, 24, 101);
    mouseDown(b, 40, 12);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(b, BM_QUERYHILITE, 0, 0)));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), b);
    // x = 200 lies outside the 80 wide button, so the highlight has to go although the mouse
    // button is still down.
    mouseMove(b, 200, 12);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(b, BM_QUERYHILITE, 0, 0)));
    mouseUp(b, 200, 12);
    pump();
    EXPECT_TRUE(gNotes.empty()) << describe(gNotes);
    // The capture taken on the press must be given up even when the release is not a click.
    EXPECT_NE(WinQueryCapture(HWND_DESKTOP), b);
}

TEST_F(ButtonTest, KeyboardClicksWithSpaceAndEnter)
{
    HWND b = make(WC_BUTTON, "OK", BS_PUSHBUTTON, 10, 10, 80, 24, 101);
    keyDown(b, VK_SPACE, ' ');
    pump();
    EXPECT_TRUE(gNotes.empty()) << "space clicks on release";
    keyUp(b, VK_SPACE, ' ');
    // Enter acts on the key press, so no keyUp follows. Together with the release of the space bar
    // that makes the two commands expected below.
    keyDown(b, VK_NEWLINE);
    pump();
    std::vector<Note> want = {{WM_COMMAND, 101, CMDSRC_PUSHBUTTON, FALSE},
                              {WM_COMMAND, 101, CMDSRC_PUSHBUTTON, FALSE}};
    EXPECT_EQ(gNotes, want) << describe(gNotes);
}

TEST_F(ButtonTest, DisabledButtonIgnoresClicks)
{
    HWND b = make(WC_BUTTON, "OK", BS_PUSHBUTTON | WS_DISABLED, 10, 10, 80, 24, 101);
    HWND c = make(WC_BUTTON, "Box", BS_AUTOCHECKBOX | WS_DISABLED, 10, 40, 80, 24, 102);
    click(b, 40, 12);
    click(c, 5, 12);
    // BM_CLICK goes round the mouse and keyboard input, so a disabled button has to refuse it
    // separately.
    WinSendMsg(b, BM_CLICK, 0, 0);
    WinSendMsg(c, BM_CLICK, 0, 0);
    keyDown(b, VK_SPACE, ' ');
    keyUp(b, VK_SPACE, ' ');
    pump();
    EXPECT_TRUE(gNotes.empty()) << describe(gNotes);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(c, BM_QUERYCHECK, 0, 0)), 0);
}

// One kind of check box with the state expected after each click: 0 is unchecked, 1 checked and 2
// indeterminate. BS_AUTO3STATE goes 1, 2 and back to 0.
struct CheckCase {
    ULONG style;
    USHORT after[3];    // check state after 1, 2, 3 clicks
};

TEST_F(ButtonTest, CheckBoxKindsStepTheirStateAndNotify)
{
    const CheckCase cases[] = {
        {BS_CHECKBOX, {0, 0, 0}},       // the owner checks a plain box itself
        {BS_AUTOCHECKBOX, {1, 0, 1}},
        {BS_3STATE, {0, 0, 0}},
        {BS_AUTO3STATE, {1, 2, 0}},
    };
    for (const CheckCase &c : cases) {
        gNotes.clear();
        HWND b = make(WC_BUTTON, "Box", c.style, 10, 10, 120, 20, 201);
        for (int i = 0; i < 3; ++i) {
            click(b, 5, 10);
            EXPECT_EQ(SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, 0, 0)), c.after[i])
                << "style " << c.style << " click " << i + 1;
        }
        // All four kinds notify on each click, even those whose state stays at 0. The notes are
        // read without a pump, unlike those of push buttons.
        EXPECT_EQ(codes(WM_CONTROL, 201), (std::vector<USHORT>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
        EXPECT_EQ(notes(WM_CONTROL)[0].extra, b) << "mp2 is the button";
        WinDestroyWindow(b);
    }
}

TEST_F(ButtonTest, SetCheckAnswersOldStateAndKeepsIndeterminateFor3StateOnly)
{
    HWND box = make(WC_BUTTON, "Box", BS_AUTOCHECKBOX, 10, 10, 120, 20, 201);
    HWND tri = make(WC_BUTTON, "Tri", BS_3STATE, 10, 40, 120, 20, 202);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_SETCHECK, MPFROMLONG(1), 0)), 0);
    // Answers 1, the state set by the line before. A two-state box does not take on 2 and still
    // reads 1 afterwards.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_SETCHECK, MPFROMLONG(2), 0)), 1);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(box, BM_QUERYCHECK, 0, 0)), 1);
    WinSendMsg(tri, BM_SETCHECK, MPFROMLONG(2), 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(tri, BM_QUERYCHECK, 0, 0)), 2);
    EXPECT_TRUE(gNotes.empty()) << "BM_SETCHECK does not notify";
}

TEST_F(ButtonTest, DoubleClickOnCheckBoxReportsDblClicked)
{
    HWND b = make(WC_BUTTON, "Box", BS_AUTOCHECKBOX, 10, 10, 120, 20, 201);
    click(b, 5, 10);
    // Sent straight to the button with the pointer position x = 5, y = 10 packed in mp1; it must
    // give its own code and not a second BN_CLICKED.
    WinSendMsg(b, WM_BUTTON1DBLCLK, MPFROM2SHORT(5, 10), 0);
    EXPECT_EQ(codes(WM_CONTROL, 201), (std::vector<USHORT>{BN_CLICKED, BN_DBLCLICKED}));
}

// Holds five auto radio buttons in two groups. WS_GROUP marks the first button of a group, which
// runs on until the next button with that style, so creation order matters here.
class RadioTest : public Controls {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before any button is made.
        Controls::SetUp();
        // Group 1: r[0..2]; group 2: r[3], r[4]. A push button ends nothing.
        r[0] = make(WC_BUTTON, "One", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 200, 100, 20, 301);
        r[1] = make(WC_BUTTON, "Two", BS_AUTORADIOBUTTON, 10, 180, 100, 20, 302);
        r[2] = make(WC_BUTTON, "Three", BS_AUTORADIOBUTTON, 10, 160, 100, 20, 303);
        r[3] = make(WC_BUTTON, "Four", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 120, 100, 20, 304);
        r[4] = make(WC_BUTTON, "Five", BS_AUTORADIOBUTTON, 10, 100, 100, 20, 305);
    }
    // Gives the check states in the order of r, so position i of an expected list belongs to r[i].
    std::vector<USHORT> checks()
    {
        std::vector<USHORT> v;
        for (HWND h : r)
            v.push_back(SHORT1FROMMR(WinSendMsg(h, BM_QUERYCHECK, 0, 0)));
        return v;
    }
    HWND r[5];
};

TEST_F(RadioTest, AutoRadioClearsOnlyItsOwnGroup)
{
    // Checks a button in group 2 first, to show that clicks in group 1 leave it alone. The states
    // go from {0,0,0,0,1} to {1,0,0,0,1} and then {0,1,0,0,1}.
    WinSendMsg(r[4], BM_SETCHECK, MPFROMLONG(1), 0);
    click(r[0], 5, 10);
    click(r[1], 5, 10);
    EXPECT_EQ(checks(), (std::vector<USHORT>{0, 1, 0, 0, 1}));
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(r[2], BM_QUERYCHECKINDEX, 0, 0)), 1);
    // The index counts within the group of the button asked: r[4] is checked and is number 1 of
    // group 2, not number 4.
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(r[3], BM_QUERYCHECKINDEX, 0, 0)), 1);
    EXPECT_EQ(codes(WM_CONTROL, 302), (std::vector<USHORT>{BN_CLICKED}));
}

TEST_F(RadioTest, NoCheckedButtonGivesIndexMinusOne)
{
    // The cast to SHORT is needed because the macro yields the unsigned value 0xFFFF for -1.
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(r[0], BM_QUERYCHECKINDEX, 0, 0)), -1);
}

TEST_F(RadioTest, ArrowsMoveFocusAndCheckWithinGroupAndWrap)
{
    WinSetFocus(HWND_DESKTOP, r[1]);
    press(r[1], VK_DOWN);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), r[2]);
    EXPECT_EQ(checks(), (std::vector<USHORT>{0, 0, 1, 0, 0}));
    press(r[2], VK_DOWN);   // wraps to the first of the group, not into group 2
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), r[0]);
    // Up from the first button wraps the other way, to the last of the group, and the check
    // follows the focus.
    press(r[0], VK_UP);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), r[2]);
    EXPECT_EQ(checks(), (std::vector<USHORT>{0, 0, 1, 0, 0}));
}

TEST_F(RadioTest, DisabledButtonIsSkippedByArrows)
{
    WinEnableWindow(r[1], FALSE);
    WinSetFocus(HWND_DESKTOP, r[0]);
    // r[1] is disabled, so Down from r[0] lands on r[2].
    press(r[0], VK_DOWN);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), r[2]);
}

// Dialog code reports which kind of button a window is. A default push button answers DLGC_DEFAULT
// in place of DLGC_PUSHBUTTON, and the automatic kinds answer like the plain ones.
TEST_F(ButtonTest, DialogCodesByKind)
{
    struct { ULONG style; ULONG code; } cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_PUSHBUTTON},
        {BS_PUSHBUTTON | BS_DEFAULT, DLGC_BUTTON | DLGC_DEFAULT},
        {BS_CHECKBOX, DLGC_BUTTON | DLGC_CHECKBOX},
        {BS_AUTO3STATE, DLGC_BUTTON | DLGC_CHECKBOX},
        {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
    };
    for (auto &c : cases) {
        HWND b = make(WC_BUTTON, "x", c.style, 10, 10, 80, 20, 401);
        EXPECT_EQ(LONGFROMMR(WinSendMsg(b, WM_QUERYDLGCODE, 0, 0)), c.code) << "style " << c.style;
        WinDestroyWindow(b);
    }
    HWND b = make(WC_BUTTON, "x", BS_PUSHBUTTON, 10, 10, 80, 20, 401);
    // Making a button the default at run time must change both the dialog code and the BS_DEFAULT
    // bit in its window style.
    WinSendMsg(b, BM_SETDEFAULT, MPFROMLONG(TRUE), 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(b, WM_QUERYDLGCODE, 0, 0)), (ULONG)(DLGC_BUTTON | DLGC_DEFAULT));
    EXPECT_TRUE(WinQueryWindowULong(b, QWL_STYLE) & BS_DEFAULT);
}

TEST_F(ButtonTest, TextAndMnemonic)
{
    HWND b = make(WC_BUTTON, "~Save", BS_PUSHBUTTON, 10, 10, 80, 20, 401);
    EXPECT_EQ(text(b), "~Save");
    // The match ignores case, as 's' finds "~Save". 'a' is in the text but does not follow the
    // tilde, so it fails.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(b, WM_MATCHMNEMONIC, MPFROMLONG('s'), 0)));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(b, WM_MATCHMNEMONIC, MPFROMLONG('a'), 0)));
    WinSetWindowText(b, "~Cancel");
    EXPECT_EQ(text(b), "~Cancel");
    // The tilde counts as a character: "~Cancel" is 1 + 6 = 7 long.
    EXPECT_EQ(WinQueryWindowTextLength(b), 7);
}

TEST_F(ButtonTest, InitialStateFromControlData)
{
    // The structure starts with its own size; the 1 after it is the check state the box is created
    // with, so no BM_SETCHECK is needed.
    BTNCDATA bc{sizeof(BTNCDATA), 1, 0, 0};
    HWND b = make(WC_BUTTON, "Box", BS_AUTOCHECKBOX, 10, 10, 80, 20, 401, &bc);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(b, BM_QUERYCHECK, 0, 0)), 1);
}

} // namespace
