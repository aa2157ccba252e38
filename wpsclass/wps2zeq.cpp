/* wps2zeq.cpp - the class Wps2Zeq and its metaclass M_Wps2Zeq: class
 * creation with its version checks, the six instance and six class
 * method overrides, and the extractor window (the class's one view).
 */
#include "wps2zeq.h"
#include "os2module.h"

#include <stdint.h>

// Implements a Workplace Shell object whose one view collects dropped objects into a tree and
// hands that tree on by drag. The object's method overrides and the window procedure both work on
// the global Extract, which holds the module handle, layout, window handles and tree. Class
// initialisation must fill Extract first, since opening the view needs its module handle and pixel
// sizes. Drops on the icon and on the window go through the same extraction calls, so the tree can
// grow while no window is open. The class creation functions build the metaclass before the class
// that uses it.
#define WPS2ZEQ_SOURCE          "WPS2ZEQ"

// The do/while wrapper makes the macro a single statement, so it can stand before an else with a
// semicolon after it. Nothing is printed unless SOM_TraceLevel is above zero.
#define TRACE(cls, fn) \
    do { \
        if (SOM_TraceLevel > 0) \
            somPrintf("\"%s\": %d:\tIn %s:%s \n", WPS2ZEQ_SOURCE, __LINE__, cls, fn); \
    } while (0)

extern "C" {
// somBuildClass receives these structures through somStaticClassInfo. A non-null classObject marks
// the class as built, and SOM_ParentCall finds the parent's methods through the CClassData
// structures, so an override can't call its parent before the class is built.
__attribute__((visibility("default"))) somClassDataStructure Wps2ZeqClassData;
__attribute__((visibility("default"))) somCClassDataStructure Wps2ZeqCClassData;
__attribute__((visibility("default"))) somClassDataStructure M_Wps2ZeqClassData;
__attribute__((visibility("default"))) somCClassDataStructure M_Wps2ZeqCClassData;
}

// The shell's use list links to this storage instead of copying it, so it is static and has to
// stay valid from WM_CREATE until WM_CLOSE removes it. The VIEWITEM must directly follow the
// USEITEM, because the shell looks for the view's details right behind the header. One instance is
// enough for the single view.
static struct {
    USEITEM  use;
    VIEWITEM view;
} ViewUse;

static VOID ShowError(HWND hwndOwner, PCSZ pszText)
{
    WinMessageBox(HWND_DESKTOP, hwndOwner, pszText, WPS2ZEQ_TITLE, 0, MB_OK | MB_ERROR | MB_MOVEABLE);
}

/* ---- Instance methods -------------------------------------------------- */

static MRESULT SOMLINK Wps2ZeqX_wpDragOver(WPObject *somSelf, HWND hwndCnr, PDRAGINFO pdrgInfo)
{
    TRACE("Wps2Zeq", "Wps2ZeqX_wpDragOver");
    return ExtractDragOver(pdrgInfo);
}

// Takes a drop on the icon, which may come while the window is closed; messages are then owned by
// the desktop. What was left out is reported later, so the drag's source isn't held up by a
// message box. The extraction's result is ignored and the parent's answer is returned.
static MRESULT SOMLINK Wps2ZeqX_wpDrop(WPObject *somSelf, HWND hwndCnr, PDRAGINFO pdrgInfo, PDRAGITEM pdrgItem)
{
    HWND hwndOwner = Extract.hwndFrame ? Extract.hwndFrame : HWND_DESKTOP;

    TRACE("Wps2Zeq", "Wps2ZeqX_wpDrop");
    ExtractDropItem(hwndOwner, pdrgItem);
    ExtractReportLater();
    return SOM_ParentCall(Wps2ZeqCClassData, wpDrop)(somSelf, hwndCnr, pdrgInfo, pdrgItem);
}

static BOOL SOMLINK Wps2ZeqX_wpModifyPopupMenu(WPObject *somSelf, HWND hwndMenu, HWND hwndCnr, ULONG iPosition)
{
    TRACE("Wps2Zeq", "Wps2ZeqX_wpModifyPopupMenu");
    // The menu resource shares its number with the view, ID_WPS2ZEQVIEW, and is loaded from this
    // module instead of the shell's. The item inside it carries ID_WPS2ZEQITEM, which the two menu
    // overrides below test for.
    _wpInsertPopupMenuItems(somSelf, hwndMenu, 0, Extract.hmod, ID_WPS2ZEQVIEW, 0);
    return SOM_ParentCall(Wps2ZeqCClassData, wpModifyPopupMenu)(somSelf, hwndMenu, hwndCnr, iPosition);
}

static BOOL SOMLINK Wps2ZeqX_wpMenuItemHelpSelected(WPObject *somSelf, ULONG MenuId)
{
    TRACE("Wps2Zeq", "Wps2ZeqX_wpMenuItemHelpSelected");
    if (MenuId == ID_WPS2ZEQITEM)
        return _wpDisplayHelp(somSelf, ID_WPS2ZEQICON, WPS2ZEQ_HELPLIBRARY);
    return FALSE;
}

// Opening goes through _wpViewObject, so the shell decides whether to show an existing view or
// call wpOpen. The other ids belong to the parent, and without the parent call the standard menu
// items would do nothing.
static BOOL SOMLINK Wps2ZeqX_wpMenuItemSelected(WPObject *somSelf, HWND hwndFrame, ULONG ulMenuId)
{
    TRACE("Wps2Zeq", "Wps2ZeqX_wpMenuItemSelected");
    if (ulMenuId == ID_WPS2ZEQITEM) {
        _wpViewObject(somSelf, NULLHANDLE, ID_WPS2ZEQVIEW, 0);
        return TRUE;
    }
    return SOM_ParentCall(Wps2ZeqCClassData, wpMenuItemSelected)(somSelf, hwndFrame, ulMenuId);
}

static HWND SOMLINK Wps2ZeqX_wpOpen(WPObject *somSelf, HWND hwndCnr, ULONG ulView, ULONG param)
{
    ULONG flFrame = FCF_TITLEBAR | FCF_SYSMENU | FCF_BORDER | FCF_ICON;
    SWP swp;
    HWND hwndFrame;

    TRACE("Wps2Zeq", "Wps2ZeqX_wpOpen");
    // Views other than the extractor, such as settings, are left to the parent.
    if (ulView != ID_WPS2ZEQVIEW)
        return SOM_ParentCall(Wps2ZeqCClassData, wpOpen)(somSelf, hwndCnr, ulView, param);
    // Extract has room for one window, so an open one is brought forward instead of a second being
    // made. Only when the switch fails does control go on to create a window.
    if (Extract.hwndFrame && _wpSwitchTo(somSelf, ulView))
        return NULLHANDLE;
    // Must be set before the client is created: WM_CREATE runs inside WinCreateWindow and
    // registers the view with this object.
    Extract.pOwner = somSelf;
    WinRegisterClass(WinQueryAnchorBlock(HWND_DESKTOP), WPS2ZEQ_CLASS, ExtractWndProc,
                     CS_CLIPSIBLINGS | CS_SYNCPAINT, 0);
    // Only the frame is made here, as no client class is given, and it stays hidden until it has
    // its final size. The frame's icon comes from the resource ID_WPS2ZEQICON in Extract.hmod.
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_CLIPCHILDREN, &flFrame, NULL, _wpQueryTitle(somSelf), 0,
                                   Extract.hmod, ID_WPS2ZEQICON, NULL);
    if (!hwndFrame) {
        ShowError(HWND_DESKTOP, "Creating frame failed");
        return NULLHANDLE;
    }
    Extract.hwndFrame = hwndFrame;
    if (!WinCreateWindow(hwndFrame, WPS2ZEQ_CLASS, NULL, WS_VISIBLE, 0, 0, 0, 0, hwndFrame, HWND_BOTTOM, FID_CLIENT,
                         NULL, NULL)) {
        WinDestroyWindow(hwndFrame);
        // Cleared so that the next open doesn't take the destroyed frame for a live view.
        Extract.hwndFrame = NULLHANDLE;
        ShowError(HWND_DESKTOP, "Creating client failed");
        return NULLHANDLE;
    }
    WinSendMsg(hwndFrame, WM_SETICON, MPFROMLONG(_wpQueryIcon(somSelf)), 0);
    WinSetWindowText(hwndFrame, WPS2ZEQ_TITLE);
    // The system proposes a position and a size. Only the position is used, because the controls
    // have fixed places and the frame size was computed from them at class initialisation.
    WinQueryTaskSizePos(WinQueryAnchorBlock(HWND_DESKTOP), 0, &swp);
    // Sizing the frame also lays out the client, which was created with zero width and height.
    WinSetWindowPos(hwndFrame, HWND_TOP, swp.x, swp.y, Extract.cxFrame, Extract.cyFrame,
                    SWP_MOVE | SWP_SIZE | SWP_ACTIVATE | SWP_SHOW | SWP_ZORDER);
    return hwndFrame;
}

/* ---- Class methods ----------------------------------------------------- */

static ULONG SOMLINK M_Wps2ZeqC_wpclsQueryIconData(M_WPObject *somSelf, PICONINFO pIconInfo)
{
    TRACE("M_Wps2Zeq", "Wps2ZeqC_wpclsQueryIconData");
    if (pIconInfo) {
        pIconInfo->fFormat = ICON_RESOURCE;
        pIconInfo->hmod = Extract.hmod;
        pIconInfo->resid = ID_WPS2ZEQICON;
    }
    return sizeof(ICONINFO);
}

// Resets the class-wide state and turns the layout from dialog units into pixels. The conversion
// overwrites its own input, so it may run only once per ExtractDefaultLayout; here each run starts
// from fresh defaults. The parent is called last, when module handle and layout are already set.
static void SOMLINK M_Wps2ZeqC_wpclsInitData(M_WPObject *somSelf)
{
    CHAR szFailed[CCHMAXPATH];
    POINTL apt[2];
    LONG cxBorder, cyBorder;
    ULONG i;

    TRACE("M_Wps2Zeq", "Wps2ZeqC_wpclsInitData");
    memset(&Extract, 0, sizeof(Extract));
    DosLoadModule(szFailed, sizeof(szFailed), WPS2ZEQ_MODULE, &Extract.hmod);
    ExtractDefaultLayout();
    cxBorder = WinQuerySysValue(HWND_DESKTOP, SV_CXBORDER);
    cyBorder = WinQuerySysValue(HWND_DESKTOP, SV_CYBORDER);
    for (i = 0; i < EXTRACT_CONTROLS; i++) {
        apt[0].x = Extract.aCtl[i].x;
        apt[0].y = Extract.aCtl[i].y;
        apt[1].x = Extract.aCtl[i].cx;
        apt[1].y = Extract.aCtl[i].cy;
        // Both points are mapped in one call: the first is a position, the second a width and
        // height. TRUE selects dialog units to pixels.
        WinMapDlgPoints(HWND_DESKTOP, apt, 2, TRUE);
        // Only positions are shifted by the border; sizes stay as mapped. With a border of 1, a
        // control mapped to x 20 and width 100 ends up at x 21, still 100 wide.
        Extract.aCtl[i].x = apt[0].x + cxBorder;
        Extract.aCtl[i].y = apt[0].y + cyBorder;
        Extract.aCtl[i].cx = apt[1].x;
        Extract.aCtl[i].cy = apt[1].y;
    }
    apt[0].x = Extract.xStatus;
    apt[0].y = Extract.yStatus;
    apt[1].x = Extract.cxFrame;
    apt[1].y = Extract.cyFrame;
    WinMapDlgPoints(HWND_DESKTOP, apt, 2, TRUE);
    Extract.xStatus = apt[0].x + cxBorder;
    Extract.yStatus = apt[0].y + cyBorder;
    // The mapped size is that of the client area, so the frame's own parts are added. With a
    // border of 1 and a title bar of 20, a mapped 300 by 200 becomes 302 by 222.
    Extract.cxFrame = apt[1].x + 2 * cxBorder;
    Extract.cyFrame = apt[1].y + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) + 2 * cyBorder;
    SOM_ParentCall(M_Wps2ZeqCClassData, wpclsInitData)(somSelf);
}

static void SOMLINK M_Wps2ZeqC_wpclsUnInitData(M_WPObject *somSelf)
{
    TRACE("M_Wps2Zeq", "Wps2ZeqC_wpclsUnInitData");
    SOM_ParentCall(M_Wps2ZeqCClassData, wpclsUnInitData)(somSelf);
}

// Either pointer may be NULL and is then skipped. The library buffer must hold CCHMAXPATH
// characters, the limit given to CopyText.
static BOOL SOMLINK M_Wps2ZeqC_wpclsQueryDefaultHelp(M_WPObject *somSelf, PULONG pHelpPanelId, PSZ pszHelpLibrary)
{
    TRACE("M_Wps2Zeq", "Wps2ZeqC_wpclsQueryDefaultHelp");
    if (pHelpPanelId)
        *pHelpPanelId = ID_WPS2ZEQICON;
    if (pszHelpLibrary)
        CopyText(pszHelpLibrary, WPS2ZEQ_HELPLIBRARY, CCHMAXPATH);
    return TRUE;
}

// This is the id wpOpen tests for, so opening the object by default leads to the extractor window.
static ULONG SOMLINK M_Wps2ZeqC_wpclsQueryDefaultView(M_WPObject *somSelf)
{
    TRACE("M_Wps2Zeq", "Wps2ZeqC_wpclsQueryDefaultView");
    return ID_WPS2ZEQVIEW;
}

static ULONG SOMLINK M_Wps2ZeqC_wpclsQueryStyle(M_WPObject *somSelf)
{
    TRACE("M_Wps2Zeq", "Wps2ZeqC_wpclsQueryStyle");
    // The bits are added to the parent's style, so whatever the parent sets stays in force.
    return SOM_ParentCall(M_Wps2ZeqCClassData, wpclsQueryStyle)(somSelf) | 0x1C;
}

/* ---- Class creation ---------------------------------------------------- */

extern "C" SOMClass *SOMLINK M_Wps2ZeqNewClass(ULONG major, ULONG minor)
{
    // Each name must match the parent's method exactly, as overriding is done by name. The casts
    // drop the signatures, so the compiler can't catch a function whose parameters differ from the
    // method's.
    static const somMethodEntry aOverrides[] = {
        {"wpclsQueryIconData", (somMethodPtr)M_Wps2ZeqC_wpclsQueryIconData},
        {"wpclsInitData", (somMethodPtr)M_Wps2ZeqC_wpclsInitData},
        {"wpclsUnInitData", (somMethodPtr)M_Wps2ZeqC_wpclsUnInitData},
        {"wpclsQueryDefaultHelp", (somMethodPtr)M_Wps2ZeqC_wpclsQueryDefaultHelp},
        {"wpclsQueryDefaultView", (somMethodPtr)M_Wps2ZeqC_wpclsQueryDefaultView},
        {"wpclsQueryStyle", (somMethodPtr)M_Wps2ZeqC_wpclsQueryStyle},
    };
    somStaticClassInfo ci;
    SOMClass *pParent;

    // Major 0 or 1 with minor 0 or 1 is accepted: (0, 0) and (1, 1) pass, while (1, 2) and (2, 0)
    // are refused.
    if ((major != 0 && major != 1) || minor > 1) {
        somPrintf("M_Wps2ZeqNewClass: Error, bad version numbers.\n");
        SOM_Error(SOMERROR_BadVersion);
        return NULL;
    }
    // Repeated calls get the class already built, so it isn't registered twice.
    if (M_Wps2ZeqClassData.classObject)
        return M_Wps2ZeqClassData.classObject;
    if (!SOMClassMgrObject && !somEnvironmentNew()) {
        SOM_Error(SOMERROR_NoClassMgr);
        return NULL;
    }
    pParent = M_WPAbstractNewClass(1, 2);
    if (!pParent) {
        SOM_Error(SOMERROR_NoParentClass);
        return NULL;
    }
    // Fields not assigned below stay zero; here these include the metaclass and the instance data
    // size.
    memset(&ci, 0, sizeof(ci));
    ci.pszClassName = "M_Wps2Zeq";
    ci.ulMajorVersion = 1;
    ci.ulMinorVersion = 1;
    ci.parentClass = pParent;
    ci.aOverrides = aOverrides;
    ci.cOverrides = sizeof(aOverrides) / sizeof(aOverrides[0]);
    ci.pClassData = &M_Wps2ZeqClassData;
    ci.pCClassData = &M_Wps2ZeqCClassData;
    return somBuildClass(&ci);
}

extern "C" SOMClass *SOMLINK Wps2ZeqNewClass(ULONG major, ULONG minor)
{
    static const somMethodEntry aOverrides[] = {
        {"wpDragOver", (somMethodPtr)Wps2ZeqX_wpDragOver},
        {"wpDrop", (somMethodPtr)Wps2ZeqX_wpDrop},
        {"wpModifyPopupMenu", (somMethodPtr)Wps2ZeqX_wpModifyPopupMenu},
        {"wpMenuItemHelpSelected", (somMethodPtr)Wps2ZeqX_wpMenuItemHelpSelected},
        {"wpMenuItemSelected", (somMethodPtr)Wps2ZeqX_wpMenuItemSelected},
        {"wpOpen", (somMethodPtr)Wps2ZeqX_wpOpen},
    };
    somStaticClassInfo ci;
    SOMClass *pParent, *pMeta;

    if ((major != 0 && major != 1) || minor > 1) {
        somPrintf("Wps2ZeqNewClass: Error, bad version numbers.\n");
        SOM_Error(SOMERROR_BadVersion);
        return NULL;
    }
    if (Wps2ZeqClassData.classObject)
        return Wps2ZeqClassData.classObject;
    if (!SOMClassMgrObject && !somEnvironmentNew()) {
        SOM_Error(SOMERROR_NoClassMgr);
        return NULL;
    }
    pParent = WPAbstractNewClass(1, 2);
    if (!pParent) {
        SOM_Error(SOMERROR_NoParentClass);
        return NULL;
    }
    // The metaclass has to exist before the class is built. The return value isn't used: the
    // lookup by name and version that follows decides whether it is there.
    M_Wps2ZeqNewClass(0, 0);
    pMeta = _somFindClass(SOMClassMgrObject, "M_Wps2Zeq", 1, 1);
    if (!pMeta) {
        SOM_Error(SOMERROR_NoMetaClass);
        return NULL;
    }
    memset(&ci, 0, sizeof(ci));
    ci.pszClassName = "Wps2Zeq";
    ci.ulMajorVersion = 1;
    ci.ulMinorVersion = 1;
    ci.parentClass = pParent;
    ci.metaClass = pMeta;
    ci.cbInstanceData = 4;
    ci.aOverrides = aOverrides;
    ci.cOverrides = sizeof(aOverrides) / sizeof(aOverrides[0]);
    ci.pClassData = &Wps2ZeqClassData;
    ci.pCClassData = &Wps2ZeqCClassData;
    return somBuildClass(&ci);
}

/* The extraction of one object, as a drop does it, without a drag: for
 * tests that extract many objects in turn. */
extern "C" __attribute__((visibility("default"))) BOOL APIENTRY Wps2ZeqExtract(WPObject *pObject)
{
    // Goes straight to ExtractDrop, without a drag item to check or a deferred report.
    return ExtractDrop(Extract.hwndFrame ? Extract.hwndFrame : HWND_DESKTOP, pObject);
}

/* The tree's first node (the block's start), NULL when none. */
extern "C" __attribute__((visibility("default"))) PVOID APIENTRY Wps2ZeqQueryTree(VOID)
{
    return Extract.pFirst;
}

/* ---- The extractor window ---------------------------------------------- */

MRESULT EXPENTRY ExtractWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE: {
        HWND hwndFrame = WinQueryWindow(hwnd, QW_PARENT);
        LONG lWhite = CLR_WHITE;
        HPS hps;
        ULONG i;

        Extract.hwndClient = hwnd;
        ViewUse.use.type = USAGE_OPENVIEW;
        ViewUse.view.view = ID_WPS2ZEQVIEW;
        ViewUse.view.handle = hwndFrame;
        // A failure here or in the registration below is shown to the user, but creation goes on.
        if (!_wpAddToObjUseList(Extract.pOwner, &ViewUse.use))
            ShowError(hwndFrame, "wpAddToObjUseList failed");
        if (!_wpRegisterView(Extract.pOwner, hwndFrame, WPS2ZEQ_TITLE))
            ShowError(hwndFrame, "wpRegisterView failed");
        for (i = 0; i < EXTRACT_CONTROLS; i++) {
            // The layout is already in pixels. The first control that can't be made ends the loop,
            // so the user sees one message instead of one for each remaining control.
            const EXTRACTCTL *pC = &Extract.aCtl[i];
            if (!WinCreateWindow(hwnd, pC->pszClass, pC->pszText, pC->flStyle, pC->x, pC->y, pC->cx, pC->cy,
                                 hwnd, HWND_TOP, pC->id, NULL, NULL)) {
                ShowError(hwndFrame, "Creating windows in client area failed");
                break;
            }
        }
        /* The labels stand on the window's white, not on a dialog's grey. */
        WinSetPresParam(WinWindowFromID(hwnd, ID_TEXTEXTRACTED), PP_BACKGROUNDCOLORINDEX, sizeof(lWhite), &lWhite);
        WinSetPresParam(WinWindowFromID(hwnd, ID_TEXTSTATUS), PP_BACKGROUNDCOLORINDEX, sizeof(lWhite), &lWhite);
        // Runs after the loop, since the controls have to exist before their drags and drops can
        // be redirected to the client.
        ExtractCatchDrops(hwnd);
        // The tree may already hold objects, from drops on the icon or from before the window was
        // last closed, so the list is rebuilt from it.
        ExtractFillList(WinWindowFromID(hwnd, ID_LISTEXTRACTED));
        hps = WinGetPS(hwnd);
        Extract.hbmEmpty = GpiLoadBitmap(hps, Extract.hmod, ID_BMPEMPTY, 0, 0);
        Extract.hbmExtracted = GpiLoadBitmap(hps, Extract.hmod, ID_BMPEXTRACTED, 0, 0);
        WinReleasePS(hps);
        WinSetFocus(HWND_DESKTOP, hwnd);
        return 0;
    }
    case WM_PAINT: {
        RECTL rcl;
        POINTL ptl = {Extract.xStatus, Extract.yStatus};
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);

        // Replaces the update rectangle with the whole client area. The presentation space from
        // WinBeginPaint still clips drawing to the part that needs it.
        WinQueryWindowRect(hwnd, &rcl);
        WinFillRect(hps, &rcl, CLR_WHITE);
        // The picture shows whether a tree exists, so code that empties the tree must also
        // invalidate the window.
        WinDrawBitmap(hps, Extract.pFirst ? Extract.hbmExtracted : Extract.hbmEmpty, NULL, &ptl, 0, 0,
                      DBM_NORMAL);
        WinEndPaint(hps);
        return 0;
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case ID_BUTTONCLEAR:
            ExtractFreeBlock();
            WinSendDlgItemMsg(hwnd, ID_LISTEXTRACTED, LM_DELETEALL, 0, 0);
            // Needed to switch the picture back to the empty one; clearing the list repaints only
            // the list.
            WinInvalidateRect(hwnd, NULL, TRUE);
            return 0;
        case ID_BUTTONHELP:
            _wpDisplayHelp(Extract.pOwner, ID_WPS2ZEQHELP, WPS2ZEQ_HELPLIBRARY);
            return 0;
        }
        return 0;
    case DM_DRAGOVER:
        // The drag structure belongs to the source's process and can't be read until access is
        // granted. Without access the target refuses for the rest of the drag.
        if (!DrgAccessDraginfo((PDRAGINFO)PVOIDFROMMP(mp1)))
            return MRFROM2SHORT(DOR_NEVERDROP, DO_UNKNOWN);
        return ExtractDragOver((PDRAGINFO)PVOIDFROMMP(mp1));
    case DM_DRAGLEAVE:
        return 0;
    case DM_DROP: {
        PDRAGINFO pInfo = (PDRAGINFO)PVOIDFROMMP(mp1);
        ULONG i;

        if (!DrgAccessDraginfo(pInfo))
            return 0;
        // All items are extracted before the structure is freed, since the item pointers lead into
        // it. The report is requested once after the loop, so a drop of three files gives at most
        // one message.
        for (i = 0; i < DrgQueryDragitemCount(pInfo); i++)
            ExtractDropItem(Extract.hwndFrame, DrgQueryDragitemPtr(pInfo, i));
        DrgFreeDraginfo(pInfo);
        ExtractReportLater();
        return 0;
    }
    case WM_EXTRACTREPORT:
        ExtractReportSkipped(Extract.hwndFrame);
        return 0;
    case WM_BEGINDRAG: {
        PDRAGINFO pInfo;
        DRAGITEM Item;
        DRAGIMAGE Image;
        LONG cxIcon;

        // Without a tree there is nothing to hand over, so no drag starts.
        if (!Extract.pFirst)
            return MRFROMLONG(FALSE);
        pInfo = DrgAllocDraginfo(1);
        if (!pInfo)
            return MRFROMLONG(FALSE);
        pInfo->usOperation = DO_MOVE;
        pInfo->hwndSource = hwnd;
        pInfo->xDrop = pInfo->yDrop = 0;
        memset(&Item, 0, sizeof(Item));
        Item.hwndItem = hwnd;
        /* The receiver reaches the block by its address. */
        Item.ulItemID = (ULONG)(uintptr_t)Extract.pBlock;
        Item.hstrType = DrgAddStrHandle("DRT_OBJECT");
        Item.hstrRMF = DrgAddStrHandle("<DRM_WPS2ZEQ,DRF_WPS2ZEQ>");
        Item.hstrContainerName = DrgAddStrHandle(_wpQueryTitle(Extract.pOwner));
        Item.hstrSourceName = DrgAddStrHandle("");
        Item.hstrTargetName = DrgAddStrHandle("");
        Item.fsControl = DC_REMOVEABLEMEDIA;
        Item.fsSupportedOps = DO_MOVEABLE;
        DrgSetDragitem(pInfo, &Item, sizeof(Item), 0);
        cxIcon = WinQuerySysValue(HWND_DESKTOP, SV_CXICON);
        memset(&Image, 0, sizeof(Image));
        Image.cb = sizeof(Image);
        Image.hImage = Extract.hbmExtracted;
        // The bitmap is stretched to the system icon size, so it drags like an ordinary icon.
        Image.sizlStretch.cx = Image.sizlStretch.cy = cxIcon;
        Image.fl = DRG_BITMAP | DRG_STRETCH;
        // DrgDrag returns the target window, or NULLHANDLE if the user cancelled or nothing took
        // the drop. In that case the block and list are kept, and the drag can be tried again.
        if (DrgDrag(hwnd, pInfo, &Image, 1, VK_ENDDRAG, NULL)) {
            /* Handed over: the receiver has read the tree. */
            ExtractFreeBlock();
            WinSendDlgItemMsg(hwnd, ID_LISTEXTRACTED, LM_DELETEALL, 0, 0);
        }
        // The string handles must go first, because they are found through the items in the
        // structure freed next.
        DrgDeleteDraginfoStrHandles(pInfo);
        DrgFreeDraginfo(pInfo);
        WinInvalidateRect(hwnd, NULL, TRUE);
        return MRFROMLONG(TRUE);
    }
    case WM_CLOSE:
        // The entry is unlinked while its owner is known and the window still exists, and by the
        // same address that was added.
        if (!_wpDeleteFromObjUseList(Extract.pOwner, &ViewUse.use))
            ShowError(Extract.hwndFrame, "wpDeleteFromObjUseList failed");
        GpiDeleteBitmap(Extract.hbmEmpty);
        GpiDeleteBitmap(Extract.hbmExtracted);
        Extract.hbmEmpty = Extract.hbmExtracted = NULLHANDLE;
        // Destroying the frame destroys the client too, so both handles are cleared and the next
        // wpOpen builds a new window. The block is not released here, so the tree survives
        // closing. Returning 0 skips the default handling, which would post WM_QUIT.
        WinDestroyWindow(Extract.hwndFrame);
        Extract.hwndFrame = Extract.hwndClient = NULLHANDLE;
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Importers may bind by number, so the ordinals have to keep their meaning. Four of the entries
// are data structures, cast to PFN only to fit the table; their addresses are to be read, not
// called.
OS2_ORDINALS_BEGIN
    OS2_ORDINAL(1, Wps2ZeqNewClass)
    { 2, "Wps2ZeqCClassData", (PFN)(void *)&Wps2ZeqCClassData },
    { 3, "Wps2ZeqClassData", (PFN)(void *)&Wps2ZeqClassData },
    OS2_ORDINAL(4, M_Wps2ZeqNewClass)
    { 5, "M_Wps2ZeqClassData", (PFN)(void *)&M_Wps2ZeqClassData },
    { 6, "M_Wps2ZeqCClassData", (PFN)(void *)&M_Wps2ZeqCClassData },
OS2_ORDINALS_END
