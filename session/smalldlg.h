/* smalldlg.h - the startup parameters dialog (950), the ShutDown dialog
 * (900) and the About dialog (550).
 *
 * All three are run with WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, procedure,
 * NULLHANDLE, id, data) from the program's own resources:
 *   950: data is a PSTARTUPPARAMETERS; result 1 (~Accept, ucPrompt then
 *        holds the user's text) or 2 (~Ignore, record unchanged).
 *   900: no data; it never ends (it shuts the file systems down).
 *   550: no data; result 1 (~Ok) or 2 (Escape).
 */
#ifndef SMALLDLG_H
#define SMALLDLG_H

#include "zeq.h"

#define IDD_ABOUT               550
#define IDD_SHUTDOWN            900
#define IDD_STARTUPPARAMETERS   950

/* Dialog 950 */
#define IDST_SPTITLE            951     /* the title */
#define IDST_SPPROMPT           952     /* the placeholder text */
#define IDST_SPCURRENT          953     /* "before[...] after" */
#define IDEF_SPUSER             954     /* the user's text, 60 characters */
#define IDPB_SPACCEPT           DID_OK
#define IDPB_SPIGNORE           DID_CANCEL
#define IDPB_SPHELP             955
#define SP_USERLIMIT            60

/* Dialog 900 */
#define IDST_SDTEXT             901

/* Dialog 550 */
#define IDPB_ABOUTOK            DID_OK
#define IDPB_ABOUTHELP          551
#define IDST_ABOUTICON          256
#define IDST_ABOUTTEXT          552

/* Help panels */
#define HELP_STARTUPPARAMETERS  950
#define HELP_SHUTDOWN           900
#define HELP_ABOUT              302

/* The ShutDown dialog's texts. */
#define SD_TEXT_SUSPEND   "All disk activity will be suspended. After all disk activity has been " \
                          "stopped, it is safe to power off or reset your system."
#define SD_TEXT_STOPPED   "All disk activity has been stopped. It is now safe to power off or " \
                          "reset your system. "

#ifdef __cplusplus
extern "C" {
#endif

MRESULT EXPENTRY StartupDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ShutdownDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY AboutDialogProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
/* Moves a dialog to the middle of the screen (HookParameters.lScreenCx,
 * lScreenCy) without changing its size. */
VOID   CenterDialog(HWND hwndDlg);
/* Shows a help panel of the program's help instance; without one, nothing. */
VOID   DisplayHelp(USHORT usPanel);
/* Grows or shrinks a notebook so that its page area is cxPage x cyPage
 * dialog units of hwndDlg; the change in pels goes to *plDx, *plDy (both
 * 0 when the notebook could not be asked). */
VOID   SizeNotebookPageArea(HWND hwndDlg, HWND hwndNotebook, LONG cxPage, LONG cyPage, PLONG plDx, PLONG plDy);

#ifdef __cplusplus
}
#endif

#endif /* SMALLDLG_H */
