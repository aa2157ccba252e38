/* pmframe.h - frame windows, the switch list, system values, pointers,
 * rectangle tracking and the window-tree dump.
 */
#ifndef PMFRAME_H
#define PMFRAME_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "pmwin.h"

/* Frame creation flags (WinCreateStdWindow, FRAMECDATA). */
#define FCF_TITLEBAR        0x00000001L
#define FCF_SYSMENU         0x00000002L
#define FCF_MENU            0x00000004L
#define FCF_SIZEBORDER      0x00000008L
#define FCF_MINBUTTON       0x00000010L
#define FCF_MAXBUTTON       0x00000020L
/* Both button bits, 0x10 | 0x20. A nonzero & only shows that at least one button is wanted;
   compare with the full value to learn that both are. */
#define FCF_MINMAX          0x00000030L
#define FCF_VERTSCROLL      0x00000040L
#define FCF_HORZSCROLL      0x00000080L
#define FCF_DLGBORDER       0x00000100L
#define FCF_BORDER          0x00000200L
#define FCF_SHELLPOSITION   0x00000400L
#define FCF_TASKLIST        0x00000800L
#define FCF_NOBYTEALIGN     0x00001000L
#define FCF_NOMOVEWITHOWNER 0x00002000L
#define FCF_ICON            0x00004000L
#define FCF_ACCELTABLE      0x00008000L
#define FCF_SYSMODAL        0x00010000L
#define FCF_SCREENALIGN     0x00020000L
#define FCF_MOUSEALIGN      0x00040000L
#define FCF_HIDEBUTTON      0x01000000L
/* Contains FCF_MAXBUTTON (0x20) besides FCF_HIDEBUTTON, so clearing it from a set of flags also
   removes the maximize button. */
#define FCF_HIDEMAX         0x01000020L
#define FCF_CLOSEBUTTON     0x04000000L
#define FCF_AUTOICON        0x40000000L
#define FCF_DBE_APPSTAT     0x80000000L
/* Adds up to title bar, system menu, menu, size border and both buttons (0x3F), shell position and
   task list (0xC00), icon and accelerator table (0xC000). Menu, icon and accelerator table come
   from resources, so a program without them should take those bits out before it creates the
   frame. */
#define FCF_STANDARD        0x0000CC3FL

/* Frame styles. */
#define FS_ICON             0x00000001L
/* The numbering is not that of FCF_*: 0x1 is FS_ICON here but FCF_TITLEBAR there, and the size
   border is 0x800 against 0x8. The compiler accepts either set in a ULONG, so keep styles and
   creation flags apart. */
#define FS_ACCELTABLE       0x00000002L
#define FS_SHELLPOSITION    0x00000004L
#define FS_TASKLIST         0x00000008L
#define FS_NOBYTEALIGN      0x00000010L
#define FS_NOMOVEWITHOWNER  0x00000020L
#define FS_SYSMODAL         0x00000040L
#define FS_DLGBORDER        0x00000080L
#define FS_BORDER           0x00000100L
#define FS_SCREENALIGN      0x00000200L
#define FS_MOUSEALIGN       0x00000400L
#define FS_SIZEBORDER       0x00000800L
#define FS_AUTOICON         0x00001000L
#define FS_DBE_APPSTAT      0x00008000L
/* Icon, accelerator table, shell position and task list, 1 | 2 | 4 | 8. No border is included. */
#define FS_STANDARD         0x0000000FL

/* Frame flags (QWS_FLAGS of a frame). */
#define FF_FLASHWINDOW      0x0001
/* State bits that can be set together; an active and selected frame has 0x0042, so test single
   bits with &. */
#define FF_ACTIVE           0x0002
#define FF_FLASHHILITE      0x0004
#define FF_OWNERHIDDEN      0x0008
#define FF_DLGDISMISSED     0x0010
#define FF_OWNERDISABLED    0x0020
#define FF_SELECTED         0x0040
#define FF_NOACTIVATESWP    0x0080

/* Frame control ids. */
#define FID_SYSMENU         0x8002
/* These ids have the top bit of 16 set. Read them as USHORT: FID_CLIENT (0x8008) held in a SHORT
   becomes -32760 and no longer equals the constant. */
#define FID_TITLEBAR        0x8003
#define FID_MINMAX          0x8004
#define FID_MENU            0x8005
#define FID_VERTSCROLL      0x8006
#define FID_HORZSCROLL      0x8007
#define FID_CLIENT          0x8008

/* Control data of a WC_FRAME window (WinCreateWindow pCtlData). */
typedef struct _FRAMECDATA {
    USHORT cb;              /* sizeof(FRAMECDATA) */
    /* Starts at offset 4, as two bytes of padding follow cb. The two USHORTs after it fill bytes 8
       to 11, for 12 in all. */
    ULONG  flCreateFlags;   /* FCF_* */
    USHORT hmodResources;   /* 0: the program's own resources */
    USHORT idResources;
} FRAMECDATA, *PFRAMECDATA;

/* Rectangle tracking. */
#define TF_LEFT             0x0001
#define TF_TOP              0x0002
#define TF_RIGHT            0x0004
#define TF_BOTTOM           0x0008
/* All four edge bits: moving is dragging every edge at once. Look for a move with (fs & TF_MOVE)
   == TF_MOVE, because a nonzero result also comes from a single edge; TF_LEFT | TF_TOP (3) sizes
   from the upper left corner. */
#define TF_MOVE             0x000F
#define TF_SETPOINTERPOS    0x0010
#define TF_GRID             0x0020
#define TF_STANDARD         0x0040
#define TF_ALLINBOUNDARY    0x0080
#define TF_VALIDATETRACKRECT 0x0100
#define TF_PARTINBOUNDARY   0x0200

/* Input and output of WinTrackRect: the caller fills in the start rectangle, limits and flags, and
   the final rectangle comes back in rclTrack. Six LONGs (24), two rectangles (32), two points (16)
   and fs (4) make 76 bytes. */
typedef struct _TRACKINFO {
    LONG   cxBorder;
    LONG   cyBorder;
    /* The grid steps count when TF_GRID is set in fs. */
    LONG   cxGrid;
    LONG   cyGrid;
    LONG   cxKeyboard;
    LONG   cyKeyboard;
    RECTL  rclTrack;
    RECTL  rclBoundary;
    POINTL ptlMinTrackSize;
    POINTL ptlMaxTrackSize;
    ULONG  fs;
} TRACKINFO, *PTRACKINFO;

/* Switch list. */
#define MAXNAMEL            60

#define SWL_INVISIBLE       0x01
#define SWL_GRAYED          0x02
#define SWL_VISIBLE         0x04
/* Has the same number as SWL_INVISIBLE. The SWL_*JUMPABLE values belong in fbJump and the three
   above in uchVisibility, and a mix-up compiles without a warning. */
#define SWL_NOTJUMPABLE     0x01
#define SWL_JUMPABLE        0x02

typedef struct _SWCNTRL {
    HWND     hwnd;
    HWND     hwndIcon;
    HPROGRAM hprog;
    PID      idProcess;
    ULONG    idSession;
    /* A full ULONG in spite of its prefix, as are fbJump and bProgType; the offsets 20, 24 and 92
       depend on that width. */
    ULONG    uchVisibility;
    ULONG    fbJump;
    /* 60 characters of title plus 4 make 64 bytes, which leaves room for the terminating NUL and
       puts bProgType at 92 without padding. Longer titles must be cut before they are copied in. */
    CHAR     szSwtitle[MAXNAMEL + 4];
    ULONG    bProgType;
} SWCNTRL, *PSWCNTRL;

typedef struct _SWENTRY {
    HSWITCH hswitch;
    SWCNTRL swctl;
} SWENTRY, *PSWENTRY;

typedef struct _SWBLOCK {
    ULONG   cswentry;
    /* Declared with one element but followed by cswentry of them. A buffer for n entries needs 4 +
       n * 100 bytes, 504 for five, while sizeof(SWBLOCK) covers just one. The list may grow
       between counting and fetching, so go by the buffer size as well as the count when walking
       it. */
    SWENTRY aswentry[1];
} SWBLOCK, *PSWBLOCK;

/* System values. */
#define SV_SWAPBUTTON       0
#define SV_DBLCLKTIME       1
#define SV_CXDBLCLK         2
#define SV_CYDBLCLK         3
#define SV_CXSIZEBORDER     4
#define SV_CYSIZEBORDER     5
#define SV_ALARM            6
#define SV_CURSORRATE       9
#define SV_FIRSTSCROLLRATE  10
#define SV_SCROLLRATE       11
#define SV_NUMBEREDLISTS    12
#define SV_WARNINGFREQ      13
#define SV_NOTEFREQ         14
#define SV_ERRORFREQ        15
#define SV_WARNINGDURATION  16
#define SV_NOTEDURATION     17
#define SV_ERRORDURATION    18
#define SV_CXSCREEN         20
#define SV_CYSCREEN         21
/* The width of a vertical bar; SV_CYHSCROLL is the height of a horizontal one. The arrow values
   below give the other dimension, along the bar. */
#define SV_CXVSCROLL        22
#define SV_CYHSCROLL        23
#define SV_CYVSCROLLARROW   24
#define SV_CXHSCROLLARROW   25
#define SV_CXBORDER         26
#define SV_CYBORDER         27
#define SV_CXDLGFRAME       28
#define SV_CYDLGFRAME       29
#define SV_CYTITLEBAR       30
#define SV_CYVSLIDER        31
#define SV_CXHSLIDER        32
#define SV_CXMINMAXBUTTON   33
#define SV_CYMINMAXBUTTON   34
#define SV_CYMENU           35
#define SV_CXFULLSCREEN     36
#define SV_CYFULLSCREEN     37
#define SV_CXICON           38
#define SV_CYICON           39
#define SV_CXPOINTER        40
#define SV_CYPOINTER        41
#define SV_DEBUG            42
#define SV_CMOUSEBUTTONS    43
/* Alias of SV_CMOUSEBUTTONS. The SV_CXALIGN and SV_CYALIGN pairs below also share an index, so a
   switch can list one name of each. */
#define SV_CPOINTERBUTTONS  43
#define SV_POINTERLEVEL     44
#define SV_CURSORLEVEL      45
#define SV_TRACKRECTLEVEL   46
#define SV_CTIMERS          47
#define SV_MOUSEPRESENT     48
#define SV_CXBYTEALIGN      49
#define SV_CXALIGN          49
#define SV_CYBYTEALIGN      50
#define SV_CYALIGN          50
#define SV_NOTRESERVED      56
#define SV_EXTRAKEYBEEP     57
#define SV_SETLIGHTS        58
#define SV_INSERTMODE       59
#define SV_MENUROLLDOWNDELAY 64
#define SV_MENUROLLUPDELAY  65
#define SV_ALTMNEMONIC      66
#define SV_TASKLISTMOUSEACCESS 67
#define SV_CXICONTEXTWIDTH  68
#define SV_CICONTEXTLINES   69
#define SV_CHORDTIME        70
#define SV_CXCHORD          71
#define SV_CYCHORD          72
#define SV_CXMOTIONSTART    73
#define SV_CYMOTIONSTART    74
#define SV_ANIMATION        93
#define SV_ANIMATIONSPEED   94
#define SV_MONOICONS        95
/* A bound for indexes, not a value to query. The numbering has gaps, such as 7, 8 and 19, so a
   loop up to it meets indexes without a name here. */
#define SV_CSYSVALUES       108

/* System pointers. */
#define SPTR_ARROW          1
#define SPTR_TEXT           2
#define SPTR_WAIT           3
#define SPTR_SIZE           4
#define SPTR_MOVE           5
#define SPTR_SIZENWSE       6
#define SPTR_SIZENESW       7
#define SPTR_SIZEWE         8
#define SPTR_SIZENS         9
#define SPTR_APPICON        10
#define SPTR_ICONINFORMATION 11
#define SPTR_ICONQUESTION   12
#define SPTR_ICONERROR      13
#define SPTR_ICONWARNING    14
#define SPTR_ILLEGAL        18
#define SPTR_FILE           19
#define SPTR_FOLDER         20
#define SPTR_MULTFILE       21
#define SPTR_PROGRAM        22
/* The highest pointer number, equal to SPTR_PROGRAM. Numbers start at 1, so a loop runs from 1 to
   22 inclusive, and 15 to 17 have no name here. */
#define SPTR_CPTR           22

/* Used in both directions: WinCreatePointerIndirect reads it and WinQueryPointerInfo fills it.
   Seven 4-byte fields, 28 bytes. */
typedef struct _POINTERINFO {
    ULONG   fPointer;       /* TRUE: pointer, FALSE: icon */
    LONG    xHotspot;
    LONG    yHotspot;
    HBITMAP hbmPointer;
    HBITMAP hbmColor;
    HBITMAP hbmMiniPointer;
    HBITMAP hbmMiniColor;
} POINTERINFO, *PPOINTERINFO;

#ifdef __cplusplus
static_assert(sizeof(FRAMECDATA) == 12, "FRAMECDATA");
static_assert(offsetof(FRAMECDATA, flCreateFlags) == 4, "FRAMECDATA.flCreateFlags");
static_assert(offsetof(FRAMECDATA, hmodResources) == 8, "FRAMECDATA.hmodResources");
static_assert(offsetof(FRAMECDATA, idResources) == 10, "FRAMECDATA.idResources");
static_assert(sizeof(TRACKINFO) == 76, "TRACKINFO");
static_assert(offsetof(TRACKINFO, rclTrack) == 24, "TRACKINFO.rclTrack");
static_assert(offsetof(TRACKINFO, rclBoundary) == 40, "TRACKINFO.rclBoundary");
static_assert(offsetof(TRACKINFO, ptlMinTrackSize) == 56, "TRACKINFO.ptlMinTrackSize");
static_assert(offsetof(TRACKINFO, fs) == 72, "TRACKINFO.fs");
static_assert(sizeof(SWCNTRL) == 96, "SWCNTRL");
static_assert(offsetof(SWCNTRL, uchVisibility) == 20, "SWCNTRL.uchVisibility");
static_assert(offsetof(SWCNTRL, fbJump) == 24, "SWCNTRL.fbJump");
static_assert(offsetof(SWCNTRL, szSwtitle) == 28, "SWCNTRL.szSwtitle");
static_assert(offsetof(SWCNTRL, bProgType) == 92, "SWCNTRL.bProgType");
static_assert(sizeof(SWENTRY) == 100, "SWENTRY");
/* Shows that the entries start right behind the count, which the buffer size of 4 + n * 100 relies
   on. */
static_assert(offsetof(SWBLOCK, aswentry) == 4, "SWBLOCK.aswentry");
static_assert(sizeof(POINTERINFO) == 28, "POINTERINFO");
#endif

OS2_BEGIN_DECLS

/* Frames. */
HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                 PCSZ pszClientClass, PCSZ pszTitle, ULONG styleClient,
                                 HMODULE hmod, ULONG idResources, PHWND phwndClient);
BOOL APIENTRY WinCreateFrameControls(HWND hwndFrame, PFRAMECDATA pfcdata, PCSZ pszTitle);
/* fClient TRUE: prcl holds the frame rectangle and becomes the client's;
 * FALSE: the reverse. */
BOOL APIENTRY WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);
/* Returns when the user ends the tracking. FALSE covers a cancelled drag, so take over rclTrack
   only after TRUE. */
BOOL APIENTRY WinTrackRect(HWND hwnd, HPS hps, PTRACKINFO pti);

/* Switch list. Functions returning ULONG give 0 on success. */
HSWITCH APIENTRY WinAddSwitchEntry(PSWCNTRL pswctl);
HSWITCH APIENTRY WinCreateSwitchEntry(HAB hab, PSWCNTRL pswctl);
/* Since 0 is success, a plain if on the result is true on failure, the reverse of the BOOL calls
   in this header. */
ULONG APIENTRY WinRemoveSwitchEntry(HSWITCH hsw);
ULONG APIENTRY WinQuerySwitchEntry(HSWITCH hsw, PSWCNTRL pswctl);
/* Takes a whole record, so fetch the current one with WinQuerySwitchEntry, alter the wanted fields
   and pass it back; otherwise the other fields are overwritten too. */
ULONG APIENTRY WinChangeSwitchEntry(HSWITCH hsw, PSWCNTRL pswctl);
HSWITCH APIENTRY WinQuerySwitchHandle(HWND hwnd, PID pid);
/* Returns the number of entries; with pswblk NULL or cbBuf 0 only counts. */
ULONG APIENTRY WinQuerySwitchList(HAB hab, PSWBLOCK pswblk, ULONG cbBuf);
ULONG APIENTRY WinSwitchToProgram(HSWITCH hsw);

/* System values. */
LONG APIENTRY WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
BOOL APIENTRY WinSetSysValue(HWND hwndDesktop, LONG iSysValue, LONG lValue);

/* Pointers and icons. */
HPOINTER APIENTRY WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);
HPOINTER APIENTRY WinLoadPointer(HWND hwndDesktop, HMODULE hmod, ULONG idres);
HPOINTER APIENTRY WinCreatePointer(HWND hwndDesktop, HBITMAP hbmPointer, BOOL fPointer,
                                   LONG xHotspot, LONG yHotspot);
/* Unlike WinCreatePointer, which takes one bitmap, this form can also give separate colour and
   mini bitmaps. */
HPOINTER APIENTRY WinCreatePointerIndirect(HWND hwndDesktop, PPOINTERINFO pptri);
/* For pointers the program created, loaded or copied. A handle from WinQuerySysPointer with fCopy
   FALSE is shared with the system and is not the caller's to destroy. */
BOOL APIENTRY WinDestroyPointer(HPOINTER hptr);
BOOL APIENTRY WinSetPointer(HWND hwndDesktop, HPOINTER hptr);
HPOINTER APIENTRY WinQueryPointer(HWND hwndDesktop);
BOOL APIENTRY WinQueryPointerInfo(HPOINTER hptr, PPOINTERINFO pptri);
/* Hiding and showing are counted, so each FALSE needs its matching TRUE; SV_POINTERLEVEL gives the
   current level. */
BOOL APIENTRY WinShowPointer(HWND hwndDesktop, BOOL fShow);

/* Platform extension: writes the window tree (windows, menus and their
 * items) to pszFile; the same dump SIGUSR1 writes to $OS2_DUMP. */
BOOL APIENTRY WinDumpWindowTree(PCSZ pszFile);

OS2_END_DECLS

#pragma GCC visibility pop
#endif /* PMFRAME_H */
