// The item messages of the menu control: positions, submenu search,
// styles and attributes, removing versus deleting, templates.
#include "menutest.hpp"

#include <algorithm>
#include <cstring>

namespace {

// Sends item messages straight to menu windows, without showing a menu or injecting input, and
// checks replies, order and layout. Most tests build a small menu with insert() from the fixture
// and read it back through ids(), text() and itemRect(). The templates here serve the one test
// that loads a menu from resources. The last two tests put weight on the bookkeeping: one compares
// the control with a plain vector after each group of changes, the other fills a menu to its
// limit.
const MTI aTplSub[] = {
    {MIS_TEXT, 0, 21, "Sub ~one"},
    {MIS_TEXT, MIA_CHECKED, 22, "Sub ~two"},
};
const MENUTEMPLATE mtTplSub = MENU_TEMPLATE(20, 0, aTplSub);
// The ids are out of numeric order, 11, 12, 20, 13, so a menu sorted by id would be told from one
// that keeps the template's order.
const MTI aTpl[] = {
    {MIS_TEXT, 0, 11, "~Open\tCtrl+O"},
    {MIS_SEPARATOR, 0, 12, nullptr},
    {MIS_SUBMENU | MIS_TEXT, 0, 20, "~More", 0, &mtTplSub},
    {MIS_TEXT, MIA_DISABLED, 13, "E~xit\tF3"},
};
// The menu window gets the id 259 from here, while the resource it is loaded by has the number
// 9259.
const MENUTEMPLATE mtTpl = MENU_TEMPLATE(259, 0, aTpl);

OS2_RESOURCES_BEGIN(menus)
    OS2_RESOURCE(RT_MENU, 9259, &mtTpl)
OS2_RESOURCES_END(menus)

} // namespace

// The order grows as 1; 1 2; 3 1 2; 3 1 4 2; 3 1 4 2 5. The reply to each insert is the position
// the item really got.
TEST_F(MenuTest, InsertAtPositionsAndEnd)
{
    HWND m = WinCreateMenu(owner, NULL);
    ASSERT_NE(m, NULLHANDLE);
    EXPECT_EQ(insert(m, 1, "A"), 0);
    EXPECT_EQ(insert(m, 2, "B"), 1);
    EXPECT_EQ(insert(m, 3, "C", MIS_TEXT, NULLHANDLE, 0), 0);
    EXPECT_EQ(insert(m, 4, "D", MIS_TEXT, NULLHANDLE, 2), 2);
    EXPECT_EQ(insert(m, 5, "E", MIS_TEXT, NULLHANDLE, 99), 4);   // past the end: appended
    // MIT_FIRST is no place to insert at: the call fails instead of counting as 0, and the menu
    // stays as it was.
    EXPECT_EQ(insert(m, 6, "F", MIS_TEXT, NULLHANDLE, MIT_FIRST), MIT_ERROR);
    EXPECT_EQ(ids(m), (std::vector<USHORT>{3, 1, 4, 2, 5}));
    EXPECT_EQ(text(m, 4), "D");
    // Five items take positions 0 to 4, so 5 is the first invalid one. The reply word is unsigned;
    // the cast makes it comparable with the negative MIT_ERROR.
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(m, MM_ITEMIDFROMPOSITION, MPFROMLONG(5), MPVOID)), MIT_ERROR);
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(m, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(2, FALSE), MPVOID)), 3);

    MENUITEM mi;
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(m, MM_QUERYITEM, MPFROM2SHORT(2, FALSE), MPFROMP(&mi))));
    // The item was inserted with MIT_END, but the query reports where it stands now.
    EXPECT_EQ(mi.iPosition, 3);
    EXPECT_EQ(mi.afStyle, MIS_TEXT);
    WinDestroyWindow(m);
}

// Builds three levels: the menu holds 10 and 20, 20 opens 21 and 30, and 30 opens 31. The second
// word of mp1 decides whether a message looks below the first level.
TEST_F(MenuTest, SubmenuSearchOnlyWithTheFlag)
{
    HWND m = WinCreateMenu(owner, NULL);
    HWND sub = WinCreateMenu(m, NULL);
    HWND subsub = WinCreateMenu(sub, NULL);
    insert(subsub, 31, "Deep");
    insert(sub, 21, "Inner");
    insert(sub, 30, "Nested", MIS_SUBMENU | MIS_TEXT, subsub);
    insert(m, 10, "Top");
    insert(m, 20, "Sub", MIS_SUBMENU | MIS_TEXT, sub);

    MENUITEM mi;
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(m, MM_QUERYITEM, MPFROM2SHORT(31, FALSE), MPFROMP(&mi))));
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(m, MM_QUERYITEM, MPFROM2SHORT(31, TRUE), MPFROMP(&mi))));
    EXPECT_EQ(mi.id, 31);
    EXPECT_EQ(mi.iPosition, 0);   // position within its own menu

    EXPECT_FALSE(LONGFROMMR(WinSendMsg(m, MM_SETITEMATTR, MPFROM2SHORT(21, FALSE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED))));
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(m, MM_SETITEMATTR, MPFROM2SHORT(21, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED))));
    // Asked of the submenu directly and without the flag, to show that the change landed on the
    // item there.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sub, MM_QUERYITEMATTR, MPFROM2SHORT(21, FALSE), MPFROMLONG(MIA_DISABLED))), MIA_DISABLED);

    // The text calls take the id alone and look everywhere.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(m, MM_SETITEMTEXT, MPFROMLONG(31), MPFROMP("Renamed"))));
    EXPECT_EQ(text(subsub, 31), "Renamed");
    EXPECT_EQ(text(m, 31), "Renamed");

    // A disabled submenu item makes everything below it invalid.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(m, MM_ISITEMVALID, MPFROM2SHORT(31, TRUE), MPVOID)));
    WinSendMsg(m, MM_SETITEMATTR, MPFROM2SHORT(20, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    // Item 20 is two levels above 31, and 31 itself was left enabled. Validity thus depends on the
    // whole chain above an item.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(m, MM_ISITEMVALID, MPFROM2SHORT(31, TRUE), MPVOID)));

    // Deleting with the flag reaches the nested item and leaves the rest.
    WinSendMsg(m, MM_DELETEITEM, MPFROM2SHORT(31, FALSE), MPVOID);
    // Without the flag the id is not found at the top level, and nothing is deleted.
    EXPECT_EQ(ids(subsub), (std::vector<USHORT>{31}));
    WinSendMsg(m, MM_DELETEITEM, MPFROM2SHORT(31, TRUE), MPVOID);
    EXPECT_TRUE(ids(subsub).empty());
    EXPECT_EQ(ids(m), (std::vector<USHORT>{10, 20}));
    WinDestroyWindow(m);
}

// Both messages take the item out of the menu and answer with the number of items left; they
// differ in what becomes of the submenu window.
TEST_F(MenuTest, RemoveKeepsTheSubmenuDeleteDestroysIt)
{
    HWND m = WinCreateMenu(owner, NULL);
    HWND sub1 = WinCreateMenu(m, NULL);
    HWND sub2 = WinCreateMenu(m, NULL);
    insert(sub1, 101, "x");
    insert(m, 100, "One", MIS_SUBMENU | MIS_TEXT, sub1);
    insert(m, 200, "Two", MIS_SUBMENU | MIS_TEXT, sub2);

    // Two items less one leaves 1. The submenu window is still alive, and from here the test has
    // to keep its handle.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MM_REMOVEITEM, MPFROM2SHORT(100, FALSE), MPVOID)), 1u);
    EXPECT_TRUE(WinIsWindow(hab, sub1));
    EXPECT_EQ(ids(m), (std::vector<USHORT>{200}));
    // The kept submenu goes back in elsewhere with its items.
    insert(m, 100, "One", MIS_SUBMENU | MIS_TEXT, sub1);
    EXPECT_EQ(ids(m), (std::vector<USHORT>{200, 100}));
    // Found through the top menu again, so the submenu is attached once more with its item.
    EXPECT_EQ(text(m, 101), "x");

    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MM_DELETEITEM, MPFROM2SHORT(200, FALSE), MPVOID)), 1u);
    // Deleting has destroyed the window as well, so this handle must not be used again.
    EXPECT_FALSE(WinIsWindow(hab, sub2));
    WinDestroyWindow(m);
    EXPECT_FALSE(WinIsWindow(hab, sub1));   // destroyed with its menu
}

TEST_F(MenuTest, BreakSeparatorSetAndClearedMovesColumns)
{
    HWND m = WinCreateMenu(owner, NULL);
    insert(m, 1, "First entry");
    insert(m, 2, "A");
    insert(m, 3, "B");

    // Reads the item, changes the one style bit and writes it back, so the other fields keep their
    // values. MM_SETITEM finds the item by the id inside the structure; mp1 carries just the
    // search flag.
    auto setBreak = [&](bool on) {
        MENUITEM mi;
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(m, MM_QUERYITEM, MPFROM2SHORT(2, TRUE), MPFROMP(&mi))));
        mi.afStyle = on ? (mi.afStyle | MIS_BREAKSEPARATOR) : (mi.afStyle & ~MIS_BREAKSEPARATOR);
        ASSERT_TRUE(LONGFROMMR(WinSendMsg(m, MM_SETITEM, MPFROM2SHORT(0, TRUE), MPFROMP(&mi))));
    };
    RECTL r1 = itemRect(m, 1), r2 = itemRect(m, 2), r3 = itemRect(m, 3);
    EXPECT_EQ(r2.xLeft, r1.xLeft);
    // The y axis points up, so the lower item has the smaller top.
    EXPECT_LT(r2.yTop, r1.yTop);

    setBreak(true);
    MENUITEM mi;
    WinSendMsg(m, MM_QUERYITEM, MPFROM2SHORT(2, FALSE), MPFROMP(&mi));
    EXPECT_EQ(mi.afStyle, MIS_TEXT | MIS_BREAKSEPARATOR);
    EXPECT_EQ(text(m, 2), "A");   // MM_SETITEM keeps the text
    // Changing the style moves items, so the rectangles have to be read again.
    r1 = itemRect(m, 1), r2 = itemRect(m, 2), r3 = itemRect(m, 3);
    EXPECT_GE(r2.xLeft, r1.xRight);   // A starts the second column
    EXPECT_EQ(r2.yTop, r1.yTop);
    EXPECT_EQ(r3.xLeft, r2.xLeft);    // B below A
    EXPECT_EQ(r3.yTop, r2.yBottom);

    setBreak(false);
    r1 = itemRect(m, 1), r2 = itemRect(m, 2), r3 = itemRect(m, 3);
    // Without the break the items share one left edge again: the style change can be undone
    // without a trace in the columns.
    EXPECT_EQ(r2.xLeft, r1.xLeft);
    EXPECT_EQ(r3.xLeft, r1.xLeft);
    WinDestroyWindow(m);
}

TEST_F(MenuTest, AttributesFollowTheMask)
{
    HWND m = WinCreateMenu(owner, NULL);
    insert(m, 311, "icon");
    // Asks for all 16 bits, so that a bit set by mistake would show.
    auto attr = [&]() { return SHORT1FROMMR(WinSendMsg(m, MM_QUERYITEMATTR, MPFROM2SHORT(311, TRUE), MPFROMLONG(0xffff))); };
    // The low word of mp2 is the mask of bits to change, the high word their new values.
    WinSendMsg(m, MM_SETITEMATTR, MPFROM2SHORT(311, TRUE), MPFROM2SHORT(MIA_FRAMED | MIA_HILITED, MIA_FRAMED | MIA_HILITED));
    EXPECT_EQ(attr(), MIA_FRAMED | MIA_HILITED);
    // With the hilite bit in the mask and 0 as value, that bit is cleared and the frame bit stays.
    WinSendMsg(m, MM_SETITEMATTR, MPFROM2SHORT(311, TRUE), MPFROM2SHORT(MIA_HILITED, 0));
    EXPECT_EQ(attr(), MIA_FRAMED);
    // Bits outside the mask are never touched.
    WinSendMsg(m, MM_SETITEMATTR, MPFROM2SHORT(311, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED | MIA_DISABLED));
    // The value word also had MIA_DISABLED, but the mask did not, so it is not set.
    EXPECT_EQ(attr(), MIA_FRAMED | MIA_CHECKED);
    // The query filters too: the item is framed as well, yet just the bit asked for comes back.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(m, MM_QUERYITEMATTR, MPFROM2SHORT(311, TRUE), MPFROMLONG(MIA_CHECKED))), MIA_CHECKED);
    // An unknown id is reported as failure.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(m, MM_SETITEMATTR, MPFROM2SHORT(999, TRUE), MPFROM2SHORT(MIA_CHECKED, 0))));
    WinDestroyWindow(m);
}

TEST_F(MenuTest, ItemsFollowTheMenusFont)
{
    HWND m = WinCreateMenu(owner, NULL);
    insert(m, 1, "Programs and more");
    // Sets the font on the menu and measures the same item again. The length passed includes the
    // closing zero.
    auto size = [&](const char *font) {
        WinSetPresParam(m, PP_FONTNAMESIZE, (ULONG)strlen(font) + 1, (PVOID)font);
        RECTL r = {0, 0, 0, 0};
        WinSendMsg(m, MM_QUERYITEMRECT, MPFROM2SHORT(1, FALSE), MPFROMP(&r));
        return SIZEL{r.xRight - r.xLeft, r.yTop - r.yBottom};
    };
    SIZEL small = size("8.Helv"), large = size("18.Helv");
    // The margins of 20 and 6 ask for a clear growth, so a difference of a pixel or two does not
    // pass.
    EXPECT_GT(large.cx, small.cx + 20);
    EXPECT_GT(large.cy, small.cy + 6);
    WinDestroyWindow(m);
}

TEST_F(MenuTest, LoadedFromTheProgramsResources)
{
    HWND m = WinLoadMenu(owner, NULLHANDLE, 9259);
    ASSERT_NE(m, NULLHANDLE);
    EXPECT_EQ(WinQueryWindowUShort(m, QWS_ID), 259);
    EXPECT_EQ(WinQueryWindow(m, QW_OWNER), owner);
    EXPECT_EQ(ids(m), (std::vector<USHORT>{11, 12, 20, 13}));
    EXPECT_EQ(text(m, 11), "~Open\tCtrl+O");
    MENUITEM mi;
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(m, MM_QUERYITEM, MPFROM2SHORT(20, FALSE), MPFROMP(&mi))));
    // The nested template must have become a menu window of its own, which is then read like the
    // first.
    ASSERT_NE(mi.hwndSubMenu, NULLHANDLE);
    EXPECT_EQ(ids(mi.hwndSubMenu), (std::vector<USHORT>{21, 22}));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(m, MM_QUERYITEMATTR, MPFROM2SHORT(22, TRUE), MPFROMLONG(MIA_CHECKED))), MIA_CHECKED);
    // Comparing the full mask shows that the item is disabled and carries no other attribute.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(m, MM_QUERYITEMATTR, MPFROM2SHORT(13, TRUE), MPFROMLONG(0xffff))), MIA_DISABLED);
    WinDestroyWindow(m);

    // No such menu is defined here. The call returns no window and leaves an error, of which
    // ERRORIDERROR takes the code without the severity.
    EXPECT_EQ(WinLoadMenu(owner, NULLHANDLE, 4711), NULLHANDLE);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(hab)), PMERR_RESOURCE_NOT_FOUND);
}

// Lookups by id after every kind of change give the first item with the
// id, as a search of the items would; duplicate ids included.
TEST_F(MenuTest, LookupsByIdFollowInsertsAndRemovals)
{
    HWND m = WinCreateMenu(owner, NULL);
    // The expected ids in order. The lambdas below change the menu and this vector alike, and
    // check() compares the two.
    std::vector<USHORT> model;
    auto check = [&](const char *step) {
        SCOPED_TRACE(step);
        // Stops here if the order is wrong already, as positions would then say little.
        ASSERT_EQ(ids(m), model);
        for (USHORT id = 1; id <= 9; id++) {
            auto it = std::find(model.begin(), model.end(), id);
            // The first match counts, so a duplicate further back must not answer. Ids that are
            // not in the menu are asked for too and must give MIT_NONE.
            SHORT want = it == model.end() ? MIT_NONE : (SHORT)(it - model.begin());
            EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(m, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(id, FALSE), MPVOID)),
                      want) << "id " << id;
        }
    };
    auto add = [&](USHORT id, SHORT pos) {
        insert(m, id, "x", MIS_TEXT, NULLHANDLE, pos);
        // MIT_END is not an offset and needs its own case; other values must lie within the
        // vector.
        model.insert(pos == MIT_END ? model.end() : model.begin() + pos, id);
    };
    auto remove = [&](USHORT id) {
        WinSendMsg(m, MM_DELETEITEM, MPFROM2SHORT(id, FALSE), MPVOID);
        // Erases the first match, as the menu is expected to do. The id has to be present, because
        // erasing end() is undefined.
        model.erase(std::find(model.begin(), model.end(), id));
    };
    add(1, MIT_END);
    add(2, MIT_END);
    // The order is now 1 2 1, and id 1 answers with position 0.
    add(1, MIT_END);                 // a second 1: the first keeps the id
    check("appended");
    // Gives 3 1 2 1: the ids behind the new item move up by one, so 1 is at position 1.
    add(3, 0);
    check("inserted in front");
    // Leaves 3 2 1, with the remaining 1 at position 2.
    remove(1);                       // the first 1 goes, the second answers
    check("first duplicate removed");
    add(4, MIT_END);
    remove(4);                       // the last item
    check("last removed");
    remove(1);
    add(5, MIT_END);
    // Gives 3 5 2 5. The 5 added later stands in front, so the lookup must change from position 2
    // to 1.
    add(5, 1);
    check("duplicate in the middle");
    WinDestroyWindow(m);
}

// Positions are 16-bit: the item after the 32767th is refused, and the
// menu stays whole.
TEST_F(MenuTest, AMenuHoldsAtMost32767Items)
{
    HWND m = WinCreateMenu(owner, NULL);
    // The ids run from 1000 to 33766, which fits a USHORT and keeps 999 free for the refused
    // items.
    for (int i = 0; i < 32767; i++)
        ASSERT_EQ(insert(m, (USHORT)(1000 + i), "x"), i);
    EXPECT_EQ(insert(m, 999, "one too many"), MIT_ERROR);
    // Inserting in front would move the last item to position 32767, so the limit holds wherever
    // the item is to go.
    EXPECT_EQ(insert(m, 999, "nor in front", MIS_TEXT, NULLHANDLE, 0), MIT_ERROR);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(m, MM_QUERYITEMCOUNT, MPVOID, MPVOID)), 32767);
    MENUITEM mi;
    ASSERT_TRUE(LONGFROMMR(WinSendMsg(m, MM_QUERYITEM, MPFROM2SHORT(1000 + 32766, FALSE), MPFROMP(&mi))));
    // The last item has kept its place, which shows that the refused insert in front did not shift
    // anything.
    EXPECT_EQ(mi.iPosition, 32766);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(m, MM_QUERYITEM, MPFROM2SHORT(999, FALSE), MPFROMP(&mi))));
    WinDestroyWindow(m);
}
