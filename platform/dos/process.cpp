// process.cpp - process and thread information, threads, priorities,
// error classes, sleeping, beeping, exit and shutdown.
//
// Priorities: the OS/2 class and level are kept per thread (what the TIB
// reports) and applied as nice values to every thread of the process
// (Linux nice is per thread; threads and programs started later inherit
// it). A host that refuses a lower nice value leaves the nice value as it
// was; the OS/2 priority still reads back as set.
#include "dosimpl.hpp"
#include "wm.hpp"
#include "os2driver.hpp"
#include "settings.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Answers OS/2 calls on threads, priorities and process data with Linux threads, nice values and
// files under /proc. A thread's information block is filled in on its first call to self(), which
// also gives the thread its ordinal and records its host thread id. startThread waits until the
// new thread has done this, so the ordinal is known before it returns, and DosWaitThread later
// joins by that ordinal. Process data is built once by processBlock and then served to
// DosGetInfoBlocks and DosScanEnv. Exit routines collect in a list that runs when the process ends
// through std::exit.
extern char **environ;

using namespace os2::dos;

namespace {

// Lives in thread-local storage, so the block addresses that DosGetInfoBlocks gives out are good
// only while the thread lives. Other threads reach just the host tid, through the copy kept in
// ThreadState.
struct ThreadInfo {
    TIB tib{};
    TIB2 tib2{};
    pid_t hostTid = 0;
    bool init = false;
};

thread_local ThreadInfo t_info;
// Ordinal 1 is kept for the main thread, so the others count from 2. The counter only goes up, so
// the ordinal of an ended thread is not handed to the next one.
std::atomic<ULONG> g_nextOrdinal{2};

// The lock guards both maps. It must not be held while waiting for a thread: a new thread needs it
// in self() before it can report its ordinal.
struct ThreadState {
    std::mutex lock;
    std::map<ULONG, pid_t> hostTids;        // ordinal -> host tid
    std::map<ULONG, pthread_t> joinable;    // threads started by us
};

// A function-local static is built on first use, under the language's own guard, so threads may
// call this at any time without an order of start-up to keep.
ThreadState &ts()
{
    static ThreadState s;
    return s;
}

// Returns the calling thread's block and fills it in on the first call. Threads that were not
// started by startThread get their ordinal here too, in the order in which they first ask.
ThreadInfo &self()
{
    ThreadInfo &t = t_info;
    if (!t.init) {
        t.init = true;
        t.hostTid = (pid_t)syscall(SYS_gettid);
        // On Linux the main thread's tid equals the process id. That test gives it ordinal 1,
        // which DosExit relies on to tell it from the other threads.
        ULONG ord = t.hostTid == getpid() ? 1 : g_nextOrdinal.fetch_add(1);
        t.tib.tib_ptib2 = &t.tib2;
        t.tib.tib_ordinal = ord;
        t.tib.tib_version = 20;
        t.tib.tib_pexchain = (PVOID)END_OF_CHAIN;
        t.tib2.tib2_ultid = ord;
        // A priority word holds the class in the bits above the low byte and the level in the low
        // byte; a thread starts as regular class, level 0.
        t.tib2.tib2_ulpri = PRTYC_REGULAR << 8;
        t.tib2.tib2_version = 20;
        pthread_attr_t a;
        if (pthread_getattr_np(pthread_self(), &a) == 0) {
            void *lo = nullptr;
            size_t sz = 0;
            pthread_attr_getstack(&a, &lo, &sz);
            t.tib.tib_pstack = lo;
            // pthread_attr_getstack gives the lowest address and the size, so the limit is the
            // address just past the top: a stack at 0x10000 of 0x4000 bytes has its limit at
            // 0x14000. If the attributes cannot be read, both fields stay null.
            t.tib.tib_pstacklimit = (char *)lo + sz;
            pthread_attr_destroy(&a);
        }
        // Published under the lock so that DosSetPriority in another thread can turn this ordinal
        // into a host tid.
        std::lock_guard<std::mutex> g(ts().lock);
        ts().hostTids[ord] = t.hostTid;
    }
    return t;
}

// Reads in blocks until read gives 0 or an error, since files under /proc do not report a useful
// size beforehand. A file that cannot be opened gives the same empty string as an empty file.
std::string readFile(const char *path)
{
    std::string s;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, (size_t)n);
    close(fd);
    return s;
}

// Builds the block on the first call and returns the same one afterwards. Its contents are a
// snapshot: later changes to the environment or the parent process do not show in it. The two text
// buffers are never freed, so pointers into them, such as those from DosScanEnv, stay good until
// the process ends.
PIB *processBlock()
{
    static PIB pib;
    static std::once_flag once;
    std::call_once(once, [] {
        pib.pib_ulpid = (ULONG)getpid();
        pib.pib_ulppid = (ULONG)getppid();
        pib.pib_hmte = programModule();
        // Program name NUL arguments NUL NUL; arguments with blanks quoted.
        std::string raw = readFile("/proc/self/cmdline");
        std::vector<std::string> argv;
        // Each argument ends in a NUL, so empty arguments survive and the last NUL adds none:
        // "ed", NUL, NUL, "x", NUL gives the three arguments "ed", "" and "x".
        for (size_t p = 0; p < raw.size();) {
            size_t e = raw.find('\0', p);
            if (e == std::string::npos)
                e = raw.size();
            argv.push_back(raw.substr(p, e - p));
            p = e + 1;
        }
        // The program's full name, as the loader found it.
        char exe[4096];
        // readlink adds no NUL, so the string is built from the returned length. When the link
        // cannot be read or has no OS/2 form, the first argument stands in for the program name.
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        std::string prog = n > 0 ? os2::os2Path(std::string(exe, (size_t)n)) : std::string();
        if (prog.empty() && !argv.empty())
            prog = argv[0];
        std::string args;
        for (size_t i = 1; i < argv.size(); i++) {
            if (!args.empty())
                args += ' ';
            // An empty argument is quoted as well, or it would vanish between two blanks.
            // Arguments "a b", "" and "c" become "a b" "" c.
            bool q = argv[i].find(' ') != std::string::npos || argv[i].empty();
            args += q ? "\"" + argv[i] + "\"" : argv[i];
        }
        // Adding single characters keeps the NULs in the string; a "\0" literal would add nothing.
        // The copy below goes by size for the same reason, because string functions would stop at
        // the first NUL.
        std::string cmd = prog + '\0' + args + '\0' + '\0';
        pib.pib_pchcmd = (PCHAR)std::malloc(cmd.size());
        std::memcpy(pib.pib_pchcmd, cmd.data(), cmd.size());
        std::string env;
        for (char **e = environ; e && *e; e++) {
            env += *e;
            env += '\0';
        }
        env += '\0';
        // With no variables at all only the closing NUL has been written. A second one makes the
        // block end in two NULs in this case as well.
        if (env.size() == 1)
            env += '\0';
        pib.pib_pchenv = (PCHAR)std::malloc(env.size());
        std::memcpy(pib.pib_pchenv, env.data(), env.size());
        pib.pib_ultype = 3;   // PM
    });
    return &pib;
}

// Turns class and level into a nice value, where lower means more processor time. The level moves
// the value within the band of its class: idle 19 to 10, regular 0 to -10, foreground server -10
// to -15, time critical -15 to -20. Regular level 16 gives 16 * 10 / 31 = 5, so nice -5. Level
// must be 0 to 31, which newPriority sees to; a higher one would leave the band.
int niceFor(ULONG cls, ULONG level)
{
    switch (cls) {
    case PRTYC_IDLETIME: return 19 - (int)(level * 9 / 31);
    case PRTYC_FOREGROUNDSERVER: return -10 - (int)(level * 5 / 31);
    case PRTYC_TIMECRITICAL: return -15 - (int)(level * 5 / 31);
    default: return -(int)(level * 10 / 31);
    }
}

// Takes a thread id, not only a process id: on Linux PRIO_PROCESS acts on the single thread named.
// Callers get no word of a refusal.
void applyNice(pid_t tid, int nice)
{
    if (setpriority(PRIO_PROCESS, (id_t)tid, nice) != 0) {
        // Unprivileged: keep the host value (see the top of this file).
    }
}

// The new priority word from the old one and a request.
ULONG newPriority(ULONG word, ULONG cls, LONG delta)
{
    // The class is all of the word above the low byte, the level the low byte.
    ULONG oldCls = word >> 8;
    LONG level = (LONG)(word & 0xff);
    // A move to another class starts its level from zero, so delta is the new level itself; within
    // the same class delta is added to the present level. From regular level 5, a delta of 10
    // without a class change gives level 15, while a change to time critical with delta 10 gives
    // level 10.
    if (cls != PRTYC_NOCHANGE && cls != oldCls)
        level = delta;
    else
        level += delta;
    // The level is held within 0 to 31 rather than refused: level 25 with delta 10 would be 35 and
    // becomes 31, and level 5 with delta -10 becomes 0.
    if (level < 0)
        level = 0;
    if (level > PRTYD_MAXIMUM)
        level = PRTYD_MAXIMUM;
    return ((cls == PRTYC_NOCHANGE ? oldCls : cls) << 8) | (ULONG)level;
}

std::mutex g_exitLock;
// Pairs of order code and routine, in the order they were added; guarded by g_exitLock.
std::vector<std::pair<ULONG, PFNEXITLIST>> g_exitList;

// Registered with atexit by the first DosExitList add, so it runs on std::exit and on return from
// main.
void runExitList()
{
    std::vector<std::pair<ULONG, PFNEXITLIST>> list;
    {
        std::lock_guard<std::mutex> g(g_exitLock);
        // The list is taken out under the lock and run without it. A routine may therefore call
        // DosExitList itself; with the lock still held that call would deadlock, since the mutex
        // is not recursive.
        list.swap(g_exitList);
    }
    // Lower order codes run first. The sort is stable, so routines with equal codes keep the order
    // in which they were added: codes 0x80, 0x10, 0x80 run as second, first, third.
    std::stable_sort(list.begin(), list.end(), [](auto &a, auto &b) { return a.first < b.first; });
    for (auto &[order, fn] : list)
        fn(0);   // TC_EXIT
}

// Passed from startThread to threadMain. The starter owns it and frees it after the handshake; m
// guards ready and ordinal, and cv wakes the starter.
struct ThreadStart {
    PFNTHREAD fn;
    ULONG param;
    ULONG ordinal;
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
};

// First code of a started thread. It fills in the thread's own block, reports the ordinal to the
// waiting starter and then calls the thread routine.
void *threadMain(void *p)
{
    auto *s = (ThreadStart *)p;
    ThreadInfo &t = self();
    // Copied out before ready is set, because s may be gone by the time fn is called.
    PFNTHREAD fn = s->fn;
    ULONG param = s->param;
    {
        // The starter frees s once it sees ready: touch nothing after this.
        std::lock_guard<std::mutex> g(s->m);
        s->ordinal = t.tib.tib_ordinal;
        s->ready = true;
        // Notified with the lock held: the starter cannot leave its wait until the guard lets go
        // of m.
        s->cv.notify_one();
    }
    fn(param);
    return nullptr;
}

} // namespace

namespace os2::dos {

ULONG threadOrdinal() { return self().tib.tib_ordinal; }

// Starts fn(param) with at least the drawing stack; returns the ordinal.
ULONG startThread(PFNTHREAD fn, ULONG param, ULONG cbStack, ULONG *ordinal)
{
    pthread_attr_t a;
    pthread_attr_init(&a);
    // A request below the minimum, zero included, is raised to it. The size is then rounded up to
    // a multiple of 4096: 0x10001 becomes 0x11000.
    size_t stack = cbStack < OS2_MIN_THREAD_STACK ? OS2_MIN_THREAD_STACK : cbStack;
    pthread_attr_setstacksize(&a, (stack + 4095) & ~(size_t)4095);
    auto *s = new ThreadStart;
    s->fn = fn;
    s->param = param;
    pthread_t th;
    int rc = pthread_create(&th, &a, threadMain, s);
    pthread_attr_destroy(&a);
    // When no thread was created, threadMain never runs and s is still solely ours to free.
    // EAGAIN, the host's limit on threads or resources, is told apart from other failures.
    if (rc != 0) {
        delete s;
        return rc == EAGAIN ? ERROR_TOO_MANY_HANDLES : ERROR_NOT_ENOUGH_MEMORY;
    }
    {
        std::unique_lock<std::mutex> g(s->m);
        // Waits on the flag, not just on the signal: the new thread may have set it before this
        // wait begins, and a wait can also end without a signal.
        s->cv.wait(g, [s] { return s->ready; });
    }
    *ordinal = s->ordinal;
    delete s;
    std::lock_guard<std::mutex> g(ts().lock);
    // Stored for DosWaitThread. A thread that has already ended is no problem here, since its
    // handle stays joinable until someone joins it.
    ts().joinable[*ordinal] = th;
    return NO_ERROR;
}

} // namespace os2::dos

extern "C" {

// Either pointer may be null when the caller wants only one of the blocks.
APIRET APIENTRY DosGetInfoBlocks(PTIB *pptib, PPIB *pppib)
{
    if (pptib) {
        ThreadInfo &t = self();
        // The chain is fetched anew on each call, because the value set in self() is only the
        // starting one.
        t.tib.tib_pexchain = exceptionChain();
        *pptib = &t.tib;
    }
    if (pppib)
        *pppib = processBlock();
    return NO_ERROR;
}

// The caller's id is written only on success; on failure *ptid keeps its old value.
APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack)
{
    if (!ptid || !pfn)
        return ERROR_INVALID_PARAMETER;
    if (flag & CREATE_SUSPENDED)
        return ERROR_INVALID_PARAMETER;   // no thread is ever started suspended here
    ULONG ord = 0;
    ULONG rc = startThread(pfn, param, cbStack, &ord);
    if (rc == NO_ERROR)
        *ptid = ord;
    return rc;
}

// Knows only threads started through startThread and not yet waited for. The main thread, an
// unknown ordinal or one already collected gives ERROR_INVALID_THREADID.
APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option)
{
    if (!ptid)
        return ERROR_INVALID_PARAMETER;
    pthread_t th;
    ULONG ord = *ptid;
    {
        std::lock_guard<std::mutex> g(ts().lock);
        // Ordinal 0 names no thread; it picks the lowest ordinal in the map. The ordinal chosen
        // goes back to the caller through *ptid.
        auto it = ord ? ts().joinable.find(ord) : ts().joinable.begin();
        if (it == ts().joinable.end())
            return ERROR_INVALID_THREADID;
        ord = it->first;
        th = it->second;
        if (option == DCWW_NOWAIT) {
            // The try-join does not block, so it can run under the lock. While the thread is still
            // running its entry stays, and a later call can ask again.
            if (pthread_tryjoin_np(th, nullptr) != 0)
                return ERROR_THREAD_NOT_TERMINATED;
            ts().joinable.erase(it);
            *ptid = ord;
            return NO_ERROR;
        }
        // Removed before the wait, so that a second caller cannot find the entry and join the same
        // thread, which pthreads does not allow. The handle was copied to th, so the wait needs
        // neither the map nor the lock.
        ts().joinable.erase(it);
    }
    // While it waits, the thread goes on answering what the awaited thread
    // sends to its windows: that thread may be ending its work with a send.
    while (pthread_tryjoin_np(th, nullptr) != 0)
        os2::wmServeSentMessages(10);
    *ptid = ord;
    return NO_ERROR;
}

// Zero only gives up the rest of the time slice.
APIRET APIENTRY DosSleep(ULONG msec)
{
    if (msec == 0) {
        sched_yield();
        return NO_ERROR;
    }
    // Split into seconds and nanoseconds, as nanosleep wants less than a full second in the second
    // field: 1500 ms becomes 1 s and 500000000 ns.
    struct timespec ts{(time_t)(msec / 1000), (long)(msec % 1000) * 1000000L};
    // A signal ends nanosleep early and leaves the remaining time in ts. Going on with that
    // remainder keeps signals from shortening or restarting the sleep.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    return NO_ERROR;
}

APIRET APIENTRY DosBeep(ULONG freq, ULONG dur)
{
    // The allowed range is 37 to 32767, both ends included.
    if (freq < 0x25 || freq > 0x7FFF)
        return ERROR_INVALID_FREQUENCY;
    os2::Driver &d = os2::driver();
    d.bell(freq, dur);
    // A beep lasts its duration, so that beeps in a row are heard apart;
    // a display that only records them is not kept waiting.
    if (d.capabilities() & os2::CAP_AUDIBLE_BELL)
        DosSleep(dur);
    return NO_ERROR;
}

// Checks the whole request before it changes anything. A thread scope acts on one thread by
// ordinal; otherwise PorTid is a process id. Zero means the caller's own thread or process.
APIRET APIENTRY DosSetPriority(ULONG scope, ULONG ulClass, LONG delta, ULONG PorTid)
{
    if (scope > PRTYS_THREAD)
        return ERROR_INVALID_SCOPE;
    if (ulClass > PRTYC_FOREGROUNDSERVER)
        return ERROR_INVALID_PCLASS;
    if (delta < PRTYD_MINIMUM || delta > PRTYD_MAXIMUM)
        return ERROR_INVALID_PDELTA;
    ThreadInfo &me = self();
    if (scope == PRTYS_THREAD) {
        ULONG ord = PorTid ? PorTid : me.tib.tib_ordinal;
        // Another thread's priority word lies in its own thread-local block, out of reach here.
        // The request is therefore reckoned from regular level 0: no class change with delta 10
        // gives level 10 and nice -3.
        if (ord != me.tib.tib_ordinal) {
            pid_t tid;
            {
                std::lock_guard<std::mutex> g(ts().lock);
                auto it = ts().hostTids.find(ord);
                if (it == ts().hostTids.end())
                    return ERROR_INVALID_THREADID;
                // The tid is copied so that the lock is released before the host call.
                tid = it->second;
            }
            ULONG w = newPriority(PRTYC_REGULAR << 8, ulClass, delta);
            applyNice(tid, niceFor(w >> 8, w & 0xff));
            return NO_ERROR;
        }
        // The word is stored before the nice value is tried, so it reads back as requested even if
        // the host refuses.
        me.tib2.tib2_ulpri = newPriority(me.tib2.tib2_ulpri, ulClass, delta);
        applyNice(me.hostTid, niceFor(me.tib2.tib2_ulpri >> 8, me.tib2.tib2_ulpri & 0xff));
        return NO_ERROR;
    }
    pid_t pid = PorTid ? (pid_t)PorTid : getpid();
    if (pid != getpid()) {
        // Signal 0 sends nothing and only tests whether the process exists. A refusal with EPERM
        // still proves that it does, so only ESRCH counts as no such process.
        if (kill(pid, 0) != 0 && errno == ESRCH)
            return ERROR_INVALID_PROCID;
        ULONG w = newPriority(PRTYC_REGULAR << 8, ulClass, delta);
        // EPERM means the process belongs to someone else. A refusal to lower the nice value comes
        // as EACCES and passes as success, in line with how applyNice treats it.
        if (setpriority(PRIO_PROCESS, (id_t)pid, niceFor(w >> 8, w & 0xff)) != 0 && errno == EPERM)
            return ERROR_NOT_DESCENDANT;
        return NO_ERROR;
    }
    me.tib2.tib2_ulpri = newPriority(me.tib2.tib2_ulpri, ulClass, delta);
    int nice = niceFor(me.tib2.tib2_ulpri >> 8, me.tib2.tib2_ulpri & 0xff);
    // The directory has one entry per thread, named by its tid. Setting the process id alone would
    // reach just the main thread.
    DIR *d = opendir("/proc/self/task");
    if (d) {
        while (struct dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                applyNice((pid_t)std::atoi(e->d_name), nice);
        closedir(d);
    } else {
        // Without the list of threads, at least the calling thread gets the new value.
        applyNice(me.hostTid, nice);
    }
    return NO_ERROR;
}

// Looks the code up in the table from the top. A code without a row is no error: it gets unknown
// class, abort and unknown locus, with NO_ERROR.
APIRET APIENTRY DosErrClass(ULONG code, PULONG pClass, PULONG pAction, PULONG pLocus)
{
    struct Row { ULONG code, cls, act, loc; };
    // Columns are code, class, suggested action and locus. A sharing violation, for example, reads
    // as locked, retry after a delay, disk.
    static const Row rows[] = {
        {ERROR_INVALID_FUNCTION,      ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_FILE_NOT_FOUND,        ERRCLASS_NOTFND,  ERRACT_USER,   ERRLOC_DISK},
        {ERROR_PATH_NOT_FOUND,        ERRCLASS_NOTFND,  ERRACT_USER,   ERRLOC_DISK},
        {ERROR_TOO_MANY_OPEN_FILES,   ERRCLASS_OUTRES,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_ACCESS_DENIED,         ERRCLASS_AUTH,    ERRACT_USER,   ERRLOC_DISK},
        {ERROR_INVALID_HANDLE,        ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_NOT_ENOUGH_MEMORY,     ERRCLASS_OUTRES,  ERRACT_ABORT,  ERRLOC_MEM},
        {ERROR_INVALID_ACCESS,        ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_INVALID_DATA,          ERRCLASS_BADFMT,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_INVALID_DRIVE,         ERRCLASS_NOTFND,  ERRACT_USER,   ERRLOC_DISK},
        {ERROR_CURRENT_DIRECTORY,     ERRCLASS_AUTH,    ERRACT_USER,   ERRLOC_DISK},
        {ERROR_NOT_SAME_DEVICE,       ERRCLASS_UNK,     ERRACT_USER,   ERRLOC_DISK},
        {ERROR_NO_MORE_FILES,         ERRCLASS_NOTFND,  ERRACT_IGNORE, ERRLOC_DISK},
        {ERROR_WRITE_PROTECT,         ERRCLASS_MEDIA,   ERRACT_INTRET, ERRLOC_DISK},
        {ERROR_NOT_READY,             ERRCLASS_HRDFAIL, ERRACT_INTRET, ERRLOC_DISK},
        {ERROR_CRC,                   ERRCLASS_MEDIA,   ERRACT_ABORT,  ERRLOC_DISK},
        {ERROR_SEEK,                  ERRCLASS_HRDFAIL, ERRACT_RETRY,  ERRLOC_DISK},
        {ERROR_SECTOR_NOT_FOUND,      ERRCLASS_MEDIA,   ERRACT_ABORT,  ERRLOC_DISK},
        {ERROR_WRITE_FAULT,           ERRCLASS_HRDFAIL, ERRACT_ABORT,  ERRLOC_DISK},
        {ERROR_READ_FAULT,            ERRCLASS_HRDFAIL, ERRACT_ABORT,  ERRLOC_DISK},
        {ERROR_GEN_FAILURE,           ERRCLASS_UNK,     ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_SHARING_VIOLATION,     ERRCLASS_LOCKED,  ERRACT_DLYRET, ERRLOC_DISK},
        {ERROR_LOCK_VIOLATION,        ERRCLASS_LOCKED,  ERRACT_DLYRET, ERRLOC_DISK},
        {ERROR_WRONG_DISK,            ERRCLASS_MEDIA,   ERRACT_INTRET, ERRLOC_DISK},
        {ERROR_HANDLE_EOF,            ERRCLASS_APPERR,  ERRACT_IGNORE, ERRLOC_DISK},
        {ERROR_NOT_SUPPORTED,         ERRCLASS_CANT,    ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_FILE_EXISTS,           ERRCLASS_ALREADY, ERRACT_USER,   ERRLOC_DISK},
        {ERROR_CANNOT_MAKE,           ERRCLASS_OUTRES,  ERRACT_ABORT,  ERRLOC_DISK},
        {ERROR_INVALID_PARAMETER,     ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_INTERRUPT,             ERRCLASS_TEMPSIT, ERRACT_RETRY,  ERRLOC_UNK},
        {ERROR_DRIVE_LOCKED,          ERRCLASS_LOCKED,  ERRACT_DLYRET, ERRLOC_DISK},
        {ERROR_BROKEN_PIPE,           ERRCLASS_TEMPSIT, ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_OPEN_FAILED,           ERRCLASS_NOTFND,  ERRACT_USER,   ERRLOC_DISK},
        {ERROR_BUFFER_OVERFLOW,       ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_DISK_FULL,             ERRCLASS_OUTRES,  ERRACT_ABORT,  ERRLOC_DISK},
        {ERROR_NO_MORE_SEARCH_HANDLES,ERRCLASS_OUTRES,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_PROTECTION_VIOLATION,  ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_MEM},
        {ERROR_INVALID_CATEGORY,      ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_CALL_NOT_IMPLEMENTED,  ERRCLASS_CANT,    ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_SEM_TIMEOUT,           ERRCLASS_TIME,    ERRACT_DLYRET, ERRLOC_UNK},
        {ERROR_INSUFFICIENT_BUFFER,   ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_INVALID_NAME,          ERRCLASS_BADFMT,  ERRACT_USER,   ERRLOC_DISK},
        {ERROR_INVALID_LEVEL,         ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_MOD_NOT_FOUND,         ERRCLASS_NOTFND,  ERRACT_USER,   ERRLOC_DISK},
        {ERROR_PROC_NOT_FOUND,        ERRCLASS_NOTFND,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_NEGATIVE_SEEK,         ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_DISK},
        {ERROR_DIR_NOT_EMPTY,         ERRCLASS_CANT,    ERRACT_USER,   ERRLOC_DISK},
        {ERROR_BAD_PATHNAME,          ERRCLASS_BADFMT,  ERRACT_USER,   ERRLOC_DISK},
        {ERROR_BUSY,                  ERRCLASS_LOCKED,  ERRACT_DLYRET, ERRLOC_UNK},
        {ERROR_INVALID_ORDINAL,       ERRCLASS_NOTFND,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_ALREADY_EXISTS,        ERRCLASS_ALREADY, ERRACT_IGNORE, ERRLOC_UNK},
        {ERROR_SEM_NOT_FOUND,         ERRCLASS_NOTFND,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_INVALID_MODULETYPE,    ERRCLASS_BADFMT,  ERRACT_ABORT,  ERRLOC_DISK},
        {ERROR_INVALID_EXE_SIGNATURE, ERRCLASS_BADFMT,  ERRACT_ABORT,  ERRLOC_DISK},
        {ERROR_BAD_EXE_FORMAT,        ERRCLASS_BADFMT,  ERRACT_ABORT,  ERRLOC_DISK},
        {ERROR_ENVVAR_NOT_FOUND,      ERRCLASS_NOTFND,  ERRACT_IGNORE, ERRLOC_UNK},
        {ERROR_FILENAME_EXCED_RANGE,  ERRCLASS_BADFMT,  ERRACT_USER,   ERRLOC_DISK},
        {ERROR_DUPLICATE_NAME,        ERRCLASS_ALREADY, ERRACT_USER,   ERRLOC_UNK},
        {ERROR_NOT_OWNER,             ERRCLASS_AUTH,    ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_TOO_MANY_HANDLES,      ERRCLASS_OUTRES,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_TOO_MANY_POSTS,        ERRCLASS_OUTRES,  ERRACT_IGNORE, ERRLOC_UNK},
        {ERROR_ALREADY_POSTED,        ERRCLASS_ALREADY, ERRACT_IGNORE, ERRLOC_UNK},
        {ERROR_ALREADY_RESET,         ERRCLASS_ALREADY, ERRACT_IGNORE, ERRLOC_UNK},
        {ERROR_SEM_BUSY,              ERRCLASS_LOCKED,  ERRACT_DLYRET, ERRLOC_UNK},
        {ERROR_INVALID_PROCID,        ERRCLASS_NOTFND,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_INVALID_PDELTA,        ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_NOT_DESCENDANT,        ERRCLASS_AUTH,    ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_INVALID_PCLASS,        ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_INVALID_SCOPE,         ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_INVALID_THREADID,      ERRCLASS_NOTFND,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_QUE_PROC_NOT_OWNED,    ERRCLASS_AUTH,    ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_QUE_DUPLICATE,         ERRCLASS_ALREADY, ERRACT_USER,   ERRLOC_UNK},
        {ERROR_QUE_NO_MEMORY,         ERRCLASS_OUTRES,  ERRACT_DLYRET, ERRLOC_MEM},
        {ERROR_QUE_INVALID_NAME,      ERRCLASS_BADFMT,  ERRACT_USER,   ERRLOC_UNK},
        {ERROR_QUE_INVALID_PRIORITY,  ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_QUE_INVALID_HANDLE,    ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_QUE_EMPTY,             ERRCLASS_TEMPSIT, ERRACT_DLYRET, ERRLOC_UNK},
        {ERROR_QUE_NAME_NOT_EXIST,    ERRCLASS_NOTFND,  ERRACT_ABORT,  ERRLOC_UNK},
        {ERROR_SMG_INVALID_PROGRAM_TYPE, ERRCLASS_BADFMT, ERRACT_USER, ERRLOC_UNK},
        {ERROR_SMG_START_IN_BACKGROUND, ERRCLASS_TEMPSIT, ERRACT_IGNORE, ERRLOC_UNK},
        {ERROR_INVALID_ADDRESS,       ERRCLASS_APPERR,  ERRACT_ABORT,  ERRLOC_MEM},
        {ERROR_TIMEOUT,               ERRCLASS_TIME,    ERRACT_DLYRET, ERRLOC_UNK},
    };
    // All three results are required; nothing is written if one pointer is missing.
    if (!pClass || !pAction || !pLocus)
        return ERROR_INVALID_PARAMETER;
    for (const Row &r : rows) {
        if (r.code == code) {
            *pClass = r.cls;
            *pAction = r.act;
            *pLocus = r.loc;
            return NO_ERROR;
        }
    }
    *pClass = ERRCLASS_UNK;
    *pAction = ERRACT_ABORT;
    *pLocus = ERRLOC_UNK;
    return NO_ERROR;
}

// Ending the main thread ends the process, as does any action other than EXIT_THREAD. Another
// thread just leaves by pthread_exit, its result is dropped, and its handle waits in joinable for
// DosWaitThread.
VOID APIENTRY DosExit(ULONG action, ULONG result)
{
    if (action == EXIT_THREAD && self().tib.tib_ordinal != 1)
        pthread_exit(nullptr);
    // std::exit rather than _exit, because the exit list hangs on atexit.
    std::exit((int)result);
}

// The low byte is the operation and the next byte the order code: 0x8000 | EXLST_ADD adds a
// routine with order 0x80.
APIRET APIENTRY DosExitList(ULONG ordercode, PFNEXITLIST pfn)
{
    ULONG op = ordercode & 0xff;
    static std::once_flag once;
    std::lock_guard<std::mutex> g(g_exitLock);
    switch (op) {
    case EXLST_ADD:
        if (!pfn)
            return ERROR_INVALID_PARAMETER;
        // Registered once however many routines are added; each further registration would call
        // runExitList again at exit.
        std::call_once(once, [] { std::atexit(runExitList); });
        g_exitList.emplace_back((ordercode >> 8) & 0xff, pfn);
        return NO_ERROR;
    case EXLST_REMOVE:
        // Takes out the first match only, so a routine added twice stays on the list once. The
        // return follows the erase at once, as the iterator is no longer valid.
        for (auto it = g_exitList.begin(); it != g_exitList.end(); ++it)
            if (it->second == pfn) {
                g_exitList.erase(it);
                return NO_ERROR;
            }
        return ERROR_INVALID_FUNCTION;
    case EXLST_EXIT:
        return NO_ERROR;
    default:
        return ERROR_INVALID_DATA;
    }
}

// Asks the process to end with SIGTERM, which the target may handle or ignore, so success means
// sent, not ended.
APIRET APIENTRY DosKillProcess(ULONG action, PID pid)
{
    // To kill, pid 0 means the caller's whole process group, so it has to be turned away here.
    if (pid == 0)
        return ERROR_INVALID_PROCID;
    // Started sessions lead their own process group: the tree is the group.
    pid_t target = (action == DKP_PROCESSTREE && getpgid((pid_t)pid) == (pid_t)pid) ? -(pid_t)pid : (pid_t)pid;
    if (kill(target, SIGTERM) != 0)
        return errno == ESRCH ? ERROR_INVALID_PROCID : ERROR_NOT_DESCENDANT;
    return NO_ERROR;
}

// Writes cached file data out first, whether or not a shutdown command is set. Without a command
// that is all it does, and it reports success.
APIRET APIENTRY DosShutdown(ULONG ulReserved)
{
    sync();
    std::string cmd = os2::setting("OS2_SHUTDOWN_CMD");
    if (cmd.empty())
        return NO_ERROR;
    std::vector<std::string> args = splitArgs(cmd.c_str());
    if (args.empty())
        return NO_ERROR;
    // posix_spawnp wants a null-ended array of writable strings. The pointers lead into args,
    // which must stay unchanged until the spawn is done.
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return ERROR_FILE_NOT_FOUND;
    int st;
    // Waits so that the child is collected, and repeats when a signal breaks in. The command's
    // exit status is not looked at.
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return NO_ERROR;
}

// Searches the snapshot in the process block, with case respected. The result points into that
// block and is not the caller's to free.
APIRET APIENTRY DosScanEnv(PCSZ pszName, PSZ *ppszValue)
{
    if (!pszName || !ppszValue)
        return ERROR_INVALID_PARAMETER;
    size_t n = std::strlen(pszName);
    // Steps from string to string; the empty string at the end stops the loop, at once when there
    // are no variables.
    for (PCHAR e = processBlock()->pib_pchenv; *e; e += std::strlen(e) + 1) {
        // The '=' test keeps a name from matching a longer one: PATH does not match PATHEXT=...,
        // as the character after PATH is an E.
        if (std::strncmp(e, pszName, n) == 0 && e[n] == '=') {
            *ppszValue = e + n + 1;
            return NO_ERROR;
        }
    }
    return ERROR_ENVVAR_NOT_FOUND;
}

} // extern "C"
