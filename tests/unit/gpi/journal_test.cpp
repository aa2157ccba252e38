// The call journal, and window PSs on a part of a top-level surface.
#include "gpi_fixture.hpp"
#include "os2test_gpi.h"
#include "os2test_driver.h"

#include <cairo.h>
#include <cstring>

namespace {

// Records GPI calls while in scope and checks what the journal keeps of them: handle, window,
// colour, points, text and font. Recording starts from an empty journal, and its destructor stops
// and clears it even when an ASSERT leaves the test early, so no calls leak into the next test.
// Where it is declared matters, as calls made before it are not recorded. The window PS tests use
// the journal as well as pels of a cairo surface or the screen, which shows both what was asked
// for and what arrived there.
struct Recording {
    Recording()
    {
        os2test::gpiJournalClear();
        os2test::gpiJournalStart();
    }
    ~Recording()
    {
        os2test::gpiJournalStop();
        os2test::gpiJournalClear();
    }
};

// Reads one pel straight from the image memory, so pending drawing is flushed first. Rows count
// from the top and are stride bytes apart, which is why the row is added before the cast to 32-bit
// pels. The mask drops the top byte, which RGB24 leaves unused.
ULONG surfacePel(cairo_surface_t *s, int x, int yDown)
{
    cairo_surface_flush(s);
    return ((uint32_t *)(cairo_image_surface_get_data(s) + (size_t)yDown * cairo_image_surface_get_stride(s)))[x] & 0xFFFFFF;
}

} // namespace

TEST(GpiJournal, RecordsColoursPointsTextAndFont)
{
    MemPS m(64, 32);
    // Declared after the MemPS, so the white fill of its constructor stays out and the colour
    // table call is entry 0. Being destroyed first, it also misses the teardown.
    Recording rec;
    GpiCreateLogColorTable(m.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(m.hps, 0x00FF00);
    POINTL p0{1, 2}, p2{30, 20};
    GpiMove(m.hps, &p0);
    GpiBox(m.hps, DRO_OUTLINEFILL, &p2, 0, 0);
    GpiSetColor(m.hps, WinQuerySysColor(HWND_DESKTOP, SYSCLR_SHADOW, 0));
    POINTL pl[] = {{1, 20}, {30, 20}};
    GpiPolyLine(m.hps, 2, pl);
    GpiCharString(m.hps, 7, (PCH) "Display");

    auto boxes = os2test::gpiJournalCalls("GpiBox");
    ASSERT_EQ(boxes.size(), 1u) << os2test::gpiJournalDump();
    const os2test::GpiCall &b = boxes[0];
    EXPECT_EQ(b.hps, m.hps);
    // A memory PS belongs to no window.
    EXPECT_EQ(b.hwnd, NULLHANDLE);
    EXPECT_TRUE(b.rgbMode);
    EXPECT_EQ(b.rgb, 0x00FF00u);
    // The current position comes first, then the corner passed to GpiBox.
    ASSERT_EQ(b.points.size(), 2u);
    EXPECT_EQ(b.points[0].x, 1);
    EXPECT_EQ(b.points[1].y, 20);
    EXPECT_EQ(b.args.at(0), DRO_OUTLINEFILL);

    auto lines = os2test::gpiJournalCalls("GpiPolyLine");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rgb, 0x808080u);
    // Two points were passed and the entry holds three. The box left the position at (1, 2), so
    // the line starts there and not at the corner (30, 20).
    ASSERT_EQ(lines[0].points.size(), 3u) << "the current position starts the line";
    EXPECT_EQ(lines[0].points[0].x, 1);
    EXPECT_EQ(lines[0].points[0].y, 2);

    auto text = os2test::gpiJournalCalls("GpiCharString");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].text, "Display");
    EXPECT_EQ(text[0].fontFace, "Helv");
    EXPECT_EQ(text[0].fontPoints, 8);
    EXPECT_EQ(text[0].points.at(0).x, 30) << "drawn where the polyline ended";
    EXPECT_EQ(text[0].points.at(0).y, 20);

    // In call order, and nothing once stopped.
    auto all = os2test::gpiJournal();
    ASSERT_GE(all.size(), 6u);
    EXPECT_EQ(all[0].call, "GpiCreateLogColorTable");
    EXPECT_EQ(all[1].call, "GpiSetColor");
    EXPECT_EQ(all[1].args.at(0), 0x00FF00);
    // The destructor stops the journal again, so stopping twice in a row has to work.
    os2test::gpiJournalStop();
    size_t n = os2test::gpiJournal().size();
    GpiBox(m.hps, DRO_FILL, &p2, 0, 0);
    EXPECT_EQ(os2test::gpiJournal().size(), n);
}

TEST(GpiJournal, LogicalFontShowsInLaterCalls)
{
    MemPS m(10, 10);
    Recording rec;
    // Zeroed, so the baseline extent is 0 and the font takes its size from the character box.
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    std::strcpy(fat.szFacename, "Helv");
    fat.fsFontUse = FATTR_FONTUSE_OUTLINE | FATTR_FONTUSE_TRANSFORMABLE;
    GpiCreateLogFont(m.hps, nullptr, 1, &fat);
    GpiSetCharSet(m.hps, 1);
    SIZEF box{MAKEFIXED(14, 0), MAKEFIXED(14, 0)};
    GpiSetCharBox(m.hps, &box);
    POINTL tb[TXTBOX_COUNT];
    GpiQueryTextBox(m.hps, 1, (PCH) "D", TXTBOX_COUNT, tb);
    auto q = os2test::gpiJournalCalls("GpiQueryTextBox");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].lcid, 1);
    // The em comes out in whole pels, while the GpiSetCharBox entry below keeps the 16.16 fixed
    // value as passed, 14 * 65536.
    EXPECT_EQ(q[0].fontEm, 14);
    EXPECT_EQ(q[0].fontPoints, 0) << "sized by the character box";
    EXPECT_EQ(q[0].text, "D");
    ASSERT_EQ(q[0].points.size(), (size_t)TXTBOX_COUNT);
    EXPECT_EQ(q[0].points[TXTBOX_CONCAT].x, tb[TXTBOX_CONCAT].x);
    auto cb = os2test::gpiJournalCalls("GpiSetCharBox");
    ASSERT_EQ(cb.size(), 1u);
    EXPECT_EQ(cb[0].args.at(1), MAKEFIXED(14, 0));
}

TEST(GpiWindowPS, DrawsIntoItsPartOfTheSurfaceAndReportsThePaintedPart)
{
    // A 50 x 40 top-level surface; the window sits at (10, 5), 20 x 20.
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 50, 40);
    // Paints the surface white first, so that pels outside the clip can be told from the red fill.
    cairo_t *cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Only its left half is visible.
    HPS hps = os2test::gpiCreateWindowPS(NULLHANDLE, s, 40, RECTL{10, 5, 30, 25}, RECTL{0, 0, 10, 20});
    ASSERT_NE(hps, NULLHANDLE);
    RECTL all{0, 0, 20, 20};
    EXPECT_TRUE(WinFillRect(hps, &all, CLR_RED));
    POINTL p{0, 0};
    // This PS was never switched to RGB mode, so the query answers with a colour index.
    EXPECT_EQ(GpiQueryPel(hps, &p), CLR_RED);
    // Window (0, 0) is surface pel (10, 40 - 5 - 1) in cairo's top-down rows.
    EXPECT_EQ(surfacePel(s, 10, 34), 0xFF0000u);
    // The top right visible pel: surface row 15 is 24 from the bottom, less the window's 5 is
    // window y 19, and x 19 less 10 is 9.
    EXPECT_EQ(surfacePel(s, 19, 15), 0xFF0000u);
    EXPECT_EQ(surfacePel(s, 20, 20), 0xFFFFFFu) << "clipped away";
    EXPECT_EQ(surfacePel(s, 9, 34), 0xFFFFFFu) << "outside the window";
    EXPECT_EQ(surfacePel(s, 10, 35), 0xFFFFFFu) << "below the window";
    // The result is in window coordinates and limited to the visible part: 10 wide, although the
    // fill asked for 20.
    RECTL painted = os2test::gpiDestroyWindowPS(hps);
    EXPECT_EQ(painted.xLeft, 0);
    EXPECT_EQ(painted.xRight, 10);
    EXPECT_EQ(painted.yTop, 20);
    EXPECT_EQ(GpiQueryColor(hps), CLR_ERROR) << "the handle is gone";
    // Released only after the PS that draws into it is gone.
    cairo_surface_destroy(s);
}

TEST(GpiWindowPS, WithoutSurfaceOnlyJournals)
{
    Recording rec;
    HPS hps = os2test::gpiCreateWindowPS(0x1234, nullptr, 0, RECTL{0, 0, 40, 30}, RECTL{0, 0, 40, 30});
    ASSERT_NE(hps, NULLHANDLE);
    EXPECT_EQ(os2test::gpiWindowOfPS(hps), (HWND)0x1234);
    RECTL r{0, 0, 40, 30};
    EXPECT_TRUE(WinFillRect(hps, &r, SYSCLR_DIALOGBACKGROUND));
    // The window handle is a filter; 0x9999 below finds nothing.
    auto fills = os2test::gpiJournalCalls("WinFillRect", 0x1234);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect.xRight, 40);
    // The first argument is the colour as passed, the second what it resolved to in RGB.
    EXPECT_EQ(fills[0].args.at(0), SYSCLR_DIALOGBACKGROUND);
    EXPECT_EQ(fills[0].args.at(1), 0xCCCCCC);
    EXPECT_TRUE(os2test::gpiJournalCalls("WinFillRect", 0x9999).empty());
    RECTL painted = os2test::gpiDestroyWindowPS(hps);
    EXPECT_EQ(painted.xRight - painted.xLeft, 0) << "nothing reached a surface";
}

TEST(GpiWindowPS, WindowDeviceContextPSBelongsToTheWindow)
{
    Recording rec;
    HWND hwnd = 0x4321;
    HDC hdc = WinOpenWindowDC(hwnd);
    ASSERT_NE(hdc, NULLHANDLE);
    EXPECT_EQ(WinOpenWindowDC(hwnd), hdc) << "one DC per window";
    SIZEL page{1024, 768};
    HPS hps = GpiCreatePS(0, hdc, &page, PU_PELS | GPIA_ASSOC);
    ASSERT_NE(hps, NULLHANDLE);
    EXPECT_EQ(GpiCreatePS(0, hdc, &page, PU_PELS | GPIA_ASSOC), NULLHANDLE) << "the DC has its PS";
    SIZEL q;
    GpiQueryPS(hps, &q);
    EXPECT_EQ(q.cx, 1024);
    EXPECT_EQ(GpiQueryDevice(hps), hdc);
    ASSERT_TRUE(GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr));
    POINTL p{5, 5};
    GpiMove(hps, &p);
    // Position and corner are the same point; the entry matters here, not the pels.
    GpiBox(hps, DRO_OUTLINEFILL, &p, 0, 0);
    auto boxes = os2test::gpiJournalCalls("GpiBox", hwnd);
    ASSERT_EQ(boxes.size(), 1u) << os2test::gpiJournalDump();
    EXPECT_EQ(boxes[0].hps, hps);
    EXPECT_TRUE(boxes[0].rgbMode);
    // The PS goes before its device context. A second close of the same context has to report an
    // error.
    EXPECT_TRUE(GpiDestroyPS(hps));
    EXPECT_EQ(DevCloseDC(hdc), (HMF)DEV_OK);
    EXPECT_EQ(DevCloseDC(hdc), (HMF)DEV_ERROR);
}

TEST(GpiWindowPS, WindowFontComesFromItsPresentationParameter)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    // Windows need a message queue on their thread, so this comes before the first
    // WinCreateWindow.
    ASSERT_NE(hmq, NULLHANDLE);
    HWND parent = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", 0, 0, 0, 100, 50, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(parent, NULLHANDLE);
    HWND child = WinCreateWindow(parent, WC_STATIC, "", 0, 0, 0, 50, 20, NULLHANDLE, HWND_TOP, 2, nullptr, nullptr);
    ASSERT_NE(child, NULLHANDLE);
    const char font[] = "12.Tms Rmn";
    // The size includes the terminating null. Only the parent gets the parameter, so the child's
    // font has to come by inheritance.
    ASSERT_TRUE(WinSetPresParam(parent, PP_FONTNAMESIZE, sizeof font, (PVOID)font));
    HPS hps = WinGetPS(child);
    ASSERT_NE(hps, NULLHANDLE);
    FONTMETRICS fm;
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    EXPECT_STREQ(fm.szFacename, "Tms Rmn") << "inherited from the parent";
    // Nominal sizes are in tenths of a point: 12 points are 120.
    EXPECT_EQ(fm.sNominalPointSize, 120);
    EXPECT_EQ(os2test::gpiWindowOfPS(hps), child);
    WinReleasePS(hps);
    // Takes the child with it, so the child's PS has to be released before this.
    WinDestroyWindow(parent);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}

TEST(GpiErrors, FailuresSetTheThreadsLastError)
{
    HAB hab = WinInitialize(0);
    MemPS m(4, 4);
    // Throws away an error left by earlier calls, so the next read belongs to the refused colour.
    WinGetLastError(hab);
    EXPECT_FALSE(GpiSetColor(m.hps, 99));
    ERRORID e = WinGetLastError(hab);
    EXPECT_NE(ERRORIDERROR(e), 0u);
    EXPECT_EQ(ERRORIDSEV(e), SEVERITY_ERROR);
    // Reading the error also clears it, so the second read finds none.
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), 0u) << "read once";
    EXPECT_FALSE(GpiSetCharSet(m.hps, 77));
    EXPECT_NE(ERRORIDERROR(WinGetLastError(hab)), ERRORIDERROR(e)) << "a different failure, a different code";
    EXPECT_EQ(GpiSetBitmap(0x12345678, NULLHANDLE), HBM_ERROR);
    EXPECT_NE(ERRORIDERROR(WinGetLastError(hab)), 0u);
    WinTerminate(hab);
}

TEST(GpiWindowPS, WindowDeviceContextDrawsOnTheScreenOutsidePainting)
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    HWND hwnd = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE, 100, 100, 50, 40, NULLHANDLE, HWND_TOP, 7,
                                nullptr, nullptr);
    ASSERT_NE(hwnd, NULLHANDLE);
    HDC hdc = WinOpenWindowDC(hwnd);
    SIZEL page{0, 0};
    HPS hps = GpiCreatePS(hab, hdc, &page, PU_PELS | GPIA_ASSOC);
    ASSERT_NE(hps, NULLHANDLE);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    // Starts after the colour table call, which leaves the fill as the single entry expected
    // below.
    Recording rec;
    RECTL r{0, 0, 10, 10};
    ASSERT_TRUE(WinFillRect(hps, &r, 0xFF0000));
    // The window's lower left corner is at screen (100, 100), so the fill covers 100 to 109 each
    // way and 111 lies beyond it.
    EXPECT_EQ(os2test::screenPixel(105, 105), 0xFF0000u);
    EXPECT_EQ(os2test::screenPixel(100, 100), 0xFF0000u);
    EXPECT_NE(os2test::screenPixel(111, 105), 0xFF0000u);
    auto calls = os2test::gpiJournal();
    ASSERT_EQ(calls.size(), 1u) << os2test::gpiJournalDump();
    EXPECT_EQ(calls[0].call, "WinFillRect");
    EXPECT_EQ(calls[0].hwnd, hwnd);
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
    WinDestroyWindow(hwnd);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
