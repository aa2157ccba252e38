/* popupmenu.h - the popup menu that mirrors the menu tree. */
#ifndef POPUPMENU_H
#define POPUPMENU_H

#include "zeq.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Inserts, deletes, renames or moves the PM item of one tree node.
 *   MM_INSERTITEMMENU    mpReference: MPFROMP(the node's Back) or 0
 *   MM_INSERTITEMSUBMENU mpReference: MPFROMP(the submenu node)
 *   MM_DELETEITEM        mpReference: MPFROMP(the node itself)
 *   MM_SETITEMTEXT       mpReference: MPFROMLONG(the node's id)
 *   MM_MOVEITEM          mpReference: MPFROMP(the sibling it now follows,
 *                        or the submenu whose first item it becomes)
 * Returns TRUE when an item was inserted, deleted, renamed or moved within
 * its menu; a PM refusal is reported and gives FALSE. */
BOOL SetPopupMenu(ULONG ulOperation, PMENUDATA pMenuData, MPARAM mpReference);

/* Inserts the PM item of a node already linked into the tree: as the
 * first item of the submenu it heads, or after its predecessor, or as the
 * popup menu's first item. Returns what SetPopupMenu returns. */
BOOL InsertPopupMenuItem(PMENUDATA pMenuData);

/* Disables the spooler item unless the spooler window is in use (and,
 * fAfterReading, while DS_NOSPOOLER), and the exit item while Zeq runs as
 * the Workplace process. */
VOID DisablePopupMenuItems(BOOL fAfterReading);

#ifdef __cplusplus
}
#endif

#endif /* POPUPMENU_H */
