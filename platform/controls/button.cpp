// WC_BUTTON: push buttons, check boxes, 3-state boxes, radio buttons and
// user buttons.
//
// A click is a button-1 down and up inside the control (the control holds
// the capture in between), space pressed and released, or BM_CLICK. Push
// buttons post WM_COMMAND (WM_HELP, WM_SYSCOMMAND by style) to the owner;
// the others send WM_CONTROL BN_CLICKED. Radio groups run from a WS_GROUP
// sibling to the next one; arrows move the focus inside the group.
#include "ctlcommon.hpp"
#include "ctlclasses.hpp"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace os2::ctl {
namespace {

// Per-window state, created on WM_CREATE and deleted on WM_DESTROY. tracking is set between
// button-1 down and up, spaceDown between space down and up, and both presses raise hilite so that
// the button looks pressed. The click itself goes out through click() when the press ends.
struct Button {
    std::string text;
    USHORT check = 0;       // 0 off, 1 on, 2 indeterminate
    bool hilite = false;
    bool focus = false;
    bool tracking = false;
    bool spaceDown = false;
    bool isDefault = false;
    LHANDLE image = NULLHANDLE;     // BS_BITMAP: HBITMAP, BS_ICON/BS_MINIICON: HPOINTER
    // releaseImage frees the handle only when this is set. An image passed in with BTNCDATA leaves
    // it false, so that handle stays with its creator.
    bool ownsImage = false;         // loaded from "#id" by the button
};

ULONG imageKind(HWND hwnd)
{
    return WinQueryWindowULong(hwnd, QWL_STYLE) & (BS_BITMAP | BS_ICON | BS_MINIICON);
}

// The current style bits choose the freeing call, so they must be the ones loadImage saw when it
// loaded the handle. A handle the button does not own is merely forgotten. Both fields are reset,
// so a second call does nothing.
void releaseImage(HWND hwnd, Button *b)
{
    if (b->ownsImage && b->image) {
        if (imageKind(hwnd) & BS_BITMAP)
            GpiDeleteBitmap(b->image);
        else
            WinDestroyPointer(b->image);
    }
    b->image = NULLHANDLE;
    b->ownsImage = false;
}

// Image push buttons name a resource of the program by their text "#id".
void loadImage(HWND hwnd, Button *b)
{
    ULONG ik = imageKind(hwnd);
    // The text must be '#' and a decimal number that strtoul reads to the end of the string, from
    // 1 to 65535. "#12" asks for resource 12, while "#", "#0", "#12a" and "#70000" return with the
    // image untouched.
    if (!ik || b->text.size() < 2 || b->text[0] != '#')
        return;
    char *end = nullptr;
    unsigned long idRes = strtoul(b->text.c_str() + 1, &end, 10);
    if (!end || *end || idRes == 0 || idRes > 0xffff)
        return;
    // The old image goes before the new one is loaded. If the load fails, image stays null,
    // ownsImage becomes false and paintPush falls back to drawing the text.
    releaseImage(hwnd, b);
    if (ik & BS_BITMAP) {
        HPS hps = WinGetPS(hwnd);
        if (hps) {
            b->image = GpiLoadBitmap(hps, NULLHANDLE, idRes, 0, 0);
            WinReleasePS(hps);
        }
    } else {
        b->image = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, idRes);
    }
    b->ownsImage = b->image != NULLHANDLE;
}

ULONG kind(HWND hwnd) { return style(hwnd) & BS_PRIMARYSTYLES; }
bool isRadio(ULONG k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }
bool isCheck(ULONG k)
{
    return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE;
}

void redraw(HWND hwnd) { WinInvalidateRect(hwnd, NULL, FALSE); }

// The siblings of hwnd's group, in order (hwnd included).
std::vector<HWND> groupOf(HWND hwnd)
{
    std::vector<HWND> all;
    HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        all.push_back(h);
    size_t self = 0;
    while (self < all.size() && all[self] != hwnd)
        ++self;
    // A window missing from its parent's child list counts as a group of one, so callers can loop
    // over the result without a special case.
    if (self == all.size())
        return {hwnd};
    // Walks back to the nearest WS_GROUP window, hwnd itself included, or to the first child, then
    // forward up to but not including the next WS_GROUP. For siblings A(group) B C D(group) and
    // hwnd C, first is 0 and last is 3, which gives A, B, C.
    size_t first = self;
    while (first > 0 && !(WinQueryWindowULong(all[first], QWL_STYLE) & WS_GROUP))
        --first;
    size_t last = self + 1;
    while (last < all.size() && !(WinQueryWindowULong(all[last], QWL_STYLE) & WS_GROUP))
        ++last;
    return std::vector<HWND>(all.begin() + first, all.begin() + last);
}

// Asks the window by message instead of reading its style, because a group may contain windows of
// other classes whose style bits have other meanings.
bool answersRadio(HWND h)
{
    return LONGFROMMR(WinSendMsg(h, WM_QUERYDLGCODE, MPVOID, MPVOID)) & DLGC_RADIOBUTTON;
}

// An auto radio button checks itself and clears the rest of its group.
void checkRadioInGroup(HWND hwnd)
{
    // BM_SETCHECK repaints only on a change and sends no BN_CLICKED, so clearing the other buttons
    // tells the owner nothing. The one notification comes from click() after this returns.
    for (HWND h : groupOf(hwnd)) {
        if (h != hwnd && answersRadio(h))
            WinSendMsg(h, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
    }
    WinSendMsg(hwnd, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
}

// byPointer travels in mp2 so that the owner can tell a mouse click from the keyboard or BM_CLICK.
// The automatic kinds change their check before the notification, so an owner that sends
// BM_QUERYCHECK from BN_CLICKED reads the new value. The kinds that reach default leave the check
// to the owner.
void click(HWND hwnd, Button *b, bool byPointer)
{
    ULONG k = kind(hwnd);
    ULONG st = style(hwnd);
    switch (k) {
    case BS_PUSHBUTTON: {
        MPARAM mp2 = MPFROM2SHORT(CMDSRC_PUSHBUTTON, byPointer ? TRUE : FALSE);
        if (st & BS_HELP)
            WinPostMsg(owner(hwnd), WM_HELP, MPFROMSHORT(id(hwnd)), mp2);
        else if (st & BS_SYSCOMMAND)
            WinPostMsg(owner(hwnd), WM_SYSCOMMAND, MPFROMSHORT(id(hwnd)), mp2);
        else
            WinPostMsg(owner(hwnd), WM_COMMAND, MPFROMSHORT(id(hwnd)), mp2);
        return;
    }
    case BS_AUTOCHECKBOX:
        b->check = b->check ? 0 : 1;
        redraw(hwnd);
        break;
    case BS_AUTO3STATE:
        // Steps 0, 1, 2 and back to 0.
        b->check = (USHORT)((b->check + 1) % 3);
        redraw(hwnd);
        break;
    case BS_AUTORADIOBUTTON:
        checkRadioInGroup(hwnd);
        break;
    default:
        break;
    }
    notify(hwnd, BN_CLICKED, MPFROMHWND(hwnd));
}

// Arrow keys inside a radio group: focus (and for auto radio buttons the
// check) move to the next or previous radio button, wrapping around.
bool moveInGroup(HWND hwnd, bool forward)
{
    // Disabled and hidden radio buttons are skipped. The move fails when fewer than two candidates
    // remain or when hwnd is not one of them.
    std::vector<HWND> g = groupOf(hwnd);
    std::vector<HWND> radios;
    for (HWND h : g)
        if (answersRadio(h) && WinIsWindowEnabled(h) && WinIsWindowVisible(h))
            radios.push_back(h);
    if (radios.size() < 2)
        return false;
    size_t i = 0;
    while (i < radios.size() && radios[i] != hwnd)
        ++i;
    if (i == radios.size())
        return false;
    // Adding the size before subtracting keeps the unsigned index from going below zero: with
    // three buttons, stepping back from 0 gives (0 + 3 - 1) % 3 = 2.
    size_t n = forward ? (i + 1) % radios.size() : (i + radios.size() - 1) % radios.size();
    HWND next = radios[n];
    // The focus is moved before the click, and BM_CLICK runs through click(), so the group is
    // cleared and the owner notified just as for a user's click. BS_NOCURSORSELECT limits the move
    // to the focus.
    WinSetFocus(HWND_DESKTOP, next);
    ULONG st = WinQueryWindowULong(next, QWL_STYLE);
    if ((st & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON && !(st & BS_NOCURSORSELECT))
        WinSendMsg(next, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
    return true;
}

// Fills a disc with one horizontal line per row. w grows to the largest half width with w*w +
// dy*dy <= r*r: for r = 2 it is 0, 1, 2, 1, 0 from one edge to the other.
void disc(Paint &p, LONG cx, LONG cy, LONG r, LONG rgb)
{
    for (LONG dy = -r; dy <= r; ++dy) {
        LONG w = 0;
        while ((w + 1) * (w + 1) + dy * dy <= r * r)
            ++w;
        p.line(cx - w, cy + dy, cx + w, cy + dy, rgb);
    }
}

void paintPush(HWND hwnd, Button *b, Paint &p, const Colors &c, bool enabled)
{
    RECTL rc = p.rect();
    ULONG st = style(hwnd);
    p.fill(rc, c.face);
    if (!(st & BS_NOBORDER)) {
        // A default button gets two border rings instead of one, and the 3D edge moves inward by
        // the same amount.
        int outer = b->isDefault ? 2 : 1;
        for (int i = 0; i < outer; ++i)
            p.frame(RECTL{rc.xLeft + i, rc.yBottom + i, rc.xRight - i, rc.yTop - i}, c.border);
        RECTL in{rc.xLeft + outer, rc.yBottom + outer, rc.xRight - outer, rc.yTop - outer};
        if (b->hilite)
            p.border3d(in, c.dark, c.light, 2);
        else
            p.border3d(in, c.light, c.dark, 2);
    }
    RECTL tr{rc.xLeft + 4, rc.yBottom + 3, rc.xRight - 4, rc.yTop - 3};
    // The content shifts one pixel right and down while pressed. The y axis points up, so down
    // means subtracting.
    if (b->hilite) {
        tr.xLeft += 1;
        tr.xRight += 1;
        tr.yBottom -= 1;
        tr.yTop -= 1;
    }
    if (b->image) {
        ULONG ik = imageKind(hwnd);
        LONG cx, cy;
        if (ik & BS_BITMAP) {
            BITMAPINFOHEADER2 bi;
            memset(&bi, 0, sizeof bi);
            bi.cbFix = sizeof bi;
            GpiQueryBitmapInfoHeader(b->image, &bi);
            cx = bi.cx;
            cy = bi.cy;
        } else {
            cx = WinQuerySysValue(HWND_DESKTOP, SV_CXICON);
            cy = WinQuerySysValue(HWND_DESKTOP, SV_CYICON);
            if (ik & BS_MINIICON) {
                cx /= 2;
                cy /= 2;
            }
        }
        // Centres the image in the text area: between x = 4 and 96, an image 32 wide starts at
        // (100 - 32) / 2 = 34. An image larger than the area sticks out evenly on both sides.
        LONG x = (tr.xLeft + tr.xRight - cx) / 2, y = (tr.yBottom + tr.yTop - cy) / 2;
        if (ik & BS_BITMAP) {
            POINTL pt{x, y};
            WinDrawBitmap(p.hps(), b->image, NULL, &pt, 0, 0, enabled ? DBM_NORMAL : DBM_HALFTONE);
        } else {
            WinDrawPointer(p.hps(), x, y, b->image,
                           ((ik & BS_MINIICON) ? DP_MINI : DP_NORMAL) | (enabled ? 0 : DP_HALFTONED));
        }
    } else {
        p.text(tr, b->text.c_str(), DT_CENTER | DT_VCENTER | DT_MNEMONIC, enabled ? c.fg : c.disabledFg);
    }
    if (b->focus) {
        LONG h = p.lineHeight();
        LONG mid = (rc.yBottom + rc.yTop) / 2;
        p.focusRect(RECTL{rc.xLeft + 4, mid - h / 2 - 1, rc.xRight - 4, mid + h / 2 + 2}, c.fg);
    }
}

void paintCheckOrRadio(HWND hwnd, Button *b, Paint &p, const Colors &c, bool enabled, bool radio)
{
    RECTL rc = p.rect();
    p.fill(rc, c.bg);
    LONG box = 12;
    LONG mid = (rc.yBottom + rc.yTop) / 2;
    // The 12-pixel box is centred on mid. In a control 20 high, mid is 10 and the box runs from y
    // = 4 to 16.
    RECTL rb{rc.xLeft + 1, mid - box / 2, rc.xLeft + 1 + box, mid - box / 2 + box};
    LONG inner = b->hilite ? c.face : 0xffffff;
    if (radio) {
        LONG cx = (rb.xLeft + rb.xRight - 1) / 2, cy = (rb.yBottom + rb.yTop - 1) / 2;
        // Three stacked discs of radius 6, 5 and 4 leave a dark ring, a light ring and the inner
        // area. The order matters because each later disc covers the middle of the one before. The
        // check mark is a disc of radius 2.
        disc(p, cx, cy, box / 2, c.dark);
        disc(p, cx, cy, box / 2 - 1, c.light);
        disc(p, cx, cy, box / 2 - 2, inner);
        if (b->check)
            disc(p, cx, cy, box / 2 - 4, enabled ? c.fg : c.disabledFg);
    } else {
        p.fill(rb, inner);
        p.border3d(rb, c.dark, c.light, 1);
        LONG ink = enabled ? c.fg : c.disabledFg;
        if (b->check == 1) {
            // A tick drawn twice for weight.
            for (int d = 0; d < 2; ++d) {
                // For a box from (1, 4) to (13, 16) the tick runs from (3, 10) down to (6, 7) and
                // up to (10, 13). The second pass is one pixel higher.
                p.line(rb.xLeft + 2, rb.yBottom + 6 + d, rb.xLeft + 5, rb.yBottom + 3 + d, ink);
                p.line(rb.xLeft + 5, rb.yBottom + 3 + d, rb.xRight - 3, rb.yTop - 3 + d, ink);
            }
        } else if (b->check == 2) {
            p.fill(RECTL{rb.xLeft + 3, rb.yBottom + 3, rb.xRight - 3, rb.yTop - 3}, c.dark);
        }
    }
    RECTL tr{rb.xRight + 4, rc.yBottom, rc.xRight, rc.yTop};
    p.text(tr, b->text.c_str(), DT_LEFT | DT_VCENTER | DT_MNEMONIC, enabled ? c.fg : c.disabledFg);
    if (b->focus) {
        // The '~' marks are left out of the measured text, so "~Save" gets a focus frame as wide
        // as "Save". The frame is cut off at the window's right edge.
        std::string shown;
        for (size_t i = 0; i < b->text.size(); ++i)
            if (b->text[i] != '~')
                shown += b->text[i];
        LONG w = p.textWidth(shown.data(), shown.size());
        LONG h = p.lineHeight();
        p.focusRect(RECTL{tr.xLeft - 2, mid - h / 2 - 1, std::min(tr.xLeft + w + 2, rc.xRight), mid + h / 2 + 2},
                    c.fg);
    }
}

void paint(HWND hwnd, Button *b)
{
    ULONG k = kind(hwnd);
    bool enabled = WinIsWindowEnabled(hwnd);
    if (k == BS_USERBUTTON) {
        Paint p(hwnd);
        USERBUTTON ub;
        ub.hwnd = hwnd;
        ub.hps = p.hps();
        ub.fsState = (b->hilite ? BDS_HILITED : 0) | (enabled ? 0 : BDS_DISABLED) |
                     (b->isDefault ? BDS_DEFAULT : 0);
        // Old and new state are set equal, so the owner sees no state change to act on and has to
        // draw the whole button from fsState. The structure is on the stack and must not be kept
        // after BN_PAINT.
        ub.fsStateOld = ub.fsState;
        notify(hwnd, BN_PAINT, MPFROMP(&ub));
        return;
    }
    Paint p(hwnd);
    if (!p.hps())
        return;
    if (k == BS_PUSHBUTTON) {
        Colors c = colors(hwnd, SYSCLR_WINDOWTEXT, SYSCLR_BUTTONMIDDLE);
        paintPush(hwnd, b, p, c, enabled);
    } else {
        Colors c = colors(hwnd, SYSCLR_WINDOWTEXT, SYSCLR_DIALOGBACKGROUND);
        paintCheckOrRadio(hwnd, b, p, c, enabled, isRadio(k));
    }
}

MRESULT EXPENTRY buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Button *b = data<Button>(hwnd);
    if (!b && msg != WM_CREATE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    switch (msg) {
    case WM_CREATE: {
        b = new Button;
        b->text = createText(mp2);
        b->isDefault = (style(hwnd) & BS_DEFAULT) != 0;
        PBTNCDATA pbc = (PBTNCDATA)PVOIDFROMMP(mp1);
        // Six bytes cover cb and the two state words. The image is read further down only when cb
        // spans the whole BTNCDATA, so a caller with the shorter block still gets its states
        // applied. A check state above 2 becomes 0.
        if (pbc && pbc->cb >= 6) {
            b->check = pbc->fsCheckState > 2 ? 0 : pbc->fsCheckState;
            b->hilite = pbc->fsHiliteState != 0;
        }
        setData(hwnd, b);
        if (pbc && pbc->cb >= sizeof(BTNCDATA) && pbc->hImage && imageKind(hwnd))
            b->image = pbc->hImage;
        else
            loadImage(hwnd, b);
        return MRFROMLONG(FALSE);
    }
    case WM_DESTROY:
        // A button destroyed in the middle of a press would otherwise keep the mouse capture.
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        releaseImage(hwnd, b);
        setData(hwnd, nullptr);
        delete b;
        return 0;

    case WM_PAINT:
        paint(hwnd, b);
        return 0;

    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        // On a push button the second down of a double click starts another press, so two fast
        // clicks give two commands. The other kinds send BN_DBLCLICKED without tracking, so the up
        // that follows is not a second click.
        if (msg == WM_BUTTON1DBLCLK && kind(hwnd) != BS_PUSHBUTTON) {
            notify(hwnd, BN_DBLCLICKED, MPFROMHWND(hwnd));
            return MRFROMLONG(TRUE);
        }
        if (!(style(hwnd) & BS_NOPOINTERFOCUS))
            WinSetFocus(HWND_DESKTOP, hwnd);
        // With the capture held, the up arrives here even when the pointer has left the control,
        // and WM_MOUSEMOVE can drop and restore the hilite on the way.
        WinSetCapture(HWND_DESKTOP, hwnd);
        b->tracking = true;
        b->hilite = true;
        redraw(hwnd);
        return MRFROMLONG(TRUE);

    case WM_MOUSEMOVE:
        if (b->tracking) {
            RECTL rc;
            WinQueryWindowRect(hwnd, &rc);
            bool in = inRect(rc, mousePos(mp1));
            if (in != b->hilite) {
                b->hilite = in;
                redraw(hwnd);
            }
        }
        break;

    case WM_BUTTON1UP:
        if (b->tracking) {
            // The press is fully ended and the hilite cleared before click(), because click() may
            // run the owner's code. An up outside the rectangle cancels the press.
            b->tracking = false;
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
            RECTL rc;
            WinQueryWindowRect(hwnd, &rc);
            bool in = inRect(rc, mousePos(mp1));
            b->hilite = false;
            redraw(hwnd);
            if (in)
                click(hwnd, b, true);
            return MRFROMLONG(TRUE);
        }
        break;

    case WM_CHAR: {
        USHORT fs = SHORT1FROMMP(mp1);
        USHORT vk = SHORT2FROMMP(mp2);
        if (!(fs & KC_VIRTUALKEY) || !WinIsWindowEnabled(hwnd))
            break;
        if (fs & (KC_CTRL | KC_ALT))
            break;
        ULONG k = kind(hwnd);
        bool up = (fs & KC_KEYUP) != 0;
        if (vk == VK_SPACE) {
            // KC_PREVDOWN filters out auto-repeat, so holding space is a single press. An up
            // without a matching down here, as when the focus arrived with space already held,
            // does not click.
            if (!up && !(fs & KC_PREVDOWN)) {
                b->spaceDown = true;
                b->hilite = true;
                redraw(hwnd);
            } else if (up && b->spaceDown) {
                b->spaceDown = false;
                b->hilite = false;
                redraw(hwnd);
                click(hwnd, b, false);
            }
            return MRFROMLONG(TRUE);
        }
        // Enter clicks on the down stroke, with no pressed phase. The up is swallowed so that it
        // goes no further.
        if ((vk == VK_NEWLINE || vk == VK_ENTER) && k == BS_PUSHBUTTON) {
            if (!up)
                click(hwnd, b, false);
            return MRFROMLONG(TRUE);
        }
        if (isRadio(k) && (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT)) {
            if (!up)
                moveInGroup(hwnd, vk == VK_DOWN || vk == VK_RIGHT);
            return MRFROMLONG(TRUE);
        }
        break;
    }

    case WM_SETFOCUS: {
        bool got = SHORT1FROMMP(mp2) != 0;
        if (got != b->focus) {
            b->focus = got;
            // When the focus leaves with space still held, the up will go elsewhere, so the press
            // is cancelled without a click.
            if (!got && b->spaceDown) {
                b->spaceDown = false;
                b->hilite = false;
            }
            redraw(hwnd);
        }
        return 0;
    }

    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
    case WM_SYSCOLORCHANGE:
        redraw(hwnd);
        break;

    case WM_QUERYDLGCODE: {
        ULONG k = kind(hwnd);
        if (k == BS_PUSHBUTTON)
            return MRFROMLONG(DLGC_BUTTON | (b->isDefault ? DLGC_DEFAULT : DLGC_PUSHBUTTON));
        if (isRadio(k))
            return MRFROMLONG(DLGC_BUTTON | DLGC_RADIOBUTTON);
        if (isCheck(k))
            return MRFROMLONG(DLGC_BUTTON | DLGC_CHECKBOX);
        return MRFROMLONG(DLGC_BUTTON);
    }

    case WM_MATCHMNEMONIC: {
        char m = mnemonicOf(b->text);
        // The typed character is put in upper case before the comparison. A text without a
        // mnemonic gives m = 0, which matches nothing.
        char ch = (char)toupper((unsigned char)SHORT1FROMMP(mp1));
        return MRFROMLONG(m && m == ch);
    }

    case WM_SETWINDOWPARAMS:
        if (setWindowParams(b->text, (PWNDPARAMS)PVOIDFROMMP(mp1))) {
            loadImage(hwnd, b);
            redraw(hwnd);
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_QUERYWINDOWPARAMS:
        if (queryWindowParams(b->text, (PWNDPARAMS)PVOIDFROMMP(mp1)))
            return MRFROMLONG(TRUE);
        break;

    case BM_CLICK:
        if (WinIsWindowEnabled(hwnd))
            click(hwnd, b, false);
        return 0;

    case BM_QUERYCHECK:
        return MRFROMSHORT(b->check);

    case BM_SETCHECK: {
        USHORT old = b->check;
        USHORT v = SHORT1FROMMP(mp1);
        ULONG k = kind(hwnd);
        // Only the 3-state kinds accept 2. For the others 2 becomes 1, and values above 2 become 1
        // for every kind.
        if (v > 2 || (v == 2 && k != BS_3STATE && k != BS_AUTO3STATE))
            v = v ? 1 : 0;
        if (v != old) {
            b->check = v;
            redraw(hwnd);
        }
        return MRFROMSHORT(old);
    }

    case BM_QUERYCHECKINDEX: {
        // index counts radio buttons only, so other controls in the group do not shift it. The
        // result is the first checked one, or -1 when none is checked.
        SHORT index = 0;
        for (HWND h : groupOf(hwnd)) {
            if (!answersRadio(h))
                continue;
            if (SHORT1FROMMR(WinSendMsg(h, BM_QUERYCHECK, MPVOID, MPVOID)))
                return MRFROMSHORT(index);
            ++index;
        }
        return MRFROMSHORT((USHORT)-1);
    }

    case BM_QUERYHILITE:
        return MRFROMLONG(b->hilite);

    case BM_SETHILITE: {
        bool old = b->hilite;
        b->hilite = SHORT1FROMMP(mp1) != 0;
        if (old != b->hilite)
            redraw(hwnd);
        return MRFROMLONG(old);
    }

    case BM_SETDEFAULT: {
        bool on = SHORT1FROMMP(mp1) != 0;
        if (kind(hwnd) != BS_PUSHBUTTON)
            return MRFROMLONG(FALSE);
        b->isDefault = on;
        ULONG st = style(hwnd);
        // The style bit is kept in step with isDefault, so code that reads the window style sees
        // the same answer as WM_QUERYDLGCODE gives.
        WinSetWindowULong(hwnd, QWL_STYLE, on ? (st | BS_DEFAULT) : (st & ~BS_DEFAULT));
        redraw(hwnd);
        return MRFROMLONG(TRUE);
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

PFNWP buttonWindowProc() { return buttonProc; }

} // namespace os2::ctl
