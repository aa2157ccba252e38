/* os2test_gpi.h - the GPI call journal, for tests.
 *
 * While recording, every drawing, attribute and font call on any PS adds
 * one entry: the call's name, the PS, its window, the colours in use (as
 * passed and as RGB), the points, rectangle and text of the call, and the
 * font in use. Window PSs without a surface record here too, so drawing
 * code can be checked without pixels.
 */
#ifndef OS2TEST_GPI_H
#define OS2TEST_GPI_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"

#ifdef __cplusplus
#include <cairo.h>
#include <string>
#include <vector>

namespace os2test {

struct GpiCall {
    std::string call;          /* "GpiBox", "WinFillRect", ... */
    HPS  hps = 0;
    HWND hwnd = 0;             /* NULLHANDLE for memory PSs */
    bool rgbMode = false;      /* PS in RGB colour mode */
    LONG color = 0;            /* foreground colour as set (index or RGB) */
    ULONG rgb = 0;             /* the same, resolved to 0xRRGGBB */
    LONG backColor = 0;
    ULONG backRgb = 0;
    LONG mix = 0;              /* FM_* in use */
    std::vector<POINTL> points; /* world coordinates as passed; lines and
                                   boxes start with the current position */
    RECTL rect{0, 0, 0, 0};    /* WinFillRect, WinDrawText, clip, blits */
    std::string text;          /* strings drawn or measured */
    std::vector<LONG> args;    /* the call's other arguments, in order; calls
                                  that take colours (WinFillRect, WinDrawText)
                                  add them resolved to RGB after */
    LONG result = 0;
    std::string fontFace;      /* PM face name, "Helv" */
    LONG fontPoints = 0;       /* nominal size in points, 0 when sized by
                                  the character box */
    LONG fontEm = 0;           /* em height in pels as drawn */
    LONG lcid = 0;             /* logical font selected, 0 default */
    std::string describe() const;
};

void gpiJournalStart();
void gpiJournalStop();
void gpiJournalClear();
bool gpiJournalRecording();
std::vector<GpiCall> gpiJournal();
/* The entries of one call name (all of them when name is empty), optionally
 * only those of one window. */
std::vector<GpiCall> gpiJournalCalls(const std::string &name, HWND hwnd = 0);
/* Every entry, one line each, for failure messages. */
std::string gpiJournalDump();

/* Pixel of a bitmap as 0xRRGGBB (bitmap pels, y up from the bottom), or
 * 0xFFFFFFFF outside it or for a stale handle. */
ULONG gpiBitmapPel(HBITMAP hbm, LONG x, LONG y);
/* Writes a bitmap as PNG; false on failure. */
bool gpiBitmapWritePng(HBITMAP hbm, const char *path);

/* A new bitmap handle for a cairo image (the handle keeps a reference). */
HBITMAP gpiBitmapFromSurface(cairo_surface_t *image);
/* A pointer's picture from its AND/XOR mask and colour bitmaps: a new
 * ARGB32 image, or nullptr. */
cairo_surface_t *gpiComposePointer(HBITMAP hbmPointer, HBITMAP hbmColor);
/* A window PS as the window manager makes one: target may be null (only
 * the journal records), rcWindow is the window in surface coordinates (PM
 * orientation) and rcClip the part it may touch, in window coordinates.
 * Ending it returns the part painted, in window coordinates. */
HPS gpiCreateWindowPS(HWND hwnd, cairo_surface_t *target, LONG surfaceHeight, const RECTL &rcWindow,
                      const RECTL &rcClip);
RECTL gpiDestroyWindowPS(HPS hps);
/* The window a PS belongs to (NULLHANDLE for memory PSs). */
HWND gpiWindowOfPS(HPS hps);

} /* namespace os2test */
#endif

#pragma GCC visibility pop
#endif /* OS2TEST_GPI_H */
