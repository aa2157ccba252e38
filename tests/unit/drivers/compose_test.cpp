// The composed screen: stacking of our surfaces and foreign windows,
// visibility, resizing, the root background and PNG output.
#include "sink.hpp"
#include "pmwin.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr ULONG kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

RECTL rect(LONG x, LONG y, LONG cx, LONG cy) { return RECTL{x, y, x + cx, y + cy}; }

// A two-colour image: left half black, right half white.
cairo_surface_t *halves(int w, int h)
{
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t *cr = cairo_create(img);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, w / 2, 0, w - w / 2, h);
    cairo_fill(cr);
    cairo_destroy(cr);
    return img;
}

ULONG pngPixel(cairo_surface_t *png, int x, int yTopDown)
{
    const unsigned char *d = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    return *reinterpret_cast<const uint32_t *>(d + yTopDown * stride + x * 4) & 0xFFFFFF;
}

} // namespace

TEST_F(MemoryDriverTest, SurfacesComposeInStackOrderAndOnlyWhenVisible)
{
    const HWND a = 0x1001, b = 0x1002;
    ASSERT_TRUE(md->createSurface(a, rect(100, 100, 200, 200), os2::SURF_VISIBLE));
    ASSERT_TRUE(md->createSurface(b, rect(200, 200, 200, 200), 0));
    paintSurface(md->surface(a), kRed);
    paintSurface(md->surface(b), kGreen);

    const ULONG desk = md->desktopColor();
    EXPECT_EQ(md->screenPixel(10, 10), desk);
    EXPECT_EQ(md->screenPixel(250, 250), kRed) << "b is hidden";
    md->showSurface(b, true);
    EXPECT_EQ(md->screenPixel(250, 250), kGreen) << "b was created last, so on top";
    EXPECT_EQ(md->screenPixel(150, 150), kRed);
    EXPECT_EQ(md->screenPixel(350, 350), kGreen);

    md->restackSurface(b, os2::StackRef{a, 0});     // b behind a
    EXPECT_EQ(md->screenPixel(250, 250), kRed);
    md->restackSurface(b, os2::StackRef{});         // b on top again
    EXPECT_EQ(md->screenPixel(250, 250), kGreen);

    md->showSurface(b, false);
    EXPECT_EQ(md->screenPixel(350, 350), desk);
    md->destroySurface(a);
    EXPECT_EQ(md->screenPixel(150, 150), desk);
    EXPECT_EQ(md->surface(a), nullptr);

    // The upper left of the surface is its device origin: PM y goes up.
    const HWND c = 0x1003;
    ASSERT_TRUE(md->createSurface(c, rect(0, 0, 10, 10), os2::SURF_VISIBLE));
    cairo_surface_t *s = md->surface(c);
    paintSurface(s, kBlue);
    cairo_t *cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 10, 1);               // device row 0 = top row
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    EXPECT_EQ(md->screenPixel(5, 9), kRed);
    EXPECT_EQ(md->screenPixel(5, 0), kBlue);
}

TEST_F(MemoryDriverTest, ForeignWindowsShareTheStackAndDrawAsPlainFrames)
{
    const HWND ours = 0x2001;
    ASSERT_TRUE(md->createSurface(ours, rect(0, 0, 300, 300), os2::SURF_VISIBLE));
    paintSurface(md->surface(ours), kRed);

    os2test::ForeignSpec spec;
    spec.title = "Editor";
    spec.rc = rect(100, 100, 300, 200);             // frame 100..400 x 100..300
    ULONG id = md->createForeign(spec);
    ASSERT_NE(id, 0u);

    // Client (white) and title bar (inactive grey) of the foreign frame,
    // which was created above our surface.
    EXPECT_EQ(md->screenPixel(200, 150), 0xFFFFFFu);
    EXPECT_EQ(md->screenPixel(380, 290), 0x808080u);
    md->activateForeign(id);
    EXPECT_EQ(md->screenPixel(380, 290), 0x000080u) << "the active title bar";

    md->restackSurface(ours, os2::StackRef{});
    EXPECT_EQ(md->screenPixel(200, 150), kRed);
    EXPECT_EQ(md->screenPixel(350, 150), 0xFFFFFFu);
    md->restackSurface(ours, os2::StackRef{0, id});  // behind the foreign window
    EXPECT_EQ(md->screenPixel(200, 150), 0xFFFFFFu);
    md->restackSurface(ours, os2::StackRef{});

    md->applyForeign({os2::ForeignOp{id, SWP_MINIMIZE}});
    EXPECT_EQ(md->screenPixel(350, 150), md->desktopColor()) << "a minimized window is not drawn";
    md->applyForeign({os2::ForeignOp{id, SWP_RESTORE}});
    EXPECT_EQ(md->screenPixel(350, 150), 0xFFFFFFu);
    ASSERT_TRUE(md->setForeignVisible(id, false));
    EXPECT_EQ(md->screenPixel(350, 150), md->desktopColor());
}

TEST_F(MemoryDriverTest, ResizeKeepsTheContentThatStillFits)
{
    const HWND h = 0x3001;
    ASSERT_TRUE(md->createSurface(h, rect(100, 100, 100, 100), os2::SURF_VISIBLE));
    paintSurface(md->surface(h), kRed);

    // A move keeps everything.
    md->setSurfaceRect(h, rect(300, 300, 100, 100));
    EXPECT_EQ(md->screenPixel(350, 350), kRed);
    EXPECT_EQ(md->screenPixel(150, 150), md->desktopColor());

    // Growing keeps the old content at the upper left; the rest is new.
    md->setSurfaceRect(h, rect(300, 250, 200, 150));
    cairo_surface_t *s = md->surface(h);
    ASSERT_EQ(cairo_image_surface_get_width(s), 200);
    ASSERT_EQ(cairo_image_surface_get_height(s), 150);
    EXPECT_EQ(md->screenPixel(310, 390), kRed);
    EXPECT_EQ(md->screenPixel(395, 305), kRed);
    EXPECT_NE(md->screenPixel(450, 260), kRed);

    RECTL rc;
    ASSERT_TRUE(md->surfaceRect(h, &rc));
    EXPECT_EQ(rc.xRight, 500);
    EXPECT_EQ(rc.yBottom, 250);
}

TEST_F(MemoryDriverTest, RootBackgroundModes)
{
    // Screen points given as fractions of the screen; the image is black on
    // its left half, white on its right half.
    struct Case {
        os2::BackgroundMode mode;
        ULONG tiles;
        double fx, fy;
        ULONG expect;       // ~0u: the desktop colour
    };
    const Case cases[] = {
        {os2::BG_NORMAL, 0, 0.5 - 0.02, 0.5, 0x000000},    // centred 64x64
        {os2::BG_NORMAL, 0, 0.5 + 0.02, 0.5, 0xFFFFFF},
        {os2::BG_NORMAL, 0, 0.05, 0.5, ~0u},
        {os2::BG_SCALED, 0, 0.05, 0.9, 0x000000},          // stretched over the screen
        {os2::BG_SCALED, 0, 0.95, 0.1, 0xFFFFFF},
        {os2::BG_TILED, 2, 0.45, 0.3, 0xFFFFFF},           // two across: right half of tile 1
        {os2::BG_TILED, 2, 0.55, 0.3, 0x000000},           // left half of tile 2
        {os2::BG_NONE, 0, 0.5 - 0.02, 0.5, ~0u},
    };
    cairo_surface_t *img = halves(64, 64);
    for (const Case &c : cases) {
        md->setRootBackground(img, c.mode, c.tiles, false);
        LONG x = LONG(c.fx * screen.cx), y = LONG(c.fy * screen.cy);
        ULONG want = c.expect == ~0u ? md->desktopColor() : c.expect;
        EXPECT_EQ(md->screenPixel(x, y), want) << "mode " << c.mode << " tiles " << c.tiles << " at " << x << "," << y;
    }
    md->setRootBackground(img, os2::BG_TILED, 3, true);
    cairo_surface_destroy(img);                      // the driver keeps its own copy
    os2test::RootBackground rb = md->rootBackground();
    EXPECT_EQ(rb.mode, os2::BG_TILED);
    EXPECT_EQ(rb.tiles, 3u);
    EXPECT_TRUE(rb.keepAfterExit);
    EXPECT_EQ(rb.imageSize.cx, 64);
    EXPECT_EQ(md->screenPixel(screen.cx / 6 - 5, 10), 0x000000u);
}

TEST_F(MemoryDriverTest, PngOfScreenAndRectDecodesBack)
{
    const HWND h = 0x4001;
    ASSERT_TRUE(md->createSurface(h, rect(10, 20, 40, 30), os2::SURF_VISIBLE));
    paintSurface(md->surface(h), kGreen);
    md->setDesktopColor(0x102030);

    std::string dir = ZEQ_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    std::string full = dir + "/drivers_screen.png", part = dir + "/drivers_rect.png";
    ASSERT_TRUE(md->saveScreenPng(full.c_str()));
    ASSERT_TRUE(md->saveRectPng(rect(0, 0, 60, 60), part.c_str()));

    cairo_surface_t *png = cairo_image_surface_create_from_png(full.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), screen.cx);
    EXPECT_EQ(cairo_image_surface_get_height(png), screen.cy);
    EXPECT_EQ(pngPixel(png, 20, screen.cy - 30), kGreen);
    EXPECT_EQ(pngPixel(png, 5, 5), 0x102030u);
    cairo_surface_destroy(png);

    png = cairo_image_surface_create_from_png(part.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 60);
    EXPECT_EQ(cairo_image_surface_get_height(png), 60);
    // PM point (10, 20) is the surface's lower left: row 60-1-20 from the top.
    EXPECT_EQ(pngPixel(png, 10, 39), kGreen);
    EXPECT_EQ(pngPixel(png, 9, 39), 0x102030u);
    EXPECT_EQ(pngPixel(png, 10, 40), 0x102030u);
    cairo_surface_destroy(png);

    EXPECT_FALSE(md->saveRectPng(rect(-100, -100, 50, 50), part.c_str())) << "nothing of it on the screen";
    EXPECT_FALSE(md->saveScreenPng("/nonexistent-dir/x.png"));
    EXPECT_FALSE(md->saveScreenPng(""));
}
