// sessiontest.hpp - a drive map over a scratch tree, the shared record set
// up for the launcher, and the reader of recordargs output.
//
//   A: = <tmp>/a (removable)  C: = <tmp>/c   D: = <tmp>/d (CD-ROM)
//   E: = <tmp>/e              F: = <tmp>/f (removable)   H: = helper programs
#pragma once

#include "launcher.h"
#include "smalldlg.h"
#include "zeqmain.h"
#include "os2test_dos.h"
#include "responder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sessiontest {

inline std::string &root()
{
    static std::string r;
    return r;
}

inline std::string helperDir() { return std::string(ZEQ_TEST_BIN_DIR) + "/helpers"; }

inline void mkdirs(const std::string &p)
{
    for (size_t i = 1; i <= p.size(); i++)
        if (i == p.size() || p[i] == '/')
            mkdir(p.substr(0, i).c_str(), 0777);
}

// Sets up the scratch drives once for the whole test program.
class DriveEnv : public ::testing::Environment {
public:
    void SetUp() override
    {
        char tmpl[] = "/tmp/zeqsessXXXXXX";
        root() = mkdtemp(tmpl);
        const std::string &r = root();
        for (const char *d : {"/a/sub", "/c/x", "/d/sub", "/e/work", "/e/dll", "/f/sub", "/out"})
            mkdirs(r + d);
        std::ofstream(r + "/e/doc.txt") << "document\n";
        std::string map = "A:=" + r + "/a:removable;C:=" + r + "/c;D:=" + r + "/d:cdrom;E:=" + r +
                          "/e;F:=" + r + "/f:removable;H:=" + helperDir();
        setenv("OS2_DRIVES", map.c_str(), 1);
        os2test::reloadDriveMap();
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + root() + "'";
        if (system(cmd.c_str()) != 0) {
        }
    }
};

// What recordargs wrote.
struct Record {
    std::vector<std::string> argv;
    std::vector<std::string> env;       // NAME=value in order
    std::string cwd;
    int nice = -100;
    bool complete = false;

    std::string var(const std::string &name) const
    {
        for (const auto &e : env)
            if (e.compare(0, name.size() + 1, name + "=") == 0)
                return e.substr(name.size() + 1);
        return "<unset>";
    }
};

inline std::string unescape(const std::string &s)
{
    std::string o;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            o += s[i + 1] == 'n' ? '\n' : s[i + 1];
            i++;
        } else {
            o += s[i];
        }
    }
    return o;
}

inline Record readRecord(const std::string &path, int waitMs = 5000)
{
    Record r;
    for (int t = 0; t < waitMs && access(path.c_str(), F_OK) != 0; t += 20)
        usleep(20000);
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("argv ", 0) == 0)
            r.argv.push_back(unescape(line.substr(line.find(' ', 5) + 1)));
        else if (line.rfind("env ", 0) == 0)
            r.env.push_back(unescape(line.substr(4)));
        else if (line.rfind("cwd ", 0) == 0)
            r.cwd = unescape(line.substr(4));
        else if (line.rfind("nice ", 0) == 0)
            r.nice = std::atoi(line.c_str() + 5);
        else if (line == "end")
            r.complete = true;
    }
    return r;
}

// A fresh output file name under the scratch tree.
inline std::string outFile(const std::string &tag)
{
    static int n = 0;
    std::string p = root() + "/out/" + tag + std::to_string(++n);
    unlink(p.c_str());
    return p;
}

// The program's own environment as the launcher sees it: a block the test
// chooses, through a process information block of its own.
class OwnEnvironment {
public:
    explicit OwnEnvironment(const std::vector<std::string> &vars)
    {
        for (const auto &v : vars)
            block_ += v + std::string(1, '\0');
        block_ += std::string(1, '\0');
        pib_ = PIB{};
        pib_.pib_pchenv = block_.data();
        saved_ = HookParameters.ppib;
        HookParameters.ppib = &pib_;
    }
    ~OwnEnvironment() { HookParameters.ppib = saved_; }

private:
    std::string block_;
    PIB pib_{};
    PPIB saved_ = nullptr;
};

// The blocks of an environment as strings.
inline std::vector<std::string> blockStrings(PCSZ p)
{
    std::vector<std::string> v;
    for (; p && *p; p += std::strlen(p) + 1)
        v.push_back(p);
    return v;
}

inline std::string extLibpath(ULONG which)
{
    CHAR sz[1024] = "";
    DosQueryExtLIBPATH(sz, which);
    return sz;
}

// A window manager queue and the shared record as the main program fills
// it for the launcher; every box and dialog goes through the responder.
class Fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        std::memset(&HookParameters, 0, sizeof(HookParameters));
        DosGetInfoBlocks(&HookParameters.ptib, &HookParameters.ppib);
        HookParameters.hab = hab;
        HookParameters.hmq = hmq;
        HookParameters.ulProcessId = (ULONG)getpid();
        HookParameters.pfnSetExtLIBPATH = (PFN)DosSetExtLIBPATH;
        HookParameters.pfnQueryExtLIBPATH = (PFN)DosQueryExtLIBPATH;
        HookParameters.lScreenCx = 1000;
        HookParameters.lScreenCy = 700;
        ULONG ulDrive = 0, ulMap = 0;
        DosQueryCurrentDisk(&ulDrive, &ulMap);
        HookParameters.ulLogicalDrives = ulMap;
        DosSetExtLIBPATH(nullptr, BEGIN_LIBPATH);
        DosSetExtLIBPATH(nullptr, END_LIBPATH);
        DosSetDefaultDisk(3);
        DosSetCurrentDir("\\");
    }
    void TearDown() override
    {
        EXPECT_EQ(responder.pendingAnswers(), 0u);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    // A program entry that starts the helper program.
    SESSIONDATA entry(const char *title, const std::string &inputs, const char *dir = "")
    {
        SESSIONDATA sd;
        std::memset(&sd, 0, sizeof(sd));
        CopyText((PCHAR)sd.PgmTitle, title, sizeof(sd.PgmTitle));
        CopyText((PCHAR)sd.PgmName, "H:\\recordargs", sizeof(sd.PgmName));
        CopyText((PCHAR)sd.PgmDirectory, dir, sizeof(sd.PgmDirectory));
        CopyText((PCHAR)sd.PgmInputs, inputs.c_str(), sizeof(sd.PgmInputs));
        sd.PgmDosSettings = (PSZ)"";
        sd.PgmEnvironment = (PSZ)"";
        sd.SessionType = PROG_PM;
        return sd;
    }

    HAB hab = 0;
    HMQ hmq = 0;
    os2test::Responder responder;
};

} // namespace sessiontest
