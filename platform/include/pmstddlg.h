/* pmstddlg.h - the notebook control (WC_NOTEBOOK) and the standard file
 * dialog (WinFileDlg): styles, attributes, notification records.
 *
 * The notebook messages (BKM_*) are listed in os2msgs_stddlg.def and become
 * constants through os2msgs.h.
 */
#ifndef PMSTDDLG_H
#define PMSTDDLG_H

#include "os2def.h"
#include "os2msgs.h"

OS2_BEGIN_DECLS

/* ---- Notebook (WC_NOTEBOOK) ----------------------------------------------- */

/* Styles. The back pages and major tabs share a side pair: tabs on the right
 * go with back pages on the bottom right (the default look). */
#define BKS_BACKPAGESBR       0x00000001L
#define BKS_BACKPAGESBL       0x00000002L
#define BKS_BACKPAGESTR       0x00000004L
#define BKS_BACKPAGESTL       0x00000008L
#define BKS_MAJORTABRIGHT     0x00000010L
#define BKS_MAJORTABLEFT      0x00000020L
#define BKS_MAJORTABTOP       0x00000040L
#define BKS_MAJORTABBOTTOM    0x00000080L
#define BKS_SQUARETABS        0x00000000L
#define BKS_ROUNDEDTABS       0x00000100L
#define BKS_POLYGONTABS       0x00000200L
#define BKS_SOLIDBIND         0x00000000L
#define BKS_SPIRALBIND        0x00000400L
#define BKS_STATUSTEXTLEFT    0x00000000L
#define BKS_STATUSTEXTRIGHT   0x00001000L
#define BKS_STATUSTEXTCENTER  0x00002000L
#define BKS_TABTEXTLEFT       0x00000000L
#define BKS_TABTEXTRIGHT      0x00004000L
#define BKS_TABTEXTCENTER     0x00008000L

/* BKM_INSERTPAGE page style (low word of mp2). */
#define BKA_STATUSTEXTON      0x0001
#define BKA_MAJOR             0x0040
#define BKA_MINOR             0x0080
#define BKA_AUTOPAGESIZE      0x0100
#define BKA_END               0x0200

/* Page order (BKM_INSERTPAGE high word of mp2, BKM_QUERYPAGEID low word). */
#define BKA_FIRST             0x0001
#define BKA_LAST              0x0002
#define BKA_NEXT              0x0004
#define BKA_PREV              0x0008
#define BKA_TOP               0x0010

/* BKM_DELETEPAGE. */
#define BKA_ALL               0x0001
#define BKA_SINGLE            0x0002
#define BKA_TAB               0x0004

/* BKM_SETDIMENSIONS. */
#define BKA_MAJORTAB          0x0001
#define BKA_MINORTAB          0x0002
#define BKA_PAGEBUTTON        0x0100

/* BKM_SETNOTEBOOKCOLORS regions. */
#define BKA_BACKGROUNDPAGECOLORINDEX   0x0001
#define BKA_BACKGROUNDPAGECOLOR        0x0002
#define BKA_BACKGROUNDMAJORCOLORINDEX  0x0003
#define BKA_BACKGROUNDMAJORCOLOR       0x0004
#define BKA_BACKGROUNDMINORCOLORINDEX  0x0005
#define BKA_BACKGROUNDMINORCOLOR       0x0006
#define BKA_FOREGROUNDMAJORCOLORINDEX  0x0007
#define BKA_FOREGROUNDMAJORCOLOR       0x0008
#define BKA_FOREGROUNDMINORCOLORINDEX  0x0009
#define BKA_FOREGROUNDMINORCOLOR       0x000a

#define BOOKERR_INVALID_PARAMETERS (-1L)

/* Notifications (WM_CONTROL code). */
#define BKN_PAGESELECTED         130
#define BKN_NEWPAGESIZE          131
#define BKN_HELP                 132
#define BKN_PAGEDELETED          133
#define BKN_PAGESELECTEDPENDING  134

typedef struct _PAGESELECTNOTIFY {   /* mp2 of BKN_PAGESELECTED(PENDING) */
    HWND  hwndBook;
    ULONG ulPageIdCur;
    ULONG ulPageIdNew;               /* PENDING: the owner may set 0 to refuse */
} PAGESELECTNOTIFY, *PPAGESELECTNOTIFY;

typedef struct _DELETENOTIFY {       /* mp2 of BKN_PAGEDELETED */
    HWND    hwndBook;
    HWND    hwndPage;
    ULONG   ulAppPageData;
    HBITMAP hbmTab;
} DELETENOTIFY, *PDELETENOTIFY;

typedef struct _BOOKTEXT {           /* mp2 of BKM_QUERYTABTEXT / STATUSLINETEXT */
    PSZ   pString;
    ULONG textLen;                   /* buffer size in, not changed */
} BOOKTEXT, *PBOOKTEXT;

/* ---- Standard file dialog -------------------------------------------------- */

#define FDS_CENTER            0x00000001L
#define FDS_CUSTOM            0x00000002L
#define FDS_FILTERUNION       0x00000004L
#define FDS_HELPBUTTON        0x00000008L
#define FDS_APPLYBUTTON       0x00000010L
#define FDS_PRELOAD_VOLINFO   0x00000020L
#define FDS_MODELESS          0x00000040L
#define FDS_INCLUDE_EAS       0x00000080L
#define FDS_OPEN_DIALOG       0x00000100L
#define FDS_SAVEAS_DIALOG     0x00000200L
#define FDS_MULTIPLESEL       0x00000400L
#define FDS_ENABLEFILELB      0x00000800L

/* lSRC: why the dialog ended. */
#define FDS_SUCCESSFUL        0
#define FDS_ERR_DEALLOCATE_MEMORY 1
#define FDS_ERR_FILTER_TRUNC  2
#define FDS_ERR_INVALID_DIALOG 3
#define FDS_ERR_INVALID_DRIVE 4
#define FDS_ERR_INVALID_FILTER 5
#define FDS_ERR_INVALID_PATHFILE 6
#define FDS_ERR_OUT_OF_MEMORY 7
#define FDS_ERR_PATH_TOO_LONG 8
#define FDS_ERR_TOO_MANY_FILE_TYPES 9
#define FDS_ERR_INVALID_VERSION 10
#define FDS_ERR_INVALID_CUSTOM_HANDLE 11
#define FDS_ERR_DIALOG_LOAD_ERROR 12
#define FDS_ERR_DRIVE_ERROR   13

/* Messages to a file dialog's procedure (the application's subclass). */
#define FDM_FILTER            (0x1000 + 40)
#define FDM_VALIDATE          (0x1000 + 41)
#define FDM_ERROR             (0x1000 + 42)

/* Control ids of the file dialog. */
#define DID_FILE_DIALOG       256
#define DID_FILENAME_TXT      257
#define DID_FILENAME_ED       258
#define DID_DRIVE_TXT         259
#define DID_DRIVE_CB          260
#define DID_FILTER_TXT        261
#define DID_FILTER_CB         262
#define DID_DIRECTORY_TXT     263
#define DID_DIRECTORY_LB      264
#define DID_FILES_TXT         265
#define DID_FILES_LB          266
#define DID_HELP_PB           267
#define DID_APPLY_PB          268

typedef PSZ *PAPSZ_FD;

typedef struct _FILEDLG {
    ULONG    cbSize;                /* sizeof(FILEDLG), 328 */
    ULONG    fl;                    /* FDS_* */
    ULONG    ulUser;
    LONG     lReturn;               /* DID_OK, DID_CANCEL */
    LONG     lSRC;                  /* FDS_SUCCESSFUL or FDS_ERR_* */
    PSZ      pszTitle;
    PSZ      pszOKButton;
    PFNWP    pfnDlgProc;
    PSZ      pszIType;
    PAPSZ_FD papszITypeList;
    PSZ      pszIDrive;
    PAPSZ_FD papszIDriveList;
    HMODULE  hMod;
    CHAR     szFullFile[260];       /* in: initial name or pattern; out: the file */
    PAPSZ_FD papszFQFilename;       /* FDS_MULTIPLESEL */
    ULONG    ulFQFCount;
    USHORT   usDlgId;
    SHORT    x;
    SHORT    y;
    SHORT    sEAType;
} FILEDLG, *PFILEDLG;

/* Runs the dialog (modal unless FDS_MODELESS); the frame's handle, or 0. */
HWND    APIENTRY WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);
MRESULT APIENTRY WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL    APIENTRY WinFreeFileDlgList(PAPSZ_FD papszFQFilename);

OS2_END_DECLS

#ifdef __cplusplus
#include <cstddef>
static_assert(sizeof(FILEDLG) == 328, "FILEDLG is 328 bytes");
static_assert(offsetof(FILEDLG, szFullFile) == 52, "FILEDLG.szFullFile at 52");
static_assert(offsetof(FILEDLG, usDlgId) == 320, "FILEDLG.usDlgId at 320");
static_assert(sizeof(PAGESELECTNOTIFY) == 12, "PAGESELECTNOTIFY is 12 bytes");
#endif

#endif /* PMSTDDLG_H */
