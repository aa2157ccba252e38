// menumode.cpp - menu mode of the menu control: the user's selection with
// mouse and keyboard.
//
// While a menu is in menu mode its root (the popup or the action bar)
// holds the capture and the focus and drives the chain of open submenus;
// everything the user does is reported to the root's owner (WM_INITMENU,
// WM_MENUSELECT, WM_MENUEND, and the posted WM_COMMAND / WM_SYSCOMMAND /
// WM_HELP). Submenus rest as children of HWND_OBJECT until they open.
#include "menuctl.hpp"
#include "resources.hpp"
#include "wm.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace os2::menuctl {

// Input reaches onMouse and onChar on the root, which find the menu and item meant, move the
// selection with setSel, and hand a pick to choose. The open menus form root->chain: enterMode
// starts it with the root, openSub appends a submenu, closeFrom trims it from the end and endMode
// empties it. A menu's level is its index in that chain. While a popup's arrow strip is pointed
// at, setScrollDir runs a timer whose ticks arrive in scrollTick. enterMode has to run before the
// chain is used, since the key handling reads its last element.
static void setScrollDir(Menu *m, int dir);

// Falls back to m itself when no root is recorded or the recorded window has no menu data, so a
// closed submenu acts as its own root.
Menu *rootOf(Menu *m)
{
    if (m->root && m->root != m->hwnd)
        if (Menu *r = dataOf(m->root))
            return r;
    return m;
}

// Where the root's notifications and commands go: its owner, or the
// client of a frame that owns it (a frame hands them to its client).
HWND ownerOf(Menu *root)
{
    HWND o = WinQueryWindow(root->hwnd, QW_OWNER);
    // Without an owner the child lookup is skipped and the null handle is returned.
    if (HWND c = o ? WinWindowFromID(o, FID_CLIENT) : NULLHANDLE)
        return c;
    return o;
}

USHORT menuId(HWND hwnd)
{
    return WinQueryWindowUShort(hwnd, QWS_ID);
}

RECTL screenRect(HWND hwnd)
{
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    // The rectangle is mapped as two consecutive points, hence the count of 2.
    WinMapWindowPoints(hwnd, HWND_DESKTOP, (PPOINTL)&rc, 2);
    return rc;
}

// Returns -1 when the point is on no item. The layout is brought up to date first because the item
// rectangles are valid only after it.
int hitItem(Menu *m, POINTL ptScreen)
{
    ensureLayout(m);
    POINTL p = ptScreen;
    WinMapWindowPoints(HWND_DESKTOP, m->hwnd, &p, 1);
    // Tested before the items, so that a row reaching into a strip cannot be hit there. With cy
    // 400 the strips are y below 14 and y from 386 up.
    if (m->scrolling && (p.y < kArrow || p.y >= m->cy - kArrow))
        return -1;   // on a scroll arrow
    for (size_t i = 0; i < m->items.size(); ++i) {
        const RECTL &r = m->items[i].rc;
        // Right and top edges are exclusive, so two adjoining items do not both claim the shared
        // edge.
        if (p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop)
            return (int)i;
    }
    return -1;
}

// An index of -1 clears the selection without a WM_MENUSELECT, and a null root suppresses the
// message too. Setting the current index again neither repaints nor notifies.
void setSel(Menu *m, int i, Menu *root)
{
    if (m->sel == i)
        return;
    // Only the two items change; a scroll repaints the whole menu.
    int old = m->sel;
    m->sel = i;
    if (m->layoutValid) {
        // The old index is range-checked because the item list may have shrunk since it was
        // selected.
        if (old >= 0 && old < (int)m->items.size())
            WinInvalidateRect(m->hwnd, &m->items[old].rc, FALSE);
        if (i >= 0 && i < (int)m->items.size()) {
            // Scrolling comes before the invalidation, so that the rectangle is read after the
            // scroll.
            scrollIntoView(m, i);
            WinInvalidateRect(m->hwnd, &m->items[i].rc, FALSE);
        }
    } else {
        // Without a valid layout the item rectangles cannot be relied on, so the whole window is
        // repainted.
        WinInvalidateRect(m->hwnd, NULL, FALSE);
    }
    // FALSE reports a mere change of selection; choose sends the same message with TRUE for an
    // actual pick.
    if (root && i >= 0 && i < (int)m->items.size())
        WinSendMsg(ownerOf(root), WM_MENUSELECT, MPFROM2SHORT(m->items[i].mi.id, FALSE), MPFROMHWND(m->hwnd));
}

// Keeps the chain up to and including level and closes what is deeper, last opened first. With
// four menus open and level 1, index 3 goes and then index 2; level 0 leaves just the root.
void closeFrom(Menu *root, size_t level)
{
    while (root->chain.size() > level + 1) {
        HWND h = root->chain.back();
        root->chain.pop_back();
        if (Menu *s = dataOf(h)) {
            s->sel = -1;
            s->root = NULLHANDLE;
            // Stops the scroll timer, which would otherwise keep ticking for a hidden menu.
            setScrollDir(s, 0);
        }
        WinShowWindow(h, FALSE);
        WinSetParent(h, HWND_OBJECT, FALSE);
    }
}

void copyFont(HWND from, HWND to)
{
    char font[64];
    ULONG id = 0;
    ULONG cb = WinQueryPresParam(from, PP_FONTNAMESIZE, 0, &id, sizeof font, font, 0);
    if (cb > 0) {
        // The terminator is clamped into the buffer: a full 64 bytes puts it at index 63.
        font[std::min<ULONG>(cb, sizeof font - 1)] = '\0';
        WinSetPresParam(to, PP_FONTNAMESIZE, (ULONG)strlen(font) + 1, font);
    }
}

// Opens the submenu of item i of m (m is the last menu in the chain).
bool openSub(Menu *root, Menu *m, int i, bool selectFirst)
{
    if (i < 0 || i >= (int)m->items.size())
        return false;
    Item &it = m->items[i];
    if (!(it.mi.afStyle & MIS_SUBMENU) || (it.mi.afAttribute & MIA_DISABLED))
        return false;
    Menu *s = dataOf(it.mi.hwndSubMenu);
    if (!s)
        return false;
    auto pos = std::find(root->chain.begin(), root->chain.end(), m->hwnd);
    // If m is not in the chain, level 0 is used, which treats the submenu as opened from the root.
    size_t level = pos == root->chain.end() ? 0 : (size_t)(pos - root->chain.begin());
    // An open submenu is left alone, so its selection and scroll position survive, even when
    // selectFirst is set.
    if (root->chain.size() > level + 1 && root->chain[level + 1] == s->hwnd)
        return true;   // already open
    closeFrom(root, level);
    // Sent before the submenu is measured, so that changes the owner makes to its items now are
    // covered by the layout below.
    WinSendMsg(ownerOf(root), WM_INITMENU, MPFROMLONG(it.mi.id), MPFROMHWND(s->hwnd));
    // The font has to be set before ensureLayout, because the text widths and so the window size
    // depend on it.
    copyFont(root->hwnd, s->hwnd);
    s->root = root->hwnd;
    s->sel = -1;
    s->scroll = 0;
    s->layoutValid = false;
    ensureLayout(s);
    LONG cxScr = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG cyScr = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    ensureLayout(m);
    RECTL ri = it.rc;
    WinMapWindowPoints(m->hwnd, HWND_DESKTOP, (PPOINTL)&ri, 2);
    LONG x, y;
    if (isBar(m)) {
        x = ri.xLeft;
        // The y axis points up, so this puts the submenu's top edge on the item's bottom edge. If
        // that would go below the screen, the submenu opens above the item instead.
        y = ri.yBottom - s->cy;
        if (y < 0)
            y = ri.yTop;
    } else {
        RECTL rm = screenRect(m->hwnd);
        // The frames overlap by 2 pixels. With the parent spanning 150 to 300, a submenu 120 wide
        // starts at 298; on a screen 400 wide it would end at 418, so it flips to the left and
        // starts at 32.
        x = rm.xRight - 2;
        if (x + s->cx > cxScr)
            x = rm.xLeft - s->cx + 2;
        // Raised by the frame width so that the first row lines up with the parent item: item top
        // 300 and height 100 give y 202, a window top of 302 and a first row starting at 300.
        y = ri.yTop - s->cy + kBorder;
    }
    // Zero is applied last, so a menu larger than the screen keeps its left and bottom edges
    // visible.
    x = std::max<LONG>(0, std::min(x, cxScr - s->cx));
    y = std::max<LONG>(0, std::min(y, cyScr - s->cy));
    // Reparented before positioning, because x and y are desktop coordinates and a window is
    // placed relative to its parent.
    WinSetParent(s->hwnd, HWND_DESKTOP, FALSE);
    WinSetWindowPos(s->hwnd, HWND_TOP, x, y, s->cx, s->cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
    // Forces a fresh layout at the next use; until then setSel repaints the whole window rather
    // than single items.
    s->layoutValid = false;
    root->chain.push_back(s->hwnd);
    // Remembered so that LEFT and RIGHT on the bar drop the neighbour's submenu at once. It also
    // survives passing a bar item that has no submenu.
    if (isBar(root))
        root->dropped = true;
    if (selectFirst)
        for (size_t k = 0; k < s->items.size(); ++k)
            if (selectable(s->items[k])) {
                setSel(s, (int)k, root);
                break;
            }
    return true;
}

void enterMode(Menu *root, bool popup, ULONG fs)
{
    root->inMode = true;
    root->popup = popup;
    root->fs = fs;
    root->moved = false;
    root->dropped = false;
    for (bool &d : root->downSeen)
        d = false;
    // The root is always level 0, so closeFrom, which keeps at least one entry, does not close it.
    root->chain.assign(1, root->hwnd);
    root->root = root->hwnd;
    // Read before the focus moves below, so that endMode can give it back.
    root->hwndFocusPrev = WinQueryFocus(HWND_DESKTOP);
    WinSendMsg(ownerOf(root), WM_INITMENU, MPFROMLONG(menuId(root->hwnd)), MPFROMHWND(root->hwnd));
    WinSetCapture(HWND_DESKTOP, root->hwnd);
    // A popup without PU_KEYBOARD leaves the focus where it is; onChar ignores keys for such a
    // popup as well.
    if (!popup || (fs & PU_KEYBOARD))
        WinSetFocus(HWND_DESKTOP, root->hwnd);
}

// A null chosenIn or an index out of range means dismissal: the mode ends and WM_MENUEND is sent,
// but no command is posted.
void endMode(Menu *root, Menu *chosenIn, int chosen, bool fMouse)
{
    // A repeated call returns here, so one run of menu mode sends a single WM_MENUEND.
    if (!root->inMode)
        return;
    root->inMode = false;
    closeFrom(root, 0);
    root->chain.clear();
    USHORT id = 0;
    ULONG msg = WM_COMMAND;
    bool post = false;
    if (chosenIn && chosen >= 0 && chosen < (int)chosenIn->items.size()) {
        const Item &it = chosenIn->items[chosen];
        id = it.mi.id;
        // MIS_SYSCOMMAND wins over MIS_HELP when an item has both. Id and message are copied now,
        // so the posting at the end no longer needs the item.
        msg = (it.mi.afStyle & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : (it.mi.afStyle & MIS_HELP) ? WM_HELP : WM_COMMAND;
        post = true;
    }
    root->sel = -1;
    WinInvalidateRect(root->hwnd, NULL, FALSE);
    // The capture is released only if the root still holds it, so that another window's capture is
    // not taken away.
    if (WinQueryCapture(HWND_DESKTOP) == root->hwnd)
        WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    if (root->popup)
        WinShowWindow(root->hwnd, FALSE);
    HWND prev = root->hwndFocusPrev;
    root->hwndFocusPrev = NULLHANDLE;
    // Focus that has already moved to another window is left there.
    if (WinQueryFocus(HWND_DESKTOP) == root->hwnd) {
        // A hidden popup must not keep the keyboard.
        if (prev && prev != root->hwnd && WinIsWindow(0, prev))
            WinSetFocus(HWND_DESKTOP, prev);
        else if (root->popup)
            WinSetFocus(HWND_DESKTOP, HWND_DESKTOP);
    }
    HWND owner = ownerOf(root);
    WinSendMsg(owner, WM_MENUEND, MPFROMLONG(menuId(root->hwnd)), MPFROMHWND(root->hwnd));
    // System commands belong to the frame itself.
    if (post && msg == WM_SYSCOMMAND)
        owner = WinQueryWindow(root->hwnd, QW_OWNER);
    // Posted after WM_MENUEND was sent, so the owner learns that the menu has ended before it
    // handles the command.
    if (post)
        WinPostMsg(owner, msg, MPFROMLONG(id), MPFROM2SHORT(CMDSRC_MENU, fMouse ? TRUE : FALSE));
}

// Tells whether the point lies in the item's rightmost 18 pixels: with a right edge of 200, from x
// 182 on. Only x is tested, as the callers have already hit the item. On a conditional cascade
// this decides between opening the submenu and picking its default.
bool onArrow(Menu *m, int i, POINTL ptScreen)
{
    POINTL p = ptScreen;
    WinMapWindowPoints(HWND_DESKTOP, m->hwnd, &p, 1);
    return p.x >= m->items[i].rc.xRight - kGutter;
}

// The user picked item i of m.
void choose(Menu *root, Menu *m, int i, bool fMouse)
{
    if (i < 0 || i >= (int)m->items.size())
        return;
    const Item &it = m->items[i];
    if (!selectable(it) || (it.mi.afAttribute & MIA_DISABLED))
        return;
    if (Menu *s = conditionalSub(it)) {
        int k = defaultIndex(s);
        // The default is picked as if the user had chosen it in the submenu. If there is none, or
        // it is disabled or itself a submenu, nothing happens and the menu stays open.
        if (k >= 0 && !(s->items[k].mi.afAttribute & MIA_DISABLED) && !(s->items[k].mi.afStyle & MIS_SUBMENU))
            choose(root, s, k, fMouse);
        return;
    }
    if (it.mi.afStyle & MIS_SUBMENU) {
        // A keyboard pick also selects the first item of the submenu; a mouse pick leaves it
        // without a selection.
        openSub(root, m, i, !fMouse);
        return;
    }
    WinSendMsg(ownerOf(root), WM_MENUSELECT, MPFROM2SHORT(it.mi.id, TRUE), MPFROMHWND(m->hwnd));
    // Such an item posts its message but skips endMode, so the menu stays up for further picks.
    if (it.mi.afAttribute & MIA_NODISMISS) {
        ULONG msg = (it.mi.afStyle & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : (it.mi.afStyle & MIS_HELP) ? WM_HELP : WM_COMMAND;
        WinPostMsg(msg == WM_SYSCOMMAND ? WinQueryWindow(root->hwnd, QW_OWNER) : ownerOf(root), msg, MPFROMLONG(it.mi.id), MPFROM2SHORT(CMDSRC_MENU, fMouse ? TRUE : FALSE));
        return;
    }
    endMode(root, m, i, fMouse);
}

// An action bar accepts button 1 alone. A popup accepts the buttons named in its flags, or button
// 1 if none is named.
bool buttonAllowed(Menu *root, int b)
{
    if (!root->popup)
        return b == 1;
    ULONG fs = root->fs;
    if (!(fs & (PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_MOUSEBUTTON3)))
        return b == 1;
    return (b == 1 && (fs & PU_MOUSEBUTTON1)) || (b == 2 && (fs & PU_MOUSEBUTTON2)) ||
           (b == 3 && (fs & PU_MOUSEBUTTON3));
}

bool buttonWasDownAtPopup(Menu *root, int b)
{
    // The DOWN flags are values of one field rather than separate bits. Button 3's value covers
    // the whole field, so it serves as the mask and the result is compared for equality.
    ULONG d = root->fs & PU_MOUSEBUTTON3DOWN;
    return (b == 1 && d == PU_MOUSEBUTTON1DOWN) || (b == 2 && d == PU_MOUSEBUTTON2DOWN) ||
           (b == 3 && d == PU_MOUSEBUTTON3DOWN);
}

// The menu of the chain under a screen point (deepest first) and its item.
Menu *hitChain(Menu *root, POINTL pt, int *idx)
{
    // A submenu overlaps its parent, so the last opened one has to be tested first.
    for (size_t k = root->chain.size(); k-- > 0;) {
        Menu *m = dataOf(root->chain[k]);
        if (!m)
            continue;
        RECTL r = screenRect(m->hwnd);
        if (pt.x >= r.xLeft && pt.x < r.xRight && pt.y >= r.yBottom && pt.y < r.yTop) {
            *idx = hitItem(m, pt);
            return m;
        }
    }
    *idx = -1;
    return nullptr;
}

// Resting on an arrow scrolls a row at once and then a row per tick.
void setScrollDir(Menu *m, int dir)
{
    // Repeated mouse moves on the same arrow end here, so they neither scroll again nor restart
    // the timer.
    if (dir == m->scrollDir)
        return;
    m->scrollDir = dir;
    m->scrollTicks = 0;
    HAB hab = WinQueryAnchorBlock(m->hwnd);
    if (dir) {
        scrollTo(m, m->scroll + dir * scrollStep(m));
        WinStartTimer(hab, m->hwnd, kScrollTimer, kScrollMs);
    } else {
        WinStopTimer(hab, m->hwnd, kScrollTimer);
    }
}

// Asks for the pointer position itself, because a resting pointer sends no mouse moves. Scrolling
// stops once the pointer has left the arrow, the mode has ended or the menu is hidden.
void scrollTick(Menu *m)
{
    Menu *root = rootOf(m);
    POINTL p;
    WinQueryPointerPos(HWND_DESKTOP, &p);
    WinMapWindowPoints(HWND_DESKTOP, m->hwnd, &p, 1);
    int dir = (root->inMode && WinIsWindowVisible(m->hwnd)) ? arrowAt(m, p) : 0;
    if (dir != m->scrollDir || !dir) {
        setScrollDir(m, 0);
        return;
    }
    // Faster the longer it rests, so that a long menu's end is near.
    ++m->scrollTicks;
    // The step grows by one row for every 8 ticks up to 8 rows: ticks 1 to 7 move one, tick 8
    // moves two, and tick 56, after about 2.2 seconds at 40 ms, reaches eight.
    scrollTo(m, m->scroll + dir * scrollStep(m) * std::min(1 + m->scrollTicks / 8, 8));
}

POINTL mouseScreen(HWND hwnd, MPARAM mp1)
{
    // The casts keep the sign: with the capture held, points left of or below the window are
    // negative, and 0xFFFB must become -5.
    POINTL p = {(SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1)};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
}

int buttonOf(ULONG msg)
{
    switch (msg) {
    case WM_BUTTON1DOWN: case WM_BUTTON1UP: case WM_BUTTON1DBLCLK: return 1;
    case WM_BUTTON2DOWN: case WM_BUTTON2UP: case WM_BUTTON2DBLCLK: return 2;
    case WM_BUTTON3DOWN: case WM_BUTTON3UP: case WM_BUTTON3DBLCLK: return 3;
    default: return 0;
    }
}

void onMouse(Menu *self, ULONG msg, MPARAM mp1)
{
    Menu *root = self;
    POINTL pt = mouseScreen(self->hwnd, mp1);
    if (!root->inMode) {
        // An action bar outside menu mode: a press on an item starts it.
        if (isBar(root) && msg == WM_BUTTON1DOWN) {
            int i = hitItem(root, pt);
            if (i >= 0 && selectable(root->items[i]) && !(root->items[i].mi.afAttribute & MIA_DISABLED)) {
                enterMode(root, false, 0);
                // The opening press counts as seen, so the user can drag to an item and choose it
                // by releasing the button.
                root->downSeen[1] = true;
                setSel(root, i, root);
                openSub(root, root, i, false);
            }
        }
        return;
    }
    int idx = -1;
    Menu *m = hitChain(root, pt, &idx);
    int b = buttonOf(msg);
    if (m && m->scrolling) {
        POINTL p = pt;
        WinMapWindowPoints(HWND_DESKTOP, m->hwnd, &p, 1);
        int dir = arrowAt(m, p);
        if (dir && (msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN)) {
            // A press on an arrow scrolls by the visible band: with cy 600 that is 600 - 28 = 572
            // pixels.
            scrollTo(m, m->scroll + dir * (m->cy - 2 * kArrow));
            return;
        }
        if (msg == WM_MOUSEMOVE)
            setScrollDir(m, dir);
    }
    if (msg == WM_MOUSEMOVE) {
        if (!m)
            return;
        root->moved = true;
        // Moving back onto the parent item of an open submenu changes nothing, so the submenu
        // stays open. Frames and arrows give -1 and keep the selection.
        if (idx >= 0 && idx != m->sel) {
            setSel(m, idx, root);
            auto pos = std::find(root->chain.begin(), root->chain.end(), m->hwnd);
            closeFrom(root, (size_t)(pos - root->chain.begin()));
            // A conditional cascade does not open when pointed at; it takes a press on its arrow.
            if ((m->items[idx].mi.afStyle & MIS_SUBMENU) && !conditionalSub(m->items[idx]))
                openSub(root, m, idx, false);
        }
        return;
    }
    if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN) {
        // Comes before the button check, so a press outside with any of the three buttons
        // dismisses the menu.
        if (!m) {
            endMode(root, nullptr, -1, true);   // a click outside dismisses
            return;
        }
        if (!buttonAllowed(root, b))
            return;
        root->downSeen[b] = true;
        if (idx >= 0) {
            if (isBar(m) && m->sel == idx && root->chain.size() > 1 && m == root) {
                endMode(root, nullptr, -1, true);   // a second press closes the drop-down
                return;
            }
            setSel(m, idx, root);
            if ((m->items[idx].mi.afStyle & MIS_SUBMENU) &&
                (!conditionalSub(m->items[idx]) || onArrow(m, idx, pt)))
                openSub(root, m, idx, false);
        }
        return;
    }
    if (msg == WM_BUTTON1UP || msg == WM_BUTTON2UP || msg == WM_BUTTON3UP) {
        if (!buttonAllowed(root, b) || !m || idx < 0)
            return;
        if (!root->downSeen[b] && !buttonWasDownAtPopup(root, b))
            return;   // the release of the press that opened the menu
        // The submenu was already handled by the move or press, so the release must not act on it
        // again. A conditional cascade released off its arrow goes on to choose.
        if ((m->items[idx].mi.afStyle & MIS_SUBMENU) &&
            (!conditionalSub(m->items[idx]) || onArrow(m, idx, pt)))
            return;
        choose(root, m, idx, true);
    }
}

// Searches in direction dir with wrap-around and returns -1 if nothing is selectable or the menu
// is empty. A negative from starts outside the list: with 5 items, dir 1 gives (-1 + 1 + 10) % 5 =
// 0 and dir -1 gives (0 - 1 + 10) % 5 = 4. Adding n * 2 keeps the left operand of % from going
// negative.
int nextSelectable(Menu *m, int from, int dir)
{
    int n = (int)m->items.size();
    for (int step = 1; step <= n; ++step) {
        int k = ((from < 0 ? (dir > 0 ? -1 : 0) : from) + dir * step + n * 2) % n;
        if (selectable(m->items[k]))
            return k;
    }
    return -1;
}

void onChar(Menu *self, MPARAM mp1, MPARAM mp2)
{
    Menu *root = self;
    if (!root->inMode)
        return;
    USHORT fs = SHORT1FROMMP(mp1);
    if (fs & KC_KEYUP)
        return;
    if (root->popup && !(root->fs & PU_KEYBOARD))
        return;
    USHORT vk = SHORT2FROMMP(mp2), ch = SHORT1FROMMP(mp2);
    // Keys act on the deepest open menu.
    Menu *m = dataOf(root->chain.back());
    if (!m)
        return;
    size_t level = root->chain.size() - 1;
    Menu *parent = level > 0 ? dataOf(root->chain[level - 1]) : nullptr;
    if (fs & KC_VIRTUALKEY) {
        switch (vk) {
        case VK_ESC:
            if (level > 0) {
                closeFrom(root, level - 1);
                if (level == 1)
                    root->dropped = false;
            } else {
                endMode(root, nullptr, -1, false);
            }
            return;
        case VK_UP:
        case VK_DOWN:
            if (isBar(m)) {
                // With nothing selected the index is -1, which openSub rejects.
                if (vk == VK_DOWN)
                    openSub(root, m, m->sel, true);
                return;
            }
            setSel(m, nextSelectable(m, m->sel, vk == VK_DOWN ? 1 : -1), root);
            return;
        case VK_LEFT:
        case VK_RIGHT: {
            bool right = vk == VK_RIGHT;
            if (isBar(m)) {
                int k = nextSelectable(m, m->sel, right ? 1 : -1);
                setSel(m, k, root);
                if (root->dropped)
                    openSub(root, m, k, true);
                return;
            }
            if (right && m->sel >= 0 && (m->items[m->sel].mi.afStyle & MIS_SUBMENU)) {
                openSub(root, m, m->sel, true);
                return;
            }
            // LEFT in a nested submenu closes that one level. In a drop-down directly under the
            // bar it goes on to the neighbouring bar item instead.
            if (!right && parent && !isBar(parent)) {
                closeFrom(root, level - 1);
                return;
            }
            if (isBar(root)) {
                // Along the action bar to the neighbouring drop-down.
                closeFrom(root, 0);
                int k = nextSelectable(root, root->sel, right ? 1 : -1);
                setSel(root, k, root);
                openSub(root, root, k, true);
            }
            return;
        }
        case VK_HOME:
        case VK_END:
        case VK_PAGEUP:
        case VK_PAGEDOWN: {
            if (isBar(m))
                return;
            // A page is what a scrolling menu shows at once.
            int n = (int)m->items.size(), k = m->sel;
            LONG page = m->scrolling ? m->cy - 2 * kArrow : m->cy;
            if (vk == VK_HOME || vk == VK_END) {
                // END starts from 0 and steps back, which wraps to the last item.
                k = nextSelectable(m, vk == VK_HOME ? -1 : 0, vk == VK_HOME ? 1 : -1);
            } else if (k >= 0) {
                LONG want = m->items[k].top + (vk == VK_PAGEDOWN ? page : -page);
                int dir = vk == VK_PAGEDOWN ? 1 : -1;
                for (int j = k + dir; j >= 0 && j < n; j += dir) {
                    if (!selectable(m->items[j]))
                        continue;
                    // Recorded before the distance test, so when the list ends within a page the
                    // last selectable item passed is taken. With tops 20 apart, a page of 100 and
                    // the selection at 40, PAGEDOWN stops at the first item at 140 or beyond.
                    k = j;
                    if (dir > 0 ? m->items[j].top >= want : m->items[j].top <= want)
                        break;
                }
            } else {
                k = nextSelectable(m, -1, 1);
            }
            setSel(m, k, root);
            return;
        }
        case VK_ENTER:
        case VK_NEWLINE:
            if (m->sel >= 0)
                choose(root, m, m->sel, false);
            return;
        case VK_F1:
            if (m->sel >= 0)
                helpForMenuItem(ownerOf(root), m->items[m->sel].mi.id);
            return;
        default:
            break;
        }
    }
    if ((fs & KC_CHAR) && ch > ' ') {
        // The mask keeps the value in the range toupper accepts.
        ULONG want = (ULONG)toupper(ch & 0xff);
        // With duplicate mnemonics the first item in order wins. A disabled match is selected, but
        // choose then refuses it.
        for (size_t k = 0; k < m->items.size(); ++k)
            if (selectable(m->items[k]) && mnemonicOf(m->items[k].text) == want) {
                setSel(m, (int)k, root);
                choose(root, m, (int)k, false);
                return;
            }
    }
}

void closeIfOpen(HWND hwndSub)
{
    Menu *s = dataOf(hwndSub);
    if (!s || !s->root)
        return;
    if (Menu *root = dataOf(s->root)) {
        auto pos = std::find(root->chain.begin(), root->chain.end(), hwndSub);
        // The root is excluded: it must stay in the chain, and its index 0 minus 1 would wrap
        // around as an unsigned level.
        if (pos != root->chain.end() && pos != root->chain.begin())
            closeFrom(root, (size_t)(pos - root->chain.begin()) - 1);
    }
}

} // namespace os2::menuctl
