// The tree model (allocation, copies, walks, conversions, linking under
// the tree lock) and the popup menu update routine against the platform's
// menu control.
#include "menufixture.hpp"

#include <atomic>
#include <chrono>
#include <thread>

using namespace menutest;

namespace {

std::vector<ULONG> gCommands;

MRESULT EXPENTRY RecordCommands(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_COMMAND) {
        gCommands.push_back(SHORT1FROMMP(mp1));
        EXPECT_EQ(SHORT1FROMMP(mp2), CMDSRC_MENU);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A new unlinked node of this kind and text, with its id.
PMENUDATA NewNode(USHORT usItem, const char *pszTitle)
{
    PMENUDATA p = AllocateMenuData();
    p->Item = usItem;
    free(p->PgmTitle);
    p->PgmTitle = strdup(pszTitle);
    AssignMenuDataId(p);
    return p;
}

} // namespace

TEST_F(MenuTest, AllocationDefaultsAndIds)
{
    PMENUDATA p = AllocateMenuData();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Item, ENTRY_EMPTY);
    EXPECT_EQ(p->id, 0u);
    EXPECT_EQ(p->hwndItem, NULLHANDLE);
    PSZ texts[] = {p->PgmTitle, p->WindowTitle, p->PgmName, p->PgmDirectory,
                   p->PgmInputs, p->PgmDosSettings, p->PgmEnvironment};
    for (int i = 0; i < 7; i++) {
        ASSERT_NE(texts[i], nullptr);
        EXPECT_STREQ(texts[i], "");
        for (int j = 0; j < i; j++)
            EXPECT_NE(texts[i], texts[j]);
    }
    EXPECT_EQ(p->InitXPos, 150);
    EXPECT_EQ(p->InitYPos, 120);
    EXPECT_EQ(p->InitXSize, 700);
    EXPECT_EQ(p->InitYSize, 560);
    EXPECT_EQ(p->KeyControl, KC_CTRL);
    EXPECT_EQ(p->KeyData, 0);
    EXPECT_EQ(p->WindowControl, (ULONG)SWP_RESTORE);
    EXPECT_EQ(0, memcmp(p->KeyReserved + 8, "\0\0\0\0", 4));
    EXPECT_EQ(p->Back, nullptr);
    EXPECT_EQ(p->Submenu, nullptr);
    EXPECT_EQ(p->Next, nullptr);

    HookParameters.MenuDataId = 65535;
    AssignMenuDataId(p);
    EXPECT_EQ(p->id, 65535u);
    EXPECT_EQ(HookParameters.MenuDataId, 0);
    FreeMenuData(p);

    // Screen products are truncated toward zero.
    HookParameters.lScreenCx = 1023;
    HookParameters.lScreenCy = 767;
    p = AllocateMenuData();
    EXPECT_EQ(p->InitXPos, 153);
    EXPECT_EQ(p->InitYSize, 536);
    FreeMenuData(p);
}

TEST_F(MenuTest, CopiesBetweenNodeAndSessionRecord)
{
    PMENUDATA p = AllocateMenuData();
    p->Item = ENTRY_PROGRAM;
    std::string longTitle(300, 'T'), longName(600, 'N');
    free(p->PgmTitle);
    p->PgmTitle = strdup(longTitle.c_str());
    free(p->PgmName);
    p->PgmName = strdup(longName.c_str());
    free(p->PgmDosSettings);
    p->PgmDosSettings = strdup("A=1\r\n");
    p->SessionType = PROG_PM;
    p->PgmControl = 0x8002;
    p->InitXPos = -3;
    p->KeyData = 'K';
    p->WindowControl = 0x800;
    p->PriorityClass = 3;
    p->PriorityDelta = -7;

    SESSIONDATA sd;
    memset(&sd, 0x55, sizeof(sd));
    MenuDataToSessionData(p, &sd);
    // Longer texts are cut at the field size, never overflowing.
    EXPECT_EQ(strlen((char *)sd.PgmTitle), 60u);
    EXPECT_EQ(strlen((char *)sd.PgmName), 255u);
    EXPECT_EQ(std::string((char *)sd.WindowTitle), "");
    EXPECT_EQ(sd.PgmDosSettings, p->PgmDosSettings);
    EXPECT_EQ(sd.PgmEnvironment, p->PgmEnvironment);
    EXPECT_EQ(sd.pMenuData, p);
    EXPECT_EQ(sd.SessionType, PROG_PM);
    EXPECT_EQ(sd.PgmControl, 0x8002);
    EXPECT_EQ(sd.InitXPos, -3);
    EXPECT_EQ(sd.KeyData, 'K');
    EXPECT_EQ(sd.WindowControl, 0x800u);
    EXPECT_EQ(sd.PriorityClass, 3);
    EXPECT_EQ(sd.PriorityDelta, -7);

    // Back: PROG_PM keeps the environment, drops the DOS settings; an
    // unchanged text is not reallocated, a changed one is.
    PSZ pszName = p->PgmName;
    CopyText((PCHAR)sd.PgmName, longName.c_str(), sizeof(sd.PgmName));
    free(p->PgmName);
    p->PgmName = strdup((char *)sd.PgmName);
    pszName = p->PgmName;
    PSZ pszEnv = strdup("E=1\r\n");
    free(sd.PgmEnvironment);
    sd.PgmEnvironment = pszEnv;
    p->PgmEnvironment = pszEnv;          // the editor replaced the text
    CopyText((PCHAR)sd.PgmInputs, "/x", sizeof(sd.PgmInputs));
    sd.InitYSize = 99;
    SessionDataToMenuData(p, &sd);
    EXPECT_EQ(p->PgmName, pszName);
    EXPECT_STREQ(p->PgmInputs, "/x");
    EXPECT_STREQ(p->PgmDosSettings, "");
    EXPECT_STREQ((char *)sd.PgmDosSettings, "");
    EXPECT_NE(sd.PgmDosSettings, p->PgmDosSettings);
    EXPECT_EQ(p->PgmEnvironment, pszEnv);
    EXPECT_EQ(p->InitYSize, 99);
    free(sd.PgmDosSettings);

    // A DOS session keeps its settings and drops the environment.
    MenuDataToSessionData(p, &sd);
    PSZ pszDos = strdup("B=2\r\n");
    free(p->PgmDosSettings);
    sd.PgmDosSettings = pszDos;
    sd.SessionType = PROG_WINDOWEDVDM;
    SessionDataToMenuData(p, &sd);
    EXPECT_EQ(p->PgmDosSettings, pszDos);
    EXPECT_STREQ(p->PgmEnvironment, "");
    EXPECT_EQ(p->SessionType, PROG_WINDOWEDVDM);
    free(sd.PgmEnvironment);
    FreeMenuData(p);
}

TEST_F(MenuTest, WalksFindByIdWindowTextAndAutostartInOrder)
{
    PMENUDATA root = load(crlf("PROFILE START\n"
                               "MENUITEM\nPgmTitle: Plain\nWindowTitle: Nothing like it\n"
                               "SUBMENU BEGIN\nPgmTitle: S\n"
                               "MENUITEM\nPgmTitle: Ed\nWindowTitle: Edit\nPgmControl: SSF_CONTROL_AUTOSTART\n"
                               "SUBMENU BEGIN\nPgmTitle: Deep\n"
                               "MENUITEM\nPgmTitle: D\nWindowTitle: Editor\nPgmControl: SSF_CONTROL_AUTOSTART\n"
                               "SUBMENU END\n"
                               "SUBMENU END\n"
                               "MENUITEM\nPgmTitle: Last\nPgmControl: SSF_CONTROL_AUTOSTART SSF_CONTROL_MINIMIZE\n"
                               "MENUITEM\nPgmTitle: Quiet\nPgmControl: SSF_CONTROL_MINIMIZE\n"
                               "PROFILE END\n"));
    PMENUDATA sub = root->Next, ed = sub->Submenu, deep = ed->Next, d = deep->Submenu;
    PMENUDATA last = sub->Next;
    ASSERT_STREQ(d->PgmTitle, "D");

    // The first match in pre-order wins; an empty window title never matches.
    ULONG found = 0;
    EXPECT_EQ(SearchWindowTitle(root, "Editor - file", "", &found), ed);
    EXPECT_EQ(found, 1u);
    found = 0;
    EXPECT_EQ(SearchWindowTitle(root, "", "Editor", &found), ed);
    found = 0;
    EXPECT_EQ(SearchWindowTitle(root, "edit", "EDITOR", &found), nullptr);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(SearchWindowTitle(deep->Submenu, "Editor", "", &found), d);
    free(sub->WindowTitle);
    sub->WindowTitle = strdup("");
    EXPECT_EQ(SearchWindowTitle(root, "", "", &found), nullptr);

    for (PMENUDATA p : {root, sub, ed, deep, d, last})
        EXPECT_EQ(SearchMenuDataId(root, p->id), p);
    EXPECT_EQ(SearchMenuDataId(root, 4711), nullptr);
    // A walk from a submenu's first node stays within that level.
    EXPECT_EQ(SearchMenuDataId(ed, last->id), nullptr);

    ASSERT_TRUE(WinRegisterClass(hab, "MenuTestClient", RecordCommands, 0, 0));
    HookParameters.hwndClient = WinCreateWindow(HWND_OBJECT, "MenuTestClient", "", 0, 0, 0, 0, 0,
                                                NULLHANDLE, HWND_TOP, 1, NULL, NULL);
    ASSERT_NE(HookParameters.hwndClient, NULLHANDLE);
    gCommands.clear();
    AutostartMenuData(root);
    EXPECT_EQ(gCommands, (std::vector<ULONG>{ed->id, d->id, last->id}));
    WinDestroyWindow(HookParameters.hwndClient);
}

// The working thread's autostart walk sends to the main window, which looks
// the entry up while it handles the command: the walk must not hold the
// tree while it waits.
TEST_F(MenuTest, AutostartFromTheWorkingThreadLetsTheMainWindowLookUp)
{
    PMENUDATA root = load(crlf("PROFILE START\nMENUITEM\nPgmTitle: A\nPgmControl: SSF_CONTROL_AUTOSTART\n"
                               "MENUITEM\nPgmTitle: B\nPgmControl: SSF_CONTROL_AUTOSTART\nPROFILE END\n"));
    static std::vector<PMENUDATA> found;
    found.clear();
    auto proc = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
        if (msg == WM_COMMAND) {
            found.push_back(SearchMenuDataId(HookParameters.pMenuRoot, SHORT1FROMMP(mp1)));
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    };
    ASSERT_TRUE(WinRegisterClass(hab, "MenuTestLookup", proc, 0, 0));
    HookParameters.hwndClient = WinCreateWindow(HWND_OBJECT, "MenuTestLookup", "", 0, 0, 0, 0, 0,
                                                NULLHANDLE, HWND_TOP, 1, NULL, NULL);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        HAB habT = WinInitialize(0);
        HMQ hmqT = WinCreateMsgQueue(habT, 0);
        AutostartMenuData(HookParameters.pMenuRoot);
        WinDestroyMsgQueue(hmqT);
        WinTerminate(habT);
        done = true;
    });
    QMSG qmsg;
    for (int i = 0; i < 5000 && !done; i++) {
        while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(hab, &qmsg);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!done) {
        // The worker is stuck inside the tree lock: nothing can be torn down.
        ADD_FAILURE() << "the walk and the main window's look-up deadlocked";
        fflush(stdout);
        std::_Exit(1);
    }
    worker.join();
    EXPECT_EQ(found, (std::vector<PMENUDATA>{root, root->Next}));
    WinDestroyWindow(HookParameters.hwndClient);
}

TEST_F(MenuTest, SettingsListAndTextConvert)
{
    const char list[] = "A=1\0B=2\nC";      // two strings, the last one's NUL included
    ULONG cb = sizeof(list);
    PSZ text = SettingsListToText(list, &cb);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "A=1\r\nB=2*C\r\n");
    EXPECT_EQ(cb, (ULONG)sizeof(list) + 2 + 1);
    EXPECT_EQ(cb, strlen(text) + 1);

    PSZ back = SettingsTextToList(text, &cb);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(cb, (ULONG)sizeof(list));
    EXPECT_EQ(0, memcmp(back, list, sizeof(list)));
    free(text);
    free(back);

    cb = 1;
    EXPECT_EQ(SettingsTextToList("", &cb), nullptr);
    EXPECT_EQ(cb, 0u);
}

TEST_F(MenuTest, LinkingKeepsTheInvariants)
{
    PMENUDATA root = load(crlf("PROFILE START\nMENUITEM\nPgmTitle: A\nSUBMENU BEGIN\nPgmTitle: S\n"
                               "SUBMENU END\nPROFILE END\n"));
    PMENUDATA s = root->Next;
    ASSERT_EQ(s->Submenu->Item, ENTRY_EMPTY);

    // The first node of an empty submenu replaces its placeholder.
    PMENUDATA c = AllocateMenuData();
    c->Item = ENTRY_PROGRAM;
    LinkMenuDataFirst(c, s);
    EXPECT_EQ(s->Submenu, c);
    EXPECT_EQ(c->Back, s);
    EXPECT_EQ(c->Next, nullptr);
    EXPECT_EQ(ParentMenuData(c), s);
    EXPECT_EQ(ParentMenuData(s), nullptr);

    // Unlinking the top level's first node moves pMenuRoot; unlinking a
    // level's only node leaves a placeholder.
    UnlinkMenuData(root);
    EXPECT_EQ(HookParameters.pMenuRoot, s);
    EXPECT_EQ(s->Back, nullptr);
    FreeMenuData(root);
    UnlinkMenuData(c);
    ASSERT_NE(s->Submenu, nullptr);
    EXPECT_EQ(s->Submenu->Item, ENTRY_EMPTY);
    EXPECT_EQ(s->Submenu->Back, s);
    FreeMenuData(c);
    UnlinkMenuData(s);
    ASSERT_NE(HookParameters.pMenuRoot, nullptr);
    EXPECT_EQ(HookParameters.pMenuRoot->Item, ENTRY_EMPTY);
    FreeMenuTree(s);
}

// The working thread walks while the main thread links, unlinks and frees.
TEST_F(MenuTest, WalksOnAnotherThreadNeverMeetAHalfLinkedNode)
{
    PMENUDATA root = load(crlf("PROFILE START\nMENUITEM\nPgmTitle: Anchor\nWindowTitle: Never\n"
                               "SUBMENU BEGIN\nPgmTitle: S\nMENUITEM\nPgmTitle: In\nSUBMENU END\n"
                               "PROFILE END\n"));
    std::atomic<bool> stop{false};
    std::atomic<long> walks{0}, misses{0};
    std::thread walker([&] {
        while (!stop) {
            ULONG f = 0;
            if (SearchWindowTitle(HookParameters.pMenuRoot, "Anchor window", "", &f) != nullptr)
                misses++;
            if (!SearchMenuDataId(HookParameters.pMenuRoot, root->id))
                misses++;
            walks++;
        }
    });
    PMENUDATA s = root->Next;
    for (int i = 0; i < 3000; i++) {
        PMENUDATA p = AllocateMenuData();
        p->Item = i % 2 ? ENTRY_PROGRAM : ENTRY_SUBMENU;
        if (p->Item == ENTRY_SUBMENU) {
            p->Submenu = AllocateMenuData();
            p->Submenu->Back = p;
        }
        if (i % 3)
            LinkMenuDataAfter(p, root);
        else
            LinkMenuDataFirst(p, s);
        UnlinkMenuData(p);
        FreeMenuTree(p);
    }
    while (walks.load() < 10)
        std::this_thread::yield();
    stop = true;
    walker.join();
    EXPECT_EQ(misses.load(), 0);
    EXPECT_EQ(root->Next, s);
    EXPECT_STREQ(s->Submenu->PgmTitle, "In");
}

TEST_F(MenuTest, VerticalBreaksInsertsAndDeletes)
{
    PMENUDATA a = load(crlf("PROFILE START\nMENUITEM\nPgmTitle: A\nMENUCONTROL\nPgmTitle: -- Vert. Break --\n"
                            "MENUITEM\nPgmTitle: B\nSUBMENU BEGIN\nPgmTitle: Empty\nSUBMENU END\n"
                            "MENUCONTROL\nPgmTitle: Config ~Menu\nPROFILE END\n"));
    HWND menu = HookParameters.hwndPopupMenu;
    PMENUDATA brk = a->Next, b = brk->Next, empty = b->Next, cfg = empty->Next;
    auto items = itemsOf(menu);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, a->id);
    EXPECT_EQ(items[0].style, MIS_TEXT | MIS_BREAKSEPARATOR);
    EXPECT_EQ(items[1].id, b->id);
    EXPECT_EQ(items[1].style, MIS_TEXT);
    EXPECT_EQ(brk->hwndItem, a->hwndItem);

    // A node inserted after the break follows the entry before the break.
    PMENUDATA n = NewNode(ENTRY_PROGRAM, "New");
    LinkMenuDataAfter(n, brk);
    EXPECT_TRUE(SetPopupMenu(MM_INSERTITEMMENU, n, MPFROMP(brk)));
    items = itemsOf(menu);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[1].id, n->id);
    EXPECT_EQ(items[1].text, "New");
    EXPECT_EQ(items[2].id, b->id);

    // Deleting the break takes the style off A and leaves the rest.
    EXPECT_FALSE(SetPopupMenu(MM_DELETEITEM, brk, MPFROMP(brk)));
    items = itemsOf(menu);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].style, MIS_TEXT);
    EXPECT_EQ(items[2].id, b->id);

    // The first child of an empty submenu is appended to its window.
    PMENUDATA c = NewNode(ENTRY_CONTROL, "--- Separator ---");
    LinkMenuDataFirst(c, empty);
    EXPECT_TRUE(SetPopupMenu(MM_INSERTITEMSUBMENU, c, MPFROMP(empty)));
    auto sub = itemsOf(items[3].hwndSub);
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].id, c->id);
    EXPECT_EQ(sub[0].style, MIS_SEPARATOR);
    EXPECT_EQ(c->hwndItem, items[3].hwndSub);

    // Renaming.
    free(b->PgmTitle);
    b->PgmTitle = strdup("Bee");
    EXPECT_TRUE(SetPopupMenu(MM_SETITEMTEXT, b, MPFROMLONG(b->id)));
    EXPECT_EQ(itemsOf(menu)[2].text, "Bee");

    // Config ~Menu: deleting it sets DS_NOCONFIGMENU, inserting clears it.
    EXPECT_FALSE(HookParameters.ulStatusFlag & DS_NOCONFIGMENU);
    EXPECT_TRUE(SetPopupMenu(MM_DELETEITEM, cfg, MPFROMP(cfg)));
    EXPECT_TRUE(HookParameters.ulStatusFlag & DS_NOCONFIGMENU);
    EXPECT_TRUE(SetPopupMenu(MM_INSERTITEMMENU, cfg, MPFROMP(empty)));
    EXPECT_FALSE(HookParameters.ulStatusFlag & DS_NOCONFIGMENU);

    // Deleting an empty submenu deletes its item and reports nothing.
    PMENUDATA empty2 = AllocateMenuData();
    empty2->Item = ENTRY_SUBMENU;
    AssignMenuDataId(empty2);
    empty2->Submenu = AllocateMenuData();
    empty2->Submenu->Back = empty2;
    LinkMenuDataAfter(empty2, cfg);
    EXPECT_TRUE(SetPopupMenu(MM_INSERTITEMMENU, empty2, MPFROMP(cfg)));
    EXPECT_EQ(itemsOf(menu).size(), 6u);
    EXPECT_TRUE(SetPopupMenu(MM_DELETEITEM, empty2, MPFROMP(empty2)));
    items = itemsOf(menu);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items.back().id, ID_CONFIGMENU);
    UnlinkMenuData(empty2);
    FreeMenuTree(empty2);
    EXPECT_TRUE(responder.boxes().empty());
}

// A break with no entry before it in its level: first in a submenu, first
// at the top, or behind another such break. It breaks nothing, and the
// entries after it stay in its level.
TEST_F(MenuTest, BreakFirstInItsLevelBreaksNothing)
{
    PMENUDATA top = load(crlf("PROFILE START\nMENUCONTROL\nPgmTitle: -- Vert. Break --\n"
                              "SUBMENU BEGIN\nPgmTitle: S\nMENUCONTROL\nPgmTitle: -- Vert. Break --\n"
                              "MENUCONTROL\nPgmTitle: -- Vert. Break --\nMENUITEM\nPgmTitle: In1\n"
                              "MENUITEM\nPgmTitle: In2\nSUBMENU END\n"
                              "MENUCONTROL\nPgmTitle: -- Vert. Break --\nMENUITEM\nPgmTitle: After\n"
                              "PROFILE END\n"));
    HWND menu = HookParameters.hwndPopupMenu;
    PMENUDATA topBrk = top, s = top->Next, inBrk = s->Submenu, inBrk2 = inBrk->Next, in1 = inBrk2->Next,
              in2 = in1->Next, sBrk = s->Next, after = sBrk->Next;
    ASSERT_STREQ(after->PgmTitle, "After");
    auto items = itemsOf(menu);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, s->id);
    EXPECT_EQ(items[0].style, MIS_SUBMENU | MIS_BREAKSEPARATOR);   // the break behind S only
    EXPECT_EQ(items[1].id, after->id);
    EXPECT_EQ(items[1].style, MIS_TEXT);
    auto sub = itemsOf(items[0].hwndSub);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0].id, in1->id);
    EXPECT_EQ(sub[0].style, MIS_TEXT);
    EXPECT_EQ(sub[1].id, in2->id);
    EXPECT_EQ(in1->hwndItem, items[0].hwndSub);
    // Each break records the window of its level.
    EXPECT_EQ(topBrk->hwndItem, menu);
    EXPECT_EQ(inBrk->hwndItem, items[0].hwndSub);
    EXPECT_EQ(inBrk2->hwndItem, items[0].hwndSub);

    // An entry inserted behind the leading breaks becomes the level's first.
    PMENUDATA n = NewNode(ENTRY_PROGRAM, "New");
    LinkMenuDataAfter(n, inBrk2);
    EXPECT_TRUE(SetPopupMenu(MM_INSERTITEMMENU, n, MPFROMP(inBrk2)));
    sub = itemsOf(items[0].hwndSub);
    ASSERT_EQ(sub.size(), 3u);
    EXPECT_EQ(sub[0].id, n->id);
    EXPECT_EQ(sub[1].id, in1->id);
    EXPECT_EQ(itemsOf(menu).size(), 2u);

    // In2 moved behind the leading breaks goes to the front as well.
    EXPECT_TRUE(SetPopupMenu(MM_MOVEITEM, in2, MPFROMP(inBrk2)));
    sub = itemsOf(items[0].hwndSub);
    ASSERT_EQ(sub.size(), 3u);
    EXPECT_EQ(sub[0].id, in2->id);
    EXPECT_EQ(sub[1].id, n->id);

    // Deleting the leading breaks leaves S's own break and every style.
    EXPECT_FALSE(SetPopupMenu(MM_DELETEITEM, inBrk, MPFROMP(inBrk)));
    EXPECT_FALSE(SetPopupMenu(MM_DELETEITEM, topBrk, MPFROMP(topBrk)));
    items = itemsOf(menu);
    EXPECT_EQ(items[0].style, MIS_SUBMENU | MIS_BREAKSEPARATOR);
    for (const PmItem &i : itemsOf(items[0].hwndSub))
        EXPECT_EQ(i.style, MIS_TEXT) << i.text;
    EXPECT_TRUE(responder.boxes().empty());
}

// Moves as a resort makes them: within one level, to behind a sibling or
// to the front of the submenu that holds the level.
TEST_F(MenuTest, MovesWithinALevel)
{
    PMENUDATA a = load(crlf("PROFILE START\nMENUITEM\nPgmTitle: A\nMENUITEM\nPgmTitle: B\n"
                            "SUBMENU BEGIN\nPgmTitle: S\nMENUITEM\nPgmTitle: In1\nMENUITEM\nPgmTitle: In2\n"
                            "SUBMENU END\nPROFILE END\n"));
    HWND menu = HookParameters.hwndPopupMenu;
    PMENUDATA b = a->Next, s = b->Next, in1 = s->Submenu, in2 = in1->Next;
    // A behind B in the top level.
    EXPECT_TRUE(SetPopupMenu(MM_MOVEITEM, a, MPFROMP(b)));
    auto items = itemsOf(menu);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, b->id);
    EXPECT_EQ(items[1].id, a->id);
    EXPECT_EQ(items[1].text, "A");
    EXPECT_EQ(items[2].id, s->id);
    // In2 to the front of S's window, then In1 behind it.
    EXPECT_FALSE(SetPopupMenu(MM_MOVEITEM, in2, MPFROMP(s)));
    auto sub = itemsOf(items[2].hwndSub);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0].text, "In2");
    EXPECT_EQ(sub[1].text, "In1");
    EXPECT_EQ(in2->hwndItem, items[2].hwndSub);
    EXPECT_TRUE(SetPopupMenu(MM_MOVEITEM, in1, MPFROMP(in2)));
    sub = itemsOf(items[2].hwndSub);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0].text, "In2");
    EXPECT_EQ(sub[1].text, "In1");
    EXPECT_EQ(sub[1].id, in1->id);

    // A break moved behind a sibling breaks that sibling's item.
    PMENUDATA brk = NewNode(ENTRY_CONTROL, CTRL_BREAKSEPARATOR);
    brk->hwndItem = menu;
    LinkMenuDataAfter(brk, a);
    EXPECT_TRUE(SetPopupMenu(MM_MOVEITEM, brk, MPFROMP(a)));
    items = itemsOf(menu);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].id, a->id);
    EXPECT_EQ(items[1].style, MIS_TEXT | MIS_BREAKSEPARATOR);
    EXPECT_EQ(items[0].style, MIS_TEXT);
    EXPECT_TRUE(responder.boxes().empty());
}

TEST_F(MenuTest, RefusalsAreReportedAndDisabledItemsFollowTheStatus)
{
    PMENUDATA a = load(crlf("PROFILE START\nMENUCONTROL\nPgmTitle: Zeq Spoo~ler\nMENUCONTROL\nPgmTitle: E~xit\tF3\n"
                            "PROFILE END\n"));
    HWND menu = HookParameters.hwndPopupMenu;
    // A rename of an id the menu does not hold.
    responder.answerBox(IDMB_PMERROR, MBID_OK);
    EXPECT_FALSE(SetPopupMenu(MM_SETITEMTEXT, a, MPFROMLONG(4711)));
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_NE(responder.boxes()[0].text.find("Can't modify Zeq's Popup-Menu - continuing..."), std::string::npos);

    struct Case { ULONG status; BOOL after; bool spoolerOff; bool exitOff; };
    const Case cases[] = {
        {0, TRUE, true, false},
        {DS_SPOOLER, TRUE, false, false},
        {DS_SPOOLER | DS_NOSPOOLER, TRUE, true, false},
        {DS_SPOOLER | DS_NOSPOOLER, FALSE, false, false},
        {DS_WORKPLACE, TRUE, false, true},
    };
    for (const Case &c : cases) {
        (void)WinEnableMenuItem(menu, ID_SPOOLER, TRUE);
        (void)WinEnableMenuItem(menu, ID_EXIT, TRUE);
        HookParameters.ulStatusFlag = c.status;
        DisablePopupMenuItems(c.after);
        EXPECT_EQ(!WinIsMenuItemEnabled(menu, ID_SPOOLER), c.spoolerOff) << c.status;
        EXPECT_EQ(!WinIsMenuItemEnabled(menu, ID_EXIT), c.exitOff) << c.status;
    }
}
