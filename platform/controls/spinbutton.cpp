// WC_SPINBUTTON: an entry field with up and down arrows that steps through
// a numeric range or an array of texts, wrapping at the ends.
//
// The entry field is a child owned by the spin button: its EN_CHANGE and
// focus notifications come here and go on to the owner as SPBN_*. Keys it
// does not use (the arrows) reach the spin button as its owner.
// Master/servant coupling is not supported: SPBM_SETMASTER answers FALSE.
#include "ctlcommon.hpp"
#include "ctlclasses.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace os2::ctl {
namespace {

// Implements the spin button's window procedure around one Spin record per window and a child
// entry field that shows the value. Between steps the entry's text may be ahead of the record, so
// spin and SPBM_QUERYVALUE parse it first. The arrows, the Up and Down keys, SPBM_SPINUP,
// SPBM_SPINDOWN and the repeat timer all step through spin, which wraps and then writes the text
// back with showValue. Whether the array is empty decides between numeric and text mode
// throughout.
constexpr ULONG kEntryId = 0x7ffc;
constexpr ULONG kRepeatTimer = TID_USERMAX - 2;
// Milliseconds: the first repeat comes after the long delay, later ones at the short rate.
constexpr ULONG kRepeatDelay = 350, kRepeatRate = 80;

// Numeric mode uses lower, upper and value; array mode uses index. The set that is not in use
// keeps its old contents.
struct Spin {
    LONG lower = 0, upper = 0, value = 0;
    std::vector<std::string> array;     // empty: numeric
    LONG index = 0;
    USHORT textLimit = 11;
    HWND entry = NULLHANDLE;
    int pressed = 0;                    // +1 up arrow, -1 down arrow
    bool repeating = false;
};

// The class procedure under the subclass; the same for every instance.
std::atomic<PFNWP> gEntryProc{nullptr};

// Setting limits clears the array and so returns the control to numeric mode, as does
// SPBM_SETARRAY with no texts.
bool numeric(const Spin *s) { return s->array.empty(); }

RECTL arrowColumn(HWND hwnd)
{
    RECTL rc;
    WinQueryWindowRect(hwnd, &rc);
    // WM_CREATE sizes the entry with this same rule, 14 wide or half of a narrow control, so the
    // two must change together.
    LONG w = std::min<LONG>(14, (rc.xRight - rc.xLeft) / 2);
    rc.xLeft = rc.xRight - w;
    return rc;
}

void redraw(HWND hwnd) { WinInvalidateRect(hwnd, NULL, FALSE); }

std::string valueText(HWND hwnd, const Spin *s)
{
    // An index outside the array yields an empty text instead of reading past its end.
    if (!numeric(s))
        return s->index >= 0 && s->index < (LONG)s->array.size() ? s->array[s->index] : "";
    char buf[16];
    if (style(hwnd) & SPBS_PADWITHZEROS) {
        // The sign counts towards the width: with a text limit of 4, 7 becomes 0007 and -7 becomes
        // -007. Capping the width at 11 keeps the padded text within buf.
        int width = std::min<int>(s->textLimit, 11);
        if (s->value < 0)
            snprintf(buf, sizeof buf, "-%0*ld", std::max(width - 1, 1), -s->value);
        else
            snprintf(buf, sizeof buf, "%0*ld", width, s->value);
    } else {
        snprintf(buf, sizeof buf, "%ld", s->value);
    }
    return buf;
}

// Shows what the record holds, so value or index must be updated before the call.
void showValue(HWND hwnd, Spin *s)
{
    WinSetWindowText(s->entry, valueText(hwnd, s).c_str());
}

std::string entryText(const Spin *s)
{
    // Text past 255 characters is cut off, here and for the callers that parse or return it.
    char buf[256];
    LONG n = WinQueryWindowText(s->entry, sizeof buf, buf);
    return std::string(buf, n > 0 ? n : 0);
}

// The entry's text as a value: true when it is one within the limits (or
// one of the array's texts); *out gets the value (the index).
bool parseEntry(const Spin *s, LONG *out)
{
    std::string t = entryText(s);
    if (!numeric(s)) {
        // The match is exact, including case and blanks, and the first of several equal texts
        // wins.
        for (size_t i = 0; i < s->array.size(); ++i)
            if (s->array[i] == t) {
                *out = i;
                return true;
            }
        return false;
    }
    // Blanks around the number are accepted; an empty or all-blank entry is not a value.
    size_t b = t.find_first_not_of(' ');
    size_t e = t.find_last_not_of(' ');
    if (b == std::string::npos)
        return false;
    t = t.substr(b, e - b + 1);
    // strtol reports overflow through errno but does not reset it, so it is cleared first. The
    // test on end rejects trailing characters, as in 12x.
    errno = 0;
    char *end = nullptr;
    long v = strtol(t.c_str(), &end, 10);
    if (errno || !end || *end)
        return false;
    if (v < s->lower || v > s->upper)
        return false;
    *out = v;
    return true;
}

void spin(HWND hwnd, Spin *s, LONG steps)
{
    LONG cur;
    // Takes over what the user typed, so a step starts from the visible value. Text that does not
    // parse is dropped, and the step starts from the last stored value.
    if (parseEntry(s, &cur)) {
        if (numeric(s))
            s->value = cur;
        else
            s->index = cur;
    }
    if (numeric(s)) {
        LONG span = s->upper - s->lower + 1;
        if (span <= 0)
            return;
        // Wraps on the distance from lower: in 1 to 10, one step up from 10 gives 10 % 10 = 0 and
        // so 1. One step down from 1 gives -1, corrected to 9 and so 10.
        long long v = (long long)s->value - s->lower + steps;
        v %= span;
        if (v < 0)
            v += span;
        s->value = (LONG)(s->lower + v);
    } else {
        LONG n = s->array.size();
        // The remainder of a negative number is negative in C++, hence the added n: with three
        // texts, one step down from index 0 gives 2.
        s->index = ((s->index + steps) % n + n) % n;
    }
    showValue(hwnd, s);
}

void paint(HWND hwnd, Spin *s)
{
    Paint p(hwnd);
    if (!p.hps())
        return;
    Colors c = colors(hwnd, SYSCLR_WINDOWTEXT, SYSCLR_BUTTONMIDDLE);
    RECTL col = arrowColumn(hwnd);
    // WM_BUTTON1DOWN splits the column at the same midpoint, so the arrow drawn is the arrow that
    // reacts.
    LONG mid = (col.yBottom + col.yTop) / 2;
    RECTL up{col.xLeft, mid, col.xRight, col.yTop};
    RECTL dn{col.xLeft, col.yBottom, col.xRight, mid};
    bool enabled = WinIsWindowEnabled(hwnd);
    for (int i = 0; i < 2; ++i) {
        const RECTL &r = i == 0 ? up : dn;
        bool down = s->pressed == (i == 0 ? 1 : -1);
        p.fill(r, c.face);
        if (down)
            p.border3d(r, c.dark, c.light, 1);
        else
            p.border3d(r, c.light, c.dark, 1);
        LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2;
        LONG ink = enabled ? c.fg : c.disabledFg;
        for (LONG k = 0; k < 3; ++k) {
            // Three lines of growing width form the triangle, starting from the tip, which is
            // uppermost for the up arrow because y grows upward.
            LONG y = i == 0 ? cy + 1 - k : cy - 1 + k;
            p.line(cx - k, y, cx + k, y, ink);
        }
    }
}

// Digits, a sign and editing keys only, for SPBS_NUMERICONLY.
MRESULT EXPENTRY numericEntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR) {
        USHORT fs = SHORT1FROMMP(mp1);
        USHORT ch = SHORT1FROMMP(mp2);
        // Swallows printable characters other than digits and the minus sign. Codes below the
        // blank, Ctrl and Alt combinations, key releases and virtual keys pass through, which
        // keeps editing possible. A misplaced minus gets in here and is turned down by parseEntry.
        if ((fs & KC_CHAR) && !(fs & (KC_CTRL | KC_ALT | KC_KEYUP)) && ch >= ' ' &&
            !(ch >= '0' && ch <= '9') && ch != '-' && !(fs & KC_VIRTUALKEY))
            return MRFROMLONG(TRUE);
    }
    // Everything else goes on to the entry field's own procedure, saved when the field was
    // subclassed.
    return gEntryProc.load()(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY spinProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Spin *s = data<Spin>(hwnd);
    // Messages before WM_CREATE or after WM_DESTROY find no record and take the default path.
    if (!s && msg != WM_CREATE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    switch (msg) {
    case WM_CREATE: {
        s = new Spin;
        // Attached before the entry is created, so that messages arriving during its creation find
        // the record.
        setData(hwnd, s);
        PCREATESTRUCT pcs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
        ULONG st = style(hwnd);
        ULONG es = WS_VISIBLE | ES_AUTOSCROLL | ((st & SPBS_NOBORDER) ? 0 : ES_MARGIN);
        if (st & SPBS_READONLY)
            es |= ES_READONLY;
        // The centre style shares a bit with the right style, so it is compared as a whole and
        // tested first.
        if ((st & SPBS_JUSTCENTER) == SPBS_JUSTCENTER)
            es |= ES_CENTER;
        else if (st & SPBS_JUSTRIGHT)
            es |= ES_RIGHT;
        LONG cx = pcs ? pcs->cx : 0, cy = pcs ? pcs->cy : 0;
        LONG aw = std::min<LONG>(14, cx / 2);
        // The entry takes the width left of the arrows, 86 of 100, and never a negative one. This
        // window is both its parent and its owner.
        s->entry = WinCreateWindow(hwnd, WC_ENTRYFIELD, "0", es, 0, 0, std::max<LONG>(0, cx - aw), cy,
                                   hwnd, HWND_TOP, kEntryId, NULL, NULL);
        if (s->entry && (st & SPBS_NUMERICONLY)) {
            PFNWP old = WinSubclassWindow(s->entry, numericEntryProc);
            gEntryProc.store(old);
        }
        WinSendMsg(s->entry, EM_SETTEXTLIMIT, MPFROMSHORT(s->textLimit), MPVOID);
        return MRFROMLONG(FALSE);
    }
    case WM_DESTROY:
        // Destruction can come in mid-press, so the timer and the capture are given up before the
        // record is deleted.
        WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
        setData(hwnd, nullptr);
        delete s;
        return 0;

    case WM_SIZE: {
        RECTL rc;
        WinQueryWindowRect(hwnd, &rc);
        RECTL col = arrowColumn(hwnd);
        // The entry starts at x 0, so the left edge of the arrow column is also its width.
        WinSetWindowPos(s->entry, NULLHANDLE, 0, 0, col.xLeft, rc.yTop, SWP_MOVE | SWP_SIZE);
        redraw(hwnd);
        return 0;
    }

    case WM_PAINT:
        paint(hwnd, s);
        return 0;

    case WM_ENABLE:
        WinEnableWindow(s->entry, SHORT1FROMMP(mp1));
        redraw(hwnd);
        break;

    case WM_SETFOCUS:
        // The entry does the editing, so focus given to the control is handed on to it.
        if (SHORT1FROMMP(mp2))
            WinSetFocus(HWND_DESKTOP, s->entry);
        return 0;

    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == kEntryId) {
            switch (SHORT2FROMMP(mp1)) {
            case EN_CHANGE: notify(hwnd, SPBN_CHANGE, MPFROMHWND(hwnd)); break;
            case EN_SETFOCUS: notify(hwnd, SPBN_SETFOCUS, MPFROMHWND(hwnd)); break;
            case EN_KILLFOCUS: notify(hwnd, SPBN_KILLFOCUS, MPFROMHWND(hwnd)); break;
            }
            // Notifications from the entry stop here, including codes that are not passed on.
            return 0;
        }
        break;

    case WM_CHAR: {
        USHORT fs = SHORT1FROMMP(mp1);
        USHORT vk = SHORT2FROMMP(mp2);
        if ((fs & KC_VIRTUALKEY) && (vk == VK_UP || vk == VK_DOWN) && WinIsWindowEnabled(hwnd)) {
            if (fs & KC_KEYUP) {
                notify(hwnd, SPBN_ENDSPIN, MPFROMHWND(hwnd));
            } else {
                // The owner hears of the arrow before the value changes; querying the value at
                // this point gives the one before the step.
                notify(hwnd, vk == VK_UP ? SPBN_UPARROW : SPBN_DOWNARROW, MPFROMHWND(hwnd));
                spin(hwnd, s, vk == VK_UP ? 1 : -1);
            }
            return MRFROMLONG(TRUE);
        }
        break;
    }

    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        if (!WinIsWindowEnabled(hwnd))
            return MRFROMLONG(TRUE);
        POINTL pt = mousePos(mp1);
        RECTL col = arrowColumn(hwnd);
        if (!inRect(col, pt))
            return MRFROMLONG(TRUE);
        WinSetFocus(HWND_DESKTOP, s->entry);
        // Set before the first step, because painting and the timer both read it. It doubles as
        // the step, +1 or -1.
        s->pressed = pt.y >= (col.yBottom + col.yTop) / 2 ? 1 : -1;
        WinSetCapture(HWND_DESKTOP, hwnd);
        notify(hwnd, s->pressed > 0 ? SPBN_UPARROW : SPBN_DOWNARROW, MPFROMHWND(hwnd));
        spin(hwnd, s, s->pressed);
        s->repeating = false;
        WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatDelay);
        redraw(hwnd);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1UP:
        if (s->pressed) {
            s->pressed = 0;
            WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
            WinSetCapture(HWND_DESKTOP, NULLHANDLE);
            redraw(hwnd);
            notify(hwnd, SPBN_ENDSPIN, MPFROMHWND(hwnd));
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_TIMER:
        if (SHORT1FROMMP(mp1) == kRepeatTimer) {
            // Fast spinning doubles the step only after the first repeat: one at the press, one
            // after the delay, then two per tick.
            if (s->pressed)
                spin(hwnd, s, (style(hwnd) & SPBS_FASTSPIN) && s->repeating ? s->pressed * 2 : s->pressed);
            if (!s->repeating) {
                s->repeating = true;
                WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatRate);
            }
            return 0;
        }
        break;

    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_ENTRYFIELD);

    case WM_SETWINDOWPARAMS: {
        PWNDPARAMS pwp = (PWNDPARAMS)PVOIDFROMMP(mp1);
        if (pwp && (pwp->fsStatus & WPM_TEXT)) {
            // Only the entry changes here; value or index catches up at the next step or updating
            // query.
            WinSetWindowText(s->entry, pwp->pszText ? pwp->pszText : "");
            return MRFROMLONG(TRUE);
        }
        break;
    }
    case WM_QUERYWINDOWPARAMS:
        if (queryWindowParams(entryText(s), (PWNDPARAMS)PVOIDFROMMP(mp1)))
            return MRFROMLONG(TRUE);
        break;

    case SPBM_SETLIMITS:
    case SPBM_OVERRIDESETLIMITS: {
        LONG up = LONGFROMMP(mp1), lo = LONGFROMMP(mp2);
        // The upper limit comes first in the message. Reversed limits are refused before anything
        // changes.
        if (lo > up)
            return MRFROMLONG(FALSE);
        s->array.clear();
        s->lower = lo;
        s->upper = up;
        // SPBM_OVERRIDESETLIMITS leaves the value and the text alone when the value still fits: 5
        // stays untouched under new limits 1 to 10. Outside them, both messages clamp and show it.
        if (msg == SPBM_SETLIMITS || s->value < lo || s->value > up) {
            s->value = std::clamp(s->value, lo, up);
            showValue(hwnd, s);
        }
        return MRFROMLONG(TRUE);
    }
    case SPBM_QUERYLIMITS:
        // In array mode the limits are those of the index: four texts give 0 to 3. Either pointer
        // may be null.
        if (PLONG pu = (PLONG)PVOIDFROMMP(mp1))
            *pu = numeric(s) ? s->upper : (LONG)s->array.size() - 1;
        if (PLONG pl = (PLONG)PVOIDFROMMP(mp2))
            *pl = numeric(s) ? s->lower : 0;
        return MRFROMLONG(TRUE);

    case SPBM_SETTEXTLIMIT:
        s->textLimit = SHORT1FROMMP(mp1);
        WinSendMsg(s->entry, EM_SETTEXTLIMIT, MPFROMSHORT(s->textLimit), MPVOID);
        return MRFROMLONG(TRUE);

    case SPBM_SPINUP:
    case SPBM_SPINDOWN: {
        LONG n = LONGFROMMP(mp1);
        // A step count of zero or less counts as one; the direction comes from the message alone.
        if (n <= 0)
            n = 1;
        spin(hwnd, s, msg == SPBM_SPINUP ? n : -n);
        return MRFROMLONG(TRUE);
    }

    case SPBM_SETARRAY: {
        PSZ *arr = (PSZ *)PVOIDFROMMP(mp1);
        ULONG n = LONGFROMMP(mp2);
        if (n > 0 && !arr)
            return MRFROMLONG(FALSE);
        s->array.clear();
        // The texts are copied into strings, so the caller may free its array afterwards. A null
        // entry becomes an empty text.
        for (ULONG i = 0; i < n; ++i)
            s->array.push_back(arr[i] ? arr[i] : "");
        s->index = 0;
        showValue(hwnd, s);
        return MRFROMLONG(TRUE);
    }

    case SPBM_SETCURRENTVALUE: {
        LONG v = LONGFROMMP(mp1);
        if (numeric(s)) {
            // A number outside the limits is clamped and accepted, whereas an index outside the
            // array is refused.
            s->value = std::clamp(v, s->lower, s->upper);
        } else {
            if (v < 0 || v >= (LONG)s->array.size())
                return MRFROMLONG(FALSE);
            s->index = v;
        }
        showValue(hwnd, s);
        return MRFROMLONG(TRUE);
    }

    case SPBM_QUERYVALUE: {
        USHORT cch = SHORT1FROMMP(mp2);
        USHORT how = SHORT2FROMMP(mp2);
        LONG v = 0;
        bool valid = parseEntry(s, &v);
        // A valid entry is stored unless the caller forbids updates. An invalid one is overwritten
        // with the last stored value only for SPBQ_ALWAYSUPDATE; otherwise the user's text stays.
        if (valid && how != SPBQ_DONOTUPDATE) {
            if (numeric(s))
                s->value = v;
            else
                s->index = v;
        } else if (!valid && how == SPBQ_ALWAYSUPDATE) {
            showValue(hwnd, s);
        }
        LONG cur = numeric(s) ? s->value : s->index;
        // Without an update the typed value is still returned, though the record keeps its old
        // one.
        if (how == SPBQ_DONOTUPDATE && valid)
            cur = v;
        if (PVOID out = PVOIDFROMMP(mp1)) {
            // A zero length means the caller passed a LONG to fill; otherwise it is the size of a
            // text buffer.
            if (cch == 0) {
                *(PLONG)out = cur;
            } else {
                std::string t = how == SPBQ_DONOTUPDATE ? entryText(s) : valueText(hwnd, s);
                // Room is kept for the terminating zero: a length of 4 cuts 12345 to 123.
                size_t n = std::min<size_t>(t.size(), cch - 1);
                memcpy(out, t.data(), n);
                ((char *)out)[n] = '\0';
            }
        }
        // Tells whether the entry's text was valid, so FALSE can come together with the last
        // stored value.
        return MRFROMLONG(valid);
    }

    case SPBM_SETMASTER:
        return MRFROMLONG(FALSE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

// Gives the class registration access to spinProc, which is local to this unit.
PFNWP spinButtonWindowProc() { return spinProc; }

} // namespace os2::ctl
