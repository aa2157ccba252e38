// foreign.cpp - other programs' top-level windows as children of the
// desktop, kept in step with what the driver reports.
#include "wmstate.hpp"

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

void notify(HWND hwnd, ForeignEvent what)
{
    ForeignObserver fn;
    {
        Lock l = lock();
        fn = st().foreignObserver;
    }
    if (fn && hwnd)
        fn(hwnd, what);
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

bool sameRect(const RECTL &a, const RECTL &b)
{
    return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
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

} // namespace

std::vector<HWND> restackLocked(const std::vector<ULONG> &ids);

void foreignCreatedImpl(const ForeignInfo &info)
{
    HWND hwnd;
    ForeignEvent what;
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
            what = FOREIGN_CHANGED;
        } else {
            hwnd = createLocked(info);
            what = FOREIGN_CREATED;
        }
    }
    if (what == FOREIGN_CREATED)
        sendAsPM(hwnd, WM_CREATE, nullptr, nullptr);
    else if (moved)
        sendAsPM(hwnd, WM_WINDOWPOSCHANGED, &before, &info);
    notify(hwnd, what);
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
    notify(hwnd, FOREIGN_DESTROYED);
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

std::vector<HWND> wmForeignWindows()
{
    wm::Lock l = wm::lock();
    std::vector<HWND> v;
    if (wm::Window *d = wm::win(HWND_DESKTOP))
        for (HWND c : d->children)
            if (wm::win(c) && wm::win(c)->foreign)
                v.push_back(c);
    return v;
}

void wmSetForeignObserver(ForeignObserver fn)
{
    wm::Lock l = wm::lock();
    wm::st().foreignObserver = fn;
}

} // namespace os2
