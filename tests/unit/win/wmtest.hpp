// wmtest.hpp - what the window manager's tests share: one anchor block
// and queue on the main thread, a plain test class, and queue pumping.
#pragma once

#include "os2.h"
#include "os2test_wm.h"
#include "msgtrace.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace wmtest {

// Window procedures of test windows: a per-window handler that may answer
// a message; everything else goes to MsgTrace::defProc (recorded).
using Handler = std::function<MRESULT(HWND, ULONG, MPARAM, MPARAM, bool *handled)>;
void setHandler(HWND hwnd, Handler h);
MRESULT EXPENTRY testProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

extern const char *const kClass;      // testProc, 16 bytes of window data
extern const char *const kFrameClass; // testProc, CS_FRAME, frame-sized window data

HAB hab();
void pump();    // dispatch (as POSTED) until the queue is empty

HWND topWindow(LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE, const char *cls = nullptr);
HWND child(HWND parent, ULONG id, LONG x, LONG y, LONG cx, LONG cy, ULONG style = WS_VISIBLE,
           HWND behind = HWND_TOP);

class WmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HWND track(HWND h) { made_.push_back(h); return h; }
    std::vector<HWND> made_;
};

} // namespace wmtest
