// The launcher: the environment merge, starts of the helper program by
// each route (argv, environment, directory, priority), the parameter
// prompt, the failure reports and the drive scan.
#include "sessiontest.hpp"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <atomic>
#include <chrono>

using namespace sessiontest;

namespace {

::testing::Environment *const driveEnv = ::testing::AddGlobalTestEnvironment(new DriveEnv);

const char kBoxTitle[] = "Zeq: OS/2 Error Message Information";
const ULONG kBoxStyle = 0x6040;

std::string host(const char *os2path)
{
    std::string h;
    EXPECT_EQ(os2test::hostPath(os2path, h), (ULONG)NO_ERROR) << os2path;
    return h;
}

std::string currentDir(ULONG drive)
{
    CHAR sz[260] = "";
    ULONG cb = sizeof(sz);
    DosQueryCurrentDir(drive, (PBYTE)sz, &cb);
    return sz;
}

ULONG currentDrive()
{
    ULONG d = 0, m = 0;
    DosQueryCurrentDisk(&d, &m);
    return d;
}

// Checks a report: its id, style, title, and that its text starts with the
// message and names the launcher's module.
void expectReport(const os2test::BoxSeen &b, ULONG id, const std::string &text)
{
    EXPECT_EQ(b.id, id);
    EXPECT_EQ(b.style, kBoxStyle);
    EXPECT_EQ(b.title, kBoxTitle);
    EXPECT_EQ(b.text.rfind(text + "\n\nModule: Zeq - Utility V1.90\nLinenumber: ", 0), 0u) << b.text;
}

// ---- environment merge ------------------------------------------------------

class Environment : public Fixture {};

TEST_F(Environment, MergeRules)
{
    struct Case {
        const char *lines;
        std::vector<std::string> own, expected;
    } cases[] = {
        // The example: the own value takes the place of %PATH%, new names
        // are appended, LIBPATH lines stay out.
        {"PATH=D:\\BIN;%PATH%\r\nTMP=D:\\TMP\r\nBEGINLIBPATH=D:\\DLL",
         {"PATH=C:\\OS2", "COMSPEC=C:\\OS2\\CMD.EXE"},
         {"PATH=D:\\BIN;C:\\OS2", "COMSPEC=C:\\OS2\\CMD.EXE", "TMP=D:\\TMP"}},
        // A reference to a variable that is not there stays as it is.
        {"PATH=%PATH%;X:\\\r\n", {"COMSPEC=C"}, {"COMSPEC=C", "PATH=%PATH%;X:\\"}},
        // Only the first own reference is expanded; other names stay.
        {"A=%A%-%A%-%B%", {"A=1", "B=2"}, {"A=1-%A%-%B%", "B=2"}},
        // Without a reference the line replaces the old string in its place.
        {"B=new\r\nC=3", {"A=1", "B=2"}, {"A=1", "B=new", "C=3"}},
        // Names compare case-sensitively and as whole names.
        {"path=x\r\nPAT=y", {"PATH=p"}, {"PATH=p", "path=x", "PAT=y"}},
        // Lines that are not NAME=value are passed over.
        {"\r\nJUNK\r\n=v\r\nOK=1\r\n\r\n", {"A=1"}, {"A=1", "OK=1"}},
        // An empty text merges nothing.
        {"", {"A=1"}, {"A=1"}},
    };
    for (const Case &c : cases) {
        OwnEnvironment own(c.own);
        PCHAR p = BuildEnvironment(c.lines);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(blockStrings(p), c.expected) << c.lines;
        free(p);
    }
}

TEST_F(Environment, LibpathLinesSetTheExtendedLibpathOnlyWithTheService)
{
    OwnEnvironment own({"A=1"});
    PCHAR p = BuildEnvironment("BEGINLIBPATH=E:\\DLL\r\nENDLIBPATH=E:\\END;x=y\r\nXBEGINLIBPATH=E:\\B2");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(blockStrings(p), std::vector<std::string>{"A=1"});
    free(p);
    // "anywhere in the line": the last line sets BEGIN_LIBPATH again.
    EXPECT_EQ(extLibpath(BEGIN_LIBPATH), "E:\\B2");
    EXPECT_EQ(extLibpath(END_LIBPATH), "E:\\END;x=y");

    DosSetExtLIBPATH(nullptr, BEGIN_LIBPATH);
    HookParameters.pfnSetExtLIBPATH = nullptr;
    p = BuildEnvironment("BEGINLIBPATH=E:\\DLL");
    EXPECT_EQ(blockStrings(p), std::vector<std::string>{"A=1"});
    free(p);
    EXPECT_EQ(extLibpath(BEGIN_LIBPATH), "");
}

TEST_F(Environment, LongStringsAreCutToTheirField)
{
    OwnEnvironment own({"P=" + std::string(1500, 'o')});
    std::string lines = "P=%P%;tail\r\nQ=" + std::string(2000, 'q');
    PCHAR p = BuildEnvironment(lines.c_str());
    std::vector<std::string> v = blockStrings(p);
    free(p);
    ASSERT_EQ(v.size(), 2u);
    // The own string was cut when it was taken, the merged one after.
    EXPECT_EQ(v[0], "P=" + std::string(LAUNCH_ENVSTRINGLEN - 3, 'o'));
    EXPECT_EQ(v[1], "Q=" + std::string(LAUNCH_ENVSTRINGLEN - 3, 'q'));
}

// ---- starts -------------------------------------------------------------------

class Start : public Fixture {};

TEST_F(Start, DosStartSessionRouteGetsArgumentsEnvironmentDirectoryAndLibpath)
{
    OwnEnvironment own({"PATH=C:\\OS2", "COMSPEC=C:\\OS2\\CMD.EXE"});
    std::string out = outFile("direct");
    SESSIONDATA sd = entry("~Editor", out + " one \"two words\" three", "E:\\WORK");
    sd.PgmEnvironment = (PSZ)"PATH=D:\\BIN;%PATH%\r\nTMP=D:\\TMP\r\nBEGINLIBPATH=E:\\DLL\r\nENDLIBPATH=C:\\X";
    StartSession(&sd);

    Record r = readRecord(out);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.argv, (std::vector<std::string>{host("H:\\recordargs"), out, "one", "two words", "three"}));
    EXPECT_EQ(r.cwd, root() + "/e/work");
    EXPECT_EQ(r.var("PATH"), "D:\\BIN;C:\\OS2");
    EXPECT_EQ(r.var("COMSPEC"), "C:\\OS2\\CMD.EXE");
    EXPECT_EQ(r.var("TMP"), "D:\\TMP");
    EXPECT_EQ(r.var("LD_LIBRARY_PATH"), root() + "/e/dll:" + root() + "/c/x");
    EXPECT_EQ(r.var("BEGINLIBPATH"), "<unset>");
    // The drive and directory stay changed; the LIBPATHs are emptied.
    EXPECT_EQ(currentDrive(), 5u);
    EXPECT_EQ(currentDir(5), "work");
    EXPECT_EQ(extLibpath(BEGIN_LIBPATH), "");
    EXPECT_EQ(extLibpath(END_LIBPATH), "");
    EXPECT_TRUE(responder.boxes().empty());
}

TEST_F(Start, DirectoryForms)
{
    struct Case { const char *dir; ULONG drive; const char *cwd; } cases[] = {
        {"E:", 5, "/e"},            // drive only: its root
        {"", 5, "/e"},              // nothing: the root of the current drive
        {"c:\\x", 3, "/c/x"},       // the letter in either case
    };
    DosSetDefaultDisk(5);
    DosSetCurrentDir("\\WORK");
    for (const Case &c : cases) {
        std::string out = outFile("dir");
        SESSIONDATA sd = entry("Dir", out, c.dir);
        StartSession(&sd);
        Record r = readRecord(out);
        ASSERT_TRUE(r.complete) << c.dir;
        EXPECT_EQ(r.cwd, root() + c.cwd) << c.dir;
        EXPECT_EQ(currentDrive(), c.drive) << c.dir;
    }
    EXPECT_TRUE(responder.boxes().empty());
}

TEST_F(Start, PromptAcceptIgnoreAndNoPrompt)
{
    struct Case {
        const char *inputs;
        ULONG answer;               // 0: no dialog expected
        const char *text;           // typed into 954
        std::vector<std::string> args;
    } cases[] = {
        {"\"-f [file name] -q\"", DID_OK, "a.txt", {"-f a.txt  -q"}},
        {"\"[x]\"", DID_OK, "", {" "}},
        {"-f [file name] -q", DID_CANCEL, "ignored", {"-f", "[file", "name]", "-q"}},
        {"a ] b [ c", 0, "", {"a", "]", "b", "[", "c"}},
    };
    for (const Case &c : cases) {
        std::string out = outFile("prompt");
        SESSIONDATA sd = entry("~Editor", out + " " + c.inputs);
        std::string title;
        if (c.answer) {
            responder.onDialog(IDD_STARTUPPARAMETERS, [&](HWND dlg) {
                CHAR sz[128];
                WinQueryDlgItemText(dlg, IDST_SPTITLE, sizeof(sz), sz);
                title = sz;
                WinSetDlgItemText(dlg, IDEF_SPUSER, c.text);
                WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(c.answer), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
            });
        }
        size_t before = responder.dialogs().size();
        StartSession(&sd);
        Record r = readRecord(out);
        ASSERT_TRUE(r.complete) << c.inputs;
        std::vector<std::string> expected{host("H:\\recordargs"), out};
        expected.insert(expected.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(r.argv, expected) << c.inputs;
        if (c.answer) {
            ASSERT_EQ(responder.dialogs().size(), before + 1);
            EXPECT_EQ(responder.dialogs().back().result, c.answer);
            EXPECT_EQ(title, "Editor");
        } else {
            EXPECT_EQ(responder.dialogs().size(), before);
        }
    }
    EXPECT_TRUE(responder.boxes().empty());
}

TEST_F(Start, FailuresAreReportedAndTheStartGoesOn)
{
    // A missing program: the module is named, with the current directory.
    SESSIONDATA sd = entry("~Missing", "", "E:\\WORK");
    CopyText((PCHAR)sd.PgmName, "H:\\nothere.exe", sizeof(sd.PgmName));
    responder.answerBox(IDMB_SESSION3, MBID_OK);
    StartSession(&sd);
    ASSERT_EQ(responder.boxes().size(), 1u);
    expectReport(responder.boxes()[0], IDMB_SESSION3,
                 "An error occured while invoking ~Missing from directory E:\\work. Module H:\\nothere.exe "
                 "contributed to the failure - continuing...");
    EXPECT_NE(responder.boxes()[0].text.find("Error reported by OS/2: 2\n"), std::string::npos);

    // A directory that is not there: reported, then started from the
    // drive's directory as it was.
    responder.clear();
    DosSetDefaultDisk(5);
    DosSetCurrentDir("\\WORK");
    std::string out = outFile("baddir");
    sd = entry("~Dir", out, "E:\\NOPE");
    responder.answerBox(IDMB_SESSION1, MBID_OK);
    StartSession(&sd);
    Record r = readRecord(out);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.cwd, root() + "/e/work");
    ASSERT_EQ(responder.boxes().size(), 1u);
    expectReport(responder.boxes()[0], IDMB_SESSION1,
                 "Can't change into the directory E:\\NOPE to invoke ~Dir - continuing...");

    // A drive that is not there: the directory change goes to the root of
    // the drive that stays current.
    responder.clear();
    out = outFile("baddrive");
    sd = entry("Q", out, "Q:");
    responder.answerBox(IDMB_SESSION1, MBID_OK);
    DosSetDefaultDisk(3);
    DosSetCurrentDir("\\X");
    StartSession(&sd);
    r = readRecord(out);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.cwd, root() + "/c");       // the root of the drive that stayed current
    ASSERT_EQ(responder.boxes().size(), 1u);
    expectReport(responder.boxes()[0], IDMB_SESSION1, "Can't change into the directory Q: to invoke Q - continuing...");
    responder.clear();

    // A priority that cannot be set is reported; as nothing changed,
    // nothing needs to change back.
    out = outFile("badprio");
    sd = entry("~Prio", out);
    sd.PriorityClass = PRTYC_NOCHANGE;
    sd.PriorityDelta = 40;
    responder.answerBox(IDMB_SESSION2, MBID_OK);
    StartSession(&sd);
    r = readRecord(out);
    ASSERT_TRUE(r.complete);
    ASSERT_EQ(responder.boxes().size(), 1u);
    expectReport(responder.boxes()[0], IDMB_SESSION2, "Can't change the priority while invoking ~Prio - continuing...");
}

// A thread without a message queue cannot create the prompt (nor show
// the report): the parameters go as configured.
TEST_F(Start, PromptThatCannotBeCreatedLeavesTheParameters)
{
    std::string out = outFile("nodlg");
    SESSIONDATA sd = entry("~NoDialog", out + " [x]");
    std::thread([&] { StartSession(&sd); }).join();
    Record r = readRecord(out);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.argv, (std::vector<std::string>{host("H:\\recordargs"), out, "[x]"}));
    EXPECT_TRUE(responder.dialogs().empty());
}

// Raising and restoring the priority in a child of the test, whose own
// priority cannot be lowered back without privileges.
TEST_F(Start, PriorityHoldsForTheStartOnly)
{
    struct Case { USHORT cls; SHORT delta; int nice; } cases[] = {
        {PRTYC_IDLETIME, 0, 19},
        {0, 0, -100},               // no change: the program keeps ours
    };
    for (const Case &c : cases) {
        std::string out = outFile("prio");
        pid_t pid = fork();
        if (pid == 0) {
            // No box may come up: each one ends the child with 3.
            OS2TESTRESPONDER resp{[](PVOID, const OS2TESTBOX *) -> ULONG { _exit(3); }, nullptr, nullptr, nullptr};
            Os2TestSetResponder(&resp);
            HookParameters.ulProcessId = (ULONG)getpid();
            SESSIONDATA sd = entry("Prio", out);
            sd.PriorityClass = c.cls;
            sd.PriorityDelta = c.delta;
            StartSession(&sd);
            PTIB ptib = nullptr;
            DosGetInfoBlocks(&ptib, nullptr);
            // The restore is class 2 with the opposite delta.
            _exit(c.cls && ptib->tib_ptib2->tib2_ulpri != (PRTYC_REGULAR << 8) ? 4 : 0);
        }
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 0) << c.cls;
        Record r = readRecord(out);
        ASSERT_TRUE(r.complete);
        if (c.nice != -100)
            EXPECT_EQ(r.nice, c.nice);
        else
            EXPECT_EQ(r.nice, getpriority(PRIO_PROCESS, 0));
    }
}

// DOS and Windows sessions: the runner gets the program's environment with
// the DOS settings beside it as DOSSETTING_ variables ("*" a line feed);
// text sessions get the merged environment.
TEST_F(Start, RunnerRoutesGetOurEnvironmentWithTheDosSettings)
{
    // Each runner is the helper program writing to its first argument;
    // the program to run follows.
    std::string outDos = outFile("dos"), outWin = outFile("win"), outFull = outFile("full"),
                outText = outFile("text");
    std::string rec = helperDir() + "/recordargs";
    std::string libpath = root() + "/e/dll";
    const char *oldDisplay = getenv("DISPLAY");
    std::string savedDisplay = oldDisplay ? oldDisplay : "";
    setenv("DISPLAY", ":93", 1);
    setenv("DOSSETTING_DOS_FILES", "inherited", 1);
    setenv("OS2_RUNNER_DOS", (rec + " " + outDos).c_str(), 1);
    setenv("OS2_RUNNER_TEXT", (rec + " " + outText).c_str(), 1);
    struct Case {
        USHORT type;
        std::string out;
        bool dos;
    } cases[] = {
        {PROG_WINDOWEDVDM, outDos, true},
        {PROG_VDM, outDos, true},
        {PROG_31_ENHSEAMLESSCOMMON, outWin, true},
        {PROG_31_ENH, outFull, true},
        {PROG_WINDOWABLEVIO, outText, false},
    };
    OwnEnvironment own({"MINE=1"});
    for (const Case &c : cases) {
        unlink(c.out.c_str());
        setenv("OS2_RUNNER_WIN", (rec + " " + c.out).c_str(), 1);
        SESSIONDATA sd = entry("Run", "-x", "E:\\WORK");
        sd.SessionType = c.type;
        sd.PgmDosSettings = (PSZ)"DOS_FILES=40\r\nDOS_DEVICE=C:\\A.SYS*C:\\B.SYS\r\n\r\nDPMI_MEMORY_LIMIT=64";
        sd.PgmEnvironment = (PSZ)"OTHER=1\r\nBEGINLIBPATH=E:\\DLL";
        StartSession(&sd);
        Record r = readRecord(c.out);
        ASSERT_TRUE(r.complete) << c.type;
        EXPECT_EQ(r.argv, (std::vector<std::string>{rec, c.out, host("H:\\recordargs"), "-x"})) << c.type;
        EXPECT_EQ(r.cwd, root() + "/e/work");
        // The LIBPATH line of the environment text counts for every type.
        EXPECT_EQ(r.var("LD_LIBRARY_PATH"), libpath) << c.type;
        if (c.dos) {
            for (const char *name : {"PATH", "HOME", "DISPLAY"})
                EXPECT_EQ(r.var(name), getenv(name)) << c.type << " " << name;
            EXPECT_EQ(r.var("DOSSETTING_DOS_FILES"), "40") << c.type;
            EXPECT_EQ(r.var("DOSSETTING_DOS_DEVICE"), "C:\\A.SYS\nC:\\B.SYS") << c.type;
            EXPECT_EQ(r.var("DOSSETTING_DPMI_MEMORY_LIMIT"), "64") << c.type;
            EXPECT_EQ(r.var("DOS_FILES"), "<unset>") << c.type;
            EXPECT_EQ(r.var("OTHER"), "<unset>") << c.type;
            size_t settings = 0;
            for (const auto &e : r.env)
                settings += e.rfind("DOSSETTING_", 0) == 0;
            EXPECT_EQ(settings, 3u) << c.type;
        } else {
            EXPECT_EQ(r.env, (std::vector<std::string>{"MINE=1", "OTHER=1", "LD_LIBRARY_PATH=" + libpath}));
        }
    }
    unsetenv("OS2_RUNNER_DOS");
    unsetenv("OS2_RUNNER_WIN");
    unsetenv("OS2_RUNNER_TEXT");
    unsetenv("DOSSETTING_DOS_FILES");
    if (oldDisplay)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_TRUE(responder.boxes().empty());
    EXPECT_EQ(extLibpath(BEGIN_LIBPATH), "");
}

// Full-screen Windows sessions name WIN.COM with a mode switch and the
// program: a program path with a blank reaches the runner whole.
TEST_F(Start, WindowsFullScreenKeepsAProgramPathWhole)
{
    mkdirs(root() + "/c/Program Files/App");
    std::ofstream(root() + "/c/Program Files/App/Run.EXE") << "MZ";
    std::string rec = helperDir() + "/recordargs";
    for (USHORT type : {PROG_WINDOW_REAL, PROG_WINDOW_PROT, PROG_31_ENH}) {
        std::string out = outFile("winfull");
        setenv("OS2_RUNNER_WIN", (rec + " " + out).c_str(), 1);
        SESSIONDATA sd = entry("Win", "-x \"a b\"");
        CopyText((PCHAR)sd.PgmName, "C:\\Program Files\\App\\Run.EXE", sizeof(sd.PgmName));
        sd.SessionType = type;
        StartSession(&sd);
        Record r = readRecord(out);
        ASSERT_TRUE(r.complete) << type;
        EXPECT_EQ(r.argv, (std::vector<std::string>{rec, out, root() + "/c/Program Files/App/Run.EXE", "-x",
                                                    "a b"}))
            << type;
    }
    unsetenv("OS2_RUNNER_WIN");
    EXPECT_TRUE(responder.boxes().empty());
}

// A negative delta within the class meets level 0: the start still leaves
// the priority, and the nice value of every thread, as it found them, and
// the next start inherits nothing of it.
TEST_F(Start, PriorityAfterAStartIsTheOneBeforeIt)
{
    struct Case { USHORT cls; SHORT delta; } cases[] = {
        {PRTYC_REGULAR, -5},
        {PRTYC_REGULAR, 5},
        {PRTYC_NOCHANGE, 7},
        {PRTYC_TIMECRITICAL, 10},
    };
    for (const Case &c : cases) {
        std::string out = outFile("prio"), next = outFile("prionext");
        pid_t pid = fork();
        if (pid == 0) {
            OS2TESTRESPONDER resp{[](PVOID, const OS2TESTBOX *) -> ULONG { _exit(3); }, nullptr, nullptr, nullptr};
            Os2TestSetResponder(&resp);
            HookParameters.ulProcessId = (ULONG)getpid();
            std::atomic<bool> stop{false};
            std::atomic<pid_t> tid{0};
            std::thread other([&] {
                tid = (pid_t)syscall(SYS_gettid);
                while (!stop)
                    usleep(1000);
            });
            while (!tid)
                usleep(1000);
            PTIB ptib = nullptr;
            DosGetInfoBlocks(&ptib, nullptr);
            ULONG before = ptib->tib_ptib2->tib2_ulpri;
            int niceMain = getpriority(PRIO_PROCESS, 0), niceOther = getpriority(PRIO_PROCESS, (id_t)tid);
            SESSIONDATA sd = entry("Prio", out);
            sd.PriorityClass = c.cls;
            sd.PriorityDelta = c.delta;
            StartSession(&sd);
            int fail = 0;
            if (ptib->tib_ptib2->tib2_ulpri != before)
                fail |= 4;
            if (getpriority(PRIO_PROCESS, 0) != niceMain || getpriority(PRIO_PROCESS, (id_t)tid) != niceOther)
                fail |= 8;
            SESSIONDATA plain = entry("Next", next);
            StartSession(&plain);
            stop = true;
            other.join();
            _exit(fail);
        }
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 0) << c.cls << " " << c.delta;
        ASSERT_TRUE(readRecord(out).complete);
        Record r = readRecord(next);
        ASSERT_TRUE(r.complete);
        EXPECT_EQ(r.nice, getpriority(PRIO_PROCESS, 0)) << c.cls << " " << c.delta;
    }
}

// The PM reports show the error information of the call that failed, not
// what an earlier call left behind.
TEST_F(Start, SeamlessAndObjectFailures)
{
    const char kPmTitle[] = "Zeq: PM Error Message Information";
    struct Case { const char *runner, *program, *error; } cases[] = {
        {"/nonexistent/winrunner", "H:\\recordargs", "Error reported by PM: PMERR 1200: "},   // no runner
        {nullptr, "H:\\nothere.exe", "Error reported by PM: PMERR 1200: "},                  // no program
    };
    setenv("OS2_RUNNER_WIN", (helperDir() + "/recordargs").c_str(), 1);
    for (const Case &c : cases) {
        if (c.runner)
            setenv("OS2_RUNNER_WIN", c.runner, 1);
        SESSIONDATA sd = entry("~Seamless", "");
        CopyText((PCHAR)sd.PgmName, c.program, sizeof(sd.PgmName));
        sd.SessionType = PROG_31_STDSEAMLESSCOMMON;
        responder.clear();
        responder.answerBox(IDMB_SESSION3, MBID_OK);
        EXPECT_EQ(WinQueryWindowULong((HWND)0x7ffffff0, QWL_STYLE), 0u);   // leaves an error behind
        StartSession(&sd);
        ASSERT_EQ(responder.boxes().size(), 1u) << c.program;
        const os2test::BoxSeen &b = responder.boxes()[0];
        EXPECT_EQ(b.id, (ULONG)IDMB_SESSION3);
        EXPECT_EQ(b.title, kPmTitle);
        EXPECT_EQ(b.text.rfind("An error occured while invoking ~Seamless - continuing...\n\n", 0), 0u) << b.text;
        EXPECT_NE(b.text.find(c.error), std::string::npos) << b.text;
        EXPECT_EQ(b.text.find("PMERR 1001"), std::string::npos) << b.text;
    }
    unsetenv("OS2_RUNNER_WIN");

    // An object whose opener cannot start.
    responder.clear();
    setenv("OS2_OPENER", "/nonexistent/opener", 1);
    SESSIONDATA sd = entry("~Doc", "");
    sd.SessionType = PROG_WPSOBJECT;
    CopyText((PCHAR)sd.PgmName, "E:\\doc.txt", sizeof(sd.PgmName));
    responder.answerBox(IDMB_SESSION3, MBID_OK);
    StartSession(&sd);
    unsetenv("OS2_OPENER");
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].title, kPmTitle);
    EXPECT_NE(responder.boxes()[0].text.find("Error reported by PM: PMERR 1200: "), std::string::npos)
        << responder.boxes()[0].text;

    responder.clear();
    sd = entry("~Object", "");
    sd.SessionType = PROG_WPSOBJECT;
    CopyText((PCHAR)sd.PgmName, "E:\\NOSUCH.TXT", sizeof(sd.PgmName));
    responder.answerBox(IDMB_SESSION3, MBID_OK);
    StartSession(&sd);
    ASSERT_EQ(responder.boxes().size(), 1u);
    expectReport(responder.boxes()[0], IDMB_SESSION3, "An error occured while invoking ~Object - continuing...");
    EXPECT_NE(responder.boxes()[0].text.find("Error reported by OS/2: 6\n"), std::string::npos);
}

TEST_F(Start, ObjectOpensWithTheDefaultOpener)
{
    std::string out = outFile("open");
    setenv("OS2_OPENER", (helperDir() + "/recordargs " + out).c_str(), 1);
    SESSIONDATA sd = entry("Doc", "");
    sd.SessionType = PROG_WPSOBJECT;
    CopyText((PCHAR)sd.PgmName, "E:\\doc.txt", sizeof(sd.PgmName));
    StartSession(&sd);
    unsetenv("OS2_OPENER");
    Record r = readRecord(out);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.argv, (std::vector<std::string>{helperDir() + "/recordargs", out, root() + "/e/doc.txt"}));
    EXPECT_TRUE(responder.boxes().empty());
}

// The placement the platform keeps for the started process: the shell
// started as the program tells its process id.
TEST_F(Start, PositionIsRelativeToTheShownScreenAndAutostartStaysOurs)
{
    struct Case { SHORT x, y; LONG posX, posY; LONG expectX, expectY; } cases[] = {
        {1200, 300, 1024, 768, 176, -468},
        {100, 0, 40000, 0, (SHORT)(USHORT)(100 - 40000), 0},   // cut to 16 bits
    };
    for (const Case &c : cases) {
        std::string out = outFile("pid");
        SESSIONDATA sd = entry("Pos", "-c \"echo $$ > " + out + ".tmp && mv " + out + ".tmp " + out + "\"");
        CopyText((PCHAR)sd.PgmName, "/bin/sh", sizeof(sd.PgmName));
        sd.PgmControl = SSF_CONTROL_SETPOS | SSF_CONTROL_AUTOSTART | SSF_CONTROL_MAXIMIZE;
        sd.InitXPos = c.x;
        sd.InitYPos = c.y;
        sd.InitXSize = 640;
        sd.InitYSize = 480;
        HookParameters.lVirtualDesktopPosX = c.posX;
        HookParameters.lVirtualDesktopPosY = c.posY;
        StartSession(&sd);
        for (int t = 0; t < 250 && access(out.c_str(), F_OK) != 0; t++)
            usleep(20000);
        std::ifstream f(out);
        PID pid = 0;
        ASSERT_TRUE(f >> pid);
        os2test::PendingPlacement pp{};
        ASSERT_TRUE(os2test::takePendingPlacement(pid, &pp));
        EXPECT_EQ(pp.control, (ULONG)(SSF_CONTROL_SETPOS | SSF_CONTROL_MAXIMIZE));
        EXPECT_EQ(pp.x, c.expectX);
        EXPECT_EQ(pp.y, c.expectY);
        EXPECT_EQ(pp.cx, 640);
        EXPECT_EQ(pp.cy, 480);
    }
    EXPECT_TRUE(responder.boxes().empty());
}

TEST_F(Start, BackgroundStartIsNoFailure)
{
    std::string out = outFile("bg");
    SESSIONDATA sd = entry("Bg", out);
    sd.FgBg = SSF_FGBG_BACK;
    StartSession(&sd);
    EXPECT_TRUE(readRecord(out).complete);
    EXPECT_TRUE(responder.boxes().empty());
}

// ---- drive scan -------------------------------------------------------------------

class Drives : public Fixture {
protected:
    // Leaves every drive in a subdirectory; E: current.
    void scatter()
    {
        for (ULONG d : {1UL, 3UL, 4UL, 5UL, 6UL}) {
            ASSERT_EQ(DosSetDefaultDisk(d), (APIRET)NO_ERROR) << d;
            ASSERT_EQ(DosSetCurrentDir(d == 3 ? "\\X" : d == 5 ? "\\WORK" : "\\SUB"), (APIRET)NO_ERROR) << d;
        }
    }
};

TEST_F(Drives, ScanResetsFixedDrivesOnly)
{
    scatter();
    HookParameters.ulLogicalDrives = 0;
    EXPECT_EQ(ScanDrives(), 0u);
    ULONG d = 0, map = 0;
    DosQueryCurrentDisk(&d, &map);
    EXPECT_EQ(HookParameters.ulLogicalDrives, map);
    EXPECT_EQ(map, 0x3dUL | (1UL << 7));         // A C D E F H
    EXPECT_EQ(currentDir(3), "");
    EXPECT_EQ(currentDir(5), "");
    EXPECT_EQ(currentDir(1), "sub");             // removable
    EXPECT_EQ(currentDir(4), "sub");             // CD-ROM
    EXPECT_EQ(currentDir(6), "sub");             // removable
    EXPECT_EQ(currentDrive(), 8u);               // the last fixed drive treated
    EXPECT_TRUE(responder.boxes().empty());
}

TEST_F(Drives, StartRescansOnlyWhenTheDriveMapChanged)
{
    std::string out = outFile("scan");
    scatter();
    SESSIONDATA sd = entry("Scan", out, "E:\\WORK");
    StartSession(&sd);
    ASSERT_TRUE(readRecord(out).complete);
    EXPECT_EQ(currentDir(3), "x");               // same map: no scan

    out = outFile("scan");
    sd = entry("Scan", out, "E:\\WORK");
    HookParameters.ulLogicalDrives = 0x4;
    StartSession(&sd);
    ASSERT_TRUE(readRecord(out).complete);
    EXPECT_EQ(currentDir(3), "");                // scanned first
    EXPECT_EQ(currentDir(4), "sub");
    EXPECT_EQ(currentDir(5), "work");            // then the entry's directory
    EXPECT_NE(HookParameters.ulLogicalDrives, 0x4UL);
}

TEST_F(Drives, ScanOnAnotherThreadWaitsForTheDriveLock)
{
    scatter();
    std::atomic<bool> done{false};
    DriveLockRequest();
    std::thread worker([&] {
        ScanDrives();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(done.load());
    EXPECT_EQ(currentDir(3), "x");
    DriveLockRelease();
    worker.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(currentDir(3), "");
}

// The working thread's scan is not held up by an open prompt, and the
// start still runs from the entry's directory afterwards.
TEST_F(Drives, ScanDuringThePromptDoesNotMoveTheStart)
{
    std::string out = outFile("during");
    SESSIONDATA sd = entry("During", out + " [x]", "E:\\WORK");
    bool scanned = false;
    std::string dirDuring;
    responder.onDialog(IDD_STARTUPPARAMETERS, [&](HWND dlg) {
        std::thread worker([&] {
            ScanDrives();
            scanned = true;
        });
        for (int t = 0; t < 200 && !scanned; t++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (scanned)
            worker.join();
        else
            worker.detach();        // fails below instead of hanging here
        dirDuring = currentDir(5);
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    StartSession(&sd);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(dirDuring, "");                    // the scan did reset E:
    Record r = readRecord(out);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.cwd, root() + "/e/work");
    EXPECT_EQ(currentDrive(), 5u);
}

// An object entry naming a desktop entry starts the application it
// describes, not the opener on the file.
TEST_F(Start, ObjectThatIsADesktopEntryStartsItsProgram)
{
    std::string out = outFile("entry"), opened = outFile("opened");
    std::ofstream(root() + "/e/app.desktop") << "[Desktop Entry]\nType=Application\nName=App\nExec="
                                              << helperDir() << "/recordargs " << out << " one %f\n";
    setenv("OS2_OPENER", (helperDir() + "/recordargs " + opened).c_str(), 1);
    SESSIONDATA sd = entry("App", "");
    sd.SessionType = PROG_WPSOBJECT;
    CopyText((PCHAR)sd.PgmName, "E:\\APP.DESKTOP", sizeof(sd.PgmName));
    StartSession(&sd);
    unsetenv("OS2_OPENER");
    Record r = readRecord(out);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.argv, (std::vector<std::string>{helperDir() + "/recordargs", out, "one"}));
    EXPECT_NE(access(opened.c_str(), F_OK), 0) << "the opener ran too";
    EXPECT_TRUE(responder.boxes().empty());
}

} // namespace
