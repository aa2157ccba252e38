// sems.cpp - event and mutex semaphores.
//
// An event semaphore is a post count and a posted flag waited on with a
// futex. A named one ("\SEM32\...") lives in the first page of a file in
// the runtime directory, which other processes map; its name belongs to
// the process holding an exclusive flock on that file, so the name is free
// again as soon as that process ends, however it ends. Mutex semaphores
// are private to the process.
#include "dosimpl.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fcntl.h>
#include <linux/futex.h>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace os2::dos;

namespace {

// Implements event and mutex semaphores as handles into one process-wide table. The table's lock
// covers lookup, insertion and the open counts, and calls that may block take a shared_ptr out of
// the table first, so nobody sleeps while holding that lock. Posting and waiting on an event work
// directly on two atomics, in private memory or in a mapped file page, with the futex used only to
// sleep and wake. Creating a named event takes its file, locks it and then maps it; opening one
// from another process relies on that lock being held. Mutexes use a standard mutex and condition
// variable around an owner and a depth.
std::string semFile(const std::string &canon);

// In a named event this struct is overlaid on the start of the mapped page, so processes sharing a
// semaphore must agree on its layout. The flag is an int because the futex waits on exactly that
// word.
struct EvWord {
    std::atomic<int> posted;
    std::atomic<ULONG> count;
};

// Owns its word and, in the creating process only, the locked descriptor. An event opened from
// another process keeps lockFd at -1, so its destruction unmaps the page but leaves the file and
// the name alone.
struct Event {
    EvWord *w = nullptr;
    bool shared = false;
    int lockFd = -1;
    std::string name;        // upper case, "" for private
    std::string file;        // its file in the runtime directory
    // Counts opens in this process only; another process has an Event and a count of its own.
    ULONG opens = 1;
    ~Event()
    {
        // The shared flag picks the release that matches how w was obtained. An event dropped
        // before it got a word has w null, and delete accepts that.
        if (shared && w)
            munmap(w, 4096);
        else
            delete w;
        if (lockFd >= 0) {
            // The creator's last close frees the name: remove its file
            // while the lock is still held.
            os2::unlinkRuntimeFile(file);
            close(lockFd);
        }
    }
};

// The inner mutex m is held only briefly to guard owner and depth. Ownership as callers see it is
// the owner field, which lasts across calls.
struct Mutex {
    std::mutex m;
    std::condition_variable cv;
    ULONG owner = 0;         // thread ordinal, 0 free
    ULONG depth = 0;
    ULONG opens = 1;
    std::string name;
};

struct SemState {
    std::mutex lock;
    std::map<HEV, std::shared_ptr<Event>> events;
    std::map<HMTX, std::shared_ptr<Mutex>> mutexes;
    // One counter serves both kinds of handle: if an event gets 0x300, a mutex made next gets
    // 0x301.
    ULONG next = 0x300;
};

SemState &ss()
{
    // Built on first use. At a normal exit its destruction also drops the events still in the
    // table, which removes the files of named ones created here; the runtime directory is never
    // destroyed, so it is still usable then.
    static SemState s;
    return s;
}

// Callers ignore the result: a waiter tests the flag again after any return, whether from a wake,
// a signal, a timeout or a changed value.
long futex(std::atomic<int> *addr, int op, int val, const struct timespec *ts)
{
    return syscall(SYS_futex, (int *)addr, op, val, ts, nullptr, 0);
}

// "\SEM32\NAME" to its canonical upper-case form; empty if not one.
std::string canonName(const char *name)
{
    // The prefix is matched without regard to case, at least one character must follow it, and the
    // whole name may have at most 255 characters.
    if (!name || strncasecmp(name, SEMNAME_PREFIX, 7) != 0 || !name[7] || std::strlen(name) > 255)
        return std::string();
    std::string s;
    for (const char *p = name; *p; p++)
        s += (char)std::toupper((unsigned char)*p);
    return s;
}

// Drops the seven-character prefix and replaces separators, so the name stays a single file in the
// directory: "\SEM32\APP\LOCK" gives "APP!LOCK", and semFile makes that "sem-APP!LOCK".
std::string fileTag(const std::string &canon)
{
    std::string t;
    for (char c : canon.substr(7))
        t += (c == '/' || c == '\\') ? '!' : c;
    return t;
}

std::string semFile(const std::string &canon) { return "sem-" + fileTag(canon); }

// The page of the file that holds the semaphore's word.
EvWord *mapWord(int fd)
{
    struct stat st;
    // Touching a mapped page beyond the end of the file raises SIGBUS, so a file its creator has
    // not yet grown to 4096 bytes is refused.
    if (fstat(fd, &st) != 0 || st.st_size < 4096)
        return nullptr;
    void *p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : (EvWord *)p;
}

// The returned copy keeps the event and its word alive while a call uses them, even if another
// thread closes the handle meanwhile.
std::shared_ptr<Event> event(HEV h)
{
    std::lock_guard<std::mutex> g(ss().lock);
    auto it = ss().events.find(h);
    return it == ss().events.end() ? nullptr : it->second;
}

std::shared_ptr<Mutex> mutexOf(HMTX h)
{
    std::lock_guard<std::mutex> g(ss().lock);
    auto it = ss().mutexes.find(h);
    return it == ss().mutexes.end() ? nullptr : it->second;
}

} // namespace

extern "C" {

APIRET APIENTRY DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL32 fState)
{
    if (!phev)
        return ERROR_INVALID_PARAMETER;
    auto ev = std::make_shared<Event>();
    if (pszName) {
        std::string canon = canonName(pszName);
        if (canon.empty())
            return ERROR_INVALID_NAME;
        std::lock_guard<std::mutex> g(ss().lock);
        // Events merely opened here carry the name too, so creation fails while this process still
        // has the name open, whoever made it.
        for (auto &[h, e] : ss().events)
            if (e->name == canon)
                return ERROR_DUPLICATE_NAME;
        std::string file = semFile(canon);
        int fd = -1;
        for (int tries = 0; fd < 0 && tries < 8; tries++) {
            fd = os2::openRuntimeFile(file, O_RDWR | O_CREAT);
            if (fd < 0)
                return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_NOT_ENOUGH_MEMORY;
            if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
                // An opener's test holds the lock for an instant, a holder
                // for its life: a few short retries tell the two apart.
                bool got = false;
                // Five tries 2 ms apart, so a name really in use costs about 10 ms before it is
                // reported as a duplicate.
                for (int wait = 0; wait < 5 && !got; wait++) {
                    usleep(2000);
                    got = flock(fd, LOCK_EX | LOCK_NB) == 0;
                }
                if (!got) {
                    close(fd);
                    return ERROR_DUPLICATE_NAME;
                }
            }
            // The holder before us may have removed the file meanwhile:
            // the lock counts only on the file that is still there.
            struct stat a, b;
            if (fstat(fd, &a) != 0 || fstatat(os2::runtimeDirFd(), file.c_str(), &b, AT_SYMLINK_NOFOLLOW) != 0 ||
                a.st_ino != b.st_ino || a.st_dev != b.st_dev) {
                // The lock was won on a file that no longer has the name, so the loop starts again
                // with a fresh open. After eight such rounds the name counts as taken.
                close(fd);
                fd = -1;
            }
        }
        if (fd < 0)
            return ERROR_DUPLICATE_NAME;
        // A file left by a holder that died is reused; its word is set below.
        EvWord *w = ftruncate(fd, 4096) == 0 ? mapWord(fd) : nullptr;
        if (!w) {
            // Remove the file before closing: the close gives up the lock, and after that the name
            // could already belong to someone else.
            os2::unlinkRuntimeFile(file);
            close(fd);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        // Both values are written because a reused file still holds the last holder's flag and
        // count. An event created posted starts with a count of 1.
        w->posted.store(fState ? 1 : 0);
        w->count.store(fState ? 1 : 0);
        ev->w = w;
        ev->shared = true;
        // From here the Event's destructor releases the page, the file and the lock; the failure
        // paths above had to do it by hand.
        ev->lockFd = fd;
        ev->name = canon;
        ev->file = file;
        HEV h = ss().next++;
        ss().events[h] = ev;
        *phev = h;
        return NO_ERROR;
    }
    ev->w = new EvWord;
    ev->w->posted.store(fState ? 1 : 0);
    ev->w->count.store(fState ? 1 : 0);
    std::lock_guard<std::mutex> g(ss().lock);
    HEV h = ss().next++;
    ss().events[h] = ev;
    *phev = h;
    return NO_ERROR;
}

APIRET APIENTRY DosOpenEventSem(PCSZ pszName, PHEV phev)
{
    if (!phev)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(ss().lock);
    if (!pszName) {
        // Without a name, phev is an input: the handle it holds gets one more open and needs one
        // more close.
        auto it = ss().events.find(*phev);
        if (it == ss().events.end())
            return ERROR_INVALID_HANDLE;
        it->second->opens++;
        return NO_ERROR;
    }
    std::string canon = canonName(pszName);
    if (canon.empty())
        return ERROR_INVALID_NAME;
    for (auto &[h, e] : ss().events) {
        if (e->name == canon) {
            e->opens++;
            *phev = h;
            return NO_ERROR;
        }
    }
    // Another process's semaphore: it exists while its creator holds the lock.
    int fd = os2::openRuntimeFile(semFile(canon), O_RDWR);
    if (fd < 0)
        return ERROR_SEM_NOT_FOUND;
    // Getting the lock means no creator is alive, so the file is only a leftover. When the lock
    // was won, the close below gives it up again; a mapping made here outlives the descriptor.
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    EvWord *w = held ? mapWord(fd) : nullptr;
    close(fd);
    if (!w)
        return ERROR_SEM_NOT_FOUND;
    auto ev = std::make_shared<Event>();
    ev->w = w;
    ev->shared = true;
    ev->name = canon;
    HEV h = ss().next++;
    ss().events[h] = ev;
    *phev = h;
    return NO_ERROR;
}

APIRET APIENTRY DosCloseEventSem(HEV hev)
{
    std::lock_guard<std::mutex> g(ss().lock);
    auto it = ss().events.find(hev);
    if (it == ss().events.end())
        return ERROR_INVALID_HANDLE;
    // Erasing drops the table's reference only. If a thread is still waiting on the event, the
    // word and the name stay until that call returns.
    if (--it->second->opens == 0)
        ss().events.erase(it);
    return NO_ERROR;
}

APIRET APIENTRY DosPostEventSem(HEV hev)
{
    auto ev = event(hev);
    if (!ev)
        return ERROR_INVALID_HANDLE;
    ULONG before = ev->w->count.fetch_add(1);
    // The count stops at 65535: the post that finds 65534 succeeds, the next one finds 65535,
    // takes its increment back and wakes nobody.
    if (before >= 0xFFFF) {
        ev->w->count.fetch_sub(1);
        return ERROR_TOO_MANY_POSTS;
    }
    int was = ev->w->posted.exchange(1);
    // Wakes every waiter, since a posted event stays posted until it is reset. The private futex
    // form works only within one process, so shared events need the plain one.
    futex(&ev->w->posted, ev->shared ? FUTEX_WAKE : FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr);
    return was ? ERROR_ALREADY_POSTED : NO_ERROR;
}

APIRET APIENTRY DosResetEventSem(HEV hev, PULONG pulPostCt)
{
    auto ev = event(hev);
    if (!ev)
        return ERROR_INVALID_HANDLE;
    int was = ev->w->posted.exchange(0);
    ULONG n = ev->w->count.exchange(0);
    if (pulPostCt)
        *pulPostCt = n;
    // The result reflects the flag before the reset, not the number of posts.
    return was ? NO_ERROR : ERROR_ALREADY_RESET;
}

APIRET APIENTRY DosQueryEventSem(HEV hev, PULONG pulPostCt)
{
    auto ev = event(hev);
    if (!ev)
        return ERROR_INVALID_HANDLE;
    if (!pulPostCt)
        return ERROR_INVALID_PARAMETER;
    *pulPostCt = ev->w->count.load();
    return NO_ERROR;
}

APIRET APIENTRY DosWaitEventSem(HEV hev, ULONG ulTimeout)
{
    auto ev = event(hev);
    if (!ev)
        return ERROR_INVALID_HANDLE;
    // A fixed deadline keeps repeated wakeups from stretching the timeout; the time left is worked
    // out anew on each pass.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ulTimeout);
    int op = ev->shared ? FUTEX_WAIT : FUTEX_WAIT_PRIVATE;
    while (ev->w->posted.load() == 0) {
        if (ulTimeout == SEM_IMMEDIATE_RETURN)
            return ERROR_TIMEOUT;
        struct timespec ts, *pts = nullptr;
        if (ulTimeout != SEM_INDEFINITE_WAIT) {
            auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::nanoseconds(0))
                return ERROR_TIMEOUT;
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            // FUTEX_WAIT takes a relative time: 1,500,000,000 ns left becomes 1 s and 500,000,000
            // ns.
            ts.tv_sec = (time_t)(ns / 1000000000);
            ts.tv_nsec = (long)(ns % 1000000000);
            pts = &ts;
        }
        // The kernel sleeps only if the flag is still 0, so a post that lands between the loop's
        // test and this call is not missed.
        futex(&ev->w->posted, op, 0, pts);
    }
    return NO_ERROR;
}

APIRET APIENTRY DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL32 fState)
{
    if (!phmtx)
        return ERROR_INVALID_PARAMETER;
    std::string canon;
    if (pszName) {
        canon = canonName(pszName);
        if (canon.empty())
            return ERROR_INVALID_NAME;
    }
    std::lock_guard<std::mutex> g(ss().lock);
    // Only mutex names are compared, so an event and a mutex may bear the same name.
    if (!canon.empty())
        for (auto &[h, m] : ss().mutexes)
            if (m->name == canon)
                return ERROR_DUPLICATE_NAME;
    auto m = std::make_shared<Mutex>();
    m->name = canon;
    // The new mutex is not in the table yet, so its fields can be set without taking its own lock.
    if (fState) {
        m->owner = threadOrdinal();
        m->depth = 1;
    }
    HMTX h = ss().next++;
    ss().mutexes[h] = m;
    *phmtx = h;
    return NO_ERROR;
}

APIRET APIENTRY DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout)
{
    auto m = mutexOf(hmtx);
    if (!m)
        return ERROR_INVALID_HANDLE;
    ULONG me = threadOrdinal();
    std::unique_lock<std::mutex> g(m->m);
    // The owner may request again without blocking: three requests need three releases before
    // another thread gets in.
    if (m->owner == me) {
        m->depth++;
        return NO_ERROR;
    }
    auto free = [&] { return m->owner == 0; };
    // A timeout of 0 tests the owner once and returns at once if the mutex is taken.
    if (ulTimeout == SEM_INDEFINITE_WAIT)
        m->cv.wait(g, free);
    else if (!m->cv.wait_for(g, std::chrono::milliseconds(ulTimeout), free))
        return ERROR_TIMEOUT;
    m->owner = me;
    m->depth = 1;
    return NO_ERROR;
}

APIRET APIENTRY DosReleaseMutexSem(HMTX hmtx)
{
    auto m = mutexOf(hmtx);
    if (!m)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> g(m->m);
    if (m->owner != threadOrdinal())
        return ERROR_NOT_OWNER;
    if (--m->depth == 0) {
        m->owner = 0;
        // One waiter is enough, as only one thread can become the owner.
        m->cv.notify_one();
    }
    return NO_ERROR;
}

APIRET APIENTRY DosCloseMutexSem(HMTX hmtx)
{
    std::lock_guard<std::mutex> g(ss().lock);
    auto it = ss().mutexes.find(hmtx);
    if (it == ss().mutexes.end())
        return ERROR_INVALID_HANDLE;
    {
        // Taken while the table lock is held, so no code may take the two in the opposite order.
        // The inner block releases it before the erase, which may destroy the mutex.
        std::lock_guard<std::mutex> mg(it->second->m);
        if (it->second->owner != 0 && it->second->owner != threadOrdinal())
            return ERROR_SEM_BUSY;
    }
    if (--it->second->opens == 0)
        ss().mutexes.erase(it);
    return NO_ERROR;
}

} // extern "C"
