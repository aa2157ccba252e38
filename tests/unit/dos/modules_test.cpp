// Modules by name, exports by ordinal and by name, DOSCALL1.
#include "dostest.hpp"

namespace {

// The test module lies in the helper directory (drive H:).
struct InHelperDir {
    ULONG disk = 0, map = 0;
    InHelperDir()
    {
        // The old drive must be read before the switch below, or the destructor would have nothing
        // to go back to.
        DosQueryCurrentDisk(&disk, &map);
        // Drive numbers count from 1 = A:, so 'H' - 'A' + 1 gives 8.
        DosSetDefaultDisk('H' - 'A' + 1);
        // The path has no drive letter, so it applies to the drive just made current; the order of
        // these two calls matters.
        DosSetCurrentDir("\\");
    }
    // Only the current drive is put back; H: keeps its root as current directory.
    ~InHelperDir() { DosSetDefaultDisk(disk); }
};

// Two loads that differ only in case must yield one handle with two uses on it, so the frees at
// the end have to match the loads.
TEST(Modules, LoadByNameFromTheCurrentDirectory)
{
    HMODULE hmod = 0, again = 0;
    char err[32] = "untouched";
    {
        // The directory switch lasts only for the loads. Everything after this block goes by
        // handle or by the name of a loaded module, so the current drive no longer matters.
        InHelperDir here;
        ASSERT_EQ(DosLoadModule(err, sizeof err, "ZeqTestMod", &hmod), (APIRET)NO_ERROR) << err;
        ASSERT_EQ(DosLoadModule(err, sizeof err, "ZEQTESTMOD", &again), (APIRET)NO_ERROR);
    }
    EXPECT_EQ(hmod, again);

    PFN pfn = nullptr;
    // With a null name the ordinal picks the entry.
    ASSERT_EQ(DosQueryProcAddr(hmod, 1, nullptr, &pfn), (APIRET)NO_ERROR);
    EXPECT_EQ(((ULONG (APIENTRY *)(void))pfn)(), 42u);
    ASSERT_EQ(DosQueryProcAddr(hmod, 7, nullptr, &pfn), (APIRET)NO_ERROR);
    EXPECT_EQ(((ULONG (APIENTRY *)(ULONG))pfn)(21), 42u);
    // Ordinal 3 is data, not code: the returned address is read as a ULONG instead of being
    // called.
    ASSERT_EQ(DosQueryProcAddr(hmod, 3, nullptr, &pfn), (APIRET)NO_ERROR);
    EXPECT_EQ(*(ULONG *)(void *)pfn, 0x1234u);
    // Ordinal 0 leaves the choice to the name.
    ASSERT_EQ(DosQueryProcAddr(hmod, 0, "ZEQTEST_Twice", &pfn), (APIRET)NO_ERROR);
    EXPECT_EQ(((ULONG (APIENTRY *)(ULONG))pfn)(5), 10u);
    ASSERT_EQ(DosQueryProcAddr(hmod, 0, "zeqtest_answer", &pfn), (APIRET)NO_ERROR);   // table names
    EXPECT_EQ(((ULONG (APIENTRY *)(void))pfn)(), 42u);
    // Three failures, three codes: an ordinal without an entry, an unknown name and a handle that
    // no load returned.
    EXPECT_EQ(DosQueryProcAddr(hmod, 2, nullptr, &pfn), (APIRET)ERROR_INVALID_ORDINAL);
    EXPECT_EQ(DosQueryProcAddr(hmod, 0, "NoSuchEntry", &pfn), (APIRET)ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(DosQueryProcAddr(0x7777, 1, nullptr, &pfn), (APIRET)ERROR_INVALID_HANDLE);

    char name[CCHMAXPATH];
    ASSERT_EQ(DosQueryModuleName(hmod, sizeof name, name), (APIRET)NO_ERROR);
    EXPECT_STREQ(name, "H:\\zeqtestmod.so");
    HMODULE found = 0;
    EXPECT_EQ(DosQueryModuleHandle("ZEQTESTMOD", &found), (APIRET)NO_ERROR);
    EXPECT_EQ(found, hmod);
    void *dl = nullptr;
    std::string host;
    // The handle leads to the host library and its file, and the host library must lead back to
    // the same handle.
    ASSERT_TRUE(os2test::moduleInfo(hmod, &dl, &host));
    EXPECT_EQ(host, dostest::helper("zeqtestmod.so"));
    EXPECT_EQ(os2test::moduleFromDlHandle(dl), hmod);

    // Two loads, two frees; then the handle is gone.
    EXPECT_EQ(DosFreeModule(hmod), (APIRET)NO_ERROR);
    EXPECT_EQ(DosQueryProcAddr(hmod, 1, nullptr, &pfn), (APIRET)NO_ERROR);
    EXPECT_EQ(DosFreeModule(hmod), (APIRET)NO_ERROR);
    EXPECT_EQ(DosFreeModule(hmod), (APIRET)ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosQueryModuleHandle("ZeqTestMod", &found), (APIRET)ERROR_MOD_NOT_FOUND);
}

// A failed load must report in the buffer which module was at fault, without its directory:
// "H:\nosuch.so" leaves "nosuch.so".
TEST(Modules, MissingModulesNameThemselves)
{
    struct { const char *name; APIRET rc; const char *buf; } cases[] = {
        {"NoSuchMod", ERROR_MOD_NOT_FOUND, "NoSuchMod"},
        {"H:\\nosuch.so", ERROR_MOD_NOT_FOUND, "nosuch.so"},
        {"ZeqTestMod", ERROR_MOD_NOT_FOUND, "ZeqTestMod"},   // not in the current directory here
        {"H:\\recordargs", ERROR_BAD_EXE_FORMAT, "recordargs"},   // a program, not a library
    };
    for (const auto &c : cases) {
        char err[64] = "";
        HMODULE h = 0;
        EXPECT_EQ(DosLoadModule(err, sizeof err, c.name, &h), c.rc) << c.name;
        EXPECT_STREQ(err, c.buf);
    }
    // Four bytes hold three characters and the NUL, so "NoSuchMod" is cut to "NoS" and the load
    // still reports the missing module, not a short buffer.
    char tiny[4] = "xyz";
    HMODULE h = 0;
    EXPECT_EQ(DosLoadModule(tiny, sizeof tiny, "NoSuchMod", &h), (APIRET)ERROR_MOD_NOT_FOUND);
    EXPECT_STREQ(tiny, "NoS");
    // By path with the program's own spelling.
    EXPECT_EQ(DosLoadModule(tiny, sizeof tiny, "h:\\ZEQTESTMOD", &h), (APIRET)NO_ERROR);
    EXPECT_EQ(DosFreeModule(h), (APIRET)NO_ERROR);
}

TEST(Modules, Doscall1SetsTheExtendedLibpath)
{
    HMODULE hmod = 0;
    char err[32] = "";
    ASSERT_EQ(DosLoadModule(err, sizeof err, "DOSCALL1", &hmod), (APIRET)NO_ERROR) << err;
    PFN set = nullptr, query = nullptr;
    // Ordinal 998 sets the extended path and 999 queries it, as the casts below show.
    ASSERT_EQ(DosQueryProcAddr(hmod, 998, nullptr, &set), (APIRET)NO_ERROR);
    ASSERT_EQ(DosQueryProcAddr(hmod, 999, nullptr, &query), (APIRET)NO_ERROR);
    auto pfnSet = (PFNSETEXTLIBPATH)set;
    auto pfnQuery = (PFNQUERYEXTLIBPATH)query;
    // BEGIN has to be set first, because the END value below refers to it through %BEGINLIBPATH%.
    EXPECT_EQ(pfnSet("C:\\DLL", BEGIN_LIBPATH), (APIRET)NO_ERROR);
    EXPECT_EQ(pfnSet("E:\\LIB;%BEGINLIBPATH%", END_LIBPATH), (APIRET)NO_ERROR);
    char buf[1024];
    ASSERT_EQ(pfnQuery(buf, BEGIN_LIBPATH), (APIRET)NO_ERROR);
    EXPECT_STREQ(buf, "C:\\DLL");
    // The direct call must see what was set through the pointer, so both ways share one setting.
    ASSERT_EQ(DosQueryExtLIBPATH(buf, END_LIBPATH), (APIRET)NO_ERROR);
    EXPECT_STREQ(buf, "E:\\LIB;C:\\DLL");
    EXPECT_EQ(os2test::extLibpath(END_LIBPATH), "E:\\LIB;C:\\DLL");
    // An empty string and a null pointer are both accepted; after the null, the END part reads
    // back empty.
    EXPECT_EQ(pfnSet("", BEGIN_LIBPATH), (APIRET)NO_ERROR);
    EXPECT_EQ(pfnSet(nullptr, END_LIBPATH), (APIRET)NO_ERROR);
    ASSERT_EQ(pfnQuery(buf, END_LIBPATH), (APIRET)NO_ERROR);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(pfnSet("x", 3), (APIRET)ERROR_INVALID_PARAMETER);
    // 1024 characters need 1025 bytes with the NUL, which is already too long.
    EXPECT_EQ(pfnSet(std::string(1024, 'x').c_str(), BEGIN_LIBPATH), (APIRET)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosFreeModule(hmod), (APIRET)NO_ERROR);
}

} // namespace
