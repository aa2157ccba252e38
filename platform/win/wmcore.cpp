// wmcore.cpp - the global state, handles, anchor blocks, message queues,
// window classes, error information and the clock.
#include "drag.hpp"
#include "wmstate.hpp"
#include "os2test_wm.h"
#include "sysclasses.hpp"
#include "gpi_bridge.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace os2::wm {

// The one shared state, built on first use, which the language makes safe when several threads
// arrive at once.
State &st()
{
    static State *s = new State;   // never destroyed: threads may outlive main
    return *s;
}

namespace {
// A plain pointer to this thread's record; State::threads owns it.
thread_local ThreadInfo *tlsThread = nullptr;

// Milliseconds since the first call, plus one, so the clock starts at 1 and 0 is not a time it
// returns. The steady clock does not jump when the system's time is set.
ULONG realNow()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return (ULONG)duration_cast<milliseconds>(steady_clock::now() - start).count() + 1;
}

// Folds ASCII letters only, whatever the locale. It makes the keys of the class table, so
// "MyClass" and "MYCLASS" name the same class.
std::string upper(const std::string &s)
{
    std::string r = s;
    for (char &c : r)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return r;
}
} // namespace

// The one source of time here; with the fake clock on, time stands still until a test advances it.
ULONG now()
{
    State &s = st();
    return s.fakeClock ? s.fakeNow : realNow();
}

// Records the error for the calling thread; code 0 clears it. Call it with the lock held, because
// a thread without a record gets one added to the shared list.
void setError(ULONG code, ULONG sev)
{
    ThreadInfo *t = curThread(true);
    t->lastError = code ? MAKEERRORID(sev, code) : 0;
}

// With create false, a thread that has no record yet gets null. With create true the caller must
// hold the lock, as the shared list grows. Each record is allocated on its own, so pointers to it
// stay good when the list is reallocated.
ThreadInfo *curThread(bool create)
{
    if (tlsThread || !create)
        return tlsThread;
    auto t = std::make_unique<ThreadInfo>();
    t->thread = std::this_thread::get_id();
    t->tid = (TID)syscall(SYS_gettid);
    tlsThread = t.get();
    st().threads.push_back(std::move(t));
    return tlsThread;
}

// Null for a thread that has no queue, or no record at all; asking does not create one.
Queue *curQueue()
{
    ThreadInfo *t = curThread(false);
    return t ? t->queue : nullptr;
}

// The pointer belongs to the window table and is good only while the lock is held. Code that
// releases the lock to send a message must look the handle up again afterwards, as setPos does.
Window *win(HWND hwnd)
{
    auto &m = st().windows;
    auto it = m.find(hwnd);
    return it == m.end() ? nullptr : it->second.get();
}

// For handles that come from a caller: same lookup, but a miss leaves PMERR_INVALID_HWND for
// WinGetLastError.
Window *winOrError(HWND hwnd)
{
    Window *w = win(hwnd);
    if (!w)
        setError(PMERR_INVALID_HWND);
    return w;
}

// Windows of other programs, and windows whose queue is gone, are served by the main queue. The
// result is null when there is no main queue either.
Queue *queueOf(Window *w)
{
    if (!w)
        return nullptr;
    if (w->foreign || !w->queue)
        return st().mainQueue;
    return w->queue;
}

// A class given as an atom is written as "#" and its low 16 bits in decimal: an atom with low word
// 3 becomes "#3". That is why the built-in classes below have names such as "#32766".
std::string className(PCSZ name)
{
    if (!name)
        return std::string();
    if (WC_ISATOM(name))
        return "#" + std::to_string((ULONG)name & 0xffff);
    return std::string(name);
}

// Takes a name or an atom and ignores case. Null when the class is not registered; no error is
// set.
Class *findClass(PCSZ name)
{
    if (!name)
        return nullptr;
    auto &m = st().classes;
    auto it = m.find(upper(className(name)));
    return it == m.end() ? nullptr : it->second.get();
}

// Windows and message queues draw from the same counter, so a window handle does not double as a
// queue handle. The caller holds the lock.
HWND allocHandle()
{
    return (HWND)st().nextHandle++;
}

// Makes every waiting thread look at its conditions again, for example after the clock was
// changed. The caller holds the lock, since the queue table is walked.
void wakeAll()
{
    for (auto &q : st().queues)
        q.second->cv.notify_all();
}

DriverSink &sink();

namespace {

// Puts the two roots of the window tree into the table under their fixed handles. Their classes
// must be registered and the driver open by now, as both are used here.
void createSpecialWindows()
{
    State &s = st();
    SIZEL scr = driver().screenSize();
    auto desk = std::make_unique<Window>();
    desk->hwnd = HWND_DESKTOP;
    desk->cls = findClass("#32766");
    desk->pfn = desktopProc;
    desk->style = WS_VISIBLE;
    // The desktop has the screen's size; setPos relies on it, because a maximized top-level window
    // takes the size of its parent.
    desk->cx = scr.cx;
    desk->cy = scr.cy;
    s.windows[HWND_DESKTOP] = std::move(desk);
    auto obj = std::make_unique<Window>();
    obj->hwnd = HWND_OBJECT;
    obj->cls = findClass("#32767");
    obj->pfn = desktopProc;
    s.windows[HWND_OBJECT] = std::move(obj);
}

// Enters a class directly while WinInitialize holds the lock. The names have the form className
// gives to atoms, so these classes are found by atom as well.
void registerOwnClass(PCSZ name, PFNWP pfn, ULONG style)
{
    auto c = std::make_unique<Class>();
    c->name = name;
    c->pfn = pfn;
    c->style = style;
    st().classes[upper(name)] = std::move(c);
}

} // namespace

} // namespace os2::wm

using namespace os2::wm;

// ---- anchor blocks ---------------------------------------------------------

extern "C" HAB APIENTRY WinInitialize(ULONG flOptions)
{
    bool first = false;
    HAB hab;
    {
        Lock l = lock();
        State &s = st();
        ThreadInfo *t = curThread(true);
        // One anchor block per thread: a second call returns the first one again.
        if (t->hab)
            return t->hab;
        t->hab = (HAB)s.nextHab++;
        s.habs[t->hab] = t;
        hab = t->hab;
        if (!s.initialized) {
            // Set under the lock, so exactly one thread does the setup.
            s.initialized = true;
            first = true;
            // The order matters: createSpecialWindows looks up these classes and asks the opened
            // driver for the screen size.
            registerOwnClass("#32766", desktopProc, 0);
            registerOwnClass("#32767", desktopProc, 0);
            registerOwnClass("#ForeignTop", foreignProc, CS_FRAME);
            os2::gpiPrepareFonts();
            os2::driver().open(&sink());
            createSpecialWindows();
            installSignals();
        }
    }
    if (first) {
        // System classes register through the public API, unlocked.
        os2::registerFrameClasses(hab);
        os2::registerControlClasses(hab);
        os2::registerMenuClasses(hab);
    }
    return hab;
}

// Finds the queue under the lock, destroys it without the lock, then forgets the anchor block. The
// middle step runs window procedures through WinDestroyWindow, so the lock cannot be kept
// throughout.
extern "C" BOOL APIENTRY WinTerminate(HAB hab)
{
    HMQ hmq = 0;
    {
        Lock l = lock();
        auto it = st().habs.find(hab);
        if (it == st().habs.end()) {
            setError(PMERR_PARAMETER_OUT_OF_RANGE);
            return FALSE;
        }
        if (it->second->queue)
            hmq = it->second->queue->hmq;
    }
    if (hmq)
        WinDestroyMsgQueue(hmq);
    Lock l = lock();
    // Searched again because the lock was free in between. The thread's record stays with its
    // handle cleared, so a later WinInitialize on this thread gives a new one.
    auto it = st().habs.find(hab);
    if (it != st().habs.end()) {
        it->second->hab = 0;
        st().habs.erase(it);
    }
    return TRUE;
}

extern "C" HAB APIENTRY WinQueryAnchorBlock(HWND hwnd)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return 0;
    Queue *q = queueOf(w);
    // The anchor block of the thread that serves the window, which for another program's window is
    // that of our main queue.
    return q && q->thread ? q->thread->hab : 0;
}

extern "C" ULONG APIENTRY WinGetCurrentTime(HAB hab)
{
    return now();
}

// ---- message queues ----------------------------------------------------------

extern "C" HMQ APIENTRY WinCreateMsgQueue(HAB hab, LONG cmsg)
{
    Lock l = lock();
    State &s = st();
    ThreadInfo *t = curThread(true);
    // WinInitialize has to come first, and a thread can have one queue at a time; either breach
    // gives 0.
    if (!t->hab) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    if (t->queue) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    auto q = std::make_unique<Queue>();
    q->hmq = (HMQ)s.nextHandle++;
    q->thread = t;
    t->queue = q.get();
    bool first = false;
    // The first queue of a thread that is not a service thread becomes the main queue. It then
    // serves the desktop, the object window and whatever queueOf finds without a queue.
    if (!s.mainQueue && !t->service) {
        s.mainQueue = q.get();
        if (Window *d = win(HWND_DESKTOP))
            d->queue = q.get();
        if (Window *o = win(HWND_OBJECT))
            o->queue = q.get();
        // When a program drops its main queue and makes another, a Window List it has already
        // claimed is not claimed a second time.
        first = !s.windowListClaimed;
    }
    HMQ h = q->hmq;
    // Kept because the next line moves ownership into the table and leaves q empty.
    Queue *mq = q.get();
    s.queues[h] = std::move(q);
    // Drags from other processes of the platform can reach us from now on.
    os2::dragStartListener();
    // The first program of the platform on a display brings the system's
    // Window List along; the queue makes it when it waits, a moment after
    // its first wait, so that the program's own first windows come first.
    if (first && driver().claimDisplayService("WINDOW_LIST")) {
        s.windowListClaimed = true;
        mq->windowListHab = hab;
    }
    return h;
}

namespace os2 {

HMQ wmCreateServiceQueue(HAB hab)
{
    {
        os2::wm::Lock l = os2::wm::lock();
        // The mark must be set before the queue is made, because WinCreateMsgQueue reads it to
        // keep a service thread from becoming the main queue. The lock is released in between.
        os2::wm::curThread(true)->service = true;
    }
    return WinCreateMsgQueue(hab, 0);
}

} // namespace os2

// Works in two passes. The first lists the queue's windows under the lock and destroys them
// without it, as their procedures may call back. The second, under the lock again, releases
// waiting senders and removes timers, hooks and references to the queue.
extern "C" BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq)
{
    std::vector<HWND> mine;
    {
        Lock l = lock();
        auto it = st().queues.find(hmq);
        if (it == st().queues.end()) {
            setError(PMERR_INVALID_HMQ);
            return FALSE;
        }
        Queue *q = it->second.get();
        // Windows of the queue go with it, top-most ancestors first.
        for (auto &w : st().windows) {
            Window *x = w.second.get();
            // Only the uppermost windows of the queue are listed, since destroying a window takes
            // its children along: for a frame with a client and a list box in it, just the frame
            // is listed. Handles are collected first because destroying windows changes the table
            // being walked.
            if (x->queue == q && x->hwnd != HWND_DESKTOP && x->hwnd != HWND_OBJECT) {
                Window *p = win(x->parent);
                if (!p || p->queue != q || p->hwnd == HWND_DESKTOP || p->hwnd == HWND_OBJECT)
                    mine.push_back(x->hwnd);
            }
        }
    }
    for (HWND h : mine)
        WinDestroyWindow(h);
    Lock l = lock();
    State &s = st();
    // A window procedure may have destroyed the same queue meanwhile; then the work is done.
    auto it = s.queues.find(hmq);
    if (it == s.queues.end())
        return TRUE;
    Queue *q = it->second.get();
    q->dead = true;
    // Senders waiting on this queue get 0 back.
    for (SentMsg *m : q->sent) {
        m->result = nullptr;
        m->done = true;
        if (m->sender)
            m->sender->cv.notify_all();
    }
    q->sent.clear();
    timersOfQueueGone(q);
    s.hooks.erase(std::remove_if(s.hooks.begin(), s.hooks.end(),
                                 [&](const Hook &h) { return h.hmq == hmq; }),
                  s.hooks.end());
    // Without a main queue the two root windows have none either. The next queue made by an
    // ordinary thread takes the role.
    if (s.mainQueue == q) {
        s.mainQueue = nullptr;
        if (Window *d = win(HWND_DESKTOP)) d->queue = nullptr;
        if (Window *o = win(HWND_OBJECT)) o->queue = nullptr;
    }
    // Windows still tied to the queue lose the pointer, and queueOf then sends them to the main
    // queue.
    for (auto &w : s.windows)
        if (w.second->queue == q)
            w.second->queue = nullptr;
    if (q->thread)
        q->thread->queue = nullptr;
    // Another thread may still be waiting on the condition variable; the
    // record is kept (marked dead) rather than freed under it.
    static std::vector<std::unique_ptr<Queue>> graveyard;
    // Ownership moves out before the entry is erased; otherwise erase would free the queue.
    graveyard.push_back(std::move(it->second));
    s.queues.erase(it);
    return TRUE;
}

// ---- window classes -----------------------------------------------------------

extern "C" BOOL APIENTRY WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc,
                                          ULONG flStyle, ULONG cbWindowData)
{
    Lock l = lock();
    // The atom test must come before the look at the first character, because an atom is a number
    // in a pointer and cannot be read through.
    if (!pszClassName || (!WC_ISATOM(pszClassName) && !*pszClassName)) {
        setError(PMERR_INVALID_STRING_PARM);
        return FALSE;
    }
    // At most 65536 bytes of window data per window.
    if (cbWindowData > 0x10000) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    // The name keeps the caller's spelling, which WinQueryClassName returns; the upper-case key is
    // used just for the search.
    std::string name = className(pszClassName);
    std::string key = upper(name);
    auto &m = st().classes;
    auto it = m.find(key);
    if (it != m.end()) {
        // Re-registering replaces the procedure, styles and data size for
        // windows created from now on (system classes included).
        it->second->pfn = pfnWndProc;
        // The record is changed in place, not replaced, because windows keep a plain pointer to
        // their class.
        it->second->style = flStyle;
        it->second->cbWindowData = cbWindowData;
        return TRUE;
    }
    auto c = std::make_unique<Class>();
    c->name = name;
    c->pfn = pfnWndProc;
    c->style = flStyle;
    c->cbWindowData = cbWindowData;
    m[key] = std::move(c);
    return TRUE;
}

extern "C" BOOL APIENTRY WinQueryClassInfo(HAB hab, PCSZ pszClassName, PCLASSINFO pClassInfo)
{
    Lock l = lock();
    Class *c = findClass(pszClassName);
    if (!c || !pClassInfo) {
        // An unknown class and a missing result buffer are told apart by the error code.
        setError(c ? PMERR_PARAMETER_OUT_OF_RANGE : PMERR_INVALID_STRING_PARM);
        return FALSE;
    }
    pClassInfo->flClassStyle = c->style;
    pClassInfo->pfnWindowProc = c->pfn;
    pClassInfo->cbWindowData = c->cbWindowData;
    return TRUE;
}

extern "C" LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w || !pch || cchMax <= 0)
        return 0;
    // Another program's window reports the class name its own system gave it, not the
    // "#ForeignTop" class that stands behind it here.
    std::string name = w->foreign ? w->finfo.className : (w->cls ? w->cls->name : std::string());
    // One byte is kept for the closing zero, and the count returned leaves it out: "PMWindowList"
    // with room for 5 gives "PMWi" and 4.
    size_t n = std::min<size_t>(name.size(), (size_t)cchMax - 1);
    memcpy(pch, name.data(), n);
    pch[n] = 0;
    return (LONG)n;
}

// ---- error information ----------------------------------------------------------

namespace {
// The texts are constants, so nobody frees them; a code without its own text gets a general one.
PCSZ errorText(ULONG code)
{
    switch (code) {
    case PMERR_INVALID_HWND: return "Invalid window handle";
    case PMERR_INVALID_HMQ: return "Invalid message queue handle";
    case PMERR_PARAMETER_OUT_OF_RANGE: return "Parameter out of range";
    case PMERR_INVALID_FLAG: return "Invalid flag";
    case PMERR_INVALID_HENUM: return "Invalid enumeration handle";
    case PMERR_INVALID_STRING_PARM: return "Invalid string parameter";
    case PMERR_NO_MSG_QUEUE: return "No message queue";
    case PMERR_RESOURCE_NOT_FOUND: return "Resource not found";
    case PMERR_INVALID_RESOURCE_FORMAT: return "Invalid resource format";
    case PMERR_CALL_FROM_WRONG_THREAD: return "Call from the wrong thread";
    case PMERR_HEAP_OUT_OF_MEMORY: return "Out of memory";
    case PMERR_QUEUE_FULL: return "Message queue full";
    case PMERR_INVALID_HPTR: return "Invalid pointer handle";
    case PMERR_INVALID_HACCEL: return "Invalid accelerator table handle";
    case PMERR_LIBRARY_LOAD_FAILED: return "Library load failed";
    case PMERR_PROCEDURE_LOAD_FAILED: return "Procedure load failed";
    case PMERR_DOS_ERROR: return "Control program call failed";
    case PMERR_INVALID_PARAMETERS: return "Invalid parameters";
    case PMERR_INVALID_APPL: return "Program type not supported";
    default: return "Window manager error";
    }
}

ThreadInfo *threadOfHab(HAB hab)
{
    auto it = st().habs.find(hab);
    if (it != st().habs.end())
        return it->second;
    return curThread(true);   // an unknown anchor block reads the caller's own
}
} // namespace

// Reading clears the error, so a second call returns 0 unless something failed in between.
extern "C" ERRORID APIENTRY WinGetLastError(HAB hab)
{
    Lock l = lock();
    ThreadInfo *t = threadOfHab(hab);
    ERRORID e = t->lastError;
    t->lastError = 0;
    return e;
}

// Builds one block holding the ERRINFO, an array with a single offset, and the text. offaoffszMsg
// leads to the array and the array to the text, both counted from the start of the block. Being
// one allocation, it is released whole by WinFreeErrorInfo. Null means that no error is waiting or
// memory ran out; in the latter case the error is kept.
extern "C" PERRINFO APIENTRY WinGetErrorInfo(HAB hab)
{
    Lock l = lock();
    ThreadInfo *t = threadOfHab(hab);
    if (!t->lastError)
        return nullptr;
    char text[128];
    snprintf(text, sizeof text, "PMERR %04lX: %s", (unsigned long)ERRORIDERROR(t->lastError),
             errorText(ERRORIDERROR(t->lastError)));
    size_t cbText = strlen(text) + 1;
    size_t cb = sizeof(ERRINFO) + sizeof(ULONG) + cbText;
    PBYTE p = (PBYTE)calloc(1, cb);
    if (!p)
        return nullptr;
    PERRINFO pei = (PERRINFO)p;
    pei->cbFixedErrInfo = sizeof(ERRINFO);
    pei->idError = t->lastError;
    pei->cDetailLevel = 1;
    pei->offaoffszMsg = sizeof(ERRINFO);
    pei->offBinaryData = 0;
    ULONG offText = sizeof(ERRINFO) + sizeof(ULONG);
    memcpy(p + sizeof(ERRINFO), &offText, sizeof offText);
    memcpy(p + offText, text, cbText);
    t->lastError = 0;   // taking the information resets it
    return pei;
}

extern "C" BOOL APIENTRY WinFreeErrorInfo(PERRINFO perrinfo)
{
    if (!perrinfo)
        return FALSE;
    free(perrinfo);
    return TRUE;
}

// ---- rectangles -------------------------------------------------------------------

extern "C" BOOL APIENTRY WinSetRect(HAB, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop)
{
    // The rectangle calls use no shared state, so they take no lock. A null pointer gives FALSE
    // and sets no error.
    if (!prcl) return FALSE;
    *prcl = RECTL{xLeft, yBottom, xRight, yTop};
    return TRUE;
}
extern "C" BOOL APIENTRY WinSetRectEmpty(HAB, PRECTL prcl)
{
    if (!prcl) return FALSE;
    *prcl = RECTL{0, 0, 0, 0};
    return TRUE;
}
extern "C" BOOL APIENTRY WinCopyRect(HAB, PRECTL d, const RECTL *s)
{
    if (!d || !s) return FALSE;
    *d = *s;
    return TRUE;
}
extern "C" BOOL APIENTRY WinIsRectEmpty(HAB, const RECTL *p)
{
    // A missing rectangle counts as empty.
    return !p || rectEmpty(*p);
}
extern "C" BOOL APIENTRY WinEqualRect(HAB, const RECTL *a, const RECTL *b)
{
    if (!a || !b) return FALSE;
    return a->xLeft == b->xLeft && a->yBottom == b->yBottom && a->xRight == b->xRight && a->yTop == b->yTop;
}
extern "C" BOOL APIENTRY WinPtInRect(HAB, const RECTL *r, const POINTL *p)
{
    if (!r || !p) return FALSE;
    // Left and bottom edges belong to the rectangle, right and top do not: in {0,0,10,10} the
    // point (0,0) is inside and (10,5) is outside. Rectangles that touch therefore share no point.
    return p->x >= r->xLeft && p->x < r->xRight && p->y >= r->yBottom && p->y < r->yTop;
}
extern "C" BOOL APIENTRY WinIntersectRect(HAB, PRECTL d, const RECTL *a, const RECTL *b)
{
    if (!d || !a || !b) return FALSE;
    *d = rectIntersect(*a, *b);
    // FALSE means the two do not overlap, with the empty result still stored.
    return !rectEmpty(*d);
}
extern "C" BOOL APIENTRY WinUnionRect(HAB, PRECTL d, const RECTL *a, const RECTL *b)
{
    if (!d || !a || !b) return FALSE;
    *d = rectUnion(*a, *b);
    return !rectEmpty(*d);
}
extern "C" BOOL APIENTRY WinSubtractRect(HAB, PRECTL d, const RECTL *a, const RECTL *b)
{
    // The result is a rectangle only when b covers a whole side of a.
    if (!d || !a || !b) return FALSE;
    // Worked out in a copy, so the destination may be one of the sources.
    RECTL r = *a;
    RECTL i = rectIntersect(*a, *b);
    if (!rectEmpty(i)) {
        // From {0,0,100,100}, taking {0,0,100,30} spans the full width from the bottom and leaves
        // {0,30,100,100}. Taking the band {0,40,100,60} or a hole in the middle would leave more
        // than one rectangle, so the source comes back unchanged.
        bool fullX = i.xLeft <= r.xLeft && i.xRight >= r.xRight;
        bool fullY = i.yBottom <= r.yBottom && i.yTop >= r.yTop;
        if (fullX && fullY)
            r = RECTL{0, 0, 0, 0};
        else if (fullX && i.yBottom <= r.yBottom)
            r.yBottom = i.yTop;
        else if (fullX && i.yTop >= r.yTop)
            r.yTop = i.yBottom;
        else if (fullY && i.xLeft <= r.xLeft)
            r.xLeft = i.xRight;
        else if (fullY && i.xRight >= r.xRight)
            r.xRight = i.xLeft;
    }
    *d = r;
    return !rectEmpty(r);
}
extern "C" BOOL APIENTRY WinOffsetRect(HAB, PRECTL p, LONG cx, LONG cy)
{
    if (!p) return FALSE;
    p->xLeft += cx; p->xRight += cx; p->yBottom += cy; p->yTop += cy;
    return TRUE;
}
extern "C" BOOL APIENTRY WinInflateRect(HAB, PRECTL p, LONG cx, LONG cy)
{
    if (!p) return FALSE;
    // Each side moves by the full amount, so the width grows by twice cx. Negative values shrink:
    // {0,0,10,10} with -2 and -2 becomes {2,2,8,8}.
    p->xLeft -= cx; p->xRight += cx; p->yBottom -= cy; p->yTop += cy;
    return TRUE;
}

// ---- internal API for other areas and tests ------------------------------------------

namespace os2 {
// For code outside the window manager: takes the lock that setError expects its caller to hold.
void wmSetError(ULONG code, ULONG severity)
{
    Lock l = lock();
    setError(code, severity);
}
HMQ wmCurrentQueue()
{
    Lock l = lock();
    Queue *q = curQueue();
    return q ? q->hmq : 0;
}
bool wmDisplayLost()
{
    return st().displayLost;
}
} // namespace os2

namespace os2test {
void useFakeClock(ULONG msStart)
{
    Lock l = lock();
    st().fakeClock = true;
    st().fakeNow = msStart;
}
void useRealClock()
{
    Lock l = lock();
    st().fakeClock = false;
    // Threads waiting by the fake time must work out their timeouts anew.
    wakeAll();
}
void advanceClock(ULONG ms)
{
    Lock l = lock();
    if (!st().fakeClock)
        return;
    // Time moves first, then due timers are checked, and the threads are woken last to find the
    // results. With the real clock running the call does nothing.
    st().fakeNow += ms;
    checkTimers();
    wakeAll();
}
ULONG clockNow()
{
    return os2::wm::now();
}
// Lets a test report events through the same sink the driver was opened with.
os2::DriverSink *wmSink()
{
    return &os2::wm::sink();
}
} // namespace os2test
