// snapshot.cpp - PNG snapshots of the memory driver's screen.
#include "snapshot.hpp"

#include "os2test_driver.h"
#include "pmwin.h"

#include <cstdio>
#include <filesystem>

namespace os2test {

// Saves the memory driver's screen, or the part of it under one window, as a PNG file. Both
// snapshot functions build the path, let ready prepare the directory and check the driver, and
// only then use memoryDriver. A null or empty name becomes "snapshot", and "a/b" gives a_b.png.
std::string snapshotPath(const char *name)
{
    std::string dir = ZEQ_ARTIFACT_DIR;
    std::string base = (name && *name) ? name : "snapshot";
    // A name is a file name, never a path out of the artifact directory.
    for (char &c : base)
        if (c == '/' || c == '\\')
            c = '_';
    return dir + "/" + base + ".png";
}

namespace {
bool ready(const std::string &path)
{
    std::error_code ec;
    // The error code overload does not throw on a file system error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (dynamic_cast<MemoryDriver *>(&os2::driver()) == nullptr) {
        std::fprintf(stderr, "snapshot: no memory driver in use, %s not written\n", path.c_str());
        return false;
    }
    return true;
}
} // namespace

std::string snapshotScreen(const char *name)
{
    std::string path = snapshotPath(name);
    if (!ready(path) || !memoryDriver().saveScreenPng(path.c_str()))
        return std::string();
    return path;
}

std::string snapshotWindow(HWND hwnd, const char *name)
{
    std::string path = snapshotPath(name);
    RECTL rc{};
    if (!ready(path) || !WinQueryWindowRect(hwnd, &rc))
        return std::string();
    // A RECTL is laid out as two points, so a count of 2 converts both corners from window to
    // desktop coordinates.
    if (!WinMapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<PPOINTL>(&rc), 2))
        return std::string();
    if (!memoryDriver().saveRectPng(rc, path.c_str()))
        return std::string();
    return path;
}

} // namespace os2test
