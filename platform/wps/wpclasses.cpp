// wpclasses.cpp - the built-in classes and metaclasses, built on first use
// from one table: name, parent, metaclass, the methods each introduces and
// those it overrides.
#include "wpsinternal.hpp"

#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

namespace os2::wps {

// Describes each built-in class as a row in one table and turns the row into a real class the
// first time it is asked for. Requests arrive by name, through the exported creation functions,
// builtinClass or parentTable, and end in build, which first obtains the parent and the metaclass
// the same way. The finished class object is kept in the row, so later requests return it
// directly. One recursive lock covers the lookup and the building.
void objectMethods(std::vector<somMethodEntry> &intro, std::vector<somMethodEntry> &overrides,
                   std::vector<somMethodEntry> &classIntro);
somCClassDataStructure &objectClassData();
const std::vector<somMethodEntry> &fileSystemNew();
const std::vector<somMethodEntry> &fileSystemClassOverrides();
const std::vector<somMethodEntry> &dataFileOverrides();
const std::vector<somMethodEntry> &folderNew();
const std::vector<somMethodEntry> &folderOverrides();
const std::vector<somMethodEntry> &folderClassOverrides();
const std::vector<somMethodEntry> &shadowNew();
const std::vector<somMethodEntry> &shadowOverrides();
const std::vector<somMethodEntry> &shadowClassOverrides();
const std::vector<somMethodEntry> &programNew();
const std::vector<somMethodEntry> &programOverrides();
const std::vector<somMethodEntry> &programClassOverrides();

namespace {

// The version every built-in class is registered with, and the highest that newClass accepts.
constexpr ULONG BUILTIN_MAJOR = 1, BUILTIN_MINOR = 2;

struct Builtin {
    const char *name;
    const char *parent;     // "" for the root classes
    const char *meta;       // "" to take the parent's
    ULONG cbData;
    std::vector<somMethodEntry> intro, overrides;
    // Filled by somBuildClass; a non-null classObject is the sign that the row has been built.
    somClassDataStructure classData{};
    somCClassDataStructure cclassData{};
};

// Recursive because build calls builtinClass for the parent and metaclass, which takes the lock
// again.
std::recursive_mutex &buildLock()
{
    static std::recursive_mutex m;
    return m;
}

std::vector<Builtin> &builtins()
{
    // Filled once, on first use. The order of the rows does not matter, since build follows the
    // parent and metaclass names.
    static std::vector<Builtin> table = [] {
        std::vector<somMethodEntry> objIntro, objOverrides, clsIntro;
        objectMethods(objIntro, objOverrides, clsIntro);
        std::vector<Builtin> t;
        t.push_back({"M_WPObject", "SOMClass", "", 0, clsIntro, {}});
        // The one row with instance data, a single pointer to the object's state. The rows below
        // add 0 bytes and inherit that pointer.
        t.push_back({"WPObject", "SOMObject", "M_WPObject", sizeof(ObjState *), objIntro, objOverrides});
        t.push_back({"M_WPAbstract", "M_WPObject", "", 0, {}, abstractClassOverrides()});
        t.push_back({"WPAbstract", "WPObject", "M_WPAbstract", 0, {}, abstractOverrides()});
        t.push_back({"M_WPFileSystem", "M_WPObject", "", 0, {}, fileSystemClassOverrides()});
        t.push_back({"WPFileSystem", "WPObject", "M_WPFileSystem", 0, fileSystemNew(), {}});
        t.push_back({"M_WPDataFile", "M_WPFileSystem", "", 0, {}, {}});
        t.push_back({"WPDataFile", "WPFileSystem", "M_WPDataFile", 0, {}, dataFileOverrides()});
        t.push_back({"M_WPFolder", "M_WPFileSystem", "", 0, {}, folderClassOverrides()});
        t.push_back({"WPFolder", "WPFileSystem", "M_WPFolder", 0, folderNew(), folderOverrides()});
        t.push_back({"M_WPDesktop", "M_WPFolder", "", 0, {}, {}});
        t.push_back({"WPDesktop", "WPFolder", "M_WPDesktop", 0, {}, {}});
        t.push_back({"M_WPProgram", "M_WPAbstract", "", 0, {}, programClassOverrides()});
        t.push_back({"WPProgram", "WPAbstract", "M_WPProgram", 0, programNew(), programOverrides()});
        t.push_back({"M_WPShadow", "M_WPAbstract", "", 0, {}, shadowClassOverrides()});
        t.push_back({"WPShadow", "WPAbstract", "M_WPShadow", 0, shadowNew(), shadowOverrides()});
        return t;
    }();
    return table;
}

Builtin *findBuiltin(const char *name)
{
    // Ignores case, as the registry of classes does, so both agree on which names are the same.
    for (Builtin &b : builtins())
        if (strcasecmp(b.name, name) == 0)
            return &b;
    return nullptr;
}

SOMClass *build(Builtin &b)
{
    if (b.classData.classObject)
        return b.classData.classObject;
    somEnvironmentNew();
    // Recursion ends at the root classes. For WPFolder it builds WPFileSystem, which first needs
    // WPObject, and only then M_WPFolder.
    SOMClass *parent = builtinClass(b.parent);
    // An empty name passes null, and somBuildClass then takes the parent's metaclass. The
    // metaclasses here all use this and so end up with SOMClass as their own class.
    SOMClass *meta = *b.meta ? builtinClass(b.meta) : nullptr;
    if (!parent || (*b.meta && !meta)) {
        SOM_Error(parent ? SOMERROR_NoMetaClass : SOMERROR_NoParentClass);
        return nullptr;
    }
    somStaticClassInfo ci{};
    ci.pszClassName = b.name;
    ci.ulMajorVersion = BUILTIN_MAJOR;
    ci.ulMinorVersion = BUILTIN_MINOR;
    ci.parentClass = parent;
    ci.metaClass = meta;
    ci.cbInstanceData = b.cbData;
    ci.aNewMethods = b.intro.data();
    ci.cNewMethods = (ULONG)b.intro.size();
    ci.aOverrides = b.overrides.data();
    ci.cOverrides = (ULONG)b.overrides.size();
    ci.pClassData = &b.classData;
    // WPObject's offset token goes into a structure reached through objectClassData, outside this
    // table. The copy made after the build keeps this row complete, because parentTable reads the
    // parent's table from the row.
    ci.pCClassData = strcmp(b.name, "WPObject") == 0 ? &objectClassData() : &b.cclassData;
    if (!somBuildClass(&ci))
        return nullptr;
    if (strcmp(b.name, "WPObject") == 0)
        b.cclassData = objectClassData();
    return b.classData.classObject;
}

SOMClass *newClass(const char *name, ULONG major, ULONG minor)
{
    // With 1.2 as the limit, 1.3 and 2.0 are refused while 1.1 and 0.0 pass.
    if (major > BUILTIN_MAJOR || (major == BUILTIN_MAJOR && minor > BUILTIN_MINOR)) {
        SOM_Error(SOMERROR_BadVersion);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> g(buildLock());
    Builtin *b = findBuiltin(name);
    return b ? build(*b) : nullptr;
}

} // namespace

SOMClass *builtinClass(const char *name)
{
    if (!name || !*name)
        return nullptr;
    // The two roots are made by the runtime and have no row here, so they are answered before the
    // search.
    if (strcmp(name, "SOMObject") == 0)
        return SOMObjectNewClass(0, 0);
    if (strcmp(name, "SOMClass") == 0)
        return SOMClassNewClass(0, 0);
    std::lock_guard<std::recursive_mutex> g(buildLock());
    Builtin *b = findBuiltin(name);
    // Null for a name that is not built in, which lets _somFindClass go on to the class table.
    return b ? build(*b) : nullptr;
}

somMethodTab *parentTable(const char *className)
{
    std::lock_guard<std::recursive_mutex> g(buildLock());
    Builtin *b = findBuiltin(className);
    // Builds the class if need be, because parentMtab is set only then. The argument names the
    // overriding class, not its parent: "WPShadow" yields WPAbstract's table.
    if (!b || !build(*b))
        return nullptr;
    return b->cclassData.parentMtab;
}

} // namespace os2::wps

// For WPFolder this defines WPFolderNewClass, which passes the name "WPFolder" to newClass. It
// follows the same "<class>NewClass" pattern that _somLoadClassFromModule looks for in modules.
#define WP_NEWCLASS(cls) \
    SOMClass *SOMLINK cls##NewClass(ULONG major, ULONG minor) \
    { \
        return os2::wps::newClass(#cls, major, minor); \
    }

using os2::wps::newClass;

extern "C" {
WP_NEWCLASS(WPObject)
WP_NEWCLASS(M_WPObject)
WP_NEWCLASS(WPAbstract)
WP_NEWCLASS(M_WPAbstract)
WP_NEWCLASS(WPFileSystem)
WP_NEWCLASS(M_WPFileSystem)
WP_NEWCLASS(WPDataFile)
WP_NEWCLASS(M_WPDataFile)
WP_NEWCLASS(WPFolder)
WP_NEWCLASS(M_WPFolder)
WP_NEWCLASS(WPDesktop)
WP_NEWCLASS(M_WPDesktop)
WP_NEWCLASS(WPProgram)
WP_NEWCLASS(M_WPProgram)
WP_NEWCLASS(WPShadow)
WP_NEWCLASS(M_WPShadow)
}
