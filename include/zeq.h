/* zeq.h - the shared header of Zeq, ZEQHOOK and ZEQSPOOL.
 *
 * The records here are shared between processes (HOOKPARAMETERS, KEYDATA,
 * WINDOWDATA live in the hook library's one instance) or handed across by
 * drag and drop (OBJECTNODE): their layouts are fixed ILP32 binary formats
 * and every offset is checked below.
 */
#ifndef ZEQ_H
#define ZEQ_H

#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include "os2.h"

/* ---- Status bits of ulStatusFlag ---------------------------------------- */
/* The low 24 bits are the profile value "Desktop Status". */
#define DS_SLIDINGFOCUS         0x00000001UL
/* Without this bit the hook ignores the screen edges altogether. */
#define DS_VIRTUALDESKTOP       0x00000002UL
/* Lets the desktop's own window keep WD_MOVE in the window table; DS_EXPANDWPS has the same effect
   there. */
#define DS_MOVEWPS              0x00000004UL
/* The hook then asks for a move only on a button 1 click at an edge, and no longer when the
   pointer merely arrives there. */
#define DS_CLICKTOMOVE          0x00000008UL
#define DS_OVERVIEW             0x00000010UL
#define DS_PRESERVEZORDER       0x00000020UL
#define DS_BUTTON2ZORDER        0x00000040UL
#define DS_KEEPONTOP            0x00000080UL
/* Makes the working thread post itself WM_EXPANDWPS with 1 during its startup. */
#define DS_EXPANDWPS            0x00000100UL
#define DS_BACKGROUND           0x00000200UL
#define DS_PRESELECTION         0x00000400UL
#define DS_HIDETITLEBAR         0x00000800UL
#define DS_HIDESMARTICONS       0x00001000UL
#define DS_SPOOLER              0x00002000UL
#define DS_NORMALSHUTDOWN       0x00004000UL
#define DS_IGNOREAUTOSTART      0x00008000UL
/* The hook then leaves Ctrl and Alt keys to the focused window. The bit switches hotkeys off, so
   they are on by default. */
#define DS_NOHOTKEYS            0x00010000UL
/* Run-time bits: never saved, cleared by the profile load. */
#define DS_INSTALL              0x01000000UL
#define DS_NOCONFIGMENU         0x02000000UL
#define DS_QUIT                 0x04000000UL
#define DS_WORKPLACE            0x08000000UL
/* Set by the working thread just before it posts WM_QUIT because its own setup failed. */
#define DS_THREADFAILED         0x10000000UL
#define DS_NOSPOOLER            0x20000000UL

/* Covers exactly the saved bits. A new option must stay below 0x01000000, or it falls among the
   run-time bits. */
#define DS_PROFILEMASK          0x00ffffffUL
/* The sum is 0x605a. Sliding focus, for example, is not part of it. */
#define DS_DEFAULT              (DS_VIRTUALDESKTOP | DS_CLICKTOMOVE | DS_OVERVIEW | \
                                 DS_BUTTON2ZORDER | DS_SPOOLER | DS_NORMALSHUTDOWN)

/* ---- Window-table bits of ulWindowStatus ---------------------------------- */
#define WD_OVERVIEW             0x00000001UL
/* Without this bit an entry is meant to stay in place when the virtual desktop moves. */
#define WD_MOVE                 0x00000002UL

/* ---- Sizes ------------------------------------------------------------- */
#define ZEQ_MAXWINDOWS          128
/* 36 Ctrl entries followed by 36 Alt entries, digits before letters: Ctrl+A has index 10, Alt+A
   index 46. */
#define ZEQ_KEYCOUNT            72
/* 60 characters and the terminator. The field offsets of the shared records depend on it. */
#define ZEQ_TITLELEN            61
#define ZEQ_CLASSLEN            10
#define ZEQ_PATHLEN             260
/* 26368 bytes, where the last pointer ends: offset 26364 plus 4. */
#define ZEQ_HOOKPARAMETERS_SIZE 0x6700

#pragma pack(push, 1)

/* One entry of the hook library's hotkey table KeyData. */
typedef struct _KEYDATA {
    USHORT usFlags;             /* KC_CTRL or KC_ALT */
    USHORT usCharacter;         /* the key character in the low byte */
    ULONG  ulHookReserved;      /* the hook library's own */
    /* The hook compares with exactly 1, so any other value leaves the key unbound. */
    ULONG  ulBound;             /* 0 free, 1 bound */
    /* An address in the main program. The hook runs in other processes and must not follow it; it
       posts the entry's index instead. */
    struct _MENUDATA *pMenuData; /* the bound program entry */
} KEYDATA, *PKEYDATA;

/* One entry of the window table. */
typedef struct _WINDOWDATA {
    UCHAR  ucWindowTitle[ZEQ_TITLELEN];
    UCHAR  ucSwitchTitle[ZEQ_TITLELEN];
    UCHAR  ucClassName[ZEQ_CLASSLEN];
    /* Position relative to the visible part of the desktop. Adding lVirtualDesktopPosX and
       lVirtualDesktopPosY gives the place on the virtual desktop. */
    SWP    swpWindow;
    USHORT usKeyControl;
    USHORT usKeyData;
    /* Copied from KeyReserved of the menu entry, or zero without one. With the two fields above it
       forms 16 bytes, the size of a KEYDATA. */
    UCHAR  ucHotkeyRest[12];
    ULONG  ulWindowControl;
    /* 0 when the window has no entry in the system's switch list. */
    HSWITCH hswitchWindow;
    ULONG  ulWindowStatus;
} WINDOWDATA, *PWINDOWDATA;

/* The shared parameters record, one instance in the hook library. */
typedef struct _HOOKPARAMETERS {
    PTIB    ptib;
    PPIB    ppib;
    /* May be NULL; HotkeySwitch checks it before it looks up a menu entry. */
    PKEYDATA pKeyData;
    HAB     hab;
    HMQ     hmq;
    /* Keeps the later fields at their offsets; the number in the name is its own offset. */
    ULONG   ulUnused20;
    ULONG   ulUnused24;
    HWND    hwndFrame;
    /* The target of the hook's posts. While it is NULLHANDLE both hook procedures return at once,
       so it acts as their on switch. */
    HWND    hwndClient;
    HWND    hwndThread;
    HWND    hwndSpooler;
    HWND    hwndSpoolerContainer;
    HWND    hwndPopupMenu;
    HWND    hwndSmarticonBar;
    HWND    hwndHelp;
    HWND    hwndWPSContainer;
    HWND    hwndDesktop;
    HWND    hwndWindowList;
    HWND    hwndActive;
    struct _MENUDATA *pMenuRoot;
    struct _MENUDATA *pMenuCurrent;
    PVOID   pSpoolerRecord;
    PVOID   pSpoolerSelected;
    /* Index into wdWindow, -1 when the last rebuild found no matching title. Check it before use;
       the same holds for lWindowListIndex. */
    LONG    lDesktopIndex;
    LONG    lWindowListIndex;
    /* Index of the last used entry, so loops run while i <= lLastWindow. An empty table has -1. */
    LONG    lLastWindow;
    WINDOWDATA wdWindow[ZEQ_MAXWINDOWS];
    USHORT  MenuDataId;
    USHORT  usPriorityClass;
    USHORT  usPriorityDelta;
    UCHAR   ucIniPath[ZEQ_PATHLEN];
    UCHAR   ucProgramPath[ZEQ_PATHLEN];
    /* Looked for as a part of window titles to recognise the desktop. Left empty, it matches no
       window. */
    UCHAR   ucDesktopName[ZEQ_TITLELEN];
    UCHAR   ucWindowListName[ZEQ_TITLELEN];
    UCHAR   ucBackgroundBitmap[ZEQ_TITLELEN];
    UCHAR   ucPopupMenuFont[ZEQ_TITLELEN];
    UCHAR   ucWindowFont[ZEQ_TITLELEN];
    UCHAR   ucSpoolerFont[ZEQ_TITLELEN];
    ULONG   ulBackgroundBitmapFlag;
    ULONG   ulProcessId;
    ULONG   ulScrollPercentage;
    ULONG   ulHorizontalDesktops;
    ULONG   ulVerticalDesktops;
    ULONG   ulStatusFlag;
    /* Holds a message number, not a bit mask: the hook compares it with the message of the input
       event to decide whether to pop up the menu. */
    ULONG   ulClickFlag;
    ULONG   ulLogicalDrives;
    ULONG   ulOverviewFCF;
    ULONG   ulOverviewFCFDefault;
    /* A level: from 2 on the working thread beeps, from 3 on it also writes trace texts. */
    ULONG   ulDebug;
    ULONG   ulSplitbarPosition;
    LONG    lHorizontalScroll;
    LONG    lVerticalScroll;
    float   fScaleX;
    float   fScaleY;
    ULONG   ulUnused26148;
    /* The height comes before the width here, unlike in the Cx and Cy pairs further down. While
       either is 0 or less the hook reports no edges. */
    LONG    lScreenCy;
    LONG    lScreenCx;
    UCHAR   ucUnused26160[24];
    SWP     swpOverview;
    SWP     swpOverviewClient;
    SWP     swpSpooler;
    LONG    lDisplayX;
    LONG    lDisplayY;
    LONG    lSlideXMin;
    LONG    lSlideYMin;
    LONG    lSlideXMax;
    LONG    lSlideYMax;
    LONG    lDesktopCx;
    LONG    lDesktopCy;
    /* Where the visible part lies on the virtual desktop. Subtract it to turn a virtual position
       into a window position, add it for the way back. */
    LONG    lVirtualDesktopPosX;
    LONG    lVirtualDesktopPosY;
    LONG    lVirtualDesktopLeft;
    LONG    lVirtualDesktopBottom;
    LONG    lVirtualDesktopRight;
    LONG    lVirtualDesktopTop;
    HMODULE hDLLHook;
    HMODULE hDLLSpooler;
    FILE   *pConfigFile;
    PFN     pfnSetExtLIBPATH;
    PFN     pfnQueryExtLIBPATH;
} HOOKPARAMETERS, *PHOOKPARAMETERS;

/* One node of the shared-memory object tree handed over by drag and drop. */
typedef struct _OBJECTNODE {
    ULONG Type;                 /* OBJECT_PROGRAM, OBJECT_FOLDER, OBJECT_OTHER */
    /* Links are plain 32-bit numbers rather than pointers, which keeps the node at 16 bytes. */
    ULONG Next;                 /* address of the next node, 0 at the end */
    ULONG Child;                /* folders: address of the first child */
    ULONG Data;                 /* PROGDETAILS, folder title or "title@id" */
} OBJECTNODE, *POBJECTNODE;

#pragma pack(pop)

#define OBJECT_PROGRAM          0
#define OBJECT_FOLDER           1
#define OBJECT_OTHER            2

/* ---- Menu tree ------------------------------------------------------------ */
#define ENTRY_SUBMENU           0
#define ENTRY_PROGRAM           1
#define ENTRY_CONTROL           2
#define ENTRY_EMPTY             3

/* Run-time bits of WindowControl. */
#define WC_MOVEPENDING          0x80000000UL
/* Both pending bits lie in the upper half, clear of the SWP flags that HotkeySwitch takes from the
   lower 16 bits. */
#define WC_SHOWPENDING          0x20000000UL

#ifndef PROG_WPSOBJECT
#define PROG_WPSOBJECT          21
#endif

/* Declared after the packing ends, so it has natural alignment and no checked layout. Hold
   MenuTreeLock while using a node, as the window table code does, since the menu may be edited
   meanwhile. */
typedef struct _MENUDATA {
    USHORT  Item;               /* ENTRY_* */
    HWND    hwndItem;           /* the menu window holding this entry's item */
    /* Sent as a USHORT in WM_COMMAND when a hotkey starts the entry, so it must fit 16 bits. */
    ULONG   id;
    PSZ     PgmTitle;
    PSZ     WindowTitle;
    PSZ     PgmName;
    PSZ     PgmDirectory;
    PSZ     PgmInputs;
    PSZ     PgmDosSettings;     /* lines ended by CR LF */
    PSZ     PgmEnvironment;     /* lines ended by CR LF */
    USHORT  SessionType;
    USHORT  PgmControl;
    USHORT  FgBg;
    /* A position on the virtual desktop, not on the screen. As a SHORT it reaches from -32768 to
       32767. */
    SHORT   InitXPos;
    SHORT   InitYPos;
    SHORT   InitXSize;
    SHORT   InitYSize;
    /* Keep these three together and in this order: 2 + 2 + 12 bytes make up the 16 of a KEYDATA. */
    USHORT  KeyControl;         /* with KeyData and KeyReserved: a KEYDATA-shaped block */
    USHORT  KeyData;
    UCHAR   KeyReserved[12];
    ULONG   WindowControl;
    USHORT  PriorityClass;
    SHORT   PriorityDelta;
    struct _MENUDATA *Back;
    struct _MENUDATA *Submenu;
    struct _MENUDATA *Next;
} MENUDATA, *PMENUDATA;

/* Texts of limited length are held in the record itself, while the settings and environment are
   only pointed to. Those two must not be freed through this record and last no longer than the
   node. */
typedef struct _SESSIONDATA {
    UCHAR   PgmTitle[ZEQ_TITLELEN];
    UCHAR   WindowTitle[ZEQ_TITLELEN];
    UCHAR   PgmName[256];
    UCHAR   PgmDirectory[256];
    UCHAR   PgmInputs[256];
    PSZ     PgmDosSettings;     /* borrowed from the node */
    PSZ     PgmEnvironment;     /* borrowed from the node */
    USHORT  SessionType;
    USHORT  PgmControl;
    USHORT  FgBg;
    SHORT   InitXPos;
    SHORT   InitYPos;
    SHORT   InitXSize;
    SHORT   InitYSize;
    USHORT  KeyControl;
    USHORT  KeyData;
    PMENUDATA pMenuData;
    ULONG   WindowControl;
    USHORT  PriorityClass;
    SHORT   PriorityDelta;
} SESSIONDATA, *PSESSIONDATA;

/* The record handed to the startup parameters dialog. */
typedef struct _STARTUPPARAMETERS {
    /* Parameters such as "/a [File name] /b" are split into "/a ", "File name" and " /b". */
    UCHAR   ucTitle[ZEQ_TITLELEN];      /* the title without "~" */
    UCHAR   ucBefore[ZEQ_TITLELEN];     /* the parameters before "[" */
    UCHAR   ucPrompt[128];              /* between "[" and "]"; the answer */
    UCHAR   ucAfter[ZEQ_TITLELEN];      /* after "]" */
} STARTUPPARAMETERS, *PSTARTUPPARAMETERS;

/* ---- User messages ------------------------------------------------------- */
#define WM_SETUPLISTBOX         (WM_USER + 0x01)
/* The hook library and the main program exchange these numbers across processes, so both must be
   built from the same values. */
#define WM_INSTALLHOOKS         (WM_USER + 0x02)
#define WM_SAVECONFIGURATION    (WM_USER + 0x03)
#define WM_LOADPOPUPMENU        (WM_USER + 0x04)
/* From the hook, mp1 carries the pointer position as two SHORTs, x in the low half. */
#define WM_POPUPMENU            (WM_USER + 0x05)
#define WM_DOSSHUTDOWN          (WM_USER + 0x09)
#define WM_SETUPPROGRAMTYPE     (WM_USER + 0x0a)
#define WM_SETUPPRIORITY        (WM_USER + 0x0b)
/* The hook puts the number of the triggering message into mp1. The working thread does not look at
   it and rebuilds the table in any case. */
#define WM_SETUPSIZEPOSITION    (WM_USER + 0x0c)
#define WM_SETUPHOTKEY          (WM_USER + 0x0d)
#define WM_PERIODIC             (WM_USER + 0x0e)
/* mp1 is the horizontal and mp2 the vertical distance. A rebuild of the window table posts it with
   two zeros. */
#define WM_DESKTOPMOVE          (WM_USER + 0x0f)
#define WM_SETUPNOTEBOOK        (WM_USER + 0x10)
/* mp1 holds KC_CTRL or KC_ALT in the low half and the character in the high half; mp2 is the index
   into KeyData. */
#define WM_HOTKEY               (WM_USER + 0x11)
#define WM_WINDOWLIST           (WM_USER + 0x12)
/* From the hook, mp1 is the pointer position and mp2 a combination of the MOVE_ bits. */
#define WM_MOVEREQUEST          (WM_USER + 0x13)
#define WM_EXPANDWPS            (WM_USER + 0x14)
/* mp1 is that of the mouse message, mp2 the window under the pointer, which may be a child of the
   top-level window. */
#define WM_FOCUSPOINT           (WM_USER + 0x15)
#define WM_AUTOSTART            (WM_USER + 0x16)
#define WM_BACKGROUNDBITMAP     (WM_USER + 0x17)
#define WM_THREADREADY          (WM_USER + 0x18)
/* Used twice: the working thread posts it to itself behind its startup requests, then forwards it
   to the main window. */
#define WM_THREADSTARTUPREADY   (WM_USER + 0x19)
#define WM_SCANDRIVES           (WM_USER + 0x1a)
#define WM_SPOOLERSHOW          (WM_USER + 0x1b)
#define WM_SPOOLERREFRESH       (WM_USER + 0x1c)
#define WM_OVERVIEWFCF          (WM_USER + 0x1d)
#define WM_STARTUP              (WM_USER + 0x1e)
#define WM_SETUPDESKTOP         (WM_USER + 0x1f)
#define WM_STARTTHREAD          (WM_USER + 0x21)

/* Operation codes of the popup-menu update routine that are not PM's own. */
#define MM_INSERTITEMMENU       4102
#define MM_INSERTITEMSUBMENU    4103
#define MM_MOVEITEM             4104

/* Edge bits of WM_MOVEREQUEST. */
#define MOVE_LEFT               0x1
/* A corner sets two bits, the lower right one 0x2 + 0x4 = 0x6. PM counts y from the bottom of the
   screen, so y 0 is the bottom edge. */
#define MOVE_RIGHT              0x2
#define MOVE_BOTTOM             0x4
#define MOVE_TOP                0x8

/* ---- Command ids ----------------------------------------------------------- */
#define ID_CONFIGMENU           301
#define ID_ABOUT                302
#define ID_EXIT                 303
#define ID_SHUTDOWN             304
#define ID_CONFIGDESKTOP        305
#define ID_HELP                 306
#define ID_SPOOLER              307
#define ID_DEBUG                308
#define ID_EXITNOW              309
#define ID_ICONEXIT             310
#define ID_ICONMOVE             311
#define ID_ICONHIDE             312
#define ID_ICONTOP              313
#define ID_ICONBOTTOM           314
#define ID_ICONCLOSE            315
#define ID_ICONMAXIMIZE         316
#define ID_ICONMINIMIZE         317
#define ID_ICONRESTORE          318
#define ID_ICONSHUTDOWN         319
#define ID_ICONHELP             320
/* Together with ID_LASTENTRY this gives room for 1500 entry ids, from 1500 to 2999. */
#define ID_FIRSTENTRY           1500
#define ID_LASTENTRY            2999

/* ---- Message-box ids (also help panel ids) ------------------------------ */
#define IDMB_PMERROR            3100
#define IDMB_INSTANCE           3101
#define IDMB_HOOKLIBRARY        3102
#define IDMB_PROFILE            3103
#define IDMB_SPOOLER            3104
#define IDMB_THREAD             3105
#define IDMB_CONFIGFILE         3106
#define IDMB_HOOKS              3107
#define IDMB_DIALOG             3108
#define IDMB_SESSION1           3109
#define IDMB_SESSION2           3110
#define IDMB_SESSION3           3111
#define IDMB_SESSION4           3112
#define IDMB_WORKPLACE          3113
#define IDMB_HELPLIBRARY        3151

/* ---- Helpers -------------------------------------------------------------- */
/* Copies a text into a field of cbTo bytes, cut to fit, always terminated. */
static inline void CopyText(PCHAR pszTo, PCSZ pszFrom, size_t cbTo)
{
    size_t cb;

    /* With no room even for the terminator, the target is left untouched. */
    if (cbTo == 0)
        return;
    /* Reads at most cbTo - 1 characters, so the source needs no terminator within that length. A
       NULL source gives an empty text. For a field of 61 bytes, a text of 80 characters is cut to
       60, with the terminator at index 60. */
    cb = pszFrom ? strnlen(pszFrom, cbTo - 1) : 0;
    if (cb)
        memcpy(pszTo, pszFrom, cb);
    pszTo[cb] = '\0';
}

/* ---- Layout checks ------------------------------------------------------- */
#ifdef __cplusplus
#define ZEQ_OFFSET(type, field, off) \
    static_assert(offsetof(type, field) == (off), #type "." #field " at " #off)
#else
/* The C spelling of the same check; the message is built from the names of the type and the field. */
#define ZEQ_OFFSET(type, field, off) \
    _Static_assert(offsetof(type, field) == (off), #type "." #field " at " #off)
/* Lets the plain static_assert lines below compile as C too, without assert.h. */
#define static_assert _Static_assert
#endif

/* 2 + 2 + 4 + 4 + 4 bytes. This holds only with 4-byte pointers and ULONGs, so a 64-bit build
   stops here. */
static_assert(sizeof(KEYDATA) == 16, "KEYDATA is 16 bytes");
ZEQ_OFFSET(KEYDATA, usFlags, 0);
ZEQ_OFFSET(KEYDATA, usCharacter, 2);
ZEQ_OFFSET(KEYDATA, ulBound, 8);
ZEQ_OFFSET(KEYDATA, pMenuData, 12);

/* 61 + 61 + 10 puts swpWindow at 132, its 36 bytes lead to 168, and the remaining 28 bytes end at
   196. */
static_assert(sizeof(WINDOWDATA) == 196, "WINDOWDATA is 196 bytes");
ZEQ_OFFSET(WINDOWDATA, ucSwitchTitle, 61);
ZEQ_OFFSET(WINDOWDATA, ucClassName, 122);
ZEQ_OFFSET(WINDOWDATA, swpWindow, 132);
ZEQ_OFFSET(WINDOWDATA, usKeyControl, 168);
ZEQ_OFFSET(WINDOWDATA, usKeyData, 170);
ZEQ_OFFSET(WINDOWDATA, ucHotkeyRest, 172);
ZEQ_OFFSET(WINDOWDATA, ulWindowControl, 184);
ZEQ_OFFSET(WINDOWDATA, hswitchWindow, 188);
ZEQ_OFFSET(WINDOWDATA, ulWindowStatus, 192);

static_assert(sizeof(OBJECTNODE) == 16, "OBJECTNODE is 16 bytes");
static_assert(sizeof(SWP) == 36, "SWP is 36 bytes");

static_assert(sizeof(HOOKPARAMETERS) == ZEQ_HOOKPARAMETERS_SIZE, "HOOKPARAMETERS is 0x6700 bytes");
ZEQ_OFFSET(HOOKPARAMETERS, ptib, 0);
ZEQ_OFFSET(HOOKPARAMETERS, ppib, 4);
ZEQ_OFFSET(HOOKPARAMETERS, pKeyData, 8);
ZEQ_OFFSET(HOOKPARAMETERS, hab, 12);
ZEQ_OFFSET(HOOKPARAMETERS, hmq, 16);
ZEQ_OFFSET(HOOKPARAMETERS, hwndFrame, 28);
ZEQ_OFFSET(HOOKPARAMETERS, hwndClient, 32);
ZEQ_OFFSET(HOOKPARAMETERS, hwndThread, 36);
ZEQ_OFFSET(HOOKPARAMETERS, hwndSpooler, 40);
ZEQ_OFFSET(HOOKPARAMETERS, hwndSpoolerContainer, 44);
ZEQ_OFFSET(HOOKPARAMETERS, hwndPopupMenu, 48);
ZEQ_OFFSET(HOOKPARAMETERS, hwndSmarticonBar, 52);
ZEQ_OFFSET(HOOKPARAMETERS, hwndHelp, 56);
ZEQ_OFFSET(HOOKPARAMETERS, hwndWPSContainer, 60);
ZEQ_OFFSET(HOOKPARAMETERS, hwndDesktop, 64);
ZEQ_OFFSET(HOOKPARAMETERS, hwndWindowList, 68);
ZEQ_OFFSET(HOOKPARAMETERS, hwndActive, 72);
ZEQ_OFFSET(HOOKPARAMETERS, pMenuRoot, 76);
ZEQ_OFFSET(HOOKPARAMETERS, pMenuCurrent, 80);
ZEQ_OFFSET(HOOKPARAMETERS, pSpoolerRecord, 84);
ZEQ_OFFSET(HOOKPARAMETERS, pSpoolerSelected, 88);
ZEQ_OFFSET(HOOKPARAMETERS, lDesktopIndex, 92);
ZEQ_OFFSET(HOOKPARAMETERS, lWindowListIndex, 96);
ZEQ_OFFSET(HOOKPARAMETERS, lLastWindow, 100);
ZEQ_OFFSET(HOOKPARAMETERS, wdWindow, 104);
/* The table starts at 104 and takes 128 * 196 = 25088 bytes, which leads to 25192. A change to
   ZEQ_MAXWINDOWS or WINDOWDATA moves the fields from here on. */
ZEQ_OFFSET(HOOKPARAMETERS, MenuDataId, 25192);
ZEQ_OFFSET(HOOKPARAMETERS, usPriorityClass, 25194);
ZEQ_OFFSET(HOOKPARAMETERS, usPriorityDelta, 25196);
ZEQ_OFFSET(HOOKPARAMETERS, ucIniPath, 25198);
ZEQ_OFFSET(HOOKPARAMETERS, ucProgramPath, 25458);
ZEQ_OFFSET(HOOKPARAMETERS, ucDesktopName, 25718);
ZEQ_OFFSET(HOOKPARAMETERS, ucWindowListName, 25779);
ZEQ_OFFSET(HOOKPARAMETERS, ucBackgroundBitmap, 25840);
ZEQ_OFFSET(HOOKPARAMETERS, ucPopupMenuFont, 25901);
ZEQ_OFFSET(HOOKPARAMETERS, ucWindowFont, 25962);
ZEQ_OFFSET(HOOKPARAMETERS, ucSpoolerFont, 26023);
/* The two paths of 260 bytes and six texts of 61 bytes from 25198 on end here: 25198 + 520 + 366 =
   26084. */
ZEQ_OFFSET(HOOKPARAMETERS, ulBackgroundBitmapFlag, 26084);
ZEQ_OFFSET(HOOKPARAMETERS, ulProcessId, 26088);
ZEQ_OFFSET(HOOKPARAMETERS, ulScrollPercentage, 26092);
ZEQ_OFFSET(HOOKPARAMETERS, ulHorizontalDesktops, 26096);
ZEQ_OFFSET(HOOKPARAMETERS, ulVerticalDesktops, 26100);
ZEQ_OFFSET(HOOKPARAMETERS, ulStatusFlag, 26104);
ZEQ_OFFSET(HOOKPARAMETERS, ulClickFlag, 26108);
ZEQ_OFFSET(HOOKPARAMETERS, ulLogicalDrives, 26112);
ZEQ_OFFSET(HOOKPARAMETERS, ulOverviewFCF, 26116);
ZEQ_OFFSET(HOOKPARAMETERS, ulOverviewFCFDefault, 26120);
ZEQ_OFFSET(HOOKPARAMETERS, ulDebug, 26124);
ZEQ_OFFSET(HOOKPARAMETERS, ulSplitbarPosition, 26128);
ZEQ_OFFSET(HOOKPARAMETERS, lHorizontalScroll, 26132);
ZEQ_OFFSET(HOOKPARAMETERS, lVerticalScroll, 26136);
ZEQ_OFFSET(HOOKPARAMETERS, fScaleX, 26140);
ZEQ_OFFSET(HOOKPARAMETERS, fScaleY, 26144);
ZEQ_OFFSET(HOOKPARAMETERS, lScreenCy, 26152);
ZEQ_OFFSET(HOOKPARAMETERS, lScreenCx, 26156);
/* Follows the 24 unused bytes that start at 26160. */
ZEQ_OFFSET(HOOKPARAMETERS, swpOverview, 26184);
ZEQ_OFFSET(HOOKPARAMETERS, swpOverviewClient, 26220);
ZEQ_OFFSET(HOOKPARAMETERS, swpSpooler, 26256);
ZEQ_OFFSET(HOOKPARAMETERS, lDisplayX, 26292);
ZEQ_OFFSET(HOOKPARAMETERS, lDisplayY, 26296);
ZEQ_OFFSET(HOOKPARAMETERS, lSlideXMin, 26300);
ZEQ_OFFSET(HOOKPARAMETERS, lSlideYMin, 26304);
ZEQ_OFFSET(HOOKPARAMETERS, lSlideXMax, 26308);
ZEQ_OFFSET(HOOKPARAMETERS, lSlideYMax, 26312);
ZEQ_OFFSET(HOOKPARAMETERS, lDesktopCx, 26316);
ZEQ_OFFSET(HOOKPARAMETERS, lDesktopCy, 26320);
ZEQ_OFFSET(HOOKPARAMETERS, lVirtualDesktopPosX, 26324);
ZEQ_OFFSET(HOOKPARAMETERS, lVirtualDesktopPosY, 26328);
ZEQ_OFFSET(HOOKPARAMETERS, lVirtualDesktopLeft, 26332);
ZEQ_OFFSET(HOOKPARAMETERS, lVirtualDesktopBottom, 26336);
ZEQ_OFFSET(HOOKPARAMETERS, lVirtualDesktopRight, 26340);
ZEQ_OFFSET(HOOKPARAMETERS, lVirtualDesktopTop, 26344);
ZEQ_OFFSET(HOOKPARAMETERS, hDLLHook, 26348);
ZEQ_OFFSET(HOOKPARAMETERS, hDLLSpooler, 26352);
ZEQ_OFFSET(HOOKPARAMETERS, pConfigFile, 26356);
ZEQ_OFFSET(HOOKPARAMETERS, pfnSetExtLIBPATH, 26360);
ZEQ_OFFSET(HOOKPARAMETERS, pfnQueryExtLIBPATH, 26364);

/* Made up of byte arrays alone, so it has no padding even without the packing: 311 bytes. */
static_assert(sizeof(STARTUPPARAMETERS) == 61 + 61 + 128 + 61, "STARTUPPARAMETERS");

#endif /* ZEQ_H */
