// WC_CONTAINER in details view: columns described by FIELDINFO, records
// (RECORDCORE or MINIRECORDCORE with the application's bytes after them) in
// item order, an optional split bar between two column groups, single,
// extended (CCS_EXTENDSEL) or multiple (CCS_MULTIPLESEL) selection.
//
// The container owns three scroll bars as children it also owns: the
// vertical one scrolls by rows, each column group has a horizontal one.
// Geometry that depends on the records (row list, column widths, scroll
// ranges) is brought up to date lazily, at the next paint or input, so that
// a long run of inserts or removals costs nothing per call beyond the link.
#include "container.hpp"
#include "ctlclasses.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace os2::ctl {
namespace cnr {
namespace {

// Window ids of the three scroll bars. WM_HSCROLL compares the sender's id with kHScrollId1 to
// find the column group to scroll.
constexpr ULONG kVScrollId = 0x7ffe, kHScrollId0 = 0x7ffd, kHScrollId1 = 0x7ffc;

LONG scrollThickness()
{
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    return cx > 0 ? cx : 16;
}

// CCS_MULTIPLESEL wins over CCS_EXTENDSEL if both are set, and neither means single selection.
ULONG selMode(HWND hwnd)
{
    ULONG st = style(hwnd);
    if (st & CCS_MULTIPLESEL)
        return CCS_MULTIPLESEL;
    if (st & CCS_EXTENDSEL)
        return CCS_EXTENDSEL;
    return CCS_SINGLESEL;
}

// Records are handled as PRECORDCORE for either size. That works because the code here touches
// only cb, flRecordAttr and preccNextRecord, which sit at the same offsets in both structures.
ULONG coreSize(HWND hwnd)
{
    return (style(hwnd) & CCS_MINIRECORDCORE) ? sizeof(MINIRECORDCORE) : sizeof(RECORDCORE);
}

// Turns an application's record pointer into its header. The header is not read until its address
// is found in allocated, so a pointer this container did not hand out gives null instead of a wild
// read.
RecHdr *lookup(Cnr *c, PVOID p)
{
    if (!p)
        return nullptr;
    RecHdr *h = hdrOf((PRECORDCORE)p);
    return c->allocated.count(h) ? h : nullptr;
}

RecHdr *lookupInserted(Cnr *c, PVOID p)
{
    RecHdr *h = lookup(c, p);
    return h && h->inserted ? h : nullptr;
}

bool isField(Cnr *c, PVOID p)
{
    return p && c->fieldsAllocated.count((PFIELDINFO)p);
}

// Position in display order. A column that was allocated but not inserted gives -1, and several
// callers use that to tell the two states apart.
LONG fieldIndex(Cnr *c, PFIELDINFO f)
{
    for (size_t i = 0; i < c->fields.size(); ++i)
        if (c->fields[i] == f)
            return (LONG)i;
    return -1;
}

// The split exists while pFieldInfoLast names an inserted column. Setting it to a column that is
// only allocated is accepted, and the split appears once that column is inserted.
bool hasSplit(Cnr *c)
{
    LONG i = c->info.pFieldInfoLast ? fieldIndex(c, c->info.pFieldInfoLast) : -1;
    return i >= 0;
}

// Counts whole rows, so 100 pixels at 16 per row give 6. The minimum of 1 keeps paging and
// makeVisible working in a window too low for a single row.
LONG visibleRows(const Layout &l, LONG rowH)
{
    LONG n = (l.rowsTop - l.rowsBottom) / rowH;
    return n > 0 ? n : 1;
}

// Reads widths by column index, so computeWidths must have run since the last column change.
// sync() does that first.
LONG paneWidth(Cnr *c, int pane)
{
    LONG w = 0;
    for (size_t i = 0; i < c->fields.size(); ++i)
        if (paneOf(c, i) == pane && !(c->fields[i]->flData & CFA_INVISIBLE))
            w += c->widths[i];
    return w;
}

// Brings rows, widths, the scroll position and the scroll bars up to date.
void sync(HWND hwnd, Cnr *c)
{
    rows(c);
    computeWidths(hwnd, c);
    Layout l = layout(hwnd, c);
    LONG rowH = rowHeight(hwnd, c);
    LONG n = (LONG)c->rows.size(), vis = visibleRows(l, rowH);
    LONG maxTop = std::max<LONG>(0, n - vis);
    c->top = std::clamp<LONG>(c->top, 0, maxTop);
    WinSendMsg(c->vscroll, SBM_SETSCROLLBAR, MPFROMSHORT((USHORT)c->top), MPFROM2SHORT(0, maxTop));
    WinSendMsg(c->vscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(vis, std::max<LONG>(n, 1)), MPVOID);
    WinEnableWindow(c->vscroll, n > vis);
    for (int p = 0; p < 2; ++p) {
        LONG width = l.pane[p].xRight - l.pane[p].xLeft;
        LONG total = paneWidth(c, p);
        // The furthest offset leaves the pane's right edge on the last column's edge: 500 pixels
        // of columns in a 300-pixel pane allow 0..200. Columns that fit give 0, and the bar is
        // disabled.
        LONG maxOff = std::max<LONG>(0, total - width);
        c->xOff[p] = std::clamp<LONG>(c->xOff[p], 0, maxOff);
        WinSendMsg(c->hscroll[p], SBM_SETSCROLLBAR, MPFROMSHORT((USHORT)c->xOff[p]), MPFROM2SHORT(0, maxOff));
        WinSendMsg(c->hscroll[p], SBM_SETTHUMBSIZE, MPFROM2SHORT(std::max<LONG>(width, 1), std::max<LONG>(total, 1)), MPVOID);
        WinEnableWindow(c->hscroll[p], maxOff > 0);
    }
}

// Must run after anything that moves the split, the title height or the window size, since the
// bars are child windows and do not follow layout() by themselves. The second horizontal bar is
// hidden without a split.
void placeScrollBars(HWND hwnd, Cnr *c)
{
    Layout l = layout(hwnd, c);
    auto place = [](HWND sb, const RECTL &r, bool show) {
        WinSetWindowPos(sb, NULLHANDLE, r.xLeft, r.yBottom, std::max<LONG>(0, r.xRight - r.xLeft),
                        std::max<LONG>(0, r.yTop - r.yBottom), SWP_MOVE | SWP_SIZE | (show ? SWP_SHOW : SWP_HIDE));
    };
    place(c->vscroll, l.vscroll, true);
    place(c->hscroll[0], l.hscroll[0], true);
    place(c->hscroll[1], l.hscroll[1], l.split);
}

void invalidateAll(HWND hwnd) { WinInvalidateRect(hwnd, NULL, FALSE); }

// The band of one shown row across both panes, or an empty rectangle.
RECTL rowBand(HWND hwnd, Cnr *c, LONG row)
{
    Layout l = layout(hwnd, c);
    LONG rowH = rowHeight(hwnd, c);
    // y grows upwards, so later rows lie lower. With rowsTop 200, rows 16 high and top 3, row 5
    // spans y = 152 to 168. A row scrolled out on either side is clipped to nothing and gives the
    // empty rectangle.
    LONG yTop = l.rowsTop - (row - c->top) * rowH;
    RECTL r{l.inner.xLeft, std::max(yTop - rowH, l.rowsBottom), l.vscroll.xLeft, std::min(yTop, l.rowsTop)};
    if (r.yTop <= r.yBottom)
        return RECTL{0, 0, 0, 0};
    return r;
}

void invalidateRecord(HWND hwnd, Cnr *c, RecHdr *h)
{
    if (!h || !h->inserted)
        return;
    // While the row list is stale h->row may be wrong, so the whole window is repainted instead of
    // a wrong band.
    if (c->rowsDirty) {
        invalidateAll(hwnd);
        return;
    }
    RECTL r = rowBand(hwnd, c, h->row);
    if (r.xRight > r.xLeft)
        WinInvalidateRect(hwnd, &r, FALSE);
}

void notifyEmphasis(HWND hwnd, RecHdr *h, ULONG mask)
{
    NOTIFYRECORDEMPHASIS ne{hwnd, recOf(h), mask};
    notify(hwnd, CN_EMPHASIS, MPFROMP(&ne));
}

// Sets or clears emphasis bits of one record; repaint and CN_EMPHASIS when
// something changed.
void setAttr(HWND hwnd, Cnr *c, RecHdr *h, ULONG mask, bool on)
{
    PRECORDCORE r = recOf(h);
    ULONG was = r->flRecordAttr;
    if (mask & CRA_CURSORED) {
        // The record that held the cursor loses its bit before the new one takes it, so c->cursor
        // and the CRA_CURSORED bits stay in agreement with one cursor at most.
        if (on && c->cursor && c->cursor != h) {
            RecHdr *old = c->cursor;
            recOf(old)->flRecordAttr &= ~CRA_CURSORED;
            invalidateRecord(hwnd, c, old);
        }
        if (on)
            c->cursor = h;
        else if (c->cursor == h)
            c->cursor = nullptr;
    }
    r->flRecordAttr = on ? (was | mask) : (was & ~mask);
    if (r->flRecordAttr != was) {
        invalidateRecord(hwnd, c, h);
        // Reports only the bits that really changed. Setting CRA_SELECTED and CRA_CURSORED on a
        // record that is already selected reports CRA_CURSORED alone.
        notifyEmphasis(hwnd, h, (r->flRecordAttr ^ was) & mask);
    }
}

// With keep null this clears the whole selection. Records already in the wanted state pass through
// without a repaint or CN_EMPHASIS.
void selectOnly(HWND hwnd, Cnr *c, RecHdr *keep)
{
    for (RecHdr *h = c->head; h; h = h->next)
        if (h != keep && (recOf(h)->flRecordAttr & CRA_SELECTED))
            setAttr(hwnd, c, h, CRA_SELECTED, false);
    if (keep)
        setAttr(hwnd, c, keep, CRA_SELECTED, true);
}

// Both ends must be inserted, and rows() runs first so that their row numbers are current. The
// ends may come in either order: rows 7 and 3 select 3 to 7. exclusive also deselects the records
// outside the range; without it they keep their state.
void selectRange(HWND hwnd, Cnr *c, RecHdr *a, RecHdr *b, bool exclusive)
{
    rows(c);
    LONG from = std::min(a->row, b->row), to = std::max(a->row, b->row);
    for (LONG i = 0; i < (LONG)c->rows.size(); ++i) {
        bool in = i >= from && i <= to;
        if (in || exclusive)
            setAttr(hwnd, c, c->rows[i], CRA_SELECTED, in);
    }
}

// Scrolls by the least that shows the record. With top 10 and 6 visible rows, row 4 makes top 4,
// and row 20 makes it 15, so that the record is the last full row.
void makeVisible(HWND hwnd, Cnr *c, RecHdr *h)
{
    rows(c);
    Layout l = layout(hwnd, c);
    LONG vis = visibleRows(l, rowHeight(hwnd, c));
    LONG top = c->top;
    if (h->row < top)
        top = h->row;
    else if (h->row >= top + vis)
        top = h->row - vis + 1;
    if (top != c->top) {
        c->top = top;
        sync(hwnd, c);
        invalidateAll(hwnd);
    }
}

// top may be out of range, since sync() clamps it. Comparing afterwards avoids a repaint when the
// list is already at its end.
void setTop(HWND hwnd, Cnr *c, LONG top)
{
    LONG old = c->top;
    c->top = top;
    sync(hwnd, c);
    if (c->top != old)
        invalidateAll(hwnd);
}

void setXOff(HWND hwnd, Cnr *c, int pane, LONG x)
{
    LONG old = c->xOff[pane];
    c->xOff[pane] = x;
    sync(hwnd, c);
    if (c->xOff[pane] != old) {
        Layout l = layout(hwnd, c);
        // The pane's rectangle reaches up to the title strip, so the titles are repainted and move
        // with their columns.
        RECTL r = l.pane[pane];
        WinInvalidateRect(hwnd, &r, FALSE);
    }
}

// The record under a window point, or null (titles, empty space, bar).
RecHdr *recordAt(HWND hwnd, Cnr *c, POINTL pt)
{
    rows(c);
    Layout l = layout(hwnd, c);
    if (pt.y >= l.rowsTop || pt.y < l.rowsBottom || pt.x < l.inner.xLeft || pt.x >= l.vscroll.xLeft)
        return nullptr;
    if (l.split && pt.x >= l.bar.xLeft && pt.x < l.bar.xRight)
        return nullptr;
    // rowsTop itself lies outside the rows, hence the - 1. With rowsTop 200 and rows 16 high, y =
    // 184 to 199 is the first shown row and y = 183 the second.
    LONG row = c->top + (l.rowsTop - 1 - pt.y) / rowHeight(hwnd, c);
    if (row < 0 || row >= (LONG)c->rows.size())
        return nullptr;
    return c->rows[row];
}

bool onSplitBar(HWND hwnd, Cnr *c, POINTL pt)
{
    Layout l = layout(hwnd, c);
    return l.split && inRect(l.bar, pt);
}

void clickRecord(HWND hwnd, Cnr *c, RecHdr *h, USHORT kc)
{
    ULONG mode = selMode(hwnd);
    bool sel = recOf(h)->flRecordAttr & CRA_SELECTED;
    if (mode == CCS_MULTIPLESEL || mode == CCS_EXTENDSEL) {
        // A Shift click selects from the anchor to the record and leaves the anchor alone, so
        // further Shift clicks pivot on the same record. In extended mode a plain Shift click
        // replaces the selection, and with Ctrl it adds to it.
        if ((kc & KC_SHIFT) && c->anchor && c->anchor->inserted) {
            selectRange(hwnd, c, c->anchor, h, mode == CCS_EXTENDSEL && !(kc & KC_CTRL));
        } else if ((kc & KC_CTRL) || mode == CCS_MULTIPLESEL) {
            // Ctrl, or multiple selection mode, toggles one record and leaves the rest alone.
            setAttr(hwnd, c, h, CRA_SELECTED, !sel);
            c->anchor = h;
        } else {
            selectOnly(hwnd, c, h);
            c->anchor = h;
        }
    } else {
        selectOnly(hwnd, c, h);
        c->anchor = h;
    }
    setAttr(hwnd, c, h, CRA_CURSORED, true);
    makeVisible(hwnd, c, h);
}

MRESULT handleChar(HWND hwnd, Cnr *c, MPARAM mp1, MPARAM mp2)
{
    USHORT fs = SHORT1FROMMP(mp1);
    USHORT vk = SHORT2FROMMP(mp2);
    if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY))
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    // Brings row numbers and the row list up to date first; the code below uses cur->row and
    // c->rows directly.
    sync(hwnd, c);
    LONG n = (LONG)c->rows.size();
    RecHdr *cur = c->cursor && c->cursor->inserted ? c->cursor : (n ? c->rows[0] : nullptr);
    Layout l = layout(hwnd, c);
    LONG vis = visibleRows(l, rowHeight(hwnd, c));
    LONG to = -1;
    switch (vk) {
    case VK_UP: to = cur ? cur->row - 1 : 0; break;
    case VK_DOWN: to = cur ? cur->row + 1 : 0; break;
    // Paging moves one row less than a page, so one row stays in view for orientation: with 6
    // visible rows, row 10 goes to 5 or 15. Values beyond the ends are clamped below.
    case VK_PAGEUP: to = cur ? cur->row - vis + 1 : 0; break;
    case VK_PAGEDOWN: to = cur ? cur->row + vis - 1 : 0; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    // Left and Right scroll the first column group by 8 pixels and leave the cursor where it is.
    case VK_LEFT: setXOff(hwnd, c, 0, c->xOff[0] - 8); return MRFROMLONG(TRUE);
    case VK_RIGHT: setXOff(hwnd, c, 0, c->xOff[0] + 8); return MRFROMLONG(TRUE);
    case VK_SPACE:
        // Space toggles the cursor record in multiple mode or with Ctrl. Otherwise it makes that
        // record the sole selection.
        if (cur) {
            bool sel = recOf(cur)->flRecordAttr & CRA_SELECTED;
            if (selMode(hwnd) == CCS_MULTIPLESEL || (fs & KC_CTRL))
                setAttr(hwnd, c, cur, CRA_SELECTED, !sel);
            else
                selectOnly(hwnd, c, cur);
            c->anchor = cur;
            setAttr(hwnd, c, cur, CRA_CURSORED, true);
        }
        return MRFROMLONG(TRUE);
    case VK_NEWLINE:
    case VK_ENTER: {
        NOTIFYRECORDENTER ne{hwnd, TRUE, cur ? recOf(cur) : nullptr};
        notify(hwnd, CN_ENTER, MPFROMP(&ne));
        return MRFROMLONG(TRUE);
    }
    case VK_F10:
        if (fs & KC_SHIFT) {
            notify(hwnd, CN_CONTEXTMENU, MPFROMP(cur ? recOf(cur) : nullptr));
            return MRFROMLONG(TRUE);
        }
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    }
    // Must come before the clamp, whose upper bound would be -1 with no records, and before
    // indexing the empty row list.
    if (n == 0)
        return MRFROMLONG(TRUE);
    RecHdr *h = c->rows[std::clamp<LONG>(to, 0, n - 1)];
    ULONG mode = selMode(hwnd);
    if ((fs & KC_SHIFT) && mode != CCS_SINGLESEL) {
        // Without a usable anchor the range starts at the record the cursor is leaving.
        if (!c->anchor || !c->anchor->inserted)
            c->anchor = cur ? cur : h;
        selectRange(hwnd, c, c->anchor, h, mode == CCS_EXTENDSEL);
    } else if (mode == CCS_SINGLESEL || (mode == CCS_EXTENDSEL && !(fs & KC_CTRL))) {
        selectOnly(hwnd, c, h);
        c->anchor = h;
    }
    setAttr(hwnd, c, h, CRA_CURSORED, true);
    makeVisible(hwnd, c, h);
    return MRFROMLONG(TRUE);
}

// ---- records ---------------------------------------------------------------------------------

void unlink(Cnr *c, RecHdr *h)
{
    (h->prev ? h->prev->next : c->head) = h->next;
    (h->next ? h->next->prev : c->tail) = h->prev;
    // Cursor and anchor are dropped when they point at this record, so neither outlives its place
    // in the list. The selection bit is left in the record. The caller has to set rowsDirty,
    // because c->rows still holds the pointer.
    h->prev = h->next = nullptr;
    h->inserted = 0;
    --c->count;
    if (c->cursor == h)
        c->cursor = nullptr;
    if (c->anchor == h)
        c->anchor = nullptr;
    recOf(h)->flRecordAttr &= ~CRA_CURSORED;
}

// A null after inserts at the head. h takes its next pointer before the neighbours are changed,
// since that value is read from the very link about to be overwritten. The caller sets rowsDirty.
void linkAfter(Cnr *c, RecHdr *after, RecHdr *h)
{
    h->prev = after;
    h->next = after ? after->next : c->head;
    (h->next ? h->next->prev : c->tail) = h;
    (after ? after->next : c->head) = h;
    h->inserted = 1;
    ++c->count;
}

// The record must already be out of the list, since nothing here repairs the links of its
// neighbours.
void freeRecord(Cnr *c, RecHdr *h)
{
    c->allocated.erase(h);
    free(h);
}

// Each record is one zeroed block: header, core structure, then the application's bytes. The
// records are chained through preccNextRecord. If memory runs out part way, the shorter chain is
// returned, so callers should follow the links and not assume n records.
MRESULT allocRecord(HWND hwnd, Cnr *c, ULONG cbExtra, USHORT n)
{
    if (n == 0 || cbExtra > 0x100000)
        return 0;
    ULONG core = coreSize(hwnd);
    PRECORDCORE first = nullptr, prev = nullptr;
    for (USHORT i = 0; i < n; ++i) {
        RecHdr *h = (RecHdr *)calloc(1, sizeof(RecHdr) + core + cbExtra);
        if (!h)
            break;
        c->allocated.insert(h);
        // The size of core and application bytes together; cellText checks column offsets against
        // it.
        h->cbRecord = core + cbExtra;
        PRECORDCORE r = recOf(h);
        r->cb = core;
        if (prev)
            prev->preccNextRecord = r;
        else
            first = r;
        prev = r;
    }
    return MRFROMP(first);
}

MRESULT insertRecord(HWND hwnd, Cnr *c, PRECORDCORE first, PRECORDINSERT ri)
{
    if (!ri || ri->cb < sizeof(RECORDINSERT) || ri->cRecordsInsert == 0 || ri->pRecordParent)
        return 0;
    // Check the whole chain before anything is linked.
    std::vector<RecHdr *> chain;
    PRECORDCORE r = first;
    for (ULONG i = 0; i < ri->cRecordsInsert; ++i) {
        RecHdr *h = lookup(c, r);
        // Rejects a chain shorter than cRecordsInsert, a record already inserted and a record that
        // occurs twice, all before the list changes. A failed call therefore leaves the container
        // as it was.
        if (!h || h->inserted || std::find(chain.begin(), chain.end(), h) != chain.end())
            return 0;
        chain.push_back(h);
        r = r->preccNextRecord;
    }
    RecHdr *after;
    if ((ULONG)ri->pRecordOrder == CMA_FIRST)
        after = nullptr;
    else if ((ULONG)ri->pRecordOrder == CMA_END)
        after = c->tail;
    else if (!(after = lookupInserted(c, ri->pRecordOrder)))
        return 0;
    // after advances with each record, so the chain keeps its own order behind the insertion
    // point.
    for (RecHdr *h : chain) {
        linkAfter(c, after, h);
        after = h;
    }
    c->rowsDirty = true;
    // When the widths are already stale this is skipped, because computeWidths will measure
    // everything anyway. Columns with a fixed cxWidth need no measuring. The sum must match the
    // one in computeWidths, or widths would jump at the next full pass.
    if (!c->widthsDirty) {
        // Widths only grow here: measure just what came in.
        char buf[16];
        for (size_t k = 0; k < c->fields.size(); ++k) {
            PFIELDINFO f = c->fields[k];
            if (f->cxWidth)
                continue;
            for (RecHdr *h : chain) {
                const char *s = cellText(f, h, buf, sizeof buf);
                c->widths[k] = std::max(c->widths[k], textWidth(hwnd, c, s, firstLine(s)) + 2 * kCellPad);
            }
        }
    }
    if (ri->fInvalidateRecord)
        invalidateAll(hwnd);
    return MRFROMLONG(c->count);
}

MRESULT removeRecords(HWND hwnd, Cnr *c, PRECORDCORE *list, USHORT n, USHORT flags)
{
    std::vector<RecHdr *> which;
    // Zero means all records. They are collected first because unlink() clears the next pointer
    // that the walk depends on.
    if (n == 0) {
        for (RecHdr *h = c->head; h; h = h->next)
            which.push_back(h);
    } else {
        if (!list)
            return MRFROMLONG(-1);
        for (USHORT i = 0; i < n; ++i) {
            // The whole list is checked before anything is removed, so one unknown record makes
            // the call return -1 with no change.
            RecHdr *h = lookupInserted(c, list[i]);
            if (!h)
                return MRFROMLONG(-1);
            which.push_back(h);
        }
    }
    for (RecHdr *h : which) {
        if (!h->inserted)
            continue;   // named twice
        unlink(c, h);
        if (flags & CMA_FREE)
            freeRecord(c, h);
    }
    c->rowsDirty = true;
    // Removal can make the widest cell disappear, so unlike an insert it needs a full measurement.
    c->widthsDirty = true;
    if (flags & CMA_INVALIDATE)
        invalidateAll(hwnd);
    return MRFROMLONG(c->count);
}

MRESULT queryRecord(Cnr *c, PRECORDCORE r, USHORT cmd)
{
    switch (cmd) {
    case CMA_FIRST: return MRFROMP(c->head ? recOf(c->head) : nullptr);
    case CMA_LAST: return MRFROMP(c->tail ? recOf(c->tail) : nullptr);
    case CMA_NEXT:
    case CMA_PREV: {
        RecHdr *h = lookupInserted(c, r);
        // -1 reports a record that is not in the list, while a null result means that the end was
        // reached.
        if (!h)
            return MRFROMLONG(-1);
        RecHdr *o = cmd == CMA_NEXT ? h->next : h->prev;
        return MRFROMP(o ? recOf(o) : nullptr);
    }
    default:
        return 0;   // no tree: no parents or children
    }
}

MRESULT queryEmphasis(Cnr *c, PRECORDCORE after, USHORT mask)
{
    RecHdr *h;
    // Starts behind the given record, so passing the last result back in continues the search. A
    // record matches when it has all bits of mask; an empty mask matches nothing.
    if ((ULONG)after == CMA_FIRST) {
        h = c->head;
    } else {
        RecHdr *a = lookupInserted(c, after);
        if (!a)
            return MRFROMLONG(-1);
        h = a->next;
    }
    for (; h; h = h->next)
        if (mask && (recOf(h)->flRecordAttr & mask) == mask)
            return MRFROMP(recOf(h));
    return 0;
}

MRESULT setEmphasis(HWND hwnd, Cnr *c, PRECORDCORE r, BOOL on, USHORT attrs)
{
    RecHdr *h = lookupInserted(c, r);
    if (!h)
        return MRFROMLONG(FALSE);
    // In single selection mode the other records are deselected first, which keeps at most one
    // selected. The setAttr below then applies the remaining bits.
    if ((attrs & CRA_SELECTED) && on && selMode(hwnd) == CCS_SINGLESEL)
        selectOnly(hwnd, c, h);
    setAttr(hwnd, c, h, attrs, on);
    return MRFROMLONG(TRUE);
}

// ---- columns ---------------------------------------------------------------------------------

MRESULT insertFields(HWND hwnd, Cnr *c, PFIELDINFO first, PFIELDINFOINSERT fi)
{
    if (!fi || fi->cb < sizeof(FIELDINFOINSERT) || fi->cFieldInfoInsert == 0)
        return 0;
    std::vector<PFIELDINFO> chain;
    PFIELDINFO f = first;
    for (ULONG i = 0; i < fi->cFieldInfoInsert; ++i) {
        // As with records, the chain is checked in full before the column list is touched. Each
        // column must come from this container, be out of the list and occur once.
        if (!isField(c, f) || fieldIndex(c, f) >= 0 || std::find(chain.begin(), chain.end(), f) != chain.end())
            return 0;
        chain.push_back(f);
        f = f->pNextFieldInfo;
    }
    size_t at;
    if ((ULONG)fi->pFieldInfoOrder == CMA_FIRST) {
        at = 0;
    } else if ((ULONG)fi->pFieldInfoOrder == CMA_END) {
        at = c->fields.size();
    } else {
        LONG i = isField(c, fi->pFieldInfoOrder) ? fieldIndex(c, fi->pFieldInfoOrder) : -1;
        if (i < 0)
            return 0;
        // The new columns go behind the named one: with A, B, C and B named, they are inserted at
        // index 2.
        at = i + 1;
    }
    c->fields.insert(c->fields.begin() + at, chain.begin(), chain.end());
    c->widthsDirty = true;
    // A new column can add title lines or complete the split, and both move the scroll bars.
    placeScrollBars(hwnd, c);
    if (fi->fInvalidateFieldInfo)
        invalidateAll(hwnd);
    return MRFROMLONG(c->fields.size());
}

MRESULT removeFields(HWND hwnd, Cnr *c, PFIELDINFO *list, USHORT n, USHORT flags)
{
    std::vector<PFIELDINFO> which;
    if (n == 0) {
        which = c->fields;
    } else {
        if (!list)
            return MRFROMLONG(-1);
        for (USHORT i = 0; i < n; ++i) {
            if (!isField(c, list[i]) || fieldIndex(c, list[i]) < 0)
                return MRFROMLONG(-1);
            which.push_back(list[i]);
        }
    }
    for (PFIELDINFO f : which) {
        // The index is looked up again for each column because every erase shifts those behind it.
        // A column named twice is no longer found the second time and is skipped.
        LONG i = fieldIndex(c, f);
        if (i < 0)
            continue;
        c->fields.erase(c->fields.begin() + i);
        // Losing the last column of the left group ends the split, and it also keeps info from
        // pointing at a column that may be freed just below.
        if (c->info.pFieldInfoLast == f)
            c->info.pFieldInfoLast = nullptr;
        if (flags & CMA_FREE) {
            c->fieldsAllocated.erase(f);
            free(f);
        }
    }
    c->widthsDirty = true;
    placeScrollBars(hwnd, c);
    if (flags & CMA_INVALIDATE)
        invalidateAll(hwnd);
    return MRFROMLONG(c->fields.size());
}

MRESULT setCnrInfo(HWND hwnd, Cnr *c, PCNRINFO ci, ULONG fl)
{
    if (!ci)
        return MRFROMLONG(FALSE);
    // Checked before the first assignment, so a refused call changes nothing. Null is allowed and
    // removes the split.
    if ((fl & CMA_PFIELDINFOLAST) && ci->pFieldInfoLast && !isField(c, ci->pFieldInfoLast))
        return MRFROMLONG(FALSE);
    if (fl & CMA_PSORTRECORD) c->info.pSortRecord = ci->pSortRecord;
    if (fl & CMA_PFIELDINFOLAST) c->info.pFieldInfoLast = ci->pFieldInfoLast;
    if (fl & CMA_PFIELDINFOOBJECT) c->info.pFieldInfoObject = ci->pFieldInfoObject;
    // Only the pointer is stored, so the application has to keep the title string alive.
    if (fl & CMA_CNRTITLE) c->info.pszCnrTitle = ci->pszCnrTitle;
    if (fl & CMA_FLWINDOWATTR) c->info.flWindowAttr = ci->flWindowAttr;
    if (fl & CMA_PTLORIGIN) c->info.ptlOrigin = ci->ptlOrigin;
    if (fl & CMA_DELTA) c->info.cDelta = ci->cDelta;
    if (fl & CMA_SLBITMAPORICON) c->info.slBitmapOrIcon = ci->slBitmapOrIcon;
    if (fl & CMA_SLTREEBITMAPORICON) c->info.slTreeBitmapOrIcon = ci->slTreeBitmapOrIcon;
    if (fl & CMA_TREEBITMAP) {
        c->info.hbmExpanded = ci->hbmExpanded;
        c->info.hbmCollapsed = ci->hbmCollapsed;
    }
    if (fl & CMA_TREEICON) {
        c->info.hptrExpanded = ci->hptrExpanded;
        c->info.hptrCollapsed = ci->hptrCollapsed;
    }
    // The lower bound keeps rowHeight positive, which matters because it is used as a divisor.
    if (fl & CMA_LINESPACING) c->info.cyLineSpacing = std::clamp<LONG>(ci->cyLineSpacing, 0, 64);
    if (fl & CMA_CXTREEINDENT) c->info.cxTreeIndent = ci->cxTreeIndent;
    if (fl & CMA_CXTREELINE) c->info.cxTreeLine = ci->cxTreeLine;
    if (fl & CMA_XVERTSPLITBAR) c->info.xVertSplitbar = std::max<LONG>(0, ci->xVertSplitbar);
    placeScrollBars(hwnd, c);
    invalidateAll(hwnd);
    return MRFROMLONG(TRUE);
}

// The split bar where the user puts it, kept inside the window.
void moveSplitBar(HWND hwnd, Cnr *c, LONG x)
{
    Layout l = layout(hwnd, c);
    // x arrives in window coordinates and is stored relative to the inner left edge. The limit
    // leaves room for the bar itself in front of the vertical scroll bar.
    LONG maxX = std::max<LONG>(0, l.vscroll.xLeft - kSplitWidth - l.inner.xLeft);
    x = std::clamp<LONG>(x - l.inner.xLeft, 0, maxX);
    if (x == c->info.xVertSplitbar)
        return;
    c->info.xVertSplitbar = x;
    placeScrollBars(hwnd, c);
    sync(hwnd, c);
    invalidateAll(hwnd);
}

// Frees records and columns whether inserted or not. The list pointers in c are left dangling, so
// the structure must be deleted right after.
void destroyAll(Cnr *c)
{
    for (RecHdr *h : c->allocated)
        free(h);
    for (PFIELDINFO f : c->fieldsAllocated)
        free(f);
    c->allocated.clear();
    c->fieldsAllocated.clear();
}

MRESULT EXPENTRY cnrProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Cnr *c = get(hwnd);
    if (!c && msg != WM_CREATE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    switch (msg) {
    case WM_CREATE:
        c = new Cnr;
        c->hwnd = hwnd;
        c->info.cb = sizeof(CNRINFO);
        c->info.flWindowAttr = CV_ICON;
        // Not placed yet: layout() treats a negative position as 0, at the left edge.
        c->info.xVertSplitbar = -1;
        setData(hwnd, c);
        c->vscroll = WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, hwnd,
                                     HWND_TOP, kVScrollId, NULL, NULL);
        c->hscroll[0] = WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0, hwnd,
                                        HWND_TOP, kHScrollId0, NULL, NULL);
        c->hscroll[1] = WinCreateWindow(hwnd, WC_SCROLLBAR, "", SBS_HORZ, 0, 0, 0, 0, hwnd, HWND_TOP,
                                        kHScrollId1, NULL, NULL);
        return MRFROMLONG(FALSE);

    case WM_DESTROY:
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        // Detached before the memory goes, so that messages arriving later take the default path
        // at the top.
        setData(hwnd, nullptr);
        destroyAll(c);
        delete c;
        return 0;

    case WM_SIZE:
        placeScrollBars(hwnd, c);
        sync(hwnd, c);
        invalidateAll(hwnd);
        return 0;

    case WM_PAINT:
        sync(hwnd, c);
        paint(hwnd, c);
        return 0;

    case WM_PRESPARAMCHANGED:
        // Forces measureFont to run again. placeScrollBars reaches it through layout(), so the
        // bars are already placed for the new font.
        c->measured = false;
        c->widthsDirty = true;
        placeScrollBars(hwnd, c);
        invalidateAll(hwnd);
        break;
    case WM_ENABLE:
    case WM_SYSCOLORCHANGE:
        invalidateAll(hwnd);
        break;

    case WM_VSCROLL: {
        Layout l = layout(hwnd, c);
        LONG to;
        if (scrollTarget(mp2, c->top, visibleRows(l, rowHeight(hwnd, c)), &to))
            setTop(hwnd, c, to);
        return 0;
    }
    case WM_HSCROLL: {
        int pane = SHORT1FROMMP(mp1) == kHScrollId1 ? 1 : 0;
        Layout l = layout(hwnd, c);
        // A page is the pane's width less one 8-pixel step, so a strip of the old view remains.
        // Scroll codes not handled below leave x unchanged, and setXOff clamps the rest.
        LONG page = std::max<LONG>(8, l.pane[pane].xRight - l.pane[pane].xLeft - 8);
        LONG x = c->xOff[pane];
        switch (SHORT2FROMMP(mp2)) {
        case SB_LINELEFT: x -= 8; break;
        case SB_LINERIGHT: x += 8; break;
        case SB_PAGELEFT: x -= page; break;
        case SB_PAGERIGHT: x += page; break;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION: x = (SHORT)SHORT1FROMMP(mp2); break;
        }
        setXOff(hwnd, c, pane, x);
        return 0;
    }

    case WM_BUTTON1DOWN: {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        POINTL pt = mousePos(mp1);
        sync(hwnd, c);
        if (onSplitBar(hwnd, c, pt)) {
            c->dragSplit = true;
            // Remembers where inside the bar it was grabbed, so the bar does not jump to the
            // pointer. Grabbed at x = 105 with the bar at 103, dragDx is 2, and a move to 150 puts
            // the bar at 148.
            c->dragDx = pt.x - layout(hwnd, c).bar.xLeft;
            WinSetCapture(HWND_DESKTOP, hwnd);
            return MRFROMLONG(TRUE);
        }
        if (RecHdr *h = recordAt(hwnd, c, pt))
            clickRecord(hwnd, c, h, SHORT2FROMMP(mp2));
        else if (selMode(hwnd) == CCS_EXTENDSEL && !(SHORT2FROMMP(mp2) & (KC_CTRL | KC_SHIFT)))
            selectOnly(hwnd, c, nullptr);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE: {
        POINTL pt = mousePos(mp1);
        if (c->dragSplit) {
            moveSplitBar(hwnd, c, pt.x - c->dragDx);
            return controlPointer(hwnd, SPTR_SIZEWE);
        }
        if (onSplitBar(hwnd, c, pt))
            return controlPointer(hwnd, SPTR_SIZEWE);
        return controlPointer(hwnd, SPTR_ARROW);
    }
    case WM_BUTTON1UP:
        if (c->dragSplit) {
            c->dragSplit = false;
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        }
        return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        RecHdr *h = recordAt(hwnd, c, mousePos(mp1));
        // FALSE marks the mouse, where handleChar passes TRUE for the Enter key. The record is
        // null when the double click hit none.
        NOTIFYRECORDENTER ne{hwnd, FALSE, h ? recOf(h) : nullptr};
        notify(hwnd, CN_ENTER, MPFROMP(&ne));
        return MRFROMLONG(TRUE);
    }
    case WM_CONTEXTMENU: {
        RecHdr *h;
        // A nonzero value takes the record under the given point. Otherwise the cursor record
        // stands in for it.
        if (SHORT1FROMMP(mp2))
            h = recordAt(hwnd, c, mousePos(mp1));
        else
            h = c->cursor && c->cursor->inserted ? c->cursor : nullptr;
        notify(hwnd, CN_CONTEXTMENU, MPFROMP(h ? recOf(h) : nullptr));
        return MRFROMLONG(TRUE);
    }

    case WM_CHAR:
        if (!WinIsWindowEnabled(hwnd))
            break;
        return handleChar(hwnd, c, mp1, mp2);

    case WM_SETFOCUS: {
        bool got = SHORT1FROMMP(mp2) != 0;
        c->focus = got;
        if (c->cursor)
            invalidateRecord(hwnd, c, c->cursor);
        notify(hwnd, got ? CN_SETFOCUS : CN_KILLFOCUS, MPFROMHWND(hwnd));
        return 0;
    }
    case WM_QUERYDLGCODE:
        return MRFROMLONG(0);

    // ---- CM_* --------------------------------------------------------------------------------
    case CM_ALLOCRECORD:
        return allocRecord(hwnd, c, LONGFROMMP(mp1), SHORT1FROMMP(mp2));
    case CM_FREERECORD: {
        PRECORDCORE *list = (PRECORDCORE *)PVOIDFROMMP(mp1);
        USHORT n = SHORT1FROMMP(mp2);
        if (!list)
            return MRFROMLONG(FALSE);
        // The first pass refuses the whole call if a record is unknown or still inserted. The
        // second looks each one up again, so a record named twice is freed once.
        for (USHORT i = 0; i < n; ++i) {
            RecHdr *h = lookup(c, list[i]);
            if (!h || h->inserted)
                return MRFROMLONG(FALSE);
        }
        for (USHORT i = 0; i < n; ++i)
            if (RecHdr *h = lookup(c, list[i]))
                freeRecord(c, h);
        return MRFROMLONG(TRUE);
    }
    case CM_INSERTRECORD:
        return insertRecord(hwnd, c, (PRECORDCORE)PVOIDFROMMP(mp1), (PRECORDINSERT)PVOIDFROMMP(mp2));
    case CM_REMOVERECORD:
        return removeRecords(hwnd, c, (PRECORDCORE *)PVOIDFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case CM_QUERYRECORD:
        return queryRecord(c, (PRECORDCORE)PVOIDFROMMP(mp1), SHORT1FROMMP(mp2));
    case CM_QUERYRECORDEMPHASIS:
        return queryEmphasis(c, (PRECORDCORE)PVOIDFROMMP(mp1), SHORT1FROMMP(mp2));
    case CM_SETRECORDEMPHASIS:
        return setEmphasis(hwnd, c, (PRECORDCORE)PVOIDFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case CM_INVALIDATERECORD: {
        PRECORDCORE *list = (PRECORDCORE *)PVOIDFROMMP(mp1);
        USHORT n = SHORT1FROMMP(mp2);
        // The application may have changed the cell contents, so the widths are measured again at
        // the next sync.
        c->widthsDirty = true;
        if (n == 0 || !list) {
            invalidateAll(hwnd);
            return MRFROMLONG(TRUE);
        }
        for (USHORT i = 0; i < n; ++i) {
            RecHdr *h = lookupInserted(c, list[i]);
            if (!h)
                return MRFROMLONG(FALSE);
            invalidateRecord(hwnd, c, h);
        }
        return MRFROMLONG(TRUE);
    }
    case CM_QUERYRECORDRECT: {
        PRECTL prc = (PRECTL)PVOIDFROMMP(mp1);
        PQUERYRECORDRECT q = (PQUERYRECORDRECT)PVOIDFROMMP(mp2);
        RecHdr *h = q ? lookupInserted(c, q->pRecord) : nullptr;
        if (!prc || !h)
            return MRFROMLONG(FALSE);
        sync(hwnd, c);
        Layout l = layout(hwnd, c);
        int pane = q->fRightSplitWindow && l.split ? 1 : 0;
        LONG rowH = rowHeight(hwnd, c);
        // Not clipped to the rows area: a record scrolled out of view gets a rectangle above or
        // below it. sync() ran first so that h->row and top are current.
        LONG yTop = l.rowsTop - (h->row - c->top) * rowH;
        *prc = RECTL{l.pane[pane].xLeft, yTop - rowH, l.pane[pane].xRight, yTop};
        return MRFROMLONG(TRUE);
    }
    case CM_QUERYVIEWPORTRECT: {
        PRECTL prc = (PRECTL)PVOIDFROMMP(mp1);
        if (!prc)
            return MRFROMLONG(FALSE);
        sync(hwnd, c);
        Layout l = layout(hwnd, c);
        int pane = SHORT2FROMMP(mp2) && l.split ? 1 : 0;
        *prc = RECTL{l.pane[pane].xLeft, l.rowsBottom, l.pane[pane].xRight, l.rowsTop};
        return MRFROMLONG(TRUE);
    }
    case CM_SCROLLWINDOW:
    case CM_HORZSCROLLSPLITWINDOW: {
        LONG amount = LONGFROMMP(mp2);
        sync(hwnd, c);
        if (msg == CM_SCROLLWINDOW && SHORT1FROMMP(mp1) == CMA_VERTICAL) {
            // amount is in pixels and is cut to whole rows: 40 pixels at 16 per row scroll by 2.
            setTop(hwnd, c, c->top + amount / rowHeight(hwnd, c));
        } else {
            int pane = msg == CM_HORZSCROLLSPLITWINDOW && SHORT1FROMMP(mp1) == CMA_RIGHT ? 1 : 0;
            setXOff(hwnd, c, pane, c->xOff[pane] + amount);
        }
        return MRFROMLONG(TRUE);
    }

    case CM_ALLOCDETAILFIELDINFO: {
        USHORT n = SHORT1FROMMP(mp1);
        PFIELDINFO first = nullptr, prev = nullptr;
        for (USHORT i = 0; i < n; ++i) {
            PFIELDINFO f = (PFIELDINFO)calloc(1, sizeof(FIELDINFO));
            if (!f)
                break;
            f->cb = sizeof(FIELDINFO);
            c->fieldsAllocated.insert(f);
            (prev ? prev->pNextFieldInfo : first) = f;
            prev = f;
        }
        return MRFROMP(first);
    }
    case CM_FREEDETAILFIELDINFO: {
        PFIELDINFO *list = (PFIELDINFO *)PVOIDFROMMP(mp1);
        USHORT n = SHORT1FROMMP(mp2);
        if (!list)
            return MRFROMLONG(FALSE);
        for (USHORT i = 0; i < n; ++i)
            if (!isField(c, list[i]) || fieldIndex(c, list[i]) >= 0)
                return MRFROMLONG(FALSE);
        // erase() returns 0 for a column already taken out, so one named twice is freed once.
        for (USHORT i = 0; i < n; ++i)
            if (c->fieldsAllocated.erase(list[i]))
                free(list[i]);
        return MRFROMLONG(TRUE);
    }
    case CM_INSERTDETAILFIELDINFO:
        return insertFields(hwnd, c, (PFIELDINFO)PVOIDFROMMP(mp1), (PFIELDINFOINSERT)PVOIDFROMMP(mp2));
    case CM_REMOVEDETAILFIELDINFO:
        return removeFields(hwnd, c, (PFIELDINFO *)PVOIDFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case CM_QUERYDETAILFIELDINFO: {
        PFIELDINFO f = (PFIELDINFO)PVOIDFROMMP(mp1);
        USHORT cmd = SHORT1FROMMP(mp2);
        if (c->fields.empty())
            return 0;
        if (cmd == CMA_FIRST)
            return MRFROMP(c->fields.front());
        if (cmd == CMA_LAST)
            return MRFROMP(c->fields.back());
        LONG i = isField(c, f) ? fieldIndex(c, f) : -1;
        if (i < 0)
            return MRFROMLONG(-1);
        // Commands other than CMA_NEXT and CMA_PREV give -1, which ends as null just like stepping
        // off either end.
        LONG j = cmd == CMA_NEXT ? i + 1 : cmd == CMA_PREV ? i - 1 : -1;
        return MRFROMP(j >= 0 && j < (LONG)c->fields.size() ? c->fields[j] : nullptr);
    }
    case CM_INVALIDATEDETAILFIELDINFO:
        c->widthsDirty = true;
        placeScrollBars(hwnd, c);
        invalidateAll(hwnd);
        return MRFROMLONG(TRUE);

    case CM_SETCNRINFO:
        return setCnrInfo(hwnd, c, (PCNRINFO)PVOIDFROMMP(mp1), LONGFROMMP(mp2));
    case CM_QUERYCNRINFO: {
        PCNRINFO ci = (PCNRINFO)PVOIDFROMMP(mp1);
        USHORT cb = SHORT1FROMMP(mp2);
        if (!ci)
            return 0;
        // Works on a copy so that the counts are current at the time of the query. At most cb
        // bytes are copied, so a caller with a shorter structure gets its leading part, and the
        // return value says how much.
        CNRINFO now = c->info;
        now.cb = sizeof(CNRINFO);
        now.cRecords = c->count;
        now.cFields = c->fields.size();
        size_t n = std::min<size_t>(cb, sizeof now);
        memcpy(ci, &now, n);
        return MRFROMLONG(n);
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

Cnr *get(HWND hwnd) { return data<Cnr>(hwnd); }

// Rebuilds the row list from the linked list when it is stale and numbers the records on the way.
// h->row is valid only after this has run and until the next insert or removal.
const std::vector<RecHdr *> &rows(Cnr *c)
{
    if (c->rowsDirty) {
        c->rows.clear();
        c->rows.reserve(c->count);
        for (RecHdr *h = c->head; h; h = h->next) {
            h->row = (LONG)c->rows.size();
            c->rows.push_back(h);
        }
        c->rowsDirty = false;
    }
    return c->rows;
}

int paneOf(Cnr *c, size_t col)
{
    LONG last = c->info.pFieldInfoLast ? fieldIndex(c, c->info.pFieldInfoLast) : -1;
    // Columns up to and including pFieldInfoLast belong to the left group: if it has index 1,
    // columns 0 and 1 are in pane 0 and the rest in pane 1. Without a split every column is in
    // pane 0.
    return last >= 0 && (LONG)col > last ? 1 : 0;
}

// The tallest visible text title sets the height for all columns. "First\nName" counts as 2 lines;
// the result stays between 1 and 8.
LONG titleLines(Cnr *c)
{
    LONG most = 1;
    for (PFIELDINFO f : c->fields) {
        if ((f->flData & CFA_INVISIBLE) || (f->flTitle & CFA_BITMAPORICON) || !f->pTitleData)
            continue;
        LONG n = 1;
        for (const char *s = (const char *)f->pTitleData; *s; ++s)
            n += *s == '\n';
        most = std::max(most, std::min<LONG>(n, 8));
    }
    return most;
}

// Computes the geometry afresh from the window size and info, without looking at the records. The
// nested min and max calls keep rectangles from turning inside out in a tiny window. For example,
// 200 by 100 with 16-pixel bars gives an inner area of x = 1 to 199, a vertical bar from 183 to
// 199 and rows starting at y = 17.
Layout layout(HWND hwnd, Cnr *c)
{
    measureFont(hwnd, c);
    Layout l{};
    RECTL w;
    WinQueryWindowRect(hwnd, &w);
    l.inner = RECTL{w.xLeft + 1, w.yBottom + 1, std::max(w.xLeft + 1, w.xRight - 1), std::max(w.yBottom + 1, w.yTop - 1)};
    LONG t = scrollThickness();
    LONG contentRight = std::max(l.inner.xLeft, l.inner.xRight - t);
    l.vscroll = RECTL{contentRight, std::min(l.inner.yTop, l.inner.yBottom + t), l.inner.xRight, l.inner.yTop};
    LONG titleH = (c->info.flWindowAttr & CA_DETAILSVIEWTITLES) ? titleLines(c) * c->lineH + 6 : 0;
    l.titleTop = l.inner.yTop;
    l.titleBottom = std::max(l.inner.yBottom, l.inner.yTop - titleH);
    l.rowsTop = l.titleBottom;
    l.rowsBottom = std::min(l.rowsTop, l.inner.yBottom + t);
    l.split = hasSplit(c);
    if (l.split) {
        LONG x = l.inner.xLeft + std::max<LONG>(0, c->info.xVertSplitbar);
        // The stored position may be too large after the window shrinks, so it is limited here and
        // not changed in info. The bar returns to its place when the window grows again.
        x = std::clamp<LONG>(x, l.inner.xLeft, std::max(l.inner.xLeft, contentRight - kSplitWidth));
        l.bar = RECTL{x, l.inner.yBottom, x + kSplitWidth, l.inner.yTop};
        l.pane[0] = RECTL{l.inner.xLeft, l.rowsBottom, x, l.inner.yTop};
        l.pane[1] = RECTL{x + kSplitWidth, l.rowsBottom, contentRight, l.inner.yTop};
        l.hscroll[0] = RECTL{l.inner.xLeft, l.inner.yBottom, x, l.rowsBottom};
        l.hscroll[1] = RECTL{x + kSplitWidth, l.inner.yBottom, contentRight, l.rowsBottom};
    } else {
        l.pane[0] = RECTL{l.inner.xLeft, l.rowsBottom, contentRight, l.inner.yTop};
        // Without a split the second pane and its scroll bar are empty rectangles at the right
        // edge, so code that walks both panes needs no special case.
        l.pane[1] = RECTL{contentRight, l.rowsBottom, contentRight, l.inner.yTop};
        l.hscroll[0] = RECTL{l.inner.xLeft, l.inner.yBottom, contentRight, l.rowsBottom};
        l.hscroll[1] = RECTL{contentRight, l.inner.yBottom, contentRight, l.rowsBottom};
    }
    return l;
}

void measureFont(HWND hwnd, Cnr *c)
{
    if (c->measured)
        return;
    Paint p(hwnd, false);
    // Without a presentation space fixed values are used, and measured is still set. They stay
    // until WM_PRESPARAMCHANGED clears the flag.
    if (!p.hps()) {
        c->lineH = 14;
        c->desc = 3;
        for (int ch = 0; ch < 128; ++ch)
            c->adv[ch] = 6;
        c->measured = true;
        return;
    }
    c->lineH = p.lineHeight();
    c->desc = p.descender();
    for (int ch = 0; ch < 128; ++ch) {
        // Control characters are given the width of a blank, so the table has an entry for every
        // value below 128.
        char s = (char)(ch < 32 ? ' ' : ch);
        c->adv[ch] = p.textWidth(&s, 1);
    }
    c->measured = true;
}

// Adds up cached character widths, which avoids a presentation space for plain ASCII text. The
// first byte of 0x80 or more discards the sum and measures the whole string, because the table
// does not cover it.
LONG textWidth(HWND hwnd, Cnr *c, const char *s, LONG len)
{
    measureFont(hwnd, c);
    LONG w = 0;
    for (LONG i = 0; i < len; ++i) {
        unsigned char ch = (unsigned char)s[i];
        if (ch >= 0x80) {
            // Beyond ASCII the font measures the whole text.
            Paint p(hwnd, false);
            return p.hps() ? p.textWidth(s, len) : len * 6;
        }
        w += c->adv[ch];
    }
    return w;
}

LONG rowHeight(HWND hwnd, Cnr *c)
{
    measureFont(hwnd, c);
    return c->lineH + 2 + c->info.cyLineSpacing;
}

// Length up to the first line break. Cells are measured by this line alone.
LONG firstLine(const char *s)
{
    const char *e = strpbrk(s, "\r\n");
    return e ? (LONG)(e - s) : (LONG)strlen(s);
}

const char *cellText(PFIELDINFO f, RecHdr *h, char *buf, size_t cb)
{
    buf[0] = '\0';
    PRECORDCORE r = recOf(h);
    // Written as a subtraction after the first test so that a huge offStruct cannot overflow the
    // sum.
    if (f->offStruct > h->cbRecord || h->cbRecord - f->offStruct < sizeof(ULONG))
        return buf;   // a column beyond the record shows nothing
    if (f->flData & CFA_STRING) {
        // The record holds a pointer to the string, and that pointer is returned without copying.
        // The result is thus either the application's string or buf, so it must be used before buf
        // is filled again.
        PSZ s = *(PSZ *)((char *)r + f->offStruct);
        return s ? s : buf;
    }
    if (f->flData & CFA_ULONG) {
        snprintf(buf, cb, "%lu", (unsigned long)*(ULONG *)((char *)r + f->offStruct));
        return buf;
    }
    return buf;
}

void computeWidths(HWND hwnd, Cnr *c)
{
    // The size test catches a column list that no longer matches the widths even if the flag is
    // clear.
    if (!c->widthsDirty && c->widths.size() == c->fields.size())
        return;
    measureFont(hwnd, c);
    c->widths.assign(c->fields.size(), 0);
    char buf[16];
    for (size_t k = 0; k < c->fields.size(); ++k) {
        PFIELDINFO f = c->fields[k];
        if (f->cxWidth) {
            // A fixed width is taken as it stands, without the padding added to measured ones.
            c->widths[k] = f->cxWidth;
            continue;
        }
        LONG w = 0;
        if (f->pTitleData && !(f->flTitle & CFA_BITMAPORICON)) {
            const char *s = (const char *)f->pTitleData;
            // Measures the title line by line and keeps the widest: for "First\nName" the loop
            // runs twice. n + 1 steps over the break, and the end of the string stops the loop.
            while (true) {
                LONG n = firstLine(s);
                w = std::max(w, textWidth(hwnd, c, s, n));
                if (!s[n])
                    break;
                s += n + 1;
            }
        }
        // Visits every record for every column without a fixed width. This is the cost that the
        // widthsDirty flag puts off, so a run of changes pays for it once.
        for (RecHdr *h = c->head; h; h = h->next) {
            const char *s = cellText(f, h, buf, sizeof buf);
            w = std::max(w, textWidth(hwnd, c, s, firstLine(s)));
        }
        c->widths[k] = w + 2 * kCellPad;
    }
    c->widthsDirty = false;
}

} // namespace cnr

PFNWP containerWindowProc() { return cnr::cnrProc; }

} // namespace os2::ctl
