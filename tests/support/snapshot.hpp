// snapshot.hpp - PNG snapshots of the memory driver's screen for tests.
//
// Files go to the tests' artifact directory as <name>.png; the functions
// return the path written, or an empty string when nothing was written
// (no memory driver, no such window, a file that cannot be created).
#pragma once

#include "os2def.h"

#include <string>

namespace os2test {

// The whole composed screen.
std::string snapshotScreen(const char *name);

// The screen rectangle of one window: what the user sees of it, windows
// above it included. It shows what has been painted so far; pump the
// queue first (pumpMessages) when the window has yet to paint.
std::string snapshotWindow(HWND hwnd, const char *name);

// Where a snapshot of that name goes.
std::string snapshotPath(const char *name);

} // namespace os2test
