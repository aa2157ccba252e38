// WinTrackRect: the user drags a rectangle (moves it, or moves some of its
// edges) with the mouse or the arrow keys, inside a message loop of its
// own. Enter or a mouse button ends it and keeps the rectangle, Escape
// cancels. The rectangle is drawn by inverting its border, so drawing it
// twice leaves the window as it was.
//
// The rectangle always follows from the start rectangle and the total
// motion so far, which makes the grid and the limits simple: snap the
// motion, apply it, then clamp.
#include "os2.h"
#include "pmframe.h"
#include "wm.hpp"
#include "frame.hpp"

#include <algorithm>

namespace {

struct Tracker {
    HWND hwnd;          // coordinate space of the rectangles
    HPS hpsGiven;
    TRACKINFO ti;
    RECTL orig;
    RECTL cur;
    HWND hwndLive = 0;  // a window moved along instead of an outline
    LONG totalX = 0;    // motion so far, in pels
    LONG totalY = 0;
    bool drawn = false;

    ULONG edges() const
    {
        ULONG e = ti.fs & TF_MOVE;
        return e ? e : TF_MOVE;
    }

    static LONG snap(LONG v, LONG grid)
    {
        if (grid <= 1)
            return v;
        return v >= 0 ? (v / grid) * grid : -((-v / grid) * grid);
    }

    void compute()
    {
        ULONG e = edges();
        LONG dx = totalX, dy = totalY;
        if (ti.fs & TF_GRID) {
            dx = snap(dx, ti.cxGrid);
            dy = snap(dy, ti.cyGrid);
        }
        RECTL r = orig;
        if (e & TF_LEFT) r.xLeft += dx;
        if (e & TF_RIGHT) r.xRight += dx;
        if (e & TF_BOTTOM) r.yBottom += dy;
        if (e & TF_TOP) r.yTop += dy;
        const RECTL &b = ti.rclBoundary;
        bool bounded = b.xRight > b.xLeft && b.yTop > b.yBottom;
        if (e == TF_MOVE) {
            if (bounded && (ti.fs & TF_ALLINBOUNDARY)) {
                LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
                LONG x = std::max(b.xLeft, std::min(r.xLeft, b.xRight - w));
                LONG y = std::max(b.yBottom, std::min(r.yBottom, b.yTop - h));
                r = RECTL{x, y, x + w, y + h};
            } else if (bounded && (ti.fs & TF_PARTINBOUNDARY)) {
                LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
                LONG x = std::max(b.xLeft - w + 1, std::min(r.xLeft, b.xRight - 1));
                LONG y = std::max(b.yBottom - h + 1, std::min(r.yBottom, b.yTop - 1));
                r = RECTL{x, y, x + w, y + h};
            }
            // Motion beyond a limit is dropped, so going back responds at once.
            totalX = r.xLeft - orig.xLeft;
            totalY = r.yBottom - orig.yBottom;
        } else {
            LONG minW = std::max(0L, ti.ptlMinTrackSize.x), minH = std::max(0L, ti.ptlMinTrackSize.y);
            LONG maxW = ti.ptlMaxTrackSize.x > 0 ? ti.ptlMaxTrackSize.x : 0x7fffffff;
            LONG maxH = ti.ptlMaxTrackSize.y > 0 ? ti.ptlMaxTrackSize.y : 0x7fffffff;
            if (bounded && (ti.fs & TF_ALLINBOUNDARY)) {
                if (e & TF_LEFT) r.xLeft = std::max(r.xLeft, b.xLeft);
                if (e & TF_RIGHT) r.xRight = std::min(r.xRight, b.xRight);
                if (e & TF_BOTTOM) r.yBottom = std::max(r.yBottom, b.yBottom);
                if (e & TF_TOP) r.yTop = std::min(r.yTop, b.yTop);
            }
            LONG w = std::clamp(r.xRight - r.xLeft, minW, std::max(minW, maxW));
            LONG h = std::clamp(r.yTop - r.yBottom, minH, std::max(minH, maxH));
            if (e & TF_LEFT) r.xLeft = r.xRight - w; else r.xRight = r.xLeft + w;
            if (e & TF_BOTTOM) r.yBottom = r.yTop - h; else r.yTop = r.yBottom + h;
        }
        cur = r;
    }

    void invert(const RECTL &r)
    {
        HPS hps = hpsGiven ? hpsGiven : WinGetPS(hwnd);
        if (!hps)
            return;
        LONG bx = std::max(1L, ti.cxBorder), by = std::max(1L, ti.cyBorder);
        bx = std::min(bx, (r.xRight - r.xLeft) / 2);
        by = std::min(by, (r.yTop - r.yBottom) / 2);
        RECTL strips[4] = {{r.xLeft, r.yBottom, r.xRight, r.yBottom + by},
                           {r.xLeft, r.yTop - by, r.xRight, r.yTop},
                           {r.xLeft, r.yBottom + by, r.xLeft + bx, r.yTop - by},
                           {r.xRight - bx, r.yBottom + by, r.xRight, r.yTop - by}};
        for (RECTL &s : strips)
            if (s.xRight > s.xLeft && s.yTop > s.yBottom)
                WinInvertRect(hps, &s);
        if (!hpsGiven)
            WinReleasePS(hps);
    }

    void place(const RECTL &r)
    {
        WinSetWindowPos(hwndLive, NULLHANDLE, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                        SWP_MOVE | SWP_SIZE);
    }
    void show()
    {
        if (hwndLive)
            place(cur);
        else
            invert(cur);
        drawn = true;
    }
    void hide()
    {
        if (drawn && !hwndLive)
            invert(cur);
        drawn = false;
    }
    void moveTo()
    {
        hide();
        compute();
        show();
    }

    // The point the pointer is put on: the middle when moving, else the
    // middle of the edges that move.
    POINTL grip() const
    {
        ULONG e = edges();
        POINTL pt{(cur.xLeft + cur.xRight) / 2, (cur.yBottom + cur.yTop) / 2};
        if (e != TF_MOVE) {
            if (e & TF_LEFT) pt.x = cur.xLeft;
            if (e & TF_RIGHT) pt.x = cur.xRight - 1;
            if (e & TF_BOTTOM) pt.y = cur.yBottom;
            if (e & TF_TOP) pt.y = cur.yTop - 1;
        }
        return pt;
    }
};

HWND spaceOf(HWND hwnd)
{
    return (hwnd == NULLHANDLE || hwnd == HWND_DESKTOP) ? WinQueryDesktopWindow(0, 0) : hwnd;
}

// The mouse position of a queued mouse message, in the tracker's space.
POINTL mousePoint(const QMSG &qmsg, HWND hwndSpace)
{
    POINTL pt{(SHORT)SHORT1FROMMP(qmsg.mp1), (SHORT)SHORT2FROMMP(qmsg.mp1)};
    if (qmsg.hwnd && qmsg.hwnd != hwndSpace)
        WinMapWindowPoints(qmsg.hwnd, hwndSpace, &pt, 1);
    return pt;
}

bool isButtonEnd(ULONG msg)
{
    switch (msg) {
    case WM_BUTTON1DOWN: case WM_BUTTON1UP:
    case WM_BUTTON2DOWN: case WM_BUTTON2UP:
    case WM_BUTTON3DOWN: case WM_BUTTON3UP:
        return true;
    default:
        return false;
    }
}

bool isOtherMouse(ULONG msg)
{
    return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_EXTMOUSEFIRST && msg <= WM_EXTMOUSELAST) ||
           (msg >= WM_MOUSETRANSLATEFIRST && msg <= WM_MOUSETRANSLATELAST);
}

} // namespace

namespace {

BOOL trackRect(HWND hwnd, HPS hps, PTRACKINFO pti, HWND hwndLive)
{
    if (!pti) {
        os2::wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    HWND hwndSpace = spaceOf(hwnd);
    if (!WinIsWindow(0, hwndSpace)) {
        os2::wmSetError(PMERR_INVALID_HWND);
        return FALSE;
    }
    HMQ hmq = os2::wmCurrentQueue();
    if (!hmq) {
        os2::wmSetError(PMERR_NO_MSG_QUEUE);
        return FALSE;
    }
    HAB hab = WinQueryAnchorBlock(hwndSpace);

    Tracker t{hwndSpace, hps, *pti, pti->rclTrack, pti->rclTrack, hwndLive};
    t.compute();

    // Mouse input comes to this thread while tracking: to the window
    // itself, or, tracking on the desktop, to the active window.
    HWND hwndCapture = hwndSpace != WinQueryDesktopWindow(0, 0) ? hwndSpace : WinQueryActiveWindow(HWND_DESKTOP);
    if (!hwndCapture)
        hwndCapture = WinQueryFocus(HWND_DESKTOP);
    HWND hwndOldCapture = WinQueryCapture(HWND_DESKTOP);
    if (hwndCapture)
        WinSetCapture(HWND_DESKTOP, hwndCapture);

    auto pointerToGrip = [&]() -> POINTL {
        POINTL pt = t.grip();
        POINTL scr = pt;
        WinMapWindowPoints(hwndSpace, HWND_DESKTOP, &scr, 1);
        WinSetPointerPos(HWND_DESKTOP, scr.x, scr.y);
        return pt;
    };
    POINTL ptLast;
    if (t.ti.fs & TF_SETPOINTERPOS) {
        ptLast = pointerToGrip();
    } else {
        // Motion counts from where the pointer was when the message that
        // started the tracking (a button press) was read.
        if (!WinQueryMsgPos(hab, &ptLast))
            WinQueryPointerPos(HWND_DESKTOP, &ptLast);
        WinMapWindowPoints(HWND_DESKTOP, hwndSpace, &ptLast, 1);
    }
    t.show();

    bool accepted = false;
    QMSG qmsg;
    for (;;) {
        if (!WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
            // Leave WM_QUIT for the application's own loop.
            WinPostQueueMsg(hmq, WM_QUIT, qmsg.mp1, qmsg.mp2);
            break;
        }
        if (qmsg.msg == WM_MOUSEMOVE) {
            POINTL pt = mousePoint(qmsg, hwndSpace);
            t.totalX += pt.x - ptLast.x;
            t.totalY += pt.y - ptLast.y;
            ptLast = pt;
            t.moveTo();
            continue;
        }
        if (isButtonEnd(qmsg.msg)) {
            accepted = true;
            break;
        }
        if (isOtherMouse(qmsg.msg))
            continue;
        if (qmsg.msg == WM_CHAR) {
            USHORT fs = SHORT1FROMMP(qmsg.mp1);
            USHORT vk = SHORT2FROMMP(qmsg.mp2);
            if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY))
                continue;
            if (vk == VK_ESC)
                break;
            if (vk == VK_ENTER || vk == VK_NEWLINE) {
                accepted = true;
                break;
            }
            LONG sx = std::max(1L, t.ti.cxKeyboard), sy = std::max(1L, t.ti.cyKeyboard);
            LONG dx = 0, dy = 0;
            switch (vk) {
            case VK_LEFT: dx = -sx; break;
            case VK_RIGHT: dx = sx; break;
            case VK_DOWN: dy = -sy; break;
            case VK_UP: dy = sy; break;
            default: continue;
            }
            if (t.ti.fs & TF_GRID) {
                // A key moves by at least one grid step.
                if (dx) dx = (dx > 0 ? 1 : -1) * std::max(std::abs(dx), t.ti.cxGrid);
                if (dy) dy = (dy > 0 ? 1 : -1) * std::max(std::abs(dy), t.ti.cyGrid);
            }
            t.totalX += dx;
            t.totalY += dy;
            t.moveTo();
            if (t.ti.fs & TF_SETPOINTERPOS)
                ptLast = pointerToGrip();
            continue;
        }
        WinDispatchMsg(hab, &qmsg);
    }

    t.hide();
    if (hwndCapture && WinQueryCapture(HWND_DESKTOP) == hwndCapture)
        WinSetCapture(HWND_DESKTOP, hwndOldCapture && WinIsWindow(0, hwndOldCapture) ? hwndOldCapture : NULLHANDLE);
    if (!accepted) {
        if (hwndLive && WinIsWindow(0, hwndLive))
            t.place(t.orig);
        return FALSE;
    }
    pti->rclTrack = t.cur;
    return TRUE;
}

} // namespace

extern "C" BOOL APIENTRY WinTrackRect(HWND hwnd, HPS hps, PTRACKINFO pti)
{
    return trackRect(hwnd, hps, pti, NULLHANDLE);
}

namespace os2 {

// The display driver cannot draw over other programs' windows, so an
// outline on the desktop would not be seen: a frame moved or sized by
// the user follows the pointer itself, and goes back when cancelled.
BOOL trackFrameLive(HWND hwndFrame, PTRACKINFO pti)
{
    return trackRect(WinQueryWindow(hwndFrame, QW_PARENT), NULLHANDLE, pti, hwndFrame);
}

} // namespace os2
