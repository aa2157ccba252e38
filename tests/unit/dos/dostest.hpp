// dostest.hpp - a drive map over a scratch tree, shared by the dos tests.
//
//   A: = <tmp>/a (removable)   C: = <tmp>/c   D: = <tmp>/d (CD-ROM)
//   E: = <tmp>/e               H: = the helper programs   Z: = /
#pragma once

#include "os2.h"
#include "os2test_dos.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dostest {

// Builds a scratch directory tree, maps it to drive letters through OS2_DRIVES and offers small
// file helpers for working in it. DriveEnv fills root() in SetUp and removes the tree in TearDown,
// so paths built on root() are good only between the two; before that the string is empty.
// readRecord() turns the text file a helper program leaves behind into a Record.
inline std::string &root()
{
    static std::string r;
    return r;
}

inline std::string helperDir() { return std::string(ZEQ_TEST_BIN_DIR) + "/helpers"; }
inline std::string helper(const char *name) { return helperDir() + "/" + name; }

inline void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string readFile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Makes each directory on the way: "/tmp/x/a" calls mkdir for "/tmp", "/tmp/x" and "/tmp/x/a".
// Starting at 1 skips the root slash, and errors are ignored because the leading parts already
// exist.
inline void mkdirs(const std::string &p)
{
    std::string cur;
    for (size_t i = 1; i <= p.size(); i++)
        if (i == p.size() || p[i] == '/')
            mkdir(p.substr(0, i).c_str(), 0777);
}

class DriveEnv : public ::testing::Environment {
public:
    void SetUp() override
    {
        // An array rather than a literal, because mkdtemp writes the final name into it.
        char tmpl[] = "/tmp/zeqdosXXXXXX";
        root() = mkdtemp(tmpl);
        const std::string &r = root();
        for (const char *d : {"/a", "/c/Program Files/App", "/c/docs", "/d", "/e/sub", "/c/work"})
            mkdirs(r + d);
        writeFile(r + "/c/Program Files/App/Run.EXE", "x");
        writeFile(r + "/c/docs/readme.txt", "hello\n");
        writeFile(r + "/c/docs/Notes.TXT", "n");
        writeFile(r + "/c/docs/.hidden", "h");
        std::string map = "A:=" + r + "/a:removable;C:=" + r + "/c;D:=" + r + "/d:cdrom;E:=" + r +
                          "/e;H:=" + helperDir() + ";Z:=/";
        setenv("OS2_DRIVES", map.c_str(), 1);
        os2test::reloadDriveMap();
        // Drives count from A: as 1, so 3 is C:. The new map has to be loaded before this call.
        DosSetDefaultDisk(3);
        DosSetCurrentDir("\\");
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + root() + "'";
        if (system(cmd.c_str()) != 0) {
        }
    }
};

// A recordargs output file as (key, value) lines.
struct Record {
    std::vector<std::string> argv;
    std::map<std::string, std::string> env;
    std::string cwd;
    // Outside the range of real nice values, so a record without a nice line can be told apart.
    int nice = -100;
    // Set only by the "end" line; false means the file was missing or cut short.
    bool complete = false;
};

// A backslash followed by n gives a line end, one followed by another character gives that
// character, and a single backslash at the very end is kept.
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

// Looks every 20 ms, for up to waitMs, until the file exists, then reads it once. It does not wait
// for the "end" line, so callers have to check complete.
inline Record readRecord(const std::string &path, int waitMs = 5000)
{
    Record r;
    for (int t = 0; t < waitMs && access(path.c_str(), F_OK) != 0; t += 20)
        usleep(20000);
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("argv ", 0) == 0) {
            // Skips the number after the key: in "argv 2 foo" the search from 5 finds the blank at
            // 6, and the argument starts at 7.
            size_t sp = line.find(' ', 5);
            r.argv.push_back(unescape(line.substr(sp + 1)));
        } else if (line.rfind("env ", 0) == 0) {
            std::string kv = unescape(line.substr(4));
            // Splits at the first '=' only, so a value may contain more of them.
            size_t eq = kv.find('=');
            r.env[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
        } else if (line.rfind("cwd ", 0) == 0) {
            r.cwd = unescape(line.substr(4));
        } else if (line.rfind("nice ", 0) == 0) {
            r.nice = std::atoi(line.c_str() + 5);
        } else if (line == "end") {
            r.complete = true;
        }
    }
    return r;
}

} // namespace dostest
