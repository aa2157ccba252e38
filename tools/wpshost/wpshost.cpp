/* wpshost.cpp - the shell host: shows the desktop folder and opens folders
 * in windows of their own, loads the class libraries of the class table,
 * and takes requests of other programs to open objects.
 *
 *   wpshost                         show the desktop
 *   wpshost --open WHAT             open WHAT (an identifier "<...>",
 *                                   "#handle" or a host path); handed to
 *                                   the host already running, if one is
 *   wpshost --register CLASS MODULE register a class library's class
 *   wpshost --deregister CLASS
 *
 * One host runs per user: the first creates the queue WPSHOST_QUEUE; a
 * later one with --open writes its request there and ends.
 */
#include "wpshost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

HWND hwndDesktopFrame = NULLHANDLE;

static HAB hab;
static HQUEUE hqRequests;

/* The request reader: one thread waiting on the queue; each request goes
 * to the desktop window as a message, so it is handled on the main thread. */
static void APIENTRY RequestThread(ULONG ulArg)
{
    HAB habThread = WinInitialize(0);
    for (;;) {
        REQUESTDATA rd{};
        ULONG cb = 0;
        PVOID pv = NULL;
        BYTE prio = 0;
        if (DosReadQueue(hqRequests, &rd, &cb, &pv, 0, DCWW_WAIT, &prio, NULLHANDLE) != NO_ERROR)
            break;
        if (rd.ulData == 1) {
            DosFreeMem(pv);
            break;
        }
        if (pv && cb > 0 && cb < CCHMAXPATH * 4) {
            char *psz = (char *)malloc(cb + 1);
            if (psz) {
                memcpy(psz, pv, cb);
                psz[cb] = 0;
                if (!WinPostMsg(WinWindowFromID(hwndDesktopFrame, FID_CLIENT), WM_WPSOPEN, MPFROMP(psz), 0))
                    free(psz);
            }
        }
        if (pv)
            DosFreeMem(pv);
    }
    WinTerminate(habThread);
}

/* Hands a request to the host that runs; FALSE when none does. */
static BOOL PassToRunningHost(PCSZ pszWhat)
{
    PID pid = 0;
    HQUEUE hq = NULLHANDLE;
    if (DosOpenQueue(&pid, &hq, WPSHOST_QUEUE) != NO_ERROR)
        return FALSE;
    ULONG cb = (ULONG)strlen(pszWhat);
    PVOID pv = NULL;
    APIRET rc = DosAllocSharedMem(&pv, NULL, cb + 1, PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE);
    if (rc == NO_ERROR) {
        memcpy(pv, pszWhat, cb + 1);
        rc = DosGiveSharedMem(pv, pid, PAG_READ | PAG_WRITE);
        if (rc == NO_ERROR)
            rc = DosWriteQueue(hq, 0, cb, pv, 0);
        DosFreeMem(pv);
    }
    DosCloseQueue(hq);
    return rc == NO_ERROR;
}

/* The class libraries of the class table; a class that does not load is
 * reported and left in the table. */
static void LoadClassTable(void)
{
    ULONG cb = 0;
    WinEnumObjectClasses(NULL, &cb);
    if (cb == 0)
        return;
    POBJCLASS pList = (POBJCLASS)malloc(cb);
    if (!pList)
        return;
    if (WinEnumObjectClasses(pList, &cb))
        for (POBJCLASS p = pList; p; p = p->pNext)
            if (!_somFindClass(SOMClassMgrObject, p->pszClassName, 0, 0))
                fprintf(stderr, WPSHOST_NAME ": class %s of %s does not load\n", p->pszClassName, p->pszModName);
    free(pList);
}

static HWND APIENTRY OpenFolderInHost(WPFolder *pFolder, ULONG ulView)
{
    return FolderOpen(pFolder, ulView);
}

int main(int argc, char **argv)
{
    const char *pszOpen = NULL;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--open") == 0 && i + 1 < argc) {
            pszOpen = argv[++i];
        } else if (strcmp(argv[i], "--register") == 0 && i + 2 < argc) {
            if (!WinRegisterObjectClass(argv[i + 1], argv[i + 2])) {
                fprintf(stderr, WPSHOST_NAME ": class %s of module %s cannot be registered\n", argv[i + 1], argv[i + 2]);
                return 1;
            }
            return 0;
        } else if (strcmp(argv[i], "--deregister") == 0 && i + 1 < argc) {
            return WinDeregisterObjectClass(argv[i + 1]) ? 0 : 1;
        } else {
            fprintf(stderr, "usage: " WPSHOST_NAME " [--open WHAT | --register CLASS MODULE | --deregister CLASS]\n");
            return 2;
        }
    }
    if (DosCreateQueue(&hqRequests, QUE_FIFO, WPSHOST_QUEUE) != NO_ERROR) {
        if (pszOpen && PassToRunningHost(pszOpen))
            return 0;
        fprintf(stderr, WPSHOST_NAME ": a shell host already runs for this user\n");
        return 1;
    }

    hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    if (!hab || !hmq || !FolderRegisterClass(hab)) {
        fprintf(stderr, WPSHOST_NAME ": no message queue\n");
        return 1;
    }
    somEnvironmentNew();
    WpsSetFolderOpener(OpenFolderInHost);
    LoadClassTable();
    hwndDesktopFrame = FolderOpen(WpsQueryDesktop(), OPEN_CONTENTS);
    if (!hwndDesktopFrame) {
        fprintf(stderr, WPSHOST_NAME ": the desktop cannot be shown\n");
        return 1;
    }
    TID tid = 0;
    DosCreateThread(&tid, RequestThread, 0, 0, 65536);
    if (pszOpen && !HostOpenRequest(pszOpen))
        fprintf(stderr, WPSHOST_NAME ": %s names no object\n", pszOpen);

    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0))
        WinDispatchMsg(hab, &qmsg);

    /* Stop the reader: a request of its own ends it. */
    DosWriteQueue(hqRequests, 1, 0, NULL, 0);
    DosWaitThread(&tid, DCWW_WAIT);
    DosCloseQueue(hqRequests);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
