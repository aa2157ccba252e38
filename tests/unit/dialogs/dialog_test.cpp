// Dialogs from templates: creation, modal loops driven by the responder,
// keyboard handling of the default dialog procedure, item helpers.
#include "dlgtest.hpp"

#include <gtest/gtest-spi.h>

namespace {

// Runs template dialogs in two ways: modally through WinDlgBox, with a responder callback playing
// the user, and as plain windows from WinLoadDlg. Callbacks are registered by the template's own
// id (800, 850), while the load calls use the resource ids 9800 and 9850. The item order here is
// the tab order. Item 803 is disabled so that Tab has something to skip, and the default button is
// 805 rather than OK, so that a result shows which of them Enter pressed.
const DLGTITEM aNameItems[] = {
    {WC_STATIC, "~Name:", 801, 4, 50, 36, 8, SS_TEXT | DT_LEFT | WS_VISIBLE | WS_GROUP},
    {WC_ENTRYFIELD, "", 802, 44, 50, 100, 8, ES_MARGIN | WS_TABSTOP | WS_VISIBLE},
    {WC_ENTRYFIELD, "", 803, 44, 38, 100, 8, ES_MARGIN | WS_TABSTOP | WS_VISIBLE | WS_DISABLED},
    {WC_BUTTON, "~Keep", 804, 4, 24, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "OK", DID_OK, 4, 4, 40, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE | WS_GROUP},
    {WC_BUTTON, "~Apply", 805, 48, 4, 40, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE},
    {WC_BUTTON, "Cancel", DID_CANCEL, 92, 4, 40, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
};
const DLGTEMPLATE dlgName = DLG_TEMPLATE(800, "Name", 30, 30, 160, 64, FS_DLGBORDER,
                                         FCF_TITLEBAR | FCF_SYSMENU, aNameItems);
const DLGTITEM aInnerItems[] = {
    {WC_BUTTON, "OK", DID_OK, 4, 4, 40, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE},
};
// Its single button is enough, since the nested test ends this dialog with a posted command.
const DLGTEMPLATE dlgInner = DLG_TEMPLATE(850, "Inner", 60, 60, 80, 30, FS_DLGBORDER, FCF_TITLEBAR, aInnerItems);

OS2_RESOURCES_BEGIN(dialogs)
    OS2_RESOURCE(RT_DIALOG, 9800, &dlgName)
    OS2_RESOURCE(RT_DIALOG, 9850, &dlgInner)
OS2_RESOURCES_END(dialogs)

TEST_F(DlgTest, TemplateDialogDrivenByTheResponder)
{
    // The callback must be registered before WinDlgBox, which does not return until the dialog has
    // ended. What the callback sees is stored in locals and checked afterwards.
    os2test::Responder r;
    std::string seenText;
    USHORT seenFocus = 0;
    BOOL ownerEnabled = TRUE;
    r.onDialog(800, [&](HWND dlg) {
        seenText = itemText(dlg, 802);
        seenFocus = focusId(dlg);
        ownerEnabled = WinIsWindowEnabled(frame);
        EXPECT_TRUE(WinIsWindowVisible(dlg));
        EXPECT_EQ(itemText(dlg, 801), "~Name:");
        WinSetDlgItemText(dlg, 802, "typed");
        WinDismissDlg(dlg, 805);
    });
    char param[] = "initial";
    ULONG rc = WinDlgBox(HWND_DESKTOP, frame, recDlgProc, NULLHANDLE, 9800, param);
    EXPECT_EQ(rc, 805u);
    // This compares addresses: the create parameter must arrive as the very pointer passed in.
    EXPECT_EQ(dlgLog().initParam, param);
    EXPECT_EQ(seenText, "initial");     // WM_INITDLG ran before the responder
    EXPECT_EQ(seenFocus, 802);          // the first tab stop
    EXPECT_FALSE(ownerEnabled);         // modal: the owner is disabled
    EXPECT_TRUE(WinIsWindowEnabled(frame));
    ASSERT_EQ(r.dialogs().size(), 1u);
    EXPECT_EQ(r.dialogs()[0].id, 800u);
    EXPECT_EQ(r.dialogs()[0].result, 805u);
}

// Answers WM_INITDLG itself instead of passing it on. Returning TRUE keeps the focus on 804; with
// FALSE the dialog would give it to its first tab stop, 802.
MRESULT EXPENTRY focusingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_INITDLG) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, 804));
        return MRFROMLONG(TRUE);   // the procedure chose the focus
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

TEST_F(DlgTest, FocusChosenInInitDlgIsKept)
{
    os2test::Responder r;
    USHORT seen = 0;
    r.onDialog(800, [&](HWND dlg) {
        seen = focusId(dlg);
        WinDismissDlg(dlg, DID_OK);
    });
    WinDlgBox(HWND_DESKTOP, frame, focusingDlgProc, NULLHANDLE, 9800, NULL);
    EXPECT_EQ(seen, 804);
}

TEST_F(DlgTest, UnansweredDialogFailsInsteadOfHanging)
{
    ULONG rc = 0;
    // The macro expects exactly one failure containing this text. The responder lives inside the
    // statement, so a failure it reports as late as its destruction is still caught.
    EXPECT_NONFATAL_FAILURE(
        {
            os2test::Responder r;
            rc = WinDlgBox(HWND_DESKTOP, frame, recDlgProc, NULLHANDLE, 9800, NULL);
        },
        "unanswered dialog 800");
    EXPECT_EQ(rc, (ULONG)DID_ERROR);
    EXPECT_TRUE(WinIsWindowEnabled(frame));
}

TEST_F(DlgTest, EnterEscapeAndCloseEndTheDialog)
{
    // Each case sets the focus, then either presses a key or posts WM_CLOSE, and names the result
    // expected from WinDlgBox. From the entry field Enter yields 805, the default button, while on
    // OK or Cancel it yields that button's own id.
    struct Case { USHORT focus; ULONG vk; bool close; ULONG expect; } cases[] = {
        {802, VK_ENTER, false, 805},            // the default push button
        {802, VK_NEWLINE, false, 805},
        {DID_OK, VK_ENTER, false, DID_OK},      // a focused push button takes Enter
        {DID_CANCEL, VK_ENTER, false, DID_CANCEL},
        {802, VK_ESC, false, DID_CANCEL},
        {804, 0, true, DID_CANCEL},             // WM_CLOSE
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "focus " << c.focus << " vk " << c.vk);
        os2test::Responder r;
        r.onDialog(800, [&](HWND dlg) {
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, c.focus));
            if (c.close)
                WinPostMsg(dlg, WM_CLOSE, MPVOID, MPVOID);
            else
                os2test::key(c.vk, 0);
        });
        EXPECT_EQ(WinDlgBox(HWND_DESKTOP, frame, recDlgProc, NULLHANDLE, 9800, NULL), c.expect);
        // The log is emptied once per test and grows over the cases, hence the look at its last
        // entry. The assertion keeps back() off an empty vector.
        ASSERT_FALSE(dlgLog().commands.empty());
        EXPECT_EQ(dlgLog().commands.back(), c.expect);   // always through WM_COMMAND
    }
}

TEST_F(DlgTest, TabAndArrowsMoveBetweenStopsAndGroups)
{
    os2test::Responder r;
    std::vector<USHORT> seen;
    ULONG checked = 0;
    std::string typed;
    r.onDialog(800, [&](HWND dlg) {
        // The pump lets the dialog handle the key before the focus is read; without it the id
        // recorded could still be the previous one.
        auto press = [&](ULONG vk, ULONG shift = 0) {
            os2test::key(vk, 0, shift);
            os2test::pumpMessages();
            seen.push_back(focusId(dlg));
        };
        press(VK_TAB);              // 804 (803 is disabled)
        press(VK_TAB);              // OK
        press(VK_TAB);              // Apply
        press(VK_TAB);              // Cancel
        press(VK_TAB);              // around to 802
        // Going back from 802, the first stop, wraps around to Cancel.
        press(VK_BACKTAB, KC_SHIFT);
        // The group starts at OK and also holds 805 and Cancel, so Left goes from Cancel to 805
        // and Right returns.
        press(VK_LEFT);             // within the button group
        press(VK_RIGHT);
        // Mnemonics: a label gives the focus to the field after it; in an
        // entry field a plain letter is text and only Alt+letter jumps.
        os2test::key(0, 'n');
        os2test::pumpMessages();
        seen.push_back(focusId(dlg));
        // The focus is now in 802, so this letter is typed there and the check box stays as it
        // was.
        os2test::key(0, 'k');
        os2test::pumpMessages();
        seen.push_back(focusId(dlg));
        os2test::key(0, 'k', KC_ALT);
        os2test::pumpMessages();
        seen.push_back(focusId(dlg));
        // Alt+K clicks the check box as well as focusing it, so its state goes from 0 to 1.
        checked = LONGFROMMR(WinSendDlgItemMsg(dlg, 804, BM_QUERYCHECK, MPVOID, MPVOID));
        typed = itemText(dlg, 802);
        WinDismissDlg(dlg, DID_OK);
    });
    WinDlgBox(HWND_DESKTOP, frame, recDlgProc, NULLHANDLE, 9800, NULL);
    // Eight entries come from press(); the last three follow the letters: n leads to 802, plain k
    // stays there, Alt+K jumps to 804.
    EXPECT_EQ(seen, (std::vector<USHORT>{804, DID_OK, 805, DID_CANCEL, 802, DID_CANCEL, 805, DID_CANCEL,
                                         802, 802, 804}));
    EXPECT_EQ(checked, 1u);
    EXPECT_EQ(typed, "k");
}

TEST_F(DlgTest, NestedModalLoopsEndInOrder)
{
    os2test::Responder r;
    std::vector<std::string> order;
    HWND outer = NULLHANDLE;
    BOOL outerEnabledInside = TRUE;
    r.onDialog(800, [&](HWND dlg) {
        outer = dlg;
        // This runs inside the outer dialog's callback, so the outer call cannot return before
        // this one has.
        ULONG inner = WinDlgBox(HWND_DESKTOP, dlg, recDlgProc, NULLHANDLE, 9850, NULL);
        order.push_back("inner " + std::to_string(inner));
        EXPECT_TRUE(WinIsWindowEnabled(dlg));
    });
    r.onDialog(850, [&](HWND dlg) {
        outerEnabledInside = WinIsWindowEnabled(outer);
        // The outer dialog is ended first, from inside the inner loop; the
        // inner loop must go on until its own dialog ends.
        WinPostMsg(outer, WM_COMMAND, MPFROMLONG(11), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        // Both commands are posted, so 11 for the outer dialog is queued ahead of 22 for the inner
        // one. The inner loop delivers both, yet the inner call returns first, with 22, and the
        // outer one then returns 11.
        WinPostMsg(dlg, WM_COMMAND, MPFROMLONG(22), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    });
    ULONG rc = WinDlgBox(HWND_DESKTOP, frame, recDlgProc, NULLHANDLE, 9800, NULL);
    order.push_back("outer " + std::to_string(rc));
    EXPECT_EQ(order, (std::vector<std::string>{"inner 22", "outer 11"}));
    EXPECT_FALSE(outerEnabledInside);
    ASSERT_EQ(r.dialogs().size(), 2u);
    // The responder lists dialogs in the order they ended, not the order they opened.
    EXPECT_EQ(r.dialogs()[0].id, 850u);
    EXPECT_EQ(r.dialogs()[1].id, 800u);
}

TEST_F(DlgTest, ItemsArePlacedInDialogUnits)
{
    HWND dlg = WinLoadDlg(HWND_DESKTOP, frame, recDlgProc, NULLHANDLE, 9800, NULL);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_FALSE(WinIsWindowVisible(dlg));   // no WS_VISIBLE in the template
    // The second pair, 100 by 8, is the size that item 802 has in the template.
    POINTL pt[2] = {{44, 50}, {100, 8}};
    ASSERT_TRUE(WinMapDlgPoints(dlg, pt, 2, TRUE));
    EXPECT_GT(pt[1].x, 100);   // a unit is a quarter character: wider than a pel
    SWP e, a;
    WinQueryWindowPos(WinWindowFromID(dlg, 802), &e);
    WinQueryWindowPos(WinWindowFromID(dlg, DID_CANCEL), &a);
    EXPECT_EQ(e.cx, pt[1].x);
    EXPECT_EQ(e.cy, pt[1].y);
    // The offset from 802 to Cancel is 48 across and -46 up. Comparing distances instead of
    // positions cancels out whatever border and title bar add to both items.
    POINTL c[1] = {{92 - 44, 4 - 50}};
    WinMapDlgPoints(dlg, c, 1, TRUE);
    EXPECT_EQ(a.x - e.x, c[0].x);
    EXPECT_EQ(a.y - e.y, c[0].y);
    // Back from pels.
    POINTL back[1] = {pt[1]};
    WinMapDlgPoints(dlg, back, 1, FALSE);
    // Pels are whole numbers, so the way back may be off by one unit through rounding.
    EXPECT_NEAR(back[0].x, 100, 1);
    EXPECT_NEAR(back[0].y, 8, 1);
    WinDestroyWindow(dlg);

    // No resource is registered here under 4711. The load call reports this as a null handle plus
    // an error code, the modal call as DID_ERROR.
    EXPECT_EQ(WinLoadDlg(HWND_DESKTOP, frame, recDlgProc, NULLHANDLE, 4711, NULL), NULLHANDLE);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_RESOURCE_NOT_FOUND);
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, frame, recDlgProc, NULLHANDLE, 4711, NULL), (ULONG)DID_ERROR);
}

TEST_F(DlgTest, ItemShortsParseStrictly)
{
    HWND dlg = WinLoadDlg(HWND_DESKTOP, frame, recDlgProc, NULLHANDLE, 9800, NULL);
    ASSERT_NE(dlg, NULLHANDLE);
    // The limits depend on the sign flag: 32768 is one too many for a signed short, while 65535
    // still fits an unsigned one and comes back with the bits of -1. Blanks around a number are
    // accepted, but trailing letters and empty text are not.
    struct Case { const char *text; BOOL fSigned; BOOL ok; SHORT value; } cases[] = {
        {"12", FALSE, TRUE, 12}, {" 7 ", FALSE, TRUE, 7}, {"-5", TRUE, TRUE, -5}, {"-5", FALSE, FALSE, 0},
        {"32768", TRUE, FALSE, 0}, {"65535", FALSE, TRUE, (SHORT)65535}, {"70000", FALSE, FALSE, 0},
        {"12a", FALSE, FALSE, 0}, {"", FALSE, FALSE, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        WinSetDlgItemText(dlg, 802, c.text);
        SHORT v = 0;
        EXPECT_EQ(WinQueryDlgItemShort(dlg, 802, &v, c.fSigned), c.ok);
        // The value counts only when the call succeeds.
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
    WinSetDlgItemShort(dlg, 802, (USHORT)-3, TRUE);
    EXPECT_EQ(itemText(dlg, 802), "-3");
    // The same 16 bits are written as before; the flag alone decides between "-3" and "65533".
    WinSetDlgItemShort(dlg, 802, (USHORT)-3, FALSE);
    EXPECT_EQ(itemText(dlg, 802), "65533");
    WinDestroyWindow(dlg);
}

} // namespace
