/* popupmenu.cpp - the popup menu as a mirror of the menu tree.
 *
 * Every change of the tree's PM side goes through SetPopupMenu. Items are
 * looked up first in the menu window the node records (hwndItem), then in
 * the whole popup menu, so deep submenus are found without a search of the
 * whole menu tree.
 */
#define ZEQ_UNIT "Zeq - Popup Menu " ZEQ_VERSION

#include <string.h>

#include "zeqmain.h"
#include "reporters.h"
#include "menutree.h"
#include "popupmenu.h"

#define POPUP_ERROR_TEXT        "Can't modify Zeq's Popup-Menu - continuing..."

static VOID ReportMenuError(VOID)
{
    PMERROR(HookParameters.hab, HookParameters.hwndFrame, IDMB_PMERROR,
            MB_MOVEABLE | MB_HELP | MB_ERROR, POPUP_ERROR_TEXT);
}

/* The id whose item stands for a reference node: a vertical break has no
 * item, the entry before it carries its style. */
static LONG ReferenceId(PMENUDATA pRef)
{
    if (!pRef)
        return -1;
    if (IsBreakSeparator(pRef))
        return pRef->Back ? (LONG)pRef->Back->id : -1;
    return (LONG)pRef->id;
}

/* The window to send item messages for id to: the node's own menu window
 * when it holds the item, else the popup menu (searched with submenus). */
static HWND ItemWindow(LONG lId, HWND hwndHint)
{
    MENUITEM mi;

    if (hwndHint && hwndHint != HookParameters.hwndPopupMenu && lId >= 0 &&
        WinSendMsg(hwndHint, MM_QUERYITEM, MPFROM2SHORT((USHORT)lId, FALSE), MPFROMP(&mi)))
        return hwndHint;
    return HookParameters.hwndPopupMenu;
}

static BOOL QueryItem(LONG lId, HWND hwndHint, PMENUITEM pmi, HWND *phwnd)
{
    HWND hwnd;

    memset(pmi, 0, sizeof(*pmi));
    if (lId < 0)
        return FALSE;
    hwnd = ItemWindow(lId, hwndHint);
    if (phwnd)
        *phwnd = hwnd;
    return (BOOL)LONGFROMMR(WinSendMsg(hwnd, MM_QUERYITEM, MPFROM2SHORT((USHORT)lId, TRUE),
                                       MPFROMP(pmi)));
}

static HWND ReferenceHint(PMENUDATA pRef)
{
    if (!pRef)
        return NULLHANDLE;
    if (IsBreakSeparator(pRef) && pRef->Back)
        return pRef->Back->hwndItem;
    return pRef->hwndItem;
}

static BOOL InsertItem(ULONG ulOperation, PMENUDATA pMD, PMENUDATA pRef)
{
    MENUITEM miRef, mi;
    HWND hwndRefMenu = NULLHANDLE, hwndTarget;
    LONG lRefId = ReferenceId(pRef);
    BOOL fRef;
    SHORT sPos;

    if (pMD->id == ID_CONFIGMENU)
        HookParameters.ulStatusFlag &= ~DS_NOCONFIGMENU;
    fRef = QueryItem(lRefId, ReferenceHint(pRef), &miRef, &hwndRefMenu);

    if (IsBreakSeparator(pMD)) {
        /* The break shows on the item before it; before the first item of
         * the top level there is nothing to break. */
        if (fRef) {
            miRef.afStyle |= MIS_BREAKSEPARATOR;
            if (!WinSendMsg(hwndRefMenu, MM_SETITEM, MPFROM2SHORT(0, TRUE), MPFROMP(&miRef)))
                ReportMenuError();
        }
        pMD->hwndItem = pMD->Back ? pMD->Back->hwndItem : HookParameters.hwndPopupMenu;
        return FALSE;
    }
    if (pMD->Item == ENTRY_EMPTY)
        return FALSE;

    if (ulOperation == MM_INSERTITEMSUBMENU) {
        if (!fRef || !miRef.hwndSubMenu) {
            ReportMenuError();
            return FALSE;
        }
        hwndTarget = miRef.hwndSubMenu;
        sPos = MIT_END;
    } else {
        hwndTarget = pMD->Back ? pMD->Back->hwndItem : HookParameters.hwndPopupMenu;
        if (!hwndTarget)
            hwndTarget = HookParameters.hwndPopupMenu;
        sPos = (pRef && fRef) ? (SHORT)(miRef.iPosition + 1) : (SHORT)MIT_END;
    }

    memset(&mi, 0, sizeof(mi));
    mi.iPosition = sPos;
    mi.id = (USHORT)pMD->id;
    switch (pMD->Item) {
    case ENTRY_SUBMENU:
        mi.afStyle = MIS_SUBMENU;
        mi.hwndSubMenu = WinCreateMenu(hwndTarget, NULL);
        if (!mi.hwndSubMenu) {
            ReportMenuError();
            return FALSE;
        }
        break;
    case ENTRY_CONTROL:
        mi.afStyle = IsSeparator(pMD) ? MIS_SEPARATOR : MIS_TEXT;
        break;
    default:
        mi.afStyle = MIS_TEXT;
        break;
    }
    pMD->hwndItem = hwndTarget;
    if ((SHORT)LONGFROMMR(WinSendMsg(hwndTarget, MM_INSERTITEM, MPFROMP(&mi),
                                     MPFROMP(pMD->PgmTitle))) == MIT_ERROR) {
        if (mi.hwndSubMenu)
            WinDestroyWindow(mi.hwndSubMenu);
        ReportMenuError();
        return FALSE;
    }
    return TRUE;
}

static BOOL DeleteItem(PMENUDATA pMD)
{
    LONG lRefId = ReferenceId(pMD);
    MENUITEM mi;
    HWND hwnd;

    if (pMD->id == ID_CONFIGMENU)
        HookParameters.ulStatusFlag |= DS_NOCONFIGMENU;
    if (IsBreakSeparator(pMD)) {
        if (lRefId < 0)
            return FALSE;               /* it never broke anything */
        if (!QueryItem(lRefId, ReferenceHint(pMD), &mi, &hwnd)) {
            ReportMenuError();
            return FALSE;
        }
        mi.afStyle &= ~MIS_BREAKSEPARATOR;
        if (!WinSendMsg(hwnd, MM_SETITEM, MPFROM2SHORT(0, TRUE), MPFROMP(&mi)))
            ReportMenuError();
        return FALSE;
    }
    /* An empty submenu's placeholder has no item: that part fails
     * quietly in PM. */
    if (pMD->Item == ENTRY_SUBMENU && pMD->Submenu && pMD->Submenu->Item != ENTRY_EMPTY)
        WinSendMsg(ItemWindow((LONG)pMD->Submenu->id, pMD->Submenu->hwndItem), MM_DELETEITEM,
                   MPFROM2SHORT((USHORT)pMD->Submenu->id, TRUE), 0);
    WinSendMsg(ItemWindow(lRefId, pMD->hwndItem), MM_DELETEITEM,
               MPFROM2SHORT((USHORT)lRefId, TRUE), 0);
    return TRUE;
}

static BOOL SetItemText(PMENUDATA pMD, ULONG id)
{
    if (!WinSendMsg(HookParameters.hwndPopupMenu, MM_SETITEMTEXT, MPFROMLONG(id),
                    MPFROMP(pMD->PgmTitle))) {
        ReportMenuError();
        return FALSE;
    }
    return TRUE;
}

static BOOL MoveItem(PMENUDATA pMD, PMENUDATA pRef)
{
    LONG lRefId = ReferenceId(pRef);
    MENUITEM mi, miRef;
    HWND hwndFrom = NULLHANDLE, hwndRefMenu = NULLHANDLE, hwndTarget;
    BOOL fSameMenu = pRef && pMD->hwndItem == pRef->hwndItem;

    if (IsBreakSeparator(pMD)) {
        /* A break has no item: behind a sibling it breaks that sibling's
         * item; at the front of a submenu there is nothing to break. */
        if (fSameMenu && QueryItem(lRefId, ReferenceHint(pRef), &miRef, &hwndRefMenu)) {
            miRef.afStyle |= MIS_BREAKSEPARATOR;
            if (!WinSendMsg(hwndRefMenu, MM_SETITEM, MPFROM2SHORT(0, TRUE), MPFROMP(&miRef))) {
                ReportMenuError();
                return FALSE;
            }
            pMD->hwndItem = hwndRefMenu;
        }
        return fSameMenu;
    }
    if (!QueryItem((LONG)pMD->id, pMD->hwndItem, &mi, &hwndFrom)) {
        ReportMenuError();
        return FALSE;
    }
    WinSendMsg(hwndFrom, MM_REMOVEITEM, MPFROM2SHORT((USHORT)pMD->id, TRUE), 0);
    if (!QueryItem(lRefId, ReferenceHint(pRef), &miRef, &hwndRefMenu)) {
        ReportMenuError();
        return FALSE;
    }
    if (fSameMenu) {
        hwndTarget = pRef->hwndItem;
        mi.iPosition = (SHORT)(miRef.iPosition + 1);
    } else {
        hwndTarget = miRef.hwndSubMenu;
        mi.iPosition = 0;
    }
    if (!hwndTarget ||
        (SHORT)LONGFROMMR(WinSendMsg(hwndTarget, MM_INSERTITEM, MPFROMP(&mi),
                                     MPFROMP(pMD->PgmTitle))) == MIT_ERROR) {
        ReportMenuError();
        return FALSE;
    }
    /* The node records where its item now is, so later inserts after it
     * land in the right menu window. */
    pMD->hwndItem = hwndTarget;
    return fSameMenu;
}

BOOL SetPopupMenu(ULONG ulOperation, PMENUDATA pMD, MPARAM mpReference)
{
    if (!pMD || !HookParameters.hwndPopupMenu)
        return FALSE;
    switch (ulOperation) {
    case MM_INSERTITEMMENU:
    case MM_INSERTITEMSUBMENU:
        return InsertItem(ulOperation, pMD, (PMENUDATA)PVOIDFROMMP(mpReference));
    case MM_DELETEITEM:
        return DeleteItem(pMD);
    case MM_SETITEMTEXT:
        return SetItemText(pMD, LONGFROMMP(mpReference));
    case MM_MOVEITEM:
        return MoveItem(pMD, (PMENUDATA)PVOIDFROMMP(mpReference));
    default:
        return FALSE;
    }
}

static VOID SetItemDisabled(USHORT usId, BOOL fDisabled)
{
    WinSendMsg(HookParameters.hwndPopupMenu, MM_SETITEMATTR, MPFROM2SHORT(usId, TRUE),
               MPFROM2SHORT(MIA_DISABLED, fDisabled ? MIA_DISABLED : 0));
}

VOID DisablePopupMenuItems(BOOL fAfterReading)
{
    ULONG fl = HookParameters.ulStatusFlag;

    if (!(fl & (DS_SPOOLER | DS_WORKPLACE)) || (fAfterReading && (fl & DS_NOSPOOLER)))
        SetItemDisabled(ID_SPOOLER, TRUE);
    if (fl & DS_WORKPLACE)
        SetItemDisabled(ID_EXIT, TRUE);
}
