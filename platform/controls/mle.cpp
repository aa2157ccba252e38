// WC_MLE: multi-line edit without word wrap.
//
// The text is kept with bare LF line ends; insertion points (IPT) count
// characters of that text, a line end being one. Text leaves and enters
// in the current import/export format: MLFIE_CFTEXT and MLFIE_WINFMT use
// CR LF, MLFIE_NOTRANS passes LF as it is. WinQueryWindowText gives the
// text in that format. Scroll bars are child windows owned by the MLE.
// Word wrap, tab stops and undo are not offered: MLM_SETWRAP accepts
// only "off".
#include "ctlcommon.hpp"
#include "ctlclasses.hpp"

#include <algorithm>
#include <cstring>

namespace os2::ctl {
namespace {

// Implements a scrolling multi-line text editor window, with one heap-allocated Mle per window
// that WM_CREATE attaches and WM_DESTROY deletes. Edits from keys and MLM_ messages go through
// replaceRange, and cursor moves from keys and mouse through moveCursor; both then let
// ensureVisible settle the scroll position before the window is invalidated. Code that scrolls
// sets topLine or xOffset to a wished value first and calls updateScrollBars afterwards to clamp
// it. Line starts are not stored but computed from the text on demand, so a list taken before an
// edit is stale after it. Text passes through imported on the way in and exported on the way out.
constexpr ULONG kVScrollId = 0x7ffe, kHScrollId = 0x7ffd;

// State of one window. All text offsets count the LF form, and anchor and cursor must stay within
// 0 and text.size(), because the line functions index with them unchecked.
struct Mle {
    std::string text;       // LF line ends
    LONG limit = -1;        // -1: none, so that long settings lists are never cut
    // The anchor is the fixed end of the selection and the cursor the moving one, so either may be
    // the larger. Equal values mean that nothing is selected.
    LONG anchor = 0, cursor = 0;
    // Zero-based index of the line shown at the top.
    LONG topLine = 0;
    // Pixels by which the text is shifted to the left.
    LONG xOffset = 0;
    ULONG format = MLFIE_CFTEXT;
    // Memory of the program, set by MLM_SETIMPORTEXPORT. It is used in place and never freed here,
    // so it must stay valid until the last import or export.
    PVOID ieBuffer = nullptr;
    ULONG ieSize = 0;
    // Set by changedText and reset only through MLM_SETCHANGED.
    bool changed = false;
    bool focus = false;
    bool tracking = false;
    // While false, redraw drops its requests instead of saving them up, so turning it on again has
    // to invalidate the whole window.
    bool refresh = true;
    HWND vscroll = NULLHANDLE, hscroll = NULLHANDLE;
    // Cached height in pixels; zero means not measured yet. WM_PRESPARAMCHANGED resets it because
    // the font may have changed.
    LONG lineHeight = 0;
};

void redraw(HWND hwnd, Mle *m)
{
    if (m->refresh)
        WinInvalidateRect(hwnd, NULL, FALSE);
}

// The state lives in the style bit alone. It holds back typing, cut, clear and paste, while
// MLM_INSERT, MLM_DELETE, MLM_IMPORT and setting the window text do not ask for it.
bool readOnly(HWND hwnd) { return (style(hwnd) & MLS_READONLY) != 0; }

LONG selMin(const Mle *m) { return std::min(m->anchor, m->cursor); }
LONG selMax(const Mle *m) { return std::max(m->anchor, m->cursor); }

// Line starts of the text.
std::vector<LONG> lineStarts(const Mle *m)
{
    // Starting with 0 gives even an empty text one line, which callers rely on when they index the
    // list. For "ab\ncd\n" the result is 0, 3, 6: a final line end opens an empty last line.
    std::vector<LONG> v{0};
    for (LONG i = 0; i < (LONG)m->text.size(); ++i)
        if (m->text[i] == '\n')
            v.push_back(i + 1);
    return v;
}

LONG lineOf(const std::vector<LONG> &starts, LONG ipt)
{
    return (LONG)(std::upper_bound(starts.begin(), starts.end(), ipt) - starts.begin()) - 1;
}

LONG lineEnd(const Mle *m, const std::vector<LONG> &starts, LONG line)
{
    return line + 1 < (LONG)starts.size() ? starts[line + 1] - 1 : (LONG)m->text.size();
}

bool crlf(const Mle *m) { return m->format != MLFIE_NOTRANS; }

std::string exported(const Mle *m, LONG from, LONG count)
{
    std::string out;
    // from and count are in LF characters, and a range reaching outside the text is cut to it. The
    // result can be longer than count, as each line end may become two bytes.
    LONG end = std::min<LONG>(from + count, m->text.size());
    for (LONG i = std::max<LONG>(from, 0); i < end; ++i) {
        if (m->text[i] == '\n' && crlf(m))
            out += '\r';
        out += m->text[i];
    }
    return out;
}

// Incoming text: CR LF and lone CR become LF.
std::string imported(const char *s, size_t n)
{
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (s[i] == '\r') {
            out += '\n';
            // Skips the LF of a pair so that it counts once: "a\r\nb\rc" becomes "a\nb\nc". The
            // bound check keeps a CR in the last byte from reading past the buffer.
            if (i + 1 < n && s[i + 1] == '\n')
                ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

LONG scrollThickness()
{
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    return cx > 0 ? cx : 16;
}

RECTL textArea(HWND hwnd, Mle *m)
{
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    // Window coordinates grow upwards, so the top edge is lowered and the bottom edge raised. A
    // bordered 200 by 100 window with only a vertical bar of 16 gives left 4, top 97, right 182
    // and bottom 2.
    LONG b = (style(hwnd) & MLS_BORDER) ? 2 : 0;
    rc.xLeft += b + 2;
    rc.yTop -= b + 1;
    rc.xRight -= b + (m->vscroll ? scrollThickness() : 0);
    rc.yBottom += b + (m->hscroll ? scrollThickness() : 0);
    // A window smaller than its border and bars yields an empty area instead of an inverted one,
    // so widths and heights never turn negative.
    if (rc.xRight < rc.xLeft) rc.xRight = rc.xLeft;
    if (rc.yTop < rc.yBottom) rc.yTop = rc.yBottom;
    return rc;
}

LONG lineHeight(HWND hwnd, Mle *m)
{
    if (m->lineHeight <= 0) {
        Paint p(hwnd, false);
        // The fallback keeps the height usable as a divisor in visibleLines and hitPoint when
        // there is no presentation space.
        m->lineHeight = p.hps() ? p.lineHeight() : 14;
    }
    return m->lineHeight;
}

LONG visibleLines(HWND hwnd, Mle *m)
{
    RECTL a = textArea(hwnd, m);
    // Counts whole lines only: a height of 95 with lines of 14 gives 6. The minimum of one keeps
    // paging moving in a very low window.
    return std::max<LONG>(1, (a.yTop - a.yBottom) / lineHeight(hwnd, m));
}

void updateScrollBars(HWND hwnd, Mle *m)
{
    std::vector<LONG> st = lineStarts(m);
    LONG lines = st.size(), vis = visibleLines(hwnd, m);
    // Stops scrolling when the last line reaches the bottom: 10 lines with 6 visible allow a top
    // line of 4 at most. This also pulls the view back after lines were deleted.
    LONG maxTop = std::max<LONG>(0, lines - vis);
    m->topLine = std::clamp<LONG>(m->topLine, 0, maxTop);
    if (m->vscroll) {
        WinSendMsg(m->vscroll, SBM_SETSCROLLBAR, MPFROMLONG((USHORT)m->topLine), MPFROM2SHORT(0, maxTop));
        WinSendMsg(m->vscroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(vis, lines), MPVOID);
        WinEnableWindow(m->vscroll, lines > vis);
    }
    if (m->hscroll) {
        // The widest line is found by measuring every line, which is done only if there is a
        // horizontal bar to feed.
        LONG widest = 0;
        Paint p(hwnd, false);
        if (p.hps())
            for (LONG l = 0; l < lines; ++l) {
                LONG e = lineEnd(m, st, l);
                widest = std::max(widest, p.textWidth(m->text.data() + st[l], e - st[l]));
            }
        RECTL a = textArea(hwnd, m);
        // A widest line of 300 pixels in an area of 178 allows an offset of 126, which leaves four
        // pixels free behind its end.
        LONG maxOff = std::max<LONG>(0, widest + 4 - (a.xRight - a.xLeft));
        m->xOffset = std::clamp<LONG>(m->xOffset, 0, maxOff);
        WinSendMsg(m->hscroll, SBM_SETSCROLLBAR, MPFROMLONG((USHORT)m->xOffset), MPFROM2SHORT(0, maxOff));
        WinSendMsg(m->hscroll, SBM_SETTHUMBSIZE,
                   MPFROM2SHORT(a.xRight - a.xLeft, std::max<LONG>(widest, 1)), MPVOID);
        WinEnableWindow(m->hscroll, maxOff > 0);
    }
}

void placeScrollBars(HWND hwnd, Mle *m)
{
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    LONG b = (style(hwnd) & MLS_BORDER) ? 2 : 0;
    LONG t = scrollThickness();
    // The vertical bar starts above the horizontal one, and the horizontal one stops short of the
    // vertical, so they leave the corner between them empty instead of overlapping.
    LONG bottom = rc.yBottom + b + (m->hscroll ? t : 0);
    if (m->vscroll)
        WinSetWindowPos(m->vscroll, NULLHANDLE, rc.xRight - b - t, bottom, t,
                        std::max<LONG>(0, rc.yTop - b - bottom), SWP_MOVE | SWP_SIZE);
    if (m->hscroll)
        WinSetWindowPos(m->hscroll, NULLHANDLE, rc.xLeft + b, rc.yBottom + b,
                        std::max<LONG>(0, rc.xRight - rc.xLeft - 2 * b - (m->vscroll ? t : 0)), t,
                        SWP_MOVE | SWP_SIZE);
    // The number of visible lines and the usable width follow from the window size, so ranges and
    // thumbs have to be worked out again after each placement.
    updateScrollBars(hwnd, m);
}

void ensureVisible(HWND hwnd, Mle *m)
{
    std::vector<LONG> st = lineStarts(m);
    LONG line = lineOf(st, m->cursor);
    LONG vis = visibleLines(hwnd, m);
    LONG oldTop = m->topLine, oldX = m->xOffset;
    if (line < m->topLine)
        m->topLine = line;
    else if (line >= m->topLine + vis)
        m->topLine = line - vis + 1;
    Paint p(hwnd, false);
    if (p.hps()) {
        RECTL a = textArea(hwnd, m);
        LONG x = p.textWidth(m->text.data() + st[line], m->cursor - st[line]);
        LONG width = a.xRight - a.xLeft - 2;
        // Sideways the view jumps by a third of the width beyond the cursor, so typing at the edge
        // does not scroll at every character. With width 180 and offset 0, a cursor at 200 sets
        // the offset to 80 and appears at 120.
        if (x < m->xOffset)
            m->xOffset = std::max<LONG>(0, x - width / 3);
        else if (x > m->xOffset + width)
            m->xOffset = x - width + width / 3;
    }
    updateScrollBars(hwnd, m);
    // Compared after updateScrollBars has clamped the values, so the owner hears only of positions
    // that really changed.
    if (oldTop != m->topLine)
        notify(hwnd, MLN_VSCROLL, MPFROMHWND(hwnd));
    if (oldX != m->xOffset)
        notify(hwnd, MLN_HSCROLL, MPFROMHWND(hwnd));
}

void changedText(HWND hwnd, Mle *m)
{
    // Anchor and cursor must already fit the new text, since ensureVisible looks up the cursor
    // line. MLN_CHANGE comes last, so an owner that queries the control from its handler finds
    // text, selection and scroll position in agreement.
    m->changed = true;
    ensureVisible(hwnd, m);
    redraw(hwnd, m);
    notify(hwnd, MLN_CHANGE, MPFROMHWND(hwnd));
}

// Replaces [a, b) by s; false (MLN_OVERFLOW) past the limit.
bool replaceRange(HWND hwnd, Mle *m, LONG a, LONG b, const std::string &s)
{
    // b is clamped against the already clamped a, so a reversed range turns into an insertion at
    // a.
    a = std::clamp<LONG>(a, 0, m->text.size());
    b = std::clamp<LONG>(b, a, m->text.size());
    // Checked before anything is altered, so a refused edit leaves text and selection as they
    // were. With 10 characters and a limit of 12, replacing 3 by 6 would give 13 and is refused. s
    // must be in LF form already.
    size_t newLen = m->text.size() - (b - a) + s.size();
    if (m->limit >= 0 && newLen > (size_t)m->limit) {
        notify(hwnd, MLN_OVERFLOW, MPFROMHWND(hwnd));
        return false;
    }
    // An edit without effect succeeds but neither sets the changed flag nor notifies the owner.
    if (a == b && s.empty())
        return true;
    m->text.replace(a, b - a, s);
    // The selection collapses behind the inserted text. This has to happen before changedText,
    // because the old cursor may lie past the end of the shortened text.
    m->anchor = m->cursor = a + (LONG)s.size();
    changedText(hwnd, m);
    return true;
}

void moveCursor(HWND hwnd, Mle *m, LONG to, bool extend)
{
    // Callers may pass a point just outside the text, such as cursor - 1 at the start; it is
    // clamped here. Leaving the anchor alone is what extends the selection.
    m->cursor = std::clamp<LONG>(to, 0, m->text.size());
    if (!extend)
        m->anchor = m->cursor;
    ensureVisible(hwnd, m);
    redraw(hwnd, m);
}

// The insertion point nearest to a window point.
LONG hitPoint(HWND hwnd, Mle *m, POINTL pt)
{
    std::vector<LONG> st = lineStarts(m);
    RECTL a = textArea(hwnd, m);
    // Rows are counted downwards from the top edge: with top 97 and height 14, y = 60 gives (97 -
    // 1 - 60) / 14 = 2. During a drag, a point a full line or more above the area gives a line
    // before topLine, and moveCursor then scrolls to it.
    LONG line = m->topLine + (a.yTop - 1 - pt.y) / lineHeight(hwnd, m);
    line = std::clamp<LONG>(line, 0, (LONG)st.size() - 1);
    LONG s = st[line], e = lineEnd(m, st, line);
    Paint p(hwnd, false);
    if (!p.hps())
        return s;
    LONG x = pt.x - a.xLeft + m->xOffset;
    for (LONG i = s; i < e; ++i) {
        LONG w0 = p.textWidth(m->text.data() + s, i - s);
        LONG w1 = p.textWidth(m->text.data() + s, i + 1 - s);
        // The middle of a character decides: for one spanning pixels 10 to 18, x = 13 yields the
        // point before it and x = 14 goes on to the next. Past the last character the line end is
        // returned.
        if (x < (w0 + w1) / 2)
            return i;
    }
    return e;
}

// The same column (by pixels) on another line.
LONG verticalMove(HWND hwnd, Mle *m, LONG lines)
{
    std::vector<LONG> st = lineStarts(m);
    LONG line = lineOf(st, m->cursor);
    LONG target = std::clamp<LONG>(line + lines, 0, (LONG)st.size() - 1);
    // With no further line in that direction, the cursor goes to the start of the line when moving
    // up and to its end when moving down.
    if (target == line)
        return lines < 0 ? st[line] : lineEnd(m, st, line);
    Paint p(hwnd, false);
    // The column is measured from the present cursor on each move and not remembered, so after
    // crossing a short line the following moves continue from the shorter column.
    LONG x = p.hps() ? p.textWidth(m->text.data() + st[line], m->cursor - st[line]) : 0;
    LONG s = st[target], e = lineEnd(m, st, target);
    for (LONG i = s; i < e; ++i) {
        LONG w1 = p.hps() ? p.textWidth(m->text.data() + s, i + 1 - s) : i + 1 - s;
        // Takes the character that covers pixel x, unlike hitPoint, which rounds at the middle. A
        // shorter target line falls through to its end.
        if (w1 > x)
            return i;
    }
    return e;
}

void copy(Mle *m)
{
    // Without a selection the clipboard keeps its contents. The text goes out in the current
    // export format, so line ends become CR LF unless that is MLFIE_NOTRANS.
    if (selMax(m) > selMin(m))
        clipboardSet(exported(m, selMin(m), selMax(m) - selMin(m)));
}

void paint(HWND hwnd, Mle *m)
{
    Paint p(hwnd);
    if (!p.hps())
        return;
    RECTL rc = p.rect();
    bool enabled = WinIsWindowEnabled(hwnd);
    Colors c = colors(hwnd, SYSCLR_WINDOWTEXT, SYSCLR_ENTRYFIELD);
    p.fill(rc, c.bg);
    if (style(hwnd) & MLS_BORDER) {
        // Two nested one-pixel frames make up the border width of 2 that textArea and
        // placeScrollBars subtract.
        p.border3d(rc, c.dark, c.light, 1);
        p.border3d(RECTL{rc.xLeft + 1, rc.yBottom + 1, rc.xRight - 1, rc.yTop - 1}, 0x000000, c.face, 1);
    }
    RECTL a = textArea(hwnd, m);
    // Set after the background and border are drawn. From here on, sideways shifted text and the
    // partial bottom row cannot spill over the border.
    p.clip(a);
    std::vector<LONG> st = lineStarts(m);
    LONG h = lineHeight(hwnd, m);
    // One row more than fits completely, so that a partly visible last line is drawn too.
    LONG vis = visibleLines(hwnd, m) + 1;
    LONG sa = selMin(m), sb = selMax(m);
    LONG ink = enabled ? c.fg : c.disabledFg;
    for (LONG r = 0; r < vis; ++r) {
        LONG line = m->topLine + r;
        if (line >= (LONG)st.size())
            break;
        LONG s = st[line], e = lineEnd(m, st, line);
        // The row's bottom edge is raised by the descender to get the baseline: top 97, height 14
        // and descender 3 put row 0 at 84 + ... 86 is the result, namely 97 - 14 + 3.
        LONG base = a.yTop - (r + 1) * h + p.descender();
        LONG x0 = a.xLeft - m->xOffset;
        const char *t = m->text.data() + s;
        // Cuts the selection to this line; on a line outside the selection both ends meet and
        // nothing is highlighted.
        LONG a0 = std::clamp(sa, s, e), b0 = std::clamp(sb, s, e);
        // The second condition catches lines where only the line end is selected, such as an empty
        // line within the selection. A selected line end shows as a strip four pixels wide.
        // Without the focus the selection is not shown.
        if (m->focus && sb > sa && (b0 > a0 || (sa <= e && sb > e))) {
            LONG xa = x0 + p.textWidth(t, a0 - s);
            LONG xb = x0 + p.textWidth(t, b0 - s) + (sb > e ? 4 : 0);
            p.textAt(x0, base, t, a0 - s, ink);
            p.fill(RECTL{xa, base - p.descender(), xb, base - p.descender() + h}, c.hiliteBg);
            p.textAt(xa, base, t + (a0 - s), b0 - a0, c.hiliteFg);
            p.textAt(x0 + p.textWidth(t, b0 - s), base, t + (b0 - s), e - b0, ink);
        } else {
            p.textAt(x0, base, t, e - s, ink);
        }
        // The line end belongs to this line and the next line starts one character later, so the
        // cursor is drawn on one line only. It is painted as part of the text, which is why cursor
        // moves and focus changes need a redraw.
        if (m->focus && m->cursor >= s && m->cursor <= e) {
            LONG xc = x0 + p.textWidth(t, m->cursor - s);
            p.line(xc, base - p.descender(), xc, base - p.descender() + h - 1, c.fg);
        }
    }
}

MRESULT handleChar(HWND hwnd, Mle *m, MPARAM mp1, MPARAM mp2)
{
    USHORT fs = SHORT1FROMMP(mp1);
    USHORT ch = SHORT1FROMMP(mp2);
    USHORT vk = SHORT2FROMMP(mp2);
    if (fs & KC_KEYUP)
        return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    bool shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL, alt = fs & KC_ALT;
    bool ro = readOnly(hwnd);
    // Describes the text before the key takes effect. Home and End use it; after an edit it no
    // longer holds.
    std::vector<LONG> st = lineStarts(m);
    LONG line = lineOf(st, m->cursor);

    // Tested before the character branches, so a message carrying both flags acts as its virtual
    // key. Virtual keys not listed fall through to the character tests.
    if (fs & KC_VIRTUALKEY) {
        switch (vk) {
        case VK_LEFT: moveCursor(hwnd, m, m->cursor - 1, shift); return MRFROMLONG(TRUE);
        case VK_RIGHT: moveCursor(hwnd, m, m->cursor + 1, shift); return MRFROMLONG(TRUE);
        case VK_UP: moveCursor(hwnd, m, verticalMove(hwnd, m, -1), shift); return MRFROMLONG(TRUE);
        case VK_DOWN: moveCursor(hwnd, m, verticalMove(hwnd, m, 1), shift); return MRFROMLONG(TRUE);
        case VK_PAGEUP:
            moveCursor(hwnd, m, verticalMove(hwnd, m, -visibleLines(hwnd, m)), shift);
            return MRFROMLONG(TRUE);
        case VK_PAGEDOWN:
            moveCursor(hwnd, m, verticalMove(hwnd, m, visibleLines(hwnd, m)), shift);
            return MRFROMLONG(TRUE);
        case VK_HOME:
            moveCursor(hwnd, m, ctrl ? 0 : st[line], shift);
            return MRFROMLONG(TRUE);
        case VK_END:
            moveCursor(hwnd, m, ctrl ? (LONG)m->text.size() : lineEnd(m, st, line), shift);
            return MRFROMLONG(TRUE);
        case VK_NEWLINE:
        case VK_ENTER:
            if (!ro)
                replaceRange(hwnd, m, selMin(m), selMax(m), "\n");
            return MRFROMLONG(TRUE);
        case VK_TAB:
            // Handed on so that the default processing can use the key, for example to leave the
            // field. Shift+Tab alone is consumed without inserting anything.
            if ((style(hwnd) & MLS_IGNORETAB) || ctrl || alt)
                return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
            if (!ro && !shift)
                replaceRange(hwnd, m, selMin(m), selMax(m), "\t");
            return MRFROMLONG(TRUE);
        case VK_BACKSPACE:
            if (!ro) {
                if (selMax(m) > selMin(m))
                    replaceRange(hwnd, m, selMin(m), selMax(m), "");
                else if (m->cursor > 0)
                    replaceRange(hwnd, m, m->cursor - 1, m->cursor, "");
            }
            return MRFROMLONG(TRUE);
        case VK_DELETE:
            if (ro)
                return MRFROMLONG(TRUE);
            // Shift+Delete cuts. With nothing selected, copy does nothing and the empty
            // replacement is ignored.
            if (shift) {
                copy(m);
                replaceRange(hwnd, m, selMin(m), selMax(m), "");
            } else if (selMax(m) > selMin(m)) {
                replaceRange(hwnd, m, selMin(m), selMax(m), "");
            } else {
                // At the end of the text the range is clamped to nothing, so the key has no effect
                // there.
                replaceRange(hwnd, m, m->cursor, m->cursor + 1, "");
            }
            return MRFROMLONG(TRUE);
        case VK_INSERT:
            if (shift && !ro)
                WinSendMsg(hwnd, MLM_PASTE, MPVOID, MPVOID);
            else if (ctrl)
                copy(m);
            return MRFROMLONG(TRUE);
        default:
            break;
        }
    }
    // Both cases are listed since Shift or Caps Lock may be active. Other Ctrl combinations reach
    // the default procedure, because the next test excludes Ctrl.
    if ((fs & KC_CHAR) && ctrl && !alt) {
        switch (ch) {
        case 'c': case 'C': copy(m); return MRFROMLONG(TRUE);
        case 'x': case 'X': if (!ro) WinSendMsg(hwnd, MLM_CUT, MPVOID, MPVOID); return MRFROMLONG(TRUE);
        case 'v': case 'V': if (!ro) WinSendMsg(hwnd, MLM_PASTE, MPVOID, MPVOID); return MRFROMLONG(TRUE);
        }
    }
    // Accepts single-byte characters and leaves out control codes. In a read-only field the key
    // still counts as handled.
    if ((fs & KC_CHAR) && !ctrl && !alt && ch >= 0x20 && ch <= 0xff) {
        if (!ro)
            replaceRange(hwnd, m, selMin(m), selMax(m), std::string(1, (char)ch));
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT EXPENTRY mleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Mle *m = data<Mle>(hwnd);
    // Messages that arrive before WM_CREATE or after WM_DESTROY find no state and get default
    // handling.
    if (!m && msg != WM_CREATE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    switch (msg) {
    case WM_CREATE: {
        m = new Mle;
        // Attached before the scroll bars are created, so messages reaching this window in the
        // meantime already find the state.
        setData(hwnd, m);
        PMLECTLDATA pd = (PMLECTLDATA)PVOIDFROMMP(mp1);
        if (pd && pd->cbCtlData >= sizeof(MLECTLDATA)) {
            if (pd->afIEFormat <= MLFIE_WINFMT)
                m->format = pd->afIEFormat;
            // Zero or a negative count keeps the default of no limit.
            if (pd->cchText > 0)
                m->limit = (LONG)pd->cchText;
        }
        std::string t = createText(mp2);
        m->text = imported(t.data(), t.size());
        // Measured after conversion, so a line end counts as one. The initial text is cut without
        // MLN_OVERFLOW, and as it is stored directly it does not count as a change.
        if (m->limit >= 0 && (LONG)m->text.size() > m->limit)
            m->text.resize(m->limit);
        ULONG st = style(hwnd);
        if (st & MLS_VSCROLL)
            m->vscroll = WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, hwnd,
                                         HWND_TOP, kVScrollId, NULL, NULL);
        if (st & MLS_HSCROLL)
            m->hscroll = WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0, hwnd,
                                         HWND_TOP, kHScrollId, NULL, NULL);
        // The bars were created with no size, so this gives them their first position and range.
        placeScrollBars(hwnd, m);
        return MRFROMLONG(FALSE);
    }
    case WM_DESTROY:
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        // Detached before deletion, so a later message cannot reach freed memory through the
        // window data.
        setData(hwnd, nullptr);
        delete m;
        return 0;

    case WM_SIZE:
        placeScrollBars(hwnd, m);
        redraw(hwnd, m);
        return 0;
    case WM_PAINT:
        paint(hwnd, m);
        return 0;
    case WM_PRESPARAMCHANGED:
        m->lineHeight = 0;
        updateScrollBars(hwnd, m);
        redraw(hwnd, m);
        break;
    case WM_ENABLE:
    case WM_SYSCOLORCHANGE:
        redraw(hwnd, m);
        break;

    case WM_VSCROLL: {
        LONG top = m->topLine;
        scrollTarget(mp2, top, visibleLines(hwnd, m), &top);
        LONG old = m->topLine;
        m->topLine = top;
        updateScrollBars(hwnd, m);
        // The clamped value is compared, so scrolling against either end neither repaints nor
        // notifies.
        if (old != m->topLine) {
            redraw(hwnd, m);
            notify(hwnd, MLN_VSCROLL, MPFROMHWND(hwnd));
        }
        return 0;
    }
    case WM_HSCROLL: {
        LONG x = m->xOffset;
        switch (SHORT2FROMMP(mp2)) {
        case SB_LINELEFT: x -= 8; break;
        case SB_LINERIGHT: x += 8; break;
        case SB_PAGELEFT: x -= 64; break;
        case SB_PAGERIGHT: x += 64; break;
        case SB_SLIDERTRACK:
        // The slider reports its position directly in pixels, since the bar's range was set to the
        // largest offset.
        case SB_SLIDERPOSITION: x = (SHORT)SHORT1FROMMP(mp2); break;
        }
        LONG old = m->xOffset;
        m->xOffset = x;
        updateScrollBars(hwnd, m);
        if (old != m->xOffset) {
            redraw(hwnd, m);
            notify(hwnd, MLN_HSCROLL, MPFROMHWND(hwnd));
        }
        return 0;
    }

    case WM_BUTTON1DOWN:
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, hwnd);
        // Shift keeps the old anchor, so the click extends the selection to the clicked point.
        moveCursor(hwnd, m, hitPoint(hwnd, m, mousePos(mp1)), (SHORT2FROMMP(mp2) & KC_SHIFT) != 0);
        // Keeps mouse messages coming when the drag leaves the window, and makes sure that the
        // button release ends the tracking.
        WinSetCapture(HWND_DESKTOP, hwnd);
        m->tracking = true;
        return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
        if (m->tracking) {
            moveCursor(hwnd, m, hitPoint(hwnd, m, mousePos(mp1)), true);
            return MRFROMLONG(TRUE);
        }
        return controlPointer(hwnd, SPTR_TEXT);
    case WM_BUTTON1UP:
        if (m->tracking) {
            m->tracking = false;
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
            return MRFROMLONG(TRUE);
        }
        break;

    case WM_CHAR:
        if (!WinIsWindowEnabled(hwnd))
            break;
        return handleChar(hwnd, m, mp1, mp2);

    case WM_SETFOCUS: {
        bool got = SHORT1FROMMP(mp2) != 0;
        m->focus = got;
        redraw(hwnd, m);
        notify(hwnd, got ? MLN_SETFOCUS : MLN_KILLFOCUS, MPFROMHWND(hwnd));
        return 0;
    }
    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_MLE);

    case WM_SETWINDOWPARAMS: {
        PWNDPARAMS pwp = (PWNDPARAMS)PVOIDFROMMP(mp1);
        std::string s;
        if (setWindowParams(s, pwp)) {
            std::string t = imported(s.data(), s.size());
            // Text that is too long is cut to the limit here, whereas replaceRange would refuse it
            // as a whole.
            if (m->limit >= 0 && (LONG)t.size() > m->limit)
                t.resize(m->limit);
            m->text = t;
            // The old positions may lie beyond the new text, so they are reset before changedText
            // uses them. Unlike the text given at creation, this sets the changed flag and sends
            // MLN_CHANGE.
            m->anchor = m->cursor = 0;
            m->topLine = 0;
            m->xOffset = 0;
            changedText(hwnd, m);
            return MRFROMLONG(TRUE);
        }
        break;
    }
    case WM_QUERYWINDOWPARAMS:
        if (queryWindowParams(exported(m, 0, m->text.size()), (PWNDPARAMS)PVOIDFROMMP(mp1)))
            return MRFROMLONG(TRUE);
        break;

    // ---- MLM_* ----------------------------------------------------------------
    case MLM_SETTEXTLIMIT: {
        // A negative value removes the limit and therefore skips the length check.
        LONG lim = LONGFROMMP(mp1);
        if (lim >= 0 && (LONG)m->text.size() > lim)
            return MRFROMLONG(MLN_TEXTOVERFLOW);   // PM refuses a limit below the text
        m->limit = lim;
        return MRFROMLONG(0);
    }
    case MLM_QUERYTEXTLIMIT:
        return MRFROMLONG(m->limit);
    case MLM_SETREADONLY: {
        bool was = readOnly(hwnd);
        ULONG st = style(hwnd);
        WinSetWindowULong(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? (st | MLS_READONLY) : (st & ~MLS_READONLY));
        return MRFROMLONG(was);
    }
    case MLM_QUERYREADONLY:
        return MRFROMLONG(readOnly(hwnd));
    case MLM_QUERYCHANGED:
        return MRFROMLONG(m->changed);
    case MLM_SETCHANGED: {
        bool was = m->changed;
        m->changed = SHORT1FROMMP(mp1) != 0;
        return MRFROMLONG(was);
    }
    case MLM_SETWRAP:
        return MRFROMLONG(SHORT1FROMMP(mp1) ? FALSE : TRUE);
    case MLM_QUERYWRAP:
        return MRFROMLONG(FALSE);
    case MLM_QUERYLINECOUNT:
        return MRFROMLONG(lineStarts(m).size());
    case MLM_CHARFROMLINE: {
        std::vector<LONG> st = lineStarts(m);
        LONG line = LONGFROMMP(mp1);
        // A negative line number asks for the start of the line with the cursor.
        if (line < 0)
            line = lineOf(st, m->cursor);
        if (line >= (LONG)st.size())
            return MRFROMLONG(-1);
        return MRFROMLONG(st[line]);
    }
    case MLM_LINEFROMCHAR: {
        LONG ipt = LONGFROMMP(mp1);
        if (ipt < 0)
            ipt = m->cursor;
        // A point equal to the text size is valid: it is the position behind the last character.
        if (ipt > (LONG)m->text.size())
            return MRFROMLONG(-1);
        return MRFROMLONG(lineOf(lineStarts(m), ipt));
    }
    case MLM_QUERYLINELENGTH: {
        std::vector<LONG> st = lineStarts(m);
        LONG ipt = LONGFROMMP(mp1);
        if (ipt < 0)
            ipt = m->cursor;
        if (ipt > (LONG)m->text.size())
            return MRFROMLONG(0);
        LONG line = lineOf(st, ipt);
        LONG e = lineEnd(m, st, line);
        // The line end counts as it is exported.
        LONG nl = e < (LONG)m->text.size() ? (crlf(m) ? 2 : 1) : 0;
        // For "ab\ncd" in CF_TEXT format the first line gives 2 + 2 = 4 and the last, having no
        // line end, 2.
        return MRFROMLONG(e - st[line] + nl);
    }
    case MLM_QUERYTEXTLENGTH:
        return MRFROMLONG(m->text.size());
    case MLM_QUERYFORMATTEXTLENGTH: {
        LONG from = LONGFROMMP(mp1), count = LONGFROMMP(mp2);
        if (count < 0)
            count = m->text.size();
        // count is in stored characters, the result in exported bytes: the first 3 characters of
        // "ab\ncd" give 4 with CR LF.
        return MRFROMLONG(exported(m, from, count).size());
    }
    case MLM_QUERYFORMATLINELENGTH:
        return WinSendMsg(hwnd, MLM_QUERYLINELENGTH, mp1, mp2);
    case MLM_FORMAT: {
        ULONG f = LONGFROMMP(mp1);
        if (f > MLFIE_WINFMT)
            return MRFROMLONG(FALSE);
        // The stored text is not touched; only later conversions and length queries follow the new
        // format.
        m->format = f;
        return MRFROMLONG(TRUE);
    }
    case MLM_SETIMPORTEXPORT:
        m->ieBuffer = PVOIDFROMMP(mp1);
        m->ieSize = LONGFROMMP(mp2);
        return MRFROMLONG(m->ieBuffer != nullptr);
    case MLM_IMPORT: {
        PIPT pipt = (PIPT)PVOIDFROMMP(mp1);
        ULONG n = std::min<ULONG>(LONGFROMMP(mp2), m->ieSize);
        if (!pipt || !m->ieBuffer)
            return MRFROMLONG(0);
        std::string t = imported((const char *)m->ieBuffer, n);
        // A negative point appends to the text. The text goes in at the point without replacing
        // the selection, which afterwards collapses behind it.
        LONG at = *pipt < 0 ? (LONG)m->text.size() : std::min<LONG>(*pipt, m->text.size());
        if (!replaceRange(hwnd, m, at, at, t))
            return MRFROMLONG(0);
        *pipt = at + (LONG)t.size();
        // Reports the bytes taken from the buffer, not the characters inserted: for "a\r\nb" it
        // returns 4 while the insertion point advances by 3.
        return MRFROMLONG(n);
    }
    case MLM_EXPORT: {
        PIPT pipt = (PIPT)PVOIDFROMMP(mp1);
        PULONG pcb = (PULONG)PVOIDFROMMP(mp2);
        if (!pipt || !pcb || !m->ieBuffer)
            return MRFROMLONG(0);
        LONG from = std::clamp<LONG>(*pipt, 0, m->text.size());
        ULONG room = std::min(*pcb, m->ieSize);
        // Whole characters only: a CR LF pair is not split.
        std::string out;
        LONG i = from;
        while (i < (LONG)m->text.size()) {
            std::string piece = exported(m, i, 1);
            // With room for 3 bytes, "ab\ncd" stops after "ab", because CR LF would make 4. The
            // insertion point then stands at the line end, where the next call goes on, and the
            // byte count keeps the unused remainder of 1.
            if (out.size() + piece.size() > room)
                break;
            out += piece;
            ++i;
        }
        memcpy(m->ieBuffer, out.data(), out.size());
        *pipt = i;
        *pcb -= out.size();
        return MRFROMLONG(out.size());
    }
    case MLM_DELETE: {
        LONG from = LONGFROMMP(mp1), count = LONGFROMMP(mp2);
        if (from < 0 || from > (LONG)m->text.size() || count < 0)
            return MRFROMLONG(0);
        // Limited to what is left behind from, so the returned count is the number of characters
        // really removed.
        LONG n = std::min<LONG>(count, m->text.size() - from);
        replaceRange(hwnd, m, from, from + n, "");
        return MRFROMLONG(n);
    }
    case MLM_INSERT: {
        PCSZ s = (PCSZ)PVOIDFROMMP(mp1);
        if (!s)
            return MRFROMLONG(0);
        std::string t = imported(s, strlen(s));
        if (!replaceRange(hwnd, m, selMin(m), selMax(m), t))
            return MRFROMLONG(0);
        // The length in LF form, which can be less than the length of the string passed in.
        return MRFROMLONG(t.size());
    }
    case MLM_SETSEL: {
        LONG n = m->text.size();
        // The two ends are clamped one by one and not sorted, so a caller can place the cursor
        // before the anchor.
        m->anchor = std::clamp<LONG>(LONGFROMMP(mp1), 0, n);
        m->cursor = std::clamp<LONG>(LONGFROMMP(mp2), 0, n);
        ensureVisible(hwnd, m);
        redraw(hwnd, m);
        return MRFROMLONG(TRUE);
    }
    case MLM_QUERYSEL:
        switch (SHORT1FROMMP(mp1)) {
        case MLFQS_MINMAXSEL: return MRFROM2SHORT(selMin(m), selMax(m));
        case MLFQS_MINSEL: return MRFROMLONG(selMin(m));
        case MLFQS_MAXSEL: return MRFROMLONG(selMax(m));
        case MLFQS_ANCHORSEL: return MRFROMLONG(m->anchor);
        case MLFQS_CURSORSEL: return MRFROMLONG(m->cursor);
        }
        return MRFROMLONG(0);
    case MLM_QUERYSELTEXT: {
        PCH buf = (PCH)PVOIDFROMMP(mp1);
        std::string t = exported(m, selMin(m), selMax(m) - selMin(m));
        // The buffer must hold the exported selection plus the closing zero, as no size is passed.
        // A null buffer just asks for the length, without the zero.
        if (buf) {
            memcpy(buf, t.data(), t.size());
            buf[t.size()] = '\0';
        }
        return MRFROMLONG(t.size());
    }
    case MLM_QUERYFIRSTCHAR: {
        std::vector<LONG> st = lineStarts(m);
        return MRFROMLONG(st[std::min<LONG>(m->topLine, st.size() - 1)]);
    }
    case MLM_SETFIRSTCHAR: {
        LONG ipt = LONGFROMMP(mp1);
        if (ipt < 0 || ipt > (LONG)m->text.size())
            return MRFROMLONG(FALSE);
        // Near the end of the text updateScrollBars may choose an earlier top line to keep the
        // last page full; the result is TRUE all the same.
        m->topLine = lineOf(lineStarts(m), ipt);
        updateScrollBars(hwnd, m);
        redraw(hwnd, m);
        return MRFROMLONG(TRUE);
    }
    case MLM_CUT:
        if (readOnly(hwnd) || selMax(m) == selMin(m))
            return MRFROMLONG(0);
        // Has to come before the replacement, which removes the selected text and collapses the
        // selection.
        copy(m);
        return MRFROMLONG(replaceRange(hwnd, m, selMin(m), selMax(m), ""));
    case MLM_COPY:
        copy(m);
        return MRFROMLONG(selMax(m) > selMin(m));
    case MLM_CLEAR:
        if (readOnly(hwnd) || selMax(m) == selMin(m))
            return MRFROMLONG(0);
        return MRFROMLONG(replaceRange(hwnd, m, selMin(m), selMax(m), ""));
    case MLM_PASTE: {
        if (readOnly(hwnd))
            return MRFROMLONG(0);
        std::string t = clipboardGet();
        // Replaces the selection in one step, so a paste over the limit fails as a whole and the
        // selected text stays.
        return MRFROMLONG(replaceRange(hwnd, m, selMin(m), selMax(m), imported(t.data(), t.size())));
    }
    case MLM_ENABLEREFRESH:
        m->refresh = true;
        // Repaints everything, since requests made while refresh was off left no trace.
        WinInvalidateRect(hwnd, NULL, FALSE);
        return MRFROMLONG(TRUE);
    case MLM_DISABLEREFRESH:
        m->refresh = false;
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

// mleProc has internal linkage, so other source files obtain the window procedure through this
// function.
PFNWP mleWindowProc() { return mleProc; }

} // namespace os2::ctl
