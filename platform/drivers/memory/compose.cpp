// compose.cpp - the memory driver's screen as an image.
//
// Bottom to top: the desktop colour, the root background image, then the
// one stack of foreign windows and our surfaces. Foreign windows have no
// pixels of their own here, so they are drawn as a plain frame: border,
// title bar with their title, white client.
#include "memdriver.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>

namespace os2::memdrv {

namespace {

// Written beside the target and renamed over it, so that a reader never
// sees half a file, even with several writers of one name.
bool writePng(cairo_surface_t *img, const char *path)
{
    std::string tmp = std::string(path) + ".tmp" + std::to_string(getpid()) + "-" +
                      std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    if (cairo_surface_write_to_png(img, tmp.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

void setRgb(cairo_t *cr, ULONG rgb)
{
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void fillRect(cairo_t *cr, double x, double y, double w, double h, ULONG rgb)
{
    if (w <= 0 || h <= 0)
        return;
    setRgb(cr, rgb);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

constexpr int kBorder = 4;
constexpr int kTitle = 20;

} // namespace

void MemoryDriverImpl::paintForeign(cairo_t *cr, const Foreign &f)
{
    const RECTL &rc = f.info.rc;
    double x = rc.xLeft, y = screen_.cy - rc.yTop;
    double w = rc.xRight - rc.xLeft, h = rc.yTop - rc.yBottom;
    if (w <= 0 || h <= 0)
        return;
    cairo_save(cr);
    fillRect(cr, x, y, w, h, 0xC0C0C0);
    setRgb(cr, 0x404040);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_stroke(cr);
    double ix = x + kBorder, iy = y + kBorder;
    double iw = w - 2 * kBorder, ih = h - 2 * kBorder;
    double th = std::min<double>(kTitle, std::max<double>(ih, 0));
    bool active = f.info.id == activeForeign_;
    fillRect(cr, ix, iy, iw, th, active ? 0x000080 : 0x808080);
    if (th >= 8 && iw > 4 && !f.info.title.empty()) {
        cairo_save(cr);
        cairo_rectangle(cr, ix, iy, iw, th);
        cairo_clip(cr);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, std::min(12.0, th - 6));
        setRgb(cr, 0xFFFFFF);
        cairo_move_to(cr, ix + 4, iy + th - 6);
        cairo_show_text(cr, f.info.title.c_str());
        cairo_restore(cr);
    }
    fillRect(cr, ix, iy + th, iw, ih - th, 0xFFFFFF);
    cairo_restore(cr);
}

// The part of the screen at device (dx, dy), w by h: everything is drawn
// in screen device space and clipped to the part, so that reading one
// pixel costs a one-pixel composition.
cairo_surface_t *MemoryDriverImpl::composeLocked(int dx, int dy, int w, int h)
{
    const int W = screen_.cx, H = screen_.cy;
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t *cr = cairo_create(img);
    cairo_translate(cr, -dx, -dy);
    fillRect(cr, 0, 0, W, H, desktopRgb_);

    if (rootImage_ && root_.mode != BG_NONE) {
        const double iw = root_.imageSize.cx, ih = root_.imageSize.cy;
        cairo_save(cr);
        switch (root_.mode) {
        case BG_NORMAL:
            cairo_set_source_surface(cr, rootImage_, std::floor((W - iw) / 2), std::floor((H - ih) / 2));
            cairo_paint(cr);
            break;
        case BG_SCALED:
            cairo_scale(cr, W / iw, H / ih);
            cairo_set_source_surface(cr, rootImage_, 0, 0);
            cairo_paint(cr);
            break;
        case BG_TILED: {
            // A tile count of n puts n images across and n down; 0 tiles
            // the image at its own size.
            cairo_pattern_t *pat = cairo_pattern_create_for_surface(rootImage_);
            cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
            if (root_.tiles > 0) {
                cairo_matrix_t m;
                cairo_matrix_init_scale(&m, iw * root_.tiles / W, ih * root_.tiles / H);
                cairo_pattern_set_matrix(pat, &m);
            }
            cairo_set_source(cr, pat);
            cairo_paint(cr);
            cairo_pattern_destroy(pat);
            break;
        }
        case BG_NONE:
            break;
        }
        cairo_restore(cr);
    }

    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if (it->foreign) {
            auto f = foreign_.find(it->key);
            if (f != foreign_.end() && f->second.info.visible && !f->second.info.minimized)
                paintForeign(cr, f->second);
        } else {
            auto s = surfaces_.find(HWND(it->key));
            if (s == surfaces_.end() || !s->second.visible)
                continue;
            const RECTL &rc = s->second.rc;
            if (rc.xRight <= rc.xLeft || rc.yTop <= rc.yBottom)
                continue;
            cairo_surface_flush(s->second.img);
            cairo_set_source_surface(cr, s->second.img, s->second.rc.xLeft, H - s->second.rc.yTop);
            cairo_paint(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(img);
    return img;
}

cairo_surface_t *MemoryDriverImpl::screenImage()
{
    std::lock_guard lk(mu_);
    return composeLocked(0, 0, screen_.cx, screen_.cy);
}

ULONG MemoryDriverImpl::screenPixel(LONG x, LONG y)
{
    std::lock_guard lk(mu_);
    if (x < 0 || y < 0 || x >= screen_.cx || y >= screen_.cy)
        return 0;
    cairo_surface_t *img = composeLocked(x, screen_.cy - 1 - y, 1, 1);
    uint32_t px = *reinterpret_cast<const uint32_t *>(cairo_image_surface_get_data(img));
    cairo_surface_destroy(img);
    return px & 0xFFFFFF;
}

bool MemoryDriverImpl::saveScreenPng(const char *path)
{
    if (!path || !*path)
        return false;
    cairo_surface_t *img = screenImage();
    bool ok = writePng(img, path);
    cairo_surface_destroy(img);
    return ok;
}

bool MemoryDriverImpl::saveRectPng(const RECTL &rcIn, const char *path)
{
    if (!path || !*path)
        return false;
    cairo_surface_t *part;
    {
        std::lock_guard lk(mu_);
        RECTL rc;
        rc.xLeft = std::max<LONG>(rcIn.xLeft, 0);
        rc.yBottom = std::max<LONG>(rcIn.yBottom, 0);
        rc.xRight = std::min<LONG>(rcIn.xRight, screen_.cx);
        rc.yTop = std::min<LONG>(rcIn.yTop, screen_.cy);
        if (rc.xRight <= rc.xLeft || rc.yTop <= rc.yBottom)
            return false;
        part = composeLocked(rc.xLeft, screen_.cy - rc.yTop, rc.xRight - rc.xLeft, rc.yTop - rc.yBottom);
    }
    bool ok = writePng(part, path);
    cairo_surface_destroy(part);
    return ok;
}

} // namespace os2::memdrv
