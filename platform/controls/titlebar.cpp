// WC_TITLEBAR: the title of a frame, active (highlighted) or not.
//
// The frame sets the text and the highlight (TBM_SETHILITE). A press of
// button 1 activates the frame and lets it track a move (WM_TRACKFRAME);
// a double click maximizes or restores it (WM_SYSCOMMAND).
#include "ctlcommon.hpp"
#include "ctlclasses.hpp"

namespace os2::ctl {
namespace {

// Keeps a title bar's text and highlight in a heap record that lives from WM_CREATE to WM_DESTROY.
// Messages that change the record invalidate the window, and paint later draws from it. Mouse
// presses leave the record alone: they go to the window found by frameOf, as a sent WM_TRACKFRAME
// or a posted WM_SYSCOMMAND.
struct TitleBar {
    std::string text;
    bool hilite = false;
};

HWND frameOf(HWND hwnd)
{
    // The owner comes first because it need not be the parent; the parent serves when there is no
    // owner.
    HWND f = owner(hwnd);
    return f ? f : WinQueryWindow(hwnd, QW_PARENT);
}

void redraw(HWND hwnd) { WinInvalidateRect(hwnd, NULL, FALSE); }

void paint(HWND hwnd, TitleBar *t)
{
    Paint p(hwnd);
    if (!p.hps())
        return;
    RECTL rc = p.rect();
    LONG bg, fg;
    if (t->hilite) {
        bg = ppColor(hwnd, PP_ACTIVECOLOR, PP_ACTIVECOLORINDEX, SYSCLR_ACTIVETITLE);
        fg = ppColor(hwnd, PP_ACTIVETEXTFGNDCOLOR, PP_ACTIVETEXTFGNDCOLORINDEX, SYSCLR_ACTIVETITLETEXT);
    } else {
        bg = ppColor(hwnd, PP_INACTIVECOLOR, PP_INACTIVECOLORINDEX, SYSCLR_INACTIVETITLE);
        fg = ppColor(hwnd, PP_INACTIVETEXTFGNDCOLOR, PP_INACTIVETEXTFGNDCOLORINDEX,
                     SYSCLR_INACTIVETITLETEXT);
    }
    // Only the light and dark border shades are used from this set.
    Colors c = colors(hwnd, SYSCLR_WINDOWTEXT, SYSCLR_DIALOGBACKGROUND);
    p.fill(rc, bg);
    p.border3d(rc, c.light, c.dark, 1);
    // The text keeps 4 pixels clear at each end, so a bar 200 wide centres it between 4 and 196.
    // DT_MNEMONIC is not passed, so a tilde is drawn as it stands.
    RECTL tr{rc.xLeft + 4, rc.yBottom, rc.xRight - 4, rc.yTop};
    p.text(tr, t->text.c_str(), DT_CENTER | DT_VCENTER, fg);
}

MRESULT EXPENTRY titleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    TitleBar *t = data<TitleBar>(hwnd);
    if (!t && msg != WM_CREATE)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);

    switch (msg) {
    case WM_CREATE:
        t = new TitleBar;
        t->text = createText(mp2);
        setData(hwnd, t);
        return MRFROMLONG(FALSE);

    case WM_DESTROY:
        setData(hwnd, nullptr);
        delete t;
        return 0;

    case WM_PAINT:
        paint(hwnd, t);
        return 0;

    case WM_SETWINDOWPARAMS:
        if (setWindowParams(t->text, (PWNDPARAMS)PVOIDFROMMP(mp1))) {
            redraw(hwnd);
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_QUERYWINDOWPARAMS:
        if (queryWindowParams(t->text, (PWNDPARAMS)PVOIDFROMMP(mp1)))
            return MRFROMLONG(TRUE);
        break;

    case TBM_SETHILITE: {
        bool on = SHORT1FROMMP(mp1) != 0;
        // Repeating the current state causes no repaint but still answers TRUE.
        if (on != t->hilite) {
            t->hilite = on;
            redraw(hwnd);
        }
        return MRFROMLONG(TRUE);
    }
    case TBM_QUERYHILITE:
        return MRFROMLONG(t->hilite);

    case WM_BUTTON1DOWN: {
        HWND frame = frameOf(hwnd);
        // A disabled frame is neither activated nor moved, yet the press counts as handled and
        // does not reach the default procedure.
        if (!WinIsWindowEnabled(frame))
            return MRFROMLONG(TRUE);
        WinSetActiveWindow(HWND_DESKTOP, frame);
        // Sent, not posted, so the frame has dealt with the request before this press is answered.
        // Activation comes first.
        WinSendMsg(frame, WM_TRACKFRAME, MPFROMSHORT(TF_MOVE), MPVOID);
        return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK: {
        HWND frame = frameOf(hwnd);
        // Only a frame that can be maximized reacts.
        if (!WinIsWindowEnabled(frame) || !WinWindowFromID(frame, FID_MINMAX))
            return MRFROMLONG(TRUE);
        ULONG fst = WinQueryWindowULong(frame, QWL_STYLE);
        // Either state bit leads to a restore: a minimized frame gets SC_RESTORE, and one with
        // neither bit gets SC_MAXIMIZE.
        USHORT cmd = (fst & (WS_MAXIMIZED | WS_MINIMIZED)) ? SC_RESTORE : SC_MAXIMIZE;
        // Posted, so this handler returns before the frame changes size. TRUE marks the command as
        // coming from the pointer.
        WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
        return MRFROMLONG(TRUE);
    }

    case WM_PRESPARAMCHANGED:
    case WM_SYSCOLORCHANGE:
        redraw(hwnd);
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

PFNWP titleBarWindowProc() { return titleProc; }

} // namespace os2::ctl
