/* pmwin.h - the window manager: windows, classes, queues and messages,
 * positions and z-order, painting, timers, hooks, input, focus and
 * presentation parameters.
 */
#ifndef PMWIN_H
#define PMWIN_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "os2msgs.h"
#include "pmerr.h"

/* ---- Special window handles ------------------------------------------ */
#define HWND_DESKTOP        ((HWND)1)
#define HWND_OBJECT         ((HWND)2)
/* This and HWND_BOTTOM are places in the z-order, not windows. They belong in an hwndInsertBehind
   argument or field; a call that expects a real window has nothing to look up under them. */
#define HWND_TOP            ((HWND)3)
#define HWND_BOTTOM         ((HWND)4)
#define HWND_THREADCAPTURE  ((HWND)5)
#define HWND_PARENT         ((HWND)NULL)
/* The value 1 is also HWND_DESKTOP; only the cast keeps the two apart, so a raw integer 1 says
   nothing about which kind of handle is meant. */
#define HMQ_CURRENT         ((HMQ)1)

/* ---- Message aliases ----------------------------------------------------- */
#define WM_MOUSEFIRST          0x0070
#define WM_MOUSELAST           0x0079
/* The click range starts one above WM_MOUSEFIRST and ends with WM_MOUSELAST. A filter of 0x0071 to
   0x0079 therefore takes the button messages and leaves out 0x0070, the pointer move. */
#define WM_BUTTONCLICKFIRST    0x0071
#define WM_BUTTONCLICKLAST     0x0079
#define WM_EXTMOUSEFIRST       0x0410
#define WM_EXTMOUSELAST        0x0419
#define WM_MOUSETRANSLATEFIRST 0x0420
#define WM_MOUSETRANSLATELAST  0x0429

/* ---- Window styles ------------------------------------------------------- */
#define WS_VISIBLE          0x80000000L
#define WS_DISABLED         0x40000000L
#define WS_CLIPCHILDREN     0x20000000L
#define WS_CLIPSIBLINGS     0x10000000L
#define WS_PARENTCLIP       0x08000000L
#define WS_SAVEBITS         0x04000000L
#define WS_SYNCPAINT        0x02000000L
#define WS_MINIMIZED        0x01000000L
#define WS_MAXIMIZED        0x00800000L
#define WS_ANIMATE          0x00400000L
/* This is the lowest bit that the window manager styles use here. The 16 bits below it stay free
   for styles that a control class defines for itself. */
#define WS_GROUP            0x00010000L
#define WS_TABSTOP          0x00020000L
#define WS_MULTISELECT      0x00040000L

/* ---- Class styles -------------------------------------------------------- */
#define CS_MOVENOTIFY       0x00000001L
#define CS_SIZEREDRAW       0x00000004L
#define CS_HITTEST          0x00000008L
#define CS_PUBLIC           0x00000010L
#define CS_FRAME            0x00000020L
/* From here to CS_SYNCPAINT each class style has the same bit value as the WS_ style of the same
   name, so these bits can be carried from a class to a window's style without translation. The low
   CS_ bits have no such twin. */
#define CS_CLIPCHILDREN     0x20000000L
#define CS_CLIPSIBLINGS     0x10000000L
#define CS_PARENTCLIP       0x08000000L
#define CS_SAVEBITS         0x04000000L
#define CS_SYNCPAINT        0x02000000L

/* ---- Public class atoms -------------------------------------------------- */
#define WC_FRAME            ((PSZ)0xffff0001L)
/* These class names are numbers cast to a string pointer and must not be read as text. Test a
   class pointer with WC_ISATOM first: 0xffff0003 masked with 0xffff0000 gives 0xffff0000, so
   WC_BUTTON is recognised as an atom before anything touches its "characters". */
#define WC_COMBOBOX         ((PSZ)0xffff0002L)
#define WC_BUTTON           ((PSZ)0xffff0003L)
#define WC_MENU             ((PSZ)0xffff0004L)
#define WC_STATIC           ((PSZ)0xffff0005L)
#define WC_ENTRYFIELD       ((PSZ)0xffff0006L)
#define WC_LISTBOX          ((PSZ)0xffff0007L)
#define WC_SCROLLBAR        ((PSZ)0xffff0008L)
#define WC_TITLEBAR         ((PSZ)0xffff0009L)
#define WC_MLE              ((PSZ)0xffff000AL)
#define WC_APPSTAT          ((PSZ)0xffff0010L)
#define WC_KBDSTAT          ((PSZ)0xffff0011L)
#define WC_PECIC            ((PSZ)0xffff0012L)
#define WC_DBE_KKPOPUP      ((PSZ)0xffff0013L)
#define WC_SPINBUTTON       ((PSZ)0xffff0020L)
#define WC_CONTAINER        ((PSZ)0xffff0025L)
#define WC_SLIDER           ((PSZ)0xffff0026L)
#define WC_VALUESET         ((PSZ)0xffff0027L)
#define WC_NOTEBOOK         ((PSZ)0xffff0028L)
/* Class atoms are 0xffff0000 | n; a class name string is any other pointer. */
#define WC_ISATOM(psz)      ((((ULONG)(psz)) & 0xffff0000UL) == 0xffff0000UL)

/* ---- WinQueryWindow ------------------------------------------------------ */
#define QW_NEXT             0
#define QW_PREV             1
#define QW_TOP              2
#define QW_BOTTOM           3
#define QW_OWNER            4
#define QW_PARENT           5
/* The last argument of WinQueryWindow is one of these numbers. They are plain codes, not bits, so
   they cannot be combined. */
#define QW_NEXTTOP          6
#define QW_PREVTOP          7
#define QW_FRAMEOWNER       8

/* ---- Window words -------------------------------------------------------- */
#define QWS_USER            0
/* Negative indexes name values that the window manager holds for each window, while indexes from 0
   up are byte offsets into the data the class reserved with cbWindowData. */
#define QWS_ID              (-1)
#define QWS_MIN             (-1)
/* The same offset as QWS_USER. Storing a ULONG here overwrites the USHORT stored there, so a class
   uses one or the other for its first bytes. */
#define QWL_USER            0
#define QWL_STYLE           (-2)
#define QWP_PFNWP           (-3)
#define QWL_HMQ             (-4)
#define QWL_RESERVED        (-5)
#define QWL_PENDATA         (-7)
#define QWL_BD_ATTR         (-9)
#define QWL_BD_STAT         (-10)
#define QWL_KBDLAYER        (-11)
/* The lowest 32-bit index, equal to QWL_KBDLAYER. The 16-bit indexes stop earlier, at QWS_MIN
   (-1). */
#define QWL_MIN             (-11)
/* Frame window words (offsets into a frame's window data). The window
 * manager keeps the restore and minimize positions here for windows whose
 * class reserves the space (cbWindowData >= QWS_CBFRAMEWORDS). */
#define QWL_HHEAP           0x0004
#define QWS_FLAGS           0x0008
#define QWS_RESULT          0x000a
/* The positions are stored as 16-bit words, two bytes apart. WinQueryWindowUShort gives them back
   unsigned, so a coordinate must be cast to SHORT: -8 is kept as 0xfff8 and would otherwise read
   as 65528. */
#define QWS_XRESTORE        0x000c
#define QWS_YRESTORE        0x000e
#define QWS_CXRESTORE       0x0010
#define QWS_CYRESTORE       0x0012
#define QWS_XMINIMIZE       0x0014
#define QWS_YMINIMIZE       0x0016
#define QWL_HWNDFOCUSSAVE   0x0018
#define QWL_DEFBUTTON       0x0040
#define QWL_PSSCBLK         0x0048
#define QWL_PFEPBLK         0x004c
#define QWL_PSTATBLK        0x0050
/* The end of the last frame word: QWL_PSTATBLK at 0x0050 plus its four bytes. A new frame word has
   to raise this size too, or classes that reserve exactly this much would be too small for it. */
#define QWS_CBFRAMEWORDS    0x0054

/* ---- Positions ----------------------------------------------------------- */
#define SWP_SIZE            0x0001
#define SWP_MOVE            0x0002
/* The SWP_ flags tell which fields of a request count. Without this one hwndInsertBehind is
   ignored, just as x and y are without SWP_MOVE and cx and cy without SWP_SIZE. */
#define SWP_ZORDER          0x0004
#define SWP_SHOW            0x0008
#define SWP_HIDE            0x0010
#define SWP_NOREDRAW        0x0020
#define SWP_NOADJUST        0x0040
#define SWP_ACTIVATE        0x0080
#define SWP_DEACTIVATE      0x0100
#define SWP_EXTSTATECHANGE  0x0200
#define SWP_MINIMIZE        0x0400
#define SWP_MAXIMIZE        0x0800
#define SWP_RESTORE         0x1000
#define SWP_FOCUSACTIVATE   0x2000
#define SWP_FOCUSDEACTIVATE 0x4000
#define SWP_NOAUTOCLOSE     0x8000

typedef struct _SWP {
    ULONG fl;
    /* The height comes before the width and y before x, the reverse of the argument order of
       WinSetWindowPos. Fill the structure by field name, since an initialiser list in the usual
       order would swap the values without a warning. */
    LONG  cy;
    LONG  cx;
    LONG  y;
    LONG  x;
    HWND  hwndInsertBehind;
    HWND  hwnd;
    ULONG ulReserved1;
    ULONG ulReserved2;
} SWP, *PSWP;

/* ---- Messages and queues ------------------------------------------------- */
typedef struct _QMSG {
    HWND   hwnd;
    ULONG  msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG  time;
    /* The pointer position when the message was queued, in desktop coordinates, unlike the window
       coordinates that a mouse message carries in mp1. */
    POINTL ptl;
    ULONG  reserved;
} QMSG, *PQMSG;

/* This is zero, so it cannot be tested as a bit. A peek leaves the message in the queue exactly
   when PM_REMOVE is absent. */
#define PM_NOREMOVE         0x0000
#define PM_REMOVE           0x0001

#define QS_KEY              0x0001
#define QS_MOUSEBUTTON      0x0002
#define QS_MOUSEMOVE        0x0004
/* The union of QS_MOUSEBUTTON and QS_MOUSEMOVE (0x0002 | 0x0004). A nonzero result of masking with
   it means one of the two, not necessarily both. */
#define QS_MOUSE            0x0006
#define QS_TIMER            0x0008
#define QS_PAINT            0x0010
#define QS_POSTMSG          0x0020
#define QS_SEM1             0x0040
#define QS_SEM2             0x0080
#define QS_SEM3             0x0100
#define QS_SEM4             0x0200
#define QS_SENDMSG          0x0400
#define QS_MSGINPUT         0x0800

/* WinBroadcastMsg */
#define BMSG_POST           0x0000
#define BMSG_SEND           0x0001
#define BMSG_POSTQUEUE      0x0002
#define BMSG_DESCENDANTS    0x0004
#define BMSG_FRAMEONLY      0x0008

/* WM_COMMAND sources */
#define CMDSRC_OTHER        0
#define CMDSRC_PUSHBUTTON   1
#define CMDSRC_MENU         2
#define CMDSRC_ACCELERATOR  3
#define CMDSRC_FONTDLG      4
#define CMDSRC_FILEDLG      5
#define CMDSRC_PRINTDLG     6
#define CMDSRC_COLORDLG     7
/* The same value as CMDSRC_OTHER, so a switch cannot have a case for each of them. */
#define CMDSRC_UNKNOWN      0

/* The four USHORTs lie over mp1 and mp2: cmd and unused fill mp1, source and fMouse fill mp2. The
   order and widths must stay as they are for COMMANDMSG to work. */
typedef struct _CMDMSG { USHORT cmd; USHORT unused; USHORT source; USHORT fMouse; } CMDMSG, *PCMDMSG;
/* Takes the address of the msg parameter and steps over it, so mp1 and mp2 must follow msg
   directly in memory. In a QMSG this holds: msg is at offset 4, and 4 + 4 = 8 is where mp1 starts.
   A copy of msg in a local variable has no such neighbours. */
#define COMMANDMSG(pmsg) ((PCMDMSG)((PBYTE)(pmsg) + sizeof(MPARAM)))

/* System commands (WM_SYSCOMMAND) */
#define SC_SIZE             0x8000
#define SC_MOVE             0x8001
#define SC_MINIMIZE         0x8002
#define SC_MAXIMIZE         0x8003
#define SC_CLOSE            0x8004
#define SC_NEXT             0x8005
#define SC_APPMENU          0x8006
#define SC_SYSMENU          0x8007
#define SC_RESTORE          0x8008
#define SC_NEXTFRAME        0x8009
#define SC_NEXTWINDOW       0x8010
#define SC_TASKMANAGER      0x8011
#define SC_HELPKEYS         0x8012
#define SC_HELPINDEX        0x8013
#define SC_HELPEXTENDED     0x8014
#define SC_SWITCHPANELIDS   0x8015
#define SC_DBE_FIRST        0x8018
#define SC_DBE_LAST         0x801F
#define SC_BEGINDRAG        0x8020
#define SC_ENDDRAG          0x8021
#define SC_SELECT           0x8022
#define SC_OPEN             0x8023
#define SC_CONTEXTMENU      0x8024
#define SC_CONTEXTHELP      0x8025
#define SC_TEXTEDIT         0x8026
#define SC_BEGINSELECT      0x8027
#define SC_ENDSELECT        0x8028
#define SC_WINDOW           0x8029
#define SC_HIDE             0x802a

/* ---- Creation, classes, window parameters -------------------------------- */
typedef struct _CREATESTRUCT {
    /* The fields run in exactly the reverse order of the arguments of WinCreateWindow, from
       pPresParams, its last, down to hwndParent, its first. A change to one must keep the other in
       step. */
    PVOID pPresParams;
    PVOID pCtlData;
    ULONG id;
    HWND  hwndInsertBehind;
    HWND  hwndOwner;
    LONG  cy;
    LONG  cx;
    LONG  y;
    LONG  x;
    ULONG flStyle;
    PSZ   pszText;
    /* This may be one of the WC_ atoms instead of a string, so check it with WC_ISATOM before
       comparing or copying it as text. */
    PSZ   pszClass;
    HWND  hwndParent;
} CREATESTRUCT, *PCREATESTRUCT;

typedef struct _CLASSINFO {
    ULONG flClassStyle;
    PFNWP pfnWindowProc;
    /* The number of extra bytes each window of the class gets. An access at a non-negative index
       must end within it: a ULONG at offset 4 needs at least 8. */
    ULONG cbWindowData;
} CLASSINFO, *PCLASSINFO;

#define WPM_TEXT            0x0001
#define WPM_CTLDATA         0x0002
#define WPM_PRESPARAMS      0x0004
#define WPM_CCHTEXT         0x0008
#define WPM_CBCTLDATA       0x0010
#define WPM_CBPRESPARAMS    0x0020

typedef struct _WNDPARAMS {
    /* WPM_ bits that say which of the fields below are asked for or supplied. A field whose bit is
       clear holds nothing to rely on. */
    ULONG fsStatus;
    ULONG cchText;
    PSZ   pszText;
    ULONG cbPresParams;
    PVOID pPresParams;
    ULONG cbCtlData;
    PVOID pCtlData;
} WNDPARAMS, *PWNDPARAMS;

/* ---- Presentation parameters --------------------------------------------- */
typedef struct _PARAM {
    ULONG id;
    /* Counts only the bytes in ab, not id and cb. The next entry therefore starts 8 + cb bytes
       after this one. */
    ULONG cb;
    /* Declared with one element but as long as cb says. The compiler pads the structure to 12
       bytes, so sizeof(PARAM) is not the header size; use the offset of ab, which is 8. */
    BYTE  ab[1];
} PARAM, *PPARAM;

typedef struct _PRESPARAMS {
    /* One RGB colour takes 4 bytes for id, 4 for its own cb and 4 for the value, so this field is
       12 and the whole block 16 bytes. */
    ULONG cb;              /* bytes of aparam[] that follow */
    /* The entries vary in length, so aparam[1] is not the second one. Walk the list by byte offset
       and stop once cb bytes are used up. */
    PARAM aparam[1];
} PRESPARAMS, *PPRESPARAMS;

#define PP_FOREGROUNDCOLOR              1L
#define PP_FOREGROUNDCOLORINDEX         2L
#define PP_BACKGROUNDCOLOR              3L
#define PP_BACKGROUNDCOLORINDEX         4L
#define PP_HILITEFOREGROUNDCOLOR        5L
#define PP_HILITEFOREGROUNDCOLORINDEX   6L
#define PP_HILITEBACKGROUNDCOLOR        7L
#define PP_HILITEBACKGROUNDCOLORINDEX   8L
#define PP_DISABLEDFOREGROUNDCOLOR      9L
#define PP_DISABLEDFOREGROUNDCOLORINDEX 10L
#define PP_DISABLEDBACKGROUNDCOLOR      11L
#define PP_DISABLEDBACKGROUNDCOLORINDEX 12L
#define PP_BORDERCOLOR                  13L
#define PP_BORDERCOLORINDEX             14L
/* The value is a string with the point size, a dot and the face name, such as "8.Helv", so its cb
   varies, where a colour takes four bytes. */
#define PP_FONTNAMESIZE                 15L
#define PP_FONTHANDLE                   16L
#define PP_RESERVED                     17L
#define PP_ACTIVECOLOR                  18L
#define PP_ACTIVECOLORINDEX             19L
#define PP_INACTIVECOLOR                20L
#define PP_INACTIVECOLORINDEX           21L
#define PP_ACTIVETEXTFGNDCOLOR          22L
#define PP_ACTIVETEXTFGNDCOLORINDEX     23L
#define PP_ACTIVETEXTBGNDCOLOR          24L
#define PP_ACTIVETEXTBGNDCOLORINDEX     25L
#define PP_INACTIVETEXTFGNDCOLOR        26L
#define PP_INACTIVETEXTFGNDCOLORINDEX   27L
#define PP_INACTIVETEXTBGNDCOLOR        28L
#define PP_INACTIVETEXTBGNDCOLORINDEX   29L
#define PP_SHADOW                       30L
#define PP_MENUFOREGROUNDCOLOR          31L
#define PP_MENUFOREGROUNDCOLORINDEX     32L
#define PP_MENUBACKGROUNDCOLOR          33L
#define PP_MENUBACKGROUNDCOLORINDEX     34L
#define PP_MENUHILITEFGNDCOLOR          35L
#define PP_MENUHILITEFGNDCOLORINDEX     36L
#define PP_MENUHILITEBGNDCOLOR          37L
#define PP_MENUHILITEBGNDCOLORINDEX     38L
#define PP_MENUDISABLEDFGNDCOLOR        39L
#define PP_MENUDISABLEDFGNDCOLORINDEX   40L
#define PP_MENUDISABLEDBGNDCOLOR        41L
#define PP_MENUDISABLEDBGNDCOLORINDEX   42L
#define PP_SHADOWTEXTCOLOR              43L
#define PP_SHADOWTEXTCOLORINDEX         44L
#define PP_SHADOWHILITEFGNDCOLOR        45L
#define PP_SHADOWHILITEFGNDCOLORINDEX   46L
#define PP_SHADOWHILITEBGNDCOLOR        47L
#define PP_SHADOWHILITEBGNDCOLORINDEX   48L
#define PP_ICONTEXTBACKGROUNDCOLOR      49L
#define PP_ICONTEXTBACKGROUNDCOLORINDEX 50L
/* From here up to PP_MINORTABBACKGROUNDCOLOR the colours have no companion index id, so the
   pattern of an RGB id followed by its index id must not be assumed when stepping through the ids. */
#define PP_BORDERLIGHTCOLOR             51L
#define PP_BORDERDARKCOLOR              52L
#define PP_BORDER2COLOR                 53L
#define PP_BORDER2LIGHTCOLOR            54L
#define PP_BORDER2DARKCOLOR             55L
#define PP_BORDERDEFAULTCOLOR           56L
#define PP_FIELDBACKGROUNDCOLOR         57L
#define PP_BUTTONBACKGROUNDCOLOR        58L
#define PP_BUTTONBORDERLIGHTCOLOR       59L
#define PP_BUTTONBORDERDARKCOLOR        60L
#define PP_ARROWCOLOR                   61L
#define PP_ARROWBORDERLIGHTCOLOR        62L
#define PP_ARROWBORDERDARKCOLOR         63L
#define PP_ARROWDISABLEDCOLOR           64L
#define PP_CHECKLIGHTCOLOR              65L
#define PP_CHECKMIDDLECOLOR             66L
#define PP_CHECKDARKCOLOR               67L
#define PP_PAGEFOREGROUNDCOLOR          68L
#define PP_PAGEBACKGROUNDCOLOR          69L
#define PP_MAJORTABFOREGROUNDCOLOR      70L
#define PP_MAJORTABBACKGROUNDCOLOR      71L
#define PP_MINORTABFOREGROUNDCOLOR      72L
#define PP_MINORTABBACKGROUNDCOLOR      73L
#define PP_USER                         0x8000L

#define QPF_NOINHERIT       0x0001
#define QPF_ID1COLORINDEX   0x0002
#define QPF_ID2COLORINDEX   0x0004
#define QPF_PURERGBCOLOR    0x0008
/* The four flags above together: 1 + 2 + 4 + 8 = 0x000F. A new QPF_ flag has to be added to this
   mask as well. */
#define QPF_VALIDFLAGS      0x000F

/* ---- Focus --------------------------------------------------------------- */
#define FC_NOSETFOCUS           0x0001
#define FC_NOBRINGTOTOP         FC_NOSETFOCUS
#define FC_NOLOSEFOCUS          0x0002
#define FC_NOBRINGTOPFIRSTWINDOW FC_NOLOSEFOCUS
#define FC_NOSETACTIVE          0x0004
#define FC_NOLOSEACTIVE         0x0008
#define FC_NOSETSELECTION       0x0010
#define FC_NOLOSESELECTION      0x0020

#define QFC_NEXTINCHAIN     0x0001
#define QFC_ACTIVE          0x0002
/* The QFC_ values are codes, not bits. This 3 is not QFC_NEXTINCHAIN combined with QFC_ACTIVE, so
   compare with == and do not mask. */
#define QFC_FRAME           0x0003
#define QFC_SELECTACTIVE    0x0004
#define QFC_PARTOFCHAIN     0x0005

/* ---- Keyboard ------------------------------------------------------------ */
#define KC_NONE             0x0000
#define KC_CHAR             0x0001
/* Tells that the vkey field of the message is valid, as KC_CHAR does for chr and KC_SCANCODE for
   scancode. Check the flag before using the field. */
#define KC_VIRTUALKEY       0x0002
#define KC_SCANCODE         0x0004
#define KC_SHIFT            0x0008
#define KC_CTRL             0x0010
#define KC_ALT              0x0020
/* Set on the release of a key. A handler that does not test it acts twice for each key press, once
   going down and once coming up. */
#define KC_KEYUP            0x0040
#define KC_PREVDOWN         0x0080
#define KC_LONEKEY          0x0100
#define KC_DEADKEY          0x0200
#define KC_COMPOSITE        0x0400
#define KC_INVALIDCOMP      0x0800
#define KC_TOGGLE           0x1000
#define KC_INVALIDCHAR      0x2000

#define VK_BUTTON1          0x01
#define VK_BUTTON2          0x02
#define VK_BUTTON3          0x03
#define VK_BREAK            0x04
#define VK_BACKSPACE        0x05
#define VK_TAB              0x06
#define VK_BACKTAB          0x07
#define VK_NEWLINE          0x08
#define VK_SHIFT            0x09
#define VK_CTRL             0x0A
#define VK_ALT              0x0B
#define VK_ALTGRAF          0x0C
#define VK_PAUSE            0x0D
#define VK_CAPSLOCK         0x0E
#define VK_ESC              0x0F
#define VK_SPACE            0x10
#define VK_PAGEUP           0x11
#define VK_PAGEDOWN         0x12
#define VK_END              0x13
#define VK_HOME             0x14
#define VK_LEFT             0x15
#define VK_UP               0x16
#define VK_RIGHT            0x17
#define VK_DOWN             0x18
#define VK_PRINTSCRN        0x19
#define VK_INSERT           0x1A
#define VK_DELETE           0x1B
#define VK_SCRLLOCK         0x1C
#define VK_NUMLOCK          0x1D
/* The Enter key of the numeric pad; the main one gives VK_NEWLINE. Code that reacts to Enter
   normally has to accept both. */
#define VK_ENTER            0x1E
#define VK_SYSRQ            0x1F
/* The function keys are consecutive up to VK_F24, so key n is VK_F1 + n - 1: F10 is 0x20 + 9 =
   0x29. */
#define VK_F1               0x20
#define VK_F2               0x21
#define VK_F3               0x22
#define VK_F4               0x23
#define VK_F5               0x24
#define VK_F6               0x25
#define VK_F7               0x26
#define VK_F8               0x27
#define VK_F9               0x28
#define VK_F10              0x29
#define VK_F11              0x2A
#define VK_F12              0x2B
#define VK_F13              0x2C
#define VK_F14              0x2D
#define VK_F15              0x2E
#define VK_F16              0x2F
#define VK_F17              0x30
#define VK_F18              0x31
#define VK_F19              0x32
#define VK_F20              0x33
#define VK_F21              0x34
#define VK_F22              0x35
#define VK_F23              0x36
#define VK_F24              0x37
#define VK_ENDDRAG          0x38
#define VK_CLEAR            0x39
#define VK_EREOF            0x3A
#define VK_PA1              0x3B
#define VK_ATTN             0x3C
#define VK_CRSEL            0x3D
#define VK_EXSEL            0x3E
#define VK_COPY             0x3F
#define VK_BLK1             0x40
#define VK_BLK2             0x41
#define VK_MENU             VK_F10
#define VK_USERFIRST        0x0100
#define VK_USERLAST         0x01FF

/* WM_CHAR parameter access */
#define CHARMSG(pmsg) ((struct _CHARMSG *)((PBYTE)(pmsg) + sizeof(MPARAM)))
/* Laid over mp1 and mp2 like CMDMSG, with the low bytes first. An mp1 of 0x1E010002 reads as fs
   0x0002 (KC_VIRTUALKEY), cRepeat 1 and scancode 0x1E; chr and vkey are the two halves of mp2. */
struct _CHARMSG { USHORT fs; UCHAR cRepeat; UCHAR scancode; USHORT chr; USHORT vkey; };
typedef struct _CHARMSG CHRMSG, *PCHRMSG;

/* WM_MOUSEMOVE / WM_BUTTONn*: mp1 = x, y (window coordinates); mp2 = hit
 * test result, keyboard flags KC_* */
typedef struct _MSEMSG { SHORT x; SHORT y; USHORT codeHitTest; USHORT fsInp; } MSEMSG, *PMSEMSG;
/* Needs msg, mp1 and mp2 side by side in memory, as COMMANDMSG does. The coordinates are signed
   because a window with the capture also gets positions to the left of it or below it: an x of -3
   arrives as 0xFFFD. */
#define MOUSEMSG(pmsg) ((PMSEMSG)((PBYTE)(pmsg) + sizeof(MPARAM)))

#define HT_NORMAL           0L
/* Makes the search for the window under the pointer go on to the windows behind this one, so the
   window lets mouse input through. */
#define HT_TRANSPARENT      (-1L)
#define HT_DISCARD          (-2L)
#define HT_ERROR            (-3L)

/* WM_QUERYDLGCODE results, shared by dialogs and controls */
#define DLGC_ENTRYFIELD     0x0001
#define DLGC_BUTTON         0x0002
#define DLGC_RADIOBUTTON    0x0004
#define DLGC_STATIC         0x0008
#define DLGC_DEFAULT        0x0010
#define DLGC_PUSHBUTTON     0x0020
#define DLGC_CHECKBOX       0x0040
#define DLGC_SCROLLBAR      0x0080
#define DLGC_MENU           0x0100
#define DLGC_TABONCLICK     0x0200
#define DLGC_MLE            0x0400

/* ---- Hooks --------------------------------------------------------------- */
#define HK_SENDMSG          0
#define HK_INPUT            1
#define HK_MSGFILTER        2
#define HK_JOURNALRECORD    3
#define HK_JOURNALPLAYBACK  4
#define HK_HELP             5
#define HK_LOADER           6
#define HK_REGISTERUSERMSG  7
#define HK_MSGCONTROL       8
#define HK_PLIST_ENTRY      9
#define HK_PLIST_EXIT       10
#define HK_FINDWORD         11
#define HK_CODEPAGECHANGED  12
#define HK_WINDOWDC         15
#define HK_DESTROYWINDOW    16
#define HK_CHECKMSGFILTER   20
#define HK_MSGINPUT         21
#define HK_LOCKUP           23
/* The highest hook number. The numbers have gaps (13, 14, 17 to 19 and 22 have no name), so a
   table indexed by them needs 25 slots and must cope with unused ones. */
#define HK_FLUSHBUF         24

/* HK_SENDMSG: what the hook sees of one sent message. */
typedef struct _SMHSTRUCT {
    /* The parameters are in reverse order here, mp2 first and hwnd after msg. The COMMANDMSG and
       CHARMSG macros therefore cannot be used on the msg field of this structure. */
    MPARAM mp2;
    MPARAM mp1;
    ULONG  msg;
    HWND   hwnd;
    ULONG  model;
} SMHSTRUCT, *PSMHSTRUCT;

/* Hook procedures:
 *   HK_INPUT:   BOOL EXPENTRY fn(HAB hab, PQMSG pqmsg, ULONG fs)  TRUE swallows
 *   HK_SENDMSG: VOID EXPENTRY fn(HAB hab, PSMHSTRUCT psmh, BOOL fInterTask) */
typedef BOOL (EXPENTRY *PFNINPUTHOOK)(HAB, PQMSG, ULONG);
/* Returns nothing, so this hook can watch a sent message but cannot swallow it as an input hook
   can. */
typedef VOID (EXPENTRY *PFNSENDMSGHOOK)(HAB, PSMHSTRUCT, BOOL);

/* ---- Scrolling ----------------------------------------------------------- */
#define SW_SCROLLCHILDREN   0x0001
/* Without this flag the uncovered area is not marked for painting, and the caller has to repaint
   it from the region or rectangle that WinScrollWindow hands back. */
#define SW_INVALIDATERGN    0x0002

#define RGN_ERROR           0
#define RGN_NULL            1
#define RGN_RECT            2
#define RGN_COMPLEX         3

OS2_BEGIN_DECLS

/* Anchor blocks and queues */
HAB   APIENTRY WinInitialize(ULONG flOptions);
BOOL  APIENTRY WinTerminate(HAB hab);
HAB   APIENTRY WinQueryAnchorBlock(HWND hwnd);
/* Needs the anchor block from WinInitialize, and a thread needs its queue before it creates
   windows. Taking things down goes the other way: windows, queue, then WinTerminate. */
HMQ   APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL  APIENTRY WinDestroyMsgQueue(HMQ hmq);
ULONG APIENTRY WinGetCurrentTime(HAB hab);

/* Classes */
BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc,
                               ULONG flStyle, ULONG cbWindowData);
BOOL APIENTRY WinQueryClassInfo(HAB hab, PCSZ pszClassName, PCLASSINFO pClassInfo);
LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);

/* Windows */
HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle,
                              LONG x, LONG y, LONG cx, LONG cy, HWND hwndOwner,
                              HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams);
BOOL APIENTRY WinDestroyWindow(HWND hwnd);
HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd);
BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd);
BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent);
HWND APIENTRY WinQueryDesktopWindow(HAB hab, HDC hdc);
HWND APIENTRY WinQueryObjectWindow(HWND hwndDesktop);
HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id);
HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren);
BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid);
/* Returns the procedure that was in place before. The new one has to pass on to it the messages it
   does not handle, or the window loses its class behaviour. */
PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp);

ULONG  APIENTRY WinQueryWindowULong(HWND hwnd, LONG index);
BOOL   APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL   APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PVOID  APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL   APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
/* Changes only the bits set in flMask and takes their new values from flData. With an old value of
   0x0F, data 0x30 and mask 0x33 the result is 0x0C | 0x30 = 0x3C. */
BOOL   APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);

LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
/* The count leaves out the closing NUL, whereas cchBufferMax of WinQueryWindowText includes it, so
   allocate one byte more than this returns. */
LONG APIENTRY WinQueryWindowTextLength(HWND hwnd);
BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText);

BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL APIENTRY WinIsWindowEnabled(HWND hwnd);
BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow);
BOOL APIENTRY WinIsWindowVisible(HWND hwnd);
BOOL APIENTRY WinIsWindowShowing(HWND hwnd);
BOOL APIENTRY WinEnableWindowUpdate(HWND hwnd, BOOL fEnable);
BOOL APIENTRY WinLockWindowUpdate(HWND hwndDesktop, HWND hwndLockUpdate);

/* Positions and z-order */
BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y,
                              LONG cx, LONG cy, ULONG fl);
BOOL APIENTRY WinSetMultWindowPos(HAB hab, PSWP pswp, ULONG cswp);
BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
/* A RECTL is two points in a row, so a rectangle is converted by casting its address to PPOINTL
   and passing a cwpt of 2. */
BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);

HENUM APIENTRY WinBeginEnumWindows(HWND hwnd);
HWND  APIENTRY WinGetNextWindow(HENUM henum);
/* Has to follow each WinBeginEnumWindows, also when the loop over WinGetNextWindow is left early,
   or the enumeration stays allocated. */
BOOL  APIENTRY WinEndEnumWindows(HENUM henum);

/* Painting */
BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL pwrc, BOOL fIncludeChildren);
BOOL APIENTRY WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren);
BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
BOOL APIENTRY WinUpdateWindow(HWND hwnd);
HPS  APIENTRY WinGetPS(HWND hwnd);
BOOL APIENTRY WinReleasePS(HPS hps);
/* Pair it with WinEndPaint in every WM_PAINT handler, even one that draws nothing. It is what
   validates the update region; with the region left invalid, WM_PAINT keeps coming back. */
HPS  APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
BOOL APIENTRY WinEndPaint(HPS hps);
/* The result is one of the RGN_ values. The origin is at the lower left, so a positive dy moves
   the contents up. */
LONG APIENTRY WinScrollWindow(HWND hwnd, LONG dx, LONG dy, PRECTL prclScroll,
                              PRECTL prclClip, HRGN hrgnUpdate, PRECTL prclUpdate, ULONG rgfsw);

/* Rectangles */
BOOL APIENTRY WinSetRect(HAB hab, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop);
BOOL APIENTRY WinSetRectEmpty(HAB hab, PRECTL prcl);
BOOL APIENTRY WinCopyRect(HAB hab, PRECTL prclDst, const RECTL *prclSrc);
BOOL APIENTRY WinIsRectEmpty(HAB hab, const RECTL *prcl);
BOOL APIENTRY WinEqualRect(HAB hab, const RECTL *prcl1, const RECTL *prcl2);
/* The left and bottom edges belong to the rectangle, the right and top ones do not. For xLeft 10
   and xRight 20 an x of 10 is inside and 20 is outside. */
BOOL APIENTRY WinPtInRect(HAB hab, const RECTL *prcl, const POINTL *pptl);
BOOL APIENTRY WinIntersectRect(HAB hab, PRECTL prclDst, const RECTL *prclSrc1, const RECTL *prclSrc2);
BOOL APIENTRY WinUnionRect(HAB hab, PRECTL prclDst, const RECTL *prclSrc1, const RECTL *prclSrc2);
BOOL APIENTRY WinSubtractRect(HAB hab, PRECTL prclDst, const RECTL *prclSrc1, const RECTL *prclSrc2);
BOOL APIENTRY WinOffsetRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
/* Moves each side outwards, so the size grows by twice the amount: a width from 10 to 20 with cx 2
   becomes 8 to 22. Negative values shrink the rectangle. */
BOOL APIENTRY WinInflateRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);

/* Messages */
MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
/* Returns before the message is handled, so a pointer in mp1 or mp2 must stay valid until then;
   the address of a local variable will not do. */
BOOL    APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
/* mp1 of the WM_QUIT that the end of the session (SIGTERM) posts to the
 * main queue. Not part of PM. */
#define QUIT_SESSIONEND 0x5345UL
/* The message has no window, so WinDispatchMsg finds no procedure for it. The message loop itself
   has to look for it. */
BOOL    APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL    APIENTRY WinBroadcastMsg(HWND hwndParent, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG rgf);
/* FALSE means WM_QUIT was taken, which ends the usual loop. The QMSG is filled in even then, so
   mp1 can still be compared with QUIT_SESSIONEND after the loop. Filters of 0 and 0 let every
   message through. */
BOOL    APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
BOOL    APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                            ULONG msgFilterLast, ULONG fl);
MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg);
BOOL    APIENTRY WinWaitMsg(HAB hab, ULONG msgFirst, ULONG msgLast);
ULONG   APIENTRY WinQueryQueueStatus(HWND hwndDesktop);
BOOL    APIENTRY WinInSendMsg(HAB hab);
MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL    APIENTRY WinQueryMsgPos(HAB hab, PPOINTL pptl);
ULONG   APIENTRY WinQueryMsgTime(HAB hab);

/* Timers */
ULONG APIENTRY WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL  APIENTRY WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
#define TID_USERMAX 0x7fff

/* Hooks (hmq NULLHANDLE: every queue of the process) */
BOOL APIENTRY WinSetHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
BOOL APIENTRY WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod);
/* A key that an input hook takes for itself (a hotkey): on a display that
 * gives keys to other programs it is held for the hooks, so that the
 * focused program never receives it. fsFlags KC_CTRL / KC_ALT / KC_SHIFT,
 * usChar the key's character; fSet FALSE lets it go again. FALSE when
 * another program already holds the key. Not part of PM: on PM an input
 * hook sees every key before any program does. */
BOOL APIENTRY WinSetHookKey(HAB hab, ULONG fsFlags, ULONG usChar, BOOL fSet);
/* A top-level window of the program kept above other programs' windows;
 * fOn FALSE stacks it as any other again. A window manager of the display
 * is asked to keep it in its upper layer; a display without one has it
 * raised again over every window that comes above it. Not part of PM,
 * where a program raises its window again itself. */
BOOL APIENTRY WinSetTopmost(HWND hwnd, BOOL fOn);

/* Input */
BOOL APIENTRY WinSetCapture(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryCapture(HWND hwndDesktop);
BOOL APIENTRY WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
BOOL APIENTRY WinSetPointerPos(HWND hwndDesktop, LONG x, LONG y);
/* Gives the key state as of the last message read from the queue, which suits code that handles
   that message. WinGetPhysKeyState gives the state at the moment of the call. */
LONG APIENTRY WinGetKeyState(HWND hwndDesktop, LONG vkey);
LONG APIENTRY WinGetPhysKeyState(HWND hwndDesktop, LONG sc);

/* Focus and activation */
BOOL APIENTRY WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
BOOL APIENTRY WinFocusChange(HWND hwndDesktop, HWND hwndSetFocus, ULONG flFocusChange);
HWND APIENTRY WinQueryFocus(HWND hwndDesktop);
BOOL APIENTRY WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HWND APIENTRY WinQueryActiveWindow(HWND hwndDesktop);

/* Presentation parameters */
BOOL  APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam);
/* Looks for either id1 or id2 and reports through pulId which one was found, so a caller can ask
   for a colour in both its RGB and index forms at once. The result is the number of bytes, 0 when
   neither is set. */
ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId,
                                 ULONG cbBuf, PVOID pbBuf, ULONG fs);
BOOL  APIENTRY WinRemovePresParam(HWND hwnd, ULONG id);

OS2_END_DECLS

#ifdef __cplusplus
static_assert(sizeof(SWP) == 36, "SWP");
/* These checks hold the field order in place, which a size check alone would miss: swapping two
   fields of equal width leaves sizeof(SWP) at 36. */
static_assert(offsetof(SWP, x) == 16 && offsetof(SWP, hwndInsertBehind) == 20 && offsetof(SWP, hwnd) == 24, "SWP offsets");
static_assert(sizeof(QMSG) == 32, "QMSG");
static_assert(offsetof(QMSG, time) == 16 && offsetof(QMSG, ptl) == 20, "QMSG offsets");
/* Thirteen fields of four bytes each. The sum works only with 32-bit pointers and handles, so a
   build with wider ones stops here instead of running with shifted fields. */
static_assert(sizeof(CREATESTRUCT) == 52, "CREATESTRUCT");
static_assert(offsetof(CREATESTRUCT, flStyle) == 36 && offsetof(CREATESTRUCT, hwndParent) == 48, "CREATESTRUCT offsets");
static_assert(sizeof(CLASSINFO) == 12, "CLASSINFO");
static_assert(sizeof(WNDPARAMS) == 28, "WNDPARAMS");
static_assert(sizeof(SMHSTRUCT) == 20, "SMHSTRUCT");
static_assert(offsetof(SMHSTRUCT, msg) == 8 && offsetof(SMHSTRUCT, hwnd) == 12, "SMHSTRUCT offsets");
/* Must equal the size of mp1 and mp2 together, since CHARMSG lays the structure over the two. */
static_assert(sizeof(CHRMSG) == 8, "CHRMSG");
static_assert(sizeof(MSEMSG) == 8, "MSEMSG");
#endif

#pragma GCC visibility pop
#endif /* PMWIN_H */
