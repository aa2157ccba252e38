// drag.cpp - direct manipulation: drag information and string handles in
// shared memory, rendering strings, and the drag loop.
//
// Drag information and string handles are carved from 64 KB shared blocks
// (giveable and gettable) that the allocating process owns. A handle is an
// address; another process of the platform reaches it at the same address
// by getting the block it lies in (DosGetSharedMem on the 64 KB boundary
// below it). Every record starts with a header that names its kind and
// size, so a stale or made-up handle is refused, never followed.
//
// The loop of DrgDrag is the window manager's: it takes the pointer, sends
// DM_DRAGOVER to the window under it on every move (DM_DRAGLEAVE when it
// leaves), shows the no-drop pointer while the answer is not DOR_DROP, and
// sends DM_DROP to a window that accepted when the button comes up.
#include "os2.h"
#include "dosinternal.hpp"
#include "drag.hpp"
#include "wm.hpp"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace os2 {
namespace {

constexpr ULONG kBlock = 65536;
constexpr ULONG kBlockMagic = 0x42475244;   // "DRGB"
constexpr ULONG kLiveMagic = 0x41475244;    // "DRGA"
constexpr ULONG kFreeMagic = 0x46475244;    // "DRGF"
constexpr ULONG kVersion = 1;
constexpr ULONG kHolders = 4;

enum Kind : ULONG { KIND_DRAGINFO = 1, KIND_STRING = 2 };

struct BlockHdr {
    ULONG magic, version, size, used, live, owner;
};
struct AllocHdr {
    ULONG magic, kind, size;
    ULONG holders[kHolders];    // processes that hold a drag information
};
static_assert(sizeof(BlockHdr) % 4 == 0 && sizeof(AllocHdr) % 4 == 0, "aligned headers");

std::mutex gLock;
std::vector<uintptr_t> gOwned;   // our blocks
std::set<uintptr_t> gGot;        // other processes' blocks we mapped

ULONG roundUp4(ULONG v) { return (v + 3) & ~3u; }

BlockHdr *newBlock()
{
    PVOID p = nullptr;
    if (DosAllocSharedMem(&p, NULL, kBlock, PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE | OBJ_GETTABLE))
        return nullptr;
    auto *b = (BlockHdr *)p;
    *b = BlockHdr{kBlockMagic, kVersion, kBlock, sizeof(BlockHdr), 0, (ULONG)getpid()};
    gOwned.push_back((uintptr_t)p);
    return b;
}

void *allocate(Kind kind, ULONG size)
{
    ULONG need = sizeof(AllocHdr) + roundUp4(size);
    if (need > kBlock - sizeof(BlockHdr))
        return nullptr;
    std::lock_guard<std::mutex> g(gLock);
    BlockHdr *blk = nullptr;
    for (uintptr_t base : gOwned) {
        auto *b = (BlockHdr *)base;
        if (b->live == 0)
            b->used = sizeof(BlockHdr);
        if (b->used + need <= kBlock) {
            blk = b;
            break;
        }
    }
    if (!blk && !(blk = newBlock()))
        return nullptr;
    auto *h = (AllocHdr *)((char *)blk + blk->used);
    memset(h, 0, need);
    h->magic = kLiveMagic;
    h->kind = kind;
    h->size = roundUp4(size);
    h->holders[0] = (ULONG)getpid();
    blk->used += need;
    blk->live++;
    return h + 1;
}

// The record behind a handle of the given kind, mapping its block from
// another process when needed; nullptr for anything else.
AllocHdr *resolve(uintptr_t addr, Kind kind)
{
    if (!addr || (addr & 3))
        return nullptr;
    uintptr_t base = addr & ~(uintptr_t)(kBlock - 1);
    if (addr < base + sizeof(BlockHdr) + sizeof(AllocHdr))
        return nullptr;
    std::lock_guard<std::mutex> g(gLock);
    ULONG cb = kBlock, fl = 0;
    if (DosQueryMem((PVOID)base, &cb, &fl) || (fl & PAG_FREE)) {
        if (DosGetSharedMem((PVOID)base, PAG_READ | PAG_WRITE))
            return nullptr;
        gGot.insert(base);
        cb = kBlock;
        if (DosQueryMem((PVOID)base, &cb, &fl))
            return nullptr;
    }
    if ((fl & (PAG_SHARED | PAG_COMMIT | PAG_BASE)) != (PAG_SHARED | PAG_COMMIT | PAG_BASE) || cb < kBlock)
        return nullptr;
    auto *b = (BlockHdr *)base;
    if (b->magic != kBlockMagic || b->version != kVersion || b->size != kBlock)
        return nullptr;
    auto *h = (AllocHdr *)(addr - sizeof(AllocHdr));
    if (h->magic != kLiveMagic || h->kind != kind || h->size > kBlock ||
        addr + h->size > base + kBlock)
        return nullptr;
    return h;
}

void release(AllocHdr *h)
{
    h->magic = kFreeMagic;
    auto *b = (BlockHdr *)((uintptr_t)h & ~(uintptr_t)(kBlock - 1));
    if (b->live)
        b->live--;
}

// A drag information whose header and items are consistent.
PDRAGINFO draginfo(PDRAGINFO p)
{
    AllocHdr *h = resolve((uintptr_t)p, KIND_DRAGINFO);
    if (!h || p->cbDragitem != sizeof(DRAGITEM) ||
        p->cbDraginfo != sizeof(DRAGINFO) + (ULONG)p->cditem * sizeof(DRAGITEM) || p->cbDraginfo > h->size) {
        wmSetError(PMERR_INVALID_PARAMETERS);
        return nullptr;
    }
    return p;
}

std::string strOf(HSTR hstr)
{
    AllocHdr *h = resolve((uintptr_t)hstr, KIND_STRING);
    if (!h)
        return std::string();
    const char *s = (const char *)(h + 1);
    return std::string(s, strnlen(s, h->size));
}

std::string trim(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// "a, b ,c" -> names; false when one is empty.
bool splitNames(const std::string &s, std::vector<std::string> *out)
{
    size_t pos = 0;
    while (true) {
        size_t e = s.find(',', pos);
        std::string n = trim(s.substr(pos, e == std::string::npos ? std::string::npos : e - pos));
        if (n.empty() || n.find_first_of("<>()") != std::string::npos)
            return false;
        out->push_back(n);
        if (e == std::string::npos)
            return true;
        pos = e + 1;
    }
}

} // namespace

// Pairs of a rendering-mechanism-and-format string: "<m,f>" entries and
// "(m1,m2)x(f1,f2)" cross products, separated by commas. Empty when the
// string is malformed anywhere.
std::vector<std::pair<std::string, std::string>> parseRMF(const std::string &rmf)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t i = 0;
    auto skip = [&] {
        while (i < rmf.size() && (rmf[i] == ' ' || rmf[i] == '\t'))
            ++i;
    };
    auto group = [&](char open, char close, std::vector<std::string> *names) {
        skip();
        if (i >= rmf.size() || rmf[i] != open)
            return false;
        size_t e = rmf.find(close, i + 1);
        if (e == std::string::npos)
            return false;
        bool ok = splitNames(rmf.substr(i + 1, e - i - 1), names);
        i = e + 1;
        return ok;
    };
    skip();
    if (i >= rmf.size())
        return {};
    while (i < rmf.size()) {
        skip();
        if (i < rmf.size() && rmf[i] == '<') {
            std::vector<std::string> mf;
            if (!group('<', '>', &mf) || mf.size() != 2)
                return {};
            pairs.emplace_back(mf[0], mf[1]);
        } else {
            std::vector<std::string> mechs, fmts;
            if (!group('(', ')', &mechs))
                return {};
            skip();
            if (i >= rmf.size() || (rmf[i] != 'x' && rmf[i] != 'X'))
                return {};
            ++i;
            if (!group('(', ')', &fmts))
                return {};
            for (auto &m : mechs)
                for (auto &f : fmts)
                    pairs.emplace_back(m, f);
        }
        skip();
        if (i >= rmf.size())
            break;
        if (rmf[i] != ',')
            return {};
        ++i;
        skip();
        if (i >= rmf.size())
            return {};
    }
    return pairs;
}

} // namespace os2

using namespace os2;

extern "C" PDRAGINFO APIENTRY DrgAllocDraginfo(ULONG cditem)
{
    if (cditem == 0 || cditem > 0xffff) {
        wmSetError(PMERR_INVALID_PARAMETERS);
        return nullptr;
    }
    ULONG cb = sizeof(DRAGINFO) + cditem * sizeof(DRAGITEM);
    auto *p = (PDRAGINFO)allocate(KIND_DRAGINFO, cb);
    if (!p) {
        wmSetError(PMERR_INSUFFICIENT_MEMORY);
        return nullptr;
    }
    p->cbDraginfo = cb;
    p->cbDragitem = sizeof(DRAGITEM);
    p->usOperation = DO_DEFAULT;
    p->cditem = (USHORT)cditem;
    return p;
}

extern "C" BOOL APIENTRY DrgAccessDraginfo(PDRAGINFO pdinfo)
{
    if (!draginfo(pdinfo))
        return FALSE;
    std::lock_guard<std::mutex> g(gLock);
    AllocHdr *h = (AllocHdr *)pdinfo - 1;
    ULONG me = (ULONG)getpid();
    for (ULONG &pid : h->holders)
        if (pid == me)
            return TRUE;
    for (ULONG &pid : h->holders)
        if (pid == 0) {
            pid = me;
            return TRUE;
        }
    return TRUE;   // more processes than the record counts: access anyway
}

// Freed when the last process holding it frees it.
extern "C" BOOL APIENTRY DrgFreeDraginfo(PDRAGINFO pdinfo)
{
    if (!draginfo(pdinfo))
        return FALSE;
    std::lock_guard<std::mutex> g(gLock);
    AllocHdr *h = (AllocHdr *)pdinfo - 1;
    ULONG me = (ULONG)getpid();
    bool held = false, others = false;
    for (ULONG &pid : h->holders) {
        if (pid == me) {
            pid = 0;
            held = true;
        } else if (pid) {
            others = true;
        }
    }
    if (!held) {
        wmSetError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    if (!others)
        release(h);
    return TRUE;
}

extern "C" ULONG APIENTRY DrgQueryDragitemCount(PDRAGINFO pdinfo)
{
    return draginfo(pdinfo) ? pdinfo->cditem : 0;
}

extern "C" PDRAGITEM APIENTRY DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG iItem)
{
    if (!draginfo(pdinfo) || iItem >= pdinfo->cditem) {
        wmSetError(PMERR_INVALID_PARAMETERS);
        return nullptr;
    }
    return (PDRAGITEM)(pdinfo + 1) + iItem;
}

extern "C" BOOL APIENTRY DrgSetDragitem(PDRAGINFO pdinfo, PDRAGITEM pditem, ULONG cbBuffer, ULONG iItem)
{
    PDRAGITEM to = DrgQueryDragitemPtr(pdinfo, iItem);
    if (!to || !pditem || cbBuffer < sizeof(DRAGITEM))
        return FALSE;
    *to = *pditem;
    return TRUE;
}

extern "C" BOOL APIENTRY DrgQueryDragitem(PDRAGINFO pdinfo, ULONG cbBuffer, PDRAGITEM pditem, ULONG iItem)
{
    PDRAGITEM from = DrgQueryDragitemPtr(pdinfo, iItem);
    if (!from || !pditem || cbBuffer < sizeof(DRAGITEM))
        return FALSE;
    *pditem = *from;
    return TRUE;
}

extern "C" HSTR APIENTRY DrgAddStrHandle(PCSZ psz)
{
    if (!psz) {
        wmSetError(PMERR_INVALID_PARAMETERS);
        return NULLHANDLE;
    }
    size_t n = strlen(psz);
    char *p = (char *)allocate(KIND_STRING, (ULONG)n + 1);
    if (!p) {
        wmSetError(PMERR_INSUFFICIENT_MEMORY);
        return NULLHANDLE;
    }
    memcpy(p, psz, n + 1);
    return (HSTR)(uintptr_t)p;
}

extern "C" BOOL APIENTRY DrgDeleteStrHandle(HSTR hstr)
{
    AllocHdr *h = resolve((uintptr_t)hstr, KIND_STRING);
    if (!h) {
        wmSetError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(gLock);
    release(h);
    return TRUE;
}

extern "C" BOOL APIENTRY DrgDeleteDraginfoStrHandles(PDRAGINFO pdinfo)
{
    if (!draginfo(pdinfo))
        return FALSE;
    PDRAGITEM it = (PDRAGITEM)(pdinfo + 1);
    for (ULONG i = 0; i < pdinfo->cditem; ++i)
        for (HSTR h : {it[i].hstrType, it[i].hstrRMF, it[i].hstrContainerName, it[i].hstrSourceName,
                       it[i].hstrTargetName})
            if (h)
                DrgDeleteStrHandle(h);
    return TRUE;
}

extern "C" ULONG APIENTRY DrgQueryStrNameLen(HSTR hstr)
{
    return (ULONG)strOf(hstr).size();
}

extern "C" ULONG APIENTRY DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer)
{
    if (!pBuffer || cbBuffer == 0)
        return 0;
    std::string s = strOf(hstr);
    size_t n = std::min<size_t>(s.size(), cbBuffer - 1);
    memcpy(pBuffer, s.data(), n);
    pBuffer[n] = '\0';
    return (ULONG)n;
}

extern "C" BOOL APIENTRY DrgVerifyRMF(PDRAGITEM pditem, PCSZ pszMech, PCSZ pszFmt)
{
    if (!pditem)
        return FALSE;
    for (auto &[m, f] : parseRMF(strOf(pditem->hstrRMF)))
        if ((!pszMech || m == pszMech) && (!pszFmt || f == pszFmt))
            return TRUE;
    return FALSE;
}

extern "C" BOOL APIENTRY DrgVerifyNativeRMF(PDRAGITEM pditem, PCSZ pszRMF)
{
    if (!pditem || !pszRMF)
        return FALSE;
    auto have = parseRMF(strOf(pditem->hstrRMF));
    auto want = parseRMF(pszRMF);
    return !have.empty() && !want.empty() && have.front() == want.front();
}

static std::vector<std::string> typesOf(PDRAGITEM pditem)
{
    std::vector<std::string> v;
    if (pditem && !splitNames(strOf(pditem->hstrType), &v))
        v.clear();
    return v;
}

extern "C" BOOL APIENTRY DrgVerifyType(PDRAGITEM pditem, PCSZ pszType)
{
    if (!pszType)
        return FALSE;
    for (const std::string &t : typesOf(pditem))
        if (t == pszType)
            return TRUE;
    return FALSE;
}

extern "C" BOOL APIENTRY DrgVerifyTrueType(PDRAGITEM pditem, PCSZ pszType)
{
    std::vector<std::string> v = typesOf(pditem);
    return pszType && !v.empty() && v.front() == pszType;
}

// ---- the drag loop ---------------------------------------------------------------

namespace {

bool endsDrag(ULONG msg, LONG vk)
{
    switch (msg) {
    case WM_BUTTON1UP: return vk == VK_BUTTON1 || vk == VK_ENDDRAG;
    case WM_BUTTON2UP: return vk == VK_BUTTON2 || vk == VK_ENDDRAG;
    case WM_BUTTON3UP: return vk == VK_BUTTON3 || vk == VK_ENDDRAG;
    }
    return false;
}

bool isMouse(ULONG msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }

std::atomic<const ExternalTarget *> gExternal{nullptr};

// The files of a drag of DRM_OS2FILE items as host paths; empty when an
// item is something else.
std::vector<std::string> filesOf(PDRAGINFO p)
{
    std::vector<std::string> out;
    PDRAGITEM it = (PDRAGITEM)(p + 1);
    for (ULONG i = 0; i < p->cditem; ++i) {
        std::string os2 = strOf(it[i].hstrContainerName) + strOf(it[i].hstrSourceName);
        std::string host;
        if (!DrgVerifyRMF(&it[i], "DRM_OS2FILE", NULL) || os2.empty() || hostPath(os2.c_str(), host) != NO_ERROR)
            return {};
        out.push_back(host);
    }
    return out;
}

// Over a window of another platform process the messages go to that
// process (drag.hpp); over other programs' windows a drag of files is
// offered through the driver, when it can.
struct Loop {
    PDRAGINFO pdinfo;
    HWND over = NULLHANDLE;
    PID remote = 0;
    bool external = false;      // the window under the pointer is another program's
    USHORT dor = DOR_NODROP;
    HPOINTER dragPtr, noDropPtr;
    POINTL last{0, 0};

    void leave()
    {
        ULONG r;
        const ExternalTarget *ext = gExternal.load();
        if (over && external && ext)
            ext->leave();
        else if (over && remote)
            dragRemote(remote, DRAG_REMOTE_LEAVE, pdinfo, last, &r);
        else if (over && WinIsWindow(0, over))
            WinSendMsg(over, DM_DRAGLEAVE, MPFROMP(pdinfo), MPVOID);
        over = NULLHANDLE;
        remote = 0;
        external = false;
        dor = DOR_NODROP;
    }
    void moveTo(POINTL pt)
    {
        HWND target = WinWindowFromPoint(HWND_DESKTOP, &pt, TRUE);
        if (target == HWND_DESKTOP)
            target = NULLHANDLE;
        pdinfo->xDrop = (SHORT)pt.x;
        pdinfo->yDrop = (SHORT)pt.y;
        if (target != over) {
            leave();
            over = target;
            if (target && wmIsForeign(target))
                WinQueryWindowProcess(target, &remote, NULL);
        }
        last = pt;
        // A window that answered DOR_NEVERDROP is not asked again until
        // the pointer has left it.
        if (over && dor != DOR_NEVERDROP) {
            ULONG r = DOR_NODROP;
            if (wmIsForeign(over)) {
                if (!external && (!remote || !dragRemote(remote, DRAG_REMOTE_OVER, pdinfo, pt, &r))) {
                    // Not a platform program: offer files the other programs' way.
                    r = DOR_NODROP;
                    external = gExternal.load() != nullptr;
                }
                const ExternalTarget *ext = gExternal.load();
                if (external && ext) {
                    std::vector<std::string> files = filesOf(pdinfo);
                    r = !files.empty() && ext->over(pt, files) ? DOR_DROP : DOR_NODROP;
                }
            } else {
                r = LONGFROMMR(WinSendMsg(over, DM_DRAGOVER, MPFROMP(pdinfo), MPFROM2SHORT(pt.x, pt.y)));
            }
            dor = (USHORT)(r & 0xffff);
        }
        WinSetPointer(HWND_DESKTOP, over && dor == DOR_DROP ? dragPtr : noDropPtr);
    }
    // The drop on the window that accepted; false when it is gone.
    bool drop()
    {
        ULONG r;
        const ExternalTarget *ext = gExternal.load();
        if (external)
            return ext && ext->drop();
        if (remote)
            return dragRemote(remote, DRAG_REMOTE_DROP, pdinfo, last, &r);
        if (!WinIsWindow(0, over))
            return false;
        WinSendMsg(over, DM_DROP, MPFROMP(pdinfo), MPVOID);
        return true;
    }
};

} // namespace

void os2::dragSetExternalTarget(const ExternalTarget *t)
{
    gExternal.store(t);
}

extern "C" HWND APIENTRY DrgDrag(HWND hwndSource, PDRAGINFO pdinfo, PDRAGIMAGE pdimg, ULONG cdimg,
                                 LONG vkTerminate, PVOID pRsvd)
{
    if (!WinIsWindow(0, hwndSource)) {
        wmSetError(PMERR_INVALID_HWND);
        return NULLHANDLE;
    }
    if (!draginfo(pdinfo))
        return NULLHANDLE;
    pdinfo->hwndSource = hwndSource;
    if (pdinfo->usOperation == 0)
        pdinfo->usOperation = DO_DEFAULT;
    HAB hab = WinQueryAnchorBlock(hwndSource);

    Loop loop{pdinfo, NULLHANDLE, 0, false, DOR_NODROP, NULLHANDLE, NULLHANDLE, {0, 0}};
    // The image: an icon given by the source, else the file pointers.
    loop.dragPtr = (pdimg && cdimg && (pdimg->fl & DRG_ICON) && pdimg->hImage)
                       ? (HPOINTER)pdimg->hImage
                       : WinQuerySysPointer(HWND_DESKTOP, pdinfo->cditem > 1 ? SPTR_MULTFILE : SPTR_FILE, FALSE);
    loop.noDropPtr = WinQuerySysPointer(HWND_DESKTOP, SPTR_ILLEGAL, FALSE);
    HWND oldCapture = WinQueryCapture(HWND_DESKTOP);
    WinSetCapture(HWND_DESKTOP, hwndSource);
    // Targets are asked from the first move on: moves already queued
    // come before the pointer's position now.
    WinSetPointer(HWND_DESKTOP, loop.noDropPtr);

    HWND result = NULLHANDLE;
    QMSG q;
    for (;;) {
        if (!WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) {
            WinPostQueueMsg(wmCurrentQueue(), WM_QUIT, q.mp1, q.mp2);
            loop.leave();
            break;
        }
        if (q.msg == WM_MOUSEMOVE) {
            POINTL pt = {(SHORT)SHORT1FROMMP(q.mp1), (SHORT)SHORT2FROMMP(q.mp1)};
            WinMapWindowPoints(q.hwnd, HWND_DESKTOP, &pt, 1);
            loop.moveTo(pt);
            continue;
        }
        if (endsDrag(q.msg, vkTerminate)) {
            POINTL pt = {(SHORT)SHORT1FROMMP(q.mp1), (SHORT)SHORT2FROMMP(q.mp1)};
            WinMapWindowPoints(q.hwnd, HWND_DESKTOP, &pt, 1);
            loop.moveTo(pt);
            if (loop.over && loop.dor == DOR_DROP && loop.drop())
                result = loop.over;
            else
                loop.leave();
            break;
        }
        if (q.msg == WM_CHAR) {
            USHORT fs = SHORT1FROMMP(q.mp1);
            if ((fs & KC_VIRTUALKEY) && !(fs & KC_KEYUP) && SHORT2FROMMP(q.mp2) == VK_ESC) {
                loop.leave();
                break;
            }
            continue;
        }
        if (isMouse(q.msg) || q.msg == WM_BEGINDRAG || q.msg == WM_ENDDRAG || q.msg == WM_CONTEXTMENU)
            continue;
        WinDispatchMsg(hab, &q);
        if (!WinIsWindow(hab, hwndSource)) {
            loop.leave();
            break;
        }
    }
    if (WinQueryCapture(HWND_DESKTOP) == hwndSource)
        WinSetCapture(HWND_DESKTOP, oldCapture && WinIsWindow(0, oldCapture) ? oldCapture : NULLHANDLE);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
    return result;
}
