// window.cpp - creating and destroying windows, the window tree, window
// words, window text, enabling and showing, enumeration and coordinates.
#include "wmstate.hpp"

#include <cstring>
#include <unistd.h>

namespace os2::wm {

// Climbs the parent links from hwnd, so a window counts as its own descendant. WinSetParent relies
// on that to refuse a window as its own parent, and destroyWindow to notice focus on the very
// window that is going.
bool isDescendant(HWND hwnd, HWND ancestor)
{
    for (Window *w = win(hwnd); w; w = win(w->parent))
        if (w->hwnd == ancestor)
            return true;
    return false;
}

// Climbs until the parent is the desktop. With desktop > A > B > C, each of A, B and C gives A.
// The desktop, the object window, whatever hangs below the object window, and a broken chain give
// 0.
HWND topLevelOf(HWND hwnd)
{
    Window *w = win(hwnd);
    while (w && w->parent && w->parent != HWND_DESKTOP) {
        if (w->parent == HWND_OBJECT)
            return 0;
        w = win(w->parent);
    }
    if (!w || w->hwnd == HWND_DESKTOP || w->hwnd == HWND_OBJECT || w->parent != HWND_DESKTOP)
        return 0;
    return w->hwnd;
}

// Window positions are relative to the parent, so the sum up to the desktop is the screen
// position: a child at (10, 5) in a top-level window at (100, 50) gives (110, 55).
POINTL screenOrigin(Window *w)
{
    POINTL p{0, 0};
    for (; w && w->hwnd != HWND_DESKTOP; w = win(w->parent)) {
        p.x += w->x;
        p.y += w->y;
    }
    return p;
}

// Every window on the way up must have WS_VISIBLE, and the desktop too, since its style is tested
// before its handle. One hidden ancestor hides everything below it.
bool visibleChain(Window *w)
{
    for (; w; w = win(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (w->hwnd == HWND_DESKTOP)
            return true;
    }
    return false;   // object windows and detached trees are never shown
}

// Callers pass win(w->parent) straight in, so a null parent is accepted. Only the parent's list
// changes; the child's own parent field is left to the caller.
void unlinkChild(Window *parent, HWND child)
{
    if (!parent)
        return;
    auto &c = parent->children;
    c.erase(std::remove(c.begin(), c.end(), child), c.end());
}

// The children list is the z-order, front on top and back at the bottom. With {A, B}, inserting C
// behind A gives {A, C, B}. A sibling that is not in the list puts the child on top. The parent
// must not be null.
void insertChild(Window *parent, HWND child, HWND behind)
{
    auto &c = parent->children;
    if (behind == HWND_BOTTOM) {
        c.push_back(child);
        return;
    }
    if (behind == HWND_TOP || behind == 0) {
        c.insert(c.begin(), child);
        return;
    }
    auto it = std::find(c.begin(), c.end(), behind);
    if (it == c.end())
        c.insert(c.begin(), child);
    else
        c.insert(it + 1, child);
}

// Gives 0 for the topmost child as well as for a window without a listed parent, so 0 means that
// there is nothing to lie behind.
HWND siblingAbove(Window *w)
{
    Window *p = win(w->parent);
    if (!p)
        return 0;
    auto &c = p->children;
    auto it = std::find(c.begin(), c.end(), w->hwnd);
    if (it == c.end() || it == c.begin())
        return 0;
    return *(it - 1);
}

// The driver is told what the surface lies behind in its own terms.
void syncSurfaceStack(Window *w)
{
    if (!w->surface)
        return;
    StackRef behind;
    if (Window *above = win(siblingAbove(w))) {
        // A foreign window is named to the driver by its own id, one of ours by its handle. If the
        // sibling above has neither, the reference keeps its defaults.
        if (above->foreign)
            behind.foreign = above->finfo.id;
        else if (above->surface)
            behind.surface = above->hwnd;
    }
    // An only child is both top and bottom, so bottom is reported only when there are at least two
    // siblings.
    if (Window *p = win(w->parent))
        behind.bottom = !p->children.empty() && p->children.back() == w->hwnd && p->children.size() > 1;
    driver().restackSurface(w->hwnd, behind);
}

ULONG surfaceFlags(Window *w)
{
    ULONG f = 0;
    if (w->style & WS_VISIBLE)
        f |= SURF_VISIBLE;
    // The class style is looked at as well, because the window style can be rewritten by
    // WinSetWindowULong after creation.
    if ((w->style & WS_SAVEBITS) || (w->cls && (w->cls->style & CS_SAVEBITS)))
        f |= SURF_SAVEBITS;
    // A surface counts as a popup unless its class is named "#1" or has CS_FRAME.
    bool frame = w->cls && (w->cls->name == "#1" || (w->cls->style & CS_FRAME));
    if (!frame)
        f |= SURF_POPUP;
    return f;
}

namespace {

// Reads records that follow each other without padding: a 4-byte id, a 4-byte data length, then
// the data. A record with 5 bytes of data takes 13, so the next one starts at offset 13.
void parsePresParams(Window *w, PVOID pPresParams)
{
    if (!pPresParams)
        return;
    const PRESPARAMS *pp = (const PRESPARAMS *)pPresParams;
    ULONG total = pp->cb;
    if (total > 0x10000)    // a sane bound against garbage
        return;
    const BYTE *p = (const BYTE *)pp->aparam;
    ULONG off = 0;
    while (off + 8 <= total) {
        ULONG id, cb;
        // Data of odd length leaves the next record unaligned, hence memcpy rather than a pointer
        // cast.
        memcpy(&id, p + off, 4);
        memcpy(&cb, p + off + 4, 4);
        // The loop condition guarantees off + 8 <= total, so this subtraction cannot wrap. A
        // record that claims more data than is left ends the parsing; those read before it are
        // kept.
        if (cb > total - off - 8)
            break;
        PresParam pr;
        pr.id = id;
        pr.data.assign(p + off + 8, p + off + 8 + cb);
        // An id that occurs again replaces the earlier value in place, so the last one wins and
        // each id is stored once.
        auto it = std::find_if(w->pres.begin(), w->pres.end(), [&](const PresParam &x) { return x.id == id; });
        if (it != w->pres.end())
            *it = std::move(pr);
        else
            w->pres.push_back(std::move(pr));
        off += 8 + cb;
    }
}

} // namespace

namespace {

// The rest of a window's destruction, once its subtree is gone.
void finishDestroy(HWND hwnd)
{
    Lock l = lock();
    // The handle is looked up again because the lock was free while WM_DESTROY was being handled,
    // and a pointer from before could be stale.
    Window *w = win(hwnd);
    if (!w)
        return;
    // Focus, timers, queue and surface are dealt with while the window is still in the table, so
    // these calls can still look it up. Its entry goes last.
    windowGoneFocus(hwnd);
    timersOfWindowGone(hwnd);
    dropQueueMessages(hwnd);
    if (w->surface)
        driver().destroySurface(hwnd);
    if (w->foreign)
        st().foreignById.erase(w->finfo.id);
    unlinkChild(win(w->parent), hwnd);
    // The owner's count of owned windows is kept from going below zero.
    if (Window *o = win(w->owner))
        o->owns -= o->owns ? 1 : 0;
    // Owned windows lose their owner (looked for only when there are any,
    // so that a long chain of windows goes in linear time).
    if (w->owns)
        for (auto &x : st().windows)
            if (x.second->owner == hwnd)
                x.second->owner = 0;
    // The table owns the Window object, so this frees it and w must not be used afterwards.
    st().windows.erase(hwnd);
}

// Marks hwnd as going and returns its children; false when it is gone or
// going already.
bool startDestroy(HWND hwnd, std::vector<HWND> &kids)
{
    // Marking and copying happen under one lock. The mark keeps a window procedure that destroys
    // the same window again from starting a second walk over it.
    Lock l = lock();
    Window *w = win(hwnd);
    if (!w || w->destroying)
        return false;
    w->destroying = true;
    // A copy is needed, since finishDestroy unlinks each child from the live list while the walk
    // is still going through it.
    kids = w->children;
    return true;
}

} // namespace

// For A with children B and C the order is: WM_DESTROY to A, WM_DESTROY to B, B removed,
// WM_DESTROY to C, C removed, A removed. The function does not hold the lock itself while window
// procedures run.
void destroyTree(HWND hwnd)
{
    // WM_DESTROY goes to the window, then to its children, as PM sends it;
    // each window is removed after its children. The walk keeps its own
    // stack, so a tree of any depth needs no more of the thread's.
    struct Frame {
        HWND hwnd;
        std::vector<HWND> kids;
        // Index of the next child to visit; once it reaches the size of kids, the window itself
        // can be removed.
        size_t next = 0;
    };
    std::vector<Frame> stack;
    std::vector<HWND> kids;
    if (!startDestroy(hwnd, kids))
        return;
    stack.push_back(Frame{hwnd, std::move(kids)});
    sendMsg(hwnd, WM_DESTROY, nullptr, nullptr);
    while (!stack.empty()) {
        Frame &top = stack.back();
        if (top.next < top.kids.size()) {
            // The index moves on before the push below, which may reallocate the stack and leave
            // top dangling. After the push, top is not touched until the loop fetches it again.
            HWND k = top.kids[top.next++];
            if (startDestroy(k, kids)) {
                stack.push_back(Frame{k, std::move(kids)});
                sendMsg(k, WM_DESTROY, nullptr, nullptr);
            }
            continue;
        }
        // The handle is copied out first, because top refers to the frame that pop_back destroys.
        HWND done = top.hwnd;
        stack.pop_back();
        finishDestroy(done);
    }
}

} // namespace os2::wm

using namespace os2::wm;

// Works in three stages: the window is checked and registered under the lock, WM_CREATE is sent
// without it, then the size is applied and WM_SIZE sent. The handle is therefore valid for other
// calls while WM_CREATE is still being handled.
extern "C" HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle,
                                         LONG x, LONG y, LONG cx, LONG cy, HWND hwndOwner,
                                         HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams)
{
    HWND hwnd;
    CREATESTRUCT cs{};
    std::string clsName;
    {
        Lock l = lock();
        State &s = st();
        if (hwndParent == 0)
            hwndParent = HWND_DESKTOP;
        Window *parent = winOrError(hwndParent);
        if (!parent)
            return 0;
        // The desktop is accepted as owner but stored below as no owner at all.
        if (hwndOwner && hwndOwner != HWND_DESKTOP && !win(hwndOwner)) {
            setError(PMERR_INVALID_HWND);
            return 0;
        }
        Class *c = findClass(pszClass);
        if (!c) {
            setError(PMERR_INVALID_STRING_PARM);
            return 0;
        }
        // The window is tied to the calling thread's queue, so a thread without one cannot create
        // windows.
        Queue *q = curQueue();
        if (!q) {
            setError(PMERR_NO_MSG_QUEUE);
            return 0;
        }
        auto w = std::make_unique<Window>();
        hwnd = allocHandle();
        w->hwnd = hwnd;
        w->cls = c;
        w->pfn = c->pfn;
        // Class styles that are also window styles apply to every window.
        w->style = flStyle | (c->style & (CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_PARENTCLIP | CS_SAVEBITS | CS_SYNCPAINT));
        w->id = id;
        w->parent = hwndParent;
        w->owner = hwndOwner == HWND_DESKTOP ? 0 : hwndOwner;
        if (Window *o = win(w->owner))
            o->owns++;
        // The size stays zero until WM_CREATE has been accepted; during that message the requested
        // size is found only in the CREATESTRUCT.
        w->x = x; w->y = y; w->cx = 0; w->cy = 0;
        w->words.assign(c->cbWindowData, 0);
        w->text = pszName ? pszName : "";
        w->queue = q;
        parsePresParams(w.get(), pPresParams);
        Window *wp = w.get();
        s.windows[hwnd] = std::move(w);
        HWND behind = hwndInsertBehind;
        // The sibling must exist and have the same parent; otherwise the new window goes on top.
        if (behind != HWND_TOP && behind != HWND_BOTTOM && !(win(behind) && win(behind)->parent == hwndParent))
            behind = HWND_TOP;
        insertChild(parent, hwnd, behind);
        // Only direct children of the desktop get a surface. It is made with the requested size at
        // once, although the window's own size is still zero. If none can be made, the window
        // exists without one.
        if (hwndParent == HWND_DESKTOP) {
            RECTL rc{x, y, x + cx, y + cy};
            wp->surface = driver().createSurface(hwnd, rc, surfaceFlags(wp));
            if (wp->surface) {
                syncSurfaceStack(wp);
                if (!wp->text.empty())
                    driver().setSurfaceTitle(hwnd, wp->text);
            }
        }
        clsName = className(pszClass);
        cs.pPresParams = pPresParams;
        cs.pCtlData = pCtlData;
        cs.id = id;
        // The structure carries the caller's own values, not the corrected z-order position or the
        // style with class bits added. The parent is the exception: 0 has already become the
        // desktop.
        cs.hwndInsertBehind = hwndInsertBehind;
        cs.hwndOwner = hwndOwner;
        cs.cy = cy; cs.cx = cx; cs.y = y; cs.x = x;
        cs.flStyle = flStyle;
        cs.pszText = (PSZ)pszName;
        cs.pszClass = (PSZ)pszClass;
        cs.hwndParent = hwndParent;
    }
    // A window that answers WM_CREATE with TRUE is not created.
    MRESULT mr = sendMsg(hwnd, WM_CREATE, (MPARAM)pCtlData, (MPARAM)&cs);
    if (mr) {
        // The refused window is already registered and may have children, so it goes through the
        // normal destruction and receives WM_DESTROY. The error is set last, so that calls made on
        // the way cannot replace it.
        destroyTree(hwnd);
        Lock l = lock();
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
    {
        Lock l = lock();
        // The procedure may have destroyed the window while handling WM_CREATE, so it is looked up
        // again.
        Window *w = win(hwnd);
        if (!w)
            return 0;
        w->cx = cx;
        w->cy = cy;
        // The position comes from the window, as the procedure may have moved it during WM_CREATE;
        // the size is the requested one.
        if (w->surface)
            driver().setSurfaceRect(hwnd, RECTL{w->x, w->y, w->x + cx, w->y + cy});
        if (visibleChain(w))
            invalidateLocked(w, nullptr, true);
    }
    // The old size is given as zero, which is what the window had so far. A window created with no
    // size gets no WM_SIZE, as nothing changed.
    if (cx || cy)
        sendMsg(hwnd, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(cx, cy));
    return hwnd;
}

namespace {

// Moves the focus out of the window first and then removes its tree. What to do is decided under
// the lock; the focus calls and the destruction run after this block has released it.
BOOL destroyWindow(HWND hwnd)
{
    bool moveFocus = false;
    HWND newFocus = 0, newActive = 0;
    {
        Lock l = lock();
        Window *w = winOrError(hwnd);
        if (!w)
            return FALSE;
        if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        if (w->foreign) {
            // Another program's window is closed, not destroyed, by us.
            driver().closeForeign(w->finfo.id);
            return TRUE;
        }
        // This has to come before the destruction, while the window still has its place and parent
        // to tell which area is uncovered.
        if (visibleChain(w))
            invalidateParentArea(w);
        State &s = st();
        if (s.focus && isDescendant(s.focus, hwnd)) {
            HWND top = topLevelOf(hwnd);
            // When a child goes, the focus moves to its top-level window. When the top-level
            // window itself goes, a successor is looked for.
            if (top && top != hwnd) {
                newFocus = top;
            } else {
                // The next visible top-level window of ours becomes active.
                for (HWND c : win(HWND_DESKTOP)->children) {
                    Window *x = win(c);
                    // The list runs from top to bottom, so the first match is the topmost window
                    // that is ours, visible and enabled.
                    if (c != hwnd && x && !x->foreign && (x->style & WS_VISIBLE) && !(x->style & WS_DISABLED)) {
                        newActive = c;
                        break;
                    }
                }
            }
            moveFocus = true;
        }
    }
    if (moveFocus) {
        // Without a successor the focus goes to newFocus, which is 0 when a top-level window is
        // going and no other one qualifies.
        if (newActive)
            WinSetActiveWindow(HWND_DESKTOP, newActive);
        else
            WinFocusChange(HWND_DESKTOP, newFocus, 0);
    }
    destroyTree(hwnd);
    return TRUE;
}

// A window procedure may destroy other windows while it is destroyed (a
// menu its submenus, on and on). Past a few such levels on one thread the
// destruction waits for the outermost call, which takes it up when its own
// is done, so that no chain of windows grows the thread's stack.
constexpr int kNestedDestroys = 16;
// Counts the WinDestroyWindow calls now active on this thread. Being per thread, it and the list
// below need no lock.
thread_local int t_destroyDepth = 0;
thread_local std::vector<HWND> t_deferredDestroys;

} // namespace

extern "C" BOOL APIENTRY WinDestroyWindow(HWND hwnd)
{
    // Sixteen calls may be nested; the seventeenth is put off. The handle is checked here as
    // destroyWindow would check it, so a bad one still fails at once. TRUE then means accepted:
    // the window exists until the outermost call reaches it.
    if (t_destroyDepth >= kNestedDestroys) {
        Lock l = lock();
        if (!winOrError(hwnd))
            return FALSE;
        if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) {
            setError(PMERR_INVALID_HWND);
            return FALSE;
        }
        t_deferredDestroys.push_back(hwnd);
        return TRUE;
    }
    ++t_destroyDepth;
    BOOL ok = destroyWindow(hwnd);
    // The depth stays at 1 during this loop, so destructions started from here nest but never
    // drain the list themselves.
    if (t_destroyDepth == 1) {
        // Going by index and reading the size anew each time matters: destroying one window may
        // append more handles, which would invalidate iterators. A handle that has gone in the
        // meantime is simply turned down by destroyWindow.
        for (size_t i = 0; i < t_deferredDestroys.size(); i++)
            destroyWindow(t_deferredDestroys[i]);
        t_deferredDestroys.clear();
    }
    --t_destroyDepth;
    return ok;
}

extern "C" HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return 0;
    Window *p = win(w->parent);
    // Place in the parent's z-order, or -1 without a parent or a list entry. A result of 0 or more
    // therefore proves that p is not null, which the cases below depend on.
    auto pos = [&](Window *pw) -> long {
        if (!pw) return -1;
        auto it = std::find(pw->children.begin(), pw->children.end(), hwnd);
        return it == pw->children.end() ? -1 : (long)(it - pw->children.begin());
    };
    switch (cmd) {
    case QW_NEXT: {
        long i = pos(p);
        return (i >= 0 && (size_t)i + 1 < p->children.size()) ? p->children[i + 1] : 0;
    }
    case QW_PREV: {
        long i = pos(p);
        return i > 0 ? p->children[i - 1] : 0;
    }
    case QW_TOP:
        return w->children.empty() ? 0 : w->children.front();
    case QW_BOTTOM:
        return w->children.empty() ? 0 : w->children.back();
    case QW_OWNER:
        return w->owner;
    case QW_PARENT:
        return w->parent;
    case QW_NEXTTOP:
    case QW_PREVTOP: {
        // The next (previous) main window in z-order, wrapping around.
        HWND top = topLevelOf(hwnd);
        Window *d = win(HWND_DESKTOP);
        if (!top || !d)
            return 0;
        auto &c = d->children;
        long n = (long)c.size();
        long i = (long)(std::find(c.begin(), c.end(), top) - c.begin());
        // k stops at n - 1, so the starting window is never its own answer. With n = 4 and i = 3,
        // QW_NEXTTOP tries 0, 1, 2 and QW_PREVTOP tries 2, 1, 0.
        for (long k = 1; k < n; ++k) {
            long j = cmd == QW_NEXTTOP ? (i + k) % n : (i - k + n) % n;
            Window *x = win(c[j]);
            // Owned windows, such as dialogs with an owner, do not count as main windows here.
            if (x && (x->style & WS_VISIBLE) && !x->owner)
                return x->hwnd;
        }
        return 0;
    }
    case QW_FRAMEOWNER: {
        // The owner, or its ancestor that is a sibling of hwnd.
        for (Window *o = win(w->owner); o; o = win(o->parent))
            if (o->parent == w->parent)
                return o->hwnd;
        return 0;
    }
    default:
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return 0;
    }
}

extern "C" BOOL APIENTRY WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return FALSE;
    if (!hwndNewParent)
        hwndNewParent = HWND_DESKTOP;
    Window *np = winOrError(hwndNewParent);
    if (!np)
        return FALSE;
    // Moving a window below itself or one of its descendants would close the parent chain into a
    // ring, and the upward walks such as screenOrigin would never end.
    if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT || w->foreign || isDescendant(hwndNewParent, hwnd)) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    if (w->parent == hwndNewParent)
        return TRUE;
    // The old area must be marked before the window is unlinked, as its old parent is forgotten
    // afterwards.
    if (fRedraw && visibleChain(w))
        invalidateParentArea(w);
    unlinkChild(win(w->parent), hwnd);
    // x and y are not converted: the same numbers now count from the new parent's origin.
    w->parent = hwndNewParent;
    insertChild(np, hwnd, HWND_TOP);
    // Keeps the rule that only children of the desktop have a surface: one is made on arrival
    // there and destroyed on leaving.
    bool wantSurface = hwndNewParent == HWND_DESKTOP;
    if (wantSurface && !w->surface) {
        w->surface = driver().createSurface(hwnd, RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy}, surfaceFlags(w));
        if (w->surface)
            syncSurfaceStack(w);
    } else if (!wantSurface && w->surface) {
        driver().destroySurface(hwnd);
        w->surface = false;
    }
    if (fRedraw && visibleChain(w))
        invalidateLocked(w, nullptr, true);
    return TRUE;
}

// The new owner is checked before anything changes, so a failure leaves the old owner and its
// count as they were.
extern "C" BOOL APIENTRY WinSetOwner(HWND hwnd, HWND hwndNewOwner)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return FALSE;
    if (hwndNewOwner && hwndNewOwner != HWND_DESKTOP && !winOrError(hwndNewOwner))
        return FALSE;
    // The counts must follow each change of owner, because finishDestroy looks for owned windows
    // only when the count is not zero.
    if (Window *o = win(w->owner))
        o->owns -= o->owns ? 1 : 0;
    w->owner = hwndNewOwner == HWND_DESKTOP ? 0 : hwndNewOwner;
    if (Window *o = win(w->owner))
        o->owns++;
    return TRUE;
}

extern "C" BOOL APIENTRY WinIsWindow(HAB hab, HWND hwnd)
{
    Lock l = lock();
    return win(hwnd) != nullptr;
}

// Matches at any depth, not just direct children.
extern "C" BOOL APIENTRY WinIsChild(HWND hwnd, HWND hwndParent)
{
    Lock l = lock();
    if (!win(hwnd))
        return FALSE;
    return isDescendant(hwnd, hwndParent);
}

extern "C" HWND APIENTRY WinQueryDesktopWindow(HAB hab, HDC hdc)
{
    return HWND_DESKTOP;
}

extern "C" HWND APIENTRY WinQueryObjectWindow(HWND hwndDesktop)
{
    return HWND_OBJECT;
}

// Searches direct children only, from the top of the z-order, so of several with the same id the
// topmost is returned.
extern "C" HWND APIENTRY WinWindowFromID(HWND hwndParent, ULONG id)
{
    Lock l = lock();
    Window *p = winOrError(hwndParent);
    if (!p)
        return 0;
    for (HWND c : p->children) {
        Window *w = win(c);
        if (w && w->id == id)
            return c;
    }
    return 0;
}

namespace {
// Holds a handle and a point rather than a Window pointer, so the list can outlast the lock being
// released between messages.
struct Candidate {
    HWND hwnd;
    POINTL pt;      // the point in its own coordinates
    bool asks;      // its class wants WM_HITTEST
};

// The windows under pt (coordinates of w's children) in the order hit
// testing tries them: a window's children before the window itself, then
// its lower siblings. Collection stops at the first window that is not
// asked, as nothing behind it can get the point.
bool collectAt(Window *w, POINTL pt, bool deep, bool skipForeign, std::vector<Candidate> &out)
{
    for (HWND c : w->children) {
        Window *k = win(c);
        if (!k || !(k->style & WS_VISIBLE) || (skipForeign && k->foreign))
            continue;
        // The right and top edges lie outside: a window at x = 10 with cx = 20 takes 10 to 29. A
        // point outside a window also rules out its children.
        if (pt.x < k->x || pt.x >= k->x + k->cx || pt.y < k->y || pt.y >= k->y + k->cy)
            continue;
        POINTL in{pt.x - k->x, pt.y - k->y};
        if (deep && collectAt(k, in, true, skipForeign, out))
            return true;
        // A foreign window has no procedure here to ask, so it takes the point as it is.
        bool asks = !k->foreign && k->cls && (k->cls->style & CS_HITTEST);
        out.push_back({c, in, asks});
        if (!asks)
            return true;
    }
    return false;
}
} // namespace

namespace os2::wm {
// The window under pt (coordinates of root) that takes the pointer there:
// windows of CS_HITTEST classes are asked with WM_HITTEST, and one that
// answers HT_TRANSPARENT lets the point through to what lies behind it.
// l is held on entry and on return, released while windows answer.
Hit hitTest(Lock &l, HWND root, POINTL pt, bool deep, bool skipForeign)
{
    Window *w = win(root);
    if (!w)
        return {0, HT_NORMAL};
    // The candidates are gathered before any message goes out, because the tree may change while
    // the lock is free.
    std::vector<Candidate> cands;
    collectAt(w, pt, deep, skipForeign, cands);
    for (const Candidate &c : cands) {
        if (!c.asks)
            return {c.hwnd, HT_NORMAL};
        l.unlock();
        LONG code = LONGFROMMR(sendMsg(c.hwnd, WM_HITTEST, MPFROM2SHORT((SHORT)c.pt.x, (SHORT)c.pt.y), MPVOID));
        l.lock();
        // A window that was destroyed while answering is passed over, whatever it answered.
        if (code != HT_TRANSPARENT && win(c.hwnd))
            return {c.hwnd, code};
    }
    return {0, HT_NORMAL};
}
}

// The point is relative to hwnd. Outside the window the result is 0; inside, with no child taking
// the point, it is hwnd itself.
extern "C" HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w || !pptl)
        return 0;
    if (pptl->x < 0 || pptl->y < 0 || pptl->x >= w->cx || pptl->y >= w->cy)
        return 0;
    Hit h = hitTest(l, hwnd, *pptl, fChildren != FALSE, false);
    return h.hwnd ? h.hwnd : hwnd;
}

extern "C" BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return FALSE;
    if (w->foreign) {
        if (ppid) *ppid = w->finfo.pid;
        // The thread of another program's window is not known here and is given as 0.
        if (ptid) *ptid = 0;
        return TRUE;
    }
    if (ppid) *ppid = (PID)getpid();
    Queue *q = queueOf(w);
    if (ptid) *ptid = q && q->thread ? q->thread->tid : 0;
    return TRUE;
}

// Returns the procedure that was in place, which the new one needs for passing messages on. This
// is the same field that QWP_PFNWP reads and writes.
extern "C" PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w || !pfnwp)
        return nullptr;
    PFNWP old = w->pfn;
    w->pfn = pfnwp;
    return old;
}

// ---- window words ------------------------------------------------------------------------

namespace {
bool wordRange(Window *w, LONG index, size_t cb)
{
    // Negative values are refused before the cast, which would turn them into huge ones. With 8
    // bytes of words, a 4-byte access at index 4 fits, while index 5 would end at 9 and fails.
    if (index < 0 || (size_t)index + cb > w->words.size()) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return false;
    }
    return true;
}
} // namespace

// The named indexes are answered from the window's fields; anything else is a byte offset into its
// words. A result of 0 may be a stored zero or a failure.
extern "C" ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case QWS_ID: return w->id;
    case QWL_STYLE: return w->style;
    case QWP_PFNWP: return (ULONG)w->pfn;
    case QWL_HMQ: { Queue *q = queueOf(w); return q ? q->hmq : 0; }
    }
    if (!wordRange(w, index, 4))
        return 0;
    ULONG v;
    // The offset need not be a multiple of 4, so the value is copied bytewise.
    memcpy(&v, &w->words[index], 4);
    return v;
}

extern "C" BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return FALSE;
    switch (index) {
    case QWS_ID: w->id = ul; return TRUE;
    // Only the bits are stored: nothing is repainted, and the surface is neither shown nor hidden.
    case QWL_STYLE: w->style = ul; return TRUE;
    case QWP_PFNWP: if (!ul) { setError(PMERR_PARAMETER_OUT_OF_RANGE); return FALSE; }
                    w->pfn = (PFNWP)ul; return TRUE;
    // The queue can be read through this index but not changed.
    case QWL_HMQ: setError(PMERR_PARAMETER_OUT_OF_RANGE); return FALSE;
    }
    if (!wordRange(w, index, 4))
        return FALSE;
    memcpy(&w->words[index], &ul, 4);
    return TRUE;
}

extern "C" USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return 0;
    // Only the low 16 bits of the id are returned: 0x12345 reads as 0x2345.
    if (index == QWS_ID)
        return (USHORT)w->id;
    if (!wordRange(w, index, 2))
        return 0;
    USHORT v;
    memcpy(&v, &w->words[index], 2);
    return v;
}

extern "C" BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return FALSE;
    if (index == QWS_ID) {
        // Replaces the whole id, not just its low half.
        w->id = us;
        return TRUE;
    }
    if (!wordRange(w, index, 2))
        return FALSE;
    memcpy(&w->words[index], &us, 2);
    return TRUE;
}

extern "C" PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index)
{
    return (PVOID)WinQueryWindowULong(hwnd, index);
}

extern "C" BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p)
{
    return WinSetWindowULong(hwnd, index, (ULONG)p);
}

// The lock is held over both calls so that no other thread can change the value in between; as
// they lock again, the lock has to allow that to its holder. With value 1100, mask 0110 and data
// 0010 in binary, the result is 1010.
extern "C" BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask)
{
    Lock l = lock();
    if (!winOrError(hwnd))
        return FALSE;
    ULONG v = WinQueryWindowULong(hwnd, index);
    return WinSetWindowULong(hwnd, index, (v & ~flMask) | (flData & flMask));
}

// ---- window text (through the window's own procedure) -------------------------------------

extern "C" LONG APIENTRY WinQueryWindowTextLength(HWND hwnd)
{
    {
        // The lock covers the handle check only and is released before the message, since the
        // window's procedure supplies the answer.
        Lock l = lock();
        if (!winOrError(hwnd))
            return 0;
    }
    WNDPARAMS wp{};
    wp.fsStatus = WPM_CCHTEXT;
    if (!sendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr))
        return 0;
    return (LONG)wp.cchText;
}

extern "C" LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer)
{
    {
        Lock l = lock();
        if (!winOrError(hwnd))
            return 0;
    }
    if (!pchBuffer || cchBufferMax <= 0)
        return 0;
    // Emptied first, so the caller has a valid string even when the window does not answer.
    pchBuffer[0] = 0;
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    wp.cchText = (ULONG)cchBufferMax;
    wp.pszText = pchBuffer;
    if (!sendMsg(hwnd, WM_QUERYWINDOWPARAMS, &wp, nullptr))
        return 0;
    // Ends the string even if the procedure filled the whole buffer, which also bounds strlen. A
    // buffer of 5 returns at most 4 characters.
    pchBuffer[cchBufferMax - 1] = 0;
    return (LONG)strlen(pchBuffer);
}

extern "C" BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ pszText)
{
    {
        Lock l = lock();
        if (!winOrError(hwnd))
            return FALSE;
    }
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT;
    // A null text is treated as an empty one. The stored text is not touched here; that is left to
    // whoever handles WM_SETWINDOWPARAMS.
    wp.pszText = (PSZ)(pszText ? pszText : "");
    wp.cchText = (ULONG)strlen(wp.pszText);
    return sendMsg(hwnd, WM_SETWINDOWPARAMS, &wp, nullptr) ? TRUE : FALSE;
}

// ---- enable, show -------------------------------------------------------------------------

extern "C" BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable)
{
    {
        Lock l = lock();
        Window *w = winOrError(hwnd);
        if (!w)
            return FALSE;
        bool enabled = !(w->style & WS_DISABLED);
        // Nothing changes, so no WM_ENABLE is sent; the message always stands for a real change.
        if (enabled == (fEnable != FALSE))
            return TRUE;
        if (fEnable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        // A disabled window must not keep the pointer, so the capture is dropped when this window
        // or any descendant holds it.
        if (!fEnable && st().capture && isDescendant(st().capture, hwnd)) {
            st().capture = 0;
            syncInputGrab();
        }
    }
    sendMsg(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), nullptr);
    return TRUE;
}

// Looks at the window's own style only; a disabled parent does not count.
extern "C" BOOL APIENTRY WinIsWindowEnabled(HWND hwnd)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    return w && !(w->style & WS_DISABLED);
}

extern "C" BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow)
{
    return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

extern "C" BOOL APIENTRY WinIsWindowVisible(HWND hwnd)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    return w && visibleChain(w);
}

extern "C" BOOL APIENTRY WinIsWindowShowing(HWND hwnd)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w || !visibleChain(w))
        return FALSE;
    // The window whose updates are locked, and everything below it, counts as not showing.
    if (st().lockUpdate && isDescendant(hwnd, st().lockUpdate))
        return FALSE;
    // Some part of it must lie inside every ancestor.
    POINTL o = screenOrigin(w);
    RECTL r{o.x, o.y, o.x + w->cx, o.y + w->cy};
    // Clips the rectangle in screen coordinates to each ancestor in turn: a child that starts at
    // 120 in a parent ending at 100 leaves nothing. Siblings lying over the window are not
    // considered.
    for (Window *p = win(w->parent); p && p->hwnd != HWND_DESKTOP; p = win(p->parent)) {
        POINTL po = screenOrigin(p);
        r = rectIntersect(r, RECTL{po.x, po.y, po.x + p->cx, po.y + p->cy});
    }
    Window *d = win(HWND_DESKTOP);
    r = rectIntersect(r, RECTL{0, 0, d->cx, d->cy});
    return !rectEmpty(r);
}

extern "C" BOOL APIENTRY WinEnableWindowUpdate(HWND hwnd, BOOL fEnable)
{
    // Turns WS_VISIBLE on or off without any repainting; turning it back on
    // repaints the whole window.
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return FALSE;
    if (fEnable) {
        w->style |= WS_VISIBLE;
        if (w->surface)
            driver().showSurface(hwnd, true);
        if (visibleChain(w))
            invalidateLocked(w, nullptr, true);
    } else {
        // Only the bit is cleared; the surface and what is on the screen stay as they are.
        w->style &= ~WS_VISIBLE;
    }
    return TRUE;
}

// A handle of 0 ends the lock. The previous value is kept to tell a real unlock from a call when
// nothing was locked.
extern "C" BOOL APIENTRY WinLockWindowUpdate(HWND hwndDesktop, HWND hwndLockUpdate)
{
    Lock l = lock();
    if (hwndLockUpdate && !winOrError(hwndLockUpdate))
        return FALSE;
    HWND old = st().lockUpdate;
    st().lockUpdate = hwndLockUpdate;
    if (old && !hwndLockUpdate) {
        wakeAll();   // the updates kept back can be painted now
    }
    return TRUE;
}

// ---- enumeration ---------------------------------------------------------------------------

extern "C" HENUM APIENTRY WinBeginEnumWindows(HWND hwnd)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return 0;
    HENUM h = (HENUM)allocHandle();
    Enum e;
    // A snapshot of the direct children in z-order; windows created or restacked later do not
    // alter the enumeration.
    e.list = w->children;
    st().enums[h] = std::move(e);
    return h;
}

extern "C" HWND APIENTRY WinGetNextWindow(HENUM henum)
{
    Lock l = lock();
    auto it = st().enums.find(henum);
    if (it == st().enums.end()) {
        setError(PMERR_INVALID_HENUM);
        return 0;
    }
    // A reference, so that the advance of next is stored for the following call.
    Enum &e = it->second;
    while (e.next < e.list.size()) {
        HWND h = e.list[e.next++];
        if (win(h))   // windows destroyed since the snapshot are skipped
            return h;
    }
    // The end of the list gives 0 without setting an error, which tells it apart from a bad
    // handle.
    return 0;
}

extern "C" BOOL APIENTRY WinEndEnumWindows(HENUM henum)
{
    Lock l = lock();
    // erase returns the number of entries removed, so 0 means the handle was unknown or already
    // ended. Until this call the snapshot stays in memory.
    if (!st().enums.erase(henum)) {
        setError(PMERR_INVALID_HENUM);
        return FALSE;
    }
    return TRUE;
}

// ---- coordinates ------------------------------------------------------------------------------

extern "C" BOOL APIENTRY WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt)
{
    Lock l = lock();
    // Zero origins stand for screen coordinates, which is what a handle of 0 or HWND_DESKTOP
    // selects.
    POINTL of{0, 0}, ot{0, 0};
    if (hwndFrom && hwndFrom != HWND_DESKTOP) {
        Window *w = winOrError(hwndFrom);
        if (!w) return FALSE;
        of = screenOrigin(w);
    }
    if (hwndTo && hwndTo != HWND_DESKTOP) {
        Window *w = winOrError(hwndTo);
        if (!w) return FALSE;
        ot = screenOrigin(w);
    }
    if (!prgptl || cwpt < 0) {
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    for (LONG i = 0; i < cwpt; ++i) {
        // Goes through screen coordinates in one step: from a window at (110, 55) to one at (100,
        // 50), the point (1, 1) becomes (11, 6).
        prgptl[i].x += of.x - ot.x;
        prgptl[i].y += of.y - ot.y;
    }
    return TRUE;
}

// The rectangle is in the window's own coordinates and so starts at (0, 0); WinMapWindowPoints
// turns it into those of another window.
extern "C" BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prclDest)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w || !prclDest)
        return FALSE;
    *prclDest = RECTL{0, 0, w->cx, w->cy};
    return TRUE;
}
