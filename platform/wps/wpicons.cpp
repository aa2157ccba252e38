// wpicons.cpp - objects' pictures: a program's Icon through the icon theme
// (hicolor, then the pixmaps directory; PNG files), else a generic picture
// drawn for the object's kind.
#include "wpsinternal.hpp"
#include "gpi_bitmap.hpp"

#include <cairo.h>
#include <algorithm>
#include <cmath>
#include <glib.h>
#include <sys/stat.h>

namespace os2::wps {

namespace {

// Icons larger than this are not pictures of icons; they are not read.
constexpr off_t MAX_ICON_BYTES = 1 << 20;

// Uses stat, so a symbolic link to a regular file counts as a file. A path that can't be examined,
// a directory, or a file over the limit gives false; a file of exactly 1048576 bytes still passes.
bool isFile(const std::string &p)
{
    struct stat sb;
    return stat(p.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && sb.st_size <= MAX_ICON_BYTES;
}

// The PNG of an icon name, nearest to cx among the theme's sizes.
std::string themeIcon(const std::string &name, LONG cx)
{
    // The name is pasted into paths below, so ".." is refused anywhere in it, before the absolute
    // case is looked at. This also drops a harmless name such as "a..b".
    if (name.empty() || name.size() > 200 || name.find("..") != std::string::npos)
        return std::string();
    // An absolute name skips the theme search and cx plays no part. The length test must come
    // first, because size() - 4 would wrap round for a shorter name. The suffix match is
    // case-sensitive.
    if (name[0] == '/')
        return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 && isFile(name) ? name
                                                                                              : std::string();
    std::vector<std::string> bases;
    // The user's own directory goes in first, so its icons win over the system ones.
    std::string home = os2::setting("XDG_DATA_HOME");
    bases.push_back((home.empty() ? std::string(g_get_home_dir()) + "/.local/share" : home) + "/icons");
    std::string sys = os2::setting("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    gchar **dirs = g_strsplit(sys.c_str(), ":", 0);
    // Empty and relative entries of the list are skipped. The array from g_strsplit ends in a null
    // pointer, which stops the loop.
    for (gchar **it = dirs; *it; it++)
        if (**it == '/')
            bases.push_back(std::string(*it) + "/icons");
    g_strfreev(dirs);
    static const int sizes[] = {32, 48, 24, 64, 22, 16, 128, 256};
    std::vector<int> order(std::begin(sizes), std::end(sizes));
    // Sorted by distance from cx; on a tie the stable sort keeps the order of the table. For cx =
    // 40, both 32 and 48 are 8 away, so the order is 32, 48, 24, 22, 64, 16, 128, 256.
    std::stable_sort(order.begin(), order.end(), [cx](int a, int b) {
        return std::abs(a - (int)cx) < std::abs(b - (int)cx);
    });
    // The directory outranks the size: a 256 pixel icon in an earlier directory is taken before an
    // exact match in a later one.
    for (const std::string &b : bases)
        for (int s : order) {
            std::string p = b + "/hicolor/" + std::to_string(s) + "x" + std::to_string(s) + "/apps/" + name + ".png";
            if (isFile(p))
                return p;
        }
    std::string pix = "/usr/share/pixmaps/" + name + ".png";
    return isFile(pix) ? pix : std::string();
}

void roundRect(cairo_t *cr, double x, double y, double w, double h, double r)
{
    // Starts a fresh subpath, so that no line is drawn from an earlier current point to the first
    // arc. Cairo itself joins the arcs with the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The generic picture of a kind, on a transparent square.
void drawGeneric(cairo_t *cr, Kind k, double s)
{
    // The line is a 32nd of the side but at least one unit: 2 for s = 64, 1 for s = 32 and below.
    cairo_set_line_width(cr, std::max(1.0, s / 32));
    switch (k) {
    case Kind::Folder:
    case Kind::Desktop:
    case Kind::Applications:
        cairo_move_to(cr, s * 0.06, s * 0.25);
        cairo_line_to(cr, s * 0.40, s * 0.25);
        cairo_line_to(cr, s * 0.48, s * 0.34);
        cairo_line_to(cr, s * 0.94, s * 0.34);
        cairo_line_to(cr, s * 0.94, s * 0.85);
        cairo_line_to(cr, s * 0.06, s * 0.85);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.98, 0.82, 0.30);
        // Keeps the path for the outline stroke that follows; a plain cairo_fill would clear it.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.55, 0.40, 0.05);
        cairo_stroke(cr);
        if (k == Kind::Applications) {
            cairo_rectangle(cr, s * 0.36, s * 0.48, s * 0.28, s * 0.24);
            cairo_set_source_rgb(cr, 0.25, 0.35, 0.70);
            cairo_fill(cr);
        }
        break;
    case Kind::Program:
        roundRect(cr, s * 0.08, s * 0.14, s * 0.84, s * 0.72, s * 0.06);
        cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_stroke(cr);
        // The title bar is painted after the outline and so covers the upper part of it.
        cairo_rectangle(cr, s * 0.08, s * 0.14, s * 0.84, s * 0.16);
        cairo_set_source_rgb(cr, 0.16, 0.30, 0.62);
        cairo_fill(cr);
        break;
    case Kind::Abstract:
        cairo_move_to(cr, s * 0.5, s * 0.08);
        cairo_line_to(cr, s * 0.92, s * 0.5);
        cairo_line_to(cr, s * 0.5, s * 0.92);
        cairo_line_to(cr, s * 0.08, s * 0.5);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.45, 0.72, 0.45);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.1, 0.35, 0.1);
        cairo_stroke(cr);
        break;
    // A page with its corner cut off, for data files and for each kind without a case above.
    default:
        cairo_move_to(cr, s * 0.2, s * 0.06);
        cairo_line_to(cr, s * 0.62, s * 0.06);
        cairo_line_to(cr, s * 0.82, s * 0.26);
        cairo_line_to(cr, s * 0.82, s * 0.94);
        cairo_line_to(cr, s * 0.2, s * 0.94);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        cairo_stroke(cr);
        break;
    }
}

} // namespace

} // namespace os2::wps

using namespace os2::wps;

extern "C" HBITMAP APIENTRY WpsCreateIconBitmap(WPObject *obj, LONG cx, LONG cy)
{
    ObjState *st = state(obj);
    if (!st || cx <= 0 || cy <= 0 || cx > 512 || cy > 512)
        return NULLHANDLE;
    bool shadow = st->kind == Kind::Shadow;
    WPObject *shown = obj;
    // Without a target, shown stays equal to obj; the generic branch below tests for that.
    if (shadow)
        if (WPObject *o = _wpQueryShadowedObject(obj, FALSE))
            shown = o;
    ObjState *ss = state(shown);
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cx, cy);
    cairo_t *cr = cairo_create(img);
    cairo_surface_t *png = nullptr;
    if (ss->kind == Kind::Program) {
        std::string file = themeIcon(ss->entry.icon, cx);
        if (!file.empty()) {
            png = cairo_image_surface_create_from_png(file.c_str());
            // Cairo reports a failed read through the surface's status, not a null pointer. The
            // error surface must still be destroyed, and clearing png leads to the generic
            // picture.
            if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(png);
                png = nullptr;
            }
        }
    }
    if (png) {
        double w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
        // The smaller ratio fits the whole picture in and keeps its proportions. A 64x32 PNG in a
        // 32x32 bitmap gets f = 0.5 and is moved down by 8 to centre it.
        double f = std::min(cx / w, cy / h);
        cairo_translate(cr, (cx - w * f) / 2, (cy - h * f) / 2);
        cairo_scale(cr, f, f);
        cairo_set_source_surface(cr, png, 0, 0);
        cairo_paint(cr);
        // Undoes the shift and scale, so that the shadow's mark is drawn in bitmap pixels.
        cairo_identity_matrix(cr);
        cairo_surface_destroy(png);
    } else {
        // A shadow without a target is drawn as a data file. The picture fills a square of the
        // shorter side, starting at the top left.
        drawGeneric(cr, shown == obj && shadow ? Kind::DataFile : ss->kind, std::min(cx, cy));
    }
    if (shadow) {
        // A shadow's mark: a small arrow in the lower left corner.
        double s = std::min(cx, cy);
        cairo_rectangle(cr, 0, s * 0.62, s * 0.38, s * 0.38);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_move_to(cr, s * 0.06, s * 0.94);
        cairo_line_to(cr, s * 0.30, s * 0.70);
        // A second subpath in the same stroke: the shaft is already laid down, and this adds the
        // two edges of the arrowhead, which meet at its tip.
        cairo_move_to(cr, s * 0.14, s * 0.70);
        cairo_line_to(cr, s * 0.30, s * 0.70);
        cairo_line_to(cr, s * 0.30, s * 0.86);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Finishes any pending drawing before the surface is handed over for conversion.
    cairo_surface_flush(img);
    HBITMAP hbm = os2::gpiBitmapFromSurface(img);
    cairo_surface_destroy(img);
    return hbm;
}
