/* zeqmain.h - program-wide state of the program zeq.
 *
 * The shared record lives in the hook library; the program reaches it
 * through the address resolved at start-up. Until then (and in tests) it
 * is a record of the program's own.
 */
#ifndef ZEQMAIN_H
#define ZEQMAIN_H

#include "zeq.h"
#include "startup.h"

extern PHOOKPARAMETERS pHookParameters;
#define HookParameters (*pHookParameters)

typedef void   (EXPENTRY *PFNSETPARAMETERS)(void);
typedef ULONG  (EXPENTRY *PFNSPOOLERINITIALIZE)(HMODULE hmodHook);

extern CHAR  szConfigFile[ZEQ_PATHBUFFER];     /* pszConfigFile */
extern CHAR  szHelpFile[ZEQ_PATHBUFFER];       /* pszHelpFile */
extern HMODULE hmodHook;
extern PFNSETPARAMETERS pfnSetParameters;
extern PFN   pfnInputHook;
extern PFN   pfnSendMsgHook;
extern HMODULE hmodSpooler;
extern PFNSPOOLERINITIALIZE pfnSpoolerInitialize;
extern TID   tidThread;
extern PFNWP pfnOldSmarticonProc;

#define ZEQ_MAIN_CLASS          "ZEQ - Main"
#define ZEQ_FRAME_ID            256
#define ZEQ_POPUPMENU_ID        259
#define ZEQ_HELPTABLE_ID        3001
#define ZEQ_OVERVIEW_FCF        0x4100d80dUL
#define ZEQ_OVERVIEW_FCF_DEFAULT 0x41005009UL

MRESULT EXPENTRY ZeqMainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY SmarticonSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
/* The program's start, run and end; returns the process exit code. */
int   ZeqMain(void);

#endif /* ZEQMAIN_H */
