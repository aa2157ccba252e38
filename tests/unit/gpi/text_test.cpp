// Fonts, metrics, text boxes and the pels text leaves.
#include "gpi_fixture.hpp"

#include <cstring>

namespace {

// Reads font metrics and text boxes and holds them against each other and against the pels that
// drawn text leaves. The struct is filled with 0xAB before the query, so a field the call leaves
// unwritten shows as an odd value and not as a believable zero. The tests take expected positions
// and widths from these measured values rather than fixed numbers where they depend on the face in
// use. Selected fonts, character box and colours stay with the PS, so steps within a test build on
// each other.
FONTMETRICS metrics(HPS hps)
{
    FONTMETRICS fm;
    std::memset(&fm, 0xAB, sizeof fm);
    EXPECT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    return fm;
}

// The concatenation point is where a following string would start, so its x is the advance width
// and not the width of the ink.
LONG concatX(HPS hps, const char *s)
{
    POINTL box[TXTBOX_COUNT];
    EXPECT_TRUE(GpiQueryTextBox(hps, (LONG)std::strlen(s), (PCH)s, TXTBOX_COUNT, box));
    return box[TXTBOX_CONCAT].x;
}

} // namespace

TEST(GpiFont, DefaultFontIsEightPointHelvOutline)
{
    MemPS m(10, 10);
    FONTMETRICS fm = metrics(m.hps);
    EXPECT_STREQ(fm.szFacename, "Helv");
    EXPECT_TRUE(fm.fsDefn & FM_DEFN_OUTLINE);
    EXPECT_EQ(fm.sNominalPointSize, 80);
    EXPECT_EQ(fm.lEmHeight, 11) << "8 points at 96 dpi";
    // The extent has to be the exact sum, as the text box and fill checks further on use ascender
    // and descender as its limits.
    EXPECT_EQ(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
    EXPECT_GE(fm.lMaxBaselineExt, fm.lEmHeight);
    EXPECT_GT(fm.lAveCharWidth, 2);
    EXPECT_LT(fm.lAveCharWidth, fm.lEmHeight);
    EXPECT_GT(fm.lXHeight, 0);
    EXPECT_LT(fm.lXHeight, fm.lMaxAscender);

    // Faces map to the three families; a monospace face has equal advances.
    ASSERT_TRUE(GpiSetFontByName(m.hps, "10.Courier"));
    fm = metrics(m.hps);
    EXPECT_STREQ(fm.szFacename, "Courier");
    EXPECT_TRUE(fm.fsType & FM_TYPE_FIXED);
    // Narrow and wide letters have equal advances in a fixed face; the Helv check below shows that
    // the measure does tell them apart elsewhere.
    EXPECT_EQ(concatX(m.hps, "iiii"), concatX(m.hps, "MMMM"));
    ASSERT_TRUE(GpiSetFontByName(m.hps, "10.Helv"));
    EXPECT_LT(concatX(m.hps, "iiii"), concatX(m.hps, "MMMM"));
    ASSERT_TRUE(GpiSetFontByName(m.hps, "12.Tms Rmn.Bold"));
    fm = metrics(m.hps);
    EXPECT_STREQ(fm.szFacename, "Tms Rmn");
    EXPECT_TRUE(fm.fsSelection & FM_SEL_BOLD);
    // 12 points at 96 dpi are 12 * 96 / 72 = 16 pels.
    EXPECT_EQ(fm.lEmHeight, 16);

    // A name needs a size above zero, a dot and a face; each of these lacks one of them or has a
    // size that is no number.
    for (const char *bad : {"Helv", ".Helv", "0.Helv", "8.", "x.Helv", ""})
        EXPECT_FALSE(GpiSetFontByName(m.hps, bad)) << bad;
}

TEST(GpiFont, TextBoxMatchesThePelsDrawn)
{
    MemPS m(200, 40);
    const char *s = "Zeq Overview";
    POINTL box[TXTBOX_COUNT];
    ASSERT_TRUE(GpiQueryTextBox(m.hps, (LONG)std::strlen(s), (PCH)s, TXTBOX_COUNT, box));
    FONTMETRICS fm = metrics(m.hps);
    EXPECT_EQ(box[TXTBOX_TOPLEFT].x, 0);
    // The box is relative to the start of the baseline: the top is the ascender, the bottom the
    // negated descender.
    EXPECT_EQ(box[TXTBOX_TOPLEFT].y, fm.lMaxAscender);
    EXPECT_EQ(box[TXTBOX_BOTTOMLEFT].y, -fm.lMaxDescender);
    EXPECT_EQ(box[TXTBOX_TOPRIGHT].x, box[TXTBOX_CONCAT].x);
    EXPECT_EQ(box[TXTBOX_CONCAT].y, 0);
    // Widths add up along the string.
    EXPECT_EQ(concatX(m.hps, "Zeq "), concatX(m.hps, "Z") + concatX(m.hps, "e") + concatX(m.hps, "q") + concatX(m.hps, " "));

    GpiSetColor(m.hps, CLR_BLACK);
    POINTL at{10, 15};
    ASSERT_EQ(GpiCharStringAt(m.hps, &at, (LONG)std::strlen(s), (PCH)s), GPI_OK);
    RECTL ink = m.inkBox();
    m.snapshot("textbox");
    ASSERT_GT(ink.xRight, ink.xLeft) << "text left pels";
    // One pel of slack on either side, since glyph ink may reach slightly past the advance box.
    EXPECT_GE(ink.xLeft, at.x - 1);
    EXPECT_LE(ink.xRight, at.x + box[TXTBOX_CONCAT].x + 1);
    // A lower bound as well, so that text cut short or drawn too small does not pass.
    EXPECT_GT(ink.xRight - ink.xLeft, box[TXTBOX_CONCAT].x * 3 / 4);
    EXPECT_LE(ink.yTop, at.y + fm.lMaxAscender);
    EXPECT_GE(ink.yBottom, at.y - fm.lMaxDescender);
    EXPECT_GT(ink.yTop, at.y + fm.lXHeight - 1) << "capitals rise above the x height";
    EXPECT_LT(ink.yBottom, at.y) << "the q descends below the baseline";
    POINTL pos;
    GpiQueryCurrentPosition(m.hps, &pos);
    // Drawing moves the position by the advance, which lets a following string join on.
    EXPECT_EQ(pos.x, at.x + box[TXTBOX_CONCAT].x);
    EXPECT_EQ(pos.y, at.y);
}

TEST(GpiFont, ClippedAndOpaqueStrings)
{
    MemPS m(100, 30);
    GpiSetColor(m.hps, CLR_BLACK);
    GpiSetBackColor(m.hps, CLR_YELLOW);
    RECTL clip{10, 5, 30, 25};
    POINTL at{10, 10};
    // Twelve Ws from x 10 run far past 30, so the right edge tests the clip. The opaque fill
    // counts as ink against the white, which makes the ink box equal the rectangle exactly.
    ASSERT_EQ(GpiCharStringPosAt(m.hps, &at, &clip, CHS_CLIP | CHS_OPAQUE, 12, (PCH) "WWWWWWWWWWWW", nullptr), GPI_OK);
    RECTL ink = m.inkBox();
    EXPECT_EQ(ink.xLeft, 10);
    EXPECT_EQ(ink.xRight, 30);
    EXPECT_EQ(ink.yBottom, 5);
    EXPECT_EQ(ink.yTop, 25);
    EXPECT_EQ(m.pel(10, 24), 0xFFFF00u) << "the rectangle is filled with the back colour";
    LONG inked = 0;
    for (LONG y = 5; y < 25; y++)
        for (LONG x = 10; x < 30; x++)
            inked += m.pel(x, y) != 0xFFFF00u;
    EXPECT_GT(inked, 20) << "glyphs drawn over the fill";

    // With an overpainting background mix a plain string fills its text box.
    MemPS t(60, 30);
    GpiSetBackColor(t.hps, CLR_CYAN);
    GpiSetBackMix(t.hps, BM_OVERPAINT);
    POINTL p{5, 10};
    GpiCharStringAt(t.hps, &p, 2, (PCH) "ab");
    FONTMETRICS fm;
    GpiQueryFontMetrics(t.hps, sizeof fm, &fm);
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(t.hps, 2, (PCH) "ab", TXTBOX_COUNT, box);
    LONG w = box[TXTBOX_CONCAT].x;
    // The filled box spans x 5 to 5 + w - 1 and y from 10 less the descender to 10 plus the
    // ascender less 1. Two opposite corners are checked, then the first pel beyond the right and
    // the top.
    EXPECT_EQ(t.pel(5, 10 + fm.lMaxAscender - 1), 0x00FFFFu);
    EXPECT_EQ(t.pel(5 + w - 1, 10 - fm.lMaxDescender), 0x00FFFFu);
    EXPECT_EQ(t.pel(5 + w, 10), 0xFFFFFFu);
    EXPECT_EQ(t.pel(5, 10 + fm.lMaxAscender), 0xFFFFFFu);
}

TEST(GpiFont, LogicalFontsFollowTheCharBoxOrTheBaselineExtent)
{
    MemPS m(10, 10);
    FONTMETRICS def = metrics(m.hps);
    // As the overview builds it: an outline font of no baseline extent and a
    // character box of h by h.
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    std::strcpy(fat.szFacename, def.szFacename);
    fat.idRegistry = def.idRegistry;
    fat.usCodePage = def.usCodePage;
    fat.lMaxBaselineExt = 0;
    fat.fsFontUse = FATTR_FONTUSE_OUTLINE | FATTR_FONTUSE_TRANSFORMABLE;
    ASSERT_NE(GpiCreateLogFont(m.hps, nullptr, 1, &fat), GPI_ERROR);
    // A taken id is refused, not redefined, so it has to be deleted before it is used again.
    EXPECT_EQ(GpiCreateLogFont(m.hps, nullptr, 1, &fat), GPI_ERROR) << "id 1 is taken";
    ASSERT_TRUE(GpiSetCharSet(m.hps, 1));
    EXPECT_EQ(GpiQueryCharSet(m.hps), 1);
    LONG h = 30;
    SIZEF box{MAKEFIXED(h, 0), MAKEFIXED(h, 0)};
    ASSERT_TRUE(GpiSetCharBox(m.hps, &box));
    FONTMETRICS big = metrics(m.hps);
    EXPECT_EQ(big.lEmHeight, h);
    EXPECT_STREQ(big.szFacename, "Helv");
    LONG wide = concatX(m.hps, "Display");
    box.cx = MAKEFIXED(h / 2, 0);
    GpiSetCharBox(m.hps, &box);
    // The width went from 30 to 15 while the height stayed, so about half is expected; two thirds
    // leaves room for rounding of the advances.
    EXPECT_LT(concatX(m.hps, "Display"), wide * 2 / 3) << "the box width scales horizontally";

    // Back to the default font; the id can be deleted and made again.
    ASSERT_TRUE(GpiSetCharSet(m.hps, LCID_DEFAULT));
    EXPECT_EQ(metrics(m.hps).lEmHeight, def.lEmHeight);
    // The default set was selected first, so the id is not in use when it is deleted.
    EXPECT_TRUE(GpiDeleteSetId(m.hps, 1));
    EXPECT_FALSE(GpiSetCharSet(m.hps, 1));

    // Sized like a bitmap font: the asked baseline extent.
    fat.lMaxBaselineExt = 20;
    // The 15 by 30 character box is still set, yet the extent has to follow the 20 asked for: it
    // may fall one pel short but not exceed it.
    fat.fsFontUse = FATTR_FONTUSE_NOMIX;
    ASSERT_NE(GpiCreateLogFont(m.hps, nullptr, 1, &fat), GPI_ERROR);
    GpiSetCharSet(m.hps, 1);
    LONG ext = metrics(m.hps).lMaxBaselineExt;
    EXPECT_GE(ext, 19);
    EXPECT_LE(ext, 20);
}

TEST(GpiFont, DrawTextAlignsAndBreaksWords)
{
    MemPS m(120, 40);
    FONTMETRICS fm = metrics(m.hps);
    RECTL r{0, 0, 120, 40};
    RECTL q = r;
    const char *s = "Hello";
    LONG w = concatX(m.hps, s);
    // Measures without drawing and writes the aligned box back into q, which is why q is set from
    // r again before the next query. The length -1 means a null-terminated string.
    WinDrawText(m.hps, -1, s, &q, 0, 0, DT_QUERYEXTENT | DT_CENTER | DT_VCENTER);
    EXPECT_EQ(q.xRight - q.xLeft, w);
    EXPECT_EQ(q.xLeft, (120 - w) / 2);
    EXPECT_EQ(q.yTop - q.yBottom, fm.lMaxBaselineExt);
    q = r;
    WinDrawText(m.hps, -1, s, &q, 0, 0, DT_QUERYEXTENT | DT_RIGHT | DT_TOP);
    EXPECT_EQ(q.xRight, 120);
    EXPECT_EQ(q.yTop, 40);

    EXPECT_EQ(WinDrawText(m.hps, -1, "one two", &r, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_TOP), 7);
    EXPECT_GT(m.count(0), 0);
    // Word breaking returns what was used, up to the next word.
    RECTL narrow{0, 0, concatX(m.hps, "one tw"), 40};
    // The rectangle is a letter too narrow for "one two", so the line takes "one" and the blank
    // after it: 4 characters.
    EXPECT_EQ(WinDrawText(m.hps, -1, "one two three", &narrow, CLR_BLACK, CLR_WHITE, DT_WORDBREAK), 4);
    // The line end counts as used: 4 letters plus carriage return and line feed make 6.
    EXPECT_EQ(WinDrawText(m.hps, -1, "line\r\nnext", &r, CLR_BLACK, CLR_WHITE, 0), 6);
    // The erase fills the rectangle with the back colour.
    WinDrawText(m.hps, 0, "", &r, CLR_BLACK, CLR_RED, DT_ERASERECT);
    // The text is empty, so no glyph covers the fill and all 4800 pels are red.
    EXPECT_EQ(m.count(0xFF0000), 120 * 40);
    // A mnemonic tilde is not drawn but measured away.
    RECTL e1 = r, e2 = r;
    WinDrawText(m.hps, -1, "~File", &e1, 0, 0, DT_QUERYEXTENT | DT_MNEMONIC);
    WinDrawText(m.hps, -1, "File", &e2, 0, 0, DT_QUERYEXTENT);
    EXPECT_EQ(e1.xRight - e1.xLeft, e2.xRight - e2.xLeft);
}

TEST(GpiFont, CodePageAndUtf8TextMeasureAlike)
{
    MemPS m(10, 10);
    // "ä" as code page 850 (0x84) and as UTF-8.
    EXPECT_EQ(concatX(m.hps, "\x84"), concatX(m.hps, "\xC3\xA4"));
    // Two failed measurements would also be equal, so the width must be above zero too.
    EXPECT_GT(concatX(m.hps, "\x84"), 0);
    EXPECT_EQ(concatX(m.hps, ""), 0);
}
