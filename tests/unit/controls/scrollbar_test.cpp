// Scroll bars: range and position, what presses on each part report.
#include "ctltest.hpp"

using namespace ctltest;

namespace {

// Drives a scroll bar with messages, clicks and keys, and checks both the position it keeps and
// the notes its owner receives. Each expected note holds the message, the bar's id, the scroll
// code and a position, so the ids 701 and 702 given here reappear in the expected lists. Window
// coordinates start at the lower left, which puts a vertical bar's up arrow at high y values.
class ScrollTest : public Controls {
protected:
    // Vertical: 20 wide, 200 high; arrows 20 high at both ends.
    HWND vbar() { return make(WC_SCROLLBAR, "", SBS_VERT, 10, 10, 20, 200, 701); }
    // Horizontal: 200 wide, 20 high.
    HWND hbar() { return make(WC_SCROLLBAR, "", SBS_HORZ, 40, 10, 200, 20, 702); }
    SHORT pos(HWND sb) { return (SHORT)SHORT1FROMMR(WinSendMsg(sb, SBM_QUERYPOS, 0, 0)); }
};

TEST_F(ScrollTest, RangeAndPositionAreClamped)
{
    // Position 50 lies past the end of 0..31 and is held to 31.
    HWND sb = vbar();
    WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMLONG(50), MPFROM2SHORT(0, 31));
    EXPECT_EQ(pos(sb), 31);
    MRESULT r = WinSendMsg(sb, SBM_QUERYRANGE, 0, 0);
    EXPECT_EQ((SHORT)SHORT1FROMMR(r), 0);
    EXPECT_EQ((SHORT)SHORT2FROMMR(r), 31);
    // The cast turns -4 into 65532, so only the low word is set; the bar reads it as a signed
    // short and holds it to 0.
    WinSendMsg(sb, SBM_SETPOS, MPFROMLONG((USHORT)-4), 0);
    EXPECT_EQ(pos(sb), 0);
    WinSendMsg(sb, SBM_SETPOS, MPFROMLONG(12), 0);
    EXPECT_EQ(pos(sb), 12);
    // A reversed range is taken in order.
    WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMLONG(5), MPFROM2SHORT(20, 1));
    r = WinSendMsg(sb, SBM_QUERYRANGE, 0, 0);
    EXPECT_EQ((SHORT)SHORT1FROMMR(r), 1);
    EXPECT_EQ((SHORT)SHORT2FROMMR(r), 20);
    EXPECT_TRUE(gNotes.empty()) << "setting does not report";
}

TEST_F(ScrollTest, ControlDataSetsTheStart)
{
    // Range 0 to 20, thumb at 7, 1 visible of 20: the create data alone sets the position, with no
    // message sent.
    SBCDATA d{sizeof(SBCDATA), 0, 0, 20, 7, 1, 20};
    HWND sb = make(WC_SCROLLBAR, "", SBS_HORZ, 40, 40, 200, 20, 703, &d);
    EXPECT_EQ(pos(sb), 7);
}

TEST_F(ScrollTest, ArrowsAndPagesReportLinesAndPagesThenEnd)
{
    HWND sb = vbar();
    WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMLONG(10), MPFROM2SHORT(0, 20));
    // The track runs from y 20 to 180. With 1 of 21 visible the thumb is small, and position 10 of
    // 0..20 puts it around y 100, well clear of the clicks at 170 and 30.
    WinSendMsg(sb, SBM_SETTHUMBSIZE, MPFROM2SHORT(1, 21), 0);
    click(sb, 10, 195);    // up arrow
    click(sb, 10, 5);      // down arrow
    click(sb, 10, 170);    // track above the thumb (thumb is near the middle)
    click(sb, 10, 30);     // track below it
    std::vector<Note> want = {
        {WM_VSCROLL, 701, SB_LINEUP, 10},   {WM_VSCROLL, 701, SB_ENDSCROLL, 10},
        {WM_VSCROLL, 701, SB_LINEDOWN, 10}, {WM_VSCROLL, 701, SB_ENDSCROLL, 10},
        {WM_VSCROLL, 701, SB_PAGEUP, 10},   {WM_VSCROLL, 701, SB_ENDSCROLL, 10},
        {WM_VSCROLL, 701, SB_PAGEDOWN, 10}, {WM_VSCROLL, 701, SB_ENDSCROLL, 10},
    };
    EXPECT_EQ(gNotes, want) << describe(gNotes);
    EXPECT_EQ(pos(sb), 10) << "the owner moves the thumb, not the scroll bar";
}

TEST_F(ScrollTest, HorizontalBarReportsHScroll)
{
    HWND sb = hbar();
    WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMLONG(0), MPFROM2SHORT(0, 31));
    click(sb, 195, 10);    // right arrow
    click(sb, 150, 10);    // track right of the thumb at 0
    std::vector<Note> want = {
        {WM_HSCROLL, 702, SB_LINERIGHT, 0}, {WM_HSCROLL, 702, SB_ENDSCROLL, 0},
        {WM_HSCROLL, 702, SB_PAGERIGHT, 0}, {WM_HSCROLL, 702, SB_ENDSCROLL, 0},
    };
    EXPECT_EQ(gNotes, want) << describe(gNotes);
}

TEST_F(ScrollTest, ThumbDragTracksThenPositions)
{
    HWND sb = hbar();
    WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMLONG(0), MPFROM2SHORT(0, 16));
    WinSendMsg(sb, SBM_SETTHUMBSIZE, MPFROM2SHORT(1, 17), 0);
    // Thumb at the left end of the track (x 20..): grab it and pull it to
    // the far right.
    mouseDown(sb, 24, 10);
    mouseMove(sb, 100, 10);
    // x 400 is far outside the 200 wide bar, so this move and the release reach it only while it
    // holds the mouse capture.
    mouseMove(sb, 400, 10);
    mouseUp(sb, 400, 10);
    std::vector<Note> got = notes(WM_HSCROLL);
    // Two moves, the final position and the end make four notes. The last three are found from the
    // back, so extra tracking notes in between do no harm.
    ASSERT_GE(got.size(), 4u) << describe(got);
    EXPECT_EQ(got[0].code, SB_SLIDERTRACK);
    EXPECT_GT(got[0].extra, 0u);
    EXPECT_LT(got[0].extra, 16u);
    EXPECT_EQ(got[got.size() - 3].code, SB_SLIDERTRACK);
    EXPECT_EQ(got[got.size() - 3].extra, 16u) << "held to the range";
    EXPECT_EQ(got[got.size() - 2], (Note{WM_HSCROLL, 702, SB_SLIDERPOSITION, 16}));
    EXPECT_EQ(got.back().code, SB_ENDSCROLL);
    EXPECT_NE(WinQueryCapture(HWND_DESKTOP), sb);
}

TEST_F(ScrollTest, DisabledOrEmptyRangeReportsNothingFromTheTrack)
{
    HWND sb = vbar();
    WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMLONG(0), MPFROM2SHORT(0, 0));
    click(sb, 10, 100);
    EXPECT_TRUE(gNotes.empty()) << describe(gNotes);
    // The range is usable again, so the silence that follows comes from the disabled state.
    WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMLONG(0), MPFROM2SHORT(0, 10));
    WinEnableWindow(sb, FALSE);
    click(sb, 10, 195);
    press(sb, VK_DOWN);
    EXPECT_TRUE(gNotes.empty()) << describe(gNotes);
}

TEST_F(ScrollTest, KeysReportLinesAndPages)
{
    HWND sb = vbar();
    WinSendMsg(sb, SBM_SETSCROLLBAR, MPFROMLONG(3), MPFROM2SHORT(0, 10));
    // This key is not released, so its line note has no SB_ENDSCROLL; the released page key below
    // gets one.
    keyDown(sb, VK_DOWN);
    keyDown(sb, VK_PAGEUP);
    keyUp(sb, VK_PAGEUP);
    std::vector<Note> want = {
        {WM_VSCROLL, 701, SB_LINEDOWN, 3},
        {WM_VSCROLL, 701, SB_PAGEUP, 3},
        {WM_VSCROLL, 701, SB_ENDSCROLL, 3},
    };
    EXPECT_EQ(gNotes, want) << describe(gNotes);
}

} // namespace
