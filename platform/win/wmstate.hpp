// wmstate.hpp - the window manager's one global state.
//
// Every window, queue, class, timer and hook lives in State behind one
// recursive mutex. API functions take the lock, work on the records and
// release it before any window procedure or hook is called: procedures run
// unlocked and may call back into any API. Handles are 32-bit values never
// reused within a process, so a stale handle simply fails to look up.
#pragma once

#include "os2.h"
#include "os2driver.hpp"
#include "wm.hpp"

#include <algorithm>
#include <condition_variable>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace os2::wm {

struct Queue;

struct Class {
    std::string name;          // "#1" for atom 0xffff0001
    PFNWP pfn = nullptr;
    ULONG style = 0;
    ULONG cbWindowData = 0;
};

struct PresParam {
    ULONG id = 0;
    std::vector<BYTE> data;
};

struct Window {
    HWND hwnd = 0;
    Class *cls = nullptr;
    PFNWP pfn = nullptr;
    ULONG style = 0;
    ULONG id = 0;
    HWND parent = 0;
    HWND owner = 0;
    ULONG owns = 0;               // windows that name this one their owner (at most)
    std::vector<HWND> children;   // z-order, top first
    LONG x = 0, y = 0, cx = 0, cy = 0;   // parent coordinates
    std::vector<BYTE> words;
    std::string text;
    Queue *queue = nullptr;
    std::vector<PresParam> pres;
    bool hasUpdate = false;
    RECTL update{0, 0, 0, 0};     // window coordinates
    bool paintBegun = false;      // BeginPaint/ValidateRect since the last WM_PAINT
    bool destroying = false;
    bool surface = false;         // has a driver surface (own top-level)
    bool foreign = false;
    ForeignInfo finfo;
    bool foreignTouched = false;  // we have moved, shown, hidden or activated it
    bool foreignPlaced = false;   // its start's placement was looked for
    bool hasRestore = false;
    RECTL restore{0, 0, 0, 0};    // x, y, cx, cy kept as left/bottom/right/top = x,y,cx,cy
    HWND focusSave = 0;           // last focus inside this top-level
};

// A message sent from another thread, waiting for the receiver.
struct SentMsg {
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = nullptr, mp2 = nullptr;
    MRESULT result = nullptr;
    bool done = false;
    Queue *sender = nullptr;
};

struct Timer {
    HWND hwnd = 0;
    ULONG id = 0;
    ULONG period = 1;
    ULONG nextDue = 0;
    bool pending = false;
    Queue *queue = nullptr;
};

struct Hook {
    LONG type = 0;
    HMQ hmq = 0;                  // 0: every queue
    PFN pfn = nullptr;
    HMODULE hmod = 0;
};

struct ThreadInfo {
    HAB hab = 0;
    TID tid = 0;
    std::thread::id thread;
    Queue *queue = nullptr;
    ERRORID lastError = 0;
    bool service = false;         // one of the platform's own threads
};

struct Queue {
    HMQ hmq = 0;
    ThreadInfo *thread = nullptr;
    std::deque<QMSG> posted;
    std::deque<QMSG> input;
    std::deque<SentMsg *> sent;
    std::condition_variable_any cv;
    ULONG inSend = 0;             // depth of messages from other threads being handled
    ULONG qsNew = 0;              // QS_* added since the last WinQueryQueueStatus
    POINTL msgPos{0, 0};
    ULONG msgTime = 0;
    bool dead = false;
    HAB windowListHab = 0;        // the display's Window List, still to be made on this queue
    std::chrono::steady_clock::time_point windowListAt;   // not before this (set at its first wait)
};

struct Enum {
    std::vector<HWND> list;
    size_t next = 0;
};

struct ClickState {
    bool down = false;
    bool moved = false;           // beyond the drag threshold since the down
    bool dbl = false;             // this press was a double click
    HWND hwnd = 0;
    POINTL ptDown{0, 0};
    ULONG timeDown = 0;
    ULONG lastDownTime = 0;       // for double clicks
    POINTL lastDownPt{0, 0};
    bool haveLast = false;
};

struct State {
    std::recursive_mutex mu;
    bool initialized = false;
    ULONG nextHandle = 0x80000100;
    ULONG nextHab = 1;
    ULONG nextTimerId = TID_USERMAX + 1;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::map<std::string, std::unique_ptr<Class>> classes;   // by upper-cased name
    std::unordered_map<HMQ, std::unique_ptr<Queue>> queues;
    std::unordered_map<HAB, ThreadInfo *> habs;
    std::vector<std::unique_ptr<ThreadInfo>> threads;
    std::vector<std::unique_ptr<Timer>> timers;
    std::vector<Hook> hooks;      // most recent last
    std::unordered_map<HENUM, Enum> enums;
    Queue *mainQueue = nullptr;
    HWND focus = 0;
    HWND active = 0;
    HWND capture = 0;
    HWND lockUpdate = 0;
    HWND kbdGrab = 0;             // the popup the driver holds the keyboard for
    HWND ptrGrab = 0;             // the popup the driver holds the pointer for
    // input
    POINTL ptr{0, 0};
    bool ptrKnown = false;
    ULONG buttons = 0;            // bit n-1: button n down
    ClickState click[3];
    unsigned char keyDown[512] = {};     // by VK
    unsigned char keyToggle[512] = {};
    unsigned char scanDown[256] = {};
    // clock
    bool fakeClock = false;
    ULONG fakeNow = 0;
    // foreign windows
    std::unordered_map<ULONG, HWND> foreignById;
    bool quitTaken = false;       // the main queue handed out a WM_QUIT
    bool windowListClaimed = false;   // this process holds the display's Window List
    // The display went away: nobody can answer a box or a dialog any more.
    std::atomic<bool> displayLost{false};
};

State &st();

// The size of a minimized window's place (an icon).
const LONG kForeignIconSize = 40;

using Lock = std::unique_lock<std::recursive_mutex>;
inline Lock lock() { return Lock(st().mu); }

// ---- lookups (lock held) ----
Window *win(HWND hwnd);              // real windows incl. desktop/object; no error
Window *winOrError(HWND hwnd);       // sets PMERR_INVALID_HWND when missing
ThreadInfo *curThread(bool create);  // the calling thread's record
Queue *curQueue();
Queue *queueOf(Window *w);           // the queue that handles w (foreign: main)
Class *findClass(PCSZ name);         // name or WC_* atom
std::string className(PCSZ name);    // canonical name of a class argument
void setError(ULONG code, ULONG sev = SEVERITY_ERROR);
ULONG now();

// ---- tree helpers (lock held) ----
// A window of a class the program registered (not one of the system's "#n").
bool appClassWindow(HWND hwnd);
// A press in it activates its inactive frame (lock NOT held).
void activateOnPress(HWND hwnd);
bool isDescendant(HWND hwnd, HWND ancestor);   // hwnd inside ancestor (or equal)
HWND topLevelOf(HWND hwnd);
ULONG surfaceFlags(Window *w);       // SURF_* of a top-level window's surface
// The keyboard follows the focus, the pointer the capture, into one of
// our popups (lock held).
void syncInputGrab();
POINTL screenOrigin(Window *w);                // lower-left of w on the screen
bool visibleChain(Window *w);                  // WS_VISIBLE on w and its ancestors
void unlinkChild(Window *parent, HWND child);
void insertChild(Window *parent, HWND child, HWND behind);
void syncSurfaceStack(Window *w);              // restack w's surface to its z position
HWND siblingAbove(Window *w);
// The window that takes the pointer at pt (coordinates of root; 0 when
// none) and its WM_HITTEST answer; windows that answer HT_TRANSPARENT are
// passed through. Lock held on entry and return, released meanwhile.
struct Hit { HWND hwnd; LONG code; };
Hit hitTest(Lock &l, HWND root, POINTL pt, bool deep, bool skipForeign);

// ---- messages ----
MRESULT sendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);   // lock NOT held
bool postToQueue(Queue *q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool input,
                 const POINTL *pt = nullptr, ULONG time = 0);     // lock held
void wakeAll();
bool callInputHooks(HAB hab, HMQ hmq, QMSG *qmsg);                // lock NOT held
void dropQueueMessages(HWND hwnd);                                // lock held
void timersOfWindowGone(HWND hwnd);                               // lock held
void timersOfQueueGone(Queue *q);                                 // lock held
void checkTimers();                                               // lock held

// ---- painting ----
void invalidateLocked(Window *w, const RECTL *rc, bool children);
void validateLocked(Window *w);
void invalidateParentArea(Window *w);   // the area w covers in its parent

// ---- focus ----
void windowGoneFocus(HWND hwnd);        // lock held: forget focus/active/capture

// ---- the system's Window List (started with the main queue when the
// display has none yet) ----
void startWindowList(HAB hab);

// ---- classes of the window manager itself ----
MRESULT EXPENTRY desktopProc(HWND, ULONG, MPARAM, MPARAM);
MRESULT EXPENTRY foreignProc(HWND, ULONG, MPARAM, MPARAM);
void installSignals();
DriverSink &sink();

// ---- windows ----
HWND allocHandle();
void destroyTree(HWND hwnd);            // lock NOT held

// Rect helpers
inline bool rectEmpty(const RECTL &r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }
inline RECTL rectIntersect(const RECTL &a, const RECTL &b)
{
    RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom),
            std::min(a.xRight, b.xRight), std::min(a.yTop, b.yTop)};
    if (rectEmpty(r))
        r = RECTL{0, 0, 0, 0};
    return r;
}
inline RECTL rectUnion(const RECTL &a, const RECTL &b)
{
    if (rectEmpty(a)) return b;
    if (rectEmpty(b)) return a;
    return RECTL{std::min(a.xLeft, b.xLeft), std::min(a.yBottom, b.yBottom),
                 std::max(a.xRight, b.xRight), std::max(a.yTop, b.yTop)};
}

} // namespace os2::wm

// The API functions (global, extern "C") use these by their short names.
using os2::driver;
using os2::ForeignInfo;
using os2::ForeignOp;
