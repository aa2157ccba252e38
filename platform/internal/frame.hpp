// frame.hpp - what the frame window, its private controls, the switch list
// and the pointers share inside the window manager area.
#pragma once

#include "os2def.h"
#include "pmframe.h"

#include <cairo.h>

namespace os2 {

// ---- frames -------------------------------------------------------------
// FCF_* controls a frame was made with (or gained later); 0 for a window
// that is not one of our frames.
ULONG frameCreateFlags(HWND hwndFrame);
// Number of buttons the frame's FID_MINMAX shows.
ULONG frameMinMaxButtons(HWND hwndFrame);
// Private classes of the frame controls.
extern const char *const kMinMaxClass;
extern const char *const kSysMenuClass;
MRESULT EXPENTRY minMaxWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY sysMenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Filling and edging in RGB for the frame's own painting.
void paintFill(HPS hps, const RECTL &rc, LONG rgb);
void paintEdge(HPS hps, const RECTL &rc, LONG rgbLight, LONG rgbDark);

// WinTrackRect for a frame on the desktop that moves the frame along as
// the user drags, instead of drawing an outline.
BOOL trackFrameLive(HWND hwndFrame, PTRACKINFO pti);

// ---- switch list ---------------------------------------------------------
HSWITCH frameAddSwitchEntry(HWND hwndFrame, PCSZ pszTitle);
void frameSetSwitchTitle(HSWITCH hsw, PCSZ pszTitle);

// ---- pointers --------------------------------------------------------------
// The image and hot spot of a pointer handle (image null for a system
// pointer, whose id is then in *sptr). False for a bad handle.
bool pointerShape(HPOINTER hptr, ULONG *sptr, cairo_surface_t **image, POINTL *hotspot);
// How many WinShowPointer(FALSE) calls are outstanding (SV_POINTERLEVEL).
LONG pointerHideLevel();

// ---- dump --------------------------------------------------------------------
// Installs the SIGUSR1 handler and the thread that writes the dump.
void dumpInstallSignal();

} // namespace os2
