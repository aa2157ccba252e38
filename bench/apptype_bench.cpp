// DosQueryAppType on real programs of the machine: how long telling a
// program's type takes when the notebook fills page 1 (a desktop entry
// names display; xclock and xdotool are told by the libraries they reach).
#include "os2.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

void appType(benchmark::State &state, const char *name, bool desktopEntries)
{
    if (desktopEntries)
        unsetenv("XDG_DATA_DIRS");
    else
        setenv("XDG_DATA_DIRS", "/nonexistent", 1);
    ULONG flags = 0;
    for (auto _ : state) {
        APIRET rc = DosQueryAppType(name, &flags);
        benchmark::DoNotOptimize(rc);
        if (rc != NO_ERROR) {
            state.SkipWithError("not installed");
            break;
        }
    }
    state.SetLabel((flags & FAPPTYP_EXETYPE) == FAPPTYP_WINDOWAPI ? "windowed" : "text");
}

BENCHMARK_CAPTURE(appType, display_by_desktop_entry, "display", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(appType, display_by_libraries, "display", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(appType, xclock_by_libraries, "xclock", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(appType, xdotool_by_libraries, "xdotool", false)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
