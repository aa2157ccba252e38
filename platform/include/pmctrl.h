/* pmctrl.h - the standard controls: styles, notification codes, control
 * data records and query flags of buttons, statics, entry fields, list
 * boxes, scroll bars, title bars, spin buttons, combo boxes and the
 * multi-line entry field.
 *
 * The control messages themselves (BM_*, EM_*, LM_*, ...) are listed in
 * os2msgs_ctl.def and become constants through os2msgs.h.
 */
#ifndef PMCTRL_H
#define PMCTRL_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "os2msgs.h"

/* ---- Buttons (WC_BUTTON) ---------------------------------------------- */
#define BS_PUSHBUTTON       0L
/* The primary styles 0 to 7 are alternatives, not bits. Testing style & BS_CHECKBOX would also
   match 3, 5 and 7, so mask with BS_PRIMARYSTYLES first and compare the result. */
#define BS_CHECKBOX         1L
#define BS_AUTOCHECKBOX     2L
#define BS_RADIOBUTTON      3L
#define BS_AUTORADIOBUTTON  4L
#define BS_3STATE           5L
#define BS_AUTO3STATE       6L
#define BS_USERBUTTON       7L
/* Cuts the button kind out of a full style: 0x0404 & 0x000f leaves 4, an auto radio button, and
   drops BS_DEFAULT. */
#define BS_PRIMARYSTYLES    0x000fL
#define BS_TEXT             0x0010L
#define BS_MINIICON         0x0020L
#define BS_BITMAP           0x0040L
#define BS_ICON             0x0080L
#define BS_HELP             0x0100L
#define BS_SYSCOMMAND       0x0200L
#define BS_DEFAULT          0x0400L
#define BS_NOPOINTERFOCUS   0x0800L
#define BS_NOBORDER         0x1000L
#define BS_NOCURSORSELECT   0x2000L
#define BS_AUTOSIZE         0x4000L

/* Button notifications (WM_CONTROL code). */
#define BN_CLICKED          1
#define BN_DBLCLKED         2
/* Second spelling of the same code, so a switch cannot have a case for both names. */
#define BN_DBLCLICKED       2
#define BN_PAINT            3

/* Button draw states of a BS_USERBUTTON (USERBUTTON.fsState). */
#define BDS_HILITED         0x0100
/* These are bits and can be combined: a hilited, disabled button has 0x0300 in fsState. Test them
   with &, not with ==. */
#define BDS_DISABLED        0x0200
#define BDS_DEFAULT         0x0400

/* The three USHORTs end at byte 6, and two bytes of padding bring hImage to its aligned offset 8.
   The asserts at the end of the file hold this layout, so callers should set the fields by name
   rather than copy packed bytes. */
typedef struct _BTNCDATA {      /* control data of WC_BUTTON */
    USHORT  cb;
    USHORT  fsCheckState;
    USHORT  fsHiliteState;
    LHANDLE hImage;
} BTNCDATA, *PBTNCDATA;

/* Comparing fsState with fsStateOld tells the painter what changed: 0x0100 against 0x0000 means
   that only the hilite was switched on. */
typedef struct _USERBUTTON {    /* mp2 of WM_CONTROL BN_PAINT */
    HWND  hwnd;
    HPS   hps;
    ULONG fsState;
    ULONG fsStateOld;
} USERBUTTON, *PUSERBUTTON;

/* ---- Statics (WC_STATIC) ---------------------------------------------- */
#define SS_TEXT             0x0001L
/* Kinds 1 to 11 are numbers as well: SS_ICON (3) equals SS_TEXT | SS_GROUPBOX, so two kinds must
   not be combined. SS_AUTOSIZE is a separate bit above them. */
#define SS_GROUPBOX         0x0002L
#define SS_ICON             0x0003L
#define SS_BITMAP           0x0004L
#define SS_FGNDRECT         0x0005L
#define SS_HALFTONERECT     0x0006L
#define SS_BKGNDRECT        0x0007L
#define SS_FGNDFRAME        0x0008L
#define SS_HALFTONEFRAME    0x0009L
#define SS_BKGNDFRAME       0x000aL
#define SS_SYSICON          0x000bL
#define SS_AUTOSIZE         0x0040L

/* ---- Entry fields (WC_ENTRYFIELD) ------------------------------------- */
#define ES_LEFT             0x00000000L
/* Left alignment is the value 0 and has no bit to test; it applies when neither ES_CENTER nor
   ES_RIGHT is set. */
#define ES_CENTER           0x00000001L
#define ES_RIGHT            0x00000002L
#define ES_AUTOSCROLL       0x00000004L
#define ES_MARGIN           0x00000008L
#define ES_AUTOTAB          0x00000010L
#define ES_READONLY         0x00000020L
#define ES_COMMAND          0x00000040L
#define ES_UNREADABLE       0x00000080L
#define ES_AUTOSIZE         0x00000200L
#define ES_ANY              0x00000000L
#define ES_SBCS             0x00001000L
#define ES_DBCS             0x00002000L
/* Equals ES_SBCS | ES_DBCS and so doubles as the mask of this group. Compare (style & ES_MIXED)
   with the wanted value, since a plain & with ES_SBCS is also true for a mixed field. */
#define ES_MIXED            0x00003000L

#define EN_SETFOCUS         0x0001
#define EN_KILLFOCUS        0x0002
#define EN_CHANGE           0x0004
#define EN_SCROLL           0x0008
#define EN_MEMERROR         0x0010
#define EN_OVERFLOW         0x0020
#define EN_INSERTMODETOGGLE 0x0040

/* Four USHORTs without padding, 8 bytes. The limit and both selection offsets can therefore not go
   beyond 65535. */
typedef struct _ENTRYFDATA {    /* control data of WC_ENTRYFIELD */
    USHORT cb;
    USHORT cchEditLimit;
    USHORT ichMinSel;
    USHORT ichMaxSel;
} ENTRYFDATA, *PENTRYFDATA;

/* ---- List boxes (WC_LISTBOX) ------------------------------------------ */
#define LS_MULTIPLESEL      0x00000001L
#define LS_OWNERDRAW        0x00000002L
#define LS_NOADJUSTPOS      0x00000004L
#define LS_HORZSCROLL       0x00000008L
#define LS_EXTENDEDSEL      0x00000010L

/* Item indexes: positions for LM_INSERTITEM, answers of the queries. */
#define LIT_CURSOR          (-4)
#define LIT_ERROR           (-3)
/* The negative values are reused by context: -3 is an error when a query returns it but a
   descending sort when it is passed as a position, and -2 likewise means memory error or ascending
   sort. Check an answer against the error names before using it as an index. */
#define LIT_MEMERROR        (-2)
#define LIT_NONE            (-1)
#define LIT_FIRST           (-1)
#define LIT_END             (-1)
#define LIT_SORTASCENDING   (-2)
#define LIT_SORTDESCENDING  (-3)

/* LM_SEARCHSTRING flags. */
#define LSS_SUBSTRING       0x0001
#define LSS_PREFIX          0x0002
/* Modifies a search rather than naming one, so it is added to another flag: LSS_PREFIX |
   LSS_CASESENSITIVE is 6. */
#define LSS_CASESENSITIVE   0x0004

/* Codes repeat between control classes: 1 is LN_SELECT, BN_CLICKED and CBN_EFCHANGE. A WM_CONTROL
   handler has to know which control sent the message before it reads the code. */
#define LN_SELECT           1
#define LN_SETFOCUS         2
#define LN_KILLFOCUS        3
#define LN_SCROLL           4
#define LN_ENTER            5

typedef struct _LBOXINFO {      /* mp1 of LM_INSERTMULTITEMS */
    LONG  lItemIndex;
    ULONG ulItemCount;
    ULONG reserved;
    ULONG reserved2;
} LBOXINFO, *PLBOXINFO;

/* ---- Scroll bars (WC_SCROLLBAR) --------------------------------------- */
#define SBS_HORZ            0L
#define SBS_VERT            1L
#define SBS_THUMBSIZE       2L
#define SBS_AUTOTRACK       4L
#define SBS_AUTOSIZE        0x2000L

/* Scroll commands: SHORT2FROMMP(mp2) of WM_HSCROLL / WM_VSCROLL. */
#define SB_LINEUP           1
#define SB_LINEDOWN         2
/* Left and right share the values of up and down; only the message, WM_HSCROLL or WM_VSCROLL,
   tells which direction is meant. */
#define SB_LINELEFT         1
#define SB_LINERIGHT        2
#define SB_PAGEUP           3
#define SB_PAGEDOWN         4
#define SB_PAGELEFT         3
#define SB_PAGERIGHT        4
#define SB_SLIDERTRACK      5
#define SB_SLIDERPOSITION   6
#define SB_ENDSCROLL        7

/* Seven 2-byte fields make 14 bytes with no padding. Positions and counts are SHORTs, so a range
   above 32767 has to be scaled by the owner. */
typedef struct _SBCDATA {       /* control data of WC_SCROLLBAR */
    USHORT cb;
    USHORT sHilite;
    SHORT  posFirst;
    SHORT  posLast;
    SHORT  posThumb;
    SHORT  cVisible;
    SHORT  cTotal;
} SBCDATA, *PSBCDATA;

/* ---- Combo boxes (WC_COMBOBOX) ---------------------------------------- */
#define CBS_SIMPLE          0x0001L
#define CBS_DROPDOWN        0x0002L
#define CBS_DROPDOWNLIST    0x0004L
#define CBS_COMPATIBLE      0x0008L

#define CBID_LIST           0x029A
#define CBID_EDIT           0x029B

#define CBN_EFCHANGE        1
#define CBN_EFSCROLL        2
#define CBN_MEMERROR        3
#define CBN_LBSELECT        4
#define CBN_LBSCROLL        5
#define CBN_SHOWLIST        6
#define CBN_ENTER           7

/* ---- Spin buttons (WC_SPINBUTTON) ------------------------------------- */
#define SPBS_ALLCHARACTERS  0x00000000L
#define SPBS_NUMERICONLY    0x00000001L
#define SPBS_READONLY       0x00000002L
#define SPBS_MASTER         0x00000010L
/* Zero, so a servant is recognised by the absence of SPBS_MASTER. */
#define SPBS_SERVANT        0x00000000L
#define SPBS_JUSTDEFAULT    0x00000000L
#define SPBS_JUSTLEFT       0x00000008L
#define SPBS_JUSTRIGHT      0x00000004L
/* Both justification bits together (0x4 | 0x8). Mask with this value and compare, or centred text
   will be taken for left or right justified. */
#define SPBS_JUSTCENTER     0x0000000cL
#define SPBS_NOBORDER       0x00000020L
#define SPBS_PADWITHZEROS   0x00000080L
#define SPBS_FASTSPIN       0x00000100L

/* SPBM_QUERYVALUE: SHORT2FROMMP(mp2). */
#define SPBQ_UPDATEIFVALID  0
#define SPBQ_ALWAYSUPDATE   1
#define SPBQ_DONOTUPDATE    3

#define SPBN_UPARROW        0x020a
#define SPBN_DOWNARROW      0x020b
#define SPBN_ENDSPIN        0x020c
#define SPBN_CHANGE         0x020d
#define SPBN_SETFOCUS       0x020e
#define SPBN_KILLFOCUS      0x020f

/* ---- Multi-line entry field (WC_MLE) ---------------------------------- */
#define MLS_WORDWRAP        0x00000001L
#define MLS_BORDER          0x00000002L
#define MLS_VSCROLL         0x00000004L
#define MLS_HSCROLL         0x00000008L
#define MLS_READONLY        0x00000010L
#define MLS_IGNORETAB       0x00000020L
#define MLS_DISABLEUNDO     0x00000040L

/* Signed and 32 bits wide, so unlike the USHORT offsets of ENTRYFDATA it can point beyond
   character 65535. */
typedef LONG IPT, *PIPT;        /* insertion point: a character offset */

/* Import/export formats (MLM_FORMAT). */
#define MLFIE_CFTEXT        0   /* lines end in CR LF */
/* Each line end takes one byte here and two in the CR LF formats, so ten line ends need 10 bytes
   instead of 20. Size transfer buffers for the format in use. */
#define MLFIE_NOTRANS       1   /* lines end in LF, passed as they are */
#define MLFIE_WINFMT        2   /* lines end in CR LF */

/* MLM_QUERYSEL: mp1. */
#define MLFQS_MINMAXSEL     0
#define MLFQS_MINSEL        1
#define MLFQS_MAXSEL        2
/* Anchor and cursor keep the direction of the selection, while minimum and maximum are sorted:
   anchor 20 with cursor 5 gives a minimum of 5 and a maximum of 20. */
#define MLFQS_ANCHORSEL     3
#define MLFQS_CURSORSEL     4

#define MLN_OVERFLOW        0x0001
#define MLN_PIXHORZOVERFLOW 0x0002
#define MLN_PIXVERTOVERFLOW 0x0003
#define MLN_TEXTOVERFLOW    0x0004
#define MLN_VSCROLL         0x0005
#define MLN_HSCROLL         0x0006
#define MLN_CHANGE          0x0007
#define MLN_SETFOCUS        0x0008
#define MLN_KILLFOCUS       0x0009
#define MLN_MARGIN          0x000a
#define MLN_SEARCHPAUSE     0x000b
#define MLN_MEMERROR        0x000c
#define MLN_UNDOOVERFLOW    0x000d
#define MLN_CLPBDFAIL       0x000f

/* Two USHORTs fill the first 4 bytes and six 4-byte fields follow, which gives 28 bytes with
   iptAnchor at 8. */
typedef struct _MLECTLDATA {    /* control data of WC_MLE */
    USHORT cbCtlData;
    USHORT afIEFormat;
    ULONG  cchText;
    IPT    iptAnchor;
    IPT    iptCursor;
    LONG   cxFormat;
    LONG   cyFormat;
    ULONG  afFormatFlags;
} MLECTLDATA, *PMLECTLDATA;

#ifdef __cplusplus
/* A changed field or type width stops a C++ build here instead of shifting data between caller and
   control. The sizes need LONG, ULONG and the handles to be 4 bytes even where pointers are
   larger. */
static_assert(sizeof(BTNCDATA) == 12, "BTNCDATA");
static_assert(offsetof(BTNCDATA, hImage) == 8, "BTNCDATA.hImage");
static_assert(sizeof(USERBUTTON) == 16, "USERBUTTON");
static_assert(sizeof(ENTRYFDATA) == 8, "ENTRYFDATA");
static_assert(offsetof(ENTRYFDATA, ichMaxSel) == 6, "ENTRYFDATA.ichMaxSel");
static_assert(sizeof(LBOXINFO) == 16, "LBOXINFO");
static_assert(sizeof(SBCDATA) == 14, "SBCDATA");
static_assert(offsetof(SBCDATA, cTotal) == 12, "SBCDATA.cTotal");
static_assert(sizeof(MLECTLDATA) == 28, "MLECTLDATA");
static_assert(offsetof(MLECTLDATA, iptAnchor) == 8, "MLECTLDATA.iptAnchor");
#endif

#pragma GCC visibility pop
#endif /* PMCTRL_H */
