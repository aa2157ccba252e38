// The extractor class library on the object model's fixture tree: the
// classes and their methods, extraction of programs, folders, shadows and
// data files into the shared block (checked with the receiver's own check),
// the window's list and buttons, and the tree imported into the menu.
#include "../../unit/wps/wpstest.hpp"
#include "../menutree/menufixture.hpp"
#include "../setupdlg/setupfixture.hpp"
#include "objimport.h"
#include "objtree.h"
#include "snapshot.hpp"
#include "os2test_driver.h"

#include <cstdint>
#include <set>

namespace {

using wpstest::desktop;

::testing::Environment *const treeEnv = ::testing::AddGlobalTestEnvironment(new wpstest::TreeEnv);

typedef BOOL(APIENTRY *PFNEXTRACT)(WPObject *);
typedef PVOID(APIENTRY *PFNTREE)(VOID);

class Extractor : public menutest::MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        if (!pfnExtract) {
            char cwd[512];
            ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
            ASSERT_EQ(chdir(ZEQ_BIN_DIR), 0);
            ASSERT_TRUE(WinRegisterObjectClass("Wps2Zeq", "WPS2ZEQ"));
            ASSERT_EQ(chdir(cwd), 0);
            HMODULE hmod = 0;
            ASSERT_EQ(DosQueryModuleHandle("WPS2ZEQ", &hmod), 0u);
            ASSERT_EQ(DosQueryProcAddr(hmod, 0, "Wps2ZeqExtract", (PFN *)&pfnExtract), 0u);
            ASSERT_EQ(DosQueryProcAddr(hmod, 0, "Wps2ZeqQueryTree", (PFN *)&pfnTree), 0u);
            HOBJECT h = WinCreateObject("Wps2Zeq", "Extractor", "OBJECTID=<ZEQ_EXTRACTOR>", "<WP_DESKTOP>",
                                        CO_REPLACEIFEXISTS);
            ASSERT_NE(h, 0u);
            extractor = WpsObjectFromHandle(h);
            ASSERT_NE(extractor, nullptr);
        }
        frame = _wpViewObject(extractor, NULLHANDLE, 25857, 0);
        ASSERT_NE(frame, NULLHANDLE);
        client = WinWindowFromID(frame, FID_CLIENT);
        list = WinWindowFromID(client, 1002);
        ASSERT_NE(list, NULLHANDLE);
        clear();
    }
    void TearDown() override
    {
        clear();
        if (WinIsWindow(hab, frame))
            WinSendMsg(client, WM_CLOSE, 0, 0);
        MenuTest::TearDown();
    }
    void clear() { WinSendMsg(client, WM_COMMAND, MPFROMSHORT(1007), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); }
    static WPObject *object(const std::string &rel)
    {
        WPObject *o = WpsObjectFromPath((desktop() + "/" + rel).c_str());
        EXPECT_NE(o, nullptr) << rel;
        return o;
    }
    std::vector<std::string> lines()
    {
        std::vector<std::string> v;
        LONG c = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0));
        for (LONG i = 0; i < c; i++) {
            char sz[300] = "";
            WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof sz), MPFROMP(sz));
            v.push_back(sz);
        }
        return v;
    }
    // The tree as the receiver sees it: checked, and the block's start.
    POBJECTNODE tree()
    {
        POBJECTNODE p = (POBJECTNODE)pfnTree();
        if (p) {
            EXPECT_EQ((uintptr_t)p % 4096, 0u) << "the first node opens the block";
            EXPECT_EQ(ObjTreeCheck(p, (ULONG)(uintptr_t)p, OBJTREE_BLOCKSIZE), nullptr);
        }
        return p;
    }
    static POBJECTNODE next(POBJECTNODE p) { return (POBJECTNODE)(uintptr_t)p->Next; }
    static POBJECTNODE child(POBJECTNODE p) { return (POBJECTNODE)(uintptr_t)p->Child; }
    static std::string text(POBJECTNODE p) { return (const char *)(uintptr_t)p->Data; }
    static std::string progTitle(POBJECTNODE p) { return ((PPROGDETAILS)(uintptr_t)p->Data)->pszTitle; }

    static inline PFNEXTRACT pfnExtract = nullptr;
    static inline PFNTREE pfnTree = nullptr;
    static inline WPObject *extractor = nullptr;
    HWND frame = NULLHANDLE, client = NULLHANDLE, list = NULLHANDLE;
};

TEST_F(Extractor, ClassesAndTheirMethods)
{
    SOMClass *cls = _somFindClass(SOMClassMgrObject, "Wps2Zeq", 1, 1);
    ASSERT_NE(cls, nullptr);
    ULONG major = 0, minor = 0;
    _somGetVersionNumbers(cls, &major, &minor);
    EXPECT_EQ(major * 10 + minor, 11u);
    EXPECT_STREQ(_somGetName(_somGetParent(cls)), "WPAbstract");
    EXPECT_STREQ(_somGetClassName(cls), "M_Wps2Zeq");
    EXPECT_EQ(_wpclsQueryDefaultView(cls), 25857u);
    EXPECT_EQ(_wpclsQueryStyle(cls) & 0x1C, 0x1Cu);
    EXPECT_TRUE(_wpclsQueryDefaultHelp(cls, nullptr, nullptr));
    ULONG panel = 0;
    char lib[CCHMAXPATH] = "";
    EXPECT_TRUE(_wpclsQueryDefaultHelp(cls, &panel, lib));
    EXPECT_EQ(panel, 261u);
    EXPECT_STREQ(lib, "WPS2ZEQ.HLP");
    ICONINFO ii{};
    EXPECT_EQ(_wpclsQueryIconData(cls, &ii), 28u);
    EXPECT_EQ(ii.fFormat, (ULONG)ICON_RESOURCE);
    EXPECT_EQ(ii.resid, 261u);
    EXPECT_NE(ii.hmod, 0u);
    // The icon is the class's: one pointer for every open, none leaked.
    HPOINTER hptr = _wpclsQueryIcon(cls);
    EXPECT_NE(hptr, NULLHANDLE);
    EXPECT_EQ(_wpclsQueryIcon(cls), hptr);
    EXPECT_EQ(_wpQueryIcon(extractor), hptr);

    // A bad version asked for is refused with SOM's error.
    HMODULE hmod = 0;
    ASSERT_EQ(DosQueryModuleHandle("WPS2ZEQ", &hmod), 0u);
    PFN pfn = nullptr;
    ASSERT_EQ(DosQueryProcAddr(hmod, 1, NULL, &pfn), 0u);
    somClearLastError();
    EXPECT_EQ(((SOMClass * (SOMLINK *)(ULONG, ULONG)) pfn)(2, 0), nullptr);
    EXPECT_EQ(somLastErrorCode(), SOMERROR_BadVersion);
    EXPECT_EQ(((SOMClass * (SOMLINK *)(ULONG, ULONG)) pfn)(1, 1), cls);

    // Popup menu: the class's item first; F1 on it asks for panel 261.
    HWND menu = WinCreateMenu(HWND_DESKTOP, NULL);
    _wpModifyPopupMenu(extractor, menu, NULLHANDLE, 0);
    auto items = menutest::itemsOf(menu);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0].id, 25858);
    EXPECT_EQ(items[0].text, "~WPS 2 Zeq");
    EXPECT_FALSE(_wpMenuItemHelpSelected(extractor, 1));
    // The help library is found beside the class library, where the shell
    // host runs.
    char cwd[512];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(ZEQ_BIN_DIR), 0);
    EXPECT_TRUE(_wpMenuItemHelpSelected(extractor, 25858));
    ASSERT_EQ(chdir(cwd), 0);
    WinDestroyWindow(menu);

    // With SOM tracing on, every method says where it is.
    SOM_TraceLevel = 1;
    ::testing::internal::CaptureStdout();
    _wpclsQueryDefaultView(cls);
    fflush(stdout);
    std::string out = ::testing::internal::GetCapturedStdout();
    SOM_TraceLevel = 0;
    EXPECT_EQ(out.rfind("\"WPS2ZEQ\": ", 0), 0u) << out;
    EXPECT_NE(out.find(":\tIn M_Wps2Zeq:Wps2ZeqC_wpclsQueryDefaultView \n"), std::string::npos) << out;
}

TEST_F(Extractor, WindowOpensOnceWithItsLayout)
{
    char sz[80] = "";
    WinQueryWindowText(frame, sizeof sz, sz);
    EXPECT_STREQ(sz, "WPS 2 Zeq");
    WinQueryClassName(client, sizeof sz, sz);
    EXPECT_STREQ(sz, "ZEQ - WPS 2 Zeq");
    // Asked again (view or menu item), the same window comes to the front.
    EXPECT_EQ(_wpViewObject(extractor, NULLHANDLE, 25857, 0), frame);
    EXPECT_TRUE(_wpMenuItemSelected(extractor, NULLHANDLE, 25858));
    int views = 0;
    for (PUSEITEM u = _wpFindUseItem(extractor, USAGE_OPENVIEW, nullptr); u;
         u = _wpFindUseItem(extractor, USAGE_OPENVIEW, u))
        views++;
    EXPECT_EQ(views, 1);
    for (ULONG id : {1001u, 1002u, 1003u, 1007u, 1008u})
        EXPECT_NE(WinWindowFromID(client, id), NULLHANDLE) << id;
    SWP sText, sList;
    WinQueryWindowPos(WinWindowFromID(client, 1001), &sText);
    WinQueryWindowPos(list, &sList);
    EXPECT_GT(sText.y, sList.y + sList.cy);
    EXPECT_EQ(sText.x, sList.x);
    WinQueryWindowText(WinWindowFromID(client, 1007), sizeof sz, sz);
    EXPECT_STREQ(sz, "~Clear");
}

TEST_F(Extractor, FoldersShadowsProgramsAndDataFiles)
{
    // A folder: its line, its contents four blanks in, the empty
    // subfolder as a folder line of its own.
    EXPECT_TRUE(pfnExtract(object("Tools")));
    auto l = lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], "Werkzeuge >>");
    std::set<std::string> inner(l.begin() + 1, l.end());
    EXPECT_EQ(inner, (std::set<std::string>{"    Terminal", "    Top", "    Sub >>"}));
    POBJECTNODE t = tree();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Type, (ULONG)OBJECT_FOLDER);
    EXPECT_EQ(text(t), "Werkzeuge");
    int kids = 0;
    for (POBJECTNODE c = child(t); c; c = next(c))
        kids++;
    EXPECT_EQ(kids, 3);

    // Shadows: of a program, the program; of a folder, the folder.
    EXPECT_TRUE(pfnExtract(object("XTerm link")));
    EXPECT_TRUE(pfnExtract(object("Tools link")));
    // A data file without identifier adds nothing; with one it adds
    // title@identifier.
    EXPECT_FALSE(pfnExtract(object("readme.txt")));
    WPObject *notes = object("notes.txt");
    ASSERT_TRUE(_wpSetObjectID(notes, "<ZEQ_NOTES>"));
    EXPECT_TRUE(pfnExtract(notes));

    l = lines();
    ASSERT_EQ(l.size(), 4u + 1 + 4 + 1);
    EXPECT_EQ(l[4], "Terminal");
    EXPECT_EQ(l[5], "Werkzeuge >>");
    EXPECT_EQ(l[9], std::string(_wpQueryTitle(notes)) + "@<ZEQ_NOTES>");
    // Drops append; the first node stays at the block's start.
    ASSERT_EQ(tree(), t);
    POBJECTNODE n = next(t);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Type, (ULONG)OBJECT_PROGRAM);
    EXPECT_EQ(progTitle(n), "Terminal");
    EXPECT_EQ(next(n)->Type, (ULONG)OBJECT_FOLDER);
    EXPECT_EQ(next(next(n))->Type, (ULONG)OBJECT_OTHER);
    EXPECT_EQ(next(next(next(n))), nullptr);
    os2test::pumpMessages();
    EXPECT_FALSE(os2test::snapshotWindow(frame, "wps2zeq-extracted-memory").empty());

    // The window closed and opened again lists the same tree.
    WinSendMsg(client, WM_CLOSE, 0, 0);
    EXPECT_FALSE(WinIsWindow(hab, frame));
    frame = _wpViewObject(extractor, NULLHANDLE, 25857, 0);
    client = WinWindowFromID(frame, FID_CLIENT);
    list = WinWindowFromID(client, 1002);
    EXPECT_EQ(lines(), l);
    EXPECT_EQ(tree(), t);

    // ~Clear: no tree, an empty list.
    clear();
    EXPECT_EQ(tree(), nullptr);
    EXPECT_TRUE(lines().empty());
    os2test::pumpMessages();
    EXPECT_FALSE(os2test::snapshotWindow(frame, "wps2zeq-cleared-memory").empty());
}

TEST_F(Extractor, FolderHoldingItsAncestorIsNotFollowedAgain)
{
    std::string d = desktop() + "/Outer";
    mkdir(d.c_str(), 0755);
    mkdir((d + "/Inner").c_str(), 0755);
    ASSERT_EQ(symlink(d.c_str(), (d + "/Inner/Back").c_str()), 0);
    EXPECT_TRUE(pfnExtract(object("Outer")));
    auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], "Outer >>");
    EXPECT_EQ(l[1], "    Inner >>");
    EXPECT_EQ(l[2], "        Outer >>");
    POBJECTNODE t = tree();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(child(child(child(t))), nullptr);
}

TEST_F(Extractor, FullBlockKeepsWhatFitsAndLongTitlesAreCut)
{
    // 2000 programs with long titles do not fit in 128 KB: the block is
    // committed page by page as it fills, the drop stops at its end and
    // says so once, and what was extracted is a sound tree.
    std::string d = desktop() + "/Many";
    mkdir(d.c_str(), 0755);
    for (int i = 0; i < 2000; i++)
        wpstest::writeFile(d + "/p" + std::to_string(i) + ".desktop",
                           wpstest::entry("Name=" + std::string(300, 'a' + i % 26) + "\nExec=prog " +
                                          std::to_string(i) + "\n"));
    responder.answerBox(MBID_OK);
    EXPECT_TRUE(pfnExtract(object("Many")));
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_EQ(responder.boxes()[0].title, "WPS 2 Zeq");
    EXPECT_NE(responder.boxes()[0].text.find("full"), std::string::npos);
    POBJECTNODE t = tree();
    ASSERT_NE(t, nullptr);
    int kids = 0;
    for (POBJECTNODE c = child(t); c; c = next(c))
        kids++;
    EXPECT_GT(kids, 100);
    EXPECT_LT(kids, 2000);
    auto l = lines();
    EXPECT_EQ((int)l.size(), kids + 1);
    // Lines hold at most 259 characters, indentation included.
    EXPECT_EQ(l[1].size(), 259u);
    EXPECT_EQ(l[1].substr(0, 4), "    ");
    EXPECT_EQ(l[1].find_first_not_of(l[1][4], 4), std::string::npos);
    // A later drop adds only what still fits, says so again, and the tree
    // stays sound.
    responder.answerBox(MBID_OK);
    pfnExtract(object("Tools"));
    EXPECT_EQ(responder.boxes().size(), 2u);
    EXPECT_LT(lines().size(), l.size() + 4);
    EXPECT_EQ(tree(), t);
}

// Drag information of items rendered as given, each naming an object.
static PDRAGINFO dragOf(const std::vector<std::pair<WPObject *, const char *>> &items)
{
    PDRAGINFO pdi = DrgAllocDraginfo((ULONG)items.size());
    for (size_t i = 0; i < items.size(); i++) {
        DRAGITEM di{};
        di.ulItemID = _wpQueryHandle(items[i].first);
        di.hstrType = DrgAddStrHandle(DRT_UNKNOWN);
        di.hstrRMF = DrgAddStrHandle(items[i].second);
        di.fsSupportedOps = DO_COPYABLE | DO_MOVEABLE;
        DrgSetDragitem(pdi, &di, sizeof di, (ULONG)i);
    }
    return pdi;
}

TEST_F(Extractor, DropsOfObjectsAreExtractedAndOthersRefused)
{
    WPObject *top = object("Tools/top.desktop"), *readme = object("readme.txt");
    PDRAGINFO ok = dragOf({{top, "<DRM_OBJECT,DRF_OBJECT>,<DRM_OS2FILE,DRF_UNKNOWN>"}, {object("Tools"), "<DRM_OBJECT,DRF_OBJECT>"}});
    PDRAGINFO mixed = dragOf({{top, "<DRM_OBJECT,DRF_OBJECT>"}, {readme, "<DRM_OS2FILE,DRF_UNKNOWN>"}});
    MRESULT mr = _wpDragOver(extractor, NULLHANDLE, ok);
    EXPECT_EQ(SHORT1FROMMR(mr), DOR_DROP);
    EXPECT_EQ(SHORT2FROMMR(mr), DO_UNKNOWN);
    EXPECT_EQ(SHORT1FROMMR(_wpDragOver(extractor, NULLHANDLE, mixed)), DOR_NEVERDROP);
    // Each item dropped is extracted, in drop order.
    for (ULONG i = 0; i < DrgQueryDragitemCount(ok); i++)
        _wpDrop(extractor, NULLHANDLE, ok, DrgQueryDragitemPtr(ok, i));
    auto l = lines();
    ASSERT_EQ(l.size(), 1u + 4u);
    EXPECT_EQ(l[0], "Top");
    EXPECT_EQ(l[1], "Werkzeuge >>");
    POBJECTNODE t = tree();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Type, (ULONG)OBJECT_PROGRAM);
    EXPECT_EQ(next(t)->Type, (ULONG)OBJECT_FOLDER);
    // A file item (not the object rendering) extracts nothing.
    _wpDrop(extractor, NULLHANDLE, mixed, DrgQueryDragitemPtr(mixed, 1));
    EXPECT_EQ(lines().size(), l.size());
    DrgDeleteDraginfoStrHandles(ok);
    DrgFreeDraginfo(ok);
    DrgDeleteDraginfoStrHandles(mixed);
    DrgFreeDraginfo(mixed);
}

TEST_F(Extractor, ExtractedTreeImportsIntoTheMenu)
{
    ASSERT_TRUE(pfnExtract(object("Tools")));
    ASSERT_TRUE(pfnExtract(object("codes.desktop")));
    HookParameters.pMenuRoot = AllocateMenuData();
    POBJECTNODE t = tree();
    ASSERT_TRUE(ImportObjectBlock(NULLHANDLE, HookParameters.pMenuRoot, t));
    PMENUDATA root = HookParameters.pMenuRoot;
    EXPECT_EQ(root->Item, ENTRY_SUBMENU);
    EXPECT_STREQ(root->PgmTitle, "Werkzeuge");
    ASSERT_NE(root->Next, nullptr);
    EXPECT_STREQ(root->Next->PgmTitle, "Codes");
    EXPECT_STREQ(root->Next->PgmName, "prog");
    std::set<std::string> inner;
    for (PMENUDATA p = root->Submenu; p; p = p->Next) {
        inner.insert(p->PgmTitle);
        if (p->Item == ENTRY_SUBMENU) {
            EXPECT_EQ(p->Submenu->Item, ENTRY_EMPTY);
        }
        if (!strcmp(p->PgmTitle, "Top")) {
            EXPECT_STREQ(p->PgmDirectory, "C:\\tmp");
            EXPECT_STREQ(p->PgmInputs, "-d 5");
        }
    }
    EXPECT_EQ(inner, (std::set<std::string>{"Terminal", "Top", "Sub"}));
    auto items = menutest::itemsOf(HookParameters.hwndPopupMenu);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "Werkzeuge");
    EXPECT_EQ(menutest::itemsOf(items[0].hwndSub).size(), 3u);
}

// A window where the extractor's drag ends: answers DM_DRAGOVER with
// gProbe.answer and keeps what it was offered.
struct Probe {
    USHORT answer = DOR_DROP;
    ULONG items = 0, itemId = 0, ops = 0, control = 0;
    std::string type, rmf, container, source;
    bool dropped = false;
} gProbe;

MRESULT EXPENTRY probeProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == DM_DRAGOVER || msg == DM_DROP) {
        PDRAGINFO p = (PDRAGINFO)PVOIDFROMMP(mp1);
        if (!DrgAccessDraginfo(p))
            return MRFROM2SHORT(DOR_NEVERDROP, DO_UNKNOWN);
        PDRAGITEM it = DrgQueryDragitemPtr(p, 0);
        char sz[4][80] = {};
        gProbe.items = DrgQueryDragitemCount(p);
        if (it) {
            gProbe.itemId = it->ulItemID;
            gProbe.ops = it->fsSupportedOps;
            gProbe.control = it->fsControl;
            DrgQueryStrName(it->hstrType, sizeof sz[0], sz[0]);
            DrgQueryStrName(it->hstrRMF, sizeof sz[1], sz[1]);
            DrgQueryStrName(it->hstrContainerName, sizeof sz[2], sz[2]);
            DrgQueryStrName(it->hstrSourceName, sizeof sz[3], sz[3]);
        }
        gProbe.type = sz[0];
        gProbe.rmf = sz[1];
        gProbe.container = sz[2];
        gProbe.source = sz[3];
        if (msg == DM_DROP) {
            gProbe.dropped = true;
            return 0;
        }
        return MRFROM2SHORT(gProbe.answer, DO_UNKNOWN);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(Extractor, DragHandsTheTreeOverOnlyWhenAccepted)
{
    WinRegisterClass(hab, "ExtractorProbe", probeProc, 0, 0);
    HWND target = WinCreateWindow(HWND_DESKTOP, "ExtractorProbe", "", WS_VISIBLE, 600, 500, 120, 120, NULLHANDLE,
                                  HWND_TOP, 1, NULL, NULL);
    ASSERT_NE(target, NULLHANDLE);
    // A point of the client between the list and the buttons.
    POINTL pt = {193, 60};
    WinMapDlgPoints(HWND_DESKTOP, &pt, 1, TRUE);
    WinMapWindowPoints(client, HWND_DESKTOP, &pt, 1);
    ASSERT_EQ(WinWindowFromPoint(HWND_DESKTOP, &pt, TRUE), client);
    auto drag = [&] {
        gProbe.dropped = false;
        gProbe.items = 0;
        os2test::buttonDown(2, pt.x, pt.y);
        os2test::pointerMove(pt.x + 8, pt.y + 8);
        os2test::pointerMove(650, 550);
        os2test::pointerMove(655, 548);
        os2test::buttonUp(2, 655, 548);
        os2test::pumpMessages();
    };

    // Nothing extracted: no drag at all.
    drag();
    EXPECT_EQ(gProbe.items, 0u);

    ASSERT_TRUE(pfnExtract(object("Tools")));
    POBJECTNODE t = tree();
    ASSERT_NE(t, nullptr);
    size_t cLines = lines().size();

    // Refused: nothing dropped, the tree and the list stay.
    gProbe.answer = DOR_NODROP;
    drag();
    EXPECT_EQ(gProbe.items, 1u);
    EXPECT_FALSE(gProbe.dropped);
    EXPECT_EQ(tree(), t);
    EXPECT_EQ(lines().size(), cLines);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);

    // Accepted: the item names the block; the sender forgets the tree.
    gProbe.answer = DOR_DROP;
    drag();
    EXPECT_TRUE(gProbe.dropped);
    EXPECT_EQ(gProbe.items, 1u);
    EXPECT_EQ(gProbe.itemId, (ULONG)(uintptr_t)t);
    EXPECT_EQ(gProbe.type, "DRT_OBJECT");
    EXPECT_EQ(gProbe.rmf, "<DRM_WPS2ZEQ,DRF_WPS2ZEQ>");
    EXPECT_EQ(gProbe.container, "Extractor");
    EXPECT_EQ(gProbe.source, "");
    EXPECT_EQ(gProbe.ops, (ULONG)DO_MOVEABLE);
    EXPECT_EQ(gProbe.control, 0x20u);
    EXPECT_EQ(pfnTree(), nullptr);
    EXPECT_TRUE(lines().empty());
    WinDestroyWindow(target);
}

// Drag information of one or two items of the object-tree rendering (or
// another) naming `id`.
static PDRAGINFO treeDrag(ULONG cItems, ULONG id, const char *rmf = "<DRM_WPS2ZEQ,DRF_WPS2ZEQ>")
{
    PDRAGINFO p = DrgAllocDraginfo(cItems);
    for (ULONG i = 0; i < cItems; i++) {
        DRAGITEM di{};
        di.ulItemID = id;
        di.hstrType = DrgAddStrHandle("DRT_OBJECT");
        di.hstrRMF = DrgAddStrHandle(rmf);
        di.fsSupportedOps = DO_MOVEABLE;
        DrgSetDragitem(p, &di, sizeof di, i);
    }
    return p;
}

static void freeDrag(PDRAGINFO p)
{
    DrgDeleteDraginfoStrHandles(p);
    DrgFreeDraginfo(p);
}

// The setup dialog's list takes the extractor's drag: the drag scripted
// from the extractor window onto list 702 imports the tree after the
// shown level's entries, the list and the popup menu show them, and the
// extractor has handed the tree over.
TEST_F(Extractor, DragOntoTheSetupListImportsIntoTheShownLevel)
{
    load(menutest::crlf("PROFILE START\nMENUITEM\nPgmTitle: Clock\nPgmName: xclock\nPROFILE END\n"));
    HookParameters.pMenuCurrent = HookParameters.pMenuRoot;
    ASSERT_TRUE(pfnExtract(object("Tools")));
    ASSERT_TRUE(pfnExtract(object("codes.desktop")));
    ASSERT_NE(tree(), nullptr);
    std::vector<std::string> shown;
    std::string popupAfter;
    responder.onDialog(IDD_MENUSETUP, [&](HWND dlg) {
        HWND lb = WinWindowFromID(dlg, IDLB_SETUP);
        // The extractor beside the dialog, both in view.
        SWP swp;
        WinQueryWindowPos(dlg, &swp);
        WinSetWindowPos(frame, HWND_TOP, swp.x + swp.cx + 10, swp.y, 0, 0, SWP_MOVE | SWP_ZORDER | SWP_SHOW);
        os2test::pumpMessages();
        POINTL from = {193, 60};
        WinMapDlgPoints(HWND_DESKTOP, &from, 1, TRUE);
        WinMapWindowPoints(client, HWND_DESKTOP, &from, 1);
        EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &from, TRUE), client);
        RECTL rc;
        WinQueryWindowRect(lb, &rc);
        POINTL to = {rc.xRight / 2, rc.yTop / 2};
        WinMapWindowPoints(lb, HWND_DESKTOP, &to, 1);
        // The group box around the list lies in front of it and lets the
        // pointer through.
        EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &to, TRUE), lb);

        // DM_DRAGOVER: exactly one item of the object-tree rendering.
        struct Over {
            ULONG items;
            const char *rmf;
            USHORT want;
        } overs[] = {{1, "<DRM_WPS2ZEQ,DRF_WPS2ZEQ>", DOR_DROP},
                     {2, "<DRM_WPS2ZEQ,DRF_WPS2ZEQ>", DOR_NODROP},
                     {1, "<DRM_OS2FILE,DRF_UNKNOWN>", DOR_NODROP},
                     {1, "<DRM_OS2FILE,DRF_WPS2ZEQ>", DOR_NODROP}};
        for (const Over &o : overs) {
            PDRAGINFO p = treeDrag(o.items, 0, o.rmf);
            MRESULT mr = WinSendMsg(lb, DM_DRAGOVER, MPFROMP(p), 0);
            EXPECT_EQ(SHORT1FROMMR(mr), o.want) << o.items << " " << o.rmf;
            EXPECT_EQ(SHORT2FROMMR(mr), DO_UNKNOWN);
            freeDrag(p);
        }
        // Dropped items of another rendering, or naming no shared block,
        // import nothing and say nothing.
        PDRAGINFO p = treeDrag(1, (ULONG)(uintptr_t)tree(), "<DRM_OS2FILE,DRF_UNKNOWN>");
        EXPECT_EQ(WinSendMsg(lb, DM_DROP, MPFROMP(p), 0), (MRESULT)0);
        freeDrag(p);
        p = treeDrag(1, 0x61230000u);
        WinSendMsg(lb, DM_DROP, MPFROMP(p), 0);
        freeDrag(p);
        EXPECT_EQ(setuptest::lines(dlg), std::vector<std::string>{"Clock"});

        os2test::buttonDown(2, from.x, from.y);
        os2test::pointerMove(from.x + 8, from.y + 8);
        os2test::pointerMove(to.x, to.y);
        os2test::pointerMove(to.x + 2, to.y - 1);
        os2test::buttonUp(2, to.x + 2, to.y - 1);
        os2test::pumpMessages();
        shown = setuptest::lines(dlg);
        popupAfter = setuptest::items(HookParameters.hwndPopupMenu);
        WinUpdateWindow(dlg);
        os2test::snapshotWindow(dlg, "setup_700_dropped");
        setuptest::press(dlg, DID_OK);
    });
    EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, MenuSetupDialogProcedure, NULLHANDLE, IDD_MENUSETUP, nullptr),
              (ULONG)DID_OK);
    EXPECT_EQ(shown, (std::vector<std::string>{"Clock", "Werkzeuge >>", "Codes"}));
    EXPECT_EQ(popupAfter.rfind("Clock,Werkzeuge>>,Codes", 0), 0u) << popupAfter;
    EXPECT_EQ(setuptest::level(HookParameters.pMenuRoot), "Clock,Werkzeuge>>,Codes");
    PMENUDATA tools = HookParameters.pMenuRoot->Next;
    ASSERT_TRUE(tools && tools->Next);
    EXPECT_EQ(menutest::itemsOf(setuptest::submenuOf(HookParameters.hwndPopupMenu, "Werkzeuge")).size(), 3u);
    EXPECT_STREQ(tools->Next->PgmName, "prog");
    EXPECT_EQ(pfnTree(), nullptr) << "the extractor handed its tree over";
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(responder.boxes().empty());
}

// A block whose tree fails the check: the drop tells the user and adds
// nothing.
TEST_F(Extractor, DamagedTreeDroppedOnTheSetupListImportsNothing)
{
    load(menutest::crlf("PROFILE START\nMENUITEM\nPgmTitle: Clock\nPgmName: xclock\nPROFILE END\n"));
    HookParameters.pMenuCurrent = HookParameters.pMenuRoot;
    ASSERT_TRUE(pfnExtract(object("codes.desktop")));
    POBJECTNODE t = tree();
    ASSERT_NE(t, nullptr);
    t->Next = 0x10;              // outside the block
    responder.answerBox(MBID_OK);
    std::vector<std::string> shown;
    responder.onDialog(IDD_MENUSETUP, [&](HWND dlg) {
        PDRAGINFO p = treeDrag(1, (ULONG)(uintptr_t)t);
        WinSendMsg(WinWindowFromID(dlg, IDLB_SETUP), DM_DROP, MPFROMP(p), 0);
        freeDrag(p);
        shown = setuptest::lines(dlg);
        setuptest::press(dlg, DID_CANCEL);
    });
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, MenuSetupDialogProcedure, NULLHANDLE, IDD_MENUSETUP, nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"Clock"});
    EXPECT_EQ(setuptest::level(HookParameters.pMenuRoot), "Clock");
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_NE(responder.boxes()[0].text.find("cannot be imported"), std::string::npos) << responder.boxes()[0].text;
    // The sender's own access is untouched by the receiver's release.
    EXPECT_EQ(pfnTree(), t);
}


// ---- Files dropped from other programs -------------------------------------

// Drag information of file items, each naming a host path in OS/2 form
// (its directory with the separator, and its name), as a file manager's
// drag arrives.
static PDRAGINFO fileDrag(const std::vector<std::string> &hostPaths)
{
    PDRAGINFO pdi = DrgAllocDraginfo((ULONG)hostPaths.size());
    for (size_t i = 0; i < hostPaths.size(); i++) {
        std::string os2 = os2test::os2Path(hostPaths[i]);
        size_t cut = os2.find_last_of('\\');
        DRAGITEM di{};
        di.hstrType = DrgAddStrHandle(DRT_UNKNOWN);
        di.hstrRMF = DrgAddStrHandle("<DRM_OS2FILE,DRF_UNKNOWN>");
        di.hstrContainerName = DrgAddStrHandle(os2.substr(0, cut + 1).c_str());
        di.hstrSourceName = DrgAddStrHandle(os2.substr(cut + 1).c_str());
        di.fsSupportedOps = DO_COPYABLE;
        DrgSetDragitem(pdi, &di, sizeof di, (ULONG)i);
    }
    return pdi;
}

class FileDrops : public Extractor {
protected:
    void SetUp() override
    {
        Extractor::SetUp();
        dir = wpstest::root() + "/drop" + std::to_string(++round);
        for (const char *sub : {"", "/Apps", "/Apps/Sub", "/Apps/Empty"})
            mkdir((dir + sub).c_str(), 0755);
    }
    // Drops the files on the extractor window's list, as the platform
    // hands a drag of another program to the window under the pointer;
    // the window's answer to the drag over it.
    USHORT drop(const std::vector<std::string> &paths)
    {
        PDRAGINFO p = fileDrag(paths);
        USHORT answer = SHORT1FROMMR(WinSendMsg(list, DM_DRAGOVER, MPFROMP(p), 0));
        if (answer == DOR_DROP)
            WinSendMsg(list, DM_DROP, MPFROMP(p), 0);
        else
            WinSendMsg(list, DM_DRAGLEAVE, MPFROMP(p), 0);
        DrgDeleteDraginfoStrHandles(p);
        DrgFreeDraginfo(p);
        os2test::pumpMessages();
        return answer;
    }
    static PPROGDETAILS details(POBJECTNODE p) { return (PPROGDETAILS)(uintptr_t)p->Data; }
    static std::string str(PCSZ psz) { return psz ? psz : "(none)"; }
    std::string dir;
    static inline int round = 0;
};

TEST_F(FileDrops, DirectoryOfDesktopEntriesBecomesAFolderOfPrograms)
{
    const std::string a = dir + "/Apps";
    struct Entry {
        const char *file, *body;
    } const entries[] = {
        {"codes.desktop", "Name=Codes\nExec=prog --open %U \"two words\" %f --x=%u 100%%\n"},
        {"editor.desktop", "Name=Editor\nName[de]=Bearbeiter\nExec=\"/opt/my editor/ed\" -n %F\n"},
        {"term.desktop", "Name=Term\nExec=top -d 5\nTerminal=true\nPath=/tmp\n"},
        {"tryok.desktop", "Name=Tryok\nExec=sh -c \"echo \\\\\"hi\\\\\"\"\nTryExec=sh\n"},
        {"hidden.desktop", "Name=Hidden\nExec=prog\nNoDisplay=true\n"},
        {"gone.desktop", "Name=Gone\nExec=prog\nHidden=true\n"},
        {"missing.desktop", "Name=Missing\nExec=prog\nTryExec=zeq-no-such-program\n"},
        {"badquote.desktop", "Name=Bad quote\nExec=prog \"unclosed\n"},
        {"noexec.desktop", "Name=No exec\n"},
        {"Sub/one.desktop", "Name=One\nExec=one\n"},
    };
    for (const Entry &e : entries)
        wpstest::writeFile(a + "/" + e.file, wpstest::entry(e.body));
    wpstest::writeFile(a + "/link.desktop", "[Desktop Entry]\nType=Link\nName=A link\nURL=http://localhost/\n");
    wpstest::writeFile(a + "/broken.desktop", "this is not a key file\n[[[\n");
    wpstest::writeFile(a + "/readme.txt", "not an entry\n");
    wpstest::writeFile(a + "/Empty/notes.txt", "nothing to start\n");
    ASSERT_EQ(symlink(a.c_str(), (a + "/Sub/Back").c_str()), 0);           // a loop
    // A link to itself is no file at all: passed over.
    ASSERT_EQ(symlink((a + "/self.desktop").c_str(), (a + "/self.desktop").c_str()), 0);

    responder.answerBox(MBID_OK);
    EXPECT_EQ(drop({a}), DOR_DROP);
    // Folders first, then by title; the loop, the empty directory and the
    // entries a menu cannot use are left out.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Apps >>", "    Sub >>", "        One", "    Bearbeiter",
                                                 "    Codes", "    Term", "    Tryok"}));
    POBJECTNODE t = tree();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Type, (ULONG)OBJECT_FOLDER);
    EXPECT_EQ(text(t), "Apps");
    EXPECT_EQ(t->Next, 0u);
    POBJECTNODE sub = child(t);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(text(sub), "Sub");
    ASSERT_NE(child(sub), nullptr);
    EXPECT_EQ(child(sub)->Next, 0u) << "the link back to Apps is not followed";

    // Each program as its entry says: field codes gone, quoting kept,
    // Path as the directory, Terminal as a text session.
    struct Want {
        const char *title, *exe, *params, *dir;
        ULONG progc;
    } const want[] = {
        {"Bearbeiter", "/opt/my editor/ed", "-n", "(none)", PROG_PM},
        {"Codes", "prog", "--open \"two words\" --x= 100%", "(none)", PROG_PM},
        {"Term", "top", "-d 5", "C:\\tmp", PROG_WINDOWABLEVIO},
        {"Tryok", "sh", "-c \"echo \\\"hi\\\"\"", "(none)", PROG_PM},
    };
    POBJECTNODE p = sub->Next ? (POBJECTNODE)(uintptr_t)sub->Next : nullptr;
    for (const Want &w : want) {
        ASSERT_NE(p, nullptr) << w.title;
        EXPECT_EQ(p->Type, (ULONG)OBJECT_PROGRAM) << w.title;
        PPROGDETAILS d = details(p);
        EXPECT_EQ(str(d->pszTitle), w.title);
        EXPECT_EQ(str(d->pszExecutable), w.exe) << w.title;
        EXPECT_EQ(str(d->pszParameters), w.params) << w.title;
        EXPECT_EQ(str(d->pszStartupDir), w.dir) << w.title;
        EXPECT_EQ(d->progt.progc, w.progc) << w.title;
        EXPECT_EQ(d->progt.fbVisible & SHE_INVISIBLE, 0u) << w.title;
        p = next(p);
    }
    EXPECT_EQ(p, nullptr);

    // One message says what was left out and why; plain files are not
    // worth a word.
    ASSERT_EQ(responder.boxes().size(), 1u);
    const std::string &msg = responder.boxes()[0].text;
    EXPECT_EQ(responder.boxes()[0].title, "WPS 2 Zeq");
    for (const char *line : {"hidden.desktop: is not for menus (NoDisplay=true)",
                             "gone.desktop: is not for menus (Hidden=true)",
                             "missing.desktop: needs zeq-no-such-program, which is not installed (TryExec)",
                             "badquote.desktop: has an Exec line that cannot be used",
                             "noexec.desktop: has no program to start (no Exec)",
                             "link.desktop: is not an application (Type=Link)", "broken.desktop: is damaged"})
        EXPECT_NE(msg.find(line), std::string::npos) << line << "\n" << msg;
    EXPECT_EQ(msg.find("readme"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("Empty"), std::string::npos) << msg;

    // The tree imports like a dropped folder.
    HookParameters.pMenuRoot = AllocateMenuData();
    ASSERT_TRUE(ImportObjectBlock(NULLHANDLE, HookParameters.pMenuRoot, t));
    PMENUDATA root = HookParameters.pMenuRoot;
    EXPECT_EQ(root->Item, ENTRY_SUBMENU);
    EXPECT_STREQ(root->PgmTitle, "Apps");
    PMENUDATA term = root->Submenu->Next->Next->Next;
    ASSERT_NE(term, nullptr);
    EXPECT_STREQ(term->PgmTitle, "Term");
    EXPECT_EQ(term->SessionType, (USHORT)PROG_WINDOWABLEVIO);
    EXPECT_STREQ(term->PgmDirectory, "C:\\tmp");
}

TEST_F(FileDrops, OnlyDesktopEntriesAndDirectoriesAreTaken)
{
    const std::string a = dir + "/Apps";
    wpstest::writeFile(a + "/one.desktop", wpstest::entry("Name=One\nExec=one\n"));
    wpstest::writeFile(a + "/two.desktop", wpstest::entry("Name=Two\nExec=two\n"));
    wpstest::writeFile(a + "/hidden.desktop", wpstest::entry("Name=Hidden\nExec=x\nNoDisplay=true\n"));
    wpstest::writeFile(a + "/readme.txt", "text\n");

    // Refused over the list and the buttons alike: a plain file, a file
    // that is gone, a mix; nothing is extracted.
    EXPECT_EQ(drop({a + "/readme.txt"}), DOR_NEVERDROP);
    EXPECT_EQ(drop({a + "/gone.desktop"}), DOR_NEVERDROP);
    EXPECT_EQ(drop({a + "/one.desktop", a + "/readme.txt"}), DOR_NEVERDROP);
    PDRAGINFO p = fileDrag({a + "/readme.txt"});
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(WinWindowFromID(client, 1007), DM_DRAGOVER, MPFROMP(p), 0)), DOR_NEVERDROP);
    EXPECT_EQ(SHORT1FROMMR(_wpDragOver(extractor, NULLHANDLE, p)), DOR_NEVERDROP);
    DrgDeleteDraginfoStrHandles(p);
    DrgFreeDraginfo(p);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(tree(), nullptr);
    EXPECT_TRUE(responder.boxes().empty());

    // Entries dropped one by one, and on a button, append at the top level.
    EXPECT_EQ(drop({a + "/two.desktop", a + "/one.desktop"}), DOR_DROP);
    p = fileDrag({a + "/one.desktop"});
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(WinWindowFromID(client, 1007), DM_DRAGOVER, MPFROMP(p), 0)), DOR_DROP);
    WinSendMsg(WinWindowFromID(client, 1007), DM_DROP, MPFROMP(p), 0);
    DrgDeleteDraginfoStrHandles(p);
    DrgFreeDraginfo(p);
    os2test::pumpMessages();
    EXPECT_EQ(lines(), (std::vector<std::string>{"Two", "One", "One"}));
    POBJECTNODE t = tree();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Type, (ULONG)OBJECT_PROGRAM);
    EXPECT_EQ(progTitle(next(next(t))), "One");

    // On the extractor object itself (its icon in a folder window), with
    // the window closed: an entry hidden from menus adds nothing, and the
    // message saying why comes after the drop has returned.
    WinSendMsg(client, WM_CLOSE, 0, 0);
    responder.answerBox(MBID_OK);
    p = fileDrag({a + "/hidden.desktop"});
    EXPECT_EQ(SHORT1FROMMR(_wpDragOver(extractor, NULLHANDLE, p)), DOR_DROP);
    _wpDrop(extractor, NULLHANDLE, p, DrgQueryDragitemPtr(p, 0));
    DrgDeleteDraginfoStrHandles(p);
    DrgFreeDraginfo(p);
    EXPECT_TRUE(responder.boxes().empty());
    os2test::pumpMessages();
    ASSERT_EQ(responder.boxes().size(), 1u);
    EXPECT_NE(responder.boxes()[0].text.find("hidden.desktop: is not for menus (NoDisplay=true)"), std::string::npos)
        << responder.boxes()[0].text;
    EXPECT_EQ(next(next(next(t))), nullptr);
    mkdir((dir + "/Nothing").c_str(), 0755);
    responder.answerBox(MBID_OK);
    p = fileDrag({dir + "/Nothing"});
    _wpDrop(extractor, NULLHANDLE, p, DrgQueryDragitemPtr(p, 0));
    DrgDeleteDraginfoStrHandles(p);
    DrgFreeDraginfo(p);
    os2test::pumpMessages();
    ASSERT_EQ(responder.boxes().size(), 2u);
    EXPECT_NE(responder.boxes()[1].text.find("Nothing: holds no desktop entry"), std::string::npos);
    EXPECT_EQ(next(next(next(t))), nullptr);
    frame = _wpViewObject(extractor, NULLHANDLE, 25857, 0);
    client = WinWindowFromID(frame, FID_CLIENT);
    list = WinWindowFromID(client, 1002);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Two", "One", "One"}));

    // Entries changed since they were seen show what they are now, alone
    // and in their directory.
    wpstest::writeFile(a + "/two.desktop", wpstest::entry("Name=Zwei\nExec=zwei\n"));
    EXPECT_EQ(drop({a + "/two.desktop"}), DOR_DROP);
    wpstest::writeFile(a + "/one.desktop", wpstest::entry("Name=Uno\nExec=uno\n"));
    wpstest::writeFile(a + "/hidden.desktop", wpstest::entry("Name=Shown\nExec=shown\n"));
    EXPECT_EQ(drop({a}), DOR_DROP);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Two", "One", "One", "Zwei", "Apps >>", "    Shown", "    Uno",
                                                 "    Zwei"}));
    POBJECTNODE last = next(next(next(next(t))));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(progTitle(child(last)), "Shown");
    EXPECT_STREQ(((PPROGDETAILS)(uintptr_t)child(last)->Data)->pszExecutable, "shown");
    EXPECT_EQ(responder.boxes().size(), 2u);
}


TEST_F(FileDrops, DirectoryOfManyEntriesIsWalkedWhole)
{
    const std::string a = dir + "/Apps";
    char name[16];
    for (int i = 0; i < 150; i++) {
        snprintf(name, sizeof name, "P%03d", 149 - i);
        wpstest::writeFile(a + "/e" + std::to_string(i) + ".desktop",
                           wpstest::entry(std::string("Name=") + name + "\nExec=prog\n"));
    }
    EXPECT_EQ(drop({a}), DOR_DROP);
    auto l = lines();
    ASSERT_EQ(l.size(), 151u);
    EXPECT_EQ(l[1], "    P000");
    EXPECT_EQ(l[150], "    P149");
    EXPECT_TRUE(responder.boxes().empty());
}

} // namespace
