// sink.hpp - a driver sink that records what a driver reports, and a
// fixture running a fresh memory driver against it (no window manager).
#pragma once

#include "os2driver.hpp"
#include "os2test_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Collects driver callbacks as plain records that a test can inspect later, possibly from another
// thread. Each callback of RecordingSink goes through add(), which builds a SinkEvent, appends it
// under a mutex and wakes waiters. Tests read by draining with take() or inputs(), and call
// waitFor() first when the events come from a driver thread. The fixture opens a new memory driver
// on such a sink for every test and closes it afterwards.
struct SinkEvent {
    std::string what;                 // input, created, changed, destroyed, stacking, expose, lost
    os2::RawInput in;
    os2::ForeignInfo info;
    // The foreign window's id for created, changed and destroyed, the window handle for expose,
    // and 0 for the other kinds.
    ULONG id = 0;
    std::vector<ULONG> ids;
    // The thread that made the callback, not the one that reads the record.
    std::thread::id thread;
};

class RecordingSink : public os2::DriverSink {
public:
    void input(const os2::RawInput &ev) override { add("input", [&](SinkEvent &e) { e.in = ev; }); }
    void foreignCreated(const os2::ForeignInfo &info) override { add("created", [&](SinkEvent &e) { e.info = info; e.id = info.id; }); }
    void foreignChanged(const os2::ForeignInfo &info) override { add("changed", [&](SinkEvent &e) { e.info = info; e.id = info.id; }); }
    void foreignDestroyed(ULONG id) override { add("destroyed", [&](SinkEvent &e) { e.id = id; }); }
    void foreignStacking(const std::vector<ULONG> &ids) override { add("stacking", [&](SinkEvent &e) { e.ids = ids; }); }
    void expose(HWND hwnd, const RECTL &rc) override { add("expose", [&](SinkEvent &e) { e.id = hwnd; }); }
    void displayLost() override { add("lost", [](SinkEvent &) {}); }

    std::vector<SinkEvent> take()
    {
        std::lock_guard lk(mu_);
        std::vector<SinkEvent> out;
        // Swapping under the lock empties the record in one step, so an event is handed out once
        // and none is lost between copying and clearing.
        out.swap(events_);
        return out;
    }
    // Drains the whole record: events of other kinds are thrown away, so use take() when those
    // matter too.
    std::vector<SinkEvent> inputs()
    {
        std::vector<SinkEvent> out;
        for (SinkEvent &e : take())
            if (e.what == "input")
                out.push_back(e);
        return out;
    }
    // Waits until n events have arrived (the driver thread delivers them).
    bool waitFor(size_t n, int ms = 2000)
    {
        std::unique_lock lk(mu_);
        // The predicate counts events already recorded, including any from before the call, so
        // take() first to wait for new ones. Returns false on timeout.
        return cv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return events_.size() >= n; });
    }
    static std::string names(const std::vector<SinkEvent> &evs)
    {
        std::string s;
        for (const SinkEvent &e : evs)
            s += (s.empty() ? "" : " ") + e.what;
        return s;
    }

private:
    template <class Fn> void add(const char *what, Fn fill)
    {
        SinkEvent e;
        e.what = what;
        e.thread = std::this_thread::get_id();
        fill(e);
        {
            // Held only for the append, so a woken waiter does not run into a lock still held by
            // the notifier.
            std::lock_guard lk(mu_);
            events_.push_back(std::move(e));
        }
        cv_.notify_all();
    }
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<SinkEvent> events_;
};

class MemoryDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owned_.reset(os2::createMemoryDriver());
        // A borrowed view of the object owned_ keeps, giving access to the test-only calls.
        md = dynamic_cast<os2test::MemoryDriver *>(owned_.get());
        ASSERT_NE(md, nullptr);
        ASSERT_TRUE(md->open(&sink));
        screen = md->screenSize();
    }
    void TearDown() override
    {
        // md is null when SetUp failed at the cast. Closing here comes before the members go; sink
        // is destroyed before owned_.
        if (md)
            md->close();
    }

    std::unique_ptr<os2::Driver> owned_;
    os2test::MemoryDriver *md = nullptr;
    RecordingSink sink;
    SIZEL screen{0, 0};
};

// Fills a surface with one colour (what a window's painting does).
inline void paintSurface(cairo_surface_t *s, ULONG rgb)
{
    cairo_t *cr = cairo_create(s);
    // Splits 0xRRGGBB into cairo's 0 to 1 range: 0xFF8000 gives 1.0, about 0.5 and 0.
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
}
