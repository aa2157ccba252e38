// menu.cpp - the menu control (WC_MENU): items, MM_* messages, layout and
// painting; menu mode (the user's selection) is menumode.cpp.
//
// A popup taller than the screen is as tall as the screen and scrolls:
// arrows at its top and bottom edges scroll it while the pointer rests on
// them (a press scrolls a page), and a keyboard selection scrolls the item
// into view. Only the visible items are painted, and only those whose
// part is invalid; item text widths are measured once per text and font.
//
// Popup menus and drop-down submenus are top-level windows; a submenu
// rests as a child of HWND_OBJECT until it is opened.
#include "ctlcommon.hpp"
#include "menuctl.hpp"
#include "os2.h"
#include "resources.hpp"
#include "sysclasses.hpp"
#include "wm.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace os2::menuctl {

// Keeps one Menu record per menu window, found by handle through a map that this mutex guards; the
// lock covers the map and not the records. Records are filled from a template at creation and then
// edited by the MM_ messages. An edit marks the layout as out of date, and layout computes item
// rectangles anew before they are painted or queried. Submenus are menu windows of their own,
// linked by handle, so searches and creation recurse through them. Mouse, key and timer messages
// are passed on to the menu mode functions, which share the same records.
std::mutex gLock;
// Allocated once and not freed, so the map still exists while static objects are destroyed at
// exit. Callers hold gLock.
std::map<HWND, Menu *> &menus()
{
    static auto *m = new std::map<HWND, Menu *>;
    return *m;
}

// Returns null for a handle that is not a live menu, which also makes it the test for a valid
// submenu handle. The lock is released on return, so the pointer is good only until that window
// handles WM_DESTROY.
Menu *dataOf(HWND hwnd)
{
    std::lock_guard<std::mutex> g(gLock);
    auto it = menus().find(hwnd);
    return it == menus().end() ? nullptr : it->second;
}

// The module addFromTemplate loads bitmaps from. WinLoadMenu sets it around the creation, since a
// template does not name its module. Being per thread, it keeps loads on different threads apart.
thread_local HMODULE tlsModule = NULLHANDLE;

bool isBar(const Menu *m) { return (m->style & MS_ACTIONBAR) != 0; }

// A disabled item still counts as selectable; just separators and static items are left out.
bool selectable(const Item &it)
{
    return !(it.mi.afStyle & (MIS_SEPARATOR | MIS_STATIC | MIS_BUTTONSEPARATOR));
}

// Returns the character after the tilde in upper case, so "E~xit" gives 'X', or 0 when there is
// none. A tilde at the very end marks nothing.
ULONG mnemonicOf(const std::string &s)
{
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '~' && s[i + 1] != '~')
            return (ULONG)toupper((unsigned char)s[i + 1]);
    return 0;
}

// A missing bitmap, or one that cannot be queried, counts as 16 by 16, so the item still gets a
// size.
SIZEL bitmapSize(HBITMAP hbm)
{
    BITMAPINFOHEADER2 bi;
    memset(&bi, 0, sizeof bi);
    // The call reads this field to learn which size of header it may fill, so it is set first.
    bi.cbFix = sizeof bi;
    if (hbm && GpiQueryBitmapInfoHeader(hbm, &bi))
        return SIZEL{(LONG)bi.cx, (LONG)bi.cy};
    return SIZEL{16, 16};
}

// ---- searching --------------------------------------------------------------

int indexOf(Menu *m, USHORT id)
{
    // The id map is rebuilt on demand. emplace does not replace an entry, so among items with the
    // same id the first one is found.
    if (!m->byIdValid) {
        m->byId.clear();
        for (size_t i = 0; i < m->items.size(); ++i)
            m->byId.emplace(m->items[i].mi.id, (int)i);
        m->byIdValid = true;
    }
    auto it = m->byId.find(id);
    return it == m->byId.end() ? -1 : it->second;
}

// Call it after the insertion. An appended item moves no other, so the map can be extended; an
// item put anywhere else shifts those behind it and the map has to be rebuilt.
void itemAdded(Menu *m, size_t at)
{
    if (m->byIdValid && at + 1 == m->items.size())
        m->byId.emplace(m->items[at].mi.id, (int)at);
    else
        m->byIdValid = false;
}

// The item at `at` with this id is gone. Removing the last item keeps the
// index: its id either goes, or an earlier item keeps it.
void itemRemoved(Menu *m, size_t at, USHORT id)
{
    auto it = m->byId.find(id);
    // The item is already erased, so at equals the size exactly when it was the last one. In any
    // other case later positions have shifted and the map is dropped.
    if (!m->byIdValid || at != m->items.size() || it == m->byId.end())
        m->byIdValid = false;
    else if (it->second == (int)at)
        m->byId.erase(it);
}

// Looks through this menu's own items first and then, if deep, through its submenus in order. The
// depth limit ends the search even if submenus are linked in a circle. f is written only on
// success.
bool findItem(Menu *m, USHORT id, bool deep, Found *f, int depth)
{
    if (!m || depth > 16)
        return false;
    int i = indexOf(m, id);
    if (i >= 0) {
        f->m = m;
        f->idx = i;
        return true;
    }
    if (deep)
        for (Item &it : m->items)
            if ((it.mi.afStyle & MIS_SUBMENU) && it.mi.hwndSubMenu)
                if (findItem(dataOf(it.mi.hwndSubMenu), id, true, f, depth + 1))
                    return true;
    return false;
}

// ---- layout ---------------------------------------------------------------------

void splitText(const std::string &s, std::string *left, std::string *right)
{
    // Only the first tab divides: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the
    // whole text is the left part and the right part is empty.
    size_t t = s.find('\t');
    *left = s.substr(0, t);
    *right = t == std::string::npos ? std::string() : s.substr(t + 1);
}

// ---- scrolling of tall popups --------------------------------------------------

LONG maxScroll(const Menu *m)
{
    // The height of the items less the height of the view between the two arrow strips: items of
    // 900 pixels in a view of 700 can scroll by 200.
    return m->scrolling ? std::max<LONG>(0, (m->cyAll - 2 * kBorder) - (m->cy - 2 * kArrow)) : 0;
}

// Item rectangles in window coordinates for the current scroll position.
void placeItems(Menu *m)
{
    // A new layout may have made the menu shorter, so the old position is brought into range
    // first.
    m->scroll = std::clamp<LONG>(m->scroll, 0, maxScroll(m));
    for (Item &it : m->items) {
        // top is measured downwards and includes the border. In a scrolling menu the arrow strip
        // takes the border's place.
        LONG y = m->scrolling ? kArrow + it.top - kBorder - m->scroll : it.top;
        // Turned into window coordinates, where y grows upwards: in a window 200 high, an item
        // with top 10 and height 20 spans 170 to 190.
        it.rc.yTop = m->cy - y;
        it.rc.yBottom = m->cy - y - it.cy;
    }
}

// Returns true only if the position really changed. Item rectangles are moved at once, so hit
// tests between here and the next paint are right.
bool scrollTo(Menu *m, LONG scroll)
{
    LONG to = std::clamp<LONG>(scroll, 0, maxScroll(m));
    if (!m->scrolling || to == m->scroll)
        return false;
    m->scroll = to;
    placeItems(m);
    WinInvalidateRect(m->hwnd, NULL, FALSE);
    return true;
}

// Scrolls by just the hidden part of the item, and accepts -1 for no item. An item reaching 5
// pixels above the view moves the position back by 5.
void scrollIntoView(Menu *m, int i)
{
    if (!m->scrolling || i < 0 || i >= (int)m->items.size())
        return;
    const Item &it = m->items[i];
    LONG y = kArrow + it.top - kBorder - m->scroll;    // from the window's top
    if (y < kArrow)
        scrollTo(m, m->scroll - (kArrow - y));
    else if (y + it.cy > m->cy - kArrow)
        scrollTo(m, m->scroll + (y + it.cy - (m->cy - kArrow)));
}

// The arrow strip under a point in window coordinates: -1 top, 1 bottom, 0 none.
int arrowAt(const Menu *m, POINTL p)
{
    // y counts from the bottom, so the strip at the top has the high values.
    if (!m->scrolling || p.x < 0 || p.x >= m->cx)
        return 0;
    if (p.y >= m->cy - kArrow && p.y < m->cy)
        return -1;
    if (p.y >= 0 && p.y < kArrow)
        return 1;
    return 0;
}

// One step is the height of the first item that has any, or 16 if there is none.
LONG scrollStep(const Menu *m)
{
    for (const Item &it : m->items)
        if (it.cy > 0)
            return it.cy;
    return 16;
}

// First finds each item's natural size, then places the items: a bar fills rows that wrap, a popup
// fills columns. It stores the size the menu needs in cx and cy but does not resize the window,
// which is left to the callers.
void layout(Menu *m)
{
    HWND hwnd = m->hwnd;
    TextMetrics tm = windowTextMetrics(hwnd);
    const LONG rowH = tm.cyChar + (isBar(m) ? 6 : 4);
    struct Sz { LONG w, h, wRight; };
    std::vector<Sz> sz;
    for (Item &it : m->items) {
        Sz s{0, rowH, 0};
        USHORT st = it.mi.afStyle;
        if (st & MIS_SEPARATOR) {
            // A separator is a narrow gap of full row height in a bar, and a low strip without a
            // width of its own in a popup.
            s.h = isBar(m) ? rowH : 6;
            s.w = isBar(m) ? 6 : 0;
        } else if (st & MIS_BITMAP) {
            SIZEL b = bitmapSize((HBITMAP)it.mi.hItem);
            s.w = b.cx + 6;
            s.h = b.cy + 6;
        } else {
            // A negative width means not measured yet. Whoever changes the text or the font has to
            // set it back to -1.
            if (it.cxText < 0) {
                std::string l, r;
                splitText(it.text, &l, &r);
                it.cxText = textWidth(hwnd, l.c_str(), (LONG)l.size(), true);
                it.cxRight = r.empty() ? 0 : textWidth(hwnd, r.c_str(), (LONG)r.size(), true);
            }
            s.w = it.cxText;
            s.wRight = it.cxRight;
        }
        it.colStart = (st & (MIS_BREAK | MIS_BREAKSEPARATOR)) != 0;
        sz.push_back(s);
    }

    RECTL rcWin;
    WinQueryWindowRect(hwnd, &rcWin);
    if (isBar(m)) {
        // A bar without a width yet is laid out as if it had ample room, so only a break can start
        // a new row.
        LONG width = rcWin.xRight > 0 ? rcWin.xRight : 0x7fff;
        LONG x = 0, y = 0, lineH = rowH;
        std::vector<std::pair<size_t, LONG>> rows;   // (first item, y top-down)
        for (size_t i = 0; i < m->items.size(); ++i) {
            LONG w = sz[i].w + (m->items[i].mi.afStyle & MIS_BITMAP ? 2 : 2 * kBarPad);
            // The first item of a row is not wrapped, so an item wider than the window causes no
            // empty row. In a width of 200, items of 90, 80 and 60 put the third on a new row,
            // since 170 + 60 is more than 200.
            if (x > 0 && (m->items[i].colStart || x + w > width)) {
                x = 0;
                y += lineH;
                lineH = rowH;
            }
            // A row is as high as its highest item, which a bitmap can raise.
            lineH = std::max(lineH, sz[i].h);
            m->items[i].rc = RECTL{x, y, x + w, y + sz[i].h};   // top-down for now
            x += w;
        }
        m->cx = width;
        m->cy = y + lineH;
        // The rows hang from the window's real top edge when it has a height, even if that differs
        // from the height just computed.
        LONG H = rcWin.yTop > 0 ? rcWin.yTop : m->cy;
        for (Item &it : m->items) {
            // Until here yBottom held the distance from the top; it is read out before the fields
            // are overwritten.
            LONG top = it.rc.yBottom, h = it.rc.yTop - it.rc.yBottom;
            it.rc.yTop = H - top;
            it.rc.yBottom = H - top - h;
        }
    } else {
        // Columns: an item with MIS_BREAK / MIS_BREAKSEPARATOR starts one.
        std::vector<size_t> colFirst{0};
        // Item 0 opens the first column whether or not it has a break style, so the search begins
        // at 1.
        for (size_t i = 1; i < m->items.size(); ++i)
            if (m->items[i].colStart)
                colFirst.push_back(i);
        // The end of the last column, so that each column runs from its entry to the next.
        colFirst.push_back(m->items.size());
        LONG x = kBorder, maxH = 0;
        std::vector<LONG> tops(m->items.size());
        for (size_t c = 0; c + 1 < colFirst.size(); ++c) {
            LONG wl = 0, wr = 0, y = kBorder;
            for (size_t i = colFirst[c]; i < colFirst[c + 1]; ++i) {
                // Text and accelerator widths are taken over the whole column, so all its items
                // are equally wide and the accelerators line up.
                wl = std::max(wl, sz[i].w);
                wr = std::max(wr, sz[i].wRight);
            }
            // Check mark gutter, text, accelerator text, submenu arrow gutter.
            LONG colW = kGutter + wl + (wr ? 24 + wr : 0) + kGutter;
            if (c > 0 && (m->items[colFirst[c]].mi.afStyle & MIS_BREAKSEPARATOR))
                x += 4;   // room for the separating line
            for (size_t i = colFirst[c]; i < colFirst[c + 1]; ++i) {
                m->items[i].rc = RECTL{x, 0, x + colW, 0};
                tops[i] = y;
                m->items[i].rc.yTop = y;                       // top-down for now
                m->items[i].rc.yBottom = y + sz[i].h;
                y += sz[i].h;
            }
            maxH = std::max(maxH, y);
            x += colW;
        }
        // An empty popup gets room for one row, so that it can be shown at all.
        if (m->items.empty()) {
            x = kBorder + 40;
            maxH = kBorder + rowH;
        }
        m->cx = x + kBorder;
        m->cyAll = maxH + kBorder;
        for (size_t i = 0; i < m->items.size(); ++i) {
            // top and cy do not depend on the scroll position, so scrolling needs placeItems and
            // not a new layout.
            m->items[i].top = tops[i];
            m->items[i].cy = m->items[i].rc.yBottom - m->items[i].rc.yTop;
        }
        // Never taller than the screen: the rest is reached by scrolling.
        LONG cyScr = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
        // Scrolling needs a screen that has room for both arrows and at least one row; on a lower
        // one the menu keeps its full height.
        m->scrolling = cyScr > 2 * kArrow + rowH && m->cyAll > cyScr;
        m->cy = m->scrolling ? cyScr : m->cyAll;
        placeItems(m);
    }
    m->layoutValid = true;
}

// For a change of font: marks the texts to be measured again. It does not touch the layout, so
// invalidate has to follow.
void forgetWidths(Menu *m)
{
    for (Item &it : m->items)
        it.cxText = -1;
}

// Has to come before any use of item rectangles or of the menu's size.
void ensureLayout(Menu *m)
{
    if (!m->layoutValid)
        layout(m);
}

// To be called after a change that can affect sizes. Bars and hidden popups are just marked, and
// are laid out when next needed; a visible popup is laid out at once because its window must be
// resized.
void invalidate(Menu *m)
{
    m->layoutValid = false;
    if (!isBar(m) && WinIsWindowVisible(m->hwnd)) {
        // A shown popup grows or shrinks with its items, top edge kept.
        SWP swp;
        WinQueryWindowPos(m->hwnd, &swp);
        layout(m);
        // y is the bottom edge, so keeping the top means moving it: at y = 300 a height going from
        // 100 to 120 gives y = 280. Resizing sends WM_SIZE, which comes back to invalidate; the
        // sizes then agree, and this test ends the round.
        if (swp.cx != m->cx || swp.cy != m->cy)
            WinSetWindowPos(m->hwnd, NULLHANDLE, swp.x, swp.y + swp.cy - m->cy, m->cx, m->cy, SWP_MOVE | SWP_SIZE);
    }
    WinInvalidateRect(m->hwnd, NULL, FALSE);
}

// ---- conditional cascades ---------------------------------------------------------

// A submenu item whose submenu is a conditional cascade: choosing the item
// chooses the submenu's default item; only its arrow opens the submenu.
Menu *conditionalSub(const Item &it)
{
    // Null also covers items without a submenu and handles that are not menus, so callers can use
    // the result as a plain test.
    if (!(it.mi.afStyle & MIS_SUBMENU))
        return nullptr;
    Menu *s = dataOf(it.mi.hwndSubMenu);
    return (s && (s->style & MS_CONDITIONALCASCADE)) ? s : nullptr;
}

// Picks the item with the default id if the menu has one, otherwise the first selectable item, and
// -1 if there is none.
int defaultIndex(Menu *s)
{
    // The default id is kept signed so that it can hold MIT_NONE, while item ids are unsigned. An
    // id of 40000 is stored as -25536, and the cast turns it back.
    for (size_t k = 0; k < s->items.size(); ++k)
        if (s->defaultId != MIT_NONE && s->items[k].mi.id == (USHORT)s->defaultId)
            return (int)k;
    for (size_t k = 0; k < s->items.size(); ++k)
        if (selectable(s->items[k]))
            return (int)k;
    return -1;
}

// ---- painting ---------------------------------------------------------------------

// The menu's colours, from the system colours, for the painter's RGB mode.
struct Look {
    LONG menu, text, disabled, hiliteBg, hilite, light, dark;
};

LONG sysRgb(LONG sysclr)
{
    // The mask leaves just the three colour bytes.
    return WinQuerySysColor(HWND_DESKTOP, sysclr, 0) & 0xffffff;
}

Look lookOf()
{
    return Look{sysRgb(SYSCLR_MENU), sysRgb(SYSCLR_MENUTEXT), sysRgb(SYSCLR_MENUDISABLEDTEXT),
                sysRgb(SYSCLR_MENUHILITEBGND), sysRgb(SYSCLR_MENUHILITE), sysRgb(SYSCLR_BUTTONLIGHT),
                sysRgb(SYSCLR_BUTTONDARK)};
}

// A short stroke down and a longer one up, drawn twice one pixel apart to make them thicker. It
// fits in the gutter left of the text.
void drawCheck(ctl::Paint &p, const RECTL &rc, LONG clr)
{
    LONG cy = (rc.yBottom + rc.yTop) / 2;
    LONG x = rc.xLeft + 5;
    for (LONG k = 0; k < 2; ++k) {
        p.line(x, cy + k, x + 3, cy - 3 + k, clr);
        p.line(x + 3, cy - 3 + k, x + 9, cy + 4 + k, clr);
    }
}

// Five upright lines, reaching from 4 pixels above and below the middle down to 0, form a triangle
// that points right.
void drawArrow(ctl::Paint &p, const RECTL &rc, LONG clr)
{
    LONG cy = (rc.yBottom + rc.yTop) / 2;
    LONG x = rc.xRight - kGutter + 6;
    for (LONG k = 0; k < 5; ++k)
        p.line(x + k, cy - (4 - k), x + k, cy + (4 - k), clr);
}

// Rectangles that merely touch at an edge do not intersect, because the right and top edges are
// not part of them.
bool intersects(const RECTL &a, const RECTL &b)
{
    return a.xLeft < b.xRight && b.xLeft < a.xRight && a.yBottom < b.yTop && b.yBottom < a.yTop;
}

// dir is -1 for the top strip and 1 for the bottom one. The strip is filled first, which covers
// any item that reaches under it; the arrow is drawn in the disabled colour when there is nothing
// more to show that way.
void drawScrollArrow(ctl::Paint &p, const Look &c, Menu *m, int dir)
{
    RECTL rc = {kBorder, dir < 0 ? m->cy - kArrow : kBorder, m->cx - kBorder, dir < 0 ? m->cy - kBorder : kArrow};
    p.fill(rc, c.menu);
    bool more = dir < 0 ? m->scroll > 0 : m->scroll < maxScroll(m);
    LONG clr = more ? c.text : c.disabled;
    LONG cx = m->cx / 2, cy = (rc.yBottom + rc.yTop) / 2;
    for (LONG k = 0; k < 4; ++k) {
        // The first line is the tip and each further one is 2 pixels wider: downwards from the tip
        // for the top arrow, upwards for the bottom one.
        LONG y = dir < 0 ? cy + 2 - k : cy - 2 + k;
        p.line(cx - k, y, cx + k, y, clr);
    }
}

void paintItem(ctl::Paint &p, const Look &c, Menu *m, size_t i)
{
    Item &it = m->items[i];
    RECTL rc = it.rc;
    USHORT st = it.mi.afStyle, at = it.mi.afAttribute;
    // An item is highlighted by the menu's selection or by its own MIA_HILITED attribute; the
    // selection does not show on a separator or static item.
    bool hilite = ((int)i == m->sel && selectable(it)) || (at & MIA_HILITED);
    bool disabled = (at & MIA_DISABLED) != 0;
    LONG bg = hilite ? c.hiliteBg : c.menu;
    LONG fg = hilite ? c.hilite : disabled ? c.disabled : c.text;

    // No fill is needed here, since paint has already laid the menu colour over the invalid part.
    if (st & MIS_SEPARATOR) {
        LONG y = (rc.yBottom + rc.yTop) / 2;
        if (isBar(m)) {
            LONG x = (rc.xLeft + rc.xRight) / 2;
            p.line(x, rc.yBottom + 2, x, rc.yTop - 3, c.dark);
        } else {
            p.line(rc.xLeft + 2, y, rc.xRight - 3, y, c.dark);
            p.line(rc.xLeft + 2, y - 1, rc.xRight - 3, y - 1, c.light);
        }
        return;
    }
    // For an owner-drawn item this is all the content drawn here, besides check mark, submenu
    // arrow and frame.
    p.fill(rc, bg);
    if (st & MIS_BITMAP) {
        SIZEL b = bitmapSize((HBITMAP)it.mi.hItem);
        // Centred in the item. In a popup that is the middle of the column, which can be much
        // wider than the bitmap.
        POINTL pt = {rc.xLeft + (rc.xRight - rc.xLeft - b.cx) / 2, rc.yBottom + (rc.yTop - rc.yBottom - b.cy) / 2};
        if (it.mi.hItem)
            WinDrawBitmap(p.hps(), (HBITMAP)it.mi.hItem, NULL, &pt, 0, 0, disabled ? DBM_HALFTONE : DBM_NORMAL);
    } else if (!(st & MIS_OWNERDRAW)) {
        // One line with its mnemonic, halftoned when disabled: the
        // window manager's own text drawing, in the painter's colours.
        std::string l, r;
        splitText(it.text, &l, &r);
        ULONG flags = DT_VCENTER | DT_MNEMONIC | (disabled ? DT_HALFTONE : 0);
        RECTL rt = rc;
        if (isBar(m)) {
            rt.xLeft += kBarPad;
            WinDrawText(p.hps(), (LONG)l.size(), l.c_str(), &rt, fg, bg, flags | DT_LEFT);
        } else {
            // The gutters hold the check mark and the submenu arrow, so both texts stay clear of
            // them.
            rt.xLeft += kGutter;
            rt.xRight -= kGutter;
            WinDrawText(p.hps(), (LONG)l.size(), l.c_str(), &rt, fg, bg, flags | DT_LEFT);
            if (!r.empty())
                WinDrawText(p.hps(), (LONG)r.size(), r.c_str(), &rt, fg, bg, flags | DT_RIGHT);
        }
    }
    if (at & MIA_CHECKED)
        drawCheck(p, rc, fg);
    if ((st & MIS_SUBMENU) && !isBar(m)) {
        drawArrow(p, rc, fg);
        if (conditionalSub(it))   // the arrow is a button of its own
            p.line(rc.xRight - kGutter, rc.yBottom + 2, rc.xRight - kGutter, rc.yTop - 3, c.dark);
    }
    if (at & MIA_FRAMED)
        p.frame(rc, 0x000000);
}

void paint(Menu *m)
{
    ctl::Paint p(m->hwnd);
    const RECTL &rcUpd = p.update();
    const RECTL &rc = p.rect();
    Look c = lookOf();
    // The rectangles read below must be current, and a changed menu may not have been laid out
    // before this paint.
    ensureLayout(m);
    p.fill(rcUpd, c.menu);
    if (isBar(m)) {
        p.line(0, 0, rc.xRight - 1, 0, c.dark);
    } else {
        p.line(0, 0, 0, rc.yTop - 1, c.light);
        p.line(0, rc.yTop - 1, rc.xRight - 1, rc.yTop - 1, c.light);
        p.line(rc.xRight - 1, rc.yTop - 1, rc.xRight - 1, 0, c.dark);
        p.line(rc.xRight - 1, 0, 0, 0, c.dark);
    }
    // The visible items in the invalid part; the column lines run the
    // menu's whole height, so they follow the invalid part, not an item.
    RECTL band = rc;
    // A scrolling menu shows items between the strips only; those wholly under a strip are
    // skipped.
    if (m->scrolling) {
        band.yBottom = kArrow;
        band.yTop = m->cy - kArrow;
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item &it = m->items[i];
        // The two lines lie in the 4 pixels that layout leaves before such a column. Only the
        // horizontal position is compared, since they cross the whole height.
        if (!isBar(m) && it.colStart && (it.mi.afStyle & MIS_BREAKSEPARATOR) && it.rc.xLeft - 3 < rcUpd.xRight &&
            it.rc.xLeft - 1 > rcUpd.xLeft) {
            p.line(it.rc.xLeft - 3, kBorder, it.rc.xLeft - 3, m->cy - kBorder - 1, c.dark);
            p.line(it.rc.xLeft - 2, kBorder, it.rc.xLeft - 2, m->cy - kBorder - 1, c.light);
        }
        if (intersects(it.rc, rcUpd) && intersects(it.rc, band))
            paintItem(p, c, m, i);
    }
    // The strips come last, to cover the parts of the first and last items that reach under them.
    if (m->scrolling) {
        drawScrollArrow(p, c, m, -1);
        drawScrollArrow(p, c, m, 1);
    }
}

// ---- creation from a template -------------------------------------------------------

void addFromTemplate(Menu *m, const MENUTEMPLATE *t)
{
    // A menu may be created without a template and starts out empty.
    if (!t)
        return;
    for (ULONG i = 0; i < t->cItems && t->paItems; ++i) {
        const MTI &ti = t->paItems[i];
        Item it;
        memset(&it.mi, 0, sizeof it.mi);
        it.mi.iPosition = (SHORT)m->items.size();
        it.mi.afStyle = ti.afStyle;
        it.mi.afAttribute = ti.afAttribute;
        it.mi.id = ti.id;
        it.text = ti.pszText ? ti.pszText : "";
        if ((ti.afStyle & MIS_SUBMENU)) {
            // Creating the submenu sends it WM_CREATE, which runs this function again for the next
            // level. An item without a submenu template still gets an empty menu window, so items
            // can be inserted there later.
            MENUTEMPLATE empty = {ti.id, 0, 0, nullptr};
            it.mi.hwndSubMenu = WinCreateMenu(m->hwnd, (PVOID)(ti.pSubmenu ? ti.pSubmenu : &empty));
        }
        if ((ti.afStyle & MIS_BITMAP) && ti.idBitmap) {
            HPS hps = WinGetPS(m->hwnd);
            // Creation runs inside WinLoadMenu's call, so tlsModule still names the module the
            // template came from.
            it.mi.hItem = GpiLoadBitmap(hps, tlsModule, ti.idBitmap, 0, 0);
            WinReleasePS(hps);
        }
        m->items.push_back(std::move(it));
        // Has to follow the push, because itemAdded compares the index with the new size.
        itemAdded(m, m->items.size() - 1);
    }
}

// ---- item messages -----------------------------------------------------------------------

MRESULT insertItem(Menu *m, const MENUITEM *pmi, PCSZ text)
{
    if (!pmi)
        return MRFROMLONG((LONG)MIT_ERROR);
    Item it;
    it.mi = *pmi;
    it.cxText = -1;
    // An item with none of the type styles is treated as a text item.
    if ((pmi->afStyle & MIS_TEXT) || !(pmi->afStyle & (MIS_BITMAP | MIS_SEPARATOR | MIS_OWNERDRAW)))
        it.text = text ? text : "";
    // A bitmap item without a handle takes the text argument as the bitmap handle, not as a
    // pointer to characters.
    if ((pmi->afStyle & MIS_BITMAP) && !it.mi.hItem && text)
        it.mi.hItem = (ULONG)text;
    if ((pmi->afStyle & MIS_SUBMENU) && pmi->hwndSubMenu) {
        if (!dataOf(pmi->hwndSubMenu))
            return MRFROMLONG((LONG)MIT_ERROR);
        WinSetOwner(pmi->hwndSubMenu, m->hwnd);
        HWND par = WinQueryWindow(pmi->hwndSubMenu, QW_PARENT);
        // A submenu waits outside its owner's window until it is opened. One that is already an
        // object window or a desktop child stays where it is; any other is moved to the object
        // window.
        if (par != HWND_OBJECT && par != HWND_DESKTOP && par != WinQueryObjectWindow(HWND_DESKTOP))
            WinSetParent(pmi->hwndSubMenu, HWND_OBJECT, FALSE);
    }
    SHORT pos = pmi->iPosition;
    // A position beyond the end appends, as MIT_END does. Other negative positions are refused
    // below.
    size_t at = (pos < 0 || (size_t)pos > m->items.size()) ? m->items.size() : (size_t)pos;
    if (pos < 0 && pos != MIT_END)
        return MRFROMLONG((LONG)MIT_ERROR);
    // Positions are 16-bit: a menu holds no more items than they number.
    if (m->items.size() >= kMaxItems)
        return MRFROMLONG((LONG)MIT_ERROR);
    // Positions are not kept in the items: MM_QUERYITEM gives the index.
    it.mi.iPosition = (SHORT)at;
    m->items.insert(m->items.begin() + (long)at, std::move(it));
    itemAdded(m, at);
    // The selection stays on the item it was on, which has moved one place.
    if (m->sel >= (int)at)
        ++m->sel;
    invalidate(m);
    return MRFROMLONG((LONG)at);
}

// Takes an item out and returns how many are left in the menu that held it, which with deep may be
// a submenu. If the id is not found, the count of the menu asked is returned.
MRESULT removeItem(Menu *self, USHORT id, bool deep, bool destroy)
{
    Found f;
    if (!findItem(self, id, deep, &f))
        return MRFROMLONG((LONG)self->items.size());
    Menu *m = f.m;
    // Read before the erase, after which the item can no longer be asked for its submenu.
    HWND sub = (m->items[f.idx].mi.afStyle & MIS_SUBMENU) ? m->items[f.idx].mi.hwndSubMenu : NULLHANDLE;
    // An open submenu is closed while its item still exists, so menu mode is not left with a
    // window whose item is gone.
    if (sub)
        closeIfOpen(sub);
    m->items.erase(m->items.begin() + f.idx);
    itemRemoved(m, (size_t)f.idx, id);
    // A selection on the removed item is dropped, and one behind it moves back with its item.
    if (m->sel == f.idx)
        m->sel = -1;
    else if (m->sel > f.idx)
        --m->sel;
    invalidate(m);
    LONG left = (LONG)m->items.size();
    // Deleting destroys the submenu with the item. Removing keeps the window and clears its owner,
    // so the caller can put it into another menu.
    if (sub && destroy)
        WinDestroyWindow(sub);
    else if (sub)
        WinSetOwner(sub, NULLHANDLE);
    return MRFROMLONG(left);
}

bool itemValid(Menu *self, USHORT id, int depth = 0)
{
    // Valid when the item and every submenu item leading to it are enabled.
    for (Item &it : self->items) {
        if (it.mi.id == id)
            return !(it.mi.afAttribute & MIA_DISABLED);
        // A disabled submenu item ends the descent, so nothing below it can be valid. A submenu
        // that finds no valid item does not end the search, which goes on with the next item.
        if ((it.mi.afStyle & MIS_SUBMENU) && depth < 16 && !(it.mi.afAttribute & MIA_DISABLED))
            if (Menu *s = dataOf(it.mi.hwndSubMenu))
                if (itemValid(s, id, depth + 1))
                    return true;
    }
    return false;
}

MRESULT menuMessage(Menu *m, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Most messages carry the id in the low word and the search flag in the high word of mp1.
    // Where mp1 is a pointer or holds something else, these two are not used.
    USHORT id = SHORT1FROMMP(mp1);
    bool deep = SHORT2FROMMP(mp1) != 0;
    Found f;
    switch (msg) {
    case MM_INSERTITEM:
        return insertItem(m, (const MENUITEM *)PVOIDFROMMP(mp1), (PCSZ)PVOIDFROMMP(mp2));
    case MM_DELETEITEM:
        return removeItem(m, id, deep, true);
    case MM_REMOVEITEM:
        return removeItem(m, id, deep, false);
    case MM_QUERYITEM: {
        PMENUITEM pmi = (PMENUITEM)PVOIDFROMMP(mp2);
        if (!findItem(m, id, deep, &f) || !pmi)
            return MRFROMLONG(FALSE);
        *pmi = f.m->items[f.idx].mi;
        // The stored position is from the time of insertion and goes stale as other items come and
        // go, so the present index is reported.
        pmi->iPosition = (SHORT)f.idx;
        return MRFROMLONG(TRUE);
    }
    case MM_SETITEM: {
        const MENUITEM *pmi = (const MENUITEM *)PVOIDFROMMP(mp2);
        if (!pmi || !findItem(m, pmi->id, deep, &f))
            return MRFROMLONG(FALSE);
        MENUITEM &mi = f.m->items[f.idx].mi;
        // A new submenu must be a live menu; this is checked before any field changes, so a
        // refusal leaves the item as it was.
        if ((pmi->afStyle & MIS_SUBMENU) && pmi->hwndSubMenu && pmi->hwndSubMenu != mi.hwndSubMenu) {
            if (!dataOf(pmi->hwndSubMenu))
                return MRFROMLONG(FALSE);
            WinSetOwner(pmi->hwndSubMenu, f.m->hwnd);
        }
        mi.afStyle = pmi->afStyle;
        mi.afAttribute = pmi->afAttribute;
        mi.hwndSubMenu = pmi->hwndSubMenu;
        mi.hItem = pmi->hItem;
        // The new style may turn the item into a text item, so its width is measured again.
        f.m->items[f.idx].cxText = -1;
        invalidate(f.m);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMCOUNT:
        return MRFROMLONG((LONG)m->items.size());
    case MM_SETITEMTEXT: {
        // The message has no search flag, so submenus are always included.
        if (!findItem(m, id, true, &f))
            return MRFROMLONG(FALSE);
        PCSZ t = (PCSZ)PVOIDFROMMP(mp2);
        f.m->items[f.idx].text = t ? t : "";
        f.m->items[f.idx].cxText = -1;
        invalidate(f.m);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMTEXT: {
        // The high word is the buffer size here and not a search flag, hence the fixed deep search
        // below.
        SHORT cch = (SHORT)SHORT2FROMMP(mp1);
        PSZ buf = (PSZ)PVOIDFROMMP(mp2);
        if (!findItem(m, id, true, &f))
            return MRFROMLONG(0);
        const std::string &t = f.m->items[f.idx].text;
        // Without a usable buffer the full length is returned, which lets a caller find out how
        // much room it needs.
        if (!buf || cch <= 0)
            return MRFROMLONG((LONG)t.size());
        // One byte is kept for the terminator: a buffer of 5 holds 4 characters, and 4 is
        // returned.
        size_t n = std::min(t.size(), (size_t)(cch - 1));
        memcpy(buf, t.data(), n);
        buf[n] = '\0';
        return MRFROMLONG((LONG)n);
    }
    case MM_QUERYITEMTEXTLENGTH:
        if (!findItem(m, id, true, &f))
            return MRFROMLONG(0);
        return MRFROMLONG((LONG)f.m->items[f.idx].text.size());
    case MM_SETITEMHANDLE:
        if (!findItem(m, id, true, &f))
            return MRFROMLONG(FALSE);
        f.m->items[f.idx].mi.hItem = LONGFROMMP(mp2);
        invalidate(f.m);
        return MRFROMLONG(TRUE);
    case MM_ITEMPOSITIONFROMID:
        if (!findItem(m, id, deep, &f))
            return MRFROMLONG((LONG)MIT_NONE);
        return MRFROMLONG(f.idx);
    case MM_ITEMIDFROMPOSITION: {
        SHORT pos = (SHORT)SHORT1FROMMP(mp1);
        if (pos < 0 || (size_t)pos >= m->items.size())
            return MRFROMLONG((LONG)MIT_ERROR);
        return MRFROMLONG(m->items[pos].mi.id);
    }
    case MM_QUERYITEMATTR:
        if (!findItem(m, id, deep, &f))
            return MRFROMLONG(0);
        return MRFROMLONG(f.m->items[f.idx].mi.afAttribute & SHORT1FROMMP(mp2));
    case MM_SETITEMATTR: {
        if (!findItem(m, id, deep, &f))
            return MRFROMLONG(FALSE);
        USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
        MENUITEM &mi = f.m->items[f.idx].mi;
        // Only bits in the mask change: attributes 0101 with mask 0011 and data 0010 become 0110.
        mi.afAttribute = (USHORT)((mi.afAttribute & ~mask) | (data & mask));
        // Attributes do not affect sizes, so a repaint is enough and the layout stays valid.
        WinInvalidateRect(f.m->hwnd, NULL, FALSE);
        return MRFROMLONG(TRUE);
    }
    case MM_ISITEMVALID:
        // With the flag set, a disabled item on the way down also makes the item invalid. Without
        // it, only this menu is searched and only the item's own state counts.
        return MRFROMLONG(deep ? itemValid(m, id) : (findItem(m, id, false, &f) && !(f.m->items[f.idx].mi.afAttribute & MIA_DISABLED)));
    case MM_QUERYITEMRECT: {
        PRECTL prc = (PRECTL)PVOIDFROMMP(mp2);
        if (!prc || !findItem(m, id, deep, &f))
            return MRFROMLONG(FALSE);
        ensureLayout(f.m);
        *prc = f.m->items[f.idx].rc;
        return MRFROMLONG(TRUE);
    }
    case MM_SELECTITEM: {
        // MIT_NONE is negative, so the unsigned id is compared as a signed value.
        if ((SHORT)id == MIT_NONE) {
            setSel(m, -1, nullptr);
            return MRFROMLONG(TRUE);
        }
        if (!findItem(m, id, deep, &f))
            return MRFROMLONG(FALSE);
        Menu *root = m->inMode ? m : nullptr;
        setSel(f.m, f.idx, root);
        return MRFROMLONG(TRUE);
    }
    case MM_QUERYSELITEMID: {
        Menu *cur = m;
        // Follows the selection downwards and returns the deepest selected id: with "File"
        // selected in a bar and "Save" in its submenu, deep gives the id of "Save". Without deep
        // the first level answers. The limit also ends a circular chain.
        for (int d = 0; d < 16 && cur; ++d) {
            if (cur->sel < 0)
                return MRFROMLONG((LONG)MIT_NONE);
            const Item &it = cur->items[cur->sel];
            Menu *s = (deep && (it.mi.afStyle & MIS_SUBMENU)) ? dataOf(it.mi.hwndSubMenu) : nullptr;
            if (!s || s->sel < 0)
                return MRFROMLONG(it.mi.id);
            cur = s;
        }
        return MRFROMLONG((LONG)MIT_NONE);
    }
    case MM_STARTMENUMODE: {
        // A menu already in menu mode is not entered a second time; the steps below still apply to
        // it.
        if (!m->inMode) {
            enterMode(m, !isBar(m), PU_KEYBOARD);
            WinSetFocus(HWND_DESKTOP, m->hwnd);
        }
        // Comes before the submenu is opened, because openSub is given the selected index.
        if (m->sel < 0)
            setSel(m, nextSelectable(m, -1, 1), m);
        if (SHORT1FROMMP(mp1))
            openSub(m, m, m->sel, true);
        return MRFROMLONG(TRUE);
    }
    case MM_ENDMENUMODE:
        // The message may go to a submenu, while the mode is ended at the root.
        endMode(rootOf(m), nullptr, -1, false);
        return MRFROMLONG(TRUE);
    case MM_QUERYDEFAULTITEMID:
        return MRFROMLONG((LONG)m->defaultId);
    case MM_SETDEFAULTITEMID:
        m->defaultId = (SHORT)id;
        return MRFROMLONG(TRUE);
    default:
        return 0;
    }
}

MRESULT EXPENTRY menuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Null until WM_CREATE has entered the record in the map, so the other cases test it.
    Menu *m = dataOf(hwnd);
    switch (msg) {
    case WM_CREATE: {
        auto *nm = new Menu;
        nm->hwnd = hwnd;
        PCREATESTRUCT pcs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
        // During creation the style is taken from the creation data when there is any, and from
        // the window otherwise.
        nm->style = pcs ? pcs->flStyle : WinQueryWindowULong(hwnd, QWL_STYLE);
        {
            std::lock_guard<std::mutex> g(gLock);
            menus()[hwnd] = nm;
        }
        // Runs after the lock is released: creating submenus brings further WM_CREATE messages,
        // which take the same lock, and a std::mutex cannot be locked twice by one thread. The
        // record is already in the map, so lookups of this window succeed meanwhile.
        addFromTemplate(nm, (const MENUTEMPLATE *)PVOIDFROMMP(mp1));
        return 0;
    }
    case WM_DESTROY: {
        if (!m)
            break;
        // A menu destroyed in menu mode closes its submenus and gives up the capture while its
        // record still exists.
        if (m->inMode) {
            closeFrom(m, 0);
            if (WinQueryCapture(HWND_DESKTOP) == hwnd)
                WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        }
        if (m->root && m->root != hwnd)
            closeIfOpen(hwnd);
        // The handles are copied because the record is deleted before the submenus are destroyed.
        std::vector<HWND> subs;
        for (Item &it : m->items)
            if ((it.mi.afStyle & MIS_SUBMENU) && it.mi.hwndSubMenu)
                subs.push_back(it.mi.hwndSubMenu);
        {
            std::lock_guard<std::mutex> g(gLock);
            // The entry goes before the record is freed, so dataOf cannot return a dangling
            // pointer.
            menus().erase(hwnd);
        }
        delete m;
        // Done without the lock, since each submenu's own WM_DESTROY takes it.
        for (HWND s : subs)
            WinDestroyWindow(s);
        return 0;
    }
    case WM_PAINT:
        if (m) {
            paint(m);
            return 0;
        }
        break;
    case WM_PRESPARAMCHANGED:
        // A changed font makes the stored widths wrong. The fall through then marks the layout as
        // out of date, as for a change of size, which can wrap a bar differently.
        if (m)
            forgetWidths(m);
        [[fallthrough]];
    case WM_SIZE:
        if (m)
            invalidate(m);
        break;
    case WM_TIMER:
        // Timers with another id go to the default procedure.
        if (m && LONGFROMMP(mp1) == (LONG)kScrollTimer) {
            scrollTick(m);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (m) {
            onMouse(m, msg, mp1);
            WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_BUTTON1DOWN: case WM_BUTTON2DOWN: case WM_BUTTON3DOWN:
    case WM_BUTTON1UP: case WM_BUTTON2UP: case WM_BUTTON3UP:
        if (m) {
            onMouse(m, msg, mp1);
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_BUTTON1DBLCLK: case WM_BUTTON2DBLCLK: case WM_BUTTON3DBLCLK:
        if (m) {
            // A double click counts as a second press.
            onMouse(m, msg == WM_BUTTON1DBLCLK ? WM_BUTTON1DOWN : msg == WM_BUTTON2DBLCLK ? WM_BUTTON2DOWN : WM_BUTTON3DOWN, mp1);
            return MRFROMLONG(TRUE);
        }
        break;
    // Consumed here, since the press and the release have already done the work.
    case WM_BUTTON1CLICK: case WM_BUTTON2CLICK: case WM_BUTTON3CLICK:
        return MRFROMLONG(TRUE);
    case WM_CHAR:
        // Outside menu mode keys are left to the default procedure.
        if (m && m->inMode) {
            onChar(m, mp1, mp2);
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_MENU);
    case WM_ACTIVATE:
    case WM_SETFOCUS:
        return 0;
    default:
        if (m && msg >= MM_INSERTITEM && msg <= MM_QUERYITEMRECT)
            return menuMessage(m, msg, mp1, mp2);
        // These two message numbers are not in the range tested above and are matched by name.
        if (m && (msg == MM_QUERYDEFAULTITEMID || msg == MM_SETDEFAULTITEMID))
            return menuMessage(m, msg, mp1, mp2);
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace os2::menuctl

namespace os2 {

using namespace menuctl;

void registerMenuClasses(HAB hab)
{
    WinRegisterClass(hab, WC_MENU, menuWndProc, CS_SAVEBITS | CS_SYNCPAINT, 8);
    registerMsgBoxClasses(hab);
    registerHelpClasses(hab);
}

} // namespace os2

using namespace os2;

// A null template gives an empty popup. The template also travels as the control data, which the
// menu receives in WM_CREATE and fills itself from, so it must stay readable during this call. The
// window has no size yet; a popup gets one when it is shown.
extern "C" HWND APIENTRY WinCreateMenu(HWND hwndParent, PVOID lpmt)
{
    const MENUTEMPLATE *t = static_cast<const MENUTEMPLATE *>(lpmt);
    ULONG style = t ? t->flStyle : 0;
    USHORT id = t ? t->id : 0;
    HWND parent = hwndParent, owner = hwndParent;
    ULONG ws = 0;
    if (style & MS_ACTIONBAR) {
        ws = WS_VISIBLE;
        // A visible bar needs a real parent; without one it becomes a child of the desktop.
        if (!parent)
            parent = HWND_DESKTOP;
    } else {
        // Popups and submenus rest as object windows until shown.
        parent = HWND_OBJECT;
    }
    return WinCreateWindow(parent, WC_MENU, "", style | ws, 0, 0, 0, 0, owner, HWND_TOP, id, lpmt, NULL);
}

extern "C" HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu)
{
    const ResourceEntry *e = findResource(hmod, RT_MENU, idMenu);
    if (!e || !e->data) {
        wmSetError(PMERR_RESOURCE_NOT_FOUND);
        return NULLHANDLE;
    }
    const MENUTEMPLATE *t = static_cast<const MENUTEMPLATE *>(e->data);
    // The earlier value is restored after creation, so a load that happens inside another one
    // leaves the outer module in place.
    HMODULE prev = tlsModule;
    tlsModule = hmod;
    HWND h;
    // A bar gets the id FID_MENU, by which a frame finds its menu, in place of the id in the
    // template.
    if (t->flStyle & MS_ACTIONBAR)
        h = WinCreateWindow(hwndFrame ? hwndFrame : HWND_DESKTOP, WC_MENU, "", t->flStyle | WS_VISIBLE, 0, 0, 0, 0,
                            hwndFrame, HWND_TOP, FID_MENU, (PVOID)t, NULL);
    else
        h = WinCreateMenu(hwndFrame, (PVOID)t);
    tlsModule = prev;
    return h;
}

extern "C" BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu,
                                      LONG x, LONG y, LONG idItem, ULONG fs)
{
    Menu *m = dataOf(hwndMenu);
    if (!m) {
        wmSetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    // A popup still in menu mode is taken out of it before its state is reset.
    if (m->inMode)
        endMode(m, nullptr, -1, false);
    if (!hwndParent)
        hwndParent = HWND_DESKTOP;
    POINTL pt = {x, y};
    // The menu becomes a child of the desktop, so the point has to be in desktop coordinates.
    if (hwndParent != HWND_DESKTOP)
        WinMapWindowPoints(hwndParent, HWND_DESKTOP, &pt, 1);
    WinSetParent(hwndMenu, HWND_DESKTOP, FALSE);
    if (hwndOwner)
        WinSetOwner(hwndMenu, hwndOwner);
    // Each showing starts without a selection and at the top. The layout is marked as out of date
    // so that ensureLayout computes it afresh.
    m->sel = -1;
    m->scroll = 0;
    m->layoutValid = false;
    ensureLayout(m);
    LONG cx = m->cx, cy = m->cy;
    LONG x0 = pt.x, y0 = pt.y;
    Found f;
    bool onItem = (fs & PU_POSITIONONITEM) && findItem(m, (USHORT)idItem, false, &f);
    // Scrolling changes the item rectangles, so it comes before they are read for the position.
    if (onItem)
        scrollIntoView(m, f.idx);
    if (onItem) {
        const RECTL &r = m->items[f.idx].rc;
        // Puts the point 12 pixels inside the item's left edge, or at its middle if it is narrower
        // than 24, and halfway up. For the point (500, 400) and an item from x = 2 to 102 and y =
        // 80 to 100, the menu goes to (486, 310).
        x0 = pt.x - (r.xLeft + std::min<LONG>(12, (r.xRight - r.xLeft) / 2));
        y0 = pt.y - (r.yBottom + r.yTop) / 2;
    }
    LONG cxScr = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyScr = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Keeps the menu on the screen: with a width of 200 on a screen of 1024, x = 900 becomes 824.
    // The outer limit wins for a menu wider than the screen, which then starts at 0.
    if (fs & PU_HCONSTRAIN)
        x0 = std::max<LONG>(0, std::min(x0, cxScr - cx));
    if (fs & PU_VCONSTRAIN)
        y0 = std::max<LONG>(0, std::min(y0, cyScr - cy));
    WinSetWindowPos(hwndMenu, HWND_TOP, x0, y0, cx, cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
    // Painted before menu mode moves the focus, which repaints other windows.
    WinUpdateWindow(hwndMenu);
    enterMode(m, true, fs);
    // Selected after menu mode has begun, as the menu is passed as the root. Positioning on an
    // item selects it as well.
    if ((fs & (PU_SELECTITEM | PU_POSITIONONITEM)) && findItem(m, (USHORT)idItem, false, &f))
        setSel(m, f.idx, m);
    return TRUE;
}
