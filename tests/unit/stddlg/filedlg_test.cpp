// The standard file dialog as the program search and the bitmap search run
// it, over a real directory tree mapped as drive D:, driven by the keyboard
// from inside its modal loop.
#include "stddlgtest.hpp"
#include "os2test_dos.h"
#include "responder.hpp"
#include "snapshot.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// Builds a throwaway directory tree, maps it as drive D: and drives the modal file dialog over it.
// The tests fill a FILEDLG, register a callback with a Responder and then call WinFileDlg, which
// blocks until the dialog ends. The callback runs inside that call, so it must send the keys that
// close the dialog and copy the control contents into locals captured by reference. The result
// fields and those copies are checked after WinFileDlg returns.
class FileDlgTest : public StdDlgTest {
protected:
    std::string root;
    void SetUp() override
    {
        StdDlgTest::SetUp();
        char tmpl[] = "/tmp/zeqfdlgXXXXXX";
        // mkdtemp writes the final name over the six X characters, so the template has to be a
        // writable array.
        root = mkdtemp(tmpl);
        // mkdir creates one level at a time, so TOOLS must come before TOOLS/MY APP.
        for (const char *d : {"/TOOLS", "/TOOLS/MY APP", "/PICS"})
            mkdir((root + d).c_str(), 0755);
        for (const char *f : {"/TOOLS/MY APP/RUN.CMD", "/TOOLS/edit.exe", "/PICS/sky.bmp",
                              "/PICS/Gr\xc3\xbcn Bild.bmp", "/PICS/notes.txt"})
            std::ofstream(root + f) << "x";
        // D:\TOOLS\edit.exe resolves to TOOLS/edit.exe below root. The variable must be set before
        // the drive map is reloaded.
        std::string map = "C:=/;D:=" + root;
        setenv("OS2_DRIVES", map.c_str(), 1);
        os2test::reloadDriveMap();
        DosSetDefaultDisk(3);
        DosSetCurrentDir("\\");
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + root + "'";
        if (system(cmd.c_str()) != 0) {
        }
        StdDlgTest::TearDown();
    }
    // Zeroing leaves every field not set here null or 0. The initial path must fit szFullFile with
    // its terminator.
    static FILEDLG search(PCSZ initial, ULONG fl = FDS_CENTER | FDS_PRELOAD_VOLINFO | FDS_OPEN_DIALOG)
    {
        FILEDLG fd;
        memset(&fd, 0, sizeof fd);
        fd.cbSize = sizeof fd;
        fd.fl = fl;
        fd.pszTitle = (PSZ) "Zeq File Search";
        strcpy(fd.szFullFile, initial);
        return fd;
    }
    // Returns the list box rows in display order with leading blanks kept, since the directory
    // list shows depth by indentation.
    static std::vector<std::string> rows(HWND dlg, ULONG id)
    {
        std::vector<std::string> v;
        HWND lb = WinWindowFromID(dlg, id);
        LONG n = LONGFROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
        for (LONG i = 0; i < n; ++i) {
            char buf[CCHMAXPATH] = "";
            WinSendMsg(lb, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
            v.push_back(buf);
        }
        return v;
    }
    static std::string text(HWND dlg, ULONG id)
    {
        char buf[CCHMAXPATH] = "";
        WinQueryDlgItemText(dlg, id, sizeof buf, buf);
        return buf;
    }
    // Pumping the queue after typing lets the caller read the controls' new state at once. A
    // newline in the string acts as Enter.
    static void keys(const char *s)
    {
        os2test::typeText(s);
        os2test::pumpMessages();
    }
    // A character key passes 0 as vk and its character in ch, as in key(0, 'i', KC_ALT).
    static void key(ULONG vk, ULONG ch = 0, ULONG shift = 0)
    {
        os2test::key(vk, ch, shift);
        os2test::pumpMessages();
    }
};

using Rows = std::vector<std::string>;

TEST_F(FileDlgTest, ProgramSearchWalksIntoADirectoryWithABlankByKeyboard)
{
    FILEDLG fd = search("D:\\*");
    os2test::Responder r;
    Rows rootDirs, appDirs, appFiles;
    std::string drive, title;
    r.onDialog(DID_FILE_DIALOG, [&](HWND dlg) {
        char buf[64];
        WinQueryWindowText(dlg, sizeof buf, buf);
        title = buf;
        drive = text(dlg, DID_DRIVE_CB);
        rootDirs = rows(dlg, DID_DIRECTORY_LB);
        EXPECT_EQ(text(dlg, DID_FILENAME_ED), "*");
        EXPECT_TRUE(rows(dlg, DID_FILES_LB).empty());
        keys("TOOLS\\MY APP\n");            // a directory typed: browse, not end
        appDirs = rows(dlg, DID_DIRECTORY_LB);
        appFiles = rows(dlg, DID_FILES_LB);
        EXPECT_EQ(text(dlg, DID_FILENAME_ED), "*");
        EXPECT_FALSE(os2test::snapshotWindow(dlg, "file_dialog").empty());
        key(0, 'i', KC_ALT);                 // "F~ile:" -> the file list
        key(VK_DOWN);
        EXPECT_EQ(text(dlg, DID_FILENAME_ED), "RUN.CMD");
        key(VK_NEWLINE);
    });
    HWND h = WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd);
    EXPECT_NE(h, NULLHANDLE);
    // The handle is non-null after Cancel as well, so lReturn is what tells OK from Cancel.
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_EQ(fd.lSRC, FDS_SUCCESSFUL);
    EXPECT_STREQ(fd.szFullFile, "D:\\TOOLS\\MY APP\\RUN.CMD");
    EXPECT_EQ(title, "Zeq File Search");
    EXPECT_EQ(drive, "D:");
    // Each level indents by two blanks. After the walk the list holds the path down to MY APP, and
    // the sibling PICS is gone.
    EXPECT_EQ(rootDirs, (Rows{"D:\\", "  PICS", "  TOOLS"}));
    EXPECT_EQ(appDirs, (Rows{"D:\\", "  TOOLS", "    MY APP"}));
    EXPECT_EQ(appFiles, (Rows{"RUN.CMD"}));
}

TEST_F(FileDlgTest, BitmapSearchPatternInTheCurrentDirectoryKeepsNonAsciiNames)
{
    // Drive 4 is D:, so the bare pattern is resolved against D:\PICS. It matches without regard to
    // case: *.BMP finds sky.bmp but not notes.txt.
    DosSetDefaultDisk(4);
    DosSetCurrentDir("\\PICS");
    FILEDLG fd = search("*.BMP");
    os2test::Responder r;
    Rows files;
    bool stayedOpen = false;
    r.onDialog(DID_FILE_DIALOG, [&](HWND dlg) {
        files = rows(dlg, DID_FILES_LB);
        // A file that does not exist does not end an open dialog.
        WinSetDlgItemText(dlg, DID_FILENAME_ED, "missing.bmp");
        key(VK_NEWLINE);
        stayedOpen = WinIsWindowVisible(dlg);
        key(0, 'i', KC_ALT);
        // End moves to sky.bmp and Home back to the first row, so Enter must return the non-ASCII
        // name.
        key(VK_END);
        key(VK_HOME);
        key(VK_NEWLINE);
    });
    WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(files, (Rows{"Gr\xc3\xbcn Bild.bmp", "sky.bmp"}));
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_STREQ(fd.szFullFile, "D:\\PICS\\Gr\xc3\xbcn Bild.bmp");
    // The dialog browsed without moving the process's current directory.
    char cur[CCHMAXPATH];
    ULONG cb = sizeof cur;
    // The path comes back without drive or leading backslash, hence PICS.
    DosQueryCurrentDir(4, (PBYTE)cur, &cb);
    EXPECT_STREQ(cur, "PICS");
}

TEST_F(FileDlgTest, CancelAndSaveAs)
{
    FILEDLG fd = search("D:\\PICS\\*");
    os2test::Responder r;
    r.onDialog(DID_FILE_DIALOG, [&](HWND dlg) {
        // The name is typed without Enter, so Escape must discard it even though the file exists.
        keys("sky.bmp");
        key(VK_ESC);
    });
    HWND h = WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd);
    EXPECT_NE(h, NULLHANDLE);
    EXPECT_EQ(fd.lReturn, DID_CANCEL);
    EXPECT_STREQ(fd.szFullFile, "D:\\PICS\\*");   // nothing chosen, nothing changed

    FILEDLG save = search("D:\\PICS\\", FDS_SAVEAS_DIALOG);
    r.onDialog(DID_FILE_DIALOG, [&](HWND dlg) {
        // The quotes enclose a name with a blank and are stripped from the result. Unlike the open
        // dialog, save-as accepts a file that does not exist.
        WinSetDlgItemText(dlg, DID_FILENAME_ED, "\"new name.txt\"");
        key(VK_NEWLINE);
    });
    WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &save);
    EXPECT_EQ(save.lReturn, DID_OK);
    EXPECT_STREQ(save.szFullFile, "D:\\PICS\\new name.txt");
}

TEST_F(FileDlgTest, BadStartsAreSafe)
{
    FILEDLG fd = search("D:\\*");
    fd.cbSize = 300;
    // No Responder exists yet, so both bad calls must return without entering the modal loop.
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &fd), NULLHANDLE);
    EXPECT_EQ(fd.lSRC, FDS_ERR_INVALID_VERSION);
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, nullptr), NULLHANDLE);

    struct Case {
        std::string initial;
        std::string dir0;     // first directory row
        std::string typed;    // then typed and Enter; the dialog must stay
    };
    // An unusable drive, directory or name falls back to C:\, the current directory from SetUp,
    // while surplus parent steps stop at D:\. The 259 letters plus terminator fill the 260-byte
    // szFullFile exactly.
    const Case cases[] = {
        {"Q:\\*", "C:\\", "Q:\\X.EXE"},                  // no such drive
        {"D:\\..\\..\\..\\*", "D:\\", "..\\..\\..\\..\\"}, // never above the root
        {std::string(259, 'A'), "C:\\", std::string(250, '\\') + "x"},
        {"D:\\NOSUCH\\DIR\\*.EXE", "C:\\", "*"},
    };
    for (const Case &c : cases) {
        FILEDLG f;
        memset(&f, 0, sizeof f);
        f.cbSize = sizeof f;
        f.fl = FDS_OPEN_DIALOG;
        memset(f.szFullFile, 'A', sizeof f.szFullFile);   // no terminator
        // Copies the terminator too. For Q:\* that is 5 bytes, and the letters left behind it
        // would show up if the dialog read past the end.
        memcpy(f.szFullFile, c.initial.data(), std::min(c.initial.size() + 1, sizeof f.szFullFile));
        os2test::Responder r;
        Rows dirs;
        bool open = false;
        r.onDialog(DID_FILE_DIALOG, [&](HWND dlg) {
            dirs = rows(dlg, DID_DIRECTORY_LB);
            WinSetDlgItemText(dlg, DID_FILENAME_ED, c.typed.c_str());
            key(VK_NEWLINE);
            // Recorded before Escape closes the dialog. Together with DID_CANCEL below it shows
            // that the typed text did not end it.
            open = WinIsWindowVisible(dlg);
            key(VK_ESC);
        });
        WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &f);
        // Must be an ASSERT, because dirs[0] is read next and an empty list has no first row.
        ASSERT_FALSE(dirs.empty()) << c.initial;
        EXPECT_EQ(dirs[0], c.dir0) << c.initial;
        EXPECT_TRUE(open) << c.initial;
        EXPECT_EQ(f.lReturn, DID_CANCEL) << c.initial;
    }
}

} // namespace
