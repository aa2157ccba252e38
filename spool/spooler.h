/* spooler.h - ZEQSPOOL: the spooler control window's ids, its row record
 * and the texts it shows.
 */
#ifndef SPOOLER_H
#define SPOOLER_H

#include "zeq.h"

#include <stddef.h>

#define ZEQ_SPOOLER_CLASS       "ZEQ - Spooler"
#define ZEQ_SPOOLER_TITLE       "Zeq Spooler"

#define ID_SPOOLERWINDOW        258     /* frame resources, icon and help panel */
#define ID_SPOOLERCONTAINER     260
#define ID_SPOOLERMENU          270
#define ID_SPOOLERREFRESH       271
#define ID_SPOOLERHOLDJOB       272
#define ID_SPOOLERRELEASEJOB    273
#define ID_SPOOLERDELETEJOB     274
#define ID_SPOOLERHOLDQUEUE     275
#define ID_SPOOLERRELEASEQUEUE  276
#define ID_SPOOLERHELP          277

#define SPOOLER_FCF             (FCF_TITLEBAR | FCF_SIZEBORDER | FCF_NOBYTEALIGN | FCF_ICON | \
                                 FCF_HIDEBUTTON | FCF_AUTOICON)
#define SPOOLER_CNRSTYLE        (WS_VISIBLE | CCS_MINIRECORDCORE | CCS_READONLY | CCS_MULTIPLESEL)
#define SPOOLER_COLUMNS         8
#define SPOOLER_SPLITCOLUMN     3       /* last column of the left split window */
#define SPL_INIT_OK             20477   /* the initialisation's other success */

/* One row of the container: the mini record and 40 bytes of record data. */
typedef struct _SPOOLERRECORD {
    MINIRECORDCORE RecordCore;
    PVOID   pReference;                 /* heap block naming this row */
    PSZ     apszColumn[SPOOLER_COLUMNS];/* heap copies of the column texts */
    ULONG   ulJobId;                    /* 0 for a queue without jobs */
} SPOOLERRECORD, *PSPOOLERRECORD;

static_assert(sizeof(SPOOLERRECORD) == 68, "SPOOLERRECORD is 68 bytes");
ZEQ_OFFSET(SPOOLERRECORD, pReference, 28);
ZEQ_OFFSET(SPOOLERRECORD, apszColumn, 32);
ZEQ_OFFSET(SPOOLERRECORD, ulJobId, 64);

#define SPOOLER_JOBSTATUSLEN    256

OS2_BEGIN_DECLS
ULONG APIENTRY SpoolerInitialize(HMODULE hmodHook);
/* The status texts of the list. */
PCSZ  SpoolerQueueStatusText(USHORT fsStatus);
void  SpoolerJobStatusText(USHORT fsStatus, PCHAR pszText, size_t cbText);
OS2_END_DECLS

#endif /* SPOOLER_H */
