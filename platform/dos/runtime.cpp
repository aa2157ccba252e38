// runtime.cpp - the runtime directory of one display's system.
//
// Named semaphores, queues and shared memory live in a directory of the
// user's own, one per display: $XDG_RUNTIME_DIR/os2-<display>, or
// ${TMPDIR:-/tmp}/os2-<uid>/os2-<display> when there is no usable
// $XDG_RUNTIME_DIR. Another local user can write into /tmp, so every
// directory on the way is made exclusively or, when it is there already,
// taken only when it is a real directory (not a link) of this user that
// nobody else can write to; a directory that fails is refused and the
// reason kept for the program's message. Files in it are opened relative
// to the directory's descriptor, never through a link, and checked the
// same way.
#include "dosimpl.hpp"
#include "settings.hpp"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace os2 {
namespace {

struct Runtime {
    std::string dir;       // "" when refused
    std::string problem;   // why it was refused
    int fd = -1;           // the directory, opened once
};

// Why st is not ours to use, "" when it is.
std::string unsafeBecause(const struct stat &st, const std::string &path, bool dir)
{
    if (dir ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return path + " is not a " + (dir ? "directory" : "regular file");
    if (st.st_uid != geteuid())
        return path + " belongs to user " + std::to_string((unsigned)st.st_uid) + ", not to user " +
               std::to_string((unsigned)geteuid());
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return path + " can be written by other users";
    return std::string();
}

// Makes path a private directory or takes the one there after the checks.
std::string ensureDir(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot create " + path + ": " + std::strerror(errno);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "cannot examine " + path + ": " + std::strerror(errno);
    if (S_ISLNK(st.st_mode))
        return path + " is a symbolic link";
    return unsafeBecause(st, path, true);
}

// The display's part of the name: the server without its screen number
// (":0.1" and ":0" are one system), the memory driver a name of its own.
std::string displayTag()
{
    std::string drv = setting("OS2_DRIVER");
    std::string disp = setting("DISPLAY");
    if (drv == "memory" || disp.empty())
        return "memory";
    size_t colon = disp.rfind(':');
    size_t dot = disp.find('.', colon == std::string::npos ? 0 : colon);
    if (dot != std::string::npos)
        disp.erase(dot);
    std::string t;
    for (char c : disp)
        t += (c == '/' || c == '\\') ? '_' : c;
    return t;
}

Runtime make()
{
    Runtime r;
    std::string base;
    const char *x = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (x && *x && stat(x, &st) == 0 && S_ISDIR(st.st_mode) && access(x, W_OK) == 0) {
        base = x;
        if (std::string why = unsafeBecause(st, base, true); !why.empty()) {
            r.problem = why;
            return r;
        }
    } else {
        base = setting("TMPDIR", "/tmp") + "/os2-" + std::to_string((unsigned)geteuid());
        if (std::string why = ensureDir(base); !why.empty()) {
            r.problem = why;
            return r;
        }
    }
    std::string dir = base + "/os2-" + displayTag();
    if (std::string why = ensureDir(dir); !why.empty()) {
        r.problem = why;
        return r;
    }
    r.fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (r.fd < 0) {
        r.problem = "cannot open " + dir + ": " + std::strerror(errno);
        return r;
    }
    r.dir = dir;
    return r;
}

// Never destroyed: objects that outlive main still find their directory.
const Runtime &rt()
{
    static const Runtime *r = new Runtime(make());
    return *r;
}

} // namespace

const std::string &runtimeDir()
{
    return rt().dir;
}

const std::string &runtimeDirProblem()
{
    return rt().problem;
}

int runtimeDirFd()
{
    return rt().fd;
}

int openRuntimeFile(const std::string &leaf, int flags, bool exclusive)
{
    if (rt().fd < 0) {
        errno = EACCES;
        return -1;
    }
    flags |= O_NOFOLLOW | O_CLOEXEC;
    int fd = -1;
    if (flags & O_CREAT) {
        fd = openat(rt().fd, leaf.c_str(), flags | O_EXCL, 0600);
        // A file left by an earlier holder is taken after the checks.
        if (fd < 0 && errno == EEXIST && !exclusive)
            fd = openat(rt().fd, leaf.c_str(), flags & ~(O_CREAT | O_TRUNC));
    } else {
        fd = openat(rt().fd, leaf.c_str(), flags);
    }
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !unsafeBecause(st, leaf, false).empty() || st.st_nlink != 1) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

int unlinkRuntimeFile(const std::string &leaf)
{
    if (rt().fd < 0) {
        errno = EACCES;
        return -1;
    }
    return unlinkat(rt().fd, leaf.c_str(), 0);
}

} // namespace os2

extern "C" ULONG APIENTRY DosQueryRuntimeDirProblem(PCHAR pszText, ULONG cbText)
{
    const std::string &why = os2::runtimeDirProblem();
    os2::dos::copyOut(pszText, cbText, why);
    return (ULONG)why.size();
}
