// WC_LISTBOX: a list of text items with handles, single, multiple
// (LS_MULTIPLESEL) or extended (LS_EXTENDEDSEL) selection.
//
// The list box owns a vertical scroll bar (and with LS_HORZSCROLL a
// horizontal one) as child windows it also owns, so their WM_VSCROLL /
// WM_HSCROLL come back here. Every change of an item's selection state,
// by the user or by LM_SELECTITEM, is reported with LN_SELECT.
#include "ctlcommon.hpp"
#include "ctlclasses.hpp"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace os2::ctl {
namespace {

// Implements the list box as one window procedure over a ListBox record that WM_CREATE attaches to
// the window and WM_DESTROY frees. Mouse and keyboard messages are first turned into an item
// index, and clickItem then applies the selection rule of the window's style. The LM_ messages
// work on the same record. After a change of items, font or size, updateScrollBars has to run so
// that the top index, the offsets and the scroll bars agree again. Drawing is requested through
// redraw, and paint rebuilds the view from the record.
constexpr ULONG kVScrollId = 0x7ffe, kHScrollId = 0x7ffd;

struct Item {
    std::string text;
    // The caller's own value: it is stored and handed back, and the list itself does not use it.
    ULONG handle = 0;
    bool sel = false;
};

// top, cursor and anchor are item indices. In an empty list they rest at 0, which is then no valid
// index, so code that uses them as items tests validIndex or the count first.
struct ListBox {
    std::vector<Item> items;
    LONG top = 0;
    // The item the keyboard acts on. It need not be selected, and its focus rectangle shows only
    // while the window has the focus.
    LONG cursor = 0;
    // The fixed end of a range in extended selection; Shift and dragging move the other end.
    LONG anchor = 0;
    LONG itemHeight = 0;     // 0: the font's
    // Cached line height; 0 makes itemHeight measure again.
    LONG fontHeight = 0;
    LONG itemWidth = 0;      // widest item for LS_HORZSCROLL
    // Pixels by which the text is shifted to the left.
    LONG xOffset = 0;
    bool focus = false;
    // True from a button press until its release, while this window holds the capture.
    bool tracking = false;
    HWND vscroll = NULLHANDLE;
    HWND hscroll = NULLHANDLE;
};

// The extended style wins when both bits are set; 0 stands for single selection.
ULONG selMode(HWND hwnd)
{
    ULONG st = style(hwnd);
    if (st & LS_EXTENDEDSEL)
        return LS_EXTENDEDSEL;
    if (st & LS_MULTIPLESEL)
        return LS_MULTIPLESEL;
    return 0;
}

void redraw(HWND hwnd) { WinInvalidateRect(hwnd, NULL, FALSE); }

// The width of a vertical scroll bar, also used as the height of the horizontal one. 16 stands in
// when the system gives no positive value.
LONG scrollThickness()
{
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    return cx > 0 ? cx : 16;
}

// A height set by LM_SETITEMHEIGHT wins over the font. Otherwise the font is measured once, and
// the result is cached until WM_PRESPARAMCHANGED clears it. Without a presentation space 14 is
// used, and that is cached too. Callers divide by the result, so it must stay above zero.
LONG itemHeight(HWND hwnd, ListBox *lb)
{
    if (lb->itemHeight > 0)
        return lb->itemHeight;
    if (lb->fontHeight <= 0) {
        Paint p(hwnd, false);
        lb->fontHeight = p.hps() ? p.lineHeight() + 1 : 14;
    }
    return lb->fontHeight;
}

// The item area: inside the border, beside the scroll bars.
RECTL itemArea(HWND hwnd, ListBox *lb)
{
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    // The 2 pixels on each side hold the two one-pixel frames that paint draws.
    rc.xLeft += 2;
    rc.yBottom += 2;
    // The vertical bar's strip is always left out. A window 200 wide with a 16 pixel bar has its
    // items from x = 2 to x = 182.
    rc.xRight -= 2 + scrollThickness();
    rc.yTop -= 2;
    if (lb->hscroll)
        rc.yBottom += scrollThickness();
    // A window smaller than its frame and bars gives an empty area instead of an inverted one, so
    // widths and heights taken from it are not negative.
    if (rc.xRight < rc.xLeft) rc.xRight = rc.xLeft;
    if (rc.yTop < rc.yBottom) rc.yTop = rc.yBottom;
    return rc;
}

// Counts whole rows only: an area 96 high with rows of 14 gives 6, and the remaining 12 pixels
// show part of a seventh. The result is at least 1, so that a very low window can still scroll.
LONG visibleCount(HWND hwnd, ListBox *lb)
{
    RECTL a = itemArea(hwnd, lb);
    LONG n = (a.yTop - a.yBottom) / itemHeight(hwnd, lb);
    return n > 0 ? n : 1;
}

// The top index at which the last page is full: 20 items with 6 visible give 14. A list that fits
// gives 0.
LONG maxTop(HWND hwnd, ListBox *lb)
{
    return std::max<LONG>(0, (LONG)lb->items.size() - visibleCount(hwnd, lb));
}

// Only widens itemWidth: after the widest item is deleted the old width stays. A caller that wants
// a fresh measure sets itemWidth to 0 first, as WM_PRESPARAMCHANGED does. The 4 extra pixels leave
// 2 on each side of the text, matching the indent in paint.
void measureWidth(HWND hwnd, ListBox *lb)
{
    if (!lb->hscroll)
        return;
    Paint p(hwnd, false);
    if (!p.hps())
        return;
    LONG w = 0;
    for (const Item &it : lb->items)
        w = std::max(w, p.textWidth(it.text.data(), it.text.size()) + 4);
    lb->itemWidth = std::max(lb->itemWidth, w);
}

// Brings the scroll state back into range and then shows it in the bars. It changes top without
// LN_SCROLL, which comes from setTop alone.
void updateScrollBars(HWND hwnd, ListBox *lb)
{
    LONG count = lb->items.size(), vis = visibleCount(hwnd, lb);
    // The count may have shrunk or the window grown since top was set, so it is corrected before
    // it is sent to the bar.
    if (lb->top > maxTop(hwnd, lb))
        lb->top = maxTop(hwnd, lb);
    if (lb->vscroll) {
        WinSendMsg(lb->vscroll, SBM_SETSCROLLBAR, MPFROMLONG((USHORT)lb->top),
                   MPFROM2SHORT(0, maxTop(hwnd, lb)));
        // The thumb shows the visible part of the total; the total is kept at 1 or more for an
        // empty list.
        WinSendMsg(lb->vscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(vis, std::max<LONG>(count, 1)), MPVOID);
        WinEnableWindow(lb->vscroll, count > vis);
    }
    if (lb->hscroll) {
        RECTL a = itemArea(hwnd, lb);
        LONG width = a.xRight - a.xLeft;
        LONG maxOff = std::max<LONG>(0, lb->itemWidth - width);
        // WM_HSCROLL relies on this clamp and may store an offset out of range. With items 300
        // wide in an area of 180 the offset ends between 0 and 120.
        lb->xOffset = std::clamp<LONG>(lb->xOffset, 0, maxOff);
        WinSendMsg(lb->hscroll, SBM_SETSCROLLBAR, MPFROMLONG((USHORT)lb->xOffset), MPFROM2SHORT(0, maxOff));
        WinSendMsg(lb->hscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(width, std::max<LONG>(lb->itemWidth, 1)), MPVOID);
        WinEnableWindow(lb->hscroll, maxOff > 0);
    }
}

// Puts the bars just inside the outer one-pixel frame, with y counted from the bottom. In a window
// of 200 by 100 with bars of 16, the vertical bar is at x = 183. It starts at y = 17 and is 82
// high above a horizontal bar, or starts at y = 1 and is 98 high without one.
void placeScrollBars(HWND hwnd, ListBox *lb)
{
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    LONG t = scrollThickness();
    LONG bottom = rc.yBottom + 1 + (lb->hscroll ? t : 0);
    if (lb->vscroll)
        WinSetWindowPos(lb->vscroll, NULLHANDLE, rc.xRight - 1 - t, bottom, t,
                        std::max<LONG>(0, rc.yTop - 1 - bottom), SWP_MOVE | SWP_SIZE);
    if (lb->hscroll)
        WinSetWindowPos(lb->hscroll, NULLHANDLE, rc.xLeft + 1, rc.yBottom + 1,
                        std::max<LONG>(0, rc.xRight - rc.xLeft - 2 - t), t, SWP_MOVE | SWP_SIZE);
    // Range and thumb depend on the window size, so they follow each placement.
    updateScrollBars(hwnd, lb);
}

// Scrolls to a top index after clamping it. When the clamped value is the current one nothing is
// redrawn and no LN_SCROLL is sent.
void setTop(HWND hwnd, ListBox *lb, LONG top)
{
    top = std::clamp<LONG>(top, 0, maxTop(hwnd, lb));
    if (top == lb->top)
        return;
    lb->top = top;
    updateScrollBars(hwnd, lb);
    redraw(hwnd);
    notify(hwnd, LN_SCROLL, MPFROMHWND(hwnd));
}

// Scrolls as little as possible. With 6 rows visible from item 0, asking for item 8 sets the top
// to 8 - 6 + 1 = 3, which puts it in the last whole row.
void makeVisible(HWND hwnd, ListBox *lb, LONG i)
{
    LONG vis = visibleCount(hwnd, lb);
    if (i < lb->top)
        setTop(hwnd, lb, i);
    else if (i >= lb->top + vis)
        setTop(hwnd, lb, i - vis + 1);
}

bool validIndex(const ListBox *lb, LONG i) { return i >= 0 && i < (LONG)lb->items.size(); }

// Sets one item's state; LN_SELECT when it changed.
void setSel(HWND hwnd, ListBox *lb, LONG i, bool on)
{
    if (!validIndex(lb, i) || lb->items[i].sel == on)
        return;
    lb->items[i].sel = on;
    redraw(hwnd);
    // Sent after the state is stored, so an owner that queries the list in response finds the new
    // selection.
    notify(hwnd, LN_SELECT, MPFROMHWND(hwnd));
}

// Selects exactly item i (or none for -1). One LN_SELECT for the change.
void selectOnly(HWND hwnd, ListBox *lb, LONG i)
{
    bool changed = false;
    for (LONG k = 0; k < (LONG)lb->items.size(); ++k) {
        // With i = -1 no index matches, so every item is deselected.
        bool want = k == i;
        if (lb->items[k].sel != want) {
            lb->items[k].sel = want;
            changed = true;
        }
    }
    if (changed) {
        redraw(hwnd);
        notify(hwnd, LN_SELECT, MPFROMHWND(hwnd));
    }
}

// Selects the items from a to b, both included and in either order, and deselects those outside.
// An anchor at 5 and a click on 2 select 2 to 5. The whole change gives at most one LN_SELECT.
void selectRange(HWND hwnd, ListBox *lb, LONG a, LONG b)
{
    if (a > b)
        std::swap(a, b);
    bool changed = false;
    for (LONG k = 0; k < (LONG)lb->items.size(); ++k) {
        bool want = k >= a && k <= b;
        if (lb->items[k].sel != want) {
            lb->items[k].sel = want;
            changed = true;
        }
    }
    if (changed) {
        redraw(hwnd);
        notify(hwnd, LN_SELECT, MPFROMHWND(hwnd));
    }
}

// Inserts one unselected item and returns its index, or LIT_ERROR for an unknown position code.
// Bars and widths are left to changedItems, which the caller runs afterwards, so that a batch pays
// for it once.
LONG insertItem(HWND hwnd, ListBox *lb, LONG where, PCSZ text)
{
    std::string s = text ? text : "";
    LONG count = lb->items.size();
    LONG at;
    if (where == LIT_END) {
        at = count;
    } else if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
        // A linear search without regard to case, which relies on the list being in that order
        // already. The new item goes before the first one that sorts after it, so equal texts keep
        // their order of insertion: "banana" goes to index 1 between "apple" and "Pear".
        at = 0;
        while (at < count) {
            int c = strcasecmp(lb->items[at].text.c_str(), s.c_str());
            if (where == LIT_SORTASCENDING ? c > 0 : c < 0)
                break;
            ++at;
        }
    } else if (where >= 0) {
        // An index past the end appends.
        at = std::min(where, count);
    } else {
        return LIT_ERROR;
    }
    Item it;
    it.text = s;
    lb->items.insert(lb->items.begin() + at, it);
    // Cursor and anchor stay with their items: a cursor at 2 becomes 3 after an insertion at 1.
    // The first item of an empty list must leave them at 0, hence the test of the count.
    if (count > 0 && lb->cursor >= at)
        ++lb->cursor;
    if (count > 0 && lb->anchor >= at)
        ++lb->anchor;
    return at;
}

// The common last step after items or texts change. A cursor at 4 whose last item was deleted from
// a list of 5 moves to 3. The width is measured before the bars are updated, because the
// horizontal range is computed from it.
void changedItems(HWND hwnd, ListBox *lb)
{
    LONG count = lb->items.size();
    lb->cursor = std::clamp<LONG>(lb->cursor, 0, std::max<LONG>(0, count - 1));
    lb->anchor = std::clamp<LONG>(lb->anchor, 0, std::max<LONG>(0, count - 1));
    measureWidth(hwnd, lb);
    updateScrollBars(hwnd, lb);
    redraw(hwnd);
}

// Turns a point into an index that may lie outside the list, so callers check it. With the area's
// top at 98 and rows of 14, y = 97 to 84 is the first visible row and y = 83 the second. x is not
// looked at.
LONG itemAt(HWND hwnd, ListBox *lb, POINTL pt)
{
    RECTL a = itemArea(hwnd, lb);
    if (pt.y >= a.yTop)
        return lb->top - 1;
    LONG row = (a.yTop - 1 - pt.y) / itemHeight(hwnd, lb);
    // Any distance below the area counts as the row just after the visible ones, so dragging there
    // scrolls a row at a time.
    if (pt.y < a.yBottom)
        row = visibleCount(hwnd, lb);
    return lb->top + row;
}

// Finds the next match after start and wraps round, testing start itself last. With 5 items and
// start 3 the order is 4, 0, 1, 2, 3. LIT_FIRST begins at 0.
LONG search(ListBox *lb, USHORT flags, LONG start, PCSZ what)
{
    if (!what)
        return LIT_ERROR;
    LONG count = lb->items.size();
    if (count == 0)
        return LIT_NONE;
    if (start != LIT_FIRST && !validIndex(lb, start))
        return LIT_ERROR;
    std::string key = what;
    bool cs = flags & LSS_CASESENSITIVE;
    auto lower = [](std::string s) {
        for (char &ch : s)
            ch = (char)tolower((unsigned char)ch);
        return s;
    };
    if (!cs)
        key = lower(key);
    LONG from = start == LIT_FIRST ? 0 : start + 1;
    for (LONG n = 0; n < count; ++n) {
        LONG i = (from + n) % count;
        std::string t = cs ? lb->items[i].text : lower(lb->items[i].text);
        bool hit;
        // Substring wins over prefix when both flags are set; with neither, the whole text must
        // match.
        if (flags & LSS_SUBSTRING)
            hit = t.find(key) != std::string::npos;
        else if (flags & LSS_PREFIX)
            hit = t.compare(0, key.size(), key) == 0;
        else
            hit = t == key;
        if (hit)
            return i;
    }
    return LIT_NONE;
}

void paint(HWND hwnd, ListBox *lb)
{
    Paint p(hwnd);
    if (!p.hps())
        return;
    RECTL rc = p.rect();
    bool enabled = WinIsWindowEnabled(hwnd);
    Colors c = colors(hwnd, SYSCLR_WINDOWTEXT, SYSCLR_WINDOW);
    p.fill(rc, c.bg);
    p.border3d(rc, c.dark, c.light, 1);
    p.border3d(RECTL{rc.xLeft + 1, rc.yBottom + 1, rc.xRight - 1, rc.yTop - 1}, 0x000000, c.face, 1);
    RECTL a = itemArea(hwnd, lb);
    p.clip(a);
    LONG h = itemHeight(hwnd, lb);
    // One row more than fits whole, so that a partly visible last row is drawn too; the clip to
    // the item area cuts it off.
    LONG vis = visibleCount(hwnd, lb) + 1;
    for (LONG r = 0; r < vis; ++r) {
        LONG i = lb->top + r;
        if (!validIndex(lb, i))
            break;
        // y grows upwards, so rows are counted down from the top edge.
        RECTL ir{a.xLeft, a.yTop - (r + 1) * h, a.xRight, a.yTop - r * h};
        const Item &it = lb->items[i];
        LONG ink = enabled ? c.fg : c.disabledFg;
        // The highlight colour replaces the disabled text colour too.
        if (it.sel) {
            p.fill(ir, c.hiliteBg);
            ink = c.hiliteFg;
        }
        // Centres the line in the row: a row of 20 with a line height of 14 leaves 3 pixels below,
        // and the baseline lies the descender above that.
        LONG base = ir.yBottom + (h - p.lineHeight()) / 2 + p.descender();
        p.textAt(ir.xLeft + 2 - lb->xOffset, base, it.text.data(), it.text.size(), ink);
        if (lb->focus && i == lb->cursor)
            p.focusRect(ir, it.sel ? c.hiliteFg : c.fg);
    }
}

// Click on item i with the keyboard state fs.
void clickItem(HWND hwnd, ListBox *lb, LONG i, USHORT fs, bool drag)
{
    if (!validIndex(lb, i))
        return;
    // The cursor moves before any notification, so an owner that reacts to LN_SELECT can query it.
    lb->cursor = i;
    switch (selMode(hwnd)) {
    case LS_MULTIPLESEL:
        // A drag must not toggle here, or each item passed over would flip.
        if (!drag)
            setSel(hwnd, lb, i, !lb->items[i].sel);
        break;
    case LS_EXTENDEDSEL:
        if (fs & KC_SHIFT || drag) {
            // The anchor is left alone, so a further Shift click or drag measures the range from
            // the same item and can shrink it again.
            selectRange(hwnd, lb, lb->anchor, i);
        } else if (fs & KC_CTRL) {
            // A Ctrl click changes this item only and makes it the start of the next range.
            lb->anchor = i;
            setSel(hwnd, lb, i, !lb->items[i].sel);
        } else {
            lb->anchor = i;
            selectOnly(hwnd, lb, i);
        }
        break;
    default:
        selectOnly(hwnd, lb, i);
        break;
    }
    makeVisible(hwnd, lb, i);
    redraw(hwnd);
}

// Works out a target index from the key and then moves there by the rule of the selection mode.
// Keys it has no use for go to the default procedure.
MRESULT handleChar(HWND hwnd, ListBox *lb, MPARAM mp1, MPARAM mp2)
{
    USHORT fs = SHORT1FROMMP(mp1);
    USHORT ch = SHORT1FROMMP(mp2);
    USHORT vk = SHORT2FROMMP(mp2);
    if (fs & KC_KEYUP)
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    LONG count = lb->items.size();
    LONG to = -2;
    if (fs & KC_VIRTUALKEY) {
        LONG vis = visibleCount(hwnd, lb);
        switch (vk) {
        case VK_UP: to = lb->cursor - 1; break;
        case VK_DOWN: to = lb->cursor + 1; break;
        case VK_PAGEUP: to = lb->cursor - vis + 1; break;
        // One less than a page, so a row of the old view stays visible: with 6 rows, item 10 leads
        // to 15.
        case VK_PAGEDOWN: to = lb->cursor + vis - 1; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count - 1; break;
        case VK_NEWLINE:
        case VK_ENTER:
            notify(hwnd, LN_ENTER, MPFROMHWND(hwnd));
            return MRFROMLONG(TRUE);
        case VK_SPACE:
            // Space toggles the cursor item in multiple selection, and with Ctrl in extended
            // selection. In the other cases it acts like a plain click.
            if (validIndex(lb, lb->cursor)) {
                if (selMode(hwnd) == LS_MULTIPLESEL ||
                    (selMode(hwnd) == LS_EXTENDEDSEL && (fs & KC_CTRL)))
                    setSel(hwnd, lb, lb->cursor, !lb->items[lb->cursor].sel);
                else
                    clickItem(hwnd, lb, lb->cursor, 0, false);
            }
            return MRFROMLONG(TRUE);
        default:
            break;
        }
    }
    if (to == -2 && (fs & KC_CHAR) && !(fs & (KC_CTRL | KC_ALT)) && ch > ' ' && count > 0) {
        // The next item starting with the character.
        char key[2] = {(char)ch, 0};
        // The search begins after the cursor and ignores case, so pressing a letter repeatedly
        // walks through the items that start with it. Without a match the key is still consumed.
        LONG i = search(lb, LSS_PREFIX, validIndex(lb, lb->cursor) ? lb->cursor : LIT_FIRST, key);
        if (i >= 0)
            to = i;
        else
            return MRFROMLONG(TRUE);
    }
    if (to == -2)
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    // An empty list has no index to move to, and the clamp below needs an upper bound of at least
    // 0.
    if (count == 0)
        return MRFROMLONG(TRUE);
    to = std::clamp<LONG>(to, 0, count - 1);
    // In multiple selection the arrows move the cursor without touching the selection, which Space
    // changes.
    if (selMode(hwnd) == LS_MULTIPLESEL) {
        lb->cursor = to;
        makeVisible(hwnd, lb, to);
        redraw(hwnd);
    } else {
        // Only Shift is passed on, so an arrow key with Ctrl selects like a plain one.
        clickItem(hwnd, lb, to, fs & KC_SHIFT, false);
    }
    return MRFROMLONG(TRUE);
}

MRESULT EXPENTRY listProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    ListBox *lb = data<ListBox>(hwnd);
    // Before WM_CREATE has stored the record and after WM_DESTROY has removed it, messages get the
    // default treatment.
    if (!lb && msg != WM_CREATE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    switch (msg) {
    case WM_CREATE:
        lb = new ListBox;
        // Stored before the scroll bars are created, so a message arriving meanwhile finds the
        // record.
        setData(hwnd, lb);
        lb->vscroll = WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0,
                                      hwnd, HWND_TOP, kVScrollId, NULL, NULL);
        if (style(hwnd) & LS_HORZSCROLL)
            lb->hscroll = WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0,
                                          hwnd, HWND_TOP, kHScrollId, NULL, NULL);
        placeScrollBars(hwnd, lb);
        return MRFROMLONG(FALSE);

    case WM_DESTROY:
        // The window can be destroyed in the middle of a drag, while it still holds the capture.
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        // Detached before it is freed, so a later message cannot reach the deleted record.
        setData(hwnd, nullptr);
        delete lb;
        return 0;

    case WM_SIZE:
        placeScrollBars(hwnd, lb);
        redraw(hwnd);
        return 0;

    case WM_PAINT:
        paint(hwnd, lb);
        return 0;

    case WM_PRESPARAMCHANGED:
        // The font may have changed: both cached measures are dropped and the width is taken again
        // before the bars are set.
        lb->fontHeight = 0;
        lb->itemWidth = 0;
        measureWidth(hwnd, lb);
        updateScrollBars(hwnd, lb);
        redraw(hwnd);
        break;
    case WM_ENABLE:
    case WM_SYSCOLORCHANGE:
        redraw(hwnd);
        break;

    case WM_VSCROLL: {
        LONG to;
        if (scrollTarget(mp2, lb->top, visibleCount(hwnd, lb), &to))
            setTop(hwnd, lb, to);
        return 0;
    }
    case WM_HSCROLL: {
        RECTL a = itemArea(hwnd, lb);
        // A page is the visible width less one 8 pixel step, so a strip of the old view remains.
        LONG page = std::max<LONG>(1, a.xRight - a.xLeft - 8);
        LONG x = lb->xOffset;
        switch (SHORT2FROMMP(mp2)) {
        case SB_LINELEFT: x -= 8; break;
        case SB_LINERIGHT: x += 8; break;
        case SB_PAGELEFT: x -= page; break;
        case SB_PAGERIGHT: x += page; break;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION: x = (SHORT)SHORT1FROMMP(mp2); break;
        }
        // The new offset may be out of range here; updateScrollBars clamps it, for example from -8
        // to 0.
        if (x != lb->xOffset) {
            lb->xOffset = x;
            updateScrollBars(hwnd, lb);
            redraw(hwnd);
        }
        return 0;
    }

    case WM_BUTTON1DOWN: {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        LONG i = itemAt(hwnd, lb, mousePos(mp1));
        if (validIndex(lb, i))
            clickItem(hwnd, lb, i, SHORT2FROMMP(mp2), false);
        // Tracking starts even when the press hit no item, so a drag that began on empty space can
        // still reach one.
        WinSetCapture(HWND_DESKTOP, hwnd);
        lb->tracking = true;
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
        if (lb->tracking) {
            LONG i = itemAt(hwnd, lb, mousePos(mp1));
            i = std::clamp<LONG>(i, 0, (LONG)lb->items.size() - 1);
            if (validIndex(lb, i) && i != lb->cursor && selMode(hwnd) != LS_MULTIPLESEL)
                clickItem(hwnd, lb, i, 0, selMode(hwnd) == LS_EXTENDEDSEL);
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_BUTTON1UP:
        if (lb->tracking) {
            lb->tracking = false;
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
            return MRFROMLONG(TRUE);
        }
        break;
    // The second press arrives as this message, not as WM_BUTTON1DOWN, so single selection selects
    // the item here. The other modes keep what the first press did. LN_ENTER is sent only for a
    // double click on an item.
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        LONG i = itemAt(hwnd, lb, mousePos(mp1));
        if (validIndex(lb, i)) {
            if (selMode(hwnd) == 0)
                clickItem(hwnd, lb, i, 0, false);
            notify(hwnd, LN_ENTER, MPFROMHWND(hwnd));
        }
        return MRFROMLONG(TRUE);
    }

    case WM_CHAR:
        if (!WinIsWindowEnabled(hwnd))
            break;
        return handleChar(hwnd, lb, mp1, mp2);

    case WM_SETFOCUS: {
        bool got = SHORT1FROMMP(mp2) != 0;
        lb->focus = got;
        redraw(hwnd);
        notify(hwnd, got ? LN_SETFOCUS : LN_KILLFOCUS, MPFROMHWND(hwnd));
        return 0;
    }

    case WM_QUERYDLGCODE:
        return MRFROMLONG(0);

    // ---- LM_* ---------------------------------------------------------------
    case LM_QUERYITEMCOUNT:
        return MRFROMLONG(lb->items.size());

    case LM_INSERTITEM: {
        // The index travels as a signed 16-bit value, which keeps the negative LIT_ codes intact.
        LONG r = insertItem(hwnd, lb, (SHORT)SHORT1FROMMP(mp1), (PCSZ)PVOIDFROMMP(mp2));
        if (r >= 0)
            changedItems(hwnd, lb);
        return MRFROMLONG(r);
    }
    case LM_INSERTMULTITEMS: {
        PLBOXINFO pi = (PLBOXINFO)PVOIDFROMMP(mp1);
        PSZ *texts = (PSZ *)PVOIDFROMMP(mp2);
        if (!pi || !texts)
            return MRFROMLONG(0);
        LONG where = pi->lItemIndex, n = 0;
        for (ULONG k = 0; k < pi->ulItemCount; ++k) {
            LONG r = insertItem(hwnd, lb, where, texts[k]);
            if (r < 0)
                break;
            ++n;
            // An explicit index advances, so the texts keep their order: three texts inserted at 2
            // land at 2, 3 and 4. The negative codes stay as they are and apply anew to each text.
            if (where >= 0)
                where = r + 1;
        }
        changedItems(hwnd, lb);
        return MRFROMLONG(n);
    }
    case LM_DELETEITEM: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        if (!validIndex(lb, i))
            return MRFROMLONG(lb->items.size());
        lb->items.erase(lb->items.begin() + i);
        // A cursor behind the deleted item moves with its own item. A cursor on the deleted item
        // keeps its index and so passes to the next one; changedItems clamps it at the end.
        if (lb->cursor > i)
            --lb->cursor;
        if (lb->anchor > i)
            --lb->anchor;
        changedItems(hwnd, lb);
        return MRFROMLONG(lb->items.size());
    }
    case LM_DELETEALL:
        lb->items.clear();
        lb->top = lb->cursor = lb->anchor = 0;
        lb->itemWidth = 0;
        lb->xOffset = 0;
        changedItems(hwnd, lb);
        return MRFROMLONG(TRUE);

    case LM_SELECTITEM: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        bool on = SHORT1FROMMP(mp2) != 0;
        // LIT_NONE clears the whole selection in any mode, whatever the flag says.
        if (i == LIT_NONE) {
            selectOnly(hwnd, lb, -1);
            return MRFROMLONG(TRUE);
        }
        if (!validIndex(lb, i))
            return MRFROMLONG(FALSE);
        if (on) {
            lb->cursor = i;
            lb->anchor = i;
        }
        // Selecting in single mode has to deselect the others. In every other case just this item
        // changes. The list is not scrolled to it.
        if (selMode(hwnd) == 0 && on)
            selectOnly(hwnd, lb, i);
        else
            setSel(hwnd, lb, i, on);
        redraw(hwnd);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION: {
        LONG start = (SHORT)SHORT1FROMMP(mp1);
        if (start == LIT_CURSOR)
            return MRFROMLONG(lb->items.empty() ? LIT_NONE : lb->cursor);
        if (start != LIT_FIRST && !validIndex(lb, start))
            return MRFROMLONG(LIT_NONE);
        // The search starts after the given item, so a caller can feed each result back in. With
        // items 1 and 4 selected, LIT_FIRST gives 1, then 1 gives 4, and 4 gives LIT_NONE.
        for (LONG i = start == LIT_FIRST ? 0 : start + 1; i < (LONG)lb->items.size(); ++i)
            if (lb->items[i].sel)
                return MRFROMLONG(i);
        return MRFROMLONG(LIT_NONE);
    }
    case LM_SETITEMTEXT: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        PCSZ t = (PCSZ)PVOIDFROMMP(mp2);
        if (!validIndex(lb, i))
            return MRFROMLONG(FALSE);
        lb->items[i].text = t ? t : "";
        changedItems(hwnd, lb);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMTEXTLENGTH: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        if (!validIndex(lb, i))
            return MRFROMLONG(LIT_ERROR);
        return MRFROMLONG(lb->items[i].text.size());
    }
    case LM_QUERYITEMTEXT: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        LONG cch = SHORT2FROMMP(mp1);
        PCH buf = (PCH)PVOIDFROMMP(mp2);
        if (!validIndex(lb, i) || !buf || cch <= 0) {
            if (buf && cch > 0)
                buf[0] = '\0';
            return MRFROMLONG(0);
        }
        const std::string &t = lb->items[i].text;
        // The buffer size includes the terminator: "alpha" with room for 4 is stored as "alp" and
        // 3 is returned.
        size_t n = std::min<size_t>(t.size(), cch - 1);
        memcpy(buf, t.data(), n);
        buf[n] = '\0';
        return MRFROMLONG(n);
    }
    case LM_SETITEMHANDLE: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        if (!validIndex(lb, i))
            return MRFROMLONG(FALSE);
        lb->items[i].handle = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMHANDLE: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        // A bad index gives 0, just like an item whose handle was not set.
        return MRFROMLONG(validIndex(lb, i) ? lb->items[i].handle : 0);
    }
    case LM_SEARCHSTRING:
        return MRFROMLONG(search(lb, SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1), (PCSZ)PVOIDFROMMP(mp2)));
    case LM_SETITEMHEIGHT: {
        LONG h = LONGFROMMP(mp1);
        if (h <= 0)
            return MRFROMLONG(FALSE);
        // From now on this replaces the font's height, and a font change does not undo it.
        lb->itemHeight = h;
        updateScrollBars(hwnd, lb);
        redraw(hwnd);
        return MRFROMLONG(TRUE);
    }
    case LM_SETITEMWIDTH: {
        LONG w = LONGFROMMP(mp1);
        if (w <= 0)
            return MRFROMLONG(FALSE);
        // Acts as a minimum: a later measurement can widen it, and deleting all items or changing
        // the font drops it.
        lb->itemWidth = w;
        updateScrollBars(hwnd, lb);
        redraw(hwnd);
        return MRFROMLONG(TRUE);
    }
    case LM_SETTOPINDEX: {
        LONG i = (SHORT)SHORT1FROMMP(mp1);
        // An empty list accepts index 0 only.
        if (i < 0 || (i >= (LONG)lb->items.size() && !lb->items.empty()))
            return MRFROMLONG(FALSE);
        // setTop clamps, so the item need not end up on top: with 20 items and 6 visible, 18 gives
        // a top of 14.
        setTop(hwnd, lb, i);
        return MRFROMLONG(TRUE);
    }
    case LM_QUERYTOPINDEX:
        return MRFROMLONG(lb->items.empty() ? LIT_NONE : lb->top);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

PFNWP listBoxWindowProc() { return listProc; }

} // namespace os2::ctl
