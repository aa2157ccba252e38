// input.cpp - the window manager's end of the driver: raw input becomes PM
// messages; expose and display loss; capture, pointer and key state.
//
// Mouse input goes to the capture window, or to our window under the
// pointer that takes it (hit testing lets it through windows that answer
// HT_TRANSPARENT), or to the desktop window. A press and release without motion
// beyond kDragThreshold gives WM_BUTTONnCLICK; a second press within the
// double-click time and distance gives WM_BUTTONnDBLCLK in place of the
// press. Motion with a button down gives WM_BUTTONnMOTIONSTART/END (button
// 2 also WM_BEGINDRAG/WM_ENDDRAG); a button-2 click gives WM_CONTEXTMENU.
// Input that went to other programs' windows is shown to the HK_INPUT
// hooks and dropped.
#include "wmstate.hpp"

#include <cstdlib>

namespace os2::wm {

void foreignCreatedImpl(const ForeignInfo &info);
void foreignChangedImpl(const ForeignInfo &info);
void foreignDestroyedImpl(ULONG id);
void foreignStackingImpl(const std::vector<ULONG> &ids);
void closeRequestedImpl(HWND hwndTop);   // frame.cpp

namespace {

const ULONG kDblClkTime = 500;
const LONG kDblClkDist = 4;
const LONG kDragThreshold = 4;

ULONG kcFromShift(ULONG shift)
{
    return shift & (KC_SHIFT | KC_CTRL | KC_ALT);
}

bool enabledChain(Window *w)
{
    for (; w && w->hwnd != HWND_DESKTOP; w = win(w->parent))
        if (w->style & WS_DISABLED)
            return false;
    return true;
}

struct Out {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1, mp2;
};

class Sink final : public DriverSink {
public:
    void input(const RawInput &ev) override;
    void foreignCreated(const ForeignInfo &info) override { foreignCreatedImpl(info); }
    void foreignChanged(const ForeignInfo &info) override { foreignChangedImpl(info); }
    void foreignDestroyed(ULONG id) override { foreignDestroyedImpl(id); }
    void foreignStacking(const std::vector<ULONG> &ids) override { foreignStackingImpl(ids); }
    void expose(HWND hwndTop, const RECTL &rc) override;
    void displayLost() override;
    void closeRequested(HWND hwndTop) override { closeRequestedImpl(hwndTop); }
};

void Sink::input(const RawInput &ev)
{
    std::vector<Out> out;
    Lock l = lock();
    State &s = st();
    // The device's time when the driver gives one (on X the server's, so
    // that a double click is timed as it was made, however late it is
    // read), else ours. Only differences are compared: either clock, and
    // its wrap, will do.
    ULONG t = ev.time ? ev.time : now();
    bool mouse = ev.kind == RawInput::PointerMove || ev.kind == RawInput::ButtonDown || ev.kind == RawInput::ButtonUp;
    if (mouse) {
        s.ptr = ev.pt;
        s.ptrKnown = true;
    }
    // Who gets it.
    HWND target = 0;
    LONG hit = HT_NORMAL;
    bool foreign = false;
    if (mouse && win(s.capture)) {
        // The capture window gets the mouse wherever the pointer is.
        target = s.capture;
    } else if (ev.foreign) {
        auto it = s.foreignById.find(ev.foreign);
        target = it == s.foreignById.end() ? 0 : it->second;
        foreign = true;
    } else if (ev.toDesktop) {
        target = HWND_DESKTOP;
    } else if (mouse) {
        Hit h = hitTest(l, HWND_DESKTOP, ev.pt, true, true);
        target = h.hwnd ? h.hwnd : HWND_DESKTOP;
        hit = h.code;
    } else {
        Window *f = win(s.focus);
        target = (f && !f->foreign) ? s.focus : HWND_DESKTOP;
    }
    Window *tw = win(target);
    POINTL o = tw ? screenOrigin(tw) : POINTL{0, 0};
    if (tw && tw->foreign)
        o = POINTL{tw->x, tw->y};
    MPARAM mpPos = MPFROM2SHORT((SHORT)(ev.pt.x - o.x), (SHORT)(ev.pt.y - o.y));
    MPARAM mpHit = MPFROM2SHORT((SHORT)hit, kcFromShift(ev.shift));

    switch (ev.kind) {
    case RawInput::PointerMove:
        out.push_back({target, WM_MOUSEMOVE, mpPos, mpHit});
        for (ULONG b = 0; b < 3; ++b) {
            ClickState &c = s.click[b];
            if (c.down && !c.moved
                && (std::labs(ev.pt.x - c.ptDown.x) > kDragThreshold || std::labs(ev.pt.y - c.ptDown.y) > kDragThreshold)) {
                c.moved = true;
                out.push_back({target, WM_BUTTON1MOTIONSTART + b * 3, mpPos, mpHit});
                if (b == 1)
                    out.push_back({target, WM_BEGINDRAG, mpPos, MPFROMSHORT(TRUE)});
            }
        }
        break;
    case RawInput::ButtonDown: {
        if (ev.button < 1 || ev.button > 3)
            return;
        ULONG b = ev.button - 1;
        s.buttons |= 1u << b;
        ClickState &c = s.click[b];
        bool dbl = c.haveLast && (ULONG)(t - c.lastDownTime) <= kDblClkTime && c.hwnd == target
                   && std::labs(ev.pt.x - c.lastDownPt.x) <= kDblClkDist && std::labs(ev.pt.y - c.lastDownPt.y) <= kDblClkDist;
        c.down = true;
        c.moved = false;
        c.dbl = dbl;
        c.ptDown = ev.pt;
        c.timeDown = t;
        c.hwnd = target;
        if (dbl) {
            c.haveLast = false;   // a third press starts over
        } else {
            c.haveLast = true;
            c.lastDownTime = t;
            c.lastDownPt = ev.pt;
        }
        out.push_back({target, (dbl ? WM_BUTTON1DBLCLK : WM_BUTTON1DOWN) + b * 3, mpPos, mpHit});
        break;
    }
    case RawInput::ButtonUp: {
        if (ev.button < 1 || ev.button > 3)
            return;
        ULONG b = ev.button - 1;
        s.buttons &= ~(1u << b);
        ClickState &c = s.click[b];
        out.push_back({target, WM_BUTTON1UP + b * 3, mpPos, mpHit});
        if (c.down) {
            if (c.moved) {
                out.push_back({target, WM_BUTTON1MOTIONEND + b * 3, mpPos, mpHit});
                if (b == 1)
                    out.push_back({target, WM_ENDDRAG, mpPos, MPFROMSHORT(TRUE)});
            } else if (!c.dbl) {
                out.push_back({target, WM_BUTTON1CLICK + b * 3, mpPos, mpHit});
                if (b == 1)
                    out.push_back({target, WM_CONTEXTMENU, mpPos, MPFROMSHORT(TRUE)});
            }
        }
        c.down = false;
        break;
    }
    case RawInput::KeyDown:
    case RawInput::KeyUp: {
        bool up = ev.kind == RawInput::KeyUp;
        ULONG vk = ev.vk < 512 ? ev.vk : 0;
        ULONG scan = ev.scan & 0xff;
        bool wasDown = vk ? s.keyDown[vk] != 0 : s.scanDown[scan] != 0;
        if (vk) {
            if (!up && !wasDown)
                s.keyToggle[vk] ^= 1;
            s.keyDown[vk] = up ? 0 : 1;
        }
        if (scan)
            s.scanDown[scan] = up ? 0 : 1;
        ULONG fs = kcFromShift(ev.shift);
        if (scan) fs |= KC_SCANCODE;
        if (ev.ch) fs |= KC_CHAR;
        if (ev.vk) fs |= KC_VIRTUALKEY;
        if (up) fs |= KC_KEYUP | KC_PREVDOWN;
        else if (wasDown || ev.repeat) fs |= KC_PREVDOWN;
        out.push_back({target, WM_CHAR, MPFROMSH2CH(fs, 1, scan), MPFROM2SHORT(ev.ch, ev.vk)});
        break;
    }
    }

    if (foreign) {
        // Another program's input: the hooks see it, nobody of ours gets it.
        HAB hab = s.mainQueue && s.mainQueue->thread ? s.mainQueue->thread->hab : 0;
        l.unlock();
        for (Out &m : out) {
            QMSG q{};
            q.hwnd = m.hwnd;
            q.msg = m.msg;
            q.mp1 = m.mp1;
            q.mp2 = m.mp2;
            q.time = t;
            q.ptl = ev.pt;
            callInputHooks(hab, 0, &q);
        }
        return;
    }
    if (!tw || (target != HWND_DESKTOP && !enabledChain(tw) && target != s.capture))
        return;   // disabled windows get no input
    if (hit == HT_DISCARD || hit == HT_ERROR)
        return;   // the window under the pointer refused it
    Queue *q = queueOf(tw);
    for (Out &m : out)
        postToQueue(q, m.hwnd, m.msg, m.mp1, m.mp2, true, &ev.pt, t);
}

void Sink::expose(HWND hwndTop, const RECTL &rc)
{
    Lock l = lock();
    Window *w = win(hwndTop);
    if (!w || w->foreign)
        return;
    RECTL r{rc.xLeft - w->x, rc.yBottom - w->y, rc.xRight - w->x, rc.yTop - w->y};
    invalidateLocked(w, &r, true);
}

void Sink::displayLost()
{
    Lock l = lock();
    st().displayLost = true;
    for (auto &q : st().queues)
        postToQueue(q.second.get(), 0, WM_QUIT, nullptr, nullptr, false);
}

} // namespace

DriverSink &sink()
{
    static Sink *s = new Sink;
    return *s;
}

} // namespace os2::wm

using namespace os2::wm;

extern "C" BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd)
{
    Lock l = lock();
    if (hwnd && hwnd != HWND_DESKTOP) {
        Window *w = winOrError(hwnd);
        if (!w)
            return FALSE;
        if (w->foreign) {
            setError(PMERR_PARAMETER_OUT_OF_RANGE);
            return FALSE;
        }
    }
    st().capture = hwnd == HWND_DESKTOP ? 0 : hwnd;
    syncInputGrab();
    return TRUE;
}

extern "C" HWND APIENTRY WinQueryCapture(HWND hwndDesktop)
{
    Lock l = lock();
    return win(st().capture) ? st().capture : 0;
}

extern "C" BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl)
{
    Lock l = lock();
    if (!pptl) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    *pptl = st().ptrKnown ? st().ptr : driver().pointerPos();
    return TRUE;
}

extern "C" BOOL APIENTRY WinSetPointerPos(HWND hwndDesktop, LONG x, LONG y)
{
    Lock l = lock();
    st().ptr = POINTL{x, y};
    st().ptrKnown = true;
    driver().setPointerPos(POINTL{x, y});
    return TRUE;
}

extern "C" LONG APIENTRY WinGetKeyState(HWND hwndDesktop, LONG vkey)
{
    Lock l = lock();
    State &s = st();
    if (vkey >= VK_BUTTON1 && vkey <= VK_BUTTON3)
        return (s.buttons & (1u << (vkey - 1))) ? 0x8000 : 0;
    if (vkey < 0 || vkey >= 512) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    return (s.keyDown[vkey] ? 0x8000 : 0) | (s.keyToggle[vkey] ? 0x0001 : 0);
}

extern "C" LONG APIENTRY WinGetPhysKeyState(HWND hwndDesktop, LONG sc)
{
    Lock l = lock();
    if (sc < 0 || sc >= 256) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    return st().scanDown[sc] ? 0x8000 : 0;
}
