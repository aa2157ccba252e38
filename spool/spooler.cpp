/* spooler.cpp - ZEQSPOOL: the spooler control window.
 *
 * A sizable frame "Zeq Spooler" whose client is covered by a container in
 * details view: one row per job of every print queue, one row for a queue
 * without jobs. The context menu holds, releases or deletes the jobs of the
 * rows it was opened on, or holds or releases their queues. Everything runs
 * on the main program's main thread; the window is refreshed by the main
 * window's timer, after every command and, while it is shown, whenever the
 * spooler reports a change.
 *
 * A refresh rebuilds the list; rows that are there again (same queue, same
 * job) keep their selection, and the rows a context menu was opened on are
 * found again by the same key, so a command never acts on a row that a
 * refresh took away.
 */
#include "spooler.h"
#include "os2module.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ---- Library-wide state ---------------------------------------------------- */
static PHOOKPARAMETERS pHP;             /* the hook library's shared record */
// Stays NULLHANDLE until WinCreateStdWindow has returned, so PlaceSpooler can tell messages sent
// during creation from later ones. The client window is kept apart, in pHP->hwndSpooler.
static HWND hwndSpoolerFrame;
static HWND hwndSpoolerMenu;
// The container's own procedure, to which SpoolerContainerProc hands on every message.
static PFNWP pfnContainerProc;
// Used twice: to set up the container when it is created, and to read the split bar back when the
// window is destroyed.
static CNRINFO cnrinfoSpooler;
static PFN pfnSplInitialize;
static BOOL fProcessEnding;             /* exit() has begun: the platform goes first */

/* A row named by what it shows: queue and job. */
typedef struct _ROWKEY {
    // A heap copy owned by the key, because the row's own text is freed when the list is rebuilt.
    PSZ   pszQueue;
    // 0 stands for the row of a queue without jobs.
    ULONG ulJobId;
} ROWKEY, *PROWKEY;

typedef struct _ROWKEYS {
    PROWKEY pKeys;
    ULONG   cKeys;
} ROWKEYS, *PROWKEYS;

// In the order in which InsertRow fills apszColumn; the two lists must be changed together. A
// newline gives a heading of two lines.
static const PCSZ apszColumnTitle[SPOOLER_COLUMNS] = {
    "Queue", "Queue\nStatus", "Queue\nName", "Queue\nDriver",
    "Job", "Job\nNumber", "Job\nStatus", "Job\nComment",
};

// Indexed directly by the masked status bits, so the four texts must keep their order.
static const PCSZ apszQueueStatus[4] = {"Active", "Paused", "Error", "Pending"};
static const PCSZ apszJobStatus[4] = {"Queued", "Paused", "Spooling", "Printing"};
// Texts added to a job's status, one for each listed bit that is set, in this order.
static const struct {
    USHORT usBit;
    PCSZ   pszText;
} aJobSuffix[] = {
    {0x0004, ", Complete"},
    {0x0008, ", Intervention required"},
    {0x0020, ", Destination offline"},
    {0x0040, ", Destination paused"},
    {0x0080, ", Alert raised"},
    {0x0100, ", Out of paper"},
    {0x0200, ", Form change"},
    {0x0400, ", Cartridge change"},
    {0x0800, ", Pen change"},
};

/* ---- Texts ----------------------------------------------------------------- */
PCSZ SpoolerQueueStatusText(USHORT fsStatus)
{
    return apszQueueStatus[fsStatus & PRQ_STATUS_MASK];
}

// Builds the queueing state and then the conditions: 0x0001 gives "Paused, Normal", and 0x0103
// gives "Printing, Out of paper". A text too long for the buffer is cut off.
void SpoolerJobStatusText(USHORT fsStatus, PCHAR pszText, size_t cbText)
{
    size_t i;

    CopyText(pszText, apszJobStatus[fsStatus & PRJ_QSTATUS], cbText);
    if (!(fsStatus & 0x0ffc)) {
        // strncat's limit does not count the closing null, hence the extra 1 taken off the room
        // that is left.
        strncat(pszText, ", Normal", cbText - strlen(pszText) - 1);
        return;
    }
    for (i = 0; i < sizeof(aJobSuffix) / sizeof(aJobSuffix[0]); i++)
        if (fsStatus & aJobSuffix[i].usBit)
            strncat(pszText, aJobSuffix[i].pszText, cbText - strlen(pszText) - 1);
}

// NULL becomes an empty text, so a missing comment or document name still gives a column something
// to show. The result belongs to the caller and is NULL when memory runs out.
static PSZ HeapText(PCSZ psz)
{
    PSZ pszCopy = strdup(psz ? psz : "");

    return pszCopy;
}

/* ---- Rows ------------------------------------------------------------------ */
static void FreeRowTexts(PSPOOLERRECORD pRecord)
{
    // Releases only what hangs on the record; the record itself belongs to the container and is
    // freed through it. The pointers are cleared, so a second call does no harm.
    int i;

    for (i = 0; i < SPOOLER_COLUMNS; i++) {
        free(pRecord->apszColumn[i]);
        pRecord->apszColumn[i] = NULL;
    }
    free(pRecord->pReference);
    pRecord->pReference = NULL;
}

/* Removes every row, freeing its texts and reference block. */
static void RemoveAllRows(HWND hwndContainer)
{
    PSPOOLERRECORD pRecord;

    // Asks for the first row each time, since the one before has just been removed. The loop ends
    // on NULL (empty) or -1 (error).
    while ((pRecord = (PSPOOLERRECORD)PVOIDFROMMR(WinSendMsg(hwndContainer, CM_QUERYRECORD, MPVOID,
                                                             MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)))) != NULL &&
           (LONG)pRecord != -1L) {
        // The texts must go first: CMA_FREE below gives the record back to the container, and its
        // pointers would be lost with it.
        FreeRowTexts(pRecord);
        // When the removal fails the same row would come back as the first one forever, so the
        // loop is left.
        if ((LONG)LONGFROMMR(WinSendMsg(hwndContainer, CM_REMOVERECORD, MPFROMP(&pRecord),
                                        MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE))) == -1)
            break;
    }
}

static void FreeKeys(PROWKEYS pKeys)
{
    ULONG i;

    for (i = 0; i < pKeys->cKeys; i++)
        free(pKeys->pKeys[i].pszQueue);
    free(pKeys->pKeys);
    pKeys->pKeys = NULL;
    pKeys->cKeys = 0;
}

static void AddKey(PROWKEYS pKeys, PSPOOLERRECORD pRecord)
{
    // The result goes to a second variable, so that the keys collected so far are not lost when
    // realloc fails. The row is then left out and merely loses its selection.
    PROWKEY pNew = (PROWKEY)realloc(pKeys->pKeys, (pKeys->cKeys + 1) * sizeof(ROWKEY));

    if (pNew == NULL)
        return;
    pKeys->pKeys = pNew;
    pNew[pKeys->cKeys].pszQueue = HeapText(pRecord->apszColumn[0]);
    pNew[pKeys->cKeys].ulJobId = pRecord->ulJobId;
    // Counted only when the name could be copied, so HasKey and FreeKeys never meet a key without
    // a name.
    if (pNew[pKeys->cKeys].pszQueue)
        pKeys->cKeys++;
}

static BOOL HasKey(PROWKEYS pKeys, PSPOOLERRECORD pRecord)
{
    ULONG i;

    // Both parts must agree. The row of an empty queue has job 0, so its key no longer matches
    // once the queue has jobs and shows one row for each of them.
    for (i = 0; i < pKeys->cKeys; i++)
        if (pKeys->pKeys[i].ulJobId == pRecord->ulJobId &&
            strcmp(pKeys->pKeys[i].pszQueue, pRecord->apszColumn[0]) == 0)
            return TRUE;
    return FALSE;
}

/* One row with its eight texts; pJob NULL for a queue without jobs. */
static PSPOOLERRECORD InsertRow(HWND hwndContainer, PPRQINFO3 pQueue, PCSZ pszQueueStatus, PPRJINFO2 pJob)
{
    PSPOOLERRECORD pRecord;
    RECORDINSERT recordinsert;
    CHAR szNumber[16];
    CHAR szStatus[SPOOLER_JOBSTATUSLEN];

    // The message wants only the bytes beyond the MINIRECORDCORE at the start of the record.
    pRecord = (PSPOOLERRECORD)PVOIDFROMMR(WinSendMsg(hwndContainer, CM_ALLOCRECORD,
                                                     MPFROMLONG(sizeof(SPOOLERRECORD) - sizeof(MINIRECORDCORE)),
                                                     MPFROMSHORT(1)));
    if (pRecord == NULL)
        return NULL;
    // A small block of its own that holds the record's address. The row is still inserted when
    // there is no memory for it.
    pRecord->pReference = malloc(sizeof(PSPOOLERRECORD));
    if (pRecord->pReference)
        *(PSPOOLERRECORD *)pRecord->pReference = pRecord;
    pRecord->apszColumn[0] = HeapText(pQueue->pszName);
    pRecord->apszColumn[1] = HeapText(pszQueueStatus);
    pRecord->apszColumn[2] = HeapText(pQueue->pszComment);
    pRecord->apszColumn[3] = HeapText(pQueue->pszDriverName);
    if (pJob) {
        // Padded to four places, so that short numbers line up: job 7 becomes three blanks and a
        // 7.
        snprintf(szNumber, sizeof(szNumber), "%4d", (int)pJob->uJobId);
        SpoolerJobStatusText(pJob->fsStatus, szStatus, sizeof(szStatus));
        pRecord->apszColumn[4] = HeapText(pJob->pszDocument);
        pRecord->apszColumn[5] = HeapText(szNumber);
        pRecord->apszColumn[6] = HeapText(szStatus);
        pRecord->apszColumn[7] = HeapText(pJob->pszComment);
        // Kept as a number as well, because the spooler calls and the row keys use it rather than
        // the text in column 5.
        pRecord->ulJobId = pJob->uJobId;
    } else {
        for (int i = 4; i < SPOOLER_COLUMNS; i++)
            pRecord->apszColumn[i] = HeapText("");
        pRecord->ulJobId = 0;
    }
    recordinsert.cb = sizeof(RECORDINSERT);
    // Each row goes behind the last one, so the list shows the queues and jobs in the order of the
    // enumeration.
    recordinsert.pRecordOrder = (PRECORDCORE)CMA_END;
    recordinsert.pRecordParent = NULL;
    recordinsert.fInvalidateRecord = TRUE;
    recordinsert.zOrder = CMA_TOP;
    recordinsert.cRecordsInsert = 1;
    // No record was inserted, so the container does not hold it yet: the texts and the record must
    // both be released here.
    if (LONGFROMMR(WinSendMsg(hwndContainer, CM_INSERTRECORD, MPFROMP(pRecord), MPFROMP(&recordinsert))) == 0) {
        FreeRowTexts(pRecord);
        WinSendMsg(hwndContainer, CM_FREERECORD, MPFROMP(&pRecord), MPFROMSHORT(1));
        return NULL;
    }
    return pRecord;
}

/* The whole enumeration at level 4, or NULL (nothing there, or no answer). */
static PBYTE EnumerateQueues(PULONG pcQueues, PULONG pcbBuffer)
{
    ULONG cReturned, cTotal, cbNeeded;
    PBYTE pBuffer = NULL;
    SPLERR rc;
    int iTry;

    *pcQueues = 0;
    // Without a buffer the call only reports, in cbNeeded, how many bytes the list takes.
    rc = SplEnumQueue(NULL, 4, NULL, 0, &cReturned, &cTotal, &cbNeeded, NULL);
    /* The list may grow between the two calls: ask again with the new size. */
    for (iTry = 0; iTry < 3 && (rc == NO_ERROR || rc == NERR_BufTooSmall || rc == ERROR_MORE_DATA); iTry++) {
        if (cTotal == 0 || cbNeeded == 0)
            return NULL;
        // On a later try this drops the buffer that was too small; on the first one it is NULL.
        free(pBuffer);
        pBuffer = (PBYTE)malloc(cbNeeded);
        if (pBuffer == NULL)
            return NULL;
        // cbNeeded goes in as the size of the buffer and comes back as the size needed now, so the
        // next try has the right size if the list has grown.
        rc = SplEnumQueue(NULL, 4, pBuffer, cbNeeded, &cReturned, &cTotal, &cbNeeded, NULL);
        if (rc == NO_ERROR) {
            *pcQueues = cReturned;
            *pcbBuffer = cbNeeded;
            // The caller owns the buffer and frees it.
            return pBuffer;
        }
    }
    // Reached after three tries or on another error. The queue count is still 0, so the window
    // shows an empty list.
    free(pBuffer);
    return NULL;
}

/* Rebuilds the list; rows there again keep their selection, and the rows
 * the context menu acts on are found again. */
static void RefreshSpooler(HWND hwndContainer)
{
    // The keys must be copied before any row is removed, since they are made from the rows' texts.
    // The selection and the menu's chain are kept apart because a menu opened on an unselected row
    // acts on that row alone.
    ROWKEYS keysSelected = {NULL, 0}, keysChain = {NULL, 0};
    PSPOOLERRECORD pRecord, pLast = NULL;
    PBYTE pBuffer, pNext, pEnd;
    ULONG cQueues = 0, cbBuffer = 0, ulQueue, ulJob;
    PVOID pStart = (PVOID)CMA_FIRST;

    // Each query starts behind the row found last; CMA_FIRST starts it at the top.
    while ((pRecord = (PSPOOLERRECORD)PVOIDFROMMR(WinSendMsg(hwndContainer, CM_QUERYRECORDEMPHASIS,
                                                             MPFROMP(pStart), MPFROMSHORT(CRA_SELECTED)))) != NULL &&
           (LONG)pRecord != -1L) {
        AddKey(&keysSelected, pRecord);
        pStart = pRecord;
    }
    for (pRecord = (PSPOOLERRECORD)pHP->pSpoolerSelected; pRecord;
         pRecord = (PSPOOLERRECORD)pRecord->RecordCore.preccNextRecord)
        AddKey(&keysChain, pRecord);
    // Cleared before the rows go, so the shared record never points to a freed one.
    pHP->pSpoolerSelected = NULL;

    // Stops drawing while the list is taken down and filled again; the last statement of this
    // function must turn it on again.
    WinEnableWindowUpdate(hwndContainer, FALSE);
    RemoveAllRows(hwndContainer);
    pHP->pSpoolerRecord = NULL;
    pBuffer = EnumerateQueues(&cQueues, &cbBuffer);
    pNext = pBuffer;
    // End of the data, against which each block is checked. A failed enumeration leaves the buffer
    // NULL, and the loop is not entered.
    pEnd = pBuffer + cbBuffer;
    for (ulQueue = 0; pBuffer && ulQueue < cQueues; ulQueue++) {
        PPRQINFO3 pQueue = (PPRQINFO3)pNext;
        PCSZ pszQueueStatus;
        PPRJINFO2 pJobs;

        // The block must lie wholly inside the buffer before its job count may be read.
        if (pNext + sizeof(PRQINFO3) > pEnd)
            break;
        pNext += sizeof(PRQINFO3);
        pJobs = (PPRJINFO2)pNext;
        // Each queue is followed directly by its jobs: with three jobs, the next queue starts
        // three PRJINFO2 blocks behind this header. A count that would run past the end stops the
        // filling, and the rows already inserted stay.
        if (pNext + (size_t)pQueue->cJobs * sizeof(PRJINFO2) > pEnd)
            break;
        pNext += (size_t)pQueue->cJobs * sizeof(PRJINFO2);
        pszQueueStatus = SpoolerQueueStatusText(pQueue->fsStatus);
        // One row without a job, so that an empty queue can still be seen, held and released.
        if (pQueue->cJobs == 0) {
            pRecord = InsertRow(hwndContainer, pQueue, pszQueueStatus, NULL);
            if (pRecord && HasKey(&keysSelected, pRecord))
                pRecord->RecordCore.flRecordAttr |= CRA_SELECTED;
        }
        for (ulJob = 0; ulJob < pQueue->cJobs; ulJob++) {
            pRecord = InsertRow(hwndContainer, pQueue, pszQueueStatus, &pJobs[ulJob]);
            if (pRecord && HasKey(&keysSelected, pRecord))
                pRecord->RecordCore.flRecordAttr |= CRA_SELECTED;
        }
    }
    // The rows hold their own copies of all texts, so nothing points into the buffer any more.
    free(pBuffer);

    /* The chain again, in row order, of the rows that are still there. */
    if (keysChain.cKeys) {
        pRecord = (PSPOOLERRECORD)PVOIDFROMMR(WinSendMsg(hwndContainer, CM_QUERYRECORD, MPVOID,
                                                         MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)));
        while (pRecord && (LONG)pRecord != -1L) {
            // The next row is asked for before this one's link is rewritten below.
            PSPOOLERRECORD pFollow = (PSPOOLERRECORD)PVOIDFROMMR(WinSendMsg(hwndContainer, CM_QUERYRECORD,
                                                                            MPFROMP(pRecord),
                                                                            MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)));
            // Rows that still exist are added at the end of the chain. If the menu was opened on
            // jobs 3, 5 and 8 and job 5 has gone, the chain becomes 3, 8.
            if (HasKey(&keysChain, pRecord)) {
                if (pLast)
                    pLast->RecordCore.preccNextRecord = (PMINIRECORDCORE)pRecord;
                else
                    pHP->pSpoolerSelected = pRecord;
                pRecord->RecordCore.preccNextRecord = NULL;
                pLast = pRecord;
            }
            pRecord = pFollow;
        }
    }
    FreeKeys(&keysSelected);
    FreeKeys(&keysChain);
    WinEnableWindowUpdate(hwndContainer, TRUE);
}

/* ---- Context menu and commands ---------------------------------------------- */
static void ContextMenu(HWND hwnd, PSPOOLERRECORD pRecordUnder)
{
    PSPOOLERRECORD pRecord, pLast = NULL;
    PVOID pStart = (PVOID)CMA_FIRST;
    POINTL ptl;

    pHP->pSpoolerSelected = NULL;
    // On a selected row the menu acts on the whole selection, on an unselected one on that row
    // alone, and on the empty background on nothing.
    if (pRecordUnder && (pRecordUnder->RecordCore.flRecordAttr & CRA_SELECTED)) {
        while ((pRecord = (PSPOOLERRECORD)PVOIDFROMMR(WinSendMsg(pHP->hwndSpoolerContainer,
                                                                 CM_QUERYRECORDEMPHASIS, MPFROMP(pStart),
                                                                 MPFROMSHORT(CRA_SELECTED)))) != NULL &&
               (LONG)pRecord != -1L) {
            if (pLast)
                pLast->RecordCore.preccNextRecord = (PMINIRECORDCORE)pRecord;
            else
                pHP->pSpoolerSelected = pRecord;
            // Each row found becomes the end of the chain for now, so old contents of the link
            // cannot lead a command to other rows.
            pRecord->RecordCore.preccNextRecord = NULL;
            pLast = pRecord;
            pStart = pRecord;
        }
    } else if (pRecordUnder) {
        pRecordUnder->RecordCore.preccNextRecord = NULL;
        pHP->pSpoolerSelected = pRecordUnder;
    }
    // The place of the message is in screen coordinates, which fits the desktop as the menu's
    // parent. The constrain flags keep the menu on the screen.
    WinQueryMsgPos(pHP->hab, &ptl);
    WinPopupMenu(HWND_DESKTOP, hwnd, hwndSpoolerMenu, ptl.x, ptl.y, 0,
                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
}

static void SpoolerCommand(HWND hwnd, USHORT usCommand)
{
    PSPOOLERRECORD pRecord;

    switch (usCommand) {
    case ID_SPOOLERREFRESH:
        RefreshSpooler(pHP->hwndSpoolerContainer);
        break;
    case ID_SPOOLERHOLDJOB:
    case ID_SPOOLERRELEASEJOB:
    case ID_SPOOLERDELETEJOB:
    case ID_SPOOLERHOLDQUEUE:
    case ID_SPOOLERRELEASEQUEUE:
        // Happens when the menu was opened on the background, or when its rows have since
        // disappeared.
        if (pHP->pSpoolerSelected == NULL)
            break;
        // The calls are made row by row, so a queue with three rows in the chain is held or
        // released three times. Their results are not looked at; the refresh afterwards shows the
        // state the spooler reports.
        for (pRecord = (PSPOOLERRECORD)pHP->pSpoolerSelected; pRecord;
             pRecord = (PSPOOLERRECORD)pRecord->RecordCore.preccNextRecord) {
            PSZ pszQueue = pRecord->apszColumn[0];

            switch (usCommand) {
            case ID_SPOOLERHOLDJOB:
                SplHoldJob(NULL, pszQueue, pRecord->ulJobId);
                break;
            case ID_SPOOLERRELEASEJOB:
                SplReleaseJob(NULL, pszQueue, pRecord->ulJobId);
                break;
            case ID_SPOOLERDELETEJOB:
                SplDeleteJob(NULL, pszQueue, pRecord->ulJobId);
                break;
            case ID_SPOOLERHOLDQUEUE:
                SplHoldQueue(NULL, pszQueue);
                break;
            case ID_SPOOLERRELEASEQUEUE:
                SplReleaseQueue(NULL, pszQueue);
                break;
            }
        }
        // Runs only after the whole chain has been walked, because it frees these rows and builds
        // a new chain from their keys.
        RefreshSpooler(pHP->hwndSpoolerContainer);
        break;
    case ID_SPOOLERHELP:
        // Takes the same way as any other help request, through WM_HELP in SpoolerWindowProc.
        WinPostMsg(hwnd, WM_HELP, MPFROMSHORT(ID_SPOOLERWINDOW), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        break;
    }
}

/* ---- Position and size -------------------------------------------------------- */
static void PlaceSpooler(HWND hwnd)
{
    // The frame may hang over the edge of the desktop by the width of its sizing border, and no
    // further.
    LONG lBorderX = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
    LONG lBorderY = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    SWP swp;
    RECTL rcl;

    /* Until the frame is placed at its stored place, what it reports is
     * no place of the user's. */
    if (hwndSpoolerFrame != NULLHANDLE && WinQueryWindowPos(hwndSpoolerFrame, &swp)) {
        // A width beyond the desktop, or a negative stored one, is replaced by half the desktop;
        // the height below falls back to a fifth.
        if (swp.cx > pHP->lDesktopCx || pHP->swpSpooler.cx < 0)
            pHP->swpSpooler.cx = pHP->lDesktopCx / 2;
        else
            pHP->swpSpooler.cx = swp.cx;
        if (swp.cy > pHP->lDesktopCy || pHP->swpSpooler.cy < 0)
            pHP->swpSpooler.cy = pHP->lDesktopCy / 5;
        else
            pHP->swpSpooler.cy = swp.cy;
        // Tested with the corrected width, so size must be settled before place. With a desktop of
        // 1024, a border of 4 and a width of 400, x may run from -4 to 628; 629 goes back to 0.
        if (swp.x < -lBorderX || swp.x + pHP->swpSpooler.cx > pHP->lDesktopCx + lBorderX)
            pHP->swpSpooler.x = 0;
        else
            pHP->swpSpooler.x = swp.x;
        if (swp.y < -lBorderY || swp.y + pHP->swpSpooler.cy > pHP->lDesktopCy + lBorderY)
            pHP->swpSpooler.y = 0;
        else
            pHP->swpSpooler.y = swp.y;
        // Moves the frame only when a value was corrected. The move brings WM_MOVE and WM_SIZE
        // back into this function, where the corrected values pass the tests and the chain of
        // calls ends.
        if (swp.x != pHP->swpSpooler.x || swp.y != pHP->swpSpooler.y || swp.cx != pHP->swpSpooler.cx ||
            swp.cy != pHP->swpSpooler.cy)
            WinSetWindowPos(hwndSpoolerFrame, NULLHANDLE, pHP->swpSpooler.x, pHP->swpSpooler.y,
                            pHP->swpSpooler.cx, pHP->swpSpooler.cy, SWP_MOVE | SWP_SIZE);
    }
    // The container fills the client area. This part also runs while the frame is still being
    // created.
    WinQueryWindowRect(hwnd, &rcl);
    WinSetWindowPos(pHP->hwndSpoolerContainer, HWND_TOP, 0, 0, rcl.xRight - rcl.xLeft, rcl.yTop - rcl.yBottom,
                    SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW);
}

/* ---- Window procedures --------------------------------------------------------- */
static MRESULT EXPENTRY SpoolerContainerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // A font given to the container is noted in the shared record, from which CreateContainer sets
    // it the next time.
    if (msg == WM_PRESPARAMCHANGED && LONGFROMMP(mp1) == PP_FONTNAMESIZE) {
        CHAR szFont[ZEQ_TITLELEN];

        // Cleared and queried with one byte less than its size, so the name is closed by a null in
        // any case.
        memset(szFont, 0, sizeof(szFont));
        if (WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, NULL, sizeof(szFont) - 1, szFont, QPF_NOINHERIT))
            CopyText((PCHAR)pHP->ucSpoolerFont, szFont, ZEQ_TITLELEN);
    }
    return pfnContainerProc(hwnd, msg, mp1, mp2);
}

static void CreateContainer(HWND hwnd)
{
    HWND hwndContainer;
    PFIELDINFO pFieldInfo, pFieldFirst, pFieldSplit = NULL;
    FIELDINFOINSERT fieldinfoinsert;
    int i;

    // Created without a size; PlaceSpooler fits it to the client and shows it.
    hwndContainer = WinCreateWindow(hwnd, WC_CONTAINER, "", SPOOLER_CNRSTYLE, 0, 0, 0, 0, hwnd, HWND_TOP,
                                    ID_SPOOLERCONTAINER, NULL, NULL);
    pHP->hwndSpoolerContainer = hwndContainer;
    if (hwndContainer == NULLHANDLE)
        return;
    // The length counts the closing null. The font is set before the subclassing below, so this
    // first setting is not taken for a change by the user.
    WinSetPresParam(hwndContainer, PP_FONTNAMESIZE, strnlen((PCSZ)pHP->ucSpoolerFont, ZEQ_TITLELEN - 1) + 1,
                    pHP->ucSpoolerFont);
    pfnContainerProc = WinSubclassWindow(hwndContainer, SpoolerContainerProc);

    // Answers a linked list of column descriptions, which the loop fills by following
    // pNextFieldInfo.
    pFieldFirst = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(hwndContainer, CM_ALLOCDETAILFIELDINFO,
                                                     MPFROMSHORT(SPOOLER_COLUMNS), MPVOID));
    for (i = 0, pFieldInfo = pFieldFirst; i < SPOOLER_COLUMNS && pFieldInfo;
         i++, pFieldInfo = pFieldInfo->pNextFieldInfo) {
        pFieldInfo->flData = CFA_STRING | CFA_HORZSEPARATOR | CFA_SEPARATOR;
        pFieldInfo->flTitle = 0;
        pFieldInfo->pTitleData = HeapText(apszColumnTitle[i]);
        // Tells the container where in each record the column's text pointer lies: column 3 is
        // found three pointers behind the start of apszColumn.
        pFieldInfo->offStruct = offsetof(SPOOLERRECORD, apszColumn) + i * sizeof(PSZ);
        // Remembered as the last column to the left of the split bar.
        if (i == SPOOLER_SPLITCOLUMN)
            pFieldSplit = pFieldInfo;
    }
    if (pFieldFirst) {
        fieldinfoinsert.cb = sizeof(FIELDINFOINSERT);
        fieldinfoinsert.pFieldInfoOrder = (PFIELDINFO)CMA_FIRST;
        fieldinfoinsert.fInvalidateFieldInfo = TRUE;
        fieldinfoinsert.cFieldInfoInsert = SPOOLER_COLUMNS;
        WinSendMsg(hwndContainer, CM_INSERTDETAILFIELDINFO, MPFROMP(pFieldFirst), MPFROMP(&fieldinfoinsert));
    }
    memset(&cnrinfoSpooler, 0, sizeof(cnrinfoSpooler));
    cnrinfoSpooler.cb = sizeof(CNRINFO);
    cnrinfoSpooler.flWindowAttr = CV_DETAIL | CA_DETAILSVIEWTITLES;
    cnrinfoSpooler.pFieldInfoLast = pFieldSplit;
    // The position saved when the window was last destroyed.
    cnrinfoSpooler.xVertSplitbar = (LONG)pHP->ulSplitbarPosition;
    // Only the members named by these flags are taken over; the others in the cleared structure
    // are ignored.
    WinSendMsg(hwndContainer, CM_SETCNRINFO, MPFROMP(&cnrinfoSpooler),
               MPFROMLONG(CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR));
}

static MRESULT EXPENTRY SpoolerWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE:
        CreateContainer(hwnd);
        // Without a container the window is still created, but there is nothing to fill.
        if (pHP->hwndSpoolerContainer) {
            RefreshSpooler(pHP->hwndSpoolerContainer);
            WinSetFocus(HWND_DESKTOP, pHP->hwndSpoolerContainer);
        }
        return 0;

    case WM_DESTROY:
        // Stopped first, so that the spooler's changes are no longer reported to a window that is
        // going away.
        SplWatchChanges(NULLHANDLE, 0);
        // A parent gets WM_DESTROY before its children are destroyed, so the container can still
        // be asked for its split bar and its rows, whose heap texts it would not free itself.
        if (pHP->hwndSpoolerContainer && WinIsWindow(pHP->hab, pHP->hwndSpoolerContainer)) {
            if (WinSendMsg(pHP->hwndSpoolerContainer, CM_QUERYCNRINFO, MPFROMP(&cnrinfoSpooler),
                           MPFROMSHORT(sizeof(CNRINFO))))
                pHP->ulSplitbarPosition = (ULONG)cnrinfoSpooler.xVertSplitbar;
            WinEnableWindowUpdate(pHP->hwndSpoolerContainer, FALSE);
            RemoveAllRows(pHP->hwndSpoolerContainer);
        }
        pHP->pSpoolerSelected = NULL;
        return 0;

    // WM_MOVE arrives only because the class is registered with CS_MOVENOTIFY.
    case WM_MOVE:
    case WM_SIZE:
        PlaceSpooler(hwnd);
        return 0;

    case WM_COMMAND:
        SpoolerCommand(hwnd, SHORT1FROMMP(mp1));
        return 0;

    case WM_HELP:
        if (pHP->hwndHelp)
            WinSendMsg(pHP->hwndHelp, HM_DISPLAY_HELP, MPFROMSHORT(ID_SPOOLERWINDOW), MPFROMSHORT(HM_RESOURCEID));
        return 0;

    case WM_PAINT: {
        RECTL rcl;
        // The container covers the client, so nothing is drawn, but the pair is needed to validate
        // the area; otherwise WM_PAINT would keep coming.
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);

        WinEndPaint(hps);
        return 0;
    }

    case WM_CONTROL:
        // The second parameter is the row under the pointer, or NULL on the background.
        if (SHORT1FROMMP(mp1) == ID_SPOOLERCONTAINER && SHORT2FROMMP(mp1) == CN_CONTEXTMENU)
            ContextMenu(hwnd, (PSPOOLERRECORD)PVOIDFROMMP(mp2));
        return 0;

    case WM_SPOOLERSHOW:
        // Puts the frame at the stored place, which PlaceSpooler keeps up to date, and brings it
        // to the front.
        WinSetWindowPos(hwndSpoolerFrame, HWND_TOP, pHP->swpSpooler.x, pHP->swpSpooler.y, pHP->swpSpooler.cx,
                        pHP->swpSpooler.cy, SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
        /* Shown, it follows the spooler's changes, and starts from now. */
        RefreshSpooler(pHP->hwndSpoolerContainer);
        SplWatchChanges(hwnd, WM_SPOOLERREFRESH);
        return 0;

    case WM_SPOOLERREFRESH:
        RefreshSpooler(pHP->hwndSpoolerContainer);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

static void ProcessEnding(void)
{
    // Read by SpoolerTerminate, which must make no window calls once exit has begun.
    fProcessEnding = TRUE;
}

/* ---- The export --------------------------------------------------------------- */
ULONG APIENTRY SpoolerInitialize(HMODULE hmodHook)
{
    HMODULE hmodSpooler;
    CHAR szError[64];
    ULONG ulResult = 0;
    ULONG flCreate = SPOOLER_FCF;
    PFN pfn;

    // Ordinal 4 of the hook library is data, the shared record, though it is asked for like a
    // function. This must come first, since everything below and the window procedures read pHP.
    if (DosQueryProcAddr(hmodHook, 4, NULL, &pfn) != NO_ERROR || pfn == NULL)
        return 2;
    pHP = (PHOOKPARAMETERS)(PVOID)pfn;
    /* Registered after the platform's own state: at exit it runs first. */
    atexit(ProcessEnding);
    if (DosLoadModule(szError, sizeof(szError), "PMSPL", &hmodSpooler) != NO_ERROR)
        return 2;
    if (DosQueryProcAddr(hmodSpooler, 0, "SPL32QMINITIALIZE", &pfnSplInitialize) != NO_ERROR) {
        DosFreeModule(hmodSpooler);
        return 2;
    }
    ((BOOL(APIENTRY *)(PULONG))pfnSplInitialize)(&ulResult);
    // The spooler's code for success is turned into this function's own, which is 0.
    if (ulResult == SPL_INIT_OK)
        ulResult = 0;
    if (ulResult != 0) {
        DosFreeModule(hmodSpooler);
        return ulResult;
    }
    if (!WinRegisterClass(pHP->hab, (PSZ)ZEQ_SPOOLER_CLASS, SpoolerWindowProc,
                          CS_MOVENOTIFY | CS_SIZEREDRAW | CS_SAVEBITS, 0))
        return 1;
    // WM_CREATE runs inside this call, so the container is already there and filled when it
    // returns. The client's handle goes straight into the shared record.
    hwndSpoolerFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, (PSZ)ZEQ_SPOOLER_CLASS, (PSZ) "", 0,
                                          pHP->hDLLSpooler, ID_SPOOLERWINDOW, &pHP->hwndSpooler);
    if (hwndSpoolerFrame == NULLHANDLE)
        return 2;
    WinSetWindowText(hwndSpoolerFrame, (PSZ)ZEQ_SPOOLER_TITLE);
    // Placed but kept hidden and inactive; WM_SPOOLERSHOW brings it up later.
    WinSetWindowPos(hwndSpoolerFrame, NULLHANDLE, pHP->swpSpooler.x, pHP->swpSpooler.y, pHP->swpSpooler.cx,
                    pHP->swpSpooler.cy, SWP_SIZE | SWP_MOVE | SWP_HIDE | SWP_DEACTIVATE);
    /* A stored place equal to the new frame's (0, 0 and no size) moves and
     * sizes nothing, so the rules are applied here once. */
    PlaceSpooler(pHP->hwndSpooler);
    // Owned by the client window. It is loaded once and reused for each context menu.
    hwndSpoolerMenu = WinLoadMenu(pHP->hwndSpooler, pHP->hDLLSpooler, ID_SPOOLERMENU);
    return 0;
}

/* The library's termination: its window goes with it, so that no window
 * is left whose procedure is no longer loaded. */
__attribute__((destructor)) static void SpoolerTerminate(void)
{
    // pHP is still NULL when the library was loaded but SpoolerInitialize never got the shared
    // record.
    if (pHP == NULL || fProcessEnding)
        return;
    // The window may have been destroyed before, so each handle is tested for being alive and not
    // only for being set.
    if (hwndSpoolerMenu != NULLHANDLE && WinIsWindow(pHP->hab, hwndSpoolerMenu))
        WinDestroyWindow(hwndSpoolerMenu);
    // Destroying the frame takes the client and the container with it, and WM_DESTROY frees the
    // rows while the procedure's code is still loaded.
    if (hwndSpoolerFrame != NULLHANDLE && WinIsWindow(pHP->hab, hwndSpoolerFrame))
        WinDestroyWindow(hwndSpoolerFrame);
    hwndSpoolerMenu = hwndSpoolerFrame = NULLHANDLE;
    // The record belongs to the hook library, so handles left in it would name windows that are
    // gone.
    pHP->hwndSpooler = pHP->hwndSpoolerContainer = NULLHANDLE;
}

// The number belongs to the library's interface: callers that look the function up by ordinal rely
// on it staying 1.
OS2_ORDINALS_BEGIN
    OS2_ORDINAL(1, SpoolerInitialize)
OS2_ORDINALS_END
