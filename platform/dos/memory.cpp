// memory.cpp - private and shared memory objects, commit on demand and the
// exception handler chain.
//
// Private objects are anonymous mappings reserved PROT_NONE; committing
// gives pages their access. Shared objects are shm files mapped
// MAP_FIXED_NOREPLACE at the same address in every process that uses
// them. The file starts with one header page (base, size) so another
// process can map it from its address ("/os2-<uid>-a-<base>") or its name
// ("/os2-<uid>-n-<NAME>"). Addresses come from one arena shared by the
// user's processes, kept in a registry file under an exclusive flock.
// Each process that maps an object holds a shared flock on its file; the
// file is removed when nobody holds one any more.
//
// Faults: SIGSEGV first runs the faulting thread's exception handlers
// (DosSetExceptionHandler); if none continues execution and the address
// is reserved memory of ours, the page is committed (where OS/2 would end
// the process); everything else goes to the handler installed before us.
#include "dosimpl.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sched.h>
#include <ucontext.h>
#include <unistd.h>

using namespace os2::dos;

namespace {

constexpr ULONG PAGE = 4096;
constexpr ULONG GRAN = 65536;                 // allocation granularity
constexpr uintptr_t ARENA_LO = 0x60000000u;   // shared objects live here
constexpr uintptr_t ARENA_HI = 0x70000000u;
constexpr ULONG HDR_MAGIC = 0x4d534f32;       // "2OSM"

struct Header {
    ULONG magic, base, size, flags;
};

struct Region {
    uintptr_t base = 0;
    ULONG size = 0;          // bytes, page multiple
    ULONG flags = 0;         // PAG_* access and OBJ_* of the allocation
    bool shared = false;
    int fd = -1;             // shared: the shm file (holds our LOCK_SH)
    std::string shmName;
    std::vector<bool> committed;
    ULONG refs = 1;          // shared: gets in this process not yet freed
};

struct MemState {
    std::mutex lock;
    std::map<uintptr_t, Region> regions;
};

MemState &mem()
{
    static MemState s;
    return s;
}

int protOf(ULONG flags)
{
    int p = PROT_NONE;
    if (flags & (PAG_READ | PAG_EXECUTE))
        p |= PROT_READ;
    if (flags & PAG_WRITE)
        p |= PROT_READ | PROT_WRITE;
    if (flags & PAG_EXECUTE)
        p |= PROT_EXEC;
    return p;
}

ULONG roundUp(ULONG v, ULONG to) { return (v + to - 1) / to * to; }

// The region holding address a; nullptr if none. Caller holds the lock.
Region *findLocked(uintptr_t a)
{
    auto &m = mem().regions;
    auto it = m.upper_bound(a);
    if (it == m.begin())
        return nullptr;
    --it;
    if (a >= it->first && a < it->first + it->second.size)
        return &it->second;
    return nullptr;
}

std::string uidTag() { return std::to_string((unsigned)getuid()); }

std::string addrShmName(uintptr_t base)
{
    char b[64];
    std::snprintf(b, sizeof b, "/os2-%s-a-%08lx", uidTag().c_str(), (unsigned long)base);
    return b;
}

// "\SHAREMEM\NAME" as a shm name; empty when the name is not one.
std::string namedShmName(const char *name)
{
    if (!name || strncasecmp(name, "\\SHAREMEM\\", 10) != 0 || !name[10])
        return std::string();
    std::string s = "/os2-" + uidTag() + "-n-";
    for (const char *p = name + 10; *p; p++) {
        char c = (char)std::toupper((unsigned char)*p);
        s += (c == '/' || c == '\\') ? '!' : c;
    }
    return s.size() < 200 ? s : std::string();
}

// Whether some process still holds the object file open with our lock.
bool inUse(const std::string &shmName)
{
    int fd = shm_open(shmName.c_str(), O_RDWR, 0600);
    if (fd < 0)
        return false;
    bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return busy;
}

// The arena registry: one line "base size name" per live shared object.
struct Arena {
    int fd = -1;
    std::vector<std::tuple<uintptr_t, ULONG, std::string>> entries;

    bool open()
    {
        std::string path = os2::runtimeDir() + "/shmarena";
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        flock(fd, LOCK_EX);
        std::string text;
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            text.append(buf, (size_t)n);
        size_t pos = 0;
        while (pos < text.size()) {
            size_t e = text.find('\n', pos);
            if (e == std::string::npos)
                break;
            unsigned long b = 0, s = 0;
            char name[256] = "";
            if (std::sscanf(text.substr(pos, e - pos).c_str(), "%lx %lx %255s", &b, &s, name) == 3)
                entries.emplace_back((uintptr_t)b, (ULONG)s, name);
            pos = e + 1;
        }
        // Drop objects nobody maps any more.
        std::vector<std::tuple<uintptr_t, ULONG, std::string>> live;
        for (auto &e : entries) {
            if (inUse(std::get<2>(e)))
                live.push_back(e);
            else
                shm_unlink(std::get<2>(e).c_str());
        }
        entries.swap(live);
        return true;
    }
    void save()
    {
        std::string text;
        char line[320];
        for (auto &[b, s, n] : entries) {
            std::snprintf(line, sizeof line, "%lx %lx %s\n", (unsigned long)b, (unsigned long)s, n.c_str());
            text += line;
        }
        if (ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0) {
            ssize_t w = write(fd, text.data(), text.size());
            (void)w;
        }
    }
    bool overlaps(uintptr_t b, ULONG s) const
    {
        for (auto &[eb, es, en] : entries)
            if (b < eb + es && eb < b + s)
                return true;
        return false;
    }
    ~Arena()
    {
        if (fd >= 0)
            close(fd);   // releases the lock
    }
};

// Maps the data part of fd at base. Caller checks the address is free.
bool mapShared(int fd, uintptr_t base, ULONG size, int prot)
{
    void *p = mmap((void *)base, size, prot, MAP_SHARED | MAP_FIXED_NOREPLACE, fd, PAGE);
    if (p == MAP_FAILED)
        return false;
    if ((uintptr_t)p != base) {
        munmap(p, size);
        return false;
    }
    return true;
}

void installFaultHandler();

ULONG allocShared(PVOID *ppb, const char *name, ULONG cb, ULONG flag)
{
    std::string named;
    if (name) {
        named = namedShmName(name);
        if (named.empty())
            return ERROR_INVALID_NAME;
    }
    ULONG size = roundUp(cb, PAGE);
    Arena arena;
    if (!arena.open())
        return ERROR_NOT_ENOUGH_MEMORY;
    if (!named.empty()) {
        for (auto &e : arena.entries)
            if (std::get<2>(e) == named)
                return ERROR_ALREADY_EXISTS;
        shm_unlink(named.c_str());   // a stale file the registry no longer knows
    }
    int prot = (flag & PAG_COMMIT) ? protOf(flag) : PROT_NONE;
    unsigned start = (unsigned)(getpid() * 40503u) % (unsigned)((ARENA_HI - ARENA_LO) / GRAN);
    ULONG slots = (ULONG)((ARENA_HI - ARENA_LO) / GRAN);
    for (ULONG i = 0; i < slots; i++) {
        uintptr_t base = ARENA_LO + (uintptr_t)((start + i) % slots) * GRAN;
        if (base + size > ARENA_HI || arena.overlaps(base, roundUp(size, GRAN)))
            continue;
        std::string shm = named.empty() ? addrShmName(base) : named;
        int fd = shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            if (inUse(shm))
                continue;
            shm_unlink(shm.c_str());
            fd = shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        }
        if (fd < 0)
            return ERROR_NOT_ENOUGH_MEMORY;
        Header h{HDR_MAGIC, (ULONG)base, size, flag};
        if (ftruncate(fd, PAGE + size) != 0 || pwrite(fd, &h, sizeof h, 0) != (ssize_t)sizeof h) {
            close(fd);
            shm_unlink(shm.c_str());
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        if (!mapShared(fd, base, size, prot)) {
            // Taken in this process by something else: try the next slot.
            close(fd);
            shm_unlink(shm.c_str());
            continue;
        }
        flock(fd, LOCK_SH);
        arena.entries.emplace_back(base, roundUp(size, GRAN), shm);
        arena.save();
        Region r;
        r.base = base;
        r.size = size;
        r.flags = flag;
        r.shared = true;
        r.fd = fd;
        r.shmName = shm;
        r.committed.assign(size / PAGE, (flag & PAG_COMMIT) != 0);
        {
            std::lock_guard<std::mutex> g(mem().lock);
            mem().regions[base] = std::move(r);
        }
        installFaultHandler();
        *ppb = (PVOID)base;
        return NO_ERROR;
    }
    return ERROR_NOT_ENOUGH_MEMORY;
}

// Maps an existing shared object file of another process.
ULONG getShared(int fd, const std::string &shm, uintptr_t expectBase, ULONG flag, PVOID *ppb,
                bool byAddress = false)
{
    Header h{};
    if (pread(fd, &h, sizeof h, 0) != (ssize_t)sizeof h || h.magic != HDR_MAGIC ||
        (expectBase && h.base != expectBase) || h.size == 0 || h.size > ARENA_HI - ARENA_LO ||
        h.base < ARENA_LO || h.base + h.size > ARENA_HI) {
        close(fd);
        return ERROR_INVALID_ADDRESS;
    }
    // By address only what its owner made gettable.
    if (byAddress && !(h.flags & OBJ_GETTABLE)) {
        close(fd);
        return ERROR_ACCESS_DENIED;
    }
    {
        std::lock_guard<std::mutex> g(mem().lock);
        Region *r = findLocked(h.base);
        if (r && r->shared && r->base == h.base) {
            // Already mapped here: one more access to free.
            r->refs++;
            close(fd);
            if (ppb)
                *ppb = (PVOID)r->base;
            return NO_ERROR;
        }
    }
    // Pages of another process's object are taken as committed.
    ULONG access = (flag & fPERM) ? (flag & fPERM) : (h.flags & fPERM);
    if (!mapShared(fd, h.base, h.size, protOf(access))) {
        close(fd);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    flock(fd, LOCK_SH);
    Region r;
    r.base = h.base;
    r.size = h.size;
    r.flags = (h.flags & ~fPERM) | access | PAG_COMMIT;
    r.shared = true;
    r.fd = fd;
    r.shmName = shm;
    r.committed.assign(h.size / PAGE, true);
    {
        std::lock_guard<std::mutex> g(mem().lock);
        mem().regions[h.base] = std::move(r);
    }
    installFaultHandler();
    if (ppb)
        *ppb = (PVOID)(uintptr_t)h.base;
    return NO_ERROR;
}

// ---- faults -----------------------------------------------------------

struct sigaction g_prevSegv;
std::atomic<bool> g_handlerInstalled{false};
thread_local PEXCEPTIONREGISTRATIONRECORD t_chain = END_OF_CHAIN;

bool commitOnFault(uintptr_t addr)
{
    // Another thread may hold the table for a moment; the faulting thread
    // itself never touches reserved pages while holding it.
    std::unique_lock<std::mutex> g(mem().lock, std::defer_lock);
    for (int i = 0; i < 200000 && !g.try_lock(); i++)
        sched_yield();
    if (!g.owns_lock())
        return false;
    Region *r = findLocked(addr);
    if (!r)
        return false;
    size_t page = (addr - r->base) / PAGE;
    if (r->committed[page])
        return false;
    if (mprotect((void *)(r->base + page * PAGE), PAGE, protOf(r->flags)) != 0)
        return false;
    r->committed[page] = true;
    return true;
}

void onSegv(int sig, siginfo_t *si, void *uctx)
{
    uintptr_t addr = (uintptr_t)si->si_addr;
    auto *uc = (ucontext_t *)uctx;
    EXCEPTIONREPORTRECORD rep{};
    rep.ExceptionNum = XCPT_ACCESS_VIOLATION;
    rep.cParameters = 2;
    CONTEXTRECORD ctx{};
#if defined(__i386__)
    rep.ExceptionAddress = (PVOID)uc->uc_mcontext.gregs[REG_EIP];
    rep.ExceptionInfo[0] = (uc->uc_mcontext.gregs[REG_ERR] & 2) ? XCPT_WRITE_ACCESS : XCPT_READ_ACCESS;
    ctx.ctx_RegEip = (ULONG)uc->uc_mcontext.gregs[REG_EIP];
    ctx.ctx_RegEsp = (ULONG)uc->uc_mcontext.gregs[REG_ESP];
    ctx.ctx_RegEbp = (ULONG)uc->uc_mcontext.gregs[REG_EBP];
    ctx.ctx_RegEax = (ULONG)uc->uc_mcontext.gregs[REG_EAX];
#else
    rep.ExceptionInfo[0] = XCPT_UNKNOWN_ACCESS;
#endif
    rep.ExceptionInfo[1] = (ULONG)addr;
    for (PEXCEPTIONREGISTRATIONRECORD r = t_chain; r && r != END_OF_CHAIN; r = r->prev_structure) {
        if (r->ExceptionHandler &&
            r->ExceptionHandler(&rep, r, &ctx, nullptr) == XCPT_CONTINUE_EXECUTION)
            return;
    }
    if (commitOnFault(addr))
        return;
    if (g_prevSegv.sa_flags & SA_SIGINFO) {
        if (g_prevSegv.sa_sigaction) {
            g_prevSegv.sa_sigaction(sig, si, uctx);
            return;
        }
    } else if (g_prevSegv.sa_handler != SIG_DFL && g_prevSegv.sa_handler != SIG_IGN) {
        g_prevSegv.sa_handler(sig);
        return;
    }
    // Default action: let the fault repeat without us.
    signal(SIGSEGV, SIG_DFL);
}

void installFaultHandler()
{
    bool expected = false;
    if (!g_handlerInstalled.compare_exchange_strong(expected, true))
        return;
    struct sigaction sa{};
    sa.sa_sigaction = onSegv;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, &g_prevSegv);
}

} // namespace

namespace os2::dos {

// For queues: the shared object holding p, as a descriptor to pass on.
bool sharedObjectOf(PVOID p, int *fd, PVOID *base)
{
    std::lock_guard<std::mutex> g(mem().lock);
    Region *r = findLocked((uintptr_t)p);
    if (!r || !r->shared)
        return false;
    *fd = r->fd;
    *base = (PVOID)r->base;
    return true;
}

// For queues: maps a received object (takes fd).
ULONG mapReceivedObject(int fd)
{
    return getShared(fd, std::string(), 0, PAG_READ | PAG_WRITE, nullptr);
}

PEXCEPTIONREGISTRATIONRECORD exceptionChain() { return t_chain; }

} // namespace os2::dos

extern "C" {

APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag)
{
    if (!ppb || cb == 0)
        return ERROR_INVALID_PARAMETER;
    if (!(flag & fPERM))
        return ERROR_INVALID_PARAMETER;
    ULONG size = roundUp(cb, PAGE);
    int prot = (flag & PAG_COMMIT) ? protOf(flag) : PROT_NONE;
    // Reserve on the allocation granularity, as OS/2 does.
    ULONG span = roundUp(size, GRAN);
    void *raw = mmap(nullptr, span + GRAN, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return ERROR_NOT_ENOUGH_MEMORY;
    uintptr_t base = roundUp((ULONG)(uintptr_t)raw, GRAN);
    if (base > (uintptr_t)raw)
        munmap(raw, base - (uintptr_t)raw);
    uintptr_t end = (uintptr_t)raw + span + GRAN;
    if (end > base + span)
        munmap((void *)(base + span), end - (base + span));
    if (prot != PROT_NONE && mprotect((void *)base, size, prot) != 0) {
        munmap((void *)base, span);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    Region r;
    r.base = base;
    r.size = span;
    r.flags = flag;
    r.committed.assign(span / PAGE, false);
    for (ULONG i = 0; i < size / PAGE; i++)
        r.committed[i] = (flag & PAG_COMMIT) != 0;
    {
        std::lock_guard<std::mutex> g(mem().lock);
        mem().regions[base] = std::move(r);
    }
    installFaultHandler();
    *ppb = (PVOID)base;
    return NO_ERROR;
}

APIRET APIENTRY DosFreeMem(PVOID pb)
{
    Region r;
    {
        std::lock_guard<std::mutex> g(mem().lock);
        auto it = mem().regions.find((uintptr_t)pb);
        if (it == mem().regions.end())
            return ERROR_INVALID_ADDRESS;
        if (it->second.shared && --it->second.refs > 0)
            return NO_ERROR;
        r = std::move(it->second);
        mem().regions.erase(it);
    }
    munmap((void *)r.base, r.size);
    if (r.shared) {
        close(r.fd);
        Arena arena;          // prunes the object when nobody maps it any more
        if (arena.open())
            arena.save();
    }
    return NO_ERROR;
}

APIRET APIENTRY DosSetMem(PVOID pb, ULONG cb, ULONG flag)
{
    if (cb == 0)
        return ERROR_INVALID_PARAMETER;
    if ((flag & PAG_COMMIT) && (flag & PAG_DECOMMIT))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(mem().lock);
    uintptr_t a = (uintptr_t)pb & ~(uintptr_t)(PAGE - 1);
    uintptr_t end = (uintptr_t)pb + cb;
    Region *r = findLocked(a);
    if (!r || end > r->base + r->size)
        return ERROR_INVALID_ADDRESS;
    size_t first = (a - r->base) / PAGE, last = (end - r->base + PAGE - 1) / PAGE;
    ULONG access = (flag & fPERM) ? (flag & fPERM) : (r->flags & fPERM);
    for (size_t i = first; i < last; i++) {
        void *page = (void *)(r->base + i * PAGE);
        if (flag & PAG_DECOMMIT) {
            if (!r->committed[i])
                return ERROR_INVALID_ACCESS;
            mprotect(page, PAGE, PROT_NONE);
            if (!r->shared)
                madvise(page, PAGE, MADV_DONTNEED);
            r->committed[i] = false;
        } else if (flag & PAG_COMMIT) {
            if (mprotect(page, PAGE, protOf(access)) != 0)
                return ERROR_ACCESS_DENIED;
            r->committed[i] = true;
        } else {
            if (!r->committed[i])
                return ERROR_ACCESS_DENIED;
            if (mprotect(page, PAGE, protOf(access)) != 0)
                return ERROR_ACCESS_DENIED;
        }
    }
    if ((flag & fPERM) && first == 0 && last == r->committed.size())
        r->flags = (r->flags & ~fPERM) | (flag & fPERM);
    return NO_ERROR;
}

APIRET APIENTRY DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag)
{
    if (!pcb || !pFlag)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(mem().lock);
    uintptr_t a = (uintptr_t)pb & ~(uintptr_t)(PAGE - 1);
    Region *r = findLocked(a);
    if (!r) {
        *pFlag = PAG_FREE;
        *pcb = *pcb ? (*pcb < PAGE ? *pcb : PAGE) : PAGE;
        return NO_ERROR;
    }
    size_t i = (a - r->base) / PAGE;
    bool c = r->committed[i];
    ULONG limit = *pcb ? *pcb : r->size;
    ULONG n = 0;
    for (size_t j = i; j < r->committed.size() && r->committed[j] == c && n < limit; j++)
        n += PAGE;
    *pcb = n < limit ? n : limit;
    ULONG f = c ? (PAG_COMMIT | (r->flags & fPERM)) : (r->flags & fPERM);
    if (a == r->base)
        f |= PAG_BASE;
    if (r->shared)
        f |= PAG_SHARED;
    *pFlag = f;
    return NO_ERROR;
}

APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag)
{
    if (!ppb || cb == 0 || !(flag & fPERM))
        return ERROR_INVALID_PARAMETER;
    return allocShared(ppb, pszName, cb, flag);
}

APIRET APIENTRY DosGetSharedMem(PVOID pb, ULONG flag)
{
    std::string shm = addrShmName((uintptr_t)pb);
    int fd = shm_open(shm.c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return ERROR_INVALID_ADDRESS;
    return getShared(fd, shm, (uintptr_t)pb, flag, nullptr, true);
}

APIRET APIENTRY DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag)
{
    if (!ppb)
        return ERROR_INVALID_PARAMETER;
    std::string shm = namedShmName(pszName);
    if (shm.empty())
        return ERROR_INVALID_NAME;
    int fd = shm_open(shm.c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return ERROR_FILE_NOT_FOUND;
    return getShared(fd, shm, 0, flag, ppb);
}

APIRET APIENTRY DosGiveSharedMem(PVOID pb, PID pid, ULONG flag)
{
    // The receiver maps the object itself: from the descriptor that comes
    // with a queue element, or from its address (DosGetSharedMem).
    std::lock_guard<std::mutex> g(mem().lock);
    Region *r = findLocked((uintptr_t)pb);
    if (!r || !r->shared || r->base != (uintptr_t)pb)
        return ERROR_INVALID_ADDRESS;
    if (!(r->flags & OBJ_GIVEABLE))
        return ERROR_ACCESS_DENIED;
    if (pid == 0 || kill((pid_t)pid, 0) != 0)
        return ERROR_INVALID_PROCID;
    return NO_ERROR;
}

APIRET APIENTRY DosSetExceptionHandler(PEXCEPTIONREGISTRATIONRECORD pERegRec)
{
    if (!pERegRec)
        return ERROR_INVALID_PARAMETER;
    pERegRec->prev_structure = t_chain;
    t_chain = pERegRec;
    installFaultHandler();
    return NO_ERROR;
}

APIRET APIENTRY DosUnsetExceptionHandler(PEXCEPTIONREGISTRATIONRECORD pERegRec)
{
    if (!pERegRec)
        return ERROR_INVALID_PARAMETER;
    PEXCEPTIONREGISTRATIONRECORD *link = &t_chain;
    while (*link && *link != END_OF_CHAIN) {
        if (*link == pERegRec) {
            *link = pERegRec->prev_structure;
            return NO_ERROR;
        }
        link = &(*link)->prev_structure;
    }
    return ERROR_INVALID_PARAMETER;
}

} // extern "C"
