// List boxes: insertion and sorting, the three selection modes, search,
// top index and its scroll bar, keyboard and mouse.
#include "ctltest.hpp"

#include <cstring>

using namespace ctltest;

namespace {

// Drives list boxes with LM_ messages and simulated keys and clicks, then reads back items,
// selection, top index and scroll bar state. The helpers pack and unpack the 16-bit message
// fields, where negative codes such as LIT_NONE need a cast to SHORT before they compare equal.
// Notifications gather in gNotes and are read through codes(), so tests clear it when earlier
// steps would add to the list. Tests that point at rows call fixRowHeight() first, because rowY()
// assumes that height.
class ListTest : public Controls {
protected:
    // 100 pixels high: a handful of lines visible.
    HWND list(ULONG style = 0)
    {
        return make(WC_LISTBOX, "", style, 10, 10, 200, 100, 601);
    }
    LONG insert(HWND lb, LONG where, PCSZ s)
    {
        // The double cast keeps a negative position inside the low word: -7 travels as 0xfff9
        // instead of filling all 32 bits.
        return LONGFROMMR(WinSendMsg(lb, LM_INSERTITEM, MPFROMLONG((USHORT)(SHORT)where), MPFROMP(s)));
    }
    std::string item(HWND lb, LONG i)
    {
        // The buffer size goes along in the message, so longer text would be cut to 63 characters
        // and a terminator.
        char buf[64];
        WinSendMsg(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
        return buf;
    }
    std::vector<std::string> items(HWND lb)
    {
        std::vector<std::string> v;
        LONG n = LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, 0, 0));
        for (LONG i = 0; i < n; ++i)
            v.push_back(item(lb, i));
        return v;
    }
    std::vector<LONG> selection(HWND lb)
    {
        std::vector<LONG> v;
        // Each index found is passed back as the place to search after, starting with LIT_FIRST.
        // The loop ends only because the query answers LIT_NONE once no later item is selected.
        SHORT i = LIT_FIRST;
        while ((i = (SHORT)SHORT1FROMMR(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMLONG((USHORT)i), 0))) != LIT_NONE)
            v.push_back(i);
        return v;
    }
    void fill(HWND lb, int n)
    {
        for (int i = 0; i < n; ++i) {
            char buf[16];
            // Each name starts with "I", which the keyboard test uses for its search by letter.
            snprintf(buf, sizeof buf, "Item %02d", i);
            insert(lb, LIT_END, buf);
        }
    }
    // Rows of a fixed height, so that tests can point at them.
    void fixRowHeight(HWND lb) { WinSendMsg(lb, LM_SETITEMHEIGHT, MPFROMLONG(rowHeight), 0); }
    // Window y of the middle of visible row r (items start below the border).
    LONG rowY(HWND lb, int r) { return 100 - 2 - rowHeight * r - rowHeight / 2; }
    // Shared by fixRowHeight() and rowY(), which have to agree. For row 2 the middle is 100 - 2 -
    // 32 - 8 = 58.
    LONG rowHeight = 16;
};

TEST_F(ListTest, InsertPositionsAndSorting)
{
    HWND lb = list();
    EXPECT_EQ(insert(lb, LIT_END, "b"), 0);
    EXPECT_EQ(insert(lb, LIT_END, "d"), 1);
    EXPECT_EQ(insert(lb, 0, "first"), 0);
    // Three items are present by now, so the appended one gets index 3.
    EXPECT_EQ(insert(lb, 99, "last"), 3) << "past the end appends";
    EXPECT_EQ(items(lb), (std::vector<std::string>{"first", "b", "d", "last"}));
    // -7 is neither a position nor one of the special insert codes.
    EXPECT_EQ(insert(lb, -7, "bad"), LIT_ERROR);

    HWND s = make(WC_LISTBOX, "", 0, 220, 10, 200, 100, 602);
    for (PCSZ t : {"pear", "Apple", "fig", "banana"})
        insert(s, LIT_SORTASCENDING, t);
    EXPECT_EQ(items(s), (std::vector<std::string>{"Apple", "banana", "fig", "pear"}));
    // Emptied before the direction changes, since a sorted insertion relies on the existing items
    // being in the same order.
    WinSendMsg(s, LM_DELETEALL, 0, 0);
    for (PCSZ t : {"pear", "Apple", "fig", "banana"})
        insert(s, LIT_SORTDESCENDING, t);
    EXPECT_EQ(items(s), (std::vector<std::string>{"pear", "fig", "banana", "Apple"}));
}

TEST_F(ListTest, ItemTextHandlesAndBadIndexes)
{
    HWND lb = list();
    insert(lb, LIT_END, "alpha");
    insert(lb, LIT_END, "beta");
    EXPECT_EQ((LONG)LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMTEXTLENGTH, MPFROMLONG(1), 0)), 4);
    EXPECT_EQ((LONG)LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMTEXTLENGTH, MPFROMLONG(5), 0)), LIT_ERROR);
    char small[4];
    // Filled with a visible character so that the terminator checked below must come from the
    // query.
    memset(small, 'x', sizeof small);
    // Four bytes hold three characters and the terminator, and the answer counts only the
    // characters.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(0, sizeof small), MPFROMP(small))), 3u);
    EXPECT_STREQ(small, "alp");
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(lb, LM_SETITEMTEXT, MPFROMLONG(1), MPFROMP("gamma"))));
    // Two items have indexes 0 and 1, so 2 is the first bad one.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(lb, LM_SETITEMTEXT, MPFROMLONG(2), MPFROMP("none"))));
    EXPECT_EQ(item(lb, 1), "gamma");
    // The handle belongs to the item, not to the index: once item 0 is deleted below, the same
    // value is found at index 0.
    WinSendMsg(lb, LM_SETITEMHANDLE, MPFROMLONG(1), MPFROMLONG(0xdeadbeef));
    EXPECT_EQ(LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMHANDLE, MPFROMLONG(1), 0)), 0xdeadbeefu);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMHANDLE, MPFROMLONG(0), 0)), 0u);
    // Deleting answers the count left; a bad index deletes nothing.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(lb, LM_DELETEITEM, MPFROMLONG(7), 0)), 2u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(lb, LM_DELETEITEM, MPFROMLONG(0), 0)), 1u);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMHANDLE, MPFROMLONG(0), 0)), 0xdeadbeefu);
}

TEST_F(ListTest, InsertMultipleItems)
{
    HWND lb = list();
    insert(lb, LIT_END, "z");
    PSZ texts[] = {(PSZ) "a", (PSZ) "b", (PSZ) "c"};
    // Inserts three texts at index 0, which pushes "z" to index 3. The answer is the number
    // inserted, not the new total of four.
    LBOXINFO info{0, 3, 0, 0};
    EXPECT_EQ(LONGFROMMR(WinSendMsg(lb, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(texts))), 3u);
    EXPECT_EQ(items(lb), (std::vector<std::string>{"a", "b", "c", "z"}));
}

TEST_F(ListTest, SingleSelectionKeepsOneAndNotifies)
{
    HWND lb = list();
    fill(lb, 5);
    gNotes.clear();
    WinSendMsg(lb, LM_SELECTITEM, MPFROMLONG(1), MPFROMLONG(TRUE));
    WinSendMsg(lb, LM_SELECTITEM, MPFROMLONG(3), MPFROMLONG(TRUE));
    EXPECT_EQ(selection(lb), (std::vector<LONG>{3}));
    // One LN_SELECT for each call: the deselection of item 1 that comes with selecting item 3 is
    // not reported separately.
    EXPECT_EQ(codes(WM_CONTROL, 601), (std::vector<USHORT>{LN_SELECT, LN_SELECT}));
    EXPECT_EQ(notes(WM_CONTROL)[0].extra, lb);
    // LIT_NONE as the index clears the selection.
    WinSendMsg(lb, LM_SELECTITEM, MPFROMLONG((USHORT)LIT_NONE), MPFROMLONG(FALSE));
    EXPECT_TRUE(selection(lb).empty());
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(lb, LM_SELECTITEM, MPFROMLONG(9), MPFROMLONG(TRUE))));
}

TEST_F(ListTest, MultipleSelectionTogglesItems)
{
    HWND lb = list(LS_MULTIPLESEL);
    fill(lb, 6);
    for (LONG i : {1, 2, 4})
        WinSendMsg(lb, LM_SELECTITEM, MPFROMLONG(i), MPFROMLONG(TRUE));
    // Removes only item 2; in this mode the others stay selected.
    WinSendMsg(lb, LM_SELECTITEM, MPFROMLONG(2), MPFROMLONG(FALSE));
    EXPECT_EQ(selection(lb), (std::vector<LONG>{1, 4}));
    // Deleting above a selected item moves its index.
    WinSendMsg(lb, LM_DELETEITEM, MPFROMLONG(0), 0);
    EXPECT_EQ(selection(lb), (std::vector<LONG>{0, 3}));
    WinSendMsg(lb, LM_DELETEALL, 0, 0);
    fixRowHeight(lb);
    fill(lb, 4);
    // Plain clicks toggle here: row 0 goes on, row 2 goes on, then row 0 goes off, which leaves
    // {2}.
    click(lb, 50, rowY(lb, 0));
    click(lb, 50, rowY(lb, 2));
    click(lb, 50, rowY(lb, 0));
    EXPECT_EQ(selection(lb), (std::vector<LONG>{2}));
}

TEST_F(ListTest, ExtendedSelectionWithShiftAndCtrl)
{
    HWND lb = list(LS_EXTENDEDSEL);
    fixRowHeight(lb);
    fill(lb, 5);
    // The plain click sets the anchor at 1, Shift extends the range from there to 3, Ctrl toggles
    // row 2 alone, and a last plain click replaces the whole selection with row 0.
    click(lb, 50, rowY(lb, 1));
    click(lb, 50, rowY(lb, 3), KC_SHIFT);
    EXPECT_EQ(selection(lb), (std::vector<LONG>{1, 2, 3}));
    click(lb, 50, rowY(lb, 2), KC_CTRL);
    EXPECT_EQ(selection(lb), (std::vector<LONG>{1, 3}));
    click(lb, 50, rowY(lb, 0));
    EXPECT_EQ(selection(lb), (std::vector<LONG>{0}));
}

TEST_F(ListTest, SearchString)
{
    HWND lb = list();
    for (PCSZ t : {"Config Menu", "config", "Editor", "Shell", "Editor Two"})
        insert(lb, LIT_END, t);
    // Without flags the whole text must match, ignoring case, so "config" skips "Config Menu" and
    // finds index 1. A prefix search from 4 passes the end and finds "Editor" at 2. A start of 9
    // lies outside the five items and is an error, unlike a search without a match.
    struct { USHORT flags; SHORT start; PCSZ what; LONG want; } cases[] = {
        {0, LIT_FIRST, "config", 1},
        {0, LIT_FIRST, "CONFIG", 1},
        {LSS_CASESENSITIVE, LIT_FIRST, "Config", LIT_NONE},
        {LSS_PREFIX, LIT_FIRST, "conf", 0},
        {LSS_PREFIX, 0, "conf", 1},                     // starts after the index
        {LSS_PREFIX, 4, "edit", 2},                     // and wraps around
        {LSS_SUBSTRING, LIT_FIRST, "two", 4},
        {LSS_SUBSTRING | LSS_CASESENSITIVE, LIT_FIRST, "two", LIT_NONE},
        {0, 9, "Shell", LIT_ERROR},
    };
    for (auto &c : cases)
        EXPECT_EQ((LONG)(SHORT)SHORT1FROMMR(WinSendMsg(lb, LM_SEARCHSTRING, MPFROM2SHORT(c.flags, c.start),
                                                       MPFROMP(c.what))),
                  c.want)
            << c.what << " flags " << c.flags << " from " << c.start;
}

TEST_F(ListTest, TopIndexIsClampedAndDrivesTheScrollBar)
{
    HWND lb = list();
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, 0, 0)), LIT_NONE);
    fill(lb, 30);
    // 0x7ffe is the id of the vertical scroll bar child. The WM_VSCROLL messages below carry the
    // same id.
    HWND sb = WinWindowFromID(lb, 0x7ffe);
    ASSERT_TRUE(sb);
    MRESULT range = WinSendMsg(sb, SBM_QUERYRANGE, 0, 0);
    // The upper end of the range is the largest top index. It stays below 30 because the last
    // items still fill the window.
    SHORT maxTop = SHORT2FROMMR(range);
    EXPECT_GT(maxTop, 0);
    EXPECT_LT(maxTop, 30);
    EXPECT_TRUE(WinIsWindowEnabled(sb));
    WinSendMsg(lb, LM_SETTOPINDEX, MPFROMLONG(5), 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, 0, 0)), 5);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sb, SBM_QUERYPOS, 0, 0)), 5);
    // Item 29 exists but cannot be the top one, so the request is held to maxTop.
    WinSendMsg(lb, LM_SETTOPINDEX, MPFROMLONG(29), 0);
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, 0, 0)), maxTop);
    // The scroll bar's commands come back to the list.
    WinSendMsg(lb, WM_VSCROLL, MPFROMLONG(0x7ffe), MPFROM2SHORT(0, SB_LINEUP));
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, 0, 0)), maxTop - 1);
    // For a slider command the low half carries the position; for SB_LINEUP above it is just 0.
    WinSendMsg(lb, WM_VSCROLL, MPFROMLONG(0x7ffe), MPFROM2SHORT(2, SB_SLIDERPOSITION));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, 0, 0)), 2);
    // Few items: no scrolling.
    WinSendMsg(lb, LM_DELETEALL, 0, 0);
    fill(lb, 2);
    // The bar is only disabled, not destroyed, so the handle found earlier still works.
    EXPECT_FALSE(WinIsWindowEnabled(sb));
    // Both items fit, so the only possible top index is 0.
    WinSendMsg(lb, LM_SETTOPINDEX, MPFROMLONG(1), 0);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, 0, 0)), 0);
}

TEST_F(ListTest, KeyboardMovesSelectionAndEnterReports)
{
    HWND lb = list();
    fill(lb, 20);
    WinSetFocus(HWND_DESKTOP, lb);
    gNotes.clear();
    press(lb, VK_DOWN);
    // Nothing was selected before, but the cursor starts on item 0, so Down selects item 1.
    EXPECT_EQ(selection(lb), (std::vector<LONG>{1}));
    press(lb, VK_END);
    EXPECT_EQ(selection(lb), (std::vector<LONG>{19}));
    EXPECT_GT(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, 0, 0)), 0) << "the cursor stays visible";
    press(lb, VK_HOME);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb, LM_QUERYTOPINDEX, 0, 0)), 0);
    // Home has put the cursor on item 0, and the search begins after it. The lower case letter
    // matches "Item 01".
    keyDown(lb, 0, 'i');
    EXPECT_EQ(selection(lb), (std::vector<LONG>{1})) << "next item starting with the letter";
    gNotes.clear();
    press(lb, VK_NEWLINE);
    EXPECT_EQ(codes(WM_CONTROL, 601), (std::vector<USHORT>{LN_ENTER}));
}

TEST_F(ListTest, DoubleClickSelectsAndEnters)
{
    HWND lb = list();
    fixRowHeight(lb);
    fill(lb, 4);
    // Sent without a button-down before it, so this single message has to cause both the selection
    // and the LN_ENTER.
    WinSendMsg(lb, WM_BUTTON1DBLCLK, MPFROM2SHORT(50, rowY(lb, 2)), 0);
    EXPECT_EQ(selection(lb), (std::vector<LONG>{2}));
    EXPECT_EQ(codes(WM_CONTROL, 601), (std::vector<USHORT>{LN_SELECT, LN_ENTER}));
}

TEST_F(ListTest, HorizontalScrollBarFollowsTheWidestItem)
{
    HWND lb = list(LS_HORZSCROLL);
    HWND hs = WinWindowFromID(lb, 0x7ffd);
    ASSERT_TRUE(hs);
    insert(lb, LIT_END, "short");
    // The bar exists from creation but stays disabled while the widest item fits.
    EXPECT_FALSE(WinIsWindowEnabled(hs));
    insert(lb, LIT_END, "C:\\OS2\\APPS\\A VERY LONG PROGRAM OBJECT TITLE THAT DOES NOT FIT.EXE");
    EXPECT_TRUE(WinIsWindowEnabled(hs));
    SHORT maxOff = SHORT2FROMMR(WinSendMsg(hs, SBM_QUERYRANGE, 0, 0));
    EXPECT_GT(maxOff, 0);
    WinSendMsg(lb, WM_HSCROLL, MPFROMLONG(0x7ffd), MPFROM2SHORT(0, SB_LINERIGHT));
    EXPECT_GT(SHORT1FROMMR(WinSendMsg(hs, SBM_QUERYPOS, 0, 0)), 0);
    // 30000 lies far beyond the range but still fits a SHORT, so the list must cut it down to
    // maxOff.
    WinSendMsg(lb, WM_HSCROLL, MPFROMLONG(0x7ffd), MPFROM2SHORT(30000, SB_SLIDERPOSITION));
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(hs, SBM_QUERYPOS, 0, 0)), maxOff);
    // The two bars do not overlap.
    SWP v, h;
    WinQueryWindowPos(WinWindowFromID(lb, 0x7ffe), &v);
    WinQueryWindowPos(hs, &h);
    // With y counting upwards, the vertical bar must start at or above the top edge of the
    // horizontal one.
    EXPECT_GE(v.y, h.y + h.cy);
    EXPECT_LE(h.x + h.cx, v.x);
}

TEST_F(ListTest, FocusNotifications)
{
    HWND lb = list();
    HWND other = make(WC_BUTTON, "b", BS_PUSHBUTTON, 220, 10, 60, 24, 609);
    WinSetFocus(HWND_DESKTOP, lb);
    WinSetFocus(HWND_DESKTOP, other);
    // gNotes is not cleared in this test, so creating the list must not have sent a notification
    // of its own.
    EXPECT_EQ(codes(WM_CONTROL, 601), (std::vector<USHORT>{LN_SETFOCUS, LN_KILLFOCUS}));
}

} // namespace
