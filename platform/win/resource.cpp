// resource.cpp - the resource registry of modules, strings and messages.
//
// Each module registers its tables from a static constructor. The module
// is identified by the dynamic loader's link map of the image that holds
// the table, so the program (hmod NULLHANDLE) and every shared library
// loaded through DosLoadModule find their own resources and no others.
#include "os2.h"
#include "resources.hpp"
#include "os2test_wm.h"

#include <dlfcn.h>
#include <link.h>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "dosinternal.hpp"

namespace os2 {
namespace {

struct Table {
    const OS2RESOURCE *entries;
    const void *linkMap;      // link_map of the image holding the table
    std::string path;         // its file (the program: empty)
};

struct Registry {
    std::mutex lock;
    std::vector<Table> tables;
};

Registry &registry()
{
    static Registry *r = new Registry;   // outlives every module's destructors
    return *r;
}

const void *linkMapOf(const void *addr, std::string *path)
{
    Dl_info info{};
    struct link_map *lm = nullptr;
    if (!dladdr1(addr, &info, reinterpret_cast<void **>(&lm), RTLD_DL_LINKMAP) || !lm)
        return nullptr;
    if (path)
        *path = lm->l_name ? lm->l_name : "";
    return lm;
}

const void *programLinkMap()
{
    void *h = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    struct link_map *lm = nullptr;
    if (h) {
        if (dlinfo(h, RTLD_DI_LINKMAP, &lm) != 0)
            lm = nullptr;
        dlclose(h);
    }
    return lm;
}

std::string canonical(const std::string &p)
{
    char buf[PATH_MAX];
    if (!p.empty() && realpath(p.c_str(), buf))
        return buf;
    return p;
}

// The link map a module handle stands for: the program for NULLHANDLE,
// else what the module loader says about the handle.
const void *linkMapOfModule(HMODULE hmod, std::string *path)
{
    if (hmod == NULLHANDLE)
        return programLinkMap();
    void *dl = nullptr;
    std::string file;
    if (moduleInfo(hmod, &dl, &file)) {
        if (path)
            *path = file;
        struct link_map *lm = nullptr;
        if (dl && dlinfo(dl, RTLD_DI_LINKMAP, &lm) == 0 && lm)
            return lm;
        return nullptr;
    }
    return nullptr;
}

const OS2RESOURCE *findIn(const OS2RESOURCE *t, ULONG type, ULONG id)
{
    for (; t && t->type != 0; ++t)
        if (t->type == type && t->id == id)
            return t;
    return nullptr;
}

} // namespace

const ResourceEntry *findResource(HMODULE hmod, ULONG type, ULONG id)
{
    std::string path;
    const void *lm = linkMapOfModule(hmod, &path);
    Registry &r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    for (const Table &t : r.tables)
        if (lm && t.linkMap == lm)
            if (const OS2RESOURCE *e = findIn(t.entries, type, id))
                return e;
    // A handle the loader knows only by file: match the image's path.
    if (!lm && hmod != NULLHANDLE && !path.empty()) {
        std::string want = canonical(path);
        for (const Table &t : r.tables)
            if (!t.path.empty() && canonical(t.path) == want)
                if (const OS2RESOURCE *e = findIn(t.entries, type, id))
                    return e;
    }
    return nullptr;
}

} // namespace os2

extern "C" BOOL APIENTRY WinRegisterResources(const OS2RESOURCE *paTable)
{
    if (!paTable)
        return FALSE;
    os2::Table t;
    t.entries = paTable;
    t.linkMap = os2::linkMapOf(paTable, &t.path);
    if (!t.linkMap)
        return FALSE;
    os2::Registry &r = os2::registry();
    std::lock_guard<std::mutex> g(r.lock);
    r.tables.push_back(std::move(t));
    return TRUE;
}

extern "C" BOOL APIENTRY WinUnregisterResources(const OS2RESOURCE *paTable)
{
    os2::Registry &r = os2::registry();
    std::lock_guard<std::mutex> g(r.lock);
    for (auto it = r.tables.begin(); it != r.tables.end(); ++it)
        if (it->entries == paTable) {
            r.tables.erase(it);
            return TRUE;
        }
    return FALSE;
}

namespace {
LONG loadText(HMODULE hmod, ULONG type, ULONG id, LONG cchMax, PSZ pchBuffer)
{
    if (!pchBuffer || cchMax <= 0)
        return 0;
    pchBuffer[0] = '\0';
    const os2::ResourceEntry *e = os2::findResource(hmod, type, id);
    if (!e || !e->data)
        return 0;
    const char *s = static_cast<const char *>(e->data);
    size_t n = e->size ? strnlen(s, e->size) : strlen(s);
    if (n > (size_t)(cchMax - 1))
        n = (size_t)(cchMax - 1);
    memcpy(pchBuffer, s, n);
    pchBuffer[n] = '\0';
    return (LONG)n;
}
} // namespace

extern "C" LONG APIENTRY WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer)
{
    return loadText(hmod, RT_STRING, id, cchMax, pchBuffer);
}

extern "C" LONG APIENTRY WinLoadMessage(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer)
{
    return loadText(hmod, RT_MESSAGE, id, cchMax, pchBuffer);
}

namespace os2test {

const void *resourceData(HMODULE hmod, ULONG type, ULONG id)
{
    const os2::ResourceEntry *e = os2::findResource(hmod, type, id);
    return e ? e->data : nullptr;
}

} // namespace os2test
