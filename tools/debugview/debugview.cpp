/* debugview.cpp - viewer of the debug output queue "\QUEUES\PRINTF32".
 *
 * Creates the queue and prints every trace line as it arrives, one line of
 * output per element: the time of the element, then the text. A line that
 * carries the bell is marked with "*" after the time (and rings the
 * terminal's bell unless -q is given). Ends on Ctrl-C or after -n lines.
 *
 *   debugview [-q] [-n count]
 */
#include "zeq.h"
#include "reporters.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static volatile sig_atomic_t fStop;

static void OnSignal(int iSignal)
{
    fStop = 1;
}

int main(int argc, char **argv)
{
    HQUEUE hq = NULLHANDLE;
    BOOL   fQuiet = FALSE;
    long   lLimit = -1;
    long   lCount = 0;
    APIRET rc;
    int    i;

    for (i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-q") == 0)
            fQuiet = TRUE;
        else if (strcmp(argv[i], "-n") == 0 && i + 1 < argc)
            lLimit = strtol(argv[++i], NULL, 10);
        else {
            fprintf(stderr, "usage: debugview [-q] [-n count]\n");
            return 2;
        }
    }
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);

    rc = DosCreateQueue(&hq, QUE_FIFO | QUE_CONVERT_ADDRESS, DEBUG_QUEUE_NAME);
    if (rc != NO_ERROR) {
        fprintf(stderr, "debugview: cannot create the queue %s (error %lu)\n", DEBUG_QUEUE_NAME, rc);
        return 1;
    }
    fprintf(stderr, "debugview: waiting for trace lines on %s\n", DEBUG_QUEUE_NAME);
    fflush(stderr);

    while (!fStop && (lLimit < 0 || lCount < lLimit)) {
        REQUESTDATA request;
        ULONG  cbData = 0;
        PVOID  pData = NULL;
        BYTE   bPriority = 0;
        LONG   lLength;
        time_t tTime;
        char   szTime[16];

        memset(&request, 0, sizeof(request));
        /* Looked at every 50 ms rather than waited on: a signal may reach
         * another thread of the process, and then no wait is interrupted. */
        rc = DosReadQueue(hq, &request, &cbData, &pData, 0, DCWW_NOWAIT, &bPriority, NULLHANDLE);
        if (rc == ERROR_QUE_EMPTY) {
            DosSleep(50);
            continue;
        }
        if (rc == ERROR_INTERRUPT)
            continue;
        if (rc != NO_ERROR) {
            fprintf(stderr, "debugview: reading the queue failed (error %lu)\n", rc);
            break;
        }
        lLength = (LONG)cbData;
        tTime = (time_t)request.ulData;
        strftime(szTime, sizeof(szTime), "%H:%M:%S", localtime(&tTime));
        if (pData != NULL) {
            LONG lText = lLength < 0 ? -lLength : lLength;
            printf("%s%s %.*s\n", szTime, lLength < 0 ? "*" : " ", (int)(lText > 0 ? lText - 1 : 0),
                   (const char *)pData);
            if (lLength < 0 && !fQuiet)
                fputc('\a', stderr);
            DosFreeMem(pData);
        }
        fflush(stdout);
        lCount++;
    }
    DosCloseQueue(hq);
    return 0;
}
