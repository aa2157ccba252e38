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
#include <X11/Xlib-xcb.h>
#include <cairo-xlib.h>
#include <cstdlib>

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

namespace {

// The picture as the background shows it, on black, the size of the
// screen.
void drawBackground(cairo_surface_t *canvas, cairo_surface_t *image, BackgroundMode mode, ULONG tiles)
{
    double w = cairo_image_surface_get_width(canvas), h = cairo_image_surface_get_height(canvas);
    double iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
    cairo_t *cr = cairo_create(canvas);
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
            double tw = w / tiles, th = h / tiles;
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
    cairo_surface_flush(canvas);
}

} // namespace

// On a connection of its own, through XCB: a connection that breaks
// there (the server ending at a logout) is an error to see, where Xlib,
// while it opens a display, ends the process. The pixmap, or 0.
Pixmap X11Driver::publishBackground(cairo_surface_t *canvas)
{
    int scrNum = 0;
    xcb_connection_t *c = xcb_connect(dpyName_.c_str(), &scrNum);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return 0;
    }
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < scrNum && it.rem; ++i)
        xcb_screen_next(&it);
    // XCB puts the bytes as they are: the server must read them alike.
    if (!it.rem || it.data->root_depth != 24 ||
        setup->image_byte_order != (nativeOrder() == LSBFirst ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST)) {
        xcb_disconnect(c);
        return publishBackgroundXlib(canvas);
    }
    xcb_window_t root = it.data->root;
    int w = cairo_image_surface_get_width(canvas), h = cairo_image_surface_get_height(canvas);
    int stride = cairo_image_surface_get_stride(canvas);
    const uint8_t *data = cairo_image_surface_get_data(canvas);
    xcb_pixmap_t pm = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pm, root, uint16_t(w), uint16_t(h));
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pm, 0, nullptr);
    // As many rows a request as the server takes.
    uint32_t maxBytes = xcb_get_maximum_request_length(c) * 4;
    int rows = std::max<int>(1, int((maxBytes - 64) / uint32_t(stride)));
    for (int y = 0; y < h; y += rows) {
        int n = std::min(rows, h - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pm, gc, uint16_t(w), uint16_t(n), 0, int16_t(y), 0, 24,
                      uint32_t(n * stride), data + size_t(y) * stride);
    }
    xcb_free_gc(c, gc);
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pm);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    for (Atom prop : {a_.XROOTPMAP_ID, a_.ESETROOT_PMAP_ID})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, xcb_atom_t(prop), XCB_ATOM_PIXMAP, 32, 1, &pm);
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    // All of it done before the connection closes.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    bool ok = !xcb_connection_has_error(c);
    xcb_disconnect(c);
    return ok ? Pixmap(pm) : 0;
}

// For a screen of another pixel layout: through Xlib and cairo.
Pixmap X11Driver::publishBackgroundXlib(cairo_surface_t *canvas)
{
    Display *t = XOpenDisplay(dpyName_.c_str());
    if (!t)
        return 0;
    // The server going away meanwhile is the driver's loss, and must not
    // end the process.
    bgDpy_ = t;
    installExitHandler(t);
    int scr = DefaultScreen(t);
    ::Window root = RootWindow(t, scr);
    int w = cairo_image_surface_get_width(canvas), h = cairo_image_surface_get_height(canvas);
    Pixmap pm = XCreatePixmap(t, root, w, h, DefaultDepth(t, scr));
    cairo_surface_t *xs = cairo_xlib_surface_create(t, pm, DefaultVisual(t, scr), w, h);
    cairo_t *cr = cairo_create(xs);
    cairo_set_source_surface(cr, canvas, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(xs);
    cairo_surface_destroy(xs);
    XSetWindowBackgroundPixmap(t, root, pm);
    XClearWindow(t, root);
    long v = long(pm);
    for (Atom prop : {a_.XROOTPMAP_ID, a_.ESETROOT_PMAP_ID})
        XChangeProperty(t, root, prop, XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<unsigned char *>(&v), 1);
    XSetCloseDownMode(t, RetainPermanent);
    XSync(t, False);
    bgDpy_ = nullptr;
    if (lost_)
        return 0;   // Xlib's close of a broken connection crashes
    XCloseDisplay(t);
    return pm;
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
    int w = scrW_, h = scrH_;
    cairo_surface_t *canvas = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(canvas) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(canvas);
        return;
    }
    drawBackground(canvas, image, mode, tiles);
    Pixmap pm = directPut_ ? publishBackground(canvas) : publishBackgroundXlib(canvas);
    cairo_surface_destroy(canvas);
    if (!pm || lost_)
        return;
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
