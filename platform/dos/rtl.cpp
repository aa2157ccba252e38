// rtl.cpp - the C runtime's text streams on OS/2 paths and its thread
// start function.
#define OS2_NO_FOPEN_REDIRECT
#include "dosimpl.hpp"

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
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
    bool binary = std::strchr(pszMode, 'b') != nullptr;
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
    ULONG rc = NO_ERROR;
    if (pszPath[0] == '/' && !std::strchr(pszPath, '\\'))
        host = pszPath;
    else
        rc = os2::hostPath(pszPath, host);
    if (rc != NO_ERROR) {
        errno = rc == ERROR_FILENAME_EXCED_RANGE ? ENAMETOOLONG : ENOENT;
        return nullptr;
    }
    int fd = open(host.c_str(), flags, 0666);
    if (fd < 0)
        return nullptr;
    char mode[4] = {pszMode[0], (char)(plus ? '+' : 0), 0, 0};
    if (binary) {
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
