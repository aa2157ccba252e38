// ctlcommon.hpp - what every standard control shares: its instance record
// in the window words, notification of the owner, the window text it keeps
// itself, colours from presentation parameters and the plain 3-D look.
//
// Controls use only the public API, as PM's own controls do. Each control
// class reserves 8 bytes of window words: QWL_USER (0) stays the
// application's, offset 4 holds the control's instance record.
#pragma once

#include "os2.h"
#include "pmframe.h"

#include <string>
#include <vector>


namespace os2::ctl {

constexpr LONG  kDataWord = 4;      // offset of the instance pointer
constexpr ULONG kWindowWords = 8;   // QWL_USER + instance pointer

template <class T> T *data(HWND hwnd)
{
    return static_cast<T *>(WinQueryWindowPtr(hwnd, kDataWord));
}
void setData(HWND hwnd, void *p);

inline ULONG style(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
inline USHORT id(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID); }
inline HWND owner(HWND hwnd) { return WinQueryWindow(hwnd, QW_OWNER); }

// WM_CONTROL (id, code) with mp2 to the owner; the owner's answer.
MRESULT notify(HWND hwnd, USHORT code, MPARAM mp2);

// The window text kept by a control: WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS.
// Both return TRUE when the parameters asked for were handled.
BOOL setWindowParams(std::string &text, PWNDPARAMS pwp);
BOOL queryWindowParams(const std::string &text, PWNDPARAMS pwp);
// The text at WM_CREATE (mp2 is the CREATESTRUCT).
std::string createText(MPARAM mp2);

// Mouse position of a mouse message's mp1.
inline POINTL mousePos(MPARAM mp1)
{
    return POINTL{(SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1)};
}
inline bool inRect(const RECTL &rc, POINTL pt)
{
    return pt.x >= rc.xLeft && pt.x < rc.xRight && pt.y >= rc.yBottom && pt.y < rc.yTop;
}

// Colour of a presentation parameter (RGB or index form, inherited), or of
// the system colour sysclr when none is set. Result is 0xRRGGBB.
LONG ppColor(HWND hwnd, ULONG idRgb, ULONG idIndex, LONG sysclr);

// The colours one control paints with.
struct Colors {
    LONG fg, bg, disabledFg, hiliteFg, hiliteBg, border;
    LONG light, dark, face;
};
Colors colors(HWND hwnd, LONG sysFg, LONG sysBg);

// A presentation space in RGB colour mode with the font of the window
// (the window PS starts with PP_FONTNAMESIZE).
class Paint {
public:
    explicit Paint(HWND hwnd, bool beginPaint = true);
    ~Paint();
    Paint(const Paint &) = delete;
    Paint &operator=(const Paint &) = delete;

    HPS hps() const { return hps_; }
    const RECTL &rect() const { return rc_; }
    // The part to paint: the invalid part after WinBeginPaint, else rect().
    const RECTL &update() const { return upd_; }
    void fill(const RECTL &rc, LONG rgb);
    void line(LONG x1, LONG y1, LONG x2, LONG y2, LONG rgb);
    void frame(const RECTL &rc, LONG rgb);
    // Two-tone border: topLeft on top and left, bottomRight on bottom and
    // right; width lines inwards.
    void border3d(const RECTL &rc, LONG topLeft, LONG bottomRight, int width = 1);
    void focusRect(const RECTL &rc, LONG rgb);   // dotted
    LONG textWidth(const char *s, LONG len);
    LONG lineHeight();
    LONG descender();
    // The baseline of one line of text in area: what the glyphs cover
    // (the ascender without its internal leading, and the descender)
    // centred, and never so low that the descender leaves the area.
    LONG baseline(const RECTL &area);
    // Text at a baseline point.
    void textAt(LONG x, LONG y, const char *s, LONG len, LONG rgb);
    // The same, cut at the edges of clip.
    void textClipped(LONG x, LONG y, const RECTL &clip, const char *s, LONG len, LONG rgb);
    // Text laid out in rc by DT_* flags (alignment, DT_WORDBREAK,
    // DT_MNEMONIC with '~'). Returns the height used.
    LONG text(const RECTL &rc, const char *s, ULONG dt, LONG rgb);
    void clip(const RECTL &rc);

private:
    HWND hwnd_;
    HPS hps_ = NULLHANDLE;
    bool begin_;
    RECTL rc_{0, 0, 0, 0};
    RECTL upd_{0, 0, 0, 0};
    LONG ascent_ = -1, descent_ = 0, height_ = 0, leading_ = 0;
    void metrics();
};

// The pointer over a control: the owner may choose another one through
// WM_CONTROLPOINTER. Returns TRUE for the mouse message.
MRESULT controlPointer(HWND hwnd, LONG sptr);

// The private clipboard of text controls (entry fields, MLE, combo boxes).
void clipboardSet(const std::string &s);
std::string clipboardGet();

// Mnemonic character of a text with '~' (0 when none), upper-cased.
char mnemonicOf(const std::string &text);

// The first line a vertical scroll bar's WM_VSCROLL asks for, from the
// current one and a page of lines; false for the commands that move nothing
// (SB_ENDSCROLL).
inline bool scrollTarget(MPARAM mp2, LONG top, LONG page, LONG *to)
{
    switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP: *to = top - 1; return true;
    case SB_LINEDOWN: *to = top + 1; return true;
    case SB_PAGEUP: *to = top - page; return true;
    case SB_PAGEDOWN: *to = top + page; return true;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: *to = (SHORT)SHORT1FROMMP(mp2); return true;
    }
    return false;
}

} // namespace os2::ctl
