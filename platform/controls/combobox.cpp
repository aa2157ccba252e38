// WC_COMBOBOX: an entry field over a list box.
//
// CBS_SIMPLE shows the list always; CBS_DROPDOWN and CBS_DROPDOWNLIST show
// it below the field on demand (the button, Alt+Down, CBM_SHOWLIST). The
// window's rectangle covers field and list; with the list hidden the part
// below the field shows the owner's background. CBS_DROPDOWNLIST has no
// entry field: it shows the selected item's text itself. LM_* messages go
// to the list, EM_* to the entry field; their notifications come back as
// CBN_*.
#include "ctlcommon.hpp"
#include "ctlclasses.hpp"

#include <algorithm>
#include <atomic>

namespace os2::ctl {
namespace {

// Per-window state, stored on the window before the children exist and deleted on WM_DESTROY.
// entry is null for CBS_DROPDOWNLIST, and much of the code tests that handle to choose between the
// entry field's text and text. showing mirrors the visibility of a drop-down list and stays false
// for CBS_SIMPLE.
struct Combo {
    HWND entry = NULLHANDLE;    // none with CBS_DROPDOWNLIST
    HWND list = NULLHANDLE;
    std::string text;           // CBS_DROPDOWNLIST's shown text
    bool showing = false;
    bool hilite = false;
    bool focus = false;
    // Cached by fieldHeight(); 0 means not measured yet. WM_PRESPARAMCHANGED resets it so that a
    // new font is measured again.
    LONG fieldHeight = 0;
};

// Tests the styles in a fixed order, so CBS_DROPDOWNLIST wins if several bits are set, and no
// drop-down bit at all means CBS_SIMPLE.
ULONG kind(HWND hwnd)
{
    ULONG st = style(hwnd);
    if (st & CBS_DROPDOWNLIST)
        return CBS_DROPDOWNLIST;
    if (st & CBS_DROPDOWN)
        return CBS_DROPDOWN;
    return CBS_SIMPLE;
}

void redraw(HWND hwnd) { WinInvalidateRect(hwnd, NULL, FALSE); }

// The class procedure under the subclass; the same for every instance.
std::atomic<PFNWP> gListProc{nullptr};

// Focus left the combo box and its children: a dropped list closes.
bool focusOutside(HWND hwnd)
{
    // The list and the entry field are children, so moving the focus between them does not count
    // as leaving.
    HWND f = WinQueryFocus(HWND_DESKTOP);
    return f != hwnd && !WinIsChild(f, hwnd);
}

// The dropped list closes when a click in it is released.
MRESULT EXPENTRY dropListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The list's own procedure runs first, so it handles the release while it is still shown.
    // Hiding it first would change the window under its own mouse handling.
    MRESULT r = gListProc.load()(hwnd, msg, mp1, mp2);
    if (msg == WM_BUTTON1UP) {
        HWND combo = WinQueryWindow(hwnd, QW_PARENT);
        WinSendMsg(combo, CBM_SHOWLIST, MPFROMLONG(FALSE), MPVOID);
    }
    return r;
}

LONG fieldHeight(HWND hwnd, Combo *c)
{
    if (c->fieldHeight <= 0) {
        Paint p(hwnd, false);
        // Line height plus 8 pixels, so a 14-pixel font gives a field 22 high. 14 is also the
        // fallback when there is no presentation space.
        c->fieldHeight = (p.hps() ? p.lineHeight() : 14) + 8;
    }
    return c->fieldHeight;
}

RECTL fieldRect(HWND hwnd, Combo *c)
{
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    // The field is the top strip of the window: at height 100 with a field of 22 it starts at y =
    // 78. In a window lower than the field it takes the whole height, and the list gets none.
    rc.yBottom = std::max(rc.yBottom, rc.yTop - fieldHeight(hwnd, c));
    return rc;
}

RECTL buttonRect(HWND hwnd, Combo *c)
{
    RECTL f = fieldRect(hwnd, c);
    // CBS_SIMPLE gets an empty rectangle at the right edge. layout() can then subtract the button
    // for every kind, and the entry field takes the full width.
    if (kind(hwnd) == CBS_SIMPLE) {
        f.xLeft = f.xRight;
        return f;
    }
    // The button is as wide as the field is high, but no wider than the field: 22 high and 200
    // wide puts it at x = 178 to 200.
    f.xLeft = std::max(f.xLeft, f.xRight - (f.yTop - f.yBottom));
    return f;
}

void layout(HWND hwnd, Combo *c)
{
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    RECTL f = fieldRect(hwnd, c);
    RECTL b = buttonRect(hwnd, c);
    // The handles are tested because the combo box's data is set before its children are created,
    // so a layout can come while they are still null.
    if (c->entry)
        WinSetWindowPos(c->entry, NULLHANDLE, f.xLeft, f.yBottom, b.xLeft - f.xLeft, f.yTop - f.yBottom,
                        SWP_MOVE | SWP_SIZE);
    if (c->list)
        WinSetWindowPos(c->list, NULLHANDLE, rc.xLeft, rc.yBottom, rc.xRight - rc.xLeft,
                        std::max<LONG>(0, f.yBottom - rc.yBottom), SWP_MOVE | SWP_SIZE);
}

void showList(HWND hwnd, Combo *c, bool show)
{
    // Returning when nothing changes keeps a repeated request from sending CBN_SHOWLIST again.
    // Closing sends no notification from here.
    if (kind(hwnd) == CBS_SIMPLE || show == c->showing)
        return;
    c->showing = show;
    WinShowWindow(c->list, show);
    WinInvalidateRect(hwnd, NULL, FALSE);
    if (show)
        notify(hwnd, CBN_SHOWLIST, MPFROMHWND(hwnd));
}

std::string selectedText(Combo *c)
{
    LONG i = LONGFROMMR(WinSendMsg(c->list, LM_QUERYSELECTION, MPFROMLONG((USHORT)LIT_FIRST), MPVOID));
    // The list answers with a 16-bit index, and LIT_NONE is negative once cast to SHORT, so no
    // selection gives an empty string. Item text is limited to what fits the 256-byte buffer.
    if ((SHORT)i < 0)
        return std::string();
    char buf[256];
    LONG n = LONGFROMMR(WinSendMsg(c->list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf)));
    return std::string(buf, std::max<LONG>(0, n));
}

void paint(HWND hwnd, Combo *c)
{
    Paint p(hwnd);
    if (!p.hps())
        return;
    RECTL rc = p.rect();
    Colors col = colors(hwnd, SYSCLR_WINDOWTEXT, SYSCLR_DIALOGBACKGROUND);
    RECTL f = fieldRect(hwnd, c);
    // The part below the field when the list is hidden.
    if (kind(hwnd) != CBS_SIMPLE && !c->showing)
        p.fill(RECTL{rc.xLeft, rc.yBottom, rc.xRight, f.yBottom}, col.bg);
    if (kind(hwnd) == CBS_DROPDOWNLIST) {
        RECTL b = buttonRect(hwnd, c);
        RECTL t{f.xLeft, f.yBottom, b.xLeft, f.yTop};
        LONG fieldBg = c->hilite || c->focus ? col.hiliteBg
                                             : ppColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX,
                                                       SYSCLR_ENTRYFIELD);
        p.fill(t, fieldBg);
        p.border3d(t, col.dark, col.light, 1);
        RECTL tr{t.xLeft + 4, t.yBottom, t.xRight - 2, t.yTop};
        bool enabled = WinIsWindowEnabled(hwnd);
        p.text(tr, c->text.c_str(), DT_LEFT | DT_VCENTER,
               !enabled ? col.disabledFg : (c->hilite || c->focus) ? col.hiliteFg : col.fg);
    }
    if (kind(hwnd) != CBS_SIMPLE) {
        RECTL b = buttonRect(hwnd, c);
        p.fill(b, col.face);
        if (c->showing)
            p.border3d(b, col.dark, col.light, 2);
        else
            p.border3d(b, col.light, col.dark, 2);
        LONG cx = (b.xLeft + b.xRight) / 2, cy = (b.yBottom + b.yTop) / 2;
        // Four lines, each one pixel lower and one pixel shorter at both ends, make an arrow that
        // points down: from cx - 3 to cx + 3 at the top to a single point three rows below.
        for (LONG k = 0; k < 4; ++k)
            p.line(cx - 3 + k, cy + 1 - k, cx + 3 - k, cy + 1 - k, col.fg);
    }
}

MRESULT EXPENTRY comboProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Combo *c = data<Combo>(hwnd);
    if (!c && msg != WM_CREATE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    switch (msg) {
    case WM_CREATE: {
        c = new Combo;
        // Set before the children are created, since they are owned by this window and their
        // notifications would otherwise find no data and go to the default procedure.
        setData(hwnd, c);
        std::string t = createText(mp2);
        if (kind(hwnd) != CBS_DROPDOWNLIST) {
            c->entry = WinCreateWindow(hwnd, WC_ENTRYFIELD, t.c_str(), WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL,
                                       0, 0, 0, 0, hwnd, HWND_TOP, CBID_EDIT, NULL, NULL);
        } else {
            c->text = t;
        }
        c->list = WinCreateWindow(hwnd, WC_LISTBOX, "", kind(hwnd) == CBS_SIMPLE ? WS_VISIBLE : 0, 0, 0, 0,
                                  0, hwnd, HWND_TOP, CBID_LIST, NULL, NULL);
        if (c->list && kind(hwnd) != CBS_SIMPLE) {
            PFNWP old = WinSubclassWindow(c->list, dropListProc);
            // The list box procedure is the same for every list, so each new combo box stores the
            // same value again. CBS_SIMPLE lists are not subclassed, since they do not close.
            gListProc.store(old);
        }
        layout(hwnd, c);
        return MRFROMLONG(FALSE);
    }
    case WM_DESTROY:
        setData(hwnd, nullptr);
        delete c;
        return 0;

    case WM_SIZE:
        layout(hwnd, c);
        redraw(hwnd);
        return 0;
    case WM_PAINT:
        paint(hwnd, c);
        return 0;
    case WM_PRESPARAMCHANGED:
        c->fieldHeight = 0;
        layout(hwnd, c);
        redraw(hwnd);
        break;
    case WM_ENABLE:
        if (c->entry)
            WinEnableWindow(c->entry, SHORT1FROMMP(mp1));
        WinEnableWindow(c->list, SHORT1FROMMP(mp1));
        redraw(hwnd);
        break;

    case WM_SETFOCUS:
        // With an entry field the focus is handed straight on. The branch below therefore serves
        // CBS_DROPDOWNLIST and the loss of focus, and it keeps the list open when the focus has
        // merely moved to a child.
        if (SHORT1FROMMP(mp2) && c->entry) {
            WinSetFocus(HWND_DESKTOP, c->entry);
        } else {
            c->focus = SHORT1FROMMP(mp2) != 0;
            if (!c->focus && focusOutside(hwnd))
                showList(hwnd, c, false);
            redraw(hwnd);
        }
        return 0;

    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        POINTL pt = mousePos(mp1);
        RECTL f = fieldRect(hwnd, c);
        // The entry field covers its own part of the strip, so with CBS_DROPDOWN the clicks that
        // arrive here are on the button. With CBS_DROPDOWNLIST the whole strip toggles the list.
        if (kind(hwnd) != CBS_SIMPLE && inRect(f, pt)) {
            if (kind(hwnd) == CBS_DROPDOWNLIST)
                WinSetFocus(HWND_DESKTOP, hwnd);
            else
                WinSetFocus(HWND_DESKTOP, c->entry);
            showList(hwnd, c, !c->showing);
        }
        return MRFROMLONG(TRUE);
    }

    case WM_CHAR: {
        USHORT fs = SHORT1FROMMP(mp1);
        USHORT vk = SHORT2FROMMP(mp2);
        if (!(fs & KC_VIRTUALKEY) || !WinIsWindowEnabled(hwnd))
            break;
        // Tested before the plain arrows below, which would otherwise take Alt+Down as a step in
        // the list.
        if (vk == VK_DOWN && (fs & KC_ALT) && kind(hwnd) != CBS_SIMPLE) {
            if (!(fs & KC_KEYUP))
                showList(hwnd, c, !c->showing);
            return MRFROMLONG(TRUE);
        }
        // Enter and Esc are taken only while the list is dropped. Otherwise they go on to default
        // handling.
        if ((vk == VK_NEWLINE || vk == VK_ENTER) && c->showing) {
            if (!(fs & KC_KEYUP)) {
                showList(hwnd, c, false);
                notify(hwnd, CBN_ENTER, MPFROMHWND(hwnd));
            }
            return MRFROMLONG(TRUE);
        }
        if (vk == VK_ESC && c->showing) {
            showList(hwnd, c, false);
            return MRFROMLONG(TRUE);
        }
        // Home and End go to the list only when there is no entry field, which otherwise needs
        // them for its cursor.
        if (vk == VK_UP || vk == VK_DOWN || vk == VK_PAGEUP || vk == VK_PAGEDOWN ||
            ((vk == VK_HOME || vk == VK_END) && kind(hwnd) == CBS_DROPDOWNLIST)) {
            // The arrows step through the list.
            return WinSendMsg(c->list, WM_CHAR, mp1, mp2);
        }
        break;
    }

    case WM_CONTROL: {
        USHORT from = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
        if (from == CBID_EDIT) {
            if (code == EN_CHANGE)
                notify(hwnd, CBN_EFCHANGE, MPFROMHWND(hwnd));
            else if (code == EN_SCROLL)
                notify(hwnd, CBN_EFSCROLL, MPFROMHWND(hwnd));
            else if (code == EN_OVERFLOW || code == EN_MEMERROR)
                notify(hwnd, CBN_MEMERROR, MPFROMHWND(hwnd));
            else if (code == EN_KILLFOCUS && focusOutside(hwnd))
                showList(hwnd, c, false);
            return 0;
        }
        if (from == CBID_LIST) {
            if (code == LN_SELECT) {
                // The field takes the new text before CBN_LBSELECT goes out, so an owner that
                // queries the window text in its handler gets the selected item. In an entry field
                // the whole text is also selected.
                std::string t = selectedText(c);
                if (c->entry) {
                    WinSetWindowText(c->entry, t.c_str());
                    WinSendMsg(c->entry, EM_SETSEL, MPFROM2SHORT(0, t.size()), MPVOID);
                } else {
                    c->text = t;
                    redraw(hwnd);
                }
                notify(hwnd, CBN_LBSELECT, MPFROMHWND(hwnd));
            } else if (code == LN_ENTER) {
                showList(hwnd, c, false);
                notify(hwnd, CBN_ENTER, MPFROMHWND(hwnd));
            } else if (code == LN_SCROLL) {
                notify(hwnd, CBN_LBSCROLL, MPFROMHWND(hwnd));
            } else if (code == LN_KILLFOCUS && focusOutside(hwnd)) {
                showList(hwnd, c, false);
            }
            return 0;
        }
        break;
    }

    case WM_QUERYDLGCODE:
        return MRFROMLONG(kind(hwnd) == CBS_DROPDOWNLIST ? DLGC_BUTTON : DLGC_ENTRYFIELD);

    case WM_SETWINDOWPARAMS: {
        PWNDPARAMS pwp = (PWNDPARAMS)PVOIDFROMMP(mp1);
        if (!pwp || !(pwp->fsStatus & WPM_TEXT))
            break;
        if (c->entry) {
            WinSetWindowText(c->entry, pwp->pszText ? pwp->pszText : "");
        } else {
            setWindowParams(c->text, pwp);
            redraw(hwnd);
        }
        return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: {
        // With an entry field the text is fetched from it, up to the 1024-byte buffer, because
        // c->text is kept up to date only for CBS_DROPDOWNLIST.
        std::string t = c->text;
        if (c->entry) {
            char buf[1024];
            LONG n = WinQueryWindowText(c->entry, sizeof buf, buf);
            t.assign(buf, std::max<LONG>(0, n));
        }
        if (queryWindowParams(t, (PWNDPARAMS)PVOIDFROMMP(mp1)))
            return MRFROMLONG(TRUE);
        break;
    }

    case CBM_SHOWLIST:
        showList(hwnd, c, SHORT1FROMMP(mp1) != 0);
        return MRFROMLONG(TRUE);
    case CBM_ISLISTSHOWING:
        return MRFROMLONG(kind(hwnd) == CBS_SIMPLE || c->showing);
    case CBM_HILITE: {
        bool was = c->hilite;
        c->hilite = SHORT1FROMMP(mp1) != 0;
        redraw(hwnd);
        return MRFROMLONG(was);
    }
    }

    // Forwarding by range relies on the message numbers being contiguous. LM_SETITEMWIDTH is named
    // separately because the range does not cover it. EM_* messages answer FALSE when there is no
    // entry field.
    if ((msg >= LM_QUERYITEMCOUNT && msg <= LM_INSERTMULTITEMS) || msg == LM_SETITEMWIDTH)
        return WinSendMsg(c->list, msg, mp1, mp2);
    if (msg >= EM_QUERYCHANGED && msg <= EM_SETINSERTMODE)
        return c->entry ? WinSendMsg(c->entry, msg, mp1, mp2) : MRFROMLONG(FALSE);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

PFNWP comboBoxWindowProc() { return comboProc; }

} // namespace os2::ctl
