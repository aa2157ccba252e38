// modules.cpp - modules loaded by name, exports by ordinal and by name.
//
// A module name without path or extension ("ZEQHook") is the shared
// library zeqhook.so, looked for case-insensitively in the current
// directory, then beside libos2.so (the platform's modules), then along
// LD_LIBRARY_PATH. Loading the same file again counts a reference.
#include "dosimpl.hpp"
#include "os2module.h"

#include <cerrno>
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program's own module handle (PIB pib_hmte); 0 means the same.
constexpr HMODULE HMOD_PROGRAM = 1;

// One loaded library. The dlopen handle in dl carries one dlopen reference however high refs goes;
// refs counts the DosLoadModule calls that DosFreeModule has not yet undone.
struct Module {
    void *dl;
    std::string path;   // host path
    ULONG refs;
};

// The lock guards mods and next. It is not recursive, so code holding it must not call back into a
// function that takes it. Handles start at 0x10, clear of 0 and HMOD_PROGRAM, and count upward, so
// a freed handle is not given to the next module loaded.
struct ModuleState {
    std::mutex lock;
    std::map<HMODULE, Module> mods;
    HMODULE next = 0x10;
};

// Built on first use, so a call made during another unit's static initialisation still finds a
// constructed map and mutex.
ModuleState &ms()
{
    static ModuleState s;
    return s;
}

std::string exePath()
{
    char buf[4096];
    // readlink does not terminate its result; one byte of the buffer is held back for the zero
    // written below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    buf[n] = 0;
    return buf;
}

// Asks the dynamic linker which object contains DosLoadModule and cuts off the file name. The
// result is empty when that is unknown or holds no slash, and findIn then skips the entry.
std::string platformDir()
{
    Dl_info info;
    if (dladdr((void *)&DosLoadModule, &info) && info.dli_fname) {
        std::string p = info.dli_fname;
        size_t s = p.rfind('/');
        if (s != std::string::npos)
            return s == 0 ? "/" : p.substr(0, s);
    }
    return std::string();
}

// file in dir, case-insensitively; empty when absent.
std::string findIn(const std::string &dir, const std::string &file)
{
    if (dir.empty())
        return std::string();
    std::string exact = dir + "/" + file;
    struct stat st;
    if (stat(exact.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return exact;
    // No regular file has the exact spelling, so the directory is scanned. If several names differ
    // only in case, the first one readdir returns wins; a directory of that name is passed over.
    DIR *d = opendir(dir.c_str());
    if (!d)
        return std::string();
    std::string found;
    while (struct dirent *e = readdir(d)) {
        if (strcasecmp(e->d_name, file.c_str()) == 0) {
            std::string p = dir + "/" + e->d_name;
            if (stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                found = p;
                break;
            }
        }
    }
    closedir(d);
    return found;
}

// Builds the directory list in search order and returns the first hit, so a library in the current
// directory hides one of the same name further along. Empty when nothing matches.
std::string searchModule(const std::string &file)
{
    std::vector<std::string> dirs;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd))
        dirs.push_back(cwd);
    dirs.push_back(platformDir());
    const char *lpv = std::getenv("LD_LIBRARY_PATH");
    std::string lp = lpv ? lpv : "";
    size_t pos = 0;
    // Empty list entries are dropped: "/a::/b" gives /a at position 0, nothing at 3, /b at 4, then
    // pos becomes 7, past the size of 6, and the loop ends.
    while (!lp.empty() && pos <= lp.size()) {
        size_t e = lp.find(':', pos);
        if (e == std::string::npos)
            e = lp.size();
        if (e > pos)
            dirs.push_back(lp.substr(pos, e - pos));
        pos = e + 1;
    }
    for (const auto &d : dirs) {
        std::string f = findIn(d, file);
        if (!f.empty())
            return f;
    }
    return std::string();
}

// Whether sym lies in the object of handle dl (not in one it depends on).
bool symbolInObject(void *dl, const void *sym)
{
    // Compares the link map of the handle with that of the object holding the address. If either
    // query fails, the symbol is accepted.
    struct link_map *lm = nullptr;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm)
        return true;
    Dl_info info;
    struct link_map *symMap = nullptr;
    if (!dladdr1(sym, &info, (void **)&symMap, RTLD_DL_LINKMAP) || !symMap)
        return true;
    return symMap == lm;
}

// dlsym on a handle also searches the libraries it depends on. Without the ownership check, a
// module with no table of its own would answer ordinals from a dependency's table.
const OS2ORDINAL *ordinalTable(void *dl)
{
    void *t = dlsym(dl, OS2_ORDINAL_TABLE_SYMBOL);
    if (!t || !symbolInObject(dl, t))
        return nullptr;
    return (const OS2ORDINAL *)t;
}

// The caller holds ms().lock. Either output may be null when it is not wanted, and both stay
// untouched when the handle is unknown. The program itself is not in the map, so it is answered
// first.
bool lookupLocked(HMODULE hmod, void **dl, std::string *path)
{
    if (hmod == 0 || hmod == HMOD_PROGRAM) {
        if (dl)
            *dl = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
        if (path)
            *path = exePath();
        return true;
    }
    auto it = ms().mods.find(hmod);
    if (it == ms().mods.end())
        return false;
    if (dl)
        *dl = it->second.dl;
    if (path)
        *path = it->second.path;
    return true;
}

} // namespace

namespace os2 {

bool moduleInfo(HMODULE hmod, void **dlhandle, std::string *hostPath)
{
    std::lock_guard<std::mutex> g(ms().lock);
    return lookupLocked(hmod, dlhandle, hostPath);
}

// Reverse of moduleInfo by linear search. A handle that did not come through DosLoadModule, the
// program's included, gives NULLHANDLE.
HMODULE moduleFromDlHandle(void *dlhandle)
{
    std::lock_guard<std::mutex> g(ms().lock);
    for (const auto &[h, m] : ms().mods)
        if (m.dl == dlhandle)
            return h;
    return NULLHANDLE;
}

} // namespace os2

using namespace os2::dos;

extern "C" {

// Works in three steps: turn the name into a host file, dlopen it, then either count a reference
// on an existing entry or add a new one. On failure the base name goes to copyOut with the
// caller's buffer.
APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod)
{
    if (!pszModname || !*pszModname || !phmod)
        return ERROR_INVALID_PARAMETER;
    std::string name = pszModname;
    std::string file;
    bool hasPath = name.find_first_of("\\/:") != std::string::npos;
    size_t slash = name.find_last_of("\\/:");
    std::string base = hasPath ? name.substr(slash + 1) : name;
    bool hasExt = base.find('.') != std::string::npos;
    if (hasPath) {
        std::string host;
        // An absolute host path that exists is taken as it stands; anything else goes through
        // drive resolution.
        if (name[0] == '/' && access(name.c_str(), F_OK) == 0)
            host = name;
        else if (resolve(name.c_str(), host) != NO_ERROR)
            host.clear();
        struct stat st;
        if (!host.empty() && stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            file = host;
        } else if (!host.empty() && !hasExt) {
            // "D:\DIR\NAME" is NAME's library in that directory.
            std::string dir = host.substr(0, host.rfind('/'));
            std::string lower;
            for (char c : base)
                lower += (char)std::tolower((unsigned char)c);
            file = findIn(dir.empty() ? "/" : dir, lower + ".so");
        }
    } else if (hasExt) {
        // The name is tried as given first. Only a missing .DLL falls back to the shared library:
        // "FOO.DLL" becomes "FOO.so", which findIn also matches as foo.so.
        file = searchModule(base);
        size_t dot = base.rfind('.');
        if (file.empty() && strcasecmp(base.c_str() + dot, ".DLL") == 0)
            file = searchModule(base.substr(0, dot) + ".so");
    } else {
        std::string lower;
        for (char c : base)
            lower += (char)std::tolower((unsigned char)c);
        file = searchModule(lower + ".so");
    }
    if (file.empty()) {
        copyOut(pszName, cbName, base);
        return ERROR_MOD_NOT_FOUND;
    }
    // The system's own modules are resident for the life of the process,
    // as on OS/2: entries taken from them stay valid after DosFreeModule.
    int flags = RTLD_NOW | RTLD_LOCAL;
    std::string fileName = file.substr(file.rfind('/') + 1);
    for (const char *sys : {"doscall1.so", "pmspl.so", "pmvdmp.so"})
        if (strcasecmp(fileName.c_str(), sys) == 0)
            flags |= RTLD_NODELETE;
    // Runs before the lock is taken, because the library's initialisers run inside dlopen and may
    // call functions here that need the lock. RTLD_NOW makes unresolved symbols fail at this point
    // instead of at a later call.
    void *dl = dlopen(file.c_str(), flags);
    if (!dl) {
        copyOut(pszName, cbName, base);
        return ERROR_BAD_EXE_FORMAT;
    }
    std::lock_guard<std::mutex> g(ms().lock);
    // dlopen returns the same handle for an object that is already loaded, so comparing handles
    // finds a repeat load even when it was named differently.
    for (auto &[h, m] : ms().mods) {
        if (m.dl == dl) {
            m.refs++;
            dlclose(dl);     // dlopen counted once more than we keep
            *phmod = h;
            return NO_ERROR;
        }
    }
    HMODULE h = ms().next++;
    char real[4096];
    // The resolved path is stored, so DosQueryModuleHandle compares against the real file's name,
    // not that of a symbolic link. If realpath fails, the path as found is kept.
    ms().mods[h] = Module{dl, realpath(file.c_str(), real) ? std::string(real) : file, 1};
    *phmod = h;
    if (pszName && cbName)
        pszName[0] = 0;
    return NO_ERROR;
}

// Drops one reference and unloads at zero. The program's handle is not in the map, so it gives
// ERROR_INVALID_HANDLE.
APIRET APIENTRY DosFreeModule(HMODULE hmod)
{
    void *dl = nullptr;
    {
        std::lock_guard<std::mutex> g(ms().lock);
        auto it = ms().mods.find(hmod);
        if (it == ms().mods.end())
            return ERROR_INVALID_HANDLE;
        if (--it->second.refs != 0)
            return NO_ERROR;
        // The entry leaves the map under the lock, so no lookup can find it any more. The rest
        // runs unlocked, since finalisers run by dlclose may call back into these functions.
        dl = it->second.dl;
        ms().mods.erase(it);
    }
    // Nothing of the module is called once it is gone: hooks it left
    // installed go first.
    if (os2::releaseModuleHooks)
        os2::releaseModuleHooks(hmod);
    dlclose(dl);
    return NO_ERROR;
}

// A nonzero ordinal decides alone and the name is then ignored; ordinal 0 selects lookup by name.
// *ppfn is written only on success.
APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN *ppfn)
{
    if (!ppfn)
        return ERROR_INVALID_PARAMETER;
    void *dl = nullptr;
    {
        std::lock_guard<std::mutex> g(ms().lock);
        if (!lookupLocked(hmod, &dl, nullptr))
            return ERROR_INVALID_HANDLE;
    }
    if (ordinal != 0) {
        const OS2ORDINAL *t = dl ? ordinalTable(dl) : nullptr;
        // An entry with ordinal 0 ends the table.
        for (; t && t->ordinal; t++) {
            if (t->ordinal == ordinal) {
                *ppfn = t->pfn;
                return NO_ERROR;
            }
        }
        return ERROR_INVALID_ORDINAL;
    }
    if (!pszName || !*pszName)
        return ERROR_INVALID_PARAMETER;
    // dlsym is case-sensitive, so an exact spelling wins before the table is searched.
    void *sym = dl ? dlsym(dl, pszName) : nullptr;
    if (sym) {
        *ppfn = (PFN)sym;
        return NO_ERROR;
    }
    // Exports are also known by their table names, case-insensitively
    // (OS/2 names entries in upper case).
    for (const OS2ORDINAL *t = dl ? ordinalTable(dl) : nullptr; t && t->ordinal; t++) {
        if (t->pszName && strcasecmp(t->pszName, pszName) == 0) {
            *ppfn = t->pfn;
            return NO_ERROR;
        }
    }
    return ERROR_PROC_NOT_FOUND;
}

// Compares base names up to their first dot, ignoring case: "C:\DLL\ZEQHOOK.DLL" becomes "ZEQHOOK"
// and matches a loaded zeqhook.so. It adds no reference. With equal names, the lowest handle is
// returned.
APIRET APIENTRY DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod)
{
    if (!pszModname || !phmod)
        return ERROR_INVALID_PARAMETER;
    std::string want = pszModname;
    size_t s = want.find_last_of("\\/:");
    if (s != std::string::npos)
        want = want.substr(s + 1);
    size_t dot = want.find('.');
    if (dot != std::string::npos)
        want.resize(dot);
    std::lock_guard<std::mutex> g(ms().lock);
    for (const auto &[h, m] : ms().mods) {
        std::string b = m.path.substr(m.path.rfind('/') + 1);
        size_t d = b.find('.');
        if (d != std::string::npos)
            b.resize(d);
        if (strcasecmp(b.c_str(), want.c_str()) == 0) {
            *phmod = h;
            return NO_ERROR;
        }
    }
    return ERROR_MOD_NOT_FOUND;
}

APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch)
{
    if (!pch)
        return ERROR_INVALID_PARAMETER;
    std::string host;
    {
        std::lock_guard<std::mutex> g(ms().lock);
        if (!lookupLocked(hmod, nullptr, &host))
            return ERROR_INVALID_HANDLE;
    }
    // Runs after the module lock is released; os2Path takes the drive lock. A file under no mapped
    // drive is reported by its host path.
    std::string name = os2::os2Path(host);
    if (name.empty())
        name = host;
    // cbName must cover the terminator: "C:\lib\a.so" has 11 characters and needs 12. A short
    // buffer is left unwritten.
    if (name.size() + 1 > cbName)
        return ERROR_BAD_LENGTH;
    std::memcpy(pch, name.c_str(), name.size() + 1);
    return NO_ERROR;
}

} // extern "C"

namespace os2::dos {
HMODULE programModule() { return HMOD_PROGRAM; }
}
