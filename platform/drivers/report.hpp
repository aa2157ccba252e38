// report.hpp - the reports a driver makes and their delivery, shared by
// the drivers.
//
// A driver queues a report with its own lock held, where the change
// happened; the reports reach the sink later with that lock released,
// in the order they were made, one deliverer at a time. That is the
// contract of the interface: a report never runs while the window
// manager is calling the driver.
#pragma once

#include "os2driver.hpp"

#include <deque>
#include <mutex>

namespace os2::drv {

struct Report {
    enum Kind { Created, Changed, Destroyed, Stacking, Exposed, Input, Lost, CloseRequest };
    Kind kind = Changed;
    ForeignInfo info;            // Created, Changed
    ULONG id = 0;                // Destroyed
    std::vector<ULONG> ids;      // Stacking, top first
    HWND hwnd = NULLHANDLE;      // Exposed, CloseRequest
    RECTL rc{0, 0, 0, 0};        // Exposed, screen coordinates
    RawInput input;              // Input
};

class ReportQueue {
public:
    // With the driver's lock held.
    void push(Report r) { q_.push_back(std::move(r)); }
    bool empty() const { return q_.empty(); }
    size_t size() const { return q_.size(); }

    // Without it: hands every queued report to *sink in order, taking lock
    // only to take each one (and to read sink, which close may clear).
    // Recursive, so that a window procedure run by a report may deliver
    // too. A deliverer may be stuck in the window manager sending to the
    // very thread that now wants to deliver (a test thread owning
    // windows); Briefly lets that thread go ahead after a while
    // rather than wait forever.
    enum Wait { Patient, Briefly };
    void deliver(std::mutex &lock, DriverSink *const &sink, Wait wait = Patient);
    // The same, then r on the calling thread: a report made now and
    // delivered before the call returns (injected input).
    void deliverThen(std::mutex &lock, DriverSink *const &sink, const Report &r, Wait wait = Patient);

private:
    std::unique_lock<std::recursive_timed_mutex> lockDelivery(Wait wait);
    void drain(std::mutex &lock, DriverSink *const &sink);

    std::deque<Report> q_;
    std::recursive_timed_mutex deliverMu_;
};

} // namespace os2::drv
