// root.cpp - the desktop background on the root window, and the bell.
//
// The background pixmap is made on a connection of its own that closes in
// RetainPermanent mode, so it can outlive us when the user asked for a
// background; _XROOTPMAP_ID tells other programs (terminals with
// transparency, pagers) which pixmap it is. When it is not to be kept we
// free it at close (KillClient on its resource) and give the root its
// default background back.
#include "x11driver.hpp"

#include <X11/Xatom.h>
#include <algorithm>
#include <cairo-xlib.h>

namespace os2::x11 {

void X11Driver::restoreRoot()
{
    if (!rootPixmap_ || !usable())
        return;
    XSetWindowBackgroundPixmap(dpy_, root_, None);   // None on the root: its default
    XClearWindow(dpy_, root_);
    for (Atom prop : {a_.XROOTPMAP_ID, a_.ESETROOT_PMAP_ID}) {
        long v = 0;
        if (cardinalProperty(root_, prop, &v) && XID(v) == rootPixmap_)
            XDeleteProperty(dpy_, root_, prop);
    }
    XKillClient(dpy_, rootPixmap_);
    rootPixmap_ = 0;
    keepRoot_ = false;
    XFlush(dpy_);
}

void X11Driver::setRootBackground(cairo_surface_t *image, BackgroundMode mode, ULONG tiles, bool keepAfterExit)
{
    std::lock_guard lk(mu_);
    if (!usable())
        return;
    if (!image || mode == BG_NONE || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        restoreRoot();
        return;
    }
    cairo_surface_flush(image);
    double iw = 0, ih = 0;
    if (cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE) {
        iw = cairo_image_surface_get_width(image);
        ih = cairo_image_surface_get_height(image);
    }
    if (iw <= 0 || ih <= 0) {
        restoreRoot();
        return;
    }
    Display *t = XOpenDisplay(dpyName_.c_str());
    if (!t)
        return;
    // The server going away meanwhile is the driver's loss, and must not
    // end the process.
    bgDpy_ = t;
    installExitHandler(t);
    int scr = DefaultScreen(t);
    ::Window root = RootWindow(t, scr);
    int w = scrW_, h = scrH_;
    Pixmap pm = XCreatePixmap(t, root, w, h, DefaultDepth(t, scr));
    // Drawn here and put as it is where the screen takes our pixels.
    cairo_surface_t *xs = directPut_ ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)
                                     : cairo_xlib_surface_create(t, pm, DefaultVisual(t, scr), w, h);
    cairo_t *cr = cairo_create(xs);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_pattern_t *pat = cairo_pattern_create_for_surface(image);
    cairo_matrix_t m;
    switch (mode) {
    case BG_SCALED:
        // The pattern matrix maps device to image space; the edges are
        // padded so that they do not fade into the black below.
        cairo_matrix_init_scale(&m, iw / w, ih / h);
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
        break;
    case BG_TILED: {
        cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
        if (tiles > 0) {
            // tiles images across and down the screen
            double tw = double(w) / tiles, th = double(h) / tiles;
            cairo_matrix_init_scale(&m, iw / std::max(tw, 1.0), ih / std::max(th, 1.0));
        } else {
            cairo_matrix_init_identity(&m);
        }
        break;
    }
    default:   // centred at its own size
        cairo_matrix_init_translate(&m, -(w - iw) / 2, -(h - ih) / 2);
        break;
    }
    cairo_pattern_set_matrix(pat, &m);
    cairo_set_source(cr, pat);
    if (mode == BG_NORMAL)
        cairo_rectangle(cr, (w - iw) / 2, (h - ih) / 2, iw, ih);
    else
        cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(pat);
    cairo_destroy(cr);
    cairo_surface_flush(xs);
    if (directPut_) {
        GC gc = XCreateGC(t, pm, 0, nullptr);
        putImagePixels(t, pm, gc, xs, DefaultDepth(t, scr), 0, 0, w, h, 0, 0);
        XFreeGC(t, gc);
    }
    cairo_surface_destroy(xs);
    XSetWindowBackgroundPixmap(t, root, pm);
    XClearWindow(t, root);
    long v = long(pm);
    Atom a1 = XInternAtom(t, "_XROOTPMAP_ID", False), a2 = XInternAtom(t, "ESETROOT_PMAP_ID", False);
    XChangeProperty(t, root, a1, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<unsigned char *>(&v), 1);
    XChangeProperty(t, root, a2, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<unsigned char *>(&v), 1);
    XSetCloseDownMode(t, RetainPermanent);
    XSync(t, False);
    bgDpy_ = nullptr;
    if (lost_)
        return;   // Xlib's close of a broken connection crashes
    XCloseDisplay(t);
    // The previous background of ours goes once the new one is up.
    if (rootPixmap_)
        XKillClient(dpy_, rootPixmap_);
    rootPixmap_ = pm;
    keepRoot_ = keepAfterExit;
    XFlush(dpy_);
}

void X11Driver::bell(ULONG frequency, ULONG duration)
{
    std::lock_guard lk(mu_);
    if (!usable())
        return;
    XKeyboardState old;
    XGetKeyboardControl(dpy_, &old);
    XKeyboardControl kc{};
    kc.bell_pitch = frequency ? int(std::min<ULONG>(frequency, 20000)) : -1;
    kc.bell_duration = duration ? int(std::min<ULONG>(duration, 10000)) : -1;
    XChangeKeyboardControl(dpy_, KBBellPitch | KBBellDuration, &kc);
    XBell(dpy_, 0);
    // The bell settings are the user's: put them back.
    kc.bell_pitch = int(old.bell_pitch);
    kc.bell_duration = int(old.bell_duration);
    XChangeKeyboardControl(dpy_, KBBellPitch | KBBellDuration, &kc);
    XFlush(dpy_);
}

} // namespace os2::x11
