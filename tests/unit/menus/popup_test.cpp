// Popup menus: placement, constraints, and selection by injected mouse and
// keyboard input, with the notifications the owner gets.
#include "menutest.hpp"
#include "snapshot.hpp"

namespace {

// Pops up a small menu with a submenu, a separator and a disabled item, and works it with injected
// pointer, button and key input. Each helper pumps the queue after its input, so the window state
// and the owner's log can be checked at once. Geometry is in screen coordinates with y pointing
// up. The log is cleared in SetUp but not between popups of one test, so some counts add up over
// two of them.
class PopupTest : public MenuTest {
protected:
    HWND menu = NULLHANDLE;
    HWND sub = NULLHANDLE;

    void SetUp() override
    {
        MenuTest::SetUp();
        menu = WinCreateMenu(owner, NULL);
        sub = WinCreateMenu(menu, NULL);
        // The submenu can be filled before it is attached to its item.
        insert(sub, 1601, "~Editor");
        insert(sub, 1602, "~Shell\tCtrl+S");
        insert(menu, 1500, "~Programs", MIS_SUBMENU | MIS_TEXT, sub);
        insert(menu, 1501, "~Calculator");
        insert(menu, 1502, "", MIS_SEPARATOR);
        insert(menu, 301, "Config ~Menu");
        insert(menu, 303, "E~xit\tF3");
        // Config Menu stays disabled for all tests, as the one item that can be selected but not
        // chosen.
        WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(301, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
        // Parks the pointer in the corner, so that a position left over from the previous test
        // does not hover over the new menu.
        os2test::pointerMove(5, 5);
        os2test::pumpMessages();
        ownerLog().clear();
    }
    void TearDown() override
    {
        // Also covers tests that end, or fail, with the menu still up.
        WinSendMsg(menu, MM_ENDMENUMODE, MPFROMLONG(TRUE), MPVOID);
        WinDestroyWindow(menu);
        MenuTest::TearDown();
    }
    bool popup(LONG x, LONG y, LONG id, ULONG fs)
    {
        // The result is kept over the pumping, which lets the opening notifications reach the log
        // before the caller looks.
        BOOL ok = WinPopupMenu(HWND_DESKTOP, owner, menu, x, y, id, fs);
        os2test::pumpMessages();
        return ok;
    }
    void clickAt(POINTL p)
    {
        os2test::pointerMove(p.x, p.y);
        os2test::click(1, p.x, p.y);
        os2test::pumpMessages();
    }
    void key(ULONG vk, ULONG ch = 0)
    {
        os2test::key(vk, ch);
        os2test::pumpMessages();
    }
    RECTL menuRect(HWND h)
    {
        RECTL rc;
        WinQueryWindowRect(h, &rc);
        WinMapWindowPoints(h, HWND_DESKTOP, (PPOINTL)&rc, 2);
        return rc;
    }
    // The usual case: kept on the screen, with button 1 and the keyboard both able to choose.
    // Tests of single flags pass their own.
    static constexpr ULONG kZeqFlags = PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD;
};

TEST_F(PopupTest, PositionOnItemPutsTheItemUnderThePointer)
{
    // The first item, one in the middle and the last, so the menu must be shifted by a different
    // amount each time.
    for (USHORT id : {1500, 1501, 303}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(popup(400, 300, id, kZeqFlags | PU_POSITIONONITEM));
        RECTL r = itemRect(menu, id);
        // The left and bottom edges belong to the item, the right and top ones do not.
        EXPECT_TRUE(r.xLeft <= 400 && 400 < r.xRight && r.yBottom <= 300 && 300 < r.yTop)
            << r.xLeft << "," << r.yBottom << " " << r.xRight << "," << r.yTop;
        // The item is not just under the point but selected as well.
        EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYSELITEMID, MPFROM2SHORT(0, FALSE), MPVOID)), id);
        // The menu is the same window in each round, so it has to be closed before it can pop up
        // again.
        WinSendMsg(menu, MM_ENDMENUMODE, MPFROMLONG(TRUE), MPVOID);
    }
}

TEST_F(PopupTest, ConstraintsKeepTheMenuOnTheScreen)
{
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Near the upper right corner with both constraints, near the right edge with one, the corner
    // again with none, and beyond the lower left corner.
    struct Case { LONG x, y; ULONG fs; bool inside; } cases[] = {
        {cx - 5, cy - 5, PU_HCONSTRAIN | PU_VCONSTRAIN, true},
        {cx - 5, 10, PU_HCONSTRAIN, true},
        {cx - 5, cy - 5, 0, false},
        {-40, -40, PU_HCONSTRAIN | PU_VCONSTRAIN, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " fs " << c.fs);
        ASSERT_TRUE(popup(c.x, c.y, 0, c.fs | PU_MOUSEBUTTON1));
        RECTL r = menuRect(menu);
        // Right and top are exclusive, so an edge equal to the screen size is still inside.
        bool inside = r.xLeft >= 0 && r.yBottom >= 0 && r.xRight <= cx && r.yTop <= cy;
        EXPECT_EQ(inside, c.inside);
        if (!(c.fs & PU_VCONSTRAIN)) {
            EXPECT_EQ(r.yBottom, c.y);   // lower left corner at the point
        }
        WinSendMsg(menu, MM_ENDMENUMODE, MPFROMLONG(TRUE), MPVOID);
    }
}

TEST_F(PopupTest, ClickOnItemPostsCommandAndEndsMenu)
{
    ASSERT_TRUE(popup(200, 200, 0, kZeqFlags));
    // Popping up alone must have announced the menu, once.
    ASSERT_EQ(count(WM_INITMENU), 1u);
    clickAt(center(itemRect(menu, 1501)));
    EXPECT_FALSE(WinIsWindowVisible(menu));
    const OwnerMsg *cmd = last(WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(LOUSHORT(cmd->mp1), 1501);
    EXPECT_EQ(LOUSHORT(cmd->mp2), CMDSRC_MENU);
    EXPECT_EQ(HIUSHORT(cmd->mp2), TRUE);   // by the mouse
    // Select (with the post flag), end, then the command.
    std::vector<ULONG> order;
    // Selections without the post flag are mere highlighting on the pointer's way and are left
    // out, so the list does not depend on how many there were.
    for (const OwnerMsg &m : ownerLog())
        if (m.msg != WM_MENUSELECT || HIUSHORT(m.mp1))
            order.push_back(m.msg);
    // The owner hears that the menu has ended before the command arrives.
    EXPECT_EQ(order, (std::vector<ULONG>{WM_INITMENU, WM_MENUSELECT, WM_MENUEND, WM_COMMAND}));
}

TEST_F(PopupTest, ReleaseOfTheOpeningPressDoesNotChoose)
{
    RECTL r0;
    ASSERT_TRUE(popup(200, 200, 1501, kZeqFlags | PU_POSITIONONITEM));
    r0 = itemRect(menu, 1501);
    // A release with no press since the menu came up, right over the item that sits under the
    // point. It must neither choose nor close.
    os2test::buttonUp(1, 200, 200);
    os2test::pumpMessages();
    EXPECT_TRUE(WinIsWindowVisible(menu));
    EXPECT_EQ(count(WM_COMMAND), 0u);
    clickAt(center(r0));
    EXPECT_EQ(count(WM_COMMAND), 1u);

    // Popped up with the button held: its release chooses.
    ASSERT_TRUE(popup(200, 200, 1501, kZeqFlags | PU_POSITIONONITEM | PU_MOUSEBUTTON1DOWN));
    os2test::buttonUp(1, 200, 200);
    os2test::pumpMessages();
    EXPECT_FALSE(WinIsWindowVisible(menu));
    // The log was not cleared in between: one command from the click, one from this release.
    EXPECT_EQ(count(WM_COMMAND), 2u);
}

TEST_F(PopupTest, DisabledItemsAndClicksOutside)
{
    ASSERT_TRUE(popup(200, 200, 0, kZeqFlags));
    clickAt(center(itemRect(menu, 301)));   // disabled
    clickAt(center(itemRect(menu, 1502)));  // separator
    EXPECT_TRUE(WinIsWindowVisible(menu));
    // Remembered for the presses outside, the second of which comes after the menu has been closed
    // once.
    RECTL r = menuRect(menu);
    // A press on another window of the program, then on the bare desktop.
    HWND other = WinCreateWindow(HWND_DESKTOP, "MenuTestOwner", "", WS_VISIBLE, r.xRight + 20, r.yBottom,
                                 60, 60, NULLHANDLE, HWND_BOTTOM, 2, NULL, NULL);
    // The window begins 20 to the right of the menu and is 60 wide and high, so 40 and 20 fall
    // well inside it.
    clickAt(POINTL{r.xRight + 40, r.yBottom + 20});
    EXPECT_FALSE(WinIsWindowVisible(menu));
    EXPECT_EQ(count(WM_COMMAND), 0u);
    // Clicking away ends the menu with its notification but without a command.
    EXPECT_EQ(count(WM_MENUEND), 1u);
    WinDestroyWindow(other);

    ASSERT_TRUE(popup(200, 200, 0, kZeqFlags));
    // The other window is gone and this point is above and to the right of the menu.
    clickAt(POINTL{r.xRight + 200, r.yTop + 200});
    EXPECT_FALSE(WinIsWindowVisible(menu));
    EXPECT_EQ(count(WM_MENUEND), 2u);
}

TEST_F(PopupTest, HoverOpensSubmenuWhoseItemsReachTheOwner)
{
    ASSERT_TRUE(popup(200, 400, 0, kZeqFlags));
    POINTL p = center(itemRect(menu, 1500));
    os2test::pointerMove(p.x, p.y);
    os2test::pumpMessages();
    ASSERT_TRUE(WinIsWindowVisible(sub));
    const OwnerMsg *init = last(WM_INITMENU);
    ASSERT_NE(init, nullptr);
    // For a submenu the notification carries the id of the item that opens it, and the submenu's
    // window in mp2.
    EXPECT_EQ(LOUSHORT(init->mp1), 1500);
    EXPECT_EQ(init->mp2, sub);
    RECTL rs = menuRect(sub), rm = menuRect(menu);
    // The menus may overlap by up to 4 pixels at their borders.
    EXPECT_GE(rs.xLeft, rm.xRight - 4);   // cascades to the right

    POINTL q = center(itemRect(sub, 1602));
    // A first step sideways at the height of the Programs item, then over to the submenu, which
    // must stay open on the way.
    os2test::pointerMove(p.x + 20, p.y);
    os2test::pointerMove(q.x, q.y);
    clickAt(q);
    EXPECT_FALSE(WinIsWindowVisible(sub));
    EXPECT_FALSE(WinIsWindowVisible(menu));
    const OwnerMsg *cmd = last(WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    // The command goes to the owner of the popup, although the item belongs to a menu below it.
    EXPECT_EQ(LOUSHORT(cmd->mp1), 1602);
    EXPECT_EQ(LOUSHORT(cmd->mp2), CMDSRC_MENU);
}

TEST_F(PopupTest, KeyboardMovesSkipsSeparatorsAndEscapesOneLevel)
{
    ASSERT_TRUE(popup(200, 400, 0, kZeqFlags));
    key(VK_DOWN);                 // Programs
    key(VK_RIGHT);                // opens it, Editor selected
    ASSERT_TRUE(WinIsWindowVisible(sub));
    // With TRUE the selection is looked for down into the open submenu, which gives Editor; the
    // query further down asks the popup alone.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYSELITEMID, MPFROM2SHORT(0, TRUE), MPVOID)), 1601);
    key(VK_ESC);                  // closes the submenu only
    EXPECT_FALSE(WinIsWindowVisible(sub));
    EXPECT_TRUE(WinIsWindowVisible(menu));
    // Closing the submenu leaves Programs selected, so one Down leads to the next item and not to
    // the first.
    key(VK_DOWN);                 // Calculator
    key(VK_DOWN);                 // past the separator to Config Menu
    // Id 1502 between the two was passed over. A disabled item, on the other hand, can be
    // selected.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(menu, MM_QUERYSELITEMID, MPFROM2SHORT(0, FALSE), MPVOID)), 301);
    key(VK_ENTER);                // disabled: nothing
    EXPECT_EQ(count(WM_COMMAND), 0u);
    key(VK_ESC);
    EXPECT_FALSE(WinIsWindowVisible(menu));
    EXPECT_EQ(count(WM_COMMAND), 0u);
    // The first Esc closed just one level and did not count as an end of the menu.
    EXPECT_EQ(count(WM_MENUEND), 1u);
}

TEST_F(PopupTest, EnterAndMnemonicsChoose)
{
    ASSERT_TRUE(popup(200, 400, 0, kZeqFlags));
    // No virtual key, just the character marked by the tilde; it chooses at once, without Enter.
    key(0, 'x');                  // E~xit
    const OwnerMsg *cmd = last(WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(LOUSHORT(cmd->mp1), 303);
    EXPECT_EQ(HIUSHORT(cmd->mp2), FALSE);   // by the keyboard

    ownerLog().clear();
    ASSERT_TRUE(popup(200, 400, 0, kZeqFlags));
    // Nothing is selected at first: the first Down goes to Programs, the second to Calculator.
    key(VK_DOWN);
    key(VK_DOWN);
    key(VK_ENTER);
    cmd = last(WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(LOUSHORT(cmd->mp1), 1501);
}

TEST_F(PopupTest, WithoutKeyboardFlagKeysAreIgnored)
{
    // Leaves out PU_KEYBOARD. With it the same two keys would act on the Programs item.
    ASSERT_TRUE(popup(200, 400, 0, PU_MOUSEBUTTON1));
    key(VK_DOWN);
    key(VK_ENTER);
    EXPECT_EQ(count(WM_COMMAND), 0u);
    EXPECT_TRUE(WinIsWindowVisible(menu));
}

TEST_F(PopupTest, OnlyTheButtonsOfTheFlagsChoose)
{
    ASSERT_TRUE(popup(200, 400, 0, PU_MOUSEBUTTON2 | PU_KEYBOARD));
    POINTL p = center(itemRect(menu, 1501));
    // The popup was opened for button 2, so this click must not choose, and must not close the
    // menu either.
    clickAt(p);                               // button 1: ignored
    EXPECT_TRUE(WinIsWindowVisible(menu));
    EXPECT_EQ(count(WM_COMMAND), 0u);
    // The same point with the right button number, so the button alone makes the difference.
    os2test::click(2, p.x, p.y);
    os2test::pumpMessages();
    const OwnerMsg *cmd = last(WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(LOUSHORT(cmd->mp1), 1501);
}

TEST_F(PopupTest, ItemStylesChooseTheMessage)
{
    // The letters l and h are not used as mnemonics by the other items, so each key below has one
    // possible target.
    insert(menu, SC_CLOSE, "C~lose", MIS_TEXT | MIS_SYSCOMMAND);
    insert(menu, 306, "~Help\tF1", MIS_TEXT | MIS_HELP);
    struct Case { char ch; ULONG msg; USHORT id; } cases[] = {
        {'l', WM_SYSCOMMAND, SC_CLOSE}, {'h', WM_HELP, 306}, {'x', WM_COMMAND, 303},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ch);
        // Cleared each round, so the count of 1 and last() refer to this popup.
        ownerLog().clear();
        ASSERT_TRUE(popup(200, 400, 0, kZeqFlags));
        key(0, c.ch);
        // Asserted before last() is dereferenced below.
        ASSERT_EQ(count(c.msg), 1u);
        EXPECT_EQ(LOUSHORT(last(c.msg)->mp1), c.id);
        // The source is a menu for all three messages; the style changes the message and not its
        // parameters.
        EXPECT_EQ(LOUSHORT(last(c.msg)->mp2), CMDSRC_MENU);
    }
}

TEST_F(PopupTest, ConditionalCascadeChoosesItsDefault)
{
    // Created directly because WinCreateMenu takes no window style. The popup is its owner.
    HWND cc = WinCreateWindow(HWND_OBJECT, WC_MENU, "", MS_CONDITIONALCASCADE, 0, 0, 0, 0, menu, HWND_TOP, 0, NULL, NULL);
    insert(cc, 1701, "~Icon view");
    insert(cc, 1702, "~Details view");
    // The second item is the default, so a menu that simply took its first one would fail.
    WinSendMsg(cc, MM_SETDEFAULTITEMID, MPFROMLONG(1702), MPVOID);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(cc, MM_QUERYDEFAULTITEMID, MPVOID, MPVOID)), 1702);
    insert(menu, 1700, "~Open", MIS_SUBMENU | MIS_TEXT, cc);

    ASSERT_TRUE(popup(200, 400, 0, kZeqFlags));
    RECTL r = itemRect(menu, 1700);
    // A point 20 in from the left edge, on the text. The arrow further down is taken 5 from the
    // right edge, so one item is hit in its two parts.
    POINTL body = {r.xLeft + 20, (r.yBottom + r.yTop) / 2};
    os2test::pointerMove(body.x, body.y);
    os2test::pumpMessages();
    EXPECT_FALSE(WinIsWindowVisible(cc));   // hovering does not open it
    clickAt(body);
    const OwnerMsg *cmd = last(WM_COMMAND);
    ASSERT_NE(cmd, nullptr);
    // Clicking the text sends the default of the submenu, not the item's own id 1700.
    EXPECT_EQ(LOUSHORT(cmd->mp1), 1702);

    ASSERT_TRUE(popup(200, 400, 0, kZeqFlags));
    // Popped up at the same place with the same items, so the rectangle from before still holds.
    POINTL arrow = {r.xRight - 5, (r.yBottom + r.yTop) / 2};
    clickAt(arrow);                           // the arrow opens it
    EXPECT_TRUE(WinIsWindowVisible(cc));
    EXPECT_TRUE(WinIsWindowVisible(menu));
}

TEST_F(PopupTest, AShownPopupFollowsItsItems)
{
    ASSERT_TRUE(popup(200, 300, 0, kZeqFlags));
    RECTL before = menuRect(menu);
    // Inserted while the menu is on the screen; the menu has to resize at once, without being
    // popped up again.
    insert(menu, 1503, "A much longer entry than the others");
    RECTL after = menuRect(menu);
    // The top edge stays and the menu grows downwards, which with y pointing up means a smaller
    // bottom.
    EXPECT_EQ(after.yTop, before.yTop);
    EXPECT_LT(after.yBottom, before.yBottom);
    EXPECT_GT(after.xRight, before.xRight);
    // Hits the new item at its new place, so the layout used for the mouse has followed as well.
    clickAt(center(itemRect(menu, 1503)));
    ASSERT_NE(last(WM_COMMAND), nullptr);
    EXPECT_EQ(LOUSHORT(last(WM_COMMAND)->mp1), 1503);
}

TEST_F(PopupTest, SnapshotWithSubmenuOpen)
{
    const char font[] = "8.Helv";
    // A fixed font keeps the picture independent of the default one. The size of the array
    // includes the closing zero.
    WinSetPresParam(menu, PP_FONTNAMESIZE, sizeof font, (PVOID)font);
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(1501, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
    ASSERT_TRUE(popup(100, 500, 0, kZeqFlags));
    POINTL p = center(itemRect(menu, 1500));
    os2test::pointerMove(p.x, p.y);
    os2test::pumpMessages();
    ASSERT_TRUE(WinIsWindowVisible(sub));
    POINTL q = center(itemRect(sub, 1602));
    // Puts the highlight on an item of the submenu, so the picture shows a check mark, a disabled
    // item and a selection in two levels.
    os2test::pointerMove(q.x, q.y);
    os2test::pumpMessages();
    std::string path = os2test::snapshotScreen("menus_popup_submenu");
    // Asks just for a path back; the picture itself is not compared here.
    EXPECT_FALSE(path.empty());
}

} // namespace
