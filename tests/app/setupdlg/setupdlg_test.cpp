// The menu setup dialog (700) driven through the responder: every change
// checked in the tree, in the popup menu and, after Save, in the file.
#include "setupfixture.hpp"

#include <map>
#include <unistd.h>

using namespace setuptest;

namespace {

// The top level shows five lines: 0 is A, 1 the break, 2 B, 3 Tools and 4 Config ~Menu. T1 is seen
// only after going down into Tools. The tests below select by these numbers, so a change to this
// text shifts them all.
const char *const kMenu =
    "MENUITEM\nPgmTitle: A\nPgmName: /bin/a\n"
    "MENUCONTROL\nPgmTitle: -- Vert. Break --\n"
    "MENUITEM\nPgmTitle: B\n"
    "SUBMENU BEGIN\nPgmTitle: Tools\n"
    "MENUITEM\nPgmTitle: T1\n"
    "SUBMENU END\n"
    "MENUCONTROL\nPgmTitle: Config ~Menu\n";

TEST_F(SetupTest, EmptyMenuTakesItsFirstProgramAndSubmenuInThePlaceholder)
{
    // An empty level is not a null pointer but a single entry of type ENTRY_EMPTY, which the list
    // box does not show.
    HookParameters.pMenuRoot = HookParameters.pMenuCurrent = AllocateMenuData();
    PMENUDATA pRoot = HookParameters.pMenuRoot;
    std::vector<std::string> shown;
    programAnswer().title = "Clock";
    programAnswer().name = "/usr/bin/xclock";
    // The second argument is the button that ends the dialog. DID_OK saves the menu file; the
    // tests that leave it out end with Cancel.
    ULONG ul = runSetup([&](HWND dlg) {
        shown = lines(dlg);
        press(dlg, IDPB_ADDPROGRAM);
        std::vector<std::string> now = lines(dlg);
        EXPECT_EQ(now, std::vector<std::string>{"Clock"});
        WinUpdateWindow(dlg);
        os2test::snapshotWindow(dlg, "setup_700");
    }, DID_OK);
    EXPECT_EQ(ul, (ULONG)DID_OK);
    EXPECT_TRUE(shown.empty()) << "an empty level shows no line";
    // The program dialog was opened on the placeholder, whose title is this text, and not on a new
    // entry next to it.
    ASSERT_EQ(programAnswer().seen, std::vector<std::string>{"Insert here please"});
    EXPECT_EQ(HookParameters.pMenuRoot, pRoot) << "the placeholder itself became the entry";
    EXPECT_EQ(pRoot->Item, ENTRY_PROGRAM);
    EXPECT_EQ(pRoot->id, (ULONG)ID_FIRSTENTRY);
    EXPECT_STREQ(pRoot->PgmName, "/usr/bin/xclock");
    EXPECT_EQ(popup(), "Clock");
    EXPECT_EQ(readFile(), menutest::crlf("PROFILE START\nMENUITEM\nPgmTitle: Clock\nPgmName: /usr/bin/xclock\n"
                                          "PROFILE END\n"));
    EXPECT_TRUE(responder.boxes().empty());
}

TEST_F(SetupTest, EmptySubmenuTakesItsFirstEntryAsItsFirstItem)
{
    loadMenu("SUBMENU BEGIN\nPgmTitle: Tools\nSUBMENU END\n");
    programAnswer().title = "Term";
    runSetup([&](HWND dlg) {
        select(dlg, 0);
        press(dlg, IDPB_LEVELDOWN);
        EXPECT_TRUE(lines(dlg).empty());
        press(dlg, IDPB_ADDPROGRAM);
        EXPECT_EQ(lines(dlg), std::vector<std::string>{"Term"});
        // Going up again shows that the owner is still a submenu line at its level, marked with "
        // >>" in the list box.
        press(dlg, IDPB_LEVELUP);
        EXPECT_EQ(lines(dlg), std::vector<std::string>{"Tools >>"});
    });
    PMENUDATA pTools = HookParameters.pMenuRoot;
    EXPECT_EQ(level(pTools->Submenu), "Term");
    // The placeholder was the first entry of the submenu, and the program that takes its place
    // must keep the link back to the owner.
    EXPECT_EQ(pTools->Submenu->Back, pTools);
    EXPECT_EQ(items(submenuOf(HookParameters.hwndPopupMenu, "Tools")), "Term");
}

TEST_F(SetupTest, WithoutTheNotebookAddProgramIsReportedAndAddsNothing)
{
    // The program dialog is reached through this pointer; null is the case where the notebook
    // could not be loaded.
    pfnProgramDialog = nullptr;
    HookParameters.pMenuRoot = HookParameters.pMenuCurrent = AllocateMenuData();
    responder.answerBox(IDMB_DIALOG, MBID_OK);
    runSetup([&](HWND dlg) { press(dlg, IDPB_ADDPROGRAM); });
    ASSERT_EQ(responder.boxes().size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // message and leaves the rest of the text open.
    EXPECT_EQ(responder.boxes()[0].text.rfind("Creation of a dialog box failed - continuing...", 0), 0u);
    EXPECT_EQ(HookParameters.pMenuRoot->Item, ENTRY_EMPTY);
    EXPECT_EQ(popup(), "");
}

TEST_F(SetupTest, BreaksFollowOnlyAnOrdinaryEntryThatIsNotFirst)
{
    struct Case {
        LONG line;
        const char *level;
        const char *popup;
    } cases[] = {
        {0, "A,-- Vert. Break --,B,Tools>>,Config ~Menu", "A|,B,Tools>>,Config ~Menu"},
        {1, "A,-- Vert. Break --,B,Tools>>,Config ~Menu", "A|,B,Tools>>,Config ~Menu"},
        {2, "A,-- Vert. Break --,B,-- Vert. Break --,Tools>>,Config ~Menu", "A|,B|,Tools>>,Config ~Menu"},
    };
    for (const Case &c : cases) {
        SetUp();
        loadMenu(kMenu);
        answerControl(IDRB_BREAKSEPARATOR);
        runSetup([&](HWND dlg) {
            select(dlg, c.line);
            press(dlg, IDPB_ADDCONTROL);
            EXPECT_EQ(selection(dlg), c.line) << "the reference stays selected";
        });
        EXPECT_EQ(level(HookParameters.pMenuRoot), c.level) << c.line;
        EXPECT_EQ(popup(), c.popup) << c.line;
        TearDown();
    }
}

TEST_F(SetupTest, ControlsTakeTheirIdsByExactTextAndConfigMenuEndsTheRepairMode)
{
    loadMenu("MENUITEM\nPgmTitle: A\n");
    // Loading a menu that has no Config ~Menu entry sets this flag; adding that entry must clear
    // it again.
    ASSERT_TRUE(HookParameters.ulStatusFlag & DS_NOCONFIGMENU);
    answerControl(IDRB_CONFIGMENU);
    answerControl(IDRB_SEPARATOR);
    answerControl(IDRB_SPOOLER);
    runSetup([&](HWND dlg) {
        for (int i = 0; i < 3; i++) {
            // With no line selected the new entry goes to the end of the level, so the three
            // controls end up in the order of their answers.
            WinSendDlgItemMsg(dlg, IDLB_SETUP, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
            press(dlg, IDPB_ADDCONTROL);
        }
    });
    EXPECT_EQ(level(HookParameters.pMenuRoot), "A,Config ~Menu,--- Separator ---,Zeq Spoo~ler");
    PMENUDATA p = HookParameters.pMenuRoot->Next;
    EXPECT_EQ(p->id, (ULONG)ID_CONFIGMENU);
    // Config ~Menu and the spooler entry have fixed ids, while a separator takes the next running
    // one. A holds ID_FIRSTENTRY and Config ~Menu uses up none, so the separator gets
    // ID_FIRSTENTRY + 1.
    EXPECT_EQ(p->Next->id, (ULONG)ID_FIRSTENTRY + 1);
    EXPECT_EQ(p->Next->Next->id, (ULONG)ID_SPOOLER);
    EXPECT_FALSE(HookParameters.ulStatusFlag & DS_NOCONFIGMENU);
    EXPECT_EQ(popup(), "A,Config ~Menu,-,Zeq Spoo~ler");
    MENUITEM mi{};
    WinSendMsg(HookParameters.hwndPopupMenu, MM_QUERYITEM, MPFROM2SHORT(ID_SPOOLER, TRUE), MPFROMP(&mi));
    EXPECT_EQ(mi.afAttribute & MIA_DISABLED, 0) << "the spooler window is in use";
}

TEST_F(SetupTest, SpoolerAndExitItemsAreDisabledAfterAnAddition)
{
    loadMenu("MENUCONTROL\nPgmTitle: Zeq Spoo~ler\nMENUCONTROL\nPgmTitle: E~xit\tF3\n");
    // The spooler item depends on DS_SPOOLER and the exit item on DS_WORKPLACE. Each flag is
    // changed before an addition, and the item must show the new state after it.
    HookParameters.ulStatusFlag &= ~DS_SPOOLER;
    answerControl(IDRB_SEPARATOR);
    runSetup([&](HWND dlg) { press(dlg, IDPB_ADDCONTROL); });
    // The TRUE in the message parameter makes the query search submenus too. The result is
    // MIA_DISABLED or 0.
    auto attr = [](USHORT id) {
        MENUITEM mi{};
        WinSendMsg(HookParameters.hwndPopupMenu, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&mi));
        return (USHORT)(mi.afAttribute & MIA_DISABLED);
    };
    EXPECT_EQ(attr(ID_SPOOLER), MIA_DISABLED);
    EXPECT_EQ(attr(ID_EXIT), 0);
    HookParameters.ulStatusFlag |= DS_WORKPLACE;
    answerControl(IDRB_SEPARATOR);
    runSetup([&](HWND dlg) { press(dlg, IDPB_ADDCONTROL); });
    EXPECT_EQ(attr(ID_EXIT), MIA_DISABLED);
    EXPECT_EQ(popup(), "Zeq Spoo~ler,-,-,E~xit\tF3");
}

TEST_F(SetupTest, RemoveRefusesTheEntryBeforeABreakAndAFullSubmenu)
{
    loadMenu(kMenu);
    runSetup([&](HWND dlg) {
        select(dlg, 0);
        press(dlg, IDPB_REMOVEENTRY);
        select(dlg, 3);
        press(dlg, IDPB_REMOVEENTRY);
        EXPECT_EQ(lines(dlg).size(), 5u);
        select(dlg, 1);
        press(dlg, IDPB_REMOVEENTRY);
        EXPECT_EQ(lines(dlg), (std::vector<std::string>{"A", "B", "Tools >>", "Config ~Menu"}));
        EXPECT_EQ(selection(dlg), 1) << "the entry that followed";
    });
    EXPECT_EQ(level(HookParameters.pMenuRoot), "A,B,Tools>>,Config ~Menu");
    EXPECT_EQ(popup(), "A,B,Tools>>,Config ~Menu") << "A lost the break style";
}

TEST_F(SetupTest, RemovingTheOnlyEntryOfASubmenuLeavesItEmptyAndSaved)
{
    loadMenu(kMenu);
    runSetup([&](HWND dlg) {
        select(dlg, 3);
        press(dlg, IDPB_LEVELDOWN);
        EXPECT_EQ(lines(dlg), std::vector<std::string>{"T1"});
        select(dlg, 0);
        press(dlg, IDPB_REMOVEENTRY);
        EXPECT_TRUE(lines(dlg).empty());
    }, DID_OK);
    // The level is A, break, B, Tools, so three steps from the root reach the submenu.
    PMENUDATA pTools = HookParameters.pMenuRoot->Next->Next->Next;
    ASSERT_STREQ(pTools->PgmTitle, "Tools");
    EXPECT_EQ(pTools->Submenu, HookParameters.pMenuCurrent) << "the dialog stays at that level";
    // Removing the last entry leaves a placeholder, so Submenu never becomes null here and the
    // level can still be opened and filled.
    EXPECT_EQ(pTools->Submenu->Item, ENTRY_EMPTY);
    EXPECT_EQ(pTools->Submenu->Back, pTools);
    EXPECT_EQ(items(submenuOf(HookParameters.hwndPopupMenu, "Tools")), "");
    EXPECT_NE(readFile().find(menutest::crlf("SUBMENU BEGIN\nPgmTitle: Tools\nSUBMENU END\n")), std::string::npos);

    // The empty submenu can go now, and the reopened dialog is at its level.
    runSetup([&](HWND dlg) {
        EXPECT_TRUE(lines(dlg).empty());
        press(dlg, IDPB_LEVELUP);
        select(dlg, 3);
        press(dlg, IDPB_REMOVEENTRY);
    });
    EXPECT_EQ(level(HookParameters.pMenuRoot), "A,-- Vert. Break --,B,Config ~Menu");
    EXPECT_EQ(popup(), "A|,B,Config ~Menu");
}

TEST_F(SetupTest, RemovingTheFirstEntryMakesTheSecondTheRootAndKeepsTheOldFile)
{
    loadMenu("MENUITEM\nPgmTitle: A\nMENUITEM\nPgmTitle: B\nKeyData: B\n");
    std::string before = readFile();
    // The key table is indexed by letter from A, so the entry with KeyData B is found at index 1.
    ASSERT_EQ(keys[1].pMenuData, HookParameters.pMenuRoot->Next) << "Ctrl+B is B's";
    runSetup([&](HWND dlg) {
        select(dlg, 0);
        press(dlg, IDPB_REMOVEENTRY);
        select(dlg, 0);
        press(dlg, IDPB_REMOVEENTRY);
        EXPECT_TRUE(lines(dlg).empty());
    }, DID_OK);
    EXPECT_EQ(HookParameters.pMenuRoot, HookParameters.pMenuCurrent);
    EXPECT_EQ(HookParameters.pMenuRoot->Item, ENTRY_EMPTY);
    // The hotkey must be released together with its entry, or the table would keep pointing to an
    // entry that has left the tree.
    EXPECT_EQ(keys[1].pMenuData, nullptr) << "no hotkey points to a removed entry";
    EXPECT_EQ(keys[1].ulBound, 0u);
    EXPECT_EQ(readFile(), menutest::crlf("PROFILE START\nPROFILE END\n"));
    // Saving keeps the former file under the added name .bak, with its text unchanged.
    EXPECT_EQ(readFile(cfgHost + ".bak"), before);

    SetUp();
    loadMenu("MENUITEM\nPgmTitle: A\nMENUITEM\nPgmTitle: B\n");
    runSetup([&](HWND dlg) {
        select(dlg, 0);
        press(dlg, IDPB_REMOVEENTRY);
    }, DID_OK);
    EXPECT_STREQ(HookParameters.pMenuRoot->PgmTitle, "B");
    // B had A as its Back; as the new root it must have none.
    EXPECT_EQ(HookParameters.pMenuRoot->Back, nullptr);
    EXPECT_EQ(readFile(), menutest::crlf("PROFILE START\nMENUITEM\nPgmTitle: B\nPROFILE END\n"));
}

TEST_F(SetupTest, CancelKeepsTheEditsInTheMenuButNotInTheFile)
{
    loadMenu(kMenu);
    std::string before = readFile();
    answerControl(IDRB_SEPARATOR);
    EXPECT_EQ(runSetup([&](HWND dlg) {
        select(dlg, 2);
        press(dlg, IDPB_ADDCONTROL);
        select(dlg, 5);
        press(dlg, IDPB_REMOVEENTRY);
    }), (ULONG)DID_CANCEL);
    // Each edit reaches the tree and the popup menu at once, and Cancel does not take it back; it
    // only skips the save.
    EXPECT_EQ(popup(), "A|,B,-,Tools>>");
    EXPECT_TRUE(HookParameters.ulStatusFlag & DS_NOCONFIGMENU) << "Config ~Menu went";
    EXPECT_EQ(readFile(), before);
    EXPECT_NE(access((cfgHost + ".bak").c_str(), F_OK), 0) << "nothing saved, nothing backed up";
}

TEST_F(SetupTest, DoubleClickGoesDownOnASubmenuEditsAProgramAndLeavesAControl)
{
    loadMenu(kMenu);
    // The program dialog is cancelled so that B stays as it is; only the fact that it was opened
    // for B matters.
    programAnswer().result = DID_CANCEL;
    // Sends the notification a list box gives its owner on a double click. It names the list box
    // but no line, so the line has to be selected first.
    auto enter = [](HWND dlg, LONG i) {
        select(dlg, i);
        WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(IDLB_SETUP, LN_ENTER),
                   MPFROMHWND(WinWindowFromID(dlg, IDLB_SETUP)));
        os2test::pumpMessages();
    };
    runSetup([&](HWND dlg) {
        enter(dlg, 4);
        EXPECT_EQ(lines(dlg).size(), 5u) << "a control line does nothing";
        enter(dlg, 1);
        EXPECT_EQ(lines(dlg).size(), 5u);
        EXPECT_TRUE(programAnswer().seen.empty()) << "nor does a break";
        enter(dlg, 2);
        EXPECT_EQ(programAnswer().seen, std::vector<std::string>{"B"});
        // The submenu comes last because entering it replaces the list, after which the line
        // numbers of the top level no longer hold.
        enter(dlg, 3);
        EXPECT_EQ(lines(dlg), std::vector<std::string>{"T1"});
    });
    EXPECT_EQ(programAnswer().seen.size(), 1u);
}

TEST_F(SetupTest, ChangeEntryRenamesASubmenuAndAProgramInTreeAndMenu)
{
    loadMenu(kMenu);
    programAnswer().title = "Bee";
    responder.onDialog(IDD_MENUINSTALLATION, [](HWND dlg) {
        WinSetDlgItemText(dlg, IDEF_SUBMENUTITLE, "~Tools 2");
        press(dlg, DID_OK);
    });
    runSetup([&](HWND dlg) {
        select(dlg, 2);
        press(dlg, IDPB_CHANGEENTRY);
        select(dlg, 3);
        press(dlg, IDPB_CHANGEENTRY);
        select(dlg, 4);
        press(dlg, IDPB_CHANGEENTRY);
        // The list box writes a submenu with a blank before ">>", while level() and popup() below
        // write it without one.
        EXPECT_EQ(lines(dlg), (std::vector<std::string>{"A", "-- Vert. Break --", "Bee", "~Tools 2 >>",
                                                         "Config ~Menu"}));
    });
    EXPECT_EQ(level(HookParameters.pMenuRoot), "A,-- Vert. Break --,Bee,~Tools 2>>,Config ~Menu");
    EXPECT_EQ(popup(), "A|,Bee,~Tools 2>>,Config ~Menu");
    EXPECT_EQ(responder.pendingAnswers(), 0u) << "a control entry opens no dialog";
}

TEST_F(SetupTest, RememberedIndexTwelveScrollsLineFiveToTheTop)
{
    std::string body;
    for (int i = 0; i < 20; i++)
        body += "MENUITEM\nPgmTitle: P" + std::to_string(i) + "\n";
    loadMenu(body);
    // The addition is cancelled, so the twenty lines stay the same and only the position of the
    // list is tested.
    responder.dismissDialog(IDD_CONTROLADDITION, DID_CANCEL);
    LONG lTop = -1, lSel = -1;
    runSetup([&](HWND dlg) {
        select(dlg, 12);
        press(dlg, IDPB_ADDCONTROL);
        lTop = LONGFROMMR(WinSendDlgItemMsg(dlg, IDLB_SETUP, LM_QUERYTOPINDEX, 0, 0));
        lSel = selection(dlg);
    });
    EXPECT_EQ(lTop, 5);
    EXPECT_EQ(lSel, 12);
    EXPECT_EQ(menutest::itemsOf(HookParameters.hwndPopupMenu).size(), 20u) << "cancelled: nothing added";
}

TEST_F(SetupTest, ControlAdditionDisablesTheControlsTheMenuHolds)
{
    // One control sits inside a submenu and the other at the top level, so the dialog has to look
    // through the whole tree, not just the level shown.
    loadMenu("SUBMENU BEGIN\nPgmTitle: Tools\nMENUCONTROL\nPgmTitle: Config ~Menu\nSUBMENU END\n"
             "MENUCONTROL\nPgmTitle: E~xit\tF3\n");
    std::map<USHORT, bool> state;
    bool fSeparatorChecked = false;
    std::string title;
    responder.onDialog(IDD_CONTROLADDITION, [&](HWND dlg) {
        // The loop relies on the button ids being consecutive from IDRB_CONFIGMENU to
        // IDRB_SEPARATOR.
        for (USHORT id = IDRB_CONFIGMENU; id <= IDRB_SEPARATOR; id++)
            state[id] = enabled(dlg, id);
        fSeparatorChecked = SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDRB_SEPARATOR, BM_QUERYCHECK, 0, 0)) == 1;
        CHAR sz[100] = "";
        WinQueryWindowText(dlg, sizeof(sz), sz);
        title = sz;
        WinUpdateWindow(dlg);
        os2test::snapshotWindow(dlg, "setup_850");
        press(dlg, DID_OK);
    });
    runSetup([&](HWND dlg) {
        select(dlg, 1);
        press(dlg, IDPB_ADDCONTROL);
    });
    EXPECT_EQ(title, "Zeq - Vantrel (Control Addition)");
    EXPECT_TRUE(fSeparatorChecked);
    // Only the two controls already in the menu are disabled. The separator stays enabled, as a
    // menu may hold several.
    for (auto [id, on] : state)
        EXPECT_EQ(on, id != IDRB_CONFIGMENU && id != IDRB_EXIT) << id;
    EXPECT_EQ(level(HookParameters.pMenuRoot), "Tools>>,E~xit\tF3,--- Separator ---") << "OK with the default";
}

TEST_F(SetupTest, SubmenuTitleIsCutAtSixtyCharacters)
{
    loadMenu("MENUITEM\nPgmTitle: A\n");
    // Ten characters more than a title may have, so the entry must end up with exactly the first
    // 60.
    std::string typed(70, 'x');
    std::string title;
    responder.onDialog(IDD_MENUINSTALLATION, [&](HWND dlg) {
        CHAR sz[100] = "";
        WinQueryDlgItemText(dlg, IDEF_SUBMENUTITLE, sizeof(sz), sz);
        EXPECT_STREQ(sz, "Insert here please");
        WinQueryWindowText(dlg, sizeof(sz), sz);
        title = sz;
        // Selects the whole suggested title, so that the typed text replaces it instead of being
        // added to it.
        WinSendDlgItemMsg(dlg, IDEF_SUBMENUTITLE, EM_SETSEL, MPFROM2SHORT(0, 100), 0);
        os2test::typeText(typed.c_str());
        os2test::pumpMessages();
        WinUpdateWindow(dlg);
        os2test::snapshotWindow(dlg, "setup_800");
        // The Enter key, not a button press, ends this dialog, and the new entry below shows that
        // it counted as OK.
        os2test::key(VK_NEWLINE, '\r');
    });
    runSetup([&](HWND dlg) { press(dlg, IDPB_ADDSUBMENU); });
    EXPECT_EQ(title, "Zeq - Vantrel (Menu Installation)");
    PMENUDATA p = HookParameters.pMenuRoot->Next;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Item, ENTRY_SUBMENU);
    EXPECT_EQ(std::string(p->PgmTitle), std::string(60, 'x'));
    ASSERT_NE(p->Submenu, nullptr);
    // A new submenu starts with a placeholder as its only entry, the same form as a level emptied
    // by removal.
    EXPECT_EQ(p->Submenu->Item, ENTRY_EMPTY);
    EXPECT_EQ(popup(), "A," + std::string(60, 'x') + ">>");
}

} // namespace

namespace {

// Panel numbers in the order they were asked for. A window procedure gets no pointer to the test,
// so the list lives outside it, and the test clears it before use.
std::vector<ULONG> helpPanels;

// Acts as the help window and records requests instead of showing panels. With HM_RESOURCEID in
// the second parameter, the first one holds the panel number; other messages get the default
// handling.
MRESULT EXPENTRY HelpInstanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == HM_DISPLAY_HELP && SHORT1FROMMP(mp2) == HM_RESOURCEID) {
        helpPanels.push_back(SHORT1FROMMP(mp1));
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The Help button of each dialog shows its own panel; the setup dialog's
// is the one of "Config ~Menu".
TEST_F(SetupTest, EachDialogShowsItsHelpPanel)
{
    WinRegisterClass(hab, "SetupTestHelp", HelpInstanceProc, 0, 0);
    // An object window is never shown but receives messages, which is enough to take the help
    // requests sent to hwndHelp.
    HookParameters.hwndHelp = WinCreateWindow(HWND_OBJECT, "SetupTestHelp", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                              HWND_BOTTOM, 1, nullptr, nullptr);
    helpPanels.clear();
    loadMenu("MENUITEM\nPgmTitle: A\nMENUITEM\nPgmTitle: B\n");
    auto help = [](ULONG idButton) {
        // The button id is captured by value because the returned handler runs long after this
        // call has ended.
        return [idButton](HWND dlg) {
            WinSendDlgItemMsg(dlg, idButton, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
            // A push button posts its message to the dialog, so the queue must be emptied before
            // the dialog is cancelled, or the panel would not be recorded.
            os2test::pumpMessages();
            press(dlg, DID_CANCEL);
        };
    };
    responder.onDialog(IDD_MENUINSTALLATION, help(IDPB_SUBMENUHELP));
    responder.onDialog(IDD_CONTROLADDITION, help(IDPB_CONTROLHELP));
    responder.onDialog(IDD_RESORT, help(IDPB_RESORTHELP));
    runSetup([&](HWND dlg) {
        WinSendDlgItemMsg(dlg, IDPB_SETUPHELP, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
        os2test::pumpMessages();
        press(dlg, IDPB_ADDSUBMENU);
        press(dlg, IDPB_ADDCONTROL);
        press(dlg, IDPB_RESORT);
    });
    // The order is that of the clicks: the setup dialog's own help first, then submenu, control
    // and resort.
    EXPECT_EQ(helpPanels, (std::vector<ULONG>{301, 800, 850, 750}));
    EXPECT_EQ(level(HookParameters.pMenuRoot), "A,B") << "all cancelled";
    WinDestroyWindow(HookParameters.hwndHelp);
    // The handle is cleared along with the window, so that no later help request goes to a window
    // that is gone.
    HookParameters.hwndHelp = NULLHANDLE;
}

} // namespace
