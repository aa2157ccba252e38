/* pmdlg.h - resources, dialogs and message boxes.
 *
 * Resources are declared in C++ tables and registered once per module
 * (program or shared library) with OS2_RESOURCES_BEGIN / OS2_RESOURCES_END;
 * resources/README.md describes the forms.
 */
#ifndef PMDLG_H
#define PMDLG_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "os2msgs.h"
#include "pmmenu.h"
#include "pmwin.h"
#include "pmframe.h"

OS2_BEGIN_DECLS

/* ---- resources ------------------------------------------------------------ */

#define RT_POINTER      1
#define RT_BITMAP       2
#define RT_MENU         3
#define RT_DIALOG       4
#define RT_STRING       5
#define RT_FONTDIR      6
#define RT_FONT         7
#define RT_ACCELTABLE   8
#define RT_RCDATA       9
#define RT_MESSAGE      10
#define RT_DLGINCLUDE   11
#define RT_VKEYTBL      12
#define RT_KEYTBL       13
#define RT_CHARTBL      14
#define RT_DISPLAYINFO  15
#define RT_FKASHORT     16
#define RT_FKALONG      17
#define RT_HELPTABLE    18
#define RT_HELPSUBTABLE 19
#define RT_FDDIR        20
#define RT_FD           21

/* One resource of a module. data points to the resource's structure or
 * bytes; size is the byte count for byte resources (bitmaps, pointers,
 * accelerator arrays, RCDATA) and 0 for structured templates. */
typedef struct _OS2RESOURCE {
    ULONG       type;      /* RT_* */
    ULONG       id;
    const void *data;
    ULONG       size OS2_OPT(0);
} OS2RESOURCE, *POS2RESOURCE;

/* Registers a module's resource table (ended by an entry of type 0) and
 * takes it back. The module is the one whose image holds the table.
 * Platform extension; use the macros below. */
BOOL APIENTRY WinRegisterResources(const OS2RESOURCE *paTable);
BOOL APIENTRY WinUnregisterResources(const OS2RESOURCE *paTable);

OS2_END_DECLS

#ifdef __cplusplus
/* Registers a table for as long as its module is loaded. */
struct Os2ResourceRegistrar {
    const OS2RESOURCE *table;
    explicit Os2ResourceRegistrar(const OS2RESOURCE *t) : table(t) { WinRegisterResources(t); }
    ~Os2ResourceRegistrar() { WinUnregisterResources(table); }
    Os2ResourceRegistrar(const Os2ResourceRegistrar &) = delete;
    Os2ResourceRegistrar &operator=(const Os2ResourceRegistrar &) = delete;
};
#endif

#define OS2_RES_CAT2_(a, b) a##b
#define OS2_RES_CAT_(a, b) OS2_RES_CAT2_(a, b)
/* OS2_RESOURCES_BEGIN(tag) ... OS2_RESOURCES_END(tag), once per table. */
#define OS2_RESOURCES_BEGIN(tag) \
    static const OS2RESOURCE OS2_RES_CAT_(os2res_table_, tag)[] = {
#define OS2_RESOURCE(type, id, ptr)  { (ULONG)(type), (ULONG)(id), (const void *)(ptr), 0 },
#define OS2_RESOURCE_BYTES(type, id, ptr, cb) \
    { (ULONG)(type), (ULONG)(id), (const void *)(ptr), (ULONG)(cb) },
#define OS2_RESOURCE_ARRAY(type, id, arr) OS2_RESOURCE_BYTES(type, id, arr, sizeof(arr))
#define OS2_RESOURCES_END(tag) \
    { 0, 0, 0, 0 } }; \
    static const Os2ResourceRegistrar OS2_RES_CAT_(os2res_reg_, tag)(OS2_RES_CAT_(os2res_table_, tag));

OS2_BEGIN_DECLS

/* A file's bytes embedded into the module: OS2_INCBIN(name, "path")
 * defines the array name[] and name##_bytes() (the file's size). path is
 * absolute, or relative to the compiler's working directory. */
#define OS2_INCBIN(name, path) \
    __asm__(".pushsection .rodata\n" \
            ".balign 4\n" \
            ".local " #name "\n" #name ":\n" \
            ".incbin \"" path "\"\n" \
            ".local " #name "_end\n" #name "_end:\n" \
            ".byte 0\n" \
            ".popsection\n"); \
    OS2_EXTERN_C __attribute__((visibility("hidden"))) const unsigned char name[]; \
    OS2_EXTERN_C __attribute__((visibility("hidden"))) const unsigned char name##_end[]; \
    static inline ULONG name##_bytes(void) { return (ULONG)(name##_end - name); }

/* Strings (RT_STRING) and messages (RT_MESSAGE) of a module. Return the
 * length copied (without the NUL), 0 when there is none. */
LONG APIENTRY WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);
LONG APIENTRY WinLoadMessage(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);

/* ---- dialog templates ------------------------------------------------------
 * A dialog is a frame (title, styles, FCF_* controls) holding items. Item
 * rectangles are in dialog units, origin at the lower left of the dialog's
 * client area; the dialog rectangle is the frame's, in dialog units too,
 * relative to the parent.
 *
 *   static const DLGTITEM aItems[] = {
 *       { WC_STATIC, "Name:", 10, 4, 40, 40, 8, SS_TEXT | DT_LEFT | WS_VISIBLE },
 *       { WC_ENTRYFIELD, "", 11, 48, 40, 100, 8, ES_MARGIN | WS_TABSTOP | WS_VISIBLE },
 *       { WC_BUTTON, "~OK", DID_OK, 4, 4, 40, 14, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE },
 *   };
 *   static const DLGTEMPLATE dlgName = DLG_TEMPLATE(800, "Name", 0, 0, 160, 60,
 *       FS_DLGBORDER | FS_MOUSEALIGN, FCF_TITLEBAR | FCF_SYSMENU, aItems);
 */
typedef struct _DLGTITEM {
    PCSZ   pszClass;     /* class name or WC_* atom */
    PCSZ   pszText;
    USHORT id;
    SHORT  x, y, cx, cy; /* dialog units */
    ULONG  flStyle;      /* WS_* and class styles */
    PVOID  pCtlData OS2_OPT(NULL);  /* control data for WM_CREATE, or NULL */
    PCSZ   pszFont OS2_OPT(NULL);   /* PP_FONTNAMESIZE of the item, or NULL */
} DLGTITEM, *PDLGTITEM;
typedef const DLGTITEM *PCDLGTITEM;

typedef struct _DLGTEMPLATE {
    USHORT     id;        /* window id of the dialog frame */
    PCSZ       pszTitle;
    SHORT      x, y, cx, cy;
    ULONG      flStyle;   /* frame styles: FS_DLGBORDER, FS_SCREENALIGN, ... and WS_* */
    ULONG      flFrame;   /* FCF_* frame controls */
    PCSZ       pszFont OS2_OPT(NULL);   /* dialog font, NULL: "8.Helv" */
    ULONG      cItems OS2_OPT(0);
    PCDLGTITEM paItems OS2_OPT(NULL);
} DLGTEMPLATE, *PDLGTEMPLATE;

#define DLG_TEMPLATE(id, title, x, y, cx, cy, style, fcf, items) \
    { (USHORT)(id), (title), (SHORT)(x), (SHORT)(y), (SHORT)(cx), (SHORT)(cy), \
      (ULONG)(style), (ULONG)(fcf), NULL, \
      (ULONG)(sizeof(items) / sizeof((items)[0])), (items) }

/* ---- dialogs ----------------------------------------------------------------- */

#define DID_OK     1
#define DID_CANCEL 2
#define DID_ERROR  0xffff


/* WinEnumDlgItem codes. */
#define EDI_FIRSTTABITEM    0
#define EDI_LASTTABITEM     1
#define EDI_NEXTTABITEM     2
#define EDI_PREVTABITEM     3
#define EDI_FIRSTGROUPITEM  4
#define EDI_LASTGROUPITEM   5
#define EDI_NEXTGROUPITEM   6
#define EDI_PREVGROUPITEM   7

HWND    APIENTRY WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                            HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
HWND    APIENTRY WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                              PDLGTEMPLATE pdlgt, PVOID pCreateParams);
ULONG   APIENTRY WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                           HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
ULONG   APIENTRY WinProcessDlg(HWND hwndDlg);
BOOL    APIENTRY WinDismissDlg(HWND hwndDlg, ULONG usResult);
MRESULT APIENTRY WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT APIENTRY WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
ULONG   APIENTRY WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
LONG    APIENTRY WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem);
BOOL    APIENTRY WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
BOOL    APIENTRY WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned);
BOOL    APIENTRY WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);
HWND    APIENTRY WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code);
/* Dialog units to pels (fCalcWindowCoords TRUE) or back. */
BOOL    APIENTRY WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords);
/* The control of hwndDlg whose text has the mnemonic ch ('~' marked), or
 * NULLHANDLE. Platform helper also used by menus. */
HWND    APIENTRY WinFindDlgMnemonic(HWND hwndDlg, ULONG ch);

/* ---- message boxes ------------------------------------------------------------- */

#define MB_OK               0x0000
#define MB_OKCANCEL         0x0001
#define MB_RETRYCANCEL      0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO            0x0004
#define MB_YESNOCANCEL      0x0005
#define MB_CANCEL           0x0006
#define MB_ENTER            0x0007
#define MB_ENTERCANCEL      0x0008

#define MB_NOICON           0x0000
#define MB_CUANOTIFICATION  0x0000
#define MB_ICONQUESTION     0x0010
#define MB_ICONEXCLAMATION  0x0020
#define MB_CUAWARNING       0x0020
#define MB_ICONASTERISK     0x0030
#define MB_ICONHAND         0x0040
#define MB_CUACRITICAL      0x0040
#define MB_QUERY            MB_ICONQUESTION
#define MB_WARNING          MB_CUAWARNING
#define MB_INFORMATION      MB_ICONASTERISK
#define MB_CRITICAL         MB_CUACRITICAL
#define MB_ERROR            MB_CRITICAL

#define MB_DEFBUTTON1       0x0000
#define MB_DEFBUTTON2       0x0100
#define MB_DEFBUTTON3       0x0200

#define MB_APPLMODAL        0x0000
#define MB_SYSTEMMODAL      0x1000
#define MB_HELP             0x2000
#define MB_MOVEABLE         0x4000
#define MB_NONMODAL         0x8000

#define MBID_OK     1
#define MBID_CANCEL 2
#define MBID_ABORT  3
#define MBID_RETRY  4
#define MBID_IGNORE 5
#define MBID_YES    6
#define MBID_NO     7
#define MBID_HELP   8
#define MBID_ENTER  9
#define MBID_ERROR  0xffff

/* A modal box with the style's icon, text (line breaks kept), buttons and
 * default button; returns the MBID_* of the button chosen. idWindow is the
 * box's window id and its help panel (MB_HELP). */
ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText,
                             PCSZ pszCaption, ULONG idWindow, ULONG flStyle);

OS2_END_DECLS

#pragma GCC visibility pop
#endif /* PMDLG_H */
