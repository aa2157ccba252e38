/* pmcnr.h - the container control (WC_CONTAINER): styles, view and
 * attribute flags, records, column descriptions and the container
 * information record.
 *
 * The container messages themselves (CM_*) are listed in os2msgs_cnr.def.
 * The platform's container shows the details view (CV_DETAIL); records of
 * other views are kept and ordered but shown as in details view.
 */
#ifndef PMCNR_H
#define PMCNR_H

#include "os2def.h"
#include "os2msgs.h"

/* ---- Container styles (WC_CONTAINER) --------------------------------- */
#define CCS_EXTENDSEL           0x00000001L
#define CCS_MULTIPLESEL         0x00000002L
#define CCS_SINGLESEL           0x00000004L
#define CCS_AUTOPOSITION        0x00000008L
#define CCS_VERIFYPOINTERS      0x00000010L
#define CCS_READONLY            0x00000020L
#define CCS_MINIRECORDCORE      0x00000040L

/* ---- Views and attributes (CNRINFO.flWindowAttr) --------------------- */
#define CV_TEXT                 0x00000001L
#define CV_NAME                 0x00000002L
#define CV_ICON                 0x00000004L
#define CV_DETAIL               0x00000008L
#define CV_FLOW                 0x00000010L
#define CV_MINI                 0x00000020L
#define CV_TREE                 0x00000040L
#define CA_CONTAINERTITLE       0x00000200L
#define CA_TITLESEPARATOR       0x00004000L
#define CA_TITLELEFT            0x00000800L
#define CA_TITLERIGHT           0x00001000L
#define CA_TITLECENTER          0x00000100L
#define CA_OWNERDRAW            0x00000400L
#define CA_DETAILSVIEWTITLES    0x00008000L
#define CA_ORDEREDTARGETEMPH    0x00010000L
#define CA_DRAWBITMAP           0x00020000L
#define CA_DRAWICON             0x00040000L
#define CA_TREELINE             0x00080000L

/* ---- Record attributes (flRecordAttr, emphasis) ---------------------- */
#define CRA_SELECTED            0x00000001L
#define CRA_TARGET              0x00000002L
#define CRA_CURSORED            0x00000004L
#define CRA_INUSE               0x00000008L
#define CRA_FILTERED            0x00000010L
#define CRA_DROPONABLE          0x00000020L
#define CRA_RECORDREADONLY      0x00000040L
#define CRA_EXPANDED            0x00000080L
#define CRA_COLLAPSED           0x00000100L

/* ---- Column data and title attributes (FIELDINFO.flData, flTitle) ---- */
#define CFA_LEFT                0x00000001L
#define CFA_RIGHT               0x00000002L
#define CFA_CENTER              0x00000004L
#define CFA_TOP                 0x00000008L
#define CFA_VCENTER             0x00000010L
#define CFA_BOTTOM              0x00000020L
#define CFA_INVISIBLE           0x00000040L
#define CFA_BITMAPORICON        0x00000100L
#define CFA_SEPARATOR           0x00000200L
#define CFA_HORZSEPARATOR       0x00000400L
#define CFA_STRING              0x00000800L
#define CFA_OWNER               0x00001000L
#define CFA_DATE                0x00002000L
#define CFA_TIME                0x00004000L
#define CFA_FIREADONLY          0x00008000L
#define CFA_FITITLEREADONLY     0x00010000L
#define CFA_ULONG               0x00020000L

/* ---- Positions, search orders and flags of the CM_* messages --------- */
#define CMA_TOP                 0x0001   /* z-order of an insert */
#define CMA_BOTTOM              0x0002
#define CMA_LEFT                0x0004
#define CMA_RIGHT               0x0008
#define CMA_FIRST               0x0010   /* relative positions */
#define CMA_LAST                0x0020
#define CMA_END                 0x0040
#define CMA_PREV                0x0080
#define CMA_NEXT                0x0100
#define CMA_HORIZONTAL          0x0200   /* CM_SCROLLWINDOW */
#define CMA_VERTICAL            0x0400

#define CMA_ITEMORDER           0x0001   /* CM_QUERYRECORD search order */
#define CMA_WINDOW              0x0002
#define CMA_WORKSPACE           0x0004
#define CMA_ZORDER              0x0008

#define CMA_FREE                0x0001   /* CM_REMOVERECORD, CM_REMOVEDETAILFIELDINFO */
#define CMA_INVALIDATE          0x0002
#define CMA_REPOSITION          0x0004   /* CM_INVALIDATERECORD */
#define CMA_TEXTCHANGED         0x0008
#define CMA_ERASE               0x0010
#define CMA_NOREPOSITION        0x0020

/* CM_SETCNRINFO: which fields of the CNRINFO to take. */
#define CMA_PSORTRECORD         0x00000001L
#define CMA_PFIELDINFOLAST      0x00000002L
#define CMA_PFIELDINFOOBJECT    0x00000004L
#define CMA_CNRTITLE            0x00000008L
#define CMA_FLWINDOWATTR        0x00000010L
#define CMA_PTLORIGIN           0x00000020L
#define CMA_DELTA               0x00000040L
#define CMA_SLBITMAPORICON      0x00000080L
#define CMA_SLTREEBITMAPORICON  0x00000100L
#define CMA_TREEBITMAP          0x00000200L
#define CMA_TREEICON            0x00000400L
#define CMA_LINESPACING         0x00000800L
#define CMA_CXTREEINDENT        0x00001000L
#define CMA_CXTREELINE          0x00002000L
#define CMA_XVERTSPLITBAR       0x00004000L

/* ---- Notifications (WM_CONTROL code) --------------------------------- */
#define CN_ENTER                106
#define CN_EMPHASIS             108
#define CN_KILLFOCUS            109
#define CN_SETFOCUS             110
#define CN_HELP                 117
#define CN_CONTEXTMENU          119

/* ---- Records ---------------------------------------------------------- */
typedef struct _TREEITEMDESC {
    HBITMAP  hbmExpanded;
    HBITMAP  hbmCollapsed;
    HPOINTER hptrExpanded;
    HPOINTER hptrCollapsed;
} TREEITEMDESC, *PTREEITEMDESC;

typedef struct _MINIRECORDCORE {        /* record of a CCS_MINIRECORDCORE container */
    ULONG    cb;
    ULONG    flRecordAttr;
    POINTL   ptlIcon;
    struct _MINIRECORDCORE *preccNextRecord;
    PSZ      pszIcon;
    HPOINTER hptrIcon;
} MINIRECORDCORE, *PMINIRECORDCORE;

typedef struct _RECORDCORE {
    ULONG    cb;
    ULONG    flRecordAttr;
    POINTL   ptlIcon;
    struct _RECORDCORE *preccNextRecord;
    PSZ      pszIcon;
    HPOINTER hptrIcon;
    HPOINTER hptrMiniIcon;
    HBITMAP  hbmBitmap;
    HBITMAP  hbmMiniBitmap;
    PTREEITEMDESC pTreeItemDesc;
    PSZ      pszText;
    PSZ      pszName;
    PSZ      pszTree;
} RECORDCORE, *PRECORDCORE;

typedef struct _RECORDINSERT {          /* mp2 of CM_INSERTRECORD */
    ULONG       cb;
    PRECORDCORE pRecordOrder;           /* CMA_FIRST, CMA_END or the record to follow */
    PRECORDCORE pRecordParent;
    ULONG       fInvalidateRecord;
    ULONG       zOrder;
    ULONG       cRecordsInsert;
} RECORDINSERT, *PRECORDINSERT;

/* ---- Column descriptions (details view) ------------------------------ */
typedef struct _FIELDINFO {
    ULONG    cb;
    ULONG    flData;
    ULONG    flTitle;
    PVOID    pTitleData;                /* the title text (line feeds break it) */
    ULONG    offStruct;                 /* offset of the data in the record */
    PVOID    pUserData;
    struct _FIELDINFO *pNextFieldInfo;
    ULONG    cxWidth;                   /* 0: as wide as title and data */
} FIELDINFO, *PFIELDINFO;

typedef struct _FIELDINFOINSERT {       /* mp2 of CM_INSERTDETAILFIELDINFO */
    ULONG      cb;
    PFIELDINFO pFieldInfoOrder;         /* CMA_FIRST, CMA_END or the column to follow */
    ULONG      fInvalidateFieldInfo;
    ULONG      cFieldInfoInsert;
} FIELDINFOINSERT, *PFIELDINFOINSERT;

/* ---- Container information ------------------------------------------- */
typedef struct _CNRINFO {
    ULONG      cb;
    PVOID      pSortRecord;
    PFIELDINFO pFieldInfoLast;          /* last column of the left split window */
    PFIELDINFO pFieldInfoObject;
    PSZ        pszCnrTitle;
    ULONG      flWindowAttr;
    POINTL     ptlOrigin;
    ULONG      cDelta;
    ULONG      cRecords;
    SIZEL      slBitmapOrIcon;
    SIZEL      slTreeBitmapOrIcon;
    HBITMAP    hbmExpanded;
    HBITMAP    hbmCollapsed;
    HPOINTER   hptrExpanded;
    HPOINTER   hptrCollapsed;
    LONG       cyLineSpacing;
    LONG       cxTreeIndent;
    LONG       cxTreeLine;
    ULONG      cFields;
    LONG       xVertSplitbar;           /* x of the split bar in the container */
} CNRINFO, *PCNRINFO;

/* ---- Queries and notification records -------------------------------- */
typedef struct _QUERYRECORDRECT {       /* mp2 of CM_QUERYRECORDRECT */
    ULONG       cb;
    PRECORDCORE pRecord;
    ULONG       fRightSplitWindow;      /* TRUE: the part in the right split window */
    ULONG       fsExtent;               /* ignored: the row's whole cell */
} QUERYRECORDRECT, *PQUERYRECORDRECT;

typedef struct _NOTIFYRECORDENTER {     /* mp2 of CN_ENTER */
    HWND        hwndCnr;
    ULONG       fKey;
    PRECORDCORE pRecord;
} NOTIFYRECORDENTER, *PNOTIFYRECORDENTER;

typedef struct _NOTIFYRECORDEMPHASIS {  /* mp2 of CN_EMPHASIS */
    HWND        hwndCnr;
    PRECORDCORE pRecord;
    ULONG       fEmphasisMask;
} NOTIFYRECORDEMPHASIS, *PNOTIFYRECORDEMPHASIS;

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#ifdef __cplusplus
#define PMCNR_ASSERT static_assert
#else
#define PMCNR_ASSERT _Static_assert
#endif
#if defined(__i386__)
PMCNR_ASSERT(sizeof(MINIRECORDCORE) == 28, "MINIRECORDCORE is 28 bytes");
PMCNR_ASSERT(sizeof(RECORDCORE) == 52 + 4, "RECORDCORE is 56 bytes");
PMCNR_ASSERT(sizeof(FIELDINFO) == 32, "FIELDINFO is 32 bytes");
PMCNR_ASSERT(sizeof(FIELDINFOINSERT) == 16, "FIELDINFOINSERT is 16 bytes");
PMCNR_ASSERT(sizeof(RECORDINSERT) == 24, "RECORDINSERT is 24 bytes");
PMCNR_ASSERT(sizeof(CNRINFO) == 92, "CNRINFO is 92 bytes");
#endif
#undef PMCNR_ASSERT
#endif

#endif /* PMCNR_H */
