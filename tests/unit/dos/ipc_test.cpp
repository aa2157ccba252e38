// Semaphores, queues and memory, within the process and with real
// second processes (the helper programs).
#include "dostest.hpp"

#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>

namespace {

// A helper program started with a pipe on its stdout.
struct Child {
    // -1 when there is no process to reap, either because none was started or because wait() has
    // already collected it.
    pid_t pid = -1;
    FILE *out = nullptr;
    // Takes args by value, since the argv array points into these strings and they must stay alive
    // and writable until execv.
    Child(const std::string &prog, std::vector<std::string> args)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            // The helper's stdout becomes the write end of the pipe, which is what line() reads in
            // the parent.
            dup2(fds[1], 1);
            close(fds[0]);
            std::vector<char *> argv{(char *)prog.c_str()};
            for (auto &a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(prog.c_str(), argv.data());
            // Reached only if execv fails. _exit leaves the stdio buffers and exit handlers copied
            // from the test process alone.
            _exit(127);
        }
        // With its own copy of the write end open, the parent would never see the end of the file
        // after the helper has gone.
        close(fds[1]);
        out = fdopen(fds[0], "r");
    }
    // Blocks until the helper prints a line or closes its output, and so also serves to wait until
    // the helper is ready. End of file, or a pipe that was never made, gives an empty string.
    std::string line()
    {
        char buf[128] = "";
        if (!out || !fgets(buf, sizeof buf, out))
            return "";
        std::string s = buf;
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s;
    }
    // Gives the exit code, or 128 plus the signal number, so 137 after SIGKILL, which is 9. The
    // pid is cleared once collected: a second call returns -1, and the destructor cannot signal a
    // process that has since been given the same number.
    int wait()
    {
        int st = 0;
        if (pid > 0 && waitpid(pid, &st, 0) == pid) {
            pid = -1;
            return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
        return -1;
    }
    // A helper that is still running is killed and reaped, so an assertion that leaves a test
    // early leaves no process behind.
    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out)
            fclose(out);
    }
};

// The process id keeps test runs going on at the same time from meeting on one name: "KEEP" in
// process 1234 gives KEEPZEQTEST1234.
std::string uniqueName(const char *prefix)
{
    return std::string(prefix) + "ZEQTEST" + std::to_string(getpid());
}

TEST(Semaphores, EventPostResetWait)
{
    HEV hev = 0;
    ASSERT_EQ(DosCreateEventSem(nullptr, &hev, 0, FALSE), (APIRET)NO_ERROR);
    ULONG count = 99;
    EXPECT_EQ(DosWaitEventSem(hev, SEM_IMMEDIATE_RETURN), (APIRET)ERROR_TIMEOUT);
    EXPECT_EQ(DosWaitEventSem(hev, 30), (APIRET)ERROR_TIMEOUT);
    EXPECT_EQ(DosPostEventSem(hev), (APIRET)NO_ERROR);
    EXPECT_EQ(DosPostEventSem(hev), (APIRET)ERROR_ALREADY_POSTED);
    ASSERT_EQ(DosQueryEventSem(hev, &count), (APIRET)NO_ERROR);
    // The post that was refused with ERROR_ALREADY_POSTED is counted as well.
    EXPECT_EQ(count, 2u);
    // A successful wait leaves the semaphore posted, which is why the reset below still reports
    // two posts.
    EXPECT_EQ(DosWaitEventSem(hev, SEM_INDEFINITE_WAIT), (APIRET)NO_ERROR);
    EXPECT_EQ(DosResetEventSem(hev, &count), (APIRET)NO_ERROR);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(DosResetEventSem(hev, &count), (APIRET)ERROR_ALREADY_RESET);
    // A post from another thread ends a wait.
    std::thread poster([hev] { DosSleep(30); DosPostEventSem(hev); });
    // The post comes after about 30 ms; the limit makes a lost post fail the test instead of
    // hanging it.
    EXPECT_EQ(DosWaitEventSem(hev, 5000), (APIRET)NO_ERROR);
    // Joined before the close, so that the thread cannot post to a closed handle.
    poster.join();
    EXPECT_EQ(DosCloseEventSem(hev), (APIRET)NO_ERROR);
    EXPECT_EQ(DosPostEventSem(hev), (APIRET)ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosCreateEventSem("NOPREFIX", &hev, 0, FALSE), (APIRET)ERROR_INVALID_NAME);
}

TEST(Semaphores, MutexOwnership)
{
    HMTX m = 0;
    ASSERT_EQ(DosCreateMutexSem(nullptr, &m, 0, FALSE), (APIRET)NO_ERROR);
    // Created without an owner, so not even the creating thread may release it.
    EXPECT_EQ(DosReleaseMutexSem(m), (APIRET)ERROR_NOT_OWNER);
    ASSERT_EQ(DosRequestMutexSem(m, SEM_INDEFINITE_WAIT), (APIRET)NO_ERROR);
    ASSERT_EQ(DosRequestMutexSem(m, 0), (APIRET)NO_ERROR);   // recursive
    APIRET other = NO_ERROR;
    // Needs another thread, because a further request from the owner would succeed.
    std::thread t([&] { other = DosRequestMutexSem(m, 30); });
    t.join();
    EXPECT_EQ(other, (APIRET)ERROR_TIMEOUT);
    // Two requests were granted, so two releases are needed before the mutex is free for t2.
    EXPECT_EQ(DosReleaseMutexSem(m), (APIRET)NO_ERROR);
    EXPECT_EQ(DosReleaseMutexSem(m), (APIRET)NO_ERROR);
    // Released inside the thread, so the mutex has no owner when it is closed.
    std::thread t2([&] { other = DosRequestMutexSem(m, 1000); DosReleaseMutexSem(m); });
    t2.join();
    EXPECT_EQ(other, (APIRET)NO_ERROR);
    EXPECT_EQ(DosCloseMutexSem(m), (APIRET)NO_ERROR);
}

TEST(Semaphores, NamedSemaphoreBelongsToItsLivingHolder)
{
    std::string name = "\\SEM32\\" + uniqueName("") + ".SEM";
    {
        Child holder(dostest::helper("semholder"), {name});
        // The line tells that the holder has the name; without waiting for it the create below
        // would race with the helper.
        ASSERT_EQ(holder.line(), "ready");
        HEV hev = 0;
        EXPECT_EQ(DosCreateEventSem(name.c_str(), &hev, DC_SEM_SHARED, FALSE), (APIRET)ERROR_DUPLICATE_NAME);
        // Names are case-insensitive.
        std::string lower = name;
        for (char &c : lower)
            c = (char)std::tolower((unsigned char)c);
        EXPECT_EQ(DosCreateEventSem(lower.c_str(), &hev, DC_SEM_SHARED, FALSE), (APIRET)ERROR_DUPLICATE_NAME);
        // Opened here and posted, it ends the holder's wait.
        ASSERT_EQ(DosOpenEventSem(name.c_str(), &hev), (APIRET)NO_ERROR);
        EXPECT_EQ(DosPostEventSem(hev), (APIRET)NO_ERROR);
        // Exit code 0 shows that the post reached the other process and ended its wait.
        EXPECT_EQ(holder.wait(), 0);
        DosCloseEventSem(hev);
    }
    {
        Child holder(dostest::helper("semholder"), {name});
        ASSERT_EQ(holder.line(), "ready");
        HEV hev = 0;
        EXPECT_EQ(DosCreateEventSem(name.c_str(), &hev, DC_SEM_SHARED, FALSE), (APIRET)ERROR_DUPLICATE_NAME);
        kill(holder.pid, SIGKILL);
        // Reaped before the next create, so the holder is certainly gone and not merely signalled.
        EXPECT_EQ(holder.wait(), 128 + SIGKILL);
        // The holder died without closing: the name is free.
        ASSERT_EQ(DosCreateEventSem(name.c_str(), &hev, DC_SEM_SHARED, FALSE), (APIRET)NO_ERROR);
        HEV again = 0;
        EXPECT_EQ(DosCreateEventSem(name.c_str(), &again, DC_SEM_SHARED, FALSE), (APIRET)ERROR_DUPLICATE_NAME);
        Child second(dostest::helper("semholder"), {name});
        // Now this process holds the name, so the helper reports a failure where the earlier ones
        // said "ready".
        EXPECT_EQ(second.line(), "fail 285");
        EXPECT_EQ(DosCloseEventSem(hev), (APIRET)NO_ERROR);
    }
    HEV none = 0;
    EXPECT_EQ(DosOpenEventSem("\\SEM32\\NEVER.CREATED", &none), (APIRET)ERROR_SEM_NOT_FOUND);
}

// Named objects belong to one display's system: the same name is free on
// another display of the same user, and taken on the same one (another
// screen of it included).
TEST(Semaphores, NamesBelongToOneDisplay)
{
    std::string name = "\\SEM32\\" + uniqueName("DISP") + ".SEM";
    // Helpers inherit the environment as it is when they are forked, so changing it between starts
    // puts each on a display of its own choice. The old values are kept to be put back afterwards.
    std::string saveDriver = getenv("OS2_DRIVER") ? getenv("OS2_DRIVER") : "";
    std::string saveDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    unsetenv("OS2_DRIVER");
    setenv("DISPLAY", ":91", 1);
    Child first(dostest::helper("semholder"), {name});
    // Read before the next helper starts, so that the first one surely has the name by the time
    // the third tries to take it.
    std::string firstLine = first.line();
    setenv("DISPLAY", ":92", 1);
    Child other(dostest::helper("semholder"), {name});
    std::string otherLine = other.line();
    // The number after the dot is the screen, so this is still display 91, where the first helper
    // holds the name.
    setenv("DISPLAY", ":91.1", 1);
    Child same(dostest::helper("semholder"), {name});
    std::string sameLine = same.line();
    setenv("OS2_DRIVER", "memory", 1);
    Child memory(dostest::helper("semholder"), {name});
    std::string memoryLine = memory.line();
    if (saveDisplay.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", saveDisplay.c_str(), 1);
    setenv("OS2_DRIVER", saveDriver.c_str(), 1);

    EXPECT_EQ(firstLine, "ready");
    EXPECT_EQ(otherLine, "ready") << "another display's system has names of its own";
    EXPECT_EQ(sameLine, "fail 285") << "another screen is the same display";
    EXPECT_EQ(memoryLine, "ready") << "the memory driver has a system of its own";
    for (Child *c : {&first, &other, &same, &memory})
        if (c->pid > 0)
            kill(c->pid, SIGKILL);
    // All must be gone before the create below, which would otherwise still find the name taken by
    // the memory driver's helper.
    for (Child *c : {&first, &other, &same, &memory})
        c->wait();
    // The memory driver's process shares this test's directory.
    HEV hev = 0;
    EXPECT_EQ(DosCreateEventSem(name.c_str(), &hev, DC_SEM_SHARED, FALSE), (APIRET)NO_ERROR);
    DosCloseEventSem(hev);
}

TEST(Semaphores, StartedProgramsDoNotKeepTheName)
{
    std::string name = "\\SEM32\\" + uniqueName("KEEP");
    HEV hev = 0;
    ASSERT_EQ(DosCreateEventSem(name.c_str(), &hev, DC_SEM_SHARED, FALSE), (APIRET)NO_ERROR);
    char object[64] = "";
    STARTDATA sd{};
    sd.Length = sizeof sd;
    // Runs for 30 seconds, much longer than the checks need, so it is alive while the name is
    // closed and created again.
    sd.PgmName = (PSZ) "sleep";
    sd.PgmInputs = (PBYTE) "30";
    sd.SessionType = SSF_TYPE_PM;
    sd.ObjectBuffer = object;
    sd.ObjectBuffLen = sizeof object;
    ULONG session = 0;
    PID pid = 0;
    ASSERT_EQ(DosStartSession(&sd, &session, &pid), (APIRET)NO_ERROR) << object;
    // Had the started program inherited a hold on the name, the name would stay taken after this
    // close and the next create would fail.
    ASSERT_EQ(DosCloseEventSem(hev), (APIRET)NO_ERROR);
    // The program still runs; the name went with our handle.
    ASSERT_EQ(DosCreateEventSem(name.c_str(), &hev, DC_SEM_SHARED, FALSE), (APIRET)NO_ERROR);
    EXPECT_EQ(DosCloseEventSem(hev), (APIRET)NO_ERROR);
    EXPECT_EQ(DosKillProcess(DKP_PROCESSTREE, pid), (APIRET)NO_ERROR);
    // Signal 0 only asks whether the process exists. 250 rounds of 20 ms give it five seconds to
    // disappear before the last check.
    for (int i = 0; i < 250 && kill((pid_t)pid, 0) == 0; i++)
        DosSleep(20);
    EXPECT_EQ(DosKillProcess(DKP_PROCESS, pid), (APIRET)ERROR_INVALID_PROCID);
}

TEST(Queues, ElementFromAnotherProcessInGivenSharedMemory)
{
    std::string name = "\\QUEUES\\" + uniqueName("");
    HQUEUE hq = 0;
    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO | QUE_CONVERT_ADDRESS, name.c_str()), (APIRET)NO_ERROR);
    HQUEUE dup = 0;
    EXPECT_EQ(DosCreateQueue(&dup, QUE_FIFO, name.c_str()), (APIRET)ERROR_QUE_DUPLICATE);

    Child writer(dostest::helper("queuewriter"), {name, "line from the writer", "77"});
    REQUESTDATA req{};
    ULONG cb = 0;
    PVOID data = nullptr;
    BYTE prio = 0xff;
    // Waits for the element, so it does not matter whether the writer has got that far yet.
    ASSERT_EQ(DosReadQueue(hq, &req, &cb, &data, 0, DCWW_WAIT, &prio, 0), (APIRET)NO_ERROR);
    // Kept aside because wait() sets the member to -1.
    pid_t writerPid = writer.pid;
    EXPECT_EQ(writer.wait(), 0);   // the writer has released its own access
    EXPECT_EQ(req.pid, (PID)writerPid);
    EXPECT_EQ(req.ulData, 77u);
    // The 20 characters of the text and its terminating zero.
    EXPECT_EQ(cb, 21u);
    EXPECT_EQ(prio, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ((const char *)data, "line from the writer");
    ULONG size = 0, flags = 0;
    ASSERT_EQ(DosQueryMem(data, &size, &flags), (APIRET)NO_ERROR);
    EXPECT_EQ(flags & (PAG_SHARED | PAG_COMMIT | PAG_BASE), (ULONG)(PAG_SHARED | PAG_COMMIT | PAG_BASE));
    // The reader has its own hold on the memory: the block is still readable after the writer has
    // exited, and it is the reader that frees it.
    EXPECT_EQ(DosFreeMem(data), (APIRET)NO_ERROR);
    EXPECT_EQ(DosReadQueue(hq, &req, &cb, &data, 0, DCWW_NOWAIT, &prio, 0), (APIRET)ERROR_QUE_EMPTY);
    EXPECT_EQ(DosCloseQueue(hq), (APIRET)NO_ERROR);

    PID owner = 0;
    // Closing the queue as its owner removes the name, for this process and for the late writer
    // below.
    EXPECT_EQ(DosOpenQueue(&owner, &hq, name.c_str()), (APIRET)ERROR_QUE_NAME_NOT_EXIST);
    Child late(dostest::helper("queuewriter"), {name, "x", "1"});
    EXPECT_EQ(late.wait(), 2);   // DosOpenQueue failed in the writer
}

// What stands at the name of a queue's pid file (a link to a file of the
// user) is replaced, never written through.
TEST(Queues, PidFileIsMadeAfreshNotWrittenThroughALink)
{
    std::string name = uniqueName("PIDQ");
    std::string victim = dostest::root() + "/c/work/precious.txt";
    dostest::writeFile(victim, "keep me");
    std::string pidFile = os2test::runtimeDir() + "/q-" + name + ".pid";
    // Planted before the queue exists, at the very path where DosCreateQueue puts its pid file.
    ASSERT_EQ(symlink(victim.c_str(), pidFile.c_str()), 0);
    HQUEUE hq = 0;
    ASSERT_EQ(DosCreateQueue(&hq, QUE_FIFO, ("\\QUEUES\\" + name).c_str()), (APIRET)NO_ERROR);
    EXPECT_EQ(dostest::readFile(victim), "keep me");
    struct stat st;
    // lstat looks at the entry itself; stat would follow a link and report the regular file behind
    // it.
    ASSERT_EQ(lstat(pidFile.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(dostest::readFile(pidFile), std::to_string(getpid()));
    DosCloseQueue(hq);
}

TEST(Queues, OrderingWithinTheOwner)
{
    struct { ULONG order; std::vector<ULONG> expect; } cases[] = {
        {QUE_FIFO, {1, 2, 3}}, {QUE_LIFO, {3, 2, 1}}, {QUE_PRIORITY, {2, 3, 1}},
    };
    // Elements 1, 2 and 3 get priorities 1, 9 and 4. Only QUE_PRIORITY heeds them, highest first:
    // element 2 with 9, element 3 with 4, element 1 with 1.
    const ULONG prios[] = {1, 9, 4};
    for (const auto &c : cases) {
        std::string name = "\\QUEUES\\" + uniqueName("ORDER") + std::to_string(c.order);
        HQUEUE hq = 0, hw = 0;
        PID owner = 0;
        ASSERT_EQ(DosCreateQueue(&hq, c.order, name.c_str()), (APIRET)NO_ERROR);
        ASSERT_EQ(DosOpenQueue(&owner, &hw, name.c_str()), (APIRET)NO_ERROR);
        EXPECT_EQ(owner, (PID)getpid());
        for (ULONG i = 0; i < 3; i++)
            ASSERT_EQ(DosWriteQueue(hw, i + 1, 0, nullptr, prios[i]), (APIRET)NO_ERROR);
        ULONG n = 0;
        ASSERT_EQ(DosQueryQueue(hq, &n), (APIRET)NO_ERROR);
        EXPECT_EQ(n, 3u);
        std::vector<ULONG> got;
        REQUESTDATA req;
        ULONG cb;
        PVOID p;
        BYTE prio;
        // Ends on the first result other than NO_ERROR, which DCWW_NOWAIT gives at once when the
        // queue is empty.
        while (DosReadQueue(hq, &req, &cb, &p, 0, DCWW_NOWAIT, &prio, 0) == NO_ERROR)
            got.push_back(req.ulData);
        EXPECT_EQ(got, c.expect) << c.order;
        // Priorities run from 0 to 15, so 16 is the first one refused.
        EXPECT_EQ(DosWriteQueue(hw, 0, 0, nullptr, 16), (APIRET)ERROR_QUE_INVALID_PRIORITY);
        DosCloseQueue(hw);
        DosCloseQueue(hq);
    }
    HQUEUE hq = 0;
    EXPECT_EQ(DosCreateQueue(&hq, QUE_FIFO, "PRINTF32"), (APIRET)ERROR_QUE_INVALID_NAME);
}

// Lives on the test's stack and is linked into the thread's handler chain through reg, so it has
// to be unlinked before it goes out of scope.
struct Faults {
    EXCEPTIONREGISTRATIONRECORD reg;   // first, so the handler finds the rest
    int seen = 0;
    ULONG access = 0;
};

// Commits reserved pages when they are first touched. It takes only access violations on pages
// that are allocated but not committed and passes everything else on with XCPT_CONTINUE_SEARCH.
// After a commit, XCPT_CONTINUE_EXECUTION makes the failed instruction run again, this time with
// success.
ULONG APIENTRY commitHandler(PEXCEPTIONREPORTRECORD rep, PEXCEPTIONREGISTRATIONRECORD reg,
                             PCONTEXTRECORD, PVOID)
{
    auto *f = (Faults *)reg;
    if (rep->ExceptionNum != XCPT_ACCESS_VIOLATION)
        return XCPT_CONTINUE_SEARCH;
    // For an access violation, element 1 is the address touched and element 0 the kind of access.
    PVOID addr = (PVOID)rep->ExceptionInfo[1];
    ULONG size = 1, flags = 0;
    // A fault on a page that is already committed has another cause; committing it again and going
    // on would fault without end.
    if (DosQueryMem(addr, &size, &flags) != NO_ERROR || (flags & (PAG_FREE | PAG_COMMIT)))
        return XCPT_CONTINUE_SEARCH;
    // The range starts at the fault address, not at a page boundary: at offset 5000 it covers
    // bytes 5000 to 9095 and so commits the pages at 4096 and 8192.
    if (DosSetMem(addr, 4096, PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR)
        return XCPT_CONTINUE_SEARCH;
    f->seen++;
    f->access = rep->ExceptionInfo[0];
    return XCPT_CONTINUE_EXECUTION;
}

TEST(Memory, ReservedSharedBlockCommitsThroughTheHandler)
{
    PVOID p = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&p, nullptr, 131072, PAG_READ | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE),
              (APIRET)NO_ERROR);
    ULONG size = 0, flags = 0;
    ASSERT_EQ(DosQueryMem(p, &size, &flags), (APIRET)NO_ERROR);
    // Reserved only, since PAG_COMMIT was not asked for.
    EXPECT_EQ(flags & PAG_COMMIT, 0u);
    EXPECT_EQ(size, 131072u);

    Faults f{};
    f.reg.ExceptionHandler = commitHandler;
    ASSERT_EQ(DosSetExceptionHandler(&f.reg), (APIRET)NO_ERROR);
    PTIB tib = nullptr;
    DosGetInfoBlocks(&tib, nullptr);
    EXPECT_EQ(tib->tib_pexchain, (PVOID)&f.reg);
    // Volatile, so that the store and the load really happen and the fault comes at the store.
    volatile char *c = (volatile char *)p + 5000;
    *c = 'z';                       // page 1 faults and is committed
    EXPECT_EQ(*c, 'z');
    c[10] = 'y';                    // same page: no second fault
    EXPECT_EQ(DosUnsetExceptionHandler(&f.reg), (APIRET)NO_ERROR);
    EXPECT_EQ(f.seen, 1);
    EXPECT_EQ(f.access, (ULONG)XCPT_WRITE_ACCESS);
    // The size is read as well as written by DosQueryMem, so the previous result is cleared before
    // each query.
    size = 0;
    ASSERT_EQ(DosQueryMem((char *)p + 4096, &size, &flags), (APIRET)NO_ERROR);
    EXPECT_NE(flags & PAG_COMMIT, 0u);
    EXPECT_EQ(size, 8192u);   // 4096 bytes from the fault address touch two pages
    size = 0;
    ASSERT_EQ(DosQueryMem(p, &size, &flags), (APIRET)NO_ERROR);
    EXPECT_EQ(flags & PAG_COMMIT, 0u);
    EXPECT_NE(flags & (PAG_BASE | PAG_SHARED), 0u);
    // The run of like pages ends after the first page, where the committed ones begin; page 0
    // itself was never touched.
    EXPECT_EQ(size, 4096u);

    // Another process gets the block by its address and sees what was written.
    pid_t pid = fork();
    if (pid == 0) {
        // The fork shares the mapping already; drop it and get it fresh.
        munmap(p, 131072);
        // Runs in the child: it gives up the inherited hold, gets the block again by its address
        // and must find the 'z' at offset 5000, written before the fork.
        bool ok = DosFreeMem(p) == NO_ERROR && DosGetSharedMem(p, PAG_READ) == NO_ERROR &&
                  ((volatile char *)p)[5000] == 'z';
        // Leaves at once, so that the child does not go on to run the remaining tests.
        _exit(ok ? 0 : 1);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    EXPECT_EQ(DosFreeMem(p), (APIRET)NO_ERROR);
    EXPECT_EQ(DosFreeMem(p), (APIRET)ERROR_INVALID_ADDRESS);
    // With the last hold gone the block no longer exists, so its address cannot be used to get it
    // either.
    EXPECT_EQ(DosGetSharedMem(p, PAG_READ), (APIRET)ERROR_INVALID_ADDRESS);
}

TEST(Memory, PrivateAndNamedObjects)
{
    PVOID p = nullptr;
    ASSERT_EQ(DosAllocMem(&p, 10000, PAG_COMMIT | PAG_READ | PAG_WRITE), (APIRET)NO_ERROR);
    // Objects start on a 64 KB boundary.
    EXPECT_EQ((uintptr_t)p % 65536, 0u);
    std::memset(p, 1, 10000);
    ULONG size = 0, flags = 0;
    ASSERT_EQ(DosQueryMem(p, &size, &flags), (APIRET)NO_ERROR);
    // 10000 bytes are rounded up to three pages of 4096.
    EXPECT_EQ(size, 12288u);
    // Compared whole, so a private block must not report PAG_SHARED.
    EXPECT_EQ(flags, (ULONG)(PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_BASE));
    EXPECT_EQ(DosSetMem((char *)p + 4096, 4096, PAG_DECOMMIT), (APIRET)NO_ERROR);
    size = 0;
    ASSERT_EQ(DosQueryMem((char *)p + 4096, &size, &flags), (APIRET)NO_ERROR);
    EXPECT_EQ(flags & PAG_COMMIT, 0u);
    EXPECT_EQ(DosFreeMem(p), (APIRET)NO_ERROR);
    // Refused because no access right is given along with PAG_COMMIT.
    EXPECT_EQ(DosAllocMem(&p, 100, PAG_COMMIT), (APIRET)ERROR_INVALID_PARAMETER);

    // Reserved pages that no handler commits are committed on first touch.
    ASSERT_EQ(DosAllocMem(&p, 65536, PAG_READ | PAG_WRITE), (APIRET)NO_ERROR);
    size = 0;
    ASSERT_EQ(DosQueryMem(p, &size, &flags), (APIRET)NO_ERROR);
    EXPECT_EQ(flags & PAG_COMMIT, 0u);
    ((volatile char *)p)[8192] = 5;
    size = 0;
    ASSERT_EQ(DosQueryMem((char *)p + 8192, &size, &flags), (APIRET)NO_ERROR);
    EXPECT_NE(flags & PAG_COMMIT, 0u);
    // Only the page that was touched is committed; its neighbours stay reserved.
    EXPECT_EQ(size, 4096u);
    EXPECT_EQ(DosFreeMem(p), (APIRET)NO_ERROR);

    std::string name = "\\SHAREMEM\\" + uniqueName("");
    PVOID a = nullptr, b = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&a, name.c_str(), 8192, PAG_COMMIT | PAG_READ | PAG_WRITE), (APIRET)NO_ERROR);
    EXPECT_EQ(DosAllocSharedMem(&b, name.c_str(), 8192, PAG_COMMIT | PAG_READ | PAG_WRITE),
              (APIRET)ERROR_ALREADY_EXISTS);
    ASSERT_EQ(DosGetNamedSharedMem(&b, name.c_str(), PAG_READ), (APIRET)NO_ERROR);
    // A named block has the same address for everyone who gets it in this process.
    EXPECT_EQ(a, b);
    // Allocated and got in one process: two frees, the first keeps it.
    EXPECT_EQ(DosFreeMem(b), (APIRET)NO_ERROR);
    ((volatile char *)a)[100] = 1;
    EXPECT_EQ(DosAllocSharedMem(&b, "\\NOTSHARE\\X", 8192, PAG_COMMIT | PAG_READ), (APIRET)ERROR_INVALID_NAME);
    EXPECT_EQ(DosFreeMem(a), (APIRET)NO_ERROR);
    // The second free dropped the last hold, and the name went with the block.
    EXPECT_EQ(DosGetNamedSharedMem(&b, name.c_str(), PAG_READ), (APIRET)ERROR_FILE_NOT_FOUND);
}

} // namespace
