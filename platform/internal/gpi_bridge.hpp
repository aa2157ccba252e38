// gpi_bridge.hpp - what the window manager and the GPI ask of each other.
//
// The window manager owns windows, update regions and driver surfaces; the
// GPI owns presentation spaces. WinGetPS / WinBeginPaint (window manager)
// ask the GPI for a presentation space on a window's part of its top-level
// surface; WinReleasePS / WinEndPaint give it back and flush the surface.
#pragma once

#include "os2def.h"
#include <cairo.h>

namespace os2 {

// Where a window paints. rcWindow is the window's rectangle in surface
// coordinates (PM orientation: origin lower left of the surface, y up);
// surfaceHeight turns that into cairo's top-down device space; rcClip is the
// part the PS may touch, in window coordinates. target may be null (window
// not on any surface: object windows, hidden trees): painting is then
// recorded in the journal only.
struct PaintTarget {
    HWND hwnd = 0;
    cairo_surface_t *target = nullptr;
    LONG surfaceHeight = 0;
    RECTL rcWindow{0, 0, 0, 0};
    RECTL rcClip{0, 0, 0, 0};
};

// A micro presentation space for a window (WinGetPS, WinBeginPaint). The
// font is the window's PP_FONTNAMESIZE presentation parameter, inherited,
// or the system default ("8.Helv"); colours start at the defaults.
HPS gpiCreateWindowPS(const PaintTarget &pt);
// Ends a window PS; returns the part painted, in window coordinates, so the
// window manager can flush it (an empty rectangle when nothing was drawn).
RECTL gpiDestroyWindowPS(HPS hps);
// The window a PS belongs to (NULLHANDLE for memory PSs).
HWND gpiWindowOfPS(HPS hps);
// Starts loading the font configuration on a thread of its own, so that
// the first window's text does not wait for all of it (WinInitialize).
void gpiPrepareFonts();

// ---- Asked of the window manager ------------------------------------------
// A device context opened on a window (WinOpenWindowDC) draws outside
// WM_PAINT: before each drawing call the GPI asks for the window's current
// target (its part of the top-level surface, clipped to what is visible);
// false when the window is gone. After drawing it hands back the part it
// painted (window coordinates) so the window manager flushes it to the
// driver.
bool wmPaintTargetOf(HWND hwnd, PaintTarget *pt);
void wmFlushPainted(HWND hwnd, const RECTL &rcWindow);

} // namespace os2
