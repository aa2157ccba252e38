// foreign.cpp - other programs' top-level windows as children of the
// desktop, kept in step with what the driver reports.
#include "wmstate.hpp"
#include "os2test_wm.h"
#include "bsedos.h"
#include "dosinternal.hpp"

namespace os2::wm {
namespace {

void applyInfo(Window *w, const ForeignInfo &info)
{
    w->finfo = info;
    w->x = info.rc.xLeft;
    w->y = info.rc.yBottom;
    w->cx = info.rc.xRight - info.rc.xLeft;
    w->cy = info.rc.yTop - info.rc.yBottom;
    // A minimized window is an icon, as on PM: an icon-sized place at the
    // corner of the place it returns to.
    w->hasRestore = info.minimized;
    if (info.minimized) {
        w->restore = RECTL{w->x, w->y, w->cx, w->cy};
        w->cx = w->cy = kForeignIconSize;
    }
    w->text = info.title;
    w->style = (w->style & ~(WS_VISIBLE | WS_MINIMIZED | WS_MAXIMIZED)) | (info.visible ? WS_VISIBLE : 0)
               | (info.minimized ? WS_MINIMIZED : 0) | (info.maximized ? WS_MAXIMIZED : 0);
}

HWND createLocked(const ForeignInfo &info)
{
    State &s = st();
    auto w = std::make_unique<Window>();
    HWND hwnd = allocHandle();
    w->hwnd = hwnd;
    w->cls = findClass("#ForeignTop");
    w->pfn = foreignProc;
    w->foreign = true;
    w->parent = HWND_DESKTOP;
    applyInfo(w.get(), info);
    s.windows[hwnd] = std::move(w);
    insertChild(win(HWND_DESKTOP), hwnd, HWND_TOP);
    s.foreignById[info.id] = hwnd;
    return hwnd;
}

// What another program's window does is sent to its handle as PM would
// send it, so that the send-message hooks of every program see it.
void sendAsPM(HWND hwnd, ULONG msg, const ForeignInfo *before, const ForeignInfo *after)
{
    if (msg != WM_WINDOWPOSCHANGED) {
        WinSendMsg(hwnd, msg, nullptr, nullptr);
        return;
    }
    SWP aswp[2] = {};
    const ForeignInfo *infos[2] = {after, before};
    for (int i = 0; i < 2; i++) {
        const RECTL &rc = infos[i]->rc;
        aswp[i].x = rc.xLeft;
        aswp[i].y = rc.yBottom;
        aswp[i].cx = rc.xRight - rc.xLeft;
        aswp[i].cy = rc.yTop - rc.yBottom;
        aswp[i].hwnd = hwnd;
    }
    aswp[0].fl = SWP_MOVE | SWP_SIZE;
    if (after->visible != before->visible)
        aswp[0].fl |= after->visible ? SWP_SHOW : SWP_HIDE;
    if (after->minimized && !before->minimized)
        aswp[0].fl |= SWP_MINIMIZE;
    if (after->maximized && !before->maximized)
        aswp[0].fl |= SWP_MAXIMIZE;
    if ((before->minimized || before->maximized) && !after->minimized && !after->maximized)
        aswp[0].fl |= SWP_RESTORE;
    WinSendMsg(hwnd, WM_WINDOWPOSCHANGED, MPFROMP(aswp), nullptr);
    if (after->visible != before->visible)
        WinSendMsg(hwnd, WM_SHOW, MPFROMLONG(after->visible), nullptr);
}

// A started program's first window takes the place and state its start
// asked for, once it is shown and its process is known (a program may
// tell its pid after it maps the window). It is carried out by the same
// operations as any other change of the window, in the order a frame
// takes them (the place first, so that a maximized window returns to
// it); the driver's reports then tell everyone, hooks included, as when
// the program moves itself.
void placeStarted(Window *w, std::vector<ForeignOp> &batch)
{
    if (w->foreignPlaced || !w->finfo.pid || !w->finfo.visible)
        return;
    w->foreignPlaced = true;
    PendingPlacement pp{};
    if (!takePendingPlacement(w->finfo.pid, &pp))
        return;
    bool sized = (pp.control & SSF_CONTROL_SETPOS) && pp.cx > 0 && pp.cy > 0;
    auto op = [&](ULONG fl, LONG x, LONG y) {
        ForeignOp o;
        o.id = w->finfo.id;
        o.fl = fl;
        LONG cx = sized ? pp.cx : w->cx, cy = sized ? pp.cy : w->cy;
        o.rc = RECTL{x, y, x + cx, y + cy};
        batch.push_back(o);
    };
    if (w->foreignTouched) {
        // Placed and shown by us meanwhile: only the size it was started
        // with is still to come, on the lower left corner it has.
        if (sized)
            op(SWP_MOVE | SWP_SIZE, w->x, w->y);
        return;
    }
    if (pp.control & SSF_CONTROL_SETPOS)
        op(SWP_MOVE | (sized ? SWP_SIZE : 0), pp.x, pp.y);
    ULONG state = (pp.control & SSF_CONTROL_INVISIBLE)  ? SWP_HIDE
                  : (pp.control & SSF_CONTROL_MINIMIZE) ? SWP_MINIMIZE
                  : (pp.control & SSF_CONTROL_MAXIMIZE) ? SWP_MAXIMIZE
                                                        : 0;
    if (state)
        op(state, w->x, w->y);
    if (pp.fgbg == SSF_FGBG_FORE && !(pp.control & (SSF_CONTROL_INVISIBLE | SSF_CONTROL_MINIMIZE)))
        op(SWP_ACTIVATE, w->x, w->y);
}

} // namespace

std::vector<HWND> restackLocked(const std::vector<ULONG> &ids);

void foreignCreatedImpl(const ForeignInfo &info)
{
    HWND hwnd;
    bool created = false;
    ForeignInfo before;
    bool moved = false;
    {
        Lock l = lock();
        if (!win(HWND_DESKTOP) || !info.id)
            return;
        auto it = st().foreignById.find(info.id);
        if (it != st().foreignById.end() && win(it->second)) {
            hwnd = it->second;
            before = win(hwnd)->finfo;
            moved = !sameRect(before.rc, info.rc) || before.visible != info.visible ||
                    before.minimized != info.minimized || before.maximized != info.maximized;
            applyInfo(win(hwnd), info);
        } else {
            hwnd = createLocked(info);
            created = true;
        }
        std::vector<ForeignOp> batch;
        placeStarted(win(hwnd), batch);
        if (!batch.empty())
            driver().applyForeign(batch);
    }
    if (created)
        sendAsPM(hwnd, WM_CREATE, nullptr, nullptr);
    else if (moved)
        sendAsPM(hwnd, WM_WINDOWPOSCHANGED, &before, &info);
}

void foreignChangedImpl(const ForeignInfo &info)
{
    foreignCreatedImpl(info);
}

void foreignDestroyedImpl(ULONG id)
{
    HWND hwnd;
    {
        Lock l = lock();
        auto it = st().foreignById.find(id);
        if (it == st().foreignById.end())
            return;
        hwnd = it->second;
        if (!win(hwnd)) {
            st().foreignById.erase(it);
            return;
        }
    }
    sendAsPM(hwnd, WM_DESTROY, nullptr, nullptr);
    {
        Lock l = lock();
        auto it = st().foreignById.find(id);
        if (it == st().foreignById.end() || it->second != hwnd)
            return;
        st().foreignById.erase(it);
        Window *w = win(hwnd);
        if (!w)
            return;
        windowGoneFocus(hwnd);
        timersOfWindowGone(hwnd);
        dropQueueMessages(hwnd);
        unlinkChild(win(HWND_DESKTOP), hwnd);
        for (auto &x : st().windows)
            if (x.second->owner == hwnd)
                x.second->owner = 0;
    }
    Lock l = lock();
    st().windows.erase(hwnd);
}

void foreignStackingImpl(const std::vector<ULONG> &ids)
{
    std::vector<HWND> restacked;
    {
        Lock l = lock();
        restacked = restackLocked(ids);
    }
    // A restack by the window manager or another program is a change of
    // z-order, which PM tells the window and the send-message hooks.
    for (HWND hwnd : restacked) {
        SWP aswp[2] = {};
        if (!WinQueryWindowPos(hwnd, &aswp[0]))
            continue;
        aswp[1] = aswp[0];
        aswp[0].fl = SWP_ZORDER;
        WinSendMsg(hwnd, WM_WINDOWPOSCHANGED, MPFROMP(aswp), nullptr);
    }
}

// The foreign windows put in the driver's order; returns those whose
// window above them changed (lock held).
std::vector<HWND> restackLocked(const std::vector<ULONG> &ids)
{
    std::vector<HWND> changed;
    Window *d = win(HWND_DESKTOP);
    if (!d)
        return changed;
    std::map<HWND, HWND> aboveBefore;
    for (size_t i = 0; i < d->children.size(); ++i)
        aboveBefore[d->children[i]] = i ? d->children[i - 1] : 0;
    // The places foreign windows hold among the desktop's children are
    // refilled in the driver's order; our own windows keep their places.
    std::vector<HWND> order;
    for (ULONG id : ids) {
        auto it = st().foreignById.find(id);
        if (it != st().foreignById.end())
            order.push_back(it->second);
    }
    std::vector<HWND> rest;
    for (HWND c : d->children)
        if (win(c) && win(c)->foreign && std::find(order.begin(), order.end(), c) == order.end())
            rest.push_back(c);
    order.insert(order.end(), rest.begin(), rest.end());
    size_t k = 0;
    for (HWND &c : d->children)
        if (win(c) && win(c)->foreign && k < order.size())
            c = order[k++];
    for (size_t i = 0; i < d->children.size(); ++i) {
        HWND c = d->children[i];
        if (win(c) && win(c)->foreign && aboveBefore[c] != (i ? d->children[i - 1] : 0))
            changed.push_back(c);
    }
    return changed;
}

} // namespace os2::wm

namespace os2 {

HWND wmHwndFromForeign(ULONG id)
{
    wm::Lock l = wm::lock();
    auto it = wm::st().foreignById.find(id);
    return it == wm::st().foreignById.end() ? 0 : it->second;
}

bool wmForeignInfo(HWND hwnd, ForeignInfo *info)
{
    wm::Lock l = wm::lock();
    wm::Window *w = wm::win(hwnd);
    if (!w || !w->foreign)
        return false;
    if (info)
        *info = w->finfo;
    return true;
}

bool wmIsForeign(HWND hwnd)
{
    wm::Lock l = wm::lock();
    wm::Window *w = wm::win(hwnd);
    return w && w->foreign;
}

} // namespace os2

namespace os2test {

bool isForeign(HWND hwnd)
{
    return os2::wmIsForeign(hwnd);
}

} // namespace os2test
