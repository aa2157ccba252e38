// report.cpp - the delivery loop of the drivers' reports.
#include "report.hpp"

#include <chrono>

namespace os2::drv {

namespace {

void send(DriverSink *to, const Report &r)
{
    switch (r.kind) {
    case Report::Created: to->foreignCreated(r.info); break;
    case Report::Changed: to->foreignChanged(r.info); break;
    case Report::Destroyed: to->foreignDestroyed(r.id); break;
    case Report::Stacking: to->foreignStacking(r.ids); break;
    case Report::Exposed: to->expose(r.hwnd, r.rc); break;
    case Report::Input: to->input(r.input); break;
    case Report::Lost: to->displayLost(); break;
    case Report::CloseRequest: to->closeRequested(r.hwnd); break;
    }
}

} // namespace

// The returned lock may own nothing: when a Briefly wait times out the caller drains anyway, so
// two threads can then be sending at once, and only the taking of reports stays serialized, by the
// driver's lock.
std::unique_lock<std::recursive_timed_mutex> ReportQueue::lockDelivery(Wait wait)
{
    std::unique_lock<std::recursive_timed_mutex> dl(deliverMu_, std::defer_lock);
    if (wait == Patient)
        dl.lock();
    else
        (void)dl.try_lock_for(std::chrono::milliseconds(200));
    return dl;
}

void ReportQueue::drain(std::mutex &lock, DriverSink *const &sink)
{
    for (;;) {
        Report r;
        DriverSink *to;
        {
            std::lock_guard lk(lock);
            // Checked anew for each report, so what a sink call queues goes out in this same
            // drain; without a sink the rest stay queued.
            if (q_.empty() || !sink)
                return;
            r = std::move(q_.front());
            q_.pop_front();
            to = sink;
        }
        // The driver's lock is not recursive, so it must be free here for a sink that calls the
        // driver back.
        send(to, r);
    }
}

void ReportQueue::deliver(std::mutex &lock, DriverSink *const &sink, Wait wait)
{
    auto dl = lockDelivery(wait);
    drain(lock, sink);
}

void ReportQueue::deliverThen(std::mutex &lock, DriverSink *const &sink, const Report &r, Wait wait)
{
    auto dl = lockDelivery(wait);
    drain(lock, sink);
    DriverSink *to;
    {
        // Read again, as the sink may have been cleared during the drain; r is then dropped, not
        // queued.
        std::lock_guard lk(lock);
        to = sink;
    }
    if (to)
        send(to, r);
}

} // namespace os2::drv
