/* wpshost.h - what the shell host's files share. */
#ifndef WPSHOST_H
#define WPSHOST_H

#define INCL_WIN
#include "os2.h"

#define WPSHOST_NAME        "wpshost"
#define WC_WPSFOLDER        "WPS Folder"
#define WPSHOST_QUEUE       "\\QUEUES\\WPSHOST\\OPEN"

/* Messages of the folder window. */
#define WM_WPSOPEN          (WM_USER + 1)   /* mp1: PSZ to free, what to open */
#define WM_WPSREFRESH       (WM_USER + 2)   /* read the folder again */

/* Popup menu items of the host's own. */
#define IDM_REFRESH         0x7001
#define IDM_CREATE          0x7002          /* the "~Create" submenu */
#define IDM_CREATEFIRST     0x7100          /* one per registered class */
#define IDM_CREATELAST      0x71FF

/* The folder window: a frame per folder, its client showing the icons. */
HWND FolderOpen(WPFolder *pFolder, ULONG ulView);
BOOL FolderRegisterClass(HAB hab);
/* Opens what a --open request names: an identifier, "#handle" or a path. */
BOOL HostOpenRequest(PCSZ pszWhat);
/* The host's first window; its closing ends the host. */
extern HWND hwndDesktopFrame;

#endif /* WPSHOST_H */
