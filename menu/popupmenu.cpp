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

/* The node before pMD in its level; NULL for the first node of a level. */
static PMENUDATA PreviousInLevel(PMENUDATA pMD)
{
    PMENUDATA pBack = pMD ? pMD->Back : NULL;

    if (!pBack || pBack->Submenu == pMD)
        return NULL;
    return pBack;
}

/* The node whose item stands for pRef: a vertical break has no item, the
 * nearest entry before it in its level carries its style. NULL when a
 * break has no entry before it. */
static PMENUDATA ItemNode(PMENUDATA pRef)
{
    while (pRef && IsBreakSeparator(pRef))
        pRef = PreviousInLevel(pRef);
    return pRef;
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

/* The item that stands for pRef (see ItemNode); FALSE when there is none. */
static BOOL QueryNodeItem(PMENUDATA pRef, PMENUITEM pmi, HWND *phwnd)
{
    PMENUDATA pItem = ItemNode(pRef);

    if (!pItem) {
        memset(pmi, 0, sizeof(*pmi));
        return FALSE;
    }
    return QueryItem((LONG)pItem->id, pItem->hwndItem, pmi, phwnd);
}

/* Does pRef stand for the front of its level: a break, or a row of
 * breaks, with no entry before it? */
static BOOL IsLevelFront(PMENUDATA pRef)
{
    return pRef && IsBreakSeparator(pRef) && !ItemNode(pRef);
}

/* The menu window of pMD's level. */
static HWND LevelWindow(PMENUDATA pMD)
{
    PMENUDATA pParent = ParentMenuData(pMD);
    MENUITEM  mi;

    if (!pParent)
        return HookParameters.hwndPopupMenu;
    return QueryNodeItem(pParent, &mi, NULL) ? mi.hwndSubMenu : NULLHANDLE;
}

/* A break inserted or moved: the entry before it in its level takes the
 * style; with none before it nothing changes. Its hwndItem is the window
 * of its level either way. */
static BOOL BreakEntryBefore(PMENUDATA pMD)
{
    PMENUDATA pBefore = ItemNode(PreviousInLevel(pMD));
    MENUITEM  mi;
    HWND      hwnd;

    if (!pBefore) {
        pMD->hwndItem = LevelWindow(pMD);
        return TRUE;
    }
    pMD->hwndItem = pBefore->hwndItem;
    if (!QueryNodeItem(pBefore, &mi, &hwnd))
        return TRUE;
    mi.afStyle |= MIS_BREAKSEPARATOR;
    if (!WinSendMsg(hwnd, MM_SETITEM, MPFROM2SHORT(0, TRUE), MPFROMP(&mi))) {
        ReportMenuError();
        return FALSE;
    }
    return TRUE;
}

/* Adds or removes the break style on the item of pItem. */
static BOOL SetBreakStyle(PMENUDATA pItem, BOOL fOn)
{
    MENUITEM mi;
    HWND     hwnd;

    if (!QueryNodeItem(pItem, &mi, &hwnd)) {
        ReportMenuError();
        return FALSE;
    }
    if (fOn)
        mi.afStyle |= MIS_BREAKSEPARATOR;
    else
        mi.afStyle &= ~MIS_BREAKSEPARATOR;
    if (!WinSendMsg(hwnd, MM_SETITEM, MPFROM2SHORT(0, TRUE), MPFROMP(&mi))) {
        ReportMenuError();
        return FALSE;
    }
    return TRUE;
}

static BOOL InsertItem(ULONG ulOperation, PMENUDATA pMD, PMENUDATA pRef)
{
    MENUITEM miRef, mi;
    HWND hwndTarget;
    BOOL fRef;
    SHORT sPos;

    if (pMD->id == ID_CONFIGMENU)
        HookParameters.ulStatusFlag &= ~DS_NOCONFIGMENU;
    if (IsBreakSeparator(pMD)) {
        BreakEntryBefore(pMD);
        return FALSE;                   /* no item of its own */
    }
    if (pMD->Item == ENTRY_EMPTY)
        return FALSE;
    fRef = QueryNodeItem(pRef, &miRef, NULL);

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
        sPos = fRef ? (SHORT)(miRef.iPosition + 1) : IsLevelFront(pRef) ? (SHORT)0 : (SHORT)MIT_END;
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
    MENUITEM mi;
    HWND hwnd;

    if (pMD->id == ID_CONFIGMENU)
        HookParameters.ulStatusFlag |= DS_NOCONFIGMENU;
    if (IsBreakSeparator(pMD)) {
        PMENUDATA pBefore = ItemNode(PreviousInLevel(pMD));

        if (!pBefore)
            return FALSE;               /* it never broke anything */
        if (!QueryNodeItem(pBefore, &mi, &hwnd)) {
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
    WinSendMsg(ItemWindow((LONG)pMD->id, pMD->hwndItem), MM_DELETEITEM,
               MPFROM2SHORT((USHORT)pMD->id, TRUE), 0);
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
    MENUITEM mi, miRef;
    HWND hwndFrom = NULLHANDLE, hwndTarget;
    BOOL fSameMenu = pRef && pMD->hwndItem == pRef->hwndItem;

    if (IsBreakSeparator(pMD)) {
        /* A break has no item: the entry it followed (its links still say
         * which) loses the style, the sibling it now follows takes it; at
         * the front of a level there is nothing to break. */
        PMENUDATA pOld = ItemNode(PreviousInLevel(pMD));
        PMENUDATA pNew = fSameMenu ? ItemNode(pRef) : NULL;
        BOOL fOk = TRUE;

        if (pOld && pOld != pNew)
            fOk = SetBreakStyle(pOld, FALSE);
        if (pNew)
            fOk = SetBreakStyle(pNew, TRUE) && fOk;
        if (pNew)
            pMD->hwndItem = pNew->hwndItem;
        return fOk && fSameMenu;
    }
    if (!QueryItem((LONG)pMD->id, pMD->hwndItem, &mi, &hwndFrom)) {
        ReportMenuError();
        return FALSE;
    }
    WinSendMsg(hwndFrom, MM_REMOVEITEM, MPFROM2SHORT((USHORT)pMD->id, TRUE), 0);
    if (fSameMenu && IsLevelFront(pRef)) {
        /* Behind the leading breaks of its level: the level's first item. */
        hwndTarget = pRef->hwndItem;
        mi.iPosition = 0;
    } else if (!QueryNodeItem(pRef, &miRef, NULL)) {
        ReportMenuError();
        return FALSE;
    } else if (fSameMenu) {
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

BOOL InsertPopupMenuItem(PMENUDATA pMD)
{
    if (!pMD->Back)
        return SetPopupMenu(MM_INSERTITEMMENU, pMD, 0);
    if (pMD->Back->Submenu == pMD)
        return SetPopupMenu(MM_INSERTITEMSUBMENU, pMD, MPFROMP(pMD->Back));
    return SetPopupMenu(MM_INSERTITEMMENU, pMD, MPFROMP(pMD->Back));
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
