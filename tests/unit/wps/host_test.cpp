// The shell host's folder window on the memory driver, driven by input as
// a user drives it: the desktop's icons (snapshot), a double click that
// starts a program object once, a folder that opens once however often it
// is asked for, and the folder's popup menu creating an object of a
// registered class library.
#include "wpstest.hpp"
#include "os2test_driver.h"
#include "snapshot.hpp"
#include "wpshost.h"

#include <algorithm>

HWND hwndDesktopFrame = NULLHANDLE;

namespace {

using wpstest::desktop;

// What the folder window shows: its contents less the invisible entries.
std::vector<WPObject *> shown(WPObject *folder)
{
    std::vector<WPObject *> v;
    for (WPObject *o = _wpQueryContent(folder, nullptr, QC_FIRST); o; o = _wpQueryContent(folder, o, QC_NEXT)) {
        ULONG cb = 0;
        if (_somIsA(o, WPProgramNewClass(0, 0)) && _wpQueryProgDetails(o, nullptr, &cb)) {
            std::vector<char> buf(cb);
            auto *pd = reinterpret_cast<PPROGDETAILS>(buf.data());
            if (_wpQueryProgDetails(o, pd, &cb) && (pd->progt.fbVisible & SHE_INVISIBLE))
                continue;
        }
        v.push_back(o);
    }
    return v;
}

class Host : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        FolderRegisterClass(hab);
        WpsSetFolderOpener([](WPFolder *f, ULONG v) -> HWND { return FolderOpen(f, v); });
        ASSERT_EQ(chdir((std::string(ZEQ_TEST_BIN_DIR) + "/helpers").c_str()), 0);
        ASSERT_TRUE(WinRegisterObjectClass("WpsTest", "WPSTESTCLS"));
        ASSERT_EQ(chdir(ZEQ_TEST_BIN_DIR), 0);
    }
    static void TearDownTestSuite() { WpsSetFolderOpener(nullptr); }

    // The screen point of cell i of a folder window's client.
    static POINTL cellPoint(HWND frame, LONG i)
    {
        HWND client = WinWindowFromID(frame, FID_CLIENT);
        RECTL rc;
        WinQueryWindowRect(client, &rc);
        LONG cols = std::max(1L, (rc.xRight - 16) / 96);
        POINTL p = {8 + (i % cols) * 96 + 48, rc.yTop - 8 - (i / cols) * 76 - 22};
        WinMapWindowPoints(client, HWND_DESKTOP, &p, 1);
        return p;
    }
    static void doubleClick(HWND frame, LONG i)
    {
        POINTL p = cellPoint(frame, i);
        os2test::memoryDriver().doubleClick(1, p.x, p.y);
        os2test::pumpMessages();
    }
    static LONG indexOf(WPObject *folder, WPObject *o)
    {
        std::vector<WPObject *> v = shown(folder);
        auto it = std::find(v.begin(), v.end(), o);
        return it == v.end() ? -1 : (LONG)(it - v.begin());
    }
    static int openViews(WPObject *o)
    {
        int n = 0;
        for (PUSEITEM u = _wpFindUseItem(o, USAGE_OPENVIEW, nullptr); u; u = _wpFindUseItem(o, USAGE_OPENVIEW, u))
            n++;
        return n;
    }
    static inline HAB hab = 0;
    static inline HMQ hmq = 0;
};

TEST_F(Host, DesktopWindowOpensProgramsAndFoldersOnce)
{
    std::string rec = wpstest::root() + "/host-count.log";
    wpstest::writeFile(desktop() + "/Counter.desktop",
                       wpstest::entry("Name=Counter\nExec=/bin/sh -c \"echo started >>" + rec + "\"\n"));
    WPObject *d = WpsQueryDesktop();
    WpsRefreshFolder(d);
    hwndDesktopFrame = _wpViewObject(d, NULLHANDLE, OPEN_DEFAULT, 0);
    ASSERT_NE(hwndDesktopFrame, NULLHANDLE);
    os2test::pumpMessages();
    EXPECT_FALSE(os2test::snapshotWindow(hwndDesktopFrame, "wpshost-desktop-memory").empty());
    EXPECT_EQ(openViews(d), 1);
    char title[64] = "";
    WinQueryWindowText(hwndDesktopFrame, sizeof title, title);
    EXPECT_STREQ(title, "Desktop");

    // The hidden entry is not shown; the counter is.
    EXPECT_EQ(indexOf(d, WpsObjectFromPath((desktop() + "/hidden.desktop").c_str())), -1);
    LONG counter = indexOf(d, WpsObjectFromPath((desktop() + "/Counter.desktop").c_str()));
    ASSERT_GE(counter, 0);
    doubleClick(hwndDesktopFrame, counter);
    std::string text;
    for (int t = 0; t < 100 && text.empty(); t++) {
        usleep(50000);
        std::ifstream f(rec);
        text.assign((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    usleep(300000);
    std::ifstream f(rec);
    text.assign((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "started\n") << "one double click, one start";

    // A file another program makes, and an entry it edits, show by
    // themselves.
    std::string made = desktop() + "/made by another.txt";
    wpstest::writeFile(made, "x");
    wpstest::writeFile(desktop() + "/Counter.desktop", wpstest::entry("Name=Renamed counter\nExec=/bin/true\n"));
    WPObject *madeObj = nullptr;
    for (int t = 0; t < 60 && !madeObj; t++) {
        usleep(50000);
        os2test::pumpMessages();
        for (WPObject *o : shown(d))
            if (std::string(_wpQueryTitle(o)) == "made by another.txt")
                madeObj = o;
    }
    EXPECT_NE(madeObj, nullptr);
    EXPECT_STREQ(_wpQueryTitle(WpsObjectFromPath((desktop() + "/Counter.desktop").c_str())), "Renamed counter");
    unlink(made.c_str());
    for (int t = 0; t < 60 && indexOf(d, madeObj) >= 0; t++) {
        usleep(50000);
        os2test::pumpMessages();
    }
    EXPECT_EQ(indexOf(d, madeObj), -1);

    // A folder opens in a window of its own, once.
    WPObject *tools = WpsObjectFromPath((desktop() + "/Tools").c_str());
    LONG iTools = indexOf(d, tools);
    ASSERT_GE(iTools, 0);
    doubleClick(hwndDesktopFrame, iTools);
    EXPECT_EQ(openViews(tools), 1);
    PUSEITEM u = _wpFindUseItem(tools, USAGE_OPENVIEW, nullptr);
    ASSERT_NE(u, nullptr);
    HWND toolsFrame = (HWND)reinterpret_cast<PVIEWITEM>(u + 1)->handle;
    WinQueryWindowText(toolsFrame, sizeof title, title);
    EXPECT_STREQ(title, "Werkzeuge");
    EXPECT_TRUE(HostOpenRequest((desktop() + "/Tools").c_str()));
    EXPECT_TRUE(HostOpenRequest("<WP_DESKTOP>"));
    EXPECT_FALSE(HostOpenRequest("<NOBODY_HAS_THIS>"));
    EXPECT_FALSE(HostOpenRequest("#12345"));
    os2test::pumpMessages();
    EXPECT_EQ(openViews(tools), 1);
    EXPECT_EQ(openViews(d), 1);
    WinSendMsg(WinWindowFromID(toolsFrame, FID_CLIENT), WM_CLOSE, 0, 0);
    EXPECT_EQ(openViews(tools), 0);
    EXPECT_FALSE(WinIsWindow(hab, toolsFrame));
}

TEST_F(Host, FolderMenuCreatesAnObjectOfARegisteredClass)
{
    WPObject *d = WpsQueryDesktop();
    ASSERT_NE(hwndDesktopFrame, NULLHANDLE);
    size_t before = shown(d).size();
    // Button 2 on empty space, then "~Create" and its first class.
    HWND client = WinWindowFromID(hwndDesktopFrame, FID_CLIENT);
    RECTL rc;
    WinQueryWindowRect(client, &rc);
    POINTL p = {rc.xRight - 30, rc.yBottom + 20};
    WinMapWindowPoints(client, HWND_DESKTOP, &p, 1);
    os2test::memoryDriver().click(2, p.x, p.y);
    os2test::pumpMessages();
    os2test::memoryDriver().key(0, 'c');
    os2test::pumpMessages();
    os2test::memoryDriver().key(VK_NEWLINE, '\r');
    os2test::pumpMessages();
    std::vector<WPObject *> after = shown(d);
    ASSERT_EQ(after.size(), before + 1);
    WPObject *made = after.back();
    EXPECT_STREQ(_somGetClassName(made), "WpsTest");
    EXPECT_STREQ(_wpQueryTitle(made), "Test Object");
    EXPECT_FALSE(os2test::snapshotWindow(hwndDesktopFrame, "wpshost-created-memory").empty());

    // Its popup menu: the class's item first; F1 on it asks the object
    // for that item's help, Enter chooses it and opens the object's view.
    HMODULE hmod = 0;
    char bad[260];
    ASSERT_EQ(DosLoadModule(bad, sizeof bad, wpstest::helper("wpstestcls").c_str(), &hmod), (APIRET)NO_ERROR);
    PFN pfn = nullptr;
    ASSERT_EQ(DosQueryProcAddr(hmod, 0, "WpsTestCalls", &pfn), (APIRET)NO_ERROR);
    struct Calls {
        ULONG ulMenuModified, ulMenuSelected, ulParentMenuResult, ulOpened, ulInitData;
        HWND hwndFrame;
        ULONG ulHelpItem;
    } *calls = reinterpret_cast<Calls *>(pfn);
    ULONG selected = calls->ulMenuSelected;
    POINTL q = cellPoint(hwndDesktopFrame, (LONG)after.size() - 1);
    os2test::memoryDriver().click(2, q.x, q.y);
    os2test::pumpMessages();
    os2test::memoryDriver().key(VK_DOWN, 0);
    os2test::pumpMessages();
    os2test::memoryDriver().key(VK_F1, 0);
    os2test::pumpMessages();
    EXPECT_EQ(calls->ulHelpItem, (ULONG)(WPMENUID_USER + 2));
    EXPECT_EQ(calls->ulMenuSelected, selected) << "F1 chooses nothing";
    os2test::memoryDriver().key(VK_NEWLINE, '\r');
    os2test::pumpMessages();
    EXPECT_EQ(calls->ulMenuSelected, selected + 1);
    ASSERT_NE(calls->hwndFrame, NULLHANDLE);
    HWND view = calls->hwndFrame;

    // "~Delete" removes it from the folder, the profile and the screen.
    HOBJECT h = _wpQueryHandle(made);
    WinSetWindowPos(view, HWND_BOTTOM, 700, 0, 0, 0, SWP_MOVE | SWP_ZORDER);   // off the folder
    os2test::memoryDriver().click(2, q.x, q.y);
    os2test::pumpMessages();
    os2test::memoryDriver().key(0, 'd');
    os2test::pumpMessages();
    EXPECT_EQ(shown(d).size(), before);
    EXPECT_EQ(WpsObjectFromHandle(h), nullptr);
    EXPECT_FALSE(WinIsWindow(hab, view)) << "its open view closes with it";
    hwndDesktopFrame = NULLHANDLE;      // closing it here ends no loop
    WinSendMsg(client, WM_CLOSE, 0, 0);
    os2test::pumpMessages();
}

} // namespace
