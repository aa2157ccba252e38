// topmost.cpp - a top-level window of ours kept above other programs'
// windows. The window manager only passes the wish to the driver: the
// display knows what comes above the window, and a window manager of the
// display keeps such windows in a layer of their own.
#include "wmstate.hpp"
#include "os2driver.hpp"

using namespace os2::wm;

extern "C" BOOL APIENTRY WinSetTopmost(HWND hwnd, BOOL fOn)
{
    {
        Lock l = lock();
        Window *w = winOrError(hwnd);
        if (!w)
            return FALSE;
        if (w->parent != HWND_DESKTOP || w->foreign || !w->surface) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        os2::driver().keepSurfaceAbove(hwnd, fOn != FALSE);
    }
    if (fOn)
        WinSetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    return TRUE;
}
