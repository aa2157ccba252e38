// queues.cpp - named queues between processes.
//
// The owner of "\QUEUES\NAME" binds a Unix datagram socket q-NAME in the
// runtime directory (mode 0600) and writes its process id beside it.
// Writers send one datagram per element; when the element's data lies in
// a shared memory object the object's descriptor travels with it, and the
// reader maps it at the same address before it hands the element out.
// Elements are ordered in the owner's process (FIFO, LIFO or priority).
#include "dosimpl.hpp"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace os2::dos {
// Keeps named queues whose elements are read only in the process that created them, while other
// processes write through a connected datagram socket. Creating or opening a queue yields a handle
// in one process-wide map, and the other calls look the handle up there under a single lock.
// Writes from the owner's process go straight into its list; writes from elsewhere wait in the
// socket until a read, query or purge drains them into the same list. Elements carry an address
// and a length, not the data itself.
bool sharedObjectOf(PVOID p, int *fd, PVOID *base);
ULONG mapReceivedObject(int fd);
}

using namespace os2::dos;

namespace {

// First field of each datagram; drain drops a message whose value or size differs.
constexpr ULONG QMAGIC = 0x51534f32;

// Sent as raw memory, so writer and owner must agree on the fields, their order and their size.
struct Wire {
    ULONG magic, pid, request, cbData, pbData, priority;
};

// pbData is the writer's address kept as a number. Nothing is copied, so the memory must stay in
// place until the reader is done with it.
struct Element {
    PID pid;
    ULONG request, cbData, pbData, priority;
};

// Takes one of three forms: the owner with a bound socket and the list, a writer with a socket
// connected to another process, or an alias with only local set and no socket.
struct Queue {
    bool owner = false;
    int fd = -1;
    std::string path;        // socket path
    ULONG order = QUE_FIFO;
    PID ownerPid = 0;
    std::deque<Element> elems;
    std::shared_ptr<Queue> local;   // opener handle on a queue of this process
    // Only the owner removes the socket and pid files. A writer holds the same path, and removing
    // it there would take the name from a queue still in use.
    ~Queue()
    {
        if (fd >= 0)
            close(fd);
        if (owner) {
            unlink(path.c_str());
            unlink((path + ".pid").c_str());
        }
    }
};

// The lock guards the map, the next handle and the contents of the queues in it.
struct QueueState {
    std::mutex lock;
    std::map<HQUEUE, std::shared_ptr<Queue>> queues;
    HQUEUE next = 0x500;
};

QueueState &qs()
{
    static QueueState s;
    return s;
}

// Gives an empty string for a null name, a wrong prefix, nothing after the prefix, no runtime
// directory or a path too long for a socket address. The prefix matches in any case and the rest
// is upper-cased, so \queues\app\in and \QUEUES\APP\IN both lead to q-APP!IN.
std::string queuePath(const char *name)
{
    if (!name || strncasecmp(name, "\\QUEUES\\", 8) != 0 || !name[8])
        return std::string();
    if (os2::runtimeDir().empty())
        return std::string();
    std::string t = os2::runtimeDir() + "/q-";
    for (const char *p = name + 8; *p; p++) {
        char c = (char)std::toupper((unsigned char)*p);
        t += (c == '/' || c == '\\') ? '!' : c;
    }
    // Strictly less, to leave room for the closing NUL that addrOf copies.
    return t.size() < sizeof(((sockaddr_un *)nullptr)->sun_path) ? t : std::string();
}

// Copies without a length check: the path must come from queuePath, which has limited it.
sockaddr_un addrOf(const std::string &path)
{
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return a;
}

// Reads take from the front, so the place chosen here fixes the order.
void insert(Queue &q, const Element &e)
{
    if (q.order == QUE_LIFO) {
        q.elems.push_front(e);
    } else if (q.order == QUE_PRIORITY) {
        auto it = q.elems.begin();
        // Passes equal priorities too, so those stay first in, first out: a 5 added to 9, 5, 2
        // goes between the 5 and the 2.
        while (it != q.elems.end() && it->priority >= e.priority)
            ++it;
        q.elems.insert(it, e);
    } else {
        q.elems.push_back(e);
    }
}

// Takes every datagram waiting on the owner's socket into the list.
void drain(Queue &q)
{
    // Called with the lock held, so it must not block: each receive is non-blocking, and an empty
    // socket ends the loop as an error does.
    for (;;) {
        Wire w;
        char ctl[CMSG_SPACE(sizeof(int))];
        iovec iov{&w, sizeof w};
        msghdr m{};
        m.msg_iov = &iov;
        m.msg_iovlen = 1;
        m.msg_control = ctl;
        m.msg_controllen = sizeof ctl;
        ssize_t n = recvmsg(q.fd, &m, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;
        // The descriptor is picked out before the message is checked, so that a rejected message's
        // descriptor can be closed instead of piling up.
        int fd = -1;
        for (cmsghdr *c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
                std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
        if (n != (ssize_t)sizeof w || w.magic != QMAGIC) {
            if (fd >= 0)
                close(fd);
            continue;
        }
        // Data this process cannot map at its address is not handed out.
        if (fd >= 0 && mapReceivedObject(fd) != NO_ERROR) {
            w.pbData = 0;
            w.cbData = 0;
        }
        // The priority comes from another process, so it is cut to 0 to 15 here as well; 17 would
        // become 1. An element whose data could not be mapped still goes in, with its request
        // value.
        insert(q, Element{w.pid, w.request, w.cbData, w.pbData, w.priority & 15});
    }
}

// The caller must hold the lock. An alias leads to the owner's queue, so an opener in the owner's
// process can read as well as write. One step is enough, because aliases are only ever made to
// owners.
std::shared_ptr<Queue> queueOf(HQUEUE h)
{
    auto it = qs().queues.find(h);
    if (it == qs().queues.end())
        return nullptr;
    return it->second->local ? it->second->local : it->second;
}

} // namespace

extern "C" {

APIRET APIENTRY DosCreateQueue(PHQUEUE phq, ULONG priority, PCSZ pszName)
{
    if (!phq)
        return ERROR_INVALID_PARAMETER;
    std::string path = queuePath(pszName);
    if (path.empty())
        return ERROR_QUE_INVALID_NAME;
    // The low two bits choose the order, and the value 3 is refused.
    ULONG order = priority & 3;
    if (order > QUE_PRIORITY)
        return ERROR_QUE_INVALID_PRIORITY;
    // Held from the duplicate check to the new map entry, so two threads cannot both create the
    // same name.
    std::lock_guard<std::mutex> g(qs().lock);
    for (auto &[h, q] : qs().queues)
        if (q->owner && q->path == path)
            return ERROR_QUE_DUPLICATE;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ERROR_QUE_NO_MEMORY;
    sockaddr_un a = addrOf(path);
    if (bind(fd, (sockaddr *)&a, sizeof a) != 0) {
        if (errno != EADDRINUSE) {
            close(fd);
            return ERROR_QUE_NO_MEMORY;
        }
        // Bound already: alive if it accepts a connection, else left behind.
        int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        bool alive = probe >= 0 && connect(probe, (sockaddr *)&a, sizeof a) == 0;
        if (probe >= 0)
            close(probe);
        if (alive) {
            close(fd);
            return ERROR_QUE_DUPLICATE;
        }
        // A socket file outlives the process that bound it and blocks the name until removed. If
        // the second bind fails as well, the queue is reported as a duplicate.
        unlink(path.c_str());
        if (bind(fd, (sockaddr *)&a, sizeof a) != 0) {
            close(fd);
            return ERROR_QUE_DUPLICATE;
        }
    }
    chmod(path.c_str(), 0600);
    std::string pid = std::to_string((unsigned)getpid());
    // Made afresh, never written through whatever stands at the name.
    std::string pidLeaf = path.substr(os2::runtimeDir().size() + 1) + ".pid";
    // The leaf is the path without the directory and its slash, such as q-APP.pid.
    os2::unlinkRuntimeFile(pidLeaf);
    int pf = os2::openRuntimeFile(pidLeaf, O_WRONLY | O_CREAT, true);
    if (pf >= 0) {
        // The id file is only information for openers. Without it the queue still works, and
        // DosOpenQueue reports owner 0.
        ssize_t w = write(pf, pid.data(), pid.size());
        (void)w;
        close(pf);
    }
    auto q = std::make_shared<Queue>();
    q->owner = true;
    q->fd = fd;
    q->path = path;
    q->order = order;
    q->ownerPid = (PID)getpid();
    HQUEUE h = qs().next++;
    qs().queues[h] = q;
    *phq = h;
    return NO_ERROR;
}

// Looks among this process's own queues first and makes an alias there, which needs no socket.
// Otherwise it connects to the socket, which fails if nobody has it bound.
APIRET APIENTRY DosOpenQueue(PPID ppid, PHQUEUE phq, PCSZ pszName)
{
    if (!ppid || !phq)
        return ERROR_INVALID_PARAMETER;
    std::string path = queuePath(pszName);
    if (path.empty())
        return ERROR_QUE_INVALID_NAME;
    std::lock_guard<std::mutex> g(qs().lock);
    for (auto &[h, q] : qs().queues) {
        if (q->owner && q->path == path) {
            auto o = std::make_shared<Queue>();
            o->local = q;
            HQUEUE nh = qs().next++;
            qs().queues[nh] = o;
            *ppid = q->ownerPid;
            *phq = nh;
            return NO_ERROR;
        }
    }
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return ERROR_QUE_NO_MEMORY;
    sockaddr_un a = addrOf(path);
    if (connect(fd, (sockaddr *)&a, sizeof a) != 0) {
        close(fd);
        return ERROR_QUE_NAME_NOT_EXIST;
    }
    PID owner = 0;
    int pf = os2::openRuntimeFile(path.substr(os2::runtimeDir().size() + 1) + ".pid", O_RDONLY);
    if (pf >= 0) {
        // Zero-filled and read one byte short, so the text ends in a NUL for strtoul.
        char buf[32] = "";
        ssize_t n = read(pf, buf, sizeof buf - 1);
        if (n > 0)
            owner = (PID)std::strtoul(buf, nullptr, 10);
        close(pf);
    }
    auto q = std::make_shared<Queue>();
    q->fd = fd;
    q->path = path;
    q->ownerPid = owner;
    HQUEUE h = qs().next++;
    qs().queues[h] = q;
    *ppid = owner;
    *phq = h;
    return NO_ERROR;
}

APIRET APIENTRY DosWriteQueue(HQUEUE hq, ULONG request, ULONG cbData, PVOID pbData, ULONG priority)
{
    std::lock_guard<std::mutex> g(qs().lock);
    auto q = queueOf(hq);
    if (!q)
        return ERROR_QUE_INVALID_HANDLE;
    if (priority > 15)
        return ERROR_QUE_INVALID_PRIORITY;
    // The owner's process skips the socket. A reader already waiting in poll gets no wake-up from
    // this and finds the element on its next look.
    if (q->owner) {
        insert(*q, Element{(PID)getpid(), request, cbData, (ULONG)(uintptr_t)pbData, priority});
        return NO_ERROR;
    }
    Wire w{QMAGIC, (ULONG)getpid(), request, cbData, (ULONG)(uintptr_t)pbData, priority};
    iovec iov{&w, sizeof w};
    msghdr m{};
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    char ctl[CMSG_SPACE(sizeof(int))];
    int fd = -1;
    PVOID base = nullptr;
    // Only data in a shared object takes a descriptor along; other data travels as a bare address
    // and length. Clearing the control buffer leaves no stray bytes in its padding.
    if (pbData && sharedObjectOf(pbData, &fd, &base)) {
        std::memset(ctl, 0, sizeof ctl);
        m.msg_control = ctl;
        m.msg_controllen = sizeof ctl;
        cmsghdr *c = CMSG_FIRSTHDR(&m);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    ssize_t n;
    do
        n = sendmsg(q->fd, &m, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    // ECONNREFUSED means the owner's socket is closed, so the handle leads nowhere any more.
    if (n < 0)
        return errno == ECONNREFUSED ? ERROR_QUE_INVALID_HANDLE : ERROR_QUE_NO_MEMORY;
    return NO_ERROR;
}

APIRET APIENTRY DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf,
                             ULONG element, BOOL32 wait, PBYTE ppriority, HEV hsem)
{
    if (!pRequest || !pcbData || !ppbuf)
        return ERROR_INVALID_PARAMETER;
    for (;;) {
        // Copied out so that poll runs without the lock; otherwise no thread of this process could
        // write while a reader waits.
        int fd;
        {
            std::lock_guard<std::mutex> g(qs().lock);
            auto q = queueOf(hq);
            if (!q)
                return ERROR_QUE_INVALID_HANDLE;
            if (!q->owner)
                return ERROR_QUE_PROC_NOT_OWNED;
            // Drained on each pass before the list is looked at, so the queue's order covers
            // elements still in the socket.
            drain(*q);
            if (!q->elems.empty()) {
                Element e = q->elems.front();
                q->elems.pop_front();
                pRequest->pid = e.pid;
                pRequest->ulData = e.request;
                *pcbData = e.cbData;
                *ppbuf = (PVOID)(uintptr_t)e.pbData;
                if (ppriority)
                    *ppriority = (BYTE)e.priority;
                return NO_ERROR;
            }
            if (wait == DCWW_NOWAIT)
                return ERROR_QUE_EMPTY;
            fd = q->fd;
        }
        // Elements written by this process arrive without the socket; look
        // again at least every 50 ms.
        pollfd p{fd, POLLIN, 0};
        // A signal ends the wait, so that its handler's wish is heard.
        if (poll(&p, 1, 50) < 0 && errno == EINTR)
            return ERROR_INTERRUPT;
    }
}

APIRET APIENTRY DosQueryQueue(HQUEUE hq, PULONG pcbEntries)
{
    if (!pcbEntries)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(qs().lock);
    auto q = queueOf(hq);
    if (!q)
        return ERROR_QUE_INVALID_HANDLE;
    if (!q->owner)
        return ERROR_QUE_PROC_NOT_OWNED;
    // Elements still waiting in the socket count too, so they are taken in first.
    drain(*q);
    *pcbEntries = (ULONG)q->elems.size();
    return NO_ERROR;
}

APIRET APIENTRY DosPurgeQueue(HQUEUE hq)
{
    std::lock_guard<std::mutex> g(qs().lock);
    auto q = queueOf(hq);
    if (!q)
        return ERROR_QUE_INVALID_HANDLE;
    if (!q->owner)
        return ERROR_QUE_PROC_NOT_OWNED;
    // Drained before clearing, or elements already sent would turn up at the next read.
    drain(*q);
    q->elems.clear();
    return NO_ERROR;
}

APIRET APIENTRY DosCloseQueue(HQUEUE hq)
{
    std::lock_guard<std::mutex> g(qs().lock);
    auto it = qs().queues.find(hq);
    if (it == qs().queues.end())
        return ERROR_QUE_INVALID_HANDLE;
    // Drops this handle's reference. The socket closes and the owner's files go when the last
    // reference does; an alias holds one on its owner.
    qs().queues.erase(it);
    return NO_ERROR;
}

} // extern "C"
