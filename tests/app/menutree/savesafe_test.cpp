// The configuration save against a kill at any step, through a symbolic
// link, and with the file's mode kept.
#include "menufixture.hpp"

#include <csignal>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace menutest;

// The file-system calls of a save, counted in a child that is killed at
// the chosen one. Defined here, they stand in for the C library's in the
// platform too.
namespace {
int g_step = 0;     // calls seen since armed
int g_killAt = 0;   // 0: not armed

void step()
{
    if (g_killAt && ++g_step == g_killAt)
        raise(SIGKILL);
}

template <typename F> F next(const char *name)
{
    return (F)dlsym(RTLD_NEXT, name);
}
} // namespace

extern "C" {
ssize_t write(int fd, const void *buf, size_t n)
{
    static auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    if (fd > 2)
        step();
    return real(fd, buf, n);
}
int fsync(int fd)
{
    static auto real = next<int (*)(int)>("fsync");
    step();
    return real(fd);
}
int rename(const char *a, const char *b)
{
    static auto real = next<int (*)(const char *, const char *)>("rename");
    step();
    return real(a, b);
}
int link(const char *a, const char *b)
{
    static auto real = next<int (*)(const char *, const char *)>("link");
    step();
    return real(a, b);
}
int unlink(const char *a)
{
    static auto real = next<int (*)(const char *)>("unlink");
    step();
    return real(a);
}
}

namespace {

// Enough entries that the text goes out in more than one write.
void addPrograms(int n, const char *title)
{
    for (int i = 0; i < n; i++) {
        PMENUDATA p = AllocateMenuData();
        p->Item = ENTRY_PROGRAM;
        free(p->PgmTitle);
        p->PgmTitle = strdup(title);
        LinkMenuDataAfter(p, HookParameters.pMenuRoot);
    }
}

const char kOld[] = "PROFILE START\r\nMENUITEM\r\nPgmTitle: Old\r\nPROFILE END\r\n";

} // namespace

TEST_F(MenuTest, KillAtAnyStepOfASaveLeavesTheOldFileOrTheNewOneWhole)
{
    load(kOld);
    addPrograms(400, "A program title long enough to fill the buffers of the stream");
    // The new file as an undisturbed save writes it, then the old one back.
    const std::string fresh = save();
    ASSERT_GT(fresh.size(), 16384u);

    int steps = 0;
    bool sawOld = false, sawNew = false;
    for (int killAt = 1; killAt < 200; killAt++) {
        writeFile(kOld);
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            g_killAt = killAt;
            BOOL ok = SaveConfiguration(NULLHANDLE);
            g_killAt = 0;
            _exit(ok ? 0 : 1);
        }
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        std::string now = readFile();
        EXPECT_TRUE(now == kOld || now == fresh)
            << "killed at call " << killAt << ": " << now.size() << " bytes, neither file";
        sawOld |= now == kOld;
        sawNew |= now == fresh;
        if (WIFEXITED(st)) {
            // Past the last call: the save ran to its end.
            EXPECT_EQ(WEXITSTATUS(st), 0);
            EXPECT_EQ(now, fresh);
            steps = killAt - 1;
            break;
        }
        EXPECT_EQ(WTERMSIG(st), SIGKILL);
    }
    EXPECT_GT(steps, 3) << "the save made too few calls to be killed between them";
    EXPECT_TRUE(sawOld && sawNew);

    // A new file a killed save left behind goes with the next save.
    ASSERT_EQ(save(), fresh);
    EXPECT_NE(access((cfgHost + ".new").c_str(), F_OK), 0);
    EXPECT_NE(access((cfgHost + ".old").c_str(), F_OK), 0);
}

TEST_F(MenuTest, SaveWritesTheFileALinkLeadsToAndKeepsItsMode)
{
    // zeq.cfg -> ../real/menu.cfg, mode 600.
    const std::string realDir = dir + "/real";
    ASSERT_EQ(mkdir(realDir.c_str(), 0700), 0);
    const std::string target = realDir + "/menu.cfg";
    writeFile(kOld, target);
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(symlink("real/menu.cfg", cfgHost.c_str()), 0);

    ReadConfiguration(NULLHANDLE);
    addPrograms(3, "Added");
    ASSERT_TRUE(SaveConfiguration(NULLHANDLE));

    struct stat ls, ts;
    ASSERT_EQ(lstat(cfgHost.c_str(), &ls), 0);
    EXPECT_TRUE(S_ISLNK(ls.st_mode)) << "the link became a file of its own";
    ASSERT_EQ(stat(target.c_str(), &ts), 0);
    EXPECT_EQ(ts.st_mode & 07777, 0600u);
    std::string now = readFile(target);
    EXPECT_NE(now.find("PgmTitle: Added\r\n"), std::string::npos);
    EXPECT_NE(now.find("PgmTitle: Old\r\n"), std::string::npos);
    EXPECT_NE(access((target + ".new").c_str(), F_OK), 0);
    EXPECT_NE(access((cfgHost + ".new").c_str(), F_OK), 0);

    // The save stream can keep the previous file beside the new one.
    FILE *f = os2_fopen_save(szConfigFile, "w");
    ASSERT_NE(f, nullptr);
    fputs("PROFILE START\nPROFILE END\n", f);
    ASSERT_EQ(os2_fclose_save(f, TRUE, ".bak"), 0);
    EXPECT_EQ(readFile(target), "PROFILE START\r\nPROFILE END\r\n");
    EXPECT_EQ(readFile(target + ".bak"), now);
    // And a save given up leaves the file as it was.
    f = os2_fopen_save(szConfigFile, "w");
    ASSERT_NE(f, nullptr);
    fputs("half", f);
    EXPECT_EQ(os2_fclose_save(f, FALSE, nullptr), EOF);
    EXPECT_EQ(readFile(target), "PROFILE START\r\nPROFILE END\r\n");
    EXPECT_NE(access((target + ".new").c_str(), F_OK), 0);
}
