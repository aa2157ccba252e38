/* menutree.h - the menu tree: nodes, ids, copies to and from the session
 * record, the walks and the settings conversions.
 *
 * The tree is built and edited on the main thread; the working thread only
 * walks it. Walks and the link operations below hold the tree's mutex
 * semaphore, so a walk never meets a half-linked node. Code that edits
 * links by hand must hold it too (MenuTreeLock / MenuTreeUnlock; the
 * semaphore is recursive for the thread that holds it). A thread that
 * holds it never sends a message to another thread: the main window looks
 * entries up while it handles what it is sent. A node found by a walk on
 * the working thread stays valid only while that thread holds the lock.
 */
#ifndef MENUTREE_H
#define MENUTREE_H

#include "zeq.h"

/* Session types that the configuration file names. */
#ifndef PROG_FULLSCREEN
#define PROG_FULLSCREEN                 1
#define PROG_WINDOWABLEVIO              2
#define PROG_PM                         3
#define PROG_VDM                        4
#define PROG_WINDOWEDVDM                7
#define PROG_WINDOW_REAL                10
#define PROG_WINDOW_PROT                11
#define PROG_31_STDSEAMLESSCOMMON       16
#define PROG_31_ENHSEAMLESSCOMMON       18
#define PROG_31_ENH                     19
#endif

/* Start flags of PgmControl. */
#ifndef SSF_CONTROL_VISIBLE
#define SSF_CONTROL_VISIBLE             0x0000
#define SSF_CONTROL_INVISIBLE           0x0001
#define SSF_CONTROL_MAXIMIZE            0x0002
#define SSF_CONTROL_MINIMIZE            0x0004
#define SSF_CONTROL_NOAUTOCLOSE         0x0008
#define SSF_CONTROL_SETPOS              0x8000
#endif
#ifndef SSF_CONTROL_AUTOSTART
#define SSF_CONTROL_AUTOSTART           0x4000
#endif
#ifndef SSF_FGBG_BACK
#define SSF_FGBG_FORE                   0
#define SSF_FGBG_BACK                   1
#endif

/* The control texts with fixed meaning. */
#define CTRL_CONFIGMENU         "Config ~Menu"
#define CTRL_CONFIGDESKTOP      "Config ~Desktop"
#define CTRL_ABOUT              "~About Zeq"
#define CTRL_SHUTDOWN           "~ShutDown OS/2"
#define CTRL_HELP               "~Help\tF1"
#define CTRL_SPOOLER            "Zeq Spoo~ler"
#define CTRL_EXIT               "E~xit\tF3"
#define CTRL_BREAKSEPARATOR     "-- Vert. Break --"
#define CTRL_SEPARATOR          "--- Separator ---"

/* WindowControl: keep the program's window on the active desktop (the
 * file names it SWP_NOMOVE; PM's own SWP_NOMOVE is another bit). */
#define WC_NOMOVE               0x40000000UL

/* Capacity of a settings text read from the configuration file. */
#define MENU_SETTINGS_SIZE      8192

#ifdef __cplusplus
extern "C" {
#endif

/* A new unlinked ENTRY_EMPTY node with the allocation defaults, id 0;
 * NULL only when memory is exhausted. */
PMENUDATA AllocateMenuData(void);
/* Gives the node the next id of MenuDataId (16 bits, wrapping). */
VOID      AssignMenuDataId(PMENUDATA pMenuData);
/* Releases an unlinked node and its texts (not its submenu). */
VOID      FreeMenuData(PMENUDATA pMenuData);
/* Releases a whole chain with all submenus (unlinked from any tree). */
VOID      FreeMenuTree(PMENUDATA pFirst);

/* Node to record: the fixed texts are cut at the field sizes, the two
 * settings texts are borrowed. */
VOID      MenuDataToSessionData(PMENUDATA pMenuData, PSESSIONDATA pSessionData);
/* Record to node: changed texts replaced, settings texts taken or dropped
 * by session type, numbers copied. */
VOID      SessionDataToMenuData(PMENUDATA pMenuData, PSESSIONDATA pSessionData);

/* Sends WM_COMMAND (CMDSRC_MENU) to hwndClient for every autostart entry,
 * depth first in menu order, each send finished before the next. */
VOID      AutostartMenuData(PMENUDATA pFirst);
/* First program entry in pre-order whose WindowTitle occurs in either
 * text; *pfFound is set to TRUE when one is found. */
PMENUDATA SearchWindowTitle(PMENUDATA pFirst, PCSZ pszWindowTitle, PCSZ pszSwitchTitle,
                            PULONG pfFound);
/* First node in pre-order with this id, or NULL. */
PMENUDATA SearchMenuDataId(PMENUDATA pFirst, ULONG id);

/* A list of NUL-terminated strings (*pcb bytes) to a text of CR LF lines,
 * LF inside a string as '*'; *pcb becomes the text's size with its NUL.
 * Release the result with free(). */
PSZ       SettingsListToText(PCSZ pList, PULONG pcb);
/* The reverse; NULL (and *pcb 0) for an empty list. */
PSZ       SettingsTextToList(PCSZ pText, PULONG pcb);

/* Is this the text of the vertical break, the separator? */
BOOL      IsBreakSeparator(PMENUDATA pMenuData);
BOOL      IsSeparator(PMENUDATA pMenuData);
/* Are DOS settings, the environment, the priority kept for a type? */
BOOL      SessionKeepsDosSettings(USHORT usSessionType);
BOOL      SessionKeepsEnvironment(USHORT usSessionType);
BOOL      SessionKeepsPriority(USHORT usSessionType);

/* The tree's lock; recursive for the holding thread. */
VOID      MenuTreeLock(VOID);
VOID      MenuTreeUnlock(VOID);
/* Links pMenuData as the Next of pBack. */
VOID      LinkMenuDataAfter(PMENUDATA pMenuData, PMENUDATA pBack);
/* Links pMenuData as the first node of pSubmenu's level (pSubmenu NULL:
 * of the top level, pMenuRoot). A lone ENTRY_EMPTY placeholder there is
 * replaced and released. */
VOID      LinkMenuDataFirst(PMENUDATA pMenuData, PMENUDATA pSubmenu);
/* Unlinks a node (with its submenu) from its level; a level left empty
 * gets an ENTRY_EMPTY placeholder, pMenuRoot follows its first node. */
VOID      UnlinkMenuData(PMENUDATA pMenuData);
/* The submenu node whose level holds pMenuData, NULL for the top level. */
PMENUDATA ParentMenuData(PMENUDATA pMenuData);

#ifdef __cplusplus
}
#endif

#endif /* MENUTREE_H */
