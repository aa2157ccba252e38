// The import of a dropped object tree: a block of the extractor's layout
// built here by hand in real shared memory, imported into the menu tree and
// the popup menu; damaged blocks refused whole.
#include "../menutree/menufixture.hpp"
#include "objimport.h"
#include "objtree.h"

#include <cstdint>

using namespace menutest;

namespace {

// Writes a tree in the extractor's layout: a bump allocator over the block,
// 4-byte steps, absolute addresses.
struct Block {
    // Node links and texts are stored as ULONG addresses derived from this pointer, so the block
    // has to lie where a ULONG can hold its address.
    PBYTE pb = nullptr;
    // Offset of the next free byte, kept a multiple of 4 by alloc(). The first object a test
    // builds lands at offset 0, and that is the object the import and the check start from.
    ULONG used = 0;
    Block()
    {
        PVOID p = nullptr;
        // OBJ_GETTABLE is what lets the drop test obtain a second access to the block by its
        // address alone. PAG_COMMIT makes the whole range usable for the memset at once.
        EXPECT_EQ(DosAllocSharedMem(&p, NULL, OBJTREE_BLOCKSIZE,
                                    PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE | OBJ_GETTABLE),
                  0u);
        pb = (PBYTE)p;
        // The helpers below set only the fields they are given. Zeroed memory supplies the null
        // Next, Child and Data of each new node, so a tree ends wherever a test stops linking.
        memset(pb, 0, OBJTREE_BLOCKSIZE);
    }
    ~Block() { DosFreeMem(pb); }
    ULONG base() const { return (ULONG)(uintptr_t)pb; }
    // Rounds the size up to the next multiple of 4: a text of 5 bytes takes (5 + 3) & ~3 = 8. The
    // sum is not compared with OBJTREE_BLOCKSIZE, so a test has to keep its tree within the block.
    ULONG alloc(ULONG cb)
    {
        ULONG at = used;
        used += (cb + 3) & ~3u;
        return base() + at;
    }
    POBJECTNODE at(ULONG addr) { return (POBJECTNODE)(uintptr_t)addr; }
    ULONG str(const std::string &s)
    {
        ULONG a = alloc((ULONG)s.size() + 1);
        memcpy((PVOID)(uintptr_t)a, s.c_str(), s.size() + 1);
        return a;
    }
    ULONG node(ULONG type)
    {
        ULONG a = alloc(sizeof(OBJECTNODE));
        at(a)->Type = type;
        return a;
    }
    // A program node with its record; empty texts are left out (null).
    ULONG program(const std::string &title, const std::string &exe, const std::string &params = "",
                  const std::string &dir = "", const std::string &env = "", ULONG cat = PROG_PM, ULONG vis = 0)
    {
        // The node is taken before its record and texts. Called first on a fresh block, program()
        // therefore puts the node at base(), where it is the tree's first object.
        ULONG n = node(OBJECT_PROGRAM);
        ULONG r = alloc(sizeof(PROGDETAILS));
        at(n)->Data = r;
        PPROGDETAILS p = (PPROGDETAILS)(uintptr_t)r;
        p->Length = sizeof(PROGDETAILS);
        p->progt.progc = cat;
        p->progt.fbVisible = vis;
        p->pszTitle = title.empty() ? nullptr : (PSZ)(uintptr_t)str(title);
        p->pszExecutable = exe.empty() ? nullptr : (PSZ)(uintptr_t)str(exe);
        p->pszParameters = params.empty() ? nullptr : (PSZ)(uintptr_t)str(params);
        p->pszStartupDir = dir.empty() ? nullptr : (PSZ)(uintptr_t)str(dir);
        if (!env.empty()) {
            // The appended NUL ends the last string, and the size() + 1 bytes copied below add the
            // empty string that ends the list. "A=1\0B=2" has 7 characters, becomes 8 here and
            // goes out as 9 bytes with two NULs at the end.
            std::string e = env + '\0';  // env holds NULs between strings
            ULONG a = alloc((ULONG)e.size() + 1);
            memcpy((PVOID)(uintptr_t)a, e.data(), e.size() + 1);
            p->pszEnvironment = (PSZ)(uintptr_t)a;
        }
        return n;
    }
    ULONG folder(const std::string &title)
    {
        ULONG n = node(OBJECT_FOLDER);
        // For a folder Data is the address of the title itself, while for a program it leads to a
        // PROGDETAILS record that holds the addresses of the texts.
        at(n)->Data = str(title);
        return n;
    }
    ULONG other(const std::string &text)
    {
        ULONG n = node(OBJECT_OTHER);
        at(n)->Data = str(text);
        return n;
    }
};

class ObjImportTest : public MenuTest {
protected:
    // Gives the menu a root that is a lone ENTRY_EMPTY placeholder, which an import is expected to
    // turn into its first object. It neither frees an earlier tree nor clears the popup menu, so
    // tests that call it in a loop do both themselves.
    PMENUDATA emptyMenu()
    {
        HookParameters.pMenuRoot = AllocateMenuData();
        HookParameters.pMenuCurrent = HookParameters.pMenuRoot;
        return HookParameters.pMenuRoot;
    }
};

// Collects one level by following Next and does not descend into submenus. A null start gives an
// empty vector.
std::vector<PMENUDATA> level(PMENUDATA p)
{
    std::vector<PMENUDATA> v;
    for (; p; p = p->Next)
        v.push_back(p);
    return v;
}

} // namespace

TEST_F(ObjImportTest, EmptyLevelTakesFirstObjectAndFoldersBecomeSubmenus)
{
    PMENUDATA root = emptyMenu();
    Block b;
    // Folder "Tools" with two programs and an empty subfolder, then an
    // other object whose title holds an '@'.
    ULONG tools = b.folder("Tools");
    ULONG p1 = b.program("Editor", "/usr/bin/editor", "-n", "/tmp");
    ULONG p2 = b.program("Shell", "/bin/sh");
    ULONG sub = b.folder("Empty");
    // Only the last '@' divides title from object id: "Mail @ home" becomes the title and
    // "<WP_MAIL>" the program name.
    ULONG oth = b.other("Mail @ home@<WP_MAIL>");
    b.at(tools)->Child = p1;
    b.at(p1)->Next = p2;
    b.at(p2)->Next = sub;
    b.at(tools)->Next = oth;
    // The block is read at the address it was built for, so both address arguments name the same
    // place. A null result means that no damage was found; otherwise the result is the reason as
    // text.
    ASSERT_EQ(ObjTreeCheck(b.pb, b.base(), OBJTREE_BLOCKSIZE), nullptr);

    ASSERT_TRUE(ImportObjectBlock(NULLHANDLE, root, b.pb));
    EXPECT_TRUE(responder.boxes().empty());

    // The placeholder itself became the folder's submenu.
    ASSERT_EQ(HookParameters.pMenuRoot, root);
    auto top = level(root);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->Item, ENTRY_SUBMENU);
    EXPECT_STREQ(top[0]->PgmTitle, "Tools");
    // Ids run depth first: Tools gets the first, Editor +1, Shell +2, Empty +3 and Mail +4. The
    // placeholder inside Empty takes none of them, or Mail would be at +5.
    EXPECT_EQ(top[0]->id, (ULONG)ID_FIRSTENTRY);
    EXPECT_EQ(top[1]->Item, ENTRY_PROGRAM);
    EXPECT_EQ(top[1]->SessionType, PROG_WPSOBJECT);
    EXPECT_STREQ(top[1]->PgmTitle, "Mail @ home");
    EXPECT_STREQ(top[1]->WindowTitle, "Mail @ home");
    EXPECT_STREQ(top[1]->PgmName, "<WP_MAIL>");
    EXPECT_EQ(top[1]->Back, top[0]);

    auto inner = level(top[0]->Submenu);
    ASSERT_EQ(inner.size(), 3u);
    // Back has two meanings: the first entry of a submenu points to the entry that owns the
    // submenu, a later one to its predecessor on the same level.
    EXPECT_EQ(inner[0]->Back, top[0]);
    EXPECT_STREQ(inner[0]->PgmTitle, "Editor");
    EXPECT_STREQ(inner[0]->PgmName, "/usr/bin/editor");
    EXPECT_STREQ(inner[0]->PgmInputs, "-n");
    EXPECT_STREQ(inner[0]->PgmDirectory, "/tmp");
    EXPECT_EQ(inner[0]->SessionType, PROG_PM);
    EXPECT_STREQ(inner[1]->PgmTitle, "Shell");
    EXPECT_EQ(inner[2]->Item, ENTRY_SUBMENU);
    ASSERT_NE(inner[2]->Submenu, nullptr);
    // A folder without children still gets a level of its own, made of one placeholder, so its
    // Submenu is not null.
    EXPECT_EQ(inner[2]->Submenu->Item, ENTRY_EMPTY);
    EXPECT_EQ(inner[2]->Submenu->Back, inner[2]);
    EXPECT_EQ(inner[2]->Submenu->Next, nullptr);
    // Ids in tree order.
    EXPECT_EQ(inner[0]->id, (ULONG)ID_FIRSTENTRY + 1);
    EXPECT_EQ(inner[2]->id, (ULONG)ID_FIRSTENTRY + 3);
    EXPECT_EQ(top[1]->id, (ULONG)ID_FIRSTENTRY + 4);

    // The popup menu mirrors it.
    auto items = itemsOf(HookParameters.hwndPopupMenu);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Tools");
    EXPECT_EQ(items[1].text, "Mail @ home");
    ASSERT_NE(items[0].hwndSub, NULLHANDLE);
    auto subItems = itemsOf(items[0].hwndSub);
    ASSERT_EQ(subItems.size(), 3u);
    EXPECT_EQ(subItems[0].text, "Editor");
    EXPECT_EQ(subItems[1].text, "Shell");
    EXPECT_EQ(subItems[2].text, "Empty");
    EXPECT_NE(subItems[2].hwndSub, NULLHANDLE);
}

TEST_F(ObjImportTest, AppendsAfterTheShownLevelsLastEntry)
{
    load("PROFILE START\nMENUITEM\nPgmTitle: First\nPgmName: a\n");
    PMENUDATA root = HookParameters.pMenuRoot;
    ASSERT_NE(root, nullptr);
    Block b;
    ULONG a = b.program("Second", "b");
    // Allocating the second program does not move the first, so the address in a stays good
    // whichever side of the assignment is evaluated first.
    b.at(a)->Next = b.program("Third", "c");
    ASSERT_TRUE(ImportObjectBlock(NULLHANDLE, root, b.pb));
    auto top = level(root);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_STREQ(top[1]->PgmTitle, "Second");
    EXPECT_STREQ(top[2]->PgmTitle, "Third");
    auto items = itemsOf(HookParameters.hwndPopupMenu);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].text, "Third");
}

TEST_F(ObjImportTest, ProgramSettingsBecomeEntryFields)
{
    // Title to vis go into the program record, the rest is what the entry must hold. A .cmd or
    // .bat file leaves PgmName empty and moves into PgmInputs behind /c, quoted only if its path
    // has a blank. The environment is given with its length, 23, because the NUL inside would
    // otherwise end it; each of its strings comes out with a CR LF, and the line feed within one
    // as '*'.
    struct Case {
        const char *what;
        std::string title, exe, params, env;
        ULONG vis;
        const char *pgmTitle, *windowTitle, *pgmName, *pgmInputs, *dosSettings;
        USHORT control;
    } cases[] = {
        {"command file in a directory with a blank", "Backup", "C:\\My Tools\\backup.cmd", "-all", "", 0,
         "Backup", "Backup", "", "/c \"C:\\My Tools\\backup.cmd\"\" -all", "", 0},
        {"batch file, lower case, no blank", "Old", "c:\\dos\\run.bat", "", "", 0,
         "Old", "Old", "", "/c c:\\dos\\run.bat", "", 0},
        {"no title", "", "/bin/true", "x y", "", 0, "Unknown", "", "/bin/true", "x y", "", 0},
        {"environment as DOS settings, invisible", "Dos", "edit.com", "",
         std::string("DOS_FILES=40\0DEVICE=a\nb", 23), SHE_INVISIBLE,
         "Dos", "Dos", "edit.com", "", "DOS_FILES=40\r\nDEVICE=a*b\r\n", SSF_CONTROL_INVISIBLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PMENUDATA root = emptyMenu();
        Block b;
        b.program(c.title, c.exe, c.params, "", c.env, PROG_WINDOWEDVDM, c.vis);
        ASSERT_TRUE(ImportObjectBlock(NULLHANDLE, root, b.pb));
        EXPECT_EQ(root->Item, ENTRY_PROGRAM);
        EXPECT_STREQ(root->PgmTitle, c.pgmTitle);
        EXPECT_STREQ(root->WindowTitle, c.windowTitle);
        EXPECT_STREQ(root->PgmName, c.pgmName);
        EXPECT_STREQ(root->PgmInputs, c.pgmInputs);
        // EXPECT_STREQ tells a null pointer from "", so a program without an environment must have
        // an empty text here, not a null one.
        EXPECT_STREQ(root->PgmDosSettings, c.dosSettings);
        EXPECT_EQ(root->PgmControl, c.control);
        EXPECT_EQ(root->SessionType, PROG_WINDOWEDVDM);
        auto items = itemsOf(HookParameters.hwndPopupMenu);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].text, c.pgmTitle);
        // The item is removed while root still exists to name it, and before the next round, which
        // expects exactly one item in the same popup menu.
        SetPopupMenu(MM_DELETEITEM, root, MPFROMP(root));
        FreeMenuTree(root);
        HookParameters.pMenuRoot = nullptr;
    }
}

TEST_F(ObjImportTest, LongBatchCommandIsCutAtItsBuffer)
{
    PMENUDATA root = emptyMenu();
    Block b;
    // Uncut, the inputs would be "/c " (3), the path (3 + 240 + 6 = 249), a blank and 300
    // parameters, 553 characters in all. At 519 the cut falls within the parameters, so the path
    // survives whole.
    b.program("Long", "C:\\" + std::string(240, 'd') + "\\x.cmd", std::string(300, 'p'));
    ASSERT_TRUE(ImportObjectBlock(NULLHANDLE, root, b.pb));
    EXPECT_EQ(strlen(root->PgmInputs), 519u);
    EXPECT_EQ(std::string(root->PgmInputs).rfind("/c C:\\ddd", 0), 0u);
    EXPECT_STREQ(root->PgmName, "");
}

TEST_F(ObjImportTest, DamagedTreesAreRefusedWhole)
{
    struct Case {
        const char *what;
        // Runs on a block whose object at base() is the folder "Top", so a case damages the tree
        // by linking something bad to that node. The first case points 8 bytes before the block's
        // end: the address is inside, but a whole node does not fit there.
        std::function<void(Block &)> damage;
        const char *why;
    } cases[] = {
        {"next outside the block", [](Block &b) { b.at(b.base())->Next = b.base() + OBJTREE_BLOCKSIZE - 8; },
         "an object lies outside the block"},
        {"next below the block", [](Block &b) { b.at(b.base())->Next = b.base() - 16; },
         "an object lies outside the block"},
        {"misaligned node", [](Block &b) { b.at(b.base())->Next = b.base() + 2; },
         "an object lies outside the block"},
        {"a cycle", [](Block &b) { b.at(b.base())->Next = b.base(); }, "the objects form a loop"},
        {"a folder containing its parent", [](Block &b) {
             ULONG f = b.folder("F");
             b.at(b.base())->Next = f;
             // The loop closes over both kinds of link, Next from Top to F and Child from F back
             // to Top, so following only one of them would not find it.
             b.at(f)->Child = b.base();
         }, "the objects form a loop"},
        {"unknown type", [](Block &b) { b.at(b.base())->Next = b.node(7); }, "an object is of an unknown kind"},
        {"title outside", [](Block &b) {
             ULONG f = b.node(OBJECT_FOLDER);
             b.at(f)->Data = 0x10;
             b.at(b.base())->Next = f;
         }, "a folder's title lies outside the block"},
        {"unterminated string", [](Block &b) {
             ULONG o = b.node(OBJECT_OTHER);
             b.at(o)->Data = b.base() + OBJTREE_BLOCKSIZE - 4;
             // The last four bytes are filled because the zeroed block would otherwise end the
             // text at once.
             memset(b.pb + OBJTREE_BLOCKSIZE - 4, 'x', 4);
             b.at(b.base())->Next = o;
         }, "a text does not end inside the block"},
        {"program record across the end", [](Block &b) {
             ULONG p = b.node(OBJECT_PROGRAM);
             // The record begins inside the block, but the 40 bytes left are fewer than a
             // PROGDETAILS needs.
             b.at(p)->Data = b.base() + OBJTREE_BLOCKSIZE - 40;
             b.at(b.base())->Next = p;
         }, "a program's settings lie outside the block"},
        {"program text outside", [](Block &b) {
             ULONG p = b.program("T", "x");
             ((PPROGDETAILS)(uintptr_t)b.at(p)->Data)->pszParameters = (PSZ)(uintptr_t)0x1000;
             b.at(b.base())->Next = p;
         }, "a program's text lies outside the block"},
        {"environment running off the end", [](Block &b) {
             ULONG p = b.program("T", "x");
             ULONG at = b.base() + OBJTREE_BLOCKSIZE - 6;
             // The first string ends properly and the second, "BB", fills the last two bytes
             // without a NUL. Only a check that goes on past the first string notices.
             memcpy(b.pb + OBJTREE_BLOCKSIZE - 6, "A=1\0BB", 6);
             ((PPROGDETAILS)(uintptr_t)b.at(p)->Data)->pszEnvironment = (PSZ)(uintptr_t)at;
             b.at(b.base())->Next = p;
         }, "a text does not end inside the block"},
        {"folders nested too deep", [](Block &b) {
             ULONG parent = b.base();
             // Each folder becomes the child of the one before, which puts OBJTREE_MAXDEPTH + 1
             // levels below Top.
             for (int i = 0; i < OBJTREE_MAXDEPTH + 1; i++) {
                 ULONG f = b.folder("F");
                 b.at(parent)->Child = f;
                 parent = f;
             }
         }, "folders nest deeper than any real tree"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PMENUDATA root = emptyMenu();
        Block b;
        b.folder("Top");
        c.damage(b);
        const char *why = ObjTreeCheck(b.pb, b.base(), OBJTREE_BLOCKSIZE);
        ASSERT_NE(why, nullptr);
        EXPECT_STREQ(why, c.why);
        responder.clear();
        // The answer has to be waiting before the import, which shows its message box before it
        // returns.
        responder.answerBox(MBID_OK);
        EXPECT_FALSE(ImportObjectBlock(NULLHANDLE, root, b.pb));
        ASSERT_EQ(responder.boxes().size(), 1u);
        EXPECT_NE(responder.boxes()[0].text.find(c.why), std::string::npos) << responder.boxes()[0].text;
        // Nothing imported: still the lone placeholder, no items, no ids.
        EXPECT_EQ(root->Item, ENTRY_EMPTY);
        EXPECT_EQ(root->Next, nullptr);
        EXPECT_TRUE(itemsOf(HookParameters.hwndPopupMenu).empty());
        // The id counter is still at its start, so a refused block has not used up ids for the
        // objects before the damaged one.
        EXPECT_EQ(HookParameters.MenuDataId, ID_FIRSTENTRY);
        FreeMenuTree(root);
        HookParameters.pMenuRoot = nullptr;
    }
}

TEST_F(ObjImportTest, DropTakesAndReleasesItsAccessToTheBlock)
{
    PMENUDATA root = emptyMenu();
    Block b;
    b.program("Editor", "editor");
    ASSERT_TRUE(ImportSharedObjects(NULLHANDLE, root, b.pb));
    EXPECT_STREQ(root->PgmTitle, "Editor");
    // Only the access the drop took was released: the block still holds.
    ULONG cb = 4096, fl = 0;
    EXPECT_EQ(DosQueryMem(b.pb, &cb, &fl), 0u);
    EXPECT_TRUE(fl & PAG_COMMIT);
    EXPECT_EQ(b.at(b.base())->Type, (ULONG)OBJECT_PROGRAM);

    // An item id that names no shared block gives no access: nothing is
    // imported and nothing is read.
    std::vector<char> heap(OBJTREE_BLOCKSIZE);
    // Private memory, null, a low address, and an address one page into the real block: being
    // inside shared memory is not enough, it has to be the block's start.
    for (PVOID p : {(PVOID)heap.data(), (PVOID)nullptr, (PVOID)(uintptr_t)0x1000, (PVOID)(b.pb + 4096)})
        EXPECT_FALSE(ImportSharedObjects(NULLHANDLE, root, p)) << p;
    EXPECT_EQ(root->Next, nullptr);
    // A failed access is silent, unlike a damaged tree, which is reported in a message box.
    EXPECT_TRUE(responder.boxes().empty());
}
