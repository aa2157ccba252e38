// Generated trees survive write and read; files no person wrote read
// without a crash and leave a tree that keeps its invariants.
#include "menufixture.hpp"

#include <chrono>
#include <random>

using namespace menutest;

namespace {

// nodes counts placeholders too. depth is 0 for the top level, and ok stays false once a link has
// failed.
struct Shape {
    size_t nodes = 0;
    size_t depth = 0;
    bool ok = true;
};

// Walks the whole tree without recursion and checks every link.
Shape checkTree(PMENUDATA first)
{
    // A loop with a depth counter does the work of recursion, as the deep file below nests 10000
    // levels and would need as many stack frames.
    Shape s;
    PMENUDATA p = first;
    size_t depth = 0;
    while (p) {
        s.nodes++;
        s.depth = std::max(s.depth, depth);
        // ENTRY_EMPTY is the highest kind accepted here.
        if (p->Item > ENTRY_EMPTY || !p->PgmTitle || !p->WindowTitle || !p->PgmDosSettings)
            s.ok = false;
        if (p->Next && p->Next->Back != p)
            s.ok = false;
        if (p->Item == ENTRY_SUBMENU) {
            // A submenu must have a first node, if only a placeholder, whose Back names the
            // submenu. The walk stops otherwise, since it climbs back through that link; the
            // counts are then incomplete.
            if (!p->Submenu || p->Submenu->Back != p) {
                s.ok = false;
                return s;
            }
            depth++;
            p = p->Submenu;
            continue;
        }
        if (p->Submenu)
            s.ok = false;
        // From the last node of a level the walk climbs until a node has a successor. The submenu
        // it climbs to was counted on the way down, so the walk goes on with its Next. The depth
        // test keeps it from climbing above the level it started in.
        while (p && !p->Next && depth) {
            p = ParentMenuData(p);
            depth--;
        }
        p = p ? p->Next : nullptr;
    }
    return s;
}

// Builds a random tree by mutual recursion: level links the entries of one level, and entry calls
// level again for a submenu. All draws come from one generator, so a seed repeats its tree with
// the same build, and an added or moved pick changes what follows it.
class Gen {
public:
    explicit Gen(unsigned seed) : rng(seed) {}

    PMENUDATA level(int depth)
    {
        // Submenus at depth 3 still ask for a level at depth 4, which gets no entries, so the
        // recursion ends there.
        int n = depth > 3 ? 0 : pick(0, 6);
        PMENUDATA first = nullptr, last = nullptr;
        for (int i = 0; i < n; i++) {
            PMENUDATA p = entry(depth);
            if (!first) {
                first = p;
            } else {
                last->Next = p;
                p->Back = last;
            }
            last = p;
        }
        // An empty level is a single placeholder and not null. The first node's Back is left null
        // for the caller to set.
        return first ? first : AllocateMenuData();
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    std::string text(int maxLen, bool mayBeEmpty = true)
    {
        // No CR or LF is among these, so a text stays on one line of the file.
        static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789 ~\\:./-_=()";
        int n = pick(mayBeEmpty ? 0 : 1, maxLen);
        std::string s;
        for (int i = 0; i < n; i++) {
            // pick includes both ends and sizeof counts the NUL, hence the 2.
            char c = chars[pick(0, sizeof(chars) - 2)];
            // In the file a blank follows the colon, so a leading space in the text would be
            // ambiguous. Trailing spaces can occur and must survive.
            if (i == 0 && c == ' ')
                c = 'x';
            s += c;
        }
        return s;
    }
    static void set(PSZ *pp, const std::string &s)
    {
        // A node owns its texts as separate heap blocks, so the old one is freed before the copy
        // replaces it.
        free(*pp);
        *pp = strdup(s.c_str());
    }
    std::string settings()
    {
        // One to four lines of the form NAME=VALUE*MORE, with at least one character before the
        // "=". The star is how the text form shows a line feed inside a value.
        std::string s;
        for (int i = pick(1, 4); i > 0; i--)
            s += text(20, false) + "=" + text(10) + "*" + text(5) + "\r\n";
        return s;
    }
    PMENUDATA entry(int depth)
    {
        // The index ranges below are written out, 0 to 11 for types and 0 to 8 for controls, and
        // must change along with these tables.
        static const USHORT types[] = {0, 1, 2, 3, 4, 7, 10, 11, 16, 18, 19, 21};
        static const char *controls[] = {CTRL_CONFIGMENU, CTRL_CONFIGDESKTOP, CTRL_ABOUT,
                                         CTRL_SHUTDOWN, CTRL_HELP, CTRL_SPOOLER, CTRL_EXIT,
                                         CTRL_BREAKSEPARATOR, CTRL_SEPARATOR};
        static const USHORT flags[] = {SSF_CONTROL_INVISIBLE, SSF_CONTROL_MAXIMIZE,
                                       SSF_CONTROL_MINIMIZE, SSF_CONTROL_NOAUTOCLOSE,
                                       SSF_CONTROL_AUTOSTART, SSF_CONTROL_SETPOS};
        PMENUDATA p = AllocateMenuData();
        // Of ten values, 0 and 1 give a submenu, 2 a control entry and the other seven a program.
        int kind = pick(0, 9);
        if (kind < 2) {
            p->Item = ENTRY_SUBMENU;
            set(&p->PgmTitle, text(30));
            p->Submenu = level(depth + 1);
            // level can't know its owner, so the link back to the submenu is made here; checkTree
            // and ParentMenuData depend on it.
            p->Submenu->Back = p;
            return p;
        }
        if (kind < 3) {
            p->Item = ENTRY_CONTROL;
            set(&p->PgmTitle, controls[pick(0, 8)]);
            return p;
        }
        p->Item = ENTRY_PROGRAM;
        set(&p->PgmTitle, text(60));
        set(&p->WindowTitle, pick(0, 1) ? std::string(p->PgmTitle) : text(60, false));
        // A text that isn't drawn stays "", so the round trip also meets entries with empty
        // fields.
        if (pick(0, 1))
            set(&p->PgmName, text(200, false));
        if (pick(0, 1))
            set(&p->PgmDirectory, text(100, false));
        if (pick(0, 1))
            set(&p->PgmInputs, text(100, false));
        p->SessionType = types[pick(0, 11)];
        // Settings and environment are given only to session types that keep them; a text the type
        // doesn't keep couldn't be expected back.
        if (SessionKeepsDosSettings(p->SessionType) && pick(0, 1))
            set(&p->PgmDosSettings, settings());
        if (SessionKeepsEnvironment(p->SessionType) && pick(0, 1))
            set(&p->PgmEnvironment, settings());
        for (USHORT f : flags)
            if (pick(0, 3) == 0)
                p->PgmControl |= f;
        p->FgBg = (USHORT)pick(0, 1);
        // Without SSF_CONTROL_SETPOS the defaults from the screen size stay. They are compared
        // after reading as well, and match because the screen size is the same for both trees.
        if (p->PgmControl & SSF_CONTROL_SETPOS) {
            p->InitXPos = (SHORT)pick(-32768, 32767);
            p->InitYPos = (SHORT)pick(-32768, 32767);
            p->InitXSize = (SHORT)pick(-32768, 32767);
            p->InitYSize = (SHORT)pick(-32768, 32767);
        }
        if (pick(0, 1)) {
            p->KeyControl = pick(0, 1) ? KC_CTRL : KC_ALT;
            // These characters are all in the key table that SetUp builds.
            p->KeyData = (USHORT)"ABCXYZ0189"[pick(0, 9)];
            p->WindowControl = pick(0, 1) ? SWP_MAXIMIZE : SWP_RESTORE;
        }
        // This comes after the assignment to WindowControl above, which would wipe the flag out.
        if (pick(0, 1))
            p->WindowControl |= WC_NOMOVE;
        if (SessionKeepsPriority(p->SessionType) && pick(0, 1)) {
            p->PriorityClass = (USHORT)pick(0, 4);
            p->PriorityDelta = (SHORT)pick(-31, 31);
        }
        return p;
    }
    std::mt19937 rng;
};

ULONG APIENTRY AnswerAll(PVOID pUser, const OS2TESTBOX *pbox)
{
    // pUser is the caller's list of box ids. Answering here keeps a read from waiting on a box,
    // and the caller judges the ids afterwards.
    static_cast<std::vector<ULONG> *>(pUser)->push_back(pbox->idWindow);
    return MBID_OK;
}

// Compares two levels entry by entry, skipping placeholders.
void expectSameLevel(PMENUDATA a, PMENUDATA b, const std::string &path)
{
    // Placeholders carry no entry, so a level holding just one compares equal to a level with
    // none.
    auto skip = [](PMENUDATA p) {
        while (p && p->Item == ENTRY_EMPTY)
            p = p->Next;
        return p;
    };
    int i = 0;
    for (a = skip(a), b = skip(b); a || b; a = skip(a->Next), b = skip(b->Next), i++) {
        // The path counts real entries from 0: "/2/0" is the first child of the third top-level
        // entry.
        std::string where = path + "/" + std::to_string(i);
        // If one level is longer, one pointer is null here and must not be followed. ASSERT leaves
        // just this call, so the levels above go on comparing.
        ASSERT_TRUE(a && b) << where;
        ASSERT_EQ(a->Item, b->Item) << where;
        EXPECT_STREQ(a->PgmTitle, b->PgmTitle) << where;
        if (a->Item == ENTRY_SUBMENU) {
            // Recursion is fine here, as Gen nests only a few levels.
            expectSameLevel(a->Submenu, b->Submenu, where);
            continue;
        }
        if (a->Item != ENTRY_PROGRAM)
            continue;
        EXPECT_STREQ(a->WindowTitle, b->WindowTitle) << where;
        EXPECT_STREQ(a->PgmName, b->PgmName) << where;
        EXPECT_STREQ(a->PgmDirectory, b->PgmDirectory) << where;
        EXPECT_STREQ(a->PgmInputs, b->PgmInputs) << where;
        EXPECT_STREQ(a->PgmDosSettings, b->PgmDosSettings) << where;
        EXPECT_STREQ(a->PgmEnvironment, b->PgmEnvironment) << where;
        EXPECT_EQ(a->SessionType, b->SessionType) << where;
        EXPECT_EQ(a->PgmControl, b->PgmControl) << where;
        EXPECT_EQ(a->FgBg, b->FgBg) << where;
        EXPECT_EQ(a->InitXPos, b->InitXPos) << where;
        EXPECT_EQ(a->InitYPos, b->InitYPos) << where;
        EXPECT_EQ(a->InitXSize, b->InitXSize) << where;
        EXPECT_EQ(a->InitYSize, b->InitYSize) << where;
        EXPECT_EQ(a->KeyControl, b->KeyControl) << where;
        EXPECT_EQ(a->KeyData, b->KeyData) << where;
        EXPECT_EQ(a->WindowControl, b->WindowControl) << where;
        EXPECT_EQ(a->PriorityClass, b->PriorityClass) << where;
        EXPECT_EQ(a->PriorityDelta, b->PriorityDelta) << where;
    }
}

} // namespace

TEST_F(MenuTest, GeneratedTreesSurviveWriteAndRead)
{
    for (unsigned seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE(seed);
        Gen gen(seed);
        PMENUDATA original = gen.level(0);
        // save takes no tree: what gets written is the one pMenuRoot points to.
        HookParameters.pMenuRoot = original;
        std::string written = save();

        // Reading adds items to the popup window, so it starts with a new one. Clearing pMenuRoot
        // leaves the generated tree to this test, which still compares it and frees it itself.
        WinDestroyWindow(HookParameters.hwndPopupMenu);
        HookParameters.hwndPopupMenu = WinCreateMenu(HWND_DESKTOP, NULL);
        HookParameters.pMenuRoot = nullptr;
        // A tree of one placeholder writes a file without entries, and reading that brings up one
        // box. The responder has to be told, as it fails on boxes it doesn't expect.
        if (original->Item == ENTRY_EMPTY && !original->Next)
            responder.answerBox(IDMB_CONFIGFILE, MBID_OK);
        PMENUDATA read = load(written);
        expectSameLevel(original, read, "");
        EXPECT_TRUE(checkTree(read).ok);
        // Written again, the tree gives the same bytes.
        EXPECT_EQ(save(), written);
        FreeMenuTree(original);
        // Boxes and answers of this seed must not count for the next.
        responder.clear();
    }
}

TEST_F(MenuTest, FilesNoPersonWroteReadSafely)
{
    // The fixed seed makes the random files the same on each run.
    std::mt19937 rng(7);
    auto bytes = [&](size_t n, bool withNul) {
        std::string s;
        for (size_t i = 0; i < n; i++) {
            char c = (char)std::uniform_int_distribution<int>(0, 255)(rng);
            // Turning NUL into a line feed leaves two of 256 values as line ends, so 65536 bytes
            // hold about 512 of them.
            if (!withNul && c == 0)
                c = '\n';
            s += c;
        }
        return s;
    };
    // 10000 submenus, each inside the one before, and one program at the bottom: 10001 nodes, with
    // the last at depth 10000.
    std::string deep = "PROFILE START\n";
    for (int i = 0; i < 10000; i++)
        deep += "SUBMENU BEGIN\nPgmTitle: L" + std::to_string(i) + "\n";
    deep += "MENUITEM\nPgmTitle: Bottom\n";
    for (int i = 0; i < 10000; i++)
        deep += "SUBMENU END\n";
    deep += "PROFILE END\n";
    // All 5000 entries ask for the same key, so duplicates are met as well as sheer number.
    std::string many = "PROFILE START\n";
    for (int i = 0; i < 5000; i++)
        many += "MENUITEM\nPgmTitle: P" + std::to_string(i) + "\nKeyData: A\n";
    many += "PROFILE END\n";
    std::string longLine(100000, 'x');

    // minNodes is a lower bound, and depth 0 means that depth isn't checked. The bodies leave out
    // PROFILE START, which the loop puts in front.
    struct Case { const char *name; std::string body; size_t minNodes; size_t depth; };
    const Case cases[] = {
        {"random bytes", bytes(65536, false), 1, 0},
        {"random bytes with NULs", bytes(65536, true), 1, 0},
        {"NULs inside lines", std::string("MENUITEM\nPgmTitle: A\0B\nPgmName: \0\0\n", 33) +
                                  std::string("MENU\0ITEM\nPROFILE END\n", 22), 1, 0},
        {"long lines", "MENUITEM\nPgmTitle: " + longLine + "\nPgmName: " + longLine +
                           "\nDOSSETTINGS BEGIN\n" + longLine + "\nDOSSETTINGS END\nPROFILE END\n", 1, 0},
        {"unbalanced ends", "SUBMENU END\nSUBMENU END\nMENUITEM\nPgmTitle: A\nPROFILE END\n", 1, 0},
        {"unclosed blocks", "SUBMENU BEGIN\nPgmTitle: S\nMENUITEM\nPgmTitle: A\nENVIRONMENT BEGIN\nX=1\n"
                            "SUBMENU BEGIN\nPgmTitle: T\n", 3, 1},
        {"deep nesting", deep.substr(strlen("PROFILE START\n")), 10001, 10000},
        {"many entries", many.substr(strlen("PROFILE START\n")), 5000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        responder.clear();
        FreeMenuTree(HookParameters.pMenuRoot);
        HookParameters.pMenuRoot = nullptr;
        // Ids are 16 bits wide and wrap to 0 after 65535, so the count starts again for each case.
        HookParameters.MenuDataId = ID_FIRSTENTRY;
        WinDestroyWindow(HookParameters.hwndPopupMenu);
        HookParameters.hwndPopupMenu = WinCreateMenu(HWND_DESKTOP, NULL);
        // Whatever the file holds, boxes are answered; none may say that
        // the popup menu refused an item.
        std::vector<ULONG> boxIds;
        // The responder and its list live for one pass of the loop, so they are taken off again at
        // its end.
        OS2TESTRESPONDER all{AnswerAll, nullptr, nullptr, &boxIds};
        Os2TestSetResponder(&all);
        auto t0 = std::chrono::steady_clock::now();
        PMENUDATA root = load("PROFILE START\n" + c.body);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_NE(root, nullptr);
        Shape shape = checkTree(root);
        EXPECT_TRUE(shape.ok);
        // Damaged input may yield extra entries, so more nodes than expected are accepted.
        EXPECT_GE(shape.nodes, c.minNodes);
        if (c.depth) {
            EXPECT_EQ(shape.depth, c.depth);
        }
        // A generous limit, meant to catch a read whose time grows out of hand with nesting or
        // entry count.
        EXPECT_LT(s, 30.0);
        // This checks the top level only. The title of 100000 characters must have been cut below
        // the line size.
        for (PMENUDATA p = root; p; p = p->Next)
            EXPECT_LT(strlen(p->PgmTitle), (size_t)CFG_LINE_SIZE);
        // What was read stays usable: it is found, written and read again.
        std::string again = save();
        // root dangles from here on; the second read works from the bytes saved above.
        FreeMenuTree(HookParameters.pMenuRoot);
        HookParameters.pMenuRoot = nullptr;
        WinDestroyWindow(HookParameters.hwndPopupMenu);
        HookParameters.hwndPopupMenu = WinCreateMenu(HWND_DESKTOP, NULL);
        PMENUDATA reread = load(again);
        Shape shape2 = checkTree(reread);
        EXPECT_TRUE(shape2.ok);
        if (c.depth) {
            EXPECT_EQ(shape2.depth, c.depth);
        }
        // The list covers both reads and the save between them. A refusal by the popup menu would
        // show up as IDMB_PMERROR.
        for (ULONG id : boxIds)
            EXPECT_EQ(id, (ULONG)IDMB_CONFIGFILE);
        Os2TestSetResponder(nullptr);
    }

    // The deep file's bottom entry is found and its popup item exists.
    FreeMenuTree(HookParameters.pMenuRoot);
    HookParameters.pMenuRoot = nullptr;
    HookParameters.MenuDataId = ID_FIRSTENTRY;
    PMENUDATA root = load(deep);
    // Ids are handed out in file order from ID_FIRSTENTRY, so the 10000 submenus take the first
    // 10000 and Bottom gets the next.
    PMENUDATA bottom = SearchMenuDataId(root, ID_FIRSTENTRY + 10000);
    ASSERT_NE(bottom, nullptr);
    EXPECT_STREQ(bottom->PgmTitle, "Bottom");
    ASSERT_NE(bottom->hwndItem, NULLHANDLE);
    // hwndItem is the window of the entry's level, here the innermost submenu, which holds nothing
    // but Bottom.
    auto items = itemsOf(bottom->hwndItem);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "Bottom");
}
