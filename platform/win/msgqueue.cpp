// msgqueue.cpp - sending, posting, reading and dispatching messages.
//
// A queue hands out, in this order: messages sent from other threads
// (always handled first, inside WinGetMsg/WinPeekMsg and while the thread
// itself waits in WinSendMsg), posted messages, input, WM_TIMER of due
// timers, and WM_PAINT for its windows with an update area. A thread that
// sends to another thread's window waits, and meanwhile handles what is
// sent to it, so two threads sending to each other do not deadlock.
#include "wmstate.hpp"

#include <chrono>

namespace os2::wm {
namespace {

// How long after a queue first waits the display's Window List is made.
constexpr auto kWindowListDelay = std::chrono::milliseconds(100);

// Both bounds are inclusive, and 0, 0 means no filter. When first exceeds last the range wraps:
// 0x200 to 0x100 accepts 0x250 and 0x80 but rejects 0x180.
bool rangeMatch(ULONG msg, ULONG first, ULONG last)
{
    if (first == 0 && last == 0)
        return true;
    if (first <= last)
        return msg >= first && msg <= last;
    return msg >= first || msg <= last;
}

// A filter window stands for its whole subtree, and 0 accepts every window.
bool hwndMatch(HWND hwnd, HWND filter)
{
    return !filter || hwnd == filter || isDescendant(hwnd, filter);
}

// Whatever is neither a move nor a key counts as a button event, so a new kind of input needs its
// own test here.
ULONG inputBits(ULONG msg)
{
    if (msg == WM_MOUSEMOVE)
        return QS_MOUSEMOVE;
    if (msg == WM_CHAR || msg == WM_VIOCHAR)
        return QS_KEY;
    return QS_MOUSEBUTTON;
}

// Double clicks count because they arrive in place of the second press; releases do not, as
// readQueue uses this to activate a frame.
bool isButtonPress(ULONG msg)
{
    return msg == WM_BUTTON1DOWN || msg == WM_BUTTON2DOWN || msg == WM_BUTTON3DOWN || msg == WM_BUTTON1DBLCLK
           || msg == WM_BUTTON2DBLCLK || msg == WM_BUTTON3DBLCLK;
}

// Handles every message sent to q from other threads; lock held on entry
// and exit, released around each call.
bool processSent(Queue *q, Lock &l)
{
    bool any = false;
    // The conditions are tested afresh on each pass: with the lock released, the called procedure
    // may have ended the queue or new messages may have come in.
    while (q && !q->dead && !q->sent.empty()) {
        SentMsg *m = q->sent.front();
        // Taken off before the call, since the procedure may itself send or read messages and
        // re-enter this function, which would otherwise deliver the same message again.
        q->sent.pop_front();
        Window *w = win(m->hwnd);
        PFNWP pfn = w ? w->pfn : nullptr;
        // A counter rather than a flag, because such calls can nest. WinInSendMsg reads it.
        q->inSend++;
        l.unlock();
        MRESULT r = pfn ? pfn(m->hwnd, m->msg, m->mp1, m->mp2) : nullptr;
        l.lock();
        q->inSend--;
        // A window that is gone gives a null result but is still marked done, or its sender would
        // wait on. The record lives on the sender's stack, so it must not be touched once the lock
        // is released after this.
        m->result = r;
        m->done = true;
        if (m->sender)
            m->sender->cv.notify_all();
        any = true;
    }
    return any;
}

// The first window of q that needs painting: parents before children,
// siblings from the bottom up, so that what lies on top is painted last.
HWND findPaint(Window *w, Queue *q, HWND filter)
{
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        HWND c = *it;
        // Skipping a hidden or foreign window also skips everything below it.
        Window *k = win(c);
        if (!k || !(k->style & WS_VISIBLE) || k->foreign)
            continue;
        if (st().lockUpdate && isDescendant(c, st().lockUpdate))
            continue;
        // The window is tested before its children, which puts parents first. A window of another
        // queue is not returned, but its children are still searched, since they may belong to q.
        if (k->hasUpdate && k->queue == q && hwndMatch(c, filter))
            return c;
        HWND d = findPaint(k, q, filter);
        if (d)
            return d;
    }
    return 0;
}

// Only finds the timer; clearing the pending mark is left to the caller, so that a peek does not
// consume it. The pointer is good only while the lock is held.
Timer *findTimer(Queue *q, HWND filter, ULONG first, ULONG last)
{
    if (!rangeMatch(WM_TIMER, first, last))
        return nullptr;
    for (auto &t : st().timers)
        if (t->queue == q && t->pending && hwndMatch(t->hwnd, filter))
            return t.get();
    return nullptr;
}

bool takeFrom(std::deque<QMSG> &dq, QMSG *out, HWND filter, ULONG first, ULONG last, bool remove)
{
    for (auto it = dq.begin(); it != dq.end(); ++it) {
        // A message without a window matches only when there is no window filter. Entries that do
        // not match stay where they are, so a filtered read does not disturb the order of the
        // rest.
        if (rangeMatch(it->msg, first, last) && (it->hwnd == 0 ? !filter : hwndMatch(it->hwnd, filter))) {
            *out = *it;
            if (remove)
                dq.erase(it);
            return true;
        }
    }
    return false;
}

// The heart of WinGetMsg, WinPeekMsg and WinWaitMsg.
bool readQueue(Queue *q, QMSG *out, HWND filter, ULONG first, ULONG last, bool remove, bool wait)
{
    Lock l = lock();
    // Each pass starts over from the sent messages, so after a wake-up or a released lock the
    // order of precedence is applied anew.
    for (;;) {
        if (q->dead)
            return false;
        processSent(q, l);
        bool fromInput = false;
        bool got = takeFrom(q->posted, out, filter, first, last, remove);
        if (!got) {
            got = takeFrom(q->input, out, filter, first, last, remove);
            fromInput = got;
        }
        if (got) {
            // Looking without removing leaves the recorded position and time alone and skips the
            // input hooks, so a hook sees a message when it is taken and not on each peek.
            if (remove) {
                q->msgPos = out->ptl;
                q->msgTime = out->time;
                if (out->msg == WM_QUIT && q == st().mainQueue)
                    st().quitTaken = true;
                HAB hab = q->thread ? q->thread->hab : 0;
                HMQ hmq = q->hmq;
                // Hooks are program code that may call back into the window manager, so they run
                // without the lock. The two handles were copied while it was still held.
                l.unlock();
                bool swallowed = callInputHooks(hab, hmq, out);
                l.lock();
                // The message has already left the queue, so dropping it just means looking for
                // the next one.
                if (swallowed)
                    continue;
                if (fromInput && isButtonPress(out->msg) && !appClassWindow(out->hwnd)) {
                    // A press in an inactive frame activates it first. A
                    // window of the program's own class activates it in
                    // its default processing, so that it may keep a click
                    // from activating (returning without it).
                    HWND hwndPress = out->hwnd;
                    l.unlock();
                    activateOnPress(hwndPress);
                    l.lock();
                }
            }
            return true;
        }
        checkTimers();
        // Timer messages are not queued but made up here from a pending mark. A timer that falls
        // due several times before it is read therefore yields a single WM_TIMER.
        if (Timer *t = findTimer(q, filter, first, last)) {
            *out = QMSG{};
            out->hwnd = t->hwnd;
            out->msg = WM_TIMER;
            out->mp1 = MPFROMSHORT(t->id);
            out->time = now();
            out->ptl = st().ptr;
            if (remove) {
                t->pending = false;
                q->msgPos = out->ptl;
                q->msgTime = out->time;
            }
            return true;
        }
        // Paint messages are made from the update area as well, and even a removing read leaves
        // that area in place. The message comes back on the next read until the window is painted
        // or validated.
        if (rangeMatch(WM_PAINT, first, last)) {
            Window *d = win(HWND_DESKTOP);
            HWND h = d ? findPaint(d, q, filter) : 0;
            if (h) {
                *out = QMSG{};
                out->hwnd = h;
                out->msg = WM_PAINT;
                out->time = now();
                out->ptl = st().ptr;
                return true;
            }
        }
        // WinPeekMsg leaves here when nothing matched; the code below is for waiting callers.
        if (!wait)
            return false;
        // The display's Window List is made when the queue waits, a
        // moment after it first did: a start's own first windows (made
        // while the queue waits for the program's other threads) come first.
        auto listAt = std::chrono::steady_clock::time_point::max();
        // A nonzero handle means that the list is still to be made. The first wait sets the time,
        // and later waits keep it.
        if (HAB hab = q->windowListHab) {
            auto t = std::chrono::steady_clock::now();
            if (q->windowListAt == std::chrono::steady_clock::time_point{})
                q->windowListAt = t + kWindowListDelay;
            if (t >= q->windowListAt) {
                // Cleared before the lock is released, so that the list is started once. The loop
                // then restarts, since messages may have arrived meanwhile.
                q->windowListHab = 0;
                l.unlock();
                startWindowList(hab);
                l.lock();
                continue;
            }
            listAt = q->windowListAt;
        }
        // Sleep until something arrives or the next timer falls due.
        ULONG nextDue = 0;
        bool haveDue = false;
        // With the fake clock, real time says nothing about when a timer is due, so timers do not
        // limit the sleep.
        if (!st().fakeClock)
            for (auto &t : st().timers)
                if (t->queue == q && !t->pending) {
                    // The signed difference keeps the order right when the clock wraps: against
                    // 0xFFFFFFF0, a due time of 0x10 differs by +32 and so counts as later.
                    if (!haveDue || (LONG)(t->nextDue - nextDue) < 0)
                        nextDue = t->nextDue;
                    haveDue = true;
                }
        if (haveDue) {
            // A timer that is already due skips the sleep, and the next pass picks it up through
            // checkTimers.
            LONG ms = (LONG)(nextDue - now());
            if (ms > 0)
                q->cv.wait_until(l, std::min(listAt, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)));
        } else if (listAt != std::chrono::steady_clock::time_point::max()) {
            q->cv.wait_until(l, listAt);
        } else {
            // Posting and sending change the queue and notify under the same lock, so a message
            // cannot slip in unnoticed between the checks above and this wait.
            q->cv.wait(l);
        }
    }
}

} // namespace

// Takes no lock itself; the callers here hold it. A time of 0 means now and a null point means the
// current pointer position. A missing or dead queue gives false.
bool postToQueue(Queue *q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool input, const POINTL *pt, ULONG time)
{
    if (!q || q->dead)
        return false;
    QMSG m{};
    m.hwnd = hwnd;
    m.msg = msg;
    m.mp1 = mp1;
    m.mp2 = mp2;
    m.time = time ? time : now();
    m.ptl = pt ? *pt : st().ptr;
    // Only the newest entry is compared, so move, press, move stays three entries and the press
    // keeps its place between them.
    if (input) {
        // Pointer moves not yet read collapse into the latest one.
        if (msg == WM_MOUSEMOVE && !q->input.empty() && q->input.back().msg == WM_MOUSEMOVE
            && q->input.back().hwnd == hwnd)
            q->input.back() = m;
        else
            q->input.push_back(m);
        q->qsNew |= inputBits(msg);
    } else {
        q->posted.push_back(m);
        q->qsNew |= QS_POSTMSG;
    }
    q->cv.notify_all();
    return true;
}

// Goes through every queue, not just the window's own. Messages already sent are left alone;
// processSent answers those with null once the window is gone.
void dropQueueMessages(HWND hwnd)
{
    for (auto &qp : st().queues) {
        Queue *q = qp.second.get();
        auto drop = [&](std::deque<QMSG> &dq) {
            dq.erase(std::remove_if(dq.begin(), dq.end(), [&](const QMSG &m) { return m.hwnd == hwnd; }), dq.end());
        };
        drop(q->posted);
        drop(q->input);
    }
}

// Calls the procedure directly when the window belongs to the calling thread, has no queue or is
// foreign. Otherwise it hands the message to the owner's queue and blocks until processSent there
// has filled in the result.
MRESULT sendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return nullptr;
    Queue *target = w->foreign ? nullptr : queueOf(w);
    Queue *me = curQueue();
    PFNWP pfn = w->pfn;
    bool inter = target && target != me && target->thread && target->thread->thread != std::this_thread::get_id();
    // The procedures are copied under the lock and called without it, so a hook may change the
    // hook list while this send is running.
    std::vector<PFN> hooks;
    for (auto it = st().hooks.rbegin(); it != st().hooks.rend(); ++it)
        if (it->type == HK_SENDMSG && (it->hmq == 0 || (target && it->hmq == target->hmq)))
            hooks.push_back(it->pfn);
    HAB hab = target && target->thread ? target->thread->hab : (me && me->thread ? me->thread->hab : 0);
    l.unlock();
    if (!hooks.empty()) {
        SMHSTRUCT smh{mp2, mp1, msg, hwnd, 0};
        for (PFN f : hooks)
            ((PFNSENDMSGHOOK)f)(hab, &smh, inter ? TRUE : FALSE);
    }
    if (!inter)
        return pfn ? pfn(hwnd, msg, mp1, mp2) : nullptr;

    // Lives on this stack without a copy. That works because, once it is queued, the function
    // returns only after the receiver has set done.
    SentMsg m;
    m.hwnd = hwnd;
    m.msg = msg;
    m.mp1 = mp1;
    m.mp2 = mp2;
    m.sender = me;
    l.lock();
    // Tested again because the lock was free while the hooks ran.
    if (target->dead)
        return nullptr;
    target->sent.push_back(&m);
    target->qsNew |= QS_SENDMSG;
    target->cv.notify_all();
    std::condition_variable_any ownCv;
    while (!m.done) {
        if (me) {
            // Serving the own queue here is what keeps two threads that send to each other from
            // blocking. After any such call, done is looked at again before sleeping.
            if (processSent(me, l))
                continue;
            if (m.done)
                break;
            me->cv.wait(l);
        } else {
            // A thread without a queue is woken by polling the flag.
            ownCv.wait_for(l, std::chrono::milliseconds(5));
        }
    }
    return m.result;
}

} // namespace os2::wm

namespace os2 {

// Waits up to ms milliseconds and returns early once something was served. A posted message also
// ends the wait, so ms is an upper limit and a caller with a condition of its own has to loop.
void wmServeSentMessages(ULONG ms)
{
    using namespace os2::wm;
    Lock l = lock();
    Queue *q = curQueue();
    if (!q) {
        l.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    if (processSent(q, l))
        return;
    q->cv.wait_for(l, std::chrono::milliseconds(ms));
    processSent(q, l);
}

} // namespace os2

using namespace os2::wm;

extern "C" MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return sendMsg(hwnd, msg, mp1, mp2);
}

extern "C" BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Lock l = lock();
    Queue *q;
    // Without a window the message goes to the caller's own queue. WinDispatchMsg returns null for
    // it, so the program's message loop has to handle it itself.
    if (!hwnd) {
        q = curQueue();
        if (!q) {
            setError(PMERR_NO_MSG_QUEUE);
            return FALSE;
        }
    } else {
        Window *w = winOrError(hwnd);
        if (!w)
            return FALSE;
        q = queueOf(w);
        if (!q) {
            setError(PMERR_NO_MSG_QUEUE);
            return FALSE;
        }
    }
    return postToQueue(q, hwnd, msg, mp1, mp2, false) ? TRUE : FALSE;
}

extern "C" BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Lock l = lock();
    if (hmq == HMQ_CURRENT) {
        Queue *q = curQueue();
        hmq = q ? q->hmq : 0;
    }
    auto it = st().queues.find(hmq);
    if (it == st().queues.end()) {
        setError(PMERR_INVALID_HMQ);
        return FALSE;
    }
    return postToQueue(it->second.get(), 0, msg, mp1, mp2, false) ? TRUE : FALSE;
}

extern "C" BOOL APIENTRY WinBroadcastMsg(HWND hwndParent, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG rgf)
{
    std::vector<HWND> targets;
    {
        Lock l = lock();
        // This form reaches every queue once and ignores hwndParent and the other flags.
        if (rgf & BMSG_POSTQUEUE) {
            for (auto &q : st().queues)
                postToQueue(q.second.get(), 0, msg, mp1, mp2, false);
            return TRUE;
        }
        if (!hwndParent)
            hwndParent = HWND_DESKTOP;
        Window *p = winOrError(hwndParent);
        if (!p)
            return FALSE;
        std::vector<HWND> todo = p->children;
        // An index is used because the list grows while it is walked; iterators would become
        // invalid. Children go to the end, so the walk runs level by level.
        for (size_t i = 0; i < todo.size(); ++i) {
            Window *w = win(todo[i]);
            if (!w)
                continue;
            // The frame test limits who receives the message, not how far the walk goes, so a
            // frame inside a window that is not one is still found. The parent itself is not a
            // target.
            if (!(rgf & BMSG_FRAMEONLY) || (w->cls && (w->cls->style & CS_FRAME)))
                targets.push_back(todo[i]);
            if (rgf & BMSG_DESCENDANTS)
                todo.insert(todo.end(), w->children.begin(), w->children.end());
        }
        if (!(rgf & BMSG_SEND)) {
            for (HWND h : targets)
                if (Window *w = win(h))
                    postToQueue(queueOf(w), h, msg, mp1, mp2, false);
            return TRUE;
        }
    }
    // Sending waits until the lock is gone, as sendMsg takes it and runs window procedures. A
    // target destroyed by an earlier one is simply not found.
    for (HWND h : targets)
        sendMsg(h, msg, mp1, mp2);
    return TRUE;
}

// A key becomes a command where an accelerator table says so: the key's
// window asks up its parent chain with WM_TRANSLATEACCEL, and a frame with
// a table (or the queue's table) rewrites the message, as PM does after
// the input hooks have seen the key.
static void translateAccelerator(PQMSG pqmsg)
{
    if (pqmsg->msg != WM_CHAR || !pqmsg->hwnd || !WinIsWindow(0, pqmsg->hwnd))
        return;
    // The message is passed by address so that it can be rewritten in place, which is why callers
    // look at its contents only afterwards.
    WinSendMsg(pqmsg->hwnd, WM_TRANSLATEACCEL, MPFROMP(pqmsg), nullptr);
}

extern "C" BOOL APIENTRY WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast)
{
    Queue *q;
    {
        Lock l = lock();
        q = curQueue();
        if (!q || !pqmsg) {
            setError(q ? PMERR_PARAMETER_OUT_OF_RANGE : PMERR_NO_MSG_QUEUE);
            return FALSE;
        }
    }
    // A dead queue is reported as WM_QUIT, so an ordinary message loop ends instead of calling
    // again.
    if (!readQueue(q, pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, true, true)) {
        pqmsg->msg = WM_QUIT;
        return FALSE;
    }
    translateAccelerator(pqmsg);
    return pqmsg->msg != WM_QUIT;
}

extern "C" BOOL APIENTRY WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                                    ULONG msgFilterLast, ULONG fl)
{
    Queue *q;
    {
        Lock l = lock();
        q = curQueue();
        if (!q || !pqmsg) {
            setError(q ? PMERR_PARAMETER_OUT_OF_RANGE : PMERR_NO_MSG_QUEUE);
            return FALSE;
        }
    }
    if (!readQueue(q, pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, (fl & PM_REMOVE) != 0, false))
        return FALSE;
    // Translation waits until the message is really taken; doing it on a mere peek would send
    // WM_TRANSLATEACCEL again for the same key later.
    if (fl & PM_REMOVE)
        translateAccelerator(pqmsg);
    return TRUE;
}

extern "C" BOOL APIENTRY WinWaitMsg(HAB hab, ULONG msgFirst, ULONG msgLast)
{
    Queue *q;
    {
        Lock l = lock();
        q = curQueue();
        if (!q) {
            setError(PMERR_NO_MSG_QUEUE);
            return FALSE;
        }
    }
    QMSG m;
    // The copy is thrown away: with remove false the message stays for the next read. FALSE here
    // means that the queue has died.
    return readQueue(q, &m, 0, msgFirst, msgLast, false, true);
}

extern "C" MRESULT APIENTRY WinDispatchMsg(HAB hab, PQMSG pqmsg)
{
    if (!pqmsg)
        return nullptr;
    PFNWP pfn;
    {
        Lock l = lock();
        Window *w = pqmsg->hwnd ? winOrError(pqmsg->hwnd) : nullptr;
        if (!w)
            return nullptr;
        pfn = w->pfn;
        // Reset before the call, so that the check afterwards reflects this paint and not an
        // earlier one.
        if (pqmsg->msg == WM_PAINT)
            w->paintBegun = false;
    }
    MRESULT r = pfn ? pfn(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2) : nullptr;
    if (pqmsg->msg == WM_PAINT) {
        // A procedure that ignored WM_PAINT would otherwise get it forever.
        Lock l = lock();
        // Looked up again because the procedure may have destroyed its window.
        Window *w = win(pqmsg->hwnd);
        if (w && !w->paintBegun)
            validateLocked(w);
    }
    return r;
}

extern "C" ULONG APIENTRY WinQueryQueueStatus(HWND hwndDesktop)
{
    Lock l = lock();
    Queue *q = curQueue();
    if (!q)
        return 0;
    ULONG cur = 0;
    if (!q->posted.empty())
        cur |= QS_POSTMSG;
    for (const QMSG &m : q->input)
        cur |= inputBits(m.msg);
    if (!q->sent.empty())
        cur |= QS_SENDMSG;
    checkTimers();
    for (auto &t : st().timers)
        if (t->queue == q && t->pending)
            cur |= QS_TIMER;
    Window *d = win(HWND_DESKTOP);
    if (d && findPaint(d, q, 0))
        cur |= QS_PAINT;
    // The low word holds kinds that arrived since the last query and are still there, the high
    // word all that are there. An unread key shows in both at the first call and only in the high
    // word at the second.
    ULONG fresh = q->qsNew & cur;
    q->qsNew = 0;
    return MAKEULONG(fresh, cur);
}

// True only while processSent is calling a procedure for a message from another thread; sends
// within one thread go straight to the procedure and do not count.
extern "C" BOOL APIENTRY WinInSendMsg(HAB hab)
{
    Lock l = lock();
    Queue *q = curQueue();
    return q && q->inSend > 0;
}

// Gives the position of the last message removed from the queue. Reading a WM_PAINT does not
// change it.
extern "C" BOOL APIENTRY WinQueryMsgPos(HAB hab, PPOINTL pptl)
{
    Lock l = lock();
    Queue *q = curQueue();
    if (!q || !pptl) {
        setError(q ? PMERR_PARAMETER_OUT_OF_RANGE : PMERR_NO_MSG_QUEUE);
        return FALSE;
    }
    *pptl = q->msgPos;
    return TRUE;
}

extern "C" ULONG APIENTRY WinQueryMsgTime(HAB hab)
{
    Lock l = lock();
    Queue *q = curQueue();
    return q ? q->msgTime : 0;
}
