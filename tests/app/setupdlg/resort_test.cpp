// The resort dialog (750) run from the setup dialog: the order of the
// picks becomes the order of the level in the tree and in the popup menu,
// breaks travel with the entry before them, and a started resort can only
// be completed.
#include "setupfixture.hpp"

using namespace setuptest;

namespace {

// Turns a list of titles into menu file text, with "|" as shorthand for a break: {"A", "|"} gives
// a MENUITEM titled A and then a MENUCONTROL titled "-- Vert. Break --". The PROFILE START and END
// lines are left out, so a test comparing a whole saved file has to put them around it.
std::string body(const std::vector<std::string> &titles)
{
    std::string s;
    for (const std::string &t : titles)
        s += t == "|" ? "MENUCONTROL\nPgmTitle: -- Vert. Break --\n" : "MENUITEM\nPgmTitle: " + t + "\n";
    return s;
}

class Resort : public SetupTest {
protected:
    // Runs 750 from 700 at the shown level: each pick selects those lines
    // of "Current Order" and presses ~Reorder; then OK.
    void resort(const std::vector<std::vector<LONG>> &picks, bool fLevelDown = false)
    {
        // The table test calls this helper once per case within one test, and the checks at the
        // end count only the dialogs of this run.
        responder.clear();
        responder.onDialog(IDD_RESORT, [&](HWND dlg) {
            CHAR sz[100] = "";
            WinQueryWindowText(dlg, sizeof(sz), sz);
            EXPECT_STREQ(sz, "Zeq - Vantrel (Resort)");
            EXPECT_FALSE(enabled(dlg, DID_OK));
            EXPECT_TRUE(enabled(dlg, DID_CANCEL));
            // Each index counts in the list as it stands at that pick, since moved lines have left
            // it. For A, B, C the picks {2}, {0}, {0} take C, then A from the remaining A, B, then
            // B. Together the picks must empty the list, or OK stays disabled.
            for (const auto &pick : picks) {
                for (LONG i : pick)
                    select(dlg, i, IDLB_CURRENTORDER);
                press(dlg, IDPB_REORDER);
                EXPECT_FALSE(enabled(dlg, DID_CANCEL)) << "disabled after the first move";
                // Pressing the disabled Cancel must not end the dialog: the next pick and the
                // checks below still need it open.
                press(dlg, DID_CANCEL);
            }
            EXPECT_TRUE(lines(dlg, IDLB_CURRENTORDER).empty());
            EXPECT_TRUE(enabled(dlg, DID_OK));
            EXPECT_FALSE(enabled(dlg, IDPB_REORDER));
            press(dlg, DID_OK);
        });
        runSetup([&](HWND dlg) {
            if (fLevelDown) {
                select(dlg, 0);
                press(dlg, IDPB_LEVELDOWN);
            }
            press(dlg, IDPB_RESORT);
        });
        EXPECT_EQ(responder.dialogs().size(), 2u);
        // The resort dialog runs inside the setup dialog and ends before it, so it is the first of
        // the two results.
        EXPECT_EQ(responder.dialogs()[0].result, (ULONG)DID_OK) << "750 ended with OK";
    }
};

TEST_F(Resort, PicksGiveTheNewOrderInTreeAndPopupMenu)
{
    // level is the tree, where a break is an entry of its own; popup is the menu, where a break is
    // only a "|" on the item before it. With A, B, break, C the picks {1}, {1}, {0} take B with
    // its break, then C from the remaining A, C, then A.
    struct Case {
        std::vector<std::string> menu;
        std::vector<std::vector<LONG>> picks;
        const char *level;
        const char *popup;
    } cases[] = {
        {{"A", "B", "C"}, {{2}, {0}, {0}}, "C,A,B", "C,A,B"},
        {{"A", "B", "C"}, {{0, 1, 2}}, "A,B,C", "A,B,C"},
        {{"A", "B", "C"}, {{1}, {1}, {0}}, "B,C,A", "B,C,A"},
        {{"A", "|", "B"}, {{2}, {0}}, "B,A,-- Vert. Break --", "B,A|"},
        {{"A", "|", "B", "C"}, {{3}, {0}, {0}}, "C,A,-- Vert. Break --,B", "C,A|,B"},
        {{"A", "B", "|", "C"}, {{1}, {1}, {0}}, "B,-- Vert. Break --,C,A", "B|,C,A"},
    };
    for (const Case &c : cases) {
        SetUp();
        loadMenu(body(c.menu));
        resort(c.picks);
        EXPECT_EQ(level(HookParameters.pMenuRoot), c.level) << c.level;
        EXPECT_EQ(popup(), c.popup) << c.level;
        EXPECT_EQ(HookParameters.pMenuCurrent, HookParameters.pMenuRoot);
        EXPECT_EQ(HookParameters.pMenuRoot->Back, nullptr);
        // Walks the level forward and checks that each Back link was set anew to match the new
        // Next order.
        for (PMENUDATA p = HookParameters.pMenuRoot; p && p->Next; p = p->Next)
            EXPECT_EQ(p->Next->Back, p) << c.level;
        EXPECT_TRUE(responder.boxes().empty());
        TearDown();
    }
}

TEST_F(Resort, ABreakMovesOnlyWithTheEntryBeforeIt)
{
    loadMenu(body({"A", "|", "B"}));
    std::vector<std::string> after, newOrder;
    responder.onDialog(IDD_RESORT, [&](HWND dlg) {
        select(dlg, 1, IDLB_CURRENTORDER);
        press(dlg, IDPB_REORDER);
        EXPECT_TRUE(lines(dlg, IDLB_NEWORDER).empty()) << "the break alone does not move";
        EXPECT_TRUE(enabled(dlg, DID_CANCEL));
        // The list keeps several lines selected, so the break is deselected first; the next move
        // then shows that A alone brings it along.
        select(dlg, 1, IDLB_CURRENTORDER, FALSE);
        select(dlg, 0, IDLB_CURRENTORDER);
        press(dlg, IDPB_REORDER);
        after = lines(dlg, IDLB_CURRENTORDER);
        newOrder = lines(dlg, IDLB_NEWORDER);
        WinUpdateWindow(dlg);
        os2test::snapshotWindow(dlg, "setup_750");
        press(dlg, DID_CANCEL);
        select(dlg, 0, IDLB_CURRENTORDER);
        press(dlg, IDPB_REORDER);
        press(dlg, DID_OK);
    });
    runSetup([&](HWND dlg) { press(dlg, IDPB_RESORT); });
    EXPECT_EQ(after, std::vector<std::string>{"B"});
    EXPECT_EQ(newOrder, (std::vector<std::string>{"A", "-- Vert. Break --"}));
    EXPECT_EQ(level(HookParameters.pMenuRoot), "A,-- Vert. Break --,B");
    EXPECT_EQ(popup(), "A|,B");
}

TEST_F(Resort, ASubmenuLevelIsReorderedInItsOwnWindow)
{
    loadMenu("SUBMENU BEGIN\nPgmTitle: Tools\n" + body({"T1", "T2", "T3"}) + "SUBMENU END\n" + body({"X"}));
    resort({{2}, {0}, {0}}, true);
    PMENUDATA pTools = HookParameters.pMenuRoot;
    EXPECT_EQ(level(pTools->Submenu), "T3,T1,T2");
    // The first entry of a submenu level points back to the entry that owns it, unlike the root,
    // whose Back is null. The reorder put T3 first, so this link had to move from T1 to T3.
    EXPECT_EQ(pTools->Submenu->Back, pTools);
    EXPECT_EQ(HookParameters.pMenuCurrent, pTools->Submenu);
    EXPECT_EQ(items(submenuOf(HookParameters.hwndPopupMenu, "Tools")), "T3,T1,T2");
    EXPECT_EQ(popup(), "Tools>>,X");
    EXPECT_EQ(save(), menutest::crlf("PROFILE START\nSUBMENU BEGIN\nPgmTitle: Tools\n" + body({"T3", "T1", "T2"}) +
                                      "SUBMENU END\n" + body({"X"}) + "PROFILE END\n"));
}

TEST_F(Resort, CancelBeforeAnyMoveLeavesTheLevel)
{
    loadMenu(body({"A", "B"}));
    responder.onDialog(IDD_RESORT, [&](HWND dlg) {
        EXPECT_EQ(lines(dlg, IDLB_CURRENTORDER), (std::vector<std::string>{"A", "B"}));
        press(dlg, DID_OK);
        // Nothing has been moved yet, so OK must leave the window alive for the Cancel that
        // follows.
        EXPECT_TRUE(WinIsWindow(HookParameters.hab, dlg)) << "OK waits for every entry";
        press(dlg, DID_CANCEL);
    });
    runSetup([&](HWND dlg) { press(dlg, IDPB_RESORT); });
    EXPECT_EQ(responder.dialogs()[0].result, (ULONG)DID_CANCEL);
    EXPECT_EQ(level(HookParameters.pMenuRoot), "A,B");
    EXPECT_EQ(popup(), "A,B");
}

// A break moved in the popup menu breaks the item it now follows, and no
// longer the one it followed.
TEST_F(Resort, MovingABreakMovesItsStyle)
{
    loadMenu(body({"A", "|", "B", "C"}));
    // The level is A, break, B, C, so three steps from A reach C. SetPopupMenu is called directly
    // here, without a dialog, and only the popup menu is checked.
    PMENUDATA pA = HookParameters.pMenuRoot, pBreak = pA->Next, pC = pA->Next->Next->Next;
    EXPECT_TRUE(SetPopupMenu(MM_MOVEITEM, pBreak, MPFROMP(pC)));
    EXPECT_EQ(popup(), "A,B,C|");
}

} // namespace
