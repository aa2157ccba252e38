// Direct manipulation within a process: rendering strings, drag information
// and string handles, and the drag loop scripted on the memory driver
// (button 2 pressed on the source, moves over windows that refuse, never
// accept and accept, release over the target).
#include "os2.h"
#include "os2test_dos.h"
#include "os2test_driver.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

HSTR str(PCSZ s) { return DrgAddStrHandle(s); }

TEST(Rendering, MechanismAndFormatStringsParsedAsListsAndProducts)
{
    struct Case {
        PCSZ rmf, mech, fmt;
        BOOL want;
    };
    const Case cases[] = {
        {"<DRM_OS2FILE,DRF_TEXT>", "DRM_OS2FILE", "DRF_TEXT", TRUE},
        {"<DRM_OS2FILE,DRF_TEXT>", "DRM_OS2FILE", "DRF_UNKNOWN", FALSE},
        {"<DRM_OS2FILE,DRF_TEXT>", NULL, "DRF_TEXT", TRUE},
        {"<DRM_OS2FILE,DRF_TEXT>", "DRM_PRINT", NULL, FALSE},
        {"<DRM_OS2FILE,DRF_UNKNOWN>,<DRM_PRINT,DRF_TEXT>", "DRM_PRINT", "DRF_TEXT", TRUE},
        {"<DRM_OS2FILE,DRF_UNKNOWN>,<DRM_PRINT,DRF_TEXT>", "DRM_OS2FILE", "DRF_TEXT", FALSE},
        {"(DRM_OS2FILE, DRM_PRINT) x (DRF_TEXT,DRF_UNKNOWN)", "DRM_PRINT", "DRF_UNKNOWN", TRUE},
        {"(DRM_OS2FILE,DRM_PRINT)x(DRF_TEXT),<DRM_DDE,DRF_BITMAP>", "DRM_DDE", "DRF_BITMAP", TRUE},
        {" < DRM_WPS2ZEQ , DRF_WPS2ZEQ > ", "DRM_WPS2ZEQ", "DRF_WPS2ZEQ", TRUE},
        {"<drm_os2file,DRF_TEXT>", "DRM_OS2FILE", "DRF_TEXT", FALSE},
        // Malformed anywhere: nothing matches.
        {"<DRM_OS2FILE>", NULL, NULL, FALSE},
        {"<DRM_OS2FILE,DRF_TEXT", NULL, NULL, FALSE},
        {"<DRM_OS2FILE,DRF_TEXT,DRF_UNKNOWN>", NULL, NULL, FALSE},
        {"(DRM_A)(DRF_B)", NULL, NULL, FALSE},
        {"<DRM_A,DRF_B>,", "DRM_A", "DRF_B", FALSE},
        {"<DRM_A,DRF_B><DRM_C,DRF_D>", "DRM_A", "DRF_B", FALSE},
        {"<,DRF_TEXT>", NULL, "DRF_TEXT", FALSE},
        {"(DRM_A,)x(DRF_B)", NULL, NULL, FALSE},
        {"", NULL, NULL, FALSE},
        {"DRM_OS2FILE,DRF_TEXT", NULL, NULL, FALSE},
    };
    for (const Case &c : cases) {
        DRAGITEM di{};
        di.hstrRMF = str(c.rmf);
        EXPECT_EQ(DrgVerifyRMF(&di, c.mech, c.fmt), c.want) << "'" << c.rmf << "' " << (c.mech ? c.mech : "*")
                                                             << " " << (c.fmt ? c.fmt : "*");
        DrgDeleteStrHandle(di.hstrRMF);
    }
    DRAGITEM di{};
    di.hstrRMF = str("<DRM_OS2FILE,DRF_TEXT>,<DRM_PRINT,DRF_TEXT>");
    EXPECT_TRUE(DrgVerifyNativeRMF(&di, "<DRM_OS2FILE,DRF_TEXT>"));
    EXPECT_FALSE(DrgVerifyNativeRMF(&di, "<DRM_PRINT,DRF_TEXT>"));
    di.hstrType = str("DRT_TEXT, DRT_BINARY");
    EXPECT_TRUE(DrgVerifyType(&di, "DRT_BINARY"));
    EXPECT_TRUE(DrgVerifyTrueType(&di, "DRT_TEXT"));
    EXPECT_FALSE(DrgVerifyTrueType(&di, "DRT_BINARY"));
    EXPECT_FALSE(DrgVerifyType(&di, "DRT_OBJECT"));
    EXPECT_FALSE(DrgVerifyRMF(nullptr, NULL, NULL));
}

TEST(Draginfo, ItemsStringsAndStaleOrMadeUpHandles)
{
    PDRAGINFO p = DrgAllocDraginfo(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cbDraginfo, sizeof(DRAGINFO) + 2 * sizeof(DRAGITEM));
    EXPECT_EQ(p->cbDragitem, sizeof(DRAGITEM));
    EXPECT_EQ(p->usOperation, DO_DEFAULT);
    EXPECT_EQ(DrgQueryDragitemCount(p), 2u);
    // The drag information lives in shared memory others can get.
    ULONG cb = 4, fl = 0;
    ASSERT_EQ(DosQueryMem(p, &cb, &fl), (APIRET)NO_ERROR);
    EXPECT_NE(fl & PAG_SHARED, 0u);

    DRAGITEM di{};
    di.ulItemID = 77;
    di.hstrType = str("DRT_OBJECT");
    di.hstrRMF = str("<DRM_WPS2ZEQ,DRF_WPS2ZEQ>");
    di.hstrContainerName = str("C:\\TOOLS\\MY APP\\");
    di.hstrSourceName = str("RUN.CMD");
    di.fsControl = DC_REMOVEABLEMEDIA;
    di.fsSupportedOps = DO_MOVEABLE;
    EXPECT_TRUE(DrgSetDragitem(p, &di, sizeof di, 1));
    EXPECT_FALSE(DrgSetDragitem(p, &di, sizeof di, 2));
    EXPECT_FALSE(DrgSetDragitem(p, &di, sizeof di - 1, 0));
    PDRAGITEM q = DrgQueryDragitemPtr(p, 1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->ulItemID, 77u);
    EXPECT_EQ(DrgQueryDragitemPtr(p, 2), nullptr);
    char buf[32];
    EXPECT_EQ(DrgQueryStrName(q->hstrContainerName, sizeof buf, buf), 16u);
    EXPECT_STREQ(buf, "C:\\TOOLS\\MY APP\\");
    EXPECT_EQ(DrgQueryStrName(q->hstrContainerName, 6, buf), 5u);   // cut to the buffer
    EXPECT_STREQ(buf, "C:\\TO");
    EXPECT_EQ(DrgQueryStrNameLen(q->hstrSourceName), 7u);

    // Handles that were never ours, or are no longer.
    PVOID priv = nullptr;
    ASSERT_EQ(DosAllocMem(&priv, 65536, PAG_COMMIT | PAG_READ | PAG_WRITE), (APIRET)NO_ERROR);
    memset(priv, 0x44, 65536);
    const ULONG bads[] = {0x0u, 0x12345678u, 0x60000000u, (ULONG)(uintptr_t)priv + 64,
                          (ULONG)q->hstrSourceName + 1, (ULONG)(uintptr_t)p + 4};
    for (ULONG bad : bads) {
        buf[0] = 'x';
        EXPECT_EQ(DrgQueryStrName((HSTR)bad, sizeof buf, buf), 0u) << std::hex << bad;
        EXPECT_STREQ(buf, "");
        EXPECT_FALSE(DrgAccessDraginfo((PDRAGINFO)(uintptr_t)bad)) << std::hex << bad;
        EXPECT_EQ(DrgQueryDragitemCount((PDRAGINFO)(uintptr_t)bad), 0u);
    }
    DosFreeMem(priv);
    // A string handle is not a drag information, and back.
    EXPECT_FALSE(DrgAccessDraginfo((PDRAGINFO)(uintptr_t)q->hstrRMF));
    EXPECT_EQ(DrgQueryStrName((HSTR)(uintptr_t)p, sizeof buf, buf), 0u);
    // A count that does not match the record is refused.
    p->cditem = 500;
    EXPECT_FALSE(DrgAccessDraginfo(p));
    EXPECT_EQ(DrgQueryDragitemPtr(p, 3), nullptr);
    p->cditem = 2;

    HSTR name = q->hstrSourceName;
    EXPECT_TRUE(DrgDeleteDraginfoStrHandles(p));
    EXPECT_EQ(DrgQueryStrNameLen(name), 0u);
    EXPECT_TRUE(DrgAccessDraginfo(p));
    EXPECT_TRUE(DrgFreeDraginfo(p));
    EXPECT_FALSE(DrgAccessDraginfo(p));        // stale
    EXPECT_FALSE(DrgFreeDraginfo(p));
    EXPECT_EQ(DrgQueryDragitemPtr(p, 0), nullptr);
    EXPECT_EQ(DrgAllocDraginfo(0), nullptr);
    EXPECT_EQ(DrgAllocDraginfo(5000), nullptr);   // larger than a block
}

// ---- the drag loop -----------------------------------------------------------------

struct Seen {
    ULONG msg;
    HWND hwnd;
    HPOINTER ptr;      // the pointer when the message came
    POINTL pt;
};

struct DragLog {
    std::vector<Seen> seen;
    std::vector<ULONG> otherInput;   // mouse messages that reached a target during the drag
    HWND dropped = NULLHANDLE;
    bool dragging = false;
    std::string droppedSource;
    LONG vkEnd = VK_ENDDRAG;
    PVOID block = nullptr;           // set: drag the extractor's kind of item naming it
} gLog;

// Targets answer by their window id: 1 accepts, 2 refuses, 3 never accepts.
MRESULT EXPENTRY targetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    switch (msg) {
    case DM_DRAGOVER:
    case DM_DRAGLEAVE:
    case DM_DROP: {
        PDRAGINFO p = (PDRAGINFO)PVOIDFROMMP(mp1);
        EXPECT_TRUE(DrgAccessDraginfo(p));
        gLog.seen.push_back({msg, hwnd, WinQueryPointer(HWND_DESKTOP), {p->xDrop, p->yDrop}});
        if (msg == DM_DROP) {
            PDRAGITEM it = DrgQueryDragitemPtr(p, 0);
            char buf[64] = "";
            DrgQueryStrName(it ? it->hstrSourceName : 0, sizeof buf, buf);
            gLog.droppedSource = buf;
            return 0;
        }
        if (msg == DM_DRAGOVER) {
            PDRAGITEM it = DrgQueryDragitemPtr(p, 0);
            bool ok = id == 1 && DrgQueryDragitemCount(p) == 1 && DrgVerifyRMF(it, "DRM_OS2FILE", NULL);
            return MRFROM2SHORT(id == 3 ? DOR_NEVERDROP : ok ? DOR_DROP : DOR_NODROP, DO_UNKNOWN);
        }
        return 0;
    }
    case WM_PAINT: {
        RECTL rc;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rc);
        WinQueryWindowRect(hwnd, &rc);
        WinFillRect(hps, &rc, id == 1 ? CLR_WHITE : CLR_PALEGRAY);
        WinEndPaint(hps);
        return 0;
    }
    case WM_BEGINDRAG: {
        // The source: one file item.
        PDRAGINFO p = DrgAllocDraginfo(1);
        DRAGITEM di{};
        di.hwndItem = hwnd;
        if (gLog.block) {
            di.ulItemID = (ULONG)(uintptr_t)gLog.block;
            di.hstrType = DrgAddStrHandle("DRT_OBJECT");
            di.hstrRMF = DrgAddStrHandle("<DRM_WPS2ZEQ,DRF_WPS2ZEQ>");
            di.hstrContainerName = DrgAddStrHandle("WPS 2 Zeq");
            di.fsControl = DC_REMOVEABLEMEDIA;
            di.fsSupportedOps = DO_MOVEABLE;
        } else {
            di.hstrType = DrgAddStrHandle(DRT_UNKNOWN);
            di.hstrRMF = DrgAddStrHandle("<DRM_OS2FILE,DRF_UNKNOWN>");
            di.hstrContainerName = DrgAddStrHandle("C:\\TOOLS\\");
            di.hstrSourceName = DrgAddStrHandle("EDIT.EXE");
            di.fsSupportedOps = DO_COPYABLE | DO_MOVEABLE;
        }
        DrgSetDragitem(p, &di, sizeof di, 0);
        gLog.dragging = true;
        gLog.dropped = DrgDrag(hwnd, p, NULL, 0, gLog.vkEnd, NULL);
        gLog.dragging = false;
        DrgDeleteDraginfoStrHandles(p);
        DrgFreeDraginfo(p);
        return MRFROMLONG(TRUE);
    }
    default:
        if (gLog.dragging && msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && id != 9)
            gLog.otherInput.push_back(msg);
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class DragLoop : public ::testing::Test {
protected:
    static HAB hab;
    HWND frame = NULLHANDLE, client = NULLHANDLE;
    HWND source = NULLHANDLE, accept = NULLHANDLE, refuse = NULLHANDLE, never = NULLHANDLE;

    void SetUp() override
    {
        if (!hab) {
            hab = WinInitialize(0);
            WinCreateMsgQueue(hab, 0);
            WinRegisterClass(hab, "DragTarget", targetProc, CS_SIZEREDRAW, 0);
        }
        gLog = DragLog();
        ULONG fcf = FCF_TITLEBAR | FCF_BORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "DragTarget", "Drag", 0, NULLHANDLE, 0, &client);
        WinSetWindowPos(frame, HWND_TOP, 50, 50, 420, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
        source = child(9, 10);
        refuse = child(2, 110);
        never = child(3, 210);
        accept = child(1, 310);
        os2test::pumpMessages();
    }
    void TearDown() override
    {
        WinDestroyWindow(frame);
        os2test::pumpMessages();
    }
    HWND child(USHORT id, LONG x)
    {
        return WinCreateWindow(client, "DragTarget", "", WS_VISIBLE, x, 40, 90, 90, client, HWND_TOP, id, NULL, NULL);
    }
    POINTL centre(HWND h)
    {
        POINTL pt = {45, 45};
        WinMapWindowPoints(h, HWND_DESKTOP, &pt, 1);
        return pt;
    }
    // Press button 2 on the source, pass over the windows, end over the last.
    void script(const std::vector<HWND> &path, bool escape = false)
    {
        POINTL s = centre(source);
        os2test::buttonDown(2, s.x, s.y);
        os2test::pointerMove(s.x + 8, s.y + 8);   // past the drag threshold: WM_BEGINDRAG
        for (HWND h : path) {
            POINTL p = centre(h);
            os2test::pointerMove(p.x, p.y);
            os2test::pointerMove(p.x + 3, p.y - 2);
        }
        POINTL e = path.empty() ? s : centre(path.back());
        if (escape)
            os2test::key(VK_ESC, 0);
        os2test::buttonUp(2, e.x + 3, e.y - 2);
        os2test::pumpMessages();
    }
    std::vector<ULONG> msgsOf(HWND h)
    {
        std::vector<ULONG> v;
        for (const Seen &s : gLog.seen)
            if (s.hwnd == h && (v.empty() || v.back() != s.msg))
                v.push_back(s.msg);
        return v;
    }
};
HAB DragLoop::hab = NULLHANDLE;

TEST_F(DragLoop, DropOnTheWindowThatAcceptsAfterOnesThatRefuse)
{
    script({refuse, never, accept});
    EXPECT_EQ(gLog.dropped, accept);
    EXPECT_EQ(gLog.droppedSource, "EDIT.EXE");
    EXPECT_EQ(msgsOf(refuse), (std::vector<ULONG>{DM_DRAGOVER, DM_DRAGLEAVE}));
    EXPECT_EQ(msgsOf(accept), (std::vector<ULONG>{DM_DRAGOVER, DM_DROP}));
    EXPECT_TRUE(gLog.otherInput.empty()) << "input reached a target during the drag: " << gLog.otherInput.size();

    // DOR_NEVERDROP: asked once while the pointer stays on it.
    int neverOvers = 0;
    for (const Seen &s : gLog.seen)
        neverOvers += s.hwnd == never && s.msg == DM_DRAGOVER;
    EXPECT_EQ(neverOvers, 1);
    // The no-drop pointer over refusing windows, the drag pointer over the target.
    HPOINTER illegal = WinQuerySysPointer(HWND_DESKTOP, SPTR_ILLEGAL, FALSE);
    HPOINTER file = WinQuerySysPointer(HWND_DESKTOP, SPTR_FILE, FALSE);
    bool sawIllegal = false;
    for (const Seen &s : gLog.seen) {
        if (s.hwnd == accept && s.msg == DM_DRAGOVER && !sawIllegal) {
            EXPECT_EQ(s.ptr, illegal);   // left over from the window before
        }
        sawIllegal |= s.hwnd == accept;
        if (s.msg == DM_DROP) {
            EXPECT_EQ(s.ptr, file);
            POINTL c = centre(accept);
            EXPECT_EQ(s.pt.x, c.x + 3);
            EXPECT_EQ(s.pt.y, c.y - 2);
        }
    }
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

// A list box that takes drops and says which messages reached it, and a
// group box that says which reached it (hit tests aside).
struct Through {
    PFNWP listProc = nullptr, boxProc = nullptr;
    std::vector<ULONG> list, box;
} gThrough;

MRESULT EXPENTRY throughList(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    gThrough.list.push_back(msg);
    if (msg == DM_DRAGOVER)
        return MRFROM2SHORT(DOR_DROP, DO_UNKNOWN);
    if (msg == DM_DROP)
        return 0;
    return gThrough.listProc(hwnd, msg, mp1, mp2);
}

MRESULT EXPENTRY throughBox(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_HITTEST)
        gThrough.box.push_back(msg);
    return gThrough.boxProc(hwnd, msg, mp1, mp2);
}

bool has(const std::vector<ULONG> &v, ULONG msg)
{
    return std::find(v.begin(), v.end(), msg) != v.end();
}

// A group box framing a list lies in front of it, as dialogs make them:
// a click and a drop inside the frame reach the list, not the box; where
// the box covers nothing the window behind it gets the point.
TEST_F(DragLoop, AGroupBoxInFrontLetsClicksAndDropsThroughToTheList)
{
    gThrough = Through();
    HWND list = WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE, 310, 40, 90, 90, client, HWND_TOP, 5, NULL, NULL);
    for (const char *t : {"one", "two", "three"})
        WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t));
    HWND box = WinCreateWindow(client, WC_STATIC, "Entries", SS_GROUPBOX | WS_VISIBLE, 300, 30, 110, 130, client,
                               HWND_TOP, 6, NULL, NULL);
    gThrough.listProc = WinSubclassWindow(list, throughList);
    gThrough.boxProc = WinSubclassWindow(box, throughBox);
    os2test::pumpMessages();

    POINTL in = centre(list);
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &in, TRUE), list);
    POINTL beside = {5, 5};   // inside the box, left of and below the list
    WinMapWindowPoints(box, HWND_DESKTOP, &beside, 1);
    EXPECT_EQ(WinWindowFromPoint(HWND_DESKTOP, &beside, TRUE), client);

    // A click on the first line selects it.
    POINTL top = {45, 84};
    WinMapWindowPoints(list, HWND_DESKTOP, &top, 1);
    EXPECT_EQ((SHORT)SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)), LIT_NONE);
    os2test::click(1, top.x, top.y);
    os2test::pumpMessages();
    EXPECT_TRUE(has(gThrough.list, WM_BUTTON1DOWN));
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)), 0);

    script({list});
    EXPECT_EQ(gLog.dropped, list);
    EXPECT_TRUE(has(gThrough.list, DM_DRAGOVER));
    EXPECT_TRUE(has(gThrough.list, DM_DROP));
    for (ULONG m : {(ULONG)WM_BUTTON1DOWN, (ULONG)WM_BUTTON1CLICK, (ULONG)DM_DRAGOVER, (ULONG)DM_DROP})
        EXPECT_FALSE(has(gThrough.box, m)) << "the group box got message " << m;
}

TEST_F(DragLoop, ReleaseOverARefusingWindowOrEscapeDropsNothing)
{
    script({accept, refuse});
    EXPECT_EQ(gLog.dropped, NULLHANDLE);
    EXPECT_EQ(msgsOf(accept), (std::vector<ULONG>{DM_DRAGOVER, DM_DRAGLEAVE}));
    EXPECT_EQ(msgsOf(refuse), (std::vector<ULONG>{DM_DRAGOVER, DM_DRAGLEAVE}));

    gLog.seen.clear();
    script({accept}, true);
    EXPECT_EQ(gLog.dropped, NULLHANDLE);
    EXPECT_EQ(msgsOf(accept), (std::vector<ULONG>{DM_DRAGOVER, DM_DRAGLEAVE}));
    // The release after Escape is an ordinary button-up again.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

// Another platform process shows a window at 300,300; here it is a foreign
// window of that process. The drag from our source ends over it: the other
// process gets the drop and reads the block named by the item id at the
// same address.
TEST_F(DragLoop, DropOnAWindowOfAnotherPlatformProcess)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::string path = std::string(ZEQ_TEST_BIN_DIR) + "/helpers/dragpeer";
    char *argv[] = {(char *)path.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    auto readLine = [&](int ms) {
        std::string line;
        char c;
        while (true) {
            pollfd pf{out[0], POLLIN, 0};
            if (poll(&pf, 1, ms) <= 0 || read(out[0], &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    };
    ASSERT_EQ(readLine(10000), "ready");

    PVOID block = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&block, NULL, 131072, PAG_READ | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE),
              (APIRET)NO_ERROR);
    strcpy((char *)block, "OBJECT TREE");        // commits on the first touch
    gLog.block = block;
    ULONG peer = os2test::createForeign("DragPeer", "Peer", RECTL{300, 300, 500, 450}, (PID)pid);
    HWND peerHwnd = os2test::foreignHwnd(peer);

    // The moves over the other program's window reach us only while the
    // drag holds the pointer: they come from another thread once it does.
    std::thread mover([&] {
        for (int i = 0; i < 5000 && WinQueryCapture(HWND_DESKTOP) != source; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        os2test::pointerMove(380, 360);
        os2test::pointerMove(400, 370);
        os2test::buttonUp(2, 400, 370);
    });
    POINTL s = centre(source);
    os2test::buttonDown(2, s.x, s.y);
    os2test::pointerMove(s.x + 8, s.y + 8);
    os2test::pumpMessages();
    mover.join();
    os2test::pumpMessages();

    std::string line = readLine(10000);
    kill(pid, SIGTERM);
    int st = 0;
    waitpid(pid, &st, 0);
    close(out[0]);
    EXPECT_EQ(gLog.dropped, peerHwnd);
    char want[80];
    snprintf(want, sizeof want, "drop %08lx 0 OBJECT TREE | WPS 2 Zeq", (unsigned long)(uintptr_t)block);
    EXPECT_EQ(line, want);
    EXPECT_EQ(DosFreeMem(block), (APIRET)NO_ERROR);
    os2test::destroyForeign(peer);
}

// What another process may send to this one's drag listener: records that
// are short, of another version or kind, or name a drag information that
// is none get no drop and no answer that says yes.
TEST_F(DragLoop, TheListenerRefusesBadRequests)
{
    std::string path = os2test::runtimeDir() + "/drg-" + std::to_string(getpid());
    auto ask = [&](const void *rec, size_t n, ULONG *answer) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
        if (connect(fd, (sockaddr *)&sa, sizeof sa) != 0) {
            close(fd);
            return -1;
        }
        send(fd, rec, n, 0);
        shutdown(fd, SHUT_WR);
        ULONG a[3] = {0, 0, 0};
        ssize_t got = 0, k;
        while (got < (ssize_t)sizeof a && (k = recv(fd, (char *)a + got, sizeof a - got, 0)) > 0)
            got += k;
        close(fd);
        if (answer)
            *answer = a[2];
        return (int)got;
    };
    POINTL c = centre(accept);
    struct Rq { ULONG magic, version, kind, pdinfo; LONG x, y; };
    const ULONG magic = 0x4752445a;
    PDRAGINFO p = DrgAllocDraginfo(1);
    ASSERT_NE(p, nullptr);
    const struct {
        Rq rq;
        size_t len;
        int wantBytes;        // 12: answered, 0: dropped
        ULONG wantAnswer;
    } cases[] = {
        {{magic, 1, 1, (ULONG)(uintptr_t)p, c.x, c.y}, 10, 0, 0},              // short
        {{magic ^ 1, 1, 1, (ULONG)(uintptr_t)p, c.x, c.y}, sizeof(Rq), 0, 0},  // not ours
        {{magic, 2, 1, (ULONG)(uintptr_t)p, c.x, c.y}, sizeof(Rq), 0, 0},      // another version
        {{magic, 1, 9, (ULONG)(uintptr_t)p, c.x, c.y}, sizeof(Rq), 0, 0},      // no such kind
        {{magic, 1, 1, (ULONG)(uintptr_t)p, 100000, c.y}, sizeof(Rq), 0, 0},   // off any screen
        {{magic, 1, 1, 0x61230000u, c.x, c.y}, sizeof(Rq), 12, DOR_NEVERDROP}, // no drag information
        {{magic, 1, 3, 0x12345678u, c.x, c.y}, sizeof(Rq), 12, DOR_NEVERDROP}, // a drop of nothing
    };
    for (const auto &k : cases) {
        ULONG answer = 0xffff;
        std::atomic<bool> done{false};
        std::thread t([&] {
            EXPECT_EQ(ask(&k.rq, k.len, &answer), k.wantBytes) << k.rq.kind;
            done = true;
        });
        // The listener's sends are handled while this thread serves its queue.
        for (int i = 0; i < 5000 && !done; ++i) {
            os2test::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        t.join();
        if (k.wantBytes) {
            EXPECT_EQ(answer, k.wantAnswer);
        }
    }
    EXPECT_TRUE(gLog.seen.empty());   // no window was told of any of them
    DrgFreeDraginfo(p);
}

} // namespace
