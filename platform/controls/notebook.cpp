// WC_NOTEBOOK: pages in order, major pages with tabs on the right and
// minor pages with tabs under the page, a status line and two page buttons.
//
// Page windows live in a holder child of the notebook (the page area), so
// a page's parent chain is page -> holder -> notebook -> dialog. The holder
// is sized to the page rectangle; pages with BKA_AUTOPAGESIZE fill it.
// BKM_SETPAGEWINDOWHWND also makes the notebook the page's owner: keys a
// page does not use (Alt+PgUp/PgDn, Alt+tab mnemonic, Enter without a
// default button) come here, and what the notebook does not use goes on to
// its own owner, the dialog. Tabs on other sides than the right are drawn
// on the right.
#include "ctlcommon.hpp"
#include "ctlclasses.hpp"

#include <algorithm>
#include <cstring>

namespace os2::ctl {
namespace {

// Child window id given to the page holder when WM_CREATE makes it.
constexpr ULONG kHolderId = 0x7ffb;
constexpr PCSZ kHolderClass = "#NotebookPages";

// One entry of Book::pages. insertPage assigns the id, which callers use to name the page from
// then on. The window belongs to the application: the code here moves, shows and hides it, but
// does not destroy it.
struct Page {
    ULONG id = 0;
    USHORT style = 0;       // BKA_MAJOR, BKA_MINOR, BKA_STATUSTEXTON, BKA_AUTOPAGESIZE
    std::string tab, status;
    HWND hwnd = NULLHANDLE;
    ULONG data = 0;
};

// A colour override for one region. While set is false, colorOf falls back to a system colour;
// index tells whether value goes through indexRgb or is RGB already.
struct Color {
    bool set = false, index = false;
    LONG value = 0;
};

// Per-window state, attached in WM_CREATE and freed in WM_DESTROY. The order of pages is the book
// order, and a minor page belongs to the nearest major page before it. No rectangles are kept
// here: layout works them out from these fields each time they are needed.
struct Book {
    std::vector<Page> pages;
    // Starts at 1 and is only counted up, so 0 can stand for "no page" in top, in the step
    // functions and in replies.
    ULONG nextId = 1;
    // An id, not an index, so inserting or deleting other pages does not change which page is on
    // top. 0 while the book is empty.
    ULONG top = 0;
    HWND holder = NULLHANDLE;
    // A tab size of 0 means automatic, worked out from the font and the tab texts. The button
    // sizes have no automatic value.
    LONG majorCx = 0, majorCy = 0, minorCx = 0, minorCy = 0, buttonCx = 21, buttonCy = 21;
    // Indexed directly by the BKA_ RGB region constants, hence the size of the highest one plus 1.
    Color colors[BKA_FOREGROUNDMINORCOLOR + 1];
    bool focus = false;
    size_t firstTab = 0;    // first major tab shown when they do not all fit
};

// The geometry of one moment, in the coordinates passed to layout, with y growing upwards.
// Painting and mouse hits both take it from layoutOf, so they agree. The page indexes in majors
// and minors go stale once pages are inserted or deleted.
struct Layout {
    RECTL sheet, page, status, prev, next;
    std::vector<std::pair<size_t, RECTL>> majors, minors;   // page index, tab
};

constexpr LONG kBack = 6;      // depth of the back pages
constexpr LONG kMargin = 4;    // sheet border to page

// Returns SIZE_MAX for an unknown id, and so for 0 as well, since no page gets that id. Test the
// result before using it as an index.
size_t indexOf(const Book *b, ULONG id)
{
    for (size_t i = 0; i < b->pages.size(); ++i)
        if (b->pages[i].id == id)
            return i;
    return SIZE_MAX;
}

// The pointer goes into the pages vector, so an insert or erase makes it invalid. Look the page up
// again after a notification, because the owner may change the book while handling it.
Page *pageOf(Book *b, ULONG id)
{
    size_t i = indexOf(b, id);
    return i == SIZE_MAX ? nullptr : &b->pages[i];
}

// A page can be neither major nor minor. It then has no tab and is reached by stepping through the
// pages or by its id.
bool isMajor(const Page &p) { return (p.style & BKA_MAJOR) != 0; }
bool isMinor(const Page &p) { return (p.style & BKA_MINOR) != 0; }

// The major page that a page belongs to (the page itself when it is one).
size_t majorOf(const Book *b, size_t i)
{
    // Counts down without letting the unsigned index go below zero: for i = 2 it tests pages 2, 1
    // and 0.
    for (size_t k = i + 1; k-- > 0;)
        if (isMajor(b->pages[k]))
            return k;
    // Pages that stand before the first major page belong to none.
    return SIZE_MAX;
}

// Width of a tab text as drawn, without its mnemonic marks. Falls back to 6 units a character when
// there is no presentation space or the query fails.
LONG textWidthOf(HWND hwnd, const std::string &s)
{
    HPS hps = WinGetPS(hwnd);
    if (!hps)
        return (LONG)s.size() * 6;
    std::string shown;
    // A single '~' is dropped and a doubled one counts as one character: "~File" is measured as
    // "File" and "A~~B" as "A~B". The ++i inside the condition skips the first of the pair, so the
    // second one is added.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != '~' || (i + 1 < s.size() && s[i + 1] == '~' && ++i))
            shown += s[i];
    POINTL box[TXTBOX_COUNT];
    LONG w = shown.empty() ? 0 : (LONG)shown.size() * 6;
    // The concatenation point is where a following string would start, so trailing blanks count
    // towards the width.
    if (!shown.empty() && GpiQueryTextBox(hps, shown.size(), (PCH)shown.data(), TXTBOX_COUNT, box))
        w = box[TXTBOX_CONCAT].x;
    WinReleasePS(hps);
    return w;
}

// Line height of the window's current font, or 13 when it cannot be queried. Automatic tab heights
// and the status line are built on it.
LONG lineHeightOf(HWND hwnd)
{
    HPS hps = WinGetPS(hwnd);
    LONG h = 13;
    FONTMETRICS fm;
    if (hps && GpiQueryFontMetrics(hps, sizeof fm, &fm) && fm.lMaxBaselineExt > 0)
        h = fm.lMaxBaselineExt;
    if (hps)
        WinReleasePS(hps);
    return h;
}

// All major tabs share one width: the one set by BKM_SETDIMENSIONS, or else the widest text plus
// 12, but at least 40. A widest text of 50 gives 62, and paintTab keeps 4 of the extra units free
// on both sides.
LONG majorTabWidth(HWND hwnd, const Book *b)
{
    if (b->majorCx > 0)
        return b->majorCx;
    LONG w = 40;
    for (const Page &p : b->pages)
        if (isMajor(p))
            w = std::max(w, textWidthOf(hwnd, p.tab) + 12);
    return w;
}

// Room left of the sheet. The spiral rings reach 9 units out from the sheet, so they need more
// than the plain strip.
LONG bindingWidth(HWND hwnd) { return (style(hwnd) & BKS_SPIRALBIND) ? 14 : 6; }

// Looks just at the page directly behind the major page: a page without a tab in between means
// there is no minor row.
bool hasMinors(const Book *b, size_t major)
{
    return major != SIZE_MAX && major + 1 < b->pages.size() && isMinor(b->pages[major + 1]);
}

// Page area and decorations for a notebook of size cx by cy at (x, y).
Layout layout(HWND hwnd, const Book *b, LONG x, LONG y, LONG cx, LONG cy)
{
    Layout L;
    LONG lh = lineHeightOf(hwnd);
    LONG tabW = majorTabWidth(hwnd, b);
    LONG tabH = b->majorCy > 0 ? b->majorCy : lh + 8;
    LONG minorH = b->minorCy > 0 ? b->minorCy : lh + 6;
    size_t topIdx = indexOf(b, b->top);
    size_t major = topIdx == SIZE_MAX ? SIZE_MAX : majorOf(b, topIdx);
    bool minors = hasMinors(b, major);
    // The line must hold both the text and the buttons. With a line height of 13 and buttons 21
    // high it is max(19, 25) = 25.
    LONG statusH = std::max(lh + 6, b->buttonCy + 4);

    // Example for 400 by 300 at (0, 0), with tabs 40 wide, no minor row and a plain binding: the
    // sheet is (6, 6) to (354, 298). With a status height of 25 the page comes out as (10, 35) to
    // (350, 294).
    L.sheet = {x + bindingWidth(hwnd), y + kBack + (minors ? minorH : 0), x + cx - tabW - kBack, y + cy - 2};
    L.status = {L.sheet.xLeft + kMargin, L.sheet.yBottom + 2, L.sheet.xRight - kMargin, L.sheet.yBottom + 2 + statusH};
    L.next = {L.status.xRight - b->buttonCx, L.status.yBottom + (statusH - b->buttonCy) / 2, L.status.xRight,
              L.status.yBottom + (statusH - b->buttonCy) / 2 + b->buttonCy};
    L.prev = {L.next.xLeft - b->buttonCx - 2, L.next.yBottom, L.next.xLeft - 2, L.next.yTop};
    // The status text gives up its right end to the buttons. This must come after next is placed,
    // since next is measured from the full right edge.
    L.status.xRight = L.prev.xLeft - 4;
    L.page = {L.sheet.xLeft + kMargin, L.status.yTop + 2, L.sheet.xRight - kMargin, L.sheet.yTop - kMargin};

    // Major tabs down the right edge, the top page's tab kept in view.
    std::vector<size_t> majors;
    for (size_t i = 0; i < b->pages.size(); ++i)
        if (isMajor(b->pages[i]))
            majors.push_back(i);
    LONG avail = L.sheet.yTop - L.sheet.yBottom - kMargin;
    // At least one tab is shown even when the window is too small. The signed maximum also keeps a
    // negative height from turning into a huge unsigned count.
    size_t fit = std::max<LONG>(1, avail / (tabH + 2));
    // Never starts so late that places at the bottom of the column stay empty while earlier tabs
    // are hidden.
    size_t first = std::min(b->firstTab, majors.size() > fit ? majors.size() - fit : 0);
    // Scrolls just far enough to show the top page's major tab. With 12 places, first = 0 and the
    // tab at position 14, first becomes 3 and tabs 3 to 14 are shown. The result is not stored in
    // the Book.
    if (major != SIZE_MAX) {
        size_t pos = std::find(majors.begin(), majors.end(), major) - majors.begin();
        if (pos < first)
            first = pos;
        else if (pos >= first + fit)
            first = pos + 1 - fit;
    }
    // The sheet's right edge already leaves out tabW and kBack, so the tabs end 2 units inside the
    // notebook's right edge.
    LONG tx = L.sheet.xRight + kBack - 2;
    LONG ty = L.sheet.yTop - kMargin;
    for (size_t k = first; k < majors.size() && k < first + fit; ++k) {
        L.majors.push_back({majors[k], RECTL{tx, ty - tabH, tx + tabW, ty}});
        ty -= tabH + 2;
    }
    if (minors) {
        LONG mx = L.sheet.xLeft + kMargin;
        // The row ends at the first page that is not minor, so minor pages of other major pages
        // have no tab here.
        for (size_t i = major + 1; i < b->pages.size() && isMinor(b->pages[i]); ++i) {
            LONG w = b->minorCx > 0 ? b->minorCx : textWidthOf(hwnd, b->pages[i].tab) + 12;
            // The sheet was raised by minorH, so from y + 2 up to this edge the tab is exactly
            // minorH high.
            L.minors.push_back({i, RECTL{mx, y + 2, mx + w, L.sheet.yBottom - kBack + 2}});
            mx += w + 2;
        }
    }
    return L;
}

// The window rectangle starts at (0, 0), so its right and top edges are the width and height.
Layout layoutOf(HWND hwnd, const Book *b)
{
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    return layout(hwnd, b, 0, 0, rc.xRight, rc.yTop);
}

// The standard colour indexes 0 to 15 and the negative CLR_* values.
LONG indexRgb(LONG v)
{
    static const LONG kStd[16] = {0xffffff, 0x0000ff, 0xff0000, 0xff00ff, 0x00ff00, 0x00ffff,
                                  0xffff00, 0x000000, 0x808080, 0x000080, 0x800000, 0x800080,
                                  0x008000, 0x008080, 0x808000, 0xcccccc};
    // System colours are negative numbers as well, but lie below CLR_WHITE and CLR_BLACK, so this
    // one comparison tells them apart.
    if (v <= SYSCLR_HELPHILITE)
        return WinQuerySysColor(HWND_DESKTOP, v, 0) & 0xffffff;
    if (v == CLR_WHITE)
        return 0xffffff;
    if (v >= 0 && v < 16)
        return kStd[v];
    // Whatever is left, CLR_BLACK included, comes out black.
    return 0x000000;
}

// The region must be one of the RGB constants, because setColor files index colours under those
// too. The mask cuts the result to 24 bits of RGB.
LONG colorOf(const Book *b, ULONG region, LONG sysclr)
{
    const Color &c = b->colors[region];
    if (!c.set)
        return WinQuerySysColor(HWND_DESKTOP, sysclr, 0) & 0xffffff;
    return c.index ? indexRgb(c.value) : (c.value & 0xffffff);
}

// Fits the holder and the page windows to the current layout. Call it after a change to something
// layout depends on, such as the top page, a tab text, the dimensions or the window size; it does
// not repaint the notebook itself.
void placePages(HWND hwnd, Book *b)
{
    Layout L = layoutOf(hwnd, b);
    // In a very small notebook the margins exceed the space and the difference is negative, so it
    // is held at 0.
    LONG cx = std::max<LONG>(0, L.page.xRight - L.page.xLeft);
    LONG cy = std::max<LONG>(0, L.page.yTop - L.page.yBottom);
    WinSetWindowPos(b->holder, NULLHANDLE, L.page.xLeft, L.page.yBottom, cx, cy, SWP_MOVE | SWP_SIZE);
    for (const Page &p : b->pages) {
        // The application may have destroyed its page window without telling the notebook, so the
        // handle is checked before use.
        if (!p.hwnd || !WinIsWindow(0, p.hwnd))
            continue;
        if (p.style & BKA_AUTOPAGESIZE) {
            WinSetWindowPos(p.hwnd, NULLHANDLE, 0, 0, cx, cy, SWP_MOVE | SWP_SIZE);
        } else {
            SWP swp;
            WinQueryWindowPos(p.hwnd, &swp);
            // Coordinates start at the bottom, so a page that keeps its own size is moved up to
            // the top left corner: a page 150 high in an area of 200 goes to y = 50. A taller page
            // gets a negative y and loses its lower end.
            WinSetWindowPos(p.hwnd, NULLHANDLE, 0, cy - swp.cy, 0, 0, SWP_MOVE);
        }
    }
}

// Shows the window of the top page and hides those of the other pages. Set b->top and place the
// pages first, so that the new page appears at its final size.
void showTop(HWND hwnd, Book *b)
{
    for (const Page &p : b->pages)
        if (p.hwnd && WinIsWindow(0, p.hwnd))
            WinShowWindow(p.hwnd, p.id == b->top);
    WinInvalidateRect(hwnd, NULL, TRUE);
}

// True when the focus is on win itself or on a window at any depth below it.
bool focusInside(HWND win)
{
    HWND f = WinQueryFocus(HWND_DESKTOP);
    return f && (f == win || WinIsChild(f, win));
}

// Turns to a page: the owner may refuse while it is pending.
bool turnTo(HWND hwnd, Book *b, ULONG id)
{
    Page *np = pageOf(b, id);
    if (!np)
        return false;
    if (id == b->top)
        return true;
    // The owner answers through this structure by setting ulPageIdNew to 0 to refuse. Another
    // value put there does not redirect the turn, which goes on to id.
    PAGESELECTNOTIFY psn{hwnd, b->top, id};
    notify(hwnd, BKN_PAGESELECTEDPENDING, MPFROMP(&psn));
    if (psn.ulPageIdNew == 0)
        return false;
    // Looked up only after the pending notification, since the owner may have changed the book in
    // it and so moved the pages in memory.
    Page *old = pageOf(b, b->top);
    // Has to be asked before showTop hides the old page.
    bool hadFocus = old && old->hwnd && focusInside(old->hwnd);
    // Set before placePages, because the layout depends on which major page is on top and whether
    // it has minor pages.
    b->top = id;
    bool sizeChanged = false;
    {
        // A minor row that comes or goes changes the page size.
        RECTL before;
        WinQueryWindowRect(b->holder, &before);
        placePages(hwnd, b);
        RECTL after;
        WinQueryWindowRect(b->holder, &after);
        sizeChanged = before.yTop != after.yTop || before.xRight != after.xRight;
    }
    showTop(hwnd, b);
    // Keeps the focus from staying in a window that is now hidden. It goes to the tabs; handleKey
    // moves it on into the new page when the key came from a page.
    if (hadFocus)
        WinSetFocus(HWND_DESKTOP, hwnd);
    psn = PAGESELECTNOTIFY{hwnd, old ? old->id : 0, id};
    notify(hwnd, BKN_PAGESELECTED, MPFROMP(&psn));
    if (sizeChanged)
        notify(hwnd, BKN_NEWPAGESIZE, MPFROMHWND(hwnd));
    return true;
}

// The focus into the top page: its first tab stop, else the page itself.
void focusPage(HWND hwnd, Book *b)
{
    Page *p = pageOf(b, b->top);
    // Without a visible page window the focus stays where it is.
    if (!p || !p->hwnd || !WinIsWindowVisible(p->hwnd))
        return;
    HWND first = WinEnumDlgItem(p->hwnd, NULLHANDLE, EDI_FIRSTTABITEM);
    WinSetFocus(HWND_DESKTOP, first ? first : p->hwnd);
    (void)hwnd;
}

// Next or previous page in book order (minor pages included).
ULONG stepPage(const Book *b, int dir)
{
    // Returns 0 at either end of the book. The painter uses the same result to grey the arrow of a
    // button that leads nowhere.
    size_t i = indexOf(b, b->top);
    if (i == SIZE_MAX)
        return 0;
    if (dir > 0)
        return i + 1 < b->pages.size() ? b->pages[i + 1].id : 0;
    return i > 0 ? b->pages[i - 1].id : 0;
}

// Next or previous major page.
ULONG stepMajor(const Book *b, int dir)
{
    // With pages A, a1, a2, B, where A and B are major, a step forward from a1 gives B. A step
    // back from a2 gives A first, its own major page, and a step back from B also gives A. 0 means
    // there is none.
    size_t i = indexOf(b, b->top);
    if (i == SIZE_MAX)
        return 0;
    size_t m = majorOf(b, i);
    if (dir > 0) {
        for (size_t k = i + 1; k < b->pages.size(); ++k)
            if (isMajor(b->pages[k]))
                return b->pages[k].id;
    } else if (m != SIZE_MAX) {
        if (m != i)
            return b->pages[m].id;
        for (size_t k = m; k-- > 0;)
            if (isMajor(b->pages[k]))
                return b->pages[k].id;
    }
    return 0;
}

// The first match in book order wins. Minor pages whose tabs are not on show at the moment are
// searched too, and a zero character matches nothing.
ULONG mnemonicPage(const Book *b, USHORT ch)
{
    char want = (char)toupper(ch & 0xff);
    for (const Page &p : b->pages)
        if ((isMajor(p) || isMinor(p)) && mnemonicOf(p.tab) == want && want)
            return p.id;
    return 0;
}

// ---- painting ----------------------------------------------------------------

void paintArrow(Paint &p, const RECTL &r, int dir, LONG ink)
{
    // Four upright lines of half height 3, 2, 1 and 0 form a filled triangle with its tip in the
    // direction of dir.
    LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2;
    for (LONG k = 0; k < 4; ++k) {
        LONG x = dir > 0 ? cx - 2 + k : cx + 2 - k;
        p.line(x, cy - (3 - k), x, cy + (3 - k), ink);
    }
}

// Draws one major tab. It must run after the back pages and the sheet are painted, since the top
// tab paints over their edges to look joined to the sheet.
void paintTab(Paint &p, HWND hwnd, const RECTL &r, const Page &pg, bool top, bool focus, LONG bg, LONG fg,
              LONG pageBg, const Colors &c)
{
    RECTL body = r;
    if (top)
        body.xLeft -= kBack;   // joins the sheet across the back pages
    p.fill(body, top ? pageBg : bg);
    p.line(r.xLeft, r.yTop - 1, r.xRight - 1, r.yTop - 1, c.light);
    p.line(r.xRight - 1, r.yTop - 1, r.xRight - 1, r.yBottom, c.dark);
    p.line(r.xRight - 1, r.yBottom, top ? body.xLeft : r.xLeft, r.yBottom, c.dark);
    if (top)
        p.line(body.xLeft, r.yTop - 1, r.xLeft, r.yTop - 1, c.light);
    RECTL tr{r.xLeft + 4, r.yBottom + 1, r.xRight - 4, r.yTop - 1};
    ULONG st = style(hwnd);
    ULONG dt = DT_VCENTER | DT_MNEMONIC;
    // Centre wins when both alignment bits are set, and left is what remains without either.
    dt |= (st & BKS_TABTEXTCENTER) ? DT_CENTER : (st & BKS_TABTEXTRIGHT) ? DT_RIGHT : DT_LEFT;
    p.text(tr, pg.tab.c_str(), dt, fg);
    if (focus) {
        RECTL fr{r.xLeft + 2, r.yBottom + 2, r.xRight - 2, r.yTop - 2};
        p.focusRect(fr, fg);
    }
}

void paintBook(HWND hwnd, Book *b)
{
    Paint p(hwnd);
    if (!p.hps())
        return;
    Colors c = colors(hwnd, SYSCLR_WINDOWTEXT, SYSCLR_DIALOGBACKGROUND);
    Layout L = layoutOf(hwnd, b);
    LONG pageBg = colorOf(b, BKA_BACKGROUNDPAGECOLOR, SYSCLR_PAGEBACKGROUND);
    LONG majorBg = colorOf(b, BKA_BACKGROUNDMAJORCOLOR, SYSCLR_BUTTONMIDDLE);
    LONG minorBg = colorOf(b, BKA_BACKGROUNDMINORCOLOR, SYSCLR_BUTTONMIDDLE);
    LONG majorFg = colorOf(b, BKA_FOREGROUNDMAJORCOLOR, SYSCLR_WINDOWTEXT);
    LONG minorFg = colorOf(b, BKA_FOREGROUNDMINORCOLOR, SYSCLR_WINDOWTEXT);
    p.fill(p.rect(), c.bg);

    // Back pages, then the top sheet.
    for (LONG k = 2; k >= 1; --k) {
        // The farther page, k = 2, comes first so that the nearer one and then the sheet cover it.
        // Its offset of 6 equals kBack, the room layout keeps for it.
        RECTL r{L.sheet.xLeft + 3 * k, L.sheet.yBottom - 3 * k, L.sheet.xRight + 3 * k, L.sheet.yTop - 3 * k};
        p.fill(r, pageBg);
        p.frame(r, c.dark);
    }
    p.fill(L.sheet, pageBg);
    p.frame(L.sheet, c.dark);

    // Binding along the left edge.
    if (style(hwnd) & BKS_SPIRALBIND) {
        for (LONG y = L.sheet.yTop - 8; y > L.sheet.yBottom + 4; y -= 9) {
            p.line(L.sheet.xLeft - 9, y - 2, L.sheet.xLeft + 5, y + 2, c.dark);
            p.line(L.sheet.xLeft - 9, y - 3, L.sheet.xLeft + 5, y + 1, c.dark);
            p.line(L.sheet.xLeft - 8, y - 4, L.sheet.xLeft + 4, y - 1, c.light);
        }
    } else {
        RECTL r{L.sheet.xLeft - 4, L.sheet.yBottom, L.sheet.xLeft, L.sheet.yTop};
        p.fill(r, c.dark);
    }

    size_t topIdx = indexOf(b, b->top);
    // While a minor page is on top, its major tab is drawn as joined too, but the focus frame goes
    // to the minor tab.
    size_t major = topIdx == SIZE_MAX ? SIZE_MAX : majorOf(b, topIdx);
    for (auto &[i, r] : L.majors)
        paintTab(p, hwnd, r, b->pages[i], i == major, b->focus && i == topIdx, majorBg, majorFg, pageBg, c);
    for (auto &[i, r] : L.minors) {
        bool top = i == topIdx;
        p.fill(r, top ? pageBg : minorBg);
        p.line(r.xLeft, r.yTop - 1, r.xLeft, r.yBottom, c.light);
        p.line(r.xLeft, r.yBottom, r.xRight - 1, r.yBottom, c.dark);
        p.line(r.xRight - 1, r.yBottom, r.xRight - 1, r.yTop - 1, c.dark);
        RECTL tr{r.xLeft + 4, r.yBottom, r.xRight - 4, r.yTop};
        p.text(tr, b->pages[i].tab.c_str(), DT_VCENTER | DT_CENTER | DT_MNEMONIC, minorFg);
        if (b->focus && top)
            p.focusRect(RECTL{r.xLeft + 2, r.yBottom + 2, r.xRight - 2, r.yTop - 2}, minorFg);
    }

    // Status line and page buttons.
    Page *tp = pageOf(b, b->top);
    p.line(L.status.xLeft, L.status.yTop, L.next.xRight, L.status.yTop, c.dark);
    // The status text stays stored for pages without this style; it is just not drawn.
    if (tp && (tp->style & BKA_STATUSTEXTON)) {
        ULONG st = style(hwnd);
        ULONG dt = DT_VCENTER | ((st & BKS_STATUSTEXTCENTER) ? DT_CENTER : (st & BKS_STATUSTEXTRIGHT) ? DT_RIGHT : DT_LEFT);
        p.text(L.status, tp->status.c_str(), dt, c.fg);
    }
    bool enabled = WinIsWindowEnabled(hwnd);
    for (int dir : {-1, 1}) {
        const RECTL &r = dir < 0 ? L.prev : L.next;
        p.fill(r, c.face);
        p.border3d(r, c.light, c.dark, 1);
        // An arrow is greyed when the notebook is disabled or there is no page in that direction.
        paintArrow(p, r, dir, enabled && stepPage(b, dir) ? c.fg : c.disabledFg);
    }
}

// ---- messages ------------------------------------------------------------------

MRESULT insertPage(HWND hwnd, Book *b, ULONG ref, USHORT pstyle, USHORT order)
{
    size_t at;
    switch (order) {
    case BKA_FIRST: at = 0; break;
    case BKA_LAST: at = b->pages.size(); break;
    case BKA_NEXT:
    case BKA_PREV: {
        size_t i = indexOf(b, ref);
        if (i == SIZE_MAX)
            return 0;
        // In A, B, C with B as reference, BKA_NEXT inserts at index 2 and BKA_PREV at index 1,
        // which pushes B back.
        at = order == BKA_NEXT ? i + 1 : i;
        break;
    }
    default:
        return 0;
    }
    Page pg;
    pg.id = b->nextId++;
    pg.style = pstyle;
    b->pages.insert(b->pages.begin() + at, pg);
    // The first page goes on top at once, without the BKN_ notifications that turnTo sends.
    if (!b->top) {
        b->top = pg.id;
        placePages(hwnd, b);
    }
    WinInvalidateRect(hwnd, NULL, TRUE);
    return MRFROMLONG(pg.id);
}

// Removes one page, a major page with those that follow it, or the whole book, where id is
// ignored. The book is put in order first and the owner is told afterwards, so queries it sends
// from the notification see the new state.
MRESULT deletePages(HWND hwnd, Book *b, ULONG id, USHORT how)
{
    size_t from, to;
    if (how & BKA_ALL) {
        from = 0;
        to = b->pages.size();
    } else {
        from = indexOf(b, id);
        if (from == SIZE_MAX)
            return MRFROMLONG(FALSE);
        to = from + 1;
        // With BKA_TAB on M1 in M1, a, b, M2 the range is 0 to 3, so M2 stays. Pages without a tab
        // before M2 go as well.
        if ((how & BKA_TAB) && isMajor(b->pages[from]))
            while (to < b->pages.size() && !isMajor(b->pages[to]))
                ++to;
    }
    bool topGone = false;
    // Copied before the erase, because the handles and page data are still needed for the
    // notifications below.
    std::vector<Page> gone(b->pages.begin() + from, b->pages.begin() + to);
    for (const Page &p : gone)
        topGone |= p.id == b->top;
    b->pages.erase(b->pages.begin() + from, b->pages.begin() + to);
    if (topGone) {
        b->top = 0;
        // The page that moved into the gap comes on top, or the last one when the end was cut off:
        // after deleting index 4 of 5 pages, min(4, 3) picks index 3. The empty test keeps size()
        // - 1 from wrapping.
        if (!b->pages.empty())
            b->top = b->pages[std::min(from, b->pages.size() - 1)].id;
        placePages(hwnd, b);
        showTop(hwnd, b);
        if (b->top) {
            // The old page no longer exists, so 0 is reported for it.
            PAGESELECTNOTIFY psn{hwnd, 0, b->top};
            notify(hwnd, BKN_PAGESELECTED, MPFROMP(&psn));
        }
    }
    for (const Page &p : gone) {
        // showTop no longer sees the deleted pages, so their windows are hidden here. The owner
        // gets the handle and the page data in the notification.
        if (p.hwnd && WinIsWindow(0, p.hwnd))
            WinShowWindow(p.hwnd, FALSE);
        DELETENOTIFY dn{hwnd, p.hwnd, p.data, NULLHANDLE};
        notify(hwnd, BKN_PAGEDELETED, MPFROMP(&dn));
    }
    WinInvalidateRect(hwnd, NULL, TRUE);
    return MRFROMLONG(TRUE);
}

// Finds a page by position and kind. 0 means no such page, while an unknown reference page or
// order gives BOOKERR_INVALID_PARAMETERS. BKA_TOP pays no attention to the kind.
MRESULT queryPageId(Book *b, ULONG ref, USHORT order, USHORT kind)
{
    auto matches = [&](const Page &p) {
        // Kind 0 accepts pages without a tab too.
        return kind == 0 || ((kind & BKA_MAJOR) && isMajor(p)) || ((kind & BKA_MINOR) && isMinor(p));
    };
    switch (order) {
    case BKA_TOP:
        return MRFROMLONG(b->top);
    case BKA_FIRST:
        for (const Page &p : b->pages)
            if (matches(p))
                return MRFROMLONG(p.id);
        return 0;
    case BKA_LAST:
        for (size_t k = b->pages.size(); k-- > 0;)
            if (matches(b->pages[k]))
                return MRFROMLONG(b->pages[k].id);
        return 0;
    case BKA_NEXT:
    case BKA_PREV: {
        size_t i = indexOf(b, ref);
        if (i == SIZE_MAX)
            return MRFROMLONG(BOOKERR_INVALID_PARAMETERS);
        if (order == BKA_NEXT) {
            for (size_t k = i + 1; k < b->pages.size(); ++k)
                if (matches(b->pages[k]))
                    return MRFROMLONG(b->pages[k].id);
        } else {
            for (size_t k = i; k-- > 0;)
                if (matches(b->pages[k]))
                    return MRFROMLONG(b->pages[k].id);
        }
        return 0;
    }
    default:
        return MRFROMLONG(BOOKERR_INVALID_PARAMETERS);
    }
}

// Without an id, counts the pages of the given kind in the whole book. With an id, counts from
// that page up to the next one of that kind.
MRESULT queryCount(Book *b, ULONG id, USHORT kind)
{
    size_t from = 0;
    if (id) {
        from = indexOf(b, id);
        if (from == SIZE_MAX)
            return MRFROMLONG(BOOKERR_INVALID_PARAMETERS);
    }
    LONG n = 0;
    if (!id) {
        for (const Page &p : b->pages)
            n += kind == BKA_END || ((kind & BKA_MAJOR) && isMajor(p)) || ((kind & BKA_MINOR) && isMinor(p));
        return MRFROMLONG(n);
    }
    // From the page up to the next page of the kind asked for.
    for (size_t k = from; k < b->pages.size(); ++k) {
        const Page &p = b->pages[k];
        // The starting page is counted and does not stop the loop. For M1, a, b, M2 counted from
        // M1, BKA_MAJOR gives 3 and BKA_MINOR gives 1. With neither bit set the count runs to the
        // end of the book.
        if (k > from && (((kind & BKA_MAJOR) && isMajor(p)) || ((kind & BKA_MINOR) && isMinor(p))))
            break;
        ++n;
    }
    return MRFROMLONG(n);
}

MRESULT copyText(const std::string &s, PBOOKTEXT bt)
{
    // With no buffer given, the reply is the length of the text without the terminator, so a
    // caller can ask first and allocate one byte more.
    if (!bt || !bt->pString || bt->textLen == 0)
        return MRFROMLONG(s.size());
    // Leaves room for the terminator: "Pages" into 5 bytes gives "Page" and returns 4.
    size_t n = std::min<size_t>(s.size(), bt->textLen - 1);
    memcpy(bt->pString, s.data(), n);
    bt->pString[n] = '\0';
    return MRFROMLONG(n);
}

// Ties a window to a page; NULLHANDLE takes the present one off. A window that is replaced is
// hidden, not destroyed.
MRESULT setPageWindow(HWND hwnd, Book *b, ULONG id, HWND page)
{
    Page *p = pageOf(b, id);
    if (!p || (page && !WinIsWindow(0, page)))
        return MRFROMLONG(FALSE);
    if (p->hwnd && p->hwnd != page && WinIsWindow(0, p->hwnd))
        WinShowWindow(p->hwnd, FALSE);
    p->hwnd = page;
    if (page) {
        // Hidden while it changes parent and place. showTop brings it back only when its page is
        // the top one.
        WinShowWindow(page, FALSE);
        WinSetParent(page, b->holder, FALSE);
        WinSetOwner(page, hwnd);
        placePages(hwnd, b);
        showTop(hwnd, b);
    }
    return MRFROMLONG(TRUE);
}

MRESULT setColor(HWND hwnd, Book *b, LONG value, ULONG region)
{
    // The upper bound also keeps the slot below inside the colors array.
    if (region < BKA_BACKGROUNDPAGECOLORINDEX || region > BKA_FOREGROUNDMINORCOLOR)
        return MRFROMLONG(FALSE);
    // Odd regions take a colour index and the even one right after takes RGB for the same part.
    // Both share a slot, region 3 going to slot 4, so the later setting replaces the earlier.
    bool index = region % 2 == 1;
    ULONG slot = index ? region + 1 : region;   // the RGB region it colours
    b->colors[slot] = Color{true, index, value};
    WinInvalidateRect(hwnd, NULL, TRUE);
    return MRFROMLONG(TRUE);
}

// Converts in place from a notebook rectangle to its page rectangle when fPage is set, and the
// other way otherwise. Both follow the present tabs and top page, so the answer changes when a
// minor row comes or goes.
MRESULT calcPageRect(HWND hwnd, Book *b, PRECTL prc, BOOL fPage)
{
    if (!prc)
        return MRFROMLONG(FALSE);
    RECTL in = *prc;
    LONG cx = in.xRight - in.xLeft, cy = in.yTop - in.yBottom;
    if (fPage) {
        *prc = layout(hwnd, b, in.xLeft, in.yBottom, cx, cy).page;
        return MRFROMLONG(TRUE);
    }
    // The notebook rectangle around a page rectangle: the margins do not
    // depend on the size, so measure them at a comfortable one.
    const LONG big = 2000;
    // With tabs 40 wide, no minor row, a plain binding and a status height of 25, the page here is
    // (10, 35) to (1950, 1994). A page of (0, 0) to (100, 100) then needs a notebook of (-10, -35)
    // to (150, 106).
    RECTL pg = layout(hwnd, b, 0, 0, big, big).page;
    prc->xLeft = in.xLeft - pg.xLeft;
    prc->yBottom = in.yBottom - pg.yBottom;
    prc->xRight = in.xRight + (big - pg.xRight);
    prc->yTop = in.yTop + (big - pg.yTop);
    return MRFROMLONG(TRUE);
}

// Returns true when the key is used up. On false the caller hands it to WinDefWindowProc.
bool handleKey(HWND hwnd, Book *b, MPARAM mp1, MPARAM mp2)
{
    USHORT fs = SHORT1FROMMP(mp1);
    if (fs & KC_KEYUP)
        return false;
    USHORT vk = SHORT2FROMMP(mp2);
    USHORT ch = SHORT1FROMMP(mp2);
    // Tells keys typed on the tabs from those passed up by a page. Arrows, Home, End and plain
    // PgUp and PgDn work on the tabs alone, so controls in a page keep them.
    bool self = WinQueryFocus(HWND_DESKTOP) == hwnd;
    if (fs & KC_VIRTUALKEY) {
        ULONG to = 0;
        bool paging = (vk == VK_PAGEDOWN || vk == VK_PAGEUP) && (self || (fs & KC_ALT));
        if (paging)
            to = stepPage(b, vk == VK_PAGEDOWN ? 1 : -1);
        else if (self && (vk == VK_DOWN || vk == VK_UP))
            to = stepMajor(b, vk == VK_DOWN ? 1 : -1);
        else if (self && (vk == VK_RIGHT || vk == VK_LEFT))
            to = stepPage(b, vk == VK_RIGHT ? 1 : -1);
        else if (self && (vk == VK_HOME || vk == VK_END) && !b->pages.empty())
            to = vk == VK_HOME ? b->pages.front().id : b->pages.back().id;
        if (to) {
            bool inPage = !self;
            turnTo(hwnd, b, to);
            // turnTo has put the focus on the notebook, so typing would stop in the page area
            // unless it is moved on. self was read before the turn and still tells where the key
            // came from.
            if (inPage)
                focusPage(hwnd, b);
            return true;
        }
        if (paging || (self && (vk == VK_DOWN || vk == VK_UP || vk == VK_RIGHT || vk == VK_LEFT)))
            return true;   // at the first or last page
        // Tab goes from the tabs into the page if it has a tab stop. Shift+Tab is left to the
        // dialog.
        if (self && vk == VK_TAB && !(fs & KC_SHIFT)) {
            Page *p = pageOf(b, b->top);
            if (p && p->hwnd && WinEnumDlgItem(p->hwnd, NULLHANDLE, EDI_FIRSTTABITEM)) {
                focusPage(hwnd, b);
                return true;
            }
        }
        return false;
    }
    // Tab mnemonics: Alt+key from anywhere, the plain key on the tabs.
    if ((fs & KC_CHAR) && ch > ' ' && ch < 256 && ((fs & KC_ALT) || self)) {
        if (ULONG to = mnemonicPage(b, ch)) {
            turnTo(hwnd, b, to);
            focusPage(hwnd, b);
            return true;
        }
    }
    return false;
}

MRESULT EXPENTRY holderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT: {
        // Behind pages smaller than the area, and while a page has no window.
        HWND book = WinQueryWindow(hwnd, QW_PARENT);
        // The holder has no data of its own and borrows the notebook's. That may be missing while
        // the notebook is being created or destroyed, hence the system colour as fallback.
        Book *b = data<Book>(book);
        Paint p(hwnd);
        if (p.hps())
            p.fill(p.rect(), b ? colorOf(b, BKA_BACKGROUNDPAGECOLOR, SYSCLR_PAGEBACKGROUND)
                               : (WinQuerySysColor(HWND_DESKTOP, SYSCLR_PAGEBACKGROUND, 0) & 0xffffff));
        return 0;
    }
    // A click on the bare page area ends here, without turning a page or moving the focus.
    case WM_BUTTON1DOWN:
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY notebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Book *b = data<Book>(hwnd);
    // Messages that arrive before WM_CREATE or after WM_DESTROY find no Book and get default
    // handling.
    if (!b && msg != WM_CREATE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    switch (msg) {
    case WM_CREATE: {
        b = new Book;
        // Attached before the holder is created, so that code run during its creation can already
        // find the Book.
        setData(hwnd, b);
        HAB hab = WinQueryAnchorBlock(hwnd);
        WinRegisterClass(hab, (PSZ)kHolderClass, holderProc, CS_PARENTCLIP | CS_SYNCPAINT | CS_CLIPCHILDREN, 0);
        // Created with no size; placePages gives it one once the layout is known.
        b->holder = WinCreateWindow(hwnd, kHolderClass, "", WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, hwnd,
                                    HWND_TOP, kHolderId, NULL, NULL);
        // TRUE from WM_CREATE stops the creation of the window, so a notebook without a holder
        // does not come into being.
        return MRFROMLONG(b->holder ? FALSE : TRUE);
    }
    case WM_DESTROY:
        // Cleared before the delete, so that later messages do not reach freed memory.
        setData(hwnd, nullptr);
        delete b;
        return 0;

    case WM_SIZE:
        placePages(hwnd, b);
        WinInvalidateRect(hwnd, NULL, TRUE);
        notify(hwnd, BKN_NEWPAGESIZE, MPFROMHWND(hwnd));
        return 0;

    case WM_PAINT:
        paintBook(hwnd, b);
        return 0;

    case WM_SETFOCUS:
        // The low word of mp2 is nonzero when the focus comes and zero when it goes.
        b->focus = SHORT1FROMMP(mp2) != 0;
        WinInvalidateRect(hwnd, NULL, FALSE);
        return 0;

    case WM_ENABLE:
        WinInvalidateRect(hwnd, NULL, FALSE);
        break;

    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        POINTL pt = mousePos(mp1);
        Layout L = layoutOf(hwnd, b);
        ULONG to = 0;
        bool onTab = false;
        for (auto &[i, r] : L.majors)
            if (inRect(r, pt)) {
                to = b->pages[i].id;
                onTab = true;
            }
        for (auto &[i, r] : L.minors)
            if (inRect(r, pt)) {
                to = b->pages[i].id;
                onTab = true;
            }
        if (inRect(L.prev, pt))
            to = stepPage(b, -1);
        else if (inRect(L.next, pt))
            to = stepPage(b, 1);
        // Done before turnTo, which then finds no focus in the old page, so the focus rests on the
        // tabs. A click on a page button takes the focus only when it was inside the page being
        // left.
        if (onTab)
            WinSetFocus(HWND_DESKTOP, hwnd);
        if (to)
            turnTo(hwnd, b, to);
        return MRFROMLONG(TRUE);
    }

    case WM_CHAR:
        if (handleKey(hwnd, b, mp1, mp2))
            return MRFROMLONG(TRUE);
        break;

    case WM_MATCHMNEMONIC:
        return MRFROMLONG(mnemonicPage(b, SHORT1FROMMP(mp1)) != 0);

    case WM_QUERYDLGCODE:
        return MRFROMLONG(0);

    case WM_HELP:
        // Help asked for on the tabs or in a page: the owner learns the top
        // page, and the dialog gets the help request itself.
        notify(hwnd, BKN_HELP, MPFROMLONG(b->top));
        return WinSendMsg(owner(hwnd), WM_HELP, mp1, mp2);

    case BKM_INSERTPAGE:
        return insertPage(hwnd, b, LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case BKM_DELETEPAGE:
        return deletePages(hwnd, b, LONGFROMMP(mp1), SHORT1FROMMP(mp2));
    case BKM_TURNTOPAGE:
        return MRFROMLONG(turnTo(hwnd, b, LONGFROMMP(mp1)));
    case BKM_QUERYPAGEID:
        return queryPageId(b, LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case BKM_QUERYPAGECOUNT:
        return queryCount(b, LONGFROMMP(mp1), SHORT1FROMMP(mp2));
    case BKM_QUERYPAGEWINDOWHWND: {
        Page *p = pageOf(b, LONGFROMMP(mp1));
        // A page without a window answers NULLHANDLE, which differs from the error for an unknown
        // id.
        return p ? MRFROMLONG(p->hwnd) : MRFROMLONG(BOOKERR_INVALID_PARAMETERS);
    }
    case BKM_SETPAGEWINDOWHWND:
        return setPageWindow(hwnd, b, LONGFROMMP(mp1), HWNDFROMMP(mp2));
    case BKM_QUERYPAGEDATA: {
        Page *p = pageOf(b, LONGFROMMP(mp1));
        return p ? MRFROMLONG(p->data) : MRFROMLONG(BOOKERR_INVALID_PARAMETERS);
    }
    case BKM_SETPAGEDATA: {
        Page *p = pageOf(b, LONGFROMMP(mp1));
        if (!p)
            return MRFROMLONG(FALSE);
        p->data = LONGFROMMP(mp2);
        return MRFROMLONG(TRUE);
    }
    case BKM_QUERYPAGESTYLE: {
        Page *p = pageOf(b, LONGFROMMP(mp1));
        return p ? MRFROMLONG(p->style) : MRFROMLONG(BOOKERR_INVALID_PARAMETERS);
    }
    case BKM_SETTABTEXT:
    case BKM_SETSTATUSLINETEXT: {
        Page *p = pageOf(b, LONGFROMMP(mp1));
        if (!p)
            return MRFROMLONG(FALSE);
        // A null pointer clears the text.
        PCSZ s = (PCSZ)PVOIDFROMMP(mp2);
        (msg == BKM_SETTABTEXT ? p->tab : p->status) = s ? s : "";
        if (msg == BKM_SETTABTEXT)
            placePages(hwnd, b);   // an automatic tab width may change
        WinInvalidateRect(hwnd, NULL, TRUE);
        return MRFROMLONG(TRUE);
    }
    case BKM_QUERYTABTEXT:
    case BKM_QUERYSTATUSLINETEXT: {
        Page *p = pageOf(b, LONGFROMMP(mp1));
        if (!p)
            return MRFROMLONG(BOOKERR_INVALID_PARAMETERS);
        return copyText(msg == BKM_QUERYTABTEXT ? p->tab : p->status, (PBOOKTEXT)PVOIDFROMMP(mp2));
    }
    case BKM_SETDIMENSIONS: {
        // A tab width or height of 0 goes back to automatic, while the button size is held at 8 or
        // more.
        LONG cx = SHORT1FROMMP(mp1), cy = SHORT2FROMMP(mp1);
        switch (SHORT1FROMMP(mp2)) {
        case BKA_MAJORTAB: b->majorCx = cx; b->majorCy = cy; break;
        case BKA_MINORTAB: b->minorCx = cx; b->minorCy = cy; break;
        case BKA_PAGEBUTTON: b->buttonCx = std::max<LONG>(cx, 8); b->buttonCy = std::max<LONG>(cy, 8); break;
        default: return MRFROMLONG(FALSE);
        }
        placePages(hwnd, b);
        WinInvalidateRect(hwnd, NULL, TRUE);
        return MRFROMLONG(TRUE);
    }
    case BKM_SETNOTEBOOKCOLORS:
        return setColor(hwnd, b, LONGFROMMP(mp1), LONGFROMMP(mp2));
    case BKM_CALCPAGERECT:
        return calcPageRect(hwnd, b, (PRECTL)PVOIDFROMMP(mp1), (BOOL)LONGFROMMP(mp2));
    case BKM_INVALIDATETABS:
        WinInvalidateRect(hwnd, NULL, TRUE);
        return MRFROMLONG(TRUE);
    case BKM_SETTABBITMAP:
    case BKM_QUERYTABBITMAP:
        return MRFROMLONG(FALSE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

PFNWP notebookWindowProc() { return notebookProc; }

} // namespace os2::ctl
