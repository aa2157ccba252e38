// The profile save of a close: one replacement of the file, and against a
// kill at any step the file holds all the old settings or all the new.
#include "profile.h"
#include "zeqmain.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The file-system calls of a save, counted; in a child armed to die at one
// of them. Defined here, they stand in for the C library's in the platform
// too; unarmed they only pass the call on.
namespace {
int g_step = 0;         // calls seen since armed
int g_killAt = 0;       // 0: not armed
int g_renamesToIni = 0; // renames onto a file named ZEQ.INI

bool killHere()
{
    return g_killAt && ++g_step == g_killAt;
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
    if (fd > 2 && killHere()) {
        // Die half way through, leaving a torn new file.
        real(fd, buf, n / 2);
        raise(SIGKILL);
    }
    return real(fd, buf, n);
}
int fsync(int fd)
{
    static auto real = next<int (*)(int)>("fsync");
    if (killHere())
        raise(SIGKILL);
    return real(fd);
}
int rename(const char *a, const char *b)
{
    static auto real = next<int (*)(const char *, const char *)>("rename");
    if (killHere())
        raise(SIGKILL);
    int rc = real(a, b);
    const char *base = std::strrchr(b, '/');
    if (rc == 0 && std::strcmp(base ? base + 1 : b, "ZEQ.INI") == 0)
        g_renamesToIni++;
    return rc;
}
int unlink(const char *a)
{
    static auto real = next<int (*)(const char *)>("unlink");
    if (killHere())
        raise(SIGKILL);
    return real(a);
}
}

namespace {

std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void spit(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

class ProfileSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        char tmpl[] = "/tmp/zeqprfsaveXXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/ZEQ.INI";
    }
    void TearDown() override
    {
        ::unlink(path.c_str());
        ::unlink((dir + "/.ZEQ.INI.new").c_str());
        rmdir(dir.c_str());
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    // Every one of the settings differs between the two sets.
    void Settings(int set)
    {
        std::memset(&HookParameters, 0, sizeof HookParameters);
        HookParameters.hab = hab;
        ProfileDefaults();
        if (set == 0)
            return;
        HookParameters.ulStatusFlag ^= DS_SPOOLER;
        HookParameters.ulDebug = 3;
        HookParameters.ulScrollPercentage = 50;
        HookParameters.ulClickFlag = WM_BUTTON1DOWN;
        HookParameters.swpOverview.x = 11;
        HookParameters.swpOverview.y = 12;
        HookParameters.swpOverview.cx = 300;
        HookParameters.swpOverview.cy = 200;
        HookParameters.swpSpooler.x = 21;
        HookParameters.swpSpooler.y = 22;
        HookParameters.swpSpooler.cx = 400;
        HookParameters.swpSpooler.cy = 250;
        HookParameters.ulSplitbarPosition = 120;
        HookParameters.ulHorizontalDesktops = 4;
        HookParameters.ulVerticalDesktops = 2;
        HookParameters.ulOverviewFCF ^= 1;
        HookParameters.ulBackgroundBitmapFlag = 0x20001;
        std::strcpy((char *)HookParameters.ucDesktopName, "Arbeitsoberflaeche");
        std::strcpy((char *)HookParameters.ucWindowListName, "Fensterliste");
        std::strcpy((char *)HookParameters.ucBackgroundBitmap, "C:\\PICS\\SEA.BMP");
        std::strcpy((char *)HookParameters.ucWindowFont, "10.Courier");
        std::strcpy((char *)HookParameters.ucPopupMenuFont, "9.WarpSans");
        std::strcpy((char *)HookParameters.ucSpoolerFont, "12.Times New Roman");
    }
    // The record as a load of these file bytes leaves it.
    HOOKPARAMETERS Loaded(const std::string &bytes)
    {
        spit(path, bytes);
        std::memset(&HookParameters, 0, sizeof HookParameters);
        HookParameters.hab = hab;
        EXPECT_EQ(AccessProfile(path.c_str(), PROFILE_LOAD), 1u);
        return HookParameters;
    }
    HAB hab = 0;
    HMQ hmq = 0;
    std::string dir, path;
};

TEST_F(ProfileSave, ACloseReplacesTheFileOnce)
{
    for (int set : {0, 1}) {
        SCOPED_TRACE(set);
        Settings(set);
        g_renamesToIni = 0;
        EXPECT_EQ(AccessProfile(path.c_str(), PROFILE_SAVE), 1u);
        EXPECT_EQ(g_renamesToIni, 1);
    }
    // Nothing changed since: the file is left alone.
    g_renamesToIni = 0;
    EXPECT_EQ(AccessProfile(path.c_str(), PROFILE_SAVE), 1u);
    EXPECT_EQ(g_renamesToIni, 0);
}

TEST_F(ProfileSave, KillAtAnyStepLeavesAllOldOrAllNewSettings)
{
    Settings(0);
    ASSERT_EQ(AccessProfile(path.c_str(), PROFILE_SAVE), 1u);
    const std::string oldBytes = slurp(path);
    Settings(1);
    ASSERT_EQ(AccessProfile(path.c_str(), PROFILE_SAVE), 1u);
    const std::string newBytes = slurp(path);
    ASSERT_NE(oldBytes, newBytes);
    const HOOKPARAMETERS oldRecord = Loaded(oldBytes);
    const HOOKPARAMETERS newRecord = Loaded(newBytes);
    ASSERT_NE(std::memcmp(&oldRecord, &newRecord, sizeof oldRecord), 0);

    int steps = 0;
    bool sawOld = false, sawNew = false;
    for (int killAt = 1; killAt < 400; killAt++) {
        SCOPED_TRACE(killAt);
        spit(path, oldBytes);
        Settings(1);
        fflush(nullptr);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            g_step = 0;
            g_killAt = killAt;
            ULONG ok = AccessProfile(path.c_str(), PROFILE_SAVE);
            g_killAt = 0;
            _exit(ok == 1 ? 0 : 1);
        }
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        const std::string now = slurp(path);
        EXPECT_TRUE(now == oldBytes || now == newBytes)
            << "killed at call " << killAt << ": the file is neither the old nor the new";
        sawOld |= now == oldBytes;
        sawNew |= now == newBytes;
        // And as the program loads it: every setting from the same save.
        const HOOKPARAMETERS got = Loaded(now);
        EXPECT_TRUE(std::memcmp(&got, &oldRecord, sizeof got) == 0 ||
                    std::memcmp(&got, &newRecord, sizeof got) == 0);
        if (WIFEXITED(st)) {
            // Past the last call: the save ran to its end.
            EXPECT_EQ(WEXITSTATUS(st), 0);
            EXPECT_EQ(now, newBytes);
            steps = killAt - 1;
            break;
        }
        ASSERT_EQ(WTERMSIG(st), SIGKILL);
    }
    EXPECT_GE(steps, 4) << "the save made too few calls to be killed between them";
    EXPECT_TRUE(sawOld && sawNew);
}

} // namespace
