// somruntime.cpp - the class runtime: class objects, method tables built
// from the parent's, resolution by name, descent, the error handler, the
// trace level and the class manager's registry.
//
// An object is a header (its class) followed by the instance data of every
// class from the root down; a class object is an object of its metaclass
// whose first data word points at the class's record here. Method tables
// are built once, when the class is built, and never change afterwards, so
// calls take no lock; the registry of classes takes a recursive one
// because creating a class creates its parents and its metaclass.
#include "som.h"
#include "wpsinternal.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <vector>

// Builds classes at run time and calls their methods through tables looked up by name. Each class
// has a record in a registry that ignores case, and an object reaches its methods through the
// record its header points at. somBuildClass checks a description against the parent and
// metaclass, copies the parent's table, applies the new entries and registers the result. _somNew
// and _somFree then make and release instances, running somInit and somUninit around their life.
// The two root classes must exist before anything else, so the entry points that build or return
// them run bootstrapLocked first.
struct SOMAny {
    struct ClassRec *cls;
};

struct somMethodTabStruct {
    struct ClassRec *cls;
};

namespace {

// Orders class names without regard to case, so "wpfolder" and "WPFolder" are one key in the
// registry. Method names are kept in a separate map that does distinguish case.
struct CaseLess {
    bool operator()(const std::string &a, const std::string &b) const
    {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

} // namespace

// Owned by the registry, which never erases a record, so the raw pointers between records, in
// object headers and in class objects stay valid once the class is registered.
struct ClassRec {
    SOMClass *object = nullptr;          // the class object
    std::string name;
    ULONG major = 0, minor = 0;
    ClassRec *parent = nullptr;
    // The class of the class object: its record goes into that object's header, so class methods
    // are looked up there.
    ClassRec *meta = nullptr;
    ULONG ownSize = 0;                   // this class's instance data
    ULONG dataOffset = 0;                // where it lies in an object
    ULONG totalSize = 0;                 // whole object, header included
    // Holds inherited entries as well as the class's own, so a lookup is one search and never
    // climbs to the parent.
    std::unordered_map<std::string, somMethodPtr> methods;
    // Carries only a pointer back to this record. Its address is what a child class receives as
    // its parent's table.
    somMethodTabStruct mtab{};
};

namespace {

// A class object's data: the record pointer, then its metaclass's data.
struct ClassObject {
    SOMAny hdr;
    ClassRec *rec;
};

// The records sit behind unique_ptr so that their addresses do not change when they are moved into
// the map.
struct Registry {
    std::recursive_mutex lock;
    std::map<std::string, std::unique_ptr<ClassRec>, CaseLess> classes;
};

Registry &reg()
{
    static Registry r;
    return r;
}

// Written by defaultError and zeroed by somClearLastError. An error handler that does not pass
// through defaultError leaves it unchanged.
int lastError = 0;

void SOMLINK defaultError(int code, PCSZ file, int line)
{
    lastError = code;
    // The last decimal digit decides the wording: a code ending in 9 prints "fatal", any other
    // prints "warning". The handler returns in both cases, so the code that reported the error
    // must still leave by itself.
    std::fprintf(stderr, "SOM error %d (%s) in %s line %d\n", code,
                 code % 10 == 9 ? "fatal" : "warning", file ? file : "?", line);
}

// The argument must be a class object, because the cast reads the word after the header as a
// record pointer. A null pointer or an empty header gives null.
ClassRec *recOf(SOMClass *cls)
{
    if (!cls || !cls->cls)
        return nullptr;
    return reinterpret_cast<ClassObject *>(cls)->rec;
}

SOMAny *allocObject(ClassRec *cls)
{
    // calloc zeroes the instance data, so a class finds its fields null or 0 when somInit runs.
    auto *o = static_cast<SOMAny *>(std::calloc(1, cls->totalSize));
    if (o)
        o->cls = cls;
    return o;
}

// The classes at the root, built by hand: SOMObject (no data) and SOMClass
// (whose instances carry the record pointer), SOMClass being its own class.
ClassRec *somObjectRec = nullptr;
// Also marks that the roots are built. A class is a metaclass exactly when it descends from this
// record.
ClassRec *somClassRec = nullptr;

// Empty bodies put somInit and somUninit in the root table, which matters because an override is
// accepted only for a name already present.
void SOMLINK SOMObject_somInit(SOMObject *) {}
void SOMLINK SOMObject_somUninit(SOMObject *) {}

// The caller must hold the registry lock. Later calls return at once.
void bootstrapLocked()
{
    if (somClassRec)
        return;
    auto obj = std::make_unique<ClassRec>();
    obj->name = "SOMObject";
    obj->major = 1;
    obj->minor = 1;
    obj->dataOffset = sizeof(SOMAny);
    obj->totalSize = sizeof(SOMAny);
    obj->methods["somInit"] = (somMethodPtr)SOMObject_somInit;
    obj->methods["somUninit"] = (somMethodPtr)SOMObject_somUninit;
    auto cls = std::make_unique<ClassRec>();
    cls->name = "SOMClass";
    cls->major = 1;
    cls->minor = 1;
    cls->parent = obj.get();
    cls->ownSize = sizeof(ClassObject) - sizeof(SOMAny);
    cls->dataOffset = sizeof(SOMAny);
    cls->totalSize = sizeof(ClassObject);
    cls->methods = obj->methods;
    somObjectRec = obj.get();
    somClassRec = cls.get();
    // SOMObject's metaclass is SOMClass, whose parent is SOMObject. Neither record can be finished
    // before the other exists, so these links are set after both are allocated.
    obj->meta = somClassRec;
    cls->meta = somClassRec;
    for (ClassRec *r : {somObjectRec, somClassRec}) {
        auto *co = reinterpret_cast<ClassObject *>(allocObject(somClassRec));
        co->rec = r;
        r->object = reinterpret_cast<SOMClass *>(co);
        r->mtab.cls = r;
    }
    reg().classes["SOMObject"] = std::move(obj);
    reg().classes["SOMClass"] = std::move(cls);
}

// A class counts as descending from itself, and a null start gives false.
bool descends(const ClassRec *c, const ClassRec *a)
{
    for (; c; c = c->parent)
        if (c == a)
            return true;
    return false;
}

// Version 0.0 accepts any class. Otherwise the major number must match and the minor be at least
// the one asked: a 1.2 class satisfies 1.1 but neither 1.3 nor 2.0.
bool versionFits(const ClassRec *c, ULONG major, ULONG minor)
{
    if (major == 0 && minor == 0)
        return true;
    return c->major == major && c->minor >= minor;
}

} // namespace

extern "C" {

somTD_SOMError *SOMError = defaultError;
int SOM_TraceLevel = 0;
SOMClassMgr *SOMClassMgrObject = nullptr;

int SOMLINK somLastErrorCode(void) { return lastError; }
void SOMLINK somClearLastError(void) { lastError = 0; }

int SOMLINK somPrintf(PCSZ fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = std::vprintf(fmt, ap);
    va_end(ap);
    // Flushed on each call so that the text appears at once even when standard output is buffered,
    // as it is into a pipe.
    std::fflush(stdout);
    return n;
}

SOMClassMgr *SOMLINK somEnvironmentNew(void)
{
    // somBuildClass takes this lock again below, which the recursive mutex permits. Once the
    // manager exists, later calls return the same object.
    std::lock_guard<std::recursive_mutex> g(reg().lock);
    bootstrapLocked();
    if (!SOMClassMgrObject) {
        somStaticClassInfo ci{};
        ci.pszClassName = "SOMClassMgr";
        ci.ulMajorVersion = 1;
        ci.ulMinorVersion = 1;
        ci.parentClass = somObjectRec->object;
        SOMClass *mgrClass = somBuildClass(&ci);
        SOMClassMgrObject = mgrClass ? _somNew(mgrClass) : nullptr;
    }
    return SOMClassMgrObject;
}

SOMClass *SOMLINK SOMObjectNewClass(ULONG major, ULONG minor)
{
    // somObjectRec is null until the environment has been set up, so this call has to come before
    // the version test.
    somEnvironmentNew();
    return versionFits(somObjectRec, major, minor) ? somObjectRec->object : nullptr;
}

SOMClass *SOMLINK SOMClassNewClass(ULONG major, ULONG minor)
{
    somEnvironmentNew();
    return versionFits(somClassRec, major, minor) ? somClassRec->object : nullptr;
}

SOMClass *SOMLINK somBuildClass(const somStaticClassInfo *ci)
{
    if (!ci || !ci->pszClassName || !*ci->pszClassName) {
        SOM_Error(SOMERROR_NoParentClass);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> g(reg().lock);
    bootstrapLocked();
    // A name already registered, in whatever case, is an error here. Callers that want the
    // existing class must look it up first.
    if (reg().classes.count(ci->pszClassName)) {
        SOM_Error(SOMERROR_ClassExists);
        return nullptr;
    }
    ClassRec *parent = recOf(ci->parentClass);
    if (!parent) {
        SOM_Error(SOMERROR_NoParentClass);
        return nullptr;
    }
    ClassRec *meta = ci->metaClass ? recOf(ci->metaClass) : parent->meta;
    // The metaclass must descend from the parent's metaclass so that every class method the
    // parent's class object answers is also answered by the child's. A child of WPFileSystem may
    // use M_WPFolder, but M_WPAbstract is refused because it does not descend from M_WPFileSystem.
    if (!meta || !descends(meta, somClassRec) || !descends(meta, parent->meta)) {
        SOM_Error(ci->metaClass && meta ? SOMERROR_BadMetaClass : SOMERROR_NoMetaClass);
        return nullptr;
    }
    auto rec = std::make_unique<ClassRec>();
    rec->name = ci->pszClassName;
    rec->major = ci->ulMajorVersion;
    rec->minor = ci->ulMinorVersion;
    rec->parent = parent;
    rec->meta = meta;
    // Rounds the instance data up to a multiple of four: 5 bytes become 8, 8 stay 8 and 0 stays 0.
    rec->ownSize = (ci->cbInstanceData + 3) & ~3UL;
    // The new data begins where the parent's object ends, so code compiled for the parent finds
    // its own fields at the same offset in a child object.
    rec->dataOffset = parent->totalSize;
    rec->totalSize = parent->totalSize + rec->ownSize;
    // New methods go in before the overrides are applied, so an override may also name a method
    // this same class introduces.
    rec->methods = parent->methods;
    for (ULONG i = 0; i < ci->cNewMethods; i++)
        if (ci->aNewMethods[i].pszMethod)
            rec->methods[ci->aNewMethods[i].pszMethod] = ci->aNewMethods[i].pfn;
    for (ULONG i = 0; i < ci->cOverrides; i++) {
        const somMethodEntry &e = ci->aOverrides[i];
        if (!e.pszMethod)
            continue;
        auto it = rec->methods.find(e.pszMethod);
        // An unknown override abandons the whole class. Nothing has been registered or written to
        // the caller's structures yet, and the record is freed with rec.
        if (it == rec->methods.end()) {
            SOM_Error(SOMERROR_MethodNotFound);
            return nullptr;
        }
        it->second = e.pfn;
    }
    // The size comes from the metaclass, not from the class being built, because this object is an
    // instance of the metaclass.
    SOMAny *o = allocObject(meta);
    if (!o)
        return nullptr;
    reinterpret_cast<ClassObject *>(o)->rec = rec.get();
    rec->object = reinterpret_cast<SOMClass *>(o);
    rec->mtab.cls = rec.get();
    // The caller's structures are filled before wpclsInitData runs, so that method can already use
    // them.
    if (ci->pClassData)
        ci->pClassData->classObject = rec->object;
    if (ci->pCClassData) {
        ci->pCClassData->parentMtab = &parent->mtab;
        // This offset is the token that somDataResolve later adds to an object's address.
        ci->pCClassData->instanceDataToken = rec->dataOffset;
    }
    SOMClass *made = rec->object;
    // Worked out before the record is moved into the registry, since rec is null afterwards. A
    // metaclass gets no wpclsInitData call.
    bool isMeta = descends(rec.get(), somClassRec);
    reg().classes[rec->name] = std::move(rec);
    // A shell class is ready for its objects once its class data is set up.
    if (!isMeta)
        if (auto init = (void(SOMLINK *)(SOMClass *))somResolveByName(made, "wpclsInitData"))
            init(made);
    return made;
}

SOMClass *SOMLINK _somClassFromName(SOMClassMgr *mgr, PCSZ name)
{
    if (!name)
        return nullptr;
    std::lock_guard<std::recursive_mutex> g(reg().lock);
    // Only looks; it never builds or loads a class. The manager argument is not used.
    auto it = reg().classes.find(name);
    return it == reg().classes.end() ? nullptr : it->second->object;
}

SOMClass *SOMLINK _somFindClass(SOMClassMgr *mgr, PCSZ name, ULONG major, ULONG minor)
{
    if (!name || !*name)
        return nullptr;
    std::lock_guard<std::recursive_mutex> g(reg().lock);
    // Tries the registry, then the built-in table, then the module named in the profile's class
    // table, and stops at the first that yields a class.
    SOMClass *c = _somClassFromName(mgr, name);
    if (!c)
        c = os2::wps::builtinClass(name);
    if (!c) {
        std::string module = os2::wps::classTableModule(name);
        if (!module.empty())
            c = _somLoadClassFromModule(mgr, name, module.c_str());
    }
    if (!c)
        return nullptr;
    // The version is compared last, so a class built or loaded above stays registered even when
    // null is returned for its version.
    return versionFits(recOf(c), major, minor) ? c : nullptr;
}

SOMClass *SOMLINK _somLoadClassFromModule(SOMClassMgr *mgr, PCSZ name, PCSZ module)
{
    if (!name || !module)
        return nullptr;
    std::lock_guard<std::recursive_mutex> g(reg().lock);
    HMODULE hmod = 0;
    char bad[260] = "";
    if (DosLoadModule(bad, sizeof bad, module, &hmod) != NO_ERROR)
        return nullptr;
    // The creation function is "<class>NewClass" in the module's export
    // table; the module stays loaded while its class exists.
    std::string fn = std::string(name) + "NewClass";
    PFN pfn = nullptr;
    // Ordinal 0 asks for the entry by name.
    if (DosQueryProcAddr(hmod, 0, fn.c_str(), &pfn) != NO_ERROR || !pfn) {
        DosFreeModule(hmod);
        return nullptr;
    }
    // A class already made answers from its class data; the reference
    // taken by this load is then given back.
    bool had = _somClassFromName(mgr, name) != nullptr;
    // Passes version 0.0, which asks for any version; _somFindClass makes the real comparison
    // afterwards.
    SOMClass *c = reinterpret_cast<SOMClass *(SOMLINK *)(ULONG, ULONG)>(pfn)(0, 0);
    if (!c || had)
        DosFreeModule(hmod);
    return c;
}

somMethodPtr SOMLINK somClassResolveByName(SOMClass *cls, PCSZ method)
{
    // Searches the methods of the class's instances. somResolveByName on the same class object
    // searches its metaclass's methods instead.
    ClassRec *r = recOf(cls);
    if (!r || !method)
        return nullptr;
    auto it = r->methods.find(method);
    return it == r->methods.end() ? nullptr : it->second;
}

somMethodPtr SOMLINK somResolveByName(SOMObject *obj, PCSZ method)
{
    if (!obj || !obj->cls || !method)
        return nullptr;
    auto it = obj->cls->methods.find(method);
    return it == obj->cls->methods.end() ? nullptr : it->second;
}

somMethodPtr SOMLINK somParentResolveByName(somMethodTab *mtab, PCSZ method)
{
    // An override passes the table of its own class's parent, not that of the object's class.
    // Otherwise an object of a further subclass would find the same override again and recurse
    // without end.
    if (!mtab || !mtab->cls || !method)
        return nullptr;
    auto it = mtab->cls->methods.find(method);
    return it == mtab->cls->methods.end() ? nullptr : it->second;
}

SOMClass *SOMLINK somMethodTabClass(somMethodTab *mtab)
{
    return mtab && mtab->cls ? mtab->cls->object : nullptr;
}

SOMObject *SOMLINK _somNew(SOMClass *cls)
{
    ClassRec *r = recOf(cls);
    // Metaclasses are refused because their instances are class objects, which need a record and
    // come only from somBuildClass.
    if (!r || descends(r, somClassRec))
        return nullptr;
    SOMAny *o = allocObject(r);
    if (!o)
        return nullptr;
    if (auto init = (void(SOMLINK *)(SOMObject *))somResolveByName(o, "somInit"))
        init(o);
    return o;
}

void SOMLINK _somFree(SOMObject *obj)
{
    // Class objects are left alone, since the registry's records and the existing instances still
    // refer to them.
    if (!obj || !obj->cls || descends(obj->cls, somClassRec))
        return;
    if (auto uninit = (void(SOMLINK *)(SOMObject *))somResolveByName(obj, "somUninit"))
        uninit(obj);
    obj->cls = nullptr;
    std::free(obj);
}

SOMClass *SOMLINK _somGetClass(SOMObject *obj)
{
    return obj && obj->cls ? obj->cls->object : nullptr;
}

PCSZ SOMLINK _somGetName(SOMClass *cls)
{
    ClassRec *r = recOf(cls);
    // The text belongs to the class record, so the caller must not free it.
    return r ? r->name.c_str() : nullptr;
}

PCSZ SOMLINK _somGetClassName(SOMObject *obj)
{
    return obj && obj->cls ? obj->cls->name.c_str() : nullptr;
}

SOMClass *SOMLINK _somGetParent(SOMClass *cls)
{
    ClassRec *r = recOf(cls);
    return r && r->parent ? r->parent->object : nullptr;
}

BOOL SOMLINK _somGetVersionNumbers(SOMClass *cls, PULONG pulMajor, PULONG pulMinor)
{
    ClassRec *r = recOf(cls);
    if (!r)
        return FALSE;
    if (pulMajor)
        *pulMajor = r->major;
    if (pulMinor)
        *pulMinor = r->minor;
    return TRUE;
}

ULONG SOMLINK _somGetInstanceSize(SOMClass *cls)
{
    ClassRec *r = recOf(cls);
    // Counts the header and all inherited data, not just what this class adds.
    return r ? r->totalSize : 0;
}

BOOL SOMLINK _somDescendedFrom(SOMClass *cls, SOMClass *ancestor)
{
    ClassRec *c = recOf(cls), *a = recOf(ancestor);
    return c && a && descends(c, a) ? TRUE : FALSE;
}

BOOL SOMLINK _somIsA(SOMObject *obj, SOMClass *cls)
{
    ClassRec *a = recOf(cls);
    return obj && obj->cls && a && descends(obj->cls, a) ? TRUE : FALSE;
}

BOOL SOMLINK _somIsClass(SOMObject *obj)
{
    return obj && obj->cls && descends(obj->cls, somClassRec) ? TRUE : FALSE;
}

PVOID SOMLINK somDataResolve(SOMObject *obj, somDToken token)
{
    // Valid tokens run from the end of the header up to the object's size. With an 8-byte header
    // and 8 bytes of data, token 8 is accepted and 16 is refused; 16 is also the token of a
    // subclass that adds no data, so that class gets null.
    if (!obj || !obj->cls || token < sizeof(SOMAny) || token >= obj->cls->totalSize)
        return nullptr;
    return reinterpret_cast<char *>(obj) + token;
}

} // extern "C"
