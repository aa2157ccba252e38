// dragremote.cpp - the drag between two processes of the platform.
//
// Each process listens on "drg-<pid>" in the user's runtime directory (mode
// 0700) and takes only peers of its own user. One connection carries one
// request and its answer, both fixed records with a magic and a version;
// anything else is refused. The listener is a PM thread of its own: it
// finds the window at the point and sends it the DM_* message, which the
// window's thread handles in its message loop as any sent message.
// Which window gets the drop follows from the point; the source only learns
// the answer, never a handle of the other process. A program that ends on
// the drop it was sent (its window quits on DM_DROP) would take the
// answer down with it: its end waits for the request in hand.
#include "os2.h"
#include "dosinternal.hpp"
#include "drag.hpp"
#include "wm.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace os2 {
namespace {

constexpr ULONG kMagic = 0x4752445a;   // "ZDRG"
constexpr ULONG kVersion = 1;
constexpr int kTimeoutMs = 3000;

struct Request {
    ULONG magic, version, kind, pdinfo;
    LONG x, y;
};
struct Answer {
    ULONG magic, version, result;
};
static_assert(sizeof(Request) == 24 && sizeof(Answer) == 12, "fixed records");

std::string socketPath(PID pid)
{
    return runtimeDir() + "/drg-" + std::to_string((unsigned long)pid);
}

bool fill(sockaddr_un *sa, const std::string &path)
{
    memset(sa, 0, sizeof *sa);
    sa->sun_family = AF_UNIX;
    if (path.size() >= sizeof sa->sun_path)
        return false;
    memcpy(sa->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// All of n bytes within the time limit.
bool ioAll(int fd, void *buf, size_t n, bool writing)
{
    char *p = (char *)buf;
    while (n) {
        pollfd pf{fd, (short)(writing ? POLLOUT : POLLIN), 0};
        if (poll(&pf, 1, kTimeoutMs) <= 0)
            return false;
        ssize_t k = writing ? send(fd, p, n, MSG_NOSIGNAL) : recv(fd, p, n, 0);
        if (k <= 0) {
            if (k < 0 && errno == EINTR)
                continue;
            return false;
        }
        p += k;
        n -= (size_t)k;
    }
    return true;
}

bool sameUser(int fd)
{
    ucred cr{};
    socklen_t len = sizeof cr;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &len) == 0 && cr.uid == getuid();
}

// The request the listener has in hand, from its accept to its answer;
// at the process's end no new one is taken. Never freed: the listener may
// still look at it while the process ends.
struct InHand {
    std::mutex mu;
    std::condition_variable idle;
    bool busy = false;
    bool ending = false;
};
InHand &inHand()
{
    static InHand *h = new InHand;
    return *h;
}

std::string gPath;
pid_t gOwner = 0;
void atProcessEnd()
{
    // A forked child that exits leaves its parent's socket alone.
    if (gPath.empty() || getpid() != gOwner)
        return;
    // A sender still blocked on one of our queues is let go when that
    // queue goes; one whose thread never gets back is given up on after
    // the time a peer waits for an answer.
    InHand &h = inHand();
    {
        std::unique_lock lk(h.mu);
        h.ending = true;
        h.idle.wait_for(lk, std::chrono::milliseconds(kTimeoutMs), [&] { return !h.busy; });
    }
    unlink(gPath.c_str());
}

// The window of ours at a desktop point, or none.
HWND ourWindowAt(POINTL pt)
{
    HWND h = WinWindowFromPoint(HWND_DESKTOP, &pt, TRUE);
    if (!h || h == HWND_DESKTOP || wmIsForeign(h))
        return NULLHANDLE;
    return h;
}

ULONG serve(const Request &rq, HWND *over)
{
    PDRAGINFO p = (PDRAGINFO)(uintptr_t)rq.pdinfo;
    POINTL pt{rq.x, rq.y};
    if (rq.kind == DRAG_REMOTE_LEAVE) {
        if (*over && WinIsWindow(0, *over))
            WinSendMsg(*over, DM_DRAGLEAVE, MPFROMP(p), MPVOID);
        *over = NULLHANDLE;
        return 0;
    }
    // The drag information must be one of the platform's: getting access
    // maps it from the source at the same address.
    if (!DrgAccessDraginfo(p))
        return DOR_NEVERDROP;
    HWND target = ourWindowAt(pt);
    if (target != *over) {
        if (*over && WinIsWindow(0, *over))
            WinSendMsg(*over, DM_DRAGLEAVE, MPFROMP(p), MPVOID);
        *over = target;
    }
    if (!target)
        return DOR_NODROP;
    if (rq.kind == DRAG_REMOTE_OVER)
        return LONGFROMMR(WinSendMsg(target, DM_DRAGOVER, MPFROMP(p), MPFROM2SHORT(pt.x, pt.y)));
    *over = NULLHANDLE;
    WinSendMsg(target, DM_DROP, MPFROMP(p), MPVOID);
    return TRUE;
}

void listen(int srv)
{
    HAB hab = WinInitialize(0);
    os2::wmCreateServiceQueue(hab);
    HWND over = NULLHANDLE;
    InHand &h = inHand();
    for (;;) {
        int c = accept4(srv, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        {
            std::lock_guard lk(h.mu);
            if (h.ending) {
                close(c);   // no answer: the source takes it as no drop
                return;
            }
            h.busy = true;
        }
        Request rq{};
        if (sameUser(c) && ioAll(c, &rq, sizeof rq, false) && rq.magic == kMagic && rq.version == kVersion &&
            rq.kind >= DRAG_REMOTE_OVER && rq.kind <= DRAG_REMOTE_DROP && rq.x > -32768 && rq.x < 32768 &&
            rq.y > -32768 && rq.y < 32768) {
            Answer a{kMagic, kVersion, serve(rq, &over)};
            ioAll(c, &a, sizeof a, true);
        }
        close(c);
        {
            std::lock_guard lk(h.mu);
            h.busy = false;
        }
        h.idle.notify_all();
    }
}

std::atomic<bool> gStarted{false};

} // namespace

void dragStartListener()
{
    bool expected = false;
    if (!gStarted.compare_exchange_strong(expected, true))
        return;
    std::string path = socketPath((PID)getpid());
    sockaddr_un sa;
    if (!fill(&sa, path))
        return;
    int srv = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (srv < 0)
        return;
    unlink(path.c_str());   // left by an earlier process of the same id
    if (bind(srv, (sockaddr *)&sa, sizeof sa) != 0 || ::listen(srv, 8) != 0) {
        close(srv);
        return;
    }
    gPath = path;
    gOwner = getpid();
    atexit(atProcessEnd);
    std::thread(listen, srv).detach();
}

bool dragRemote(PID pid, DragRemoteKind kind, PVOID pdinfo, POINTL pt, ULONG *result)
{
    if (!pid || pid == (PID)getpid())
        return false;
    sockaddr_un sa;
    if (!fill(&sa, socketPath(pid)))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = false;
    Request rq{kMagic, kVersion, kind, (ULONG)(uintptr_t)pdinfo, pt.x, pt.y};
    Answer a{};
    if (connect(fd, (sockaddr *)&sa, sizeof sa) == 0 && sameUser(fd) && ioAll(fd, &rq, sizeof rq, true) &&
        ioAll(fd, &a, sizeof a, false) && a.magic == kMagic && a.version == kVersion) {
        *result = a.result;
        ok = true;
    }
    close(fd);
    return ok;
}

} // namespace os2
