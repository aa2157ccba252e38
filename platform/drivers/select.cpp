// select.cpp - which display driver the process uses.
//
// Chosen once, at first use: OS2_DRIVER names it (memory, x11); without
// it, x11 when there is a display and the X11 driver can be made, the
// memory driver otherwise. The driver lives for the whole process: the
// window manager may still reach it from other threads while exiting.
#include "os2driver.hpp"
#include "os2test_driver.h"
#include "settings.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace os2 {

namespace {

std::mutex g_selectLock;
std::atomic<Driver *> g_driver{nullptr};

Driver *choose()
{
    std::string want = setting("OS2_DRIVER");
    if (want == "memory")
        return createMemoryDriver();
    if (want == "x11") {
        if (Driver *d = createX11Driver())
            return d;
        std::fprintf(stderr, "os2: OS2_DRIVER=x11, but the X11 driver is not available; using the memory driver\n");
        return createMemoryDriver();
    }
    if (!want.empty())
        std::fprintf(stderr, "os2: unknown OS2_DRIVER \"%s\" (memory or x11); choosing by the display\n", want.c_str());
    if (!setting("DISPLAY").empty())
        if (Driver *d = createX11Driver())
            return d;
    return createMemoryDriver();
}

} // namespace

Driver &driver()
{
    if (Driver *d = g_driver.load(std::memory_order_acquire))
        return *d;
    std::lock_guard lk(g_selectLock);
    if (!g_driver.load(std::memory_order_relaxed))
        g_driver.store(choose(), std::memory_order_release);
    return *g_driver.load(std::memory_order_relaxed);
}

} // namespace os2

namespace os2test {

os2::Driver *chooseDriver()
{
    return os2::choose();
}

void useDriver(os2::Driver *drv)
{
    std::lock_guard lk(os2::g_selectLock);
    os2::g_driver.store(drv, std::memory_order_release);
}

} // namespace os2test
