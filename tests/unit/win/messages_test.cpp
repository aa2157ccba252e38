// Sending, posting, reading order, filters, WM_QUIT, cross-thread sends.
#include "wmtest.hpp"

#include <atomic>
#include <thread>

using namespace wmtest;
using os2test::MsgExpect;
using os2test::MsgTrace;
using os2test::POSTED;
using os2test::SENT;
using os2test::MP1;

namespace {

// Checks how sent and posted messages travel: a send runs the handler and returns its result,
// while a post waits until the queue is read. Handlers installed with setHandler set *handled for
// the messages they answer and leave the rest alone. Private numbers from WM_USER upwards keep the
// test traffic apart from the system's. One test adds a second thread with its own queue, which
// works only while the main thread keeps reading messages.
class Messages : public WmTest {};

TEST_F(Messages, SendIsImmediatePostWaitsForTheLoop)
{
    HWND w = topWindow(0, 0, 10, 10, 0);
    MsgTrace tr;
    tr.only({WM_USER + 1, WM_USER + 2, WM_USER + 3});
    // The post is made before the nested send, yet message 3 runs first, inside WinSendMsg. Its 33
    // is passed on as the result of message 1.
    setHandler(w, [](HWND h, ULONG msg, MPARAM, MPARAM, bool *handled) -> MRESULT {
        if (msg == WM_USER + 1) {
            WinPostMsg(h, WM_USER + 2, MPFROMLONG(2), nullptr);
            *handled = true;
            return WinSendMsg(h, WM_USER + 3, nullptr, nullptr);
        }
        if (msg == WM_USER + 3) {
            *handled = true;
            return MRFROMLONG(33);
        }
        return nullptr;
    });
    tr.watch(w);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_USER + 1, nullptr, nullptr)), 33u);
    static const MsgExpect before[] = {{WM_USER + 1, SENT}, {WM_USER + 3, SENT}};
    EXPECT_TRUE(tr.matches(before));
    pump();
    // The trace keeps growing after the first comparison, so the two sent messages appear again
    // ahead of the posted one.
    static const MsgExpect after[] = {{WM_USER + 1, SENT}, {WM_USER + 3, SENT}, {WM_USER + 2, POSTED | MP1, MPFROMLONG(2)}};
    EXPECT_TRUE(tr.matches(after));
}

TEST_F(Messages, QueueHandsOutPostedThenTimerThenPaint)
{
    HWND w = topWindow(0, 0, 20, 20, WS_VISIBLE);
    pump();   // the creation paint
    WinStartTimer(hab(), w, 1, 10);
    WinInvalidateRect(w, nullptr, FALSE);
    // The test clock makes the 10 ms timer due without real waiting. Timer and paint are thus
    // pending before the two posts, so the order read shows priority and not age.
    os2test::advanceClock(10);
    WinPostMsg(w, WM_USER, nullptr, nullptr);
    WinPostMsg(w, WM_USER + 1, nullptr, nullptr);
    std::vector<ULONG> order;
    QMSG q;
    while (WinPeekMsg(hab(), &q, w, 0, 0, PM_REMOVE)) {
        order.push_back(q.msg);
        // Dispatching is needed for the loop to end: WM_PAINT keeps coming back until the window's
        // invalid area has been painted.
        WinDispatchMsg(hab(), &q);
    }
    WinStopTimer(hab(), w, 1);
    std::vector<ULONG> want{WM_USER, WM_USER + 1, WM_TIMER, WM_PAINT};
    EXPECT_EQ(order, want);
}

TEST_F(Messages, FiltersByWindowAndRange)
{
    HWND a = topWindow(0, 0, 10, 10, 0);
    HWND b = topWindow(0, 0, 10, 10, 0);
    HWND bc = child(b, 1, 0, 0, 5, 5, 0);
    WinPostMsg(a, WM_USER + 5, nullptr, nullptr);
    WinPostMsg(bc, WM_USER + 9, nullptr, nullptr);
    WinPostMsg(b, WM_USER + 1, nullptr, nullptr);
    QMSG q;
    // A window filter includes the window's descendants.
    ASSERT_TRUE(WinPeekMsg(hab(), &q, b, 0, 0, PM_NOREMOVE));
    // The message for bc is older than the one for b, so it is found first. PM_NOREMOVE leaves it
    // queued for the last read.
    EXPECT_EQ(q.hwnd, bc);
    ASSERT_TRUE(WinPeekMsg(hab(), &q, 0, WM_USER + 1, WM_USER + 2, PM_REMOVE));
    EXPECT_EQ(q.msg, (ULONG)WM_USER + 1);
    // first > last: everything outside the gap.
    ASSERT_TRUE(WinPeekMsg(hab(), &q, 0, WM_USER + 8, WM_USER + 6, PM_REMOVE));
    // Both remaining messages, WM_USER + 5 and WM_USER + 9, lie outside the gap, and the older one
    // is returned.
    EXPECT_EQ(q.msg, (ULONG)WM_USER + 5);
    EXPECT_FALSE(WinPeekMsg(hab(), &q, a, 0, 0, PM_REMOVE));
    ASSERT_TRUE(WinPeekMsg(hab(), &q, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(q.msg, (ULONG)WM_USER + 9);
    EXPECT_FALSE(WinPeekMsg(hab(), &q, 0, WM_USER, WM_USER + 0x100, PM_REMOVE));
}

TEST_F(Messages, QuitEndsGetMsgAndCloseDefaultsToQuit)
{
    HWND w = topWindow(0, 0, 10, 10, 0);
    pump();
    WinSendMsg(w, WM_CLOSE, nullptr, nullptr);   // default: posts WM_QUIT
    WinPostMsg(w, WM_USER, nullptr, nullptr);
    QMSG q;
    // WinGetMsg returns FALSE for WM_QUIT but still fills q. The queue stays usable, so the
    // message posted behind it can be read next.
    EXPECT_FALSE(WinGetMsg(hab(), &q, 0, 0, 0));
    EXPECT_EQ(q.msg, (ULONG)WM_QUIT);
    EXPECT_TRUE(WinGetMsg(hab(), &q, 0, 0, 0));
    EXPECT_EQ(q.msg, (ULONG)WM_USER);
}

// Thread B sends to A's window; A's handler sends back to B's window while
// B is still waiting. Neither may deadlock and both results come back.
TEST_F(Messages, CrossThreadSendWhileReceiverSendsBack)
{
    HWND wa = topWindow(0, 0, 10, 10, 0);
    std::atomic<HWND> wb{0};
    std::atomic<bool> inSendSeen{false};
    std::atomic<ULONG> bResult{0};
    std::atomic<bool> done{false};
    // Runs on the main thread and captures locals by reference, so the thread must be joined
    // before they go. The value 4 goes back to B, returns as 40 and leaves here as 41.
    setHandler(wa, [&](HWND, ULONG msg, MPARAM mp1, MPARAM, bool *handled) -> MRESULT {
        if (msg != WM_USER + 7)
            return nullptr;
        *handled = true;
        inSendSeen = WinInSendMsg(hab()) != FALSE;
        ULONG back = LONGFROMMR(WinSendMsg(wb.load(), WM_USER + 8, mp1, nullptr));
        return MRFROMLONG(back + 1);
    });
    std::thread b([&] {
        HAB h = WinInitialize(0);
        HMQ q = WinCreateMsgQueue(h, 0);
        HWND mine = WinCreateWindow(HWND_OBJECT, kClass, "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
        setHandler(mine, [](HWND, ULONG msg, MPARAM mp1, MPARAM, bool *handled) -> MRESULT {
            if (msg != WM_USER + 8)
                return nullptr;
            *handled = true;
            return MRFROMLONG(LONGFROMMP(mp1) * 10);
        });
        // Must be set before the send below, because A's handler reads it to find the window to
        // answer.
        wb = mine;
        bResult = LONGFROMMR(WinSendMsg(wa, WM_USER + 7, MPFROMLONG(4), nullptr));
        WinDestroyWindow(mine);
        WinDestroyMsgQueue(q);
        WinTerminate(h);
        done = true;
        // Posted after done is set. The other way round, the main loop could read this message,
        // find done still false and block in WinGetMsg for good.
        WinPostMsg(wa, WM_NULL, nullptr, nullptr);   // wakes the main loop
    });
    QMSG q;
    // Reading the queue is also what lets B's send reach the handler of wa.
    while (!done && WinGetMsg(hab(), &q, 0, 0, 0))
        WinDispatchMsg(hab(), &q);
    b.join();
    EXPECT_EQ(bResult.load(), 41u);
    EXPECT_TRUE(inSendSeen.load());
    EXPECT_FALSE(WinInSendMsg(hab()));
}

TEST_F(Messages, SendHookSeesEverySentMessage)
{
    HWND w = topWindow(0, 0, 10, 10, 0);
    MsgTrace tr;
    tr.only({WM_USER + 3});
    tr.hookSend(hab());
    // The two values tell the messages apart: 9 is sent and must be recorded, 10 is posted and
    // must not be.
    WinSendMsg(w, WM_USER + 3, MPFROMLONG(9), nullptr);
    WinPostMsg(w, WM_USER + 3, MPFROMLONG(10), nullptr);   // posted: not a send
    pump();
    auto hooks = tr.entries(os2test::HOOK);
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_EQ(hooks[0].hwnd, w);
    EXPECT_EQ(LONGFROMMP(hooks[0].mp1), 9u);
}

TEST_F(Messages, BroadcastReachesChildrenOrDescendants)
{
    HWND p = topWindow(0, 0, 50, 50, 0);
    HWND c1 = child(p, 1, 0, 0, 10, 10, 0);
    HWND g = child(c1, 2, 0, 0, 5, 5, 0);
    MsgTrace tr;
    tr.only({WM_USER + 4});
    tr.watch(c1);
    tr.watch(g);
    // Without BMSG_DESCENDANTS only the direct child c1 is reached, not the grandchild g.
    WinBroadcastMsg(p, WM_USER + 4, nullptr, nullptr, BMSG_SEND);
    EXPECT_EQ(tr.entries(SENT).size(), 1u);
    tr.clear();
    WinBroadcastMsg(p, WM_USER + 4, nullptr, nullptr, BMSG_POST | BMSG_DESCENDANTS);
    pump();
    EXPECT_EQ(tr.entries(POSTED).size(), 2u);
}

} // namespace
