// windraw.cpp - the window manager's drawing helpers: filled and inverted
// rectangles, borders and formatted text.
#include "gpi_internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace os2;
using namespace os2::gpi;

namespace {

// Passes the choice of foreground or background lookup through back. On false, the callers here
// journal the failed call and return before they draw.
bool colorOf(PS &ps, LONG v, bool back, ULONG *rgb)
{
    return resolveColor(ps, v, back, rgb);
}

// An empty rectangle is skipped before it reaches the canvas, so callers may pass strips that a
// zero border width or clipping has reduced to nothing.
void fill(Canvas &cv, const RECTL &r, ULONG rgb, LONG mix)
{
    if (isEmpty(r))
        return;
    cv.paint(rgb, mix, r, [&](cairo_t *cr) {
        cv.rect(r.xLeft, r.yBottom, r.xRight, r.yTop);
        cairo_fill(cr);
    });
}

// A 2x2 checker over the window's pels, for halftoned text.
cairo_pattern_t *checker(Canvas &cv)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_A8, 2, 2);
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty after, or it may
    // work from stale contents.
    cairo_surface_flush(s);
    unsigned char *d = cairo_image_surface_get_data(s);
    // Rows lie stride bytes apart, which can be more than the two pels used, so the second row
    // starts at d[st] and not at d[2].
    int st = cairo_image_surface_get_stride(s);
    d[0] = 255;
    d[1] = 0;
    d[st] = 0;
    d[st + 1] = 255;
    cairo_surface_mark_dirty(s);
    cairo_pattern_t *p = cairo_pattern_create_for_surface(s);
    // The pattern holds its own reference to the surface, so this one can be dropped. The pattern
    // itself belongs to the caller, who must destroy it.
    cairo_surface_destroy(s);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    // Nearest sampling keeps each mask value at 0 or 255; a smoothing filter could blend
    // neighbours into an even grey.
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    return p;
}

} // namespace

extern "C" {

BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor)
{
    // Both guards last until the function returns, so the lookup, the journal entry and the
    // drawing all fall within them. They are released in reverse order on every return path.
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !prcl)
        return FALSE;
    ULONG rgb;
    if (!colorOf(*ps, lColor, false, &rgb)) {
        journal(ps, "WinFillRect", {}, *prcl, {}, {lColor}, FALSE);
        return FALSE;
    }
    journal(ps, "WinFillRect", {}, *prcl, {}, {lColor, (LONG)rgb}, TRUE);
    Canvas cv(*ps);
    // The result is journalled before the canvas exists, and a canvas that is not ok leaves the
    // call a success that draws nothing.
    if (cv.ok())
        fill(cv, *prcl, rgb, FM_OVERPAINT);
    return TRUE;
}

BOOL APIENTRY WinInvertRect(HPS hps, PRECTL prcl)
{
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !prcl)
        return FALSE;
    journal(ps, "WinInvertRect", {}, *prcl, {}, {}, TRUE);
    Canvas cv(*ps);
    if (cv.ok())
        cv.mixPels(*prcl, nullptr, [](ULONG d, int, int) { return ~d & 0xFFFFFF; });
    return TRUE;
}

BOOL APIENTRY WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd)
{
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !prcl || cx < 0 || cy < 0)
        return FALSE;
    ULONG fore = 0, back = 0xFFFFFF;
    if (flCmd & DB_AREAATTRS) {
        fore = foreRgb(*ps);
        back = backRgb(*ps);
    } else if (!colorOf(*ps, clrFore, false, &fore) || !colorOf(*ps, clrBack, true, &back)) {
        journal(ps, "WinDrawBorder", {}, *prcl, {}, {cx, cy, clrFore, clrBack, (LONG)flCmd}, FALSE);
        return FALSE;
    }
    journal(ps, "WinDrawBorder", {}, *prcl, {}, {cx, cy, clrFore, clrBack, (LONG)flCmd}, TRUE);
    Canvas cv(*ps);
    if (!cv.ok())
        return TRUE;
    RECTL r = *prcl;
    LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
    // Each border thickness is limited to half the side, rounded up: a width of 7 allows 7 / 2 + 1
    // = 4, a width of 8 also 4.
    cx = std::min(cx, w / 2 + (w & 1));
    cy = std::min(cy, h / 2 + (h & 1));
    RECTL top{r.xLeft, r.yTop - cy, r.xRight, r.yTop};
    RECTL bottom{r.xLeft, r.yBottom, r.xRight, r.yBottom + cy};
    // The side strips stop cy short of both ends because the top and bottom strips own the
    // corners. In the invert modes a corner covered twice would flip back to its old colour.
    RECTL left{r.xLeft, r.yBottom + cy, r.xLeft + cx, r.yTop - cy};
    RECTL right{r.xRight - cx, r.yBottom + cy, r.xRight, r.yTop - cy};
    RECTL inner{r.xLeft + cx, r.yBottom + cy, r.xRight - cx, r.yTop - cy};
    ULONG op = flCmd & DB_ROP;
    // Draws one strip in the chosen raster operation. DB_DESTINVERT ignores rgb, DB_PATINVERT XORs
    // it into the pels, and any other value paints rgb over them.
    auto edge = [&](const RECTL &e, ULONG rgb) {
        if (op == DB_DESTINVERT)
            cv.mixPels(e, nullptr, [](ULONG d, int, int) { return ~d & 0xFFFFFF; });
        else if (op == DB_PATINVERT)
            cv.mixPels(e, nullptr, [rgb](ULONG d, int, int) { return (d ^ rgb) & 0xFFFFFF; });
        else
            fill(cv, e, rgb, FM_OVERPAINT);
    };
    // The interior is painted plainly in the back colour, whatever raster operation the edges use.
    if (flCmd & DB_INTERIOR)
        fill(cv, inner, back, FM_OVERPAINT);
    // Raised is tested before depressed, so it wins if both bits are set. The two differ only in
    // which pair of sides gets the fore colour.
    if (flCmd & 0x0800 /* DB_RAISED */) {
        edge(top, fore);
        edge(left, fore);
        edge(bottom, back);
        edge(right, back);
    } else if (flCmd & 0x0400 /* DB_DEPRESSED */) {
        edge(top, back);
        edge(left, back);
        edge(bottom, fore);
        edge(right, fore);
    } else {
        edge(top, fore);
        edge(bottom, fore);
        edge(left, fore);
        edge(right, fore);
        if ((flCmd & DB_DLGBORDER) && cx > 2 && cy > 2) {
            // A dialog border: a second, inner frame in the back colour.
            RECTL in{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
            // The inner frame lies one pel inside the border and is two pels thinner, which leaves
            // a fore line on either side. With cx = 4 that gives 1 fore, 2 back, 1 fore.
            LONG ix = cx - 2, iy = cy - 2;
            edge(RECTL{in.xLeft, in.yTop - iy, in.xRight, in.yTop}, back);
            edge(RECTL{in.xLeft, in.yBottom, in.xRight, in.yBottom + iy}, back);
            edge(RECTL{in.xLeft, in.yBottom + iy, in.xLeft + ix, in.yTop - iy}, back);
            edge(RECTL{in.xRight - ix, in.yBottom + iy, in.xRight, in.yTop - iy}, back);
        }
    }
    return TRUE;
}

LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd)
{
    WindowDCGuard wg(hps);
    GpiGuard g;
    PS *ps = findPS(hps);
    if (!ps || !prcl || !lpchText)
        return 0;
    // A negative length means the text is zero-terminated; otherwise exactly cchText bytes count
    // and no terminator is needed.
    size_t n = cchText < 0 ? std::strlen(lpchText) : (size_t)cchText;
    Font *f = currentFont(*ps);
    if (!f)
        return 0;
    ULONG fore, back;
    if (flCmd & DT_TEXTATTRS) {
        fore = foreRgb(*ps);
        back = backRgb(*ps);
    } else if (!colorOf(*ps, clrFore, false, &fore) || !colorOf(*ps, clrBack, true, &back)) {
        journal(ps, "WinDrawText", {}, *prcl, std::string(lpchText, n), {clrFore, clrBack, (LONG)flCmd}, 0);
        return 0;
    }
    // The first line: up to a line end; with DT_WORDBREAK up to the last word that fits.
    size_t lineEnd = 0;
    while (lineEnd < n && lpchText[lineEnd] != '\r' && lpchText[lineEnd] != '\n')
        lineEnd++;
    // Mnemonic: a tilde marks the next character, which is underscored.
    auto visible = [&](size_t upto, std::string *out, long *mnemonic) {
        // Rebuilds out from the first upto bytes. With DT_MNEMONIC, "E~xit" gives "Exit" and index
        // 1; later tildes are dropped without moving the index, and a tilde in last place stays as
        // text.
        out->clear();
        *mnemonic = -1;
        for (size_t i = 0; i < upto; i++) {
            if ((flCmd & DT_MNEMONIC) && lpchText[i] == '~' && i + 1 < upto) {
                if (*mnemonic < 0)
                    *mnemonic = (long)out->size();
                continue;
            }
            out->push_back(lpchText[i]);
        }
    };
    LONG width = prcl->xRight - prcl->xLeft;
    size_t drawn = lineEnd;
    std::string vis;
    long mn;
    if (flCmd & DT_WORDBREAK) {
        visible(lineEnd, &vis, &mn);
        if (textWidth(*f, decodeText(vis.data(), vis.size())) > width) {
            size_t best = 0;
            // Tries each space and the line end as a break, stopping at the first prefix that is
            // too wide. For "one two three" with room for "one two", 3 and 7 fit, 13 does not, so
            // best is 7.
            for (size_t i = 1; i <= lineEnd; i++) {
                if (i < lineEnd && lpchText[i] != ' ')
                    continue;
                visible(i, &vis, &mn);
                if (textWidth(*f, decodeText(vis.data(), vis.size())) <= width)
                    best = i;
                else
                    break;
            }
            if (best == 0) {
                // Not even one word fits: the word is drawn cut.
                best = 0;
                while (best < lineEnd && lpchText[best] != ' ')
                    best++;
            }
            drawn = best;
        }
    }
    // The search above leaves vis and mn at the last prefix tried, which may be the one that was
    // too wide, so they are rebuilt for the part to be drawn.
    visible(drawn, &vis, &mn);
    std::vector<unsigned> codes = decodeText(vis.data(), vis.size());
    LONG tw = (LONG)std::lround(textWidth(*f, codes));
    LONG x = prcl->xLeft;
    // Centring wins if DT_RIGHT is set too. Text wider than the rectangle gets a negative offset
    // and sticks out evenly on both sides until the clip cuts it.
    if (flCmd & DT_CENTER)
        x = prcl->xLeft + (width - tw) / 2;
    else if (flCmd & DT_RIGHT)
        x = prcl->xRight - tw;
    LONG lead = (flCmd & DT_EXTERNALLEADING) ? std::max<LONG>(0, f->height - f->ascent - f->descent) : 0;
    LONG y;
    // y is the baseline and grows upwards. In a box 30 high with ascent 12 and descent 4, centring
    // puts it (30 - 16) / 2 + 4 = 11 above the bottom.
    if (flCmd & DT_VCENTER)
        y = prcl->yBottom + (prcl->yTop - prcl->yBottom - (f->ascent + f->descent)) / 2 + f->descent;
    else if (flCmd & DT_BOTTOM)
        y = prcl->yBottom + f->descent;
    else
        y = prcl->yTop - f->ascent - lead;
    // The count returned also steps over the spaces and one line end after the line.
    size_t consumed = drawn;
    if (flCmd & DT_WORDBREAK)
        while (consumed < n && lpchText[consumed] == ' ')
            consumed++;
    if (consumed < n && lpchText[consumed] == '\r')
        consumed++;
    if (consumed < n && lpchText[consumed] == '\n')
        consumed++;
    std::vector<POINTL> pts{{x, y}};
    // A query overwrites the caller's rectangle with the unclipped text box and returns before
    // anything is painted.
    if (flCmd & DT_QUERYEXTENT) {
        *prcl = RECTL{x, y - f->descent, x + tw, y + f->ascent};
        journal(ps, "WinDrawText", pts, *prcl, vis, {clrFore, clrBack, (LONG)flCmd}, (LONG)consumed);
        return (LONG)consumed;
    }
    journal(ps, "WinDrawText", pts, *prcl, vis, {clrFore, clrBack, (LONG)flCmd, (LONG)fore, (LONG)back},
            (LONG)consumed);
    Canvas cv(*ps);
    if (!cv.ok())
        return (LONG)consumed;
    if (flCmd & DT_ERASERECT)
        fill(cv, *prcl, back, FM_OVERPAINT);
    RECTL clip = *prcl;
    bool under = (flCmd & DT_UNDERSCORE) || f->underscore, strike = (flCmd & DT_STRIKEOUT) || f->strikeout;
    // Only with the PS's own attributes does its background mix paint a text box.
    bool opaque = (flCmd & DT_TEXTATTRS) && ps->backMix == BM_OVERPAINT;
    if (flCmd & DT_HALFTONE) {
        cairo_t *cr = cv.cr();
        // The glyphs go into a group first, so that the checker can mask them as a whole and let
        // every second pel through. The PS's mix and text box are not applied here.
        cairo_push_group(cr);
        drawGlyphs(*ps, cv, *f, x, y, codes, nullptr, fore, FM_OVERPAINT, false, back, &clip, under, strike);
        cairo_pattern_t *grp = cairo_pop_group(cr);
        cairo_set_source(cr, grp);
        cairo_pattern_t *chk = checker(cv);
        cairo_mask(cr, chk);
        // The context keeps its own reference to the source it was given, so both patterns can be
        // released once the mask is painted.
        cairo_pattern_destroy(chk);
        cairo_pattern_destroy(grp);
    } else {
        drawGlyphs(*ps, cv, *f, x, y, codes, nullptr, fore, ps->mix, opaque, back, &clip, under, strike);
    }
    // The bounds check protects both the prefix copy and the glyph lookup below. The text before
    // the mnemonic is measured to find where its one-pel line starts.
    if (mn >= 0 && (size_t)mn < codes.size()) {
        // Underscore the mnemonic character.
        std::vector<unsigned> pre(codes.begin(), codes.begin() + mn);
        LONG mx = x + (LONG)std::lround(textWidth(*f, pre));
        LONG mw = (LONG)std::lround(glyphOf(*f, codes[(size_t)mn]).second);
        RECTL u = intersect(RECTL{mx, y - 2, mx + mw, y - 1}, clip);
        fill(cv, u, fore, FM_OVERPAINT);
    }
    return (LONG)consumed;
}

} // extern "C"
