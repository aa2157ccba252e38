// WC_SCROLLBAR: vertical or horizontal, two arrows, a track and a thumb.
//
// The scroll bar only reports: WM_VSCROLL / WM_HSCROLL with SB_* commands
// go to the owner, which moves the thumb with SBM_SETPOS. While the thumb
// is dragged it follows the pointer (SB_SLIDERTRACK); the release reports
// SB_SLIDERPOSITION. Every press ends with SB_ENDSCROLL. Held arrows and
// pages repeat on a timer.
#include "ctlcommon.hpp"
#include "ctlclasses.hpp"

#include <algorithm>

namespace os2::ctl {
namespace {

// Implements the scroll bar's window procedure around one ScrollBar record per window, allocated
// in WM_CREATE and freed in WM_DESTROY. Painting, hit testing and dragging all take their geometry
// from layout, so what is drawn and what can be clicked agree. A button press captures the pointer
// and is classed by hit. Arrow and page presses send a command at once and again on timer ticks
// but leave pos alone, while a thumb drag moves trackPos and commits it to pos in endPress.
constexpr ULONG kRepeatTimer = TID_USERMAX - 1;
// Milliseconds. A held arrow reports at the press, then after about 350, 410, 470 and so on.
constexpr ULONG kRepeatDelay = 350, kRepeatRate = 60;

// The pages are the stretches of track before and after the thumb. NONE means both that nothing
// was hit and that nothing is pressed.
enum Part { NONE, ARROW1, ARROW2, PAGE1, PAGE2, THUMB };

// WM_CREATE and SBM_SETSCROLLBAR put first and last in ascending order and SBM_SETPOS clamps pos
// between them. std::clamp and the thumb arithmetic depend on that order.
struct ScrollBar {
    SHORT first = 0, last = 0, pos = 0;
    SHORT visible = 0, total = 0;
    Part pressed = NONE;
    // Whether the pointer is still over the pressed arrow or page. It governs both the pressed
    // look and the timer repeats.
    bool inside = false;
    // False until the first timer tick, which switches the timer from the long delay to the short
    // rate.
    bool repeating = false;
    LONG grab = 0;          // pointer offset into the thumb
    // Thumb position during a drag, kept apart from pos so that an SBM_SETPOS from the owner does
    // not pull the drawn thumb from under the pointer.
    SHORT trackPos = 0;
    bool focus = false;
};

bool vertical(HWND hwnd) { return (style(hwnd) & SBS_VERT) != 0; }

void redraw(HWND hwnd) { WinInvalidateRect(hwnd, NULL, FALSE); }

struct Layout {
    RECTL arrow1, arrow2, track, thumb;
    bool hasThumb;
};

// Arrow 1 is up (vertical) or left; the track runs between the arrows.
Layout layout(HWND hwnd, const ScrollBar *s, SHORT atPos)
{
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    Layout l;
    bool v = vertical(hwnd);
    LONG len = v ? rc.yTop - rc.yBottom : rc.xRight - rc.xLeft;
    LONG thick = v ? rc.xRight - rc.xLeft : rc.yTop - rc.yBottom;
    // Arrows are square until the bar gets too short, then share its length: 16 thick and 20 long
    // gives two arrows of 10 and no track.
    LONG a = std::min(thick, len / 2);
    LONG trackLen = len - 2 * a;
    LONG range = (LONG)s->last - s->first;
    LONG thumbLen;
    // The thumb shows the visible share of the total: a track of 200 with 10 of 50 visible gives
    // 40, and never less than 8 is asked for. With everything visible it fills the track; without
    // usable sizes it is square.
    if (s->total > 0 && s->visible > 0 && s->visible < s->total)
        thumbLen = std::max<LONG>(8, trackLen * s->visible / s->total);
    else if (s->total > 0 && s->visible >= s->total)
        thumbLen = trackLen;
    else
        thumbLen = std::min<LONG>(thick, trackLen);
    // The minimum of 8 can exceed a tiny track; this cap keeps trackLen - thumbLen from going
    // negative below.
    thumbLen = std::min(thumbLen, trackLen);
    // An empty range, a short track or a disabled window has no thumb, and hit then refuses the
    // whole track, so paging stops as well.
    l.hasThumb = range > 0 && trackLen >= 8 && WinIsWindowEnabled(hwnd);
    LONG off = 0;
    // Scales the position to the free track: range 0 to 100, position 25, track 200 and thumb 40
    // give 25 * 160 / 100 = 40. The test also prevents a division by zero.
    if (range > 0)
        off = (LONG)(atPos - s->first) * (trackLen - thumbLen) / range;
    if (v) {
        l.arrow1 = RECTL{rc.xLeft, rc.yTop - a, rc.xRight, rc.yTop};
        l.arrow2 = RECTL{rc.xLeft, rc.yBottom, rc.xRight, rc.yBottom + a};
        l.track = RECTL{rc.xLeft, rc.yBottom + a, rc.xRight, rc.yTop - a};
        // Window y coordinates grow upward, so the first position is at the track's top and the
        // offset is subtracted.
        LONG top = l.track.yTop - off;
        l.thumb = RECTL{rc.xLeft, top - thumbLen, rc.xRight, top};
    } else {
        l.arrow1 = RECTL{rc.xLeft, rc.yBottom, rc.xLeft + a, rc.yTop};
        l.arrow2 = RECTL{rc.xRight - a, rc.yBottom, rc.xRight, rc.yTop};
        l.track = RECTL{rc.xLeft + a, rc.yBottom, rc.xRight - a, rc.yTop};
        LONG left = l.track.xLeft + off;
        l.thumb = RECTL{left, rc.yBottom, left + thumbLen, rc.yTop};
    }
    return l;
}

Part hit(HWND hwnd, const ScrollBar *s, POINTL pt)
{
    // Using pos is enough here, because no hit test is made while the thumb is being dragged.
    Layout l = layout(hwnd, s, s->pos);
    if (inRect(l.arrow1, pt))
        return ARROW1;
    if (inRect(l.arrow2, pt))
        return ARROW2;
    if (!l.hasThumb || !inRect(l.track, pt))
        return NONE;
    if (inRect(l.thumb, pt))
        return THUMB;
    bool before = vertical(hwnd) ? pt.y >= l.thumb.yTop : pt.x < l.thumb.xLeft;
    return before ? PAGE1 : PAGE2;
}

// The message is sent, not posted: an owner that answers with SBM_SETPOS has changed pos before
// this returns, so callers must have their state in order first.
void report(HWND hwnd, USHORT cmd, SHORT pos)
{
    WinSendMsg(owner(hwnd), vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL,
               MPFROMSHORT(id(hwnd)), MPFROM2SHORT(pos, cmd));
}

// Passes the current position unchanged, since the step size is the owner's decision. THUMB and
// NONE send nothing.
void act(HWND hwnd, ScrollBar *s, Part part)
{
    switch (part) {
    case ARROW1: report(hwnd, SB_LINEUP, s->pos); break;
    case ARROW2: report(hwnd, SB_LINEDOWN, s->pos); break;
    case PAGE1: report(hwnd, SB_PAGEUP, s->pos); break;
    case PAGE2: report(hwnd, SB_PAGEDOWN, s->pos); break;
    default: break;
    }
}

// The position that puts the thumb under the pointer.
SHORT posFromPointer(HWND hwnd, ScrollBar *s, POINTL pt)
{
    // Only the track and the thumb's length are used, and neither depends on the position passed
    // in.
    Layout l = layout(hwnd, s, s->first);
    LONG range = (LONG)s->last - s->first;
    if (range <= 0)
        return s->first;
    LONG trackLen, thumbLen, off;
    if (vertical(hwnd)) {
        trackLen = l.track.yTop - l.track.yBottom;
        thumbLen = l.thumb.yTop - l.thumb.yBottom;
        // Adding grab to the pointer gives the thumb's top edge, so the thumb does not jump to the
        // pointer when a drag begins.
        off = l.track.yTop - (pt.y + s->grab);
    } else {
        trackLen = l.track.xRight - l.track.xLeft;
        thumbLen = l.thumb.xRight - l.thumb.xLeft;
        off = pt.x - s->grab - l.track.xLeft;
    }
    LONG span = trackLen - thumbLen;
    // A thumb that fills the track cannot move, and the division below needs a positive span.
    if (span <= 0)
        return s->first;
    // Half the span is added to round to the nearest position: with range 100, span 160 and offset
    // 41, (4100 + 80) / 160 gives 26. The clamp handles a pointer dragged past either end.
    LONG p = s->first + (off * range + span / 2) / span;
    return (SHORT)std::clamp<LONG>(p, s->first, s->last);
}

// A filled triangle pointing up/left (firstOne) or down/right.
void arrow(Paint &p, const RECTL &r, bool v, bool firstOne, LONG ink)
{
    LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2;
    LONG n = std::max<LONG>(2, std::min(r.xRight - r.xLeft, r.yTop - r.yBottom) / 4);
    // Draws one line per step starting at the tip, each reaching one unit further to both sides.
    for (LONG i = 0; i < n; ++i) {
        if (v) {
            LONG y = firstOne ? cy + n / 2 - i : cy - n / 2 + i;
            p.line(cx - i, y, cx + i, y, ink);
        } else {
            LONG x = firstOne ? cx - n / 2 + i : cx + n / 2 - i;
            p.line(x, cy - i, x, cy + i, ink);
        }
    }
}

void paint(HWND hwnd, ScrollBar *s)
{
    Paint p(hwnd);
    if (!p.hps())
        return;
    Colors c = colors(hwnd, SYSCLR_WINDOWTEXT, SYSCLR_SCROLLBAR);
    bool enabled = WinIsWindowEnabled(hwnd);
    bool v = vertical(hwnd);
    SHORT at = s->pressed == THUMB ? s->trackPos : s->pos;
    Layout l = layout(hwnd, s, at);
    p.fill(l.track, c.bg);
    // A held page darkens the track between the thumb and that end, but only while the pointer is
    // inside it.
    if (s->pressed == PAGE1 || s->pressed == PAGE2) {
        RECTL pr = l.track;
        if (v) {
            if (s->pressed == PAGE1) pr.yBottom = l.thumb.yTop;
            else pr.yTop = l.thumb.yBottom;
        } else {
            if (s->pressed == PAGE1) pr.xRight = l.thumb.xLeft;
            else pr.xLeft = l.thumb.xRight;
        }
        if (s->inside)
            p.fill(pr, c.dark);
    }
    for (int i = 0; i < 2; ++i) {
        const RECTL &r = i == 0 ? l.arrow1 : l.arrow2;
        bool down = s->inside && s->pressed == (i == 0 ? ARROW1 : ARROW2);
        p.fill(r, c.face);
        if (down)
            p.border3d(r, c.dark, c.light, 1);
        else
            p.border3d(r, c.light, c.dark, 1);
        // The arrows are also greyed on an enabled bar whose range is empty.
        arrow(p, r, v, i == 0, enabled && s->last > s->first ? c.fg : c.disabledFg);
    }
    if (l.hasThumb) {
        p.fill(l.thumb, c.face);
        p.border3d(l.thumb, c.light, c.dark, 1);
        if (s->focus) {
            RECTL fr{l.thumb.xLeft + 2, l.thumb.yBottom + 2, l.thumb.xRight - 2, l.thumb.yTop - 2};
            p.focusRect(fr, c.fg);
        }
    }
}

void endPress(HWND hwnd, ScrollBar *s, POINTL pt)
{
    HAB hab = WinQueryAnchorBlock(hwnd);
    WinStopTimer(hab, hwnd, kRepeatTimer);
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    // The pressed part is remembered and cleared before anything is reported, so the owner's
    // reaction meets a bar that is no longer pressed.
    Part was = s->pressed;
    s->pressed = NONE;
    if (was == THUMB) {
        SHORT np = s->trackPos;
        // Committed before the report, so an owner that queries the position or sets another one
        // works from the final value.
        s->pos = np;
        redraw(hwnd);
        report(hwnd, SB_SLIDERPOSITION, np);
    } else {
        redraw(hwnd);
    }
    // Reads pos again, so the message carries whatever the owner set while handling the previous
    // report.
    report(hwnd, SB_ENDSCROLL, s->pos);
}

MRESULT EXPENTRY scrollProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    ScrollBar *s = data<ScrollBar>(hwnd);
    // Without a record, before WM_CREATE or after WM_DESTROY, messages take the default path.
    if (!s && msg != WM_CREATE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    switch (msg) {
    case WM_CREATE: {
        s = new ScrollBar;
        PSBCDATA pd = (PSBCDATA)PVOIDFROMMP(mp1);
        // Creation data that is absent or too small leaves the zero defaults, an empty range
        // without a thumb.
        if (pd && pd->cb >= sizeof(SBCDATA)) {
            s->first = std::min(pd->posFirst, pd->posLast);
            s->last = std::max(pd->posFirst, pd->posLast);
            s->pos = std::clamp(pd->posThumb, s->first, s->last);
            s->visible = pd->cVisible;
            s->total = pd->cTotal;
        }
        setData(hwnd, s);
        return MRFROMLONG(FALSE);
    }
    case WM_DESTROY:
        // The window can be destroyed in mid-press, so the timer and the capture are released
        // before the record goes.
        WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        setData(hwnd, nullptr);
        delete s;
        return 0;

    case WM_PAINT:
        paint(hwnd, s);
        return 0;

    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        // A further press during an active one is swallowed, so pressed and grab are not
        // overwritten.
        if (!WinIsWindowEnabled(hwnd) || s->pressed != NONE)
            return MRFROMLONG(TRUE);
        POINTL pt = mousePos(mp1);
        Part part = hit(hwnd, s, pt);
        if (part == NONE)
            return MRFROMLONG(TRUE);
        if (style(hwnd) & WS_TABSTOP)
            WinSetFocus(HWND_DESKTOP, hwnd);
        s->pressed = part;
        s->inside = true;
        WinSetCapture(HWND_DESKTOP, hwnd);
        if (part == THUMB) {
            Layout l = layout(hwnd, s, s->pos);
            s->grab = vertical(hwnd) ? l.thumb.yTop - pt.y : pt.x - l.thumb.xLeft;
            s->trackPos = s->pos;
        } else {
            act(hwnd, s, part);
            s->repeating = false;
            WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatDelay);
        }
        redraw(hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_MOUSEMOVE:
        if (s->pressed == THUMB) {
            SHORT np = posFromPointer(hwnd, s, mousePos(mp1));
            // Reports only real changes of position; small pointer moves often round to the same
            // one.
            if (np != s->trackPos) {
                s->trackPos = np;
                redraw(hwnd);
                report(hwnd, SB_SLIDERTRACK, np);
            }
            return MRFROMLONG(TRUE);
        }
        if (s->pressed != NONE) {
            Part under = hit(hwnd, s, mousePos(mp1));
            // Sliding off the part pauses the repeats and sliding back resumes them; the capture
            // keeps the moves coming from outside the window.
            bool in = under == s->pressed;
            if (in != s->inside) {
                s->inside = in;
                redraw(hwnd);
            }
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_BUTTON1UP:
        if (s->pressed != NONE) {
            endPress(hwnd, s, mousePos(mp1));
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) == kRepeatTimer) {
            if (s->pressed != NONE && s->pressed != THUMB && s->inside)
                act(hwnd, s, s->pressed);
            if (!s->repeating) {
                s->repeating = true;
                // Starting the same timer id again replaces its interval.
                WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatRate);
            }
            return 0;
        }
        break;

    case WM_CHAR: {
        USHORT fs = SHORT1FROMMP(mp1);
        USHORT vk = SHORT2FROMMP(mp2);
        if (!(fs & KC_VIRTUALKEY) || !WinIsWindowEnabled(hwnd))
            break;
        bool v = vertical(hwnd);
        USHORT cmd = 0;
        if ((v && vk == VK_UP) || (!v && vk == VK_LEFT)) cmd = SB_LINEUP;
        else if ((v && vk == VK_DOWN) || (!v && vk == VK_RIGHT)) cmd = SB_LINEDOWN;
        else if (vk == VK_PAGEUP) cmd = SB_PAGEUP;
        else if (vk == VK_PAGEDOWN) cmd = SB_PAGEDOWN;
        if (!cmd)
            break;
        // Each key-down message sends a command, and the release closes the series as a button
        // release does.
        if (fs & KC_KEYUP)
            report(hwnd, SB_ENDSCROLL, s->pos);
        else
            report(hwnd, cmd, s->pos);
        return MRFROMLONG(TRUE);
    }

    case WM_SETFOCUS:
        s->focus = SHORT1FROMMP(mp2) != 0;
        redraw(hwnd);
        return 0;

    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_SIZE:
        redraw(hwnd);
        break;

    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_SCROLLBAR);

    case SBM_SETSCROLLBAR: {
        SHORT a = (SHORT)SHORT1FROMMP(mp2), b = (SHORT)SHORT2FROMMP(mp2);
        s->first = std::min(a, b);
        s->last = std::max(a, b);
        s->pos = std::clamp((SHORT)SHORT1FROMMP(mp1), s->first, s->last);
        redraw(hwnd);
        return MRFROMLONG(TRUE);
    }
    case SBM_SETPOS: {
        SHORT np = std::clamp((SHORT)SHORT1FROMMP(mp1), s->first, s->last);
        // Sends nothing to the owner, so an owner may call this from its scroll handler without
        // causing a loop.
        if (np != s->pos) {
            s->pos = np;
            redraw(hwnd);
        }
        return MRFROMLONG(TRUE);
    }
    case SBM_QUERYPOS:
        return MRFROMSHORT(s->pos);
    case SBM_QUERYRANGE:
        return MRFROM2SHORT(s->first, s->last);
    case SBM_SETTHUMBSIZE:
        s->visible = (SHORT)SHORT1FROMMP(mp1);
        s->total = (SHORT)SHORT2FROMMP(mp1);
        redraw(hwnd);
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

// scrollProc is local to this unit; the class registration gets it through this getter.
PFNWP scrollBarWindowProc() { return scrollProc; }

} // namespace os2::ctl
