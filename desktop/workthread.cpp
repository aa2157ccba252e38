/* workthread.cpp - the working thread: its life, its object window and the
 * dispatch of the requests the main window posts to it.
 *
 * Everything that touches many windows of other programs runs here, one
 * request at a time from the object window's queue, so the main window
 * never blocks on a batch placement or a paint.
 */
#include "workthread.h"
#include "desktop.h"
#include "zeqmain.h"
#include "reporters.h"
#include "menutree.h"
#include "launcher.h"

#include <stdlib.h>

#define ZEQ_UNIT "Zeq - Thread " ZEQ_VERSION

// The one state record of the working thread. WorkingThread zeroes it on entry, so two such
// threads must not run at once.
THREADDATA ThreadData;

static const char szThreadFailed[] =
    "Initializing thread's PM environment failed, Zeq can't continue. You may have run "
    "out of resources, close some windows or applications and retry. Exiting...";

void ThreadTrace(PCSZ pszText)
{
    // Trace texts need debug level 3, beeps level 2. The text goes through "%s", so a percent sign
    // in it is not read as a format.
    if (HookParameters.ulDebug >= 3)
        DebugPrintf("%s", pszText);
}

void ThreadBeep(void)
{
    if (HookParameters.ulDebug >= 2)
        DosBeep(1000, 250);
}

// Frees what the thread holds, in reverse order of creation: the presentation space before its
// device context, the window before the queue, the anchor block last. Each handle is tested, so
// this also works after a start that broke off halfway, and clearing them makes a second call
// harmless.
static void ThreadEnd(void)
{
    free(ThreadData.pwdOverflow);
    free(ThreadData.pswpBigBatch);
    ThreadData.pwdOverflow = NULL;
    ThreadData.pswpBigBatch = NULL;
    ThreadData.ulOverflow = ThreadData.ulOverflowAlloc = ThreadData.ulBigBatchAlloc = 0;
    if (ThreadData.hpsClient != NULLHANDLE)
        GpiDestroyPS(ThreadData.hpsClient);
    if (ThreadData.hdcClient != NULLHANDLE)
        DevCloseDC(ThreadData.hdcClient);
    if (ThreadData.hwndThread != NULLHANDLE)
        WinDestroyWindow(ThreadData.hwndThread);
    if (ThreadData.hmqThread != NULLHANDLE)
        WinDestroyMsgQueue(ThreadData.hmqThread);
    if (ThreadData.habThread != NULLHANDLE)
        WinTerminate(ThreadData.habThread);
    ThreadData.hpsClient = NULLHANDLE;
    ThreadData.hdcClient = NULLHANDLE;
    ThreadData.hwndThread = NULLHANDLE;
    ThreadData.hmqThread = NULLHANDLE;
    ThreadData.habThread = NULLHANDLE;
}

static void ThreadFailed(void)
{
    // Set before WM_QUIT is posted, so the main thread can tell this failure from an ordinary quit
    // when its loop ends.
    HookParameters.ulStatusFlag |= DS_THREADFAILED;
    WinPostMsg(HookParameters.hwndClient, WM_QUIT, MPVOID, MPVOID);
    ThreadEnd();
}

// Sets up the thread's own PM environment, queues the startup requests to itself and then serves
// its queue until WM_QUIT. A failure to get the anchor block, queue or window class ends the whole
// program through ThreadFailed.
void WorkingThread(void *pArg)
{
    QMSG  qmsg;
    SIZEL sizlPage;

    // Must come first, as ThreadEnd takes any non-null handle for one it has to release.
    memset(&ThreadData, 0, sizeof(ThreadData));
    ThreadData.habThread = WinInitialize(0);
    if (ThreadData.habThread != NULLHANDLE)
        ThreadData.hmqThread = WinCreateMsgQueue(ThreadData.habThread, ZEQ_THREAD_QUEUE);
    if (ThreadData.habThread == NULLHANDLE || ThreadData.hmqThread == NULLHANDLE) {
        UserInfoReport(HookParameters.hwndFrame, IDMB_PMERROR, MB_MOVEABLE | MB_ERROR,
                       szThreadFailed, ZEQ_UNIT, 48);
        ThreadFailed();
        return;
    }
    if (!WinRegisterClass(ThreadData.habThread, ZEQ_THREAD_CLASS, ZeqThreadWndProc,
                          CS_SAVEBITS | CS_SIZEREDRAW, 0)) {
        PmErrorReport(ThreadData.habThread, HookParameters.hwndFrame, IDMB_PMERROR,
                      MB_MOVEABLE | MB_ERROR, szThreadFailed, ZEQ_UNIT, 63);
        ThreadFailed();
        return;
    }
    // A child of HWND_OBJECT is never displayed; the window exists to receive requests. Its handle
    // is then published in the shared record for other code to post to.
    ThreadData.hwndThread = WinCreateWindow(HWND_OBJECT, ZEQ_THREAD_CLASS, "", 0, 0, 0, 0, 0,
                                            HWND_OBJECT, HWND_BOTTOM, ZEQ_THREAD_ID, NULL, NULL);
    HookParameters.hwndThread = ThreadData.hwndThread;

    ThreadData.hdcClient = WinOpenWindowDC(HookParameters.hwndClient);
    sizlPage.cx = HookParameters.lDesktopCx;
    sizlPage.cy = HookParameters.lDesktopCy;
    // The space is tied to the main client window, so this thread can draw there. PU_PELS makes
    // its coordinates pixels.
    ThreadData.hpsClient = GpiCreatePS(HookParameters.hab, ThreadData.hdcClient, &sizlPage,
                                       PU_PELS | GPIA_ASSOC);
    // Switches to RGB mode, where colours are given as 0xRRGGBB values instead of table indexes.
    if (ThreadData.hpsClient != NULLHANDLE)
        GpiCreateLogColorTable(ThreadData.hpsClient, 0, LCOLF_RGB, 0, 0, NULL);

    // These only queue up and run in this order once the loop below starts. The workplace is
    // expanded before the window table is built, and WM_THREADSTARTUPREADY is last so that it
    // follows the other startup work.
    WinPostMsg(ThreadData.hwndThread, WM_PERIODIC, MPVOID, MPVOID);
    if (HookParameters.ulStatusFlag & DS_EXPANDWPS)
        WinPostMsg(ThreadData.hwndThread, WM_EXPANDWPS, MPFROMLONG(1), MPVOID);
    WinPostMsg(ThreadData.hwndThread, WM_BACKGROUNDBITMAP, MPVOID, MPVOID);
    WinPostMsg(ThreadData.hwndThread, WM_SETUPSIZEPOSITION, MPVOID, MPVOID);
    WinPostMsg(ThreadData.hwndThread, WM_SCANDRIVES, MPVOID, MPVOID);
    WinPostMsg(ThreadData.hwndThread, WM_THREADSTARTUPREADY, MPVOID, MPVOID);

    while (WinGetMsg(ThreadData.habThread, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(ThreadData.habThread, &qmsg);

    // Runs on this thread because PM lets a window or queue be destroyed only by the thread that
    // created it.
    ThreadEnd();
}

MRESULT EXPENTRY ZeqThreadWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_PAINT:
        // Draws straight into the main client window's space. The object window has no visible
        // area, so there is no WinBeginPaint.
        PaintOverview(ThreadData.hpsClient);
        return (MRESULT)0;

    case WM_PRESPARAMCHANGED:
        if (LONGFROMMP(mp1) == PP_FONTNAMESIZE) {
            ThreadTrace("Thread: WM_PRESPARAMCHANGEDTHREADSTARTUPREADY\n");
            SetOverviewFont(ThreadData.hpsClient, (PFATTRS)PVOIDFROMMP(mp2));
            // For a font change mp2 carries a malloc'ed FATTRS that now belongs to this thread,
            // and it is freed after use. A repaint is then posted to show the new font.
            free(PVOIDFROMMP(mp2));
            WinPostMsg(hwnd, WM_PAINT, MPVOID, MPVOID);
        }
        return (MRESULT)0;

    case WM_BUTTON1DBLCLK:
        OverviewJump(LONGFROMMP(mp1));
        return (MRESULT)0;

    case WM_SETUPSIZEPOSITION:
        RebuildWindowTable();
        return (MRESULT)0;

    case WM_PERIODIC:
        RefreshWorkplaceHandles();
        return (MRESULT)0;

    case WM_DESKTOPMOVE:
        DesktopMove(LONGFROMMP(mp1), LONGFROMMP(mp2));
        return (MRESULT)0;

    case WM_HOTKEY:
        // Unpacks what the hook packed: modifier and character in the halves of mp1, the KeyData
        // index in mp2.
        HotkeySwitch(SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), LONGFROMMP(mp2));
        return (MRESULT)0;

    case WM_WINDOWLIST:
        WindowListAtPointer(LONGFROMMP(mp1));
        return (MRESULT)0;

    case WM_MOVEREQUEST:
        EdgeScroll(LONGFROMMP(mp1), LONGFROMMP(mp2));
        return (MRESULT)0;

    case WM_EXPANDWPS:
        ExpandWorkplace(LONGFROMMP(mp1));
        return (MRESULT)0;

    case WM_AUTOSTART:
        ThreadTrace("Thread: Received WM_AUTOSTART\n");
        AutostartMenuData(HookParameters.pMenuRoot);
        return (MRESULT)0;

    case WM_BACKGROUNDBITMAP:
        ApplyBackgroundBitmap();
        return (MRESULT)0;

    case WM_THREADSTARTUPREADY:
        // Passed on to the main window, which thus hears of it after the startup requests queued
        // earlier were handled.
        WinPostMsg(HookParameters.hwndClient, WM_THREADSTARTUPREADY, MPVOID, MPVOID);
        return (MRESULT)0;

    case WM_SCANDRIVES:
        ScanDrives();
        return (MRESULT)0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
