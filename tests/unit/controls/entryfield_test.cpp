// Entry fields: text limit, editing keys, selection, clipboard, styles.
#include "ctltest.hpp"

#include <string>

using namespace ctltest;

namespace {

// Fixture for fields with id 501, the id count() filters on. Tests that need a second control give
// it another id, so its notifications stay out of the counts.
class EntryTest : public Controls {
protected:
    HWND field(ULONG style = ES_MARGIN, PCSZ txt = "", PVOID ctl = nullptr)
    {
        return make(WC_ENTRYFIELD, txt, style, 10, 10, 200, 24, 501, ctl);
    }
    // The reply packs start and end into two shorts. The end is exclusive, so 1 and 3 mean the two
    // characters at 1 and 2.
    std::pair<USHORT, USHORT> sel(HWND h)
    {
        MRESULT r = WinSendMsg(h, EM_QUERYSEL, 0, 0);
        return {SHORT1FROMMR(r), SHORT2FROMMR(r)};
    }
    int count(USHORT code) const
    {
        int n = 0;
        for (const Note &x : gNotes)
            if (x.msg == WM_CONTROL && x.id == 501 && x.code == code)
                ++n;
        return n;
    }
};

TEST_F(EntryTest, DefaultLimitIs32AndOverflowIsReported)
{
    HWND e = field();
    WinSetFocus(HWND_DESKTOP, e);
    // Drops whatever creation and focus reported, so the counts below come from typing alone.
    gNotes.clear();
    typeChars(e, "abcdefghijklmnopqrstuvwxyz0123456789");   // 36 characters
    EXPECT_EQ(text(e), "abcdefghijklmnopqrstuvwxyz012345");
    // One notification per key: 32 characters are accepted, and the remaining 36 - 32 = 4 each
    // report an overflow.
    EXPECT_EQ(count(EN_CHANGE), 32);
    EXPECT_EQ(count(EN_OVERFLOW), 4);
}

TEST_F(EntryTest, LimitSetBeforeTextCutsTheText)
{
    HWND e = field();
    WinSendMsg(e, EM_SETTEXTLIMIT, MPFROMLONG(5), 0);
    WinSetWindowText(e, "1234567890");
    EXPECT_EQ(text(e), "12345");
    EXPECT_EQ(WinQueryWindowTextLength(e), 5);
    // A lower limit later cuts what is there.
    WinSendMsg(e, EM_SETTEXTLIMIT, MPFROMLONG(3), 0);
    EXPECT_EQ(text(e), "123");
}

TEST_F(EntryTest, ControlDataGivesLimitAndSelection)
{
    // Limit 8 and selection 1 to 3 are given at creation, so the eleven characters of the initial
    // text are cut to eight.
    ENTRYFDATA ed{sizeof(ENTRYFDATA), 8, 1, 3};
    HWND e = field(ES_MARGIN, "abcdefghijk", &ed);
    EXPECT_EQ(text(e), "abcdefgh");
    EXPECT_EQ(sel(e), (std::pair<USHORT, USHORT>{1, 3}));
}

TEST_F(EntryTest, EditingKeys)
{
    HWND e = field(ES_MARGIN, "hello world");
    WinSetFocus(HWND_DESKTOP, e);
    press(e, VK_END);
    press(e, VK_BACKSPACE);
    EXPECT_EQ(text(e), "hello worl");
    press(e, VK_HOME);
    press(e, VK_DELETE);
    EXPECT_EQ(text(e), "ello worl");
    // After the delete the cursor stands at 0; one step right puts it between e and l, where the X
    // goes in.
    press(e, VK_RIGHT);
    typeChars(e, "X");
    EXPECT_EQ(text(e), "eXllo worl");
    // Overwrite mode replaces the character under the cursor.
    press(e, VK_INSERT);
    // The cursor is at 2, behind the X, so Y and Z replace the two l characters and the length
    // stays the same.
    typeChars(e, "YZ");
    EXPECT_EQ(text(e), "eXYZo worl");
    EXPECT_EQ(count(EN_INSERTMODETOGGLE), 1);
}

TEST_F(EntryTest, ShiftArrowsSelectAndTypingReplacesSelection)
{
    HWND e = field(ES_MARGIN, "abcdef");
    WinSetFocus(HWND_DESKTOP, e);
    press(e, VK_HOME);
    press(e, VK_RIGHT);
    press(e, VK_RIGHT, 0, KC_SHIFT);
    press(e, VK_RIGHT, 0, KC_SHIFT);
    EXPECT_EQ(sel(e), (std::pair<USHORT, USHORT>{1, 3}));
    // Z takes the place of b and c and leaves the cursor at 2, which is why Shift+End next selects
    // from 2 to the new end at 5.
    typeChars(e, "Z");
    EXPECT_EQ(text(e), "aZdef");
    press(e, VK_END, 0, KC_SHIFT);
    EXPECT_EQ(sel(e), (std::pair<USHORT, USHORT>{2, 5}));
    press(e, VK_LEFT);   // collapses to the start of the selection
    EXPECT_EQ(sel(e), (std::pair<USHORT, USHORT>{2, 2}));
}

TEST_F(EntryTest, CutCopyPasteThroughTheClipboard)
{
    HWND a = field(ES_MARGIN, "first second");
    HWND b = make(WC_ENTRYFIELD, "X", ES_MARGIN, 10, 60, 200, 24, 502);
    // Positions 6 to 12 cover the word second; the space at 5 stays behind in the field.
    WinSendMsg(a, EM_SETSEL, MPFROM2SHORT(6, 12), 0);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(a, EM_CUT, 0, 0)));
    EXPECT_EQ(text(a), "first ");
    WinSendMsg(b, EM_SETSEL, MPFROM2SHORT(1, 1), 0);
    WinSendMsg(b, EM_PASTE, 0, 0);
    EXPECT_EQ(text(b), "Xsecond");
    WinSendMsg(b, EM_SETSEL, MPFROM2SHORT(0, 1), 0);
    WinSendMsg(b, EM_COPY, 0, 0);
    // Setting the cursor to the end, 7, drops the selection first; otherwise the paste would
    // replace the X it was copied from.
    WinSendMsg(b, EM_SETSEL, MPFROM2SHORT(7, 7), 0);
    WinSendMsg(b, EM_PASTE, 0, 0);
    EXPECT_EQ(text(b), "XsecondX");
    // Removes the first seven characters, so the X that remains is the pasted one.
    WinSendMsg(b, EM_SETSEL, MPFROM2SHORT(0, 7), 0);
    WinSendMsg(b, EM_CLEAR, 0, 0);
    EXPECT_EQ(text(b), "X");
}

TEST_F(EntryTest, PasteStopsAtTheLimitAndAtLineEnds)
{
    // A multi-line control supplies the clipboard text, because the test needs a line break in it.
    // The selection of 7 covers both words and the break.
    HWND src = make(WC_MLE, "one\ntwo", 0, 10, 100, 200, 60, 503);
    WinSendMsg(src, MLM_SETSEL, MPFROMLONG(0), MPFROMLONG(7));
    WinSendMsg(src, MLM_COPY, 0, 0);
    HWND e = field();
    WinSendMsg(e, EM_PASTE, 0, 0);
    EXPECT_EQ(text(e), "one");
    WinSendMsg(e, EM_SETTEXTLIMIT, MPFROMLONG(4), 0);
    gNotes.clear();
    // One place is free under the limit of 4, but the three characters do not fit. The paste is
    // refused as a whole instead of being cut, with a single overflow notification.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(e, EM_PASTE, 0, 0)));
    EXPECT_EQ(text(e), "one");
    EXPECT_EQ(count(EN_OVERFLOW), 1);
}

TEST_F(EntryTest, ReadOnlyRefusesEditsButAllowsSelection)
{
    HWND e = field(ES_MARGIN | ES_READONLY, "fixed");
    WinSetFocus(HWND_DESKTOP, e);
    gNotes.clear();
    typeChars(e, "zz");
    press(e, VK_BACKSPACE);
    WinSendMsg(e, EM_SETSEL, MPFROM2SHORT(0, 5), 0);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(e, EM_CUT, 0, 0)));
    EXPECT_EQ(text(e), "fixed");
    EXPECT_EQ(count(EN_CHANGE), 0);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(e, EM_QUERYREADONLY, 0, 0)));
    WinSendMsg(e, EM_SETREADONLY, MPFROMLONG(FALSE), 0);
    // The selection 0 to 5 set while the field was read-only is still in force, so the one
    // character replaces the whole text.
    typeChars(e, "!");
    EXPECT_EQ(text(e), "!");
}

TEST_F(EntryTest, UnreadableTextIsNotCopied)
{
    // Puts known text on the clipboard first. If the unreadable field's copy went through, the
    // paste at the end would bring its text instead.
    HWND plain = field(ES_MARGIN, "visible");
    WinSendMsg(plain, EM_SETSEL, MPFROM2SHORT(0, 7), 0);
    WinSendMsg(plain, EM_COPY, 0, 0);
    HWND secret = make(WC_ENTRYFIELD, "password", ES_MARGIN | ES_UNREADABLE, 10, 60, 200, 24, 502);
    WinSendMsg(secret, EM_SETSEL, MPFROM2SHORT(0, 8), 0);
    WinSendMsg(secret, EM_COPY, 0, 0);
    HWND target = make(WC_ENTRYFIELD, "", ES_MARGIN, 10, 100, 200, 24, 503);
    WinSendMsg(target, EM_PASTE, 0, 0);
    EXPECT_EQ(text(target), "visible");
    EXPECT_EQ(text(secret), "password") << "the text itself stays readable to the program";
}

TEST_F(EntryTest, ChangedFlagIsReadAndReset)
{
    HWND e = field();
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(e, EM_QUERYCHANGED, 0, 0)));
    // Text set by the program counts as a change too. The first query afterwards reports it and
    // clears the flag, so the second says no.
    WinSetWindowText(e, "x");
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(e, EM_QUERYCHANGED, 0, 0)));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(e, EM_QUERYCHANGED, 0, 0)));
}

TEST_F(EntryTest, FocusNotificationsAndDialogCode)
{
    HWND e = field();
    HWND other = make(WC_BUTTON, "b", BS_PUSHBUTTON, 10, 100, 60, 24, 509);
    // Cleared after both controls exist, so the list compared below holds the two focus changes
    // and nothing else, in order.
    gNotes.clear();
    WinSetFocus(HWND_DESKTOP, e);
    WinSetFocus(HWND_DESKTOP, other);
    EXPECT_EQ(codes(WM_CONTROL, 501), (std::vector<USHORT>{EN_SETFOCUS, EN_KILLFOCUS}));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(e, WM_QUERYDLGCODE, 0, 0)), (ULONG)DLGC_ENTRYFIELD);
}

TEST_F(EntryTest, MouseClickPlacesCursorAndDragSelects)
{
    HWND e = field(ES_MARGIN, "abc");
    click(e, 190, 12);     // right of the text: the end
    EXPECT_EQ(sel(e), (std::pair<USHORT, USHORT>{3, 3}));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), e);
    // The drag starts at the left edge and ends well past the text, so the selection is held to 0
    // and 3, the ends of the three characters.
    mouseDown(e, 1, 12);
    mouseMove(e, 190, 12);
    mouseUp(e, 190, 12);
    EXPECT_EQ(sel(e), (std::pair<USHORT, USHORT>{0, 3}));
}

TEST_F(EntryTest, LongTextScrollsToKeepTheCursorVisible)
{
    HWND e = make(WC_ENTRYFIELD, "", ES_MARGIN, 10, 10, 40, 24, 501);
    // The text typed below has 42 characters, more than the default limit of 32 would let in.
    WinSendMsg(e, EM_SETTEXTLIMIT, MPFROMLONG(100), 0);
    WinSetFocus(HWND_DESKTOP, e);
    typeChars(e, "a fairly long line of text that cannot fit");
    // In a field 40 wide the start of the text must have scrolled out by now, so the first visible
    // character is no longer number 0. Home has to bring it back.
    EXPECT_GT(SHORT1FROMMR(WinSendMsg(e, EM_QUERYFIRSTCHAR, 0, 0)), 0);
    EXPECT_GE(count(EN_SCROLL), 1);
    press(e, VK_HOME);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(e, EM_QUERYFIRSTCHAR, 0, 0)), 0);
}

} // namespace
