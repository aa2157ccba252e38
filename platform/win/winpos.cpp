// winpos.cpp - positions, sizes, z-order, showing and minimize/maximize.
//
// WinSetWindowPos runs PM's sequence: WM_MINMAXFRAME (frames) and
// WM_ADJUSTWINDOWPOS (unless SWP_NOADJUST) may change the request; the
// change is applied, the driver told, WM_SHOW sent on a visibility change
// and WM_WINDOWPOSCHANGED with the new and old positions, whose default
// processing sends WM_SIZE and WM_MOVE. Other programs' windows collect
// their changes into one driver batch per call.
#include "wmstate.hpp"
#include "os2test_wm.h"

#include <cstring>

namespace os2::wm {
namespace {

// A minimized window of ours shrinks to the same square as a foreign one, so both kinds report the
// same size.
const ULONG kIconSize = kForeignIconSize;

// Must hold before putShort or getShort is used on a window: those two do no bounds check, and a
// window whose class reserved fewer bytes has no room for the QWS_ fields.
bool hasFrameWords(Window *w)
{
    return w->words.size() >= QWS_CBFRAMEWORDS;
}

// Frame words hold 16-bit values, so just -32768 to 32767 survives the round trip. The copy goes
// through memcpy because the offset need not be aligned for a SHORT.
void putShort(Window *w, size_t off, LONG v)
{
    SHORT s = (SHORT)v;
    memcpy(&w->words[off], &s, 2);
}

// Reading through a signed SHORT keeps the sign: a window parked at x = -8 comes back as -8, not
// 65528.
LONG getShort(Window *w, size_t off)
{
    SHORT s;
    memcpy(&s, &w->words[off], 2);
    return s;
}

// Remembers the normal place twice, in the window record and, when there is room, in the frame
// words where the window's own program can read or change it. setPos calls it under the lock, and
// just when the window is neither minimized nor maximized, so the saved place is a normal one.
void saveRestore(Window *w)
{
    w->hasRestore = true;
    // The RECTL carries width and height in xRight and yTop. A window at (10,20) sized 300 by 200
    // is stored as {10,20,300,200}, not as corners.
    w->restore = RECTL{w->x, w->y, w->cx, w->cy};
    if (hasFrameWords(w)) {
        putShort(w, QWS_XRESTORE, w->x);
        putShort(w, QWS_YRESTORE, w->y);
        putShort(w, QWS_CXRESTORE, w->cx);
        putShort(w, QWS_CYRESTORE, w->cy);
    }
}

// The frame words win over the record, so a restore place written there by a program is honoured.
// Width and height both zero count as not set. The result has saveRestore's layout: position, then
// size.
RECTL restoreOf(Window *w)
{
    if (hasFrameWords(w) && (getShort(w, QWS_CXRESTORE) || getShort(w, QWS_CYRESTORE)))
        return RECTL{getShort(w, QWS_XRESTORE), getShort(w, QWS_YRESTORE),
                     getShort(w, QWS_CXRESTORE), getShort(w, QWS_CYRESTORE)};
    if (w->hasRestore)
        return w->restore;
    // Nothing was saved: the window stays where it is.
    return RECTL{w->x, w->y, w->cx, w->cy};
}

// Walks the desktop's children from the top down and gives the first of our own windows that can
// take the activation. Returns 0 when none qualifies. The caller holds the lock.
HWND nextActiveCandidate(HWND except)
{
    Window *d = win(HWND_DESKTOP);
    if (!d)
        return 0;
    for (HWND c : d->children) {
        Window *x = win(c);
        if (c != except && x && !x->foreign && (x->style & WS_VISIBLE) && !(x->style & WS_DISABLED)
            && !(x->style & WS_MINIMIZED))
            return c;
    }
    return 0;
}

// What a foreign window's change tells it afterwards: the new and the old
// position, as WM_WINDOWPOSCHANGED carries them.
struct ForeignChange {
    // Index 0 is the new position and index 1 the old one; the array is passed as it stands as the
    // message's first parameter.
    SWP aswp[2];
};

// Handles a window of another program, with the lock held. It sends no message and calls no
// driver: it updates our record, then queues the request in batch and the notice in changes.
// WinSetMultWindowPos delivers both once the lock is free.
void foreignOp(Window *w, SWP &swp, std::vector<ForeignOp> &batch, std::vector<ForeignChange> &changes)
{
    ForeignChange ch{};
    ch.aswp[1].hwnd = w->hwnd;
    ch.aswp[1].x = w->x; ch.aswp[1].y = w->y; ch.aswp[1].cx = w->cx; ch.aswp[1].cy = w->cy;
    // Taken before the window is relinked, so that the end of this function can tell a real change
    // of order from a request that changed nothing.
    HWND aboveBefore = siblingAbove(w);
    ForeignOp op;
    op.id = w->finfo.id;
    w->foreignTouched = true;
    op.fl = swp.fl;
    // The driver places the window itself, never its icon's place.
    LONG x = (swp.fl & SWP_MOVE) ? swp.x : w->x;
    LONG y = (swp.fl & SWP_MOVE) ? swp.y : w->y;
    // The size comes from finfo.rc and not from w->cx, because a minimized window has the icon
    // size in w->cx. A 640 by 480 window that is minimized and then moved is still sent to the
    // driver as 640 by 480.
    LONG cx = (swp.fl & SWP_SIZE) ? swp.cx : w->finfo.rc.xRight - w->finfo.rc.xLeft;
    LONG cy = (swp.fl & SWP_SIZE) ? swp.cy : w->finfo.rc.yTop - w->finfo.rc.yBottom;
    op.rc = RECTL{x, y, x + cx, y + cy};
    Window *d = win(HWND_DESKTOP);
    if (swp.fl & SWP_ZORDER) {
        HWND behind = swp.hwndInsertBehind;
        Window *b = win(behind);
        if (behind == HWND_TOP || !b || b->parent != HWND_DESKTOP)
            op.toTop = true;
        else if (behind == HWND_BOTTOM)
            op.toBottom = true;
        else if (b->foreign)
            op.behindId = b->finfo.id;
        else {
            // Behind one of our windows: behind the nearest foreign window
            // above it, or at the top.
            auto &c = d->children;
            // The driver is given an id for foreign windows only, so the place is translated. The
            // loop keeps the last foreign window seen before the target: with F1, A, F2, B from
            // the top, going behind B means behind F2 and going behind A means behind F1. The
            // window itself is skipped, as it cannot go behind itself.
            auto it = std::find(c.begin(), c.end(), behind);
            HWND above = 0;
            for (auto j = c.begin(); j != it; ++j)
                if (win(*j) && win(*j)->foreign && *j != w->hwnd)
                    above = *j;
            if (above)
                op.behindId = win(above)->finfo.id;
            else
                op.toTop = true;
        }
        // HWND_BOTTOM names a place, not a window, so a lookup that finds nothing has already
        // chosen the top in the first branch. This has to come after the chain to turn that round.
        if (behind == HWND_BOTTOM) {
            op.toTop = false;
            op.toBottom = true;
        }
        // Unlinked first so that the window appears once in the list. Our own list takes the exact
        // place asked for, even behind one of our windows, where the driver gets the nearest
        // foreign one.
        unlinkChild(d, w->hwnd);
        insertChild(d, w->hwnd, behind == HWND_BOTTOM ? HWND_BOTTOM : (op.toTop ? HWND_TOP : behind));
    }
    // Our picture follows at once; the driver's report confirms it later.
    w->x = x; w->y = y; w->cx = cx; w->cy = cy;
    // Keeps the full rectangle even when the window is minimized; the next size request without
    // SWP_SIZE reads it back from here.
    w->finfo.rc = op.rc;
    if (swp.fl & SWP_SHOW) { w->style |= WS_VISIBLE; w->finfo.visible = true; }
    if (swp.fl & SWP_HIDE) { w->style &= ~WS_VISIBLE; w->finfo.visible = false; }
    if (swp.fl & SWP_MINIMIZE) { w->finfo.minimized = true; w->finfo.maximized = false; }
    if (swp.fl & SWP_MAXIMIZE) { w->finfo.maximized = true; w->finfo.minimized = false; }
    if (swp.fl & SWP_RESTORE) { w->finfo.maximized = false; w->finfo.minimized = false; }
    // The style bits are rebuilt from finfo after the flags have changed it, so the two agree and
    // a window is not marked both minimized and maximized.
    w->style = (w->style & ~(WS_MINIMIZED | WS_MAXIMIZED)) | (w->finfo.minimized ? WS_MINIMIZED : 0)
               | (w->finfo.maximized ? WS_MAXIMIZED : 0);
    w->hasRestore = w->finfo.minimized;
    if (w->finfo.minimized) {
        // Position and size, as restoreOf expects it, taken before the next line shrinks the
        // recorded size to the icon.
        w->restore = RECTL{x, y, cx, cy};
        w->cx = w->cy = kForeignIconSize;
    }
    batch.push_back(op);
    ch.aswp[0] = ch.aswp[1];
    ch.aswp[0].x = w->x; ch.aswp[0].y = w->y; ch.aswp[0].cx = w->cx; ch.aswp[0].cy = w->cy;
    // State flags are passed on as requested, but move, size and order are reported by outcome.
    // Minimizing a 640 by 480 window without SWP_SIZE still reports SWP_SIZE, since its recorded
    // size became the icon's; moving it to where it already is reports nothing.
    ULONG fl = swp.fl & (SWP_SHOW | SWP_HIDE | SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE);
    if (ch.aswp[0].x != ch.aswp[1].x || ch.aswp[0].y != ch.aswp[1].y)
        fl |= SWP_MOVE;
    if (ch.aswp[0].cx != ch.aswp[1].cx || ch.aswp[0].cy != ch.aswp[1].cy)
        fl |= SWP_SIZE;
    if (siblingAbove(w) != aboveBefore)
        fl |= SWP_ZORDER;
    ch.aswp[0].fl = fl;
    if (fl)
        changes.push_back(ch);
}

// One window's change; lock NOT held. Returns false for a bad handle.
bool setPos(SWP swp, std::vector<ForeignOp> &batch, std::vector<std::pair<HWND, ULONG>> &activations,
            std::vector<ForeignChange> &changes)
{
    HWND hwnd = swp.hwnd;
    // Read under the lock and used after it is released, when w may no longer be valid.
    bool frame;
    {
        Lock l = lock();
        Window *w = winOrError(hwnd);
        if (!w)
            return false;
        // The desktop and the object window are fixed roots of the window tree and cannot be
        // placed.
        if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) {
            setError(PMERR_INVALID_HWND);
            return false;
        }
        if (w->foreign) {
            foreignOp(w, swp, batch, changes);
            // Activation waits until the whole batch has been placed; see applyActivations.
            if (swp.fl & (SWP_ACTIVATE | SWP_DEACTIVATE))
                activations.push_back({hwnd, swp.fl});
            return true;
        }
        frame = w->cls && (w->cls->style & CS_FRAME);
        // Fields the caller did not ask for get the current values, so the message handlers below
        // see a complete position instead of leftovers.
        if (!(swp.fl & SWP_MOVE)) { swp.x = w->x; swp.y = w->y; }
        if (!(swp.fl & SWP_SIZE)) { swp.cx = w->cx; swp.cy = w->cy; }
        // Minimize, maximize, restore become a move and size.
        ULONG mm = swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE);
        if (mm & SWP_MINIMIZE) {
            if (!(w->style & WS_MINIMIZED)) {
                // A window that is maximized already has its normal place saved. Saving again here
                // would overwrite it: normal, maximized, minimized, then restored must lead back
                // to the normal rectangle.
                if (!(w->style & WS_MAXIMIZED))
                    saveRestore(w);
                // The icon's place comes from the frame words if there are any, otherwise it is
                // the parent's lower left corner.
                LONG mx = hasFrameWords(w) ? getShort(w, QWS_XMINIMIZE) : 0;
                LONG my = hasFrameWords(w) ? getShort(w, QWS_YMINIMIZE) : 0;
                swp.x = mx; swp.y = my; swp.cx = kIconSize; swp.cy = kIconSize;
                swp.fl |= SWP_MOVE | SWP_SIZE;
            }
        } else if (mm & SWP_MAXIMIZE) {
            if (!(w->style & WS_MAXIMIZED)) {
                if (!(w->style & WS_MINIMIZED))
                    saveRestore(w);
                // Positions are relative to the parent, so filling it means origin 0,0 and the
                // parent's size.
                Window *p = win(w->parent);
                swp.x = 0; swp.y = 0;
                swp.cx = p ? p->cx : w->cx; swp.cy = p ? p->cy : w->cy;
                swp.fl |= SWP_MOVE | SWP_SIZE;
            }
        } else if (mm & SWP_RESTORE) {
            if (w->style & (WS_MINIMIZED | WS_MAXIMIZED)) {
                RECTL r = restoreOf(w);
                // xRight and yTop hold width and height here, so they are copied without
                // subtracting.
                swp.x = r.xLeft; swp.y = r.yBottom; swp.cx = r.xRight; swp.cy = r.yTop;
                swp.fl |= SWP_MOVE | SWP_SIZE;
            }
        }
    }
    // Both messages get a pointer to swp, and what the window procedure writes there is what gets
    // applied. They are sent without the lock because a procedure may call back into the window
    // manager. swp is a copy, so the caller's array stays as it was.
    if (frame && (swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)))
        sendMsg(hwnd, WM_MINMAXFRAME, &swp, nullptr);
    if (!(swp.fl & SWP_NOADJUST) && (swp.fl & (SWP_MOVE | SWP_SIZE | SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)))
        sendMsg(hwnd, WM_ADJUSTWINDOWPOS, &swp, nullptr);
    // A handler may have overwritten the handle; the rest of the change belongs to the original
    // window.
    swp.hwnd = hwnd;

    SWP aswp[2];
    bool showChanged = false, nowVisible = false, topLevel = false;
    {
        Lock l = lock();
        // Looked up afresh: the procedures just called may have destroyed the window, and the
        // earlier pointer would dangle.
        Window *w = win(hwnd);
        if (!w)
            return false;
        Window *p = win(w->parent);
        SWP old{};
        old.hwnd = hwnd;
        old.x = w->x; old.y = w->y; old.cx = w->cx; old.cy = w->cy;
        old.fl = ((w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE) | ((w->style & WS_MINIMIZED) ? SWP_MINIMIZE : 0)
                 | ((w->style & WS_MAXIMIZED) ? SWP_MAXIMIZE : 0);
        // A size below zero, from the caller or from a handler, becomes an empty window.
        if (swp.cx < 0) swp.cx = 0;
        if (swp.cy < 0) swp.cy = 0;
        bool wasVisible = visibleChain(w);
        // Compares with the current values instead of trusting the flags, so a request for the
        // same place causes no repaint and no move or size notice.
        bool moved = (swp.fl & SWP_MOVE) && (swp.x != w->x || swp.y != w->y);
        bool sized = (swp.fl & SWP_SIZE) && (swp.cx != w->cx || swp.cy != w->cy);
        bool redraw = !(swp.fl & SWP_NOREDRAW);
        // Must come before the new position is stored, because the parent has to repaint the area
        // the window is leaving. A window with its own surface leaves no such hole in its parent's
        // picture.
        if (wasVisible && redraw && (moved || sized || (swp.fl & SWP_HIDE)) && !w->surface)
            invalidateParentArea(w);
        if (moved) { w->x = swp.x; w->y = swp.y; }
        if (sized) { w->cx = swp.cx; w->cy = swp.cy; }
        if ((swp.fl & SWP_ZORDER) && p) {
            HWND behind = swp.hwndInsertBehind;
            if (behind != hwnd) {
                Window *b = win(behind);
                // A handle that is gone or belongs to another parent gives no usable place, so the
                // window goes on top.
                if (behind != HWND_TOP && behind != HWND_BOTTOM && !(b && b->parent == w->parent))
                    behind = HWND_TOP;
                unlinkChild(p, hwnd);
                insertChild(p, hwnd, behind);
                if (w->surface)
                    syncSurfaceStack(w);
                if (redraw && visibleChain(w) && !w->surface)
                    invalidateLocked(w, nullptr, true);
            }
        }
        // Same precedence as the geometry above: minimize before maximize before restore. The two
        // bits exclude each other.
        if (swp.fl & SWP_MINIMIZE)
            w->style = (w->style | WS_MINIMIZED) & ~WS_MAXIMIZED;
        else if (swp.fl & SWP_MAXIMIZE)
            w->style = (w->style | WS_MAXIMIZED) & ~WS_MINIMIZED;
        else if (swp.fl & SWP_RESTORE)
            w->style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
        bool visBefore = (w->style & WS_VISIBLE) != 0;
        if (swp.fl & SWP_SHOW)
            w->style |= WS_VISIBLE;
        else if (swp.fl & SWP_HIDE)
            w->style &= ~WS_VISIBLE;
        bool visAfter = (w->style & WS_VISIBLE) != 0;
        // Looks at the window's own bit, not its parents': showing a child of a hidden frame
        // counts as a change, and showing a window twice does not.
        showChanged = visBefore != visAfter;
        nowVisible = visAfter;
        topLevel = w->parent == HWND_DESKTOP;
        if (w->surface) {
            // The driver takes corners, not a size, hence the sums.
            if (moved || sized)
                driver().setSurfaceRect(hwnd, RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy});
            if (showChanged)
                driver().showSurface(hwnd, visAfter);
        }
        // A window just shown or resized is repainted whole. One that merely moved is repainted
        // only without a surface of its own, since a surface carries its contents along.
        if (visibleChain(w) && redraw) {
            if (showChanged && visAfter)
                invalidateLocked(w, nullptr, true);
            else if (sized || (moved && !w->surface))
                invalidateLocked(w, nullptr, true);
        }
        // Mouse input must not stay captured by a window inside a tree that has just been hidden.
        if (showChanged && !visAfter && st().capture && isDescendant(st().capture, hwnd))
            st().capture = 0;
        if (showChanged && (w->surface || !visAfter))
            syncInputGrab();
        aswp[0] = swp;
        // The new entry reports what was really applied, with move and size flags dropped where
        // nothing changed. If no flag is left, WM_WINDOWPOSCHANGED is not sent at all.
        aswp[0].x = w->x; aswp[0].y = w->y; aswp[0].cx = w->cx; aswp[0].cy = w->cy;
        aswp[1] = old;
        if (!moved) aswp[0].fl &= ~SWP_MOVE;
        if (!sized) aswp[0].fl &= ~SWP_SIZE;
    }
    if (showChanged)
        sendMsg(hwnd, WM_SHOW, MPFROMSHORT(nowVisible ? TRUE : FALSE), nullptr);
    if (aswp[0].fl & (SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW | SWP_HIDE | SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE))
        sendMsg(hwnd, WM_WINDOWPOSCHANGED, aswp, nullptr);
    ULONG act = swp.fl & (SWP_ACTIVATE | SWP_DEACTIVATE);
    // A top-level window that goes away passes the activation on; a child
    // that is hidden (a notebook page) leaves its frame active.
    if (showChanged && !nowVisible && topLevel)
        act |= SWP_DEACTIVATE;
    if (act)
        activations.push_back({hwnd, act});
    return true;
}

// Runs with the lock free, as WinSetActiveWindow and WinFocusChange are called without it; the
// lock is taken just to pick the successor.
void applyActivations(const std::vector<std::pair<HWND, ULONG>> &acts)
{
    for (auto &a : acts) {
        if (a.second & SWP_ACTIVATE) {
            WinSetActiveWindow(HWND_DESKTOP, a.first);
        } else if (a.second & SWP_DEACTIVATE) {
            HWND next;
            {
                Lock l = lock();
                HWND top = topLevelOf(a.first);
                // Only the active window has an activation to pass on. Hiding a window in the
                // background must not move the focus.
                if (!top || st().active != top)
                    continue;
                next = nextActiveCandidate(top);
            }
            if (next)
                WinSetActiveWindow(HWND_DESKTOP, next);
            else
                WinFocusChange(HWND_DESKTOP, 0, 0);
        }
    }
}

} // namespace
} // namespace os2::wm

using namespace os2::wm;

// A batch of one: checks, messages and activation are those of WinSetMultWindowPos.
extern "C" BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y,
                                         LONG cx, LONG cy, ULONG fl)
{
    SWP swp{};
    swp.fl = fl;
    swp.x = x; swp.y = y; swp.cx = cx; swp.cy = cy;
    swp.hwndInsertBehind = hwndInsertBehind;
    swp.hwnd = hwnd;
    return WinSetMultWindowPos(0, &swp, 1);
}

// Works in a fixed order: check the handles, place each window, hand the foreign changes to the
// driver in one call, send their notices, then activate. Activation comes last so that it sees the
// final order and visibility. An empty batch succeeds, even with a null array.
extern "C" BOOL APIENTRY WinSetMultWindowPos(HAB hab, PSWP pswp, ULONG cswp)
{
    if (!pswp && cswp) {
        Lock l = lock();
        setError(PMERR_PARAMETER_OUT_OF_RANGE);
        return FALSE;
    }
    {
        // The whole batch is refused when one of its windows is gone.
        Lock l = lock();
        for (ULONG i = 0; i < cswp; ++i)
            if (!winOrError(pswp[i].hwnd))
                return FALSE;
    }
    std::vector<ForeignOp> batch;
    std::vector<std::pair<HWND, ULONG>> acts;
    std::vector<ForeignChange> changes;
    BOOL ok = TRUE;
    // A window can still vanish here, destroyed by a message of an earlier one. The result is then
    // FALSE, but the remaining windows are placed all the same.
    for (ULONG i = 0; i < cswp; ++i)
        if (!setPos(pswp[i], batch, acts, changes))
            ok = FALSE;
    if (!batch.empty()) {
        Lock l = lock();
        driver().applyForeign(batch);
    }
    // Other programs' windows are told of their change as ours are, so
    // the send-message hooks of every program see it.
    for (ForeignChange &ch : changes)
        sendMsg(ch.aswp[0].hwnd, WM_WINDOWPOSCHANGED, ch.aswp, nullptr);
    applyActivations(acts);
    return ok;
}

extern "C" BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w || !pswp)
        return FALSE;
    memset(pswp, 0, sizeof *pswp);
    pswp->fl = ((w->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE) | ((w->style & WS_MINIMIZED) ? SWP_MINIMIZE : 0)
               | ((w->style & WS_MAXIMIZED) ? SWP_MAXIMIZE : 0);
    pswp->x = w->x; pswp->y = w->y; pswp->cx = w->cx; pswp->cy = w->cy;
    HWND above = siblingAbove(w);
    // Names the sibling directly above, or HWND_TOP for the uppermost window, so the result can be
    // handed back to WinSetWindowPos to keep the same order.
    pswp->hwndInsertBehind = above ? above : HWND_TOP;
    pswp->hwnd = hwnd;
    return TRUE;
}


namespace os2test {

// Where a minimized or maximized window goes back to, as a rectangle.
bool restoreRect(HWND hwnd, RECTL *rc)
{
    using namespace os2::wm;
    Lock l = lock();
    Window *w = win(hwnd);
    if (!w || !(w->style & (WS_MINIMIZED | WS_MAXIMIZED)) || !rc)
        return false;
    // Turns position and size into corners: {10,20,300,200} is returned as {10,20,310,220}. A
    // window in its normal state has no such place and gives false.
    RECTL r = restoreOf(w);
    *rc = RECTL{r.xLeft, r.yBottom, r.xLeft + r.xRight, r.yBottom + r.yTop};
    return true;
}

} // namespace os2test
