/* os2test_dlg.h - test hooks of message boxes and modal dialogs.
 *
 * A test installs a responder; the platform calls it for every message box
 * and modal dialog before its loop runs. tests/support/responder.hpp wraps
 * this in a class with answers given in advance and a journal.
 */
#ifndef OS2TEST_DLG_H
#define OS2TEST_DLG_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"

OS2_BEGIN_DECLS

typedef struct _OS2TESTBOX {
    HWND  hwndBox;       /* the box (built and shown, not yet running) */
    HWND  hwndParent;
    HWND  hwndOwner;
    ULONG idWindow;
    ULONG flStyle;
    PCSZ  pszTitle;      /* as shown ("Error" for a NULL title) */
    PCSZ  pszText;
    ULONG idDefault;     /* MBID_* of the default button */
} OS2TESTBOX, *POS2TESTBOX;

/* A box is about to run. Return the MBID_* it is answered with (the box is
 * dismissed with it at once), or 0 to run it normally. */
typedef ULONG (APIENTRY *PFNOS2TESTBOX)(PVOID pUser, const OS2TESTBOX *pbox);
/* A modal dialog is about to run its loop (WM_INITDLG has been handled).
 * The hook may set controls, post input and call WinDismissDlg. */
typedef VOID (APIENTRY *PFNOS2TESTDLG)(PVOID pUser, HWND hwndDlg, ULONG idDlg);
/* A modal dialog or box ended with ulResult. */
typedef VOID (APIENTRY *PFNOS2TESTDLGEND)(PVOID pUser, HWND hwndDlg, ULONG idDlg, ULONG ulResult);

typedef struct _OS2TESTRESPONDER {
    PFNOS2TESTBOX    pfnBox;
    PFNOS2TESTDLG    pfnDialog;
    PFNOS2TESTDLGEND pfnEnd;
    PVOID            pUser;
} OS2TESTRESPONDER, *POS2TESTRESPONDER;

/* Installs (NULL: removes) the process's responder; returns the previous
 * one's user pointer. */
PVOID APIENTRY Os2TestSetResponder(const OS2TESTRESPONDER *presp);

OS2_END_DECLS

#pragma GCC visibility pop
#endif /* OS2TEST_DLG_H */
