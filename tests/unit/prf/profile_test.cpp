// Prf* calls on real files: values, lists, deletion, several writes in one
// save, shared state, the well-known profiles, foreign files, failing saves
// and two processes saving the same profile.
#include "pmprf.h"
#include "pmerr.h"
#include "../../../platform/prf/iniformat.hpp"
#include "os2test_prf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Replaces the whole content. The stream closes on return, so the bytes are in the file before the
// caller goes on.
void spit(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// Names come in the order readdir gives them, which is unspecified, so comparing the whole list is
// reliable only for a single entry. Hidden files are included, which lets tests notice leftover
// temporary files.
std::vector<std::string> dirEntries(const std::string &dir)
{
    std::vector<std::string> out;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// Reads the image with the INI reader directly and not through a Prf handle, so tests see what is
// on disk and not what the library holds in memory.
os2::prf::IniData parse(const std::string &img, os2::prf::IniReadReport *rep = nullptr)
{
    return os2::prf::readIni(reinterpret_cast<const unsigned char *>(img.data()), img.size(), rep);
}

// Gives each test a new, empty directory. The profile at path does not exist until a test writes
// it, so open() normally starts from a missing file.
class Profile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array.
        char tmpl[] = "/tmp/prftest.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/ZEQ.INI";
    }
    void TearDown() override
    {
        // rmdir needs an empty directory. unlink removes files, links and FIFOs but not
        // directories, so a test that makes a subdirectory has to remove it itself.
        for (const std::string &e : dirEntries(dir))
            unlink((dir + "/" + e).c_str());
        rmdir(dir.c_str());
    }
    HINI open() { return PrfOpenProfile(0, path.c_str()); }

    std::string dir, path;
};

} // namespace

TEST_F(Profile, ValuesRoundTripThroughTheFile)
{
    HINI h = open();
    ASSERT_NE(h, NULLHANDLE);
    ULONG status = 0x605a;
    // The bytes after the text are zero. The whole array is written, so the stored value has 61
    // bytes and not 7.
    char font[61] = "8.Helv";
    ASSERT_TRUE(PrfWriteProfileData(h, "Desktop", "Desktop Status", &status, sizeof status));
    ASSERT_TRUE(PrfWriteProfileData(h, "Desktop", "Window Font", font, sizeof font));
    ASSERT_TRUE(PrfWriteProfileString(h, "Desktop", "Name", "Desktop"));
    // The integer query must skip the leading blank and stop at the x, giving -42.
    ASSERT_TRUE(PrfWriteProfileString(h, "Spooler", "Number", " -42x"));
    ASSERT_TRUE(PrfCloseProfile(h));

    // The file alone holds everything.
    os2::prf::IniReadReport rep;
    os2::prf::IniData onDisk = parse(slurp(path), &rep);
    EXPECT_EQ(rep.skipped, 0u);
    ASSERT_NE(onDisk.findKey("Desktop", "Window Font"), nullptr);
    EXPECT_EQ(onDisk.findKey("Desktop", "Window Font")->data, std::string(font, sizeof font));
    // A string is stored with its NUL: 7 characters make 8 bytes.
    EXPECT_EQ(onDisk.findKey("Desktop", "Name")->data, std::string("Desktop", 8));

    h = open();
    ASSERT_NE(h, NULLHANDLE);
    // The length goes both ways: the size of the buffer on the call, the number of bytes copied on
    // return.
    ULONG got = 0, len = sizeof got;
    EXPECT_TRUE(PrfQueryProfileData(h, "Desktop", "Desktop Status", &got, &len));
    EXPECT_EQ(got, 0x605aUL);
    EXPECT_EQ(len, 4UL);

    char text[61] = {0};
    len = sizeof text;
    EXPECT_TRUE(PrfQueryProfileData(h, "Desktop", "Window Font", text, &len));
    EXPECT_EQ(len, 61UL);
    EXPECT_STREQ(text, "8.Helv");

    char s[20];
    EXPECT_EQ(PrfQueryProfileString(h, "Desktop", "Name", "dflt", s, sizeof s), 8UL);
    EXPECT_STREQ(s, "Desktop");
    EXPECT_EQ(PrfQueryProfileInt(h, "Spooler", "Number", 7), -42L);
    // Text that does not start with a number gives the caller's default, just like the missing key
    // below.
    EXPECT_EQ(PrfQueryProfileInt(h, "Desktop", "Name", 7), 7L);
    EXPECT_EQ(PrfQueryProfileInt(h, "Desktop", "Nothing", 7), 7L);
    EXPECT_TRUE(PrfCloseProfile(h));
}

TEST_F(Profile, QueriesOfMissingOrLongValues)
{
    HINI h = open();
    ASSERT_NE(h, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileString(h, "App", "Long", std::string(100, 'x').c_str()));

    // A buffer smaller than the value gets its first bytes, and the size.
    char buf[61];
    // The filler makes bytes the query did not write show up in the comparison.
    std::memset(buf, '#', sizeof buf);
    ULONG len = sizeof buf;
    EXPECT_TRUE(PrfQueryProfileData(h, "App", "Long", buf, &len));
    EXPECT_EQ(len, 61UL);
    // Data cut to the buffer gets no terminator: all 61 bytes are from the value, so buf must not
    // be used as a C string here.
    EXPECT_EQ(std::string(buf, 61), std::string(61, 'x'));
    ULONG size = 0;
    EXPECT_TRUE(PrfQueryProfileSize(h, "App", "Long", &size));
    // 100 characters and the NUL.
    EXPECT_EQ(size, 101UL);

    // The string form is cut and still terminated.
    char s[10];
    // The returned count includes the NUL: nine characters and the terminator fill the 10 bytes.
    EXPECT_EQ(PrfQueryProfileString(h, "App", "Long", nullptr, s, sizeof s), 10UL);
    EXPECT_STREQ(s, "xxxxxxxxx");

    len = sizeof buf;
    // Reading the last error also resets it, so the check below cannot be met by an error from an
    // earlier call.
    WinGetLastError(0);
    EXPECT_FALSE(PrfQueryProfileData(h, "App", "Missing", buf, &len));
    EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, PMERR_NOT_IN_IDX));
    EXPECT_FALSE(PrfQueryProfileData(h, "Missing", "Long", buf, &len));
    EXPECT_FALSE(PrfQueryProfileSize(h, "App", "Missing", &size));
    EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, PMERR_NOT_IN_IDX));
    // The default is returned as if it were the stored value: six characters and the NUL make 7.
    EXPECT_EQ(PrfQueryProfileString(h, "App", "Missing", "8.Helv", s, sizeof s), 7UL);
    EXPECT_STREQ(s, "8.Helv");
    // Without a default a missing key returns 0, but the buffer is still made an empty string.
    EXPECT_EQ(PrfQueryProfileString(h, "App", "Missing", nullptr, s, sizeof s), 0UL);
    EXPECT_STREQ(s, "");

    // Bad handles and parameters fail without touching anything.
    const std::string before = slurp(path);
    EXPECT_FALSE(PrfQueryProfileData(0x1234, "App", "Long", buf, &len));
    EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_INI_FILE_HANDLE));
    EXPECT_FALSE(PrfQueryProfileData(h, "App", "Long", buf, nullptr));
    EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_PARM));
    EXPECT_FALSE(PrfWriteProfileData(h, nullptr, "k", "v", 1));
    EXPECT_FALSE(PrfWriteProfileData(h, "", "k", "v", 1));
    // One byte more than a 16-bit length can hold. buf has only 61 bytes, so the length has to be
    // refused before any data is read.
    EXPECT_FALSE(PrfWriteProfileData(h, "App", "k", buf, 65536));
    EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_PARM));
    EXPECT_EQ(slurp(path), before);
    EXPECT_FALSE(PrfCloseProfile(0x1234));
    EXPECT_TRUE(PrfCloseProfile(h));
    // A closed handle is as invalid as one that never existed, for a second close as well as for
    // the write below.
    EXPECT_FALSE(PrfCloseProfile(h));
    EXPECT_FALSE(PrfWriteProfileString(h, "App", "k", "v"));
    EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_INI_FILE_HANDLE));
}

TEST_F(Profile, ListsOfApplicationsAndKeys)
{
    HINI h = open();
    ASSERT_NE(h, NULLHANDLE);
    // A null key asks for the names in an application, and a null application for the names of all
    // applications. The size is asked first and must match exactly what the query then copies. The
    // checks are EXPECT because ASSERT cannot be used in a lambda that returns a value.
    auto list = [&](PCSZ app) {
        ULONG size = 0;
        EXPECT_TRUE(PrfQueryProfileSize(h, app, nullptr, &size));
        std::string buf(size, '#');
        ULONG len = size;
        EXPECT_TRUE(PrfQueryProfileData(h, app, nullptr, buf.data(), &len));
        EXPECT_EQ(len, size);
        return buf;
    };
    // An empty list is just its final NUL, so its size is 1 and not 0.
    EXPECT_EQ(list(nullptr), std::string("\0", 1));

    PrfWriteProfileString(h, "Zeq Desktop Configuration", "X Size", "1");
    PrfWriteProfileString(h, "Zeq Spooler Configuration", "X Size", "2");
    // Goes back to the first application, which must then be listed once with both keys.
    PrfWriteProfileString(h, "Zeq Desktop Configuration", "Y Size", "3");
    // Each name has 25 characters and a NUL, and one more NUL ends the list: 26 + 26 + 1 = 53.
    EXPECT_EQ(list(nullptr),
              std::string("Zeq Desktop Configuration\0Zeq Spooler Configuration\0\0", 53));
    EXPECT_EQ(list("Zeq Desktop Configuration"), std::string("X Size\0Y Size\0\0", 15));

    ULONG size = 0;
    // The key list of an unknown application is an error, unlike the list of applications in an
    // empty profile.
    EXPECT_FALSE(PrfQueryProfileSize(h, "Nobody", nullptr, &size));

    // The string form of a list keeps its separators.
    char s[64];
    // The list has 7 + 7 + 1 = 15 bytes, and the string form adds a terminator of its own.
    EXPECT_EQ(PrfQueryProfileString(h, "Zeq Desktop Configuration", nullptr, nullptr, s, sizeof s), 16UL);
    EXPECT_EQ(std::string(s, 15), std::string("X Size\0Y Size\0\0", 15));
    PrfCloseProfile(h);
}

TEST_F(Profile, DeletingKeysAndApplications)
{
    HINI h = open();
    ASSERT_NE(h, NULLHANDLE);
    PrfWriteProfileString(h, "A", "k1", "1");
    PrfWriteProfileString(h, "A", "k2", "2");
    PrfWriteProfileString(h, "B", "k", "3");
    PrfWriteProfileString(h, "C", "k", "4");

    // A null data pointer deletes the key. With a null key as well, as for C below, the whole
    // application goes.
    EXPECT_TRUE(PrfWriteProfileData(h, "A", "k1", nullptr, 0));
    EXPECT_FALSE(PrfWriteProfileData(h, "A", "k1", nullptr, 0));   // already gone
    EXPECT_TRUE(PrfWriteProfileString(h, "B", "k", nullptr));      // last key: B goes
    EXPECT_TRUE(PrfWriteProfileData(h, "C", nullptr, nullptr, 0));
    EXPECT_FALSE(PrfWriteProfileData(h, "C", nullptr, nullptr, 0));

    // The handle is still open, so this shows that each deletion reached the file without waiting
    // for the close.
    os2::prf::IniData d = parse(slurp(path));
    ASSERT_EQ(d.apps().size(), 1u);
    EXPECT_EQ(d.apps()[0].name, "A");
    ASSERT_EQ(d.apps()[0].keys.size(), 1u);
    EXPECT_EQ(d.apps()[0].keys[0].name, "k2");
    ULONG size = 0;
    EXPECT_FALSE(PrfQueryProfileSize(h, "B", nullptr, &size));
    PrfCloseProfile(h);
}

TEST_F(Profile, HandlesToOneFileShareState)
{
    HINI h1 = open();
    // Another spelling of the same path. The handles differ, but both must lead to one shared
    // state.
    std::string other = dir + "/./ZEQ.INI";
    HINI h2 = PrfOpenProfile(0, other.c_str());
    ASSERT_NE(h1, NULLHANDLE);
    ASSERT_NE(h2, NULLHANDLE);
    EXPECT_NE(h1, h2);
    ASSERT_TRUE(PrfWriteProfileString(h1, "A", "k", "one"));
    char s[8];
    EXPECT_EQ(PrfQueryProfileString(h2, "A", "k", "", s, sizeof s), 4UL);
    EXPECT_STREQ(s, "one");
    EXPECT_TRUE(PrfCloseProfile(h1));
    // Closing h1 must not take away the state that h2 still uses.
    ASSERT_TRUE(PrfWriteProfileString(h2, "A", "k", "two"));
    EXPECT_TRUE(PrfCloseProfile(h2));
    EXPECT_EQ(parse(slurp(path)).findKey("A", "k")->data, std::string("two", 4));

    // Through a symbolic link: the file behind it changes, the link stays.
    std::string link = dir + "/LINK.INI";
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    HINI h3 = PrfOpenProfile(0, link.c_str());
    ASSERT_NE(h3, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileString(h3, "A", "k", "three"));
    PrfCloseProfile(h3);
    struct stat st;
    // lstat looks at the link itself where stat would follow it. A save that put its new file at
    // the link's own path would leave a regular file here.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(parse(slurp(path)).findKey("A", "k")->data, std::string("three", 6));
}

TEST_F(Profile, OS2PathsNameHostFiles)
{
    // The default drive map puts C: at the host's root.
    std::string os2 = "C:" + dir + "/ZEQ.INI";
    for (char &c : os2)
        if (c == '/')
            c = '\\';
    HINI h = PrfOpenProfile(0, os2.c_str());
    ASSERT_NE(h, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileString(h, "A", "k", "v"));
    PrfCloseProfile(h);
    EXPECT_NE(parse(slurp(path)).findKey("A", "k"), nullptr);
}

TEST_F(Profile, ForeignFileOpensAndIsReplacedOnlyByAWrite)
{
    const std::string text = "[Desktop]\nDebug Flag=3\n";
    spit(path, text);
    HINI h = open();
    ASSERT_NE(h, NULLHANDLE);
    ULONG size = 0;
    // A file without the INI signature opens as an empty profile, hence the list size of 1.
    EXPECT_TRUE(PrfQueryProfileSize(h, nullptr, nullptr, &size));
    EXPECT_EQ(size, 1UL);
    // Neither the open nor the query may touch the foreign text. The write below is what replaces
    // it.
    EXPECT_EQ(slurp(path), text);
    ASSERT_TRUE(PrfWriteProfileString(h, "A", "k", "v"));
    PrfCloseProfile(h);

    os2::prf::IniReadReport rep;
    os2::prf::IniData d = parse(slurp(path), &rep);
    EXPECT_TRUE(rep.signatureOk);
    ASSERT_EQ(d.apps().size(), 1u);
    EXPECT_NE(d.findKey("A", "k"), nullptr);

    // A directory where the file should be cannot be a profile.
    std::string sub = dir + "/SUB.INI";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    EXPECT_EQ(PrfOpenProfile(0, sub.c_str()), NULLHANDLE);
    // Removed here because TearDown uses unlink, which does not remove directories.
    rmdir(sub.c_str());
    // The open must also fail when the directories above the file do not exist.
    EXPECT_EQ(PrfOpenProfile(0, (dir + "/no/such/dir/X.INI").c_str()), NULLHANDLE);
}

TEST_F(Profile, FailedSaveKeepsTheOldFileAndState)
{
    HINI h = open();
    ASSERT_NE(h, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileString(h, "A", "k", "old"));
    const std::string before = slurp(path);

    // Nothing written, and a half-written temporary file.
    for (size_t after : {size_t(0), size_t(10)}) {
        SCOPED_TRACE(after);
        // Set again in each round. The write after the loop succeeds without any reset, so one
        // injection makes one save fail.
        os2test::injectSaveFailure(ENOSPC, after);
        EXPECT_FALSE(PrfWriteProfileString(h, "A", "k", "new"));
        EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, PMERR_INI_WRITE_FAIL));
        EXPECT_EQ(slurp(path), before);
    }
    char s[8];
    // The failed value must not stay in memory either: a query still gives "old" and its NUL, 4
    // bytes.
    EXPECT_EQ(PrfQueryProfileString(h, "A", "k", "", s, sizeof s), 4UL);
    EXPECT_STREQ(s, "old");
    EXPECT_EQ(dirEntries(dir), std::vector<std::string>{"ZEQ.INI"});   // no temporary left

    ASSERT_TRUE(PrfWriteProfileString(h, "A", "k", "new"));
    EXPECT_EQ(parse(slurp(path)).findKey("A", "k")->data, std::string("new", 4));
    PrfCloseProfile(h);
}

TEST_F(Profile, AListOfWritesIsOneSaveOfAllOrNone)
{
    HINI h = open();
    // A second handle to the same file, used below to see whether a failed list leaks into the
    // shared state.
    HINI other = open();
    ASSERT_NE(h, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileString(h, "A", "gone", "x"));
    ASSERT_TRUE(PrfWriteProfileString(h, "A", "k1", "old"));
    const std::string before = slurp(path);
    struct stat st0;
    ASSERT_EQ(stat(path.c_str(), &st0), 0);

    ULONG n = 7;
    // One list that replaces, adds and deletes, and sets k1 twice. The items apply in order, so k1
    // ends as "newer".
    const PRFWRITEITEM good[] = {
        {"A", "k1", "new", 4}, {"B", "n", &n, sizeof n}, {"A", "gone", nullptr, 0},
        {"A", "k1", "newer", 6},   // a later item wins
    };
    // Each bad list leaves the file and the state as they were.
    const PRFWRITEITEM badName[] = {good[0], {"", "k", "v", 1}};
    const PRFWRITEITEM badDelete[] = {good[0], {"A", "missing", nullptr, 0}};
    // A nonzero inject is the errno with which the save of that row is made to fail. The other
    // rows must fail before anything is saved.
    struct {
        const PRFWRITEITEM *items;
        ULONG count;
        int inject;
        ULONG error;
    } bad[] = {
        {badName, 2, 0, PMERR_INVALID_PARM},
        {badDelete, 2, 0, PMERR_NOT_IN_IDX},
        {good, 4, ENOSPC, PMERR_INI_WRITE_FAIL},
        {nullptr, 1, 0, PMERR_INVALID_PARM},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.error);
        if (b.inject)
            os2test::injectSaveFailure(b.inject, 10);
        EXPECT_FALSE(PrfWriteProfileDataList(h, b.count, b.items));
        EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, b.error));
        EXPECT_EQ(slurp(path), before);
        char s[8];
        EXPECT_EQ(PrfQueryProfileString(other, "A", "k1", "", s, sizeof s), 4UL);
        EXPECT_STREQ(s, "old");
    }
    EXPECT_FALSE(PrfWriteProfileDataList(0x1234, 4, good));
    EXPECT_EQ(WinGetLastError(0), MAKEERRORID(SEVERITY_ERROR, PMERR_INVALID_INI_FILE_HANDLE));
    // A null list is fine when the count is 0, while the same pointer with a count of 1 is refused
    // above.
    EXPECT_TRUE(PrfWriteProfileDataList(h, 0, nullptr));

    // All of it in the file when the call returns, through one new file.
    ASSERT_TRUE(PrfWriteProfileDataList(h, 4, good));
    struct stat st1;
    ASSERT_EQ(stat(path.c_str(), &st1), 0);
    // A different inode shows that the save put a new file in place of the old one instead of
    // writing into it.
    EXPECT_NE(st1.st_ino, st0.st_ino);
    os2::prf::IniData d = parse(slurp(path));
    ASSERT_NE(d.findKey("A", "k1"), nullptr);
    EXPECT_EQ(d.findKey("A", "k1")->data, std::string("newer", 6));
    ASSERT_NE(d.findKey("B", "n"), nullptr);
    EXPECT_EQ(d.findKey("B", "n")->data, std::string(reinterpret_cast<char *>(&n), 4));
    EXPECT_EQ(d.findKey("A", "gone"), nullptr);
    ULONG got = 0, len = sizeof got;
    EXPECT_TRUE(PrfQueryProfileData(other, "B", "n", &got, &len));
    EXPECT_EQ(got, 7UL);

    // The same values again: nothing to save, the file stays.
    const PRFWRITEITEM same[] = {good[3], good[1]};
    EXPECT_TRUE(PrfWriteProfileDataList(h, 2, same));
    struct stat st2;
    ASSERT_EQ(stat(path.c_str(), &st2), 0);
    // An unchanged inode means that no new file was made.
    EXPECT_EQ(st2.st_ino, st1.st_ino);

    // A list saved while another process saved since keeps that save too.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running the exit handlers and stream flushes it inherited from
    // the test program.
    if (child == 0)
        _exit(PrfWriteProfileString(h, "Child", "k", "c") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const PRFWRITEITEM after[] = {{"A", "k2", "2", 2}};
    ASSERT_TRUE(PrfWriteProfileDataList(h, 1, after));
    d = parse(slurp(path));
    // The parent's memory never had this key. It survives only if the save reads the file again
    // before applying the list.
    EXPECT_NE(d.findKey("Child", "k"), nullptr);
    EXPECT_NE(d.findKey("A", "k2"), nullptr);
    PrfCloseProfile(h);
    PrfCloseProfile(other);
}

TEST_F(Profile, AFifoInThePlaceOfTheFileIsRefusedAtOnce)
{
    // A plain open of a FIFO for reading blocks until something opens it for writing, which
    // nothing does here.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // In a child with an alarm: a hang ends it instead of the suite.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGALRM is not handled here, so it kills a hanging child after 5 seconds. WIFEXITED is
        // then false, which tells a hang from an open that wrongly succeeds and exits with 1.
        alarm(5);
        _exit(PrfOpenProfile(0, path.c_str()) == NULLHANDLE ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the open hung on the FIFO";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(Profile, WhatAKilledSaveLeftBesideTheFileGoesWithTheNextSave)
{
    HINI h = open();
    ASSERT_NE(h, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileString(h, "A", "k", "1"));
    // A save killed after it made its new file leaves that file behind.
    spit(dir + "/.ZEQ.INI.new", "half a profile");
    ASSERT_TRUE(PrfWriteProfileString(h, "A", "k", "2"));
    // dirEntries lists names with a leading dot too, so the leftover would show here if the save
    // had not replaced or removed it.
    EXPECT_EQ(dirEntries(dir), std::vector<std::string>{"ZEQ.INI"});
    EXPECT_EQ(parse(slurp(path)).findKey("A", "k")->data, std::string("2", 2));
    PrfCloseProfile(h);
}

TEST_F(Profile, TwoProcessesSavingNeverLoseOrTearTheFile)
{
    HINI h = open();
    ASSERT_NE(h, NULLHANDLE);
    ASSERT_TRUE(PrfWriteProfileString(h, "Shared", "start", "1"));

    constexpr int kWrites = 40;
    // The fork comes after the open and the first write, so both processes start from the same
    // handle and the same state.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's copy of the state goes stale with every save of the
        // parent: each save must take the lock and re-read first.
        bool ok = true;
        for (int i = 0; i < kWrites; ++i)
            ok = PrfWriteProfileString(h, "Child", ("c" + std::to_string(i)).c_str(), "x") && ok;
        _exit(ok ? 0 : 1);
    }
    // As in the child, the call stands before && ok, so all 40 writes are made even if one fails.
    bool ok = true;
    for (int i = 0; i < kWrites; ++i)
        ok = PrfWriteProfileString(h, "Parent", ("p" + std::to_string(i)).c_str(), "y") && ok;
    int status = 0;
    // The child has to be finished before the file is checked, or some of its keys could still be
    // missing.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ok);
    // A save of another process after this one's last is seen by a query.
    pid_t late = fork();
    ASSERT_GE(late, 0);
    if (late == 0)
        _exit(PrfWriteProfileString(h, "Late", "k", "z") ? 0 : 1);
    ASSERT_EQ(waitpid(late, &status, 0), late);
    ULONG size = 0;
    // The parent's state predates this key, so the query has to notice that the file has changed
    // and read it again.
    EXPECT_TRUE(PrfQueryProfileSize(h, "Late", "k", &size));
    PrfCloseProfile(h);

    os2::prf::IniReadReport rep;
    os2::prf::IniData d = parse(slurp(path), &rep);
    // Nothing skipped means that the file is whole, with no record torn by the two writers.
    EXPECT_EQ(rep.skipped, 0u);
    ASSERT_NE(d.findApp("Child"), nullptr);
    ASSERT_NE(d.findApp("Parent"), nullptr);
    // A save from a stale copy would drop keys the other process had just added, so both counts
    // must be the full 40.
    EXPECT_EQ(d.findApp("Child")->keys.size(), size_t(kWrites));
    EXPECT_EQ(d.findApp("Parent")->keys.size(), size_t(kWrites));
    EXPECT_NE(d.findKey("Shared", "start"), nullptr);
}

TEST(WellKnownProfiles, LiveInTheConfigDirectoryAndAreMadeOnFirstWrite)
{
    char tmpl[] = "/tmp/prfhome.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string home = tmpl;
    // Set before the first Prf call of this test, so that the profiles are made in the temporary
    // directory and not in the user's own configuration. It is not restored and stays set for the
    // rest of the process.
    setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
    const std::string user = home + "/cfg/os2/OS2.INI";
    const std::string sys = home + "/cfg/os2/OS2SYS.INI";

    ULONG size = 0;
    // A profile whose file does not exist yet reads as empty and is not an error.
    EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, nullptr, nullptr, &size));
    EXPECT_EQ(size, 1UL);
    EXPECT_TRUE(slurp(user).empty());          // reading creates nothing

    ASSERT_TRUE(PrfWriteProfileString(HINI_USERPROFILE, "PM_Fonts", "u", "user"));
    ASSERT_TRUE(PrfWriteProfileString(HINI_SYSTEMPROFILE, "PM_Fonts", "s", "system"));
    // A write through HINI_PROFILE goes to the user profile. The failing size query on the system
    // profile below confirms that it went nowhere else.
    ASSERT_TRUE(PrfWriteProfileString(HINI_PROFILE, "Both", "k", "to user"));
    EXPECT_NE(parse(slurp(user)).findKey("Both", "k"), nullptr);
    EXPECT_NE(parse(slurp(sys)).findKey("PM_Fonts", "s"), nullptr);

    // HINI_PROFILE looks in the user profile first, then the system one.
    char s[16];
    // The key is only in the system profile, so the lookup has to go on after the user profile
    // misses: "system" and its NUL are 7 bytes.
    EXPECT_EQ(PrfQueryProfileString(HINI_PROFILE, "PM_Fonts", "s", "", s, sizeof s), 7UL);
    EXPECT_STREQ(s, "system");
    std::string keys(32, '#');
    ULONG len = ULONG(keys.size());
    EXPECT_TRUE(PrfQueryProfileData(HINI_PROFILE, "PM_Fonts", nullptr, keys.data(), &len));
    // A list through HINI_PROFILE joins the keys of both files, the user's first: 2 + 2 bytes and
    // the final NUL make 5.
    EXPECT_EQ(keys.substr(0, len), std::string("u\0s\0\0", 5));
    EXPECT_FALSE(PrfQueryProfileSize(HINI_SYSTEMPROFILE, "Both", "k", &size));
    // The well-known handles were never opened by the caller, and closing one is refused.
    EXPECT_FALSE(PrfCloseProfile(HINI_USERPROFILE));

    // Removed from the inside out, since rmdir takes only empty directories. The writes above made
    // both cfg and os2.
    unlink(user.c_str());
    unlink(sys.c_str());
    rmdir((home + "/cfg/os2").c_str());
    rmdir((home + "/cfg").c_str());
    rmdir(home.c_str());
}
