// presparam.cpp - presentation parameters.
//
// A window's own values come first; without QPF_NOINHERIT the search goes
// on through its parents. A change is announced with WM_PRESPARAMCHANGED
// to the window and to every descendant that inherits the value (has none
// of its own).
#include "wmstate.hpp"

#include <cstring>

namespace os2::wm {
namespace {

// The result points into the window's vector, so it holds only until a value is added or removed,
// and only under the lock.
PresParam *findPres(Window *w, ULONG id)
{
    for (PresParam &p : w->pres)
        if (p.id == id)
            return &p;
    return nullptr;
}

// A child with its own value is skipped together with its whole subtree, since everything below it
// inherits from that child and sees no change.
void collectInheritors(Window *w, ULONG id, std::vector<HWND> &out)
{
    for (HWND c : w->children) {
        Window *k = win(c);
        if (!k || findPres(k, id))
            continue;
        out.push_back(c);
        collectInheritors(k, id, out);
    }
}

// The RGB value of a colour index, for QPF_ID1COLORINDEX/QPF_ID2COLORINDEX.
bool indexToRgb(LONG index, ULONG *rgb)
{
    // Entries are 0xRRGGBB, so index 2 is red, 0xFF0000. Negative indexes other than -1 and -2,
    // and those from 16 up, are refused.
    static const ULONG table[16] = {
        0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
        0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC,
    };
    if (index == -1) { *rgb = 0x000000; return true; }   // CLR_BLACK
    if (index == -2) { *rgb = 0xFFFFFF; return true; }   // CLR_WHITE
    if (index >= 0 && index < 16) { *rgb = table[index]; return true; }
    return false;
}

// The targets are collected under the lock, but the messages go out without it, so handlers run
// with the window state unlocked.
void announce(HWND hwnd, ULONG id, bool includeSelf)
{
    std::vector<HWND> targets;
    {
        Lock l = lock();
        Window *w = win(hwnd);
        if (!w)
            return;
        if (includeSelf)
            targets.push_back(hwnd);
        collectInheritors(w, id, targets);
    }
    for (HWND h : targets)
        sendMsg(h, WM_PRESPARAMCHANGED, MPFROMLONG(id), nullptr);
}

} // namespace
} // namespace os2::wm

using namespace os2::wm;

extern "C" BOOL APIENTRY WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, PVOID pbParam)
{
    {
        Lock l = lock();
        Window *w = winOrError(hwnd);
        if (!w)
            return FALSE;
        // Id 0 is reserved because WinQueryPresParam reads it as "no id". An empty value is
        // allowed, even with a null pointer; it still counts as the window's own and stops
        // inheritance. The largest value is 65536 bytes.
        if (id == 0 || (cbParam && !pbParam) || cbParam > 0x10000) {
            setError(PMERR_PARAMETER_OUT_OF_RANGE);
            return FALSE;
        }
        PresParam *p = findPres(w, id);
        if (!p) {
            w->pres.push_back(PresParam{id, {}});
            p = &w->pres.back();
        }
        p->data.assign((const BYTE *)pbParam, (const BYTE *)pbParam + cbParam);
    }
    announce(hwnd, id, true);
    return TRUE;
}

// The nearest window wins, and id1 goes before id2 only within one window: id2 set on the window
// itself beats id1 set on its parent. The result is the number of bytes copied.
extern "C" ULONG APIENTRY WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, PULONG pulId,
                                            ULONG cbBuf, PVOID pbBuf, ULONG fs)
{
    Lock l = lock();
    Window *w = winOrError(hwnd);
    if (!w)
        return 0;
    if (fs & ~QPF_VALIDFLAGS) {
        setError(PMERR_INVALID_FLAG);
        return 0;
    }
    for (Window *x = w; x && x->hwnd != HWND_DESKTOP && x->hwnd != HWND_OBJECT; x = win(x->parent)) {
        for (int k = 0; k < 2; ++k) {
            ULONG id = k == 0 ? id1 : id2;
            if (!id)
                continue;
            PresParam *p = findPres(x, id);
            if (!p)
                continue;
            if (pulId)
                *pulId = id;
            bool asIndex = (k == 0 && (fs & QPF_ID1COLORINDEX)) || (k == 1 && (fs & QPF_ID2COLORINDEX));
            // Only a 4-byte value can be an index. One that has no RGB entry falls through and is
            // copied as stored.
            if (asIndex && p->data.size() == 4) {
                LONG index;
                ULONG rgb;
                memcpy(&index, p->data.data(), 4);
                if (indexToRgb(index, &rgb)) {
                    if (cbBuf < 4 || !pbBuf)
                        return 0;
                    memcpy(pbBuf, &rgb, 4);
                    return 4;
                }
            }
            // A short buffer gets a truncated value: 20 bytes stored and room for 8 returns 8.
            ULONG n = std::min<ULONG>((ULONG)p->data.size(), cbBuf);
            if (n && pbBuf)
                memcpy(pbBuf, p->data.data(), n);
            return pbBuf ? n : 0;
        }
        if (fs & QPF_NOINHERIT)
            break;
    }
    // A zero id tells "not found" apart from a value that was found but is empty, as both return
    // 0.
    if (pulId)
        *pulId = 0;
    return 0;
}

extern "C" BOOL APIENTRY WinRemovePresParam(HWND hwnd, ULONG id)
{
    {
        Lock l = lock();
        Window *w = winOrError(hwnd);
        if (!w)
            return FALSE;
        auto it = std::find_if(w->pres.begin(), w->pres.end(), [&](const PresParam &p) { return p.id == id; });
        if (it == w->pres.end())
            return FALSE;
        w->pres.erase(it);
    }
    // The window itself is told too, since it may now inherit a different value from a parent.
    announce(hwnd, id, true);
    return TRUE;
}
