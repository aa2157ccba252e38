/* mainwnd.h - the main window's own state and the overview handling that
 * its window procedure calls.
 *
 * The state is program-wide and touched on the main thread only; it is
 * visible here so the overview unit and the program's tests can read it.
 */
#ifndef MAINWND_H
#define MAINWND_H

#include "zeq.h"

/* Request bits: what the working thread holds. */
#define REQ_SIZEBUSY            0x1UL   /* a size/position request is out */
#define REQ_MOVEBUSY            0x2UL   /* a move request is out */
#define REQ_SIZEQUEUED          0x4UL   /* a size/position request waits */
#define REQ_MOVEQUEUED          0x8UL   /* a move request waits */

#define TIMER_INTERVAL          10000UL /* ms */
#define TIMER_SPOOLERTICKS      6       /* ticks between spooler refreshes */
#define TIMER_LASTID            0x7fff

#define ID_POINTERMOVE          330
#define ID_POINTERMODE          331

#define OVERVIEW_TITLE          "Zeq Overview"

extern ULONG    ulRequestBits;
extern ULONG    ulTimerTicks;
extern USHORT   usTimerId;
extern BOOL     fTimerStarted;
extern USHORT   usClickMode;            /* ID_ICONMOVE .. ID_ICONRESTORE */
extern HPOINTER hptrMove;
extern HPOINTER hptrMode;
extern BOOL     fClosed;                /* the close sequence has run */

/* MM_SETITEMATTR MIA_DISABLED with the search of submenus on. */
void    SetMenuItemDisabled(HWND hwndMenu, USHORT usId, BOOL fDisabled);

/* Screen and virtual-desktop metrics into HookParameters (WM_SETUPDESKTOP). */
void    SetupDesktop(void);

/* The overview's messages of the main window: WM_MOVE, WM_SIZE, WM_PAINT,
 * WM_PRESPARAMCHANGED, WM_OVERVIEWFCF, WM_MOUSEMOVE, WM_BUTTON1DOWN,
 * WM_BUTTON2DOWN and WM_COMMAND 310 to 320. */
MRESULT OverviewMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
/* Loads the two pointers and sets the click mode to ID_ICONMOVE. */
void    OverviewStartup(void);
/* Frames and highlights the mode's smarticon; the mode becomes current. */
void    OverviewSelectMode(USHORT usMode);
/* Keeps the frame on the screen and stores its place (WM_MOVE, WM_SIZE). */
void    OverviewPlaceFrame(HWND hwnd, BOOL fSized);
/* Keeps the overview above other programs' windows while DS_KEEPONTOP is
 * set, and lets it be stacked as any other when it is clear. */
void    OverviewKeepOnTop(void);
/* The main queue's input hook: DS_BUTTON2ZORDER's button-2 click on the
 * title bar of one of the program's frames lowers that frame. */
BOOL EXPENTRY TitleBarInputHook(HAB hab, PQMSG pqmsg, ULONG fs);

/* Holds the bound hotkeys on the display while hotkeys are on (TRUE: lets
 * every one go). */
void    SyncHotkeyGrabs(BOOL fRelease);

#endif /* MAINWND_H */
