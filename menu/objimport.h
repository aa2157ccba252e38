/* objimport.h - the import of a dropped object tree into the menu. */
#ifndef OBJIMPORT_H
#define OBJIMPORT_H

#include "zeq.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Appends the objects of the chain pFirst (already checked) to the level
 * whose first node is pLevel: folders become submenus, programs entries
 * filled from their settings, other objects entries that open them; each
 * new entry gets its id and its popup menu item. */
VOID ImportObjectTree(PMENUDATA pLevel, POBJECTNODE pFirst);

/* Fills a node from a program object's settings record. */
VOID ProgDetailsToMenuData(PMENUDATA pMenuData, const PROGDETAILS *pDetails);

/* Checks the tree of the block at pBlock (this process's access to it
 * already got) and imports it into pLevel; a damaged tree is reported to
 * hwndOwner and nothing is imported. TRUE when imported. */
BOOL ImportObjectBlock(HWND hwndOwner, PMENUDATA pLevel, PVOID pBlock);

/* The drop's work on the block the drag item names: takes this process's
 * access to it, imports its tree (as ImportObjectBlock), releases the
 * access. FALSE, with nothing imported, when no access can be had. */
BOOL ImportSharedObjects(HWND hwndOwner, PMENUDATA pLevel, PVOID pBlock);

/* The drop handler of the setup dialog's list: takes one dragged object
 * tree into the shown level and refills the list; everything else goes to
 * the list's own procedure. */
MRESULT EXPENTRY ObjectDropListProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#ifdef __cplusplus
}
#endif

#endif /* OBJIMPORT_H */
