/* debugout.cpp - the debug output client.
 *
 * Trace lines go to an outside viewer through the queue "\QUEUES\PRINTF32":
 * each element's request word is the time in seconds, its length the
 * line's size (negative when the line rings the bell) and its data a
 * shared block given to the viewer. Without a viewer tracing costs one
 * failed queue open. Each thread ordinal has its own line slot, so lines of
 * different threads never mix.
 */
#include "reporters.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

// Builds trace lines one character at a time and sends a line when a line feed or form feed
// arrives or the column limit is reached. DebugPrintf opens the queue for each call, formats the
// text, feeds it into the calling thread's slot and closes the queue again; SendLine copies the
// finished line out and empties the slot once it is delivered. Text without a line end stays in
// the slot, and the thread's next call continues it. lColumn is where the next character goes,
// lHighest the last cell filled, so after a carriage return lColumn can be the lower one.
typedef struct _DEBUGSLOT {
    LONG  lColumn;
    LONG  lHighest;
    ULONG ulBell;
    CHAR  szLine[104];
} DEBUGSLOT, *PDEBUGSLOT;

static PDEBUGSLOT apSlot[DEBUG_THREAD_SLOTS];
static PID pidOwn;

static void ResetSlot(PDEBUGSLOT pSlot)
{
    pSlot->lColumn = 0;
    pSlot->lHighest = -1;
    pSlot->ulBell = 0;
}

static LONG SendLine(HQUEUE hq, PID pidViewer, PDEBUGSLOT pSlot)
{
    LONG   lLength;
    PVOID  pBlock = NULL;
    APIRET rc;

    // The terminator is sent along: "ab" has lHighest 1, so the NUL goes to cell 2 and the length
    // is 3. An empty line (lHighest -1) gives length 1.
    pSlot->szLine[pSlot->lHighest + 1] = '\0';
    lLength = pSlot->lHighest + 2;
    if (DosAllocSharedMem(&pBlock, NULL, (ULONG)lLength,
                          PAG_COMMIT | OBJ_GIVEABLE | PAG_READ | PAG_WRITE) != NO_ERROR)
        return -2;
    memcpy(pBlock, pSlot->szLine, (size_t)lLength);
    // A viewer inside this process can already reach the block; only another process has to be
    // given it. pidOwn is filled when the first slot is made, ahead of any send.
    if (pidViewer != pidOwn) {
        if (DosGiveSharedMem(pBlock, pidViewer, PAG_READ) != NO_ERROR) {
            DosFreeMem(pBlock);
            return -3;
        }
    }
    rc = DosWriteQueue(hq, (ULONG)time(NULL), (ULONG)(pSlot->ulBell ? -lLength : lLength), pBlock, 0);
    if (rc != NO_ERROR) {
        DosFreeMem(pBlock);
        return -4;
    }
    // The other process holds its own reference by now, so ours is dropped. Within one process
    // there is a single reference, which must last until the viewer has read the line.
    if (pidViewer != pidOwn) {
        if (DosFreeMem(pBlock) != NO_ERROR)
            return -5;
    }
    ResetSlot(pSlot);
    return 0;
}

LONG DebugPrintf(PCSZ pszFormat, ...)
{
    HQUEUE     hq = NULLHANDLE;
    PID        pidViewer = 0;
    PTIB       ptib = NULL;
    PPIB       ppib = NULL;
    PDEBUGSLOT pSlot;
    CHAR       szText[DEBUG_MAX_FORMATTED + 1];
    va_list    args;
    int        iCount;
    APIRET     rc;
    LONG       lResult;
    int        i;

    rc = DosOpenQueue(&pidViewer, &hq, DEBUG_QUEUE_NAME);
    if (rc == ERROR_QUE_NAME_NOT_EXIST)
        return 0;
    if (rc != NO_ERROR)
        return -1;

    if (DosGetInfoBlocks(&ptib, &ppib) != NO_ERROR || ptib == NULL) {
        DosCloseQueue(hq);
        return -1;
    }
    if (ptib->tib_ordinal >= DEBUG_THREAD_SLOTS) {
        DosCloseQueue(hq);
        return 0;
    }
    pSlot = apSlot[ptib->tib_ordinal];
    if (pSlot == NULL) {
        pSlot = (PDEBUGSLOT)calloc(1, sizeof(DEBUGSLOT));
        if (pSlot == NULL) {
            DosCloseQueue(hq);
            return -1;
        }
        ResetSlot(pSlot);
        apSlot[ptib->tib_ordinal] = pSlot;
        if (pidOwn == 0 && ppib != NULL)
            pidOwn = ppib->pib_ulpid;
    }

    va_start(args, pszFormat);
    iCount = vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    // The offset keeps a formatting failure apart from SendLine's codes -2 to -5.
    if (iCount < 0) {
        DosCloseQueue(hq);
        return iCount - 1000;
    }
    // vsnprintf returns the length the whole text would have had, so a cut text must be clamped
    // before iCount serves as an index.
    if (iCount > DEBUG_MAX_FORMATTED)
        iCount = DEBUG_MAX_FORMATTED;
    szText[iCount] = '\0';

    lResult = iCount;
    for (i = 0; i < iCount; i++) {
        CHAR ch = szText[i];
        LONG lTarget;
        LONG lSend = 0;

        switch (ch) {
        case 7:
            pSlot->ulBell = 1;
            break;
        case 8:
            pSlot->lColumn = pSlot->lColumn - 1 < 1 ? 1 : pSlot->lColumn - 1;
            break;
        case 9:
            // Tab stops lie 5 columns apart: column 7 goes to 7 - 2 + 5 = 10, and column 10 goes
            // on to 15.
            lTarget = pSlot->lColumn - (pSlot->lColumn % 5) + 5;
            if (lTarget > DEBUG_LINE_COLUMNS)
                lTarget = DEBUG_LINE_COLUMNS;
            while (pSlot->lColumn < lTarget) {
                // Only cells beyond the text so far are blanked; a tab after a carriage return
                // steps over existing characters without erasing them.
                if (pSlot->lColumn > pSlot->lHighest) {
                    pSlot->szLine[pSlot->lColumn] = ' ';
                    pSlot->lHighest = pSlot->lColumn;
                }
                pSlot->lColumn++;
            }
            break;
        case 10:
        case 12:
            lSend = SendLine(hq, pidViewer, pSlot);
            break;
        case 11:
            break;
        case 13:
            pSlot->lColumn = 0;
            break;
        default:
            pSlot->szLine[pSlot->lColumn] = ch;
            if (pSlot->lHighest < pSlot->lColumn)
                pSlot->lHighest = pSlot->lColumn;
            pSlot->lColumn++;
            break;
        }
        if (lSend == 0 && pSlot->lColumn >= DEBUG_LINE_COLUMNS)
            lSend = SendLine(hq, pidViewer, pSlot);
        if (lSend < 0) {
            lResult = lSend;
            break;
        }
    }
    DosCloseQueue(hq);
    return lResult;
}
