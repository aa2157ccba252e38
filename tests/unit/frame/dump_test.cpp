// The window-tree dump, called directly and by SIGUSR1.
#include "frame_fixture.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

// Builds a frame with a nested menu and a filled list box, has the window tree written to a text
// file, and checks the lines. Dump::SetUp makes the same tree for both tests, and checkDump()
// looks for it by handle, id and text, using indentation as depth. One test calls the dump
// function and reads the file at once. The other raises SIGUSR1 and keeps pumping messages until
// the file is complete. The quotes in this item's text are there to test escaping.
const MTI aDumpSub[] = {{MIS_TEXT, MIA_CHECKED, 201, "~Sub \"quoted\"", 0, nullptr}};
const MENUTEMPLATE mtDumpSub = MENU_TEMPLATE(0, 0, aDumpSub);
// The first item owns a submenu and the second does not, so the dump has to go one level down and
// come back up.
const MTI aDumpBar[] = {
    {MIS_SUBMENU | MIS_TEXT, 0, 200, "~Tools", 0, &mtDumpSub},
    {MIS_TEXT, 0, 210, "~About", 0, nullptr},
};
const MENUTEMPLATE mtDumpBar = MENU_TEMPLATE(300, MS_ACTIONBAR, aDumpBar);

OS2_RESOURCES_BEGIN(dumptest)
OS2_RESOURCE(RT_MENU, 300, &mtDumpBar)
OS2_RESOURCES_END(dumptest)

std::vector<std::string> readLines(const std::string &path)
{
    // A file that cannot be opened gives an empty list, which lets the signal test poll before the
    // file exists.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Two leading spaces make one level: four spaces give 2, and an odd space is rounded down.
size_t depthOf(const std::string &l)
{
    size_t n = 0;
    while (n < l.size() && l[n] == ' ')
        n++;
    return n / 2;
}

// Returns the first match or -1, so callers compare the result with a lower bound before indexing.
int findLine(const std::vector<std::string> &lines, const std::string &needle)
{
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].find(needle) != std::string::npos)
            return (int)i;
    return -1;
}

class Dump : public FrameTest {
protected:
    HWND hwndFrame = 0;
    void SetUp() override
    {
        ULONG fcf = FCF_TITLEBAR | FCF_MENU | FCF_SIZEBORDER;
        hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, kClientClass, "Dump me", 0, 0, 300, nullptr);
        ASSERT_TRUE(hwndFrame);
        // These four numbers come back in checkDump() as "pos 10,20 size 200x150".
        WinSetWindowPos(hwndFrame, 0, 10, 20, 200, 150, SWP_MOVE | SWP_SIZE);
        // The id 77 is what checkDump() searches for as 0x004d. The list is a child of the client
        // but is owned by the frame.
        HWND hwndList = WinCreateWindow(WinWindowFromID(hwndFrame, FID_CLIENT), WC_LISTBOX, "", WS_VISIBLE, 5, 5,
                                        100, 60, hwndFrame, HWND_TOP, 77, nullptr, nullptr);
        // The second entry starts with four spaces to show that list text is written untrimmed.
        for (const char *t : {"Clock", "    Tools >>"})
            WinSendMsg(hwndList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t));
    }
    void TearDown() override
    {
        // Goes before the base TearDown, whose pump and log clearing then also cover the messages
        // of this destruction.
        WinDestroyWindow(hwndFrame);
        FrameTest::TearDown();
    }

    void checkDump(const std::vector<std::string> &lines)
    {
        char handle[32];
        // The handle identifies our frame, whatever other windows the desktop holds.
        std::snprintf(handle, sizeof handle, "hwnd 0x%08lx", hwndFrame);
        int iFrame = findLine(lines, handle);
        ASSERT_GE(iFrame, 0);
        const std::string &f = lines[iFrame];
        EXPECT_NE(f.find("class \"#1\""), std::string::npos) << f;
        EXPECT_NE(f.find("text \"Dump me\""), std::string::npos) << f;
        EXPECT_NE(f.find("pos 10,20 size 200x150 visible"), std::string::npos) << f;
        EXPECT_EQ(depthOf(f), 2u) << "a child of the desktop";

        // 0x8003 is FID_TITLEBAR. As a child of the frame it sits one level deeper, at 3.
        int iTitle = findLine(lines, "id 0x8003");
        ASSERT_GT(iTitle, iFrame);
        EXPECT_EQ(depthOf(lines[iTitle]), 3u);
        int iTools = findLine(lines, "text \"~Tools\"");
        ASSERT_GT(iTools, iFrame);
        EXPECT_NE(lines[iTools].find("item 0 id 200"), std::string::npos) << lines[iTools];
        EXPECT_NE(lines[iTools].find("submenu 0x"), std::string::npos) << lines[iTools];
        // In the file the inner quotes carry a backslash each, so the needle needs three
        // characters of escaping per quote here.
        int iSub = findLine(lines, "text \"~Sub \\\"quoted\\\"\"");
        ASSERT_EQ(iSub, iTools + 1) << "the submenu's items follow their item";
        EXPECT_EQ(depthOf(lines[iSub]), depthOf(lines[iTools]) + 1);
        // The MIA_CHECKED attribute from aDumpSub.
        EXPECT_NE(lines[iSub].find("attr 0x2000"), std::string::npos) << lines[iSub];
        EXPECT_GE(findLine(lines, "item 1 id 210 text \"~About\""), 0);
        int iList = findLine(lines, "id 0x004d");
        ASSERT_GT(iList, iFrame);
        // Two more lines must follow the list before they are indexed below.
        ASSERT_LT((size_t)iList + 2, lines.size());
        // One level below the list.
        size_t at = depthOf(lines[iList]) * 2 + 2;
        // Comparing the find position with at checks the indentation and the text together: a list
        // at depth 4 needs its entries to start at column 10.
        EXPECT_EQ(lines[iList + 1].find("line 0 text \"Clock\""), at) << lines[iList + 1];
        EXPECT_EQ(lines[iList + 2].find("line 1 text \"    Tools >>\""), at) << lines[iList + 2];
        EXPECT_GE(findLine(lines, "object"), 0);
    }
};

TEST_F(Dump, WritesWindowsAndMenus)
{
    std::string path = os2test::snapshotPath("dump_direct") + ".txt";
    ASSERT_TRUE(WinDumpWindowTree(path.c_str()));
    checkDump(readLines(path));
    // A path that cannot be created and a null path must both be reported as failure.
    EXPECT_FALSE(WinDumpWindowTree("/nonexistent-dir/x/dump.txt"));
    EXPECT_FALSE(WinDumpWindowTree(nullptr));
}

TEST_F(Dump, SignalWritesToTheSettingsFile)
{
    std::string path = os2test::snapshotPath("dump_signal") + ".txt";
    // A dump left by an earlier run would satisfy the polling loop at once and hide a signal that
    // does nothing.
    std::remove(path.c_str());
    setenv("OS2_DUMP", path.c_str(), 1);
    ASSERT_EQ(raise(SIGUSR1), 0);
    // The dump runs on a thread of its own that asks our windows for
    // their texts, so this thread goes on answering until it is written.
    std::vector<std::string> lines;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        os2test::pumpMessages();
        lines = readLines(path);
        // The text "object" serves as the sign that the dump has got far enough; until it appears
        // the file is read again. On timeout the last lines read go to checkDump(), which then
        // fails.
        if (findLine(lines, "object") >= 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    unsetenv("OS2_DUMP");
    checkDump(lines);
}

} // namespace
