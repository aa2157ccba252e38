// WC_STATIC: text, group boxes, icons and bitmaps, rectangles and frames.
//
// Text statics lay their text out by the DT_* bits of their style. Icon
// and bitmap statics take their image from the window text "#id" (a
// resource of the program) or from SM_SETHANDLE.
#include "ctlcommon.hpp"
#include "ctlclasses.hpp"

#include <cstdlib>

namespace os2::ctl {
namespace {

// Each window owns one heap record holding its text and current image handle. staticProc attaches
// it on WM_CREATE, looks it up at each later message and deletes it on WM_DESTROY. Creation and
// WM_SETWINDOWPARAMS both pass the text to loadFromText, which may turn it into an image, and then
// to autosize, which may resize the window. paint only reads the record and picks its drawing by
// the low four style bits. An image is replaced only after releaseHandle has dealt with the old
// one.
struct Static {
    std::string text;
    LHANDLE handle = NULLHANDLE;   // HPOINTER or HBITMAP
    // Stays false for system pointers and for handles given by SM_SETHANDLE, which releaseHandle
    // forgets without destroying.
    bool ownsHandle = false;       // loaded from "#id" by the control
};

// The type is a value in the low four bits, to be compared with ==, not a set of flags to test one
// by one.
ULONG kind(HWND hwnd) { return style(hwnd) & 0x0f; }

void redraw(HWND hwnd) { WinInvalidateRect(hwnd, NULL, FALSE); }

// The window's present type selects the destroy call, so it must still be the type the handle was
// loaded under. Clearing both fields makes a second call do nothing.
void releaseHandle(HWND hwnd, Static *s)
{
    if (s->ownsHandle && s->handle) {
        if (kind(hwnd) == SS_BITMAP)
            GpiDeleteBitmap(s->handle);
        else
            WinDestroyPointer(s->handle);
    }
    s->handle = NULLHANDLE;
    s->ownsHandle = false;
}

// "#123" names a resource of the program.
void loadFromText(HWND hwnd, Static *s)
{
    ULONG k = kind(hwnd);
    if (k != SS_ICON && k != SS_BITMAP && k != SS_SYSICON)
        return;
    if (s->text.size() < 2 || s->text[0] != '#')
        return;
    char *end = nullptr;
    unsigned long idRes = strtoul(s->text.c_str() + 1, &end, 10);
    // The whole rest of the text must be a number from 1 to 65535: "#12" passes, while "#12a"
    // stops at the "a" and "#70000" is out of range. A refused text leaves the present image in
    // place.
    if (!end || *end || idRes == 0 || idRes > 0xffff)
        return;
    // From here on the old image is gone, so a failed load leaves the control with none.
    releaseHandle(hwnd, s);
    if (k == SS_SYSICON) {
        // FALSE asks for the system's own pointer, not a copy. ownsHandle keeps the false set by
        // releaseHandle, so this shared pointer is not destroyed.
        s->handle = WinQuerySysPointer(HWND_DESKTOP, (LONG)idRes, FALSE);
    } else if (k == SS_ICON) {
        s->handle = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, idRes);
        s->ownsHandle = s->handle != NULLHANDLE;
    } else {
        HPS hps = WinGetPS(hwnd);
        if (hps) {
            // Loading a bitmap needs a presentation space, held only for this call. The two zeros
            // keep the size stored in the resource.
            s->handle = GpiLoadBitmap(hps, NULLHANDLE, idRes, 0, 0);
            WinReleasePS(hps);
        }
        s->ownsHandle = s->handle != NULLHANDLE;
    }
}

void autosize(HWND hwnd, Static *s)
{
    if (!(style(hwnd) & SS_AUTOSIZE) || kind(hwnd) != SS_TEXT)
        return;
    Paint p(hwnd, false);
    if (!p.hps())
        return;
    // Measure what will be drawn: with DT_MNEMONIC "~Open" counts as "Open", without it the tilde
    // is visible and takes up width.
    std::string shown;
    for (size_t i = 0; i < s->text.size(); ++i)
        if (s->text[i] != '~' || !(style(hwnd) & DT_MNEMONIC))
            shown += s->text[i];
    LONG cx = p.textWidth(shown.data(), shown.size()) + 2;
    LONG cy = p.lineHeight() + 2;
    // SWP_MOVE is not given, so the zero position is ignored and the lower left corner stays put.
    // The height is that of a single line, even with DT_WORDBREAK.
    WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, cx, cy, SWP_SIZE | SWP_NOADJUST);
}

void paint(HWND hwnd, Static *s)
{
    Paint p(hwnd);
    if (!p.hps())
        return;
    RECTL rc = p.rect();
    bool enabled = WinIsWindowEnabled(hwnd);
    Colors c = colors(hwnd, SYSCLR_WINDOWSTATICTEXT, SYSCLR_DIALOGBACKGROUND);
    LONG ink = enabled ? c.fg : c.disabledFg;
    ULONG st = style(hwnd);
    switch (kind(hwnd)) {
    case SS_TEXT:
        p.fill(rc, c.bg);
        // Only layout bits are passed on, since the low style bits hold the control's type.
        // DT_HALFTONE is met by using the disabled colour even in an enabled window.
        p.text(rc, s->text.c_str(), st & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM |
                                           DT_WORDBREAK | DT_MNEMONIC),
               (st & DT_HALFTONE) ? c.disabledFg : ink);
        break;
    case SS_GROUPBOX: {
        // The interior is the parent's: the controls grouped inside show
        // through whatever the z-order.
        LONG h = p.lineHeight();
        // y grows upwards, and the top edge runs through the middle of the caption. With yTop 100
        // and h 16, lineY is 91 and the caption spans 84 to 100.
        LONG lineY = rc.yTop - h / 2 - 1;
        RECTL fr{rc.xLeft, rc.yBottom, rc.xRight, lineY + 1};
        // Etched frame: dark line with a light one inside.
        p.frame(RECTL{fr.xLeft, fr.yBottom + 1, fr.xRight - 1, fr.yTop}, c.dark);
        p.frame(RECTL{fr.xLeft + 1, fr.yBottom, fr.xRight, fr.yTop - 1}, c.light);
        if (!s->text.empty()) {
            std::string shown;
            for (size_t i = 0; i < s->text.size(); ++i)
                if (s->text[i] != '~')
                    shown += s->text[i];
            LONG w = p.textWidth(shown.data(), shown.size());
            // Filled after the frame so that it cuts a gap in the top edge. For w 50 and xLeft 0
            // it spans 6 to 60 and the text starts at 8, leaving 2 pixels on either side.
            RECTL tr{rc.xLeft + 6, rc.yTop - h, std::min(rc.xLeft + 10 + w, rc.xRight), rc.yTop};
            p.fill(tr, c.bg);
            tr.xLeft += 2;
            p.text(tr, s->text.c_str(), DT_LEFT | DT_TOP | DT_MNEMONIC, ink);
        }
        break;
    }
    case SS_ICON:
    case SS_SYSICON:
        p.fill(rc, c.bg);
        if (s->handle)
            WinDrawPointer(p.hps(), rc.xLeft, rc.yBottom, s->handle, DP_NORMAL);
        break;
    case SS_BITMAP:
        p.fill(rc, c.bg);
        if (s->handle) {
            POINTL pt{rc.xLeft, rc.yBottom};
            WinDrawBitmap(p.hps(), s->handle, NULL, &pt, 0, 0, DBM_NORMAL);
        }
        break;
    case SS_FGNDRECT:
        p.fill(rc, ppColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWFRAME));
        break;
    case SS_HALFTONERECT:
        p.fill(rc, c.dark);
        break;
    case SS_BKGNDRECT:
        p.fill(rc, c.bg);
        break;
    case SS_FGNDFRAME:
        p.frame(rc, ppColor(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, SYSCLR_WINDOWFRAME));
        break;
    case SS_HALFTONEFRAME:
        p.frame(rc, c.dark);
        break;
    case SS_BKGNDFRAME:
        p.frame(rc, c.bg);
        break;
    default:
        p.fill(rc, c.bg);
        break;
    }
}

MRESULT EXPENTRY staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Static *s = data<Static>(hwnd);
    if (!s && msg != WM_CREATE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    switch (msg) {
    case WM_CREATE:
        s = new Static;
        s->text = createText(mp2);
        // Stored before autosize, because WinSetWindowPos can send messages back to this
        // procedure, and they need to find the record.
        setData(hwnd, s);
        loadFromText(hwnd, s);
        autosize(hwnd, s);
        return MRFROMLONG(FALSE);

    case WM_DESTROY:
        releaseHandle(hwnd, s);
        // Detached before the delete, so a later message meets the null check at the top and not a
        // freed record.
        setData(hwnd, nullptr);
        delete s;
        return 0;

    case WM_PAINT:
        paint(hwnd, s);
        return 0;

    case WM_SETWINDOWPARAMS:
        if (setWindowParams(s->text, (PWNDPARAMS)PVOIDFROMMP(mp1))) {
            loadFromText(hwnd, s);
            autosize(hwnd, s);
            redraw(hwnd);
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_QUERYWINDOWPARAMS:
        if (queryWindowParams(s->text, (PWNDPARAMS)PVOIDFROMMP(mp1)))
            return MRFROMLONG(TRUE);
        break;

    case SM_SETHANDLE: {
        ULONG k = kind(hwnd);
        if (k != SS_ICON && k != SS_BITMAP && k != SS_SYSICON)
            return 0;
        releaseHandle(hwnd, s);
        // The caller keeps ownership and must keep the handle valid while it is shown here. The
        // reply is the new handle, not the one replaced.
        s->handle = (LHANDLE)LONGFROMMP(mp1);
        redraw(hwnd);
        return MRFROMLONG(s->handle);
    }
    case SM_QUERYHANDLE:
        return MRFROMLONG(s->handle);

    case WM_QUERYDLGCODE:
        return MRFROMLONG(DLGC_STATIC);

    case WM_HITTEST:
        // A group box only frames other controls: the pointer reaches
        // whatever lies inside or behind it.
        if (kind(hwnd) == SS_GROUPBOX)
            return MRFROMLONG(HT_TRANSPARENT);
        break;

    case WM_MATCHMNEMONIC: {
        if (kind(hwnd) != SS_TEXT && kind(hwnd) != SS_GROUPBOX)
            return MRFROMLONG(FALSE);
        char m = mnemonicOf(s->text);
        char ch = (char)toupper((unsigned char)SHORT1FROMMP(mp1));
        // The typed character is in upper case, so mnemonicOf has to return upper case to match.
        // Testing m first keeps a text without a mnemonic from matching a zero character.
        return MRFROMLONG(m && m == ch);
    }

    case WM_ENABLE:
    case WM_PRESPARAMCHANGED:
    case WM_SYSCOLORCHANGE:
        redraw(hwnd);
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

PFNWP staticWindowProc() { return staticProc; }

} // namespace os2::ctl
