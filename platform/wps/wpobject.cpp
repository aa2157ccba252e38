// wpobject.cpp - WPObject and M_WPObject: titles, identifiers, handles,
// the use list and views, the popup menu and its selection, help, opening
// and switching to a view, and the objects kept by handle.
//
// An object's state is one C++ record (ObjState) whose address is
// WPObject's instance data, made by somInit and freed by somUninit; every
// class uses the part of it that concerns it.
#include "wpsinternal.hpp"

#include <cstring>
#include <map>
#include <mutex>

namespace os2::wps {

namespace {

// Code here only reads this record: its instanceDataToken finds an object's state slot and its
// parentMtab serves the parent calls. objectClassData() hands out a writable reference to it.
somCClassDataStructure objectCData;

// Maps each known handle to its object in this process. The map does not own the objects. The lock
// is recursive, so a thread that already holds it may look up or assign another handle.
struct Handles {
    std::recursive_mutex lock;
    std::map<HOBJECT, WPObject *> byHandle;
    // Next handle for an object that asks for no particular one: the first gets 0x30000, the
    // second 0x30001. The count starts again with each process.
    HOBJECT nextFile = 0x30000;
};

// Built on first call, so it does not depend on the order in which static objects of different
// files are constructed.
Handles &handles()
{
    static Handles h;
    return h;
}

void SOMLINK WPObject_somInit(WPObject *self)
{
    // The instance data holds only a pointer. ObjState has strings and vectors, which need their
    // constructors and destructor run, and new and delete do that.
    auto *slot = static_cast<ObjState **>(somDataResolve(self, objectCData.instanceDataToken));
    if (slot)
        *slot = new ObjState();
    if (auto parent = (void(SOMLINK *)(SOMObject *))somParentResolveByName(objectCData.parentMtab, "somInit"))
        parent(self);
}

// Frees the state before the parent's somUninit runs. The folder, contents and use items are raw
// pointers in the state and are not freed with it.
void SOMLINK WPObject_somUninit(WPObject *self)
{
    auto *slot = static_cast<ObjState **>(somDataResolve(self, objectCData.instanceDataToken));
    if (slot && *slot) {
        // Clearing the slot makes state() return null from here on, which the methods test for.
        delete *slot;
        *slot = nullptr;
    }
    if (auto parent = (void(SOMLINK *)(SOMObject *))somParentResolveByName(objectCData.parentMtab, "somUninit"))
        parent(self);
}

// The result points into the object's own string: the caller does not free it, and a later
// wpSetTitle can make it invalid.
PSZ SOMLINK WPObject_wpQueryTitle(WPObject *self)
{
    ObjState *st = state(self);
    return st ? st->title.data() : nullptr;
}

BOOL SOMLINK WPObject_wpSetTitle(WPObject *self, PCSZ title)
{
    ObjState *st = state(self);
    if (!st || !title)
        return FALSE;
    st->title = title;
    // Only abstract objects are written to the profile here; for the other kinds the new title
    // lives in memory alone.
    if (st->kind == Kind::Abstract)
        saveAbstract(self);
    return TRUE;
}

// An object without an identifier gives a null pointer, not an empty string.
PSZ SOMLINK WPObject_wpQueryObjectID(WPObject *self)
{
    ObjState *st = state(self);
    return st && !st->objectId.empty() ? st->objectId.data() : nullptr;
}

// An identifier is "<NAME>" with a name of printable characters and no
// angle brackets inside.
bool validObjectId(PCSZ id)
{
    size_t n = id ? std::strlen(id) : 0;
    // The shortest valid form is three characters, such as "<A>". The upper limit leaves room for
    // the terminating zero in a CCHMAXPATH buffer.
    if (n < 3 || n > CCHMAXPATH - 1 || id[0] != '<' || id[n - 1] != '>')
        return false;
    // Looks only at the characters between the outer brackets. The unsigned cast keeps bytes above
    // 0x7F from counting as negative where char is signed, so accented letters are accepted.
    for (size_t i = 1; i + 1 < n; i++)
        if ((unsigned char)id[i] < 0x20 || id[i] == '<' || id[i] == '>')
            return false;
    return true;
}

// Checks the form, then that the identifier is free, then stores it with the object and last
// updates the index, so a failed store leaves the index as it was.
BOOL SOMLINK WPObject_wpSetObjectID(WPObject *self, PCSZ id)
{
    ObjState *st = state(self);
    if (!st || !validObjectId(id))
        return FALSE;
    // An identifier may name one object only. Setting an object's own identifier again is allowed.
    WPObject *holder = objectById(id);
    if (holder && holder != self)
        return FALSE;
    // saveAbstract is given only the object, so the new identifier has to be in the state before
    // the call; the old one is kept to be put back on failure.
    std::string old = st->objectId;
    st->objectId = id;
    bool ok = st->kind == Kind::Abstract ? saveAbstract(self) : storeFileObjectId(st, id);
    if (!ok) {
        st->objectId = old;
        return FALSE;
    }
    // The old index entry goes only when the name really changed.
    if (!old.empty() && old != st->objectId)
        indexRemove(old);
    // The index tells the two sorts of target apart by the first character: an abstract object
    // with handle 131073 is stored as "#131073", a file system object by its host path.
    indexStore(st->objectId, st->kind == Kind::Abstract ? "#" + std::to_string(st->handle) : st->path);
    return TRUE;
}

// A handle is made the first time someone asks for it, so merely creating an object uses none up.
HOBJECT SOMLINK WPObject_wpQueryHandle(WPObject *self)
{
    ObjState *st = state(self);
    if (!st)
        return 0;
    if (!st->handle)
        assignHandle(self);
    return st->handle;
}

WPObject *SOMLINK WPObject_wpQueryFolder(WPObject *self)
{
    ObjState *st = state(self);
    return st ? st->folder : nullptr;
}

// Asks the class, so a subclass changes the default for all its objects by overriding
// wpclsQueryDefaultView.
ULONG SOMLINK WPObject_wpQueryDefaultView(WPObject *self)
{
    return _wpclsQueryDefaultView(_somGetClass(self));
}

// Setup strings: KEY=value pairs separated by ';'. Keys not known are
// passed over.
BOOL SOMLINK WPObject_wpSetup(WPObject *self, PCSZ setup)
{
    if (!setup)
        return FALSE;
    std::string s = setup;
    BOOL ok = TRUE;
    size_t pos = 0;
    // For "TITLE=A;OPEN=ICON" the first piece ends at 7 and pos becomes 8; the second ends at 17,
    // the string's size, and pos becomes 18, which ends the loop. A trailing ';' gives one empty
    // piece, which has no '=' and is skipped.
    while (pos <= s.size()) {
        size_t e = s.find(';', pos);
        if (e == std::string::npos)
            e = s.size();
        std::string kv = s.substr(pos, e - pos);
        pos = e + 1;
        size_t eq = kv.find('=');
        if (eq == std::string::npos)
            continue;
        // Splits at the first '=', so a value may contain more of them. Only the key is
        // upper-cased, and blanks are not trimmed from either part.
        std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
        for (char &c : key)
            c = (char)std::toupper((unsigned char)c);
        if (key == "OPEN") {
            // A view name not listed below leaves OPEN_DEFAULT in place, so the object still
            // opens.
            ULONG view = OPEN_DEFAULT;
            if (strcasecmp(value.c_str(), "SETTINGS") == 0)
                view = OPEN_SETTINGS;
            else if (strcasecmp(value.c_str(), "ICON") == 0 || strcasecmp(value.c_str(), "CONTENTS") == 0)
                view = OPEN_CONTENTS;
            else if (strcasecmp(value.c_str(), "RUNNING") == 0)
                view = OPEN_RUNNING;
            // Pairs act in the order written: a TITLE before OPEN is already set when the view
            // opens, one after it is not.
            if (!_wpViewObject(self, NULLHANDLE, view, 0))
                ok = FALSE;
        } else if (key == "TITLE") {
            // The setter stands before "&& ok" so that it runs even when an earlier pair failed;
            // one failure makes the final result FALSE.
            ok = _wpSetTitle(self, value.c_str()) && ok;
        } else if (key == "OBJECTID") {
            ok = _wpSetObjectID(self, value.c_str()) && ok;
        }
    }
    return ok;
}

// Appends both items at the end of the menu; hwndCnr and iPosition are not used. The ids are those
// that wpMenuItemSelected acts on.
BOOL SOMLINK WPObject_wpModifyPopupMenu(WPObject *self, HWND hwndMenu, HWND hwndCnr, ULONG iPosition)
{
    if (!hwndMenu)
        return FALSE;
    static const struct { USHORT id; const char *text; } items[] = {
        {WPMENUID_OPEN, "~Open"},
        {WPMENUID_HELP, "~Help"},
    };
    for (const auto &it : items) {
        MENUITEM mi{};
        mi.iPosition = MIT_END;
        mi.afStyle = MIS_TEXT;
        mi.id = it.id;
        WinSendMsg(hwndMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(it.text));
    }
    return TRUE;
}

// Copies the top-level items of a menu resource into the popup menu. An item that cannot be
// queried is left out and the rest still follow.
BOOL SOMLINK WPObject_wpInsertPopupMenuItems(WPObject *self, HWND hwndMenu, ULONG iPosition,
                                             HMODULE hmod, ULONG MenuID, ULONG SubMenuID)
{
    if (!hwndMenu)
        return FALSE;
    // Loaded under the object window, so it never shows; it serves only as the source of the copy
    // and is destroyed at the end.
    HWND hwndRes = WinLoadMenu(HWND_OBJECT, hmod, MenuID);
    if (!hwndRes)
        return FALSE;
    LONG n = LONGFROMMR(WinSendMsg(hwndRes, MM_QUERYITEMCOUNT, 0, 0));
    SHORT pos = (SHORT)iPosition;
    for (LONG i = 0; i < n; i++) {
        // Items are queried by id, so the position has to be turned into an id first.
        SHORT id = SHORT1FROMMR(WinSendMsg(hwndRes, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), 0));
        MENUITEM mi{};
        if (!WinSendMsg(hwndRes, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi)))
            continue;
        char text[256] = "";
        WinSendMsg(hwndRes, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
        // With iPosition 2 the items go to 2, 3, 4 and so on. MIT_END must be passed on unchanged,
        // because adding i would turn it into another position.
        mi.iPosition = pos == (SHORT)MIT_END ? MIT_END : (SHORT)(pos + i);
        mi.hwndSubMenu = NULLHANDLE;   // submenus of the resource are not copied
        WinSendMsg(hwndMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
    }
    WinDestroyWindow(hwndRes);
    return TRUE;
}

// TRUE for the open item means that the choice was handled, not that a window came up. FALSE for
// an unknown id lets an overriding method see that nothing was done here.
BOOL SOMLINK WPObject_wpMenuItemSelected(WPObject *self, HWND hwndFrame, ULONG id)
{
    switch (id) {
    case WPMENUID_OPEN:
        _wpViewObject(self, NULLHANDLE, OPEN_DEFAULT, 0);
        return TRUE;
    case WPMENUID_HELP: {
        ULONG panel = 0;
        char lib[CCHMAXPATH] = "";
        // Both a TRUE result and a panel other than 0 are needed; the base class method gives
        // neither.
        if (_wpclsQueryDefaultHelp(_somGetClass(self), &panel, lib) && panel)
            return _wpDisplayHelp(self, panel, lib);
        return FALSE;
    }
    }
    return FALSE;
}

// Shows the class's default help whatever item is selected, since id is not used.
BOOL SOMLINK WPObject_wpMenuItemHelpSelected(WPObject *self, ULONG id)
{
    ULONG panel = 0;
    char lib[CCHMAXPATH] = "";
    if (_wpclsQueryDefaultHelp(_somGetClass(self), &panel, lib) && panel)
        return _wpDisplayHelp(self, panel, lib);
    return FALSE;
}

// One help instance per library, made on first use and kept.
BOOL SOMLINK WPObject_wpDisplayHelp(WPObject *self, ULONG panel, PCSZ library)
{
    if (!library || !*library)
        return FALSE;
    static std::map<std::string, HWND> instances;
    static std::mutex lock;
    HWND hwndHelp;
    {
        std::lock_guard<std::mutex> g(lock);
        // The lookup adds an empty entry for a new library. If creating the instance fails the
        // entry stays empty, so the next call tries again.
        HWND &h = instances[library];
        if (!h) {
            HELPINIT hi{};
            hi.cb = sizeof hi;
            hi.pszHelpLibraryName = (PSZ)library;
            hi.pszHelpWindowTitle = (PSZ)"Help";
            h = WinCreateHelpInstance(NULLHANDLE, &hi);
        }
        // The handle is copied out so that the message below is sent without the lock; other
        // threads need not wait while the help window answers.
        hwndHelp = h;
    }
    if (!hwndHelp)
        return FALSE;
    // The help manager answers HM_DISPLAY_HELP with 0 on success, hence the comparison.
    return WinSendMsg(hwndHelp, HM_DISPLAY_HELP, MPFROMLONG(panel), MPFROMSHORT(HM_RESOURCEID)) == 0;
}

// The view data lies directly behind the use item in the same memory block. This holds only for
// items of type USAGE_OPENVIEW, so callers must check the type first.
PVIEWITEM viewOf(PUSEITEM u)
{
    return reinterpret_cast<PVIEWITEM>(u + 1);
}

// Brings an open view to the front. OPEN_DEFAULT matches whichever view comes first in the list,
// and entries whose window no longer exists are passed over.
BOOL SOMLINK WPObject_wpSwitchTo(WPObject *self, ULONG view)
{
    ObjState *st = state(self);
    if (!st)
        return FALSE;
    for (PUSEITEM u = st->useList; u; u = u->pNext) {
        if (u->type != USAGE_OPENVIEW)
            continue;
        PVIEWITEM vi = viewOf(u);
        if ((view == OPEN_DEFAULT || vi->view == view) && WinIsWindow(NULLHANDLE, (HWND)vi->handle)) {
            // The zero position and size are ignored because neither SWP_MOVE nor SWP_SIZE is
            // given; SWP_RESTORE brings back a minimized window.
            WinSetWindowPos((HWND)vi->handle, HWND_TOP, 0, 0, 0, 0,
                            SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE | SWP_RESTORE);
            return TRUE;
        }
    }
    return FALSE;
}

// Reuses a view that is already open and calls wpOpen only when there is none, so a second request
// does not make a second window.
HWND SOMLINK WPObject_wpViewObject(WPObject *self, HWND hwndCnr, ULONG view, ULONG param)
{
    // The default is turned into a real view first, so that an open view of that sort is found.
    // With the base class it becomes OPEN_SETTINGS.
    ULONG v = view == OPEN_DEFAULT ? _wpQueryDefaultView(self) : view;
    if (_wpSwitchTo(self, v)) {
        ObjState *st = state(self);
        // wpSwitchTo returns only TRUE or FALSE, so the list is walked again for the frame's
        // handle.
        for (PUSEITEM u = st->useList; u; u = u->pNext)
            if (u->type == USAGE_OPENVIEW && (v == OPEN_DEFAULT || viewOf(u)->view == v))
                return (HWND)viewOf(u)->handle;
    }
    return _wpOpen(self, hwndCnr, v, param);
}

HWND SOMLINK WPObject_wpOpen(WPObject *self, HWND hwndCnr, ULONG view, ULONG param)
{
    return NULLHANDLE;     // a plain object has no view of its own
}

BOOL SOMLINK WPObject_wpClose(WPObject *self)
{
    ObjState *st = state(self);
    if (!st)
        return FALSE;
    // The frames are collected first because closing a window can take its item off the use list
    // while WinSendMsg is still running, which would break a walk along pNext.
    std::vector<HWND> frames;
    for (PUSEITEM u = st->useList; u; u = u->pNext)
        if (u->type == USAGE_OPENVIEW)
            frames.push_back((HWND)viewOf(u)->handle);
    for (HWND f : frames)
        WinSendMsg(f, WM_CLOSE, 0, 0);
    return TRUE;
}

MRESULT SOMLINK WPObject_wpDragOver(WPObject *self, HWND hwndCnr, PDRAGINFO pdrgInfo)
{
    return MRFROM2SHORT(DOR_NEVERDROP, 0);
}

MRESULT SOMLINK WPObject_wpDrop(WPObject *self, HWND hwndCnr, PDRAGINFO pdrgInfo, PDRAGITEM pdrgItem)
{
    return 0;
}

// Links the caller's own item without copying it, so its memory must stay valid until
// wpDeleteFromObjUseList takes it out.
BOOL SOMLINK WPObject_wpAddToObjUseList(WPObject *self, PUSEITEM item)
{
    ObjState *st = state(self);
    if (!st || !item)
        return FALSE;
    // tail points at the link to be filled, so an empty list needs no special case. An item
    // already listed is refused: linking it twice would overwrite its pNext and cut the list off
    // or close it into a loop.
    PUSEITEM *tail = &st->useList;
    for (; *tail; tail = &(*tail)->pNext)
        if (*tail == item)
            return FALSE;
    item->pNext = nullptr;
    *tail = item;
    return TRUE;
}

// Unlinks the item without freeing it; the memory remains the caller's.
BOOL SOMLINK WPObject_wpDeleteFromObjUseList(WPObject *self, PUSEITEM item)
{
    ObjState *st = state(self);
    if (!st || !item)
        return FALSE;
    for (PUSEITEM *p = &st->useList; *p; p = &(*p)->pNext) {
        if (*p == item) {
            *p = item->pNext;
            item->pNext = nullptr;
            if (item->type == USAGE_OPENVIEW) {
                HWND frame = (HWND)viewOf(item)->handle;
                // The frame registered by wpRegisterView goes with its use item, so no closed
                // window stays among the views.
                std::erase_if(st->views, [frame](auto &v) { return v.first == frame; });
            }
            return TRUE;
        }
    }
    return FALSE;
}

// Steps through the items of one type: pass null first, then the last result. With A and C of the
// type and B of another, null gives A, A gives C, and C gives null. A current that is not in the
// list also ends the search.
PUSEITEM SOMLINK WPObject_wpFindUseItem(WPObject *self, ULONG type, PUSEITEM current)
{
    ObjState *st = state(self);
    if (!st)
        return nullptr;
    PUSEITEM u = st->useList;
    if (current) {
        for (; u && u != current; u = u->pNext) {
        }
        u = u ? u->pNext : nullptr;
    }
    for (; u; u = u->pNext)
        if (u->type == type)
            return u;
    return nullptr;
}

// Records the frame and its title only. wpSwitchTo and wpClose work from the use list, so a view
// also needs an item added with wpAddToObjUseList to be found by them.
BOOL SOMLINK WPObject_wpRegisterView(WPObject *self, HWND hwndFrame, PCSZ title)
{
    ObjState *st = state(self);
    if (!st || !WinIsWindow(NULLHANDLE, hwndFrame))
        return FALSE;
    st->views.emplace_back(hwndFrame, title ? title : "");
    if (title && *title)
        WinSetWindowText(hwndFrame, title);
    return TRUE;
}

HPOINTER SOMLINK WPObject_wpQueryIcon(WPObject *self)
{
    return _wpclsQueryIcon(_somGetClass(self));
}

// Nothing is left to write here: wpSetTitle and wpSetObjectID save as they change.
BOOL SOMLINK WPObject_wpSaveImmediate(WPObject *self)
{
    return TRUE;
}

ULONG SOMLINK WPObject_wpDelete(WPObject *self, ULONG fConfirmations)
{
    return 0;    // objects over files are not deleted from the shell
}

// ---- M_WPObject -------------------------------------------------------

PSZ SOMLINK M_WPObject_wpclsQueryTitle(M_WPObject *cls)
{
    return (PSZ)_somGetName(cls);
}

// A class without an icon of its own answers 0, and wpclsQueryIcon then returns NULLHANDLE.
ULONG SOMLINK M_WPObject_wpclsQueryIconData(M_WPObject *cls, PICONINFO info)
{
    return 0;
}

// The class's icon belongs to the class: loaded once, for every caller,
// who does not free it.
HPOINTER SOMLINK M_WPObject_wpclsQueryIcon(M_WPObject *cls)
{
    static std::mutex mu;
    static std::map<M_WPObject *, HPOINTER> icons;
    // Held over both lookup and load, so two threads cannot load the same class's icon twice.
    std::lock_guard lk(mu);
    auto it = icons.find(cls);
    POINTERINFO pi;
    // A kept handle is used only while it still names a pointer; if it was destroyed, the icon is
    // loaded again and the entry replaced.
    if (it != icons.end() && WinQueryPointerInfo(it->second, &pi))
        return it->second;
    ICONINFO ii{};
    ii.cb = sizeof ii;
    HPOINTER hptr = NULLHANDLE;
    if (_wpclsQueryIconData(cls, &ii) && ii.fFormat == ICON_RESOURCE)
        hptr = WinLoadPointer(HWND_DESKTOP, ii.hmod, ii.resid);
    // A failed load is not remembered, so a later call tries again.
    if (hptr)
        icons[cls] = hptr;
    return hptr;
}

void SOMLINK M_WPObject_wpclsInitData(M_WPObject *cls) {}
void SOMLINK M_WPObject_wpclsUnInitData(M_WPObject *cls) {}

// Clears both outputs even though it returns FALSE, so a caller finds panel 0 and an empty library
// name. Either pointer may be null.
BOOL SOMLINK M_WPObject_wpclsQueryDefaultHelp(M_WPObject *cls, PULONG panel, PSZ lib)
{
    if (panel)
        *panel = 0;
    if (lib)
        *lib = 0;
    return FALSE;
}

ULONG SOMLINK M_WPObject_wpclsQueryDefaultView(M_WPObject *cls)
{
    return OPEN_SETTINGS;
}

ULONG SOMLINK M_WPObject_wpclsQueryStyle(M_WPObject *cls)
{
    return CLSSTYLE_NEVERTEMPLATE;
}

WPObject *SOMLINK M_WPObject_wpclsNew(M_WPObject *cls, PCSZ title, PCSZ setup, WPFolder *folder, BOOL fLock)
{
    return nullptr;      // only abstract classes make objects of their own
}

// May create the object: objectByHandle turns to loadAbstract when the handle is not in the map.
WPObject *SOMLINK M_WPObject_wpclsQueryObject(M_WPObject *cls, HOBJECT h)
{
    return objectByHandle(h);
}

WPObject *SOMLINK M_WPObject_wpclsQueryObjectFromPath(M_WPObject *cls, PCSZ path)
{
    std::string host;
    if (!path || os2::hostPath(path, host) != NO_ERROR)
        return nullptr;
    // hostPath has turned the caller's path into a host path, the form objectForPath expects. The
    // null folder says that the container is not known.
    return objectForPath(host, nullptr);
}

} // namespace

// Gives the state behind an object of whatever class, or null when there is none, as after
// somUninit; callers must test for that.
ObjState *state(WPObject *obj)
{
    auto *slot = static_cast<ObjState **>(somDataResolve(obj, objectCData.instanceDataToken));
    return slot ? *slot : nullptr;
}

somCClassDataStructure &objectClassData()
{
    return objectCData;
}

// WP_ENTRY(WPObject, wpOpen) becomes {"wpOpen", (somMethodPtr)WPObject_wpOpen}, so a function must
// be named class, underscore, method to be listed.
#define WP_ENTRY(cls, name) {#name, (somMethodPtr)cls##_##name}

// Fills the three tables that describe the class; earlier contents of the vectors are replaced. A
// method added above also needs its entry here.
void objectMethods(std::vector<somMethodEntry> &intro, std::vector<somMethodEntry> &overrides,
                   std::vector<somMethodEntry> &classIntro)
{
    intro = {
        WP_ENTRY(WPObject, wpQueryTitle), WP_ENTRY(WPObject, wpSetTitle),
        WP_ENTRY(WPObject, wpQueryObjectID), WP_ENTRY(WPObject, wpSetObjectID),
        WP_ENTRY(WPObject, wpQueryHandle), WP_ENTRY(WPObject, wpQueryFolder),
        WP_ENTRY(WPObject, wpQueryDefaultView), WP_ENTRY(WPObject, wpSetup),
        WP_ENTRY(WPObject, wpModifyPopupMenu), WP_ENTRY(WPObject, wpInsertPopupMenuItems),
        WP_ENTRY(WPObject, wpMenuItemSelected), WP_ENTRY(WPObject, wpMenuItemHelpSelected),
        WP_ENTRY(WPObject, wpDisplayHelp), WP_ENTRY(WPObject, wpOpen),
        WP_ENTRY(WPObject, wpSwitchTo), WP_ENTRY(WPObject, wpViewObject),
        WP_ENTRY(WPObject, wpClose), WP_ENTRY(WPObject, wpDragOver), WP_ENTRY(WPObject, wpDrop),
        WP_ENTRY(WPObject, wpAddToObjUseList), WP_ENTRY(WPObject, wpDeleteFromObjUseList),
        WP_ENTRY(WPObject, wpFindUseItem), WP_ENTRY(WPObject, wpRegisterView),
        WP_ENTRY(WPObject, wpQueryIcon), WP_ENTRY(WPObject, wpSaveImmediate),
        WP_ENTRY(WPObject, wpDelete),
    };
    overrides = {WP_ENTRY(WPObject, somInit), WP_ENTRY(WPObject, somUninit)};
    classIntro = {
        WP_ENTRY(M_WPObject, wpclsQueryTitle), WP_ENTRY(M_WPObject, wpclsQueryIconData),
        WP_ENTRY(M_WPObject, wpclsQueryIcon), WP_ENTRY(M_WPObject, wpclsInitData),
        WP_ENTRY(M_WPObject, wpclsUnInitData), WP_ENTRY(M_WPObject, wpclsQueryDefaultHelp),
        WP_ENTRY(M_WPObject, wpclsQueryDefaultView), WP_ENTRY(M_WPObject, wpclsQueryStyle),
        WP_ENTRY(M_WPObject, wpclsNew), WP_ENTRY(M_WPObject, wpclsQueryObject),
        WP_ENTRY(M_WPObject, wpclsQueryObjectFromPath),
    };
}

// ---- Objects by handle ------------------------------------------------

WPObject *objectByHandle(HOBJECT h)
{
    {
        // The inner block ends the lock before loadAbstract is called, so other threads can use
        // the map while an object is loaded.
        std::lock_guard<std::recursive_mutex> g(handles().lock);
        auto it = handles().byHandle.find(h);
        if (it != handles().byHandle.end())
            return it->second;
    }
    return loadAbstract(h);
}

HOBJECT assignHandle(WPObject *obj, HOBJECT wanted)
{
    ObjState *st = state(obj);
    if (!st)
        return 0;
    std::lock_guard<std::recursive_mutex> g(handles().lock);
    // Tested under the lock, so two threads asking at once get the same handle. A handle already
    // given wins over wanted.
    if (st->handle)
        return st->handle;
    HOBJECT h = wanted ? wanted : handles().nextFile++;
    st->handle = h;
    handles().byHandle[h] = obj;
    return h;
}

// Removes the map entry but neither frees the object nor clears its handle. It reads the handle
// from the state, so it must run before somUninit frees that.
void forgetObject(WPObject *obj)
{
    ObjState *st = state(obj);
    if (!st)
        return;
    std::lock_guard<std::recursive_mutex> g(handles().lock);
    if (st->handle)
        handles().byHandle.erase(st->handle);
}

} // namespace os2::wps
