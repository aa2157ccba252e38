// ps.cpp - presentation spaces and device contexts: handles, creation,
// association, the window manager's window PSs, clipping and the canvas
// that maps PM coordinates onto a cairo target.
#include "gpi_internal.hpp"
#include "pmerr.h"
#include "pmwin.h"
#include "pmframe.h"
#include "wm.hpp"

#include <algorithm>
#include <cstring>

namespace os2::gpi {

namespace {

// Handle spaces of their own so that a PS is never taken for a DC.
constexpr ULONG kPSTag = 0x30000000, kDCTag = 0x31000000, kBMTag = 0x32000000;

// The maps own their objects, and gpiLock() guards them. Growing a map does not move the objects,
// so a raw pointer from a find function holds until its entry is erased.
struct Tables {
    ULONG next = 1;
    std::unordered_map<HPS, std::unique_ptr<PS>> ps;
    std::unordered_map<HDC, std::unique_ptr<DC>> dc;
    std::unordered_map<HBITMAP, std::unique_ptr<Bitmap>> bm;
};

Tables &tables()
{
    static Tables *t = new Tables;   // lives past static destruction: threads may still draw
    return *t;
}

// One counter serves all three kinds of handle. The mask keeps it out of the tag bits: id 5 as a
// PS becomes 0x30000005.
ULONG nextId() { return tables().next++ & 0x00ffffff; }

} // namespace

std::recursive_mutex &gpiLock()
{
    static std::recursive_mutex *m = new std::recursive_mutex;
    return *m;
}

namespace {
// Counts this thread's nested guards; the recursive mutex itself cannot tell which unlock is the
// outermost.
thread_local int t_depth = 0;
thread_local ULONG t_pendingError = 0;
} // namespace

GpiGuard::GpiGuard()
{
    gpiLock().lock();
    ++t_depth;
}

// The pending error is sent only after the unlock, because wmSetError takes the window manager's
// lock and the GPI lock must stay innermost. The code is copied and cleared before the call, so it
// is delivered once.
GpiGuard::~GpiGuard()
{
    --t_depth;
    gpiLock().unlock();
    if (t_depth == 0 && t_pendingError) {
        ULONG code = t_pendingError;
        t_pendingError = 0;
        wmSetError(code, SEVERITY_ERROR);
    }
}

// Under a guard the code is only parked, and a later error on the same thread replaces an earlier
// one. Without a guard it goes straight to the window manager.
void setError(ULONG code)
{
    if (t_depth > 0) {
        t_pendingError = code;
        return;
    }
    wmSetError(code, SEVERITY_ERROR);
}

// The result stays owned by the table. Use it only while the guard under which it was found is
// held, since another thread may destroy the PS afterwards.
PS *findPS(HPS hps)
{
    auto it = tables().ps.find(hps);
    return it == tables().ps.end() ? nullptr : it->second.get();
}

DC *findDC(HDC hdc)
{
    auto it = tables().dc.find(hdc);
    return it == tables().dc.end() ? nullptr : it->second.get();
}

Bitmap *findBitmap(HBITMAP hbm)
{
    auto it = tables().bm.find(hbm);
    return it == tables().bm.end() ? nullptr : it->second.get();
}

// Takes ownership and gives the bitmap its handle; the caller must hold the GPI lock.
HBITMAP addBitmap(std::unique_ptr<Bitmap> bm)
{
    HBITMAP h = kBMTag | nextId();
    bm->h = h;
    tables().bm[h] = std::move(bm);
    return h;
}

// Refuses a bitmap that is still selected: the PS's paint target points at its cairo surface,
// which the destructor releases.
bool destroyBitmapHandle(HBITMAP hbm)
{
    auto it = tables().bm.find(hbm);
    if (it == tables().bm.end() || it->second->selectedIn)
        return false;
    tables().bm.erase(it);
    return true;
}

Bitmap::~Bitmap()
{
    if (img)
        cairo_surface_destroy(img);
}

// ---- Rectangles ----------------------------------------------------------------

bool isEmpty(const RECTL &r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

// Rectangles that are disjoint or merely touch give four zeros, not an inverted rectangle, so the
// result can be stored or compared directly.
RECTL intersect(const RECTL &a, const RECTL &b)
{
    RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom),
            std::min(a.xRight, b.xRight), std::min(a.yTop, b.yTop)};
    if (isEmpty(r))
        r = RECTL{0, 0, 0, 0};
    return r;
}

// An empty operand is ignored rather than merged, so a painted area starting as {0,0,0,0} does not
// stretch to the origin: united with {10,10,20,20} it gives exactly {10,10,20,20}.
RECTL unite(const RECTL &a, const RECTL &b)
{
    if (isEmpty(a))
        return b;
    if (isEmpty(b))
        return a;
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
                 std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

// ---- Creation ----------------------------------------------------------------------

namespace {

// Sets the drawing attributes to their defaults. defaultFont must be filled in beforehand, as the
// character box is derived from it. Clipping, lcids and the association are left alone; GpiResetPS
// clears the first two itself.
void initPS(PS &ps)
{
    ps.table = defaultColorTable();
    ps.rgbMode = false;
    ps.color = CLR_DEFAULT;
    ps.backColor = CLR_DEFAULT;
    ps.mix = FM_DEFAULT;
    ps.backMix = BM_DEFAULT;
    ps.lineType = LINETYPE_DEFAULT;
    ps.lineWidth = LINEWIDTH_NORMAL;
    ps.pos = POINTL{0, 0};
    ps.arc = ARCPARAMS{1, 1, 0, 0};
    ps.inArea = false;
    ps.figures.clear();
    ps.lcid = 0;
    std::shared_ptr<Font> f = realizeFont(ps.defaultFont, 0, 0);
    double em = f ? f->em : 11.0;
    // FIXED holds 16 fraction bits, so an em of 11 pels is stored as 720896. The same 11 is the
    // fallback when no font can be realized.
    ps.charBox = SIZEF{(FIXED)(em * 65536.0), (FIXED)(em * 65536.0)};
}

HPS newPS(std::unique_ptr<PS> ps)
{
    HPS h = kPSTag | nextId();
    ps->h = h;
    tables().ps[h] = std::move(ps);
    return h;
}

// The target of a memory PS: its bitmap.
void targetFromBitmap(PS &ps)
{
    // Starts from an empty target, so with no bitmap selected the Canvas reports not ok and
    // nothing is drawn.
    ps.pt = PaintTarget{};
    Bitmap *bm = ps.bitmap ? findBitmap(ps.bitmap) : nullptr;
    if (!bm)
        return;
    // No reference is taken on the surface; the bitmap keeps it alive, which is why selected
    // bitmaps cannot be destroyed.
    ps.pt.target = bm->img;
    ps.pt.surfaceHeight = bm->cy;
    ps.pt.rcWindow = RECTL{0, 0, bm->cx, bm->cy};
    ps.pt.rcClip = RECTL{0, 0, bm->cx, bm->cy};
}

// Asks for the window's font name and size, and falls back to "8.Helv" when there is no window or
// no usable answer. One byte of the buffer is held back for the terminator.
std::string windowFont(HWND hwnd)
{
    char buf[64] = "";
    if (hwnd) {
        ULONG id = 0;
        ULONG n = WinQueryPresParam(hwnd, 15 /* PP_FONTNAMESIZE */, 0, &id, sizeof(buf) - 1, buf, 0);
        if (n > 0 && n < sizeof(buf)) {
            buf[n] = 0;
            return buf;
        }
    }
    return "8.Helv";
}

} // namespace

HWND psWindow(HPS hps)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    return ps ? ps->hwnd : NULLHANDLE;
}

} // namespace os2::gpi

// ---- Window manager bridge -----------------------------------------------------------

namespace os2 {

using namespace gpi;

HPS gpiCreateWindowPS(const PaintTarget &pt)
{
    std::string font = windowFont(pt.hwnd);   // before the lock: asks the window manager
    GpiGuard g;
    auto ps = std::make_unique<PS>();
    ps->kind = PSKind::Window;
    ps->hwnd = pt.hwnd;
    ps->pt = pt;
    ps->options = PU_PELS | GPIT_MICRO | GPIA_ASSOC;
    ps->page = SIZEL{pt.rcWindow.xRight - pt.rcWindow.xLeft, pt.rcWindow.yTop - pt.rcWindow.yBottom};
    // The window's font string may not parse; the PS still needs a valid request before initPS()
    // realizes it.
    if (!parseFontName(font.c_str(), &ps->defaultFont))
        parseFontName("8.Helv", &ps->defaultFont);
    initPS(*ps);
    // Moving the unique_ptr hands over ownership but leaves the object where it is, so this
    // pointer stays good for the journal call.
    PS *raw = ps.get();
    HPS h = newPS(std::move(ps));
    journal(raw, "gpiCreateWindowPS", {}, pt.rcClip, font);
    return h;
}

// Returns the part painted through this PS, cut to its clip, so the window manager can tell what
// changed. An unknown handle or a PS of another kind gives an empty rectangle and is not
// destroyed.
RECTL gpiDestroyWindowPS(HPS hps)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || ps->kind != PSKind::Window)
        return RECTL{0, 0, 0, 0};
    RECTL painted = intersect(ps->painted, ps->pt.rcClip);
    // Must come before the erase, since the journal reads the PS.
    journal(ps, "gpiDestroyWindowPS", {}, painted);
    tables().ps.erase(hps);
    return painted;
}

HWND gpiWindowOfPS(HPS hps) { return psWindow(hps); }

} // namespace os2

namespace os2::gpi {

// Works in two locked steps with the window manager call between them, because that call must not
// be made under the GPI lock. For a PS that is not on a window DC, hwnd stays 0 and the destructor
// does nothing.
WindowDCGuard::WindowDCGuard(HPS hps)
{
    {
        GpiGuard g;
        PS *ps = findPS(hps);
        if (!ps || !ps->windowDC)
            return;
        hwnd = ps->hwnd;
    }
    // The window's target now, from the window manager.
    PaintTarget pt;
    bool have = wmPaintTargetOf(hwnd, &pt);
    GpiGuard g;
    // Looked up again because the PS may have been destroyed while the lock was released.
    PS *ps = findPS(hps);
    if (!ps) {
        hwnd = 0;
        return;
    }
    if (have) {
        ps->pt = pt;
    } else {
        // With no target from the window manager, the PS gets an empty one, so drawing in this
        // call has no effect.
        ps->pt = PaintTarget{};
        ps->pt.hwnd = hwnd;
    }
    // Starts this call's painted area afresh; the destructor flushes only what is added from here
    // on.
    ps->painted = RECTL{0, 0, 0, 0};
    hpsRef_ = hps;
}

WindowDCGuard::~WindowDCGuard()
{
    if (!hwnd)
        return;
    // The area is collected under the lock and flushed after the inner scope has released it, as
    // wmFlushPainted belongs to the window manager.
    RECTL rc{0, 0, 0, 0};
    {
        GpiGuard g;
        PS *ps = findPS(hpsRef_);
        if (ps) {
            rc = intersect(ps->painted, ps->pt.rcClip);
            ps->painted = RECTL{0, 0, 0, 0};
            ps->pt.target = nullptr;   // not kept between calls: the surface may go
        }
    }
    if (!isEmpty(rc))
        wmFlushPainted(hwnd, rc);
}

// ---- Canvas --------------------------------------------------------------------------

Canvas::Canvas(PS &ps) : ps_(ps)
{
    const PaintTarget &pt = ps.pt;
    // Returning here leaves cr_ null, which is how ok() reports that there is nothing to draw on.
    if (!pt.target || cairo_surface_status(pt.target) != CAIRO_STATUS_SUCCESS)
        return;
    RECTL clip = pt.rcClip;
    if (ps.hasClip)
        clip = intersect(clip, ps.clip);
    clip_ = clip;
    surf_ = pt.target;
    // The window's lower left corner on the surface. dx() and dy() add it, and dy() also flips the
    // axis, since PM counts y upwards and cairo downwards.
    ox_ = pt.rcWindow.xLeft;
    oy_ = pt.rcWindow.yBottom;
    h_ = pt.surfaceHeight;
    cr_ = cairo_create(pt.target);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cr_ = nullptr;
        return;
    }
    // A zero-area rectangle makes a clip that lets nothing through, so drawing calls can go on as
    // usual.
    if (isEmpty(clip)) {
        cairo_rectangle(cr_, 0, 0, 0, 0);
    } else {
        // The clip box less every excluded rectangle, as disjoint pieces.
        std::vector<RECTL> parts{clip};
        for (const RECTL &ex : ps.excluded) {
            std::vector<RECTL> next;
            for (const RECTL &r : parts) {
                RECTL in = intersect(r, ex);
                if (isEmpty(in)) {
                    next.push_back(r);
                    continue;
                }
                // Up to four pieces remain around the hole: full-width bands above and below, then
                // left and right at the hole's height. Cutting {3,3,6,6} from {0,0,10,10} leaves
                // {0,6,10,10}, {0,0,10,3}, {0,3,3,6} and {6,3,10,6}. They do not overlap, so the
                // next excluded rectangle can be cut from each on its own.
                RECTL pieces[4] = {{r.xLeft, in.yTop, r.xRight, r.yTop}, {r.xLeft, r.yBottom, r.xRight, in.yBottom},
                                   {r.xLeft, in.yBottom, in.xLeft, in.yTop}, {in.xRight, in.yBottom, r.xRight, in.yTop}};
                for (const RECTL &pc : pieces)
                    if (!isEmpty(pc))
                        next.push_back(pc);
            }
            parts.swap(next);
        }
        if (parts.empty())
            cairo_rectangle(cr_, 0, 0, 0, 0);
        for (const RECTL &r : parts)
            rect(r.xLeft, r.yBottom, r.xRight, r.yTop);
        if (!ps.excluded.empty())
            parts_ = parts;
    }
    cairo_clip(cr_);
    // A pel is either painted or not, with no blended edges that would bring in colours the caller
    // did not ask for.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

// Only the context is released; the surface belongs to the bitmap or the window manager. The flush
// finishes pending drawing for whoever reads the surface next.
Canvas::~Canvas()
{
    if (cr_) {
        cairo_destroy(cr_);
        cairo_surface_flush(surf_);
    }
}

// Starts from y2, the upper edge in PM terms, because cairo's y grows downwards. On a surface 100
// high with the window at its origin, y 10 to 30 becomes device y 70 with height 20.
void Canvas::rect(LONG x1, LONG y1, LONG x2, LONG y2)
{
    cairo_rectangle(cr_, dx(x1), dy(y2), (double)x2 - x1, (double)y2 - y1);
}

// Grows the PS's painted area by the visible part of rc. gpiDestroyWindowPS and WindowDCGuard
// report it to the window manager.
void Canvas::touched(const RECTL &rc)
{
    ps_.painted = unite(ps_.painted, intersect(rc, clip_));
}

ULONG applyMix(LONG mix, ULONG s, ULONG d)
{
    ULONG r;
    switch (mix) {
    case FM_OR: r = s | d; break;
    case FM_XOR: r = s ^ d; break;
    case FM_AND: r = s & d; break;
    case FM_SUBTRACT: r = d & ~s; break;
    case FM_MASKSRCNOT: r = s & ~d; break;
    case FM_ZERO: r = 0; break;
    case FM_NOTMERGESRC: r = ~(s | d); break;
    case FM_NOTXORSRC: r = ~(s ^ d); break;
    case FM_INVERT: r = ~d; break;
    case FM_MERGESRCNOT: r = s | ~d; break;
    case FM_NOTCOPYSRC: r = ~s; break;
    case FM_MERGENOTSRC: r = ~s | d; break;
    case FM_NOTMASKSRC: r = ~(s & d); break;
    case FM_ONE: r = 0xffffff; break;
    case FM_LEAVEALONE: r = d; break;
    // Covers FM_DEFAULT, FM_OVERPAINT and unknown values: the source replaces the destination.
    default: r = s; break;
    }
    // The complements also set the bits above the 24 colour bits, so they are cut off here:
    // FM_NOTCOPYSRC of 0xff0000 gives 0x00ffff.
    return r & 0xffffff;
}

// Each bit of the result is the ROP's truth table at (pattern, source,
// destination); evaluated for all 24 bits at once.
ULONG applyRop(LONG rop, ULONG p, ULONG s, ULONG d)
{
    ULONG r = 0;
    // Bit i of rop is the result for pattern = i&4, source = i&2 and destination = i&1. For 0xCC,
    // bits 2, 3, 6 and 7 are set, exactly those with i&2, so the result is the source whatever the
    // other two are.
    for (int i = 0; i < 8; i++) {
        if (!((rop >> i) & 1))
            continue;
        ULONG t = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= t;
    }
    return r & 0xffffff;
}

// Changes pels directly in memory, for mixes that need the old destination value. The mask is
// indexed from the corner of the clipped rectangle, so a caller passing one must have clipped rcIn
// already, as paint() does; otherwise mask and pels would be shifted against each other.
void Canvas::mixPels(const RECTL &rcIn, cairo_surface_t *mask, const std::function<ULONG(ULONG, int, int)> &fn)
{
    RECTL rc = intersect(rcIn, clip_);
    if (isEmpty(rc))
        return;
    // The first device row is the rectangle's top in PM terms: with height 100, origin 0 and yTop
    // 10, it is row 90.
    int x0 = (int)dx(rc.xLeft), y0 = (int)dy(rc.yTop);
    int w = rc.xRight - rc.xLeft, h = rc.yTop - rc.yBottom;
    int sw = 0, sh = 0;
    // Drawing that cairo still holds back must reach the surface before its memory is read.
    cairo_surface_flush(surf_);
    cairo_surface_t *img = nullptr;
    bool mapped = false;
    if (cairo_surface_get_type(surf_) == CAIRO_SURFACE_TYPE_IMAGE) {
        img = surf_;
        sw = cairo_image_surface_get_width(img);
        sh = cairo_image_surface_get_height(img);
    } else {
        // Only the affected part is mapped, so the mapped image starts at this rectangle and is
        // indexed from 0, whereas an image surface is indexed by device position.
        cairo_rectangle_int_t ext{x0, y0, w, h};
        img = cairo_surface_map_to_image(surf_, &ext);
        mapped = true;
        sw = w;
        sh = h;
    }
    int ix0 = mapped ? 0 : x0, iy0 = mapped ? 0 : y0;
    unsigned char *data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    unsigned char *mdata = mask ? cairo_image_surface_get_data(mask) : nullptr;
    int mstride = mask ? cairo_image_surface_get_stride(mask) : 0;
    if (mask)
        cairo_surface_flush(mask);
    cairo_format_t fmt = cairo_image_surface_get_format(img);
    if (data && (fmt == CAIRO_FORMAT_ARGB32 || fmt == CAIRO_FORMAT_RGB24)) {
        for (int j = 0; j < h; j++) {
            int yy = iy0 + j;
            // The clip may reach past the surface; such rows, and the columns below, are skipped
            // to stay inside the pixel memory.
            if (yy < 0 || yy >= sh)
                continue;
            uint32_t *row = (uint32_t *)(data + (size_t)yy * stride);
            for (int i = 0; i < w; i++) {
                int xx = ix0 + i;
                if (xx < 0 || xx >= sw)
                    continue;
                // Mask bytes run from 0 to 255, and half coverage or more counts as set.
                if (mdata && mdata[(size_t)j * mstride + i] < 128)
                    continue;
                if (!parts_.empty()) {
                    // Rows run downwards while window y runs upwards: with yTop 10, j = 0 is
                    // window row 9.
                    LONG wx = rc.xLeft + i, wy = rc.yTop - 1 - j;
                    bool in = false;
                    for (const RECTL &p : parts_)
                        in = in || (wx >= p.xLeft && wx < p.xRight && wy >= p.yBottom && wy < p.yTop);
                    if (!in)
                        continue;
                }
                ULONG d = row[xx] & 0xffffff;
                ULONG r = fn(d, rc.xLeft + i, rc.yTop - 1 - j);
                // The top byte is alpha in ARGB32, so a changed pel is made opaque.
                row[xx] = 0xff000000u | (r & 0xffffff);
            }
        }
    }
    // Cairo must be told about pels changed behind its back, or it could go on using stale copies.
    // A mapped image must also be unmapped for the changes to reach the surface.
    if (mapped) {
        cairo_surface_mark_dirty(img);
        cairo_surface_unmap_image(surf_, img);
    } else {
        cairo_surface_mark_dirty_rectangle(img, x0, y0, w, h);
    }
    touched(rc);
}

// Plain overpainting lets cairo draw directly. Other mixes draw the shape into a mask first and
// then combine the colour with each destination pel under it. build() may therefore run on another
// context, so it must use the one it is given, not cr().
void Canvas::paint(ULONG rgb, LONG mix, const RECTL &bounds, const std::function<void(cairo_t *)> &build)
{
    if (!cr_)
        return;
    // The destination would stay as it is, so nothing is drawn and the painted area does not grow.
    if (mix == FM_LEAVEALONE)
        return;
    if (mix == FM_DEFAULT || mix == FM_OVERPAINT) {
        cairo_set_source_rgb(cr_, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
        build(cr_);
        touched(bounds);
        return;
    }
    RECTL rc = intersect(bounds, clip_);
    if (isEmpty(rc))
        return;
    int w = rc.xRight - rc.xLeft, h = rc.yTop - rc.yBottom;
    cairo_surface_t *mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    // Lets build() use the same device coordinates as on the real target: if the rectangle starts
    // at device x 40, drawing at 40 lands in mask column 0.
    cairo_surface_set_device_offset(mask, -dx(rc.xLeft), -dy(rc.yTop));
    cairo_t *mcr = cairo_create(mask);
    cairo_set_antialias(mcr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(mcr, 0, 0, 0, 1);
    build(mcr);
    cairo_destroy(mcr);
    cairo_surface_set_device_offset(mask, 0, 0);
    mixPels(rc, mask, [&](ULONG d, int, int) { return applyMix(mix, rgb, d); });
    cairo_surface_destroy(mask);
}

bool Canvas::readPel(LONG x, LONG y, ULONG *rgb)
{
    if (!cr_)
        return false;
    // A pel covers y to y + 1, and its device row starts at the upper edge. On a surface 100 high
    // with origin 0, window row 0 is device row 99.
    int px = (int)dx(x), py = (int)dy(y + 1);
    cairo_surface_flush(surf_);
    cairo_rectangle_int_t ext{px, py, 1, 1};
    if (cairo_surface_get_type(surf_) == CAIRO_SURFACE_TYPE_IMAGE) {
        int w = cairo_image_surface_get_width(surf_), h = cairo_image_surface_get_height(surf_);
        if (px < 0 || py < 0 || px >= w || py >= h)
            return false;
        const unsigned char *d = cairo_image_surface_get_data(surf_);
        if (!d)
            return false;
        *rgb = ((const uint32_t *)(d + (size_t)py * cairo_image_surface_get_stride(surf_)))[px] & 0xffffff;
        return true;
    }
    // Just one pel is mapped, so it is the first in the image data.
    cairo_surface_t *img = cairo_surface_map_to_image(surf_, &ext);
    const unsigned char *d = cairo_image_surface_get_data(img);
    bool ok = d != nullptr;
    if (ok)
        *rgb = ((const uint32_t *)d)[0] & 0xffffff;
    cairo_surface_unmap_image(surf_, img);
    return ok;
}

} // namespace os2::gpi

// ---- Public API --------------------------------------------------------------------------

using namespace os2;
using namespace os2::gpi;

extern "C" {

HDC APIENTRY DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData, HDC hdcComp)
{
    if (lType != OD_MEMORY && lType != OD_INFO && lType != OD_DIRECT && lType != OD_QUEUED) {
        // Outside the guard, so the error goes to the window manager at once unless the caller
        // already holds one.
        setError(GPIERR_INV_DC_TYPE);
        return NULLHANDLE;
    }
    GpiGuard g;
    auto dc = std::make_unique<DC>();
    dc->type = lType;
    HDC h = kDCTag | nextId();
    dc->h = h;
    tables().dc[h] = std::move(dc);
    return h;
}

// Opening the same window again returns the existing handle, so both callers share one DC, and
// closing it ends it for both.
HDC APIENTRY WinOpenWindowDC(HWND hwnd)
{
    if (!hwnd)
        return NULLHANDLE;
    GpiGuard g;
    for (auto &kv : tables().dc)
        if (kv.second->hwnd == hwnd)
            return kv.first;   // one DC per window, as PM keeps it
    auto dc = std::make_unique<DC>();
    dc->type = OD_DIRECT;
    dc->hwnd = hwnd;
    HDC h = kDCTag | nextId();
    dc->h = h;
    tables().dc[h] = std::move(dc);
    return h;
}

HMF APIENTRY DevCloseDC(HDC hdc)
{
    GpiGuard g;
    DC *dc = findDC(hdc);
    if (!dc) {
        setError(GPIERR_INV_HDC);
        return (HMF)DEV_ERROR;
    }
    // The PS outlives its DC, but loses its target and its link, so later drawing finds no
    // surface.
    if (dc->ps) {
        PS *ps = findPS(dc->ps);
        if (ps) {
            ps->hdc = 0;
            ps->windowDC = false;
            ps->pt = PaintTarget{};
        }
    }
    tables().dc.erase(hdc);
    return (HMF)DEV_OK;
}

BOOL APIENTRY DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray)
{
    LONG cx = 1024, cy = 768;
    // Asked before the GPI lock: it takes the window manager's.
    cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    GpiGuard g;
    DC *dc = findDC(hdc);
    if (!dc || !alArray || lStart < 0 || lCount < 0)
        return FALSE;
    // The size of the current paint target takes precedence over the screen size.
    if (dc->ps) {
        PS *ps = findPS(dc->ps);
        if (ps && ps->pt.target) {
            cx = ps->pt.rcWindow.xRight - ps->pt.rcWindow.xLeft;
            cy = ps->pt.rcWindow.yTop - ps->pt.rcWindow.yBottom;
        }
    }
    for (LONG i = 0; i < lCount; i++) {
        LONG v = 0;
        switch (lStart + i) {
        case CAPS_FAMILY: v = 0; break;
        case CAPS_TECHNOLOGY: v = 1; break;
        case CAPS_HEIGHT: v = cy; break;
        case CAPS_WIDTH: v = cx; break;
        case CAPS_VERTICAL_RESOLUTION:
        // 96 pels per inch divided by 0.0254 metres per inch is 3779.5, rounded up.
        case CAPS_HORIZONTAL_RESOLUTION: v = 3780; break;   // 96 dpi in pels per metre
        case CAPS_CHAR_HEIGHT: v = 16; break;
        case CAPS_CHAR_WIDTH: v = 8; break;
        case CAPS_COLORS: v = 16777216; break;
        case CAPS_COLOR_PLANES: v = 1; break;
        case CAPS_COLOR_BITCOUNT: v = 24; break;
        default: v = 0; break;
        }
        alArray[i] = v;
    }
    return TRUE;
}

HPS APIENTRY GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions)
{
    GpiGuard g;
    DC *dc = nullptr;
    // An associated or micro PS needs a DC from the start, and a DC serves one PS at a time, so
    // one already taken is refused.
    if ((flOptions & GPIA_ASSOC) || (flOptions & GPIT_MICRO)) {
        dc = findDC(hdc);
        if (!dc || dc->ps) {
            setError(GPIERR_INV_HDC);
            return GPI_ERROR;
        }
    }
    auto ps = std::make_unique<PS>();
    ps->kind = PSKind::Normal;
    ps->options = flOptions;
    if (psizlSize)
        ps->page = *psizlSize;
    parseFontName("8.Helv", &ps->defaultFont);
    initPS(*ps);
    PS *raw = ps.get();
    HPS h = newPS(std::move(ps));
    // Done after newPS() because the DC refers back to the PS by handle.
    if (dc) {
        dc->ps = h;
        raw->hdc = dc->h;
        raw->hwnd = dc->hwnd;
        // Marks the PS for WindowDCGuard, which fetches the window's surface for each drawing
        // call; no surface is set here.
        raw->windowDC = dc->hwnd != 0;
        raw->pt.hwnd = dc->hwnd;
    }
    journal(raw, "GpiCreatePS", {}, {0, 0, raw->page.cx, raw->page.cy}, {}, {(LONG)flOptions});
    return h;
}

BOOL APIENTRY GpiDestroyPS(HPS hps)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    // Window PSs end through gpiDestroyWindowPS, which also returns their painted area.
    if (!ps || ps->kind == PSKind::Window) {
        setError(GPIERR_INV_HPS);
        return FALSE;
    }
    journal(ps, "GpiDestroyPS");
    // The back links must be cleared before the PS goes. A bitmap still marked as selected could
    // be neither deleted nor selected elsewhere, and a DC still marked as taken would refuse a new
    // PS.
    if (ps->bitmap) {
        if (Bitmap *bm = findBitmap(ps->bitmap))
            bm->selectedIn = 0;
    }
    if (ps->hdc) {
        if (DC *dc = findDC(ps->hdc))
            dc->ps = 0;
    }
    tables().ps.erase(hps);
    return TRUE;
}

// A null hdc detaches the PS and deselects its bitmap. Otherwise both sides must be free, so
// moving a PS to another DC takes two calls: first detach, then associate.
BOOL APIENTRY GpiAssociate(HPS hps, HDC hdc)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || ps->kind == PSKind::Window)
        return FALSE;
    if (hdc == NULLHANDLE) {
        if (DC *old = findDC(ps->hdc))
            old->ps = 0;
        if (ps->bitmap) {
            if (Bitmap *bm = findBitmap(ps->bitmap))
                bm->selectedIn = 0;
            ps->bitmap = 0;
        }
        ps->hdc = 0;
        ps->hwnd = 0;
        ps->windowDC = false;
        ps->pt = PaintTarget{};
        return TRUE;
    }
    DC *dc = findDC(hdc);
    if (!dc || dc->ps || ps->hdc)
        return FALSE;
    dc->ps = hps;
    ps->hdc = hdc;
    ps->hwnd = dc->hwnd;
    ps->windowDC = dc->hwnd != 0;
    ps->pt = PaintTarget{};
    ps->pt.hwnd = dc->hwnd;
    return TRUE;
}

HDC APIENTRY GpiQueryDevice(HPS hps)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps)
        return HDC_ERROR;
    return ps->hdc;
}

ULONG APIENTRY GpiQueryPS(HPS hps, PSIZEL psizlSize)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps)
        return GPI_ERROR;
    if (psizlSize)
        *psizlSize = ps->page;
    // The association bit reflects the present state, not the creation options, since GpiAssociate
    // and DevCloseDC can change it.
    return (ps->options & ~GPIA_ASSOC) | (ps->hdc || ps->kind == PSKind::Window ? GPIA_ASSOC : 0) | PU_PELS;
}

BOOL APIENTRY GpiResetPS(HPS hps, ULONG flOptions)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps)
        return FALSE;
    // The PS keeps its DC, bitmap and default font; attributes, logical fonts and clipping start
    // afresh.
    initPS(*ps);
    ps->lcids.clear();
    ps->hasClip = false;
    ps->excluded.clear();
    journal(ps, "GpiResetPS", {}, {}, {}, {(LONG)flOptions});
    return TRUE;
}

HBITMAP APIENTRY GpiSetBitmap(HPS hps, HBITMAP hbm)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    DC *dc = ps ? findDC(ps->hdc) : nullptr;
    if (!ps || !dc || dc->type != OD_MEMORY) {
        setError(GPIERR_INV_HPS);
        return HBM_ERROR;
    }
    Bitmap *bm = nullptr;
    if (hbm) {
        bm = findBitmap(hbm);
        // A bitmap can be selected in one PS at a time; selecting it again in the same PS is
        // allowed.
        if (!bm || (bm->selectedIn && bm->selectedIn != hps)) {
            setError(GPIERR_INV_HBITMAP);
            return HBM_ERROR;
        }
    }
    HBITMAP prev = ps->bitmap;
    // The old bitmap is released before the new one is marked. If both are the same bitmap, the
    // reverse order would leave it marked as free while still selected.
    if (prev) {
        if (Bitmap *old = findBitmap(prev))
            old->selectedIn = 0;
    }
    ps->bitmap = hbm;
    if (bm)
        bm->selectedIn = hps;
    // Points the paint target at the new bitmap, or empties it when hbm is null.
    targetFromBitmap(*ps);
    journal(ps, "GpiSetBitmap", {}, ps->pt.rcWindow, {}, {(LONG)hbm}, (LONG)prev);
    return prev;
}

// ---- Clipping --------------------------------------------------------------------------

static LONG clipComplexity(PS *ps)
{
    // Classifies only the PS's own clip settings; the target's bounds are not considered here.
    if (!ps->hasClip)
        return RGN_RECT;
    if (isEmpty(ps->clip))
        return RGN_NULL;
    return ps->excluded.empty() ? RGN_RECT : RGN_COMPLEX;
}

LONG APIENTRY GpiIntersectClipRectangle(HPS hps, PRECTL prcl)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !prcl)
        return RGN_ERROR;
    // The first rectangle becomes the clip; later ones can only shrink it.
    if (ps->hasClip)
        ps->clip = intersect(ps->clip, *prcl);
    else
        ps->clip = isEmpty(*prcl) ? RECTL{0, 0, 0, 0} : *prcl;
    ps->hasClip = true;
    LONG r = clipComplexity(ps);
    journal(ps, "GpiIntersectClipRectangle", {}, *prcl, {}, {}, r);
    return r;
}

LONG APIENTRY GpiExcludeClipRectangle(HPS hps, PRECTL prcl)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !prcl)
        return RGN_ERROR;
    if (!isEmpty(*prcl))
        ps->excluded.push_back(*prcl);
    // An exclusion needs a box to cut from, so a practically unlimited one is set. Its width,
    // 0x7ffffffe, still fits in a signed 32-bit value.
    if (!ps->hasClip) {
        ps->hasClip = true;
        ps->clip = RECTL{-0x3fffffff, -0x3fffffff, 0x3fffffff, 0x3fffffff};
    }
    LONG r = clipComplexity(ps);
    journal(ps, "GpiExcludeClipRectangle", {}, *prcl, {}, {}, r);
    return r;
}

LONG APIENTRY GpiQueryClipBox(HPS hps, PRECTL prclBound)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !prclBound)
        return RGN_ERROR;
    // Without a target, the page size stands in for the drawable area; window PSs use the clip
    // they were given in either case.
    RECTL r = ps->pt.target ? ps->pt.rcClip : RECTL{0, 0, ps->page.cx, ps->page.cy};
    if (ps->kind == PSKind::Window)
        r = ps->pt.rcClip;
    if (ps->hasClip)
        r = intersect(r, ps->clip);
    *prclBound = r;
    // The box ignores excluded rectangles; they show only in the returned complexity.
    return isEmpty(r) ? RGN_NULL : clipComplexity(ps);
}

} // extern "C"
