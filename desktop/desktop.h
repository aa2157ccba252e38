/* desktop.h - the working thread's own state and its handlers.
 *
 * Everything here runs on the working thread, called from the window
 * procedure of "ZEQ - Thread"; the handlers are visible so that they can
 * be driven one by one. Results go to the main window as messages.
 */
#ifndef DESKTOP_H
#define DESKTOP_H

#include "zeq.h"

#define ZEQ_THREAD_CLASS        "ZEQ - Thread"
#define ZEQ_THREAD_ID           256
#define ZEQ_THREAD_QUEUE        50
/* A refused batch is retried this often before the handshake is answered. */
#define ZEQ_MOVE_RETRIES        3
#define ZEQ_OVERVIEW_LCID       1L

/* Style bits of ulBackgroundBitmapFlag; the low 16 bits are the tile count. */
#ifndef BB_NORMAL
#define BB_NORMAL               0x00010000UL
#define BB_SCALED               0x00020000UL
#define BB_TILED                0x00040000UL
#endif

typedef struct _THREADDATA {
    HAB     habThread;
    HMQ     hmqThread;
    HWND    hwndThread;
    HDC     hdcClient;
    HPS     hpsClient;
    SWP     swpBatch[ZEQ_MAXWINDOWS];
    ULONG   ulBatchCount;
    ULONG   ulMoveRetries;
    /* Windows beyond the table's 128: not drawn, but moved with the
     * desktop all the same (heap, rebuilt with the table). */
    PWINDOWDATA pwdOverflow;
    ULONG   ulOverflow;
    ULONG   ulOverflowAlloc;
    PSWP    pswpBigBatch;           /* the batch when it holds them too */
    ULONG   ulBigBatchAlloc;
} THREADDATA, *PTHREADDATA;

extern THREADDATA ThreadData;

MRESULT EXPENTRY ZeqThreadWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

/* "trace" and "beep" of the working thread, by the debug level. */
void   ThreadTrace(PCSZ pszText);
void   ThreadBeep(void);

/* windowtable.cpp */
void   RebuildWindowTable(void);
void   PlaceStartedProgram(PMENUDATA pMenuData, HWND hwnd);
void   HotkeySwitch(ULONG ulKeyControl, ULONG ulCharacter, ULONG ulKeyIndex);
void   RefreshWorkplaceHandles(void);

/* virtualdesktop.cpp */
void   DesktopMove(LONG lDx, LONG lDy);
void   EdgeScroll(ULONG ulPointer, ULONG ulEdges);
void   OverviewJump(ULONG ulPosition);
/* Offset along one axis that brings the virtual coordinate lV into view. */
LONG   PointIntoView(LONG lV, LONG lPos, LONG lStep, LONG lScreen, LONG lLow, LONG lHigh);
void   WindowListAtPointer(ULONG ulPointer);
void   ExpandWorkplace(ULONG ulExpand);

/* overviewpaint.cpp */
void   PaintOverview(HPS hps);
void   DrawOverviewRect(HPS hps, LONG x, LONG y, LONG cx, LONG cy, ULONG ulFill,
                        ULONG ulTitle, ULONG ulMode, PCSZ pszTitle);
void   SetOverviewFont(HPS hps, PFATTRS pFattrs);
void   ApplyBackgroundBitmap(void);

#endif /* DESKTOP_H */
