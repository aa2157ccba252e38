// ZEQHOOK loaded by module name, its exports by ordinal, and what its hook
// procedures post to the main window for the input they see.
#include "zeq.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace {

// Calls the hook procedures of the loaded ZEQHOOK library directly with made-up input and checks
// what they post to the main window. The fixture loads the module, fetches its shared record, key
// table and functions by ordinal, and enters a window of its own as hwndClient. A test sets flags
// in the record, feeds events through Input() or pfnSend, and collects the posts with Drain(). The
// hook remembers pointer edges and the last window between calls, so the order of events within a
// test matters.
typedef void (EXPENTRY *PFNSETPARAMETERS)(void);
typedef BOOL (EXPENTRY *PFNINPUT)(HAB, PQMSG, ULONG);
typedef VOID (EXPENTRY *PFNSENDMSG)(HAB, PSMHSTRUCT, BOOL);

MRESULT EXPENTRY NullProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct Posted { ULONG msg; ULONG mp1; ULONG mp2; };

class HookLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        char szError[64] = "";
        ASSERT_EQ(DosLoadModule(szError, sizeof szError, "ZEQHook", &hmod), 0UL) << szError;
        // The ordinals are the contract here. 4 and 5 are data, so their addresses are cast to the
        // record and the key table; 1, 2 and 3 are functions. A changed ordinal would give a
        // wrongly typed pointer.
        PFN pfn = nullptr;
        ASSERT_EQ(DosQueryProcAddr(hmod, 4, nullptr, &pfn), 0UL);
        hp = reinterpret_cast<PHOOKPARAMETERS>(pfn);
        ASSERT_EQ(DosQueryProcAddr(hmod, 1, nullptr, &pfn), 0UL);
        pfnSet = reinterpret_cast<PFNSETPARAMETERS>(pfn);
        ASSERT_EQ(DosQueryProcAddr(hmod, 2, nullptr, &pfn), 0UL);
        pfnInput = reinterpret_cast<PFNINPUT>(pfn);
        ASSERT_EQ(DosQueryProcAddr(hmod, 3, nullptr, &pfn), 0UL);
        pfnSend = reinterpret_cast<PFNSENDMSG>(pfn);
        ASSERT_EQ(DosQueryProcAddr(hmod, 5, nullptr, &pfn), 0UL);
        keys = reinterpret_cast<PKEYDATA>(pfn);

        WinRegisterClass(hab, "HookTestClient", NullProc, 0, 0);
        hwndClient = WinCreateWindow(HWND_OBJECT, "HookTestClient", "", 0, 0, 0, 0, 0,
                                     NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
        ASSERT_NE(hwndClient, NULLHANDLE);
        // The record belongs to the library and not to the fixture, so values from an earlier test
        // could remain. Clearing must come before the fields below are set.
        std::memset(hp, 0, sizeof *hp);
        hp->hwndClient = hwndClient;
        hp->lScreenCx = 1024;
        hp->lScreenCy = 768;
        hp->ulClickFlag = WM_BUTTON1DBLCLK;
        for (ULONG i = 0; i < ZEQ_KEYCOUNT; i++)
            keys[i].ulBound = 0;
        // Called once the record is filled. Tests later change flags in the record without calling
        // it again, so the hook procedures have to read those at each event.
        pfnSet();
    }

    void TearDown() override
    {
        if (hwndClient)
            WinDestroyWindow(hwndClient);
        if (hmod)
            DosFreeModule(hmod);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    // Takes only messages for hwndClient and removes them without dispatching. Call it after each
    // input, or earlier posts are counted with later ones.
    std::vector<Posted> Drain()
    {
        std::vector<Posted> out;
        QMSG qmsg;
        while (WinPeekMsg(hab, &qmsg, hwndClient, 0, 0, PM_REMOVE))
            out.push_back({qmsg.msg, LONGFROMMP(qmsg.mp1), LONGFROMMP(qmsg.mp2)});
        return out;
    }

    // Hands the event straight to the input hook, without a queue. The result is TRUE when the
    // hook swallows the message, which the hotkey test relies on.
    BOOL Input(HWND hwnd, ULONG msg, LONG x, LONG y, MPARAM mp1 = 0, MPARAM mp2 = 0)
    {
        QMSG q{};
        q.hwnd = hwnd;
        q.msg = msg;
        q.mp1 = mp1;
        q.mp2 = mp2;
        q.ptl.x = x;
        q.ptl.y = y;
        return pfnInput(hab, &q, 0);
    }

    HAB hab = 0;
    HMQ hmq = 0;
    HMODULE hmod = 0;
    HWND hwndClient = 0;
    PHOOKPARAMETERS hp = nullptr;
    PKEYDATA keys = nullptr;
    PFNSETPARAMETERS pfnSet = nullptr;
    PFNINPUT pfnInput = nullptr;
    PFNSENDMSG pfnSend = nullptr;
};

TEST_F(HookLibrary, KeyTableHoldsCtrlAndAltWithDigitsAndLetters)
{
    int ctrl = 0, alt = 0;
    for (ULONG i = 0; i < ZEQ_KEYCOUNT; i++) {
        UCHAR ch = (UCHAR)keys[i].usCharacter;
        EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z')) << i;
        ctrl += keys[i].usFlags == KC_CTRL;
        alt += keys[i].usFlags == KC_ALT;
    }
    // Ten digits and 26 letters for each modifier.
    EXPECT_EQ(ctrl, 36);
    EXPECT_EQ(alt, 36);
}

TEST_F(HookLibrary, ConfiguredDesktopClickPopsUpTheMenu)
{
    // A single click does nothing while the double click is configured.
    Input(HWND_DESKTOP, WM_BUTTON1CLICK, 100, 200);
    EXPECT_TRUE(Drain().empty());
    Input(HWND_DESKTOP, WM_BUTTON1DBLCLK, 100, 200);
    auto posted = Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, (ULONG)WM_POPUPMENU);
    // x is in the low word and y in the high word: 200 * 65536 + 100 = 13107300.
    EXPECT_EQ(posted[0].mp1, (ULONG)MAKEULONG(100, 200));
    // The same click on another window is not a desktop click.
    Input(hwndClient, WM_BUTTON1DBLCLK, 100, 200);
    EXPECT_TRUE(Drain().empty());
    hp->ulClickFlag = WM_BUTTON1CLICK;
    Input(HWND_DESKTOP, WM_BUTTON1CLICK, 5, 6);
    posted = Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, (ULONG)WM_POPUPMENU);
}

TEST_F(HookLibrary, BoundHotkeysArePostedAndSwallowed)
{
    // Bind Alt+E (entry 36 + 14).
    ULONG idx = 36 + 14;
    ASSERT_EQ(keys[idx].usCharacter, (USHORT)'E');
    keys[idx].ulBound = 1;
    struct Case { USHORT fs; USHORT ch; BOOL swallowed; };
    // Either letter case matches. Key releases, the other modifier, both modifiers together and
    // unbound letters must pass through unswallowed and post nothing.
    const Case cases[] = {
        {KC_ALT | KC_CHAR, 'e', TRUE},
        {KC_ALT | KC_CHAR, 'E', TRUE},
        {KC_ALT | KC_CHAR | KC_KEYUP, 'e', FALSE},
        {KC_CTRL | KC_CHAR, 'e', FALSE},          // Ctrl+E is not bound
        {KC_ALT | KC_CTRL | KC_CHAR, 'e', FALSE}, // both modifiers: no hotkey
        {KC_ALT | KC_CHAR, 'f', FALSE},
    };
    for (const Case &c : cases) {
        BOOL f = Input(hwndClient, WM_CHAR, 0, 0, MPFROMSH2CH(c.fs, 1, 0), MPFROM2SHORT(c.ch, 0));
        auto posted = Drain();
        EXPECT_EQ(f, c.swallowed) << c.fs << " " << c.ch;
        ASSERT_EQ(posted.size(), c.swallowed ? 1u : 0u);
        if (c.swallowed) {
            EXPECT_EQ(posted[0].msg, (ULONG)WM_HOTKEY);
            // The post carries the table's form of the key, the bare modifier and a capital E,
            // even when a small e was typed.
            EXPECT_EQ(posted[0].mp1, (ULONG)MAKEULONG(KC_ALT, 'E'));
            EXPECT_EQ(posted[0].mp2, idx);
        }
    }
    // The binding stays set, so the silence comes from the flag alone.
    hp->ulStatusFlag |= DS_NOHOTKEYS;
    EXPECT_FALSE(Input(hwndClient, WM_CHAR, 0, 0, MPFROMSH2CH(KC_ALT | KC_CHAR, 1, 0), MPFROM2SHORT('e', 0)));
    EXPECT_TRUE(Drain().empty());
}

TEST_F(HookLibrary, EdgeArrivalAsksToMoveOncePerArrival)
{
    hp->ulStatusFlag = DS_VIRTUALDESKTOP;
    struct Step { LONG x, y; ULONG edges; };   // edges 0: nothing posted
    // Edges are the last pixels, 1023 and 767, and y grows upwards, so 767 is the top. Staying on
    // the right edge posts nothing until the pointer has been away at 900. A corner gives one
    // message with both edges, and going from top left to bottom left posts again because the
    // bottom is new.
    const Step steps[] = {
        {500, 400, 0}, {1023, 400, MOVE_RIGHT}, {1023, 300, 0}, {900, 300, 0},
        {1023, 300, MOVE_RIGHT}, {0, 767, MOVE_LEFT | MOVE_TOP}, {0, 0, MOVE_LEFT | MOVE_BOTTOM},
    };
    for (const Step &s : steps) {
        Input(hwndClient, WM_MOUSEMOVE, s.x, s.y);
        auto posted = Drain();
        if (s.edges == 0) {
            EXPECT_TRUE(posted.empty()) << s.x << "," << s.y;
        } else {
            ASSERT_EQ(posted.size(), 1u) << s.x << "," << s.y;
            EXPECT_EQ(posted[0].msg, (ULONG)WM_MOVEREQUEST);
            EXPECT_EQ(posted[0].mp1, (ULONG)MAKEULONG(s.x, s.y));
            EXPECT_EQ(posted[0].mp2, s.edges);
        }
    }
    // Without the virtual desktop nothing moves.
    hp->ulStatusFlag = 0;
    // Leaves the corner of the last step first, so that the next move is a new arrival and only
    // the cleared flag can keep it silent.
    Input(hwndClient, WM_MOUSEMOVE, 500, 400);
    Input(hwndClient, WM_MOUSEMOVE, 1023, 400);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(HookLibrary, ClickToMoveNeedsAClickAtTheEdge)
{
    // With this flag reaching the edge is not enough, and neither is a click elsewhere; only the
    // click at 1023 posts the request.
    hp->ulStatusFlag = DS_VIRTUALDESKTOP | DS_CLICKTOMOVE;
    Input(hwndClient, WM_MOUSEMOVE, 1023, 400);
    EXPECT_TRUE(Drain().empty());
    Input(hwndClient, WM_BUTTON1CLICK, 500, 400);
    EXPECT_TRUE(Drain().empty());
    Input(hwndClient, WM_BUTTON1CLICK, 1023, 400);
    auto posted = Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, (ULONG)WM_MOVEREQUEST);
    EXPECT_EQ(posted[0].mp2, (ULONG)MOVE_RIGHT);
}

TEST_F(HookLibrary, MiddleClickOnTheDesktopAsksForTheWindowList)
{
    // Works with all status bits clear and with the double click configured for the menu.
    Input(HWND_DESKTOP, WM_BUTTON3CLICK, 10, 20);
    auto posted = Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, (ULONG)WM_WINDOWLIST);
    EXPECT_EQ(posted[0].mp1, (ULONG)MAKEULONG(10, 20));
}

TEST_F(HookLibrary, TopLevelChangesAskForATableRebuild)
{
    HWND hwndTop = WinCreateWindow(HWND_DESKTOP, "HookTestClient", "top", 0, 0, 0, 10, 10,
                                   NULLHANDLE, HWND_TOP, 2, nullptr, nullptr);
    HWND hwndChild = WinCreateWindow(hwndTop, "HookTestClient", "child", 0, 0, 0, 5, 5,
                                     NULLHANDLE, HWND_TOP, 3, nullptr, nullptr);
    // Drops what creating the windows may have posted, so that only the calls below are counted.
    Drain();
    for (ULONG msg : {(ULONG)WM_CREATE, (ULONG)WM_DESTROY, (ULONG)WM_SHOW, (ULONG)WM_WINDOWPOSCHANGED}) {
        // The initializer order is mp2, mp1, msg, hwnd, model. hwndTop has the desktop as its
        // parent, which separates it from hwndChild below.
        SMHSTRUCT smh{0, 0, msg, hwndTop, 0};
        pfnSend(hab, &smh, FALSE);
        auto posted = Drain();
        ASSERT_EQ(posted.size(), 1u) << msg;
        EXPECT_EQ(posted[0].msg, (ULONG)WM_SETUPSIZEPOSITION);
        EXPECT_EQ(posted[0].mp2, 0u);
        SMHSTRUCT smhChild{0, 0, msg, hwndChild, 0};
        pfnSend(hab, &smhChild, FALSE);
        EXPECT_TRUE(Drain().empty()) << "child " << msg;
    }
    SMHSTRUCT other{0, 0, WM_PAINT, hwndTop, 0};
    pfnSend(hab, &other, FALSE);
    EXPECT_TRUE(Drain().empty());
    WinDestroyWindow(hwndTop);
}

TEST_F(HookLibrary, SlidingFocusAsksOncePerTopLevelWindow)
{
    hp->ulStatusFlag = DS_SLIDINGFOCUS;
    HWND hwndA = WinCreateWindow(HWND_DESKTOP, "HookTestClient", "A", 0, 0, 0, 10, 10,
                                 NULLHANDLE, HWND_TOP, 4, nullptr, nullptr);
    HWND hwndAChild = WinCreateWindow(hwndA, "HookTestClient", "a", 0, 0, 0, 5, 5,
                                      NULLHANDLE, HWND_TOP, 5, nullptr, nullptr);
    HWND hwndB = WinCreateWindow(HWND_DESKTOP, "HookTestClient", "B", 0, 20, 0, 10, 10,
                                 NULLHANDLE, HWND_TOP, 6, nullptr, nullptr);
    Drain();
    struct Step { HWND hwnd; bool posts; };
    // The hook remembers the top-level window, not the one under the pointer. Entering A through
    // its child posts once; moving between A and the child is silent. B posts, the desktop does
    // not, and A posts again since B came between.
    const Step steps[] = {{hwndAChild, true}, {hwndA, false}, {hwndAChild, false},
                          {hwndB, true}, {HWND_DESKTOP, false}, {hwndA, true}};
    for (const Step &s : steps) {
        Input(s.hwnd, WM_MOUSEMOVE, 3, 4, MPFROM2SHORT(3, 4));
        auto posted = Drain();
        ASSERT_EQ(posted.size(), s.posts ? 1u : 0u);
        if (s.posts) {
            EXPECT_EQ(posted[0].msg, (ULONG)WM_FOCUSPOINT);
            EXPECT_EQ(posted[0].mp1, (ULONG)MAKEULONG(3, 4));
            // The message names the window that got the mouse move, so for the first step this is
            // the child and not its top-level parent.
            EXPECT_EQ(posted[0].mp2, (ULONG)s.hwnd);
        }
    }
    WinDestroyWindow(hwndA);
    WinDestroyWindow(hwndB);
}

} // namespace
