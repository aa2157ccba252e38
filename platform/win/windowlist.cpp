// windowlist.cpp - the system's "Window List": the switch list as a window.
//
// One line per jumpable entry of the switch list; Enter or a double click
// switches to that program and hides the list again, Escape or closing it
// only hides it. Programs find it by its title (a desktop manager brings
// it to the pointer). It is started with the first program of the
// platform on a display, which the driver tells; it lives on that
// program's main queue, hidden until someone shows it.
#include "wmstate.hpp"
#include "pmframe.h"

#include <vector>

namespace os2::wm {
namespace {

const char kClass[] = "PMWindowList";
const ULONG kIdList = 1;
const ULONG WLM_REFILL = WM_USER + 1;
const LONG kCx = 260, kCy = 320;
PFNWP pfnFrame = nullptr;

void refill(HWND hwndClient)
{
    HWND hwndList = WinWindowFromID(hwndClient, kIdList);
    HWND hwndFrame = WinQueryWindow(hwndClient, QW_PARENT);
    WinSendMsg(hwndList, LM_DELETEALL, MPVOID, MPVOID);
    ULONG n = WinQuerySwitchList(0, nullptr, 0);
    std::vector<BYTE> buf(sizeof(ULONG) + (n + 1) * sizeof(SWENTRY));
    PSWBLOCK pswb = (PSWBLOCK)buf.data();
    n = std::min<ULONG>(WinQuerySwitchList(0, pswb, (ULONG)buf.size()), n + 1);
    for (ULONG i = 0; i < n && i < pswb->cswentry; ++i) {
        const SWCNTRL &c = pswb->aswentry[i].swctl;
        if (c.hwnd == hwndFrame || c.fbJump != SWL_JUMPABLE || c.uchVisibility != SWL_VISIBLE)
            continue;
        LONG k = LONGFROMMR(WinSendMsg(hwndList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(c.szSwtitle)));
        if (k >= 0)
            WinSendMsg(hwndList, LM_SETITEMHANDLE, MPFROMSHORT(k), MPFROMLONG(pswb->aswentry[i].hswitch));
    }
    WinSendMsg(hwndList, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
    WinSetActiveWindow(HWND_DESKTOP, hwndFrame);
    WinSetFocus(HWND_DESKTOP, hwndList);
}

void switchToSelected(HWND hwndClient)
{
    HWND hwndList = WinWindowFromID(hwndClient, kIdList);
    LONG k = LONGFROMMR(WinSendMsg(hwndList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    if (k < 0)
        return;
    HSWITCH hsw = (HSWITCH)LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMHANDLE, MPFROMSHORT(k), MPVOID));
    WinShowWindow(WinQueryWindow(hwndClient, QW_PARENT), FALSE);
    if (hsw)
        WinSwitchToProgram(hsw);
}

MRESULT EXPENTRY clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        WinCreateWindow(hwnd, WC_LISTBOX, "", WS_VISIBLE | LS_NOADJUSTPOS, 0, 0, 0, 0, hwnd, HWND_TOP, kIdList,
                        nullptr, nullptr);
        return 0;
    case WM_SIZE:
        WinSetWindowPos(WinWindowFromID(hwnd, kIdList), 0, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                        SWP_MOVE | SWP_SIZE);
        return 0;
    case WLM_REFILL:
        refill(hwnd);
        return 0;
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == kIdList && SHORT2FROMMP(mp1) == LN_ENTER)
            switchToSelected(hwnd);
        return 0;
    case WM_CHAR:
        if ((SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && !(SHORT1FROMMP(mp1) & KC_KEYUP) &&
            SHORT2FROMMP(mp2) == VK_ESC) {
            WinShowWindow(WinQueryWindow(hwnd, QW_PARENT), FALSE);
            return MRFROMLONG(TRUE);
        }
        break;
    case WM_CLOSE:
        // The list is the system's: closing it only hides it.
        WinShowWindow(WinQueryWindow(hwnd, QW_PARENT), FALSE);
        return 0;
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Shown by anyone (a desktop manager moving it to the pointer): the list is
// read again and takes the focus.
MRESULT EXPENTRY frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_SHOW && SHORT1FROMMP(mp1))
        WinPostMsg(WinWindowFromID(hwnd, FID_CLIENT), WLM_REFILL, MPVOID, MPVOID);
    return pfnFrame ? pfnFrame(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

} // namespace

void startWindowList(HAB hab)
{
    if (!WinRegisterClass(hab, kClass, clientProc, CS_SIZEREDRAW, 0))
        return;
    ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND hwndClient = NULLHANDLE;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, kClass, "Window List", 0, NULLHANDLE, 0, &hwndClient);
    if (!hwndFrame)
        return;
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    WinSetWindowPos(hwndFrame, HWND_TOP, (cx - kCx) / 2, (cy - kCy) / 2, kCx, kCy, SWP_MOVE | SWP_SIZE);
    pfnFrame = WinSubclassWindow(hwndFrame, frameProc);
}

} // namespace os2::wm
