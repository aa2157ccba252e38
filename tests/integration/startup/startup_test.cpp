// The built program started as a real process on the memory driver, in a
// fresh program directory: one instance only, the profile created on close
// and read back by the next start, and a quit from outside refused while
// the program is the shell process.
#include "os2.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zeqrunXXXXXX";
        dir = mkdtemp(tmpl);
        for (const char *f : {"zeq", "libos2.so", "zeqhook.so", "doscall1.so"}) {
            std::string cmd = std::string("cp ") + ZEQ_BIN_DIR + "/" + f + " " + dir + "/";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << f;
        }
    }
    void TearDown() override
    {
        // A copy left running by a failed step would hold the test's output.
        for (pid_t pid : started) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::string cmd = "rm -rf " + dir;
        std::system(cmd.c_str());
    }

    pid_t Start(const std::string &log, const char *runWorkplace = nullptr)
    {
        pid_t pid = fork();
        if (pid == 0) {
            setenv("OS2_DRIVER", "memory", 1);
            setenv("OS2_MSGBOX_LOG", log.c_str(), 1);
            setenv("OS2_MSGBOX_ANSWER", "default", 1);
            if (runWorkplace)
                setenv("RUNWORKPLACE", runWorkplace, 1);
            else
                unsetenv("RUNWORKPLACE");
            std::string exe = dir + "/zeq";
            execl(exe.c_str(), exe.c_str(), (char *)nullptr);
            _exit(127);
        }
        started.push_back(pid);
        return pid;
    }

    // The running copy keeps the instance semaphore's lock file open from
    // its message queue on. Looked for from outside (its open files), so
    // that the look never takes part in the semaphore itself.
    bool WaitUntilRunning(pid_t pid)
    {
        std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        for (int i = 0; i < 1000; i++) {
            if (DIR *d = opendir(fds.c_str())) {
                bool found = false;
                while (struct dirent *e = readdir(d)) {
                    char target[512];
                    std::string link = fds + "/" + e->d_name;
                    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
                    if (n > 0) {
                        target[n] = 0;
                        found = found || std::strstr(target, "ZEQ_SEM.SEM") != nullptr;
                    }
                }
                closedir(d);
                if (found) {
                    usleep(300 * 1000);      // the rest of the start-up
                    return true;
                }
            }
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return false;
            usleep(10 * 1000);
        }
        return false;
    }

    int WaitExit(pid_t pid, int seconds)
    {
        for (int i = 0; i < seconds * 100; i++) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            usleep(10 * 1000);
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }

    std::string dir;
    std::vector<pid_t> started;
};

TEST_F(ProgramRun, ProfileIsCreatedOnCloseAndReadBackWhileASecondCopyIsRefused)
{
    std::string log1 = dir + "/first.log";
    pid_t first = Start(log1);
    ASSERT_TRUE(WaitUntilRunning(first));
    kill(first, SIGTERM);                   // a quit from outside: a confirmed close
    ASSERT_EQ(WaitExit(first, 20), 0);
    std::string boxes = ReadFile(log1);
    EXPECT_NE(boxes.find("3103\tZeq: User Information\tCan't load configuration data from ZEQ.INI."), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("256\tZeq - Vantrel\tAre you sure you want to close Zeq?"), std::string::npos) << boxes;
    struct stat st;
    ASSERT_EQ(stat((dir + "/zeq.ini").c_str(), &st), 0);
    EXPECT_GT(st.st_size, 20);

    std::string log2 = dir + "/second.log";
    pid_t second = Start(log2);
    ASSERT_TRUE(WaitUntilRunning(second));
    std::string log3 = dir + "/third.log";
    pid_t third = Start(log3);
    EXPECT_EQ(WaitExit(third, 20), 0);
    EXPECT_NE(ReadFile(log3).find("3101\tZeq: User Information\tOne instance of Zeq is already loaded - exiting..."), std::string::npos);
    kill(second, SIGTERM);
    ASSERT_EQ(WaitExit(second, 20), 0);
    EXPECT_EQ(ReadFile(log2).find("3103\t"), std::string::npos) << "the profile was read back";
}

// As the shell process a quit from outside is refused; the session's end
// (SIGTERM) is not: it closes, saving the profile, as the forced exit does.
TEST_F(ProgramRun, QuitFromOutsideIsRefusedAsTheShellProcessButTheSessionEnds)
{
    std::string log = dir + "/shell.log";
    pid_t pid = Start(log, "C:\\TOOLS\\ZEQ.EXE");
    ASSERT_TRUE(WaitUntilRunning(pid));
    kill(pid, SIGINT);
    usleep(800 * 1000);
    int status;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the shell process keeps running";
    EXPECT_NE(ReadFile(log).find("3113\tZeq: User Information\tZeq is running as the WPS (WorkPlace Shell) process."),
              std::string::npos) << ReadFile(log);
    struct stat st;
    EXPECT_NE(stat((dir + "/zeq.ini").c_str(), &st), 0) << "nothing saved yet";

    kill(pid, SIGTERM);
    ASSERT_EQ(WaitExit(pid, 20), 0) << ReadFile(log);
    EXPECT_NE(ReadFile(log).find("256\tZeq - Vantrel\tAre you sure you want to close Zeq?"), std::string::npos)
        << ReadFile(log);
    ASSERT_EQ(stat((dir + "/zeq.ini").c_str(), &st), 0) << "the profile was not saved";
    EXPECT_GT(st.st_size, 20);
}

TEST_F(ProgramRun, MissingOrOutdatedHookLibraryEndsTheStart)
{
    struct Case { const char *library; const char *text; };
    const Case cases[] = {
        {nullptr, "3102\tZeq: OS/2 Error Message Information\tZeq can't find ZEQHOOK.DLL, please check that the DLL resides in the directory Zeq was started from - exiting"},
        // a library of the right name without the exports
        {ZEQ_TEST_BIN_DIR "/helpers/zeqtestmod.so", "3102\tZeq: OS/2 Error Message Information\tZeq can't load from ZEQHOOK.DLL, maybe you are using an outdated version - exiting"},
    };
    for (const Case &c : cases) {
        std::string cmd = "rm -f " + dir + "/zeqhook.so";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        if (c.library) {
            cmd = std::string("cp ") + c.library + " " + dir + "/zeqhook.so";
            ASSERT_EQ(std::system(cmd.c_str()), 0);
        }
        std::string log = dir + "/hook.log";
        std::remove(log.c_str());
        pid_t pid = Start(log);
        EXPECT_EQ(WaitExit(pid, 20), 0);
        std::string boxes = ReadFile(log);
        EXPECT_NE(boxes.find(c.text), std::string::npos) << boxes;
        EXPECT_EQ(boxes.find("3103\t"), std::string::npos) << "no profile is touched";
        struct stat st;
        EXPECT_NE(stat((dir + "/zeq.ini").c_str(), &st), 0);
    }
}

// A menu of more entries than one menu level shows: one message at start,
// the rest of the start as usual, and a quit from outside still ends the
// program (after its confirmation).
TEST_F(ProgramRun, AnOversizedMenuGivesOneMessageAndTheProgramStillQuits)
{
    {
        std::ofstream cfg(dir + "/zeq.cfg", std::ios::binary);
        cfg << "PROFILE START\r\n";
        for (int i = 0; i < 40000; i++)
            cfg << "MENUITEM\r\nPgmTitle: Program " << i << "\r\nPgmName: /bin/true\r\n";
        cfg << "MENUCONTROL\r\nPgmTitle: Config ~Menu\r\nPROFILE END\r\n";
    }
    std::string log = dir + "/big.log";
    pid_t pid = Start(log);
    ASSERT_TRUE(WaitUntilRunning(pid));
    kill(pid, SIGTERM);
    ASSERT_EQ(WaitExit(pid, 20), 0);
    std::string boxes = ReadFile(log);
    size_t n = 0;
    for (size_t at = boxes.find("3106\t"); at != std::string::npos; at = boxes.find("3106\t", at + 1))
        n++;
    EXPECT_EQ(n, 1u) << boxes;
    EXPECT_NE(boxes.find("3106\tZeq: User Information\tThe menu holds more entries than the popup menu can show"),
              std::string::npos) << boxes;
    EXPECT_EQ(boxes.find("3100\t"), std::string::npos) << "no menu errors";
    EXPECT_NE(boxes.find("Are you sure you want to close Zeq?"), std::string::npos) << boxes;
}

} // namespace
