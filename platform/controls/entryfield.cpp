// WC_ENTRYFIELD: single-line edit.
//
// The control keeps its text, a selection (anchor and cursor), the first
// visible character and the changed flag. Typing, deleting, cutting and
// pasting all pass through replaceSel, which enforces the text limit and
// sends EN_CHANGE; EN_OVERFLOW tells the owner that input was refused.
#include "ctlcommon.hpp"
#include "ctlclasses.hpp"

#include <algorithm>

namespace os2::ctl {
namespace {

// State of one control, allocated in WM_CREATE and freed in WM_DESTROY. Positions are offsets into
// text and stay within 0 to text.size(), so code that shortens text must also pull back anchor,
// cursor and first.
struct Entry {
    std::string text;
    USHORT limit = 32;
    // The anchor stays put while the cursor moves, so either may be the larger. With anchor 5 and
    // cursor 2 the characters 2, 3 and 4 are selected; equal values mean no selection.
    LONG anchor = 0, cursor = 0;
    LONG first = 0;             // first visible character
    // Set by changedText and cleared only when EM_QUERYCHANGED reads it.
    bool changed = false;
    bool insert = true;
    bool focus = false;
    // True from button down to button up, while the mouse is captured and movement extends the
    // selection.
    bool tracking = false;
};

LONG selMin(const Entry *e) { return std::min(e->anchor, e->cursor); }
LONG selMax(const Entry *e) { return std::max(e->anchor, e->cursor); }

void redraw(HWND hwnd) { WinInvalidateRect(hwnd, NULL, FALSE); }

// Read from the window style each time, so EM_SETREADONLY works at once. replaceSel and setText do
// not look at it: user actions must test it before they call replaceSel, while text set by the
// owner goes through regardless.
bool readOnly(HWND hwnd) { return (style(hwnd) & ES_READONLY) != 0; }

// Gives one asterisk for each character, so an offset into text is also valid in the shown string.
// Measuring and drawing must use this string, or the cursor would be placed by the widths of the
// hidden letters.
std::string shownText(HWND hwnd, const Entry *e)
{
    if (style(hwnd) & ES_UNREADABLE)
        return std::string(e->text.size(), '*');
    return e->text;
}

// The text area inside border and margin.
RECTL textArea(HWND hwnd)
{
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    LONG inset = (style(hwnd) & ES_MARGIN) ? 4 : 1;
    rc.xLeft += inset;
    rc.xRight -= inset;
    rc.yBottom += (style(hwnd) & ES_MARGIN) ? 2 : 0;
    rc.yTop -= (style(hwnd) & ES_MARGIN) ? 2 : 0;
    // A very narrow field would give a negative width. At 6 pixels with ES_MARGIN the edges become
    // 4 and 2; the right one is set to 4 and the width is 0.
    if (rc.xRight < rc.xLeft)
        rc.xRight = rc.xLeft;
    return rc;
}

// x of the start of the shown text (character 0) in window coordinates.
LONG textOrigin(HWND hwnd, Entry *e, Paint &p, const std::string &shown)
{
    RECTL ta = textArea(hwnd);
    // The origin moves left by the width of the characters scrolled out. With first 3, 8-pixel
    // characters and a left edge of 4 it is 4 - 24 = -20, which puts character 3 at 4.
    LONG x = ta.xLeft - p.textWidth(shown.data(), e->first);
    LONG total = p.textWidth(shown.data(), shown.size());
    LONG width = ta.xRight - ta.xLeft;
    // Centre and right alignment apply only while the whole text fits and nothing is scrolled.
    // Otherwise the text starts at the left edge, since an aligned origin would contradict first.
    if (e->first == 0 && total < width) {
        if (style(hwnd) & ES_CENTER)
            x = ta.xLeft + (width - total) / 2;
        else if (style(hwnd) & ES_RIGHT)
            x = ta.xRight - total;
    }
    return x;
}

// Scrolls so that the cursor is visible; EN_SCROLL when it moved.
void ensureVisible(HWND hwnd, Entry *e)
{
    // Used here only to measure text. Without a presentation space the scroll position stays as it
    // was.
    Paint p(hwnd, false);
    if (!p.hps())
        return;
    std::string shown = shownText(hwnd, e);
    RECTL ta = textArea(hwnd);
    LONG width = ta.xRight - ta.xLeft;
    LONG old = e->first;
    // A cursor left of the view becomes the first visible character. To the right, the loop drops
    // one character at a time until the stretch up to the cursor fits, keeping one pixel for the
    // cursor line. At width 50 with 8-pixel characters and cursor 10, first goes from 0 to 4, as 6
    // * 8 = 48 fits in 49. The loop stops at the cursor even if the width is 0.
    if (e->first > e->cursor)
        e->first = e->cursor;
    while (e->first < e->cursor &&
           p.textWidth(shown.data() + e->first, e->cursor - e->first) > width - 1)
        ++e->first;
    if (e->first > (LONG)shown.size())
        e->first = shown.size();
    if (old != e->first)
        notify(hwnd, EN_SCROLL, MPFROMHWND(hwnd));
}

// Turns a window x into an insertion position from 0 to the text length. It starts from the same
// textOrigin as paint, so clicks match the glyphs as drawn. An x left of the area can yield a
// scrolled-out character, which lets a drag scroll back.
LONG hitChar(HWND hwnd, Entry *e, LONG x)
{
    Paint p(hwnd, false);
    if (!p.hps())
        return 0;
    std::string shown = shownText(hwnd, e);
    LONG x0 = textOrigin(hwnd, e, p, shown);
    for (LONG i = 0; i < (LONG)shown.size(); ++i) {
        LONG a = x0 + p.textWidth(shown.data(), i);
        LONG b = x0 + p.textWidth(shown.data(), i + 1);
        // The middle of a character decides the side. For one drawn from 20 to 28, x = 23 gives
        // the position before it and x = 24 the one after.
        if (x < (a + b) / 2)
            return i;
    }
    return shown.size();
}

// Last step of every change to existing text, also for setText and EM_SETTEXTLIMIT. Text, anchor
// and cursor must be final by then: ensureVisible reads them, and the owner may query the control
// while handling EN_CHANGE. The flag is set first so that such a query already sees it.
void changedText(HWND hwnd, Entry *e)
{
    e->changed = true;
    ensureVisible(hwnd, e);
    redraw(hwnd);
    notify(hwnd, EN_CHANGE, MPFROMHWND(hwnd));
}

// Replaces the selection by s. False (and EN_OVERFLOW) when the result
// would pass the limit; nothing changes then.
bool replaceSel(HWND hwnd, Entry *e, const std::string &s)
{
    LONG a = selMin(e), b = selMax(e);
    // The selected part is counted out before the new text is counted in. With 30 characters, 4 of
    // them selected and a limit of 32, inserting 6 gives 32 and passes; inserting 7 is refused as
    // a whole, not cut to fit.
    size_t newLen = e->text.size() - (b - a) + s.size();
    if (newLen > e->limit) {
        notify(hwnd, EN_OVERFLOW, MPFROMHWND(hwnd));
        return false;
    }
    // Nothing to remove and nothing to add counts as success, but sends no EN_CHANGE and leaves
    // the changed flag alone.
    if (b == a && s.empty())
        return true;
    e->text.replace(a, b - a, s);
    // The selection collapses behind the inserted text. This must precede changedText, which
    // scrolls to the cursor.
    e->anchor = e->cursor = a + (LONG)s.size();
    changedText(hwnd, e);
    return true;
}

// Replaces the whole text for the owner. Text that is too long is cut to the limit without
// EN_OVERFLOW, unlike in replaceSel, and the view and selection return to the start.
void setText(HWND hwnd, Entry *e, const std::string &s)
{
    e->text = s.substr(0, e->limit);
    e->anchor = e->cursor = 0;
    e->first = 0;
    changedText(hwnd, e);
}

void moveCursor(HWND hwnd, Entry *e, LONG to, bool extend)
{
    // Callers may step past either end: Left at position 0 asks for -1 and stays at 0.
    to = std::clamp<LONG>(to, 0, e->text.size());
    e->cursor = to;
    if (!extend)
        e->anchor = to;
    ensureVisible(hwnd, e);
    redraw(hwnd);
}

std::string selected(const Entry *e)
{
    return e->text.substr(selMin(e), selMax(e) - selMin(e));
}

void copy(HWND hwnd, Entry *e)
{
    // Masked text is not put on the clipboard, and an empty selection leaves the clipboard's
    // present contents alone.
    if (selMax(e) > selMin(e) && !(style(hwnd) & ES_UNREADABLE))
        clipboardSet(selected(e));
}

void paint(HWND hwnd, Entry *e)
{
    Paint p(hwnd);
    if (!p.hps())
        return;
    RECTL rc = p.rect();
    bool enabled = WinIsWindowEnabled(hwnd);
    Colors c = colors(hwnd, SYSCLR_WINDOWTEXT, SYSCLR_ENTRYFIELD);
    p.fill(rc, c.bg);
    if (style(hwnd) & ES_MARGIN) {
        p.border3d(rc, c.dark, c.light, 1);
        p.border3d(RECTL{rc.xLeft + 1, rc.yBottom + 1, rc.xRight - 1, rc.yTop - 1},
                   0x000000, c.face, 1);
    }
    // A field as high as one line (what dialogs give) has less room than
    // the line inside its margin: the glyphs may reach into the inner
    // border line, but never lose their descenders.
    RECTL ta = textArea(hwnd);
    RECTL clip = ta;
    // With y growing upwards and a field 10 high, the text area runs from 2 to 8 and the clip from
    // 1 to 9: one row more at each end, with the outermost border line still protected.
    if (style(hwnd) & ES_MARGIN) {
        clip.yBottom = std::min(ta.yBottom, rc.yBottom + 1);
        clip.yTop = std::max(ta.yTop, rc.yTop - 1);
    }
    p.clip(clip);
    std::string shown = shownText(hwnd, e);
    LONG x0 = textOrigin(hwnd, e, p, shown);
    LONG h = p.lineHeight();
    LONG base = p.baseline(ta);
    LONG a = selMin(e), b = selMax(e);
    LONG ink = enabled ? c.fg : c.disabledFg;
    // Without focus the selection is kept but not highlighted. With it the text is drawn in three
    // runs, each start measured from the beginning of the string so that the runs join as they
    // would in one piece.
    if (e->focus && b > a) {
        LONG xa = x0 + p.textWidth(shown.data(), a);
        LONG xb = x0 + p.textWidth(shown.data(), b);
        p.textAt(x0, base, shown.data(), a, ink);
        // The highlight has to be filled before the selected run is drawn, or it would cover the
        // glyphs.
        p.fill(RECTL{xa, base - p.descender(), xb, base - p.descender() + h}, c.hiliteBg);
        p.textAt(xa, base, shown.data() + a, b - a, c.hiliteFg);
        p.textAt(xb, base, shown.data() + b, shown.size() - b, ink);
    } else {
        p.textAt(x0, base, shown.data(), shown.size(), ink);
    }
    if (e->focus) {
        LONG xc = x0 + p.textWidth(shown.data(), e->cursor);
        LONG yb = base - p.descender(), yt = yb + h - 1;
        p.line(xc, yb, xc, yt, c.fg);
        // Overtype mode shows as a cursor two pixels wide.
        if (!e->insert)
            p.line(xc + 1, yb, xc + 1, yt, c.fg);
    }
}

MRESULT handleChar(HWND hwnd, Entry *e, MPARAM mp1, MPARAM mp2)
{
    USHORT fs = SHORT1FROMMP(mp1);
    USHORT ch = SHORT1FROMMP(mp2);
    USHORT vk = SHORT2FROMMP(mp2);
    if (fs & KC_KEYUP)
        return MRFROMLONG(FALSE);
    bool shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL, alt = fs & KC_ALT;
    bool ro = readOnly(hwnd);

    if (fs & KC_VIRTUALKEY) {
        switch (vk) {
        case VK_LEFT:
            // Without Shift, Left and Right first collapse a selection to its near end. With 2 to
            // 5 selected Left goes to 2, wherever the cursor was; with no selection it goes from 5
            // to 4.
            moveCursor(hwnd, e, (!shift && selMax(e) > selMin(e)) ? selMin(e) : e->cursor - 1, shift);
            return MRFROMLONG(TRUE);
        case VK_RIGHT:
            moveCursor(hwnd, e, (!shift && selMax(e) > selMin(e)) ? selMax(e) : e->cursor + 1, shift);
            return MRFROMLONG(TRUE);
        case VK_HOME:
            moveCursor(hwnd, e, 0, shift);
            return MRFROMLONG(TRUE);
        case VK_END:
            moveCursor(hwnd, e, e->text.size(), shift);
            return MRFROMLONG(TRUE);
        case VK_INSERT:
            if (shift) {
                // Sent as a message instead of handled here, so that a procedure subclassing the
                // control sees the paste as it would one from the owner. The same holds for EM_CUT
                // below.
                if (!ro)
                    WinSendMsg(hwnd, EM_PASTE, MPVOID, MPVOID);
            } else if (ctrl) {
                copy(hwnd, e);
            } else {
                e->insert = !e->insert;
                redraw(hwnd);
                notify(hwnd, EN_INSERTMODETOGGLE, MPFROMHWND(hwnd));
            }
            return MRFROMLONG(TRUE);
        case VK_DELETE:
            if (ro)
                return MRFROMLONG(TRUE);
            if (shift) {
                WinSendMsg(hwnd, EM_CUT, MPVOID, MPVOID);
            } else if (selMax(e) > selMin(e)) {
                replaceSel(hwnd, e, "");
            } else if (e->cursor < (LONG)e->text.size()) {
                // Deleting a single character is done by selecting it first. At cursor 3 Delete
                // sets the anchor to 4 and removes character 3; Backspace sets it to 2 and removes
                // character 2.
                e->anchor = e->cursor + 1;
                replaceSel(hwnd, e, "");
            }
            return MRFROMLONG(TRUE);
        case VK_BACKSPACE:
            if (ro)
                return MRFROMLONG(TRUE);
            if (selMax(e) > selMin(e)) {
                replaceSel(hwnd, e, "");
            } else if (e->cursor > 0) {
                e->anchor = e->cursor - 1;
                replaceSel(hwnd, e, "");
            }
            return MRFROMLONG(TRUE);
        default:
            break;
        }
    }
    // The key may come as the letter or as its control code, which is the letter's place in the
    // alphabet: 3 for C, 24 for X, 22 for V.
    if ((fs & KC_CHAR) && ctrl && !alt) {
        switch (ch) {
        case 'c': case 'C': case 3:
            copy(hwnd, e);
            return MRFROMLONG(TRUE);
        case 'x': case 'X': case 24:
            if (!ro)
                WinSendMsg(hwnd, EM_CUT, MPVOID, MPVOID);
            return MRFROMLONG(TRUE);
        case 'v': case 'V': case 22:
            if (!ro)
                WinSendMsg(hwnd, EM_PASTE, MPVOID, MPVOID);
            return MRFROMLONG(TRUE);
        }
    }
    // Only single-byte characters from 0x20 up are text. Enter and Tab are left to the default
    // procedure, where a dialog can act on them.
    if ((fs & KC_CHAR) && !ctrl && !alt && ch >= 0x20 && ch <= 0xff &&
        !((fs & KC_VIRTUALKEY) && (vk == VK_NEWLINE || vk == VK_ENTER || vk == VK_TAB))) {
        if (ro)
            return MRFROMLONG(TRUE);
        std::string s(1, (char)ch);
        // Overtyping selects the character at the cursor, so replaceSel swaps one for one. The
        // length does not grow, and typing over still works in a full field. At the end of the
        // text the character is appended.
        if (!e->insert && selMax(e) == selMin(e) && e->cursor < (LONG)e->text.size())
            e->anchor = e->cursor + 1;
        if (replaceSel(hwnd, e, s) && (style(hwnd) & ES_AUTOTAB) &&
            e->text.size() >= e->limit) {
            // A full field moves on to the next one, as Tab would.
            WinDefWindowProc(hwnd, WM_CHAR, MPFROMSH2CH(KC_VIRTUALKEY, 1, 0),
                             MPFROM2SHORT(0, VK_TAB));
        }
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT EXPENTRY entryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // No Entry exists before WM_CREATE or after WM_DESTROY; messages arriving then get the default
    // handling, so the cases below may use e freely.
    Entry *e = data<Entry>(hwnd);
    if (!e && msg != WM_CREATE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    switch (msg) {
    case WM_CREATE: {
        e = new Entry;
        PENTRYFDATA pd = (PENTRYFDATA)PVOIDFROMMP(mp1);
        // The creation data counts only if its cb covers the whole structure; otherwise the
        // default limit of 32 applies. The limit must be set before the text is cut, and the text
        // before the selection is clamped to it.
        if (pd && pd->cb >= sizeof(ENTRYFDATA)) {
            e->limit = pd->cchEditLimit;
            e->text = createText(mp2).substr(0, e->limit);
            e->anchor = std::min<LONG>(pd->ichMinSel, e->text.size());
            e->cursor = std::min<LONG>(pd->ichMaxSel, e->text.size());
        } else {
            e->text = createText(mp2).substr(0, e->limit);
        }
        setData(hwnd, e);
        return MRFROMLONG(FALSE);
    }
    case WM_DESTROY:
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        // The window forgets the Entry before it is deleted, so a later message takes the early
        // return above and does not touch freed memory.
        setData(hwnd, nullptr);
        delete e;
        return 0;

    case WM_PAINT:
        paint(hwnd, e);
        return 0;

    case WM_CHAR:
        if (!WinIsWindowEnabled(hwnd))
            break;
        return handleChar(hwnd, e, mp1, mp2);

    case WM_BUTTON1DOWN: {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        bool shift = (SHORT2FROMMP(mp2) & KC_SHIFT) != 0;
        moveCursor(hwnd, e, hitChar(hwnd, e, mousePos(mp1).x), shift);
        // Capture keeps the mouse messages coming when the pointer leaves the field during a drag.
        WinSetCapture(HWND_DESKTOP, hwnd);
        e->tracking = true;
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
        if (e->tracking) {
            moveCursor(hwnd, e, hitChar(hwnd, e, mousePos(mp1).x), true);
            return MRFROMLONG(TRUE);
        }
        return controlPointer(hwnd, SPTR_TEXT);
    case WM_BUTTON1UP:
        if (e->tracking) {
            e->tracking = false;
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        // The word under the pointer.
        LONG at = hitChar(hwnd, e, mousePos(mp1).x);
        // Only a space ends a word. In "one two" a hit at 5 widens to 4 and 7, selecting "two"; a
        // hit at 3, just before the space, selects "one".
        LONG a = at, b = at;
        while (a > 0 && e->text[a - 1] != ' ')
            --a;
        while (b < (LONG)e->text.size() && e->text[b] != ' ')
            ++b;
        e->anchor = a;
        moveCursor(hwnd, e, b, true);
        return MRFROMLONG(TRUE);
    }

    case WM_SETFOCUS: {
        bool got = SHORT1FROMMP(mp2) != 0;
        e->focus = got;
        redraw(hwnd);
        notify(hwnd, got ? EN_SETFOCUS : EN_KILLFOCUS, MPFROMHWND(hwnd));
        return 0;
    }

    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_SIZE:
        redraw(hwnd);
        break;

    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_ENTRYFIELD);

    case WM_SETWINDOWPARAMS: {
        std::string s;
        if (setWindowParams(s, (PWNDPARAMS)PVOIDFROMMP(mp1))) {
            setText(hwnd, e, s);
            return MRFROMLONG(TRUE);
        }
        break;
    }
    case WM_QUERYWINDOWPARAMS:
        if (queryWindowParams(e->text, (PWNDPARAMS)PVOIDFROMMP(mp1)))
            return MRFROMLONG(TRUE);
        break;

    case EM_QUERYCHANGED: {
        // Reading resets the flag, so a second query returns FALSE unless the text changed in
        // between.
        bool was = e->changed;
        e->changed = false;
        return MRFROMLONG(was);
    }
    case EM_QUERYSEL:
        return MRFROM2SHORT(selMin(e), selMax(e));
    case EM_SETSEL: {
        LONG n = e->text.size();
        // Out-of-range ends are cut to the text length, so 0 and 0x7fff select everything. The
        // second value becomes the cursor and is scrolled into view.
        LONG a = std::min<LONG>(SHORT1FROMMP(mp1), n);
        LONG b = std::min<LONG>(SHORT2FROMMP(mp1), n);
        e->anchor = a;
        e->cursor = b;
        ensureVisible(hwnd, e);
        redraw(hwnd);
        return MRFROMLONG(TRUE);
    }
    case EM_SETTEXTLIMIT: {
        e->limit = SHORT1FROMMP(mp1);
        // Lowering the limit cuts the tail and clamps the positions: with 14 characters, anchor 12
        // and a new limit of 10, both become 10. A limit that the text already meets sends no
        // EN_CHANGE.
        if (e->text.size() > e->limit) {
            e->text.resize(e->limit);
            e->anchor = std::min<LONG>(e->anchor, e->limit);
            e->cursor = std::min<LONG>(e->cursor, e->limit);
            e->first = std::min<LONG>(e->first, e->limit);
            changedText(hwnd, e);
        }
        return MRFROMLONG(TRUE);
    }
    case EM_CUT:
        if (readOnly(hwnd) || selMax(e) == selMin(e))
            return MRFROMLONG(FALSE);
        // The copy has to come first, as replaceSel removes the selected text.
        copy(hwnd, e);
        return MRFROMLONG(replaceSel(hwnd, e, ""));
    case EM_COPY:
        copy(hwnd, e);
        return MRFROMLONG(selMax(e) > selMin(e));
    case EM_CLEAR:
        if (readOnly(hwnd) || selMax(e) == selMin(e))
            return MRFROMLONG(FALSE);
        return MRFROMLONG(replaceSel(hwnd, e, ""));
    case EM_PASTE: {
        if (readOnly(hwnd))
            return MRFROMLONG(FALSE);
        std::string s = clipboardGet();
        // One line only: the paste stops at a line end.
        size_t eol = s.find_first_of("\r\n");
        if (eol != std::string::npos)
            s.resize(eol);
        return MRFROMLONG(replaceSel(hwnd, e, s));
    }
    case EM_QUERYFIRSTCHAR:
        return MRFROMSHORT(e->first);
    case EM_SETFIRSTCHAR: {
        LONG f = SHORT1FROMMP(mp1);
        // The position just behind the last character is still accepted. The cursor does not move,
        // so it may be out of view until the next call of ensureVisible.
        if (f > (LONG)e->text.size())
            return MRFROMLONG(FALSE);
        if (f != e->first) {
            e->first = f;
            redraw(hwnd);
            notify(hwnd, EN_SCROLL, MPFROMHWND(hwnd));
        }
        return MRFROMLONG(TRUE);
    }
    case EM_QUERYREADONLY:
        return MRFROMLONG(readOnly(hwnd));
    case EM_SETREADONLY: {
        bool was = readOnly(hwnd);
        ULONG st = style(hwnd);
        WinSetWindowULong(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? (st | ES_READONLY) : (st & ~ES_READONLY));
        return MRFROMLONG(was);
    }
    case EM_SETINSERTMODE: {
        bool was = e->insert;
        e->insert = SHORT1FROMMP(mp1) != 0;
        redraw(hwnd);
        return MRFROMLONG(was);
    }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

PFNWP entryFieldWindowProc() { return entryProc; }

} // namespace os2::ctl
