// A frame's menu bar: drop-down submenus and commands reaching the client.
#include "menutest.hpp"
#include "snapshot.hpp"

namespace {

// Puts a menu bar built from templates on a standard frame and drives it with injected clicks and
// keys. The fixture creates the frame from menu resource 9256 and finds the bar by its frame id;
// the client belongs to the recording window class, so a chosen command is read back from
// ownerLog(). One test exchanges the bar for one of bitmap items. Input has to be pumped before
// its effect is checked, which clickAt does itself and the key tests do by hand.
const MTI aFile[] = {
    {MIS_TEXT, 0, 101, "~Open...\tCtrl+O"},
    {MIS_TEXT, MIA_CHECKED, 102, "~Autosave"},
    {MIS_SEPARATOR},
    {MIS_TEXT, 0, 303, "E~xit\tF3"},
};
const MENUTEMPLATE mtFile = MENU_TEMPLATE(100, 0, aFile);
const MTI aHelp[] = {{MIS_TEXT, 0, 306, "~Help index"}};
const MENUTEMPLATE mtHelp = MENU_TEMPLATE(200, 0, aHelp);
// Run, without a drop-down, sits between two items that have one, so moving along the bar passes
// from an open menu over a plain item to the next open one.
const MTI aBar[] = {
    {MIS_SUBMENU | MIS_TEXT, 0, 100, "~File", 0, &mtFile},
    {MIS_TEXT, 0, 150, "~Run"},
    {MIS_SUBMENU | MIS_TEXT, 0, 200, "~Help", 0, &mtHelp},
};
const MENUTEMPLATE mtBar = MENU_TEMPLATE(256, MS_ACTIONBAR, aBar);

OS2_INCBIN(bmpIcon, ZEQ_SOURCE_DIR "/tests/unit/menus/data/smarticon.bmp")

// A bar of bitmap items, the second one framed (the smarticon bar's form).
const MTI aIcons[] = {
    {MIS_BITMAP, 0, 310, nullptr, 9310},
    {MIS_BITMAP, MIA_FRAMED, 311, nullptr, 9310},
    {MIS_BITMAP, 0, 312, nullptr, 9310},
};
const MENUTEMPLATE mtIcons = MENU_TEMPLATE(257, MS_ACTIONBAR, aIcons);

// Menu 9256 is loaded by the frame when it is created, 9257 by the bitmap test itself. The items
// of the latter name bitmap 9310.
OS2_RESOURCES_BEGIN(bar)
    OS2_RESOURCE(RT_MENU, 9256, &mtBar)
    OS2_RESOURCE(RT_MENU, 9257, &mtIcons)
    OS2_RESOURCE_BYTES(RT_BITMAP, 9310, bmpIcon, bmpIcon_bytes())
OS2_RESOURCES_END(bar)

class ActionBarTest : public MenuTest {
protected:
    HWND frame = NULLHANDLE, client = NULLHANDLE, bar = NULLHANDLE;
    void SetUp() override
    {
        MenuTest::SetUp();
        ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX;
        // Created hidden, then placed, shown and activated in one call below.
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "MenuTestOwner", "Menu bar", 0,
                                   NULLHANDLE, 9256, &client);
        ASSERT_NE(frame, NULLHANDLE);
        WinSetWindowPos(frame, HWND_TOP, 100, 200, 360, 220, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE | SWP_ZORDER);
        bar = WinWindowFromID(frame, FID_MENU);
        ASSERT_NE(bar, NULLHANDLE);
        os2test::pumpMessages();
        // Set-up traffic is handled and then dropped, so a test sees just what its own input
        // causes.
        ownerLog().clear();
    }
    void TearDown() override
    {
        // A test may stop with a drop-down still open, so menu mode is ended before the windows
        // go.
        WinSendMsg(bar, MM_ENDMENUMODE, MPFROMLONG(TRUE), MPVOID);
        WinDestroyWindow(frame);
        MenuTest::TearDown();
    }
    void clickAt(POINTL p)
    {
        os2test::pointerMove(p.x, p.y);
        os2test::click(1, p.x, p.y);
        os2test::pumpMessages();
    }
    HWND submenu(USHORT id)
    {
        // Zeroed, so that an id the bar does not know gives NULLHANDLE.
        MENUITEM mi = {};
        WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi));
        return mi.hwndSubMenu;
    }
};

TEST_F(ActionBarTest, DropDownBelowItemAndCommandToClient)
{
    HWND file = submenu(100);
    ASSERT_NE(file, NULLHANDLE);
    EXPECT_FALSE(WinIsWindowVisible(file));
    // Taken in screen coordinates, to be compared with the drop-down's rectangle once that is
    // mapped to the desktop too.
    RECTL ri = itemRect(bar, 100);
    clickAt(center(ri));
    ASSERT_TRUE(WinIsWindowVisible(file));
    RECTL rf;
    WinQueryWindowRect(file, &rf);
    // A RECTL is laid out as two points, lower left and upper right, hence the count of 2.
    WinMapWindowPoints(file, HWND_DESKTOP, (PPOINTL)&rf, 2);
    // The y axis points up, so a menu hanging below the item has its top edge at the item's bottom
    // edge.
    EXPECT_EQ(rf.yTop, ri.yBottom);
    EXPECT_EQ(rf.xLeft, ri.xLeft);

    std::string path = os2test::snapshotScreen("menus_frame_menubar");
    EXPECT_FALSE(path.empty());

    clickAt(center(itemRect(file, 303)));
    EXPECT_FALSE(WinIsWindowVisible(file));
    const OwnerMsg *cmd = last(WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(LOUSHORT(cmd->mp1), 303);
    EXPECT_EQ(LOUSHORT(cmd->mp2), CMDSRC_MENU);
}

TEST_F(ActionBarTest, PlainBarItemAndKeyboardAlongTheBar)
{
    clickAt(center(itemRect(bar, 150)));
    const OwnerMsg *cmd = last(WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(LOUSHORT(cmd->mp1), 150);

    ownerLog().clear();
    WinSendMsg(bar, MM_STARTMENUMODE, MPFROMLONG(TRUE), MPVOID);   // File opened
    os2test::pumpMessages();
    EXPECT_TRUE(WinIsWindowVisible(submenu(100)));
    os2test::key(VK_RIGHT, 0);      // to Run: a plain item, no drop-down
    os2test::key(VK_RIGHT, 0);      // to Help, opened
    os2test::pumpMessages();
    // Moving on to Run has to close the File menu.
    EXPECT_FALSE(WinIsWindowVisible(submenu(100)));
    EXPECT_TRUE(WinIsWindowVisible(submenu(200)));
    os2test::key(VK_ENTER, 0);
    os2test::pumpMessages();
    cmd = last(WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    // Enter was pressed without a Down before it, so the opened Help menu already had its first
    // item selected.
    EXPECT_EQ(LOUSHORT(cmd->mp1), 306);
    // The high word tells whether the mouse was used.
    EXPECT_EQ(HIUSHORT(cmd->mp2), FALSE);
}

TEST_F(ActionBarTest, BitmapItemsFromTheModulesBitmaps)
{
    // The old bar goes first, so that FID_MENU can only find the new one. The member is set again
    // because TearDown uses it.
    WinDestroyWindow(bar);
    bar = WinLoadMenu(frame, NULLHANDLE, 9257);
    ASSERT_NE(bar, NULLHANDLE);
    EXPECT_EQ(WinWindowFromID(frame, FID_MENU), bar);
    // Has the frame lay itself out again for the exchanged menu; the rectangles below depend on
    // it.
    WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID);
    os2test::pumpMessages();
    MENUITEM mi = {};
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(311, FALSE), MPFROMP(&mi))));
    ASSERT_NE(mi.hItem, 0u);   // the bitmap handle
    RECTL r0 = itemRect(bar, 310), r1 = itemRect(bar, 311);
    EXPECT_EQ(r0.xRight - r0.xLeft, 20 + 6 + 2);   // the bitmap's width and the item's margins
    // The framed item starts right where its neighbour ends, at 28 units from that one's left
    // edge.
    EXPECT_EQ(r1.xLeft, r0.xRight);
    // The bitmap's 16 rows and 6 of margin make 22.
    EXPECT_EQ(r0.yTop - r0.yBottom, 16 + 6);
    clickAt(center(r1));
    const OwnerMsg *cmd = last(WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(LOUSHORT(cmd->mp1), 311);
    EXPECT_FALSE(os2test::snapshotWindow(frame, "menus_bitmap_bar").empty());
}

} // namespace
