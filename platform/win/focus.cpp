// focus.cpp - the focus window and the active top-level window.
//
// WinFocusChange records the new state first, then sends WM_FOCUSCHANGE
// and WM_SETFOCUS to the window losing the focus and to the one gaining
// it. WM_FOCUSCHANGE climbs the parents through the default procedure up
// to the top-level window, which (being a frame, or through the default
// procedure) sends itself WM_ACTIVATE when activation moves.
#include "wmstate.hpp"

#include <cstring>

namespace os2::wm {

namespace {
// The visible popup surface (a menu) that hwnd lies in, or 0.
HWND popupOf(HWND hwnd)
{
    Window *w = win(hwnd);
    if (!w || w->foreign)
        return 0;
    HWND top = topLevelOf(hwnd);
    Window *t = win(top);
    return t && t->surface && (t->style & WS_VISIBLE) && (surfaceFlags(t) & SURF_POPUP) ? top : 0;
}
} // namespace

// Another program may have the display's keyboard focus, and its windows
// lie under the pointer: a popup menu of ours in menu mode must get the
// keys and the clicks all the same, as PM gives them to it.
void syncInputGrab()
{
    State &s = st();
    HWND kbd = popupOf(s.focus);
    if (kbd != s.kbdGrab) {
        s.kbdGrab = kbd;
        driver().grabKeyboard(kbd);
    }
    HWND ptr = popupOf(s.capture);
    if (ptr != s.ptrGrab) {
        s.ptrGrab = ptr;
        driver().grabPointer(ptr);
    }
}

void windowGoneFocus(HWND hwnd)
{
    State &s = st();
    if (s.focus == hwnd)
        s.focus = 0;
    if (s.active == hwnd)
        s.active = 0;
    if (s.capture == hwnd)
        s.capture = 0;
    if (s.lockUpdate == hwnd)
        s.lockUpdate = 0;
    syncInputGrab();
    for (auto &w : s.windows)
        if (w.second->focusSave == hwnd)
            w.second->focusSave = 0;
}

namespace {
void saveFocusIn(HWND top, HWND focus)
{
    Window *t = win(top);
    if (!t || !focus)
        return;
    t->focusSave = focus;
    if (t->words.size() >= QWL_HWNDFOCUSSAVE + 4)
        memcpy(&t->words[QWL_HWNDFOCUSSAVE], &focus, 4);
}
} // namespace

} // namespace os2::wm

using namespace os2::wm;

extern "C" BOOL APIENTRY WinFocusChange(HWND hwndDesktop, HWND hwndSetFocus, ULONG fl)
{
    HWND old, newTop, oldTop;
    {
        Lock l = lock();
        if (hwndSetFocus == HWND_DESKTOP)
            hwndSetFocus = 0;
        if (hwndSetFocus && !winOrError(hwndSetFocus))
            return FALSE;
        State &s = st();
        old = s.focus;
        if (old == hwndSetFocus)
            return TRUE;
        oldTop = s.active;
        newTop = (fl & FC_NOSETACTIVE) ? oldTop : (hwndSetFocus ? topLevelOf(hwndSetFocus) : 0);
        if (old && topLevelOf(old))
            saveFocusIn(topLevelOf(old), old);
        s.focus = hwndSetFocus;
        s.active = newTop;
        syncInputGrab();
        if (newTop && newTop != oldTop && win(newTop) && win(newTop)->surface &&
            !(surfaceFlags(win(newTop)) & os2::SURF_POPUP))
            driver().focusSurface(newTop);
        if (!win(old))
            old = 0;
    }
    if (old)
        sendMsg(old, WM_FOCUSCHANGE, MPFROMHWND(hwndSetFocus), MPFROM2SHORT(FALSE, fl));
    if (old && !(fl & FC_NOLOSEFOCUS))
        sendMsg(old, WM_SETFOCUS, MPFROMHWND(hwndSetFocus), MPFROMSHORT(FALSE));
    if (hwndSetFocus)
        sendMsg(hwndSetFocus, WM_FOCUSCHANGE, MPFROMHWND(old), MPFROM2SHORT(TRUE, fl));
    if (hwndSetFocus && !(fl & FC_NOSETFOCUS))
        sendMsg(hwndSetFocus, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
    // A newly active window comes to the top, unless asked not to.
    if (newTop && newTop != oldTop && !(fl & FC_NOBRINGTOTOP)) {
        bool raise;
        {
            Lock l = lock();
            Window *d = win(HWND_DESKTOP);
            Window *t = win(newTop);
            raise = d && t && !d->children.empty() && d->children.front() != newTop;
        }
        if (raise)
            WinSetWindowPos(newTop, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    }
    return TRUE;
}

extern "C" BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus)
{
    return WinFocusChange(hwndDesktop, hwndSetFocus, 0);
}

extern "C" HWND APIENTRY WinQueryFocus(HWND hwndDesktop)
{
    Lock l = lock();
    return win(st().focus) ? st().focus : 0;
}

extern "C" BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd)
{
    HWND target;
    {
        Lock l = lock();
        if (!hwnd || hwnd == HWND_DESKTOP) {
            target = 0;
        } else {
            if (!winOrError(hwnd))
                return FALSE;
            HWND top = topLevelOf(hwnd);
            if (!top) {
                setError(PMERR_PARAMETER_OUT_OF_RANGE);
                return FALSE;
            }
            if (st().active == top && st().focus && isDescendant(st().focus, top))
                return TRUE;
            // The focus returns to where it was in that window.
            Window *t = win(top);
            HWND saved = t->focusSave;
            if (t->words.size() >= QWL_HWNDFOCUSSAVE + 4) {
                HWND w;
                memcpy(&w, &t->words[QWL_HWNDFOCUSSAVE], 4);
                if (w && win(w) && isDescendant(w, top))
                    saved = w;
            }
            target = (saved && win(saved) && isDescendant(saved, top)) ? saved : top;
        }
    }
    return WinFocusChange(hwndDesktop, target, 0);
}

extern "C" HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop)
{
    Lock l = lock();
    return win(st().active) ? st().active : 0;
}
