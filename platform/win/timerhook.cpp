// timerhook.cpp - timers and hooks.
//
// A timer marks itself pending when its time has come; the queue turns a
// pending timer into one WM_TIMER (several missed periods give one
// message, as in PM). The clock is the window manager's, so a test's fake
// clock drives timers deterministically.
#include "wmstate.hpp"

#include <cctype>

namespace os2::wm {

// Timers and hooks live in the shared window manager state. WinStartTimer arms a timer, and
// checkTimers marks the due ones pending and wakes their queues. Input hooks are copied under the
// lock and called after it is released. checkTimers and the two removal functions take no lock
// themselves, so their caller must hold it.
void checkTimers()
{
    ULONG t = now();
    for (auto &tm : st().timers) {
        // The signed difference keeps the test right when the clock wraps: three ticks before the
        // wrap, a timer due at 5 gives -8 and is not yet due.
        if ((LONG)(t - tm->nextDue) >= 0) {
            if (!tm->pending && tm->queue)
                tm->queue->qsNew |= QS_TIMER;
            tm->pending = true;
            // Skips every period already over and keeps the original rhythm: due at 1000 with
            // period 100 and checked at 1250, missed is 3 and the next due time 1300.
            // WinStartTimer never stores a period of 0, which would divide by zero here.
            ULONG missed = (t - tm->nextDue) / tm->period + 1;
            tm->nextDue += missed * tm->period;
            if (tm->queue)
                tm->queue->cv.notify_all();
        }
    }
}

// Erasing frees the Timer objects, so pointers to them end here. A handle of 0 would match all
// timers without a window.
void timersOfWindowGone(HWND hwnd)
{
    auto &v = st().timers;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const std::unique_ptr<Timer> &t) { return t->hwnd == hwnd; }),
            v.end());
}

// Takes window timers and windowless ones alike, so that checkTimers does not touch a queue that
// is gone.
void timersOfQueueGone(Queue *q)
{
    auto &v = st().timers;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const std::unique_ptr<Timer> &t) { return t->queue == q; }),
            v.end());
}

// Runs the newest hook first and stops at the first one that returns true; older hooks then do not
// see the message.
bool callInputHooks(HAB hab, HMQ hmq, QMSG *qmsg)
{
    std::vector<PFN> hooks;
    {
        // Working from a copy lets a hook set or release hooks without upsetting the loop. One
        // released after the copy is made can still be called.
        Lock l = lock();
        for (auto it = st().hooks.rbegin(); it != st().hooks.rend(); ++it)
            if (it->type == HK_INPUT && (it->hmq == 0 || it->hmq == hmq))
                hooks.push_back(it->pfn);
    }
    for (PFN f : hooks)
        if (((PFNINPUTHOOK)f)(hab, qmsg, PM_REMOVE))
            return true;
    return false;
}

} // namespace os2::wm

using namespace os2::wm;

extern "C" ULONG APIENTRY WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout)
{
    Lock l = lock();
    Queue *q;
    if (hwnd) {
        Window *w = winOrError(hwnd);
        if (!w)
            return 0;
        // The timer belongs to the queue of the window, which need not be the caller's.
        q = queueOf(w);
    } else {
        q = curQueue();
    }
    if (!q) {
        setError(PMERR_NO_MSG_QUEUE);
        return 0;
    }
    if (hwnd && (idTimer == 0 || idTimer > TID_USERMAX)) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    // Starting a window's timer again under the same id rearms the existing entry, and a pending
    // expiry not yet taken is dropped.
    Timer *t = nullptr;
    if (hwnd)
        for (auto &x : st().timers)
            if (x->hwnd == hwnd && x->id == idTimer)
                t = x.get();
    if (!t) {
        auto n = std::make_unique<Timer>();
        t = n.get();
        st().timers.push_back(std::move(n));
    }
    t->hwnd = hwnd;
    // A timer without a window gets an id of its own.
    t->id = hwnd ? idTimer : st().nextTimerId++;
    t->period = dtTimeout ? dtTimeout : 1;
    t->nextDue = now() + t->period;
    t->pending = false;
    t->queue = q;
    // Wakes a thread already waiting on the queue, so that it can reckon with the new due time.
    q->cv.notify_all();
    return t->id;
}

extern "C" BOOL APIENTRY WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer)
{
    Lock l = lock();
    if (hwnd && !winOrError(hwnd))
        return FALSE;
    Queue *me = curQueue();
    auto &v = st().timers;
    for (auto it = v.begin(); it != v.end(); ++it) {
        Timer *t = it->get();
        // Ids of windowless timers are matched only within the caller's own queue.
        if (t->hwnd == hwnd && t->id == idTimer && (hwnd || t->queue == me)) {
            v.erase(it);
            return TRUE;
        }
    }
    setError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
}

namespace {
// Replaces HMQ_CURRENT by the real handle in the caller's variable, so setting and releasing
// compare the same value. A handle of 0 passes and stands for every queue.
bool hookArgs(HMQ &hmq, LONG iHook, PFN pfn)
{
    if (iHook != HK_INPUT && iHook != HK_SENDMSG) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return false;
    }
    if (!pfn) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return false;
    }
    if (hmq == HMQ_CURRENT) {
        Queue *q = curQueue();
        if (!q) {
            setError(PMERR_NO_MSG_QUEUE);
            return false;
        }
        hmq = q->hmq;
    }
    if (hmq && !st().queues.count(hmq)) {
        setError(PMERR_INVALID_HMQ);
        return false;
    }
    return true;
}
} // namespace

extern "C" BOOL APIENTRY WinSetHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod)
{
    Lock l = lock();
    if (!hookArgs(hmq, iHook, pfnHook))
        return FALSE;
    // Duplicates are kept: a hook set twice is called twice and needs two releases.
    st().hooks.push_back(Hook{iHook, hmq, pfnHook, hmod});
    return TRUE;
}

extern "C" BOOL APIENTRY WinReleaseHook(HAB hab, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod)
{
    Lock l = lock();
    if (!hookArgs(hmq, iHook, pfnHook))
        return FALSE;
    auto &v = st().hooks;
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
        if (it->type == iHook && it->hmq == hmq && it->pfn == pfnHook) {
            // A reverse iterator's base() lies one element further on, hence the step: for the
            // last of three hooks, it.base() is the end and next(it).base() is index 2.
            v.erase(std::next(it).base());
            return TRUE;
        }
    }
    setError(PMERR_PARAMETER_OUT_OF_RANGE);
    return FALSE;
}

extern "C" BOOL APIENTRY WinSetHookKey(HAB hab, ULONG fsFlags, ULONG usChar, BOOL fSet)
{
    Lock l = lock();
    // Other flags are dropped, and at least one of these three must remain.
    ULONG shift = fsFlags & (KC_CTRL | KC_ALT | KC_SHIFT);
    if (!shift || !usChar || usChar > 0xff) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    // The key as it gives its character unshifted: the display holds keys,
    // not characters.
    ULONG ch = (ULONG)tolower((int)usChar);
    // Releasing reports TRUE whether or not the key was held.
    if (!fSet) {
        driver().ungrabKey(0, ch, shift);
        return TRUE;
    }
    return driver().grabKey(0, ch, shift) ? TRUE : FALSE;
}
