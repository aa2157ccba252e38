// Statics, title bars, spin buttons, the MLE and combo boxes.
#include "ctltest.hpp"

#include <cstring>

using namespace ctltest;

namespace {

// Exercises statics, title bars, spin buttons, multi-line edits and combo boxes, with one small
// fixture for each kind. State goes in as window text, messages or simulated keys and comes back
// through text(), query messages and the notifications in gNotes. Spin buttons and combo boxes are
// also checked through their child windows, since the entry field or list holds part of their
// state. Title bar tests build a real frame, because the result of a click shows in the frame.
class StaticTest : public Controls {};

TEST_F(StaticTest, TextMnemonicAndDialogCode)
{
    HWND s = make(WC_STATIC, "~Name:", SS_TEXT | DT_LEFT | DT_MNEMONIC, 10, 10, 100, 16, 801);
    EXPECT_EQ(text(s), "~Name:");
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(s, WM_MATCHMNEMONIC, MPFROMLONG('N'), 0)));
    // The letter occurs in the text but is not the one after the tilde, so it must not match.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(s, WM_MATCHMNEMONIC, MPFROMLONG('a'), 0)));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(s, WM_QUERYDLGCODE, 0, 0)), (ULONG)DLGC_STATIC);
    WinSetWindowText(s, "Shutting down...");
    EXPECT_EQ(text(s), "Shutting down...");
}

TEST_F(StaticTest, ImageHandleBySetHandleOnlyForImageKinds)
{
    HWND icon = make(WC_STATIC, "", SS_ICON, 10, 10, 32, 32, 802);
    HWND txt = make(WC_STATIC, "t", SS_TEXT, 50, 10, 32, 32, 803);
    HPOINTER h = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    WinSendMsg(icon, SM_SETHANDLE, MPFROMLONG(h), 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(icon, SM_QUERYHANDLE, 0, 0)), h);
    // A text static ignores the handle: the query below still answers 0.
    WinSendMsg(txt, SM_SETHANDLE, MPFROMLONG(h), 0);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(txt, SM_QUERYHANDLE, 0, 0)), 0u);
    // A text that is no resource id leaves the icon empty.
    HWND bad = make(WC_STATIC, "#12x", SS_ICON, 90, 10, 32, 32, 804);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(bad, SM_QUERYHANDLE, 0, 0)), 0u);
}

class TitleTest : public Controls {};

TEST_F(TitleTest, HiliteAndText)
{
    HWND t = make(WC_TITLEBAR, "Zeq", 0, 0, 300, 460, 20, FID_TITLEBAR);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(t, TBM_QUERYHILITE, 0, 0)));
    WinSendMsg(t, TBM_SETHILITE, MPFROMLONG(TRUE), 0);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(t, TBM_QUERYHILITE, 0, 0)));
    WinSetWindowText(t, "Zeq Spooler");
    EXPECT_EQ(text(t), "Zeq Spooler");
}

TEST_F(TitleTest, DoubleClickMaximizesThenRestoresAFrameWithMaxButton)
{
    // FCF_MINMAX supplies the maximize button that the double click depends on; the tracking test
    // leaves it out to check the opposite.
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MINMAX;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, NULL, "Framed", 0, NULLHANDLE, 0, NULL);
    ASSERT_TRUE(frame);
    HWND t = WinWindowFromID(frame, FID_TITLEBAR);
    ASSERT_TRUE(t);
    WinSendMsg(t, WM_BUTTON1DBLCLK, MPFROM2SHORT(20, 5), 0);
    // The style is read only after the queue has been emptied, so that a posted request has
    // reached the frame.
    pump();
    EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
    // The same message now restores, since the frame is already maximized.
    WinSendMsg(t, WM_BUTTON1DBLCLK, MPFROM2SHORT(20, 5), 0);
    pump();
    EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
    WinDestroyWindow(frame);
}

// The frame's tracking is its own affair: record the request only.
PFNWP gFrameProc = nullptr;
// Global because a window procedure is a plain function that has no access to the fixture. The
// test clears it before use.
std::vector<ULONG> gTrackFlags;
MRESULT EXPENTRY noTrackFrame(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_TRACKFRAME) {
        gTrackFlags.push_back(SHORT1FROMMP(mp1));
        // Answered here without calling the frame's own procedure, whose tracking loop would wait
        // for mouse input that this test does not give.
        return MRFROMLONG(FALSE);
    }
    // gFrameProc is what WinSubclassWindow returned, so the frame handles all other messages as
    // before.
    return gFrameProc(hwnd, msg, mp1, mp2);
}

TEST_F(TitleTest, PressAsksTheFrameToTrackAMove)
{
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, NULL, "Framed", 0, NULLHANDLE, 0, NULL);
    ASSERT_TRUE(frame);
    gFrameProc = WinSubclassWindow(frame, noTrackFrame);
    gTrackFlags.clear();
    HWND t = WinWindowFromID(frame, FID_TITLEBAR);
    WinSendMsg(t, WM_BUTTON1DOWN, MPFROM2SHORT(20, 5), 0);
    // Stops the test if nothing was recorded, because the next line reads element 0.
    ASSERT_EQ(gTrackFlags.size(), 1u);
    // TF_MOVE consists of several edge bits, so the masked value is compared with the whole flag;
    // a mere non-zero test would also accept sizing by one edge.
    EXPECT_EQ(gTrackFlags[0] & TF_MOVE, (ULONG)TF_MOVE);
    // No max button: a double click leaves the frame as it is.
    WinSendMsg(t, WM_BUTTON1DBLCLK, MPFROM2SHORT(20, 5), 0);
    pump();
    EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MAXIMIZED);
    WinDestroyWindow(frame);
}

class SpinTest : public Controls {
protected:
    HWND spin(ULONG style = SPBS_MASTER | SPBS_NUMERICONLY)
    {
        return make(WC_SPINBUTTON, "", style, 10, 10, 80, 24, 901);
    }
    LONG value(HWND s, USHORT how = SPBQ_UPDATEIFVALID, BOOL *valid = nullptr)
    {
        // The start value lies outside the limits these tests set, so a query that writes nothing
        // shows up.
        LONG v = -999;
        // A buffer length of 0 asks for the value as a LONG instead of as text.
        BOOL ok = LONGFROMMR(WinSendMsg(s, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, how)));
        if (valid)
            *valid = ok;
        return v;
    }
    // Relies on the entry field being the topmost child of the spin button.
    HWND entryOf(HWND s) { return WinQueryWindow(s, QW_TOP); }
};

TEST_F(SpinTest, LimitsValueAndWrapping)
{
    HWND s = spin();
    // The upper limit comes first, then the lower one.
    WinSendMsg(s, SPBM_SETLIMITS, MPFROMLONG(9), MPFROMLONG(1));
    WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(3), 0);
    EXPECT_EQ(value(s), 3);
    EXPECT_EQ(text(s), "3");
    // Six steps lead from 3 to 9, and the seventh wraps to the lower limit.
    WinSendMsg(s, SPBM_SPINUP, MPFROMLONG(7), 0);
    EXPECT_EQ(value(s), 1) << "9 wraps to 1";
    WinSendMsg(s, SPBM_SPINDOWN, MPFROMLONG(1), 0);
    EXPECT_EQ(value(s), 9);
    // Setting a value beyond the limit stops at 9, while spinning past it wraps.
    WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(40), 0);
    EXPECT_EQ(value(s), 9) << "held to the limits";
    LONG up = 0, lo = 0;
    WinSendMsg(s, SPBM_QUERYLIMITS, MPFROMP(&up), MPFROMP(&lo));
    EXPECT_EQ(up, 9);
    EXPECT_EQ(lo, 1);
}

TEST_F(SpinTest, QueryValueOfTypedText)
{
    HWND s = spin(SPBS_MASTER);
    WinSendMsg(s, SPBM_SETLIMITS, MPFROMLONG(99), MPFROMLONG(1));
    WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(5), 0);
    HWND e = entryOf(s);
    ASSERT_TRUE(e);
    BOOL valid = TRUE;
    // The text goes straight into the field, as typing would put it there; the spin button takes
    // it over when it is queried.
    WinSetWindowText(e, "42");
    EXPECT_EQ(value(s, SPBQ_UPDATEIFVALID, &valid), 42);
    EXPECT_TRUE(valid);
    WinSetWindowText(e, "500");
    EXPECT_EQ(value(s, SPBQ_UPDATEIFVALID, &valid), 42) << "out of range keeps the value";
    EXPECT_FALSE(valid);
    // SPBQ_UPDATEIFVALID leaves a rejected text in the field, whereas SPBQ_ALWAYSUPDATE below
    // replaces it with the last good value.
    EXPECT_EQ(text(e), "500");
    WinSetWindowText(e, "abc");
    EXPECT_EQ(value(s, SPBQ_ALWAYSUPDATE, &valid), 42);
    EXPECT_FALSE(valid);
    EXPECT_EQ(text(e), "42") << "the field shows the value again";
    char buf[8];
    // A buffer length other than 0 asks for the value as text.
    WinSendMsg(s, SPBM_QUERYVALUE, MPFROMP(buf), MPFROM2SHORT(sizeof buf, SPBQ_DONOTUPDATE));
    EXPECT_STREQ(buf, "42");
}

TEST_F(SpinTest, NumericOnlyRefusesLetters)
{
    HWND s = spin();
    WinSendMsg(s, SPBM_SETLIMITS, MPFROMLONG(999), MPFROMLONG(0));
    HWND e = entryOf(s);
    WinSetFocus(HWND_DESKTOP, s);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), e) << "the field takes the focus";
    // Selects the initial content so that the first typed digit replaces it. The end offset may
    // lie beyond the text.
    WinSendMsg(e, EM_SETSEL, MPFROM2SHORT(0, 5), 0);
    // The x is dropped and the digits around it are kept.
    typeChars(e, "1x2");
    EXPECT_EQ(text(e), "12");
}

TEST_F(SpinTest, ArrayModeAndNotifications)
{
    HWND s = spin(SPBS_MASTER | SPBS_READONLY);
    PSZ names[] = {(PSZ) "Normal", (PSZ) "Scaled", (PSZ) "Tiled"};
    WinSendMsg(s, SPBM_SETARRAY, MPFROMP(names), MPFROMLONG(3));
    EXPECT_EQ(text(s), "Normal");
    gNotes.clear();
    // The array starts at index 0, so one step down wraps to the last entry, index 2.
    WinSendMsg(s, SPBM_SPINDOWN, MPFROMLONG(1), 0);
    EXPECT_EQ(text(s), "Tiled");
    // In array mode the value is the index, not the text.
    EXPECT_EQ(value(s), 2);
    EXPECT_EQ(codes(WM_CONTROL, 901), (std::vector<USHORT>{SPBN_CHANGE}));
    // The arrow keys spin and say so.
    gNotes.clear();
    keyDown(s, VK_UP);
    // Releasing the key ends the spin, which is what brings SPBN_ENDSPIN after the change. One
    // step up from index 2 wraps back to "Normal".
    keyUp(s, VK_UP);
    EXPECT_EQ(text(s), "Normal");
    EXPECT_EQ(codes(WM_CONTROL, 901), (std::vector<USHORT>{SPBN_UPARROW, SPBN_CHANGE, SPBN_ENDSPIN}));
    // Three entries end at index 2. An index beyond them is refused here instead of being held to
    // the limit as numbers are.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(s, SPBM_SETCURRENTVALUE, MPFROMLONG(3), 0)));
}

class MleTest : public Controls {
protected:
    HWND mle(ULONG style = MLS_BORDER | MLS_VSCROLL)
    {
        return make(WC_MLE, "", style, 10, 10, 220, 80, 951);
    }
};

TEST_F(MleTest, TextLeavesWithCrLfAndLengthsCountLineEndsOnce)
{
    HWND m = mle();
    WinSetWindowText(m, "IDLE_SECONDS=5\nIDLE_SENSITIVITY=100\n");
    EXPECT_EQ(text(m), "IDLE_SECONDS=5\r\nIDLE_SENSITIVITY=100\r\n");
    // The lines have 14 and 20 characters. Two line ends of two bytes each make 38 here, while
    // MLM_QUERYTEXTLENGTH counts each end once and gives 36.
    EXPECT_EQ(WinQueryWindowTextLength(m), 38);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYTEXTLENGTH, 0, 0)), 36u);
    // The text ends with a line end, so an empty third line follows it.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYLINECOUNT, 0, 0)), 3u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_CHARFROMLINE, MPFROMLONG(1), 0)), 15u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_LINEFROMCHAR, MPFROMLONG(20), 0)), 1u);
    WinSendMsg(m, MLM_FORMAT, MPFROMLONG(MLFIE_NOTRANS), 0);
    EXPECT_EQ(text(m), "IDLE_SECONDS=5\nIDLE_SENSITIVITY=100\n");
    // CR LF coming in is one line end.
    WinSetWindowText(m, "a\r\nb");
    // "a", one line end and "b" make three.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYTEXTLENGTH, 0, 0)), 3u);
}

TEST_F(MleTest, TypingEnterAndLimit)
{
    HWND m = mle();
    // The line end uses one place, so "ab", Enter and "cd" fill the limit of five. The e and the f
    // are refused, each with its own MLN_OVERFLOW.
    WinSendMsg(m, MLM_SETTEXTLIMIT, MPFROMLONG(5), 0);
    WinSetFocus(HWND_DESKTOP, m);
    gNotes.clear();
    typeChars(m, "ab");
    press(m, VK_NEWLINE);
    typeChars(m, "cdef");
    EXPECT_EQ(text(m), "ab\r\ncd");
    int overflow = 0, change = 0;
    for (const Note &n : gNotes) {
        overflow += n.code == MLN_OVERFLOW;
        change += n.code == MLN_CHANGE;
    }
    EXPECT_EQ(change, 5);
    EXPECT_EQ(overflow, 2);
    // This message answers 0 for success, so any other value means that the limit was not taken.
    EXPECT_NE(LONGFROMMR(WinSendMsg(m, MLM_SETTEXTLIMIT, MPFROMLONG(2), 0)), 0u)
        << "a limit below the text is refused";
}

TEST_F(MleTest, SelectionInsertDeleteAndReadOnly)
{
    HWND m = mle();
    WinSetWindowText(m, "one\ntwo\nthree");
    // "one" and its line end take offsets 0 to 3, so "two" spans 4 to 7 with the end exclusive.
    WinSendMsg(m, MLM_SETSEL, MPFROMLONG(4), MPFROMLONG(7));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYSEL, MPFROMLONG(MLFQS_MINSEL), 0)), 4u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYSEL, MPFROMLONG(MLFQS_MAXSEL), 0)), 7u);
    char buf[16];
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYSELTEXT, MPFROMP(buf), 0)), 3u);
    EXPECT_STREQ(buf, "two");
    // The inserted text replaces the selection made above.
    WinSendMsg(m, MLM_INSERT, MPFROMP("2"), 0);
    EXPECT_EQ(text(m), "one\r\n2\r\nthree");
    // Four characters are "one" and its line end, although text() shows that end as two bytes.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_DELETE, MPFROMLONG(0), MPFROMLONG(4))), 4u);
    EXPECT_EQ(text(m), "2\r\nthree");
    WinSendMsg(m, MLM_SETREADONLY, MPFROMLONG(TRUE), 0);
    WinSetFocus(HWND_DESKTOP, m);
    typeChars(m, "zz");
    EXPECT_EQ(text(m), "2\r\nthree");
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(m, MLM_QUERYREADONLY, 0, 0)));
}

TEST_F(MleTest, ImportAndExportThroughTheBuffer)
{
    HWND m = mle();
    char buf[8];
    // Import and export work through this buffer in later calls, so it must stay alive until the
    // last of them.
    WinSendMsg(m, MLM_SETIMPORTEXPORT, MPFROMP(buf), MPFROMLONG(sizeof buf));
    // No terminator is copied; the length of 6 passed to the import bounds the text.
    memcpy(buf, "ab\r\ncd", 6);
    IPT ipt = 0;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_IMPORT, MPFROMP(&ipt), MPFROMLONG(6))), 6u);
    // Six bytes were read, but the insertion point moves by only 5 because CR LF is one position.
    EXPECT_EQ(ipt, 5);
    EXPECT_EQ(text(m), "ab\r\ncd");
    // Export in pieces: a CR LF pair is never split.
    IPT from = 0;
    // Three bytes would hold "ab" and a lone CR, so the export stops after 2.
    ULONG room = 3;
    std::string out;
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_EXPORT, MPFROMP(&from), MPFROMP(&room))), 2u);
    out.append(buf, 2);
    EXPECT_EQ(from, 2);
    // Set again because the export gets a pointer to this count. The rest is CR LF and "cd": four
    // bytes, but three positions, which takes from to 5.
    room = 8;
    ULONG n = LONGFROMMR(WinSendMsg(m, MLM_EXPORT, MPFROMP(&from), MPFROMP(&room)));
    out.append(buf, n);
    EXPECT_EQ(out, "ab\r\ncd");
    EXPECT_EQ(from, 5);
}

TEST_F(MleTest, ManyLinesScrollWithTheCursor)
{
    HWND m = mle();
    std::string t;
    // Forty lines are far more than an 80 pixel high window can show, so the scroll bar has to be
    // enabled.
    for (int i = 0; i < 40; ++i)
        t += "line " + std::to_string(i) + "\n";
    WinSetWindowText(m, t.c_str());
    HWND sb = WinWindowFromID(m, 0x7ffe);
    ASSERT_TRUE(sb);
    EXPECT_TRUE(WinIsWindowEnabled(sb));
    WinSetFocus(HWND_DESKTOP, m);
    press(m, VK_END, 0, KC_CTRL);
    // The view follows the cursor to the end of the text, so the first visible character is no
    // longer offset 0.
    EXPECT_GT(LONGFROMMR(WinSendMsg(m, MLM_QUERYFIRSTCHAR, 0, 0)), 0u);
    EXPECT_GT(SHORT1FROMMR(WinSendMsg(sb, SBM_QUERYPOS, 0, 0)), 0);
    press(m, VK_HOME, 0, KC_CTRL);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MLM_QUERYFIRSTCHAR, 0, 0)), 0u);
}

class ComboTest : public Controls {};

TEST_F(ComboTest, DropDownListShowsSelectionAndForwardsListMessages)
{
    HWND c = make(WC_COMBOBOX, "", CBS_DROPDOWNLIST, 10, 100, 150, 120, 981);
    for (PCSZ t : {"Normal", "Scaled", "Tiled"})
        WinSendMsg(c, LM_INSERTITEM, MPFROMLONG((USHORT)LIT_END), MPFROMP(t));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(c, LM_QUERYITEMCOUNT, 0, 0)), 3u);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(c, CBM_ISLISTSHOWING, 0, 0)));
    WinSendMsg(c, CBM_SHOWLIST, MPFROMLONG(TRUE), 0);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(c, CBM_ISLISTSHOWING, 0, 0)));
    gNotes.clear();
    // The list message goes to the combo box, which passes it on, copies the chosen text into its
    // own field and reports once.
    WinSendMsg(c, LM_SELECTITEM, MPFROMLONG(1), MPFROMLONG(TRUE));
    EXPECT_EQ(text(c), "Scaled");
    EXPECT_EQ(codes(WM_CONTROL, 981), (std::vector<USHORT>{CBN_LBSELECT}));
    // Item 1 was selected, so Down moves on to item 2.
    keyDown(c, VK_DOWN);
    EXPECT_EQ(text(c), "Tiled");
    // A click in the dropped list chooses and closes it; so does leaving.
    HWND lb = WinWindowFromID(c, CBID_LIST);
    ASSERT_TRUE(lb);
    WinSendMsg(lb, LM_SETITEMHEIGHT, MPFROMLONG(16), 0);
    RECTL rc;
    WinQueryWindowRect(lb, &rc);
    // The middle of the first row: below the top edge by 2 pixels of border and half of the 16
    // pixel row.
    click(lb, 20, rc.yTop - 2 - 8);
    EXPECT_EQ(text(c), "Normal");
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(c, CBM_ISLISTSHOWING, 0, 0)));
    HWND other = make(WC_BUTTON, "b", BS_PUSHBUTTON, 200, 10, 60, 24, 989);
    WinSendMsg(c, CBM_SHOWLIST, MPFROMLONG(TRUE), 0);
    // The focus has to be inside the combo box first; otherwise moving it to the button would not
    // count as leaving.
    WinSetFocus(HWND_DESKTOP, lb);
    WinSetFocus(HWND_DESKTOP, other);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(c, CBM_ISLISTSHOWING, 0, 0)));
}

TEST_F(ComboTest, DropDownEntryEditsAndReports)
{
    HWND c = make(WC_COMBOBOX, "start", CBS_DROPDOWN, 10, 100, 150, 120, 982);
    EXPECT_EQ(text(c), "start");
    HWND e = WinWindowFromID(c, CBID_EDIT);
    ASSERT_TRUE(e);
    gNotes.clear();
    // Text set on the combo box lands in its entry field, and that change is reported once.
    WinSetWindowText(c, "typed");
    EXPECT_EQ(text(e), "typed");
    EXPECT_EQ(codes(WM_CONTROL, 982), (std::vector<USHORT>{CBN_EFCHANGE}));
    // A limit below the present length cuts the text to its first three characters, whereas the
    // multi-line edit refuses such a limit.
    WinSendMsg(c, EM_SETTEXTLIMIT, MPFROMLONG(3), 0);
    EXPECT_EQ(text(c), "typ");
}

} // namespace
