// accel.cpp - accelerator tables: handles, frame and queue tables, and the
// translation of a WM_CHAR into WM_COMMAND / WM_SYSCOMMAND / WM_HELP.
#include "os2.h"
#include "resources.hpp"
#include "wm.hpp"

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace os2 {
namespace {

// State shared by the accelerator calls and guarded by lock. tables owns the entries; byFrame and
// byQueue hold only handles into it, so a handle found there still has to be looked up in tables.
struct AccelState {
    std::mutex lock;
    ULONG next = 1;
    std::map<HACCEL, std::vector<ACCEL>> tables;
    std::map<HWND, HACCEL> byFrame;
    std::map<HMQ, HACCEL> byQueue;
};

AccelState &state()
{
    // Allocated once and never deleted, so calls made while static objects are destroyed at exit
    // still find it intact.
    static auto *s = new AccelState;
    return *s;
}

const HACCEL kAccelBase = 0x7a000000;

HACCEL addTable(const ACCEL *a, ULONG n)
{
    AccelState &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    // next starts at 1, so the first table gets handle 0x7a000001.
    HACCEL h = kAccelBase + s.next++;
    // The entries are copied, so the caller may free or change its array afterwards.
    s.tables[h] = std::vector<ACCEL>(a, a + n);
    return h;
}

// Tests one table entry against one key event. AF_VIRTUALKEY is looked at first, then AF_SCANCODE,
// and an entry with neither is matched by character. The first two kinds need exactly the Shift,
// Ctrl and Alt state that the entry asks for.
bool matches(const ACCEL &a, USHORT fs, USHORT ch, USHORT vk, UCHAR scan)
{
    USHORT want = 0, have = 0;
    if (a.fs & AF_SHIFT) want |= KC_SHIFT;
    if (a.fs & AF_CONTROL) want |= KC_CTRL;
    if (a.fs & AF_ALT) want |= KC_ALT;
    have = fs & (KC_SHIFT | KC_CTRL | KC_ALT);
    if (a.fs & AF_VIRTUALKEY)
        return (fs & KC_VIRTUALKEY) && vk == a.key && have == want;
    if (a.fs & AF_SCANCODE)
        return (fs & KC_SCANCODE) && scan == a.key && have == want;
    // Characters: the shift state is already in the character.
    if ((have & ~KC_SHIFT) != (want & ~KC_SHIFT))
        return false;
    // Without Ctrl or Alt the message must be flagged as a character; with either held, a nonzero
    // ch is enough.
    if (!(fs & KC_CHAR) && !(have & (KC_CTRL | KC_ALT)))
        return false;
    if (ch == 0)
        return false;
    int k = toupper(a.key & 0xff);
    int c = toupper(ch & 0xff);
    // With Ctrl held the character may arrive as a control code: for key 'C', 0x43 & 0x1f is 3, so
    // a ch of 3 matches as well as 'c' or 'C'.
    return c == k || ((have & KC_CTRL) && (ch & 0xff) == (a.key & 0x1f));
}

} // namespace
} // namespace os2

using namespace os2;

extern "C" HACCEL APIENTRY WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccel)
{
    const ResourceEntry *e = findResource(hmod, RT_ACCELTABLE, idAccel);
    if (!e || !e->data || e->size < sizeof(ACCEL)) {
        wmSetError(PMERR_RESOURCE_NOT_FOUND);
        return NULLHANDLE;
    }
    // Only whole entries count; the division ignores leftover bytes at the end.
    return addTable(static_cast<const ACCEL *>(e->data), e->size / sizeof(ACCEL));
}

extern "C" HACCEL APIENTRY WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable)
{
    if (!pAccelTable) {
        wmSetError(PMERR_PARAMETER_OUT_OF_RANGE);
        return NULLHANDLE;
    }
    return addTable(pAccelTable->aaccel, pAccelTable->cAccel);
}

extern "C" BOOL APIENTRY WinDestroyAccelTable(HACCEL haccel)
{
    AccelState &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.tables.erase(haccel)) {
        wmSetError(PMERR_INVALID_HACCEL);
        return FALSE;
    }
    // Assignments to the destroyed table go too, so WinQueryAccelTable does not hand out a dead
    // handle. erase returns the next iterator, which keeps the walk valid.
    for (auto it = s.byFrame.begin(); it != s.byFrame.end();)
        it = it->second == haccel ? s.byFrame.erase(it) : std::next(it);
    for (auto it = s.byQueue.begin(); it != s.byQueue.end();)
        it = it->second == haccel ? s.byQueue.erase(it) : std::next(it);
    return TRUE;
}

extern "C" ULONG APIENTRY WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax)
{
    AccelState &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.tables.find(haccel);
    if (it == s.tables.end()) {
        wmSetError(PMERR_INVALID_HACCEL);
        return 0;
    }
    const std::vector<ACCEL> &v = it->second;
    ULONG need = (ULONG)(offsetof(ACCELTABLE, aaccel) + v.size() * sizeof(ACCEL));
    // A null buffer or a size of 0 asks how many bytes the whole table needs.
    if (!pAccelTable || cbCopyMax == 0)
        return need;
    if (cbCopyMax < offsetof(ACCELTABLE, aaccel))
        return 0;
    // Only whole entries are copied: if three and a half entries of a five-entry table would fit,
    // three are copied, and cAccel and the returned byte count reflect that.
    ULONG fit = (ULONG)((cbCopyMax - offsetof(ACCELTABLE, aaccel)) / sizeof(ACCEL));
    if (fit > v.size())
        fit = (ULONG)v.size();
    pAccelTable->cAccel = (USHORT)fit;
    pAccelTable->codepage = 0;
    if (fit)
        memcpy(pAccelTable->aaccel, v.data(), fit * sizeof(ACCEL));
    return (ULONG)(offsetof(ACCELTABLE, aaccel) + fit * sizeof(ACCEL));
}

extern "C" BOOL APIENTRY WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame)
{
    AccelState &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (haccel && !s.tables.count(haccel)) {
        wmSetError(PMERR_INVALID_HACCEL);
        return FALSE;
    }
    if (hwndFrame) {
        // A null haccel removes the assignment, after which WinTranslateAccel falls back from this
        // frame to the queue's table.
        if (haccel)
            s.byFrame[hwndFrame] = haccel;
        else
            s.byFrame.erase(hwndFrame);
    } else {
        HMQ q = wmCurrentQueue();
        if (haccel)
            s.byQueue[q] = haccel;
        else
            s.byQueue.erase(q);
    }
    return TRUE;
}

extern "C" HACCEL APIENTRY WinQueryAccelTable(HAB hab, HWND hwndFrame)
{
    AccelState &s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (hwndFrame) {
        auto it = s.byFrame.find(hwndFrame);
        return it == s.byFrame.end() ? NULLHANDLE : it->second;
    }
    auto it = s.byQueue.find(wmCurrentQueue());
    return it == s.byQueue.end() ? NULLHANDLE : it->second;
}

extern "C" BOOL APIENTRY WinTranslateAccel(HAB hab, HWND hwnd, HACCEL haccel, PQMSG pqmsg)
{
    if (!pqmsg || pqmsg->msg != WM_CHAR)
        return FALSE;
    USHORT fs = SHORT1FROMMP(pqmsg->mp1);
    // Only the press is translated; acting on the release as well would send the command twice.
    if (fs & KC_KEYUP)
        return FALSE;
    UCHAR scan = CHAR4FROMMP(pqmsg->mp1);
    USHORT ch = SHORT1FROMMP(pqmsg->mp2);
    USHORT vk = SHORT2FROMMP(pqmsg->mp2);
    // Matching works on a copy, so the lock is held only for the lookup and another thread may
    // destroy the table meanwhile.
    std::vector<ACCEL> table;
    {
        AccelState &s = state();
        std::lock_guard<std::mutex> g(s.lock);
        HACCEL h = haccel;
        // An explicit table comes first, then the frame's, then the current queue's. The fallback
        // serves only a null haccel: an unknown handle finds no table and the message stays as it
        // was.
        if (!h && hwnd) {
            auto f = s.byFrame.find(hwnd);
            if (f != s.byFrame.end())
                h = f->second;
        }
        if (!h) {
            auto q = s.byQueue.find(wmCurrentQueue());
            if (q != s.byQueue.end())
                h = q->second;
        }
        auto t = s.tables.find(h);
        if (t == s.tables.end())
            return FALSE;
        table = t->second;
    }
    // The first matching entry in table order wins, so an earlier entry hides a later one for the
    // same key.
    for (const ACCEL &a : table) {
        if (!matches(a, fs, ch, vk, scan))
            continue;
        // AF_SYSCOMMAND outranks AF_HELP when an entry has both.
        ULONG msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
        // The WM_CHAR is rewritten in place, which is why its parameters were read out beforehand.
        // A null hwnd keeps the window the message was addressed to.
        pqmsg->hwnd = hwnd ? hwnd : pqmsg->hwnd;
        pqmsg->msg = msg;
        pqmsg->mp1 = MPFROMLONG(a.cmd);
        pqmsg->mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
        return TRUE;
    }
    return FALSE;
}
