// journal.cpp - the record of GPI calls that tests read.
#include "gpi_internal.hpp"

#include <atomic>
#include <cstdio>

using namespace os2;
using namespace os2::gpi;

namespace {

// Atomic, so journalOn() can test it without taking the journal mutex.
std::atomic<bool> g_recording{false};

// Allocated once and not freed, so the mutex and the entries stay usable for calls made while
// statics are being destroyed.
std::mutex &journalMutex()
{
    static std::mutex *m = new std::mutex;
    return *m;
}

std::vector<os2test::GpiCall> &entries()
{
    static auto *v = new std::vector<os2test::GpiCall>;
    return *v;
}

} // namespace

namespace os2::gpi {

bool journalOn() { return g_recording.load(std::memory_order_relaxed); }

// Takes a snapshot of the PS: colours are stored both as set and as resolved RGB, so later changes
// to the PS leave the entry alone. The PS is read without locking here, so the caller must hold
// the GPI lock.
void journal(PS *ps, const char *call, std::vector<POINTL> pts, RECTL rc, std::string text,
             std::vector<LONG> args, LONG result)
{
    if (!journalOn() || !ps)
        return;
    os2test::GpiCall e;
    e.call = call;
    e.hps = ps->h;
    e.hwnd = ps->hwnd;
    e.rgbMode = ps->rgbMode;
    e.color = ps->color;
    e.rgb = foreRgb(*ps);
    e.backColor = ps->backColor;
    e.backRgb = backRgb(*ps);
    // The default is recorded as the mode that Canvas::paint() applies for it.
    e.mix = ps->mix == FM_DEFAULT ? FM_OVERPAINT : ps->mix;
    e.points = std::move(pts);
    e.rect = rc;
    e.text = std::move(text);
    e.args = std::move(args);
    e.result = result;
    e.lcid = ps->lcid;
    if (Font *f = currentFont(*ps)) {
        e.fontFace = f->face;
        e.fontPoints = f->points;
        // Rounds to the nearest pel: 10.6 becomes 11.
        e.fontEm = (LONG)(f->em + 0.5);
    }
    // Taken only once the entry is complete, so font realization does not run under the journal
    // mutex.
    std::lock_guard<std::mutex> g(journalMutex());
    entries().push_back(std::move(e));
}

} // namespace os2::gpi

namespace os2test {

std::string GpiCall::describe() const
{
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s hps=%#lx hwnd=%#lx color=%ld rgb=%06lx back=%06lx mix=%ld", call.c_str(),
                  hps, hwnd, color, rgb, backRgb, mix);
    std::string s = buf;
    for (const POINTL &p : points) {
        std::snprintf(buf, sizeof buf, " (%ld,%ld)", p.x, p.y);
        s += buf;
    }
    // Four zeros, the default rectangle of journal(), are left out.
    if (rect.xLeft || rect.yBottom || rect.xRight || rect.yTop) {
        std::snprintf(buf, sizeof buf, " rect=[%ld,%ld,%ld,%ld]", rect.xLeft, rect.yBottom, rect.xRight, rect.yTop);
        s += buf;
    }
    if (!text.empty())
        s += " \"" + text + "\"";
    for (LONG a : args) {
        std::snprintf(buf, sizeof buf, " %ld", a);
        s += buf;
    }
    std::snprintf(buf, sizeof buf, " -> %ld font=%s/%ld/%ld lcid=%ld", result, fontFace.c_str(), fontPoints, fontEm, lcid);
    return s + buf;
}

void gpiJournalStart() { g_recording = true; }
void gpiJournalStop() { g_recording = false; }
bool gpiJournalRecording() { return g_recording; }

void gpiJournalClear()
{
    std::lock_guard<std::mutex> g(journalMutex());
    entries().clear();
}

// Returns a copy, so the caller can walk it while other threads go on recording.
std::vector<GpiCall> gpiJournal()
{
    std::lock_guard<std::mutex> g(journalMutex());
    return entries();
}

// An empty name matches every call and a zero hwnd matches every window.
std::vector<GpiCall> gpiJournalCalls(const std::string &name, HWND hwnd)
{
    std::lock_guard<std::mutex> g(journalMutex());
    std::vector<GpiCall> out;
    for (const GpiCall &e : entries())
        if ((name.empty() || e.call == name) && (!hwnd || e.hwnd == hwnd))
            out.push_back(e);
    return out;
}

std::string gpiJournalDump()
{
    std::string s;
    for (const GpiCall &e : gpiJournal())
        s += e.describe() + "\n";
    return s;
}

} // namespace os2test
