// The container's look in details view: column titles (one line per line
// feed), the rows of the part to paint only, separators, the selection and
// the cursor, and the split bar between the two column groups.
#include "container.hpp"

#include <algorithm>

namespace os2::ctl::cnr {
namespace {

// Paints the container's client area in one pass from the layout, the cached column widths and the
// row list. The update rectangle is first turned into a range of rows; then, for each pane,
// selection bands go down before the cell texts and the cursor goes last, because later drawing
// covers earlier drawing. Rectangles are half open, with right and top outside, so adjoining cells
// never share a pixel. An intersection without overlap collapses to zero size instead of turning
// inside out, which lets callers test it with a single emptiness check.
RECTL intersect(const RECTL &a, const RECTL &b)
{
    RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
            std::min(a.yTop, b.yTop)};
    if (r.xRight < r.xLeft)
        r.xRight = r.xLeft;
    if (r.yTop < r.yBottom)
        r.yTop = r.yBottom;
    return r;
}

bool empty(const RECTL &r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

// For a cell from 0 to 100 and a text 40 wide, the start is 56 right aligned, 30 centred and 4
// otherwise. The width is not used for left alignment.
LONG alignX(ULONG fl, LONG left, LONG right, LONG width)
{
    if (fl & CFA_RIGHT)
        return right - kCellPad - width;
    if (fl & CFA_CENTER)
        return left + (right - left - width) / 2;
    return left + kCellPad;
}

void paintTitle(Paint &p, HWND hwnd, Cnr *c, PFIELDINFO f, const RECTL &cell, const RECTL &clip, LONG ink)
{
    // Title data is read as a string below, so a bitmap or icon handle must not get past this
    // test.
    if (!f->pTitleData || (f->flTitle & CFA_BITMAPORICON))
        return;
    const char *s = (const char *)f->pTitleData;
    LONG lines = 1;
    for (const char *q = s; *q; ++q)
        lines += *q == '\n';
    LONG h = lines * c->lineH;
    LONG top;
    if (f->flTitle & CFA_TOP)
        top = cell.yTop - 3;
    else if (f->flTitle & CFA_BOTTOM)
        top = cell.yBottom + 3 + h;
    else
        top = cell.yBottom + (cell.yTop - cell.yBottom + h) / 2;
    for (LONG i = 0; i < lines; ++i) {
        LONG n = firstLine(s);
        LONG x = alignX(f->flTitle, cell.xLeft, cell.xRight, textWidth(hwnd, c, s, n));
        p.textClipped(x, top - (i + 1) * c->lineH + c->desc, clip, s, n, ink);
        if (!s[n])
            break;
        // Steps over the line feed; the end of the string has already left the loop.
        s += n + 1;
    }
}

} // namespace

void paint(HWND hwnd, Cnr *c)
{
    Paint p(hwnd);
    if (!p.hps())
        return;
    RECTL u = intersect(p.update(), p.rect());
    Layout l = layout(hwnd, c);
    Colors col = colors(hwnd, SYSCLR_WINDOWTEXT, SYSCLR_WINDOW);
    bool enabled = WinIsWindowEnabled(hwnd);
    LONG ink = enabled ? col.fg : col.disabledFg;
    p.fill(u, col.bg);
    p.frame(p.rect(), col.dark);
    LONG rowH = rowHeight(hwnd, c);
    const std::vector<RecHdr *> &rs = c->rows;
    LONG n = (LONG)rs.size();
    // The rows the update touches.
    LONG first = c->top, last = c->top - 1;
    if (u.yTop > l.rowsBottom && u.yBottom < l.rowsTop) {
        // With rowsTop 200, rows 20 high and an update from 130 to 165, first is top + 1 (35 / 20)
        // and last is top + 3 (69 / 20). The extra 1 in the second formula is there because the
        // bottom edge belongs to the update.
        first = c->top + (l.rowsTop - std::min(u.yTop, l.rowsTop)) / rowH;
        last = c->top + (l.rowsTop - 1 - std::max(u.yBottom, l.rowsBottom)) / rowH;
        last = std::min(last, n - 1);
    }
    bool titles = l.titleTop > l.titleBottom;
    char buf[16];
    for (int pane = 0; pane < (l.split ? 2 : 1); ++pane) {
        RECTL area = intersect(l.pane[pane], u);
        if (empty(area))
            continue;
        // Keeps row drawing out of the title band, which the pane also covers.
        RECTL dataArea = intersect(area, RECTL{area.xLeft, l.rowsBottom, area.xRight, l.rowsTop});
        // Selection under the text.
        for (LONG r = first; r <= last; ++r) {
            LONG yTop = l.rowsTop - (r - c->top) * rowH;
            RECTL band{l.pane[pane].xLeft, yTop - rowH, l.pane[pane].xRight, yTop};
            if (recOf(rs[r])->flRecordAttr & CRA_SELECTED)
                p.fill(intersect(band, dataArea), col.hiliteBg);
        }
        LONG x = l.pane[pane].xLeft - c->xOff[pane];
        for (size_t k = 0; k < c->fields.size(); ++k) {
            PFIELDINFO f = c->fields[k];
            if (paneOf(c, k) != pane || (f->flData & CFA_INVISIBLE))
                continue;
            // A column without a computed width yet counts as zero wide.
            LONG w = k < c->widths.size() ? c->widths[k] : 0;
            LONG x0 = x, x1 = x + w;
            // Advance before the visibility test, or columns after a scrolled-out one would be
            // drawn too far left.
            x = x1;
            if (x1 <= area.xLeft || x0 >= area.xRight)
                continue;
            if (titles) {
                RECTL cell{x0, l.titleBottom, x1, l.titleTop};
                // One pixel is kept free on each side so that text cannot run over the separator
                // at x1 - 1.
                RECTL clip = intersect(intersect(cell, area), RECTL{x0 + 1, l.titleBottom, x1 - 1, l.titleTop});
                paintTitle(p, hwnd, c, f, cell, clip, ink);
                if ((f->flData & CFA_HORZSEPARATOR) && l.titleBottom >= area.yBottom && l.titleBottom < area.yTop) {
                    LONG a = std::max(x0, area.xLeft), b = std::min(x1, area.xRight) - 1;
                    if (b >= a)
                        p.line(a, l.titleBottom, b, l.titleBottom, col.dark);
                }
            }
            for (LONG r = first; r <= last; ++r) {
                RecHdr *h = rs[r];
                LONG yTop = l.rowsTop - (r - c->top) * rowH;
                RECTL cell{x0, yTop - rowH, x1, yTop};
                RECTL clip = intersect(intersect(cell, dataArea), RECTL{x0 + 1, cell.yBottom, x1 - 1, cell.yTop});
                if (empty(clip))
                    continue;
                // The buffer is reused for each cell, so the text must be drawn before the next
                // call.
                const char *s = cellText(f, h, buf, sizeof buf);
                LONG len = firstLine(s);
                if (len == 0)
                    continue;
                // Measuring is skipped for left-aligned text, where alignX ignores the width.
                LONG tx = alignX(f->flData, x0, x1, (f->flData & (CFA_RIGHT | CFA_CENTER)) ? textWidth(hwnd, c, s, len) : 0);
                LONG base = cell.yBottom + (rowH - c->lineH) / 2 + c->desc;
                bool sel = recOf(h)->flRecordAttr & CRA_SELECTED;
                p.textClipped(tx, base, clip, s, len, sel ? col.hiliteFg : ink);
            }
            if ((f->flData & CFA_SEPARATOR) && x1 - 1 >= area.xLeft && x1 - 1 < area.xRight) {
                // The line runs up through the titles but stops at the bottom of the data band.
                LONG bottom = std::max(area.yBottom, l.rowsBottom), top = area.yTop - 1;
                if (top >= bottom)
                    p.line(x1 - 1, bottom, x1 - 1, top, col.dark);
            }
        }
        // The cursor on top.
        if (c->focus && c->cursor && c->cursor->inserted && c->cursor->row >= first && c->cursor->row <= last) {
            LONG yTop = l.rowsTop - (c->cursor->row - c->top) * rowH;
            RECTL band{l.pane[pane].xLeft, yTop - rowH, l.pane[pane].xRight, yTop};
            RECTL fr = intersect(band, dataArea);
            if (!empty(fr)) {
                bool sel = recOf(c->cursor)->flRecordAttr & CRA_SELECTED;
                p.focusRect(fr, sel ? col.hiliteFg : col.fg);
            }
        }
    }
    if (l.split && !empty(intersect(l.bar, u))) {
        p.fill(l.bar, col.face);
        p.border3d(l.bar, col.light, col.dark, 1);
    }
    if (titles && (c->info.flWindowAttr & CA_TITLESEPARATOR)) {
        // A one pixel high rectangle stands for the line in the update test.
        RECTL line{l.inner.xLeft, l.titleBottom, l.vscroll.xLeft, l.titleBottom + 1};
        if (!empty(intersect(line, u)))
            p.line(l.inner.xLeft, l.titleBottom, l.vscroll.xLeft - 1, l.titleBottom, col.dark);
    }
}

} // namespace os2::ctl::cnr
