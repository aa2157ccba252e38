/* pmwp.h - the Workplace Shell's object model: the built-in classes, their
 * methods, the records they pass, and the shell calls over objects and
 * classes.
 *
 * Objects over files: a directory is a folder (WPFolder), a desktop entry
 * of type Application is a program object (WPProgram), a symbolic link is a
 * shadow (WPShadow), any other file a data file (WPDataFile). Abstract
 * objects (WPAbstract and the classes of class libraries) live in the
 * objects' profile. The desktop folder is the user's desktop directory; the
 * applications folder "<WP_APPLICATIONS>" shows the application directories.
 *
 * Object identifiers ("<NAME>") are kept with the object: a desktop entry's
 * key X-OS2-ObjectID, a file's or directory's extended attribute
 * user.os2.objectid, an abstract object's profile record; the profile's
 * application "PM_Workplace:Location" indexes them (identifier -> path or
 * abstract handle), so WinQueryObject finds them without a search.
 *
 * Every method is called through its resolver _<method>(obj, ...), which
 * finds the function in the object's class by name (a missing method
 * gives 0). A class library overrides methods by name in somBuildClass and
 * calls the parent's through SOM_ParentCall.
 *
 * Settings: OS2_WPS_PROFILE (the objects' profile, else the user profile
 * OS2.INI), OS2_WPS_DESKTOP (the desktop directory, else the XDG desktop
 * directory), OS2_OPENER (opens data files, else xdg-open), OS2_WPS_HOST
 * (the shell host program used to open folders from other programs, else
 * wpshost beside libos2).
 */
#ifndef PMWP_H
#define PMWP_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "som.h"
#if __has_include("pmshl.h")
#include "pmshl.h"
#endif

typedef SOMAny WPObject;
typedef SOMAny WPAbstract;
typedef SOMAny WPFileSystem;
typedef SOMAny WPDataFile;
typedef SOMAny WPFolder;
typedef SOMAny WPDesktop;
typedef SOMAny WPProgram;
typedef SOMAny WPShadow;
typedef SOMAny M_WPObject;
typedef SOMAny M_WPAbstract;
typedef SOMAny M_WPFileSystem;
typedef SOMAny M_WPDataFile;
typedef SOMAny M_WPFolder;
typedef SOMAny M_WPDesktop;
typedef SOMAny M_WPProgram;
typedef SOMAny M_WPShadow;

/* Direct manipulation records, defined with the drag service. */
typedef struct _DRAGINFO *PDRAGINFO;
typedef struct _DRAGITEM *PDRAGITEM;

#ifndef CCHMAXPATH
#define CCHMAXPATH 260
#endif

/* Views (wpOpen, wpSwitchTo, WinOpenObject). */
#define OPEN_UNKNOWN   ((ULONG)-1)
#define OPEN_DEFAULT   0
#define OPEN_CONTENTS  1
#define OPEN_SETTINGS  2
#define OPEN_HELP      3
#define OPEN_RUNNING   4
#define OPEN_USER      0x6500

/* Popup menu items of the built-in classes; class libraries use ids from
 * WPMENUID_USER up. */
#define WPMENUID_USER        0x6500
#define WPMENUID_OPEN        0x0001
#define WPMENUID_HELP        0x0002
#define WPMENUID_DELETE      0x0003
#define WPMENUID_SHADOWORIG  0x0004   /* "~Original": open what a shadow shows */

/* Use list items. */
#define USAGE_MEMORY     1
#define USAGE_RECORD     4
#define USAGE_OPENVIEW   5
#define USAGE_LINK       6

typedef struct _USEITEM {
    ULONG            type;
    struct _USEITEM *pNext;
} USEITEM, *PUSEITEM;

typedef struct _VIEWITEM {
    ULONG   view;
    LHANDLE handle;        /* the view's frame window */
    ULONG   ulViewState;
    HWND    hwndCnr;
    ULONG   ulClientStyle;
} VIEWITEM, *PVIEWITEM;

/* Icon information (wpclsQueryIconData). */
#define ICON_FILE      1
#define ICON_RESOURCE  2
#define ICON_DATA      3
#define ICON_CLEAR     4

typedef struct _ICONINFO {
    ULONG  cb;
    ULONG  fFormat;
    PSZ    pszFileName;
    HMODULE hmod;
    ULONG  resid;
    ULONG  cbIconData;
    PVOID  pIconData;
} ICONINFO, *PICONINFO;

/* wpQueryContent */
#define QC_FIRST  0
#define QC_NEXT   1
#define QC_LAST   2

/* Class style bits (wpclsQueryStyle). */
#define CLSSTYLE_NEVERTEMPLATE  0x0001
#define CLSSTYLE_NEVERCOPY      0x0004
#define CLSSTYLE_NEVERDELETE    0x0020
#define CLSSTYLE_ABSTRACT       0x4000   /* objects live in the profile */

/* WinEnumObjectClasses */
typedef struct _OBJCLASS {
    struct _OBJCLASS *pNext;
    PSZ               pszClassName;
    PSZ               pszModName;
} OBJCLASS, *POBJCLASS;

/* WinCreateObject */
#define CO_FAILIFEXISTS  0
#define CO_REPLACEIFEXISTS 1
#define CO_UPDATEIFEXISTS 2

#ifdef __cplusplus
static_assert(sizeof(USEITEM) == 8, "USEITEM size");
static_assert(sizeof(VIEWITEM) == 20, "VIEWITEM size");
static_assert(sizeof(ICONINFO) == 28, "ICONINFO size");
static_assert(sizeof(OBJCLASS) == 12, "OBJCLASS size");
#endif

/* The methods: M(result, name, parameters, arguments). */
#define WP_OBJECT_METHODS(M) \
    M(PSZ, wpQueryTitle, (WPObject *somSelf), (somSelf)) \
    M(BOOL, wpSetTitle, (WPObject *somSelf, PCSZ pszNewTitle), (somSelf, pszNewTitle)) \
    M(PSZ, wpQueryObjectID, (WPObject *somSelf), (somSelf)) \
    M(BOOL, wpSetObjectID, (WPObject *somSelf, PCSZ pszObjectID), (somSelf, pszObjectID)) \
    M(HOBJECT, wpQueryHandle, (WPObject *somSelf), (somSelf)) \
    M(WPObject *, wpQueryFolder, (WPObject *somSelf), (somSelf)) \
    M(ULONG, wpQueryDefaultView, (WPObject *somSelf), (somSelf)) \
    M(BOOL, wpSetup, (WPObject *somSelf, PCSZ pszSetupString), (somSelf, pszSetupString)) \
    M(BOOL, wpModifyPopupMenu, (WPObject *somSelf, HWND hwndMenu, HWND hwndCnr, ULONG iPosition), \
      (somSelf, hwndMenu, hwndCnr, iPosition)) \
    M(BOOL, wpInsertPopupMenuItems, (WPObject *somSelf, HWND hwndMenu, ULONG iPosition, \
      HMODULE hmod, ULONG MenuID, ULONG SubMenuID), \
      (somSelf, hwndMenu, iPosition, hmod, MenuID, SubMenuID)) \
    M(BOOL, wpMenuItemSelected, (WPObject *somSelf, HWND hwndFrame, ULONG ulMenuId), \
      (somSelf, hwndFrame, ulMenuId)) \
    M(BOOL, wpMenuItemHelpSelected, (WPObject *somSelf, ULONG MenuId), (somSelf, MenuId)) \
    M(BOOL, wpDisplayHelp, (WPObject *somSelf, ULONG HelpPanelId, PCSZ HelpLibrary), \
      (somSelf, HelpPanelId, HelpLibrary)) \
    M(HWND, wpOpen, (WPObject *somSelf, HWND hwndCnr, ULONG ulView, ULONG param), \
      (somSelf, hwndCnr, ulView, param)) \
    M(BOOL, wpSwitchTo, (WPObject *somSelf, ULONG View), (somSelf, View)) \
    M(HWND, wpViewObject, (WPObject *somSelf, HWND hwndCnr, ULONG ulView, ULONG param), \
      (somSelf, hwndCnr, ulView, param)) \
    M(BOOL, wpClose, (WPObject *somSelf), (somSelf)) \
    M(MRESULT, wpDragOver, (WPObject *somSelf, HWND hwndCnr, PDRAGINFO pdrgInfo), \
      (somSelf, hwndCnr, pdrgInfo)) \
    M(MRESULT, wpDrop, (WPObject *somSelf, HWND hwndCnr, PDRAGINFO pdrgInfo, PDRAGITEM pdrgItem), \
      (somSelf, hwndCnr, pdrgInfo, pdrgItem)) \
    M(BOOL, wpAddToObjUseList, (WPObject *somSelf, PUSEITEM pUseItem), (somSelf, pUseItem)) \
    M(BOOL, wpDeleteFromObjUseList, (WPObject *somSelf, PUSEITEM pUseItem), (somSelf, pUseItem)) \
    M(PUSEITEM, wpFindUseItem, (WPObject *somSelf, ULONG type, PUSEITEM pCurrentItem), \
      (somSelf, type, pCurrentItem)) \
    M(BOOL, wpRegisterView, (WPObject *somSelf, HWND hwndFrame, PCSZ pszViewTitle), \
      (somSelf, hwndFrame, pszViewTitle)) \
    M(HPOINTER, wpQueryIcon, (WPObject *somSelf), (somSelf)) \
    M(BOOL, wpSaveImmediate, (WPObject *somSelf), (somSelf)) \
    M(ULONG, wpDelete, (WPObject *somSelf, ULONG fConfirmations), (somSelf, fConfirmations)) \
    M(BOOL, wpQueryFilename, (WPFileSystem *somSelf, PSZ pszFilename, BOOL fQualified), \
      (somSelf, pszFilename, fQualified)) \
    M(BOOL, wpPopulate, (WPFolder *somSelf, ULONG ulReserved, PCSZ pszPath, BOOL fFoldersOnly), \
      (somSelf, ulReserved, pszPath, fFoldersOnly)) \
    M(WPObject *, wpQueryContent, (WPFolder *somSelf, WPObject *Object, ULONG ulOption), \
      (somSelf, Object, ulOption)) \
    M(BOOL, wpQueryProgDetails, (WPProgram *somSelf, PPROGDETAILS pProgDetails, PULONG pulSize), \
      (somSelf, pProgDetails, pulSize)) \
    M(WPObject *, wpQueryShadowedObject, (WPShadow *somSelf, BOOL fLock), (somSelf, fLock))

#define WP_CLASS_METHODS(M) \
    M(PSZ, wpclsQueryTitle, (M_WPObject *somSelf), (somSelf)) \
    M(ULONG, wpclsQueryIconData, (M_WPObject *somSelf, PICONINFO pIconInfo), (somSelf, pIconInfo)) \
    M(HPOINTER, wpclsQueryIcon, (M_WPObject *somSelf), (somSelf)) \
    M(void, wpclsInitData, (M_WPObject *somSelf), (somSelf)) \
    M(void, wpclsUnInitData, (M_WPObject *somSelf), (somSelf)) \
    M(BOOL, wpclsQueryDefaultHelp, (M_WPObject *somSelf, PULONG pHelpPanelId, PSZ pszHelpLibrary), \
      (somSelf, pHelpPanelId, pszHelpLibrary)) \
    M(ULONG, wpclsQueryDefaultView, (M_WPObject *somSelf), (somSelf)) \
    M(ULONG, wpclsQueryStyle, (M_WPObject *somSelf), (somSelf)) \
    M(WPObject *, wpclsNew, (M_WPObject *somSelf, PCSZ pszTitle, PCSZ pszSetupEnv, \
      WPFolder *Folder, BOOL fLock), (somSelf, pszTitle, pszSetupEnv, Folder, fLock)) \
    M(WPObject *, wpclsQueryObject, (M_WPObject *somSelf, HOBJECT hObject), (somSelf, hObject)) \
    M(WPObject *, wpclsQueryObjectFromPath, (M_WPObject *somSelf, PCSZ pszFQPath), \
      (somSelf, pszFQPath))

#define WP_DECLARE_METHOD(ret, name, params, args) \
    typedef ret SOMLINK somTD_##name params; \
    static inline ret _##name params \
    { \
        somTD_##name *pfn = (somTD_##name *)somResolveByName((SOMObject *)somSelf, #name); \
        return pfn ? pfn args : (ret)0; \
    }
WP_OBJECT_METHODS(WP_DECLARE_METHOD)
WP_CLASS_METHODS(WP_DECLARE_METHOD)

/* The parent's version of a method, from a class's auxiliary class data. */
#define SOM_ParentCall(cclassdata, name) \
    ((somTD_##name *)somParentResolveByName((cclassdata).parentMtab, #name))

OS2_BEGIN_DECLS

/* The built-in classes (version 1.2) and their metaclasses. */
SOMClass *SOMLINK WPObjectNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK M_WPObjectNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK WPAbstractNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK M_WPAbstractNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK WPFileSystemNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK M_WPFileSystemNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK WPDataFileNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK M_WPDataFileNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK WPFolderNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK M_WPFolderNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK WPDesktopNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK M_WPDesktopNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK WPProgramNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK M_WPProgramNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK WPShadowNewClass(ULONG major, ULONG minor);
SOMClass *SOMLINK M_WPShadowNewClass(ULONG major, ULONG minor);

/* Class libraries. Registering loads the library by module name, creates
 * the class and adds it to the class table of the objects' profile (the
 * shell host loads every class of the table when it starts). */
BOOL APIENTRY WinRegisterObjectClass(PCSZ pszClassName, PCSZ pszModName);
BOOL APIENTRY WinDeregisterObjectClass(PCSZ pszClassName);
/* The class table as a chain of OBJCLASS records with their strings in
 * pObjClass[*pulSize]; with no buffer (or too small a one) *pulSize is set
 * to the size needed and the result is FALSE. */
BOOL APIENTRY WinEnumObjectClasses(POBJCLASS pObjClass, PULONG pulSize);

/* Objects. pszLocation is a folder's identifier or path. */
HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString,
                                 PCSZ pszLocation, ULONG ulFlags);
BOOL APIENTRY WinDestroyObject(HOBJECT hObject);
/* Opens a view (OPEN_DEFAULT, ...); fFlags TRUE switches to an open one. */
BOOL APIENTRY WinOpenObject(HOBJECT hObject, ULONG ulView, BOOL fFlags);

/* Where the next program window goes: a cascade down from the upper left
 * of the screen, half the screen's size. */
BOOL APIENTRY WinQueryTaskSizePos(HAB hab, ULONG ulReserved, PSWP pswp);

/* Platform extensions for the shell host. */
/* The object of a handle (0 when it names nothing). */
WPObject *APIENTRY WpsObjectFromHandle(HOBJECT hObject);
/* The desktop folder and the applications folder. */
WPFolder *APIENTRY WpsQueryDesktop(void);
/* A picture of the object cx x cy: its icon from the icon theme, or a
 * generic one by kind. The caller deletes it (GpiDeleteBitmap). */
HBITMAP APIENTRY WpsCreateIconBitmap(WPObject *obj, LONG cx, LONG cy);
/* Set by the shell host: opens a folder's window, returns its frame. */
typedef HWND (APIENTRY *PFNWPSOPENFOLDER)(WPFolder *folder, ULONG ulView);
void APIENTRY WpsSetFolderOpener(PFNWPSOPENFOLDER pfn);
/* A file's or directory's object kept from now on (after a drop or a
 * change on disk); 0 when the path does not exist. */
WPObject *APIENTRY WpsObjectFromPath(PCSZ pszHostPath);
/* Forgets what the objects of a folder were, so the next populate reads
 * the directory again. */
void APIENTRY WpsRefreshFolder(WPFolder *folder);
/* Posts msg to hwnd, once per burst of changes (after 200 ms without
 * more), whenever the folder's directories change on disk; FALSE when
 * they cannot be watched. WpsUnwatchFolder ends every watch of hwnd. */
BOOL APIENTRY WpsWatchFolder(WPFolder *folder, HWND hwnd, ULONG msg);
void APIENTRY WpsUnwatchFolder(HWND hwnd);

OS2_END_DECLS

#pragma GCC visibility pop
#endif /* PMWP_H */
