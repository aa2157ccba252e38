// dragpeer - the other process of a drag: a frame of its own at 300,300
// (200 x 150) whose client takes a drop of one "<DRM_WPS2ZEQ,DRF_WPS2ZEQ>" item.
// On the drop it gets the shared block named by the item id, and prints
//   drop <item id> <DosGetSharedMem rc> <text in the block> | <container>
// then ends. "ready" goes out once the window is up; it gives up after
// 20 seconds.
#include "os2.h"
#include <cstdio>
#include <cstring>

static MRESULT EXPENTRY peerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    PDRAGINFO p = (PDRAGINFO)PVOIDFROMMP(mp1);
    switch (msg) {
    case DM_DRAGOVER: {
        if (!DrgAccessDraginfo(p))
            return MRFROM2SHORT(DOR_NODROP, DO_UNKNOWN);
        PDRAGITEM it = DrgQueryDragitemPtr(p, 0);
        bool ok = DrgQueryDragitemCount(p) == 1 && DrgVerifyRMF(it, "DRM_WPS2ZEQ", "DRF_WPS2ZEQ");
        return MRFROM2SHORT(ok ? DOR_DROP : DOR_NODROP, DO_UNKNOWN);
    }
    case DM_DROP: {
        if (!DrgAccessDraginfo(p))
            return 0;
        PDRAGITEM it = DrgQueryDragitemPtr(p, 0);
        char container[64] = "";
        DrgQueryStrName(it->hstrContainerName, sizeof container, container);
        APIRET rc = DosGetSharedMem((PVOID)it->ulItemID, PAG_READ | PAG_WRITE);
        char text[64] = "";
        if (rc == NO_ERROR) {
            strncpy(text, (const char *)it->ulItemID, sizeof text - 1);
            DosFreeMem((PVOID)it->ulItemID);
        }
        printf("drop %08lx %lu %s | %s\n", it->ulItemID, rc, text, container);
        fflush(stdout);
        DrgFreeDraginfo(p);
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
        return 0;
    }
    case WM_TIMER:
        WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

int main()
{
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "DragPeer", peerProc, 0, 0);
    // A frame, as the menu setup dialog is: other programs see it as a
    // top-level window of this process.
    ULONG fcf = FCF_TITLEBAR | FCF_BORDER;
    HWND hwnd = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "DragPeer", "Peer", 0, NULLHANDLE, 0, &hwnd);
    if (!frame || !hwnd)
        return 1;
    WinSetWindowPos(frame, HWND_TOP, 300, 300, 200, 150, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
    WinStartTimer(hab, hwnd, 1, 20000);
    printf("ready\n");
    fflush(stdout);
    QMSG q;
    while (WinGetMsg(hab, &q, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &q);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
