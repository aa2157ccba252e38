/* proginst.h - the program installation notebook (dialog 400) and the
 * program detection that fills its first page.
 *
 * ProgramInstallation runs dialog 400 on one SESSIONDATA record: the menu
 * setup dialog copies an entry into a record, calls it, and copies the
 * record back into the tree when it answers DID_OK. The record's two
 * settings texts are heap texts (malloc) borrowed from the node; OK
 * replaces them by new heap texts and releases the old ones. On Cancel
 * the record is to be discarded (its KeyData may have been cleared).
 */
#ifndef PROGINST_H
#define PROGINST_H

#include "zeq.h"

#define IDD_PROGRAMINSTALLATION 400
#define IDNB_PROGRAM            401
#define IDPB_PIOK               DID_OK
#define IDPB_PICANCEL           DID_CANCEL
#define IDPB_PIHELP             403

/* Pages (dialog ids, also their help panels) */
#define IDD_PIAPPLICATION       402
#define IDD_PISESSION           420
#define IDD_PISTYLE             460
#define IDD_PIHOTKEY            480
#define IDD_PIPRIORITY          500
#define IDD_PIENVIRONMENT       510
#define PI_PAGES                6

/* Page 1 */
#define IDEF_PGMTITLE           404
#define IDEF_PGMNAME            405
#define IDEF_PGMDIRECTORY       406
#define IDEF_PGMINPUTS          407
#define IDML_DOSSETTINGS        408
#define IDPB_FINDAPPLICATION    409
#define IDPB_DOSSETTINGS        410
#define IDST_NODOSSETTINGS      411     /* lies behind 408 */
/* Page 2 */
#define IDRB_WPSDEFAULT         422
#define IDRB_OS2FULLSCREEN      423
#define IDRB_OS2WINDOW          424
#define IDRB_PM                 425
#define IDRB_DOSFULLSCREEN      426
#define IDRB_DOSWINDOW          427
#define IDRB_WPSOBJECT          428
#define IDRB_WINOS2             429
#define IDRB_REALMODE           441
#define IDRB_STANDARDMODE       442
#define IDRB_ENHANCEDMODE       443
#define IDCB_SEPARATESESSION    444
/* Page 3 */
#define IDRB_RESTORED           462
#define IDRB_MAXIMIZED          463
#define IDRB_MINIMIZED          464
#define IDCB_INVISIBLE          465
#define IDCB_NOAUTOCLOSE        466
#define IDCB_BACKGROUND         467
#define IDCB_AUTOSTART          468
#define IDCB_SETPOS             460
#define IDEF_XPOS               471
#define IDEF_YPOS               472
#define IDEF_XSIZE              473
#define IDEF_YSIZE              474
/* Page 4 */
#define IDEF_WINDOWTITLE        482
#define IDCB_ENABLEHOTKEY       483
#define IDRB_HKMAXIMIZED        484
#define IDRB_HKRESTORED         485
#define IDRB_HKDEFAULT          486
#define IDRB_CTRLKEY            487
#define IDRB_ALTKEY             488
#define IDCO_HOTKEY             489
#define IDCB_KEEPONDESKTOP      491
#define IDLB_WINDOWLIST         493
/* Page 5 */
#define IDRB_PRTYIDLE           502
#define IDRB_PRTYREGULAR        503
#define IDRB_PRTYNOCHANGE       504
#define IDRB_PRTYCRITICAL       505
#define IDRB_PRTYSERVER         506
#define IDEF_PRTYDELTA          507
#define IDSB_PRTYDELTA          508
/* Page 6 */
#define IDML_ENVIRONMENT        512
#define IDST_NOENVIRONMENT      513     /* lies behind 512 */

#define PI_TITLE                "Zeq - Vantrel (Program Installation)"
#define PI_NEWENTRYTITLE        "Insert here please"
#define PI_DEFAULTDOSSETTINGS   "IDLE_SECONDS=5\nIDLE_SENSITIVITY=100\n"
#define PI_NODOSSETTINGS        "DOS Settings are not available for this session type!"
#define PI_NOENVIRONMENT        "Environment can't be changed for this session type!"

/* DetectProgram modes */
#define DETECT_PROGRAM          0
#define DETECT_WPSOBJECT        1

#ifdef __cplusplus
extern "C" {
#endif

/* Runs dialog 400 on the record, owned by hwndOwner: DID_OK (the record
 * holds the edited entry) or DID_CANCEL; a dialog that cannot be created
 * is reported (3108) and answers DID_ERROR. */
ULONG   ProgramInstallation(HWND hwndOwner, PSESSIONDATA pSessionData);

MRESULT EXPENTRY ProgramInstallationProcedure(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY ProgramPageProcedure(HWND hwndPage, ULONG msg, MPARAM mp1, MPARAM mp2);

/* Fills page 1 from a program file (DETECT_PROGRAM) or an object
 * (DETECT_WPSOBJECT) and tells the notebook the session type. */
VOID    DetectProgram(HWND hwndPage, PCSZ pszPath, ULONG ulMode);
/* The session type that DosQueryAppType's flags stand for (0 when none). */
USHORT  SessionTypeFromAppType(ULONG flAppType);
/* "~Find Application...": the file dialog, then DetectProgram. */
VOID    FindApplication(HWND hwndPage);
/* DM_DRAGOVER and DM_DROP of page 1: one file, rendered as DRM_OS2FILE
 * with DRF_UNKNOWN or DRF_TEXT, whose path fits 255 characters. */
MRESULT ProgramDragOver(HWND hwndPage, MPARAM mp1);
MRESULT ProgramDrop(HWND hwndPage, MPARAM mp1);

#ifdef __cplusplus
}
#endif

#endif /* PROGINST_H */
