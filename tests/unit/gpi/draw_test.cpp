// Colours, lines, boxes, clipping and mixes on a memory PS, checked by pel.
#include "gpi_fixture.hpp"

// Draws with colours, lines, boxes, areas and clips, then reads the bitmap back and compares pels
// with 0xRRGGBB values. All tests but the system colour one start from a fresh MemPS, white
// throughout, so a pel that is still 0xFFFFFF was not drawn on. Inside a test the steps share one
// PS: its colour table, mix, clip region and current position carry over, so reordering calls
// changes what later checks see. System colours live outside the PS and have to be put back by the
// test that changes them.
TEST(GpiColor, IndexModeUsesDefaultTableAndLogicalTable)
{
    MemPS m(8, 8);
    RECTL r{0, 0, 4, 4};
    struct { LONG color; ULONG rgb; } cases[] = {
        {CLR_BLUE, 0x0000FF}, {CLR_RED, 0xFF0000}, {CLR_DARKGRAY, 0x808080}, {CLR_PALEGRAY, 0xCCCCCC},
        {CLR_BLACK, 0x000000}, {CLR_WHITE, 0xFFFFFF}, {CLR_NEUTRAL, 0x000000}, {CLR_DEFAULT, 0x000000},
        {SYSCLR_DIALOGBACKGROUND, 0xCCCCCC}, {SYSCLR_WINDOW, 0xFFFFFF},
    };
    for (auto &c : cases) {
        EXPECT_TRUE(WinFillRect(m.hps, &r, c.color)) << c.color;
        EXPECT_EQ(m.pel(1, 1), c.rgb) << c.color;
        // The fill covers pels 0 to 3 each way, since right and top are exclusive; (5, 5) keeps
        // the white of the fixture.
        EXPECT_EQ(m.pel(5, 5), 0xFFFFFFu) << "outside the rectangle";
    }
    // Index beyond the table, and RGB values, are not colours in index mode.
    EXPECT_FALSE(GpiSetColor(m.hps, 16));
    EXPECT_FALSE(GpiSetColor(m.hps, 0x123456));
    EXPECT_TRUE(GpiSetColor(m.hps, CLR_RED));
    EXPECT_EQ(GpiQueryColor(m.hps), CLR_RED);

    // A consecutive table redefines and extends the indexes.
    LONG tbl[] = {0x102030, 0x405060};
    // Two entries from index 15 on: CLR_PALEGRAY (15) becomes 0x102030 and 16, refused above,
    // becomes 0x405060. Indexes outside that run keep their default, as CLR_BLUE shows below.
    ASSERT_TRUE(GpiCreateLogColorTable(m.hps, 0, LCOLF_CONSECRGB, 15, 2, tbl));
    WinFillRect(m.hps, &r, 16);
    EXPECT_EQ(m.pel(0, 0), 0x405060u);
    WinFillRect(m.hps, &r, CLR_PALEGRAY);
    EXPECT_EQ(m.pel(0, 0), 0x102030u);
    EXPECT_EQ(GpiQueryRGBColor(m.hps, 0, CLR_BLUE), 0x0000FF);
    // LCOL_RESET brings the default table back.
    ASSERT_TRUE(GpiCreateLogColorTable(m.hps, LCOL_RESET, LCOLF_CONSECRGB, 0, 0, nullptr));
    EXPECT_FALSE(GpiSetColor(m.hps, 16));
    EXPECT_EQ(GpiQueryRGBColor(m.hps, 0, CLR_PALEGRAY), 0xCCCCCC);
}

TEST(GpiColor, RgbModeTakesRgbValuesAndKeepsSpecialColours)
{
    MemPS m(4, 4);
    ASSERT_TRUE(GpiCreateLogColorTable(m.hps, 0, LCOLF_RGB, 0, 0, nullptr));
    RECTL r{0, 0, 4, 4};
    WinFillRect(m.hps, &r, 0x00FF00);
    EXPECT_EQ(m.pel(2, 2), 0x00FF00u);
    WinFillRect(m.hps, &r, 2);   // an RGB value now, not CLR_RED
    EXPECT_EQ(m.pel(2, 2), 0x000002u);
    // System colours are still resolved in RGB mode rather than taken as plain RGB numbers.
    WinFillRect(m.hps, &r, SYSCLR_SHADOW);
    EXPECT_EQ(m.pel(2, 2), (ULONG)WinQuerySysColor(HWND_DESKTOP, SYSCLR_SHADOW, 0));
    EXPECT_TRUE(GpiSetColor(m.hps, 0xABCDEF));
    POINTL p{1, 1};
    GpiSetPel(m.hps, &p);
    EXPECT_EQ(GpiQueryPel(m.hps, &p), 0xABCDEF);
    // One more than 0xFFFFFF, the largest value that fits 24 bits.
    EXPECT_FALSE(GpiSetColor(m.hps, 0x1000000));
}

TEST(GpiColor, SystemColoursCanBeChangedAndReset)
{
    LONG dlg = WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0);
    EXPECT_EQ(dlg, 0xCCCCCC);
    LONG set[] = {0x112233};
    ASSERT_TRUE(WinSetSysColors(HWND_DESKTOP, 0, LCOLF_CONSECRGB, SYSCLR_DIALOGBACKGROUND, 1, set));
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0), 0x112233);
    // The change is not tied to a PS, so without this reset later tests in the same process that
    // expect 0xCCCCCC for the dialog background would fail.
    ASSERT_TRUE(WinSetSysColors(HWND_DESKTOP, LCOL_RESET, 0, 0, 0, nullptr));
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0), dlg);
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOW, 0), 0xFFFFFF);
    EXPECT_EQ(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ACTIVETITLE, 0), 0x000080);
}

TEST(GpiLines, LineIncludesBothEndPointsAndMovesPosition)
{
    MemPS m(20, 20);
    GpiSetColor(m.hps, CLR_BLACK);
    POINTL a{2, 3}, b{12, 3};
    GpiMove(m.hps, &a);
    EXPECT_EQ(GpiLine(m.hps, &b), GPI_OK);
    RECTL ink = m.inkBox();
    EXPECT_EQ(ink.xLeft, 2);
    // The ink box is exclusive at right and top, so a line ending on pel 12 gives 13, and a line
    // one pel high gives 3 to 4.
    EXPECT_EQ(ink.xRight, 13);
    EXPECT_EQ(ink.yBottom, 3);
    EXPECT_EQ(ink.yTop, 4);
    POINTL pos;
    GpiQueryCurrentPosition(m.hps, &pos);
    EXPECT_EQ(pos.x, 12);
    EXPECT_EQ(pos.y, 3);
    // A vertical polyline continues from there.
    POINTL pl[] = {{12, 10}, {5, 10}};
    // Runs from (12, 3) up to (12, 10), then left to (5, 10). The white pels checked are one past
    // the end and one below the second leg.
    GpiPolyLine(m.hps, 2, pl);
    EXPECT_EQ(m.pel(12, 7), 0u);
    EXPECT_EQ(m.pel(5, 10), 0u);
    EXPECT_EQ(m.pel(4, 10), 0xFFFFFFu);
    EXPECT_EQ(m.pel(6, 9), 0xFFFFFFu);
}

TEST(GpiLines, BoxOutlineFillAndClipping)
{
    MemPS m(20, 20);
    GpiSetColor(m.hps, CLR_RED);
    POINTL p0{2, 2}, p1{9, 7};
    GpiMove(m.hps, &p0);
    ASSERT_EQ(GpiBox(m.hps, DRO_OUTLINE, &p1, 0, 0), GPI_OK);
    // Both corners inclusive, inside untouched.
    EXPECT_EQ(m.pel(2, 2), 0xFF0000u);
    EXPECT_EQ(m.pel(9, 7), 0xFF0000u);
    EXPECT_EQ(m.pel(9, 2), 0xFF0000u);
    EXPECT_EQ(m.pel(5, 5), 0xFFFFFFu);
    EXPECT_EQ(m.pel(10, 7), 0xFFFFFFu);
    RECTL ink = m.inkBox();
    // Pels 2 to 9 are 8 columns and 2 to 7 are 6 rows, both corners counted.
    EXPECT_EQ(ink.xRight - ink.xLeft, 8);
    EXPECT_EQ(ink.yTop - ink.yBottom, 6);
    POINTL pos;
    GpiQueryCurrentPosition(m.hps, &pos);
    EXPECT_EQ(pos.x, 2) << "GpiBox leaves the current position";

    GpiSetColor(m.hps, CLR_BLUE);
    // No new GpiMove is needed, because the outline left the position at (2, 2). The count covers
    // the red outline too, now redrawn in blue.
    GpiBox(m.hps, DRO_OUTLINEFILL, &p1, 0, 0);
    EXPECT_EQ(m.count(0x0000FF), 8 * 6);

    // A clip rectangle limits drawing; right and top are exclusive.
    RECTL clip{0, 0, 5, 5};
    EXPECT_EQ(GpiIntersectClipRectangle(m.hps, &clip), RGN_RECT);
    RECTL all{0, 0, 20, 20};
    WinFillRect(m.hps, &all, CLR_GREEN);
    // Only 5 x 5 of the 20 x 20 fill gets through; (5, 4), just right of the clip, keeps the blue
    // of the box.
    EXPECT_EQ(m.count(0x00FF00), 25);
    EXPECT_EQ(m.pel(4, 4), 0x00FF00u);
    EXPECT_EQ(m.pel(5, 4), 0x0000FFu);
}

TEST(GpiLines, MixesAndInversion)
{
    MemPS m(10, 10);
    RECTL r{0, 0, 10, 10};
    WinFillRect(m.hps, &r, CLR_RED);
    RECTL half{0, 0, 5, 10};
    WinInvertRect(m.hps, &half);
    EXPECT_EQ(m.pel(1, 1), 0x00FFFFu);
    EXPECT_EQ(m.pel(6, 1), 0xFF0000u);
    // XOR twice restores; FM_LEAVEALONE draws nothing.
    GpiCreateLogColorTable(m.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(m.hps, 0x0F0F0F);
    GpiSetMix(m.hps, FM_XOR);
    POINTL a{0, 0}, b{9, 9};
    // One move serves all three boxes below, as GpiBox does not change the current position.
    GpiMove(m.hps, &a);
    GpiBox(m.hps, DRO_FILL, &b, 0, 0);
    // 0xFF0000 xor 0x0F0F0F is 0xF00F0F; the same xor again gives back 0xFF0000.
    EXPECT_EQ(m.pel(6, 1), 0xF00F0Fu);
    GpiBox(m.hps, DRO_FILL, &b, 0, 0);
    EXPECT_EQ(m.pel(6, 1), 0xFF0000u);
    GpiSetMix(m.hps, FM_LEAVEALONE);
    GpiBox(m.hps, DRO_FILL, &b, 0, 0);
    EXPECT_EQ(m.pel(6, 1), 0xFF0000u);
}

TEST(GpiLines, BorderAndAreas)
{
    MemPS m(20, 20);
    RECTL r{2, 2, 12, 10};
    // The border lies inside the rectangle, which spans x 2 to 11 and y 2 to 9: x 2 and 3 are the
    // left edge, y 9 is the top edge.
    ASSERT_TRUE(WinDrawBorder(m.hps, &r, 2, 1, CLR_BLACK, CLR_YELLOW, DB_INTERIOR));
    EXPECT_EQ(m.pel(2, 5), 0u);       // left edge, 2 wide
    EXPECT_EQ(m.pel(3, 5), 0u);
    EXPECT_EQ(m.pel(4, 5), 0xFFFF00u);  // interior
    EXPECT_EQ(m.pel(6, 9), 0u);       // top edge, 1 high
    EXPECT_EQ(m.pel(6, 8), 0xFFFF00u);
    EXPECT_EQ(m.pel(12, 5), 0xFFFFFFu);

    // A second PS, since the border above left black pels that would spoil the count of zero.
    MemPS a(20, 20);
    GpiSetColor(a.hps, CLR_BLACK);
    POINTL start{2, 2};
    GpiBeginArea(a.hps, BA_BOUNDARY);
    GpiMove(a.hps, &start);
    POINTL tri[] = {{16, 2}, {2, 16}};
    GpiPolyLine(a.hps, 2, tri);
    EXPECT_EQ(a.count(0), 0) << "nothing is drawn before the area ends";
    EXPECT_EQ(GpiEndArea(a.hps), GPI_OK);
    // The polyline gives two sides and ending the area closes the third. The slanted side is x + y
    // = 18, so (4, 4) is inside and (14, 14) outside.
    EXPECT_EQ(a.pel(4, 4), 0u);
    EXPECT_EQ(a.pel(14, 14), 0xFFFFFFu);
}

TEST(GpiLines, ExcludedRectanglesStayUntouched)
{
    MemPS m(20, 10);
    RECTL a{2, 2, 8, 8}, b{6, 4, 12, 6};   // overlapping holes
    GpiExcludeClipRectangle(m.hps, &a);
    EXPECT_EQ(GpiExcludeClipRectangle(m.hps, &b), RGN_COMPLEX);
    RECTL all{0, 0, 20, 10};
    WinFillRect(m.hps, &all, CLR_BLACK);
    EXPECT_EQ(m.pel(3, 3), 0xFFFFFFu);
    EXPECT_EQ(m.pel(7, 5), 0xFFFFFFu) << "where the holes overlap";
    EXPECT_EQ(m.pel(11, 5), 0xFFFFFFu);
    EXPECT_EQ(m.pel(13, 5), 0u);
    EXPECT_EQ(m.count(0xFFFFFF), 36 + 12 - 4) << "6x6 and 6x2, their 2x2 overlap once";
    // Black turns white everywhere but in the holes; had the inversion reached them, (3, 3) would
    // now be black.
    WinInvertRect(m.hps, &all);
    EXPECT_EQ(m.pel(3, 3), 0xFFFFFFu) << "inversion keeps out of the holes too";
    EXPECT_EQ(m.pel(13, 5), 0xFFFFFFu);
}

TEST(GpiLines, RoundedBoxLeavesItsCorners)
{
    MemPS m(20, 20);
    GpiSetColor(m.hps, CLR_BLACK);
    POINTL a{2, 2}, b{17, 17};
    GpiMove(m.hps, &a);
    // 8 and 8 are the full axes of the corner ellipse, so each corner takes about 4 of the 16 pels
    // of a side and pel 9 falls on the straight part.
    GpiBox(m.hps, DRO_FILL, &b, 8, 8);
    EXPECT_EQ(m.pel(2, 2), 0xFFFFFFu);
    EXPECT_EQ(m.pel(17, 17), 0xFFFFFFu);
    EXPECT_EQ(m.pel(9, 9), 0u);
    EXPECT_EQ(m.pel(9, 2), 0u) << "edges between the corners are straight";
    EXPECT_EQ(m.pel(2, 9), 0u);
}
