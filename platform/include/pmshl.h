/* pmshl.h - shell services: the application starter, objects, shutdown.
 * (The switch list and the profile calls live with the window manager and
 * the profiles.)
 */
#ifndef PMSHL_H
#define PMSHL_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "pmwin.h"

/* Program categories (session types) */
typedef ULONG PROGCATEGORY, *PPROGCATEGORY;
#define PROG_DEFAULT                0
#define PROG_FULLSCREEN             1
#define PROG_WINDOWABLEVIO          2
#define PROG_PM                     3
#define PROG_GROUP                  5
#define PROG_REAL                   4
#define PROG_VDM                    4
#define PROG_WINDOWEDVDM            7
#define PROG_DLL                    6
#define PROG_PDD                    8
#define PROG_VDD                    9
#define PROG_WINDOW_REAL            10
#define PROG_WINDOW_PROT            11
#define PROG_30_STD                 11
#define PROG_WINDOW_AUTO            12
#define PROG_SEAMLESSVDM            13
#define PROG_30_STDSEAMLESSVDM      13
#define PROG_SEAMLESSCOMMON         14
#define PROG_30_STDSEAMLESSCOMMON   14
#define PROG_31_STDSEAMLESSVDM      15
#define PROG_31_STDSEAMLESSCOMMON   16
#define PROG_31_ENHSEAMLESSVDM      17
#define PROG_31_ENHSEAMLESSCOMMON   18
#define PROG_31_ENH                 19
#define PROG_31_STD                 20
#define PROG_WPSOBJECT              21
#define PROG_RESERVED               255

/* PROGTYPE.fbVisible */
#define SHE_VISIBLE     0x00
#define SHE_INVISIBLE   0x01
#define SHE_RESERVED    0xFF

/* WinStartApp options */
#define SAF_INSTALLEDCMDLINE    0x0001
#define SAF_STARTCHILDAPP       0x0002
#define SAF_MAXIMIZED           0x0004
#define SAF_MINIMIZED           0x0008
#define SAF_BACKGROUND          0x0010

typedef struct _PROGTYPE {
    PROGCATEGORY progc;
    ULONG        fbVisible;
} PROGTYPE, *PPROGTYPE;

/* The initial window position of a program object; the layout of the
 * window manager's SWP. */
typedef struct _PROGSWP {
    ULONG fl;
    LONG  cy, cx, y, x;
    HWND  hwndInsertBehind;
    HWND  hwnd;
    ULONG ulReserved1, ulReserved2;
} PROGSWP;

typedef struct _PROGDETAILS {
    ULONG    Length;          /* sizeof(PROGDETAILS) */
    PROGTYPE progt;
    PSZ      pszTitle;
    PSZ      pszExecutable;
    PSZ      pszParameters;
    PSZ      pszStartupDir;
    PSZ      pszIcon;
    PSZ      pszEnvironment;  /* NAME=value NUL ... NUL NUL, or NULL */
    PROGSWP  swpInitial;
} PROGDETAILS, *PPROGDETAILS;

#ifdef __cplusplus
static_assert(sizeof(PROGSWP) == 36, "PROGSWP size");
static_assert(sizeof(PROGTYPE) == 8, "PROGTYPE size");
static_assert(sizeof(PROGDETAILS) == 72, "PROGDETAILS size");
static_assert(offsetof(PROGDETAILS, pszTitle) == 12, "PROGDETAILS.pszTitle");
static_assert(offsetof(PROGDETAILS, pszEnvironment) == 32, "PROGDETAILS.pszEnvironment");
static_assert(offsetof(PROGDETAILS, swpInitial) == 36, "PROGDETAILS.swpInitial");
#endif

OS2_BEGIN_DECLS

/* Starts the program of pDetails (Windows categories run through the
 * Windows runner, the others as DosStartSession would); pszParams, when
 * not empty, replaces pszParameters. Returns the application handle (the
 * process id), NULLHANDLE on failure. */
HAPP APIENTRY WinStartApp(HWND hwndNotify, PPROGDETAILS pDetails, PCSZ pszParams,
                          PVOID Reserved, ULONG fbOptions);

/* An object by id ("<WP_DESKTOP>") or by path. Paths that exist give a
 * handle; object ids are resolved by the shell host when one runs. */
HOBJECT APIENTRY WinQueryObject(PCSZ pszObjectID);

/* "OPEN=DEFAULT" opens the object with the desktop's opener (OS2_OPENER,
 * else xdg-open). */
BOOL APIENTRY WinSetObjectData(HOBJECT hObject, PCSZ pszSetupString);

/* Flushes the file systems and runs OS2_SHUTDOWN_CMD when it is set. */
BOOL APIENTRY WinShutdownSystem(HAB hab, HMQ hmq);

OS2_END_DECLS

#pragma GCC visibility pop
#endif /* PMSHL_H */
