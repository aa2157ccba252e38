// The class runtime: built-in classes and their versions, classes built
// in the test (overrides, parent calls, instance data, the errors of a bad
// build), resolution by name, descent, and a class library loaded by
// module name.
#include "wpstest.hpp"

#include <dlfcn.h>

namespace {

// Checks the class runtime from inside one process: built-in classes, a class "Kid" built here
// from tables, the replaceable error handler, and a class that a module on disk supplies.
// Registering the environment below makes the fixture tree exist before the first test runs. The
// class registry outlives a single test, so a class built or loaded once stays known to the code
// after it. The ClassLibrary tests share one module load and one record of calls, and the last of
// them runs this program a second time.
static ::testing::Environment *const treeEnv = ::testing::AddGlobalTestEnvironment(new wpstest::TreeEnv);

TEST(SomRuntime, BuiltinClassesVersionsAndDescent)
{
    // An assertion rather than an expectation, since the lookups below go through the class
    // manager this call creates.
    ASSERT_NE(somEnvironmentNew(), nullptr);
    EXPECT_EQ(SOMClassMgrObject, somEnvironmentNew());
    SOMClass *abstract = WPAbstractNewClass(1, 2);
    ASSERT_NE(abstract, nullptr);
    // Asking for 0.0 places no demand on the version. It must return the same class object, not a
    // second copy, which is why the pointers are compared.
    EXPECT_EQ(WPAbstractNewClass(0, 0), abstract);
    ULONG major = 0, minor = 0;
    EXPECT_TRUE(_somGetVersionNumbers(abstract, &major, &minor));
    EXPECT_EQ(major, 1u);
    EXPECT_EQ(minor, 2u);

    // A version the class lacks: no class, and the error handler hears it.
    struct { ULONG major, minor; } bad[] = {{1, 3}, {2, 0}};
    // WPAbstract is 1.2 here, so 1.3 asks for a minor version one too high and 2.0 for another
    // major version. The last error is cleared in each round so that a code left by the first
    // request cannot satisfy the check for the second.
    for (auto b : bad) {
        somClearLastError();
        EXPECT_EQ(M_WPAbstractNewClass(b.major, b.minor), nullptr) << b.major << "." << b.minor;
        EXPECT_EQ(somLastErrorCode(), SOMERROR_BadVersion);
    }
    // Lookup by name applies the version rule too: 1.3 is refused for WPFolder, while 1.1 and 0.0
    // find it.
    EXPECT_EQ(_somFindClass(SOMClassMgrObject, "WPFolder", 1, 3), nullptr);
    EXPECT_NE(_somFindClass(SOMClassMgrObject, "WPFolder", 1, 1), nullptr);
    EXPECT_EQ(_somFindClass(SOMClassMgrObject, "NoSuchClass", 0, 0), nullptr);

    SOMClass *folder = _somFindClass(SOMClassMgrObject, "WPFolder", 0, 0);
    SOMClass *object = WPObjectNewClass(0, 0);
    SOMClass *fs = WPFileSystemNewClass(0, 0);
    SOMClass *program = WPProgramNewClass(0, 0);
    // Folder descends through WPFileSystem to WPObject, and a class counts as descended from
    // itself. WPAbstract lies on another branch, so the answer there is false, as it is when
    // parent and child are swapped.
    EXPECT_TRUE(_somDescendedFrom(folder, fs));
    EXPECT_TRUE(_somDescendedFrom(folder, object));
    EXPECT_TRUE(_somDescendedFrom(folder, folder));
    EXPECT_FALSE(_somDescendedFrom(folder, abstract));
    EXPECT_TRUE(_somDescendedFrom(program, abstract));
    EXPECT_FALSE(_somDescendedFrom(object, folder));
    EXPECT_STREQ(_somGetName(_somGetParent(folder)), "WPFileSystem");
    // Class objects are objects of their metaclass.
    SOMClass *mfolder = _somGetClass(folder);
    EXPECT_STREQ(_somGetName(mfolder), "M_WPFolder");
    // Here the class object is the instance being asked about: folder is an object of M_WPFolder,
    // which has M_WPObject among its ancestors.
    EXPECT_TRUE(_somIsA(folder, M_WPObjectNewClass(0, 0)));
    EXPECT_TRUE(_somIsClass(folder));
    EXPECT_TRUE(_somDescendedFrom(M_WPAbstractNewClass(1, 2), M_WPObjectNewClass(0, 0)));
    EXPECT_EQ(_wpclsQueryDefaultView(folder), (ULONG)OPEN_CONTENTS);
    EXPECT_EQ(_wpclsQueryDefaultView(program), (ULONG)OPEN_RUNNING);
    // Resolution depends on the class, not just on the name: wpPopulate exists for a folder but
    // not for a program, and an unknown name gives null instead of an entry that fails when
    // called.
    EXPECT_EQ(somClassResolveByName(folder, "wpNoSuchMethod"), nullptr);
    EXPECT_NE(somClassResolveByName(folder, "wpPopulate"), nullptr);
    EXPECT_EQ(somClassResolveByName(program, "wpPopulate"), nullptr);
}

// A class built here: WPAbstract with a title override that calls the
// parent, instance data of its own, and a method it introduces.
somClassDataStructure KidClassData;
// Both structures are filled in by somBuildClass. They sit at file level because the Kid methods
// read the parent's method table and the instance data token from this one, so neither method may
// run before the build has succeeded.
somCClassDataStructure KidCClassData;
// Backs the pointer that the title override returns. It has to outlive the call, and the next
// title query overwrites it, whichever object is asked.
std::string kidTitle;

PSZ SOMLINK Kid_wpQueryTitle(WPObject *self)
{
    // The call goes through the parent's method table. An ordinary _wpQueryTitle(self) would be
    // dispatched to this override again and recurse without end.
    PSZ parentTitle = SOM_ParentCall(KidCClassData, wpQueryTitle)(self);
    kidTitle = std::string("kid of ") + (parentTitle ? parentTitle : "?");
    return kidTitle.data();
}

// Counts calls per object. The token leads to the part of the instance that belongs to Kid; the
// count is raised before it is returned, so a new object whose data starts at zero answers 1, then
// 2.
ULONG SOMLINK Kid_kidCount(SOMObject *self)
{
    auto *data = static_cast<ULONG *>(somDataResolve(self, KidCClassData.instanceDataToken));
    return data ? ++*data : 0;
}

// Builds Kid, uses one object of it, then tries builds that must fail. The order matters: the
// "taken name" case needs Kid to be registered already.
TEST(SomRuntime, BuiltClassOverridesParentCallsAndData)
{
    SOMClass *abstract = WPAbstractNewClass(1, 2);
    static const somMethodEntry intro[] = {{"kidCount", (somMethodPtr)Kid_kidCount}};
    static const somMethodEntry over[] = {{"wpQueryTitle", (somMethodPtr)Kid_wpQueryTitle}};
    somStaticClassInfo ci{};
    ci.pszClassName = "Kid";
    ci.ulMajorVersion = 1;
    ci.ulMinorVersion = 1;
    ci.parentClass = abstract;
    // Only Kid's own share of the instance is given. The runtime adds it to the parent's, which
    // the size check below confirms as the parent's size plus 4.
    ci.cbInstanceData = 4;
    ci.aNewMethods = intro;
    ci.cNewMethods = 1;
    ci.aOverrides = over;
    ci.cOverrides = 1;
    ci.pClassData = &KidClassData;
    ci.pCClassData = &KidCClassData;
    SOMClass *kid = somBuildClass(&ci);
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(KidClassData.classObject, kid);
    EXPECT_EQ(somMethodTabClass(KidCClassData.parentMtab), abstract);
    // No metaclass was named in the class information, so the parent's is taken over.
    EXPECT_STREQ(_somGetName(_somGetClass(kid)), "M_WPAbstract");   // the parent's metaclass
    EXPECT_EQ(_somGetInstanceSize(kid), _somGetInstanceSize(abstract) + 4);
    EXPECT_EQ(_somFindClass(SOMClassMgrObject, "kid", 1, 1), kid);   // names are case-blind

    WPObject *o = _somNew(kid);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(_wpSetTitle(o, "Thing"));
    EXPECT_STREQ(_wpQueryTitle(o), "kid of Thing");
    // Kid has no generated call macro for kidCount, so the method is fetched by name. The cast
    // must match the signature of Kid_kidCount exactly, because nothing checks it.
    auto count = (ULONG(SOMLINK *)(SOMObject *))somResolveByName(o, "kidCount");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count(o), 1u);
    EXPECT_EQ(count(o), 2u);
    EXPECT_TRUE(_somIsA(o, abstract));
    EXPECT_FALSE(_somIsA(o, WPFolderNewClass(0, 0)));
    EXPECT_STREQ(_somGetClassName(o), "Kid");
    EXPECT_EQ(_somNew(_somGetClass(kid)), nullptr);      // metaclass objects come from builds only
    // Frees the object only. The class stays registered, and the first failing case below depends
    // on that.
    _somFree(o);

    // Builds that fail, each with its error.
    struct Case {
        const char *what;
        somStaticClassInfo info;
        int error;
    };
    static const somMethodEntry ghost[] = {{"wpNoSuchMethod", (somMethodPtr)Kid_kidCount}};
    // The common start for the failing builds. Each case copies it and then spoils one thing, so
    // the error code can be tied to a single cause.
    somStaticClassInfo base{};
    base.ulMajorVersion = 1;
    base.parentClass = abstract;
    Case cases[] = {
        {"taken name", base, SOMERROR_ClassExists},
        {"no parent", base, SOMERROR_NoParentClass},
        {"foreign metaclass", base, SOMERROR_BadMetaClass},
        {"override of nothing", base, SOMERROR_MethodNotFound},
    };
    cases[0].info.pszClassName = "Kid";
    cases[1].info.pszClassName = "Orphan";
    cases[1].info.parentClass = nullptr;
    cases[2].info.pszClassName = "Misfit";
    // The parent's metaclass is M_WPAbstract, while this one comes from the file system branch and
    // does not fit under it.
    cases[2].info.metaClass = M_WPFolderNewClass(0, 0);
    cases[3].info.pszClassName = "Ghost";
    cases[3].info.aOverrides = ghost;
    cases[3].info.cOverrides = 1;
    for (Case &c : cases) {
        somClearLastError();
        EXPECT_EQ(somBuildClass(&c.info), nullptr) << c.what;
        EXPECT_EQ(somLastErrorCode(), c.error) << c.what;
    }
    // A failed build must not leave its name behind in the registry.
    EXPECT_EQ(_somClassFromName(SOMClassMgrObject, "Ghost"), nullptr);
}

TEST(SomRuntime, ErrorHandlerAndTraceLevelAreTheCallers)
{
    // Static so that the lambda below can write to it without a capture; a lambda that captures
    // would not convert to the plain function pointer SOMError holds.
    static int seen = 0;
    somTD_SOMError *old = SOMError;
    SOMError = [](int code, PCSZ, int) { seen = code; };
    EXPECT_EQ(WPFolderNewClass(7, 0), nullptr);
    EXPECT_EQ(seen, SOMERROR_BadVersion);
    // SOMError is global to the process, so the old handler goes back before other tests run. The
    // checks in between are expectations, which do not return early and so cannot skip this line.
    SOMError = old;
    EXPECT_EQ(SOM_TraceLevel, 0);
}

// The class library: found by module name in the current directory,
// created through its creation function, registered in the class table.
class ClassLibrary : public ::testing::Test {
protected:
    // Runs once for the whole suite. The class is registered by module name first, then the module
    // is loaded by path to reach the record of calls it exports.
    static void SetUpTestSuite()
    {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // The module name is looked up in the current directory, so the process moves there for
        // the registration and returns straight afterwards.
        ASSERT_EQ(chdir((std::string(ZEQ_TEST_BIN_DIR) + "/helpers").c_str()), 0);
        ok = WinRegisterObjectClass("WpsTest", "WPSTESTCLS");
        ASSERT_EQ(chdir(cwd), 0);
        HMODULE hmod = 0;
        char bad[260];
        ASSERT_EQ(DosLoadModule(bad, sizeof bad, helper("wpstestcls").c_str(), &hmod), (APIRET)NO_ERROR);
        PFN pfn = nullptr;
        // Ordinal 0 selects lookup by name. The export is data rather than a function, hence the
        // cast of its address to a structure pointer.
        ASSERT_EQ(DosQueryProcAddr(hmod, 0, "WpsTestCalls", &pfn), (APIRET)NO_ERROR);
        calls = reinterpret_cast<Calls *>(pfn);
    }
    static std::string helper(const char *n) { return wpstest::helper(n); }
    // Laid directly over the library's exported data, so the order and types of the fields must
    // agree with the library's own declaration.
    struct Calls {
        ULONG ulMenuModified, ulMenuSelected, ulParentMenuResult, ulOpened, ulInitData;
        HWND hwndFrame;
        ULONG ulHelpItem;
    };
    // Static because a new fixture object is made for every test, while these values are set once
    // for the suite.
    static inline HAB hab = 0;
    static inline HMQ hmq = 0;
    static inline BOOL ok = FALSE;
    static inline Calls *calls = nullptr;
};

TEST_F(ClassLibrary, LoadedByModuleNameRegisteredAndInitialised)
{
    ASSERT_TRUE(ok);
    SOMClass *cls = _somFindClass(SOMClassMgrObject, "WpsTest", 1, 1);
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(_somDescendedFrom(cls, WPAbstractNewClass(1, 2)));
    EXPECT_STREQ(_somGetName(_somGetClass(cls)), "M_WpsTest");
    EXPECT_EQ(calls->ulInitData, 1u);
    EXPECT_EQ(_wpclsQueryStyle(cls), (ULONG)(CLSSTYLE_NEVERTEMPLATE | CLSSTYLE_ABSTRACT | 0x1C));
    EXPECT_EQ(_wpclsQueryDefaultView(cls), (ULONG)(OPEN_USER + 1));

    // The library's own version check.
    HMODULE hmod = 0;
    char bad[260];
    ASSERT_EQ(DosLoadModule(bad, sizeof bad, "WPSTESTCLS", &hmod), (APIRET)ERROR_MOD_NOT_FOUND)
        << "outside its directory the module is not found by name";
    ASSERT_EQ(DosLoadModule(bad, sizeof bad, helper("wpstestcls").c_str(), &hmod), (APIRET)NO_ERROR);
    PFN pfn = nullptr;
    // Ordinal 1 with no name fetches the library's class creation function. It is called directly
    // below, first with 1.2, which is refused, then with 1.1, which returns the class already
    // registered.
    ASSERT_EQ(DosQueryProcAddr(hmod, 1, nullptr, &pfn), (APIRET)NO_ERROR);
    somClearLastError();
    // The refusal is also printed by the library. The capture has to start before the call, and
    // reading the text ends it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(reinterpret_cast<SOMClass *(SOMLINK *)(ULONG, ULONG)>(pfn)(1, 2), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WpsTestNewClass: Error, bad version numbers.\n");
    EXPECT_EQ(somLastErrorCode(), SOMERROR_BadVersion);
    EXPECT_EQ(reinterpret_cast<SOMClass *(SOMLINK *)(ULONG, ULONG)>(pfn)(1, 1), cls);

    // The class table lists it once, even when registered again.
    ASSERT_EQ(chdir((std::string(ZEQ_TEST_BIN_DIR) + "/helpers").c_str()), 0);
    EXPECT_TRUE(WinRegisterObjectClass("WpsTest", "WPSTESTCLS"));
    // A known module without the class, then a known class with an unknown module. Neither may add
    // an entry, as the count at the end shows.
    EXPECT_FALSE(WinRegisterObjectClass("NoSuchClass", "WPSTESTCLS"));
    EXPECT_FALSE(WinRegisterObjectClass("WpsTest", "NOSUCHMODULE"));
    ASSERT_EQ(chdir(ZEQ_TEST_BIN_DIR), 0);
    ULONG size = 0;
    // The first call has no buffer: it reports false but sets the size needed for the second one.
    EXPECT_FALSE(WinEnumObjectClasses(nullptr, &size));
    std::vector<char> buf(size);
    ASSERT_TRUE(WinEnumObjectClasses(reinterpret_cast<POBJCLASS>(buf.data()), &size));
    int n = 0;
    // The entries are chained by pointers and read in place, so the buffer must stay alive and
    // unresized during the walk.
    for (POBJCLASS oc = reinterpret_cast<POBJCLASS>(buf.data()); oc; oc = oc->pNext, n++) {
        EXPECT_STREQ(oc->pszClassName, "WpsTest");
        EXPECT_STREQ(oc->pszModName, "WPSTESTCLS");
    }
    EXPECT_EQ(n, 1);
}

TEST_F(ClassLibrary, PopupMenuOverrideAndParentCalls)
{
    // Where a view's frame goes: on the screen, one cascade step apart.
    SWP a{}, b{};
    ASSERT_TRUE(WinQueryTaskSizePos(hab, 0, &a));
    ASSERT_TRUE(WinQueryTaskSizePos(hab, 0, &b));
    EXPECT_GT(a.cx, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(a.x + a.cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN));
    EXPECT_NE(a.x, b.x);
    EXPECT_FALSE(WinQueryTaskSizePos(hab, 0, nullptr));

    // A copy by value, taken before anything is done here, so the later checks compare increases
    // rather than totals.
    const Calls base = *calls;    // other tests of this run use the class too
    HOBJECT h = WinCreateObject("WpsTest", "Menu test", "", "<WP_DESKTOP>", CO_FAILIFEXISTS);
    ASSERT_NE(h, NULLHANDLE);
    WPObject *o = WpsObjectFromHandle(h);
    ASSERT_NE(o, nullptr);
    // A child of HWND_OBJECT is never shown, yet it answers menu messages like any other menu.
    HWND menu = WinCreateWindow(HWND_OBJECT, WC_MENU, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, NULL, NULL);
    ASSERT_NE(menu, NULLHANDLE);
    EXPECT_TRUE(_wpModifyPopupMenu(o, menu, NULLHANDLE, 0));
    EXPECT_EQ(calls->ulMenuModified, base.ulMenuModified + 1);
    // The class's item first, then the items its parents add.
    std::vector<std::string> texts;
    LONG n = LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < n; i++) {
        // Texts are fetched by item id, so each position is first turned into an id.
        SHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), 0));
        char t[64] = "";
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof t), MPFROMP(t));
        texts.push_back(t);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"~Test item", "~Open", "~Help", "~Delete"}));

    // "~Open" goes to the parent, which opens the class's default view.
    EXPECT_TRUE(_wpMenuItemSelected(o, NULLHANDLE, WPMENUID_OPEN));
    EXPECT_EQ(calls->ulParentMenuResult, (ULONG)TRUE);
    EXPECT_EQ(calls->ulOpened, base.ulOpened + 1);
    ASSERT_NE(calls->hwndFrame, NULLHANDLE);
    HWND frame = calls->hwndFrame;
    char title[64] = "";
    WinQueryWindowText(frame, sizeof title, title);
    EXPECT_STREQ(title, "WPS Test");
    // An open view is entered in the object's use list. The view data follows directly after the
    // USEITEM header, which is why use + 1 points to it. Passing the found item back continues the
    // search, and null there proves that one view is listed.
    PUSEITEM use = _wpFindUseItem(o, USAGE_OPENVIEW, nullptr);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(reinterpret_cast<PVIEWITEM>(use + 1)->handle, frame);
    EXPECT_EQ(_wpFindUseItem(o, USAGE_OPENVIEW, use), nullptr);
    // Its own item switches to the open view instead of opening another;
    // so does a view asked for again.
    EXPECT_TRUE(_wpMenuItemSelected(o, NULLHANDLE, WPMENUID_USER + 2));
    EXPECT_EQ(calls->ulMenuSelected, base.ulMenuSelected + 1);
    EXPECT_EQ(_wpViewObject(o, NULLHANDLE, OPEN_DEFAULT, 0), frame);
    EXPECT_EQ(calls->ulOpened, base.ulOpened + 1);
    EXPECT_FALSE(_wpMenuItemSelected(o, NULLHANDLE, 0x7777));
    // Sent, not posted, so the frame has dealt with it before the next line looks for its entry in
    // the use list.
    WinSendMsg(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(_wpFindUseItem(o, USAGE_OPENVIEW, nullptr), nullptr);
    EXPECT_FALSE(_wpDeleteFromObjUseList(o, use));
    WinDestroyWindow(menu);
    EXPECT_TRUE(WinDestroyObject(h));
    EXPECT_EQ(WpsObjectFromHandle(h), nullptr);
}

// An abstract object made by one process is there for the next one: the
// test starts itself again with a filter that runs only the reader.
TEST_F(ClassLibrary, AbstractObjectSurvivesARestart)
{
    // The branch taken by the second process. It returns before the code that starts a child,
    // otherwise every child would start another.
    if (getenv("WPSTEST_CHILD")) {
        HOBJECT h = WinQueryObject("<WPSTEST_KEPT>");
        ASSERT_NE(h, NULLHANDLE);
        WPObject *o = WpsObjectFromHandle(h);
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(_somGetClassName(o), "WpsTest");
        EXPECT_STREQ(_wpQueryTitle(o), "Kept object");
        EXPECT_EQ(_wpQueryFolder(o), WpsQueryDesktop());
        return;
    }
    HOBJECT h = WinCreateObject("WpsTest", "Kept object", "OBJECTID=<WPSTEST_KEPT>", "<WP_DESKTOP>", 0);
    ASSERT_NE(h, NULLHANDLE);
    // The object id decides what counts as existing. With CO_FAILIFEXISTS the second creation is
    // refused; with CO_UPDATEIFEXISTS it returns the first handle, and the title "Again" does not
    // replace "Kept object".
    EXPECT_EQ(WinCreateObject("WpsTest", "Again", "OBJECTID=<WPSTEST_KEPT>", "<WP_DESKTOP>", CO_FAILIFEXISTS),
              NULLHANDLE);
    EXPECT_EQ(WinCreateObject("WpsTest", "Again", "OBJECTID=<WPSTEST_KEPT>", "<WP_DESKTOP>", CO_UPDATEIFEXISTS), h);
    EXPECT_STREQ(_wpQueryTitle(WpsObjectFromHandle(h)), "Kept object");
    EXPECT_EQ(WinCreateObject("WpsTest", "x", "", "<NO_SUCH_FOLDER>", 0), NULLHANDLE);
    EXPECT_EQ(WinCreateObject("WPProgram", "x", "", "<WP_DESKTOP>", 0), NULLHANDLE);

    char exe[4096];
    // readlink does not end the text with a zero, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    // The child inherits WPSTEST_ROOT and so opens the same desktop and profile. This process is
    // still running then, so the object must have reached the profile already.
    std::string cmd = std::string("WPSTEST_CHILD=1 '") + exe +
                      "' --gtest_filter=ClassLibrary.AbstractObjectSurvivesARestart >" + wpstest::root() +
                      "/child.log 2>&1";
    int rc = system(cmd.c_str());
    std::ifstream log(wpstest::root() + "/child.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rc, 0) << cmd << "\n" << text;
    // The exit code alone is not enough: a filter that matches no test also ends with 0.
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
}

} // namespace
