// Shared parts of the standard controls: instance words, owner
// notification, window text, colours and the painting primitives of the
// plain 3-D look.
#include "ctlcommon.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace os2::ctl {

// Gives the controls their common plumbing: the instance pointer in the window words, messages to
// the owner, window text, colours, drawing and a text clipboard. A control usually keeps its own
// text and passes it to the parameter helpers, then paints through a Paint object that holds the
// presentation space from construction to destruction. Font measures are fetched on first use and
// kept for that object's life. Colours travel as plain RGB values, which works because the Paint
// constructor switches the space to RGB mode. The clipboard is one string shared by the whole
// process behind a mutex.
void setData(HWND hwnd, void *p)
{
    WinSetWindowPtr(hwnd, kDataWord, p);
}

// The message is sent, not posted, so the owner has finished with it, and with whatever mp2 points
// to, when this returns.
MRESULT notify(HWND hwnd, USHORT code, MPARAM mp2)
{
    return WinSendMsg(owner(hwnd), WM_CONTROL, MPFROM2SHORT(id(hwnd), code), mp2);
}

BOOL setWindowParams(std::string &text, PWNDPARAMS pwp)
{
    if (!pwp)
        return FALSE;
    if (pwp->fsStatus & WPM_TEXT) {
        if (!pwp->pszText) {
            text.clear();
        } else if (pwp->fsStatus & WPM_CCHTEXT) {
            // The count is an upper limit: a terminator found earlier ends the text, and without
            // one no byte beyond cchText is read.
            text.assign(pwp->pszText, strnlen(pwp->pszText, pwp->cchText));
        } else {
            text = pwp->pszText;
        }
        return TRUE;
    }
    return FALSE;
}

BOOL queryWindowParams(const std::string &text, PWNDPARAMS pwp)
{
    if (!pwp)
        return FALSE;
    BOOL handled = FALSE;
    if (pwp->fsStatus & WPM_TEXT) {
        if (pwp->pszText && pwp->cchText > 0) {
            // One byte is reserved for the terminator. A 10 character text and a cchText of 5 give
            // 4 characters plus the zero, and cchText comes back as 4.
            size_t n = std::min<size_t>(text.size(), pwp->cchText - 1);
            memcpy(pwp->pszText, text.data(), n);
            pwp->pszText[n] = '\0';
            pwp->cchText = n;
        } else {
            // Without a usable buffer the request still counts as handled, with a length of zero.
            pwp->cchText = 0;
        }
        handled = TRUE;
    } else if (pwp->fsStatus & WPM_CCHTEXT) {
        // Only the length was asked for, so the full size is reported, without the terminator.
        pwp->cchText = text.size();
        handled = TRUE;
    }
    if (pwp->fsStatus & WPM_CBCTLDATA) {
        // These controls report no control data and, below, no presentation parameters; zero sizes
        // tell the caller so.
        pwp->cbCtlData = 0;
        handled = TRUE;
    }
    if (pwp->fsStatus & WPM_CBPRESPARAMS) {
        pwp->cbPresParams = 0;
        handled = TRUE;
    }
    return handled;
}

std::string createText(MPARAM mp2)
{
    PCREATESTRUCT pcs = (PCREATESTRUCT)PVOIDFROMMP(mp2);
    // A missing structure or text gives an empty string, so the result can be stored unchecked.
    if (pcs && pcs->pszText)
        return std::string(pcs->pszText);
    return std::string();
}

LONG ppColor(HWND hwnd, ULONG idRgb, ULONG idIndex, LONG sysclr)
{
    LONG clr = 0;
    ULONG found = 0;
    // Only an answer of exactly one LONG is accepted. The flag has an index form converted to RGB,
    // so both forms leave here alike, and the mask drops the top byte.
    if (WinQueryPresParam(hwnd, idRgb, idIndex, &found, sizeof clr, &clr,
                          QPF_ID2COLORINDEX) == sizeof clr)
        return clr & 0xffffff;
    return WinQuerySysColor(HWND_DESKTOP, sysclr, 0) & 0xffffff;
}

// The caller picks the system defaults for text and background only; the other defaults are fixed.
// The three 3-D tones come straight from the system and ignore presentation parameters.
Colors colors(HWND hwnd, LONG sysFg, LONG sysBg)
{
    Colors c;
    c.fg = ppColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, sysFg);
    c.bg = ppColor(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, sysBg);
    c.disabledFg = ppColor(hwnd, PP_DISABLEDFOREGROUNDCOLOR,
                           PP_DISABLEDFOREGROUNDCOLORINDEX, SYSCLR_MENUDISABLEDTEXT);
    c.hiliteFg = ppColor(hwnd, PP_HILITEFOREGROUNDCOLOR,
                         PP_HILITEFOREGROUNDCOLORINDEX, SYSCLR_HILITEFOREGROUND);
    c.hiliteBg = ppColor(hwnd, PP_HILITEBACKGROUNDCOLOR,
                         PP_HILITEBACKGROUNDCOLORINDEX, SYSCLR_HILITEBACKGROUND);
    c.border = ppColor(hwnd, PP_BORDERCOLOR, PP_BORDERCOLORINDEX, SYSCLR_WINDOWFRAME);
    c.light = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0) & 0xffffff;
    c.dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0) & 0xffffff;
    c.face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0) & 0xffffff;
    return c;
}

// ---- Paint -----------------------------------------------------------------

Paint::Paint(HWND hwnd, bool beginPaint) : hwnd_(hwnd), begin_(beginPaint)
{
    if (begin_)
        hps_ = WinBeginPaint(hwnd, NULLHANDLE, &upd_);
    else
        hps_ = WinGetPS(hwnd);
    WinQueryWindowRect(hwnd, &rc_);
    // Outside WM_PAINT there is no invalid part, so the whole window counts as the part to paint.
    if (!begin_)
        upd_ = rc_;
    // Without RGB mode, the colour values passed to GpiSetColor would be taken as table indexes.
    if (hps_)
        GpiCreateLogColorTable(hps_, 0, LCOLF_RGB, 0, 0, NULL);
}

Paint::~Paint()
{
    if (!hps_)
        return;
    // The release call must match the way the space was obtained; WinEndPaint also closes the
    // paint cycle.
    if (begin_)
        WinEndPaint(hps_);
    else
        WinReleasePS(hps_);
}

void Paint::fill(const RECTL &rc, LONG rgb)
{
    if (rc.xRight <= rc.xLeft || rc.yTop <= rc.yBottom)
        return;
    POINTL p{rc.xLeft, rc.yBottom};
    GpiSetColor(hps_, rgb);
    GpiMove(hps_, &p);
    // GpiBox includes its far corner, so the half-open rectangle loses one pixel: 0 to 10 fills 0
    // through 9.
    POINTL q{rc.xRight - 1, rc.yTop - 1};
    GpiBox(hps_, DRO_FILL, &q, 0, 0);
}

void Paint::line(LONG x1, LONG y1, LONG x2, LONG y2, LONG rgb)
{
    POINTL p{x1, y1}, q{x2, y2};
    GpiSetColor(hps_, rgb);
    GpiMove(hps_, &p);
    GpiLine(hps_, &q);
}

void Paint::frame(const RECTL &rc, LONG rgb)
{
    if (rc.xRight <= rc.xLeft || rc.yTop <= rc.yBottom)
        return;
    POINTL p{rc.xLeft, rc.yBottom};
    GpiSetColor(hps_, rgb);
    GpiMove(hps_, &p);
    POINTL q{rc.xRight - 1, rc.yTop - 1};
    GpiBox(hps_, DRO_OUTLINE, &q, 0, 0);
}

void Paint::border3d(const RECTL &rc, LONG topLeft, LONG bottomRight, int width)
{
    for (int i = 0; i < width; ++i) {
        LONG l = rc.xLeft + i, b = rc.yBottom + i, r = rc.xRight - 1 - i, t = rc.yTop - 1 - i;
        // Stops once the rings meet in the middle, so a width too large for the rectangle does no
        // harm.
        if (r < l || t < b)
            break;
        line(l, b, l, t, topLeft);
        line(l, t, r, t, topLeft);
        // Drawn after the light sides, so the top right and bottom left corner pixels take the
        // bottomRight colour.
        line(r, t, r, b, bottomRight);
        line(r, b, l, b, bottomRight);
    }
}

void Paint::focusRect(const RECTL &rc, LONG rgb)
{
    GpiSetLineType(hps_, LINETYPE_DOT);
    frame(rc, rgb);
    // Put back at once, or later lines and frames from this object would be dotted too.
    GpiSetLineType(hps_, LINETYPE_DEFAULT);
}

void Paint::metrics()
{
    // A non-negative ascent marks the measures as already taken.
    if (ascent_ >= 0)
        return;
    FONTMETRICS fm;
    memset(&fm, 0, sizeof fm);
    if (GpiQueryFontMetrics(hps_, sizeof fm, &fm)) {
        ascent_ = fm.lMaxAscender;
        descent_ = fm.lMaxDescender;
        height_ = fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : ascent_ + descent_;
        // An internal leading that is negative or as large as the ascender is ignored, since
        // baseline subtracts it from the glyph height.
        leading_ = fm.lInternalLeading > 0 && fm.lInternalLeading < ascent_ ? fm.lInternalLeading : 0;
    }
    // If the font gives no usable height, fixed measures take over; they also set the ascent, so
    // the query is not repeated.
    if (height_ <= 0) {
        ascent_ = 10;
        descent_ = 3;
        height_ = 13;
        leading_ = 0;
    }
}

LONG Paint::baseline(const RECTL &area)
{
    metrics();
    LONG ink = ascent_ - leading_ + descent_;
    LONG room = area.yTop - area.yBottom;
    // With ascent 12, leading 2 and descent 3 the ink is 13. In an area from 0 to 21, 8 is left
    // over and the baseline is 3 + 4 = 7, leaving 4 free on both sides. If the room is too small,
    // only the descender is kept inside.
    return area.yBottom + descent_ + (room > ink ? (room - ink) / 2 : 0);
}

LONG Paint::lineHeight()
{
    metrics();
    return height_;
}

LONG Paint::descender()
{
    metrics();
    return descent_;
}

LONG Paint::textWidth(const char *s, LONG len)
{
    if (len <= 0)
        return 0;
    POINTL box[TXTBOX_COUNT];
    // If the query fails, 6 pixels a character serve as an estimate so that layout can go on.
    if (!GpiQueryTextBox(hps_, len, (PCH)s, TXTBOX_COUNT, box))
        return len * 6;
    // The concatenation point is where a following string would start, so it measures the advance
    // and not just the ink.
    return box[TXTBOX_CONCAT].x;
}

void Paint::textAt(LONG x, LONG y, const char *s, LONG len, LONG rgb)
{
    if (len <= 0)
        return;
    POINTL p{x, y};
    GpiSetColor(hps_, rgb);
    GpiCharStringAt(hps_, &p, len, (PCH)s);
}

void Paint::textClipped(LONG x, LONG y, const RECTL &clip, const char *s, LONG len, LONG rgb)
{
    if (len <= 0 || clip.xRight <= clip.xLeft || clip.yTop <= clip.yBottom)
        return;
    POINTL p{x, y};
    RECTL r = clip;
    GpiSetColor(hps_, rgb);
    GpiCharStringPosAt(hps_, &p, &r, CHS_CLIP, len, (PCH)s, NULL);
}

void Paint::clip(const RECTL &rc)
{
    RECTL r = rc;
    // Intersecting can only shrink the clip area, so successive calls add up.
    GpiIntersectClipRectangle(hps_, &r);
}

LONG Paint::text(const RECTL &rc, const char *s, ULONG dt, LONG rgb)
{
    metrics();
    std::string src(s ? s : "");
    // Break into lines: explicit line ends always, words at the width with
    // DT_WORDBREAK.
    std::vector<std::string> lines;
    std::vector<LONG> mnemonicPos;      // index in the line, -1 none
    LONG width = rc.xRight - rc.xLeft;
    size_t i = 0;
    // The equality lets an empty text, or one ending in a line end, still produce an empty last
    // line: "a\n" gives two lines.
    while (i <= src.size()) {
        size_t end = src.find_first_of("\r\n", i);
        if (end == std::string::npos)
            end = src.size();
        std::string para = src.substr(i, end - i);
        // Wrap the paragraph.
        while (true) {
            std::string shown;
            LONG mpos = -1;
            // Removes the mnemonic marks and notes where the first one pointed in the cleaned
            // text: "~File" gives "File" and 0. A doubled tilde becomes one literal tilde, and a
            // single tilde at the very end stays.
            auto strip = [&](const std::string &raw, LONG &mp) {
                std::string out;
                mp = -1;
                for (size_t k = 0; k < raw.size(); ++k) {
                    if ((dt & DT_MNEMONIC) && raw[k] == '~' && k + 1 < raw.size()) {
                        if (raw[k + 1] == '~') {
                            out += '~';
                            ++k;
                            continue;
                        }
                        if (mp < 0)
                            mp = (LONG)out.size();
                        continue;
                    }
                    out += raw[k];
                }
                return out;
            };
            shown = strip(para, mpos);
            // The width is taken from the cleaned text, so marks that are not drawn cannot force a
            // wrap.
            if (!(dt & DT_WORDBREAK) || textWidth(shown.data(), shown.size()) <= width) {
                lines.push_back(shown);
                mnemonicPos.push_back(mpos);
                break;
            }
            // Longest prefix up to a blank that fits; at least one word.
            size_t cut = 0;
            // Tries each blank as a break and keeps the last that fits. If "one two" fits but "one
            // two three" does not, cut ends at 7. The first word is accepted even when it is too
            // wide, so every round makes progress.
            for (size_t k = 1; k <= para.size(); ++k) {
                if (k == para.size() || para[k] == ' ') {
                    LONG mp;
                    std::string t = strip(para.substr(0, k), mp);
                    if (textWidth(t.data(), t.size()) > width && cut)
                        break;
                    cut = k;
                    if (textWidth(t.data(), t.size()) > width)
                        break;
                }
            }
            if (cut == 0 || cut >= para.size()) {
                lines.push_back(shown);
                mnemonicPos.push_back(mpos);
                break;
            }
            lines.push_back(strip(para.substr(0, cut), mpos));
            mnemonicPos.push_back(mpos);
            // Blanks at the break are dropped, so the next line does not start indented.
            size_t next = para.find_first_not_of(' ', cut);
            para = next == std::string::npos ? std::string() : para.substr(next);
            if (para.empty())
                break;
        }
        if (end >= src.size())
            break;
        i = end + 1;
        // A carriage return with a line feed after it counts as one line end.
        if (src[end] == '\r' && i < src.size() && src[i] == '\n')
            ++i;
    }

    LONG total = height_ * (LONG)lines.size();
    LONG top;
    // The top may lie above rc when the lines need more height than there is; nothing is clipped
    // here.
    if (dt & DT_VCENTER)
        top = rc.yBottom + (rc.yTop - rc.yBottom + total) / 2;
    else if (dt & DT_BOTTOM)
        top = rc.yBottom + total;
    else
        top = rc.yTop;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string &ln = lines[n];
        LONG w = textWidth(ln.data(), ln.size());
        LONG x;
        if (dt & DT_CENTER)
            x = rc.xLeft + (width - w) / 2;
        else if (dt & DT_RIGHT)
            x = rc.xRight - w;
        else
            x = rc.xLeft;
        LONG base = top - (LONG)n * height_ - ascent_;
        textAt(x, base, ln.data(), ln.size(), rgb);
        if (mnemonicPos[n] >= 0 && mnemonicPos[n] < (LONG)ln.size()) {
            // The underline runs between two measured prefixes, so it fits the character's width
            // in a proportional font as well.
            LONG x0 = x + textWidth(ln.data(), mnemonicPos[n]);
            LONG x1 = x + textWidth(ln.data(), mnemonicPos[n] + 1) - 1;
            line(x0, base - 2, x1, base - 2, rgb);
        }
    }
    return total;
}

MRESULT controlPointer(HWND hwnd, LONG sptr)
{
    HPOINTER def = WinQuerySysPointer(HWND_DESKTOP, sptr, FALSE);
    // The owner receives the default pointer in mp2 and may answer with another; a zero answer
    // falls back to the default.
    HPOINTER ptr = (HPOINTER)LONGFROMMR(
        WinSendMsg(owner(hwnd), WM_CONTROLPOINTER, MPFROMLONG(id(hwnd)), MPFROMLONG(def)));
    WinSetPointer(HWND_DESKTOP, ptr ? ptr : def);
    return MRFROMLONG(TRUE);
}

// ---- clipboard ---------------------------------------------------------------

namespace {
std::mutex gClipMutex;
std::string gClip;
}

void clipboardSet(const std::string &s)
{
    std::lock_guard<std::mutex> lock(gClipMutex);
    // Set and get both copy the string under the lock, so no caller holds a reference into the
    // shared one.
    gClip = s;
}

std::string clipboardGet()
{
    std::lock_guard<std::mutex> lock(gClipMutex);
    return gClip;
}

char mnemonicOf(const std::string &text)
{
    // Stopping one short keeps the look-ahead in range and ignores a tilde at the end. In "A~~B
    // ~c" the doubled tilde is skipped and the result is 'C'.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '~') {
            if (text[i + 1] == '~') {
                ++i;
                continue;
            }
            return (char)toupper((unsigned char)text[i + 1]);
        }
    }
    return 0;
}

} // namespace os2::ctl
