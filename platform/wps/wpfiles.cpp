// wpfiles.cpp - objects over files: WPFileSystem, WPDataFile, WPFolder
// (and the desktop and applications folders over directories), WPShadow
// over symbolic links; the objects kept by path; identifiers kept with
// the files.
//
// A file's object is made when its folder is populated or its path is
// asked for, and is kept for the life of the process (others may hold it),
// so a folder read again reuses the objects of the names it still has.
#include "wpsinternal.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <map>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace os2::wps {

namespace {

constexpr const char *XATTR_OBJECTID = "user.os2.objectid";

struct PathObjects {
    std::recursive_mutex lock;
    std::map<std::string, WPObject *> byPath;
    WPObject *desktop = nullptr;
    WPObject *applications = nullptr;
};

PathObjects &paths()
{
    static PathObjects p;
    return p;
}

SOMClass *classNamed(const char *name)
{
    return _somFindClass(SOMClassMgrObject ? SOMClassMgrObject : somEnvironmentNew(), name, 0, 0);
}

std::string baseName(const std::string &p)
{
    size_t s = p.rfind('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

bool endsWith(const std::string &s, const char *suffix)
{
    size_t n = std::strlen(suffix);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

std::string readXattrId(const std::string &path)
{
    char buf[CCHMAXPATH];
    ssize_t n = getxattr(path.c_str(), XATTR_OBJECTID, buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    buf[n] = 0;
    return buf;
}

// The title of a directory: the Name of its .directory entry, else its name.
std::string folderTitle(const std::string &dir, std::vector<std::string> *order)
{
    std::string meta = dir + "/.directory";
    struct stat st;
    if (stat(meta.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        DesktopEntry e = readDesktopEntry(meta);
        if (order)
            *order = e.order;
        if (!e.name.empty())
            return e.name;
    }
    std::string b = baseName(dir);
    return b.empty() ? dir : b;
}

// Fills a new object's state from what is on disk; a program's entry may
// have been read already.
void describe(WPObject *obj, ObjState *st, const std::string &path, WPObject *folder,
              DesktopEntry *entry = nullptr)
{
    st->path = path;
    st->folder = folder;
    std::string name = baseName(path);
    switch (st->kind) {
    case Kind::Shadow: {
        char real[PATH_MAX];
        // A loop or a link to itself resolves to nothing: a broken shadow.
        if (realpath(path.c_str(), real))
            st->linkTarget = real;
        st->title = name;
        if (endsWith(st->title, ".desktop"))
            st->title.resize(st->title.size() - 8);
        break;
    }
    case Kind::Folder:
        st->dirs = {path};
        st->title = folderTitle(path, nullptr);
        st->objectId = readXattrId(path);
        break;
    case Kind::Program:
        st->entry = entry ? std::move(*entry) : readDesktopEntry(path);
        st->title = st->entry.name.empty() ? name : st->entry.name;
        st->objectId = st->entry.objectId;
        break;
    default:
        st->title = name;
        st->objectId = readXattrId(path);
        break;
    }
    if (st->title.empty())
        st->title = path;
}

// The class of a path, from what lstat and a desktop entry say; a
// program's entry is handed back so that it is read once.
Kind kindOf(const std::string &path, const struct stat &st, DesktopEntry *entry = nullptr)
{
    if (S_ISLNK(st.st_mode))
        return Kind::Shadow;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    if (S_ISREG(st.st_mode) && endsWith(path, ".desktop") && (size_t)st.st_size <= MAX_ENTRY_BYTES) {
        DesktopEntry e = readDesktopEntry(path);
        if (e.loaded && e.type == "Application") {
            if (entry)
                *entry = std::move(e);
            return Kind::Program;
        }
    }
    return Kind::DataFile;
}

const char *classOfKind(Kind k)
{
    switch (k) {
    case Kind::Shadow: return "WPShadow";
    case Kind::Folder: return "WPFolder";
    case Kind::Desktop: return "WPDesktop";
    case Kind::Applications: return "WPFolder";
    case Kind::Program: return "WPProgram";
    case Kind::Abstract: return "WPAbstract";
    default: return "WPDataFile";
    }
}

WPObject *makeObject(Kind k)
{
    SOMClass *cls = classNamed(classOfKind(k));
    WPObject *obj = cls ? _somNew(cls) : nullptr;
    if (ObjState *st = state(obj))
        st->kind = k;
    return obj;
}

struct Entry {
    std::string name, path;
};

// A directory's entries (hidden ones left out); false when unreadable.
bool listDirectory(const std::string &dir, std::vector<Entry> &out)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return false;
    while (struct dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        out.push_back({e->d_name, dir + "/" + e->d_name});
    }
    closedir(d);
    return true;
}

// ---- WPFileSystem -----------------------------------------------------

BOOL SOMLINK WPFileSystem_wpQueryFilename(WPFileSystem *self, PSZ buf, BOOL fQualified)
{
    ObjState *st = state(self);
    if (!st || !buf || st->path.empty())
        return FALSE;
    std::string s = fQualified ? os2::os2Path(st->path) : baseName(st->path);
    if (s.size() >= CCHMAXPATH)
        return FALSE;
    std::memcpy(buf, s.c_str(), s.size() + 1);
    return TRUE;
}

ULONG SOMLINK M_WPFileSystem_wpclsQueryDefaultView(M_WPObject *cls)
{
    return OPEN_RUNNING;
}

HWND SOMLINK WPDataFile_wpOpen(WPObject *self, HWND hwndCnr, ULONG view, ULONG param)
{
    ObjState *st = state(self);
    if (!st || (view != OPEN_DEFAULT && view != OPEN_RUNNING))
        return NULLHANDLE;
    // A started program has no frame of ours: a non-zero result says it ran.
    return openWithOpener(st->path) ? (HWND)1 : NULLHANDLE;
}

// ---- WPFolder ---------------------------------------------------------

BOOL SOMLINK WPFolder_wpPopulate(WPFolder *self, ULONG reserved, PCSZ pszPath, BOOL fFoldersOnly)
{
    ObjState *st = state(self);
    if (!st)
        return FALSE;
    std::lock_guard<std::recursive_mutex> g(paths().lock);
    if (st->populated)
        return TRUE;
    std::vector<std::string> order;
    bool anyRead = false;
    std::vector<Entry> entries;
    std::map<std::string, bool> seen;
    for (const std::string &dir : st->dirs) {
        std::vector<Entry> part;
        if (!listDirectory(dir, part))
            continue;
        anyRead = true;
        if (order.empty())
            folderTitle(dir, &order);
        // An earlier directory's entry hides a later one of the same name
        // (the applications directories' precedence).
        for (Entry &e : part)
            if (!seen[e.name]) {
                seen[e.name] = true;
                entries.push_back(std::move(e));
            }
    }
    std::vector<WPObject *> contents;
    if (st->kind == Kind::Desktop)
        if (WPObject *apps = applicationsFolder())
            contents.push_back(apps);
    std::vector<WPObject *> files;
    for (const Entry &e : entries)
        if (WPObject *o = objectForPath(e.path, self))
            files.push_back(o);
    std::map<std::string, size_t> rank;
    for (size_t i = 0; i < order.size(); i++)
        rank.emplace(order[i], i);
    std::stable_sort(files.begin(), files.end(), [&rank](WPObject *a, WPObject *b) {
        ObjState *sa = state(a), *sb = state(b);
        auto ra = rank.find(baseName(sa->path)), rb = rank.find(baseName(sb->path));
        size_t ia = ra == rank.end() ? SIZE_MAX : ra->second, ib = rb == rank.end() ? SIZE_MAX : rb->second;
        if (ia != ib)
            return ia < ib;
        int c = strcasecmp(sa->title.c_str(), sb->title.c_str());
        return c != 0 ? c < 0 : sa->path < sb->path;
    });
    contents.insert(contents.end(), files.begin(), files.end());
    for (const std::string &dir : st->dirs)
        for (HOBJECT h : abstractHandlesIn(dir))
            if (WPObject *o = objectByHandle(h)) {
                state(o)->folder = self;
                contents.push_back(o);
            }
    if (fFoldersOnly)
        std::erase_if(contents, [](WPObject *o) {
            Kind k = state(o)->kind;
            return k != Kind::Folder && k != Kind::Desktop && k != Kind::Applications;
        });
    st->contents = std::move(contents);
    st->populated = !fFoldersOnly && anyRead;
    return anyRead ? TRUE : FALSE;
}

WPObject *SOMLINK WPFolder_wpQueryContent(WPFolder *self, WPObject *obj, ULONG option)
{
    ObjState *st = state(self);
    if (!st || st->contents.empty())
        return nullptr;
    std::lock_guard<std::recursive_mutex> g(paths().lock);
    switch (option) {
    case QC_FIRST:
        return st->contents.front();
    case QC_LAST:
        return st->contents.back();
    case QC_NEXT: {
        auto it = std::find(st->contents.begin(), st->contents.end(), obj);
        if (it == st->contents.end() || ++it == st->contents.end())
            return nullptr;
        return *it;
    }
    }
    return nullptr;
}

HWND SOMLINK WPFolder_wpOpen(WPObject *self, HWND hwndCnr, ULONG view, ULONG param)
{
    if (view != OPEN_DEFAULT && view != OPEN_CONTENTS)
        return NULLHANDLE;
    return openFolderView(self, OPEN_CONTENTS);
}

ULONG SOMLINK M_WPFolder_wpclsQueryDefaultView(M_WPObject *cls)
{
    return OPEN_CONTENTS;
}

// ---- WPFolder as a drop target ---------------------------------------
//
// A dragged item names a file (container and source name, an OS/2 path)
// or an object (ulItemID its handle). Into a folder's directory a file is
// moved (DO_MOVE, the default), copied (DO_COPY) or shadowed (DO_LINK: a
// symbolic link); an abstract object moves. Nothing is ever replaced: a
// name the directory has already refuses the item.

struct DropSource {
    std::string host;       // the file, "" for an abstract object
    WPObject *object = nullptr;
};

bool dropSource(PDRAGITEM it, DropSource &src)
{
    if (!it)
        return false;
    if (DrgVerifyRMF(it, "DRM_OBJECT", nullptr))
        src.object = objectByHandle(it->ulItemID);
    if (src.object && state(src.object)->kind == Kind::Abstract)
        return true;
    if (src.object && !state(src.object)->path.empty()) {
        src.host = state(src.object)->path;
        return true;
    }
    if (!DrgVerifyRMF(it, "DRM_OS2FILE", nullptr))
        return false;
    char dir[CCHMAXPATH] = "", name[CCHMAXPATH] = "";
    DrgQueryStrName(it->hstrContainerName, sizeof dir, dir);
    DrgQueryStrName(it->hstrSourceName, sizeof name, name);
    if (!*name)
        return false;
    std::string os2 = std::string(dir) + ((*dir && dir[std::strlen(dir) - 1] != '\\') ? "\\" : "") + name;
    return os2::hostPath(os2.c_str(), src.host) == NO_ERROR && !src.host.empty();
}

USHORT dropOperation(PDRAGINFO pdi, PDRAGITEM it)
{
    USHORT op = pdi->usOperation;
    if (op == DO_DEFAULT || op == DO_UNKNOWN)
        op = (it->fsSupportedOps & DO_MOVEABLE) ? DO_MOVE : (it->fsSupportedOps & DO_COPYABLE) ? DO_COPY : DO_LINK;
    return op;
}

// Whether the item may go into the directory, and where it would land.
bool dropAllowed(ObjState *st, PDRAGINFO pdi, PDRAGITEM it, DropSource &src, std::string &dest)
{
    if (!st || st->dirs.empty() || st->kind == Kind::Applications || !dropSource(it, src))
        return false;
    USHORT op = dropOperation(pdi, it);
    if (src.host.empty())      // an abstract object: it moves
        return op == DO_MOVE && state(src.object)->location != st->dirs.front();
    std::string dir = st->dirs.front();
    dest = dir + "/" + baseName(src.host);
    struct stat sb;
    if (lstat(src.host.c_str(), &sb) != 0 || lstat(dest.c_str(), &sb) == 0)
        return false;                 // gone, or the name is taken here
    // A folder never goes into itself or below itself.
    if (dir == src.host || dir.compare(0, src.host.size() + 1, src.host + "/") == 0)
        return op == DO_LINK;
    if (op == DO_COPY)
        return lstat(src.host.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
    return op == DO_MOVE || op == DO_LINK;
}

MRESULT SOMLINK WPFolder_wpDragOver(WPObject *self, HWND hwndCnr, PDRAGINFO pdi)
{
    ULONG n = pdi ? DrgQueryDragitemCount(pdi) : 0;
    if (n == 0)
        return MRFROM2SHORT(DOR_NEVERDROP, 0);
    USHORT op = 0;
    for (ULONG i = 0; i < n; i++) {
        PDRAGITEM it = DrgQueryDragitemPtr(pdi, i);
        DropSource src;
        std::string dest;
        if (!dropAllowed(state(self), pdi, it, src, dest))
            return MRFROM2SHORT(DOR_NODROP, 0);
        op = dropOperation(pdi, it);
    }
    return MRFROM2SHORT(DOR_DROP, op);
}

bool copyFile(const std::string &from, const std::string &to)
{
    FILE *in = std::fopen(from.c_str(), "rb");
    if (!in)
        return false;
    int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    FILE *out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    bool ok = out != nullptr;
    char buf[65536];
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0)
        ok = std::fwrite(buf, 1, n, out) == n;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (out && std::fclose(out) != 0)
        ok = false;
    else if (!out && fd >= 0)
        close(fd);
    if (!ok)
        unlink(to.c_str());
    return ok;
}

MRESULT SOMLINK WPFolder_wpDrop(WPObject *self, HWND hwndCnr, PDRAGINFO pdi, PDRAGITEM it)
{
    ObjState *st = state(self);
    DropSource src;
    std::string dest;
    if (!pdi || !dropAllowed(st, pdi, it, src, dest))
        return 0;
    USHORT op = dropOperation(pdi, it);
    bool ok = false;
    if (src.host.empty()) {
        ObjState *os = state(src.object);
        if (ObjState *from = state(os->folder))
            std::erase(from->contents, src.object);
        os->location = st->dirs.front();
        os->folder = self;
        ok = saveAbstract(src.object);
    } else if (op == DO_LINK) {
        ok = symlink(src.host.c_str(), dest.c_str()) == 0;
    } else if (op == DO_COPY) {
        ok = copyFile(src.host, dest);
    } else {
        ok = rename(src.host.c_str(), dest.c_str()) == 0;     // another file system: refused
        if (ok) {
            std::lock_guard<std::recursive_mutex> g(paths().lock);
            auto at = paths().byPath.find(src.host);
            if (at != paths().byPath.end()) {
                WPObject *moved = at->second;
                paths().byPath.erase(at);
                if (ObjState *from = state(state(moved)->folder))
                    std::erase(from->contents, moved);
            }
        }
    }
    WpsRefreshFolder(self);
    return MRFROMLONG(ok ? 1 : 0);
}

// ---- WPShadow ---------------------------------------------------------

WPObject *SOMLINK WPShadow_wpQueryShadowedObject(WPShadow *self, BOOL fLock)
{
    ObjState *st = state(self);
    if (!st || st->linkTarget.empty())
        return nullptr;
    WPObject *o = objectForPath(st->linkTarget, nullptr);
    // A link that ends at another link never resolves: realpath followed it.
    return o && state(o)->kind != Kind::Shadow ? o : nullptr;
}

PSZ SOMLINK WPShadow_wpQueryTitle(WPObject *self)
{
    ObjState *st = state(self);
    if (!st)
        return nullptr;
    if (WPObject *o = WPShadow_wpQueryShadowedObject(self, FALSE))
        return _wpQueryTitle(o);
    return st->title.data();
}

HWND SOMLINK WPShadow_wpOpen(WPObject *self, HWND hwndCnr, ULONG view, ULONG param)
{
    WPObject *o = WPShadow_wpQueryShadowedObject(self, FALSE);
    return o ? _wpViewObject(o, hwndCnr, view, param) : NULLHANDLE;
}

BOOL SOMLINK WPShadow_wpModifyPopupMenu(WPObject *self, HWND hwndMenu, HWND hwndCnr, ULONG iPosition)
{
    MENUITEM mi{};
    mi.iPosition = MIT_END;
    mi.afStyle = MIS_TEXT;
    mi.id = WPMENUID_SHADOWORIG;
    if (!WPShadow_wpQueryShadowedObject(self, FALSE))
        mi.afAttribute = MIA_DISABLED;
    WinSendMsg(hwndMenu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP("~Original"));
    auto parent = (somTD_wpModifyPopupMenu *)somParentResolveByName(parentTable("WPShadow"),
                                                                     "wpModifyPopupMenu");
    return parent ? parent(self, hwndMenu, hwndCnr, iPosition) : TRUE;
}

BOOL SOMLINK WPShadow_wpMenuItemSelected(WPObject *self, HWND hwndFrame, ULONG id)
{
    if (id == WPMENUID_SHADOWORIG) {
        WPObject *o = WPShadow_wpQueryShadowedObject(self, FALSE);
        if (o && state(o)->folder)
            _wpViewObject(state(o)->folder, NULLHANDLE, OPEN_DEFAULT, 0);
        return o != nullptr;
    }
    auto parent = (somTD_wpMenuItemSelected *)somParentResolveByName(parentTable("WPShadow"),
                                                                      "wpMenuItemSelected");
    return parent ? parent(self, hwndFrame, id) : FALSE;
}

// A shadow opens as its original would.
ULONG SOMLINK M_WPShadow_wpclsQueryDefaultView(M_WPObject *cls)
{
    return OPEN_DEFAULT;
}

#define WP_ENTRY(cls, name) {#name, (somMethodPtr)cls##_##name}

} // namespace

// ---- Objects by path --------------------------------------------------

WPObject *objectForPath(const std::string &hostPath, WPObject *folder)
{
    if (hostPath.empty())
        return nullptr;
    std::string p = hostPath;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    std::lock_guard<std::recursive_mutex> g(paths().lock);
    auto it = paths().byPath.find(p);
    if (it != paths().byPath.end()) {
        if (folder && !state(it->second)->folder)
            state(it->second)->folder = folder;
        return it->second;
    }
    if (p == desktopDirectory())
        return desktopFolder();
    struct stat sb;
    if (lstat(p.c_str(), &sb) != 0)
        return nullptr;
    DesktopEntry entry;
    Kind k = kindOf(p, sb, &entry);
    WPObject *obj = makeObject(k);
    ObjState *st = state(obj);
    if (!st)
        return nullptr;
    if (!folder) {
        // The folder of a path asked for directly is its directory's object.
        size_t s = p.rfind('/');
        std::string parent = s == 0 ? "/" : p.substr(0, s);
        if (s != std::string::npos && parent != p)
            folder = objectForPath(parent, nullptr);
    }
    describe(obj, st, p, folder, &entry);
    paths().byPath[p] = obj;
    return obj;
}

std::string desktopDirectory()
{
    std::string d = os2::setting("OS2_WPS_DESKTOP");
    if (d.empty()) {
        const char *g = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
        d = g ? g : std::string(g_get_home_dir()) + "/Desktop";
    }
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    return d;
}

std::vector<std::string> applicationDirectories()
{
    std::vector<std::string> dirs;
    std::string home = os2::setting("XDG_DATA_HOME");
    if (home.empty())
        home = std::string(g_get_home_dir()) + "/.local/share";
    dirs.push_back(home + "/applications");
    std::string sys = os2::setting("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    size_t pos = 0;
    while (pos <= sys.size()) {
        size_t e = sys.find(':', pos);
        if (e == std::string::npos)
            e = sys.size();
        std::string d = sys.substr(pos, e - pos);
        pos = e + 1;
        if (!d.empty() && d[0] == '/')
            dirs.push_back(d + "/applications");
    }
    return dirs;
}

WPObject *desktopFolder()
{
    std::lock_guard<std::recursive_mutex> g(paths().lock);
    if (!paths().desktop) {
        std::string dir = desktopDirectory();
        mkdir(dir.c_str(), 0755);
        WPObject *obj = makeObject(Kind::Desktop);
        ObjState *st = state(obj);
        if (!st)
            return nullptr;
        st->path = dir;
        st->dirs = {dir};
        st->title = "Desktop";
        st->objectId = "<WP_DESKTOP>";
        paths().desktop = obj;
        paths().byPath[dir] = obj;
    }
    return paths().desktop;
}

WPObject *applicationsFolder()
{
    std::lock_guard<std::recursive_mutex> g(paths().lock);
    if (!paths().applications) {
        WPObject *obj = makeObject(Kind::Applications);
        ObjState *st = state(obj);
        if (!st)
            return nullptr;
        st->dirs = applicationDirectories();
        st->path = st->dirs.front();
        st->title = "Applications";
        st->objectId = "<WP_APPLICATIONS>";
        st->folder = desktopFolder();
        paths().applications = obj;
    }
    return paths().applications;
}

bool storeFileObjectId(ObjState *st, const std::string &id)
{
    // An entry the user may not change (a system application's) keeps its
    // identifier in the profile's index alone.
    if (st->kind == Kind::Program)
        return writeDesktopEntryKey(st->path, "X-OS2-ObjectID", id) || access(st->path.c_str(), W_OK) != 0;
    if (st->kind == Kind::Desktop || st->kind == Kind::Applications)
        return false;      // their identifiers are fixed
    // Links cannot carry user attributes; where the file system has none
    // either, the profile's index alone keeps the identifier.
    if (st->kind != Kind::Shadow && setxattr(st->path.c_str(), XATTR_OBJECTID, id.data(), id.size(), 0) == 0)
        return true;
    return st->kind == Kind::Shadow || errno == ENOTSUP || errno == EPERM;
}

// The identifier's object: the fixed ones, the index, then a search of the
// desktop and its folders (bounded) for an identifier kept with a file.
WPObject *objectById(const std::string &id)
{
    if (strcasecmp(id.c_str(), "<WP_DESKTOP>") == 0)
        return desktopFolder();
    if (strcasecmp(id.c_str(), "<WP_APPLICATIONS>") == 0)
        return applicationsFolder();
    std::string where = indexLookup(id);
    if (!where.empty()) {
        WPObject *o = nullptr;
        if (where[0] == '#')
            o = objectByHandle((HOBJECT)std::strtoul(where.c_str() + 1, nullptr, 10));
        else
            o = objectForPath(where, nullptr);
        if (o && state(o)->objectId == id)
            return o;
        // A file that lost its identifier (or an index entry of an object
        // kept only in the index, a shadow) is believed when it exists.
        if (o && state(o)->objectId.empty() && where[0] != '#') {
            state(o)->objectId = id;
            return o;
        }
        if (!o)
            indexRemove(id);
    }
    std::vector<std::string> todo = {desktopDirectory()};
    size_t visited = 0;
    while (!todo.empty() && visited < 20000) {
        std::string dir = todo.back();
        todo.pop_back();
        std::vector<Entry> entries;
        if (!listDirectory(dir, entries))
            continue;
        for (const Entry &e : entries) {
            if (++visited >= 20000)
                break;
            struct stat sb;
            if (lstat(e.path.c_str(), &sb) != 0)
                continue;
            bool match = false;
            if (S_ISDIR(sb.st_mode)) {
                if (todo.size() < 1000)
                    todo.push_back(e.path);
                match = readXattrId(e.path) == id;
            } else if (S_ISREG(sb.st_mode)) {
                match = endsWith(e.name, ".desktop") ? readDesktopEntry(e.path).objectId == id
                                                     : readXattrId(e.path) == id;
            }
            if (match) {
                indexStore(id, e.path);
                return objectForPath(e.path, nullptr);
            }
        }
    }
    return nullptr;
}

const std::vector<somMethodEntry> &fileSystemNew()
{
    static const std::vector<somMethodEntry> v = {WP_ENTRY(WPFileSystem, wpQueryFilename)};
    return v;
}

const std::vector<somMethodEntry> &fileSystemClassOverrides()
{
    static const std::vector<somMethodEntry> v = {WP_ENTRY(M_WPFileSystem, wpclsQueryDefaultView)};
    return v;
}

const std::vector<somMethodEntry> &dataFileOverrides()
{
    static const std::vector<somMethodEntry> v = {WP_ENTRY(WPDataFile, wpOpen)};
    return v;
}

const std::vector<somMethodEntry> &folderNew()
{
    static const std::vector<somMethodEntry> v = {WP_ENTRY(WPFolder, wpPopulate),
                                                  WP_ENTRY(WPFolder, wpQueryContent)};
    return v;
}

const std::vector<somMethodEntry> &folderOverrides()
{
    static const std::vector<somMethodEntry> v = {WP_ENTRY(WPFolder, wpOpen), WP_ENTRY(WPFolder, wpDragOver),
                                                  WP_ENTRY(WPFolder, wpDrop)};
    return v;
}

const std::vector<somMethodEntry> &folderClassOverrides()
{
    static const std::vector<somMethodEntry> v = {WP_ENTRY(M_WPFolder, wpclsQueryDefaultView)};
    return v;
}

const std::vector<somMethodEntry> &shadowNew()
{
    // A shadow is a file too (the link), so it answers for its file name.
    static const std::vector<somMethodEntry> v = {WP_ENTRY(WPShadow, wpQueryShadowedObject),
                                                  WP_ENTRY(WPFileSystem, wpQueryFilename)};
    return v;
}

const std::vector<somMethodEntry> &shadowClassOverrides()
{
    static const std::vector<somMethodEntry> v = {WP_ENTRY(M_WPShadow, wpclsQueryDefaultView)};
    return v;
}

const std::vector<somMethodEntry> &shadowOverrides()
{
    static const std::vector<somMethodEntry> v = {
        WP_ENTRY(WPShadow, wpQueryTitle), WP_ENTRY(WPShadow, wpOpen),
        WP_ENTRY(WPShadow, wpModifyPopupMenu), WP_ENTRY(WPShadow, wpMenuItemSelected)};
    return v;
}

} // namespace os2::wps

extern "C" {

WPObject *APIENTRY WpsObjectFromPath(PCSZ pszHostPath)
{
    return pszHostPath ? os2::wps::objectForPath(pszHostPath, nullptr) : nullptr;
}

WPFolder *APIENTRY WpsQueryDesktop(void)
{
    return os2::wps::desktopFolder();
}

void APIENTRY WpsRefreshFolder(WPFolder *folder)
{
    using namespace os2::wps;
    ObjState *st = state(folder);
    if (!st)
        return;
    std::lock_guard<std::recursive_mutex> g(paths().lock);
    st->populated = false;
    // Names gone from the directory, or now of another kind, are forgotten
    // (their objects stay alive for whoever holds them); the others are
    // read again, so an edited entry shows its new title and program.
    for (WPObject *o : st->contents) {
        ObjState *os = state(o);
        if (!os || os->path.empty() || os->kind == Kind::Applications || os->kind == Kind::Desktop ||
            os->kind == Kind::Abstract)
            continue;
        struct stat sb;
        DesktopEntry entry;
        if (lstat(os->path.c_str(), &sb) != 0 || kindOf(os->path, sb, &entry) != os->kind) {
            paths().byPath.erase(os->path);
            continue;
        }
        std::string id = os->objectId;
        describe(o, os, os->path, os->folder, &entry);
        if (os->objectId.empty())
            os->objectId = id;    // one the index alone keeps
    }
}

} // extern "C"
