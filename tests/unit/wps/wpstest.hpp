// wpstest.hpp - a fixture tree for the object model: a desktop directory
// with folders, desktop entries of both terminal kinds and with field
// codes, shadows of a program and of a folder, data files, link loops and
// malformed entries; the objects' profile in a scratch file.
#pragma once

#define INCL_WIN
#include "os2.h"
#include "os2test_dos.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wpstest {

// Makes a scratch directory tree and points the object model at it through environment variables.
// TreeEnv fills the string returned here before the first test; desktop() and the other paths are
// derived from it and mean nothing earlier. A child process takes the tree over from its parent
// instead of making one, and only the parent removes it. Separately, readRecord turns the text
// written by a helper program back into arguments, environment and directory.
inline std::string &root()
{
    static std::string r;
    return r;
}
inline std::string desktop() { return root() + "/Desktop"; }
inline std::string helper(const char *name) { return std::string(ZEQ_TEST_BIN_DIR) + "/helpers/" + name; }

// Replaces any earlier content. The directory must exist already, so SetUp makes the directories
// first.
inline void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// The body supplies its own line ends, including the last one.
inline std::string entry(const std::string &body)
{
    return "[Desktop Entry]\nType=Application\n" + body;
}

// A recordargs output file.
struct Record {
    std::vector<std::string> argv;
    std::map<std::string, std::string> env;
    std::string cwd;
    // Set by the closing "end" line, so a caller can tell a whole record from one still being
    // written.
    bool complete = false;
};

// Polls every 20 ms for the file to appear, at most 250 times with the default of 5000. It waits
// for existence, not for the end of writing; if the file never comes, the record is empty and not
// complete.
inline Record readRecord(const std::string &path, int waitMs = 5000)
{
    Record r;
    for (int t = 0; t < waitMs && access(path.c_str(), F_OK) != 0; t += 20)
        usleep(20000);
    std::ifstream f(path);
    std::string line;
    auto unescape = [](const std::string &s) {
        std::string o;
        for (size_t i = 0; i < s.size(); i++) {
            // A backslash takes the next character with it: "\n" becomes a line break, and a
            // doubled backslash becomes a single one. Skipping both characters keeps an n after a
            // doubled backslash an n. A lone backslash at the end is kept.
            if (s[i] == '\\' && i + 1 < s.size()) {
                o += s[i + 1] == 'n' ? '\n' : s[i + 1];
                i++;
            } else {
                o += s[i];
            }
        }
        return o;
    };
    while (std::getline(f, line)) {
        if (line.rfind("argv ", 0) == 0) {
            // Drops the index before the value: in "argv 2 two words" the search from position 5
            // finds the space at 6, leaving "two words".
            r.argv.push_back(unescape(line.substr(line.find(' ', 5) + 1)));
        } else if (line.rfind("env ", 0) == 0) {
            std::string kv = unescape(line.substr(4));
            // Splits at the first '=', so a value may contain more of them. A line without one is
            // stored as a name with an empty value.
            size_t eq = kv.find('=');
            r.env[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
        } else if (line.rfind("cwd ", 0) == 0) {
            r.cwd = unescape(line.substr(4));
        } else if (line == "end") {
            r.complete = true;
        }
    }
    return r;
}

// Environment set before the object model first runs.
inline void setUpEnvironment()
{
    const std::string &r = root();
    // The last argument, 1, replaces values from the user's own session, which would otherwise
    // lead the tests to the real desktop and profile.
    setenv("OS2_WPS_DESKTOP", desktop().c_str(), 1);
    setenv("OS2_WPS_PROFILE", (r + "/objects.ini").c_str(), 1);
    setenv("XDG_DATA_HOME", (r + "/home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (r + "/apps").c_str(), 1);
    // Makes the [de] names in the entries the expected ones, such as "Werkzeuge" for Tools.
    setenv("LANGUAGE", "de", 1);
}

class TreeEnv : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A child started by a test to see what survives a restart uses
        // the tree its parent made.
        if (const char *r = getenv("WPSTEST_ROOT")) {
            root() = r;
            setUpEnvironment();
            return;
        }
        // mkdtemp writes the final name into this array, so it cannot be a string constant.
        char tmpl[] = "/tmp/zeqwpsXXXXXX";
        root() = mkdtemp(tmpl);
        setenv("WPSTEST_ROOT", root().c_str(), 1);
        const std::string d = desktop();
        // The empty string stands for the desktop itself and comes first, as mkdir does not create
        // missing parents.
        for (const char *sub : {"", "/Tools", "/Tools/Sub", "/Gone"})
            mkdir((d + sub).c_str(), 0755);
        mkdir((root() + "/apps").c_str(), 0755);
        mkdir((root() + "/apps/applications").c_str(), 0755);
        mkdir((root() + "/home").c_str(), 0755);
        mkdir((root() + "/home/applications").c_str(), 0755);
        writeFile(d + "/Tools/.directory", "[Desktop Entry]\nType=Directory\nName=Tools\nName[de]=Werkzeuge\n");
        writeFile(d + "/Tools/xterm.desktop",
                  entry("Name=XTerm\nName[de]=Terminal\nExec=xterm -T \"Two words\" %U\nTerminal=false\n"
                        "X-Unknown-Key=kept\n"));
        writeFile(d + "/Tools/top.desktop", entry("Name=Top\nExec=top -d 5\nTerminal=true\nPath=/tmp\n"));
        // After the C++ escapes, the file holds two backslashes before each inner quote. The
        // entry's string rules reduce them to one and the Exec quoting removes that, giving the
        // single argument say "hi". Likewise 100%% stands for 100%.
        writeFile(d + "/codes.desktop",
                  entry("Name=Codes\nIcon=codes-icon\nExec=prog %f --name %c %i --entry %k 100%% "
                        "\"say \\\\\"hi\\\\\"\" --url=%u\n"));
        writeFile(d + "/badcode.desktop", entry("Name=Bad code\nExec=prog %z\n"));
        writeFile(d + "/badquote.desktop", entry("Name=Bad quote\nExec=prog \"unclosed\n"));
        writeFile(d + "/noexec.desktop", entry("Name=No exec\n"));
        writeFile(d + "/badutf8.desktop", entry("Name=\xff\xfe bad\nExec=prog\n"));
        writeFile(d + "/malformed.desktop", "this is not a key file\n[[[\n");
        writeFile(d + "/link.desktop", "[Desktop Entry]\nType=Link\nName=A link\nURL=http://localhost/\n");
        writeFile(d + "/env.desktop", entry("Name=With env\nExec=env FOO=bar \"BAZ=two words\" prog x\n"));
        writeFile(d + "/hidden.desktop", entry("Name=Hidden\nExec=prog\nNoDisplay=true\n"));
        writeFile(d + "/huge.desktop", entry("Name=Huge\nExec=prog\nX-Pad=" + std::string(300 * 1024, 'x') + "\n"));
        writeFile(d + "/readme.txt", "hello\n");
        writeFile(d + "/notes.txt", "notes\n");
        symlink((d + "/Tools/xterm.desktop").c_str(), (d + "/XTerm link").c_str());
        symlink((d + "/Tools").c_str(), (d + "/Tools link").c_str());
        // Two links that point at each other and one that points at itself: following them never
        // reaches a file.
        symlink((d + "/loop2").c_str(), (d + "/loop1").c_str());
        symlink((d + "/loop1").c_str(), (d + "/loop2").c_str());
        symlink((d + "/self").c_str(), (d + "/self").c_str());
        // Applications: the user's directory hides a system entry of the
        // same name.
        writeFile(root() + "/home/applications/shared.desktop", entry("Name=Mine\nExec=mine\n"));
        writeFile(root() + "/apps/applications/shared.desktop", entry("Name=System\nExec=system\n"));
        writeFile(root() + "/apps/applications/other.desktop", entry("Name=Other\nExec=other\n"));
        setUpEnvironment();
    }
    void TearDown() override
    {
        // The parent is still using the tree when its child ends.
        if (getenv("WPSTEST_CHILD"))
            return;
        std::string cmd = "rm -rf '" + root() + "'";
        if (system(cmd.c_str()) != 0) {
        }
    }
};

} // namespace wpstest
