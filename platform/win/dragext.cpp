// dragext.cpp - drags that come from other programs (through the driver):
// files offered by a file manager become a drag of DRM_OS2FILE items, so
// the drop code of the program handles them as any drag of files.
//
// One thread of the window manager does the work in order: it owns the
// drag information while the drag lasts and sends the DM_* messages like
// the drag loop does.
#include "os2.h"
#include "dosinternal.hpp"
#include "drag.hpp"
#include "wm.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace os2 {
namespace {

struct Work {
    ExternalDragKind kind;
    ULONG token;
    std::vector<std::string> paths;
    POINTL pt;
    ExternalDragReply reply;
    void *ctx;
};

// Never destroyed: the thread waits on them until the process ends.
struct Queue {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<Work> work;
    bool running = false;
};
Queue &q()
{
    static Queue *s = new Queue;
    return *s;
}

struct Current {
    PDRAGINFO pdinfo = nullptr;
    std::vector<HSTR> strings;   // ours even when the target freed the drag information
    HWND over = NULLHANDLE;
    bool accepted = false;
};

void freeDrag(Current &c)
{
    for (HSTR h : c.strings)
        DrgDeleteStrHandle(h);
    if (c.pdinfo)
        DrgFreeDraginfo(c.pdinfo);
    c = Current();
}

// "C:\DIR\NAME" -> "C:\DIR\" and "NAME".
bool splitOs2(const std::string &os2, std::string *dir, std::string *name)
{
    size_t cut = os2.find_last_of('\\');
    if (cut == std::string::npos || cut + 1 >= os2.size() || os2.size() >= CCHMAXPATH)
        return false;
    *dir = os2.substr(0, cut + 1);
    *name = os2.substr(cut + 1);
    return true;
}

PDRAGINFO buildDrag(const std::vector<std::string> &hostPaths, std::vector<HSTR> *strings)
{
    std::vector<std::pair<std::string, std::string>> items;
    for (std::string h : hostPaths) {
        // A directory may come with its separator: it is named like a file.
        while (h.size() > 1 && h.back() == '/')
            h.pop_back();
        std::string dir, name;
        if (splitOs2(os2Path(h), &dir, &name))
            items.emplace_back(dir, name);
    }
    if (items.empty())
        return nullptr;
    PDRAGINFO p = DrgAllocDraginfo(items.size());
    if (!p)
        return nullptr;
    p->hwndSource = NULLHANDLE;
    p->usOperation = DO_COPY;
    for (size_t i = 0; i < items.size(); ++i) {
        DRAGITEM di{};
        di.ulItemID = i;
        di.hstrType = DrgAddStrHandle(DRT_UNKNOWN);
        di.hstrRMF = DrgAddStrHandle("<DRM_OS2FILE,DRF_UNKNOWN>");
        di.hstrContainerName = DrgAddStrHandle(items[i].first.c_str());
        di.hstrSourceName = DrgAddStrHandle(items[i].second.c_str());
        di.fsSupportedOps = DO_COPYABLE;
        DrgSetDragitem(p, &di, sizeof di, i);
        strings->insert(strings->end(), {di.hstrType, di.hstrRMF, di.hstrContainerName, di.hstrSourceName});
    }
    return p;
}

HWND windowAt(POINTL pt)
{
    HWND h = WinWindowFromPoint(HWND_DESKTOP, &pt, TRUE);
    return (!h || h == HWND_DESKTOP || wmIsForeign(h)) ? NULLHANDLE : h;
}

void leave(Current &c)
{
    if (c.over && c.pdinfo && WinIsWindow(0, c.over))
        WinSendMsg(c.over, DM_DRAGLEAVE, MPFROMP(c.pdinfo), MPVOID);
    c.over = NULLHANDLE;
    c.accepted = false;
}

void run()
{
    HAB hab = WinInitialize(0);
    os2::wmCreateServiceQueue(hab);
    Current cur;
    for (;;) {
        Work w;
        {
            std::unique_lock<std::mutex> l(q().mu);
            q().cv.wait(l, [] { return !q().work.empty(); });
            w = std::move(q().work.front());
            q().work.pop_front();
        }
        switch (w.kind) {
        case EXT_ENTER:
            leave(cur);
            freeDrag(cur);
            cur.pdinfo = buildDrag(w.paths, &cur.strings);
            break;
        case EXT_OVER: {
            HWND target = cur.pdinfo ? windowAt(w.pt) : NULLHANDLE;
            if (target != cur.over) {
                leave(cur);
                cur.over = target;
            }
            cur.accepted = false;
            if (target) {
                cur.pdinfo->xDrop = (SHORT)w.pt.x;
                cur.pdinfo->yDrop = (SHORT)w.pt.y;
                MRESULT r = WinSendMsg(target, DM_DRAGOVER, MPFROMP(cur.pdinfo), MPFROM2SHORT(w.pt.x, w.pt.y));
                cur.accepted = SHORT1FROMMR(r) == DOR_DROP;
            }
            w.reply(w.ctx, w.kind, w.token, cur.accepted);
            break;
        }
        case EXT_LEAVE:
            leave(cur);
            freeDrag(cur);
            break;
        case EXT_DROP: {
            bool done = false;
            if (cur.over && cur.accepted && WinIsWindow(0, cur.over)) {
                WinSendMsg(cur.over, DM_DROP, MPFROMP(cur.pdinfo), MPVOID);
                done = true;
            } else {
                leave(cur);
            }
            cur.over = NULLHANDLE;
            freeDrag(cur);
            w.reply(w.ctx, w.kind, w.token, done);
            break;
        }
        }
    }
}

} // namespace

void dragExternal(ExternalDragKind kind, ULONG token, const std::vector<std::string> &hostPaths, POINTL pt,
                  ExternalDragReply reply, void *ctx)
{
    std::lock_guard<std::mutex> l(q().mu);
    if (!q().running) {
        q().running = true;
        std::thread(run).detach();
    }
    q().work.push_back(Work{kind, token, hostPaths, pt, reply, ctx});
    q().cv.notify_one();
}

} // namespace os2
