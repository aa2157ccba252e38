// wpstestcls - a class library loaded by module name ("WPSTESTCLS") in the
// tests of the object model and of the shell host: the class WpsTest over
// WPAbstract with its metaclass M_WpsTest over M_WPAbstract, made as a
// class library makes its classes (version checks, parents asked for at
// 1.2, overrides, parent calls). Its one view is a frame window.
#define INCL_WIN
#include "os2.h"
#include "os2module.h"

#include <cstdio>

#define WPSTEST_VIEW      (OPEN_USER + 1)
#define WPSTEST_MENUITEM  (WPMENUID_USER + 2)

extern "C" {

// What the tests look at: calls seen, and the view's frame.
struct WPSTESTCALLS {
    ULONG ulMenuModified;
    ULONG ulMenuSelected;
    // Last result of the parent's wpMenuItemSelected. It keeps its old value when the test item is
    // chosen, since that branch never reaches the parent.
    ULONG ulParentMenuResult;
    ULONG ulOpened;
    ULONG ulInitData;
    HWND hwndFrame;
    // Id of the last item help was asked for, stored even when the method then answers FALSE.
    ULONG ulHelpItem;
};
__attribute__((visibility("default"))) WPSTESTCALLS WpsTestCalls;

// The classObject field doubles as the mark that a class is already built, and SOM_ParentCall
// reaches the parent's methods through the CClassData structures. Both must therefore be the ones
// handed to somBuildClass.
__attribute__((visibility("default"))) somClassDataStructure WpsTestClassData;
__attribute__((visibility("default"))) somCClassDataStructure WpsTestCClassData;
__attribute__((visibility("default"))) somClassDataStructure M_WpsTestClassData;
__attribute__((visibility("default"))) somCClassDataStructure M_WpsTestCClassData;

// This id ties together the template, its resource entry and the insertion in wpModifyPopupMenu;
// all three must agree.
#define WPSTEST_MENU 300

static const MTI aMenu[] = {
    { MIS_TEXT, 0, WPSTEST_MENUITEM, "~Test item", 0, NULL },
};
static const MENUTEMPLATE mtMenu = MENU_TEMPLATE(WPSTEST_MENU, 0, aMenu);

OS2_RESOURCES_BEGIN(wpstestcls)
    OS2_RESOURCE(RT_MENU, WPSTEST_MENU, &mtMenu)
OS2_RESOURCES_END(wpstestcls)

static HMODULE hmodSelf;

static BOOL SOMLINK WpsTestX_wpModifyPopupMenu(WPObject *somSelf, HWND hwndMenu, HWND hwndCnr, ULONG iPosition)
{
    WpsTestCalls.ulMenuModified++;
    // The menu is found through hmodSelf, which wpclsInitData sets, so class initialization has to
    // come before the first popup.
    _wpInsertPopupMenuItems(somSelf, hwndMenu, 0, hmodSelf, WPSTEST_MENU, 0);
    return SOM_ParentCall(WpsTestCClassData, wpModifyPopupMenu)(somSelf, hwndMenu, hwndCnr, iPosition);
}

static BOOL SOMLINK WpsTestX_wpMenuItemSelected(WPObject *somSelf, HWND hwndFrame, ULONG ulMenuId)
{
    // The class's own item is answered here and opens the view directly; every other id goes to
    // the parent, whose answer is recorded and returned.
    if (ulMenuId == WPSTEST_MENUITEM) {
        WpsTestCalls.ulMenuSelected++;
        _wpViewObject(somSelf, NULLHANDLE, WPSTEST_VIEW, 0);
        return TRUE;
    }
    BOOL rc = SOM_ParentCall(WpsTestCClassData, wpMenuItemSelected)(somSelf, hwndFrame, ulMenuId);
    WpsTestCalls.ulParentMenuResult = rc;
    return rc;
}

static BOOL SOMLINK WpsTestX_wpMenuItemHelpSelected(WPObject *somSelf, ULONG MenuId)
{
    WpsTestCalls.ulHelpItem = MenuId;
    return MenuId == WPSTEST_MENUITEM;
}

static MRESULT EXPENTRY WpsTestFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
static PFNWP pfnFrame;
static WPObject *pOwner;
// The view data must directly follow the USEITEM, because a use list entry is passed as a pointer
// to its header alone. The storage is static since the entry has to outlive wpOpen. Together with
// pfnFrame and pOwner it describes one open frame.
static struct {
    USEITEM use;
    VIEWITEM view;
} Use;

static HWND SOMLINK WpsTestX_wpOpen(WPObject *somSelf, HWND hwndCnr, ULONG ulView, ULONG param)
{
    if (ulView != WPSTEST_VIEW)
        return SOM_ParentCall(WpsTestCClassData, wpOpen)(somSelf, hwndCnr, ulView, param);
    // If an open view could be brought forward, no second frame is made: the caller gets
    // NULLHANDLE and ulOpened does not change.
    if (_wpSwitchTo(somSelf, ulView))
        return NULLHANDLE;
    ULONG fl = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
    HWND hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, NULL, _wpQueryTitle(somSelf), 0, NULLHANDLE, 0, NULL);
    if (!hwndFrame)
        return NULLHANDLE;
    // The frame procedure has only a window handle to go by, so the object is kept here for the
    // clean-up at WM_CLOSE.
    pOwner = somSelf;
    pfnFrame = WinSubclassWindow(hwndFrame, WpsTestFrameProc);
    Use.use.type = USAGE_OPENVIEW;
    Use.view.view = WPSTEST_VIEW;
    Use.view.handle = hwndFrame;
    _wpAddToObjUseList(somSelf, &Use.use);
    _wpRegisterView(somSelf, hwndFrame, "WPS Test");
    WinSetWindowPos(hwndFrame, HWND_TOP, 300, 200, 260, 140, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
    WpsTestCalls.ulOpened++;
    WpsTestCalls.hwndFrame = hwndFrame;
    return hwndFrame;
}

static MRESULT EXPENTRY WpsTestFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The use item is taken off the list while the frame still exists, and hwndFrame is cleared so
    // that a test can see the view is gone. The message ends here; all others go on to the
    // original frame procedure.
    if (msg == WM_CLOSE) {
        _wpDeleteFromObjUseList(pOwner, &Use.use);
        WpsTestCalls.hwndFrame = NULLHANDLE;
        WinDestroyWindow(hwnd);
        return 0;
    }
    return pfnFrame(hwnd, msg, mp1, mp2);
}

static PSZ SOMLINK M_WpsTestC_wpclsQueryTitle(M_WPObject *somSelf)
{
    return (PSZ) "Test Object";
}

static ULONG SOMLINK M_WpsTestC_wpclsQueryDefaultView(M_WPObject *somSelf)
{
    return WPSTEST_VIEW;
}

static ULONG SOMLINK M_WpsTestC_wpclsQueryStyle(M_WPObject *somSelf)
{
    // Adds bits 2, 3 and 4 to the inherited style: a parent value of 0x01 would give 0x1D.
    return SOM_ParentCall(M_WpsTestCClassData, wpclsQueryStyle)(somSelf) | 0x1C;
}

static void SOMLINK M_WpsTestC_wpclsInitData(M_WPObject *somSelf)
{
    WpsTestCalls.ulInitData++;
    char szBad[260];
    // Loading the module by its own name is how the code gets a handle to itself for its menu
    // resource. szBad only receives the name of a module that failed to load.
    DosLoadModule(szBad, sizeof szBad, "WPSTESTCLS", &hmodSelf);
    SOM_ParentCall(M_WpsTestCClassData, wpclsInitData)(somSelf);
}

SOMClass *SOMLINK M_WpsTestNewClass(ULONG major, ULONG minor)
{
    // Major 0 or 1 with minor 0 or 1 passes, so 0,0 and 1,1 are accepted while 1,2 and 2,0 are
    // refused. The check precedes the lookup of an existing class, so a bad version fails even
    // after the class is built.
    if ((major != 0 && major != 1) || minor > 1) {
        somPrintf("M_WpsTestNewClass: Error, bad version numbers.\n");
        SOM_Error(SOMERROR_BadVersion);
        return NULL;
    }
    if (M_WpsTestClassData.classObject)
        return M_WpsTestClassData.classObject;
    if (!SOMClassMgrObject && !somEnvironmentNew()) {
        SOM_Error(SOMERROR_NoClassMgr);
        return NULL;
    }
    SOMClass *parent = M_WPAbstractNewClass(1, 2);
    if (!parent) {
        SOM_Error(SOMERROR_NoParentClass);
        return NULL;
    }
    static const somMethodEntry overrides[] = {
        {"wpclsQueryTitle", (somMethodPtr)M_WpsTestC_wpclsQueryTitle},
        {"wpclsQueryDefaultView", (somMethodPtr)M_WpsTestC_wpclsQueryDefaultView},
        {"wpclsQueryStyle", (somMethodPtr)M_WpsTestC_wpclsQueryStyle},
        {"wpclsInitData", (somMethodPtr)M_WpsTestC_wpclsInitData},
    };
    // Zero-initialized, so members not set below stay 0; no instance data is requested for the
    // metaclass.
    somStaticClassInfo ci{};
    ci.pszClassName = "M_WpsTest";
    ci.ulMajorVersion = 1;
    ci.ulMinorVersion = 1;
    ci.parentClass = parent;
    ci.aOverrides = overrides;
    ci.cOverrides = sizeof overrides / sizeof overrides[0];
    ci.pClassData = &M_WpsTestClassData;
    ci.pCClassData = &M_WpsTestCClassData;
    return somBuildClass(&ci);
}

SOMClass *SOMLINK WpsTestNewClass(ULONG major, ULONG minor)
{
    if ((major != 0 && major != 1) || minor > 1) {
        somPrintf("WpsTestNewClass: Error, bad version numbers.\n");
        SOM_Error(SOMERROR_BadVersion);
        return NULL;
    }
    if (WpsTestClassData.classObject)
        return WpsTestClassData.classObject;
    if (!SOMClassMgrObject && !somEnvironmentNew()) {
        SOM_Error(SOMERROR_NoClassMgr);
        return NULL;
    }
    SOMClass *parent = WPAbstractNewClass(1, 2);
    if (!parent) {
        SOM_Error(SOMERROR_NoParentClass);
        return NULL;
    }
    // The result is not used: the lookup by name that follows decides, and a failed build shows up
    // there as a missing metaclass. The metaclass must exist before somBuildClass gets it in
    // ci.metaClass.
    M_WpsTestNewClass(0, 0);
    SOMClass *meta = _somFindClass(SOMClassMgrObject, "M_WpsTest", 1, 1);
    if (!meta) {
        SOM_Error(SOMERROR_NoMetaClass);
        return NULL;
    }
    static const somMethodEntry overrides[] = {
        {"wpModifyPopupMenu", (somMethodPtr)WpsTestX_wpModifyPopupMenu},
        {"wpMenuItemSelected", (somMethodPtr)WpsTestX_wpMenuItemSelected},
        {"wpOpen", (somMethodPtr)WpsTestX_wpOpen},
        {"wpMenuItemHelpSelected", (somMethodPtr)WpsTestX_wpMenuItemHelpSelected},
    };
    somStaticClassInfo ci{};
    ci.pszClassName = "WpsTest";
    ci.ulMajorVersion = 1;
    ci.ulMinorVersion = 1;
    ci.parentClass = parent;
    ci.metaClass = meta;
    ci.cbInstanceData = 4;
    ci.aOverrides = overrides;
    ci.cOverrides = sizeof overrides / sizeof overrides[0];
    ci.pClassData = &WpsTestClassData;
    ci.pCClassData = &WpsTestCClassData;
    return somBuildClass(&ci);
}

} // extern "C"

// Importers by ordinal rely on these numbers, so they must stay fixed. The data entries are
// written out by hand because a data address needs the cast through void pointer to fit the PFN
// field.
OS2_ORDINALS_BEGIN
    OS2_ORDINAL(1, WpsTestNewClass)
    { 2, "WpsTestCClassData", (PFN)(void *)&WpsTestCClassData },
    { 3, "WpsTestClassData", (PFN)(void *)&WpsTestClassData },
    OS2_ORDINAL(4, M_WpsTestNewClass)
    { 5, "M_WpsTestClassData", (PFN)(void *)&M_WpsTestClassData },
    { 6, "M_WpsTestCClassData", (PFN)(void *)&M_WpsTestCClassData },
OS2_ORDINALS_END
