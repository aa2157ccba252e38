// Path derivation, command-line parsing and the shell-process check.
#include "startup.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Paths, DerivedFromTheProgramFile)
{
    // drive is the current drive as a number, 1 for A:, and counts only when module names none:
    // \TOOLS\ZEQ.EXE with 4 becomes D:\TOOLS. The name is cut at its first dot after the last
    // backslash, so ZEQ.X.EXE gives ZEQ.cfg. dir carries no trailing backslash.
    struct Case { const char *module; ULONG drive; const char *cfg, *ini, *hlp, *dir; };
    const Case cases[] = {
        {"C:\\ZEQ\\ZEQ.EXE", 3, "C:\\ZEQ\\ZEQ.cfg", "C:\\ZEQ\\ZEQ.ini", "C:\\ZEQ\\ZEQ.hlp", "C:\\ZEQ"},
        // no drive letter: the current drive, or C: when it is unknown
        {"\\TOOLS\\ZEQ.EXE", 4, "D:\\TOOLS\\ZEQ.cfg", "D:\\TOOLS\\ZEQ.ini", "D:\\TOOLS\\ZEQ.hlp", "D:\\TOOLS"},
        {"\\TOOLS\\ZEQ.EXE", 0, "C:\\TOOLS\\ZEQ.cfg", "C:\\TOOLS\\ZEQ.ini", "C:\\TOOLS\\ZEQ.hlp", "C:\\TOOLS"},
        // a dotted directory is not cut; a name without extension gets one
        {"C:\\home\\u\\.local\\bin\\zeq", 3, "C:\\home\\u\\.local\\bin\\zeq.cfg",
         "C:\\home\\u\\.local\\bin\\zeq.ini", "C:\\home\\u\\.local\\bin\\zeq.hlp", "C:\\home\\u\\.local\\bin"},
        {"C:\\A.B\\ZEQ.X.EXE", 3, "C:\\A.B\\ZEQ.cfg", "C:\\A.B\\ZEQ.ini", "C:\\A.B\\ZEQ.hlp", "C:\\A.B"},
    };
    for (const Case &c : cases) {
        // Left uninitialized on purpose of the check: the four strings compared below have to come
        // from DerivePaths.
        ZEQPATHS p;
        DerivePaths(c.module, c.drive, &p);
        EXPECT_STREQ(p.szConfigFile, c.cfg) << c.module;
        EXPECT_STREQ(p.szIniFile, c.ini) << c.module;
        EXPECT_STREQ(p.szHelpFile, c.hlp) << c.module;
        EXPECT_STREQ(p.szProgramPath, c.dir) << c.module;
    }
}

TEST(Paths, OverlongProgramNameStaysInItsBuffers)
{
    // 3 + 300 + 8 characters, 311 in all. The results must still be zero-terminated inside their
    // buffers.
    std::string module = "C:\\" + std::string(300, 'd') + "\\ZEQ.EXE";
    ZEQPATHS p;
    DerivePaths(module.c_str(), 3, &p);
    EXPECT_LT(std::string(p.szConfigFile).size(), (size_t)ZEQ_PATHBUFFER);
    EXPECT_LT(std::string(p.szProgramPath).size(), (size_t)ZEQ_PATHBUFFER);
}

TEST(CommandLine, OptionsTable)
{
    // The rows fix these rules: options start with / or - in either case, of two click options the
    // last one wins, and words without a prefix are ignored. A profile name is put in upper case
    // and replaces the file name in cfg. Quotes let it contain blanks, a missing closing quote
    // takes the rest, and a missing name keeps the default.
    struct Case { const char *args; ULONG status; ULONG click; const char *cfg; BOOL ok; };
    const char *def = "C:\\ZEQ\\ZEQ.cfg";
    const Case cases[] = {
        {"", 0, 0, def, TRUE},
        {"/install", DS_INSTALL, 0, def, TRUE},
        {"-INSTALLNOW", DS_INSTALL, 0, def, TRUE},
        {"/noautostart /doubleclick", DS_IGNOREAUTOSTART, 115, def, TRUE},
        {"/SINGLECLICK /DOUBLECLICK", 0, 115, def, TRUE},
        {"/DOUBLECLICK /SINGLECLICK", 0, 1043, def, TRUE},
        {"/profile my.cfg", 0, 0, "C:\\ZEQ\\MY.CFG", TRUE},
        {"/profile \"my menu.cfg\" /install", DS_INSTALL, 0, "C:\\ZEQ\\MY MENU.CFG", TRUE},
        {"/profile my.cfg /singleclick", 0, 1043, "C:\\ZEQ\\MY.CFG", TRUE},
        {"/profile \"open", 0, 0, "C:\\ZEQ\\OPEN", TRUE},
        {"/profile", 0, 0, def, TRUE},
        {"   /profile    x.cfg   ", 0, 0, "C:\\ZEQ\\X.CFG", TRUE},
        {"unknown /bogus install", 0, 0, def, TRUE},
    };
    for (const Case &c : cases) {
        char args[512];
        // The parser gets a writable copy, because the table's strings are literals that must not
        // be changed.
        std::snprintf(args, sizeof args, "%s", c.args);
        // Starts out as the default each time: its directory is where the profile name goes, and
        // it has to survive when no name is given.
        char cfg[ZEQ_PATHBUFFER] = "C:\\ZEQ\\ZEQ.cfg";
        ULONG status = 0, click = 0;
        EXPECT_EQ(ParseCommandLine(args, &status, &click, cfg, sizeof cfg), c.ok) << c.args;
        EXPECT_EQ(status, c.status) << c.args;
        EXPECT_EQ(click, c.click) << c.args;
        EXPECT_STREQ(cfg, c.cfg) << c.args;
    }
}

TEST(CommandLine, ProfileNameThatWouldOverflowIsRefused)
{
    std::string args = "/profile " + std::string(300, 'n') + ".cfg /install";
    char cfg[ZEQ_PATHBUFFER] = "C:\\ZEQ\\ZEQ.cfg";
    ULONG status = 0, click = 0;
    // A name that doesn't fit leaves cfg untouched and makes the result FALSE, but parsing goes
    // on: the /install behind it still sets its bit.
    EXPECT_FALSE(ParseCommandLine(args.data(), &status, &click, cfg, sizeof cfg));
    EXPECT_STREQ(cfg, "C:\\ZEQ\\ZEQ.cfg");
    EXPECT_EQ(status, DS_INSTALL);
}

TEST(Workplace, RunWorkplaceNamesThisProgram)
{
    // The value counts as this program when it ends in its name, in upper or lower case, with .EXE
    // or as the plain name after a slash. Anything behind the name, as in ZEQ.EXE.BAK or zeqx,
    // makes it FALSE, and so does a null or empty value.
    struct Case { const char *value; BOOL expected; };
    const Case cases[] = {
        {nullptr, FALSE},
        {"C:\\OS2\\PMSHELL.EXE", FALSE},
        {"c:\\tools\\zeq.exe", TRUE},
        {"ZEQ.EXE", TRUE},
        {"XZEQ.EXE", TRUE},         // the character before the name is not checked
        {"C:\\ZEQ.EXE.BAK", FALSE},
        {"/usr/local/bin/zeq", TRUE},
        {"/usr/local/bin/zeqx", FALSE},
        {"", FALSE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsWorkplaceProcess(c.value), c.expected) << (c.value ? c.value : "(null)");
}

} // namespace
