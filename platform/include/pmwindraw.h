/* pmwindraw.h - the window manager's drawing helpers and system colours.
 *
 * Colours passed to these helpers are read in the PS's colour mode (index
 * or RGB); the negative CLR_* and SYSCLR_* values are accepted in both.
 */
#ifndef PMWINDRAW_H
#define PMWINDRAW_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "pmgpi.h"

/* System colours (WinQuerySysColor, WinSetSysColors). */
#ifndef SYSCLR_WINDOW
#define SYSCLR_SHADOWHILITEBGND      (-50L)
#define SYSCLR_SHADOWHILITEFGND      (-49L)
#define SYSCLR_SHADOWTEXT            (-48L)
#define SYSCLR_ENTRYFIELD            (-47L)
#define SYSCLR_MENUDISABLEDTEXT      (-46L)
#define SYSCLR_MENUHILITE            (-45L)
#define SYSCLR_MENUHILITEBGND        (-44L)
#define SYSCLR_PAGEBACKGROUND        (-43L)
#define SYSCLR_FIELDBACKGROUND       (-42L)
#define SYSCLR_BUTTONLIGHT           (-41L)
#define SYSCLR_BUTTONMIDDLE          (-40L)
#define SYSCLR_BUTTONDARK            (-39L)
#define SYSCLR_BUTTONDEFAULT         (-38L)
#define SYSCLR_TITLEBOTTOM           (-37L)
#define SYSCLR_SHADOW                (-36L)
#define SYSCLR_ICONTEXT              (-35L)
#define SYSCLR_DIALOGBACKGROUND      (-34L)
#define SYSCLR_HILITEFOREGROUND      (-33L)
#define SYSCLR_HILITEBACKGROUND      (-32L)
#define SYSCLR_INACTIVETITLETEXTBGND (-31L)
#define SYSCLR_ACTIVETITLETEXTBGND   (-30L)
#define SYSCLR_INACTIVETITLETEXT     (-29L)
#define SYSCLR_ACTIVETITLETEXT       (-28L)
#define SYSCLR_OUTPUTTEXT            (-27L)
#define SYSCLR_WINDOWSTATICTEXT      (-26L)
#define SYSCLR_SCROLLBAR             (-25L)
#define SYSCLR_BACKGROUND            (-24L)
#define SYSCLR_ACTIVETITLE           (-23L)
#define SYSCLR_INACTIVETITLE         (-22L)
#define SYSCLR_MENU                  (-21L)
#define SYSCLR_WINDOW                (-20L)
#define SYSCLR_WINDOWFRAME           (-19L)
#define SYSCLR_MENUTEXT              (-18L)
#define SYSCLR_WINDOWTEXT            (-17L)
#define SYSCLR_TITLETEXT             (-16L)
#define SYSCLR_ACTIVEBORDER          (-15L)
#define SYSCLR_INACTIVEBORDER        (-14L)
#define SYSCLR_APPWORKSPACE          (-13L)
#define SYSCLR_HELPBACKGROUND        (-12L)
#define SYSCLR_HELPTEXT              (-11L)
#define SYSCLR_HELPHILITE            (-10L)
#define SYSCLR_CSYSCOLORS            41L
#endif

/* WinDrawText flags. */
#define DT_LEFT           0x0000
#define DT_QUERYEXTENT    0x0002
#define DT_UNDERSCORE     0x0010
#define DT_STRIKEOUT      0x0020
#define DT_TEXTATTRS      0x0040
#define DT_EXTERNALLEADING 0x0080
#define DT_CENTER         0x0100
#define DT_RIGHT          0x0200
#define DT_TOP            0x0000
#define DT_VCENTER        0x0400
#define DT_BOTTOM         0x0800
#define DT_HALFTONE       0x1000
#define DT_MNEMONIC       0x2000
#define DT_WORDBREAK      0x4000
#define DT_ERASERECT      0x8000

/* WinDrawBorder flags. */
#define DB_PATCOPY     0x0000
#define DB_PATINVERT   0x0001
#define DB_DESTINVERT  0x0002
#define DB_AREAMIXMODE 0x0003
#define DB_ROP         0x0007
#define DB_INTERIOR    0x0008
#define DB_AREAATTRS   0x0010
#define DB_STANDARD    0x0100
#define DB_DLGBORDER   0x0200

/* WinDrawBitmap flags. */
#define DBM_NORMAL     0x0000
#define DBM_INVERT     0x0001
#define DBM_HALFTONE   0x0002
#define DBM_STRETCH    0x0004
#define DBM_IMAGEATTRS 0x0008

/* WinDrawPointer flags. */
#define DP_NORMAL    0x0000
#define DP_HALFTONED 0x0001
#define DP_INVERTED  0x0002
#define DP_MINI      0x0004

/* System bitmaps (WinGetSysBitmap). */
#define SBMP_OLD_SYSMENU       1
#define SBMP_OLD_SBUPARROW     2
#define SBMP_OLD_SBDNARROW     3
#define SBMP_OLD_SBRGARROW     4
#define SBMP_OLD_SBLFARROW     5
#define SBMP_MENUCHECK         6
#define SBMP_OLD_CHECKBOXES    7
#define SBMP_BTNCORNERS        8
#define SBMP_OLD_MINBUTTON     9
#define SBMP_OLD_MAXBUTTON     10
#define SBMP_OLD_RESTOREBUTTON 11
#define SBMP_OLD_CHILDSYSMENU  12
#define SBMP_DRIVE             15
#define SBMP_FILE              16
#define SBMP_FOLDER            17
#define SBMP_TREEPLUS          18
#define SBMP_TREEMINUS         19
#define SBMP_PROGRAM           22
#define SBMP_MENUATTACHED      23
#define SBMP_SIZEBOX           24
#define SBMP_SYSMENU           25
#define SBMP_MINBUTTON         26
#define SBMP_MAXBUTTON         27
#define SBMP_RESTOREBUTTON     28
#define SBMP_CHILDSYSMENU      29
#define SBMP_SYSMENUDEP        30
#define SBMP_MINBUTTONDEP      31
#define SBMP_MAXBUTTONDEP      32
#define SBMP_RESTOREBUTTONDEP  33
#define SBMP_CHILDSYSMENUDEP   34
#define SBMP_SBUPARROW         35
#define SBMP_SBDNARROW         36
#define SBMP_SBLFARROW         37
#define SBMP_SBRGARROW         38
#define SBMP_SBUPARROWDEP      39
#define SBMP_SBDNARROWDEP      40
#define SBMP_SBLFARROWDEP      41
#define SBMP_SBRGARROWDEP      42
#define SBMP_SBUPARROWDIS      43
#define SBMP_SBDNARROWDIS      44
#define SBMP_SBLFARROWDIS      45
#define SBMP_SBRGARROWDIS      46
#define SBMP_COMBODOWN         47
#define SBMP_CHECKBOXES        48
#define SBMP_HIDE              50
#define SBMP_HIDEDEP           51

OS2_BEGIN_DECLS

BOOL APIENTRY WinFillRect(HPS hps, PRECTL prcl, LONG lColor);
BOOL APIENTRY WinInvertRect(HPS hps, PRECTL prcl);
/* Draws cchText characters (-1: up to the NUL) in prcl. With DT_WORDBREAK
 * only the words that fit on the first line are drawn; the result is the
 * number of characters drawn (the break point), so callers loop. With
 * DT_QUERYEXTENT nothing is drawn and prcl becomes the text's rectangle.
 * Without DT_TEXTATTRS clrFore/clrBack are used, in the PS's colour mode. */
LONG APIENTRY WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl,
                          LONG clrFore, LONG clrBack, ULONG flCmd);
/* A frame of cx by cy pels inside prcl; DB_INTERIOR also fills the inside
 * with clrBack. DB_PATINVERT / DB_DESTINVERT invert instead of paint. */
BOOL APIENTRY WinDrawBorder(HPS hps, PRECTL prcl, LONG cx, LONG cy,
                            LONG clrFore, LONG clrBack, ULONG flCmd);
/* pptlDst is the lower left corner, or with DBM_STRETCH a PRECTL. */
BOOL APIENTRY WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst,
                            LONG clrFore, LONG clrBack, ULONG fl);
BOOL APIENTRY WinDrawPointer(HPS hps, LONG x, LONG y, HPOINTER hptr, ULONG fs);
HBITMAP APIENTRY WinGetSysBitmap(HWND hwndDesktop, ULONG ibm);
LONG APIENTRY WinQuerySysColor(HWND hwndDesktop, LONG clr, LONG lReserved);
/* flOptions LCOL_RESET resets the table; flFormat LCOLF_CONSECRGB sets
 * cclr colours from clrFirst, LCOLF_INDRGB takes (index, RGB) pairs. */
BOOL APIENTRY WinSetSysColors(HWND hwndDesktop, ULONG flOptions, ULONG flFormat,
                              LONG clrFirst, ULONG cclr, PLONG pclr);

OS2_END_DECLS

#pragma GCC visibility pop
#endif /* PMWINDRAW_H */
