// Drives, OS/2 paths, current directories, files and the drive-scan
// device requests.
#include "dostest.hpp"

#include <algorithm>

using dostest::root;

namespace {
::testing::Environment *const env = ::testing::AddGlobalTestEnvironment(new dostest::DriveEnv);

// Returns the current directory of a drive, where 0 means the current drive and 1 is A:. The
// result carries neither drive letter nor leading backslash, so a root comes back as "".
std::string queryDir(ULONG drive)
{
    BYTE buf[CCHMAXPATH];
    // On entry the length is the size of the buffer; when that is too small, the call puts the
    // needed size here.
    ULONG len = sizeof buf;
    EXPECT_EQ(DosQueryCurrentDir(drive, buf, &len), (APIRET)NO_ERROR);
    return (char *)buf;
}

// One path to resolve, the code expected for it and, on success, the host path it must lead to.
struct PathCase {
    const char *os2;
    ULONG rc;
    const char *host;   // relative to the scratch root; nullptr: not checked
};

// Parts that exist take their spelling from the disk, whatever the caller typed. A last part that
// does not exist is kept as given, so that a new file can be named.
TEST(Paths, ResolveWithCaseInsensitiveLookup)
{
    // Start at C:\, because "docs" and "\DOCS\notes.txt" in the table depend on the current drive
    // and directory.
    ASSERT_EQ(DosSetDefaultDisk(3), (APIRET)NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("\\"), (APIRET)NO_ERROR);
    // Besides case, the table covers forward slashes, "." and "..", and ".." above the root, which
    // stays at the root. A missing directory in the middle and a file used as a directory both
    // give ERROR_PATH_NOT_FOUND.
    const PathCase cases[] = {
        {"C:\\PROGRAM FILES\\app\\run.exe", NO_ERROR, "/c/Program Files/App/Run.EXE"},
        {"c:/docs/README.TXT", NO_ERROR, "/c/docs/readme.txt"},
        {"C:\\docs\\new.txt", NO_ERROR, "/c/docs/new.txt"},
        {"\\DOCS\\notes.txt", NO_ERROR, "/c/docs/Notes.TXT"},
        {"docs", NO_ERROR, "/c/docs"},
        {"C:\\docs\\..\\docs\\.\\readme.txt", NO_ERROR, "/c/docs/readme.txt"},
        {"C:\\..\\..\\docs", NO_ERROR, "/c/docs"},
        {"E:", NO_ERROR, "/e"},
        {"C:\\nodir\\file.txt", ERROR_PATH_NOT_FOUND, nullptr},
        {"C:\\docs\\readme.txt\\x", ERROR_PATH_NOT_FOUND, nullptr},
        {"Q:\\x", ERROR_INVALID_DRIVE, nullptr},
        {"C:\\a<b", ERROR_INVALID_NAME, nullptr},
    };
    for (const auto &c : cases) {
        std::string host;
        EXPECT_EQ(os2test::hostPath(c.os2, host), c.rc) << c.os2;
        if (c.host) {
            EXPECT_EQ(host, root() + c.host) << c.os2;
        }
    }
    // 3 + 300 = 303 characters, more than the 260 of CCHMAXPATH.
    std::string longPath = "C:\\" + std::string(300, 'x');
    std::string host;
    EXPECT_EQ(os2test::hostPath(longPath.c_str(), host), (ULONG)ERROR_FILENAME_EXCED_RANGE);
}

TEST(Paths, HostPathsBackToOs2Form)
{
    EXPECT_EQ(os2test::os2Path(root() + "/c/docs/readme.txt"), "C:\\docs\\readme.txt");
    // A drive root keeps its backslash, while a trailing slash below the root is dropped.
    EXPECT_EQ(os2test::os2Path(root() + "/e"), "E:\\");
    EXPECT_EQ(os2test::os2Path(root() + "/e/sub/"), "E:\\sub");
    // The deepest drive wins over Z: = /.
    EXPECT_EQ(os2test::os2Path(dostest::helper("recordargs")), "H:\\recordargs");
    // No other drive holds this path, so it falls to Z:.
    EXPECT_EQ(os2test::os2Path("/etc/passwd"), "Z:\\etc\\passwd");
    // A sibling directory whose name starts like a drive's is not on it.
    std::string sibling = root() + "/cx", expect = "Z:";
    // Build the expected Z: form by turning each slash round. A plain prefix comparison would take
    // "/cx" for drive C:, whose directory is "/c"; the match has to end at a path separator.
    for (char ch : sibling)
        expect += ch == '/' ? '\\' : ch;
    EXPECT_EQ(os2test::os2Path(sibling), expect);
}

// Each drive remembers its own directory, and the host working directory follows the current
// drive.
TEST(Paths, PerDriveCurrentDirectories)
{
    ULONG disk = 0, map = 0;
    ASSERT_EQ(DosSetDefaultDisk(3), (APIRET)NO_ERROR);
    // The disk number counts from 1 but the map bits from 0: C: is disk 3 and bit 2.
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), (APIRET)NO_ERROR);
    EXPECT_EQ(disk, 3u);
    // A, C, D, E, H and Z are mapped.
    EXPECT_EQ(map, (1u << 0) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 7) | (1u << 25));

    // Typed as "\DOCS", it reads back below as "docs", the spelling on the disk.
    ASSERT_EQ(DosSetCurrentDir("\\DOCS"), (APIRET)NO_ERROR);
    ASSERT_EQ(DosSetCurrentDir("E:\\SUB"), (APIRET)NO_ERROR);   // E's directory, C stays current
    EXPECT_EQ(queryDir(0), "docs");
    EXPECT_EQ(queryDir(5), "sub");
    char cwd[4096];
    // The process's real working directory has to move too, or host calls with relative names
    // would look elsewhere.
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), root() + "/c/docs");

    // Changing the drive alone brings back the directory set for E: above, without another
    // DosSetCurrentDir.
    ASSERT_EQ(DosSetDefaultDisk(5), (APIRET)NO_ERROR);
    EXPECT_EQ(queryDir(0), "sub");
    EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), root() + "/e/sub");
    std::string host;
    // Without a backslash after the colon the path starts at C:'s remembered directory, although
    // E: is current.
    EXPECT_EQ(os2test::hostPath("C:readme.txt", host), (ULONG)NO_ERROR);   // C's own directory
    EXPECT_EQ(host, root() + "/c/docs/readme.txt");
    ASSERT_EQ(DosSetDefaultDisk(3), (APIRET)NO_ERROR);
    EXPECT_EQ(queryDir(0), "docs");

    // Failures leave the state alone.
    EXPECT_EQ(DosSetCurrentDir("\\nodir"), (APIRET)ERROR_PATH_NOT_FOUND);
    // The path exists but is a file, so it cannot become the current directory.
    EXPECT_EQ(DosSetCurrentDir("\\docs\\readme.txt"), (APIRET)ERROR_PATH_NOT_FOUND);
    // 2 is B:, which is not mapped; 27 lies past Z:, which is 26.
    EXPECT_EQ(DosSetDefaultDisk(2), (APIRET)ERROR_INVALID_DRIVE);
    EXPECT_EQ(DosSetDefaultDisk(27), (APIRET)ERROR_INVALID_DRIVE);
    EXPECT_EQ(queryDir(0), "docs");
    // "docs" needs 5 bytes with its NUL; 3 are too few, and the length comes back as 5.
    BYTE small[3];
    ULONG len = sizeof small;
    EXPECT_EQ(DosQueryCurrentDir(0, small, &len), (APIRET)ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(len, 5u);
    len = sizeof small;
    EXPECT_EQ(DosQueryCurrentDir(2, small, &len), (APIRET)ERROR_INVALID_DRIVE);

    // Back to the root, which also shows that a root is reported as an empty string.
    ASSERT_EQ(DosSetCurrentDir("\\"), (APIRET)NO_ERROR);
    EXPECT_EQ(queryDir(0), "");
}

// One file is created, read, emptied, moved, copied and deleted; each step builds on the state the
// one before it left.
TEST(Files, OpenReadWriteSeekAndInfo)
{
    HFILE hf = 0;
    ULONG action = 0, n = 0;
    // Opening a missing file without leave to create it gives ERROR_OPEN_FAILED, not
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(DosOpen("C:\\work\\f.dat", &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW,
                      OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr), (APIRET)ERROR_OPEN_FAILED);
    ASSERT_EQ(DosOpen("C:\\WORK\\f.dat", &hf, &action, 0, FILE_NORMAL,
                      OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS,
                      OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYWRITE, nullptr), (APIRET)NO_ERROR);
    EXPECT_EQ(action, (ULONG)FILE_CREATED);
    ASSERT_EQ(DosWrite(hf, "0123456789", 10, &n), (APIRET)NO_ERROR);
    EXPECT_EQ(n, 10u);
    ULONG pos = 0;
    // Four bytes back from the end of ten is position 6.
    ASSERT_EQ(DosSetFilePtr(hf, -4, FILE_END, &pos), (APIRET)NO_ERROR);
    EXPECT_EQ(pos, 6u);
    char buf[8] = {};
    // Eight bytes are asked for and four are left: a short read is no error, and n tells the
    // length.
    ASSERT_EQ(DosRead(hf, buf, sizeof buf, &n), (APIRET)NO_ERROR);
    EXPECT_EQ(std::string(buf, n), "6789");
    // A position before the start of the file is refused.
    EXPECT_EQ(DosSetFilePtr(hf, -1, FILE_BEGIN, &pos), (APIRET)ERROR_NEGATIVE_SEEK);
    FILESTATUS3 fs{};
    ASSERT_EQ(DosQueryFileInfo(hf, FIL_STANDARD, &fs, sizeof fs), (APIRET)NO_ERROR);
    EXPECT_EQ(fs.cbFile, 10u);
    EXPECT_EQ(DosClose(hf), (APIRET)NO_ERROR);
    EXPECT_EQ(DosClose(hf), (APIRET)ERROR_INVALID_HANDLE);

    // The file exists under another case and the flags say nothing about existing files, which
    // means fail.
    EXPECT_EQ(DosOpen("C:\\work\\F.DAT", &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_CREATE_IF_NEW,
                      OPEN_ACCESS_READONLY, nullptr), (APIRET)ERROR_OPEN_FAILED);
    // Replacing empties the file; DosQueryPathInfo below then reports 0 bytes.
    ASSERT_EQ(DosOpen("C:\\work\\F.DAT", &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_REPLACE_IF_EXISTS,
                      OPEN_ACCESS_WRITEONLY, nullptr), (APIRET)NO_ERROR);
    EXPECT_EQ(action, (ULONG)FILE_TRUNCATED);
    DosClose(hf);

    ASSERT_EQ(DosQueryPathInfo("c:\\work\\f.dat", FIL_STANDARD, &fs, sizeof fs), (APIRET)NO_ERROR);
    EXPECT_EQ(fs.cbFile, 0u);
    EXPECT_EQ(fs.attrFile & FILE_DIRECTORY, 0u);
    ASSERT_EQ(DosQueryPathInfo("C:\\docs", FIL_STANDARD, &fs, sizeof fs), (APIRET)NO_ERROR);
    EXPECT_NE(fs.attrFile & FILE_DIRECTORY, 0u);
    char full[CCHMAXPATH];
    // The full name comes back with the spelling on the disk and a capital drive letter.
    ASSERT_EQ(DosQueryPathInfo("c:\\DOCS\\readme.TXT", FIL_QUERYFULLNAME, full, sizeof full), (APIRET)NO_ERROR);
    EXPECT_STREQ(full, "C:\\docs\\readme.txt");

    EXPECT_EQ(DosCreateDir("C:\\work\\new", nullptr), (APIRET)NO_ERROR);
    EXPECT_EQ(DosCreateDir("C:\\work\\new", nullptr), (APIRET)ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosMove("C:\\work\\f.dat", "C:\\work\\new\\g.dat"), (APIRET)NO_ERROR);
    // A move does not cross drives. The refused file must stay where it is, since the copy below
    // reads it.
    EXPECT_EQ(DosMove("C:\\work\\new\\g.dat", "E:\\g.dat"), (APIRET)ERROR_NOT_SAME_DEVICE);
    EXPECT_EQ(DosCopy("C:\\work\\new\\g.dat", "C:\\work\\h.dat", 0), (APIRET)NO_ERROR);
    // Option 0 does not allow overwriting, so the second copy onto the same target fails.
    EXPECT_EQ(DosCopy("C:\\work\\new\\g.dat", "C:\\work\\h.dat", 0), (APIRET)ERROR_ACCESS_DENIED);
    // DosDelete is for files; the directory goes through DosDeleteDir further down, after its file
    // is gone.
    EXPECT_EQ(DosDelete("C:\\work\\new"), (APIRET)ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosDelete("C:\\work\\new\\g.dat"), (APIRET)NO_ERROR);
    EXPECT_EQ(DosDelete("C:\\work\\new\\g.dat"), (APIRET)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DosDeleteDir("C:\\work\\new"), (APIRET)NO_ERROR);
    EXPECT_EQ(DosDelete("C:\\work\\h.dat"), (APIRET)NO_ERROR);
}

// Runs a whole search in batches of up to four records and returns the names sorted, since the
// order of a directory search is not fixed.
std::vector<std::string> findAll(const char *fileSpec, ULONG attr)
{
    std::vector<std::string> names;
    // HDIR_CREATE asks for a new handle. If it is still there at the end, no search was opened and
    // there is nothing to close.
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 buf[4];
    ULONG count = 4;
    APIRET rc = DosFindFirst(fileSpec, &h, attr, buf, sizeof buf, &count, FIL_STANDARD);
    while (rc == NO_ERROR) {
        auto *p = (char *)buf;
        for (ULONG i = 0; i < count; i++) {
            auto *f = (FILEFINDBUF3 *)p;
            names.push_back(std::string(f->achName, f->cchName));
            // Records are chained by offset, not by the size of the structure. The count ends the
            // loop, so the last record's offset does not matter.
            p += f->oNextEntryOffset;
        }
        // The call overwrites count with the number of records returned, so the capacity has to be
        // set again before each call.
        count = 4;
        rc = DosFindNext(h, buf, sizeof buf, &count);
    }
    // Running out of matches is the one proper end, also for a search that finds nothing.
    EXPECT_EQ(rc, (APIRET)ERROR_NO_MORE_FILES) << fileSpec;
    if (h != HDIR_CREATE)
        DosFindClose(h);
    // Sorting goes by byte value, so capitals come first: "Notes.TXT" before "readme.txt".
    std::sort(names.begin(), names.end());
    return names;
}

// The attributes widen the search: dot files appear only with FILE_HIDDEN, "." and ".." only with
// FILE_DIRECTORY. MUST_HAVE_DIRECTORY narrows it to directories.
TEST(Files, FindWithWildcardsAndAttributes)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(findAll("C:\\docs\\*.txt", FILE_NORMAL), (V{"Notes.TXT", "readme.txt"}));
    EXPECT_EQ(findAll("C:\\DOCS\\r?ADME.*", FILE_NORMAL), (V{"readme.txt"}));
    EXPECT_EQ(findAll("C:\\docs\\*.*", FILE_NORMAL), (V{"Notes.TXT", "readme.txt"}));
    EXPECT_EQ(findAll("C:\\docs\\*", FILE_NORMAL | FILE_HIDDEN), (V{".hidden", "Notes.TXT", "readme.txt"}));
    EXPECT_EQ(findAll("C:\\docs\\*", FILE_DIRECTORY), (V{".", "..", "Notes.TXT", "readme.txt"}));
    EXPECT_EQ(findAll("C:\\*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY), (V{"Program Files", "docs", "work"}));
    HDIR h = HDIR_CREATE;
    FILEFINDBUF3 buf;
    ULONG count = 1;
    // An existing directory without a match and a missing directory are told apart by their codes.
    EXPECT_EQ(DosFindFirst("C:\\docs\\*.bak", &h, FILE_NORMAL, &buf, sizeof buf, &count, FIL_STANDARD),
              (APIRET)ERROR_NO_MORE_FILES);
    EXPECT_EQ(DosFindFirst("C:\\nodir\\*", &h, FILE_NORMAL, &buf, sizeof buf, &count, FIL_STANDARD),
              (APIRET)ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosFindNext(0x7777, &buf, sizeof buf, &count), (APIRET)ERROR_INVALID_HANDLE);
}

TEST(Devices, DriveScanRequestsAnswerFromTheDriveMap)
{
    HFILE hcd = 0;
    ULONG action = 0;
    ASSERT_EQ(DosOpen("\\DEV\\CD-ROM2$", &hcd, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                      OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr), (APIRET)NO_ERROR);
    // Filled with 0xffff so that an answer left unwritten cannot pass for a drive count or number.
    USHORT data[2] = {0xffff, 0xffff};
    ULONG dlen = sizeof data;
    ASSERT_EQ(DosDevIOCtl(hcd, IOCTL_CDROMDISK2, CDROMDISK2_DRIVELETTERS, nullptr, 0, nullptr,
                          data, sizeof data, &dlen), (APIRET)NO_ERROR);
    EXPECT_EQ(data[0], 1);   // one CD-ROM drive
    EXPECT_EQ(data[1], 3);   // D: (0 = A:)
    BYTE b = 0;
    // The CD-ROM device handle answers its own category; a disk request on it is refused.
    EXPECT_EQ(DosDevIOCtl(hcd, IOCTL_DISK, DSK_BLOCKREMOVABLE, nullptr, 0, nullptr, &b, 1, nullptr),
              (APIRET)ERROR_NOT_SUPPORTED);
    DosClose(hcd);

    // A 1 in fixed means the medium cannot be removed, so A: and the CD-ROM drive D: expect 0.
    struct { const char *drive; APIRET open; BYTE fixed; } cases[] = {
        {"A:", NO_ERROR, 0}, {"C:", NO_ERROR, 1}, {"D:", NO_ERROR, 0}, {"e:", NO_ERROR, 1},
        {"B:", ERROR_INVALID_DRIVE, 0},
    };
    for (const auto &c : cases) {
        HFILE h = 0;
        // OPEN_FLAGS_DASD opens the drive as a whole, not a file on it.
        APIRET rc = DosOpen(c.drive, &h, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                            OPEN_FLAGS_DASD | OPEN_FLAGS_FAIL_ON_ERROR | OPEN_FLAGS_NOINHERIT |
                                OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READONLY, nullptr);
        ASSERT_EQ(rc, c.open) << c.drive;
        // B: is not mapped, so there is no handle to ask or close.
        if (rc != NO_ERROR)
            continue;
        BYTE parm[2] = {0, 0};
        ULONG plen = sizeof parm;
        // 0xff is neither expected answer, so a byte left unwritten shows up.
        BYTE fixed = 0xff;
        dlen = 1;
        EXPECT_EQ(DosDevIOCtl(h, IOCTL_DISK, DSK_BLOCKREMOVABLE, parm, sizeof parm, &plen, &fixed, 1, &dlen),
                  (APIRET)NO_ERROR) << c.drive;
        EXPECT_EQ(fixed, c.fixed) << c.drive;
        EXPECT_EQ(DosDevIOCtl(h, 0x55, 1, nullptr, 0, nullptr, &fixed, 1, nullptr), (APIRET)ERROR_INVALID_CATEGORY);
        EXPECT_EQ(DosClose(h), (APIRET)NO_ERROR);
    }
}

} // namespace
