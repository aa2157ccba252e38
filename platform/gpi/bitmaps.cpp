// bitmaps.cpp - bitmap handles over cairo images: creation, loading from
// resources, selection into memory PSs, bit transfers, WinDrawBitmap,
// WinDrawPointer and the system bitmaps.
#include "gpi_internal.hpp"
#include "gpi_bitmap.hpp"
#include "resources.hpp"
#include "pmframe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace os2;
using namespace os2::gpi;

namespace {

// Pels are held as 32-bit ARGB whatever bpp says; bpp is merely recorded in bitCount, which later
// selects mono handling and the depth reported to callers. The result is null when cairo can't
// make the surface.
std::unique_ptr<Bitmap> newBitmap(long cx, long cy, int bpp)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)cx, (int)cy);
    // Cairo reports failure through a non-null error surface, so the status is tested instead of
    // the pointer, and that surface is still released.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // New bitmaps are opaque black.
    cairo_t *cr = cairo_create(s);
    // A fresh ARGB32 surface is fully transparent; this paint gives each pel its alpha of 0xFF.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto bm = std::make_unique<Bitmap>();
    // The surface reference passes to the Bitmap here, so this function doesn't release it on
    // success.
    bm->img = s;
    bm->cx = cx;
    bm->cy = cy;
    bm->bitCount = (USHORT)bpp;
    return bm;
}

// Writes bottom-up pels into a bitmap from scan line start. A 1-bit
// bitmap holds its bits as black (0) and white (1) pels.
void storePels(Bitmap &bm, long start, long rows, const std::vector<uint32_t> &argb, const std::vector<uint8_t> &index)
{
    // Cairo needs a flush before its pels are touched directly and a mark_dirty afterwards, or its
    // own pending or cached drawing may disagree with the data.
    cairo_surface_flush(bm.img);
    unsigned char *d = cairo_image_surface_get_data(bm.img);
    int st = cairo_image_surface_get_stride(bm.img);
    // Without palette indices a 1-bit bitmap falls back to the decoded colours.
    bool mono = bm.bitCount == 1 && !index.empty();
    // Rows beyond the top of the bitmap are dropped, so the caller may pass more rows than fit.
    for (long y = 0; y < rows && start + y < bm.cy; y++) {
        long by = start + y;
        uint32_t *row = (uint32_t *)(d + (size_t)(bm.cy - 1 - by) * st);
        for (long x = 0; x < bm.cx; x++) {
            // Both vectors are read as packed rows of bm.cx pels, so the decoded width must equal
            // the bitmap's width. Both callers compare the widths before they get here.
            size_t o = (size_t)y * bm.cx + x;
            // For mono the index itself counts, not its palette colour: 0 gives black and any
            // other index white. Alpha is forced to opaque in both cases.
            row[x] = mono ? (index[o] ? 0xFFFFFFFFu : 0xFF000000u) : (0xFF000000u | (argb[o] & 0xFFFFFF));
        }
    }
    cairo_surface_mark_dirty(bm.img);
}

// Reads one pel with y counted from the bottom; a point outside the image gives 0. It doesn't
// flush, so callers flush the surface once before a loop of reads.
uint32_t pelAt(cairo_surface_t *s, long x, long yUp)
{
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    if (x < 0 || yUp < 0 || x >= w || yUp >= h)
        return 0;
    const unsigned char *d = cairo_image_surface_get_data(s);
    return ((const uint32_t *)(d + (size_t)(h - 1 - yUp) * cairo_image_surface_get_stride(s)))[x];
}

// A pel of a 1-bit bitmap as its bit: light pels are 1.
int monoBit(uint32_t v)
{
    // The weights add up to 100, so the brightness is compared in hundredths with 128. Pure green
    // gives 255 * 59 = 15045, above 12800, so 1; pure red gives 7650, so 0. Alpha is ignored.
    unsigned r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
    return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 1 : 0;
}

// The source picture of a blit at the target's size: an ARGB image of
// tw x th pels taken from src's device rectangle (sx1, sy1)-(sx2, sy2),
// PM orientation, exclusive.
cairo_surface_t *scaledSource(cairo_surface_t *src, double srcH, double ox, double oy, LONG sx1, LONG sy1, LONG sx2,
                              LONG sy2, LONG tw, LONG th)
{
    // The caller owns the returned surface and must destroy it.
    cairo_surface_t *tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)tw, (int)th);
    cairo_t *cr = cairo_create(tmp);
    // These may be negative: reversed source corners give a negative scale, which mirrors the
    // picture on that axis.
    double sw = sx2 - sx1, sh = sy2 - sy1;
    // A source rectangle without width or height would divide by zero below; it leaves the image
    // transparent black instead.
    if (sw != 0 && sh != 0) {
        // The scale must be set before the source surface, because the pattern offset is given in
        // source pels. A source 20 pels wide with tw = 40 scales by 2.
        cairo_scale(cr, tw / sw, th / sh);
        // Device top of the source rectangle.
        cairo_set_source_surface(cr, src, -(ox + sx1), -(srcH - (oy + sy2)));
        // Nearest sampling repeats or drops whole pels and so invents no colours between them.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        // A source rectangle that reaches past the surface repeats the edge pels there instead of
        // reading transparent ones.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    // blitTo may read these pels directly, so cairo's drawing has to be finished first.
    cairo_surface_flush(tmp);
    return tmp;
}

// Blits tmp (tw x th) onto the target rectangle with rop.
void blitTo(Canvas &cv, PS &ps, cairo_surface_t *tmp, const RECTL &trc, LONG rop)
{
    // The corners must already be in order. ROP_SRCCOPY is left to cairo as a clipped paint; the
    // other operations are worked out pel by pel.
    LONG tw = trc.xRight - trc.xLeft, th = trc.yTop - trc.yBottom;
    if (rop == ROP_SRCCOPY) {
        cairo_t *cr = cv.cr();
        cairo_save(cr);
        cv.rect(trc.xLeft, trc.yBottom, trc.xRight, trc.yTop);
        cairo_clip(cr);
        // The first row of tmp is the top of the picture, so it is anchored at the left and top
        // edges of the target.
        cairo_set_source_surface(cr, tmp, cv.dx(trc.xLeft), cv.dy(trc.yTop));
        cairo_paint(cr);
        cairo_restore(cr);
        cv.touched(trc);
        return;
    }
    // The pattern operand of the raster operation is the plain foreground colour of the PS.
    ULONG pat = foreRgb(ps);
    // tmp is null when the operation takes no source; the source operand then stays 0 for the
    // whole rectangle.
    const unsigned char *d = tmp ? cairo_image_surface_get_data(tmp) : nullptr;
    int st = tmp ? cairo_image_surface_get_stride(tmp) : 0;
    cv.mixPels(trc, nullptr, [&](ULONG dst, int x, int y) {
        ULONG s = 0;
        if (d) {
            // Here y counts upwards while the rows of tmp go down: with yTop = 20, y = 19 reads
            // row 0.
            long ix = x - trc.xLeft, iy = trc.yTop - 1 - y;
            if (ix >= 0 && iy >= 0 && ix < tw && iy < th)
                s = ((const uint32_t *)(d + (size_t)iy * st))[ix] & 0xFFFFFF;
        }
        return applyRop(rop, pat, s, dst);
    });
}

// A rop is an eight-entry truth table in which the source bit picks between entries two apart. If
// both halves agree, the source has no effect. For 0xCC they are 0x33 and 0, so a source is
// needed; for 0x55 both are 0x11, so it isn't.
bool ropNeedsSource(LONG rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }

// The picture of a bitmap for drawing: a 1-bit bitmap takes colour one for
// its 1 pels and zero for its 0 pels; others are themselves.
cairo_surface_t *bitmapPicture(Bitmap &bm, ULONG one, ULONG zero)
{
    // Both paths hand back a reference the caller must drop, so callers can destroy the result
    // without knowing whether it is the bitmap's own surface or a recoloured copy.
    if (bm.bitCount != 1) {
        cairo_surface_reference(bm.img);
        return bm.img;
    }
    cairo_surface_flush(bm.img);
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)bm.cx, (int)bm.cy);
    cairo_surface_flush(s);
    unsigned char *d = cairo_image_surface_get_data(s);
    int st = cairo_image_surface_get_stride(s);
    // The copy is needed because the stored pels are plain black and white, while the colours
    // depend on the PS and the call.
    for (long y = 0; y < bm.cy; y++)
        for (long x = 0; x < bm.cx; x++)
            ((uint32_t *)(d + (size_t)(bm.cy - 1 - y) * st))[x] =
                0xFF000000u | (monoBit(pelAt(bm.img, x, y)) ? one : zero);
    cairo_surface_mark_dirty(s);
    return s;
}

LONG bitBlt(HPS hpsTarget, HPS hpsSource, HBITMAP hbmSource, LONG lCount, PPOINTL aptl, LONG lRop, ULONG fl,
            bool worldTarget, const char *call)
{
    // The window guard comes before GpiGuard here, as in WinDrawBitmap and WinDrawPointer; keep
    // the same order in all three.
    WindowDCGuard wg(hpsTarget);
    GpiGuard g;
    PS *ps = findPS(hpsTarget);
    // aptl[0] and aptl[1] are the target corners, aptl[2] the first source corner and aptl[3] an
    // optional opposite one. The rop must fit in a byte, since it is an eight-entry truth table.
    if (!ps || !aptl || lCount < 2 || lCount > 4 || lRop < 0 || lRop > 0xFF)
        return GPI_ERROR;
    bool needSrc = ropNeedsSource(lRop);
    // Two points describe the target alone, which is enough for operations such as a pattern fill
    // or an inversion.
    if (needSrc && lCount < 3)
        return GPI_ERROR;
    RECTL trc{aptl[0].x, aptl[0].y, aptl[1].x, aptl[1].y};
    // Target corners in world coordinates are inclusive: (0,0)-(9,9) covers 10 x 10 pels. The rest
    // of the function works with an exclusive right and top edge.
    if (worldTarget) {
        trc.xRight += 1;
        trc.yTop += 1;
    }
    // The size computed below and blitTo both rely on ordered target corners.
    if (trc.xLeft > trc.xRight)
        std::swap(trc.xLeft, trc.xRight);
    if (trc.yBottom > trc.yTop)
        std::swap(trc.yBottom, trc.yTop);
    std::vector<POINTL> pts(aptl, aptl + lCount);
    journal(ps, call, pts, trc, {}, {(LONG)hpsSource, (LONG)hbmSource, lRop, (LONG)fl}, GPI_OK);
    LONG tw = trc.xRight - trc.xLeft, th = trc.yTop - trc.yBottom;
    // An empty target is a success with nothing to draw, and it is dropped before an image of no
    // size would be created.
    if (tw <= 0 || th <= 0)
        return GPI_OK;
    cairo_surface_t *src = nullptr;
    double srcH = 0, ox = 0, oy = 0;
    // Holds a surface only if this call has a reference to drop. The surface of a source PS is
    // borrowed and must not be destroyed here.
    cairo_surface_t *owned = nullptr;
    if (needSrc) {
        if (hbmSource) {
            Bitmap *bm = findBitmap(hbmSource);
            if (!bm)
                return GPI_ERROR;
            // A mono source takes its colours from the target PS: 1 pels the foreground, 0 pels
            // the background.
            owned = bitmapPicture(*bm, foreRgb(*ps), backRgb(*ps));
            src = owned;
            srcH = bm->cy;
        } else {
            PS *sps = findPS(hpsSource);
            if (!sps)
                return GPI_ERROR;
            // A source PS with no surface behind it has nothing to copy, which counts as success.
            if (!sps->pt.target)
                return GPI_OK;
            src = sps->pt.target;
            srcH = sps->pt.surfaceHeight;
            // Source points are relative to the window, while the surface may hold more than that
            // window. With the window's left edge at 100, source x = 5 reads column 105.
            ox = sps->pt.rcWindow.xLeft;
            oy = sps->pt.rcWindow.yBottom;
            cairo_surface_flush(src);
        }
    }
    Canvas cv(*ps);
    if (cv.ok()) {
        cairo_surface_t *tmp = nullptr;
        if (src) {
            // With three points the source rectangle gets the size of the target, so pels are
            // copied one to one; a fourth point sets its own size and so stretches or shrinks.
            LONG sx1 = aptl[2].x, sy1 = aptl[2].y, sx2 = sx1 + tw, sy2 = sy1 + th;
            if (lCount == 4) {
                sx2 = aptl[3].x;
                sy2 = aptl[3].y;
            }
            tmp = scaledSource(src, srcH, ox, oy, sx1, sy1, sx2, sy2, tw, th);
        }
        blitTo(cv, *ps, tmp, trc, lRop);
        if (tmp)
            cairo_surface_destroy(tmp);
    }
    if (owned)
        cairo_surface_destroy(owned);
    return GPI_OK;
}

// System bitmaps are drawn here in the platform's own plain style.
HBITMAP makeSysBitmap(ULONG ibm)
{
    // The title bar buttons keep this size. The switch also turns away unknown ids before any
    // bitmap is made.
    LONG cx = 20, cy = 20;
    switch (ibm) {
    case SBMP_MENUCHECK: cx = cy = 12; break;
    case SBMP_SBUPARROW: case SBMP_SBDNARROW: case SBMP_SBLFARROW: case SBMP_SBRGARROW:
    case SBMP_SBUPARROWDEP: case SBMP_SBDNARROWDEP: case SBMP_SBLFARROWDEP: case SBMP_SBRGARROWDEP:
    case SBMP_SBUPARROWDIS: case SBMP_SBDNARROWDIS: case SBMP_SBLFARROWDIS: case SBMP_SBRGARROWDIS:
    case SBMP_COMBODOWN:
        cx = cy = 16;
        break;
    case SBMP_SYSMENU: case SBMP_SYSMENUDEP: case SBMP_MINBUTTON: case SBMP_MINBUTTONDEP: case SBMP_MAXBUTTON:
    case SBMP_MAXBUTTONDEP: case SBMP_RESTOREBUTTON: case SBMP_RESTOREBUTTONDEP: case SBMP_HIDE: case SBMP_HIDEDEP:
    case SBMP_CHILDSYSMENU: case SBMP_CHILDSYSMENUDEP:
        break;
    default:
        return NULLHANDLE;
    }
    auto bm = newBitmap(cx, cy, 24);
    if (!bm)
        return NULLHANDLE;
    cairo_t *cr = cairo_create(bm->img);
    // Without antialiasing the small glyphs keep hard edges and exact system colours.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    auto rgb = [&](ULONG c) { cairo_set_source_rgb(cr, ((c >> 16) & 0xff) / 255.0, ((c >> 8) & 0xff) / 255.0, (c & 0xff) / 255.0); };
    // The range test relies on the pressed scroll arrow ids being consecutive, from up to right;
    // the disabled ones below are tested the same way.
    bool dep = ibm == SBMP_SYSMENUDEP || ibm == SBMP_MINBUTTONDEP || ibm == SBMP_MAXBUTTONDEP ||
               ibm == SBMP_RESTOREBUTTONDEP || ibm == SBMP_HIDEDEP || ibm == SBMP_CHILDSYSMENUDEP ||
               (ibm >= SBMP_SBUPARROWDEP && ibm <= SBMP_SBRGARROWDEP);
    bool dis = ibm >= SBMP_SBUPARROWDIS && ibm <= SBMP_SBRGARROWDIS;
    if (ibm == SBMP_MENUCHECK) {
        rgb(sysColor(SYSCLR_MENU));
        cairo_paint(cr);
        rgb(sysColor(SYSCLR_MENUTEXT));
        cairo_set_line_width(cr, 2);
        // Coordinates here are cairo's, with y going down, so the tick falls to (5,9) and then
        // rises to (10,3).
        cairo_move_to(cr, 2, 6);
        cairo_line_to(cr, 5, 9);
        cairo_line_to(cr, 10, 3);
        cairo_stroke(cr);
    } else {
        // A raised (or pressed) button face.
        rgb(sysColor(SYSCLR_BUTTONMIDDLE));
        cairo_paint(cr);
        // A raised face is light at the top and left and dark at the bottom and right. Swapping
        // the two colours makes it look pressed.
        rgb(sysColor(dep ? SYSCLR_BUTTONDARK : SYSCLR_BUTTONLIGHT));
        cairo_rectangle(cr, 0, 0, cx, 1);
        cairo_rectangle(cr, 0, 0, 1, cy);
        cairo_fill(cr);
        rgb(sysColor(dep ? SYSCLR_BUTTONLIGHT : SYSCLR_BUTTONDARK));
        // Drawn after the light edges, so the bottom and right edges win the corner pels they
        // share with them.
        cairo_rectangle(cr, 0, cy - 1, cx, 1);
        cairo_rectangle(cr, cx - 1, 0, 1, cy);
        cairo_fill(cr);
        rgb(dis ? sysColor(SYSCLR_BUTTONDARK) : 0x000000);
        // Pressed buttons shift their glyph one pel right and down, through o in the coordinates
        // below.
        double m = cx / 2.0, o = dep ? 1 : 0;
        switch (ibm) {
        case SBMP_SYSMENU: case SBMP_SYSMENUDEP: case SBMP_CHILDSYSMENU: case SBMP_CHILDSYSMENUDEP:
            cairo_rectangle(cr, 4 + o, m - 1 + o, cx - 8, 3);
            cairo_fill(cr);
            break;
        case SBMP_MINBUTTON: case SBMP_MINBUTTONDEP:
            cairo_rectangle(cr, m - 2 + o, m - 2 + o, 4, 4);
            cairo_fill(cr);
            break;
        case SBMP_MAXBUTTON: case SBMP_MAXBUTTONDEP:
            // The half-pel offset centres a one-pel line on whole pels: with cx = 20 the outline
            // runs from 4.5 to 15.5, covering pels 4 to 15, the same span as the bar drawn on top.
            cairo_rectangle(cr, 4.5 + o, 4.5 + o, cx - 9, cy - 9);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_rectangle(cr, 4 + o, 4 + o, cx - 8, 2);
            cairo_fill(cr);
            break;
        case SBMP_RESTOREBUTTON: case SBMP_RESTOREBUTTONDEP:
            // Two overlapping outlines of 8 x 8, one up and to the right of the other, are stroked
            // as one path.
            cairo_rectangle(cr, 7.5 + o, 4.5 + o, cx - 12, cy - 12);
            cairo_rectangle(cr, 4.5 + o, 7.5 + o, cx - 12, cy - 12);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            break;
        case SBMP_HIDE: case SBMP_HIDEDEP:
            cairo_rectangle(cr, 5 + o, cy - 7 + o, cx - 10, 2);
            cairo_fill(cr);
            break;
        default: {
            // Scroll and combo arrows: a filled triangle.
            bool up = ibm == SBMP_SBUPARROW || ibm == SBMP_SBUPARROWDEP || ibm == SBMP_SBUPARROWDIS;
            bool left = ibm == SBMP_SBLFARROW || ibm == SBMP_SBLFARROWDEP || ibm == SBMP_SBLFARROWDIS;
            bool right = ibm == SBMP_SBRGARROW || ibm == SBMP_SBRGARROWDEP || ibm == SBMP_SBRGARROWDIS;
            // The triangle is laid out around c: for a 16-pel bitmap that isn't pressed, c = 8 and
            // the up arrow has its base from (4,10) to (12,10) and its tip at (8,6).
            double c = m + o;
            if (up) {
                cairo_move_to(cr, c - 4, c + 2); cairo_line_to(cr, c + 4, c + 2); cairo_line_to(cr, c, c - 2);
            } else if (left) {
                cairo_move_to(cr, c + 2, c - 4); cairo_line_to(cr, c + 2, c + 4); cairo_line_to(cr, c - 2, c);
            } else if (right) {
                cairo_move_to(cr, c - 2, c - 4); cairo_line_to(cr, c - 2, c + 4); cairo_line_to(cr, c + 2, c);
            } else {
                // Reached by the down arrows and by SBMP_COMBODOWN alike, as neither sets one of
                // the flags above.
                cairo_move_to(cr, c - 4, c - 2); cairo_line_to(cr, c + 4, c - 2); cairo_line_to(cr, c, c + 2);
            }
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        }
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(bm->img);
    return addBitmap(std::move(bm));
}

} // namespace

// ---- Platform-internal API -----------------------------------------------------------

namespace os2 {

HBITMAP gpiBitmapFromSurface(cairo_surface_t *image)
{
    // Other surface types have no pel memory to read, which the functions here depend on.
    if (!image || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE)
        return NULLHANDLE;
    int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    if (w <= 0 || h <= 0)
        return NULLHANDLE;
    GpiGuard g;
    auto bm = std::make_unique<Bitmap>();
    if (cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32) {
        // The pels are shared, not copied: later drawing on the caller's surface shows in the
        // bitmap as well. The caller keeps its own reference and still has to drop it.
        bm->img = cairo_surface_reference(image);
    } else {
        // Other formats are converted, because the pel loops in this code assume four bytes per
        // pel.
        bm->img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t *cr = cairo_create(bm->img);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    bm->cx = w;
    bm->cy = h;
    // A default depth, which GpiLoadBitmap replaces with that of the resource.
    bm->bitCount = 24;
    return addBitmap(std::move(bm));
}

// The returned surface is borrowed: no reference is added, so the caller must not destroy it, and
// must take a reference to keep it beyond the life of the bitmap.
cairo_surface_t *gpiBitmapSurface(HBITMAP hbm)
{
    GpiGuard g;
    Bitmap *bm = findBitmap(hbm);
    if (!bm)
        return nullptr;
    cairo_surface_flush(bm->img);
    return bm->img;
}

cairo_surface_t *gpiComposePointer(HBITMAP hbmPointer, HBITMAP hbmColor)
{
    GpiGuard g;
    Bitmap *mask = findBitmap(hbmPointer);
    Bitmap *col = hbmColor ? findBitmap(hbmColor) : nullptr;
    if (!mask)
        return nullptr;
    // A pointer mask has one bit per pel and two pictures stacked in it, so its height must be
    // even. Anything else is taken as an ordinary picture, which the caller gets as a copy it
    // owns.
    if (mask->bitCount != 1 || mask->cy % 2) {
        // Not a mask: the picture itself (with its own alpha).
        Bitmap *pic = col ? col : mask;
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)pic->cx, (int)pic->cy);
        cairo_t *cr = cairo_create(s);
        cairo_set_source_surface(cr, pic->img, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        return s;
    }
    // The pointer is half as high as the mask: a 32 x 64 mask gives a 32 x 32 pointer.
    long cx = mask->cx, cy = mask->cy / 2;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)cx, (int)cy);
    cairo_surface_flush(s);
    unsigned char *d = cairo_image_surface_get_data(s);
    int st = cairo_image_surface_get_stride(s);
    cairo_surface_flush(mask->img);
    if (col)
        cairo_surface_flush(col->img);
    for (long y = 0; y < cy; y++)
        for (long x = 0; x < cx; x++) {
            // The XOR bits are in the lower half of the mask and the AND bits in the upper half,
            // cy scan lines further up.
            int xr = monoBit(pelAt(mask->img, x, y)), an = monoBit(pelAt(mask->img, x, y + cy));
            uint32_t v;
            // AND 1 with XOR 0 leaves the screen visible. AND 1 with XOR 1 would invert the
            // screen, which a plain image can't express, so it becomes opaque black. AND 0 takes
            // the colour bitmap, or black or white by the XOR bit if there is none.
            if (an && !xr)
                v = 0;
            else if (an && xr)
                v = 0xFF000000u;
            else if (col)
                v = 0xFF000000u | (pelAt(col->img, x, y) & 0xFFFFFF);
            else
                v = xr ? 0xFFFFFFFFu : 0xFF000000u;
            ((uint32_t *)(d + (size_t)(cy - 1 - y) * st))[x] = v;
        }
    cairo_surface_mark_dirty(s);
    return s;
}

} // namespace os2

// ---- Test API -----------------------------------------------------------------------

namespace os2test {

ULONG gpiBitmapPel(HBITMAP hbm, LONG x, LONG y)
{
    GpiGuard g;
    Bitmap *bm = findBitmap(hbm);
    // The error value can't be mistaken for a pel, since real results are masked to 24 bits.
    if (!bm || x < 0 || y < 0 || x >= bm->cx || y >= bm->cy)
        return 0xFFFFFFFFu;
    cairo_surface_flush(bm->img);
    return pelAt(bm->img, x, y) & 0xFFFFFF;
}

bool gpiBitmapWritePng(HBITMAP hbm, const char *path)
{
    GpiGuard g;
    Bitmap *bm = findBitmap(hbm);
    if (!bm || !path)
        return false;
    cairo_surface_flush(bm->img);
    return cairo_surface_write_to_png(bm->img, path) == CAIRO_STATUS_SUCCESS;
}

HBITMAP gpiBitmapFromSurface(cairo_surface_t *image)
{
    // The os2:: prefix is needed in these wrappers: an unqualified call would find the wrapper
    // itself and recurse.
    return os2::gpiBitmapFromSurface(image);
}

cairo_surface_t *gpiComposePointer(HBITMAP hbmPointer, HBITMAP hbmColor)
{
    return os2::gpiComposePointer(hbmPointer, hbmColor);
}

HPS gpiCreateWindowPS(HWND hwnd, cairo_surface_t *target, LONG surfaceHeight, const RECTL &rcWindow,
                      const RECTL &rcClip)
{
    return os2::gpiCreateWindowPS(os2::PaintTarget{hwnd, target, surfaceHeight, rcWindow, rcClip});
}

RECTL gpiDestroyWindowPS(HPS hps)
{
    return os2::gpiDestroyWindowPS(hps);
}

HWND gpiWindowOfPS(HPS hps)
{
    return os2::gpiWindowOfPS(hps);
}

} // namespace os2test

// ---- Public API ---------------------------------------------------------------------

extern "C" {

HBITMAP APIENTRY GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData,
                                 PBITMAPINFO2 pbmiInfoTable)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !pbmpNew)
        return GPI_ERROR;
    long cx, cy;
    int bpp;
    // cbFix tells the two header layouts apart: 12 bytes is the old form with 16-bit sizes. The
    // long form may be cut short, but from 16 bytes on it contains the three fields read here.
    if (pbmpNew->cbFix == 12) {
        const BITMAPINFOHEADER *h1 = (const BITMAPINFOHEADER *)pbmpNew;
        cx = h1->cx;
        cy = h1->cy;
        bpp = h1->cBitCount;
    } else if (pbmpNew->cbFix >= 16 && pbmpNew->cbFix <= 64) {
        cx = (long)pbmpNew->cx;
        cy = (long)pbmpNew->cy;
        bpp = pbmpNew->cBitCount;
    } else {
        return GPI_ERROR;
    }
    // Bounds each side and the total: 8192 x 8192 is just allowed and takes 256 MB at four bytes
    // per pel.
    if (cx <= 0 || cy <= 0 || cx > 32768 || cy > 32768 || (long long)cx * cy > 64LL * 1024 * 1024)
        return GPI_ERROR;
    // An unknown depth is treated as 24 rather than refused.
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        bpp = 24;
    auto bm = newBitmap(cx, cy, bpp);
    if (!bm)
        return GPI_ERROR;
    // If the flag or either pointer is absent, the bitmap simply stays black.
    if ((flOptions & CBM_INIT) && pbInitData && pbmiInfoTable) {
        size_t isz = dibInfoSize(pbmiInfoTable);
        long icx, icy;
        int ibpp;
        std::vector<uint32_t> argb;
        std::vector<uint8_t> index;
        std::string err;
        if (!isz)
            return GPI_ERROR;
        // The info table may give its own size; data is cy scan lines of it.
        BITMAPINFO2 probe;
        // The table may be shorter than the full structure, so no more than its first 16 bytes are
        // copied; from the copy, cbFix alone is used.
        std::memcpy(&probe, pbmiInfoTable, std::min<size_t>(isz, 16));
        long pcx = probe.cbFix == 12 ? ((const BITMAPINFOHEADER *)pbmiInfoTable)->cx : (long)pbmiInfoTable->cx;
        int pbpp = probe.cbFix == 12 ? ((const BITMAPINFOHEADER *)pbmiInfoTable)->cBitCount : pbmiInfoTable->cBitCount;
        // The length of the data follows from the table's own width and depth, but from the row
        // count of the new bitmap.
        size_t bytes = dibRowBytes(pcx, pbpp) * (size_t)cy;
        // Failing here leaves no handle behind, since the bitmap isn't registered yet and goes
        // away with bm.
        if (!decodeDibPels(pbmiInfoTable, isz, pbInitData, bytes, cy, &icx, &icy, &ibpp, &argb, &index, &err))
            return GPI_ERROR;
        // With a different width storePels would misread the rows, so the data is skipped; the
        // call still succeeds with a black bitmap.
        if (icx == cx)
            storePels(*bm, 0, std::min(cy, icy), argb, index);
    }
    HBITMAP h = addBitmap(std::move(bm));
    journal(ps, "GpiCreateBitmap", {}, {0, 0, (LONG)cx, (LONG)cy}, {}, {bpp, (LONG)flOptions}, (LONG)h);
    return h;
}

BOOL APIENTRY GpiDeleteBitmap(HBITMAP hbm)
{
    GpiGuard g;
    if (!destroyBitmapHandle(hbm)) {
        setError(GPIERR_INV_HBITMAP);
        return FALSE;
    }
    return TRUE;
}

HBITMAP APIENTRY GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG id, LONG lWidth, LONG lHeight)
{
    const ResourceEntry *e = findResource(hmod, 2 /* RT_BITMAP */, id);
    if (!e || !e->data || !e->size) {
        setError(PMERR_RESOURCE_NOT_FOUND);
        return NULLHANDLE;
    }
    DecodedImage img;
    // The wanted size goes to the decoder, but the result may differ, so it is compared and
    // stretched below if need be.
    if (!decodeImage(e->data, e->size, &img, lWidth, lHeight)) {
        setError(PMERR_INVALID_RESOURCE_FORMAT);
        return NULLHANDLE;
    }
    cairo_surface_t *s = img.image;
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Both sizes must be positive to take effect; otherwise the picture keeps its own size.
    if (lWidth > 0 && lHeight > 0 && (lWidth != w || lHeight != h)) {
        cairo_surface_t *t = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (int)lWidth, (int)lHeight);
        cairo_t *cr = cairo_create(t);
        cairo_scale(cr, (double)lWidth / w, (double)lHeight / h);
        cairo_set_source_surface(cr, s, 0, 0);
        // Pels are repeated, as a blit stretches them; edges stay opaque.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        s = t;
    }
    HBITMAP hbm = gpiBitmapFromSurface(s);
    // The bitmap has its own reference or its own copy by now, so this one can go.
    cairo_surface_destroy(s);
    GpiGuard g;
    // Restores the depth of the resource over the default of 24. A 1-bit bitmap depends on this to
    // take the drawing colours and to work as a pointer mask.
    if (Bitmap *bm = findBitmap(hbm))
        bm->bitCount = (USHORT)img.bitCount;
    // hps is used for the journal alone, so an unknown one doesn't stop the load.
    if (PS *ps = findPS(hps))
        journal(ps, "GpiLoadBitmap", {}, {}, {}, {(LONG)hmod, (LONG)id, lWidth, lHeight}, (LONG)hbm);
    return hbm;
}

BOOL APIENTRY GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData)
{
    GpiGuard g;
    Bitmap *bm = findBitmap(hbm);
    if (!bm || !pbmpData)
        return FALSE;
    pbmpData->cbFix = sizeof(BITMAPINFOHEADER);
    pbmpData->cx = (USHORT)bm->cx;
    pbmpData->cy = (USHORT)bm->cy;
    pbmpData->cPlanes = 1;
    pbmpData->cBitCount = bm->bitCount;
    return TRUE;
}

BOOL APIENTRY GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData)
{
    GpiGuard g;
    Bitmap *bm = findBitmap(hbm);
    if (!bm || !pbmpData)
        return FALSE;
    // On entry cbFix says how much room the caller's header has. A value outside the possible
    // range is taken to mean the full structure.
    ULONG cb = pbmpData->cbFix;
    if (cb < 16 || cb > sizeof(BITMAPINFOHEADER2))
        cb = sizeof(BITMAPINFOHEADER2);
    BITMAPINFOHEADER2 h{};
    h.cbFix = cb;
    h.cx = (ULONG)bm->cx;
    h.cy = (ULONG)bm->cy;
    h.cPlanes = 1;
    h.cBitCount = bm->bitCount;
    // The size of the bits at the recorded depth, not the memory used by the 32-bit surface.
    h.cbImage = (ULONG)(dibRowBytes(bm->cx, bm->bitCount) * (size_t)bm->cy);
    h.cxResolution = h.cyResolution = 3780;
    // With cbFix = 16 the copy ends after cBitCount and the caller's following bytes stay
    // untouched.
    std::memcpy(pbmpData, &h, cb);
    return TRUE;
}

LONG APIENTRY GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmiInfoTable)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    // The bits go into the bitmap selected in the PS, so a PS without one is an error.
    Bitmap *bm = ps ? findBitmap(ps->bitmap) : nullptr;
    if (!bm || !pbBuffer || !pbmiInfoTable || lScanStart < 0 || lScans < 0 || lScanStart >= bm->cy)
        return GPI_ALTERROR;
    size_t isz = dibInfoSize(pbmiInfoTable);
    if (!isz)
        return GPI_ALTERROR;
    // Clamped at the top of the bitmap: with cy = 100, a start of 90 and 20 scans, 10 rows are
    // stored and returned.
    LONG rows = std::min<LONG>(lScans, bm->cy - lScanStart);
    long pcx = pbmiInfoTable->cbFix == 12 ? ((const BITMAPINFOHEADER *)pbmiInfoTable)->cx : (long)pbmiInfoTable->cx;
    int pbpp = pbmiInfoTable->cbFix == 12 ? ((const BITMAPINFOHEADER *)pbmiInfoTable)->cBitCount : pbmiInfoTable->cBitCount;
    // storePels steps through the data by the bitmap's width, so another width is refused here.
    // The height in the table isn't compared.
    if (pcx != bm->cx)
        return GPI_ALTERROR;
    long icx, icy;
    int ibpp;
    std::vector<uint32_t> argb;
    std::vector<uint8_t> index;
    std::string err;
    if (!decodeDibPels(pbmiInfoTable, isz, pbBuffer, dibRowBytes(pcx, pbpp) * (size_t)rows, rows, &icx, &icy, &ibpp,
                       &argb, &index, &err))
        return GPI_ALTERROR;
    storePels(*bm, lScanStart, rows, argb, index);
    return rows;
}

LONG APIENTRY GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmi)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    Bitmap *bm = ps ? findBitmap(ps->bitmap) : nullptr;
    if (!bm || !pbmi || lScanStart < 0 || lScans < 0)
        return GPI_ALTERROR;
    bool v1 = pbmi->cbFix == 12;
    // The caller chooses the output depth through the header, whatever the depth of the bitmap.
    int bpp = v1 ? ((BITMAPINFOHEADER *)pbmi)->cBitCount : pbmi->cBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)
        return GPI_ALTERROR;
    // Palettes: black and white for 1 bit, the default colour table for 4 and 8.
    std::vector<ULONG> pal;
    if (bpp == 1)
        pal = {0x000000, 0xFFFFFF};
    else if (bpp <= 8)
        pal = defaultColorTable();
    if (bpp <= 8) {
        // The full table is written, with black for entries the palette doesn't have. The caller
        // must leave room for it: at 8 bits that is 256 entries, 768 bytes in the old form or 1024
        // in the long one.
        size_t n = (size_t)1 << bpp;
        for (size_t i = 0; i < n; i++) {
            ULONG c = i < pal.size() ? pal[i] : 0;
            // The colours follow the header directly, three bytes each in the old form and four in
            // the long one, ordered blue, green, red.
            BYTE *e = v1 ? (BYTE *)pbmi + 12 + i * 3 : (BYTE *)pbmi + pbmi->cbFix + i * 4;
            e[0] = c & 0xff;
            e[1] = (c >> 8) & 0xff;
            e[2] = (c >> 16) & 0xff;
            if (!v1)
                e[3] = 0;
        }
    }
    if (v1) {
        ((BITMAPINFOHEADER *)pbmi)->cx = (USHORT)bm->cx;
        ((BITMAPINFOHEADER *)pbmi)->cy = (USHORT)bm->cy;
    } else {
        pbmi->cx = (ULONG)bm->cx;
        pbmi->cy = (ULONG)bm->cy;
    }
    // A null buffer is a way to ask for the header and colour table alone; both are filled in by
    // now.
    if (lScanStart >= bm->cy || !pbBuffer)
        return 0;
    LONG rows = std::min<LONG>(lScans, bm->cy - lScanStart);
    size_t rb = dibRowBytes(bm->cx, bpp);
    cairo_surface_flush(bm->img);
    // The clearing is required, not just tidy: 1-bit and 4-bit pels are ORed into their bytes
    // below, and padding at the row ends comes out as 0.
    std::memset(pbBuffer, 0, rb * (size_t)rows);
    for (LONG y = 0; y < rows; y++) {
        BYTE *row = pbBuffer + rb * (size_t)y;
        for (long x = 0; x < bm->cx; x++) {
            // The first row of the buffer is scan line lScanStart, and later rows go upwards.
            uint32_t c = pelAt(bm->img, x, lScanStart + y) & 0xFFFFFF;
            if (bpp == 24) {
                row[3 * x] = c & 0xff;
                row[3 * x + 1] = (c >> 8) & 0xff;
                row[3 * x + 2] = (c >> 16) & 0xff;
                continue;
            }
            // Finds the palette entry with the smallest squared distance; on a tie the first one
            // stays. For 0x808080 at 1 bit, black is 49152 away and white 48387, so the pel
            // becomes 1.
            size_t best = 0;
            long bd = -1;
            for (size_t i = 0; i < pal.size() && i < ((size_t)1 << bpp); i++) {
                long dr = (long)((pal[i] >> 16) & 0xff) - (long)((c >> 16) & 0xff);
                long dg = (long)((pal[i] >> 8) & 0xff) - (long)((c >> 8) & 0xff);
                long db = (long)(pal[i] & 0xff) - (long)(c & 0xff);
                long dd = dr * dr + dg * dg + db * db;
                if (bd < 0 || dd < bd) {
                    bd = dd;
                    best = i;
                }
            }
            // The leftmost pel takes the highest bits: at 1 bit, x = 10 is bit 5 of byte 1; at 4
            // bits, x = 5 is the low half of byte 2.
            if (bpp == 1)
                row[x >> 3] |= (BYTE)(best << (7 - (x & 7)));
            else if (bpp == 4)
                row[x >> 1] |= (BYTE)((x & 1) ? best : best << 4);
            else
                row[x] = (BYTE)best;
        }
    }
    return rows;
}

LONG APIENTRY GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG flOptions)
{
    return bitBlt(hpsTarget, hpsSource, NULLHANDLE, lCount, aptlPoints, lRop, flOptions, false, "GpiBitBlt");
}

LONG APIENTRY GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG flOptions)
{
    // Without this test bitBlt would take the missing bitmap to mean that the source is a PS. A
    // null bitmap is fine when the rop ignores its source.
    if (!hbmSource && ropNeedsSource(lRop))
        return GPI_ERROR;
    return bitBlt(hpsTarget, NULLHANDLE, hbmSource, lCount, aptlPoints, lRop, flOptions, true, "GpiWCBitBlt");
}

BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore, LONG clrBack,
                            ULONG fl)
{
    WindowDCGuard wg(hpsDst);
    GpiGuard g;
    PS *ps = findPS(hpsDst);
    Bitmap *bm = findBitmap(hbm);
    if (!ps || !bm || !pptlDst)
        return FALSE;
    RECTL src = pwrcSrc ? *pwrcSrc : RECTL{0, 0, bm->cx, bm->cy};
    RECTL dst;
    // With DBM_STRETCH the caller must pass a whole RECTL through pptlDst; without it one point is
    // enough and the size comes from the source.
    if (fl & DBM_STRETCH)
        dst = *(PRECTL)pptlDst;
    else
        dst = RECTL{pptlDst->x, pptlDst->y, pptlDst->x + (src.xRight - src.xLeft), pptlDst->y + (src.yTop - src.yBottom)};
    journal(ps, "WinDrawBitmap", {*pptlDst}, dst, {}, {(LONG)hbm, clrFore, clrBack, (LONG)fl}, TRUE);
    LONG tw = dst.xRight - dst.xLeft, th = dst.yTop - dst.yBottom;
    // Reversed target corners count as empty here, unlike in bitBlt, which puts them in order.
    if (tw <= 0 || th <= 0 || isEmpty(src))
        return TRUE;
    ULONG fore = 0, back = 0xFFFFFF;
    // The clrFore and clrBack arguments are ignored if the PS attributes are asked for.
    if (fl & DBM_IMAGEATTRS) {
        fore = foreRgb(*ps);
        back = backRgb(*ps);
    } else {
        resolveColor(*ps, clrFore, false, &fore);
        resolveColor(*ps, clrBack, true, &back);
    }
    Canvas cv(*ps);
    if (!cv.ok())
        return TRUE;
    // Mono bitmaps: 1 pels take the foreground colour, 0 pels the background.
    cairo_surface_t *pic = bitmapPicture(*bm, fore, back);
    cairo_surface_t *tmp = scaledSource(pic, bm->cy, 0, 0, src.xLeft, src.yBottom, src.xRight, src.yTop, tw, th);
    // tmp has its own scaled pels, so the picture is no longer needed.
    cairo_surface_destroy(pic);
    cairo_t *cr = cv.cr();
    // Inversion is tested first, so DBM_HALFTONE has no effect when both flags are set.
    if (fl & DBM_INVERT) {
        blitTo(cv, *ps, tmp, dst, ROP_NOTSRCCOPY);
    } else {
        cairo_save(cr);
        cv.rect(dst.xLeft, dst.yBottom, dst.xRight, dst.yTop);
        cairo_clip(cr);
        cairo_set_source_surface(cr, tmp, cv.dx(dst.xLeft), cv.dy(dst.yTop));
        if (fl & DBM_HALFTONE) {
            // Every other pel, as a halftoned image.
            cairo_surface_t *m = cairo_image_surface_create(CAIRO_FORMAT_A8, 2, 2);
            cairo_surface_flush(m);
            unsigned char *d = cairo_image_surface_get_data(m);
            int st = cairo_image_surface_get_stride(m);
            // A 2 x 2 checkerboard: the pels on one diagonal let the picture through, the other
            // two leave the target as it was.
            d[0] = 255;
            d[1] = 0;
            d[st] = 0;
            d[st + 1] = 255;
            cairo_surface_mark_dirty(m);
            cairo_pattern_t *p = cairo_pattern_create_for_surface(m);
            cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
            cairo_mask(cr, p);
            cairo_pattern_destroy(p);
            cairo_surface_destroy(m);
        } else {
            cairo_paint(cr);
        }
        cairo_restore(cr);
        cv.touched(dst);
    }
    cairo_surface_destroy(tmp);
    return TRUE;
}

BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs)
{
    POINTERINFO pi{};
    if (!WinQueryPointerInfo(hptr, &pi))
        return FALSE;
    // The small picture needs both the flag and a small mask. The colour bitmap is picked by the
    // same test, so mask and colour belong to the same size.
    HBITMAP mask = (fs & DP_MINI) && pi.hbmMiniPointer ? pi.hbmMiniPointer : pi.hbmPointer;
    HBITMAP color = (fs & DP_MINI) && pi.hbmMiniPointer ? pi.hbmMiniColor : pi.hbmColor;
    // The composed image belongs to this function, so each later way out destroys it.
    cairo_surface_t *img = gpiComposePointer(mask, color);
    if (!img)
        return FALSE;
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps) {
        cairo_surface_destroy(img);
        return FALSE;
    }
    int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    // x and y give the lower left corner of the picture; the hot spot isn't taken into account.
    RECTL dst{x, y, x + w, y + h};
    journal(ps, "WinDrawPointer", {{x, y}}, dst, {}, {(LONG)hptr, (LONG)fs}, TRUE);
    Canvas cv(*ps);
    if (cv.ok()) {
        cairo_t *cr = cv.cr();
        cairo_save(cr);
        cairo_set_source_surface(cr, img, cv.dx(x), cv.dy(y + h));
        if (fs & DP_HALFTONED)
            cairo_paint_with_alpha(cr, 0.5);
        else
            cairo_paint(cr);
        cairo_restore(cr);
        cv.touched(dst);
        // Runs after the picture is drawn and inverts the whole rectangle, including pels where
        // the pointer is transparent.
        if (fs & DP_INVERTED)
            cv.mixPels(dst, nullptr, [](ULONG d, int, int) { return ~d & 0xFFFFFF; });
    }
    cairo_surface_destroy(img);
    return TRUE;
}

HBITMAP APIENTRY WinGetSysBitmap(HWND hwndDesktop, ULONG ibm)
{
    GpiGuard g;
    // Each call draws and registers a new bitmap from the current system colours, so two calls
    // with one id give separate handles.
    return makeSysBitmap(ibm);
}

} // extern "C"
