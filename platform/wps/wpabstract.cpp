// wpabstract.cpp - WPAbstract and M_WPAbstract: objects that are not files
// and live in the objects' profile; the profile's class table and the
// index of object identifiers.
//
// Profile layout (applications and keys):
//   PM_Abstract:Objects   key: handle in hex   data: class NUL title NUL
//                         identifier NUL folder path NUL
//   PM_Abstract:Next      key: Handle          data: next handle, text
//   PM_Objects            key: ClassTable      data: (class NUL module NUL)... NUL
//   PM_Workplace:Location key: identifier      data: host path, or #handle
#include "wpsinternal.hpp"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace os2::wps {

namespace {

// Keeps objects that have no file as records in the profile, one per handle, and wakes them again
// on request. Creation takes a new handle, fills the object's state and writes the record; loading
// splits the record, finds the class by name and restores the state under the same handle. Profile
// wraps each access, so a caller opens one, reads or writes, and lets it go out of scope. The same
// wrapper serves the identifier index and the table that tells the class runtime which module
// holds a class.
constexpr const char *APP_OBJECTS = "PM_Abstract:Objects";
constexpr const char *APP_NEXT = "PM_Abstract:Next";
constexpr const char *APP_CLASSES = "PM_Objects";
constexpr const char *APP_INDEX = "PM_Workplace:Location";
// Abstract handles run from here to 0x2FFFF; the functions below reject or wrap anything outside.
constexpr HOBJECT FIRST_ABSTRACT = 0x20000;

// Guards the handle counter and the object records. The index and class table functions do not
// take it.
std::recursive_mutex &abstractLock()
{
    static std::recursive_mutex m;
    return m;
}

// Upper-case hexadecimal without prefix or padding, so 0x2001F becomes "2001F". abstractHandlesIn
// turns the key back into a number with base 16.
std::string hexKey(HOBJECT h)
{
    char k[16];
    std::snprintf(k, sizeof k, "%lX", (unsigned long)h);
    return k;
}

// Empty fields in the middle are kept, but a final NUL adds none: "A", NUL, NUL, "B", NUL gives
// "A", "" and "B". Object records rely on this, since an empty identifier must not shift the path
// after it.
std::vector<std::string> splitNul(const std::string &s)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t e = s.find('\0', pos);
        if (e == std::string::npos)
            e = s.size();
        out.push_back(s.substr(pos, e - pos));
        pos = e + 1;
    }
    return out;
}

// ---- M_WPAbstract -------------------------------------------------------

ULONG SOMLINK M_WPAbstract_wpclsQueryStyle(M_WPObject *cls)
{
    return CLSSTYLE_NEVERTEMPLATE | CLSSTYLE_ABSTRACT;
}

// A new abstract object in the folder, saved at once.
WPObject *SOMLINK M_WPAbstract_wpclsNew(M_WPObject *cls, PCSZ title, PCSZ setup, WPFolder *folder, BOOL fLock)
{
    if (!folder)
        folder = desktopFolder();
    // The folder must stand for at least one host directory, because the first one is stored as
    // the object's location.
    ObjState *fs = state(folder);
    if (!fs || fs->dirs.empty())
        return nullptr;
    // Program objects and shadows are files here, made by writing them.
    for (const char *fileClass : {"WPProgram", "WPShadow"})
        if (_somDescendedFrom(cls, _somFindClass(SOMClassMgrObject, fileClass, 0, 0)))
            return nullptr;
    WPObject *obj = _somNew(cls);
    ObjState *st = state(obj);
    if (!st)
        return nullptr;
    st->kind = Kind::Abstract;
    st->title = title && *title ? title : _wpclsQueryTitle(cls) ? _wpclsQueryTitle(cls) : "";
    st->location = fs->dirs.front();
    st->folder = folder;
    // The handle must come before the save, as saveAbstract refuses an object without one.
    assignHandle(obj, newAbstractHandle());
    if (!saveAbstract(obj)) {
        // The state is dropped while the object still exists, and only then is its memory
        // released.
        forgetObject(obj);
        _somFree(obj);
        return nullptr;
    }
    // Setup runs on an object that is already saved, with its handle and folder in place. Its
    // result does not affect the return value.
    if (setup && *setup)
        _wpSetup(obj, setup);
    // A folder not yet populated is left alone: wpPopulate replaces its contents and finds this
    // object through its saved record.
    if (fs->populated)
        fs->contents.push_back(obj);
    return obj;
}

ULONG SOMLINK WPAbstract_wpDelete(WPObject *self, ULONG fConfirmations)
{
    ObjState *st = state(self);
    if (!st || st->kind != Kind::Abstract)
        return 0;
    WPObject *folder = st->folder;
    if (ObjState *fs = state(folder))
        std::erase(fs->contents, self);
    // Must precede forgetObject, because it reads the handle and the identifier from the object's
    // state.
    removeAbstract(self);
    forgetObject(self);
    return 1;
}

BOOL SOMLINK WPAbstract_wpSaveImmediate(WPObject *self)
{
    ObjState *st = state(self);
    // Objects of another kind have no record here, so there is nothing to write and the answer is
    // TRUE.
    return st && st->kind == Kind::Abstract ? saveAbstract(self) : TRUE;
}

// An abstract object's menu offers "~Delete": it lives only in the profile,
// so removing it loses nothing the user saved elsewhere.
BOOL SOMLINK WPAbstract_wpModifyPopupMenu(WPObject *self, HWND hwndMenu, HWND hwndCnr, ULONG iPosition)
{
    // Naming WPAbstract, not the object's own class, yields the table of WPAbstract's parent. That
    // keeps the call moving upwards when self is of a subclass.
    auto parent = (somTD_wpModifyPopupMenu *)somParentResolveByName(parentTable("WPAbstract"), "wpModifyPopupMenu");
    BOOL rc = parent ? parent(self, hwndMenu, hwndCnr, iPosition) : TRUE;
    ObjState *st = state(self);
    // The kind is tested because WPProgram and WPShadow inherit this method while their objects
    // stand for files.
    if (st && st->kind == Kind::Abstract && hwndMenu) {
        MENUITEM mi{};
        mi.iPosition = MIT_END;
        mi.afStyle = MIS_TEXT;
        mi.id = WPMENUID_DELETE;
        WinSendMsg(hwndMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("~Delete"));
    }
    return rc;
}

BOOL SOMLINK WPAbstract_wpMenuItemSelected(WPObject *self, HWND hwndFrame, ULONG id)
{
    ObjState *st = state(self);
    if (id == WPMENUID_DELETE && st && st->kind == Kind::Abstract) {
        // Closed first, while the object still has its state and its place in the folder.
        _wpClose(self);
        return _wpDelete(self, 0) ? TRUE : FALSE;
    }
    auto parent = (somTD_wpMenuItemSelected *)somParentResolveByName(parentTable("WPAbstract"), "wpMenuItemSelected");
    return parent ? parent(self, hwndFrame, id) : FALSE;
}

#define WP_ENTRY(cls, name) {#name, (somMethodPtr)cls##_##name}

} // namespace

Profile::Profile()
{
    // Without this setting the user profile is used and opened_ is not set here, so the destructor
    // closes only a profile that this object opened itself.
    std::string file = os2::setting("OS2_WPS_PROFILE");
    if (file.empty()) {
        hini_ = HINI_USERPROFILE;
        return;
    }
    // A leading slash marks a host path, which is converted to OS/2 form; any other value is
    // passed on as it stands.
    hini_ = PrfOpenProfile(NULLHANDLE, file[0] == '/' ? os2::os2Path(file).c_str() : file.c_str());
    opened_ = hini_ != NULLHANDLE;
}

Profile::~Profile()
{
    if (opened_)
        PrfCloseProfile(hini_);
}

// A missing key, a failed read and an empty value all come back as an empty string. A null key
// asks for the names of the application's keys, which is how keys() uses it.
std::string Profile::read(const char *app, const char *key) const
{
    ULONG size = 0;
    if (!hini_ || !PrfQueryProfileSize(hini_, app, key, &size) || size == 0)
        return std::string();
    std::string buf(size, '\0');
    if (!PrfQueryProfileData(hini_, app, key, buf.data(), &size))
        return std::string();
    buf.resize(size);
    return buf;
}

bool Profile::write(const char *app, const char *key, const std::string &data)
{
    // The length is passed explicitly, so NULs inside the data are stored too.
    return hini_ && PrfWriteProfileData(hini_, app, key, (PVOID)data.data(), (ULONG)data.size());
}

bool Profile::remove(const char *app, const char *key)
{
    // Null data tells the profile call to delete the key.
    return hini_ && PrfWriteProfileData(hini_, app, key, nullptr, 0);
}

std::vector<std::string> Profile::keys(const char *app) const
{
    return splitNul(read(app, nullptr));
}

// ---- Abstract objects -----------------------------------------------------

HOBJECT newAbstractHandle()
{
    // Held from reading the counter to writing it back, so that two threads cannot receive the
    // same handle.
    std::lock_guard<std::recursive_mutex> g(abstractLock());
    Profile prf;
    HOBJECT h = FIRST_ABSTRACT;
    std::string next = prf.read(APP_NEXT, "Handle");
    // Text that is not a number parses as 0, which lies below the range and makes the loop start
    // again at FIRST_ABSTRACT.
    if (!next.empty())
        h = (HOBJECT)std::strtoul(next.c_str(), nullptr, 16);
    // Never hand out a handle a record still uses.
    while (!prf.read(APP_OBJECTS, hexKey(h).c_str()).empty() || h < FIRST_ABSTRACT || h >= 0x30000)
        h = h < FIRST_ABSTRACT || h >= 0x2FFFF ? FIRST_ABSTRACT : h + 1;
    // With the counter at 20005 and records at 20005 and 20006, the loop stops at 20007 and 20008
    // is stored. After 2FFFF the counter holds 30000, which the next call wraps to 20000.
    prf.write(APP_NEXT, "Handle", hexKey(h + 1));
    return h;
}

bool saveAbstract(WPObject *obj)
{
    ObjState *st = state(obj);
    if (!st || !st->handle)
        return false;
    // The order of the fields is what loadAbstract and abstractHandlesIn read back by position. An
    // empty identifier still writes its NUL.
    std::string rec = std::string(_somGetClassName(obj)) + '\0' + st->title + '\0' + st->objectId + '\0' +
                      st->location + '\0';
    std::lock_guard<std::recursive_mutex> g(abstractLock());
    Profile prf;
    return prf.write(APP_OBJECTS, hexKey(st->handle).c_str(), rec);
}

void removeAbstract(WPObject *obj)
{
    ObjState *st = state(obj);
    if (!st || !st->handle)
        return;
    std::lock_guard<std::recursive_mutex> g(abstractLock());
    Profile prf;
    prf.remove(APP_OBJECTS, hexKey(st->handle).c_str());
    // The index entry goes with the object, so its identifier no longer leads to a deleted handle.
    if (!st->objectId.empty())
        prf.remove(APP_INDEX, st->objectId.c_str());
}

// Wakes an abstract object from its record; a record whose class is not
// available (its library gone) gives no object and stays in the profile.
WPObject *loadAbstract(HOBJECT h)
{
    if (h < FIRST_ABSTRACT || h >= 0x30000)
        return nullptr;
    std::lock_guard<std::recursive_mutex> g(abstractLock());
    std::vector<std::string> f;
    {
        // The inner block closes this profile before the class search below, which may open the
        // profile again to read the class table.
        Profile prf;
        f = splitNul(prf.read(APP_OBJECTS, hexKey(h).c_str()));
    }
    if (f.size() < 4)
        return nullptr;
    SOMClass *cls = _somFindClass(SOMClassMgrObject ? SOMClassMgrObject : somEnvironmentNew(), f[0].c_str(), 0, 0);
    SOMClass *abstract = _somFindClass(SOMClassMgrObject, "WPAbstract", 0, 0);
    // A record naming a class outside WPAbstract is not woken, even if that class exists.
    if (!cls || !_somDescendedFrom(cls, abstract))
        return nullptr;
    WPObject *obj = _somNew(cls);
    ObjState *st = state(obj);
    if (!st)
        return nullptr;
    st->kind = Kind::Abstract;
    st->title = f[1];
    st->objectId = f[2];
    st->location = f[3];
    assignHandle(obj, h);
    // May be null when the directory is gone; the object is returned all the same.
    st->folder = objectForPath(st->location, nullptr);
    return obj;
}

std::vector<HOBJECT> abstractHandlesIn(const std::string &location)
{
    std::vector<HOBJECT> out;
    std::lock_guard<std::recursive_mutex> g(abstractLock());
    Profile prf;
    for (const std::string &k : prf.keys(APP_OBJECTS)) {
        std::vector<std::string> f = splitNul(prf.read(APP_OBJECTS, k.c_str()));
        // The location is compared as exact text, so it must be spelled as it was saved.
        if (f.size() >= 4 && f[3] == location)
            out.push_back((HOBJECT)std::strtoul(k.c_str(), nullptr, 16));
    }
    return out;
}

// ---- Identifier index -------------------------------------------------------

std::string indexLookup(const std::string &id)
{
    Profile prf;
    std::string v = prf.read(APP_INDEX, id.c_str());
    // Removes the closing NUL that indexStore adds, leaving plain text for the caller to test and
    // parse.
    while (!v.empty() && v.back() == '\0')
        v.pop_back();
    return v;
}

void indexStore(const std::string &id, const std::string &where)
{
    Profile prf;
    prf.write(APP_INDEX, id.c_str(), where + '\0');
}

void indexRemove(const std::string &id)
{
    Profile prf;
    prf.remove(APP_INDEX, id.c_str());
}

// ---- Class table --------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> classTable()
{
    Profile prf;
    std::vector<std::string> f = splitNul(prf.read(APP_CLASSES, "ClassTable"));
    std::vector<std::pair<std::string, std::string>> t;
    // Takes the fields two at a time. "Car", NUL, "CARS", NUL, NUL splits into "Car", "CARS" and
    // "", and the last has no partner, so the loop ends with one pair.
    for (size_t i = 0; i + 1 < f.size(); i += 2)
        if (!f[i].empty() && !f[i + 1].empty())
            t.emplace_back(f[i], f[i + 1]);
    return t;
}

void writeClassTable(const std::vector<std::pair<std::string, std::string>> &t)
{
    std::string data;
    for (const auto &[c, m] : t)
        data += c + '\0' + m + '\0';
    // The extra NUL closes the list. An empty table is not written at all; its key is removed.
    data += '\0';
    Profile prf;
    if (t.empty())
        prf.remove(APP_CLASSES, "ClassTable");
    else
        prf.write(APP_CLASSES, "ClassTable", data);
}

std::string classTableModule(const char *name)
{
    // The first matching row wins, in any case of letters. An empty result tells _somFindClass
    // that there is no module to load.
    for (const auto &[c, m] : classTable())
        if (strcasecmp(c.c_str(), name) == 0)
            return m;
    return std::string();
}

const std::vector<somMethodEntry> &abstractOverrides()
{
    // Each name must already exist in the parent's table, or somBuildClass refuses the whole
    // class.
    static const std::vector<somMethodEntry> v = {
        WP_ENTRY(WPAbstract, wpDelete), WP_ENTRY(WPAbstract, wpSaveImmediate),
        WP_ENTRY(WPAbstract, wpModifyPopupMenu), WP_ENTRY(WPAbstract, wpMenuItemSelected)};
    return v;
}

const std::vector<somMethodEntry> &abstractClassOverrides()
{
    static const std::vector<somMethodEntry> v = {WP_ENTRY(M_WPAbstract, wpclsQueryStyle),
                                                  WP_ENTRY(M_WPAbstract, wpclsNew)};
    return v;
}

} // namespace os2::wps
