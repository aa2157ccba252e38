// Text streams on OS/2 paths, threads and their ids, process blocks,
// error classes.
#include "dostest.hpp"

#include <pthread.h>
#include <sys/wait.h>

using dostest::root;

namespace {

// Writing in text mode turns LF into CR LF, and reading turns the pair back into LF; binary mode
// passes bytes through. The files are checked and prepared through their host path, so the raw
// bytes are visible.
TEST(TextStreams, TranslateCrLfOnlyInTextMode)
{
    const std::string path = root() + "/c/work/t.txt";
    FILE *f = fopen("C:\\WORK\\t.txt", "w");   // the runtime's fopen: OS/2 path, text mode
    ASSERT_NE(f, nullptr);
    fprintf(f, "one\ntwo\n%s", "three");
    fclose(f);
    // The last line was written without a newline, and none may be added.
    EXPECT_EQ(dostest::readFile(path), "one\r\ntwo\r\nthree");

    struct Case { const char *mode; std::string raw, read; };
    // 4095 letters put the CR at offset 4095 and the LF at 4096, so reading in chunks of 4096
    // splits the pair. The lone CRs after it must survive, even the one at the end of the file.
    const std::string big = std::string(4095, 'a') + "\r\n" + "b\rc\r";   // CR LF across a chunk end
    // Only a CR directly before an LF is dropped: "a\r\r\nb" reads as "a\r\nb".
    const Case cases[] = {
        {"r", "x\r\ny\rz\n\r\n", "x\ny\rz\n\n"},
        {"rt", "a\r\r\nb", "a\r\nb"},
        {"rb", "x\r\ny\n", "x\r\ny\n"},
        {"r", big, std::string(4095, 'a') + "\n" + "b\rc\r"},
    };
    for (const auto &c : cases) {
        dostest::writeFile(path, c.raw);
        f = fopen("c:/work/T.TXT", c.mode);
        ASSERT_NE(f, nullptr) << c.mode;
        std::string got;
        // An int, because EOF must differ from every character value.
        int ch;
        while ((ch = fgetc(f)) != EOF)
            got += (char)ch;
        fclose(f);
        EXPECT_EQ(got, c.read) << c.mode << " " << c.raw.size();
    }

    // fgets line by line, as the configuration reader reads.
    dostest::writeFile(path, "k1: v1\r\nk2: v2\r\n");
    f = fopen("C:\\work\\t.txt", "r");
    ASSERT_NE(f, nullptr);
    char line[64];
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "k1: v1\n");
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "k2: v2\n");
    EXPECT_EQ(fgets(line, sizeof line, f), nullptr);
    fclose(f);

    // Binary append leaves the LF bare and the earlier lines as they were.
    f = fopen("C:\\work\\t.txt", "ab");
    ASSERT_NE(f, nullptr);
    fputs("raw\n", f);
    fclose(f);
    EXPECT_EQ(dostest::readFile(path), "k1: v1\r\nk2: v2\r\nraw\n");

    // Host paths stay host paths while another drive is current.
    ASSERT_EQ(DosSetDefaultDisk(5), (APIRET)NO_ERROR);
    f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // C: has to be current again for whatever runs next.
    ASSERT_EQ(DosSetDefaultDisk(3), (APIRET)NO_ERROR);

    // A missing directory, a missing file and an unmapped drive all give a null stream.
    EXPECT_EQ(fopen("C:\\nodir\\x.txt", "w"), nullptr);
    EXPECT_EQ(fopen("C:\\work\\missing.txt", "r"), nullptr);
    EXPECT_EQ(fopen("Q:\\x.txt", "r"), nullptr);
}

// Filled in by the new thread and read by the test only after done is posted.
struct ThreadSeen {
    size_t stack = 0;
    int threadid = 0;
    ULONG ordinal = 0;
    HEV done = 0;
};

void seeThread(void *p)
{
    auto *s = (ThreadSeen *)p;
    pthread_attr_t a;
    // Asks for the attributes of the running thread, which hold the stack size it really got, not
    // the one requested.
    pthread_getattr_np(pthread_self(), &a);
    pthread_attr_getstacksize(&a, &s->stack);
    pthread_attr_destroy(&a);
    s->threadid = *_threadid;
    PTIB tib = nullptr;
    DosGetInfoBlocks(&tib, nullptr);
    s->ordinal = tib->tib_ordinal;
    // Must come last: the post tells the test that the fields are complete.
    DosPostEventSem(s->done);
}

// The id returned by _beginthread, the thread's own *_threadid and the ordinal in its information
// block must be the same number.
TEST(Threads, BeginThreadRaisesSmallStacksAndNumbersThreads)
{
    ThreadSeen seen;
    ASSERT_EQ(DosCreateEventSem(nullptr, &seen.done, 0, FALSE), (APIRET)NO_ERROR);
    // 8192 bytes are requested; the thread must still see at least OS2_MIN_THREAD_STACK.
    int tid = _beginthread(seeThread, nullptr, 8192, &seen);
    // Number 1 belongs to the main thread, which is checked below.
    ASSERT_GT(tid, 1);
    ASSERT_EQ(DosWaitEventSem(seen.done, 5000), (APIRET)NO_ERROR);
    EXPECT_GE(seen.stack, (size_t)OS2_MIN_THREAD_STACK);
    EXPECT_EQ(seen.threadid, tid);
    EXPECT_EQ(seen.ordinal, (ULONG)tid);
    // The same expression gives 1 here and tid in the new thread, so the value is kept per thread.
    EXPECT_EQ(*_threadid, 1);
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(&tib, &pib), (APIRET)NO_ERROR);
    EXPECT_EQ(tib->tib_ordinal, 1u);
    EXPECT_EQ(tib->tib_ptib2->tib2_ultid, 1u);
    DosCloseEventSem(seen.done);
}

void APIENTRY bump(ULONG p)
{
    // The delay makes a wait that returns too early visible: counter would still be 0.
    DosSleep(20);
    // The ULONG argument carries the address of the test's counter.
    ++*(int *)(uintptr_t)p;
}

TEST(Threads, CreateAndWait)
{
    int counter = 0;
    TID tid = 0;
    ASSERT_EQ(DosCreateThread(&tid, bump, (ULONG)(uintptr_t)&counter, CREATE_READY, 4096), (APIRET)NO_ERROR);
    EXPECT_GT(tid, 1u);
    TID w = tid;
    ASSERT_EQ(DosWaitThread(&w, DCWW_WAIT), (APIRET)NO_ERROR);
    EXPECT_EQ(counter, 1);
    // The first wait used up the thread, so its id is no longer valid.
    EXPECT_EQ(DosWaitThread(&w, DCWW_WAIT), (APIRET)ERROR_INVALID_THREADID);
}

TEST(Process, InformationBlocks)
{
    PTIB tib = nullptr;
    PPIB pib = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(&tib, &pib), (APIRET)NO_ERROR);
    EXPECT_EQ(pib->pib_ulpid, (ULONG)getpid());
    EXPECT_NE(pib->pib_hmte, 0u);
    // Program name (OS/2 form) NUL arguments NUL.
    std::string prog = pib->pib_pchcmd;
    EXPECT_NE(prog.find("\\unit_dos"), std::string::npos) << prog;
    // The second character shows the OS/2 form with a drive letter, not a host path.
    EXPECT_EQ(prog[1], ':');
    bool sawDrives = false;
    // The environment is a row of NUL-terminated strings closed by an empty one, hence the step of
    // length plus one.
    for (PCHAR e = pib->pib_pchenv; *e; e += std::strlen(e) + 1)
        sawDrives = sawDrives || std::strncmp(e, "OS2_DRIVES=", 11) == 0;
    EXPECT_TRUE(sawDrives);
    // The priority word holds the class in its high byte and the level in its low byte.
    EXPECT_EQ(tib->tib_ptib2->tib2_ulpri >> 8, (ULONG)PRTYC_REGULAR);
    char name[CCHMAXPATH];
    ASSERT_EQ(DosQueryModuleName(pib->pib_hmte, sizeof name, name), (APIRET)NO_ERROR);
    // The module handle of the program and its command block must agree on the name.
    EXPECT_EQ(std::string(name), prog);
    // Four bytes cannot hold the name.
    EXPECT_EQ(DosQueryModuleName(0, 4, name), (APIRET)ERROR_BAD_LENGTH);
}

// Each code maps to a class, a suggested action and a place. An unknown code such as 99999 is no
// failure of the call; it gets the class ERRCLASS_UNK.
TEST(Errors, ClassesOfPlatformCodes)
{
    struct { ULONG code, cls, act, loc; } cases[] = {
        {ERROR_FILE_NOT_FOUND, ERRCLASS_NOTFND, ERRACT_USER, ERRLOC_DISK},
        {ERROR_NOT_ENOUGH_MEMORY, ERRCLASS_OUTRES, ERRACT_ABORT, ERRLOC_MEM},
        {ERROR_ACCESS_DENIED, ERRCLASS_AUTH, ERRACT_USER, ERRLOC_DISK},
        {ERROR_NOT_READY, ERRCLASS_HRDFAIL, ERRACT_INTRET, ERRLOC_DISK},
        {ERROR_DUPLICATE_NAME, ERRCLASS_ALREADY, ERRACT_USER, ERRLOC_UNK},
        {ERROR_TIMEOUT, ERRCLASS_TIME, ERRACT_DLYRET, ERRLOC_UNK},
        {ERROR_BAD_EXE_FORMAT, ERRCLASS_BADFMT, ERRACT_ABORT, ERRLOC_DISK},
        {ERROR_SHARING_VIOLATION, ERRCLASS_LOCKED, ERRACT_DLYRET, ERRLOC_DISK},
        {99999, ERRCLASS_UNK, ERRACT_ABORT, ERRLOC_UNK},
    };
    for (const auto &c : cases) {
        ULONG cls = 0, act = 0, loc = 0;
        ASSERT_EQ(DosErrClass(c.code, &cls, &act, &loc), (APIRET)NO_ERROR);
        EXPECT_EQ(cls, c.cls) << c.code;
        EXPECT_EQ(act, c.act) << c.code;
        EXPECT_EQ(loc, c.loc) << c.code;
    }
}

// Each call has one argument out of range and the rest valid, so the code shows which check
// refused it. The delta must stay within -31 to 31, hence both 32 and -32.
TEST(Process, PriorityArgumentsAreChecked)
{
    EXPECT_EQ(DosSetPriority(3, PRTYC_REGULAR, 0, 0), (APIRET)ERROR_INVALID_SCOPE);
    EXPECT_EQ(DosSetPriority(PRTYS_PROCESS, 5, 0, 0), (APIRET)ERROR_INVALID_PCLASS);
    EXPECT_EQ(DosSetPriority(PRTYS_PROCESS, PRTYC_REGULAR, 32, 0), (APIRET)ERROR_INVALID_PDELTA);
    EXPECT_EQ(DosSetPriority(PRTYS_PROCESS, PRTYC_REGULAR, -32, 0), (APIRET)ERROR_INVALID_PDELTA);
    EXPECT_EQ(DosBeep(10, 10), (APIRET)ERROR_INVALID_FREQUENCY);
}

} // namespace

#include "os2test_driver.h"

namespace {

TEST(Process, BeepGoesToTheDisplayDriver)
{
    // The log counts on through the process, so only the difference is compared.
    ULONG before = os2test::bellLog().count;
    ASSERT_EQ(DosBeep(1000, 250), (APIRET)NO_ERROR);
    ASSERT_EQ(DosBeep(300, 100), (APIRET)NO_ERROR);
    // Taken after both beeps, so the last values are those of the second one.
    os2test::BellLog log = os2test::bellLog();
    EXPECT_EQ(log.count, before + 2);
    EXPECT_EQ(log.lastFrequency, 300u);
    EXPECT_EQ(log.lastDuration, 100u);
}

} // namespace

namespace {

// A global, because an exit routine receives only a ULONG. It is set before the fork so that the
// child has it too.
std::string g_exitMark;

void APIENTRY onExit(ULONG)
{
    dostest::writeFile(g_exitMark, "exit list ran");
    // An exit routine ends with this call, which passes control to the next one in the list,
    // rather than by returning.
    DosExitList(EXLST_EXIT, nullptr);
}

TEST(Process, ExitListRunsAtProcessEnd)
{
    g_exitMark = dostest::root() + "/c/work/exitlist.txt";
    // The exit list runs when a process ends, so a child is sacrificed and the test looks at what
    // it left behind.
    pid_t pid = fork();
    if (pid == 0) {
        // Status 3 marks a failed registration, and _exit leaves without the cleanup of the copied
        // test program.
        if (DosExitList(EXLST_ADD | 0x100, onExit) != NO_ERROR)
            _exit(3);
        DosExit(EXIT_PROCESS, 7);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    // The exit code must survive the run through the exit list.
    EXPECT_EQ(WEXITSTATUS(st), 7);
    EXPECT_EQ(dostest::readFile(g_exitMark), "exit list ran");
    // The routine was added in the child only, so this process has nothing to remove.
    EXPECT_EQ(DosExitList(EXLST_REMOVE, onExit), (APIRET)ERROR_INVALID_FUNCTION);
}

} // namespace

namespace {

TEST(Process, ShutdownRunsTheConfiguredCommand)
{
    EXPECT_EQ(DosShutdown(0), (APIRET)NO_ERROR);   // no command: flush only
    std::string out = dostest::root() + "/c/work/shutdown.txt";
    // The command is one string: program, output file and a last argument that must arrive intact.
    setenv("OS2_SHUTDOWN_CMD", (dostest::helper("recordargs") + " " + out + " --halt").c_str(), 1);
    EXPECT_EQ(DosShutdown(0), (APIRET)NO_ERROR);
    // Removed before the checks, so that a failing one cannot leave the command set for later
    // tests.
    unsetenv("OS2_SHUTDOWN_CMD");
    dostest::Record r = dostest::readRecord(out, 0);   // the call waits for the command
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.argv.back(), "--halt");
}

} // namespace
