// pixels.cpp - our images put to the server as they are.
//
// cairo's X backend puts large images through shared memory and, before
// the next drawing, waits for the server's completion event in a loop
// that only reading events can end: when the connection breaks meanwhile
// (the server ends at a logout) it never ends, and the driver's lock with
// it. A plain PutImage needs no answer, so our windows, the background
// and pointer shapes are put that way wherever the server takes our
// pixel layout; only a screen of another layout goes through cairo.
#include "x11driver.hpp"

#include <cstdint>

namespace os2::x11 {

int nativeOrder()
{
    const uint16_t one = 1;
    return *reinterpret_cast<const uint8_t *>(&one) ? LSBFirst : MSBFirst;
}

bool takesImagePixels(Display *dpy, int screen)
{
    Visual *v = DefaultVisual(dpy, screen);
    if (!v || v->c_class != TrueColor || DefaultDepth(dpy, screen) != 24 || v->red_mask != 0xff0000 ||
        v->green_mask != 0xff00 || v->blue_mask != 0xff)
        return false;
    int n = 0;
    XPixmapFormatValues *f = XListPixmapFormats(dpy, &n);
    bool ok = false;
    for (int i = 0; i < n; ++i)
        if (f[i].depth == 24)
            ok = f[i].bits_per_pixel == 32;
    if (f)
        XFree(f);
    return ok;
}

bool putImagePixels(Display *dpy, Drawable d, GC gc, cairo_surface_t *img, int depth, int x, int y, int w, int h,
                    int dx, int dy)
{
    if (cairo_surface_get_type(img) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_format_t fmt = cairo_image_surface_get_format(img);
    if (fmt != CAIRO_FORMAT_ARGB32 && fmt != CAIRO_FORMAT_RGB24)
        return false;
    cairo_surface_flush(img);
    XImage xi{};
    xi.width = cairo_image_surface_get_width(img);
    xi.height = cairo_image_surface_get_height(img);
    xi.format = ZPixmap;
    xi.data = reinterpret_cast<char *>(cairo_image_surface_get_data(img));
    xi.byte_order = nativeOrder();
    xi.bitmap_unit = 32;
    xi.bitmap_bit_order = xi.byte_order;
    xi.bitmap_pad = 32;
    xi.depth = depth;
    xi.bytes_per_line = cairo_image_surface_get_stride(img);
    xi.bits_per_pixel = 32;
    xi.red_mask = 0xff0000;
    xi.green_mask = 0xff00;
    xi.blue_mask = 0xff;
    if (!xi.data || !XInitImage(&xi))
        return false;
    XPutImage(dpy, d, gc, &xi, x, y, dx, dy, unsigned(w), unsigned(h));
    return true;
}

} // namespace os2::x11
