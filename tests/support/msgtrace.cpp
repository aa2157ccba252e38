// msgtrace.cpp - the message-sequence recorder.
#include "msgtrace.hpp"

#include <algorithm>
#include <cstdio>

namespace os2test {

namespace {
// Records window messages in a log that a test then compares with an expected sequence. Subclassed
// windows, the two hooks and defProc feed record, which filters by message id and appends to the
// one recorder that active points to. dispatch leaves the message it is handing out in a
// per-thread pointer, and msgTraceProc uses that to tell a posted message from a sent one.
// activeMu guards the active pointer and mu_ a recorder's lists; where both are held, activeMu is
// taken first.
MsgTrace *active = nullptr;
std::mutex activeMu;
thread_local const QMSG *dispatching = nullptr;
} // namespace

MRESULT EXPENTRY msgTraceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    PFNWP old = nullptr;
    {
        // Both locks end with this block, before the old procedure is called: that procedure may
        // send messages that come back in here, and a std::mutex cannot be locked twice by one
        // thread.
        std::lock_guard<std::mutex> g(activeMu);
        if (active) {
            std::lock_guard<std::mutex> g2(active->mu_);
            for (auto &s : active->subs_)
                if (s.hwnd == hwnd)
                    old = s.old;
        }
    }
    const QMSG *d = dispatching;
    // All four fields must match, since other messages can enter this procedure while the posted
    // one is still on its way.
    bool posted = d && d->hwnd == hwnd && d->msg == msg && d->mp1 == mp1 && d->mp2 == mp2;
    if (posted)
        dispatching = nullptr;   // what it sends in turn is SENT
    MsgTrace::record(hwnd, msg, mp1, mp2, posted ? POSTED : SENT);
    return old ? old(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

BOOL EXPENTRY msgTraceInputHook(HAB hab, PQMSG pqmsg, ULONG fs)
{
    // record locks activeMu itself, so it has to run before the guard below is taken.
    MsgTrace::record(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2, HOOK);
    std::lock_guard<std::mutex> g(activeMu);
    return active && active->swallow_;
}

static VOID EXPENTRY msgTraceSendHook(HAB hab, PSMHSTRUCT psmh, BOOL fInterTask)
{
    MsgTrace::record(psmh->hwnd, psmh->msg, psmh->mp1, psmh->mp2, HOOK);
}

MsgTrace::MsgTrace()
{
    std::lock_guard<std::mutex> g(activeMu);
    active = this;
}

MsgTrace::~MsgTrace()
{
    if (habInput_)
        WinReleaseHook(habInput_, NULLHANDLE, HK_INPUT, (PFN)msgTraceInputHook, NULLHANDLE);
    if (habSend_)
        WinReleaseHook(habSend_, NULLHANDLE, HK_SENDMSG, (PFN)msgTraceSendHook, NULLHANDLE);
    // Works on a copy so that mu_ is free during the window calls below, which may lead back into
    // msgTraceProc and record.
    std::vector<Sub> subs;
    {
        std::lock_guard<std::mutex> g(mu_);
        subs = subs_;
    }
    // Restores only a window that still exists and still has msgTraceProc as its procedure;
    // writing over a later subclass would cut that one out.
    for (auto &s : subs)
        if (WinIsWindow(0, s.hwnd) && (PFNWP)WinQueryWindowPtr(s.hwnd, QWP_PFNWP) == msgTraceProc)
            WinSubclassWindow(s.hwnd, s.old);
    std::lock_guard<std::mutex> g(activeMu);
    // A recorder made after this one has taken over active and must keep it.
    if (active == this)
        active = nullptr;
}

void MsgTrace::watch(HWND hwnd)
{
    PFNWP old = WinSubclassWindow(hwnd, msgTraceProc);
    std::lock_guard<std::mutex> g(mu_);
    subs_.push_back(Sub{hwnd, old});
}

void MsgTrace::only(std::initializer_list<ULONG> msgs)
{
    std::lock_guard<std::mutex> g(mu_);
    only_.assign(msgs.begin(), msgs.end());
}

void MsgTrace::ignore(std::initializer_list<ULONG> msgs)
{
    std::lock_guard<std::mutex> g(mu_);
    ignore_.assign(msgs.begin(), msgs.end());
}

void MsgTrace::hookInput(HAB hab, bool swallow)
{
    // Set before the hook goes in, so the first message the hook sees already gets the right
    // answer.
    swallow_ = swallow;
    if (WinSetHook(hab, NULLHANDLE, HK_INPUT, (PFN)msgTraceInputHook, NULLHANDLE))
        habInput_ = hab;
}

void MsgTrace::hookSend(HAB hab)
{
    if (WinSetHook(hab, NULLHANDLE, HK_SENDMSG, (PFN)msgTraceSendHook, NULLHANDLE))
        habSend_ = hab;
}

MRESULT MsgTrace::dispatch(HAB hab, PQMSG pqmsg)
{
    // Keeps the outer message, because a window procedure may run a loop of its own that
    // dispatches again before this call returns.
    const QMSG *saved = dispatching;
    dispatching = pqmsg;
    MRESULT r = WinDispatchMsg(hab, pqmsg);
    dispatching = saved;
    return r;
}

MRESULT MsgTrace::defProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    record(hwnd, msg, mp1, mp2, DEFPROC);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void MsgTrace::record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG kind)
{
    std::lock_guard<std::mutex> g(activeMu);
    if (!active)
        return;
    std::lock_guard<std::mutex> g2(active->mu_);
    auto &o = active->only_;
    auto &ig = active->ignore_;
    // An empty only_ lets every id through to the ignore_ test; an id in both lists is left out.
    if (!o.empty() && std::find(o.begin(), o.end(), msg) == o.end())
        return;
    if (std::find(ig.begin(), ig.end(), msg) != ig.end())
        return;
    active->log_.push_back(MsgEntry{hwnd, msg, mp1, mp2, kind});
}

void MsgTrace::clear()
{
    std::lock_guard<std::mutex> g(mu_);
    log_.clear();
}

std::vector<MsgEntry> MsgTrace::entries() const
{
    std::lock_guard<std::mutex> g(mu_);
    return log_;
}

std::vector<MsgEntry> MsgTrace::entries(ULONG kind, HWND hwnd) const
{
    std::vector<MsgEntry> v;
    for (const MsgEntry &e : entries())
        if ((e.kind & kind) && (!hwnd || e.hwnd == hwnd))
            v.push_back(e);
    return v;
}

std::string MsgTrace::name(ULONG msg)
{
    PCSZ n = WinMessageName(msg);
    if (n)
        return n;
    char buf[24];
    // WM_USER + 5 becomes "WM_USER+0x5"; an unnamed id 7 below WM_USER becomes "0x0007".
    if (msg >= WM_USER)
        snprintf(buf, sizeof buf, "WM_USER+0x%lx", (unsigned long)(msg - WM_USER));
    else
        snprintf(buf, sizeof buf, "0x%04lx", (unsigned long)msg);
    return buf;
}

namespace {
const char *kindName(ULONG k)
{
    // Flags that name two kinds, such as SENT | POSTED, fit no case and print as "?".
    switch (k & KIND_MASK) {
    case SENT: return "sent";
    case POSTED: return "posted";
    case HOOK: return "hook";
    case DEFPROC: return "defproc";
    default: return "?";
    }
}
} // namespace

std::string MsgTrace::dump(const std::vector<MsgEntry> &v)
{
    std::string s;
    char buf[160];
    for (size_t i = 0; i < v.size(); ++i) {
        snprintf(buf, sizeof buf, "  %2zu %-24s %-7s hwnd %08lx mp1 %08lx mp2 %08lx\n", i, name(v[i].msg).c_str(),
                 kindName(v[i].kind), (unsigned long)v[i].hwnd, (unsigned long)v[i].mp1, (unsigned long)v[i].mp2);
        s += buf;
    }
    return s;
}

::testing::AssertionResult MsgTrace::matches(const MsgExpect *seq, size_t n) const
{
    // Only the kinds the expectation speaks of are compared.
    ULONG kinds = 0;
    for (size_t i = 0; i < n; ++i)
        kinds |= seq[i].flags & KIND_MASK;
    // With no kind named, as for an empty expectation, all kinds are fetched, so n = 0 matches
    // only an empty log.
    std::vector<MsgEntry> got = entries(kinds ? kinds : KIND_MASK);
    size_t g = 0;
    std::string why;
    for (size_t i = 0; i < n; ++i) {
        const MsgExpect &x = seq[i];
        // An expectation naming two kinds accepts either; one naming none cannot match.
        bool ok = g < got.size() && got[g].msg == x.msg && (got[g].kind & x.flags & KIND_MASK)
                  && (!(x.flags & MP1) || got[g].mp1 == x.mp1) && (!(x.flags & MP2) || got[g].mp2 == x.mp2)
                  && (!(x.flags & WND) || got[g].hwnd == x.hwnd);
        if (ok) {
            ++g;
            continue;
        }
        // g stays put here. Expecting A, optional B, C against A, C: B is skipped with g still 1,
        // then C matches entry 1. An optional entry that does match is consumed at once, with no
        // going back.
        if (x.flags & OPTIONAL)
            continue;
        char buf[160];
        snprintf(buf, sizeof buf, "expected #%zu %s (%s) but got %s\n", i, name(x.msg).c_str(), kindName(x.flags),
                 g < got.size() ? (name(got[g].msg) + " (" + kindName(got[g].kind) + ")").c_str() : "the end");
        why = buf;
        break;
    }
    if (why.empty() && g < got.size())
        why = "more messages than expected, from #" + std::to_string(g) + "\n";
    if (why.empty())
        return ::testing::AssertionSuccess();
    std::string exp;
    for (size_t i = 0; i < n; ++i)
        exp += "  " + name(seq[i].msg) + " (" + kindName(seq[i].flags) + ")" + ((seq[i].flags & OPTIONAL) ? " optional" : "") + "\n";
    return ::testing::AssertionFailure() << why << "expected:\n" << exp << "recorded:\n" << dump(got);
}

} // namespace os2test
