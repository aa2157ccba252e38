// files.cpp - files, directories, searches and device requests.
//
// File handles are host descriptors. Opening a drive ("D:" with
// OPEN_FLAGS_DASD) or the CD-ROM device gives a handle whose requests are
// answered from the drive map: there is no block device behind them.
#include "dosimpl.hpp"

#include <cerrno>
#include <cctype>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os2::dos {

// Callers must pass errno before another call can change it. Several errno values share one
// result: EEXIST and ENOTEMPTY come back as ERROR_ACCESS_DENIED, so DosCreateDir on an existing
// name and DosDeleteDir on a full directory both report that. A value not listed becomes
// ERROR_GEN_FAILURE.
ULONG fromErrno(int err)
{
    switch (err) {
    case 0: return NO_ERROR;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EISDIR: case ENOTEMPTY: case EEXIST: return ERROR_ACCESS_DENIED;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC: return ERROR_DISK_FULL;
    case EBUSY: case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case EINTR: return ERROR_INTERRUPT;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    default: return ERROR_GEN_FAILURE;
    }
}

} // namespace os2::dos

using namespace os2::dos;

namespace {

enum HandleKind { H_FILE, H_DRIVE, H_CDROMDEV };

// The drive number (1 = A:) has a meaning for H_DRIVE alone; the other kinds are stored with 0.
struct Handle {
    HandleKind kind;
    ULONG drive;
};

// State of one directory search between calls. d is a plain pointer, so copying a Search does not
// duplicate the stream: one copy owns it, and whoever drops that copy must call closedir first.
struct Search {
    std::string dir;          // host directory
    std::string pattern;
    ULONG attr;
    DIR *d;
    // Set once "." and ".." have been handled. fillFind produces these two itself, and
    // DosFindFirst presets both flags to suppress them.
    bool dotsDone[2];
};

// The lock guards both tables and nextDir. It is not recursive, so code that holds it must not
// call isFileHandle, which takes it again.
struct FileState {
    std::mutex lock;
    std::map<HFILE, Handle> handles;
    std::map<HDIR, Search> searches;
    // Search handles start at 2 because 1 is HDIR_SYSTEM, which a caller may pass without creating
    // it. Numbers are handed out upwards and not reused after DosFindClose.
    HDIR nextDir = 2;
};

// Built on first use, so a call made during static initialisation elsewhere still finds a
// constructed lock and tables.
FileState &fs()
{
    static FileState s;
    return s;
}

// Converts to local time in the packed OS/2 format: years count from 1980 in seven bits and
// seconds are halved. For example, 2024 is stored as 44 and second 59 as 29, so odd seconds are
// lost.
void toFDate(time_t t, FDATE &d, FTIME &tm)
{
    struct tm lt;
    localtime_r(&t, &lt);
    int year = lt.tm_year + 1900 - 1980;
    // A date before 1980 cannot be expressed; its year becomes 1980 while month and day stay as
    // they are.
    if (year < 0)
        year = 0;
    d.year = (USHORT)(year & 0x7f);
    d.month = (USHORT)(lt.tm_mon + 1);
    d.day = (USHORT)lt.tm_mday;
    tm.hours = (USHORT)lt.tm_hour;
    tm.minutes = (USHORT)lt.tm_min;
    tm.twosecs = (USHORT)(lt.tm_sec / 2);
}

// The host has no such attribute bits, so they are derived: read-only from a missing owner write
// permission, hidden from a leading dot. "." and ".." are exempt, or searches would drop them as
// hidden. An empty name is allowed and gives no hidden bit.
ULONG attrOf(const std::string &name, const struct stat &st)
{
    ULONG a = S_ISDIR(st.st_mode) ? FILE_DIRECTORY : FILE_ARCHIVED;
    if (!(st.st_mode & S_IWUSR))
        a |= FILE_READONLY;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        a |= FILE_HIDDEN;
    return a;
}

void fillStatus(const struct stat &st, ULONG attr, FILESTATUS3 &fs3)
{
    std::memset(&fs3, 0, sizeof fs3);
    toFDate(st.st_ctime, fs3.fdateCreation, fs3.ftimeCreation);
    toFDate(st.st_atime, fs3.fdateLastAccess, fs3.ftimeLastAccess);
    toFDate(st.st_mtime, fs3.fdateLastWrite, fs3.ftimeLastWrite);
    fs3.cbFile = S_ISDIR(st.st_mode) ? 0 : (ULONG)st.st_size;
    // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks give
    // 4096. A sparse file can have less allocated than cbFile says.
    fs3.cbFileAlloc = (ULONG)(st.st_blocks * 512);
    fs3.attrFile = attr;
}

std::string baseName(const std::string &p)
{
    size_t s = p.rfind('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

// Whether an entry of attribute a passes a search for attr: hidden,
// system and directory entries only when asked, MUST_HAVE bits required.
bool attrPasses(ULONG a, ULONG attr)
{
    // The low byte of attr says what may appear, the next byte what must. With attr 0x1010 both
    // masks are 0x10 (FILE_DIRECTORY): a plain file with 0x20 fails the must test, a directory
    // passes. With attr 0 a directory fails the second test, while read-only and archived entries
    // still pass it.
    ULONG may = attr & 0x37, must = (attr >> 8) & 0x37;
    if ((a & must) != must)
        return false;
    return (a & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY) & ~may) == 0;
}

// Packs matching entries into buf until the requested count is reached, the directory ends or the
// next entry does not fit. Each call continues where the stream in s stopped, so s must not be
// used by two threads at once. *pcount is the wanted number on entry, with 0 taken as 1, and the
// delivered number when the loop ends normally.
ULONG fillFind(Search &s, PVOID buf, ULONG cb, PULONG pcount)
{
    ULONG want = *pcount ? *pcount : 1;
    ULONG found = 0, used = 0;
    FILEFINDBUF3 *prev = nullptr;
    for (;;) {
        if (found >= want)
            break;
        std::string name;
        // "." and ".." come first and from here, since readdir promises no order; the ones readdir
        // returns are skipped below. They pass the same pattern and attribute tests as other
        // names.
        if (!s.dotsDone[0]) {
            s.dotsDone[0] = true;
            name = ".";
        } else if (!s.dotsDone[1]) {
            s.dotsDone[1] = true;
            name = "..";
        } else {
            struct dirent *e = readdir(s.d);
            if (!e)
                break;
            name = e->d_name;
            if (name == "." || name == "..")
                continue;
        }
        if (!wildMatch(s.pattern.c_str(), name.c_str()))
            continue;
        struct stat st;
        std::string full = s.dir == "/" ? "/" + name : s.dir + "/" + name;
        // stat follows symbolic links, so a link is listed with its target's data. A dangling
        // link, or an entry deleted since readdir, is passed over and does not end the search.
        if (stat(full.c_str(), &st) != 0)
            continue;
        ULONG a = attrOf(name, st);
        if (!attrPasses(a, s.attr))
            continue;
        // cchName is one byte, so a longer name could not state its length.
        if (name.size() > 255)
            continue;
        ULONG need = (ULONG)offsetof(FILEFINDBUF3, achName) + (ULONG)name.size() + 1;
        // Rounds up to a multiple of 4 to keep the next entry aligned: 41 bytes become 44, 44 stay
        // 44.
        need = (need + 3) & ~3UL;
        if (used + need > cb) {
            if (found == 0)
                return ERROR_BUFFER_OVERFLOW;
            // Not delivered: seekdir would be needed to keep it; searches
            // that ask for several names per call get fewer instead.
            break;
        }
        auto *f = (FILEFINDBUF3 *)((char *)buf + used);
        FILESTATUS3 st3;
        fillStatus(st, a, st3);
        // Clearing the entry also sets oNextEntryOffset to 0, which marks it as the last one until
        // a following entry fills in the distance.
        std::memset(f, 0, need);
        // Dates, sizes and attributes are copied as one block starting at fdateCreation, so these
        // fields must have the same order and layout in FILEFINDBUF3 and FILESTATUS3.
        std::memcpy(&f->fdateCreation, &st3, sizeof st3);
        f->cchName = (UCHAR)name.size();
        std::memcpy(f->achName, name.c_str(), name.size() + 1);
        if (prev)
            prev->oNextEntryOffset = (ULONG)((char *)f - (char *)prev);
        prev = f;
        used += need;
        found++;
    }
    *pcount = found;
    return found ? NO_ERROR : ERROR_NO_MORE_FILES;
}

} // namespace

extern "C" {

// Serves three kinds of name: the CD-ROM device, a bare drive with OPEN_FLAGS_DASD, and an
// ordinary path. Each ends with a host descriptor recorded in the handle table, and the kind
// stored there decides which later calls accept the handle.
APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG cbFile,
                        ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PVOID peaop2)
{
    if (!pszFileName || !pHf)
        return ERROR_INVALID_PARAMETER;
    ULONG dummy;
    if (!pulAction)
        pulAction = &dummy;
    if (strcasecmp(pszFileName, "\\DEV\\CD-ROM2$") == 0) {
        bool any = false;
        for (ULONG d = 1; d <= 26; d++)
            any = any || driveKind(d) == DRIVE_CDROM;
        if (!any)
            return ERROR_FILE_NOT_FOUND;
        // /dev/null merely supplies a descriptor number that stays reserved until DosClose. The
        // H_CDROMDEV kind keeps DosRead and DosWrite away from it.
        int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return fromErrno(errno);
        std::lock_guard<std::mutex> g(fs().lock);
        fs().handles[(HFILE)fd] = Handle{H_CDROMDEV, 0};
        *pHf = (HFILE)fd;
        *pulAction = FILE_EXISTED;
        return NO_ERROR;
    }
    if (fsOpenMode & OPEN_FLAGS_DASD) {
        // The name must be exactly a letter and a colon. "d:" gives drive 4, while "D:\" is
        // refused.
        if (!(std::isalpha((unsigned char)pszFileName[0]) && pszFileName[1] == ':' && pszFileName[2] == 0))
            return ERROR_INVALID_PARAMETER;
        ULONG d = (ULONG)(std::toupper((unsigned char)pszFileName[0]) - 'A' + 1);
        if (driveKind(d) == DRIVE_NONE)
            return ERROR_INVALID_DRIVE;
        int fd = open(driveRoot(d).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return ERROR_NOT_READY;     // no medium behind the drive
        std::lock_guard<std::mutex> g(fs().lock);
        fs().handles[(HFILE)fd] = Handle{H_DRIVE, d};
        *pHf = (HFILE)fd;
        *pulAction = FILE_EXISTED;
        return NO_ERROR;
    }
    std::string host;
    ULONG rc = resolve(pszFileName, host);
    if (rc != NO_ERROR)
        return rc;
    int flags = O_CLOEXEC;
    switch (fsOpenMode & 3) {
    case OPEN_ACCESS_READONLY: flags |= O_RDONLY; break;
    case OPEN_ACCESS_WRITEONLY: flags |= O_WRONLY; break;
    case OPEN_ACCESS_READWRITE: flags |= O_RDWR; break;
    default: return ERROR_INVALID_ACCESS;
    }
    // The low four bits choose the action for an existing file, the next four for a missing one.
    // With 0x11 an existing file is opened as it is and a missing one is created; with 0x01 a
    // missing one fails with ERROR_OPEN_FAILED.
    ULONG ifExists = fsOpenFlags & 0x0f, ifNew = fsOpenFlags & 0xf0;
    struct stat st;
    bool exists = stat(host.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return ERROR_ACCESS_DENIED;
    ULONG action;
    if (exists) {
        if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS)
            return ERROR_OPEN_FAILED;
        if (ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) {
            flags |= O_TRUNC;
            action = FILE_TRUNCATED;
        } else {
            action = FILE_EXISTED;
        }
    } else {
        if (ifNew != OPEN_ACTION_CREATE_IF_NEW)
            return ERROR_OPEN_FAILED;
        // O_EXCL keeps FILE_CREATED truthful: if another process creates the file after the stat
        // above, open fails with EEXIST and the caller gets ERROR_ACCESS_DENIED.
        flags |= O_CREAT | O_EXCL;
        action = FILE_CREATED;
    }
    // The mode takes effect only when the file is created, and the process umask still applies.
    // With 0444 this first descriptor can still write, because the mode restricts later opens.
    mode_t mode = (ulAttribute & FILE_READONLY) ? 0444 : 0666;
    int fd = open(host.c_str(), flags, mode);
    if (fd < 0)
        return fromErrno(errno);
    // The initial size applies to a created or replaced file; when an existing file is simply
    // opened, cbFile is ignored. errno is saved because close may overwrite it.
    if ((action == FILE_CREATED || action == FILE_TRUNCATED) && cbFile > 0 && ftruncate(fd, cbFile) != 0) {
        int e = errno;
        close(fd);
        return fromErrno(e);
    }
    {
        std::lock_guard<std::mutex> g(fs().lock);
        fs().handles[(HFILE)fd] = Handle{H_FILE, 0};
    }
    *pHf = (HFILE)fd;
    *pulAction = action;
    return NO_ERROR;
}

// The table entry goes before the descriptor, both under the lock. Once closed, the number can be
// handed to a DosOpen in another thread, whose new entry would be lost if the erase came later.
APIRET APIENTRY DosClose(HFILE hFile)
{
    std::lock_guard<std::mutex> g(fs().lock);
    auto it = fs().handles.find(hFile);
    if (it == fs().handles.end())
        return ERROR_INVALID_HANDLE;
    fs().handles.erase(it);
    close((int)hFile);
    return NO_ERROR;
}

// Handles 0 to 2, the standard streams, count as files without a table entry, so a program can use
// them without DosOpen. The lock is released on return, so a read or write that blocks afterwards
// does not hold up other threads.
static bool isFileHandle(HFILE h)
{
    if (h <= 2)
        return true;
    std::lock_guard<std::mutex> g(fs().lock);
    auto it = fs().handles.find(h);
    return it != fs().handles.end() && it->second.kind == H_FILE;
}

// End of file is no error: the call returns NO_ERROR with a count of 0. A count below cbRead is
// also normal, for example from a pipe or terminal. A null buffer is accepted when cbRead is 0.
APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual)
{
    if (!pcbActual || (!pBuffer && cbRead))
        return ERROR_INVALID_PARAMETER;
    if (!isFileHandle(hFile))
        return ERROR_INVALID_HANDLE;
    ssize_t n;
    do
        n = read((int)hFile, pBuffer, cbRead);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return fromErrno(errno);
    *pcbActual = (ULONG)n;
    return NO_ERROR;
}

APIRET APIENTRY DosWrite(HFILE hFile, PCVOID pBuffer, ULONG cbWrite, PULONG pcbActual)
{
    if (!pcbActual || (!pBuffer && cbWrite))
        return ERROR_INVALID_PARAMETER;
    if (!isFileHandle(hFile))
        return ERROR_INVALID_HANDLE;
    ULONG done = 0;
    // The host may take less than asked, so the rest is written from where it stopped: after 4096
    // of 10000 bytes the next call offers 5904. An interrupted call is repeated from the same
    // position.
    while (done < cbWrite) {
        ssize_t n = write((int)hFile, (const char *)pBuffer + done, cbWrite - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fromErrno(errno);
        done += (ULONG)n;
    }
    *pcbActual = done;
    return NO_ERROR;
}

APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual)
{
    if (!isFileHandle(hFile))
        return ERROR_INVALID_HANDLE;
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR
               : method == FILE_END ? SEEK_END : -1;
    if (whence < 0)
        return ERROR_INVALID_FUNCTION;
    if (method == FILE_BEGIN && ib < 0)
        return ERROR_NEGATIVE_SEEK;
    off_t r = lseek((int)hFile, ib, whence);
    // whence has already been checked, so EINVAL here is read as a move to before the start of the
    // file, such as -10 from FILE_CURRENT at position 4.
    if (r < 0)
        return errno == EINVAL ? ERROR_NEGATIVE_SEEK : fromErrno(errno);
    if (ibActual)
        *ibActual = (ULONG)r;
    return NO_ERROR;
}

// Answers from the drive map and the handle's kind; the host descriptor is not touched. The table
// entry is copied out so that the lock is free while the request is worked out. Handles without an
// entry, such as the standard streams, are refused.
APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function,
                            PVOID pParams, ULONG cbParmLenMax, PULONG pcbParmLen,
                            PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen)
{
    Handle h;
    {
        std::lock_guard<std::mutex> g(fs().lock);
        auto it = fs().handles.find(hDevice);
        if (it == fs().handles.end())
            return ERROR_INVALID_HANDLE;
        h = it->second;
    }
    if (category == IOCTL_DISK) {
        // The request must fit the kind of handle: this one needs a drive opened with
        // OPEN_FLAGS_DASD. The answer is one byte, 1 for a fixed drive and 0 for other kinds.
        if (function != DSK_BLOCKREMOVABLE || h.kind != H_DRIVE)
            return ERROR_NOT_SUPPORTED;
        if (!pData || cbDataLenMax < 1)
            return ERROR_INVALID_PARAMETER;
        *(BYTE *)pData = driveKind(h.drive) == DRIVE_FIXED ? 1 : 0;
        if (pcbDataLen)
            *pcbDataLen = 1;
        if (pcbParmLen)
            *pcbParmLen = cbParmLenMax < 2 ? cbParmLenMax : 2;
        return NO_ERROR;
    }
    if (category == IOCTL_CDROMDISK2) {
        if (function != CDROMDISK2_DRIVELETTERS || h.kind != H_CDROMDEV)
            return ERROR_NOT_SUPPORTED;
        if (!pData || cbDataLenMax < 4)
            return ERROR_INVALID_PARAMETER;
        // The device reports one consecutive run: the first CD-ROM drive
        // and the CD-ROM drives that directly follow it.
        USHORT first = 0, count = 0;
        for (ULONG d = 1; d <= 26; d++) {
            if (driveKind(d) == DRIVE_CDROM) {
                if (count == 0)
                    first = (USHORT)(d - 1);
                count++;
            } else if (count) {
                break;
            }
        }
        // The count comes first, then the first drive counted from 0 = A:. With CD-ROM drives D:,
        // E: and G: the run ends at F:, giving {2, 3}. memcpy is used because the caller's buffer
        // need not be aligned.
        USHORT out[2] = {count, first};
        std::memcpy(pData, out, 4);
        if (pcbDataLen)
            *pcbDataLen = 4;
        if (pcbParmLen)
            *pcbParmLen = 0;
        return NO_ERROR;
    }
    return ERROR_INVALID_CATEGORY;
}

APIRET APIENTRY DosQueryPathInfo(PCSZ pszPath, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfo)
{
    if (!pszPath || !pInfo)
        return ERROR_INVALID_PARAMETER;
    std::string host;
    ULONG rc = resolve(pszPath, host);
    if (ulInfoLevel == FIL_QUERYFULLNAME) {
        // A full name can be asked for a path that does not exist, so ERROR_PATH_NOT_FOUND is let
        // through. This depends on resolve filling host in that case too.
        if (rc != NO_ERROR && rc != ERROR_PATH_NOT_FOUND)
            return rc;
        std::string full = os2::os2Path(host);
        // The terminator must fit as well: a name of 12 characters needs cbInfo of at least 13.
        if (full.size() + 1 > cbInfo)
            return ERROR_BUFFER_OVERFLOW;
        std::memcpy(pInfo, full.c_str(), full.size() + 1);
        return NO_ERROR;
    }
    if (ulInfoLevel != FIL_STANDARD)
        return ERROR_INVALID_LEVEL;
    if (rc != NO_ERROR)
        return rc;
    if (cbInfo < sizeof(FILESTATUS3))
        return ERROR_BUFFER_OVERFLOW;
    struct stat st;
    if (stat(host.c_str(), &st) != 0)
        return fromErrno(errno);
    fillStatus(st, attrOf(baseName(host), st), *(FILESTATUS3 *)pInfo);
    return NO_ERROR;
}

APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfo)
{
    if (!pInfo)
        return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD)
        return ERROR_INVALID_LEVEL;
    if (cbInfo < sizeof(FILESTATUS3))
        return ERROR_BUFFER_OVERFLOW;
    if (!isFileHandle(hf))
        return ERROR_INVALID_HANDLE;
    struct stat st;
    if (fstat((int)hf, &st) != 0)
        return fromErrno(errno);
    // The handle table keeps no names, so an empty one is passed and FILE_HIDDEN is not reported
    // here, unlike in DosQueryPathInfo for the same file.
    fillStatus(st, attrOf("", st), *(FILESTATUS3 *)pInfo);
    return NO_ERROR;
}

// Splits the specification into directory and pattern, opens the directory and fetches the first
// entries before a handle exists. The search is stored only on success; a failed call closes its
// own stream and leaves a search already open under *phdir untouched.
APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute,
                             PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames, ULONG ulInfoLevel)
{
    if (!pszFileSpec || !phdir || !pfindbuf || !pcFileNames)
        return ERROR_INVALID_PARAMETER;
    if (ulInfoLevel != FIL_STANDARD)
        return ERROR_INVALID_LEVEL;
    std::string fileSpec = pszFileSpec;
    size_t cut = fileSpec.find_last_of("\\/");
    std::string dirPart, pattern;
    if (cut == std::string::npos) {
        // A drive without a separator means that drive's current directory: "C:*.txt" splits into
        // "C:" and "*.txt".
        if (fileSpec.size() >= 2 && fileSpec[1] == ':') {
            dirPart = fileSpec.substr(0, 2);
            pattern = fileSpec.substr(2);
        } else {
            pattern = fileSpec;
        }
    } else {
        // The separator stays with the directory part, so "C:\*.txt" gives "C:\", the root, and
        // not "C:", which would mean the current directory.
        dirPart = fileSpec.substr(0, cut + 1);
        pattern = fileSpec.substr(cut + 1);
    }
    if (pattern.empty())
        return ERROR_NO_MORE_FILES;
    std::string host;
    ULONG rc = resolve(dirPart.empty() ? "." : dirPart.c_str(), host);
    // What failed is the directory, not the file sought, so a missing one is reported as a path
    // error.
    if (rc != NO_ERROR)
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : rc;
    DIR *d = opendir(host.c_str());
    if (!d)
        return errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : fromErrno(errno);
    Search s{host, pattern, flAttribute, d, {false, false}};
    // The root of a drive has no "." and "..".
    bool atRoot = false;
    for (ULONG n = 1; n <= 26; n++)
        atRoot = atRoot || (driveKind(n) != DRIVE_NONE && driveRoot(n) == host);
    if (atRoot)
        s.dotsDone[0] = s.dotsDone[1] = true;
    rc = fillFind(s, pfindbuf, cbBuf, pcFileNames);
    if (rc != NO_ERROR) {
        closedir(d);
        return rc;
    }
    std::lock_guard<std::mutex> g(fs().lock);
    HDIR h = *phdir;
    if (h == HDIR_CREATE) {
        h = fs().nextDir++;
    } else {
        // A handle other than HDIR_CREATE is reused under its own number. The search open under it
        // is closed first, or its directory stream would leak.
        auto it = fs().searches.find(h);
        if (it != fs().searches.end()) {
            closedir(it->second.d);
            fs().searches.erase(it);
        }
    }
    // The table's copy now owns the directory stream; the local s is dropped without closing it.
    fs().searches[h] = s;
    *phdir = h;
    return NO_ERROR;
}

APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames)
{
    if (!pfindbuf || !pcFilenames)
        return ERROR_INVALID_PARAMETER;
    // The lock is held for the whole fetch, because a DosFindClose or a second DosFindNext in
    // another thread would otherwise free or move the stream in use.
    std::lock_guard<std::mutex> g(fs().lock);
    auto it = fs().searches.find(hDir);
    if (it == fs().searches.end())
        return ERROR_INVALID_HANDLE;
    return fillFind(it->second, pfindbuf, cbfindbuf, pcFilenames);
}

APIRET APIENTRY DosFindClose(HDIR hDir)
{
    std::lock_guard<std::mutex> g(fs().lock);
    auto it = fs().searches.find(hDir);
    if (it == fs().searches.end())
        return ERROR_INVALID_HANDLE;
    closedir(it->second.d);
    fs().searches.erase(it);
    return NO_ERROR;
}

APIRET APIENTRY DosDelete(PCSZ pszFile)
{
    std::string host;
    ULONG rc = resolve(pszFile, host);
    if (rc != NO_ERROR)
        return rc;
    struct stat st;
    // lstat looks at the name itself, so a symbolic link to a directory counts as a link and is
    // removed without touching its target.
    if (lstat(host.c_str(), &st) != 0)
        return fromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return ERROR_ACCESS_DENIED;
    return unlink(host.c_str()) == 0 ? NO_ERROR : fromErrno(errno);
}

APIRET APIENTRY DosMove(PCSZ pszOld, PCSZ pszNew)
{
    std::string from, to;
    ULONG d1 = 0, d2 = 0;
    ULONG rc = resolve(pszOld, from, &d1);
    if (rc != NO_ERROR)
        return rc;
    rc = resolve(pszNew, to, &d2);
    if (rc != NO_ERROR)
        return rc;
    if (d1 != d2)
        return ERROR_NOT_SAME_DEVICE;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return fromErrno(errno);
    // Only a change of case may land on an existing name.
    if (lstat(to.c_str(), &st) == 0 && strcasecmp(from.c_str(), to.c_str()) != 0)
        return ERROR_ACCESS_DENIED;
    // rename silently replaces an existing file, which is why the target is tested first. Two
    // paths on one OS/2 drive can still lie on different host file systems; rename then fails with
    // EXDEV, returned as ERROR_NOT_SAME_DEVICE.
    return rename(from.c_str(), to.c_str()) == 0 ? NO_ERROR : fromErrno(errno);
}

APIRET APIENTRY DosCopy(PCSZ pszOld, PCSZ pszNew, ULONG option)
{
    std::string from, to;
    ULONG rc = resolve(pszOld, from);
    if (rc != NO_ERROR)
        return rc;
    rc = resolve(pszNew, to);
    if (rc != NO_ERROR)
        return rc;
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fromErrno(errno);
    struct stat st;
    // Opening a directory for reading succeeds on the host, so it has to be caught here before the
    // copy starts.
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(in);
        return ERROR_ACCESS_DENIED;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    // DCPY_APPEND wins when both options are given. With neither, O_EXCL makes an existing target
    // fail with ERROR_ACCESS_DENIED. A new target takes the source's permission bits, less the
    // umask.
    flags |= (option & DCPY_APPEND) ? O_APPEND : (option & DCPY_EXISTING) ? O_TRUNC : O_EXCL;
    int out = open(to.c_str(), flags, st.st_mode & 0777);
    if (out < 0) {
        int e = errno;
        close(in);
        return fromErrno(e);
    }
    char buf[65536];
    ULONG result = NO_ERROR;
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = fromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        for (ssize_t off = 0; off < n;) {
            ssize_t w = write(out, buf + off, (size_t)(n - off));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                result = fromErrno(errno);
                break;
            }
            off += w;
        }
        // The break on a write error leaves just the inner loop; this test ends the copy so that
        // both descriptors are closed below.
        if (result != NO_ERROR)
            break;
    }
    close(in);
    close(out);
    return result;
}

APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PVOID peaop2)
{
    std::string host;
    ULONG rc = resolve(pszDirName, host);
    if (rc != NO_ERROR)
        return rc;
    return mkdir(host.c_str(), 0777) == 0 ? NO_ERROR : fromErrno(errno);
}

APIRET APIENTRY DosDeleteDir(PCSZ pszDir)
{
    std::string host;
    ULONG rc = resolve(pszDir, host);
    if (rc != NO_ERROR)
        return rc;
    // Removes an empty directory only: a full one gives ERROR_ACCESS_DENIED, and a plain file
    // gives ERROR_PATH_NOT_FOUND through ENOTDIR.
    return rmdir(host.c_str()) == 0 ? NO_ERROR : fromErrno(errno);
}

} // extern "C"
