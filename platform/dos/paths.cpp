// paths.cpp - drive letters over host directories, the current drive and
// the per-drive current directories, OS/2 path resolution.
//
// The current directory of each drive is kept here (process-wide, under
// one mutex); the host working directory follows the current drive so
// that host code and started programs see the same place.
#include "dosimpl.hpp"
#include "settings.hpp"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <dirent.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os2::dos {
namespace {

// One drive letter. DRIVE_NONE marks an unmapped letter. cwd has no leading or trailing backslash
// and is empty at the root.
struct Drive {
    DriveKind kind = DRIVE_NONE;
    std::string root;       // host directory, no trailing '/' except "/"
    std::string cwd;        // current directory, components joined by '\'
};

// Slot 0 is unused, so a drive number indexes directly: A is 1, C is 3. Once loaded, at least one
// drive is mapped and current names a mapped one; DosSetDefaultDisk keeps that true. The mutex is
// not recursive, so the functions named Locked expect the caller to hold it.
struct DriveState {
    std::mutex lock;
    bool loaded = false;
    Drive drives[27];       // 1..26
    ULONG current = 3;
};

DriveState &state()
{
    static DriveState s;
    return s;
}

// "/data//" becomes "/data", while "/" stays. The prefix tests below rely on this, as they look
// for a slash right after the root.
std::string trimRoot(std::string r)
{
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    return r;
}

// Host path of root + rel ("a/b"), no doubled slash.
std::string join(const std::string &root, const std::string &rel)
{
    if (rel.empty())
        return root;
    if (root == "/")
        return "/" + rel;
    return root + "/" + rel;
}

// Reads the drive map once and derives the current drive from the host working directory. Each
// public entry point reaches it before using a drive, directly or through resolveLocked, and later
// calls return at once.
void loadLocked(DriveState &s)
{
    if (s.loaded)
        return;
    s.loaded = true;
    for (auto &d : s.drives)
        d = Drive{};
    std::string map = os2::setting("OS2_DRIVES", "C:=/");
    size_t pos = 0;
    // Entries are separated by semicolons. "D:=/mnt/cd:cdrom" gives n = 4, root "/mnt/cd" and kind
    // DRIVE_CDROM. Malformed entries are skipped, and a later entry for the same letter replaces
    // the earlier one.
    while (pos <= map.size()) {
        size_t end = map.find(';', pos);
        if (end == std::string::npos)
            end = map.size();
        std::string e = map.substr(pos, end - pos);
        pos = end + 1;
        if (e.size() < 4 || !std::isalpha((unsigned char)e[0]) || e[1] != ':' || e[2] != '=')
            continue;
        ULONG n = (ULONG)(std::toupper((unsigned char)e[0]) - 'A' + 1);
        std::string dir = e.substr(3);
        DriveKind kind = DRIVE_FIXED;
        // Strips the suffix from dir when it matches, ignoring case, so the kind must be settled
        // before dir is checked and stored as a root.
        auto suffix = [&](const char *sfx) {
            size_t l = std::strlen(sfx);
            if (dir.size() > l && strcasecmp(dir.c_str() + dir.size() - l, sfx) == 0) {
                dir.resize(dir.size() - l);
                return true;
            }
            return false;
        };
        if (suffix(":cdrom"))
            kind = DRIVE_CDROM;
        else if (suffix(":removable"))
            kind = DRIVE_REMOVABLE;
        if (dir.empty() || dir[0] != '/')
            continue;
        s.drives[n].kind = kind;
        s.drives[n].root = trimRoot(dir);
    }
    // With no usable entry at all, C: becomes the host root, so there is always a drive to be
    // current.
    if (s.drives[3].kind == DRIVE_NONE && std::none_of(std::begin(s.drives), std::end(s.drives),
                                                      [](const Drive &d) { return d.kind != DRIVE_NONE; })) {
        s.drives[3].kind = DRIVE_FIXED;
        s.drives[3].root = "/";
    }
    // The current drive holds the host working directory, deepest root first.
    char buf[4096];
    std::string wd = getcwd(buf, sizeof buf) ? buf : "/";
    ULONG best = 0;
    size_t bestLen = 0;
    for (ULONG n = 1; n <= 26; n++) {
        const Drive &d = s.drives[n];
        if (d.kind == DRIVE_NONE)
            continue;
        // The slash test keeps "/data2" from counting as inside "/data". Indexing past the root is
        // in range, because the comparison before it fails when wd is shorter.
        bool inside = d.root == "/" || wd == d.root ||
                      (wd.compare(0, d.root.size(), d.root) == 0 && wd[d.root.size()] == '/');
        // Strictly longer wins, so of two drives with the same root the lower letter is taken.
        if (inside && (best == 0 || d.root.size() > bestLen)) {
            best = n;
            bestLen = d.root.size();
        }
    }
    if (best) {
        s.current = best;
        // With C:=/ and D:=/data, a working directory of /data/src picks D (length 5 against 1);
        // the rest "/src" loses its slash and D's directory becomes "src".
        std::string rest = wd.substr(s.drives[best].root == "/" ? 1 : bestLen);
        while (!rest.empty() && rest[0] == '/')
            rest.erase(0, 1);
        for (char &c : rest)
            if (c == '/')
                c = '\\';
        s.drives[best].cwd = rest;
    } else {
        // The working directory lies under no drive. The first mapped letter becomes current, at
        // its root, and the host directory is not moved.
        for (ULONG n = 1; n <= 26; n++)
            if (s.drives[n].kind != DRIVE_NONE) {
                s.current = n;
                break;
            }
    }
}

// Finds name in directory dir: the exact spelling when it exists, else the
// first entry equal to it case-insensitively. Empty when none.
std::string lookup(const std::string &dir, const std::string &name)
{
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as an existing name.
    if (lstat(join(dir, name).c_str(), &st) == 0)
        return name;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return std::string();
    std::string found;
    while (struct dirent *e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

bool isDir(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Resolves under the lock. rel receives the drive-relative directory
// spelling as found ("DIR\SUB").
ULONG resolveLocked(DriveState &s, const char *path, std::string &host, ULONG &drive, std::string *rel)
{
    loadLocked(s);
    if (!path)
        return ERROR_INVALID_PARAMETER;
    // The limit includes the terminator, so the longest accepted path has CCHMAXPATH - 1
    // characters.
    if (std::strlen(path) >= CCHMAXPATH)
        return ERROR_FILENAME_EXCED_RANGE;
    const char *p = path;
    drive = s.current;
    if (std::isalpha((unsigned char)p[0]) && p[1] == ':') {
        drive = (ULONG)(std::toupper((unsigned char)p[0]) - 'A' + 1);
        p += 2;
    }
    if (drive < 1 || drive > 26 || s.drives[drive].kind == DRIVE_NONE)
        return ERROR_INVALID_DRIVE;
    const Drive &d = s.drives[drive];
    std::vector<std::string> parts;
    // Appends the components of t to parts. The loop runs one step past the end with a made-up
    // backslash, which flushes the last component. "." and empty components vanish, and ".." at
    // the root is ignored.
    auto split = [&parts](const std::string &t) {
        std::string cur;
        for (size_t i = 0; i <= t.size(); i++) {
            char c = i < t.size() ? t[i] : '\\';
            if (c == '\\' || c == '/') {
                if (cur == "..") {
                    if (!parts.empty())
                        parts.pop_back();
                } else if (!cur.empty() && cur != ".") {
                    parts.push_back(cur);
                }
                cur.clear();
            } else {
                cur += c;
            }
        }
    };
    // A path without a leading slash starts from the drive's own directory, also after a letter:
    // with D: at "A\B", "D:..\c" yields A, B, then A, then A and c. "D:" alone is that directory
    // itself.
    if (*p != '\\' && *p != '/')
        split(d.cwd);
    split(p);
    // "*" and "?" are let through, so a search pattern can stand as a component.
    for (const auto &c : parts)
        if (c.find_first_of("<>|\"") != std::string::npos)
            return ERROR_INVALID_NAME;
    std::string cur = d.root;
    std::string relOut;
    ULONG rc = NO_ERROR;
    for (size_t i = 0; i < parts.size(); i++) {
        // After the first failure the disk is no longer consulted, and the remaining components
        // are copied as given.
        std::string name = rc == NO_ERROR ? lookup(cur, parts[i]) : std::string();
        bool last = i + 1 == parts.size();
        if (name.empty()) {
            name = parts[i];
            if (!last)
                rc = ERROR_PATH_NOT_FOUND;
        } else if (!last && !isDir(join(cur, name))) {
            rc = ERROR_PATH_NOT_FOUND;
        }
        cur = join(cur, name);
        if (!relOut.empty())
            relOut += '\\';
        relOut += name;
    }
    host = cur;
    if (rel)
        *rel = relOut;
    return rc;
}

// Moves the host process to the current drive's directory. The caller holds the lock, and
// s.current must be a mapped drive.
void syncHostCwd(DriveState &s)
{
    const Drive &d = s.drives[s.current];
    std::string rel = d.cwd;
    for (char &c : rel)
        if (c == '\\')
            c = '/';
    if (chdir(join(d.root, rel).c_str()) != 0) {
        // The platform's notion stays; host code keeps its previous directory.
    }
}

} // namespace

DriveKind driveKind(ULONG drive)
{
    auto &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    loadLocked(s);
    return drive >= 1 && drive <= 26 ? s.drives[drive].kind : DRIVE_NONE;
}

// Returns a copy, so the caller can use it after the lock is released. Empty for an unmapped or
// out-of-range drive.
std::string driveRoot(ULONG drive)
{
    auto &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    loadLocked(s);
    return drive >= 1 && drive <= 26 ? s.drives[drive].root : std::string();
}

ULONG currentDrive()
{
    auto &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    loadLocked(s);
    return s.current;
}

// Forces a fresh load, which also serves reloadDriveMap. The directories remembered per drive are
// lost, and the current drive is worked out again from the host working directory.
void resetDrivesForTest()
{
    auto &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.loaded = false;
    loadLocked(s);
}

// *drive is set even on failure; it is 0 when the path was rejected before a drive was chosen.
ULONG resolve(const char *os2path, std::string &host, ULONG *drive)
{
    auto &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    ULONG d = 0;
    ULONG rc = resolveLocked(s, os2path, host, d, nullptr);
    if (drive)
        *drive = d;
    return rc;
}

// Recursive match ignoring case. "?" needs exactly one character and does not match the end of the
// name. Because the "*.*" test runs at every level, "a*.*" also matches "abc".
bool wildMatch(const char *pat, const char *name)
{
    // "*.*" is every name, with or without a dot.
    if (std::strcmp(pat, "*.*") == 0)
        return true;
    if (*pat == 0)
        return *name == 0;
    if (*pat == '*') {
        while (*pat == '*')
            pat++;
        if (*pat == 0)
            return true;
        // Tries the rest of the pattern at each tail of the name, the empty one included. For
        // "*.c" and "a.c", ".c" fails at "a.c" and matches at ".c".
        for (const char *n = name; ; n++) {
            if (wildMatch(pat, n))
                return true;
            if (*n == 0)
                return false;
        }
    }
    if (*name == 0)
        // A trailing ".*" or "." matches a name without extension.
        return (std::strcmp(pat, ".*") == 0 || std::strcmp(pat, ".") == 0);
    if (*pat == '?' || std::tolower((unsigned char)*pat) == std::tolower((unsigned char)*name))
        return wildMatch(pat + 1, name + 1);
    return false;
}

} // namespace os2::dos

namespace os2 {

void reloadDriveMap()
{
    dos::resetDrivesForTest();
}

ULONG hostPath(const char *os2path, std::string &host)
{
    return dos::resolve(os2path, host, nullptr);
}

// Reverse of hostPath: picks the deepest drive root containing the path and rewrites the rest with
// backslashes. A relative path is first placed under the host working directory. Empty when no
// drive covers it. The disk is not searched, so the spelling is kept.
std::string os2Path(const std::string &hostIn)
{
    std::string host = hostIn;
    if (host.empty() || host[0] != '/') {
        char buf[4096];
        if (!getcwd(buf, sizeof buf))
            return std::string();
        host = std::string(buf) + (host.empty() ? "" : "/" + host);
    }
    auto &s = dos::state();
    std::lock_guard<std::mutex> g(s.lock);
    dos::loadLocked(s);
    ULONG best = 0;
    size_t bestLen = 0;
    for (ULONG n = 1; n <= 26; n++) {
        const auto &d = s.drives[n];
        if (d.kind == dos::DRIVE_NONE)
            continue;
        bool inside = d.root == "/" ? (!host.empty() && host[0] == '/')
                                    : (host == d.root || (host.compare(0, d.root.size(), d.root) == 0 &&
                                                          host[d.root.size()] == '/'));
        // The root "/" counts as length 0, so its slash stays in rest, which then begins with a
        // slash or is empty for every kind of root.
        size_t len = d.root == "/" ? 0 : d.root.size();
        if (inside && (best == 0 || len > bestLen)) {
            best = n;
            bestLen = len;
        }
    }
    if (!best)
        return std::string();
    std::string rest = host.substr(bestLen);
    std::string out;
    out += (char)('A' + best - 1);
    out += ":\\";
    // Starting as if a separator had been written swallows the leading slash, and runs of slashes
    // collapse. With D:=/data, "/data/a//b/" leaves "/a//b/" and gives "D:\a\b"; the trailing
    // backslash is dropped below, though "D:\" keeps its own.
    bool sep = true;
    for (char c : rest) {
        if (c == '/') {
            if (!sep)
                out += '\\';
            sep = true;
        } else {
            out += c;
            sep = false;
        }
    }
    if (out.size() > 3 && out.back() == '\\')
        out.pop_back();
    return out;
}

} // namespace os2

using namespace os2::dos;

extern "C" {

APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical)
{
    auto &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    loadLocked(s);
    if (!pdisknum || !plogical)
        return ERROR_INVALID_PARAMETER;
    // Bit 0 stands for A, so C and D alone give 4 + 8 = 12.
    ULONG map = 0;
    for (ULONG n = 1; n <= 26; n++)
        if (s.drives[n].kind != DRIVE_NONE)
            map |= 1UL << (n - 1);
    *pdisknum = s.current;
    *plogical = map;
    return NO_ERROR;
}

APIRET APIENTRY DosSetDefaultDisk(ULONG disknum)
{
    auto &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    loadLocked(s);
    if (disknum < 1 || disknum > 26 || s.drives[disknum].kind == DRIVE_NONE)
        return ERROR_INVALID_DRIVE;
    // The new drive keeps the directory it was last set to, and the host process follows it there.
    s.current = disknum;
    syncHostCwd(s);
    return NO_ERROR;
}

// Changes the directory of the drive named in the path without making that drive current. A null
// path is refused by resolveLocked, an empty one here.
APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir)
{
    auto &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    std::string host, rel;
    ULONG drive = 0;
    if (pszDir && *pszDir == 0)
        return ERROR_PATH_NOT_FOUND;
    ULONG rc = resolveLocked(s, pszDir, host, drive, &rel);
    if (rc != NO_ERROR)
        return rc;
    // Needed because resolveLocked accepts a last component that is missing or is a plain file.
    if (!isDir(host))
        return ERROR_PATH_NOT_FOUND;
    s.drives[drive].cwd = rel;
    // The host has a single working directory, so a change on another drive is only remembered
    // until DosSetDefaultDisk selects it.
    if (drive == s.current)
        syncHostCwd(s);
    return NO_ERROR;
}

// Drive 0 means the current one. The text has no drive letter or leading backslash, so a root
// directory gives an empty string.
APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf)
{
    auto &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    loadLocked(s);
    if (!pcbBuf)
        return ERROR_INVALID_PARAMETER;
    ULONG d = disknum == 0 ? s.current : disknum;
    if (d < 1 || d > 26 || s.drives[d].kind == DRIVE_NONE)
        return ERROR_INVALID_DRIVE;
    const std::string &cwd = s.drives[d].cwd;
    // A null or short buffer gets the needed size back, terminator included: "DIR\SUB" reports 8.
    // On success *pcbBuf is not changed.
    if (!pBuf || *pcbBuf < cwd.size() + 1) {
        *pcbBuf = (ULONG)cwd.size() + 1;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(pBuf, cwd.c_str(), cwd.size() + 1);
    return NO_ERROR;
}

} // extern "C"
