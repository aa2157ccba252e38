// rtl.cpp - the C runtime's text streams on OS/2 paths, the crash-safe
// save stream and the thread start function.
//
// A save stream writes a new file beside the one the name leads to
// (through symbolic links, so a link stays a link and its target gets the
// contents), with that file's mode and owner. Its close flushes the new
// file to disk, keeps the previous file as a backup when asked (a hard
// link made before the replace, so there is no moment without the file),
// renames the new file over the old one in one step and flushes the
// directory. A crash at any point leaves the old file or the new one,
// complete; a new file left behind is removed by the next save.
#define OS2_NO_FOPEN_REDIRECT
#include "dosimpl.hpp"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os2::dos {
ULONG startThread(PFNTHREAD fn, ULONG param, ULONG cbStack, ULONG *ordinal);
}

using namespace os2::dos;

namespace {

// A text stream over a descriptor: CR LF reads as LF, LF writes as CR LF.
struct TextStream {
    int fd;
    bool pendingCR = false;   // a CR ended the last raw chunk
};

ssize_t textRead(void *c, char *buf, size_t size)
{
    auto *t = (TextStream *)c;
    if (size == 0)
        return 0;
    size_t out = 0;
    char raw[4096];
    while (out == 0) {
        size_t want = size < sizeof raw ? size : sizeof raw;
        ssize_t n = read(t->fd, raw, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0) {
            if (t->pendingCR) {
                t->pendingCR = false;
                buf[out++] = '\r';
            }
            return (ssize_t)out;
        }
        size_t i = 0;
        if (t->pendingCR) {
            t->pendingCR = false;
            if (raw[0] == '\n') {
                buf[out++] = '\n';
                i = 1;
            } else {
                buf[out++] = '\r';
            }
        }
        // out + (n - i) never exceeds size: at most one byte was added above
        // and want <= size; keep one byte of room for that case.
        for (; i < (size_t)n && out < size; i++) {
            char ch = raw[i];
            if (ch == '\r') {
                if (i + 1 < (size_t)n) {
                    if (raw[i + 1] == '\n') {
                        buf[out++] = '\n';
                        i++;
                    } else {
                        buf[out++] = '\r';
                    }
                } else {
                    t->pendingCR = true;
                }
            } else {
                buf[out++] = ch;
            }
        }
        if (i < (size_t)n) {
            // No room left: give the unread raw bytes back to the file.
            lseek(t->fd, (off_t)i - n, SEEK_CUR);
        }
    }
    return (ssize_t)out;
}

ssize_t textWrite(void *c, const char *buf, size_t size)
{
    auto *t = (TextStream *)c;
    std::string out;
    out.reserve(size + size / 8 + 1);
    for (size_t i = 0; i < size; i++) {
        if (buf[i] == '\n')
            out += '\r';
        out += buf[i];
    }
    size_t done = 0;
    while (done < out.size()) {
        ssize_t n = write(t->fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done ? (ssize_t)size : -1;
        done += (size_t)n;
    }
    return (ssize_t)size;
}

int textSeek(void *c, off64_t *pos, int whence)
{
    auto *t = (TextStream *)c;
    off_t r = lseek(t->fd, (off_t)*pos, whence);
    if (r < 0)
        return -1;
    t->pendingCR = false;
    *pos = r;
    return 0;
}

int textClose(void *c)
{
    auto *t = (TextStream *)c;
    int r = close(t->fd);
    delete t;
    return r;
}

// The host file of a runtime path: a host path as it stands, else the
// OS/2 path through the drive map.
bool hostOf(const char *pszPath, std::string &host)
{
    ULONG rc = NO_ERROR;
    if (pszPath[0] == '/' && !std::strchr(pszPath, '\\'))
        host = pszPath;
    else
        rc = os2::hostPath(pszPath, host);
    if (rc != NO_ERROR) {
        errno = rc == ERROR_FILENAME_EXCED_RANGE ? ENAMETOOLONG : ENOENT;
        return false;
    }
    return true;
}

// A stream over fd as the mode asks: binary, or text with translation.
FILE *streamOf(int fd, const char *pszMode)
{
    bool plus = std::strchr(pszMode, '+') != nullptr;
    char mode[4] = {pszMode[0], (char)(plus ? '+' : 0), 0, 0};
    if (std::strchr(pszMode, 'b')) {
        FILE *f = fdopen(fd, mode);
        if (!f)
            close(fd);
        return f;
    }
    auto *t = new TextStream{fd};
    cookie_io_functions_t io{textRead, textWrite, textSeek, textClose};
    FILE *f = fopencookie(t, mode, io);
    if (!f) {
        close(fd);
        delete t;
    }
    return f;
}

std::string dirOf(const std::string &p)
{
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
}

// The file a chain of symbolic links ends at (it need not exist yet).
std::string linkTarget(std::string p)
{
    for (int hops = 0; hops < 40; hops++) {
        char buf[4096];
        ssize_t n = readlink(p.c_str(), buf, sizeof buf - 1);
        if (n <= 0)
            break;
        std::string t(buf, (size_t)n);
        p = t[0] == '/' ? t : dirOf(p) + "/" + t;
    }
    return p;
}

struct SaveStream {
    int fd;
    std::string target, tmp;
};

std::mutex g_saveLock;
std::map<FILE *, SaveStream> g_saves;

// A second name for the old file, by a hard link where the file system
// has them, else a copy.
bool keepBackup(const std::string &target, const std::string &backup)
{
    if (unlink(backup.c_str()) != 0 && errno != ENOENT)
        return false;
    if (link(target.c_str(), backup.c_str()) == 0 || errno == ENOENT)
        return true;
    int in = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    int out = open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char buf[65536];
    ssize_t n;
    while (ok && (n = read(in, buf, sizeof buf)) != 0)
        ok = n > 0 && write(out, buf, (size_t)n) == n;
    struct stat st;
    if (ok && fstat(in, &st) == 0)
        ok = fchmod(out, st.st_mode & 07777) == 0;
    ok = out >= 0 && fsync(out) == 0 && ok;
    if (out >= 0)
        close(out);
    close(in);
    if (!ok)
        unlink(backup.c_str());
    return ok;
}

struct BeginThread {
    void (*fn)(void *);
    void *arg;
};

void APIENTRY beginThreadMain(ULONG p)
{
    BeginThread b = *(BeginThread *)(uintptr_t)p;
    delete (BeginThread *)(uintptr_t)p;
    b.fn(b.arg);
}

} // namespace

extern "C" {

FILE *os2_fopen(const char *pszPath, const char *pszMode)
{
    if (!pszPath || !pszMode || !*pszPath) {
        errno = ENOENT;
        return nullptr;
    }
    bool plus = std::strchr(pszMode, '+') != nullptr;
    int flags = O_CLOEXEC;
    switch (pszMode[0]) {
    case 'r': flags |= plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
    }
    // A path in host form ("/usr/share/...", no backslash) is taken as it
    // stands, so that host code built with this header keeps working
    // whatever drive is current.
    std::string host;
    if (!hostOf(pszPath, host))
        return nullptr;
    int fd = open(host.c_str(), flags, 0666);
    if (fd < 0)
        return nullptr;
    return streamOf(fd, pszMode);
}

FILE *os2_fopen_save(const char *pszPath, const char *pszMode)
{
    if (!pszPath || !pszMode || !*pszPath || pszMode[0] != 'w' || std::strchr(pszMode, '+')) {
        errno = pszPath && *pszPath ? EINVAL : ENOENT;
        return nullptr;
    }
    std::string host;
    if (!hostOf(pszPath, host))
        return nullptr;
    SaveStream s{-1, linkTarget(host), ""};
    s.tmp = s.target + ".new";
    // What an earlier save left behind goes; the new file is made afresh.
    if (unlink(s.tmp.c_str()) != 0 && errno != ENOENT)
        return nullptr;
    s.fd = open(s.tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (s.fd < 0)
        return nullptr;
    struct stat st;
    if (stat(s.target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Owner first: a change of owner clears the set-id bits of the mode.
        if (fchown(s.fd, st.st_uid, st.st_gid) != 0) {
            // Not ours to give away: the file stays the saver's.
        }
        if (fchmod(s.fd, st.st_mode & 07777) != 0) {
            int err = errno;
            close(s.fd);
            unlink(s.tmp.c_str());
            errno = err;
            return nullptr;
        }
    }
    FILE *f = streamOf(s.fd, pszMode);
    if (!f) {
        unlink(s.tmp.c_str());
        return nullptr;
    }
    std::lock_guard<std::mutex> g(g_saveLock);
    g_saves[f] = s;
    return f;
}

int os2_fclose_save(FILE *pFile, int fCommit, const char *pszBackupSuffix)
{
    SaveStream s;
    {
        std::lock_guard<std::mutex> g(g_saveLock);
        auto it = g_saves.find(pFile);
        if (it == g_saves.end()) {
            errno = EINVAL;
            return EOF;
        }
        s = it->second;
        g_saves.erase(it);
    }
    bool ok = fCommit && fflush(pFile) == 0 && !ferror(pFile);
    ok = ok && fsync(s.fd) == 0;
    int err = ok ? 0 : errno;
    ok = fclose(pFile) == 0 && ok;
    if (ok && pszBackupSuffix && *pszBackupSuffix)
        ok = keepBackup(s.target, s.target + pszBackupSuffix);
    ok = ok && rename(s.tmp.c_str(), s.target.c_str()) == 0;
    if (!ok) {
        err = err ? err : errno;
        unlink(s.tmp.c_str());
        errno = fCommit ? err : 0;
        return EOF;
    }
    // The rename itself must survive a crash too.
    int dfd = open(dirOf(s.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return 0;
}

int _beginthread(void (*fn)(void *), void *stack, unsigned stacksize, void *arg)
{
    if (!fn)
        return -1;
    auto *b = new BeginThread{fn, arg};
    ULONG ord = 0;
    if (startThread(beginThreadMain, (ULONG)(uintptr_t)b, stacksize, &ord) != NO_ERROR) {
        delete b;
        return -1;
    }
    return (int)ord;
}

void _endthread(void)
{
    pthread_exit(nullptr);
}

int *os2_threadid(void)
{
    thread_local int id = (int)threadOrdinal();
    return &id;
}

} // extern "C"
