// draw.cpp - lines, boxes, arcs, areas and pels.
//
// Pels are whole: lines and outlines are drawn without anti-aliasing
// through pel centres and include both end points, as PM draws them.
#include "gpi_internal.hpp"

#include <algorithm>
#include <cmath>

using namespace os2;
using namespace os2::gpi;

namespace {

// Sets pen width, caps, joins and dashes for one stroke. The width is 16.16 fixed point, rounded
// to whole pels and at least 1: 0x18000 is 1.5 and becomes 2.
void setLineStyle(PS &ps, cairo_t *cr)
{
    double w = std::max(1.0, std::round(ps.lineWidth / 65536.0));
    if (ps.lineWidth == LINEWIDTH_DEFAULT)
        w = 1;
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    static const double dot[] = {1, 1}, shortdash[] = {4, 2}, dashdot[] = {6, 2, 1, 2},
                        doubledot[] = {1, 1, 1, 3}, longdash[] = {8, 2}, dashdoubledot[] = {6, 2, 1, 2, 1, 2};
    // With square caps a dash grows by the width; shorten the dashes by it.
    auto dash = [&](const double *d, int n) {
        std::vector<double> v(d, d + n);
        // Even entries are dashes and odd ones gaps. At width 1 the square caps add half a pel at
        // each end, so {4, 2} becomes about {3, 3} and still shows 4 on and 2 off. A dot of 1
        // keeps a tiny length above zero and is drawn by its caps.
        for (int i = 0; i < n; i++)
            v[i] = (i % 2 == 0) ? std::max(0.0, v[i] - 1) + 0.0001 : v[i] + 1;
        cairo_set_dash(cr, v.data(), n, 0);
    };
    switch (ps.lineType) {
    case LINETYPE_DOT: dash(dot, 2); break;
    case LINETYPE_ALTERNATE: dash(dot, 2); break;
    case LINETYPE_SHORTDASH: dash(shortdash, 2); break;
    case LINETYPE_DASHDOT: dash(dashdot, 4); break;
    case LINETYPE_DOUBLEDOT: dash(doubledot, 4); break;
    case LINETYPE_LONGDASH: dash(longdash, 2); break;
    case LINETYPE_DASHDOUBLEDOT: dash(dashdoubledot, 6); break;
    // Solid and default lines must clear the dashes, or a pattern set earlier on this context
    // would stay in force.
    default: cairo_set_dash(cr, nullptr, 0, 0); break;
    }
}

// Smallest rectangle holding the points, widened by pad. Right and top are exclusive, hence the +
// 1: (2,3) and (5,3) with pad 1 give 1, 2, 7, 5. The list must not be empty, since pts[0] is read
// first.
RECTL boundsOf(const std::vector<POINTL> &pts, LONG pad)
{
    RECTL r{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
    for (const POINTL &p : pts) {
        r.xLeft = std::min(r.xLeft, p.x);
        r.yBottom = std::min(r.yBottom, p.y);
        r.xRight = std::max(r.xRight, p.x + 1);
        r.yTop = std::max(r.yTop, p.y + 1);
    }
    r.xLeft -= pad;
    r.yBottom -= pad;
    r.xRight += pad;
    r.yTop += pad;
    return r;
}

// Strokes a polyline through pel centres.
void strokePolyline(PS &ps, const std::vector<POINTL> &pts)
{
    // This test also protects boundsOf, which needs at least one point.
    if (pts.size() < 2 || ps.lineType == LINETYPE_INVISIBLE)
        return;
    Canvas cv(ps);
    if (!cv.ok())
        return;
    // Room around the points for a thick pen: a width of 3 pels pads by 3, and widths below one
    // pel still pad by 1.
    LONG pad = std::max<LONG>(1, ps.lineWidth / 65536);
    cv.paint(foreRgb(ps), ps.mix, boundsOf(pts, pad), [&](cairo_t *cr) {
        setLineStyle(ps, cr);
        // Looks for a polyline whose points all coincide, which has no direction to stroke.
        bool single = true;
        for (size_t i = 1; i < pts.size(); i++)
            if (pts[i].x != pts[0].x || pts[i].y != pts[0].y)
                single = false;
        if (single) {
            // A line of no length is its one pel.
            cv.rect(pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1);
            cairo_fill(cr);
            return;
        }
        // PS coordinates grow upwards and surface coordinates downwards, so the centre of a pel is
        // half a pel right of dx and half a pel above dy. Without the halves a one-pel line would
        // straddle two rows or columns.
        cairo_move_to(cr, cv.dx(pts[0].x) + 0.5, cv.dy(pts[0].y) - 0.5);
        for (size_t i = 1; i < pts.size(); i++)
            cairo_line_to(cr, cv.dx(pts[i].x) + 0.5, cv.dy(pts[i].y) - 0.5);
        cairo_stroke(cr);
    });
}

// Adds a line's end points to the open area figure. pts[0] is the current position, which the
// figure already ends with, so it is skipped. If no figure exists yet, ps.pos starts one, so
// callers must move the position only after this call.
void addAreaPoints(PS &ps, const std::vector<POINTL> &pts)
{
    if (ps.figures.empty())
        ps.figures.push_back({ps.pos});
    for (size_t i = 1; i < pts.size(); i++)
        ps.figures.back().push_back(pts[i]);
}

} // namespace

extern "C" {

BOOL APIENTRY GpiSetLineType(HPS hps, LONG lLineType)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    // A range test, so it depends on the line type constants being consecutive.
    if (!ps || lLineType < LINETYPE_DEFAULT || lLineType > LINETYPE_ALTERNATE)
        return FALSE;
    ps->lineType = lLineType;
    journal(ps, "GpiSetLineType", {}, {}, {}, {lLineType}, TRUE);
    return TRUE;
}

LONG APIENTRY GpiQueryLineType(HPS hps)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    return ps ? (ps->lineType == LINETYPE_DEFAULT ? LINETYPE_SOLID : ps->lineType) : LINETYPE_ERROR;
}

BOOL APIENTRY GpiSetLineWidth(HPS hps, FIXED fxLineWidth)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || fxLineWidth < 0)
        return FALSE;
    // The default is stored as LINEWIDTH_NORMAL, so a later query returns that, while the journal
    // keeps the value the caller passed.
    ps->lineWidth = fxLineWidth == LINEWIDTH_DEFAULT ? LINEWIDTH_NORMAL : fxLineWidth;
    journal(ps, "GpiSetLineWidth", {}, {}, {}, {fxLineWidth}, TRUE);
    return TRUE;
}

FIXED APIENTRY GpiQueryLineWidth(HPS hps)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    return ps ? ps->lineWidth : LINEWIDTH_ERROR;
}

BOOL APIENTRY GpiMove(HPS hps, PPOINTL pptlPoint)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !pptlPoint)
        return FALSE;
    ps->pos = *pptlPoint;
    // Inside an area a move starts a new figure, which is how one area can hold several separate
    // outlines or holes.
    if (ps->inArea)
        ps->figures.push_back({*pptlPoint});
    journal(ps, "GpiMove", {*pptlPoint}, {}, {}, {}, TRUE);
    return TRUE;
}

BOOL APIENTRY GpiSetCurrentPosition(HPS hps, PPOINTL pptlPoint)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !pptlPoint)
        return FALSE;
    ps->pos = *pptlPoint;
    journal(ps, "GpiSetCurrentPosition", {*pptlPoint}, {}, {}, {}, TRUE);
    return TRUE;
}

BOOL APIENTRY GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !pptlPoint)
        return FALSE;
    *pptlPoint = ps->pos;
    return TRUE;
}

LONG APIENTRY GpiLine(HPS hps, PPOINTL pptlEndPoint)
{
    // Declared before GpiGuard and therefore released after it. The other calls here that use both
    // guards keep the same order.
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !pptlEndPoint)
        return GPI_ERROR;
    std::vector<POINTL> pts{ps->pos, *pptlEndPoint};
    journal(ps, "GpiLine", pts, {}, {}, {}, GPI_OK);
    // Inside an area nothing is drawn yet: the points are collected and GpiEndArea paints them.
    if (ps->inArea)
        addAreaPoints(*ps, pts);
    else
        strokePolyline(*ps, pts);
    // Updated last, because the start point and addAreaPoints both need the old position.
    ps->pos = *pptlEndPoint;
    return GPI_OK;
}

LONG APIENTRY GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints)
{
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || lCount < 0 || (lCount > 0 && !aptlPoints))
        return GPI_ERROR;
    // Must return before the end of the function, where aptlPoints[lCount - 1] would read in front
    // of the array.
    if (lCount == 0)
        return GPI_OK;
    // The current position is put in front, so n points give n connected segments.
    std::vector<POINTL> pts{ps->pos};
    pts.insert(pts.end(), aptlPoints, aptlPoints + lCount);
    journal(ps, "GpiPolyLine", pts, {}, {}, {lCount}, GPI_OK);
    if (ps->inArea)
        addAreaPoints(*ps, pts);
    else
        strokePolyline(*ps, pts);
    ps->pos = aptlPoints[lCount - 1];
    return GPI_OK;
}

// Draws the box between the current position and the given corner, in whichever order the corners
// lie, and leaves the current position where it was.
LONG APIENTRY GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound)
{
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !pptlPoint || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL)
        return GPI_ERROR;
    POINTL a = ps->pos, b = *pptlPoint;
    journal(ps, "GpiBox", {a, b}, {}, {}, {lControl, lHRound, lVRound}, GPI_OK);
    LONG x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x), y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
    if (ps->inArea) {
        // Within an area the box becomes a figure of its own, going round its four corners;
        // GpiEndArea closes it.
        ps->figures.push_back({{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}});
        return GPI_OK;
    }
    Canvas cv(*ps);
    if (!cv.ok())
        return GPI_OK;
    RECTL bounds{x1, y1, x2 + 1, y2 + 1};
    // The rounding values are full axis lengths, so they are halved to radii. They are then capped
    // at half the box: a rounding of 20 on a box from x 0 to 10 gives 10, cut to 5, so opposite
    // corners cannot overlap.
    double rx = std::max<LONG>(0, lHRound) / 2.0, ry = std::max<LONG>(0, lVRound) / 2.0;
    rx = std::min(rx, (x2 - x1) / 2.0);
    ry = std::min(ry, (y2 - y1) / 2.0);
    // Path of the box through pel centres (outline) or around pels (fill).
    auto boxPath = [&](cairo_t *cr, double inset) {
        double l = cv.dx(x1) + inset, r = cv.dx(x2 + 1) - inset;
        double t = cv.dy(y2 + 1) + inset, btm = cv.dy(y1) - inset;
        // Both radii must be positive for round corners; if either is zero the box is square.
        if (rx > 0 && ry > 0) {
            cairo_new_sub_path(cr);
            // Each corner is a quarter of a unit circle stretched to rx by ry. The scale is undone
            // before the path is stroked, so the pen keeps an even width. Cairo joins the arcs
            // with straight sides.
            auto corner = [&](double cx, double cy, double a0) {
                cairo_save(cr);
                cairo_translate(cr, cx, cy);
                cairo_scale(cr, rx, ry);
                cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
                cairo_restore(cr);
            };
            corner(r - rx, t + ry, -M_PI / 2);
            corner(r - rx, btm - ry, 0);
            corner(l + rx, btm - ry, M_PI / 2);
            corner(l + rx, t + ry, M_PI);
            cairo_close_path(cr);
        } else {
            cairo_rectangle(cr, l, t, r - l, btm - t);
        }
    };
    ULONG rgb = foreRgb(*ps);
    if (lControl & DRO_FILL) {
        cv.paint(rgb, ps->mix, bounds, [&](cairo_t *cr) {
            boxPath(cr, 0);
            cairo_fill(cr);
        });
    }
    // The fill already covers the border pels. With a mix such as XOR a second pass would change
    // them again and undo the fill there, so the outline is added to a fill only in overpaint
    // mode.
    if ((lControl & DRO_OUTLINE) && ps->lineType != LINETYPE_INVISIBLE && !((lControl & DRO_FILL) && ps->mix != FM_DEFAULT && ps->mix != FM_OVERPAINT)) {
        cv.paint(rgb, ps->mix, bounds, [&](cairo_t *cr) {
            setLineStyle(*ps, cr);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            // A box one pel wide or high would shrink to zero width when inset by half a pel on
            // each side, so it is filled as a strip instead.
            if (x1 == x2 || y1 == y2) {
                boxPath(cr, 0);
                cairo_fill(cr);
            } else {
                boxPath(cr, 0.5);
                cairo_stroke(cr);
            }
        });
    }
    return GPI_OK;
}

BOOL APIENTRY GpiSetArcParams(HPS hps, PARCPARAMS parcp)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !parcp)
        return FALSE;
    ps->arc = *parcp;
    journal(ps, "GpiSetArcParams", {}, {}, {}, {parcp->lP, parcp->lQ, parcp->lR, parcp->lS}, TRUE);
    return TRUE;
}

BOOL APIENTRY GpiQueryArcParams(HPS hps, PARCPARAMS parcp)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !parcp)
        return FALSE;
    *parcp = ps->arc;
    return TRUE;
}

// Draws an ellipse centred on the current position, which does not move. The radii are the arc
// parameters lP and lQ times the fixed-point multiplier: lP 10 with 0x20000 gives a radius of 20.
LONG APIENTRY GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier)
{
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL || fxMultiplier < 0)
        return GPI_ERROR;
    journal(ps, "GpiFullArc", {ps->pos}, {}, {}, {lControl, fxMultiplier}, GPI_OK);
    double m = fxMultiplier / 65536.0;
    double rx = std::fabs((double)ps->arc.lP) * m, ry = std::fabs((double)ps->arc.lQ) * m;
    // A zero radius draws nothing but still succeeds. It also keeps a zero scale, which cairo
    // cannot invert, out of the path below.
    if (rx <= 0 || ry <= 0)
        return GPI_OK;
    Canvas cv(*ps);
    if (!cv.ok())
        return GPI_OK;
    POINTL c = ps->pos;
    // One extra pel on each side leaves room for the outline, and one more on the right and top
    // because those edges are exclusive. Centre 50 with radius 20 gives 29 to 72.
    RECTL bounds{(LONG)std::floor(c.x - rx) - 1, (LONG)std::floor(c.y - ry) - 1,
                 (LONG)std::ceil(c.x + rx) + 2, (LONG)std::ceil(c.y + ry) + 2};
    auto path = [&](cairo_t *cr) {
        cairo_save(cr);
        cairo_translate(cr, cv.dx(c.x) + 0.5, cv.dy(c.y) - 0.5);
        cairo_scale(cr, rx, ry);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // Restored before filling or stroking, so that the radii scale the path and not the pen.
        cairo_restore(cr);
    };
    ULONG rgb = foreRgb(*ps);
    if (lControl & DRO_FILL)
        cv.paint(rgb, ps->mix, bounds, [&](cairo_t *cr) {
            path(cr);
            cairo_fill(cr);
        });
    if (lControl & DRO_OUTLINE)
        cv.paint(rgb, ps->mix, bounds, [&](cairo_t *cr) {
            setLineStyle(*ps, cr);
            path(cr);
            cairo_stroke(cr);
        });
    return GPI_OK;
}

BOOL APIENTRY GpiBeginArea(HPS hps, ULONG flOptions)
{
    GpiGuard g;
    PS *ps = findPS(hps);
    // Areas do not nest: a second begin fails and keeps the figures gathered so far.
    if (!ps || ps->inArea)
        return FALSE;
    ps->inArea = true;
    ps->areaFlags = flOptions;
    ps->figures.clear();
    journal(ps, "GpiBeginArea", {ps->pos}, {}, {}, {(LONG)flOptions}, TRUE);
    return TRUE;
}

LONG APIENTRY GpiEndArea(HPS hps)
{
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !ps->inArea)
        return GPI_ERROR;
    // Area mode ends here on each path below, even when there is nothing to paint.
    ps->inArea = false;
    std::vector<POINTL> all;
    // The figures are flattened into one list for the journal and the bounds; the path itself
    // still uses them separately.
    for (auto &f : ps->figures)
        all.insert(all.end(), f.begin(), f.end());
    journal(ps, "GpiEndArea", all, {}, {}, {(LONG)ps->areaFlags}, GPI_OK);
    if (all.empty())
        return GPI_OK;
    Canvas cv(*ps);
    if (cv.ok()) {
        RECTL bounds = [&] {
            RECTL r{all[0].x, all[0].y, all[0].x + 1, all[0].y + 1};
            for (const POINTL &p : all)
                r = unite(r, RECTL{p.x, p.y, p.x + 1, p.y + 1});
            return r;
        }();
        ULONG rgb = foreRgb(*ps);
        auto path = [&](cairo_t *cr) {
            for (auto &f : ps->figures) {
                // A single point, such as one left by a GpiMove with no line after it, encloses
                // nothing and is skipped.
                if (f.size() < 2)
                    continue;
                cairo_move_to(cr, cv.dx(f[0].x) + 0.5, cv.dy(f[0].y) - 0.5);
                for (size_t i = 1; i < f.size(); i++)
                    cairo_line_to(cr, cv.dx(f[i].x) + 0.5, cv.dy(f[i].y) - 0.5);
                // Figures the program left open are closed with a straight line back to their
                // first point.
                cairo_close_path(cr);
            }
        };
        cv.paint(rgb, ps->mix, bounds, [&](cairo_t *cr) {
            // By default overlapping parts alternate between filled and empty, so an inner figure
            // makes a hole. With BA_WINDING the direction of the outlines decides.
            cairo_set_fill_rule(cr, (ps->areaFlags & BA_WINDING) ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            path(cr);
            // The interior includes the boundary pels.
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        });
    }
    ps->figures.clear();
    return GPI_OK;
}

LONG APIENTRY GpiSetPel(HPS hps, PPOINTL pptlPoint)
{
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !pptlPoint)
        return GPI_ERROR;
    POINTL p = *pptlPoint;
    journal(ps, "GpiSetPel", {p}, {}, {}, {}, GPI_OK);
    Canvas cv(*ps);
    if (cv.ok())
        cv.paint(foreRgb(*ps), ps->mix, RECTL{p.x, p.y, p.x + 1, p.y + 1}, [&](cairo_t *cr) {
            cv.rect(p.x, p.y, p.x + 1, p.y + 1);
            cairo_fill(cr);
        });
    return GPI_OK;
}

LONG APIENTRY GpiQueryPel(HPS hps, PPOINTL pptlPoint)
{
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !pptlPoint)
        return CLR_ERROR;
    Canvas cv(*ps);
    ULONG rgb;
    RECTL clip = cv.clipRect();
    POINTL p = *pptlPoint;
    // Left and bottom belong to the clip rectangle, right and top do not. A point outside it is an
    // error rather than a colour.
    if (!cv.ok() || p.x < clip.xLeft || p.x >= clip.xRight || p.y < clip.yBottom || p.y >= clip.yTop ||
        !cv.readPel(p.x, p.y, &rgb))
        return CLR_ERROR;
    if (ps->rgbMode)
        return (LONG)rgb;
    // An exact match returns the lowest index holding that colour. Otherwise the nearest entry is
    // reported, through a call that takes GpiGuard a second time on this thread.
    for (size_t i = 0; i < ps->table.size(); i++)
        if (ps->table[i] == rgb)
            return (LONG)i;
    return GpiQueryColorIndex(hps, 0, (LONG)rgb);
}

BOOL APIENTRY GpiErase(HPS hps)
{
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps)
        return FALSE;
    // Erases to table entry 0 in index mode and to white in RGB mode; the background colour
    // attribute plays no part.
    ULONG rgb = 0xFFFFFF;
    if (!ps->rgbMode && !ps->table.empty())
        rgb = ps->table[0];
    journal(ps, "GpiErase", {}, ps->pt.rcClip, {}, {(LONG)rgb}, TRUE);
    Canvas cv(*ps);
    if (cv.ok()) {
        RECTL r = cv.clipRect();
        // FM_OVERPAINT is passed instead of the PS mix, so that a mix such as XOR cannot let old
        // contents show through.
        cv.paint(rgb, FM_OVERPAINT, r, [&](cairo_t *cr) {
            cv.rect(r.xLeft, r.yBottom, r.xRight, r.yTop);
            cairo_fill(cr);
        });
    }
    return TRUE;
}

} // extern "C"
