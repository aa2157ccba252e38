/* folderwin.cpp - the folder window: a frame per open folder whose client
 * shows the folder's objects as icons in rows, opens an object on a double
 * click or Enter, and shows an object's popup menu (the items its classes
 * add) on mouse button 2; the folder's own menu creates objects of the
 * registered abstract classes and reads the folder again.
 *
 * A folder taller than its window scrolls (scroll bar, arrows, Page Up,
 * Page Down, Home, End).
 *
 * What other programs change in the folder's directory shows at once (the
 * folder is watched).
 *
 * The window is an open view of its folder (a use list item), so opening
 * a folder that is open already brings its window to the front.
 *
 * Drags: an object dragged from a window (WM_BEGINDRAG) is offered as an
 * object (its handle) and, when it is a file, as a file. The object under
 * the pointer is the target whose wpDragOver and wpDrop answer a drag (a
 * folder moves, copies or shadows files into its directory), the window's
 * folder over empty space; files from other X programs arrive the same
 * way, as files.
 */
#include "wpshost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#define CELL_CX     96
#define CELL_CY     76
#define ICON_CX     32
#define MARGIN      8
#define TITLE_CY    30

struct FOLDERWND {
    WPFolder *pFolder;
    HWND hwndFrame;
    struct {
        USEITEM use;
        VIEWITEM view;
    } Use;
    BOOL fReadable;
    std::vector<WPObject *> apObjects;
    std::vector<HBITMAP> ahbm;
    std::vector<HPOINTER> ahptr;  /* the class's icon a picture comes from */
    LONG iSelected;
    LONG yScroll;                 /* pels of the contents scrolled above the window */
    POINTL ptDragStart;           /* where mouse button 2 went down */
    WPObject *pMenuObject;        /* whose popup menu is up (0: the folder's) */
    HWND hwndMenu;
    std::vector<SOMClass *> apCreateClasses;
};

static LONG cFoldersOpen;

static FOLDERWND *FolderOf(HWND hwnd)
{
    return (FOLDERWND *)WinQueryWindowPtr(hwnd, QWL_USER);
}

static BOOL IsShown(WPObject *pObject)
{
    /* Objects their entries hide (NoDisplay, Hidden) are not shown. */
    if (!_somIsA(pObject, WPProgramNewClass(0, 0)))
        return TRUE;
    ULONG cb = 0;
    if (!_wpQueryProgDetails(pObject, NULL, &cb) || cb < sizeof(PROGDETAILS))
        return TRUE;
    std::vector<char> buf(cb);
    PPROGDETAILS pd = (PPROGDETAILS)buf.data();
    if (!_wpQueryProgDetails(pObject, pd, &cb))
        return TRUE;
    return (pd->progt.fbVisible & SHE_INVISIBLE) == 0;
}

static void FreeIcons(FOLDERWND *pfw)
{
    /* A class's icon is the class's; only the pictures made here go. */
    for (size_t i = 0; i < pfw->ahbm.size(); i++)
        if (!(i < pfw->ahptr.size() && pfw->ahptr[i]) && pfw->ahbm[i])
            GpiDeleteBitmap(pfw->ahbm[i]);
    pfw->ahbm.clear();
    pfw->ahptr.clear();
}

/* The picture of object i: the icon its class names where it names one
 * (the objects of class libraries), else a picture of its kind. */
static HBITMAP IconOf(FOLDERWND *pfw, LONG i)
{
    HPOINTER hptr = _wpQueryIcon(pfw->apObjects[i]);
    POINTERINFO pi;
    if (hptr && WinQueryPointerInfo(hptr, &pi) && pi.hbmColor) {
        pfw->ahptr[i] = hptr;
        return pi.hbmColor;
    }
    return WpsCreateIconBitmap(pfw->apObjects[i], ICON_CX, ICON_CX);
}

/* Reads the folder's contents into the window's list. */
static void FillFolder(FOLDERWND *pfw, BOOL fReread)
{
    FreeIcons(pfw);
    pfw->apObjects.clear();
    pfw->iSelected = -1;
    if (fReread)
        WpsRefreshFolder(pfw->pFolder);
    pfw->fReadable = _wpPopulate(pfw->pFolder, 0, _wpQueryTitle(pfw->pFolder), FALSE);
    for (WPObject *p = _wpQueryContent(pfw->pFolder, NULL, QC_FIRST); p; p = _wpQueryContent(pfw->pFolder, p, QC_NEXT))
        if (IsShown(p))
            pfw->apObjects.push_back(p);
    pfw->ahbm.assign(pfw->apObjects.size(), NULLHANDLE);
    pfw->ahptr.assign(pfw->apObjects.size(), NULLHANDLE);
}

static LONG Columns(HWND hwnd)
{
    RECTL rcl;
    WinQueryWindowRect(hwnd, &rcl);
    LONG c = (rcl.xRight - 2 * MARGIN) / CELL_CX;
    return c > 0 ? c : 1;
}

/* The cell of object i, in window coordinates. */
static RECTL CellRect(HWND hwnd, FOLDERWND *pfw, LONG i)
{
    RECTL rcl;
    WinQueryWindowRect(hwnd, &rcl);
    LONG cols = Columns(hwnd);
    RECTL rc;
    rc.xLeft = MARGIN + (i % cols) * CELL_CX;
    rc.xRight = rc.xLeft + CELL_CX;
    rc.yTop = rcl.yTop - MARGIN - (i / cols) * CELL_CY + pfw->yScroll;
    rc.yBottom = rc.yTop - CELL_CY;
    return rc;
}

/* How far the contents can scroll: all rows, less what the window shows. */
static LONG ScrollLimit(HWND hwnd, FOLDERWND *pfw)
{
    RECTL rcl;
    WinQueryWindowRect(hwnd, &rcl);
    LONG cols = Columns(hwnd);
    LONG rows = ((LONG)pfw->apObjects.size() + cols - 1) / cols;
    LONG cy = rows * CELL_CY + 2 * MARGIN - (rcl.yTop - rcl.yBottom);
    return cy > 0 ? cy : 0;
}

/* Scrolls to y (clamped) and sets the scroll bar to match; the bar counts
 * rows, so that its 16-bit positions reach the end of any folder. */
static void ScrollTo(HWND hwnd, FOLDERWND *pfw, LONG y)
{
    LONG lim = ScrollLimit(hwnd, pfw);
    pfw->yScroll = y < 0 ? 0 : y > lim ? lim : y;
    HWND hwndScroll = WinWindowFromID(pfw->hwndFrame, FID_VERTSCROLL);
    RECTL rcl;
    WinQueryWindowRect(hwnd, &rcl);
    LONG rowsShown = (rcl.yTop - rcl.yBottom) / CELL_CY, rowsHidden = (lim + CELL_CY - 1) / CELL_CY;
    WinSendMsg(hwndScroll, SBM_SETSCROLLBAR, MPFROMSHORT((SHORT)((pfw->yScroll + CELL_CY - 1) / CELL_CY)),
               MPFROM2SHORT(0, (SHORT)rowsHidden));
    WinSendMsg(hwndScroll, SBM_SETTHUMBSIZE, MPFROM2SHORT((SHORT)rowsShown, (SHORT)(rowsShown + rowsHidden)), 0);
    WinEnableWindow(hwndScroll, lim > 0);
    WinInvalidateRect(hwnd, NULL, FALSE);
}

/* The object under a point, -1 when there is none. */
static LONG ObjectAt(HWND hwnd, FOLDERWND *pfw, LONG x, LONG y)
{
    for (LONG i = 0; i < (LONG)pfw->apObjects.size(); i++) {
        RECTL rc = CellRect(hwnd, pfw, i);
        if (x >= rc.xLeft + 4 && x < rc.xRight - 4 && y >= rc.yBottom && y < rc.yTop)
            return i;
    }
    return -1;
}

static BOOL IsDesktop(FOLDERWND *pfw)
{
    return pfw->pFolder == WpsQueryDesktop();
}

static void Paint(HWND hwnd, FOLDERWND *pfw)
{
    RECTL rclUpdate, rcl;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rclUpdate);
    WinQueryWindowRect(hwnd, &rcl);
    LONG clrBack = IsDesktop(pfw) ? CLR_DARKCYAN : CLR_WHITE;
    LONG clrText = IsDesktop(pfw) ? CLR_WHITE : CLR_BLACK;
    WinFillRect(hps, &rcl, clrBack);
    if (!pfw->fReadable) {
        WinDrawText(hps, -1, "This folder cannot be read.", &rcl, CLR_DARKRED, clrBack, DT_CENTER | DT_VCENTER);
        WinEndPaint(hps);
        return;
    }
    for (LONG i = 0; i < (LONG)pfw->apObjects.size(); i++) {
        RECTL rc = CellRect(hwnd, pfw, i);
        if (rc.yTop < rclUpdate.yBottom || rc.yBottom > rclUpdate.yTop)
            continue;
        if (!pfw->ahbm[i])
            pfw->ahbm[i] = IconOf(pfw, i);
        POINTL ptl = {rc.xLeft + (CELL_CX - ICON_CX) / 2, rc.yTop - 4 - ICON_CX};
        if (pfw->ahbm[i])
            WinDrawBitmap(hps, pfw->ahbm[i], NULL, &ptl, 0, 0, DBM_NORMAL);
        RECTL rcTitle = {rc.xLeft + 2, rc.yBottom + 2, rc.xRight - 2, rc.yBottom + 2 + TITLE_CY};
        BOOL fSel = i == pfw->iSelected;
        if (fSel)
            WinFillRect(hps, &rcTitle, CLR_DARKBLUE);
        WinDrawText(hps, -1, _wpQueryTitle(pfw->apObjects[i]), &rcTitle, fSel ? CLR_WHITE : clrText,
                    fSel ? CLR_DARKBLUE : clrBack, DT_CENTER | DT_TOP | DT_WORDBREAK);
    }
    WinEndPaint(hps);
}

static void OpenObject(HWND hwnd, WPObject *pObject)
{
    if (!_wpViewObject(pObject, hwnd, OPEN_DEFAULT, 0)) {
        char sz[CCHMAXPATH + 64];
        snprintf(sz, sizeof sz, "\"%s\" cannot be opened.", _wpQueryTitle(pObject));
        WinMessageBox(HWND_DESKTOP, hwnd, sz, "Workplace Shell", 0, MB_OK | MB_WARNING | MB_MOVEABLE);
    }
}

static PFNWP pfnMenuProc;

/* F1 on an object's popup menu item asks the object for the item's help. */
static MRESULT EXPENTRY PopupMenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && !(SHORT1FROMMP(mp1) & KC_KEYUP) &&
        SHORT2FROMMP(mp2) == VK_F1) {
        FOLDERWND *pfw = FolderOf(WinQueryWindow(hwnd, QW_OWNER));
        SHORT id = SHORT1FROMMR(WinSendMsg(hwnd, MM_QUERYSELITEMID, MPFROMSHORT(TRUE), 0));
        if (pfw && pfw->pMenuObject && id != (SHORT)MIT_NONE) {
            _wpMenuItemHelpSelected(pfw->pMenuObject, (USHORT)id);
            return (MRESULT)TRUE;
        }
    }
    return pfnMenuProc(hwnd, msg, mp1, mp2);
}

static HWND NewMenu(HWND hwndOwner)
{
    HWND hwndMenu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, hwndOwner, HWND_TOP, 0, NULL, NULL);
    PFNWP pfn = hwndMenu ? WinSubclassWindow(hwndMenu, PopupMenuProc) : NULL;
    if (pfn)
        pfnMenuProc = pfn;
    return hwndMenu;
}

static void InsertItem(HWND hwndMenu, USHORT id, PCSZ pszText, HWND hwndSub)
{
    MENUITEM mi{};
    mi.iPosition = MIT_END;
    mi.afStyle = (USHORT)(MIS_TEXT | (hwndSub ? MIS_SUBMENU : 0));
    mi.id = id;
    mi.hwndSubMenu = hwndSub;
    WinSendMsg(hwndMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(pszText));
}

/* The folder's own menu: objects of the registered abstract classes can
 * be made here, and the folder read again. */
static HWND FolderMenu(HWND hwnd, FOLDERWND *pfw)
{
    HWND hwndMenu = NewMenu(hwnd);
    pfw->apCreateClasses.clear();
    ULONG cb = 0;
    WinEnumObjectClasses(NULL, &cb);
    HWND hwndCreate = NULLHANDLE;
    if (cb) {
        std::vector<char> buf(cb);
        POBJCLASS pList = (POBJCLASS)buf.data();
        if (WinEnumObjectClasses(pList, &cb)) {
            SOMClass *pAbstract = WPAbstractNewClass(0, 0);
            for (POBJCLASS p = pList; p; p = p->pNext) {
                SOMClass *pClass = _somFindClass(SOMClassMgrObject, p->pszClassName, 0, 0);
                if (!pClass || !_somDescendedFrom(pClass, pAbstract) ||
                    IDM_CREATEFIRST + pfw->apCreateClasses.size() > IDM_CREATELAST)
                    continue;
                if (!hwndCreate)
                    hwndCreate = NewMenu(hwndMenu);
                PSZ pszTitle = _wpclsQueryTitle(pClass);
                InsertItem(hwndCreate, (USHORT)(IDM_CREATEFIRST + pfw->apCreateClasses.size()),
                           pszTitle && *pszTitle ? pszTitle : p->pszClassName, NULLHANDLE);
                pfw->apCreateClasses.push_back(pClass);
            }
        }
    }
    if (hwndCreate)
        InsertItem(hwndMenu, IDM_CREATE, "~Create", hwndCreate);
    InsertItem(hwndMenu, IDM_REFRESH, "~Refresh", NULLHANDLE);
    return hwndMenu;
}

static void ShowPopup(HWND hwnd, FOLDERWND *pfw, LONG x, LONG y)
{
    if (pfw->hwndMenu)
        WinDestroyWindow(pfw->hwndMenu);
    LONG i = ObjectAt(hwnd, pfw, x, y);
    if (i >= 0) {
        pfw->iSelected = i;
        WinInvalidateRect(hwnd, NULL, FALSE);
        pfw->pMenuObject = pfw->apObjects[i];
        pfw->hwndMenu = NewMenu(hwnd);
        _wpModifyPopupMenu(pfw->pMenuObject, pfw->hwndMenu, hwnd, 0);
    } else {
        pfw->pMenuObject = NULL;
        pfw->hwndMenu = FolderMenu(hwnd, pfw);
    }
    WinPopupMenu(hwnd, hwnd, pfw->hwndMenu, x, y, 0, PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
}

static void Command(HWND hwnd, FOLDERWND *pfw, USHORT id)
{
    if (id == IDM_REFRESH) {
        FillFolder(pfw, TRUE);
        ScrollTo(hwnd, pfw, pfw->yScroll);
        return;
    }
    if (id >= IDM_CREATEFIRST && id <= IDM_CREATELAST) {
        size_t n = id - IDM_CREATEFIRST;
        if (n >= pfw->apCreateClasses.size())
            return;
        PSZ pszId = _wpQueryObjectID(pfw->pFolder);
        char szWhere[CCHMAXPATH] = "";
        if (pszId)
            snprintf(szWhere, sizeof szWhere, "%s", pszId);
        else
            _wpQueryFilename(pfw->pFolder, szWhere, TRUE);
        if (!WinCreateObject(_somGetName(pfw->apCreateClasses[n]), NULL, "", szWhere, CO_FAILIFEXISTS))
            WinMessageBox(HWND_DESKTOP, hwnd, "The object could not be created.", "Workplace Shell", 0,
                          MB_OK | MB_ERROR | MB_MOVEABLE);
        FillFolder(pfw, FALSE);
        ScrollTo(hwnd, pfw, pfw->yScroll);
        return;
    }
    if (pfw->pMenuObject)
        _wpMenuItemSelected(pfw->pMenuObject, pfw->hwndFrame, id);
    else
        _wpMenuItemSelected(pfw->pFolder, pfw->hwndFrame, id);
    /* The item may have changed the folder (an object deleted). */
    pfw->pMenuObject = NULL;
    FillFolder(pfw, FALSE);
    ScrollTo(hwnd, pfw, pfw->yScroll);
}

/* Drags an object: one item naming it as an object (its handle) and, for
 * objects that are files, as a file (DRM_OS2FILE), so other programs of
 * the platform and other X programs take it too. */
static void DragObject(HWND hwnd, FOLDERWND *pfw, LONG i)
{
    WPObject *pObject = pfw->apObjects[i];
    PDRAGINFO pdi = DrgAllocDraginfo(1);
    if (!pdi)
        return;
    char szPath[CCHMAXPATH] = "";
    BOOL fFile = _wpQueryFilename(pObject, szPath, TRUE);
    DRAGITEM di{};
    di.hwndItem = hwnd;
    di.ulItemID = _wpQueryHandle(pObject);
    di.hstrType = DrgAddStrHandle(DRT_UNKNOWN);
    if (fFile) {
        char *pszName = strrchr(szPath, '\\');
        char szName[CCHMAXPATH];
        snprintf(szName, sizeof szName, "%s", pszName ? pszName + 1 : szPath);
        if (pszName)
            pszName[1] = 0;
        di.hstrRMF = DrgAddStrHandle("<DRM_OBJECT,DRF_OBJECT>,<DRM_OS2FILE,DRF_UNKNOWN>");
        di.hstrContainerName = DrgAddStrHandle(szPath);
        di.hstrSourceName = DrgAddStrHandle(szName);
        di.fsSupportedOps = DO_MOVEABLE | DO_COPYABLE | DO_LINKABLE;
    } else {
        di.hstrRMF = DrgAddStrHandle("<DRM_OBJECT,DRF_OBJECT>");
        di.hstrContainerName = DrgAddStrHandle(_wpQueryTitle(pfw->pFolder));
        di.hstrSourceName = DrgAddStrHandle(_wpQueryTitle(pObject));
        di.fsSupportedOps = DO_MOVEABLE;
    }
    DrgSetDragitem(pdi, &di, sizeof di, 0);
    DRAGIMAGE img{};
    img.cb = sizeof img;
    img.hImage = i < (LONG)pfw->ahbm.size() ? pfw->ahbm[i] : NULLHANDLE;
    img.fl = DRG_BITMAP;
    img.cxOffset = -ICON_CX / 2;
    img.cyOffset = -ICON_CX / 2;
    DrgDrag(hwnd, pdi, img.hImage ? &img : NULL, img.hImage ? 1 : 0, VK_ENDDRAG, NULL);
    DrgDeleteDraginfoStrHandles(pdi);
    DrgFreeDraginfo(pdi);
    FillFolder(pfw, TRUE);
    ScrollTo(hwnd, pfw, pfw->yScroll);
}

/* The object a drag is over: an object under the pointer, else the
 * folder itself. */
static WPObject *DropTarget(HWND hwnd, FOLDERWND *pfw, PDRAGINFO pdi)
{
    POINTL ptl = {pdi->xDrop, pdi->yDrop};
    WinMapWindowPoints(HWND_DESKTOP, hwnd, &ptl, 1);
    LONG i = ObjectAt(hwnd, pfw, ptl.x, ptl.y);
    WPObject *pTarget = i >= 0 ? pfw->apObjects[i] : pfw->pFolder;
    /* A shadow of a folder takes drops as its folder does. */
    if (_somIsA(pTarget, WPShadowNewClass(0, 0)))
        if (WPObject *pOrig = _wpQueryShadowedObject(pTarget, FALSE))
            pTarget = pOrig;
    return pTarget;
}

static MRESULT EXPENTRY FolderWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    FOLDERWND *pfw = FolderOf(hwnd);
    switch (msg) {
    case WM_PAINT:
        if (pfw)
            Paint(hwnd, pfw);
        else
            WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, NULL));
        return 0;
    case WM_BUTTON1CLICK:
    case WM_BUTTON1DOWN:
        if (pfw) {
            pfw->iSelected = ObjectAt(hwnd, pfw, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
            WinInvalidateRect(hwnd, NULL, FALSE);
            WinSetFocus(HWND_DESKTOP, hwnd);
        }
        return (MRESULT)TRUE;
    case WM_BUTTON1DBLCLK:
        if (pfw) {
            LONG i = ObjectAt(hwnd, pfw, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
            if (i >= 0)
                OpenObject(hwnd, pfw->apObjects[i]);
        }
        return (MRESULT)TRUE;
    case WM_BUTTON2CLICK:
    case WM_BUTTON2DBLCLK:      /* a second click soon after the first one */
        if (pfw)
            ShowPopup(hwnd, pfw, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
        return (MRESULT)TRUE;
    case WM_CHAR:
        if (pfw && !(SHORT1FROMMP(mp1) & KC_KEYUP) && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY)) {
            USHORT vk = SHORT2FROMMP(mp2);
            if ((vk == VK_ENTER || vk == VK_NEWLINE) && pfw->iSelected >= 0) {
                OpenObject(hwnd, pfw->apObjects[pfw->iSelected]);
                return (MRESULT)TRUE;
            }
            if (vk == VK_HOME || vk == VK_END) {
                ScrollTo(hwnd, pfw, vk == VK_HOME ? 0 : ScrollLimit(hwnd, pfw));
                return (MRESULT)TRUE;
            }
            if (vk == VK_PAGEDOWN || vk == VK_PAGEUP || vk == VK_DOWN || vk == VK_UP) {
                USHORT cmd = vk == VK_PAGEDOWN ? SB_PAGEDOWN : vk == VK_PAGEUP ? SB_PAGEUP
                           : vk == VK_DOWN ? SB_LINEDOWN : SB_LINEUP;
                WinSendMsg(hwnd, WM_VSCROLL, 0, MPFROM2SHORT(0, cmd));
                return (MRESULT)TRUE;
            }
        }
        break;
    case WM_COMMAND:
        if (pfw)
            Command(hwnd, pfw, SHORT1FROMMP(mp1));
        return 0;
    case WM_BUTTON2DOWN:
        if (pfw) {
            pfw->ptDragStart.x = SHORT1FROMMP(mp1);
            pfw->ptDragStart.y = SHORT2FROMMP(mp1);
        }
        break;
    case WM_BEGINDRAG:
        /* The object is the one the button went down on, not the one the
         * pointer has reached when the drag is noticed. */
        if (pfw) {
            LONG i = ObjectAt(hwnd, pfw, pfw->ptDragStart.x, pfw->ptDragStart.y);
            if (i >= 0)
                DragObject(hwnd, pfw, i);
        }
        return (MRESULT)TRUE;
    case DM_DRAGOVER: {
        PDRAGINFO pdi = (PDRAGINFO)PVOIDFROMMP(mp1);
        if (!pfw || !DrgAccessDraginfo(pdi))
            return MRFROM2SHORT(DOR_NEVERDROP, 0);
        WPObject *pTarget = DropTarget(hwnd, pfw, pdi);
        /* An object never takes itself. */
        for (ULONG k = 0; k < DrgQueryDragitemCount(pdi); k++) {
            PDRAGITEM pdit = DrgQueryDragitemPtr(pdi, k);
            if (pdit && pdit->ulItemID == _wpQueryHandle(pTarget) && DrgVerifyRMF(pdit, "DRM_OBJECT", NULL))
                return MRFROM2SHORT(DOR_NODROP, 0);
        }
        return _wpDragOver(pTarget, hwnd, pdi);
    }
    case DM_DROP: {
        PDRAGINFO pdi = (PDRAGINFO)PVOIDFROMMP(mp1);
        if (!pfw || !DrgAccessDraginfo(pdi))
            return 0;
        WPObject *pTarget = DropTarget(hwnd, pfw, pdi);
        for (ULONG k = 0; k < DrgQueryDragitemCount(pdi); k++)
            _wpDrop(pTarget, hwnd, pdi, DrgQueryDragitemPtr(pdi, k));
        FillFolder(pfw, FALSE);
        ScrollTo(hwnd, pfw, pfw->yScroll);
        return 0;
    }
    case WM_SIZE:
        if (pfw)
            ScrollTo(hwnd, pfw, pfw->yScroll);
        break;
    case WM_VSCROLL:
        if (pfw) {
            RECTL rcl;
            WinQueryWindowRect(hwnd, &rcl);
            LONG page = rcl.yTop - rcl.yBottom - CELL_CY / 2;
            switch (SHORT2FROMMP(mp2)) {
            case SB_LINEUP: ScrollTo(hwnd, pfw, pfw->yScroll - CELL_CY); break;
            case SB_LINEDOWN: ScrollTo(hwnd, pfw, pfw->yScroll + CELL_CY); break;
            case SB_PAGEUP: ScrollTo(hwnd, pfw, pfw->yScroll - page); break;
            case SB_PAGEDOWN: ScrollTo(hwnd, pfw, pfw->yScroll + page); break;
            case SB_SLIDERTRACK:
            case SB_SLIDERPOSITION: ScrollTo(hwnd, pfw, SHORT1FROMMP(mp2) * CELL_CY); break;
            }
        }
        return 0;
    case WM_HELP:
        if (pfw && SHORT1FROMMP(mp2) == CMDSRC_MENU && pfw->pMenuObject)
            _wpMenuItemHelpSelected(pfw->pMenuObject, SHORT1FROMMP(mp1));
        return 0;
    case WM_WPSOPEN:
        if (!HostOpenRequest((PCSZ)PVOIDFROMMP(mp1)))
            fprintf(stderr, WPSHOST_NAME ": %s names no object\n", (PCSZ)PVOIDFROMMP(mp1));
        free(PVOIDFROMMP(mp1));
        return 0;
    case WM_WPSREFRESH:
        if (pfw) {
            FillFolder(pfw, TRUE);
            ScrollTo(hwnd, pfw, pfw->yScroll);
        }
        return 0;
    case WM_CLOSE:
        if (pfw) {
            WpsUnwatchFolder(hwnd);
            _wpDeleteFromObjUseList(pfw->pFolder, &pfw->Use.use);
            HWND hwndFrame = pfw->hwndFrame;
            if (pfw->hwndMenu)
                WinDestroyWindow(pfw->hwndMenu);
            FreeIcons(pfw);
            WinSetWindowPtr(hwnd, QWL_USER, NULL);
            delete pfw;
            if (hwndFrame == hwndDesktopFrame)
                WinPostMsg(NULLHANDLE, WM_QUIT, 0, 0);
            WinDestroyWindow(hwndFrame);
        }
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

BOOL FolderRegisterClass(HAB hab)
{
    return WinRegisterClass(hab, WC_WPSFOLDER, FolderWndProc, CS_SIZEREDRAW, sizeof(PVOID));
}

HWND FolderOpen(WPFolder *pFolder, ULONG ulView)
{
    if (!pFolder)
        return NULLHANDLE;
    FOLDERWND *pfw = new (std::nothrow) FOLDERWND();
    if (!pfw)
        return NULLHANDLE;
    pfw->pFolder = pFolder;
    pfw->iSelected = -1;
    ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST | FCF_VERTSCROLL;
    HWND hwndClient = NULLHANDLE;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, WC_WPSFOLDER, _wpQueryTitle(pFolder), 0, NULLHANDLE,
                                        0, &hwndClient);
    if (!hwndFrame) {
        delete pfw;
        return NULLHANDLE;
    }
    pfw->hwndFrame = hwndFrame;
    WinSetWindowPtr(hwndClient, QWL_USER, pfw);
    FillFolder(pfw, FALSE);
    pfw->Use.use.type = USAGE_OPENVIEW;
    pfw->Use.view.view = OPEN_CONTENTS;
    pfw->Use.view.handle = hwndFrame;
    pfw->Use.view.hwndCnr = hwndClient;
    _wpAddToObjUseList(pFolder, &pfw->Use.use);
    _wpRegisterView(pFolder, hwndFrame, _wpQueryTitle(pFolder));
    LONG n = cFoldersOpen++ % 8;
    LONG cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    LONG cx = 520, cy = 380;
    WinSetWindowPos(hwndFrame, HWND_TOP, 16 + 40 * n, cyScreen - cy - 16 - 40 * n, cx, cy,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    ScrollTo(hwndClient, pfw, 0);
    WpsWatchFolder(pFolder, hwndClient, WM_WPSREFRESH);
    return hwndFrame;
}

BOOL HostOpenRequest(PCSZ pszWhat)
{
    if (!pszWhat || !*pszWhat)
        return FALSE;
    WPObject *pObject = NULL;
    if (pszWhat[0] == '#')
        pObject = WpsObjectFromHandle((HOBJECT)strtoul(pszWhat + 1, NULL, 10));
    else if (pszWhat[0] == '/')
        pObject = WpsObjectFromPath(pszWhat);
    else
        pObject = WpsObjectFromHandle(WinQueryObject(pszWhat));
    if (!pObject)
        return FALSE;
    return _wpViewObject(pObject, NULLHANDLE, OPEN_DEFAULT, 0) != NULLHANDLE;
}
