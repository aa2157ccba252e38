// msgtrace.hpp - message-sequence recording for window tests.
//
//     os2test::MsgTrace tr;
//     tr.watch(hwnd);                       // subclasses: every message seen
//     WinSetWindowPos(hwnd, ...);
//     static const os2test::MsgExpect seq[] = {
//         {WM_ADJUSTWINDOWPOS, os2test::SENT},
//         {WM_WINDOWPOSCHANGED, os2test::SENT},
//         {WM_SIZE, os2test::SENT | os2test::MP2, 0, MPFROM2SHORT(50, 40)},
//     };
//     EXPECT_TRUE(tr.matches(seq));
//
// A watched window records each message its procedure receives: SENT, or
// POSTED when it arrives through MsgTrace::dispatch. HOOK entries come from
// input and send-message hooks installed with hookInput/hookSend, DEFPROC
// entries from window procedures that call MsgTrace::defProc in place of
// WinDefWindowProc. Only the kinds an expectation names are compared (an
// expectation of SENT entries ignores the DEFPROC ones). A mismatch
// reports both sequences by message name.
#pragma once

#include "os2.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace os2test {

enum MsgKind : ULONG {
    SENT = 0x01,
    POSTED = 0x02,
    HOOK = 0x04,
    DEFPROC = 0x08,
    KIND_MASK = 0x0f,
    MP1 = 0x10,          // compare mp1
    MP2 = 0x20,          // compare mp2
    WND = 0x40,          // compare the window
    OPTIONAL = 0x80,     // may be missing
};

struct MsgEntry {
    HWND hwnd;
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG kind;
};

struct MsgExpect {
    ULONG msg;
    ULONG flags;
    MPARAM mp1 = nullptr;
    MPARAM mp2 = nullptr;
    HWND hwnd = 0;
};

class MsgTrace {
public:
    MsgTrace();
    ~MsgTrace();
    MsgTrace(const MsgTrace &) = delete;
    MsgTrace &operator=(const MsgTrace &) = delete;

    // Subclass hwnd and record what its procedure receives.
    void watch(HWND hwnd);
    // Record messages of these ids only (empty: all).
    void only(std::initializer_list<ULONG> msgs);
    // Leave these ids out of the record.
    void ignore(std::initializer_list<ULONG> msgs);
    // Install system-wide hooks that record what they see (released in the
    // destructor). A hook entry's window is the message's window.
    void hookInput(HAB hab, bool swallow = false);
    void hookSend(HAB hab);

    // WinDispatchMsg that marks the message as POSTED in the record.
    static MRESULT dispatch(HAB hab, PQMSG pqmsg);
    // WinDefWindowProc that records a DEFPROC entry first.
    static MRESULT defProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    void clear();
    std::vector<MsgEntry> entries() const;
    // Entries of one kind only, or for one window.
    std::vector<MsgEntry> entries(ULONG kind, HWND hwnd = 0) const;

    template <size_t N>
    ::testing::AssertionResult matches(const MsgExpect (&seq)[N]) const { return matches(seq, N); }
    ::testing::AssertionResult matches(const MsgExpect *seq, size_t n) const;

    static std::string name(ULONG msg);
    static std::string dump(const std::vector<MsgEntry> &v);

    // For the procedures and hooks: adds an entry to the active recorder.
    static void record(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG kind);

private:
    struct Sub { HWND hwnd; PFNWP old; };
    mutable std::mutex mu_;
    std::vector<MsgEntry> log_;
    std::vector<Sub> subs_;
    std::vector<ULONG> only_, ignore_;
    HAB habInput_ = 0, habSend_ = 0;
    bool swallow_ = false;
    friend MRESULT EXPENTRY msgTraceProc(HWND, ULONG, MPARAM, MPARAM);
    friend BOOL EXPENTRY msgTraceInputHook(HAB, PQMSG, ULONG);
};

} // namespace os2test
