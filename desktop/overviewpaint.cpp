/* overviewpaint.cpp - drawing the overview, its font and the desktop
 * background bitmap.
 *
 * The overview is drawn from the shared record alone, every time whole:
 * the grid of screens, the "Display" rectangle where the screen is now,
 * and the windows of the table from the bottom of the z-order up. The
 * scales found here are kept in the record for the main window, which
 * maps drags in the overview back to the desktop with them.
 */
#include "desktop.h"
#include "zeqmain.h"
#include "reporters.h"

#define ZEQ_UNIT "Zeq - Overview Paint " ZEQ_VERSION

#define RECT_FRAME              1
#define RECT_FILLED             2

// Fill and title colours are paired by index, so a new fill needs its title colour at the same
// place. Table entry k uses index k % 7: entry 9 takes index 2, green with a black title. The
// values are RGB, so the presentation space must take RGB colours and not colour indexes.
static const ULONG aulFill[7]  = { 0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                                   0xFF0000, 0xFF00FF, 0xFFFF00 };
static const ULONG aulTitle[7] = { 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000,
                                   0xFFFFFF, 0xFFFFFF, 0x000000 };

/* Measures the first cch characters: a = ascent, b = advance. */
static void MeasureText(HPS hps, PCSZ pszText, LONG cch, PLONG plA, PLONG plB)
{
    POINTL aptl[TXTBOX_COUNT];

    memset(aptl, 0, sizeof(aptl));
    GpiQueryTextBox(hps, cch, (PCH)pszText, TXTBOX_COUNT, aptl);
    *plA = aptl[TXTBOX_TOPLEFT].y;
    *plB = aptl[TXTBOX_CONCAT].x;
}

// Draws the optional fill, then the edges in two strokes, then as much of the title as fits. x and
// y give the bottom left corner, as y grows upward. The fill and title colours matter only with
// RECT_FILLED; a frame leaves what is beneath it visible.
void DrawOverviewRect(HPS hps, LONG x, LONG y, LONG cx, LONG cy, ULONG ulFill,
                      ULONG ulTitle, ULONG ulMode, PCSZ pszTitle)
{
    POINTL aptl[5];
    POINTL ptl;
    LONG   lFirst, lSecond;

    aptl[0].x = x;      aptl[0].y = y;
    aptl[1].x = x;      aptl[1].y = y + cy;
    aptl[2].x = x + cx; aptl[2].y = y + cy;
    aptl[3].x = x + cx; aptl[3].y = y;
    // The fifth point repeats the first, so the second stroke can run from the top right through
    // the bottom right back to the start.
    aptl[4] = aptl[0];

    if (ulMode == RECT_FILLED) {
        GpiSetColor(hps, (LONG)ulFill);
        GpiMove(hps, &aptl[0]);
        GpiBox(hps, DRO_OUTLINEFILL, &aptl[2], 0, 0);
        // The two modes swap the edge colours: the left and top edges get lFirst, the right and
        // bottom edges lSecond.
        lFirst = SYSCLR_APPWORKSPACE;
        lSecond = SYSCLR_SHADOW;
    } else {
        lFirst = SYSCLR_SHADOW;
        lSecond = SYSCLR_APPWORKSPACE;
    }
    GpiSetColor(hps, WinQuerySysColor(HWND_DESKTOP, lFirst, 0));
    GpiMove(hps, &aptl[0]);
    GpiPolyLine(hps, 2, &aptl[1]);
    GpiSetColor(hps, WinQuerySysColor(HWND_DESKTOP, lSecond, 0));
    GpiMove(hps, &aptl[2]);
    GpiPolyLine(hps, 2, &aptl[3]);

    if (ulMode == RECT_FILLED && pszTitle && pszTitle[0]) {
        LONG lLen = (LONG)strlen(pszTitle), lCount = 1, lA, lB, n;

        MeasureText(hps, pszTitle, 1, &lA, &lB);
        // If even one character is too high or too wide, the rectangle stays without a title.
        if (lA > cy - 2 || lB > cx - 4)
            return;
        // Longer and longer prefixes are measured whole until one reaches the width limit; lCount,
        // lA and lB keep the last one that fitted, so a long title is cut at a character.
        for (n = 2; n <= lLen; n++) {
            LONG lNextA, lNextB;

            MeasureText(hps, pszTitle, n, &lNextA, &lNextB);
            if (lNextB >= cx - 4)
                break;
            lCount = n;
            lA = lNextA;
            lB = lNextB;
        }
        GpiSetColor(hps, (LONG)ulTitle);
        // Centred across and hung from the top edge by its ascent: with cx 60, cy 20, advance 30
        // and ascent 12 the text starts at x + 17, y + 9.
        ptl.x = x + (cx - lB) / 2 + 2;
        ptl.y = y + cy - lA + 1;
        GpiMove(hps, &ptl);
        GpiCharString(hps, lCount, (PCH)pszTitle);
    }
}

/* One entry of the table, placed relative to the display rectangle. */
static void DrawTableEntry(HPS hps, LONG k)
{
    PWINDOWDATA pWD = &HookParameters.wdWindow[k];
    PCSZ        pszTitle = pWD->ucSwitchTitle[0] ? (PCSZ)pWD->ucSwitchTitle
                                                 : (PCSZ)pWD->ucWindowTitle;
    float       fX = HookParameters.fScaleX, fY = HookParameters.fScaleY;

    // Table positions are screen coordinates, so they are scaled and then offset by the display
    // rectangle. With scale 0.25 and lDisplayX 200, a window at x = 100 is drawn at 225, and one
    // at x = -400 at 100.
    DrawOverviewRect(hps,
                     (LONG)(pWD->swpWindow.x * fX + HookParameters.lDisplayX),
                     (LONG)(pWD->swpWindow.y * fY + HookParameters.lDisplayY),
                     (LONG)(pWD->swpWindow.cx * fX), (LONG)(pWD->swpWindow.cy * fY),
                     aulFill[k % 7], aulTitle[k % 7], RECT_FILLED, pszTitle);
}

// Finds the scales and the display position first, because DrawTableEntry reads them from the
// record. What is drawn later covers what came before: backdrop, grid, display rectangle, windows.
void PaintOverview(HPS hps)
{
    RECTL rcl;
    LONG  lOcx = HookParameters.swpOverviewClient.cx, lOcy = HookParameters.swpOverviewClient.cy;
    ULONG ulNx = HookParameters.ulHorizontalDesktops, ulNy = HookParameters.ulVerticalDesktops;
    LONG  lLast = HookParameters.lLastWindow, lBackdrop = -1, k;
    ULONG ulW = 0, ulH = 0, i, j;
    float fWidth = (float)HookParameters.lDesktopCx * (float)ulNx;
    float fHeight = (float)HookParameters.lDesktopCy * (float)ulNy;

    if (hps == NULLHANDLE)
        return;
    WinQueryWindowRect(HookParameters.hwndClient, &rcl);
    WinFillRect(hps, &rcl, WinQuerySysColor(HWND_DESKTOP, SYSCLR_DIALOGBACKGROUND, 0));

    // A client 401 wide over two screens of 800 gives 400 / 1600 = 0.25. An empty desktop gives
    // scale 0 instead of a division by zero.
    HookParameters.fScaleX = fWidth > 0 ? (float)(lOcx - 1) / fWidth : 0.0f;
    HookParameters.fScaleY = fHeight > 0 ? (float)lOcy / fHeight : 0.0f;
    HookParameters.lDisplayX = (LONG)((HookParameters.lVirtualDesktopPosX -
                                       HookParameters.lVirtualDesktopLeft) * HookParameters.fScaleX);
    HookParameters.lDisplayY = (LONG)((HookParameters.lVirtualDesktopPosY -
                                       HookParameters.lVirtualDesktopBottom) * HookParameters.fScaleY);
    // The size is tested before the cast, since a negative one would become a huge unsigned
    // number. 401 / 2 gives cells of 200; the remainder stays as a strip at the edge.
    if (ulNx && lOcx > 0)
        ulW = (ULONG)lOcx / ulNx;
    if (ulNy && lOcy > 0)
        ulH = (ULONG)lOcy / ulNy;
    if (lLast >= ZEQ_MAXWINDOWS)
        lLast = ZEQ_MAXWINDOWS - 1;

    // The expanded desktop window would hide the grid if drawn in its turn, so it goes first and
    // the loop below skips it.
    if ((HookParameters.ulStatusFlag & DS_EXPANDWPS) && HookParameters.lDesktopIndex >= 0 &&
        HookParameters.lDesktopIndex <= lLast) {
        lBackdrop = HookParameters.lDesktopIndex;
        DrawTableEntry(hps, lBackdrop);
    }

    /* cells of size 0 (a client smaller than the counts) have nothing to draw */
    if (ulW && ulH) {
        // One less than the cell size keeps neighbours apart: the first cell ends at 199, the next
        // starts at 200.
        for (i = 0; i < ulNx; i++)
            for (j = 0; j < ulNy; j++)
                DrawOverviewRect(hps, (LONG)(i * ulW), (LONG)(j * ulH), (LONG)ulW - 1,
                                 (LONG)ulH - 1, 0, 0, RECT_FRAME, NULL);
        DrawOverviewRect(hps, HookParameters.lDisplayX, HookParameters.lDisplayY, (LONG)ulW - 1,
                         (LONG)ulH - 1, 0xFFFFFF, 0x000000, RECT_FILLED, "Display");
    }

    // Index 0 is drawn last and so ends on top. With lLast at -1 nothing is drawn.
    for (k = lLast; k >= 0; k--) {
        if (!(HookParameters.wdWindow[k].ulWindowStatus & WD_OVERVIEW) || k == lBackdrop)
            continue;
        DrawTableEntry(hps, k);
    }
}

void SetOverviewFont(HPS hps, PFATTRS pFattrs)
{
    SIZEF sizf;
    LONG  lH;

    if (!pFattrs)
        return;
    // The height must be read before the next step clears the field in the caller's structure.
    lH = (LONG)(USHORT)(pFattrs->lMaxBaselineExt & 0xffff);
    // An outline font is sized by the character box set below, so its logical font is asked for
    // with a height of 0.
    if (pFattrs->fsFontUse & FATTR_FONTUSE_OUTLINE)
        pFattrs->lMaxBaselineExt = 0;
    if (hps == NULLHANDLE)
        return;
    GpiDeleteSetId(hps, ZEQ_OVERVIEW_LCID);
    GpiCreateLogFont(hps, NULL, ZEQ_OVERVIEW_LCID, pFattrs);
    GpiSetCharSet(hps, ZEQ_OVERVIEW_LCID);
    // The box takes 16.16 fixed point numbers: a height of 16 becomes 0x00100000.
    sizf.cx = MAKEFIXED(lH, 0);
    sizf.cy = MAKEFIXED(lH, 0);
    GpiSetCharBox(hps, &sizf);
}

void ApplyBackgroundBitmap(void)
{
    DESKTOP dsk;
    ULONG   ulFlag = HookParameters.ulBackgroundBitmapFlag;

    memset(&dsk, 0, sizeof(dsk));
    dsk.cbSize = sizeof(dsk);
    if (HookParameters.ulStatusFlag & DS_BACKGROUND) {
        dsk.fl = SDT_LOADFILE;
        if (ulFlag & BB_NORMAL)
            dsk.fl |= SDT_CENTER;
        if (ulFlag & BB_SCALED)
            dsk.fl |= SDT_SCALE;
        // The flag word carries the tile count in its low 16 bits, next to the mode bits.
        if (ulFlag & BB_TILED) {
            dsk.fl |= SDT_TILE;
            dsk.lTileCount = (LONG)(ulFlag & 0xffff);
        }
        CopyText(dsk.szFile, (PCSZ)HookParameters.ucBackgroundBitmap,
                 sizeof(HookParameters.ucBackgroundBitmap));
    } else
        dsk.fl = SDT_DESTROY | SDT_NOBKGND;
    /* A picture that cannot be shown leaves the old one on the screen;
     * the user is told, as the setting would otherwise seem ignored. */
    if (WinSetDesktopBkgnd(HWND_DESKTOP, &dsk) == NULLHANDLE && (dsk.fl & SDT_LOADFILE)) {
        CHAR szText[ZEQ_REPORT_BUFFER];

        snprintf(szText, sizeof(szText),
                 "The background bitmap \"%s\" can't be shown: the file is missing, or it is not an OS/2 or "
                 "Windows bitmap, a PNG or a JPEG picture that can be read. The background stays as it was "
                 "- continuing...",
                 dsk.szFile);
        PMERROR(ThreadData.habThread, HookParameters.hwndFrame, IDMB_PMERROR, MB_MOVEABLE | MB_ERROR, szText);
    }
}
