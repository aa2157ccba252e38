/* pmdesk.h - the PM desktop background (WinSetDesktopBkgnd). */
#ifndef PMDESK_H
#define PMDESK_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SDT_DESTROY     0x0001L
#define SDT_NOBKGND     0x0002L
#define SDT_TILE        0x0004L
#define SDT_SCALE       0x0008L
#define SDT_PATTERN     0x0010L
#define SDT_CENTER      0x0020L
#define SDT_RETAIN      0x0040L
#define SDT_LOADFILE    0x0080L

#pragma pack(push, 4)
typedef struct _DESKTOP {
    ULONG   cbSize;
    HBITMAP hbm;
    LONG    x;
    LONG    y;
    ULONG   fl;
    LONG    lTileCount;
    CHAR    szFile[260];
} DESKTOP, *PDESKTOP;
#pragma pack(pop)

/* Sets the background of the screen: the bitmap hbm, or the file szFile
 * with SDT_LOADFILE, centred, scaled or tiled lTileCount times across;
 * SDT_DESTROY / SDT_NOBKGND remove it. Returns the bitmap now shown, or
 * NULLHANDLE when none is (or on failure). */
HBITMAP APIENTRY WinSetDesktopBkgnd(HWND hwndDesktop, PDESKTOP pdskNew);

#ifdef __cplusplus
}
static_assert(sizeof(DESKTOP) == 284, "DESKTOP");
static_assert(offsetof(DESKTOP, fl) == 16, "DESKTOP.fl");
static_assert(offsetof(DESKTOP, lTileCount) == 20, "DESKTOP.lTileCount");
static_assert(offsetof(DESKTOP, szFile) == 24, "DESKTOP.szFile");
#endif

#pragma GCC visibility pop
#endif /* PMDESK_H */
