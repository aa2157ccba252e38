/* pmspl.h - the print spooler (module PMSPL): queue and job records of
 * SplEnumQueue, their status bits, the job and queue commands and their
 * error codes.
 *
 * The platform's PMSPL speaks IPP to a CUPS scheduler: the one CUPS_SERVER
 * names, else the one of the CUPS client configuration, else the local one.
 * Only the local spooler is known: a computer name must be NULL or empty.
 */
#ifndef PMSPL_H
#define PMSPL_H

#include "os2def.h"
#include "bseerr.h"

typedef ULONG SPLERR;

/* ---- Error codes of the Spl* calls (besides ERROR_ACCESS_DENIED,
 * ERROR_NOT_SUPPORTED, ERROR_INVALID_PARAMETER, ERROR_INVALID_LEVEL) ----- */
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA         234
#endif
#define NERR_BufTooSmall        2123
#define NERR_QNotFound          2150
#define NERR_JobNotFound        2151
#define NERR_SpoolerNotLoaded   2161   /* no scheduler answers */
#define NERR_QInvalidState      2163   /* e.g. a queue paused again */
#define NERR_JobInvalidState    2164   /* e.g. a job released that is not held */
#define NERR_InvalidComputer    2351

/* ---- Queue status (PRQINFO3.fsStatus) ---------------------------------- */
#define PRQ_STATUS_MASK         0x0003
#define PRQ_ACTIVE              0x0000
#define PRQ_PAUSED              0x0001
#define PRQ_ERROR               0x0002
#define PRQ_PENDING             0x0003

/* ---- Job status (PRJINFO2.fsStatus) ------------------------------------ */
#define PRJ_QSTATUS             0x0003
#define PRJ_QS_QUEUED           0x0000
#define PRJ_QS_PAUSED           0x0001
#define PRJ_QS_SPOOLING         0x0002
#define PRJ_QS_PRINTING         0x0003
#define PRJ_COMPLETE            0x0004
#define PRJ_INTERV              0x0008
#define PRJ_ERROR               0x0010
#define PRJ_DESTOFFLINE         0x0020
#define PRJ_DESTPAUSED          0x0040
#define PRJ_NOTIFY              0x0080
#define PRJ_DESTNOPAPER         0x0100
#define PRJ_DESTFORMCHG         0x0200
#define PRJ_DESTCRTCHG          0x0400
#define PRJ_DESTPENCHG          0x0800
#define PRJ_DEVSTATUS           0x0ffc

typedef struct _DRIVDATA {
    LONG  cb;
    LONG  lVersion;
    CHAR  szDeviceName[32];
    CHAR  abGeneralData[1];
} DRIVDATA, *PDRIVDATA;

typedef struct _PRJINFO2 {          /* a job, level 2 */
    USHORT uJobId;                  /* the scheduler's job id (its low 16 bits) */
    USHORT uPriority;
    PSZ    pszUserName;
    USHORT uPosition;
    USHORT fsStatus;
    ULONG  ulSubmitted;
    ULONG  ulSize;
    PSZ    pszComment;
    PSZ    pszDocument;
} PRJINFO2, *PPRJINFO2;

typedef struct _PRQINFO3 {          /* a queue, level 3 */
    PSZ    pszName;
    USHORT uPriority;
    USHORT uStartTime;
    USHORT uUntilTime;
    USHORT fsType;
    PSZ    pszSepFile;
    PSZ    pszPrProc;
    PSZ    pszParms;
    PSZ    pszComment;
    USHORT fsStatus;
    USHORT cJobs;                   /* PRJINFO2 records that follow at level 4 */
    PSZ    pszPrinters;
    PSZ    pszDriverName;
    PDRIVDATA pDriverData;
} PRQINFO3, *PPRQINFO3;

#if defined(__cplusplus) && defined(__i386__)
static_assert(sizeof(PRJINFO2) == 28, "PRJINFO2 is 28 bytes");
static_assert(sizeof(PRQINFO3) == 44, "PRQINFO3 is 44 bytes");
#endif

OS2_BEGIN_DECLS

/* Level 3: PRQINFO3 records; level 4: each PRQINFO3 followed by its cJobs
 * PRJINFO2 records. The strings follow the records in the same buffer.
 * With a buffer too small: *pcbNeeded is the size wanted, *pcTotal the
 * queues there are, and the result NERR_BufTooSmall (nothing fits) or
 * ERROR_MORE_DATA (the first *pcReturned queues fit). */
SPLERR APIENTRY SplEnumQueue(PSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                             PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded, PVOID pReserved);
SPLERR APIENTRY SplHoldJob(PSZ pszComputerName, PSZ pszQueueName, ULONG ulJob);
SPLERR APIENTRY SplReleaseJob(PSZ pszComputerName, PSZ pszQueueName, ULONG ulJob);
SPLERR APIENTRY SplDeleteJob(PSZ pszComputerName, PSZ pszQueueName, ULONG ulJob);
SPLERR APIENTRY SplHoldQueue(PSZ pszComputerName, PSZ pszQueueName);
SPLERR APIENTRY SplReleaseQueue(PSZ pszComputerName, PSZ pszQueueName);

/* The spooler's initialisation entry, looked up by name: *pulResult = 0,
 * or NERR_SpoolerNotLoaded when no scheduler answers. */
BOOL APIENTRY SPL32QMINITIALIZE(PULONG pulResult);

/* Platform extension: while hwndNotify is set, a change on the scheduler
 * (a job added, changed or ended, a queue changed) posts msg to it within
 * about a second, at most once a change; watching ends by itself when the
 * window is no longer visible or gone. NULLHANDLE ends it at once. */
SPLERR APIENTRY SplWatchChanges(HWND hwndNotify, ULONG msg);

OS2_END_DECLS

#endif /* PMSPL_H */
