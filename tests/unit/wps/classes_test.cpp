// The built-in classes over the fixture tree: which class each file gets,
// folder contents and their order, titles, shadows and link loops, object
// identifiers, program details from desktop entries (the fixture's and
// installed packages'), and opening.
#include "wpstest.hpp"

#include <chrono>
#include <cstring>
#include <sys/stat.h>

namespace {

using wpstest::desktop;

// Looks an object up by host path and gives null for a path with nothing there. Repeated lookups
// are expected to give the same pointer, so the tests compare objects by address.
WPObject *at(const std::string &path)
{
    return WpsObjectFromPath(path.c_str());
}

// A copy of PROGDETAILS that outlives the buffer it was read from. The have flags keep a null
// pointer apart from an empty string, since both leave the string field empty. ok stays false if a
// query failed or Length was not sizeof(PROGDETAILS).
struct Details {
    bool ok = false;
    ULONG progc = 0, visible = 0;
    std::string title, exe, params, dir;
    bool haveExe = false, haveParams = false, haveDir = false;
    std::vector<std::string> env;
};

// Asks for the size first, then fetches into a buffer with 16 spare bytes, and checks the two-call
// protocol on the way. The string pointers must be null or point behind the fixed struct and
// within the reported size, because the strings are packed into the same buffer.
Details details(WPObject *o)
{
    Details d;
    ULONG size = 0;
    if (!_wpQueryProgDetails(o, nullptr, &size) || size < sizeof(PROGDETAILS))
        return d;
    // The size asked first is exactly enough: one byte less is refused.
    std::vector<char> buf(size + 16, '\x55');
    // If size came back as 200, 199 is passed in here; the call must refuse it and write 200 back
    // into small.
    ULONG small = size - 1;
    EXPECT_FALSE(_wpQueryProgDetails(o, reinterpret_cast<PPROGDETAILS>(buf.data()), &small));
    EXPECT_EQ(small, size);
    auto *pd = reinterpret_cast<PPROGDETAILS>(buf.data());
    ULONG got = size;
    if (!_wpQueryProgDetails(o, pd, &got))
        return d;
    // The buffer was filled with 0x55, so an overrun shows as a change in the first byte past
    // size.
    EXPECT_EQ(buf[size], '\x55') << "wrote past the size it asked for";
    auto inside = [&](const char *p) { return !p || (p >= buf.data() + sizeof(PROGDETAILS) && p < buf.data() + size); };
    EXPECT_TRUE(inside(pd->pszTitle) && inside(pd->pszExecutable) && inside(pd->pszParameters) &&
                inside(pd->pszStartupDir) && inside(pd->pszEnvironment));
    d.ok = pd->Length == sizeof(PROGDETAILS);
    d.progc = pd->progt.progc;
    d.visible = pd->progt.fbVisible;
    d.title = pd->pszTitle ? pd->pszTitle : "";
    d.haveExe = pd->pszExecutable != nullptr;
    d.exe = d.haveExe ? pd->pszExecutable : "";
    d.haveParams = pd->pszParameters != nullptr;
    d.params = d.haveParams ? pd->pszParameters : "";
    d.haveDir = pd->pszStartupDir != nullptr;
    d.dir = d.haveDir ? pd->pszStartupDir : "";
    // The environment is a run of NUL-terminated strings closed by an empty one: for A=1, B=2 and
    // the closing zero, e moves on 4 bytes twice and then stops. A null pointer gives no entries.
    for (const char *e = pd->pszEnvironment; e && *e; e += strlen(e) + 1)
        d.env.push_back(e);
    return d;
}

// Walks the contents by handing each object back with QC_NEXT until null comes. It does not
// populate the folder, so callers run _wpPopulate first.
std::vector<std::string> titlesOf(WPObject *folder)
{
    std::vector<std::string> t;
    for (WPObject *o = _wpQueryContent(folder, nullptr, QC_FIRST); o; o = _wpQueryContent(folder, o, QC_NEXT))
        t.push_back(_wpQueryTitle(o));
    return t;
}

TEST(FileClasses, EachFileGetsItsClass)
{
    // The .desktop suffix alone does not make a WPProgram: three of the data files below carry it.
    // An entry whose command cannot be used, such as /noexec.desktop, still is one. Links are
    // shadows even when they lead nowhere, as /loop1 and /self do.
    struct Case {
        const char *path;
        const char *cls;
    } cases[] = {
        {"/Tools", "WPFolder"},
        {"/Tools/xterm.desktop", "WPProgram"},
        {"/Tools/top.desktop", "WPProgram"},
        {"/codes.desktop", "WPProgram"},
        {"/noexec.desktop", "WPProgram"},
        {"/badcode.desktop", "WPProgram"},
        {"/badutf8.desktop", "WPProgram"},
        {"/malformed.desktop", "WPDataFile"},
        {"/huge.desktop", "WPDataFile"},
        {"/link.desktop", "WPDataFile"},
        {"/readme.txt", "WPDataFile"},
        {"/XTerm link", "WPShadow"},
        {"/Tools link", "WPShadow"},
        {"/loop1", "WPShadow"},
        {"/self", "WPShadow"},
    };
    for (const Case &c : cases) {
        WPObject *o = at(desktop() + c.path);
        ASSERT_NE(o, nullptr) << c.path;
        EXPECT_STREQ(_somGetClassName(o), c.cls) << c.path;
        EXPECT_EQ(at(desktop() + c.path), o) << "one object per path";
    }
    EXPECT_EQ(at(desktop() + "/nothing-here"), nullptr);
    // The desktop's exact class is WPDesktop, yet it passes as a WPFolder by descent, so folder
    // methods work on it. Its path must lead to this same object, not to a second, plain folder
    // object.
    EXPECT_STREQ(_somGetClassName(WpsQueryDesktop()), "WPDesktop");
    EXPECT_EQ(at(desktop()), WpsQueryDesktop());
    EXPECT_TRUE(_somIsA(WpsQueryDesktop(), WPFolderNewClass(0, 0)));
}

TEST(FileClasses, TitlesInTheLocalesLanguage)
{
    // LANGUAGE=de: Name[de] where the entry has one.
    EXPECT_STREQ(_wpQueryTitle(at(desktop() + "/Tools")), "Werkzeuge");
    EXPECT_STREQ(_wpQueryTitle(at(desktop() + "/Tools/xterm.desktop")), "Terminal");
    EXPECT_STREQ(_wpQueryTitle(at(desktop() + "/Tools/top.desktop")), "Top");
    EXPECT_STREQ(_wpQueryTitle(at(desktop() + "/readme.txt")), "readme.txt");
    EXPECT_STREQ(_wpQueryTitle(at(desktop() + "/Tools/Sub")), "Sub");
    // A name that is not UTF-8 is not used: the file's name stands in.
    EXPECT_STREQ(_wpQueryTitle(at(desktop() + "/badutf8.desktop")), "badutf8.desktop");
    char name[CCHMAXPATH];
    ASSERT_TRUE(_wpQueryFilename(at(desktop() + "/readme.txt"), name, FALSE));
    EXPECT_STREQ(name, "readme.txt");
    ASSERT_TRUE(_wpQueryFilename(at(desktop() + "/readme.txt"), name, TRUE));
    // The drive letter depends on the drive map, so the comparison starts after it: characters 1
    // and 2 must be the colon and backslash, and the last 11 characters are the backslash plus the
    // 10 of readme.txt.
    EXPECT_EQ(std::string(name).substr(1, 2), ":\\");
    EXPECT_EQ(std::string(name).substr(std::string(name).size() - 11), "\\readme.txt");
}

TEST(FileClasses, ProgramDetailsFromDesktopEntries)
{
    // A usable command is not needed to get an answer: the rows without a program must still give
    // details with PROG_PM and SHE_VISIBLE. A bad command shows only in the null program and
    // parameter pointers.
    struct Case {
        const char *path;
        const char *exe;       // nullptr: none
        const char *params;    // nullptr: none
        ULONG progc;
        ULONG visible;
    } cases[] = {
        {"/Tools/xterm.desktop", "xterm", "-T \"Two words\"", PROG_PM, SHE_VISIBLE},
        {"/Tools/top.desktop", "top", "-d 5", PROG_WINDOWABLEVIO, SHE_VISIBLE},
        {"/hidden.desktop", "prog", nullptr, PROG_PM, SHE_INVISIBLE},
        {"/badcode.desktop", nullptr, nullptr, PROG_PM, SHE_VISIBLE},
        {"/badquote.desktop", nullptr, nullptr, PROG_PM, SHE_VISIBLE},
        {"/noexec.desktop", nullptr, nullptr, PROG_PM, SHE_VISIBLE},
        {"/env.desktop", "prog", "x", PROG_PM, SHE_VISIBLE},
    };
    for (const Case &c : cases) {
        Details d = details(at(desktop() + c.path));
        ASSERT_TRUE(d.ok) << c.path;
        EXPECT_EQ(d.haveExe, c.exe != nullptr) << c.path;
        EXPECT_EQ(d.exe, c.exe ? c.exe : "") << c.path;
        EXPECT_EQ(d.haveParams, c.params != nullptr) << c.path;
        EXPECT_EQ(d.params, c.params ? c.params : "") << c.path;
        EXPECT_EQ(d.progc, c.progc) << c.path;
        EXPECT_EQ(d.visible, c.visible) << c.path;
    }
    // Field codes: files dropped (none here) vanish, %c %i %k %% expand;
    // the quoted argument keeps its quotes for the session starter.
    Details codes = details(at(desktop() + "/codes.desktop"));
    EXPECT_EQ(codes.exe, "prog");
    // The icon code gives two words, the option and the icon's name. The argument with inner
    // quotes comes back quoted, with those quotes escaped. At the end --url= stays, because only
    // the code inside the argument vanishes, not the argument.
    EXPECT_EQ(codes.params, "--name Codes --icon codes-icon --entry " + desktop() +
                                "/codes.desktop 100% \"say \\\"hi\\\"\" --url=");
    // Path becomes the start-up directory, as an OS/2 path.
    Details top = details(at(desktop() + "/Tools/top.desktop"));
    ASSERT_TRUE(top.haveDir);
    // The drive letter in front is skipped, as it comes from the drive map.
    EXPECT_EQ(top.dir.substr(1), ":\\tmp");
    Details env = details(at(desktop() + "/env.desktop"));
    // Vector equality checks order and count as well. The table above expects just prog and x for
    // this entry, so the assignments must not leak into the program or its parameters.
    EXPECT_EQ(env.env, (std::vector<std::string>{"FOO=bar", "BAZ=two words"}));
    EXPECT_EQ(details(at(desktop() + "/Tools/xterm.desktop")).title, "Terminal");
    // Only program objects answer.
    ULONG size = 0;
    EXPECT_FALSE(_wpQueryProgDetails(at(desktop() + "/readme.txt"), nullptr, &size));
}

TEST(FileClasses, InstalledPackagesEntries)
{
    // Real entries of the packages the set-up installs.
    struct Case {
        const char *file;
        const char *exe;
        const char *params;
        ULONG progc;
    } cases[] = {
        {"/usr/share/applications/debian-xterm.desktop", "xterm", nullptr, PROG_PM},
        {"/usr/share/applications/debian-uxterm.desktop", "uxterm", nullptr, PROG_PM},
        {"/usr/share/applications/display-im6.q16.desktop", "/usr/bin/display-im6.q16", "-nostdin", PROG_PM},
    };
    // Entries absent on this machine are skipped, so seen guards against a run in which the loop
    // skipped every row and checked nothing.
    int seen = 0;
    for (const Case &c : cases) {
        if (access(c.file, R_OK) != 0)
            continue;
        seen++;
        WPObject *o = at(c.file);
        ASSERT_NE(o, nullptr) << c.file;
        ASSERT_STREQ(_somGetClassName(o), "WPProgram") << c.file;
        Details d = details(o);
        EXPECT_EQ(d.exe, c.exe) << c.file;
        EXPECT_EQ(d.haveParams, c.params != nullptr) << c.file;
        EXPECT_EQ(d.params, c.params ? c.params : "") << c.file;
        EXPECT_EQ(d.progc, c.progc) << c.file;
        EXPECT_FALSE(d.title.empty()) << c.file;
    }
    EXPECT_GE(seen, 1) << "xterm's desktop entry is installed by the set-up";
    if (access("/usr/share/applications/debian-xterm.desktop", R_OK) == 0) {
        EXPECT_EQ(details(at("/usr/share/applications/debian-xterm.desktop")).title, "XTerm");
    }
}

TEST(FileClasses, ShadowsAndLinkLoops)
{
    WPObject *program = at(desktop() + "/Tools/xterm.desktop");
    WPObject *folder = at(desktop() + "/Tools");
    WPObject *s1 = at(desktop() + "/XTerm link");
    WPObject *s2 = at(desktop() + "/Tools link");
    // These compare pointers: a shadow must lead to the very object that the target's own path
    // gives.
    EXPECT_EQ(_wpQueryShadowedObject(s1, FALSE), program);
    EXPECT_EQ(_wpQueryShadowedObject(s2, FALSE), folder);
    EXPECT_STREQ(_wpQueryTitle(s1), "Terminal");       // the original's title
    EXPECT_STREQ(_wpQueryTitle(s2), "Werkzeuge");
    EXPECT_TRUE(_somIsA(s1, WPShadowNewClass(0, 0)));
    // A shadow is not an instance of its original's class, so a class test on it fails even when
    // the original is a program; the original has to be fetched first.
    EXPECT_FALSE(_somIsA(s1, WPProgramNewClass(0, 0)));
    // A link that reaches no file still gets an object: its original is null, its title falls back
    // to the link's own name, and opening it gives no window. Adding 1 to broken skips the slash,
    // so /loop1 is compared as loop1.
    for (const char *broken : {"/loop1", "/loop2", "/self"}) {
        WPObject *s = at(desktop() + broken);
        EXPECT_EQ(_wpQueryShadowedObject(s, FALSE), nullptr) << broken;
        EXPECT_STREQ(_wpQueryTitle(s), broken + 1);
        EXPECT_EQ(_wpOpen(s, NULLHANDLE, OPEN_DEFAULT, 0), NULLHANDLE) << broken;
    }
}

TEST(FileClasses, FolderContentsInFolderOrder)
{
    WPObject *tools = at(desktop() + "/Tools");
    ASSERT_TRUE(_wpPopulate(tools, 0, _wpQueryTitle(tools), FALSE));
    // The order goes by title, not by file name: xterm.desktop, titled Terminal, comes before
    // top.desktop, titled Top.
    EXPECT_EQ(titlesOf(tools), (std::vector<std::string>{"Sub", "Terminal", "Top"}));
    for (WPObject *o = _wpQueryContent(tools, nullptr, QC_FIRST); o; o = _wpQueryContent(tools, o, QC_NEXT))
        EXPECT_EQ(_wpQueryFolder(o), tools);
    EXPECT_STREQ(_wpQueryTitle(_wpQueryContent(tools, nullptr, QC_LAST)), "Top");
    WPObject *sub = at(desktop() + "/Tools/Sub");
    EXPECT_TRUE(_wpPopulate(sub, 0, "", FALSE));
    // An empty folder populates with success and gives null at once, which differs from the failed
    // populate at the end of this test.
    EXPECT_EQ(_wpQueryContent(sub, nullptr, QC_FIRST), nullptr);

    // A .directory entry's X-OS2-Order comes first, the rest by title.
    wpstest::writeFile(desktop() + "/Tools/.directory",
                       "[Desktop Entry]\nType=Directory\nName=Tools\nName[de]=Werkzeuge\nX-OS2-Order=top.desktop;\n");
    // The contents were read before .directory was written, so the folder is refreshed before it
    // is populated again.
    WpsRefreshFolder(tools);
    ASSERT_TRUE(_wpPopulate(tools, 0, "", FALSE));
    // The order key names a file while the list shows titles: top.desktop lifts Top from third
    // place to first, and Sub and Terminal keep their order behind it.
    EXPECT_EQ(titlesOf(tools), (std::vector<std::string>{"Top", "Sub", "Terminal"}));
    EXPECT_EQ(_wpQueryContent(tools, nullptr, QC_FIRST), at(desktop() + "/Tools/top.desktop"))
        << "a folder read again keeps its objects";

    // The desktop: the applications folder first, then every file.
    WPObject *d = WpsQueryDesktop();
    ASSERT_TRUE(_wpPopulate(d, 0, "", FALSE));
    std::vector<std::string> t = titlesOf(d);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0], "Applications");
    // Only presence is tested, since other tests add files to the same desktop. Terminal is here
    // through the link /XTerm link, as xterm.desktop itself lies in /Tools.
    for (const char *want : {"Werkzeuge", "Terminal", "readme.txt", "Codes", "loop1", "self", "malformed.desktop"})
        EXPECT_NE(std::find(t.begin(), t.end(), want), t.end()) << want;

    // The applications folder: the user's entry hides the system's.
    WPObject *apps = _wpQueryContent(d, nullptr, QC_FIRST);
    EXPECT_EQ(apps, WpsObjectFromHandle(WinQueryObject("<WP_APPLICATIONS>")));
    ASSERT_TRUE(_wpPopulate(apps, 0, "", FALSE));
    // The list is compared whole, so a system entry that failed to be hidden would show up as an
    // extra title.
    EXPECT_EQ(titlesOf(apps), (std::vector<std::string>{"Mine", "Other"}));

    // A directory that cannot be read gives a failed populate, no contents.
    WPObject *gone = at(desktop() + "/Gone");
    ASSERT_NE(gone, nullptr);
    ASSERT_EQ(rmdir((desktop() + "/Gone").c_str()), 0);
    EXPECT_FALSE(_wpPopulate(gone, 0, "", FALSE));
    EXPECT_EQ(_wpQueryContent(gone, nullptr, QC_FIRST), nullptr);
}

TEST(FileClasses, TenThousandFiles)
{
    std::string dir = wpstest::root() + "/many";
    mkdir(dir.c_str(), 0755);
    for (int i = 0; i < 10000; i++) {
        char n[32];
        // Files are made in falling order, f09999.dat first and f00000.dat last, so creation order
        // cannot pass for sorted order. Padding to five digits makes text order agree with number
        // order.
        snprintf(n, sizeof n, "/f%05d.dat", 9999 - i);
        wpstest::writeFile(dir + n, "");
    }
    WPObject *f = at(dir);
    ASSERT_TRUE(_wpPopulate(f, 0, "", FALSE));
    int n = 0;
    std::string last;
    for (WPObject *o = _wpQueryContent(f, nullptr, QC_FIRST); o; o = _wpQueryContent(f, o, QC_NEXT), n++) {
        // last starts empty, which sorts before a real title, and the strict comparison rejects
        // duplicates too. The loop breaks when n is 21, after 22 objects; the far end is checked
        // separately below.
        EXPECT_LT(last, _wpQueryTitle(o));
        last = _wpQueryTitle(o);
        if (n > 20)
            break;   // the order of the first few is enough
    }
    EXPECT_STREQ(_wpQueryTitle(_wpQueryContent(f, nullptr, QC_LAST)), "f09999.dat");
}

TEST(FileClasses, ObjectIdentifiers)
{
    WPObject *notes = at(desktop() + "/notes.txt");
    WPObject *readme = at(desktop() + "/readme.txt");
    WPObject *xterm = at(desktop() + "/Tools/xterm.desktop");
    // An object without an identifier answers null, not an empty string. readme keeps that state,
    // as the attempts below to give it an identifier must be refused.
    EXPECT_EQ(_wpQueryObjectID(readme), nullptr);
    ASSERT_TRUE(_wpSetObjectID(notes, "<TEST_NOTES>"));
    EXPECT_STREQ(_wpQueryObjectID(notes), "<TEST_NOTES>");
    EXPECT_EQ(WinQueryObject("<TEST_NOTES>"), _wpQueryHandle(notes));
    EXPECT_FALSE(_wpSetObjectID(readme, "<TEST_NOTES>")) << "one object per identifier";
    // Among the malformed forms are one without brackets, one with nothing between them, one with
    // a second opening bracket inside and one that is not closed.
    for (const char *bad : {"TEST", "<>", "<a<b>", "", "<TEST"})
        EXPECT_FALSE(_wpSetObjectID(readme, bad)) << bad;
    EXPECT_EQ(WinQueryObject("<NOBODY_HAS_THIS>"), NULLHANDLE);
    EXPECT_EQ(WinQueryObject(""), NULLHANDLE);
    EXPECT_EQ(WinQueryObject(nullptr), NULLHANDLE);

    // A program object's identifier is a key of its entry; the rest of the
    // entry (unknown keys, translations) stays as it was.
    ASSERT_TRUE(_wpSetObjectID(xterm, "<TEST_XTERM>"));
    // The entry is read back from disk, which shows that the identifier had reached the file by
    // the time the call returned.
    std::ifstream f(desktop() + "/Tools/xterm.desktop");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("X-OS2-ObjectID=<TEST_XTERM>"), std::string::npos);
    EXPECT_NE(text.find("X-Unknown-Key=kept"), std::string::npos);
    EXPECT_NE(text.find("Name[de]=Terminal"), std::string::npos);

    // Found without the index too: an entry that has one in its file.
    wpstest::writeFile(desktop() + "/Tools/found.desktop", wpstest::entry("Name=Found\nExec=prog\nX-OS2-ObjectID=<TEST_FOUND>\n"));
    HOBJECT h = WinQueryObject("<TEST_FOUND>");
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_STREQ(_wpQueryTitle(WpsObjectFromHandle(h)), "Found");
    // Takes the extra entry away again, since the folder order test compares the exact contents of
    // /Tools.
    unlink((desktop() + "/Tools/found.desktop").c_str());

    // By path: OS/2 paths through the drive map, case-blind.
    HOBJECT byPath = WinQueryObject(os2test::os2Path(desktop() + "/readme.txt").c_str());
    EXPECT_EQ(byPath, _wpQueryHandle(readme));
    // A handle that belongs to no object gives null.
    EXPECT_EQ(WpsObjectFromHandle(0x3FFFFFF), nullptr);
    EXPECT_EQ(WpsObjectFromHandle(0x2FFFE), nullptr);
}

// Opening objects here goes through Win calls that work with an anchor block and a message queue.
// Both are made once for the suite and kept as inline statics that its tests share.
class Opening : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
    }
    // One record file per launch: the helper reports there what it was started with, and
    // readRecord reads it. A separate name for each launch keeps an earlier record from being
    // taken for a later one.
    std::string out(const char *name) { return wpstest::root() + "/" + name + ".rec"; }
    static inline HAB hab = 0;
    static inline HMQ hmq = 0;
};

TEST_F(Opening, OpenDefaultStartsTheProgramOfAnEntry)
{
    std::string rec = out("recorder");
    std::string file = desktop() + "/recorder.desktop";
    // The command line carries the record path, so the helper knows where to report. It mixes a
    // quoted argument, a field code inside a word, a field code standing alone and a shell
    // variable.
    wpstest::writeFile(file, wpstest::entry("Name=Recorder\nExec=" + wpstest::helper("recordargs") + " " + rec +
                                            " \"two words\" --file=%f %U $HOME\nPath=" + wpstest::root() +
                                            "\nX-OS2-ObjectID=<TEST_RECORDER>\n"));
    HOBJECT h = WinQueryObject("<TEST_RECORDER>");
    ASSERT_NE(h, NULLHANDLE);
    ASSERT_TRUE(WinSetObjectData(h, "OPEN=DEFAULT"));
    wpstest::Record r = wpstest::readRecord(rec);
    // The program is a separate process, so argv and cwd mean something only once its record is
    // complete.
    ASSERT_TRUE(r.complete);
    // No shell: $HOME stays as written.
    EXPECT_EQ(r.argv, (std::vector<std::string>{wpstest::helper("recordargs"), rec, "two words", "--file=", "$HOME"}));
    EXPECT_EQ(r.cwd, wpstest::root());

    // An entry with an environment prefix adds to our environment.
    std::string rec2 = out("withenv");
    wpstest::writeFile(desktop() + "/recenv.desktop",
                       wpstest::entry("Name=Rec env\nExec=env ZEQ_WPS_TEST=yes " + wpstest::helper("recordargs") +
                                      " " + rec2 + "\n"));
    ASSERT_TRUE(WinOpenObject(WinQueryObject(os2test::os2Path(desktop() + "/recenv.desktop").c_str()), OPEN_DEFAULT, TRUE));
    r = wpstest::readRecord(rec2);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.env["ZEQ_WPS_TEST"], "yes");
    // This shows that our own environment came along: a program given just the prefix's variable
    // would lack this one.
    EXPECT_EQ(r.env["OS2_WPS_DESKTOP"], desktop());

    // A text program runs in the terminal runner.
    std::string rec3 = out("terminal");
    // Here the helper plays the runner, not the program, so the record path reaches it through
    // RECORDARGS_OUT instead of the entry's command line. Both variables must be set before the
    // open, because a child inherits the environment as it stands when it starts.
    setenv("RECORDARGS_OUT", rec3.c_str(), 1);
    setenv("OS2_RUNNER_TEXT", (wpstest::helper("recordargs") + " --runner").c_str(), 1);
    wpstest::writeFile(desktop() + "/rectext.desktop",
                       wpstest::entry("Name=Rec text\nExec=/bin/true one\nTerminal=true\n"));
    ASSERT_TRUE(WinSetObjectData(WinQueryObject(os2test::os2Path(desktop() + "/rectext.desktop").c_str()), "OPEN=DEFAULT"));
    r = wpstest::readRecord(rec3);
    // Unset before the assertions, because a failing ASSERT_TRUE returns from the test and would
    // leave the variables set for later tests.
    unsetenv("RECORDARGS_OUT");
    unsetenv("OS2_RUNNER_TEXT");
    ASSERT_TRUE(r.complete);
    // Guards the index on the next line. The setting's own argument must come first; where the
    // program's path follows is left open.
    ASSERT_GE(r.argv.size(), 2u);
    EXPECT_EQ(r.argv[1], "--runner");
    EXPECT_NE(std::find(r.argv.begin(), r.argv.end(), "/bin/true"), r.argv.end());

    // Entries without a usable program open nothing and say so.
    for (const char *bad : {"/badcode.desktop", "/noexec.desktop"})
        EXPECT_FALSE(WinSetObjectData(WinQueryObject(os2test::os2Path(desktop() + bad).c_str()), "OPEN=DEFAULT")) << bad;
    EXPECT_FALSE(WinSetObjectData(0x12345, "OPEN=DEFAULT"));
}

TEST_F(Opening, DataFilesGoToTheOpenerAndShadowsOpenTheirOriginal)
{
    std::string rec = out("opener");
    setenv("OS2_OPENER", (wpstest::helper("recordargs") + " " + rec).c_str(), 1);
    HOBJECT h = WinQueryObject(os2test::os2Path(desktop() + "/readme.txt").c_str());
    ASSERT_TRUE(WinSetObjectData(h, "OPEN=DEFAULT"));
    wpstest::Record r = wpstest::readRecord(rec);
    ASSERT_TRUE(r.complete);
    // The object was found through its OS/2 path, but the opener must get the host path, appended
    // after the setting's own words.
    EXPECT_EQ(r.argv, (std::vector<std::string>{wpstest::helper("recordargs"), rec, desktop() + "/readme.txt"}));
    unsetenv("OS2_OPENER");

    // A shadow of a program starts the program.
    std::string rec2 = out("viashadow");
    wpstest::writeFile(desktop() + "/target.desktop",
                       wpstest::entry("Name=Target\nExec=" + wpstest::helper("recordargs") + " " + rec2 + " shadowed\n"));
    // A shadow is a symbolic link on disk. This one's name has no .desktop suffix, so the program
    // is recognised through the link's target.
    symlink((desktop() + "/target.desktop").c_str(), (desktop() + "/Target link").c_str());
    ASSERT_TRUE(WinSetObjectData(WinQueryObject(os2test::os2Path(desktop() + "/Target link").c_str()), "OPEN=DEFAULT"));
    r = wpstest::readRecord(rec2);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.argv.back(), "shadowed");

    // A folder opened outside the shell host goes to the host program.
    std::string rec3 = out("host");
    setenv("OS2_WPS_HOST", (wpstest::helper("recordargs") + " " + rec3).c_str(), 1);
    ASSERT_TRUE(WinSetObjectData(WinQueryObject(os2test::os2Path(desktop() + "/Tools").c_str()), "OPEN=DEFAULT"));
    r = wpstest::readRecord(rec3);
    unsetenv("OS2_WPS_HOST");
    ASSERT_TRUE(r.complete);
    // The host command gets --open and the folder's host path after the words of the setting
    // itself.
    EXPECT_EQ(r.argv, (std::vector<std::string>{wpstest::helper("recordargs"), rec3, "--open", desktop() + "/Tools"}));
}

TEST(UseList, AddFindDelete)
{
    WPObject *o = at(desktop() + "/notes.txt");
    // The data of a use item lies directly behind its USEITEM header, so the struct keeps a
    // VIEWITEM next to it. The empty initialiser zeroes the view's handle, which leaves
    // _wpSwitchTo below without a window to go to.
    struct {
        USEITEM u;
        VIEWITEM v;
    } a{}, b{};
    a.u.type = USAGE_OPENVIEW;
    b.u.type = USAGE_MEMORY;
    EXPECT_TRUE(_wpAddToObjUseList(o, &a.u));
    EXPECT_FALSE(_wpAddToObjUseList(o, &a.u)) << "an item is in the list once";
    EXPECT_TRUE(_wpAddToObjUseList(o, &b.u));
    // The list hands back the caller's own items, not copies, so they must stay alive while they
    // are listed. That is why both are taken out before a and b go out of scope.
    EXPECT_EQ(_wpFindUseItem(o, USAGE_OPENVIEW, nullptr), &a.u);
    EXPECT_EQ(_wpFindUseItem(o, USAGE_MEMORY, nullptr), &b.u);
    // Passing an item asks for the next one of that type after it. a is the sole open view, so the
    // search ends in null although b is in the list too.
    EXPECT_EQ(_wpFindUseItem(o, USAGE_OPENVIEW, &a.u), nullptr);
    EXPECT_FALSE(_wpSwitchTo(o, OPEN_DEFAULT)) << "the view's frame is no window";
    EXPECT_TRUE(_wpDeleteFromObjUseList(o, &a.u));
    EXPECT_FALSE(_wpDeleteFromObjUseList(o, &a.u));
    EXPECT_EQ(_wpFindUseItem(o, USAGE_MEMORY, nullptr), &b.u);
    EXPECT_TRUE(_wpDeleteFromObjUseList(o, &b.u));
    EXPECT_EQ(_wpFindUseItem(o, USAGE_MEMORY, nullptr), nullptr);
}

} // namespace

namespace {

// A drag of one item as the drag service hands it to a target.
struct Drag {
    PDRAGINFO pdi = nullptr;
    // Builds a DRAGINFO with a single item. For the file drags below, dir is an OS/2 directory
    // ending in a backslash and id is 0; for the object drag, id is the object's handle and
    // identifies the item by itself.
    Drag(const std::string &rmf, const std::string &dir, const std::string &name, ULONG id, USHORT op, USHORT ops)
    {
        pdi = DrgAllocDraginfo(1);
        pdi->usOperation = op;
        DRAGITEM di{};
        di.ulItemID = id;
        di.hstrType = DrgAddStrHandle(DRT_UNKNOWN);
        di.hstrRMF = DrgAddStrHandle(rmf.c_str());
        di.hstrContainerName = DrgAddStrHandle(dir.c_str());
        di.hstrSourceName = DrgAddStrHandle(name.c_str());
        di.fsSupportedOps = ops;
        DrgSetDragitem(pdi, &di, sizeof di, 0);
    }
    ~Drag()
    {
        // The string handles go first, because they are found through the items in pdi, which no
        // longer exist after DrgFreeDraginfo.
        DrgDeleteDraginfoStrHandles(pdi);
        DrgFreeDraginfo(pdi);
    }
    // Points into pdi, so it is valid only while this Drag lives.
    PDRAGITEM item() { return DrgQueryDragitemPtr(pdi, 0); }
};

// The low word of a drag-over result holds the DOR_ answer; the high word carries the operation
// and is not compared.
USHORT answer(MRESULT mr) { return SHORT1FROMMR(mr); }

TEST(FolderDrops, FilesMoveCopyAndShadowNeverReplacing)
{
    std::string from = wpstest::root() + "/dropsrc", to = wpstest::root() + "/dropdst";
    mkdir(from.c_str(), 0755);
    mkdir(to.c_str(), 0755);
    // Each file holds its own name as its text, slash included, so the check on b.txt further down
    // can tell that the contents came across. The target's c.txt holds different text and would
    // betray a replacement.
    for (const char *f : {"/a.txt", "/b.txt", "/c.txt"})
        wpstest::writeFile(from + f, f);
    wpstest::writeFile(to + "/c.txt", "mine");
    WPObject *dst = at(to);
    std::string fromOs2 = os2test::os2Path(from) + "\\";
    const USHORT all = DO_MOVEABLE | DO_COPYABLE | DO_LINKABLE;
    // The rows run in order and build on each other: the second has to copy b.txt before the third
    // can be refused for finding it there.
    struct Case {
        const char *name;
        USHORT op;
        USHORT want;
    } cases[] = {
        {"a.txt", DO_DEFAULT, DOR_DROP},   // moves
        {"b.txt", DO_COPY, DOR_DROP},
        {"b.txt", DO_LINK, DOR_NODROP},    // b.txt is there now
        {"c.txt", DO_MOVE, DOR_NODROP},    // never replaces
        {"none.txt", DO_MOVE, DOR_NODROP},
    };
    for (const Case &c : cases) {
        Drag d("<DRM_OS2FILE,DRF_UNKNOWN>", fromOs2, c.name, 0, c.op, all);
        EXPECT_EQ(answer(_wpDragOver(dst, NULLHANDLE, d.pdi)), c.want) << c.name << " " << c.op;
        // The drop is tried even after a refusing answer, which shows that _wpDrop refuses by
        // itself and does not rely on the caller having asked _wpDragOver.
        EXPECT_EQ(_wpDrop(dst, NULLHANDLE, d.pdi, d.item()) != 0, c.want == DOR_DROP) << c.name;
    }
    // access gives -1 for a missing file, so a.txt must now be in the target alone and b.txt in
    // both directories.
    EXPECT_NE(access((to + "/a.txt").c_str(), F_OK), -1);
    EXPECT_EQ(access((from + "/a.txt").c_str(), F_OK), -1) << "moved, not copied";
    EXPECT_NE(access((from + "/b.txt").c_str(), F_OK), -1) << "copied, not moved";
    std::ifstream b(to + "/b.txt"), c(to + "/c.txt");
    std::string bs((std::istreambuf_iterator<char>(b)), {}), cs((std::istreambuf_iterator<char>(c)), {});
    EXPECT_EQ(bs, "/b.txt");
    EXPECT_EQ(cs, "mine");

    // A shadow: a link to the original, shown as a shadow of it.
    {
        Drag d("<DRM_OS2FILE,DRF_UNKNOWN>", fromOs2, "b.txt", 0, DO_LINK, all);
        ASSERT_TRUE(_wpPopulate(dst, 0, "", FALSE));
        // The link goes into a new subfolder, because dst already holds a b.txt and would refuse
        // the name.
        std::string sub = to + "/sub";
        mkdir(sub.c_str(), 0755);
        EXPECT_NE(_wpDrop(at(sub), NULLHANDLE, d.pdi, d.item()), (MRESULT)0);
        WPObject *s = at(sub + "/b.txt");
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(_somGetClassName(s), "WPShadow");
        // The original must be the b.txt in the source directory, not the copy of the same name in
        // dst.
        EXPECT_EQ(_wpQueryShadowedObject(s, FALSE), at(from + "/b.txt"));
    }
    // A folder never goes into itself; the folder objects' drops refuse
    // what they do not know.
    {
        // The item is dropdst and the target is dropdst/sub, made in the block above: a folder
        // dragged into its own subfolder.
        Drag d("<DRM_OS2FILE,DRF_UNKNOWN>", os2test::os2Path(wpstest::root()) + "\\", "dropdst", 0, DO_MOVE, all);
        EXPECT_EQ(answer(_wpDragOver(at(to + "/sub"), NULLHANDLE, d.pdi)), DOR_NODROP);
        Drag text("<DRM_PRINT,DRF_TEXT>", fromOs2, "b.txt", 0, DO_MOVE, all);
        EXPECT_EQ(answer(_wpDragOver(dst, NULLHANDLE, text.pdi)), DOR_NODROP);
        // DOR_NODROP refuses this drag for now, while DOR_NEVERDROP tells the drag service that it
        // need not ask this target again while the pointer stays over it.
        EXPECT_EQ(answer(_wpDragOver(at(from + "/b.txt"), NULLHANDLE, text.pdi)), DOR_NEVERDROP)
            << "a data file takes no drops";
    }
    // An object dragged by its handle: the file it is.
    {
        // The first row moved a.txt here, so the source directory has no file of that name and the
        // way back is free. The handle is what tells the target which file to move.
        WPObject *moved = at(to + "/a.txt");
        Drag d("<DRM_OBJECT,DRF_OBJECT>", "", "", _wpQueryHandle(moved), DO_MOVE, all);
        EXPECT_NE(_wpDrop(at(from), NULLHANDLE, d.pdi, d.item()), (MRESULT)0);
        EXPECT_NE(access((from + "/a.txt").c_str(), F_OK), -1);
    }
}

} // namespace
