// The working thread's two heavy requests with a full window table: one
// desktop move of 128 windows (the batch placement and the repaint that
// follows it) and one overview paint of 128 windows.
#include "desktop.h"
#include "zeqmain.h"
#include "os2test_driver.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

HAB hab;
HWND hwndClient;

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Everything queued for the bench thread: replies, foreign window reports.
void Drain()
{
    QMSG qmsg;

    os2test::memoryDriver().deliverPending();
    while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE))
        WinDispatchMsg(hab, &qmsg);
}

// The bench thread plays both sides: the client window of the main window
// and the object window and presentation space of the working thread.
void SetUp()
{
    SIZEL sizl = {1024, 768};

    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "BenchClient", ClientProc, CS_SIZEREDRAW, 0);
    hwndClient = WinCreateWindow(HWND_DESKTOP, "BenchClient", "Zeq Overview", WS_VISIBLE, 0, 0,
                                 301, 100, NULLHANDLE, HWND_TOP, 1, NULL, NULL);
    HookParameters.hab = hab;
    HookParameters.hwndClient = hwndClient;
    HookParameters.hwndFrame = hwndClient;
    HookParameters.lDesktopCx = 1024;
    HookParameters.lDesktopCy = 768;
    HookParameters.ulHorizontalDesktops = 3;
    HookParameters.ulVerticalDesktops = 1;
    HookParameters.ulScrollPercentage = 100;
    HookParameters.lHorizontalScroll = 1024;
    HookParameters.lVerticalScroll = 768;
    HookParameters.lVirtualDesktopLeft = -1024;
    HookParameters.lVirtualDesktopRight = 2048;
    HookParameters.lVirtualDesktopTop = 768;
    HookParameters.swpOverviewClient.cx = 301;
    HookParameters.swpOverviewClient.cy = 100;
    CopyText((PCHAR)HookParameters.ucWindowListName, "Window List", ZEQ_TITLELEN);
    CopyText((PCHAR)HookParameters.ucDesktopName, "Desktop", ZEQ_TITLELEN);

    WinRegisterClass(hab, ZEQ_THREAD_CLASS, ZeqThreadWndProc, CS_SAVEBITS | CS_SIZEREDRAW, 0);
    ThreadData.hwndThread = WinCreateWindow(HWND_OBJECT, ZEQ_THREAD_CLASS, "", 0, 0, 0, 0, 0,
                                            HWND_OBJECT, HWND_BOTTOM, ZEQ_THREAD_ID, NULL, NULL);
    HookParameters.hwndThread = ThreadData.hwndThread;
    ThreadData.hdcClient = WinOpenWindowDC(hwndClient);
    ThreadData.hpsClient = GpiCreatePS(hab, ThreadData.hdcClient, &sizl, PU_PELS | GPIA_ASSOC);
    GpiCreateLogColorTable(ThreadData.hpsClient, 0, LCOLF_RGB, 0, 0, NULL);

    // 128 other programs' windows over the middle screen, with titles long
    // enough to be cut in the overview; they push ours out of the table.
    for (int k = 0; k < ZEQ_MAXWINDOWS; k++) {
        os2test::ForeignSpec s;
        s.title = "Program window number " + std::to_string(k) + " - document.txt";
        LONG x = (k * 37) % 800, y = (k * 23) % 600;
        s.rc = RECTL{x, y, x + 200 + k % 100, y + 150};
        os2test::createForeign(s);
    }
    Drain();
    RebuildWindowTable();
    Drain();
}

void BM_DesktopMove128(benchmark::State &state)
{
    LONG lDx = -1024;

    for (auto _ : state) {
        DesktopMove(lDx, 0);
        lDx = -lDx;
        Drain();
    }
    if (HookParameters.lLastWindow != ZEQ_MAXWINDOWS - 1 || ThreadData.ulBatchCount != ZEQ_MAXWINDOWS)
        state.SkipWithError("the table does not hold 128 moving windows");
}
BENCHMARK(BM_DesktopMove128)->Unit(benchmark::kMicrosecond);

void BM_OverviewPaint128(benchmark::State &state)
{
    for (auto _ : state)
        PaintOverview(ThreadData.hpsClient);
    if (HookParameters.lLastWindow != ZEQ_MAXWINDOWS - 1)
        state.SkipWithError("the table does not hold 128 windows");
}
BENCHMARK(BM_OverviewPaint128)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("OS2_DRIVER", "memory", 0);
    SetUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
