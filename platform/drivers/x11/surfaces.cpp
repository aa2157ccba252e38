// surfaces.cpp - our top-level windows on X: create, map, move, size,
// restack, paint and pointer shapes.
//
// The GPI paints into an image surface that stays with the window (a
// backing store); a flush puts the painted part to the X window. An
// expose is repainted from that image; only a window that has never been
// painted asks the window manager to paint it. Puts of a popup (placed
// where we put it) cover only its part on the screen. A popup just mapped
// is painted whole by the window manager, so its exposes wait for that
// paint; and an expose the server generated before it got a put of the
// whole window is not put again: a menu shown and painted at once reaches
// the screen once, with its new content.
#include "x11driver.hpp"
#include "pmframe.h"
#include "pmwin.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrender.h>
#include <algorithm>
#include <cairo-xlib.h>
#include <dlfcn.h>
#include <unistd.h>

namespace os2::x11 {

namespace {

LONG width(const RECTL &rc) { return rc.xRight - rc.xLeft; }
LONG height(const RECTL &rc) { return rc.yTop - rc.yBottom; }

cairo_surface_t *newImage(LONG cx, LONG cy)
{
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::clamp<LONG>(cx, 1, 16384),
                                      std::clamp<LONG>(cy, 1, 16384));
}

} // namespace

Surface *X11Driver::surfaceOf(HWND hwnd)
{
    auto it = surfaces_.find(hwnd);
    return it == surfaces_.end() ? nullptr : &it->second;
}

Surface *X11Driver::surfaceOfWin(::Window w)
{
    auto it = surfaceWin_.find(w);
    return it == surfaceWin_.end() ? nullptr : surfaceOf(it->second);
}

SIZEL X11Driver::screenSize()
{
    std::lock_guard lk(mu_);
    return SIZEL{scrW_, scrH_};
}

bool X11Driver::createSurface(HWND hwnd, const RECTL &rc, ULONG flags)
{
    if (!hwnd)
        return false;
    cairo_surface_t *img = newImage(width(rc), height(rc));
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return false;
    }
    std::lock_guard lk(mu_);
    if (!usable()) {
        cairo_surface_destroy(img);
        return false;
    }
    if (Surface *old = surfaceOf(hwnd)) {
        if (old->xs)
            cairo_surface_destroy(old->xs);
        cairo_surface_destroy(old->img);
        surfaceWin_.erase(old->win);
        XDestroyWindow(dpy_, old->win);
        surfaces_.erase(hwnd);
    }
    int w = std::clamp<LONG>(width(rc), 1, 16384), h = std::clamp<LONG>(height(rc), 1, 16384);
    XSetWindowAttributes a{};
    a.background_pixmap = None;          // no flash of background before the first paint
    a.bit_gravity = NorthWestGravity;
    a.override_redirect = (flags & SURF_POPUP) ? True : False;
    a.save_under = (flags & SURF_SAVEBITS) ? True : False;
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                   KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
    ::Window win = XCreateWindow(dpy_, root_, rc.xLeft, scrH_ - rc.yTop, w, h, 0, CopyFromParent, InputOutput,
                                 CopyFromParent,
                                 CWBackPixmap | CWBitGravity | CWOverrideRedirect | CWSaveUnder | CWEventMask, &a);
    if (!win) {
        cairo_surface_destroy(img);
        return false;
    }
    // Our frames draw their own title bars: ask a window manager for no
    // decoration, to keep them where we put them, and not to kill us on close.
    if (!(flags & SURF_POPUP)) {
        long motif[5] = {2 /* decorations */, 0, 0, 0, 0};
        XChangeProperty(dpy_, win, a_.MOTIF_WM_HINTS, a_.MOTIF_WM_HINTS, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(motif), 5);
        XSizeHints sh{};
        sh.flags = USPosition | USSize;
        XSetWMNormalHints(dpy_, win, &sh);
        XSetWMProtocols(dpy_, win, &a_.WM_DELETE_WINDOW, 1);
        // The focus comes from the window manager of the platform, which
        // judges clicks itself (a click in the overview must not take the
        // focus): the display's manager is not to focus our frames.
        XWMHints wmh{};
        wmh.flags = InputHint;
        wmh.input = False;
        XSetWMHints(dpy_, win, &wmh);
        xdndMakeAware(dpy_, win);
    }
    long pid = getpid();
    XChangeProperty(dpy_, win, a_.NET_WM_PID, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&pid), 1);
    XClassHint ch{const_cast<char *>("zeq"), const_cast<char *>("Zeq")};
    XSetClassHint(dpy_, win, &ch);
    if (curCursor_)
        XDefineCursor(dpy_, win, curCursor_);
    Surface &s = surfaces_[hwnd];
    s.hwnd = hwnd;
    s.win = win;
    s.rc = rc;
    s.flags = flags;
    s.visible = (flags & SURF_VISIBLE) != 0;
    s.img = img;
    if (!directPut_)
        s.xs = cairo_xlib_surface_create(dpy_, win, visual_, w, h);
    surfaceWin_[win] = hwnd;
    if (s.visible)
        XMapRaised(dpy_, win);
    XFlush(dpy_);
    return true;
}

void X11Driver::destroySurface(HWND hwnd)
{
    std::lock_guard lk(mu_);
    Surface *s = surfaceOf(hwnd);
    if (!s)
        return;
    // cairo frees its server resources on destroy: on a lost connection
    // that would wait for a reply forever, so the X side is left alone.
    if (s->xs && usable())
        cairo_surface_destroy(s->xs);
    cairo_surface_destroy(s->img);   // a PS still painting keeps its own reference
    surfaceWin_.erase(s->win);
    if (usable()) {
        XDestroyWindow(dpy_, s->win);
        XFlush(dpy_);
    }
    surfaces_.erase(hwnd);
}

void X11Driver::showSurface(HWND hwnd, bool visible)
{
    std::lock_guard lk(mu_);
    Surface *s = surfaceOf(hwnd);
    if (!s || !usable())
        return;
    s->visible = visible;
    // Only a popup is surely repainted whole when it is shown again.
    if (visible && s->painted && (s->flags & SURF_POPUP))
        s->mapPending = true;
    if (visible && s->above)
        setAboveProperty(*s);   // a manager drops the state when the window is withdrawn
    if (visible)
        XMapWindow(dpy_, s->win);
    else
        XUnmapWindow(dpy_, s->win);
    XFlush(dpy_);
}

void X11Driver::setSurfaceRect(HWND hwnd, const RECTL &rc)
{
    std::lock_guard lk(mu_);
    Surface *s = surfaceOf(hwnd);
    if (!s || !usable())
        return;
    int w = std::clamp<LONG>(width(rc), 1, 16384), h = std::clamp<LONG>(height(rc), 1, 16384);
    if (width(rc) != width(s->rc) || height(rc) != height(s->rc)) {
        // As the server resizes: content anchored at the upper left.
        cairo_surface_t *img = newImage(w, h);
        if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(img);
            return;
        }
        cairo_surface_flush(s->img);
        cairo_t *cr = cairo_create(img);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, s->img, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s->img);
        s->img = img;
        if (s->xs)
            cairo_xlib_surface_set_size(s->xs, w, h);
    }
    s->rc = rc;
    XMoveResizeWindow(dpy_, s->win, rc.xLeft, scrH_ - rc.yTop, w, h);
    XFlush(dpy_);
}

void X11Driver::restackSurface(HWND hwnd, const StackRef &behind)
{
    std::lock_guard lk(mu_);
    Surface *s = surfaceOf(hwnd);
    if (!s || !usable())
        return;
    ::Window sibling = 0;
    if (behind.foreign) {
        if (Client *c = clientOf(behind.foreign))
            sibling = c->frame;
    } else if (behind.surface) {
        if (Surface *b = surfaceOf(behind.surface))
            sibling = b->win;
    }
    if (behind.bottom) {
        // Below all: the same request bare and in a manager's frame.
        XLowerWindow(dpy_, s->win);
    } else if (!sibling) {
        XRaiseWindow(dpy_, s->win);
    } else {
        // Siblings must share the parent; a window manager's frame does
        // not, and then the request goes to the manager, which decides.
        XWindowChanges wc{};
        wc.sibling = sibling;
        wc.stack_mode = Below;
        XConfigureWindow(dpy_, s->win, CWSibling | CWStackMode, &wc);
    }
    XFlush(dpy_);
}

cairo_surface_t *X11Driver::surface(HWND hwnd)
{
    std::lock_guard lk(mu_);
    Surface *s = surfaceOf(hwnd);
    return s ? s->img : nullptr;
}

// Cuts a part of a window (window coordinates) to what is on the screen.
static void clipToScreen(const RECTL &rcScreen, LONG scrW, LONG scrH, int *x0, int *y0, int *x1, int *y1)
{
    // The window's origin in X coordinates, from its PM rectangle.
    LONG wx = rcScreen.xLeft, wy = scrH - rcScreen.yTop;
    *x0 = std::max<LONG>(*x0, -wx);
    *y0 = std::max<LONG>(*y0, -wy);
    *x1 = std::min<LONG>(*x1, scrW - wx);
    *y1 = std::min<LONG>(*y1, scrH - wy);
}

// Puts a part of the image (window coordinates) as far as it is on the
// screen; true when that was the whole window.
bool X11Driver::putPart(Surface &s, int x, int y, int w, int h)
{
    Display *dpy = dpy_;
    LONG scrW = scrW_, scrH = scrH_;
    int iw = cairo_image_surface_get_width(s.img), ih = cairo_image_surface_get_height(s.img);
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, iw), y1 = std::min(y + h, ih);
    // Whole: all of the window that the screen shows. Only a popup is
    // surely where its rectangle says; a window manager may move the rest.
    bool whole = x0 == 0 && y0 == 0 && x1 == iw && y1 == ih;
    if (s.flags & SURF_POPUP)
        clipToScreen(s.rc, scrW, scrH, &x0, &y0, &x1, &y1);
    unsigned long serial = NextRequest(dpy);
    if (whole)
        s.wholePut = serial;
    if (x1 <= x0 || y1 <= y0)
        return whole;
    if (directPut_) {
        putImagePixels(dpy, s.win, putGc_, s.img, 24, x0, y0, x1 - x0, y1 - y0, x0, y0);
        return whole;
    }
    if (!s.xs)
        return whole;
    cairo_surface_flush(s.img);
    cairo_t *cr = cairo_create(s.xs);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, s.img, 0, 0);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s.xs);
    return whole;
}

// An expose: the server lost that part of the window.
void X11Driver::putImage(Surface &s, int x, int y, int w, int h)
{
    // Every event read so far was generated before that put reached the
    // server, this one too: what it lost has been put since.
    if (s.mapPending || (s.wholePut && LastKnownRequestProcessed(dpy_) < s.wholePut))
        return;
    putPart(s, x, y, w, h);
}

// A window painted a primitive at a time (a PS of its own, flushed after
// each call) would otherwise cost a put and a flush per line.
static constexpr auto kPutGap = std::chrono::milliseconds(4);

void X11Driver::flush(HWND hwnd, const RECTL &rc)
{
    std::lock_guard lk(mu_);
    Surface *s = surfaceOf(hwnd);
    if (!s || !usable())
        return;
    cairo_surface_mark_dirty(s->img);
    s->painted = true;
    // Screen coordinates to the window's, origin upper left.
    int x = rc.xLeft - s->rc.xLeft;
    int y = s->rc.yTop - rc.yTop;
    auto now = std::chrono::steady_clock::now();
    if (s->putWaiting || now - s->lastPut < kPutGap) {
        // Put with what follows, by the event thread when it is due.
        int x1 = x + int(width(rc)), y1 = y + int(height(rc));
        if (!s->putWaiting) {
            s->putWaiting = true;
            s->waitX0 = x;
            s->waitY0 = y;
            s->waitX1 = x1;
            s->waitY1 = y1;
            wake();
        } else {
            s->waitX0 = std::min(s->waitX0, x);
            s->waitY0 = std::min(s->waitY0, y);
            s->waitX1 = std::max(s->waitX1, x1);
            s->waitY1 = std::max(s->waitY1, y1);
        }
        return;
    }
    putPart(*s, x, y, width(rc), height(rc));
    s->lastPut = now;
    s->mapPending = false;
    XFlush(dpy_);
}

void X11Driver::putWaitingPart(Surface &s)
{
    s.putWaiting = false;
    putPart(s, s.waitX0, s.waitY0, s.waitX1 - s.waitX0, s.waitY1 - s.waitY0);
    s.lastPut = std::chrono::steady_clock::now();
    s.mapPending = false;
}

int X11Driver::putsDue()
{
    if (!usable())
        return -1;
    auto now = std::chrono::steady_clock::now();
    int next = -1;
    bool put = false;
    for (auto &[h, s] : surfaces_) {
        if (!s.putWaiting)
            continue;
        auto due = s.lastPut + kPutGap;
        if (due <= now) {
            putWaitingPart(s);
            put = true;
            continue;
        }
        int ms = int(std::chrono::ceil<std::chrono::milliseconds>(due - now).count());
        next = next < 0 ? ms : std::min(next, ms);
    }
    if (put)
        XFlush(dpy_);
    return next;
}

// ---- pointer --------------------------------------------------------------------

POINTL X11Driver::pointerPos()
{
    std::lock_guard lk(mu_);
    if (!usable())
        return POINTL{0, 0};
    ::Window r, c;
    int rx = 0, ry = 0, wx, wy;
    unsigned mask;
    if (!XQueryPointer(dpy_, root_, &r, &c, &rx, &ry, &wx, &wy, &mask))
        return POINTL{0, 0};
    return toPM(rx, ry);
}

void X11Driver::setPointerPos(POINTL pt)
{
    std::lock_guard lk(mu_);
    if (!usable())
        return;
    int x = std::clamp<LONG>(pt.x, 0, scrW_ - 1);
    int y = std::clamp<LONG>(scrH_ - 1 - pt.y, 0, scrH_ - 1);
    // Done when it returns, as PM's is: a program asking the server next
    // (another client) must find the pointer there.
    XWarpPointer(dpy_, None, root_, 0, 0, 0, 0, x, y);
    XSync(dpy_, False);
}

Cursor X11Driver::fontCursor(ULONG sptr)
{
    unsigned shape;
    switch (sptr) {
    case SPTR_TEXT: shape = XC_xterm; break;
    case SPTR_WAIT: shape = XC_watch; break;
    case SPTR_SIZE: shape = XC_sizing; break;
    case SPTR_MOVE: shape = XC_fleur; break;
    case SPTR_SIZENWSE: shape = XC_top_left_corner; break;
    case SPTR_SIZENESW: shape = XC_top_right_corner; break;
    case SPTR_SIZEWE: shape = XC_sb_h_double_arrow; break;
    case SPTR_SIZENS: shape = XC_sb_v_double_arrow; break;
    case SPTR_ILLEGAL: shape = XC_X_cursor; break;
    case SPTR_ICONQUESTION: shape = XC_question_arrow; break;
    default: shape = XC_left_ptr; break;
    }
    auto it = fontCursors_.find(shape);
    if (it != fontCursors_.end())
        return it->second;
    Cursor c = XCreateFontCursor(dpy_, shape);
    fontCursors_[shape] = c;
    return c;
}

// A hidden pointer: an empty one-pixel shape.
Cursor X11Driver::blankCursor()
{
    auto it = fontCursors_.find(~0u);
    if (it != fontCursors_.end())
        return it->second;
    static const char zero[1] = {0};
    Pixmap pm = XCreateBitmapFromData(dpy_, root_, zero, 1, 1);
    XColor black{};
    Cursor c = XCreatePixmapCursor(dpy_, pm, pm, &black, &black, 0, 0);
    XFreePixmap(dpy_, pm);
    fontCursors_[~0u] = c;
    return c;
}

// An image pointer through the render extension, looked up at run time
// so that a server or library without it falls back to the cursor font.
Cursor X11Driver::imageCursor(cairo_surface_t *image, POINTL hotspot)
{
    using FindFmt = XRenderPictFormat *(*)(Display *, int);
    using CreatePic = Picture (*)(Display *, Drawable, const XRenderPictFormat *, unsigned long,
                                  const XRenderPictureAttributes *);
    using CreateCur = Cursor (*)(Display *, Picture, unsigned, unsigned);
    using FreePic = void (*)(Display *, Picture);
    static void *lib = dlopen("libXrender.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib)
        lib = dlopen("libXrender.so.1", RTLD_LAZY);
    if (!lib || !image || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE)
        return 0;
    auto findFmt = reinterpret_cast<FindFmt>(dlsym(lib, "XRenderFindStandardFormat"));
    auto createPic = reinterpret_cast<CreatePic>(dlsym(lib, "XRenderCreatePicture"));
    auto createCur = reinterpret_cast<CreateCur>(dlsym(lib, "XRenderCreateCursor"));
    auto freePic = reinterpret_cast<FreePic>(dlsym(lib, "XRenderFreePicture"));
    int ev, er;
    auto query = reinterpret_cast<Bool (*)(Display *, int *, int *)>(dlsym(lib, "XRenderQueryExtension"));
    if (!findFmt || !createPic || !createCur || !freePic || !query || !query(dpy_, &ev, &er))
        return 0;
    cairo_surface_flush(image);
    int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    if (w <= 0 || h <= 0 || w > 256 || h > 256)
        return 0;
    XRenderPictFormat *fmt = findFmt(dpy_, PictStandardARGB32);
    if (!fmt)
        return 0;
    Pixmap pm = XCreatePixmap(dpy_, root_, w, h, 32);
    // Premultiplied ARGB, as the picture format wants it.
    cairo_surface_t *argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t *cr = cairo_create(argb);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    GC gc = XCreateGC(dpy_, pm, 0, nullptr);
    putImagePixels(dpy_, pm, gc, argb, 32, 0, 0, w, h, 0, 0);
    XFreeGC(dpy_, gc);
    cairo_surface_destroy(argb);
    Picture pic = createPic(dpy_, pm, fmt, 0, nullptr);
    // The hot spot comes from below (PM); the cursor wants it from above.
    unsigned hx = std::clamp<LONG>(hotspot.x, 0, w - 1), hy = std::clamp<LONG>(h - 1 - hotspot.y, 0, h - 1);
    Cursor c = createCur(dpy_, pic, hx, hy);
    freePic(dpy_, pic);
    XFreePixmap(dpy_, pm);
    return c;
}

void X11Driver::setPointerShape(HWND hwnd, ULONG sptr, cairo_surface_t *image, POINTL hotspot)
{
    std::lock_guard lk(mu_);
    if (!usable())
        return;
    // The pointer is one for all our windows, as on PM.
    Cursor c = 0, old = imgCursor_;
    if (image)
        c = imageCursor(image, hotspot);
    imgCursor_ = c;
    if (!c)
        c = (image || sptr) ? fontCursor(image ? SPTR_ARROW : sptr) : blankCursor();
    curCursor_ = c;
    for (auto &[h, s] : surfaces_)
        XDefineCursor(dpy_, s.win, c);
    if (old)
        XFreeCursor(dpy_, old);
    XFlush(dpy_);
}

} // namespace os2::x11
