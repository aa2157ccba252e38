// semholder NAME - creates the named event semaphore NAME, writes "ready"
// (or "fail RC") on stdout, waits until the semaphore is posted and exits
// with 0 (3 when the wait fails).
#include "os2.h"
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 1;
    HEV hev = 0;
    APIRET rc = DosCreateEventSem(argv[1], &hev, DC_SEM_SHARED, FALSE);
    if (rc != NO_ERROR) {
        std::printf("fail %lu\n", rc);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    if (DosWaitEventSem(hev, SEM_INDEFINITE_WAIT) != NO_ERROR)
        return 3;
    DosCloseEventSem(hev);
    return 0;
}
