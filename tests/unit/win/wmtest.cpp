/*
 * Routes messages for test windows to per-window handlers kept in a mutex-guarded map, and passes
 * what a handler leaves unanswered to MsgTrace::defProc. The first hab() call sets up the queue
 * and both window classes. Between SetUp and TearDown, topWindow and child record their windows
 * through g_made, and TearDown destroys them before it clears the handlers.
 */
#include "wmtest.hpp"

#include <mutex>

namespace wmtest {

const char *const kClass = "WmTestWindow";
const char *const kFrameClass = "WmTestFrame";

namespace {
std::mutex handlersMu;
std::map<HWND, Handler> &handlers()
{
    static std::map<HWND, Handler> m;
    return m;
}
HAB g_hab;
std::vector<HWND> *g_made;
} // namespace

void setHandler(HWND hwnd, Handler h)
{
    std::lock_guard<std::mutex> g(handlersMu);
    handlers()[hwnd] = std::move(h);
}

MRESULT EXPENTRY testProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The handler is copied out and run after the lock is released, since it may call setHandler
    // or send messages that re-enter testProc, and handlersMu is not recursive.
    Handler h;
    {
        std::lock_guard<std::mutex> g(handlersMu);
        auto it = handlers().find(hwnd);
        if (it != handlers().end())
            h = it->second;
    }
    if (h) {
        bool handled = false;
        MRESULT r = h(hwnd, msg, mp1, mp2, &handled);
        if (handled)
            return r;
    }
    return os2test::MsgTrace::defProc(hwnd, msg, mp1, mp2);
}

HAB hab()
{
    if (!g_hab) {
        g_hab = WinInitialize(0);
        WinCreateMsgQueue(g_hab, 0);
        WinRegisterClass(g_hab, kClass, testProc, 0, 16);
        WinRegisterClass(g_hab, kFrameClass, testProc, CS_FRAME, QWS_CBFRAMEWORDS);
    }
    return g_hab;
}

void pump()
{
    QMSG q;
    while (WinPeekMsg(hab(), &q, 0, 0, 0, PM_REMOVE))
        os2test::MsgTrace::dispatch(hab(), &q);
}

HWND topWindow(LONG x, LONG y, LONG cx, LONG cy, ULONG style, const char *cls)
{
    HWND h = WinCreateWindow(HWND_DESKTOP, cls ? cls : kClass, "top", style, x, y, cx, cy, 0, HWND_TOP, 0,
                             nullptr, nullptr);
    if (g_made)
        g_made->push_back(h);
    return h;
}

HWND child(HWND parent, ULONG id, LONG x, LONG y, LONG cx, LONG cy, ULONG style, HWND behind)
{
    HWND h = WinCreateWindow(parent, kClass, "child", style, x, y, cx, cy, parent, behind, id, nullptr, nullptr);
    if (g_made)
        g_made->push_back(h);
    return h;
}

void WmTest::SetUp()
{
    hab();
    os2test::useFakeClock(100000);
    g_made = &made_;
}

void WmTest::TearDown()
{
    g_made = nullptr;
    // Newest first, so children go before their parents; a window the test already destroyed is
    // skipped.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
        if (WinIsWindow(hab(), *it))
            WinDestroyWindow(*it);
    // Drains what the destruction left queued while the handlers are still registered.
    pump();
    {
        std::lock_guard<std::mutex> g(handlersMu);
        handlers().clear();
    }
    WinSetCapture(HWND_DESKTOP, 0);
    WinGetLastError(hab());
}

} // namespace wmtest
