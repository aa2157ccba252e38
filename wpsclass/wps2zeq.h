/* wps2zeq.h - the extractor class library: its resource ids, the
 * class-wide state and the extraction into the shared block.
 */
#ifndef WPS2ZEQ_H
#define WPS2ZEQ_H

#define INCL_WIN
#define INCL_GPI
#define INCL_DOS
#include "zeq.h"
#include "pmwp.h"

#define WPS2ZEQ_MODULE          "WPS2ZEQ"
#define WPS2ZEQ_HELPLIBRARY     "WPS2ZEQ.HLP"
#define WPS2ZEQ_TITLE           "WPS 2 Zeq"
#define WPS2ZEQ_CLASS           "ZEQ - WPS 2 Zeq"

#define ID_WPS2ZEQVIEW          25857   /* view, and the popup menu resource */
#define ID_WPS2ZEQITEM          25858   /* "~WPS 2 Zeq" */
#define ID_WPS2ZEQICON          261     /* icon, frame resources, help panel */
#define ID_WPS2ZEQHELP          1000    /* the extractor window's panel */
#define ID_BMPUNUSED            1004
#define ID_BMPEMPTY             1005
#define ID_BMPEXTRACTED         1006
#define ID_TEXTEXTRACTED        1001
#define ID_LISTEXTRACTED        1002
#define ID_TEXTSTATUS           1003
#define ID_BUTTONCLEAR          1007
#define ID_BUTTONHELP           1008

#define EXTRACT_BLOCKSIZE       131072UL
#define EXTRACT_LINE            260     /* a list line and its terminator */
#define EXTRACT_MAXDEPTH        64      /* folder levels followed at most */

/* A control of the extractor window: dialog units until the class
 * initialises, pixels afterwards. */
typedef struct _EXTRACTCTL {
    ULONG id;
    PCSZ  pszClass;
    PCSZ  pszText;
    ULONG flStyle;
    LONG  x, y, cx, cy;
} EXTRACTCTL;

#define EXTRACT_CONTROLS        5

typedef struct _EXTRACTSTATE {
    HMODULE     hmod;
    HBITMAP     hbmEmpty;
    HBITMAP     hbmExtracted;
    HWND        hwndFrame;
    HWND        hwndClient;
    WPObject   *pOwner;         /* the object whose view is open */
    PBYTE       pBlock;         /* the shared block, NULL when none */
    ULONG       ulUsed;         /* the allocator's position */
    POBJECTNODE pFirst;         /* the first top-level node */
    BOOL        fFull;          /* an extraction did not fit */
    EXTRACTCTL  aCtl[EXTRACT_CONTROLS];
    LONG        xStatus, yStatus;
    LONG        cxFrame, cyFrame;
} EXTRACTSTATE;

extern EXTRACTSTATE Extract;

#ifdef __cplusplus
extern "C" {
#endif

/* The controls and sizes in dialog units. */
VOID  ExtractDefaultLayout(VOID);
/* The block: allocated on the first drop (FALSE, after a message, when it
 * cannot be), released by ~Clear and after a handed-over drag. */
BOOL  ExtractAllocBlock(HWND hwndOwner);
VOID  ExtractFreeBlock(VOID);
/* Extracts a dropped object and appends it to the top level; FALSE when
 * nothing was extracted. Tells the user once when the block is full. */
BOOL  ExtractDrop(HWND hwndOwner, WPObject *pObject);
/* The drop's work: pfnExtract(pv) makes the nodes (NULL for none), run
 * with the block's page committer; the result is appended as ExtractDrop
 * does. */
typedef POBJECTNODE (*PFNEXTRACT)(PVOID pv);
BOOL  ExtractInto(HWND hwndOwner, PFNEXTRACT pfnExtract, PVOID pv);
/* Parts of an extraction: memory of the block (zeroed; NULL when none is
 * left), a copy of a text in it, a program object's node with its list
 * line, a list line at a depth, and the window's list (0 while closed). */
PVOID ExtractAlloc(ULONG cb);
PSZ   ExtractCopy(PCSZ psz);
POBJECTNODE ExtractProgram(WPObject *pProgram, ULONG ulDepth);
VOID  ExtractAddLine(HWND hwndList, PCSZ pszText, PCSZ pszTail, ULONG ulDepth);
HWND  ExtractListOfWindow(VOID);

/* Dropped items (entries.cpp): objects (DRM_OBJECT), and files of other
 * programs (DRM_OS2FILE) that are desktop entries or directories of them. */
BOOL  ExtractItemAcceptable(PDRAGITEM pItem);
MRESULT ExtractDragOver(PDRAGINFO pInfo);
/* Extracts one item; what a file drop left out is kept for the report. */
BOOL  ExtractDropItem(HWND hwndOwner, PDRAGITEM pItem);
/* Tells the user, in one message, what file drops left out, and forgets it;
 * ExtractReportLater does so after the drop being handled has returned (the
 * drag's source is not kept waiting for the user). */
VOID  ExtractReportSkipped(HWND hwndOwner);
VOID  ExtractReportLater(VOID);
/* The extractor window's controls hand drags and drops to the client, and
 * a drag started on one (the list) is the window's. */
VOID  ExtractCatchDrops(HWND hwndClient);

/* Posted to the client (or the report's window) after a drop: shows what
 * it left out. */
#define WM_EXTRACTREPORT        (WM_USER + 1)
#define WPS2ZEQ_REPORTCLASS     "ZEQ - WPS 2 Zeq Report"

/* Lists the tree in the window's list, in tree order. */
VOID  ExtractFillList(HWND hwndList);

MRESULT EXPENTRY ExtractWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#ifdef __cplusplus
}
#endif

#endif /* WPS2ZEQ_H */
