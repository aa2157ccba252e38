// paint.cpp - update areas, WM_PAINT, and presentation spaces on windows.
//
// An update area is kept as one bounding rectangle per window. A window
// paints into its top-level window's driver surface through a PS that the
// GPI makes for it (clipped to the window's visible part); ending the PS
// flushes what was painted to the driver.
#include "wmstate.hpp"
#include "gpi_bridge.hpp"

namespace os2::wm {

// The caller holds the lock. The rectangle is in the window's own coordinates, null meaning the
// whole window, and is clipped to the window before anything is stored. A window with a hidden
// ancestor collects no update area, and foreign windows, the desktop and the object window are
// passed over as well.
void invalidateLocked(Window *w, const RECTL *rc, bool children)
{
    if (!w || w->foreign || w->hwnd == HWND_DESKTOP || w->hwnd == HWND_OBJECT || !visibleChain(w))
        return;
    RECTL whole{0, 0, w->cx, w->cy};
    RECTL r = rc ? rectIntersect(*rc, whole) : whole;
    if (rectEmpty(r))
        return;
    // One rectangle has to cover both areas, so it can grow past what was asked for: (0,0,10,10)
    // joined with (50,50,60,60) becomes (0,0,60,60).
    w->update = w->hasUpdate ? rectUnion(w->update, r) : r;
    w->hasUpdate = true;
    if (w->queue) {
        w->queue->qsNew |= QS_PAINT;
        w->queue->cv.notify_all();
    }
    // A parent without WS_CLIPCHILDREN can paint over its children, so they are invalidated even
    // when the caller did not ask for it.
    if (!children && (w->style & WS_CLIPCHILDREN))
        return;
    for (HWND c : w->children) {
        Window *k = win(c);
        if (!k || !(k->style & WS_VISIBLE))
            continue;
        RECTL kr{k->x, k->y, k->x + k->cx, k->y + k->cy};
        RECTL i = rectIntersect(r, kr);
        if (rectEmpty(i))
            continue;
        // The overlap is moved into the child's coordinates. With r = (10,10,50,50) and a 100 by
        // 100 child at (30,20), the overlap is (30,20,50,50) and the child gets (0,0,20,30).
        RECTL in{i.xLeft - k->x, i.yBottom - k->y, i.xRight - k->x, i.yTop - k->y};
        invalidateLocked(k, &in, true);
    }
}

// Besides clearing the area this sets paintBegun, which is how WinUpdateWindow learns that a
// WM_PAINT handler dealt with the update itself. The caller holds the lock.
void validateLocked(Window *w)
{
    w->hasUpdate = false;
    w->update = RECTL{0, 0, 0, 0};
    w->paintBegun = true;
}

// Invalidates what the window covers in its parent. Children are included, so siblings that
// overlap the rectangle are repainted too.
void invalidateParentArea(Window *w)
{
    Window *p = win(w->parent);
    if (!p || p->hwnd == HWND_DESKTOP || p->hwnd == HWND_OBJECT)
        return;   // top-level surfaces are kept by the driver
    RECTL r{w->x, w->y, w->x + w->cx, w->y + w->cy};
    invalidateLocked(p, &r, true);
}

namespace {

// What is remembered about a PS between the calls that open and close it. The flags decide whether
// WinEndPaint destroys the PS, forgets it or leaves it for WinReleasePS.
struct PsRec {
    HWND hwnd = 0;
    bool fromGetPS = false;   // WinGetPS: lives until WinReleasePS
    bool inPaint = false;     // between WinBeginPaint and WinEndPaint
    bool ownedByPaint = false;// created by WinBeginPaint
    RECTL rcPaint{0, 0, 0, 0};
};
// Callers hold the window lock while they use the map or an iterator into it.
std::map<HPS, PsRec> &psRecs()
{
    static std::map<HPS, PsRec> m;
    return m;
}

// Works out where a window lies in its top-level surface and how much of it may be painted. The
// clip comes in, and rcClip goes out, in window coordinates; rcWindow is relative to the top-level
// window. Without a surface, or when the window is not visible, the target stays unset and
// rcWindow starts at (0,0). The caller holds the lock.
PaintTarget buildTarget(Window *w, RECTL clip)
{
    PaintTarget pt;
    pt.hwnd = w->hwnd;
    RECTL whole{0, 0, w->cx, w->cy};
    clip = rectIntersect(clip, whole);
    HWND top = topLevelOf(w->hwnd);
    Window *t = win(top);
    if (!t || !t->surface || !visibleChain(w)) {
        pt.rcWindow = whole;
        pt.rcClip = clip;
        return pt;
    }
    // Both origins are on the screen, so their difference is the offset within the surface: a
    // window at (130,90) in a top-level window at (100,50) gets ox = 30 and oy = 40.
    POINTL ow = screenOrigin(w), ot = screenOrigin(t);
    LONG ox = ow.x - ot.x, oy = ow.y - ot.y;
    pt.rcWindow = RECTL{ox, oy, ox + w->cx, oy + w->cy};
    // The visible part: inside every ancestor up to the top-level.
    RECTL vis = pt.rcWindow;
    // The walk stops short of the top-level window, whose own bounds are applied after the loop.
    for (Window *p = win(w->parent); p && p != t && p->hwnd != HWND_DESKTOP; p = win(p->parent)) {
        POINTL op = screenOrigin(p);
        vis = rectIntersect(vis, RECTL{op.x - ot.x, op.y - ot.y, op.x - ot.x + p->cx, op.y - ot.y + p->cy});
    }
    vis = rectIntersect(vis, RECTL{0, 0, t->cx, t->cy});
    // Back to window coordinates. With the offset (30,40), a 200 by 200 window in a 100 by 100
    // top-level window has vis = (30,40,100,100), which becomes (0,0,70,60).
    RECTL visW{vis.xLeft - ox, vis.yBottom - oy, vis.xRight - ox, vis.yTop - oy};
    if (rectEmpty(vis))
        visW = RECTL{0, 0, 0, 0};
    pt.rcClip = rectIntersect(clip, visW);
    pt.target = driver().surface(top);
    pt.surfaceHeight = t->cy;
    return pt;
}

// Takes a rectangle in window coordinates and shifts it by the window's screen origin for the
// driver. An empty rectangle, a window that is gone or a missing surface makes it do nothing, so
// callers need not check first. The caller holds the lock.
void flushWindowRect(HWND hwnd, RECTL rc)
{
    Window *w = win(hwnd);
    if (!w || rectEmpty(rc))
        return;
    HWND top = topLevelOf(hwnd);
    Window *t = win(top);
    if (!t || !t->surface)
        return;
    POINTL o = screenOrigin(w);
    driver().flush(top, RECTL{rc.xLeft + o.x, rc.yBottom + o.y, rc.xRight + o.x, rc.yTop + o.y});
}

// The target is worked out under the lock and handed to the GPI as a finished value after the lock
// is released. An unknown window gives 0.
HPS createPS(HWND hwnd, RECTL clip)
{
    PaintTarget pt;
    {
        Lock l = lock();
        Window *w = winOrError(hwnd);
        if (!w)
            return 0;
        pt = buildTarget(w, clip);
    }
    return gpiCreateWindowPS(pt);
}

} // namespace
} // namespace os2::wm

using namespace os2::wm;
using os2::gpiCreateWindowPS;
using os2::gpiDestroyWindowPS;

extern "C" BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL pwrc, BOOL fIncludeChildren)
{
    Lock l = lock();
    if (!hwnd)
        hwnd = HWND_DESKTOP;
    Window *w = winOrError(hwnd);
    if (!w)
        return FALSE;
    // invalidateLocked ignores the desktop, so a screen-wide request has to be spread over the
    // top-level windows here.
    if (hwnd == HWND_DESKTOP) {
        // The whole screen: every top-level window of ours.
        for (HWND c : w->children) {
            Window *k = win(c);
            if (!k || k->foreign)
                continue;
            if (pwrc) {
                // From screen to window coordinates: (100,100,200,200) for a window at (150,120)
                // becomes (-50,-20,50,80), and invalidateLocked then cuts off the negative part.
                RECTL in{pwrc->xLeft - k->x, pwrc->yBottom - k->y, pwrc->xRight - k->x, pwrc->yTop - k->y};
                invalidateLocked(k, &in, true);
            } else {
                invalidateLocked(k, nullptr, true);
            }
        }
        return TRUE;
    }
    invalidateLocked(w, pwrc, fIncludeChildren != FALSE);
    return TRUE;
}

extern "C" BOOL APIENTRY WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return FALSE;
    std::vector<Window *> todo{w};
    // The list grows while it is walked, so it is indexed; a push_back could invalidate iterators.
    for (size_t i = 0; i < todo.size(); ++i) {
        Window *x = todo[i];
        if (!prcl) {
            validateLocked(x);
        } else if (x->hasUpdate) {
            RECTL r = *prcl;
            if (x != w) {   // into the child's coordinates
                POINTL ow = screenOrigin(w), ox = screenOrigin(x);
                r = RECTL{r.xLeft + ow.x - ox.x, r.yBottom + ow.y - ox.y, r.xRight + ow.x - ox.x, r.yTop + ow.y - ox.y};
            }
            RECTL rest;
            WinSubtractRect(0, &rest, &x->update, &r);
            x->update = rest;
            x->hasUpdate = !rectEmpty(rest);
            // Set even when some area remains, so that a WinUpdateWindow waiting on this window's
            // WM_PAINT keeps the remainder instead of clearing it.
            x->paintBegun = true;
        }
        if (fIncludeChildren)
            for (HWND c : x->children)
                if (Window *k = win(c))
                    todo.push_back(k);
    }
    return TRUE;
}

extern "C" BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return FALSE;
    if (prcl)
        *prcl = w->hasUpdate ? w->update : RECTL{0, 0, 0, 0};
    return w->hasUpdate ? TRUE : FALSE;
}

// Gathers the windows with an update area under the lock, parents before their children, then
// sends each WM_PAINT with the lock released. Handles are kept rather than pointers because a
// handler may destroy windows further down the list.
extern "C" BOOL APIENTRY WinUpdateWindow(HWND hwnd)
{
    std::vector<HWND> order;
    {
        Lock l = lock();
        Window *w = winOrError(hwnd);
        if (!w)
            return FALSE;
        std::vector<Window *> todo{w};
        for (size_t i = 0; i < todo.size(); ++i) {
            if (todo[i]->hasUpdate)
                order.push_back(todo[i]->hwnd);
            for (auto it = todo[i]->children.rbegin(); it != todo[i]->children.rend(); ++it)
                if (Window *k = win(*it))
                    if (k->style & WS_VISIBLE)
                        todo.push_back(k);
        }
    }
    for (HWND h : order) {
        {
            Lock l = lock();
            Window *w = win(h);
            // An earlier handler may have destroyed this window or validated its area.
            if (!w || !w->hasUpdate)
                continue;
            w->paintBegun = false;
        }
        sendMsg(h, WM_PAINT, nullptr, nullptr);
        Lock l = lock();
        Window *w = win(h);
        // If paintBegun is still false, the handler neither began painting nor validated, and the
        // area is dropped. Otherwise it is left alone, which preserves anything invalidated again
        // during painting.
        if (w && !w->paintBegun)
            validateLocked(w);
    }
    return TRUE;
}

extern "C" HPS APIENTRY WinGetPS(HWND hwnd)
{
    // In effect no clip: buildTarget reduces it to the window, so painting is not limited to the
    // update area as it is with WinBeginPaint.
    HPS hps = createPS(hwnd, RECTL{-0x7fffffff, -0x7fffffff, 0x7fffffff, 0x7fffffff});
    if (!hps)
        return 0;
    Lock l = lock();
    PsRec r;
    r.hwnd = hwnd;
    r.fromGetPS = true;
    psRecs()[hps] = r;
    return hps;
}

extern "C" BOOL APIENTRY WinReleasePS(HPS hps)
{
    HWND hwnd;
    {
        Lock l = lock();
        auto it = psRecs().find(hps);
        // A PS made by WinBeginPaint, or one the caller brought to it, is refused here;
        // WinEndPaint deals with those.
        if (it == psRecs().end() || !it->second.fromGetPS) {
            setError(PMERR_PARAMETER_OUT_OF_RANGE);
            return FALSE;
        }
        hwnd = it->second.hwnd;
        psRecs().erase(it);
    }
    // Destroying the PS yields the rectangle that was painted, so this has to come before the
    // flush.
    RECTL painted = gpiDestroyWindowPS(hps);
    Lock l = lock();
    flushWindowRect(hwnd, painted);
    return TRUE;
}

extern "C" HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint)
{
    RECTL upd;
    {
        Lock l = lock();
        Window *w = winOrError(hwnd);
        if (!w)
            return 0;
        upd = w->hasUpdate ? w->update : RECTL{0, 0, 0, 0};
        // The area is cleared before painting starts, so an invalidation made while painting opens
        // a new area rather than being lost at the end.
        validateLocked(w);
    }
    if (prclPaint)
        *prclPaint = upd;
    bool created = false;
    if (!hps) {
        hps = createPS(hwnd, upd);
        if (!hps)
            return 0;
        created = true;
    }
    Lock l = lock();
    // This finds the record of a PS from WinGetPS, or adds a blank one for a PS the caller made
    // elsewhere.
    PsRec &r = psRecs()[hps];
    if (created) {
        r.hwnd = hwnd;
        r.ownedByPaint = true;
    }
    r.inPaint = true;
    r.rcPaint = upd;
    if (!r.hwnd)
        r.hwnd = hwnd;
    return hps;
}

// Ends painting according to where the PS came from. One made by WinBeginPaint is destroyed, one
// from WinGetPS stays usable, and for a caller's own PS only the record is dropped.
extern "C" BOOL APIENTRY WinEndPaint(HPS hps)
{
    PsRec r;
    {
        Lock l = lock();
        auto it = psRecs().find(hps);
        if (it == psRecs().end() || !it->second.inPaint) {
            setError(PMERR_PARAMETER_OUT_OF_RANGE);
            return FALSE;
        }
        r = it->second;
        if (r.ownedByPaint)
            psRecs().erase(it);
        else if (!r.fromGetPS)
            psRecs().erase(it);   // a PS of the caller's own (GpiCreatePS)
        else
            it->second.inPaint = false;
    }
    if (r.ownedByPaint) {
        RECTL painted = gpiDestroyWindowPS(hps);
        Lock l = lock();
        flushWindowRect(r.hwnd, painted);
    } else {
        Lock l = lock();
        // This PS lives on and reports no painted rectangle, so the update area saved by
        // WinBeginPaint is flushed instead.
        flushWindowRect(r.hwnd, r.rcPaint);
    }
    return TRUE;
}

extern "C" LONG APIENTRY WinScrollWindow(HWND hwnd, LONG dx, LONG dy, PRECTL prclScroll,
                                         PRECTL prclClip, HRGN hrgnUpdate, PRECTL prclUpdate, ULONG rgfsw)
{
    // Surfaces keep no copy to move bits within, so the scrolled area is
    // painted again in full; the result on screen is the same.
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return RGN_ERROR;
    RECTL r = prclScroll ? *prclScroll : RECTL{0, 0, w->cx, w->cy};
    if (prclClip)
        r = rectIntersect(r, *prclClip);
    if (rgfsw & SW_SCROLLCHILDREN) {
        for (HWND c : w->children)
            if (Window *k = win(c)) {
                RECTL kr{k->x, k->y, k->x + k->cx, k->y + k->cy};
                if (!prclScroll || !rectEmpty(rectIntersect(kr, *prclScroll))) {
                    k->x += dx;
                    k->y += dy;
                }
            }
    }
    // This comes after the children have moved, so the overlap with each child is computed at its
    // new position.
    invalidateLocked(w, &r, true);
    if (prclUpdate)
        *prclUpdate = r;
    return rectEmpty(r) ? RGN_NULL : RGN_RECT;
}

// ---- for presentation spaces on window device contexts ---------------------------------

namespace os2 {

// Gives the target for the whole window, whatever its update area is.
bool wmPaintTargetOf(HWND hwnd, PaintTarget *pt)
{
    wm::Lock l = wm::lock();
    wm::Window *w = wm::win(hwnd);
    if (!w || !pt)
        return false;
    *pt = wm::buildTarget(w, RECTL{-0x7fffffff, -0x7fffffff, 0x7fffffff, 0x7fffffff});
    return true;
}

void wmFlushPainted(HWND hwnd, const RECTL &rcWindow)
{
    wm::Lock l = wm::lock();
    wm::flushWindowRect(hwnd, rcWindow);
}

} // namespace os2
