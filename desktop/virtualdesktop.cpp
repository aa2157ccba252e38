/* virtualdesktop.cpp - moving the virtual desktop: the batch move, edge
 * scrolling, the jump from the overview, bringing a point into view, the
 * window list at the pointer and the Workplace Shell desktop's size.
 *
 * The table holds screen coordinates; a move shifts every movable entry
 * and places them all in one batch, so the positions are never queried
 * again while moving.
 */
#include "desktop.h"
#include "zeqmain.h"
#include "menutree.h"

#include <stdlib.h>

/* Is this entry one that moves with the desktop? */
static BOOL EntryMoves(PWINDOWDATA pWD)
{
    // All four tests must pass. The window list is matched by its exact title, the name "Zeq"
    // anywhere in either title and with its case, and the main frame by its handle, whatever its
    // title says.
    if (!(pWD->ulWindowStatus & WD_MOVE))
        return FALSE;
    if (!strcmp((PCSZ)pWD->ucWindowTitle, (PCSZ)HookParameters.ucWindowListName))
        return FALSE;
    if (strstr((PCSZ)pWD->ucSwitchTitle, "Zeq") || strstr((PCSZ)pWD->ucWindowTitle, "Zeq"))
        return FALSE;
    if (pWD->swpWindow.hwnd == HookParameters.hwndFrame)
        return FALSE;
    return TRUE;
}

/* Entry k of the table, then of the windows beyond it; NULL past both. */
static PWINDOWDATA MovableEntry(ULONG k)
{
    // lLastWindow is the index of the last entry, so -1 means an empty table and 127 means 128
    // entries.
    ULONG ulTable = HookParameters.lLastWindow < 0 ? 0 : (ULONG)HookParameters.lLastWindow + 1;

    if (ulTable > ZEQ_MAXWINDOWS)
        ulTable = ZEQ_MAXWINDOWS;
    if (k < ulTable)
        return &HookParameters.wdWindow[k];
    // Overflow windows follow on without a gap: with 128 table entries and 3 more, k = 128 to 130
    // come from pwdOverflow and 131 gives NULL, which ends the callers' loops. The entries are not
    // filtered here; callers ask EntryMoves.
    k -= ulTable;
    return k < ThreadData.ulOverflow ? &ThreadData.pwdOverflow[k] : NULL;
}

static void ShiftTable(LONG lDx, LONG lDy)
{
    PWINDOWDATA pWD;
    ULONG       k;

    for (k = 0; (pWD = MovableEntry(k)) != NULL; k++)
        if (EntryMoves(pWD)) {
            pWD->swpWindow.x += lDx;
            pWD->swpWindow.y += lDy;
        }
}

/* Room for a batch of ulCount records: the thread's own 128, or a larger
 * one on the heap while windows beyond the table exist. */
static PSWP BatchOf(ULONG ulCount)
{
    PSWP pswp;

    if (ulCount <= ZEQ_MAXWINDOWS)
        return ThreadData.swpBatch;
    if (ulCount <= ThreadData.ulBigBatchAlloc)
        return ThreadData.pswpBigBatch;
    // The result goes to a local first: if realloc fails, the old block and its recorded size both
    // stay valid. A grown block may lie elsewhere, so don't keep an earlier pointer across this
    // call.
    pswp = (PSWP)realloc(ThreadData.pswpBigBatch, ulCount * sizeof(SWP));
    if (pswp == NULL)
        return NULL;
    ThreadData.pswpBigBatch = pswp;
    ThreadData.ulBigBatchAlloc = ulCount;
    return pswp;
}

// Shifts the windows by (lDx, lDy), so the virtual position changes by the opposite amount. Table
// and batch are filled in one pass, then the whole batch is placed at once. The client gets
// WM_THREADREADY when the move is done or given up, but not while a retry is queued.
void DesktopMove(LONG lDx, LONG lDy)
{
    ULONG       k;
    BOOL        fChanged = FALSE;
    PWINDOWDATA pWD;
    PSWP        pswpBatch = BatchOf(ZEQ_MAXWINDOWS + ThreadData.ulOverflow);

    ThreadBeep();
    ThreadTrace("Thread: WM_DESKTOPMOVE\n");

    if (pswpBatch == NULL)
        pswpBatch = ThreadData.swpBatch;
    ThreadData.ulBatchCount = 0;
    for (k = 0; (pWD = MovableEntry(k)) != NULL; k++) {
        PSWP pSwp;

        if (!EntryMoves(pWD))
            continue;
        // Only the thread's own array can run full here; the heap batch has room for a full table
        // plus the overflow.
        if (pswpBatch == ThreadData.swpBatch && ThreadData.ulBatchCount == ZEQ_MAXWINDOWS)
            break;
        pWD->swpWindow.x += lDx;
        pWD->swpWindow.y += lDy;
        pSwp = &pswpBatch[ThreadData.ulBatchCount++];
        *pSwp = pWD->swpWindow;
        // The flags are set in the copy, so the table entry keeps its own. A WC_NOMOVE window is
        // in the batch without SWP_MOVE, and the call leaves its position alone.
        pSwp->fl = (pWD->ulWindowControl & WC_NOMOVE) ? SWP_NOADJUST : SWP_MOVE | SWP_NOADJUST;
        fChanged = TRUE;
    }

    // A move by zero only redraws: no window is placed, and the client is told with 1 instead of
    // 2.
    if (lDx == 0 && lDy == 0) {
        if (fChanged)
            WinSendMsg(ThreadData.hwndThread, WM_PAINT, MPVOID, MPVOID);
        WinPostMsg(HookParameters.hwndClient, WM_THREADREADY, MPFROMLONG(1), MPVOID);
        return;
    }

    if (WinSetMultWindowPos(HookParameters.hab, pswpBatch, ThreadData.ulBatchCount)) {
        ThreadData.ulMoveRetries = 0;
        // With lDx = -800 a window at 900 goes to 100 and the position from 0 to 800. It is
        // changed only after success. The paint message is sent, not posted, so it is handled
        // before the ready message goes out.
        HookParameters.lVirtualDesktopPosX -= lDx;
        HookParameters.lVirtualDesktopPosY -= lDy;
        WinSendMsg(ThreadData.hwndThread, WM_PAINT, MPVOID, MPVOID);
        WinPostMsg(HookParameters.hwndClient, WM_THREADREADY, MPFROMLONG(2), MPVOID);
        return;
    }

    /* Refused: the windows did not move, so neither does the table. */
    ShiftTable(-lDx, -lDy);
    if (ThreadData.ulMoveRetries < ZEQ_MOVE_RETRIES) {
        ThreadData.ulMoveRetries++;
        // The same distances are posted again, which works because the table was shifted back
        // first. Posting lets messages already queued run before the next try.
        WinPostMsg(ThreadData.hwndThread, WM_DESKTOPMOVE, MPFROMLONG(lDx), MPFROMLONG(lDy));
        return;
    }
    // The count starts afresh for the next move, and the client still gets its ready message.
    ThreadData.ulMoveRetries = 0;
    WinPostMsg(HookParameters.hwndClient, WM_THREADREADY, MPFROMLONG(2), MPVOID);
}

// Turns the edges touched into a shift for DesktopMove, cut short at the limits of the virtual
// desktop. lQx and lQy are only trial positions; the record changes when the posted move succeeds.
void EdgeScroll(ULONG ulPointer, ULONG ulEdges)
{
    LONG lPx = (LONG)(USHORT)(ulPointer & 0xffff);
    LONG lPy = (LONG)(USHORT)(ulPointer >> 16);
    LONG lSx = HookParameters.lHorizontalScroll, lSy = HookParameters.lVerticalScroll;
    LONG lCx = HookParameters.lDesktopCx, lCy = HookParameters.lDesktopCy;
    LONG lDx = 0, lDy = 0;
    LONG lQx = HookParameters.lVirtualDesktopPosX, lQy = HookParameters.lVirtualDesktopPosY;

    ThreadBeep();
    ThreadTrace("Thread: WM_MOVEREQUEST\n");

    if (ulEdges & MOVE_LEFT) {
        lDx = lSx;
        lQx -= lSx;
        // The overshoot is negative here and shortens the step: at position 300 with limit 0 and
        // step 800, lQx is -500 and lDx becomes 300.
        if (lQx < HookParameters.lVirtualDesktopLeft)
            lDx = lSx + (lQx - HookParameters.lVirtualDesktopLeft);
    }
    if (ulEdges & MOVE_RIGHT) {
        lDx = -lSx;
        lQx += lSx;
        // The far edge of the screen counts on this side: position 700, screen 800, limit 1600 and
        // step 800 overshoot by 700, so lDx is -100 and the position ends at 800.
        if (lQx + lCx > HookParameters.lVirtualDesktopRight)
            lDx = (lQx + lCx - HookParameters.lVirtualDesktopRight) - lSx;
    }
    if (ulEdges & MOVE_BOTTOM) {
        lDy = lSy;
        lQy -= lSy;
        if (lQy < HookParameters.lVirtualDesktopBottom)
            lDy = lSy + (lQy - HookParameters.lVirtualDesktopBottom);
    }
    if (ulEdges & MOVE_TOP) {
        lDy = -lSy;
        lQy += lSy;
        if (lQy + lCy > HookParameters.lVirtualDesktopTop)
            lDy = (lQy + lCy - HookParameters.lVirtualDesktopTop) - lSy;
    }

    // Already at the limit: no move will follow to report ready, so it is done here.
    if (lDx == 0 && lDy == 0) {
        WinPostMsg(HookParameters.hwndClient, WM_THREADREADY, MPFROMLONG(2), MPVOID);
        return;
    }
    // The pointer travels with the windows to stay over the same spot. At a full screen per step
    // that would carry it to the opposite edge or beyond, so it goes half way: from 0 with lDx 800
    // to 400.
    if (HookParameters.ulScrollPercentage == 100)
        WinSetPointerPos(HWND_DESKTOP, (LONG)(lPx + lDx * 0.5), (LONG)(lPy + lDy * 0.5));
    else
        WinSetPointerPos(HWND_DESKTOP, lPx + lDx, lPy + lDy);
    WinPostMsg(ThreadData.hwndThread, WM_DESKTOPMOVE, MPFROMLONG(lDx), MPFROMLONG(lDy));
}

void OverviewJump(ULONG ulPosition)
{
    ULONG ulX = ulPosition & 0xffff, ulY = ulPosition >> 16;
    ULONG ulW, ulH;
    LONG  lTx, lTy, lDx, lDy;

    ThreadBeep();
    ThreadTrace("Thread: WM_BUTTON1DBLCLK\n");

    // The same whole-number cell size as in PaintOverview, so a click lands in the cell that was
    // drawn there.
    ulW = HookParameters.ulHorizontalDesktops
              ? (ULONG)HookParameters.swpOverviewClient.cx / HookParameters.ulHorizontalDesktops : 0;
    ulH = HookParameters.ulVerticalDesktops
              ? (ULONG)HookParameters.swpOverviewClient.cy / HookParameters.ulVerticalDesktops : 0;
    if (ulW == 0 || ulH == 0) {
        /* a client smaller than the desktop counts has no cells to click */
        WinPostMsg(HookParameters.hwndClient, WM_THREADREADY, MPFROMLONG(2), MPVOID);
        return;
    }
    lTx = HookParameters.lVirtualDesktopLeft + (LONG)(ulX / ulW) * HookParameters.lDesktopCx;
    lTy = HookParameters.lVirtualDesktopBottom + (LONG)(ulY / ulH) * HookParameters.lDesktopCy;
    // A click in the leftover strip counts as one cell too many: with a width of 401 and two cells
    // of 200, x = 400 gives cell 2, which is brought back to the last screen.
    if (lTx > HookParameters.lVirtualDesktopRight - HookParameters.lDesktopCx)
        lTx = HookParameters.lVirtualDesktopRight - HookParameters.lDesktopCx;
    if (lTy > HookParameters.lVirtualDesktopTop - HookParameters.lDesktopCy)
        lTy = HookParameters.lVirtualDesktopTop - HookParameters.lDesktopCy;
    // Current minus target, because windows shift against the position: from 0 to 800 is a shift
    // of -800.
    lDx = HookParameters.lVirtualDesktopPosX - lTx;
    lDy = HookParameters.lVirtualDesktopPosY - lTy;
    if (lDx == 0 && lDy == 0)
        WinPostMsg(HookParameters.hwndClient, WM_THREADREADY, MPFROMLONG(2), MPVOID);
    else
        WinPostMsg(ThreadData.hwndThread, WM_DESKTOPMOVE, MPFROMLONG(lDx), MPFROMLONG(lDy));
}

// Steps a trial position until lV lies between it and one step further, and returns the shift in
// the sense DesktopMove expects. From 0 with step and screen 800 and limit 2400, lV = 1700 takes
// two steps and gives -1600.
LONG PointIntoView(LONG lV, LONG lPos, LONG lStep, LONG lScreen, LONG lLow, LONG lHigh)
{
    LONG lQ = lPos, lD = 0;

    // With no step the loops below would not advance and could run forever.
    if (lStep <= 0)
        return 0;
    if (lV > lQ + lStep) {
        do {
            lD -= lStep;
            lQ += lStep;
            if (lQ + lScreen - lHigh > 0) {
                // Takes back the overshoot: from 1500 with step 500, screen 800 and limit 2400, lV
                // = 2300 gives -500 + 400 = -100. lQ is still below lV after the break, so the
                // second loop does not start.
                lD += lQ + lScreen - lHigh;
                break;
            }
        } while (lV > lQ + lStep);
    }
    if (lV < lQ) {
        do {
            lD += lStep;
            lQ -= lStep;
            if (lQ - lLow < 0) {
                lD += lQ - lLow;
                break;
            }
        } while (lV < lQ);
    }
    return lD;
}

/* Centres a length on a pointer coordinate, pushed inside the screen. */
static LONG CentreOn(LONG lP, LONG lLength, LONG lScreen)
{
    // On a screen of 800 a length of 300 goes to 0 for pointer 50, to 250 for 400 and to 500 for
    // 700.
    if (lP < (lLength >> 1))
        return 0;
    if (lP > lScreen - (lLength >> 1))
        return lScreen - lLength;
    return lP - (lLength >> 1);
}

void WindowListAtPointer(ULONG ulPointer)
{
    PWINDOWDATA pWD;
    LONG        lPx = (LONG)(ulPointer & 0xffff), lPy = (LONG)(ulPointer >> 16);

    if (HookParameters.lWindowListIndex < 0 || HookParameters.lWindowListIndex >= ZEQ_MAXWINDOWS)
        return;
    pWD = &HookParameters.wdWindow[HookParameters.lWindowListIndex];
    // The table entry itself serves as the placement record, so the table holds the new position
    // afterwards.
    pWD->swpWindow.fl = SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_NOADJUST;
    pWD->swpWindow.x = (USHORT)CentreOn(lPx, pWD->swpWindow.cx, HookParameters.lDesktopCx);
    pWD->swpWindow.y = (USHORT)CentreOn(lPy, pWD->swpWindow.cy, HookParameters.lDesktopCy);
    pWD->swpWindow.hwndInsertBehind = HWND_TOP;
    WinSetMultWindowPos(HookParameters.hab, &pWD->swpWindow, 1);
    if (pWD->hswitchWindow != 0)
        WinSwitchToProgram(pWD->hswitchWindow);
}

void ExpandWorkplace(ULONG ulExpand)
{
    SWP  swp;
    LONG lTitle;

    if (HookParameters.hwndWPSContainer == NULLHANDLE)
        return;
    memset(&swp, 0, sizeof(swp));
    // The parent of the container is placed, not the container itself.
    swp.hwnd = WinQueryWindow(HookParameters.hwndWPSContainer, QW_PARENT);
    swp.fl = SWP_SIZE | SWP_MOVE | SWP_NOADJUST;
    swp.hwndInsertBehind = NULLHANDLE;
    lTitle = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    if (ulExpand == 1) {
        // The virtual desktop's left edge in screen coordinates, one pixel further out: left 0 and
        // position 800 give -801. The 2 added to the size covers that pixel on both sides, and the
        // title bar height is added on top. This depends on the current position.
        swp.x = HookParameters.lVirtualDesktopLeft - HookParameters.lVirtualDesktopPosX - 1;
        swp.y = HookParameters.lVirtualDesktopBottom - HookParameters.lVirtualDesktopPosY - 1;
        swp.cx = HookParameters.lDesktopCx * (LONG)HookParameters.ulHorizontalDesktops + 2;
        swp.cy = HookParameters.lDesktopCy * (LONG)HookParameters.ulVerticalDesktops + lTitle + 2;
    } else {
        // Any value other than 1 goes back to a single screen, with the title bar's height
        // reaching above the top of the screen.
        swp.x = -1;
        swp.y = -1;
        swp.cx = HookParameters.lDesktopCx + 2;
        swp.cy = HookParameters.lDesktopCy + lTitle + 2;
    }
    WinSetMultWindowPos(HookParameters.hab, &swp, 1);
}
