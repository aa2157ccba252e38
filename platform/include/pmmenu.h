/* pmmenu.h - menus (WC_MENU) and accelerator tables.
 *
 * A menu window holds a list of items (MENUITEM plus a text); a submenu
 * item owns another WC_MENU window. Action bars (MS_ACTIONBAR) live in a
 * frame as FID_MENU; popup menus and drop-down submenus are top-level
 * windows shown on demand.
 */
#ifndef PMMENU_H
#define PMMENU_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "os2msgs.h"
#include "pmwin.h"

OS2_BEGIN_DECLS

/* ---- menu items --------------------------------------------------------- */

typedef struct _MENUITEM {
    SHORT  iPosition;
    USHORT afStyle;       /* MIS_* */
    USHORT afAttribute;   /* MIA_* */
    USHORT id;
    HWND   hwndSubMenu;
    ULONG  hItem;         /* MIS_BITMAP: the HBITMAP; MIS_OWNERDRAW: user data */
} MENUITEM, *PMENUITEM;

#define MIT_END       (-1)
#define MIT_NONE      (-1)
#define MIT_MEMERROR  (-1)
#define MIT_ERROR     (-1)
#define MIT_FIRST     (-2)
#define MIT_LAST      (-3)
#define MID_NONE      MIT_NONE
#define MID_ERROR     (-1)

#define MIS_TEXT            0x0001
#define MIS_BITMAP          0x0002
#define MIS_SEPARATOR       0x0004
#define MIS_OWNERDRAW       0x0008
#define MIS_SUBMENU         0x0010
#define MIS_MULTMENU        0x0020
#define MIS_SYSCOMMAND      0x0040
#define MIS_HELP            0x0080
#define MIS_STATIC          0x0100
#define MIS_BUTTONSEPARATOR 0x0200
#define MIS_BREAK           0x0400
#define MIS_BREAKSEPARATOR  0x0800
#define MIS_GROUP           0x1000
#define MIS_SINGLE          0x2000

#define MIA_NODISMISS 0x0020
#define MIA_FRAMED    0x1000
#define MIA_CHECKED   0x2000
#define MIA_DISABLED  0x4000
#define MIA_HILITED   0x8000

/* Menu window styles. */
#define MS_ACTIONBAR          0x00000001L
#define MS_TITLEBUTTON        0x00000002L
#define MS_VERTICALFLIP       0x00000004L
#define MS_CONDITIONALCASCADE 0x00000040L

/* WinPopupMenu flags. */
#define PU_NONE             0x0000
#define PU_POSITIONONITEM   0x0001
#define PU_HCONSTRAIN       0x0002
#define PU_VCONSTRAIN       0x0004
#define PU_MOUSEBUTTON1DOWN 0x0008
#define PU_MOUSEBUTTON2DOWN 0x0010
#define PU_MOUSEBUTTON3DOWN 0x0018
#define PU_SELECTITEM       0x0020
#define PU_MOUSEBUTTON1     0x0040
#define PU_MOUSEBUTTON2     0x0080
#define PU_MOUSEBUTTON3     0x0100
#define PU_KEYBOARD         0x0200

/* ---- menu templates ------------------------------------------------------
 * The readable template a menu resource (RT_MENU) points to and that
 * WinCreateMenu takes. A submenu item names the template of its submenu.
 *
 *   static const MTI aFile[] = {
 *       { MIS_TEXT, 0, 101, "~Open...\tCtrl+O" },
 *       { MIS_SEPARATOR },
 *       { MIS_TEXT, 0, 102, "E~xit\tF3" },
 *   };
 *   static const MENUTEMPLATE mtFile = MENU_TEMPLATE(0, 0, aFile);
 *   static const MTI aBar[] = { { MIS_SUBMENU | MIS_TEXT, 0, 100, "~File", 0, &mtFile } };
 *   static const MENUTEMPLATE mtBar = MENU_TEMPLATE(256, MS_ACTIONBAR, aBar);
 */
/* Trailing fields of the readable templates may be left out in C++. */
#ifdef __cplusplus
#define OS2_OPT(v) = v
#else
#define OS2_OPT(v)
#endif

struct _MENUTEMPLATE;
typedef struct _MTI {
    USHORT afStyle;                      /* MIS_* */
    USHORT afAttribute OS2_OPT(0);       /* MIA_* */
    USHORT id OS2_OPT(0);
    PCSZ   pszText OS2_OPT(NULL);        /* MIS_TEXT: '~' marks the mnemonic, '\t' the accelerator text */
    ULONG  idBitmap OS2_OPT(0);          /* MIS_BITMAP: bitmap resource id in the menu's module */
    const struct _MENUTEMPLATE *pSubmenu OS2_OPT(NULL);  /* MIS_SUBMENU */
} MTI, *PMTI;
typedef const MTI *PCMTI;

typedef struct _MENUTEMPLATE {
    USHORT id;             /* window id of the menu */
    ULONG  flStyle;        /* MS_* */
    ULONG  cItems;
    PCMTI  paItems;
} MENUTEMPLATE, *PMENUTEMPLATE;

#define MENU_TEMPLATE(id, style, items) \
    { (USHORT)(id), (ULONG)(style), (ULONG)(sizeof(items) / sizeof((items)[0])), (items) }

/* ---- menu calls ---------------------------------------------------------- */

/* A menu from the menu resource idMenu of module hmod (NULLHANDLE: the
 * program). The menu's owner and parent is hwndFrame; when hwndFrame is a
 * frame and the menu is an action bar, it becomes FID_MENU. */
HWND APIENTRY WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
/* A menu from a template (NULL: an empty menu, id 0, no style). Parent
 * and owner are hwndParent. */
HWND APIENTRY WinCreateMenu(HWND hwndParent, PVOID lpmt);
BOOL APIENTRY WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu,
                           LONG x, LONG y, LONG idItem, ULONG fs);

/* Convenience macros of the OS/2 API. */
#define WinCheckMenuItem(hwndMenu, id, fcheck) \
    ((BOOL)WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), \
                      MPFROM2SHORT(MIA_CHECKED, (BOOL)(fcheck) ? MIA_CHECKED : 0)))
#define WinIsMenuItemChecked(hwndMenu, id) \
    ((BOOL)WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), \
                      MPFROMLONG(MIA_CHECKED)))
#define WinEnableMenuItem(hwndMenu, id, fEnable) \
    ((BOOL)WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), \
                      MPFROM2SHORT(MIA_DISABLED, (BOOL)(fEnable) ? 0 : MIA_DISABLED)))
#define WinIsMenuItemEnabled(hwndMenu, id) \
    (!(BOOL)WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), \
                       MPFROMLONG(MIA_DISABLED)))
#define WinIsMenuItemValid(hwndMenu, id) \
    ((BOOL)WinSendMsg(hwndMenu, MM_ISITEMVALID, MPFROM2SHORT(id, TRUE), MPFROMLONG(FALSE)))
#define WinSetMenuItemText(hwndMenu, id, psz) \
    ((BOOL)WinSendMsg(hwndMenu, MM_SETITEMTEXT, MPFROMLONG(id), MPFROMP(psz)))

/* ---- accelerator tables --------------------------------------------------- */

#define AF_CHAR       0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SCANCODE   0x0004
#define AF_SHIFT      0x0008
#define AF_CONTROL    0x0010
#define AF_ALT        0x0020
#define AF_LONEKEY    0x0040
#define AF_SYSCOMMAND 0x0100
#define AF_HELP       0x0200

typedef struct _ACCEL {
    USHORT fs;    /* AF_* */
    USHORT key;   /* character, VK_* or scan code */
    USHORT cmd;   /* command id */
} ACCEL, *PACCEL;

typedef struct _ACCELTABLE {
    USHORT cAccel;
    USHORT codepage;
    ACCEL  aaccel[1];
} ACCELTABLE, *PACCELTABLE;

#ifdef __cplusplus
static_assert(sizeof(MENUITEM) == 16, "MENUITEM");
static_assert(offsetof(MENUITEM, afStyle) == 2, "MENUITEM.afStyle");
static_assert(offsetof(MENUITEM, id) == 6, "MENUITEM.id");
static_assert(offsetof(MENUITEM, hwndSubMenu) == 8, "MENUITEM.hwndSubMenu");
static_assert(offsetof(MENUITEM, hItem) == 12, "MENUITEM.hItem");
static_assert(sizeof(ACCEL) == 6, "ACCEL");
static_assert(sizeof(ACCELTABLE) == 10, "ACCELTABLE");
static_assert(offsetof(ACCELTABLE, aaccel) == 4, "ACCELTABLE.aaccel");
#endif

/* The accelerator resource idAccel (RT_ACCELTABLE) of hmod. */
HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccel);
HACCEL APIENTRY WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable);
BOOL   APIENTRY WinDestroyAccelTable(HACCEL haccel);
/* Copies the table into pAccelTable (up to cbCopyMax bytes); returns the
 * bytes the whole table needs. */
ULONG  APIENTRY WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax);
/* Turns a WM_CHAR in *pqmsg into WM_COMMAND / WM_SYSCOMMAND / WM_HELP
 * (CMDSRC_ACCELERATOR) for hwnd when it matches; haccel NULLHANDLE: the
 * table of hwnd (a frame) or of the queue. */
BOOL   APIENTRY WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, struct _QMSG *pqmsg);
/* hwndFrame NULLHANDLE: the queue's table. */
BOOL   APIENTRY WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
HACCEL APIENTRY WinQueryAccelTable(HAB hab, HWND hwndFrame);

OS2_END_DECLS

#pragma GCC visibility pop
#endif /* PMMENU_H */
