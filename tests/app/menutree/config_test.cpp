// The configuration file: the reader as the main window drives it, the
// writer's exact lines and its safe replace, the round trip, bad input.
#include "menufixture.hpp"
#include "debuglines.hpp"
#include "reporters.h"
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <csignal>
#include <functional>
#include <random>

using namespace menutest;

namespace {

// These lines stand in the writer's own order and spelling, because the first test compares a save
// with them byte for byte. WindowControl, for instance, has to stay between KeyControl and
// KeyData. The failed save test also uses the text as the old file that must survive.
const char kSmallFile[] =
    "PROFILE START\n"
    "SUBMENU BEGIN\n"
    "PgmTitle: Tools\n"
    "MENUITEM\n"
    "PgmTitle: Editor\n"
    "PgmName: E.EXE\n"
    "SessionType: PROG_WINDOWABLEVIO\n"
    "PgmControl: SSF_CONTROL_MAXIMIZE\n"
    "KeyControl: KC_CTRL\n"
    "WindowControl: SWP_RESTORE\n"
    "KeyData: E\n"
    "SUBMENU END\n"
    "MENUCONTROL\n"
    "PgmTitle: --- Separator ---\n"
    "MENUCONTROL\n"
    "PgmTitle: Config ~Menu\n"
    "PROFILE END\n";

// Follows Next only, so a submenu counts as one entry whatever it holds, and a placeholder at the
// end of a level counts too. A null level has length 0.
int levelLength(PMENUDATA p)
{
    int n = 0;
    for (; p; p = p->Next)
        n++;
    return n;
}

} // namespace

TEST_F(MenuTest, SmallFileReadsIntoItsTreeAndPopupAndWritesBackByteForByte)
{
    std::string file = crlf(kSmallFile);
    PMENUDATA root = load(file);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(responder.boxes().empty());

    // Tree: Tools { Editor }, separator, Config ~Menu.
    ASSERT_EQ(root->Item, ENTRY_SUBMENU);
    EXPECT_STREQ(root->PgmTitle, "Tools");
    EXPECT_EQ(root->id, 1500u);
    EXPECT_EQ(root->Back, nullptr);
    PMENUDATA ed = root->Submenu;
    ASSERT_NE(ed, nullptr);
    // Back has two meanings: in the first entry of a submenu it points to the submenu entry above,
    // and in a later entry to its neighbour before it, as with the separator below. The first
    // entry of the top level has none.
    EXPECT_EQ(ed->Back, root);
    EXPECT_EQ(ed->Next, nullptr);
    EXPECT_EQ(ed->Item, ENTRY_PROGRAM);
    EXPECT_EQ(ed->id, 1501u);
    EXPECT_STREQ(ed->PgmTitle, "Editor");
    // The file has no WindowTitle line, so the entry takes its window title from PgmTitle. The
    // writer leaves the line out again when both texts are equal, which the byte comparison at the
    // end relies on.
    EXPECT_STREQ(ed->WindowTitle, "Editor");
    EXPECT_STREQ(ed->PgmName, "E.EXE");
    EXPECT_EQ(ed->SessionType, PROG_WINDOWABLEVIO);
    EXPECT_EQ(ed->PgmControl, SSF_CONTROL_MAXIMIZE);
    EXPECT_EQ(ed->KeyControl, KC_CTRL);
    EXPECT_EQ(ed->KeyData, (USHORT)'E');
    EXPECT_EQ(ed->WindowControl, (ULONG)SWP_RESTORE);
    PMENUDATA sep = root->Next;
    ASSERT_NE(sep, nullptr);
    EXPECT_EQ(sep->Back, root);
    EXPECT_EQ(sep->Item, ENTRY_CONTROL);
    EXPECT_EQ(sep->id, 1502u);
    PMENUDATA cfg = sep->Next;
    ASSERT_NE(cfg, nullptr);
    EXPECT_STREQ(cfg->PgmTitle, "Config ~Menu");
    EXPECT_EQ(cfg->id, (ULONG)ID_CONFIGMENU);
    EXPECT_EQ(cfg->Next, nullptr);
    // Ids are handed out in file order, with a submenu's entries before its next neighbour: Tools
    // 1500, Editor 1501, separator 1502. Config ~Menu has a fixed id and uses up none, so the next
    // free id is 1503.
    EXPECT_EQ(HookParameters.MenuDataId, 1503);
    EXPECT_EQ(HookParameters.pMenuCurrent, root);
    EXPECT_EQ(HookParameters.pConfigFile, nullptr);
    EXPECT_FALSE(HookParameters.ulStatusFlag & DS_NOCONFIGMENU);

    // Ctrl+E is bound to the editor, nothing else.
    for (int i = 0; i < ZEQ_KEYCOUNT; i++) {
        bool ctrlE = keys[i].usFlags == KC_CTRL && keys[i].usCharacter == 'E';
        EXPECT_EQ(keys[i].ulBound, ctrlE ? 1u : 0u) << i;
        EXPECT_EQ(keys[i].pMenuData, ctrlE ? ed : nullptr) << i;
    }

    // The popup menu holds exactly the tree.
    auto top = itemsOf(HookParameters.hwndPopupMenu);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].id, 1500);
    EXPECT_EQ(top[0].style, MIS_SUBMENU);
    EXPECT_EQ(top[0].text, "Tools");
    EXPECT_EQ(top[1].id, 1502);
    EXPECT_EQ(top[1].style, MIS_SEPARATOR);
    EXPECT_EQ(top[2].id, ID_CONFIGMENU);
    EXPECT_EQ(top[2].style, MIS_TEXT);
    EXPECT_EQ(top[2].text, "Config ~Menu");
    for (auto &it : top)
        EXPECT_EQ(it.attr, 0);
    ASSERT_NE(top[0].hwndSub, NULLHANDLE);
    EXPECT_EQ(root->hwndItem, HookParameters.hwndPopupMenu);
    EXPECT_EQ(ed->hwndItem, top[0].hwndSub);
    auto sub = itemsOf(top[0].hwndSub);
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].id, 1501);
    EXPECT_EQ(sub[0].style, MIS_TEXT);
    EXPECT_EQ(sub[0].text, "Editor");

    EXPECT_EQ(save(), file);
    EXPECT_TRUE(responder.boxes().empty());
}

TEST_F(MenuTest, ReaderMessagesForMissingAndInvalidFiles)
{
    // A null file means that no file is written at all, which is not the same case as the empty
    // file. The text is only the start of the expected message, and idAfter is the next free id
    // once the reader is done.
    struct Case { const char *name; const char *file; const char *text; USHORT idAfter; };
    const Case cases[] = {
        {"missing", nullptr, CFG_TEXT_NOOPEN_READ, 1500},
        {"no start line", "MENUITEM\nPgmTitle: A\n", CFG_TEXT_INVALID, 1500},
        {"start then end", "junk\nPROFILE START\nPROFILE END\n", CFG_TEXT_INVALID, 1501},
        {"empty", "", CFG_TEXT_INVALID, 1500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        responder.clear();
        // Tree, id counter and status flag are global and would carry over from the case before.
        // With the flags at 0, the DS_NOCONFIGMENU found below must have been set by this very
        // read.
        FreeMenuTree(HookParameters.pMenuRoot);
        HookParameters.MenuDataId = 1500;
        HookParameters.ulStatusFlag = 0;
        unlink(cfgHost.c_str());
        if (c.file)
            writeFile(crlf(c.file));
        responder.answerBox(IDMB_CONFIGFILE, MBID_OK);
        ReadConfiguration(NULLHANDLE);
        ASSERT_EQ(responder.boxes().size(), 1u);
        EXPECT_EQ(responder.boxes()[0].id, (ULONG)IDMB_CONFIGFILE);
        EXPECT_EQ(responder.boxes()[0].style, (ULONG)(MB_MOVEABLE | MB_HELP | MB_INFORMATION));
        // Searching backwards from position 0 can match at the start only, so this checks a prefix
        // and leaves the rest of the message open.
        EXPECT_EQ(responder.boxes()[0].text.rfind(c.text, 0), 0u) << responder.boxes()[0].text;
        ASSERT_NE(HookParameters.pMenuRoot, nullptr);
        EXPECT_EQ(HookParameters.pMenuRoot->Item, ENTRY_EMPTY);
        EXPECT_EQ(HookParameters.pMenuRoot->Next, nullptr);
        EXPECT_EQ(HookParameters.pMenuCurrent, HookParameters.pMenuRoot);
        // An id is taken only once the start line has been found: "start then end" ends at 1501
        // although its single entry stays a placeholder, while the other cases leave the counter
        // at 1500.
        EXPECT_EQ(HookParameters.MenuDataId, c.idAfter);
        EXPECT_TRUE(HookParameters.ulStatusFlag & DS_NOCONFIGMENU);
        EXPECT_EQ(HookParameters.pConfigFile, nullptr);
    }
}

// One program entry read from its value lines; check inspects it.
TEST_F(MenuTest, ProgramEntryValueLines)
{
    // The value lines are put between MENUITEM and PROFILE END, so each case must end with its own
    // line feed or the end line would join its last value. The check is handed the first entry of
    // the tree.
    struct Case {
        const char *name;
        const char *lines;
        std::function<void(PMENUDATA)> check;
    };
    const Case cases[] = {
        {"title right after the colon", "PgmTitle:\n",
         [](PMENUDATA p) { EXPECT_STREQ(p->PgmTitle, ""); EXPECT_STREQ(p->WindowTitle, ""); }},
        {"title after three blanks", "PgmTitle:   Spaced\n",
         [](PMENUDATA p) { EXPECT_STREQ(p->PgmTitle, "Spaced"); }},
        {"longest session type name", "PgmTitle: A\nSessionType: PROG_31_ENHSEAMLESSCOMMON\n",
         [](PMENUDATA p) { EXPECT_EQ(p->SessionType, 18); }},
        {"session type as a number", "PgmTitle: A\nSessionType: 5\n",
         [](PMENUDATA p) { EXPECT_EQ(p->SessionType, 5); }},
        {"object session type", "PgmTitle: A\nSessionType: PROG_WPSOBJECT\n",
         [](PMENUDATA p) { EXPECT_EQ(p->SessionType, 21); }},
        {"named start flags", "PgmTitle: A\nPgmControl: SSF_CONTROL_INVISIBLE SSF_CONTROL_SETPOS\n",
         [](PMENUDATA p) { EXPECT_EQ(p->PgmControl, 0x8001); }},
        {"start flags as a number", "PgmTitle: A\nPgmControl: 16392\n",
         [](PMENUDATA p) { EXPECT_EQ(p->PgmControl, 16392); }},
        {"signed numbers kept to 16 bits",
         "PgmTitle: A\nInitXPos: -20\nInitYPos:   +7x\nInitXSize: 65536\nInitYSize: abc\n",
         [](PMENUDATA p) {
             // Blanks before the number are skipped, a sign is accepted and reading stops at the
             // first character that is no digit, so "+7x" gives 7 and "abc" gives 0. 65536 is
             // 0x10000, whose low 16 bits are 0.
             EXPECT_EQ(p->InitXPos, -20);
             EXPECT_EQ(p->InitYPos, 7);
             EXPECT_EQ(p->InitXSize, 0);
             EXPECT_EQ(p->InitYSize, 0);
         }},
        {"background and no-move", "PgmTitle: A\nFgBg: SSF_FGBG_BACK\nWindowControl: SWP_NOMOVE\n",
         [](PMENUDATA p) {
             EXPECT_EQ(p->FgBg, 1);
             // SWP_NOMOVE is added to the default SWP_RESTORE, whereas SWP_MAXIMIZE in the next
             // case takes the place of that default.
             EXPECT_EQ(p->WindowControl, WC_NOMOVE | SWP_RESTORE);
         }},
        {"maximize replaces restore", "PgmTitle: A\nWindowControl: SWP_MAXIMIZE\n",
         [](PMENUDATA p) { EXPECT_EQ(p->WindowControl, (ULONG)SWP_MAXIMIZE); }},
        {"priority kept for a windowed OS/2 program",
         "PgmTitle: A\nSessionType: PROG_WINDOWABLEVIO\nPriorityClass: 2\nPriorityDelta: -5\n",
         [](PMENUDATA p) { EXPECT_EQ(p->PriorityClass, 2); EXPECT_EQ(p->PriorityDelta, -5); }},
        {"priority dropped for a DOS program",
         "PgmTitle: A\nSessionType: PROG_VDM\nPriorityClass: 2\nPriorityDelta: 3\n",
         [](PMENUDATA p) { EXPECT_EQ(p->PriorityClass, 0); EXPECT_EQ(p->PriorityDelta, 0); }},
        {"window title of its own", "PgmTitle: A\nWindowTitle: Other\nPgmDirectory: C:\\X\nPgmInputs: /a b\n",
         [](PMENUDATA p) {
             EXPECT_STREQ(p->WindowTitle, "Other");
             EXPECT_STREQ(p->PgmDirectory, "C:\\X");
             EXPECT_STREQ(p->PgmInputs, "/a b");
         }},
        {"unknown lines are ignored", "PgmTitle: A\nWhatever: 1\nPgmName: B.EXE\n",
         [](PMENUDATA p) { EXPECT_STREQ(p->PgmName, "B.EXE"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreeMenuTree(HookParameters.pMenuRoot);
        PMENUDATA root = load(crlf(std::string("PROFILE START\nMENUITEM\n") + c.lines + "PROFILE END\n"));
        ASSERT_EQ(root->Item, ENTRY_PROGRAM);
        c.check(root);
        // PROFILE END right after an entry leaves no placeholder behind it, unlike a file that
        // just stops.
        EXPECT_EQ(root->Next, nullptr);
        // Every load adds its items to the current popup, so each case gets a new one. The next
        // round frees the tree before it loads again.
        WinDestroyWindow(HookParameters.hwndPopupMenu);
        HookParameters.hwndPopupMenu = WinCreateMenu(HWND_DESKTOP, NULL);
    }
}

TEST_F(MenuTest, HotkeysBindWithTheModifierInForceAtTheKeyDataLine)
{
    // The key is bound when its KeyData line is read, so a KeyControl line has to come before it.
    // A has none and gets the default KC_CTRL. C has an empty value, which is stored as 0 and
    // binds nothing, so two bound keys are expected in the whole table.
    PMENUDATA root = load(crlf("PROFILE START\n"
                               "MENUITEM\nPgmTitle: A\nKeyData: Q\n"
                               "MENUITEM\nPgmTitle: B\nKeyControl: KC_ALT\nKeyData: 7\n"
                               "MENUITEM\nPgmTitle: C\nKeyData: \n"
                               "PROFILE END\n"));
    PMENUDATA b = root->Next, c = b->Next;
    EXPECT_EQ(root->KeyControl, KC_CTRL);
    EXPECT_EQ(b->KeyControl, KC_ALT);
    EXPECT_EQ(c->KeyData, 0);
    int bound = 0;
    for (int i = 0; i < ZEQ_KEYCOUNT; i++) {
        if (!keys[i].ulBound)
            continue;
        bound++;
        if (keys[i].usCharacter == 'Q') {
            EXPECT_EQ(keys[i].usFlags, KC_CTRL);
            EXPECT_EQ(keys[i].pMenuData, root);
        } else {
            EXPECT_EQ(keys[i].usFlags, KC_ALT);
            EXPECT_EQ(keys[i].usCharacter, '7');
            EXPECT_EQ(keys[i].pMenuData, b);
        }
    }
    EXPECT_EQ(bound, 2);
}

TEST_F(MenuTest, ControlEntriesTakeCanonicalTextsAndIdsOfTheirOwn)
{
    // The title is what the file says, the text is what the entry must hold afterwards. Only
    // entries without a fixed id draw from the counter, here 1500 to 1503 in table order, so a new
    // case of that kind moves the ids of those after it and the 1504 checked at the end.
    struct Case { const char *title; const char *text; ULONG id; };
    const Case cases[] = {
        {"Menu Setup", "Config ~Menu", ID_CONFIGMENU},
        {"Config ~Desktop", "Config ~Desktop", ID_CONFIGDESKTOP},
        {"About it", "~About Zeq", ID_ABOUT},
        {"ShutDown now", "~ShutDown OS/2", ID_SHUTDOWN},
        {"Help", "~Help\tF1", ID_HELP},
        {"The Spooler", "Zeq Spoo~ler", ID_SPOOLER},
        {"Exit", "E~xit\tF3", ID_EXIT},
        {"--- Separator ---", "--- Separator ---", 1500},
        {"-- Vert. Break --", "-- Vert. Break --", 1501},
        {"Nothing known", "Nothing known", 1502},
        {"--- Separator", "--- Separator", 1503},
    };
    std::string file = "PROFILE START\n";
    for (const Case &c : cases)
        file += std::string("MENUCONTROL\nPgmTitle: ") + c.title + "\n";
    file += "MENUITEM\nPgmTitle: After\nPROFILE END\n";
    PMENUDATA p = load(crlf(file));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Item, ENTRY_CONTROL);
        EXPECT_STREQ(p->PgmTitle, c.text);
        EXPECT_EQ(p->id, c.id);
        p = p->Next;
    }
    ASSERT_NE(p, nullptr);
    // The unknown control's id is not shared with the entry after it.
    EXPECT_EQ(p->id, 1504u);
    // "Menu Setup" was turned into the Config ~Menu entry, so the tree counts as having one
    // although the file never spells it that way.
    EXPECT_FALSE(HookParameters.ulStatusFlag & DS_NOCONFIGMENU);
}

TEST_F(MenuTest, SettingsBlocks)
{
    // CR CR LF (as written), CR LF and LF alone all store one CR LF; an
    // empty line is dropped.
    std::string file = "PROFILE START\r\nMENUITEM\r\nPgmTitle: D\r\nDOSSETTINGS BEGIN\r\n"
                       "A=1\r\r\nB=2\r\nC=3\n\r\nDOSSETTINGS END\r\n"
                       "SessionType: PROG_VDM\r\n"
                       "MENUITEM\r\nPgmTitle: E\r\nENVIRONMENT BEGIN\r\nX=1\r\r\nENVIRONMENT END\r\n"
                       "PROFILE END\r\n";
    // Loaded without crlf(), which puts a CR before every line feed and would blur the mixed line
    // ends this text is made of.
    PMENUDATA root = load(file);
    EXPECT_STREQ(root->PgmDosSettings, "A=1\r\nB=2\r\nC=3\r\n");
    // The SessionType line stands behind the block, so this also shows that the reader goes back
    // to normal value lines after DOSSETTINGS END.
    EXPECT_EQ(root->SessionType, PROG_VDM);
    ASSERT_NE(root->Next, nullptr);
    EXPECT_STREQ(root->Next->PgmEnvironment, "X=1\r\n");

    // A block over 8191 bytes keeps the lines that fit, in file order;
    // later shorter lines still fit.
    FreeMenuTree(HookParameters.pMenuRoot);
    std::string big = "PROFILE START\nMENUITEM\nPgmTitle: D\nDOSSETTINGS BEGIN\n";
    std::string expect;
    for (int i = 0; i < 20; i++) {
        // The number in front, 100 to 119, makes every line different, so a line that is lost or
        // out of order shows in the comparison. Each line has 403 characters and takes 405 bytes
        // once its CR LF is stored.
        std::string line = std::to_string(100 + i) + std::string(400, 'x');
        big += line + "\n";
        if (expect.size() + line.size() + 2 + 2 < MENU_SETTINGS_SIZE)
            expect += line + "\r\n";
    }
    big += "S=1\nDOSSETTINGS END\nPROFILE END\n";
    expect += "S=1\r\n";
    root = load(crlf(big));
    EXPECT_EQ(std::string(root->PgmDosSettings), expect);
    EXPECT_LT(strlen(root->PgmDosSettings), (size_t)MENU_SETTINGS_SIZE);

    // A file that ends inside a block keeps what was read and ends reading.
    FreeMenuTree(HookParameters.pMenuRoot);
    root = load(crlf("PROFILE START\nSUBMENU BEGIN\nPgmTitle: S\nMENUITEM\nPgmTitle: D\n"
                     "DOSSETTINGS BEGIN\nK=1\n"));
    // Both the block and the submenu are still open when the file ends, yet the entry keeps its
    // place in the submenu along with the setting read so far.
    ASSERT_EQ(root->Item, ENTRY_SUBMENU);
    ASSERT_NE(root->Submenu, nullptr);
    EXPECT_STREQ(root->Submenu->PgmDosSettings, "K=1\r\n");
}

TEST_F(MenuTest, LevelsAndTheirEnds)
{
    // An empty submenu holds one placeholder and an empty PM submenu.
    PMENUDATA root = load(crlf("PROFILE START\nSUBMENU BEGIN\nPgmTitle: Empty\nSUBMENU END\n"
                               "MENUITEM\nPgmTitle: X\nPROFILE END\n"));
    ASSERT_EQ(root->Item, ENTRY_SUBMENU);
    ASSERT_NE(root->Submenu, nullptr);
    EXPECT_EQ(root->Submenu->Item, ENTRY_EMPTY);
    EXPECT_EQ(root->Submenu->Back, root);
    EXPECT_EQ(root->Submenu->Next, nullptr);
    ASSERT_NE(root->Next, nullptr);
    EXPECT_STREQ(root->Next->PgmTitle, "X");
    auto top = itemsOf(HookParameters.hwndPopupMenu);
    ASSERT_EQ(top.size(), 2u);
    // The placeholder exists in the tree only and gets no popup item. The popup is checked here
    // and not further down, because this test does not replace it between its loads.
    EXPECT_TRUE(itemsOf(top[0].hwndSub).empty());

    // A file that ends early leaves a placeholder behind the last entry of
    // every open level.
    FreeMenuTree(HookParameters.pMenuRoot);
    root = load(crlf("PROFILE START\nMENUITEM\nPgmTitle: A\nSUBMENU BEGIN\nPgmTitle: S\n"
                     "MENUITEM\nPgmTitle: B\n"));
    // The top level holds A, S and a placeholder, the submenu holds B and a placeholder, because
    // both levels were open when the file ended.
    ASSERT_EQ(levelLength(root), 3);
    PMENUDATA s = root->Next;
    EXPECT_EQ(s->Item, ENTRY_SUBMENU);
    EXPECT_EQ(s->Next->Item, ENTRY_EMPTY);
    ASSERT_EQ(levelLength(s->Submenu), 2);
    EXPECT_STREQ(s->Submenu->PgmTitle, "B");
    EXPECT_EQ(s->Submenu->Next->Item, ENTRY_EMPTY);
    EXPECT_EQ(s->Submenu->Next->Back, s->Submenu);

    // An unknown line where an entry is expected starts a submenu titled
    // by the line after it; PROFILE END closes every level.
    FreeMenuTree(HookParameters.pMenuRoot);
    root = load(crlf("PROFILE START\nSTRANGE\nPgmTitle: Odd\nMENUITEM\nPgmTitle: In\nPROFILE END\n"
                     "MENUITEM\nPgmTitle: Never\n"));
    // The same kind of unknown line is ignored among the value lines of an entry, as the
    // "Whatever: 1" case shows. Here it comes straight after the start line, where no entry has
    // begun yet.
    ASSERT_EQ(root->Item, ENTRY_SUBMENU);
    EXPECT_STREQ(root->PgmTitle, "Odd");
    EXPECT_STREQ(root->Submenu->PgmTitle, "In");
    EXPECT_EQ(root->Next, nullptr);
    // The search starts at the top level but has to go down into the submenu to find this entry.
    EXPECT_EQ(SearchMenuDataId(root, root->Submenu->id), root->Submenu);
}

TEST_F(MenuTest, WriterLines)
{
    // An empty tree is the two frame lines.
    HookParameters.pMenuRoot = AllocateMenuData();
    EXPECT_EQ(save(), crlf("PROFILE START\nPROFILE END\n"));
    FreeMenuTree(HookParameters.pMenuRoot);

    // Every field of a program entry, in the writer's order.
    PMENUDATA sub = AllocateMenuData();
    sub->Item = ENTRY_SUBMENU;
    AssignMenuDataId(sub);
    // A new entry already owns heap texts, so the old one is freed before each replacement. The
    // replacements come from strdup because they too are released with free(), never from a
    // literal.
    free(sub->PgmTitle);
    sub->PgmTitle = strdup("Empty");
    // Built the way the reader leaves an empty submenu, with one placeholder that points back to
    // it. The writer must add nothing between the submenu's title and its SUBMENU END.
    sub->Submenu = AllocateMenuData();
    sub->Submenu->Back = sub;
    HookParameters.pMenuRoot = sub;

    // Both titles start out equal, so an entry gets a WindowTitle line in the file only if the
    // test changes one of them, as it does for the DOS entry.
    auto prog = [](const char *title) {
        PMENUDATA p = AllocateMenuData();
        p->Item = ENTRY_PROGRAM;
        free(p->PgmTitle);
        free(p->WindowTitle);
        p->PgmTitle = strdup(title);
        p->WindowTitle = strdup(title);
        return p;
    };
    PMENUDATA vdm = prog("Dos");
    free(vdm->WindowTitle);
    vdm->WindowTitle = strdup("DOS Box");
    free(vdm->PgmName);
    vdm->PgmName = strdup("COMMAND.COM");
    free(vdm->PgmDirectory);
    vdm->PgmDirectory = strdup("C:\\");
    free(vdm->PgmInputs);
    vdm->PgmInputs = strdup("/K");
    free(vdm->PgmDosSettings);
    vdm->PgmDosSettings = strdup("DOS_HIGH=1\r\n");
    free(vdm->PgmEnvironment);
    // This text is expected nowhere in the file: the DOS entry writes its DOS settings but not its
    // environment, and reads back with an empty one.
    vdm->PgmEnvironment = strdup("PATH=X\r\n");
    vdm->SessionType = PROG_VDM;
    // The extra bit 0x0100 has no name for the writer, so it is left out of the PgmControl line
    // and is missing after the file is read back. The three named flags survive.
    vdm->PgmControl = SSF_CONTROL_INVISIBLE | SSF_CONTROL_AUTOSTART | SSF_CONTROL_SETPOS | 0x0100;
    vdm->FgBg = 1;
    vdm->InitXPos = -5;
    vdm->InitYPos = 10;
    // The position is written with its sign as -5, but the size -1 comes out as the unsigned
    // 4294967295. That is 0xFFFFFFFF, and since the reader keeps the low 16 bits, 0xFFFF, it reads
    // back as -1.
    vdm->InitXSize = -1;
    vdm->InitYSize = 300;
    // This one field is written as two WindowControl lines, SWP_NOMOVE after the sizes and
    // SWP_MAXIMIZE between KeyControl and KeyData. The reader joins them again, as maximize
    // replaces restore but leaves WC_NOMOVE alone. WC_MOVEPENDING is not written and so does not
    // come back.
    vdm->WindowControl = WC_NOMOVE | SWP_MAXIMIZE | WC_MOVEPENDING;
    vdm->KeyControl = KC_ALT;
    vdm->KeyData = 'D';
    vdm->PriorityClass = 2;
    vdm->PriorityDelta = -3;
    LinkMenuDataAfter(vdm, sub);

    PMENUDATA pm = prog("Pm");
    free(pm->PgmDosSettings);
    // DOS settings are not written for a PROG_PM entry, so this text must be missing from the file
    // and from the tree read back.
    pm->PgmDosSettings = strdup("IGNORED=1\r\n");
    pm->SessionType = PROG_PM;
    pm->KeyData = 'P';
    // Zero names no action, so there is no WindowControl line, and reading the entry again gives
    // the reader's default, SWP_RESTORE.
    pm->WindowControl = 0;
    LinkMenuDataAfter(pm, vdm);

    PMENUDATA odd = prog("Odd");
    // The reader accepts 5 as a number, but the writer has no name for it and leaves the value
    // empty, which reads back as 0.
    odd->SessionType = 5;
    LinkMenuDataAfter(odd, pm);

    PMENUDATA ctl = AllocateMenuData();
    ctl->Item = ENTRY_CONTROL;
    free(ctl->PgmTitle);
    ctl->PgmTitle = strdup("E~xit\tF3");
    LinkMenuDataAfter(ctl, odd);

    // Fields at their zero or empty value have no line. The KeyControl line depends on the key as
    // well: Pm has a key and shows the default KC_CTRL, while Odd has no key and gets neither
    // line.
    EXPECT_EQ(save(),
              crlf("PROFILE START\n"
                   "SUBMENU BEGIN\nPgmTitle: Empty\nSUBMENU END\n"
                   "MENUITEM\nPgmTitle: Dos\nWindowTitle: DOS Box\nPgmName: COMMAND.COM\n"
                   "PgmDirectory: C:\\\nPgmInputs: /K\n"
                   "DOSSETTINGS BEGIN\nDOS_HIGH=1\r\nDOSSETTINGS END\n"
                   "SessionType: PROG_VDM\n"
                   "PgmControl: SSF_CONTROL_INVISIBLE SSF_CONTROL_AUTOSTART SSF_CONTROL_SETPOS\n"
                   "FgBg: SSF_FGBG_BACK\n"
                   "InitXPos: -5\nInitYPos: 10\nInitXSize: 4294967295\nInitYSize: 300\n"
                   "WindowControl: SWP_NOMOVE\n"
                   "KeyControl: KC_ALT\nWindowControl: SWP_MAXIMIZE\nKeyData: D\n"
                   "PriorityClass: 2\nPriorityDelta: -3\n"
                   "MENUITEM\nPgmTitle: Pm\nSessionType: PROG_PM\nKeyControl: KC_CTRL\nKeyData: P\n"
                   "MENUITEM\nPgmTitle: Odd\nSessionType: \n"
                   "MENUCONTROL\nPgmTitle: E~xit\tF3\n"
                   "PROFILE END\n"));
    std::string text = readFile();
    // The stored settings already end in CR LF and the writer puts its own CR before the line
    // feed, which gives CR CR LF. Looking for the raw bytes pins this down without the help of
    // crlf().
    EXPECT_NE(text.find("DOS_HIGH=1\r\r\n"), std::string::npos);

    // Read back: the default hotkey action comes back as restore, a
    // nameless session type as 0, the dropped texts stay dropped.
    FreeMenuTree(HookParameters.pMenuRoot);
    WinDestroyWindow(HookParameters.hwndPopupMenu);
    HookParameters.hwndPopupMenu = WinCreateMenu(HWND_DESKTOP, NULL);
    PMENUDATA root = load(text);
    PMENUDATA d = root->Next, p = d->Next, o = p->Next;
    EXPECT_STREQ(d->PgmDosSettings, "DOS_HIGH=1\r\n");
    EXPECT_STREQ(d->PgmEnvironment, "");
    EXPECT_EQ(d->InitXSize, -1);
    EXPECT_EQ(d->PgmControl, SSF_CONTROL_INVISIBLE | SSF_CONTROL_AUTOSTART | SSF_CONTROL_SETPOS);
    EXPECT_EQ(d->WindowControl, WC_NOMOVE | SWP_MAXIMIZE);
    EXPECT_STREQ(p->PgmDosSettings, "");
    EXPECT_EQ(p->WindowControl, (ULONG)SWP_RESTORE);
    EXPECT_EQ(o->SessionType, 0);
    EXPECT_EQ(o->Next->id, (ULONG)ID_EXIT);
}

TEST_F(MenuTest, FailedSaveKeepsTheOldFileAndSaysSo)
{
    const std::string old = crlf(kSmallFile);
    load(old);
    // Enough entries that the file outgrows the size limit below.
    for (int i = 0; i < 200; i++) {
        // Each entry needs at least its MENUITEM line and its title line, 10 and 46 bytes, so 200
        // of them take 11200 bytes or more against a limit of 1024.
        PMENUDATA p = AllocateMenuData();
        p->Item = ENTRY_PROGRAM;
        free(p->PgmTitle);
        p->PgmTitle = strdup("A program with a long enough title");
        // Every new entry goes in right behind the first one. With the three entries of the small
        // file the top level then has 203, the length checked after both failed saves.
        LinkMenuDataAfter(p, HookParameters.pMenuRoot);
    }

    // A full disk: writes fail once the new file reaches 1 KB.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    // Going over the limit raises SIGXFSZ, which ends the process by default. It has to be ignored
    // before the limit is set, so that the write returns an error instead and SaveConfiguration
    // can handle it.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    responder.answerBox(IDMB_CONFIGFILE, MBID_OK);
    // The result is only kept here and checked after the limit and the handler are restored,
    // because an assertion that left the test at this point would leave the limit on for
    // everything that runs later.
    BOOL ok = SaveConfiguration(NULLHANDLE);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text.rfind(CFG_TEXT_NOSAVE, 0), 0u);
    // The old file is still whole because the new text goes to a file of its own first and takes
    // over the name only when it is complete.
    EXPECT_EQ(readFile(), old);
    // access() returns 0 for a file that exists, so anything else means the half written file was
    // removed.
    EXPECT_NE(access((cfgHost + ".new").c_str(), F_OK), 0);
    EXPECT_EQ(HookParameters.pConfigFile, nullptr);

    // A file that cannot be created: the same message, the tree untouched.
    std::string saved0 = szConfigFile;
    // The new path uses the configuration file itself as a directory, so creating anything below
    // it fails. The real path is put back before the last save, which needs it.
    CopyText(szConfigFile, (saved0 + "\\nodir\\zeq.cfg").c_str(), sizeof(szConfigFile));
    responder.answerBox(IDMB_CONFIGFILE, MBID_OK);
    EXPECT_FALSE(SaveConfiguration(NULLHANDLE));
    ASSERT_EQ(responder.boxes().size(), 2u);
    EXPECT_EQ(responder.boxes()[1].text.rfind(CFG_TEXT_NOSAVE, 0), 0u);
    CopyText(szConfigFile, saved0.c_str(), sizeof(szConfigFile));
    EXPECT_EQ(levelLength(HookParameters.pMenuRoot), 203);

    // And a save that succeeds replaces the file and leaves nothing beside it.
    std::string now = save();
    EXPECT_NE(now, old);
    EXPECT_EQ(now.rfind("PROFILE START\r\n", 0), 0u);
    EXPECT_NE(access((cfgHost + ".new").c_str(), F_OK), 0);
    EXPECT_NE(access((cfgHost + ".old").c_str(), F_OK), 0);
}

// The main window's own way: it opens the stream into pConfigFile (binary:
// the reader takes the line ends itself), finds the start line and hands
// the rest to the reader, which reads ahead in blocks but leaves the stream
// open and standing right after "PROFILE END".
TEST_F(MenuTest, ReaderContinuesFromTheMainWindowsStream)
{
    // The second line only contains the start text and goes on after it, which still counts as a
    // start line because the search below uses strstr().
    writeFile(crlf("Zeq configuration\nPROFILE START but longer\n"
                   "MENUITEM\nPgmTitle: A\nPROFILE END\ntrailing line\n"));
    HookParameters.pConfigFile = fopen(szConfigFile, "rb");
    ASSERT_NE(HookParameters.pConfigFile, nullptr);
    // The reader fills the root entry it is given, so this entry must exist before LoadMenuData is
    // called.
    HookParameters.pMenuRoot = AllocateMenuData();
    char line[CFG_SCAN_SIZE];
    bool found = false;
    // Testing found first matters: one more fgets after the start line would swallow the MENUITEM
    // line before the reader gets the stream.
    while (!found && fgets(line, sizeof(line), HookParameters.pConfigFile))
        found = strstr(line, "PROFILE START") != nullptr;
    ASSERT_TRUE(found);
    LoadMenuData(HookParameters.pMenuRoot);
    EXPECT_EQ(HookParameters.pMenuRoot->Item, ENTRY_PROGRAM);
    EXPECT_STREQ(HookParameters.pMenuRoot->PgmTitle, "A");
    // Fails if the blocks read ahead were not given back, as the stream would then stand further
    // on or at its end. The CR is still in the line because the stream is binary.
    ASSERT_NE(fgets(line, sizeof(line), HookParameters.pConfigFile), nullptr);
    EXPECT_STREQ(line, "trailing line\r\n");
    // The reader leaves the stream open, so closing it is up to the caller, and the pointer is
    // cleared because it would otherwise refer to a closed stream.
    fclose(HookParameters.pConfigFile);
    HookParameters.pConfigFile = nullptr;
}

// The example configuration that ships with the program reads cleanly.
TEST_F(MenuTest, ShippedExampleConfigurationReads)
{
    std::ifstream in(std::string(ZEQ_SOURCE_DIR) + "/resources/zeq/example.cfg", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that could not be opened also ends here, since nothing is copied into the string
    // then.
    ASSERT_FALSE(ss.str().empty());
    PMENUDATA root = load(ss.str());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(responder.boxes().empty());
    EXPECT_EQ(root->Item, ENTRY_PROGRAM);
    EXPECT_STREQ(root->PgmTitle, "~Terminal");
    EXPECT_EQ(root->KeyControl, KC_ALT);
    EXPECT_EQ(root->KeyData, (USHORT)'T');
    ASSERT_NE(root->Next, nullptr);
    EXPECT_TRUE(root->Next->PgmControl & SSF_CONTROL_SETPOS);
    EXPECT_FALSE(HookParameters.ulStatusFlag & DS_NOCONFIGMENU) << "Config Menu is there";
}

// A line ends at LF, CR LF, CR CR LF (the writer's settings lines) or a CR
// alone (files of other editors): every form reads into the same tree,
// titles without a CR, settings lines with one CR LF each, and writes
// back as the writer's own file.
TEST_F(MenuTest, EveryKindOfLineEndReadsAsTheWritersOwn)
{
    // The empty string makes a blank line inside the settings block, which must vanish. With CR
    // alone the bytes there are "DOS_HIGH=1", CR, CR, "DOS_UMB=1": as no LF follows, the second CR
    // is a blank line and not part of a CR CR LF.
    const std::string lines[] = {
        "PROFILE START", "MENUITEM", "PgmTitle: Box", "PgmName: B.EXE", "DOSSETTINGS BEGIN",
        "DOS_HIGH=1", "", "DOS_UMB=1", "DOSSETTINGS END", "SessionType: PROG_VDM",
        "MENUCONTROL", "PgmTitle: Config ~Menu", "PROFILE END",
    };
    struct Case { const char *name; const char *end; };
    const Case cases[] = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR CR LF", "\r\r\n"}, {"CR", "\r"}};
    std::string written;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreeMenuTree(HookParameters.pMenuRoot);
        // Each round starts from the same first id and an empty popup, so the item count below
        // belongs to this round alone.
        HookParameters.MenuDataId = ID_FIRSTENTRY;
        WinDestroyWindow(HookParameters.hwndPopupMenu);
        HookParameters.hwndPopupMenu = WinCreateMenu(HWND_DESKTOP, NULL);
        std::string file;
        for (const std::string &l : lines)
            file += l + c.end;
        PMENUDATA root = load(file);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(responder.boxes().empty());
        EXPECT_STREQ(root->PgmTitle, "Box");
        EXPECT_STREQ(root->PgmName, "B.EXE");
        EXPECT_STREQ(root->PgmDosSettings, "DOS_HIGH=1\r\nDOS_UMB=1\r\n");
        EXPECT_EQ(root->SessionType, PROG_VDM);
        ASSERT_NE(root->Next, nullptr);
        EXPECT_EQ(root->Next->id, (ULONG)ID_CONFIGMENU);
        EXPECT_EQ(itemsOf(HookParameters.hwndPopupMenu).size(), 2u);
        std::string out = save();
        // The first round, with LF, sets the text that the other three line ends have to reproduce
        // exactly.
        if (written.empty())
            written = out;
        EXPECT_EQ(out, written);
    }
    EXPECT_NE(written.find("DOS_HIGH=1\r\r\nDOS_UMB=1\r\r\n"), std::string::npos);
}

// More entries than a menu window holds, and ids that wrap round past
// 65535 to the command ids: those entries stay in the tree and in the
// saved file, get no popup item, and one message says so.
TEST_F(MenuTest, EntriesBeyondWhatThePopupHoldsAreKeptWithOneMessage)
{
    // The top level gets Config ~Menu, these programs and the submenu Late, which is kPrograms + 2
    // entries or five more than the popup takes. Config ~Menu stands first and so is sure of an
    // item.
    const int kPrograms = CFG_LEVEL_ITEMS + 3;
    std::string file = "PROFILE START\r\nMENUCONTROL\r\nPgmTitle: Config ~Menu\r\n";
    for (int i = 0; i < kPrograms; i++)
        file += "MENUITEM\r\nPgmTitle: P" + std::to_string(i) + "\r\n";
    // A submenu without an item: its entries go without too, unreported.
    file += "SUBMENU BEGIN\r\nPgmTitle: Late\r\nMENUITEM\r\nPgmTitle: Child\r\nSUBMENU END\r\n";
    file += "PROFILE END\r\n";
    responder.answerBox(IDMB_CONFIGFILE, MBID_OK);
    PMENUDATA root = load(file);
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text.rfind(CFG_TEXT_TOOMANY, 0), 0u) << responder.boxes()[0].text;
    EXPECT_EQ(levelLength(root), kPrograms + 2);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(HookParameters.hwndPopupMenu, MM_QUERYITEMCOUNT, 0, 0)),
              (LONG)CFG_LEVEL_ITEMS);
    EXPECT_FALSE(HookParameters.ulStatusFlag & DS_NOCONFIGMENU);
    std::string out = save();
    size_t n = 0;
    for (size_t at = out.find("MENUITEM\r\n"); at != std::string::npos; at = out.find("MENUITEM\r\n", at + 1))
        n++;
    EXPECT_EQ(n, (size_t)kPrograms + 1);   // and the late submenu's child

    // Ids that wrap: 65534 and 65535 get items; 0, 1 and the separator's
    // 2 would be command ids and get none.
    responder.clear();
    FreeMenuTree(HookParameters.pMenuRoot);
    WinDestroyWindow(HookParameters.hwndPopupMenu);
    HookParameters.hwndPopupMenu = WinCreateMenu(HWND_DESKTOP, NULL);
    HookParameters.MenuDataId = 65534;
    responder.answerBox(IDMB_CONFIGFILE, MBID_OK);
    root = load(crlf("PROFILE START\nMENUITEM\nPgmTitle: A\nMENUITEM\nPgmTitle: B\nMENUITEM\nPgmTitle: C\n"
                     "MENUITEM\nPgmTitle: D\nMENUCONTROL\nPgmTitle: --- Separator ---\n"
                     "MENUCONTROL\nPgmTitle: ~About Zeq\n"
                     "SUBMENU BEGIN\nPgmTitle: Wrapped\nMENUITEM\nPgmTitle: E\nMENUITEM\nPgmTitle: F\n"
                     "SUBMENU END\nPROFILE END\n"));
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].text.rfind(CFG_TEXT_TOOMANY, 0), 0u);
    // A, B, C, D, the separator, About and Wrapped are all in the tree. Wrapped comes after the
    // ids have wrapped and has no item, so E and F inside it have no popup to go to.
    EXPECT_EQ(levelLength(root), 7);
    auto items = itemsOf(HookParameters.hwndPopupMenu);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, 65534);
    EXPECT_EQ(items[1].id, 65535);
    EXPECT_EQ(items[2].id, ID_ABOUT);      // a fixed id does not wrap
}

// What the user cannot see in the menu, the debug output (level 1 and up)
// says: texts longer than the start record holds, a hotkey that binds
// nothing, a hotkey that a later entry takes over.
TEST_F(MenuTest, DebugOutputNamesCutTextsAndHotkeysThatDoNotWork)
{
    // Four entries provoke three messages: 300 characters where 255 are used, a small e that the
    // key table does not have, and First and Second both asking for Ctrl+E. Fine has a working
    // hotkey and must not be mentioned.
    std::string file = crlf("PROFILE START\n"
                            "MENUITEM\nPgmTitle: Long\nPgmInputs: " + std::string(300, 'p') + "\n"
                            "MENUITEM\nPgmTitle: Lower\nKeyData: e\n"
                            "MENUITEM\nPgmTitle: First\nKeyData: E\n"
                            "MENUITEM\nPgmTitle: Second\nKeyData: E\n"
                            "MENUITEM\nPgmTitle: Fine\nKeyControl: KC_ALT\nKeyData: F\n"
                            "PROFILE END\n");
    for (ULONG ulDebug : {0UL, 1UL}) {
        SCOPED_TRACE(ulDebug);
        DebugLines dbg;
        ASSERT_TRUE(dbg.ok);
        FreeMenuTree(HookParameters.pMenuRoot);
        WinDestroyWindow(HookParameters.hwndPopupMenu);
        HookParameters.hwndPopupMenu = WinCreateMenu(HWND_DESKTOP, NULL);
        // Second still holds Ctrl+E from the round before. If it stayed bound, First could be
        // reported as replacing it, and the count of three lines would be wrong.
        for (KEYDATA &k : keys)
            k.ulBound = 0, k.pMenuData = nullptr;
        HookParameters.ulDebug = ulDebug;
        PMENUDATA root = load(file);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(responder.boxes().empty());
        std::string out = dbg.all();
        // Level 0 must stay silent for the same file, so the lines checked below depend on the
        // level alone.
        if (ulDebug == 0) {
            EXPECT_EQ(out, "");
            continue;
        }
        EXPECT_NE(out.find("Entry Long: PgmInputs has 300 characters, 255 are used"), std::string::npos) << out;
        EXPECT_NE(out.find("Hotkey Ctrl+e of entry Lower binds no key of the table"), std::string::npos) << out;
        EXPECT_NE(out.find("Hotkey Ctrl+E of entry Second replaces entry First"), std::string::npos) << out;
        EXPECT_EQ(out.find("Fine"), std::string::npos) << out;
        // Counting the prefix catches messages nobody expected, which the searches for single
        // texts above would miss.
        size_t lines = 0;
        for (size_t at = out.find("ZEQ: "); at != std::string::npos; at = out.find("ZEQ: ", at + 1))
            lines++;
        EXPECT_EQ(lines, 3u) << out;
    }
    HookParameters.ulDebug = 0;
}
