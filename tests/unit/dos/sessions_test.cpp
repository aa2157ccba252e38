// Starting sessions (a helper that records how it was started) and
// program types from executable headers.
#include "dostest.hpp"

#include <sys/wait.h>

using dostest::root;

namespace {

// Starts programs through DosStartSession and WinStartApp, then checks what the started helper
// recorded about itself, and asks DosQueryAppType about executables built byte by byte. A session
// test fills a Start, adjusts its fields, calls run() and reads the record back from a file whose
// path went to the helper as an argument or in RECORDARGS_OUT. The type tests compose images with
// put16, put32, mzWith and elf, write them below the test root and query them by drive path.
// Environment variables, current directory and library paths belong to the whole process, so a
// test that changes them affects those that run after it.
struct Start {
    STARTDATA sd{};
    char object[260] = "";
    std::string inputs, name, title = "Recorder";
    std::string env;   // NUL-separated block, empty: none
    Start(const std::string &pgm, const std::string &in) : inputs(in), name(pgm)
    {
        sd.Length = sizeof sd;
        sd.Related = SSF_RELATED_INDEPENDENT;
        sd.InheritOpt = SSF_INHERTOPT_PARENT;
        // sd points into this very object, so a copied Start would still report failures into the
        // buffer of the one it was copied from.
        sd.ObjectBuffer = object;
        sd.ObjectBuffLen = sizeof object;
    }
    // The string pointers are taken here and not in the constructor, because a test may still
    // assign env or another string after construction, which can move its storage. The process id
    // is handed out whatever the return code is; the background test needs it beside a code other
    // than NO_ERROR.
    APIRET run(PID *pid = nullptr)
    {
        sd.PgmName = name.data();
        sd.PgmTitle = title.data();
        sd.PgmInputs = inputs.empty() ? nullptr : (PBYTE)inputs.c_str();
        sd.Environment = env.empty() ? nullptr : (PBYTE)env.data();
        ULONG session = 0;
        PID p = 0;
        APIRET rc = DosStartSession(&sd, &session, &p);
        if (pid)
            *pid = p;
        return rc;
    }
};

std::string outFile(const char *tag)
{
    // This is a host path, in the directory that programs under test know as C:\WORK. The tag
    // keeps the records of different tests apart.
    return root() + "/c/work/rec-" + tag + ".txt";
}

TEST(Sessions, ArgumentsEnvironmentDirectoryAndLibpath)
{
    // Drives count from 1 for A:, so 3 is C:. The disk has to be set first, since the directory
    // that follows names no drive and applies to the default one.
    ASSERT_EQ(DosSetDefaultDisk(3), (APIRET)NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("\\DOCS"), (APIRET)NO_ERROR);
    ASSERT_EQ(DosSetExtLIBPATH("C:\\WORK;E:\\", BEGIN_LIBPATH), (APIRET)NO_ERROR);
    ASSERT_EQ(DosSetExtLIBPATH("C:\\DOCS", END_LIBPATH), (APIRET)NO_ERROR);
    std::string out = outFile("args");
    // recordargs on drive H:, found through the drive map.
    Start s("H:\\RECORDARGS", out + " plain \"two words\" say\\\"hi\\\"  \"\" end");
    // The block is put together with single NUL characters because a string literal would end at
    // its first NUL. Two entries are each closed by one NUL, and a further NUL closes the block.
    s.env = std::string("FOO=bar") + '\0' + "LD_LIBRARY_PATH=/mid" + '\0' + '\0';
    PID pid = 0;
    ASSERT_EQ(s.run(&pid), (APIRET)NO_ERROR) << s.object;
    EXPECT_GT(pid, 0u);
    dostest::Record r = dostest::readRecord(out);
    ASSERT_TRUE(r.complete);
    // Quotes group words, a backslash before a quote makes it literal, the run of two blanks
    // separates just once, and an empty pair of quotes still counts as an argument. With the
    // program and the record path that makes seven entries.
    EXPECT_EQ(r.argv, (std::vector<std::string>{dostest::helper("recordargs"), out, "plain", "two words",
                                                "say\"hi\"", "", "end"}));
    // Exactly two variables show that a given block replaces the inherited environment instead of
    // adding to it. The count comes before the lookups, because indexing a map adds a missing key.
    EXPECT_EQ(r.env.size(), 2u);
    EXPECT_EQ(r.env["FOO"], "bar");
    EXPECT_EQ(r.env["LD_LIBRARY_PATH"], root() + "/c/work:" + root() + "/e:/mid:" + root() + "/c/docs");
    EXPECT_EQ(r.cwd, root() + "/c/docs");
    EXPECT_EQ(s.object[0], 0);
    // The placement asked for is kept for the display side, once.
    os2test::PendingPlacement pp{};
    // This start asked for no position, size or control flag, so nothing is pending under its
    // process id.
    EXPECT_FALSE(os2test::takePendingPlacement(pid, &pp));

    DosSetExtLIBPATH(nullptr, BEGIN_LIBPATH);
    DosSetExtLIBPATH(nullptr, END_LIBPATH);
    ASSERT_EQ(DosSetCurrentDir("\\"), (APIRET)NO_ERROR);
}

TEST(Sessions, InheritedEnvironmentBackgroundAndPlacement)
{
    std::string out = outFile("bg");
    // The mark has to be in this process before the start. Start leaves env empty, which passes a
    // null environment, and the child is then expected to see the variables of its parent.
    setenv("ZEQ_SESSION_MARK", "inherited", 1);
    Start s(dostest::helper("recordargs"), out);
    s.sd.FgBg = SSF_FGBG_BACK;
    s.sd.SessionType = SSF_TYPE_PM;
    s.sd.PgmControl = SSF_CONTROL_SETPOS | SSF_CONTROL_INVISIBLE;
    // The field is unsigned 16-bit, so -20 is stored as 65516. The placement must give it back as
    // -20, which fails if the value is widened without its sign.
    s.sd.InitXPos = (USHORT)-20;
    s.sd.InitYPos = 30;
    s.sd.InitXSize = 400;
    s.sd.InitYSize = 300;
    PID pid = 0;
    // This code still means that the program runs: the process id is valid and the record below is
    // complete. A caller that takes every nonzero code for a failed start would be wrong here.
    ASSERT_EQ(s.run(&pid), (APIRET)ERROR_SMG_START_IN_BACKGROUND);
    dostest::Record r = dostest::readRecord(out);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.env["ZEQ_SESSION_MARK"], "inherited");
    EXPECT_EQ(r.argv.size(), 2u);
    os2test::PendingPlacement pp{};
    ASSERT_TRUE(os2test::takePendingPlacement(pid, &pp));
    EXPECT_EQ(pp.control, (ULONG)(SSF_CONTROL_SETPOS | SSF_CONTROL_INVISIBLE));
    EXPECT_EQ(pp.x, -20);
    EXPECT_EQ(pp.y, 30);
    EXPECT_EQ(pp.cx, 400);
    EXPECT_EQ(pp.cy, 300);
    EXPECT_EQ(pp.fgbg, (ULONG)SSF_FGBG_BACK);
    // Taking the placement removes it, so a second request for the same process finds none.
    EXPECT_FALSE(os2test::takePendingPlacement(pid, &pp));
    unsetenv("ZEQ_SESSION_MARK");
}

TEST(Sessions, TextSessionsRunThroughTheRunner)
{
    std::string out = outFile("runner");
    // The helper's arguments are now composed by the runner command and do not begin with a record
    // path, so the path travels in the environment.
    setenv("RECORDARGS_OUT", out.c_str(), 1);
    // The runner setting is a command line, not just a path: its own arguments stay in front, and
    // the host path of the program and the program's arguments follow.
    setenv("OS2_RUNNER_TEXT", (dostest::helper("recordargs") + " --runner").c_str(), 1);
    Start s("C:\\Program Files\\App\\Run.EXE", "-x");
    s.sd.SessionType = SSF_TYPE_WINDOWABLEVIO;
    chmod((root() + "/c/Program Files/App/Run.EXE").c_str(), 0755);
    ASSERT_EQ(s.run(), (APIRET)NO_ERROR) << s.object;
    dostest::Record r = dostest::readRecord(out);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.argv, (std::vector<std::string>{dostest::helper("recordargs"), "--runner",
                                                root() + "/c/Program Files/App/Run.EXE", "-x"}));

    // No program: the command processor runs the command file of "/c".
    unlink(out.c_str());
    setenv("SHELL", "/bin/sh", 1);
    // The doubled quotes around the path still protect the blank in it: the record shows the whole
    // host path as one argument and -v as the next, after the shell taken from SHELL.
    Start c("", "/c \"\"C:\\Program Files\\App\\Run.EXE\"\" -v");
    c.sd.SessionType = SSF_TYPE_WINDOWABLEVIO;
    ASSERT_EQ(c.run(), (APIRET)NO_ERROR) << c.object;
    r = dostest::readRecord(out);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.argv, (std::vector<std::string>{dostest::helper("recordargs"), "--runner", "/bin/sh",
                                                root() + "/c/Program Files/App/Run.EXE", "-v"}));
    unsetenv("OS2_RUNNER_TEXT");

    // A runner that does not exist fails with its name.
    setenv("OS2_RUNNER_DOS", "/nonexistent/dosemu -q", 1);
    Start d("C:\\Program Files\\App\\Run.EXE", "");
    d.sd.SessionType = SSF_TYPE_WINDOWEDVDM;
    EXPECT_EQ(d.run(), (APIRET)ERROR_FILE_NOT_FOUND);
    // The object buffer gets just the program word of the runner setting, without its -q, and not
    // the name of the program that was to be run.
    EXPECT_STREQ(d.object, "/nonexistent/dosemu");
    unsetenv("OS2_RUNNER_DOS");
    unsetenv("RECORDARGS_OUT");
}

// A DOS or Windows session's block holds DOS settings: the runner gets the
// inherited environment, each setting beside it as DOSSETTING_NAME.
TEST(Sessions, DosSettingsJoinTheInheritedEnvironment)
{
    std::string out = outFile("dosenv");
    setenv("RECORDARGS_OUT", out.c_str(), 1);
    setenv("ZEQ_SESSION_MARK", "inherited", 1);
    // A variable with the prefixed name is already present, so the 30 expected below proves that
    // the setting in the block wins over an inherited value.
    setenv("DOSSETTING_DOS_FILES", "stale", 1);
    setenv("OS2_RUNNER_DOS", dostest::helper("recordargs").c_str(), 1);
    // Both runner variables name the same helper, so one set of checks serves all three session
    // types, whichever runner a type selects.
    setenv("OS2_RUNNER_WIN", dostest::helper("recordargs").c_str(), 1);
    for (ULONG type : {(ULONG)SSF_TYPE_VDM, (ULONG)SSF_TYPE_WINDOWEDVDM, (ULONG)PROG_31_ENHSEAMLESSCOMMON}) {
        // Without this a pass whose helper wrote nothing could succeed on the record left by the
        // pass before.
        unlink(out.c_str());
        Start s("H:\\RECORDARGS", "");
        s.sd.SessionType = (USHORT)type;
        // The three entries cover a plain value, a value with a line break that must arrive
        // unchanged, and an entry without an equals sign, which must yield no variable.
        s.env = std::string("DOS_FILES=30") + '\0' + "DOS_DEVICE=C:\\A.SYS\nC:\\B.SYS" + '\0' + "NOVALUE" + '\0' +
                '\0';
        ASSERT_EQ(s.run(), (APIRET)NO_ERROR) << s.object;
        dostest::Record r = dostest::readRecord(out);
        ASSERT_TRUE(r.complete) << type;
        EXPECT_EQ(r.env["ZEQ_SESSION_MARK"], "inherited") << type;
        EXPECT_EQ(r.env["DOSSETTING_DOS_FILES"], "30") << type;
        EXPECT_EQ(r.env["DOSSETTING_DOS_DEVICE"], "C:\\A.SYS\nC:\\B.SYS") << type;
        EXPECT_EQ(r.env.count("DOS_FILES"), 0u) << type;
        EXPECT_EQ(r.env.count("DOSSETTING_NOVALUE"), 0u) << type;
    }
    unsetenv("OS2_RUNNER_DOS");
    unsetenv("OS2_RUNNER_WIN");
    unsetenv("DOSSETTING_DOS_FILES");
    unsetenv("ZEQ_SESSION_MARK");
    unsetenv("RECORDARGS_OUT");
}

TEST(Sessions, FailuresNameTheModule)
{
    // The two files separate the causes: junk.exe may be executed but has no known format, while
    // noexec.exe is a proper script without the execute bit. The names are lower case on disk and
    // upper case in the table, so the lookup has to ignore case.
    dostest::writeFile(root() + "/c/work/junk.exe", "this is not a program");
    chmod((root() + "/c/work/junk.exe").c_str(), 0755);
    dostest::writeFile(root() + "/c/work/noexec.exe", "#!/bin/sh\n");
    chmod((root() + "/c/work/noexec.exe").c_str(), 0644);
    struct { const char *pgm; USHORT type; APIRET rc; const char *object; } cases[] = {
        {"C:\\WORK\\MISSING.EXE", SSF_TYPE_PM, ERROR_FILE_NOT_FOUND, "C:\\WORK\\MISSING.EXE"},
        {"C:\\NODIR\\APP.EXE", SSF_TYPE_DEFAULT, ERROR_PATH_NOT_FOUND, "C:\\NODIR\\APP.EXE"},
        {"Q:\\APP.EXE", SSF_TYPE_PM, ERROR_INVALID_DRIVE, "Q:\\APP.EXE"},
        {"C:\\WORK\\JUNK.EXE", SSF_TYPE_PM, ERROR_BAD_EXE_FORMAT, "C:\\WORK\\JUNK.EXE"},
        {"C:\\WORK\\NOEXEC.EXE", SSF_TYPE_PM, ERROR_ACCESS_DENIED, "C:\\WORK\\NOEXEC.EXE"},
        {"zeq-no-such-program", SSF_TYPE_PM, ERROR_FILE_NOT_FOUND, "zeq-no-such-program"},
        {"H:\\RECORDARGS", SSF_TYPE_GROUP, ERROR_SMG_INVALID_PROGRAM_TYPE, ""},
        {"H:\\RECORDARGS", 22, ERROR_SMG_INVALID_PROGRAM_TYPE, ""},
    };
    for (const auto &c : cases) {
        Start s(c.pgm, "");
        s.sd.SessionType = c.type;
        // The buffer starts with old text to show that a failed start overwrites it. A failure
        // about the program leaves the name as the caller gave it; a refused session type leaves
        // an empty string.
        std::strcpy(s.object, "stale");
        EXPECT_EQ(s.run(), c.rc) << c.pgm;
        EXPECT_STREQ(s.object, c.object) << c.pgm;
    }
    EXPECT_EQ(DosStartSession(nullptr, nullptr, nullptr), (APIRET)ERROR_INVALID_PARAMETER);
}

TEST(Sessions, PriorityReachesTheStartedProgram)
{
    // Lowering the priority cannot be undone without privileges: do it in
    // a child process of the test.
    std::string out = outFile("prio");
    // The child reports through the bits of its exit status, since expectations that fail there
    // would not reach the parent's test result. A status of 18, for example, is 2 plus 16: wrong
    // priority value and failed start.
    pid_t pid = fork();
    if (pid == 0) {
        int fail = 0;
        if (DosSetPriority(PRTYS_PROCESSTREE, PRTYC_IDLETIME, 0, 0) != NO_ERROR)
            fail |= 1;
        PTIB tib = nullptr;
        DosGetInfoBlocks(&tib, nullptr);
        // The priority word holds the class in its high byte and the level in its low byte: the
        // idle class, 1, gives 0x0100, and level 5 makes it 0x0105. The later checks read through
        // the same pointer, so the block has to follow each change without being fetched again.
        if (tib->tib_ptib2->tib2_ulpri != (PRTYC_IDLETIME << 8))
            fail |= 2;
        if (DosSetPriority(PRTYS_PROCESSTREE, PRTYC_NOCHANGE, 5, 0) != NO_ERROR ||
            tib->tib_ptib2->tib2_ulpri != ((PRTYC_IDLETIME << 8) | 5))
            fail |= 4;
        if (DosSetPriority(PRTYS_PROCESSTREE, PRTYC_IDLETIME, -5, 0) != NO_ERROR ||
            tib->tib_ptib2->tib2_ulpri != (PRTYC_IDLETIME << 8))
            fail |= 8;
        Start s(dostest::helper("recordargs"), out);
        if (s.run() != NO_ERROR)
            fail |= 16;
        _exit(fail);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    dostest::Record r = dostest::readRecord(out);
    ASSERT_TRUE(r.complete);
    // A nice value survives fork and exec, so the started program shows what its parent was set
    // to; 19 is the weakest priority on Linux.
    EXPECT_EQ(r.nice, 19);
}

// ---- program types ------------------------------------------------------

void put16(std::string &b, size_t off, unsigned v)
{
    // A write past the end lengthens the image with zeros, so patching a file that is meant to be
    // truncated can undo the truncation. Bytes go low first: 0x0300 is stored as 00 03.
    if (b.size() < off + 2)
        b.resize(off + 2, '\0');
    b[off] = (char)(v & 0xff);
    b[off + 1] = (char)(v >> 8);
}

void put32(std::string &b, size_t off, unsigned long v)
{
    put16(b, off, (unsigned)(v & 0xffff));
    put16(b, off + 2, (unsigned)(v >> 16));
}

// An MZ stub whose new header lies at 0x80.
std::string mzWith(const char *sig, size_t headerSize)
{
    std::string b(0x80 + headerSize, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    // At 0x18 stands the offset of the relocation table; 0x40 there is the customary sign that a
    // newer header follows, and 0x3c holds that header's offset. The plain DOS image in the test
    // uses 0x1c instead.
    put16(b, 0x18, 0x40);
    put32(b, 0x3c, 0x80);
    std::memcpy(&b[0x80], sig, std::strlen(sig));
    return b;
}

// A 32-bit ELF program; with lib, a dynamic section that needs it, and
// with runpath a DT_RUNPATH.
std::string elf(const char *lib, const char *runpath = nullptr)
{
    std::string b(52, '\0');
    b[0] = 0x7f; b[1] = 'E'; b[2] = 'L'; b[3] = 'F';
    b[4] = 1; b[5] = 1; b[6] = 1;
    put16(b, 16, 2);          // ET_EXEC
    put16(b, 18, 3);          // i386
    put32(b, 28, 52);         // phoff
    put16(b, 42, 32);         // phentsize
    put16(b, 44, lib ? 2 : 0);
    if (!lib)
        return b;
    // The 52-byte file header is followed by two program headers of 32 bytes, so the dynamic
    // section starts at 116. Its five entries of 8 bytes put the strings at 156.
    size_t ph = 52, dyn = 52 + 64, str = dyn + 40;
    // Offset 0 of a string table is an empty name, so the library name sits at 1. The lengths are
    // explicit because a literal of one NUL would otherwise convert to an empty string. For
    // libm.so.6 the table is 11 bytes long, and a run path would start at 11.
    std::string strtab = std::string("\0", 1) + lib + std::string("\0", 1);
    size_t rp = strtab.size();
    if (runpath)
        strtab += runpath + std::string("\0", 1);
    // The size has to be final here, since the loadable segment below records it as its length in
    // the file.
    b.resize(str + strtab.size(), '\0');
    // One segment maps the file from offset 0 to 0x8048000, so an address minus that base is a
    // file offset. The strings at 156 thus have the address 0x804809c.
    put32(b, ph, 1);  put32(b, ph + 4, 0); put32(b, ph + 8, 0x8048000); put32(b, ph + 16, b.size());
    put32(b, ph + 32, 2); put32(b, ph + 36, dyn); put32(b, ph + 40, 0x8048000 + dyn); put32(b, ph + 48, 40);
    put32(b, dyn, 1);      put32(b, dyn + 4, 1);                     // DT_NEEDED
    put32(b, dyn + 8, 5);  put32(b, dyn + 12, 0x8048000 + str);      // DT_STRTAB
    put32(b, dyn + 16, 10); put32(b, dyn + 20, strtab.size());       // DT_STRSZ
    // Without a run path this entry gets tag 0, which ends the dynamic section one entry early and
    // leaves its value without effect.
    put32(b, dyn + 24, runpath ? 29 : 0); put32(b, dyn + 28, rp);   // DT_RUNPATH
    put32(b, dyn + 32, 0);                                           // DT_NULL
    std::memcpy(&b[str], strtab.data(), strtab.size());
    return b;
}

TEST(AppType, FromExecutableHeaders)
{
    std::string ne = mzWith("NE", 0x40);
    put16(ne, 0x80 + 0x0c, 0x0300);              // OS/2 PM program
    ne[0x80 + 0x36] = 1;
    std::string neDll = ne;
    put16(neDll, 0x80 + 0x0c, 0x8000);
    // The byte at 0x36 names the target system, here 2 for Windows, and the word at 0x3e the
    // expected Windows version: 0x030a is 3.10 and 0x0201 is 2.1. The type expected in the table
    // depends on that version.
    std::string win = mzWith("NE", 0x40);
    win[0x80 + 0x36] = 2;
    put16(win, 0x80 + 0x3e, 0x030a);
    std::string win2 = win;
    put16(win2, 0x80 + 0x3e, 0x0201);
    std::string lx = mzWith("LX", 0x40);
    put16(lx, 0x80 + 0x0a, 1);
    put32(lx, 0x80 + 0x10, 0x0200);              // windowed text program
    std::string lxDll = lx;
    put32(lxDll, 0x80 + 0x10, 0x00008000);
    std::string pe = mzWith("PE", 24 + 96);
    // PE offsets count from the signature: 4 bytes of it and 20 of file header put the optional
    // header at 24. The subsystem lies 68 bytes into that, and the word at 22 holds the
    // characteristics, where 0x2000 marks a library.
    put16(pe, 0x80 + 20, 96);                    // optional header size
    put16(pe, 0x80 + 24 + 68, 2);                // GUI
    std::string peCon = pe;
    put16(peCon, 0x80 + 24 + 68, 3);
    std::string peDll = pe;
    put16(peDll, 0x80 + 22, 0x2002);
    std::string dos(0x40, '\0');
    dos[0] = 'M';
    dos[1] = 'Z';
    put16(dos, 0x18, 0x1c);
    std::string badNew = mzWith("NE", 0);
    put32(badNew, 0x3c, 0x7fffff00);
    std::string shortNe = mzWith("NE", 0x10);
    std::string shortPe = mzWith("PE", 8);
    std::string badElf = elf(nullptr);
    // Three program headers of 32 bytes from 0x7ffffff0 would end at 0x80000050, beyond both the
    // file and a signed 32-bit offset, so the bounds check must not overflow.
    put32(badElf, 28, 0x7ffffff0);
    put16(badElf, 44, 3);

    std::string win30p = win2;
    put16(win30p, 0x80 + 0x0c, 0x0008);          // runs in protected mode only
    std::string hugeNe = mzWith("NE", 0);
    // Adding the two signature bytes to this offset gives 0 in 32-bit arithmetic, so a check that
    // lets the sum wrap would accept it.
    put32(hugeNe, 0x3c, 0xfffffffe);
    // Section headers that lie: a count far past the end of the file.
    std::string badSect = elf("libm.so.6");
    put32(badSect, 32, 0x40);
    put16(badSect, 46, 40);
    // The claimed table would reach 64 + 65535 * 40 = 2621464 bytes into a file of 167. The type
    // is still expected to come out as for the same program without section headers.
    put16(badSect, 48, 0xffff);

    // The mode matters for scripts: the same text is a program with 0755 and no executable at all
    // with 0644. For the batch files the extension decides, as identical contents count as text
    // mode for .cmd and as DOS for .bat.
    struct { const char *name; std::string bytes; APIRET rc; ULONG flags; mode_t mode = 0644; } cases[] = {
        {"os2pm.exe", ne, NO_ERROR, FAPPTYP_WINDOWAPI},
        {"os2lib.dll", neDll, NO_ERROR, FAPPTYP_DLL},
        {"win31.exe", win, NO_ERROR, FAPPTYP_WINDOWSPROT | FAPPTYP_WINDOWSPROT31},
        {"win2.exe", win2, NO_ERROR, FAPPTYP_WINDOWSREAL},
        {"vio32.exe", lx, NO_ERROR, FAPPTYP_WINDOWCOMPAT | FAPPTYP_32BIT},
        {"lib32.dll", lxDll, NO_ERROR, FAPPTYP_DLL | FAPPTYP_32BIT},
        {"gui.exe", pe, NO_ERROR, FAPPTYP_WINDOWSPROT | FAPPTYP_WINDOWSPROT31},
        {"con.exe", peCon, NO_ERROR, FAPPTYP_WINDOWCOMPAT | FAPPTYP_WINDOWSPROT31},
        {"pe.dll", peDll, NO_ERROR, FAPPTYP_WINDOWSPROT | FAPPTYP_WINDOWSPROT31 | FAPPTYP_DLL},
        {"dos.exe", dos, NO_ERROR, FAPPTYP_DOS},
        {"tool", elf(nullptr), NO_ERROR, FAPPTYP_WINDOWCOMPAT | FAPPTYP_32BIT},
        // Linking the X library alone does not make a program windowed.
        {"xtool", elf("libX11.so.6"), NO_ERROR, FAPPTYP_WINDOWCOMPAT | FAPPTYP_32BIT},
        // Reaching window creation through a library of its own does.
        {"xapp", elf("libos2.so", ZEQ_BIN_DIR), NO_ERROR, FAPPTYP_WINDOWAPI | FAPPTYP_32BIT},
        {"xorigin", elf("libos2.so", "$ORIGIN/lib"), NO_ERROR, FAPPTYP_WINDOWAPI | FAPPTYP_32BIT},
        {"xmissing", elf("libos2.so", "$ORIGIN/none"), NO_ERROR, FAPPTYP_WINDOWCOMPAT | FAPPTYP_32BIT},
        {"mapp", elf("libm.so.6"), NO_ERROR, FAPPTYP_WINDOWCOMPAT | FAPPTYP_32BIT},
        {"script", "#!/bin/sh\necho\n", NO_ERROR, FAPPTYP_WINDOWCOMPAT, 0755},
        {"noexec", "#!/bin/sh\necho\n", ERROR_INVALID_EXE_SIGNATURE, 0},
        {"win30p.exe", win30p, NO_ERROR, FAPPTYP_WINDOWSPROT},
        {"hugene.exe", hugeNe, ERROR_BAD_EXE_FORMAT, 0},
        {"badsect", badSect, NO_ERROR, FAPPTYP_WINDOWCOMPAT | FAPPTYP_32BIT},
        {"run.cmd", "@echo off\r\n", NO_ERROR, FAPPTYP_WINDOWCOMPAT},
        {"run.bat", "@echo off\r\n", NO_ERROR, FAPPTYP_DOS},
        {"tiny.com", "\xcd\x20", NO_ERROR, FAPPTYP_DOS},
        {"badnew.exe", badNew, ERROR_BAD_EXE_FORMAT, 0},
        {"shortne.exe", shortNe, ERROR_BAD_EXE_FORMAT, 0},
        {"shortpe.exe", shortPe, ERROR_BAD_EXE_FORMAT, 0},
        {"badelf", badElf, ERROR_BAD_EXE_FORMAT, 0},
        {"mz.exe", "MZ", ERROR_BAD_EXE_FORMAT, 0},
        {"elfhead", std::string("\x7f" "ELF\x01\x01", 6), ERROR_BAD_EXE_FORMAT, 0},
        {"readme.txt", "just text", ERROR_INVALID_EXE_SIGNATURE, 0},
        {"empty.exe", "", ERROR_INVALID_EXE_SIGNATURE, 0},
    };
    mkdir((root() + "/c/work/lib").c_str(), 0755);
    // This gives $ORIGIN/lib something to find, as $ORIGIN stands for the directory of the program
    // being examined. The case that names $ORIGIN/none has no such library and must stay a text
    // program.
    symlink(ZEQ_BIN_DIR "/libos2.so", (root() + "/c/work/lib/libos2.so").c_str());
    // Desktop entries can override the libraries, so the search is pointed away from those
    // installed on the machine.
    setenv("XDG_DATA_DIRS", (root() + "/nodesktop").c_str(), 1);
    setenv("XDG_DATA_HOME", (root() + "/nodesktop").c_str(), 1);
    for (const auto &c : cases) {
        dostest::writeFile(root() + "/c/work/" + c.name, c.bytes);
        chmod((root() + "/c/work/" + c.name).c_str(), c.mode);
        std::string os2 = std::string("C:\\WORK\\") + c.name;
        // The odd starting value exposes a call that reports success without storing a type.
        ULONG flags = 0xdead;
        EXPECT_EQ(DosQueryAppType(os2.c_str(), &flags), c.rc) << c.name;
        if (c.rc == NO_ERROR) {
            EXPECT_EQ(flags, c.flags) << c.name;
        }
    }
    ULONG flags = 0;
    EXPECT_EQ(DosQueryAppType("H:\\recordargs", &flags), (APIRET)NO_ERROR);
    // Only the type bits are compared, because others, such as the 32-bit flag, depend on how the
    // helper was built.
    EXPECT_EQ(flags & FAPPTYP_EXETYPE, (ULONG)FAPPTYP_WINDOWCOMPAT);
    EXPECT_EQ(DosQueryAppType("C:\\WORK\\OS2PM", &flags), (APIRET)NO_ERROR);   // .EXE added
    EXPECT_EQ(flags, (ULONG)FAPPTYP_WINDOWAPI);
    EXPECT_EQ(DosQueryAppType("C:\\WORK\\NONE.EXE", &flags), (APIRET)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosQueryAppType("C:\\WORK", &flags), (APIRET)ERROR_ACCESS_DENIED);
}

// Real programs of the machine: desktop entries decide where they name the
// program, the libraries it reaches decide otherwise.
TEST(AppType, RealProgramsDesktopEntriesAndOddFiles)
{
    struct Real { const char *name; ULONG type; } reals[] = {
        {"xdotool", FAPPTYP_WINDOWCOMPAT},   // links libX11, creates no window
        {"xprop", FAPPTYP_WINDOWCOMPAT},
        {"xclock", FAPPTYP_WINDOWAPI},       // through the X toolkit
        {"display", FAPPTYP_WINDOWAPI},      // through its imaging library
    };
    // With the desktop entries out of the way the answers below rest on the libraries alone. The
    // programs are given by bare name and must be installed, or the loop stops at the first one
    // missing.
    setenv("XDG_DATA_DIRS", (root() + "/nodesktop").c_str(), 1);
    setenv("XDG_DATA_HOME", (root() + "/nodesktop").c_str(), 1);
    for (const Real &r : reals) {
        ULONG flags = 0;
        ASSERT_EQ(DosQueryAppType(r.name, &flags), (APIRET)NO_ERROR) << r.name;
        EXPECT_EQ(flags & FAPPTYP_EXETYPE, r.type) << r.name;
    }
    // A crafted program that imports XCreateWindow itself.
    std::string own = root() + "/c/work/ownwin";
    std::string cmd = "cp '" ZEQ_SOURCE_DIR "/tests/fuzz/seeds/apptype/elf' '" + own + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    ULONG own_flags = 0;
    EXPECT_EQ(DosQueryAppType("C:\\WORK\\OWNWIN", &own_flags), (APIRET)NO_ERROR);
    EXPECT_EQ(own_flags, (ULONG)(FAPPTYP_WINDOWAPI | FAPPTYP_32BIT));

    // The installed entries: display's names it (Terminal=false).
    unsetenv("XDG_DATA_DIRS");
    // The system directories are searched again, while XDG_DATA_HOME still points elsewhere and
    // keeps a user's own entries from changing the result.
    ULONG flags = 0;
    EXPECT_EQ(DosQueryAppType("display", &flags), (APIRET)NO_ERROR);
    EXPECT_EQ(flags & FAPPTYP_EXETYPE, (ULONG)FAPPTYP_WINDOWAPI);

    // Entries of our own: Terminal decides over the libraries, by Exec
    // (quoted, with a blank in the path) or TryExec.
    std::string apps = root() + "/share/applications", work = root() + "/c/my tools";
    mkdir((root() + "/share").c_str(), 0755);
    mkdir(apps.c_str(), 0755);
    mkdir(work.c_str(), 0755);
    dostest::writeFile(work + "/viewer", elf(nullptr));
    // Judged by libraries, viewer would be a text program and monitor a windowed one. Each desktop
    // entry says the opposite, so the results below can come only from the entries.
    dostest::writeFile(work + "/monitor", elf("libos2.so", ZEQ_BIN_DIR));
    chmod((work + "/viewer").c_str(), 0755);
    chmod((work + "/monitor").c_str(), 0755);
    dostest::writeFile(apps + "/viewer.desktop",
                       "[Desktop Entry]\nType=Application\nExec=\"" + work + "/viewer\" %f\nTerminal=false\n");
    // Exec names sh here, so TryExec alone can tie the entry to the program. The second Terminal
    // line belongs to another group and would turn the answer round if groups were ignored.
    dostest::writeFile(apps + "/monitor.desktop", "[Desktop Entry]\nTryExec=" + work +
                                                      "/monitor\nExec=sh -c x\nTerminal=true\n"
                                                      "[Desktop Action x]\nTerminal=false\n");
    setenv("XDG_DATA_DIRS", (root() + "/share").c_str(), 1);
    EXPECT_EQ(DosQueryAppType("C:\\MY TOOLS\\VIEWER", &flags), (APIRET)NO_ERROR);
    EXPECT_EQ(flags & FAPPTYP_EXETYPE, (ULONG)FAPPTYP_WINDOWAPI);
    EXPECT_EQ(DosQueryAppType("C:\\MY TOOLS\\MONITOR", &flags), (APIRET)NO_ERROR);
    EXPECT_EQ(flags & FAPPTYP_EXETYPE, (ULONG)FAPPTYP_WINDOWCOMPAT);
    unsetenv("XDG_DATA_DIRS");
    unsetenv("XDG_DATA_HOME");

    // Files that are not programs: refused, never read past their end or waited on.
    std::string odd = root() + "/c/odd";
    mkdir(odd.c_str(), 0755);
    // Opening a pipe for reading blocks until a writer appears, and here none does, so a plain
    // open would hang the test.
    ASSERT_EQ(mkfifo((odd + "/pipe").c_str(), 0644), 0);
    dostest::writeFile(odd + "/locked.exe", mzWith("NE", 0x40));
    // Mode 0 does not keep the superuser from reading, which is why the expected result depends on
    // the user id.
    chmod((odd + "/locked.exe").c_str(), 0);
    dostest::writeFile(odd + "/Gr\xc3\xbcn Prog", "#!/bin/sh\n");
    chmod((odd + "/Gr\xc3\xbcn Prog").c_str(), 0755);
    struct Odd { const char *path; APIRET rc; } odds[] = {
        {"C:\\ODD\\PIPE", ERROR_ACCESS_DENIED},
        {"C:\\ODD", ERROR_ACCESS_DENIED},
        {"C:\\ODD\\LOCKED.EXE", getuid() == 0 ? (APIRET)NO_ERROR : (APIRET)ERROR_ACCESS_DENIED},
        {"C:\\ODD\\Gr\xc3\xbcn Prog", NO_ERROR},
    };
    for (const Odd &o : odds) {
        flags = 0;
        EXPECT_EQ(DosQueryAppType(o.path, &flags), o.rc) << o.path;
    }
}

// ---- shell services -------------------------------------------------------

TEST(Shell, StartAppAndObjects)
{
    std::string out = outFile("app");
    std::string exe = "H:\\RECORDARGS", params = out + " from-details", dir = "E:\\SUB", title = "App";
    PROGDETAILS pd{};
    pd.Length = sizeof pd;
    pd.progt.progc = PROG_PM;
    pd.pszTitle = title.data();
    pd.pszExecutable = exe.data();
    pd.pszParameters = params.data();
    pd.pszStartupDir = dir.data();
    // The empty parameter string passed here is not what the program gets: with this flag the
    // parameters in the details are used, as the last recorded argument shows.
    HAPP happ = WinStartApp(NULLHANDLE, &pd, "", nullptr, SAF_INSTALLEDCMDLINE);
    ASSERT_NE(happ, NULLHANDLE);
    dostest::Record r = dostest::readRecord(out);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.argv.back(), "from-details");
    EXPECT_EQ(r.cwd, root() + "/e/sub");

    // Windows categories use the Windows runner.
    std::string winOut = outFile("win");
    setenv("RECORDARGS_OUT", winOut.c_str(), 1);
    setenv("OS2_RUNNER_WIN", dostest::helper("recordargs").c_str(), 1);
    std::string winExe = "C:\\Program Files\\App\\Run.EXE", winParams = "/p";
    pd.progt.progc = PROG_31_ENHSEAMLESSCOMMON;
    pd.pszExecutable = winExe.data();
    pd.pszParameters = winParams.data();
    ASSERT_NE(WinStartApp(NULLHANDLE, &pd, "", nullptr, SAF_INSTALLEDCMDLINE), NULLHANDLE);
    r = dostest::readRecord(winOut);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.argv, (std::vector<std::string>{dostest::helper("recordargs"),
                                                root() + "/c/Program Files/App/Run.EXE", "/p"}));
    unsetenv("OS2_RUNNER_WIN");
    unsetenv("RECORDARGS_OUT");
    std::string missing = "C:\\WORK\\GONE.EXE";
    pd.progt.progc = PROG_PM;
    pd.pszExecutable = missing.data();
    EXPECT_EQ(WinStartApp(NULLHANDLE, &pd, "", nullptr, 0), NULLHANDLE);

    // Objects by path; OPEN=DEFAULT runs the opener with the host path.
    HOBJECT h = WinQueryObject("C:\\DOCS\\README.TXT");
    ASSERT_NE(h, NULLHANDLE);
    // The spelling of the path does not matter: the same file yields the same handle.
    EXPECT_EQ(WinQueryObject("c:\\docs\\readme.txt"), h);
    EXPECT_EQ(WinQueryObject("C:\\DOCS\\NONE.TXT"), NULLHANDLE);
    EXPECT_EQ(WinQueryObject("<WP_NOSUCHOBJECT>"), NULLHANDLE);
    std::string openOut = outFile("open");
    // The opener setting is split like a runner command, and the object's host path, in the case
    // it has on disk, is added as the last argument.
    setenv("OS2_OPENER", (dostest::helper("recordargs") + " " + openOut).c_str(), 1);
    EXPECT_TRUE(WinSetObjectData(h, "OPEN=DEFAULT"));
    r = dostest::readRecord(openOut);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.argv, (std::vector<std::string>{dostest::helper("recordargs"), openOut,
                                                root() + "/c/docs/readme.txt"}));
    setenv("OS2_OPENER", "/nonexistent/opener", 1);
    // An opener that cannot be started makes the call fail, although the object handle itself is
    // still valid.
    EXPECT_FALSE(WinSetObjectData(h, "OPEN=DEFAULT"));
    unsetenv("OS2_OPENER");
    EXPECT_FALSE(WinSetObjectData(0x12345, "OPEN=DEFAULT"));
}

} // namespace
