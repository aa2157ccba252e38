/* launcher.cpp - starting a program entry as a session.
 *
 * StartSession changes into the entry's drive and directory, builds the
 * environment, asks for parameters where the entry holds a "[...]"
 * placeholder, raises the priority, starts the program by the route of
 * its type (DosStartSession, WinStartApp or a shell object), restores the
 * priority and empties the extended LIBPATH again. Every failure is shown
 * and the start goes on.
 *
 * The current drive and directories belong to the whole process, and the
 * working thread's ScanDrives resets them. The drive lock keeps the two
 * apart: a start holds it while it enters the entry's directory and again
 * around the start call, a scan for the whole scan. No message box or
 * dialog runs while the lock is held (their loops talk to the main
 * window); a start whose prompt or reports let a scan in enters its
 * directory again before the start call.
 */
#include "launcher.h"
#include "smalldlg.h"
#include "zeqmain.h"
#include "reporters.h"
#include "menutree.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdlib.h>

#define ZEQ_UNIT "Zeq - Utility " ZEQ_VERSION

#define LAUNCH_STYLE            (MB_OK | MB_ERROR | MB_HELP | MB_MOVEABLE)
#define LAUNCH_WINCMDLEN        256
#define LAUNCH_SEAMLESSCOMMON   14

/* ---- Drive lock ----------------------------------------------------------- */

static HMTX CreateDriveLock(VOID)
{
    HMTX hmtx = NULLHANDLE;

    if (DosCreateMutexSem(NULL, &hmtx, 0, FALSE) != NO_ERROR)
        hmtx = NULLHANDLE;
    return hmtx;
}

static HMTX DriveLock(VOID)
{
    /* Created once, on first use, by whichever thread comes first. */
    static HMTX hmtxDrives = CreateDriveLock();
    return hmtxDrives;
}

VOID DriveLockRequest(VOID)
{
    HMTX hmtx = DriveLock();

    if (hmtx != NULLHANDLE)
        DosRequestMutexSem(hmtx, SEM_INDEFINITE_WAIT);
}

VOID DriveLockRelease(VOID)
{
    HMTX hmtx = DriveLock();

    if (hmtx != NULLHANDLE)
        DosReleaseMutexSem(hmtx);
}

/* ---- Text helpers ----------------------------------------------------------- */

/* Copies cch characters of pszFrom into a field of cbTo bytes, cut to fit. */
static VOID CopyPart(PCHAR pszTo, PCSZ pszFrom, size_t cch, size_t cbTo)
{
    if (cbTo == 0)
        return;
    if (cch > cbTo - 1)
        cch = cbTo - 1;
    memcpy(pszTo, pszFrom, cch);
    pszTo[cch] = '\0';
}

/* Formats into a buffer of cbTo bytes; what does not fit is cut. */
static VOID FormatText(PCHAR pszTo, size_t cbTo, PCSZ pszFormat, ...) __attribute__((format(printf, 3, 4)));
static VOID FormatText(PCHAR pszTo, size_t cbTo, PCSZ pszFormat, ...)
{
    va_list args;

    va_start(args, pszFormat);
    vsnprintf(pszTo, cbTo, pszFormat, args);
    va_end(args);
}

/* The title without any "~". */
static VOID StripMnemonic(PCHAR pszTo, PCSZ pszFrom, size_t cbTo)
{
    size_t cb = 0;

    for (; *pszFrom != '\0' && cb + 1 < cbTo; pszFrom++)
        if (*pszFrom != '~')
            pszTo[cb++] = *pszFrom;
    pszTo[cb] = '\0';
}

/* The end of the line starting at pszLine (its CR LF or its NUL). */
static PCSZ LineEnd(PCSZ pszLine)
{
    PCSZ psz;

    for (psz = pszLine; *psz != '\0'; psz++)
        if (psz[0] == '\r' && psz[1] == '\n')
            break;
    return psz;
}

/* The first occurrence of pszWhat within [pszFrom, pszEnd), or NULL. */
static PCSZ FindIn(PCSZ pszFrom, PCSZ pszEnd, PCSZ pszWhat)
{
    size_t cbWhat = strlen(pszWhat);
    PCSZ   psz;

    if (cbWhat == 0)
        return pszFrom;
    for (psz = pszFrom; psz + cbWhat <= pszEnd; psz++)
        if (memcmp(psz, pszWhat, cbWhat) == 0)
            return psz;
    return NULL;
}

/* ---- Environment ------------------------------------------------------------ */

typedef struct _ENVLIST {
    PCHAR *ppsz;
    ULONG  ulCount;
    ULONG  ulLimit;
} ENVLIST, *PENVLIST;

static BOOL EnvAppend(PENVLIST pList, PCHAR psz)
{
    if (pList->ulCount == pList->ulLimit) {
        ULONG  ulLimit = pList->ulLimit ? pList->ulLimit * 2 : 64;
        PCHAR *ppsz = (PCHAR *)realloc(pList->ppsz, ulLimit * sizeof(PCHAR));

        if (ppsz == NULL)
            return FALSE;
        pList->ppsz = ppsz;
        pList->ulLimit = ulLimit;
    }
    pList->ppsz[pList->ulCount++] = psz;
    return TRUE;
}

/* A heap copy of cch characters, cut to one environment string. */
static PCHAR EnvString(PCSZ psz, size_t cch)
{
    PCHAR pszNew;

    if (cch > LAUNCH_ENVSTRINGLEN - 1)
        cch = LAUNCH_ENVSTRINGLEN - 1;
    pszNew = (PCHAR)malloc(cch + 1);
    if (pszNew != NULL)
        CopyPart(pszNew, psz, cch, cch + 1);
    return pszNew;
}

static VOID SetExtLibpath(PCSZ pszValue, ULONG ulFlags)
{
    if (HookParameters.pfnSetExtLIBPATH != NULL)
        ((PFNSETEXTLIBPATH)HookParameters.pfnSetExtLIBPATH)(pszValue, ulFlags);
}

/* One environment line [pszLine, pszEnd) merged into the list. */
static BOOL EnvMergeLine(PENVLIST pList, PCSZ pszLine, PCSZ pszEnd)
{
    PCSZ   pszEqual = (PCSZ)memchr(pszLine, '=', (size_t)(pszEnd - pszLine));
    size_t cchName;
    CHAR   szReference[LAUNCH_ENVSTRINGLEN + 2];
    ULONG  ul;

    /* Lines that are not NAME=value carry nothing. */
    if (pszEqual == NULL || pszEqual == pszLine)
        return TRUE;
    if (FindIn(pszLine, pszEnd, "BEGINLIBPATH=") != NULL || FindIn(pszLine, pszEnd, "ENDLIBPATH=") != NULL) {
        CHAR szValue[LAUNCH_ENVSTRINGLEN];

        CopyPart(szValue, pszEqual + 1, (size_t)(pszEnd - pszEqual - 1), sizeof(szValue));
        if (FindIn(pszLine, pszEnd, "BEGINLIBPATH=") != NULL)
            SetExtLibpath(szValue, BEGIN_LIBPATH);
        if (FindIn(pszLine, pszEnd, "ENDLIBPATH=") != NULL)
            SetExtLibpath(szValue, END_LIBPATH);
        return TRUE;
    }
    cchName = (size_t)(pszEqual - pszLine);
    for (ul = 0; ul < pList->ulCount; ul++) {
        PCHAR  pszOld = pList->ppsz[ul];
        PCHAR  pszNew;
        PCSZ   pszRef;

        if (strncmp(pszOld, pszLine, cchName) != 0 || pszOld[cchName] != '=')
            continue;
        /* Only the variable's own %NAME% takes the old value. */
        szReference[0] = '%';
        CopyPart(szReference + 1, pszLine, cchName, sizeof(szReference) - 2);
        strcat(szReference, "%");
        pszRef = FindIn(pszEqual + 1, pszEnd, szReference);
        if (pszRef != NULL) {
            PCSZ   pszOldValue = pszOld + cchName + 1;
            size_t cchHead = (size_t)(pszRef - pszLine);
            size_t cchRef = strlen(szReference);
            size_t cchOld = strlen(pszOldValue);
            size_t cchTail = (size_t)(pszEnd - pszRef) - cchRef;
            size_t cb = cchHead + cchOld + cchTail;
            PCHAR  pszJoined = (PCHAR)malloc(cb + 1);

            if (pszJoined == NULL)
                return FALSE;
            memcpy(pszJoined, pszLine, cchHead);
            memcpy(pszJoined + cchHead, pszOldValue, cchOld);
            memcpy(pszJoined + cchHead + cchOld, pszRef + cchRef, cchTail);
            pszJoined[cb] = '\0';
            pszNew = EnvString(pszJoined, cb);
            free(pszJoined);
        } else {
            pszNew = EnvString(pszLine, (size_t)(pszEnd - pszLine));
        }
        if (pszNew == NULL)
            return FALSE;
        free(pszOld);
        pList->ppsz[ul] = pszNew;
        return TRUE;
    }
    {
        PCHAR pszNew = EnvString(pszLine, (size_t)(pszEnd - pszLine));

        if (pszNew == NULL || !EnvAppend(pList, pszNew)) {
            free(pszNew);
            return FALSE;
        }
    }
    return TRUE;
}

PCHAR BuildEnvironment(PCSZ pszEnvironment)
{
    ENVLIST List = {NULL, 0, 0};
    PCSZ    pszOwn = NULL;
    PCSZ    pszLine;
    PCHAR   pBlock = NULL;
    size_t  cbBlock = 1;
    BOOL    fOk = TRUE;
    ULONG   ul;

    if (HookParameters.ppib != NULL)
        pszOwn = HookParameters.ppib->pib_pchenv;
    if (pszOwn == NULL) {
        PTIB ptib = NULL;
        PPIB ppib = NULL;

        if (DosGetInfoBlocks(&ptib, &ppib) == NO_ERROR && ppib != NULL)
            pszOwn = ppib->pib_pchenv;
    }
    for (; fOk && pszOwn != NULL && *pszOwn != '\0'; pszOwn += strlen(pszOwn) + 1) {
        PCHAR psz = EnvString(pszOwn, strlen(pszOwn));

        fOk = psz != NULL && EnvAppend(&List, psz);
        if (!fOk)
            free(psz);
    }
    for (pszLine = pszEnvironment ? pszEnvironment : ""; fOk && *pszLine != '\0';) {
        PCSZ pszEnd = LineEnd(pszLine);

        fOk = EnvMergeLine(&List, pszLine, pszEnd);
        pszLine = *pszEnd != '\0' ? pszEnd + 2 : pszEnd;
    }
    if (fOk) {
        for (ul = 0; ul < List.ulCount; ul++)
            cbBlock += strlen(List.ppsz[ul]) + 1;
        pBlock = (PCHAR)malloc(cbBlock);
    }
    if (pBlock != NULL) {
        PCHAR p = pBlock;

        for (ul = 0; ul < List.ulCount; ul++) {
            size_t cb = strlen(List.ppsz[ul]) + 1;

            memcpy(p, List.ppsz[ul], cb);
            p += cb;
        }
        *p = '\0';
    }
    for (ul = 0; ul < List.ulCount; ul++)
        free(List.ppsz[ul]);
    free(List.ppsz);
    return pBlock;
}

/* The DOS settings text as an environment block: the settings list of the
 * text (a "*" in a line stands for a line feed in its value), one string
 * per non-empty setting, a NUL after each and one more at the end; NULL
 * for a text without settings. */
static PCHAR DosSettingsBlock(PCSZ pszSettings)
{
    ULONG cbList, ul;
    PSZ   pList;
    PCHAR pBlock, p;

    if (pszSettings == NULL || *pszSettings == '\0')
        return NULL;
    cbList = (ULONG)strlen(pszSettings) + 1;
    pList = SettingsTextToList(pszSettings, &cbList);
    if (pList == NULL)
        return NULL;
    /* The list's last string lacks its NUL when the text's last line has
     * no CR LF: room for it and for the closing NUL. */
    pBlock = (PCHAR)malloc(cbList + 2);
    p = pBlock;
    for (ul = 0; pBlock != NULL && ul < cbList;) {
        ULONG cch = (ULONG)strnlen(pList + ul, cbList - ul);

        if (cch > 0) {
            memcpy(p, pList + ul, cch);
            p += cch;
            *p++ = '\0';
        }
        ul += cch + 1;
    }
    free(pList);
    if (pBlock != NULL && p == pBlock) {
        free(pBlock);
        return NULL;
    }
    if (pBlock != NULL)
        *p = '\0';
    return pBlock;
}

/* ---- Drive scan --------------------------------------------------------------- */

/* Reports found while the drive lock is held wait until it is released:
 * a message box runs a loop that talks to its owner on the main thread,
 * which may itself be waiting for the lock. */
#define LAUNCH_MAXREPORTS       32

typedef struct _DRIVEREPORT {
    APIRET rc;
    ULONG  idBox;
    PCSZ   pszText;             /* one of the scan's fixed texts */
} DRIVEREPORT;

typedef struct _DRIVEREPORTS {
    ULONG       ulCount;
    DRIVEREPORT aReport[LAUNCH_MAXREPORTS];
} DRIVEREPORTS, *PDRIVEREPORTS;

/* Counts the scans, so that a start can tell one ran while it waited;
 * read and written under the drive lock only. */
static ULONG ulScanGeneration;

static VOID NoteReport(PDRIVEREPORTS pReports, APIRET rc, ULONG idBox, PCSZ pszText)
{
    DRIVEREPORT *pReport;

    if (pReports->ulCount >= LAUNCH_MAXREPORTS)
        return;
    pReport = &pReports->aReport[pReports->ulCount++];
    pReport->rc = rc;
    pReport->idBox = idBox;
    pReport->pszText = pszText;
}

static VOID ShowReports(PDRIVEREPORTS pReports)
{
    ULONG ul;

    for (ul = 0; ul < pReports->ulCount; ul++)
        OS2ERROR(pReports->aReport[ul].rc, HookParameters.hwndFrame, pReports->aReport[ul].idBox, LAUNCH_STYLE,
                 pReports->aReport[ul].pszText);
    pReports->ulCount = 0;
}

/* The scan proper; the caller holds the drive lock. */
static VOID ScanDrivesLocked(PDRIVEREPORTS pReports)
{
    ULONG  ulDrive = 0, ulMap = 0, ulAction = 0, ul;
    HFILE  hfile = NULLHANDLE;
    APIRET rc;

    ulScanGeneration++;
    DosQueryCurrentDisk(&ulDrive, &ulMap);
    HookParameters.ulLogicalDrives = ulMap;
    rc = DosOpen("\\DEV\\CD-ROM2$", &hfile, &ulAction, 0, FILE_NORMAL,
                 OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                 OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, NULL);
    if (rc == NO_ERROR) {
        USHORT ausCdrom[2] = {0, 0};   /* count, first drive (0 = A:) */
        ULONG  cbData = sizeof(ausCdrom);

        rc = DosDevIOCtl(hfile, IOCTL_CDROMDISK2, 0x60, NULL, 0, NULL, ausCdrom, sizeof(ausCdrom), &cbData);
        DosClose(hfile);
        if (rc != NO_ERROR)
            NoteReport(pReports, rc, IDMB_SESSION4, "Can't request media parameters - continuing...");
        else
            for (ul = ausCdrom[1]; ul < (ULONG)ausCdrom[1] + ausCdrom[0] && ul < 32; ul++)
                ulMap &= ~(1UL << ul);
    }
    for (ul = 3; ul <= 26; ul++) {
        CHAR  szDrive[3];
        BYTE  abParm[2] = {0, 0};      /* command, unit */
        BYTE  bFixed = 0;
        ULONG cbParm = sizeof(abParm), cbData = sizeof(bFixed);

        if (!(ulMap & (1UL << (ul - 1))))
            continue;
        szDrive[0] = (CHAR)('A' + ul - 1);
        szDrive[1] = ':';
        szDrive[2] = '\0';
        rc = DosOpen(szDrive, &hfile, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                     OPEN_FLAGS_DASD | OPEN_FLAGS_FAIL_ON_ERROR | OPEN_FLAGS_NOINHERIT |
                     OPEN_SHARE_DENYREADWRITE | OPEN_ACCESS_READONLY, NULL);
        if (rc != NO_ERROR)
            continue;
        rc = DosDevIOCtl(hfile, IOCTL_DISK, DSK_BLOCKREMOVABLE, abParm, sizeof(abParm), &cbParm,
                         &bFixed, sizeof(bFixed), &cbData);
        DosClose(hfile);
        if (rc != NO_ERROR) {
            if (rc != ERROR_NOT_SUPPORTED)
                NoteReport(pReports, rc, IDMB_SESSION4, "Can't request media parameters - continuing...");
            continue;
        }
        if (bFixed == 0)
            continue;
        rc = DosSetDefaultDisk(ul);
        if (rc == NO_ERROR)
            rc = DosSetCurrentDir("\\");
        if (rc != NO_ERROR)
            NoteReport(pReports, rc, IDMB_SESSION1, "Can't change current directory - continuing...");
    }
}

ULONG ScanDrives(VOID)
{
    DRIVEREPORTS Reports;

    Reports.ulCount = 0;
    DriveLockRequest();
    ScanDrivesLocked(&Reports);
    DriveLockRelease();
    ShowReports(&Reports);
    return 0;
}

/* ---- Start -------------------------------------------------------------------- */

/* Asks for the placeholder of szInputs, if it has one, and builds the
 * parameters from the answer. */
static VOID PromptParameters(PCSZ pszTitle, PCHAR pszInputs, size_t cbInputs)
{
    STARTUPPARAMETERS StartupParameters;
    PCHAR pszOpen = strchr(pszInputs, '[');
    PCHAR pszClose = pszOpen ? strchr(pszOpen + 1, ']') : NULL;
    ULONG ulResult;

    if (pszClose == NULL)
        return;
    memset(&StartupParameters, 0, sizeof(StartupParameters));
    CopyText((PCHAR)StartupParameters.ucTitle, pszTitle, sizeof(StartupParameters.ucTitle));
    CopyPart((PCHAR)StartupParameters.ucBefore, pszInputs, (size_t)(pszOpen - pszInputs),
             sizeof(StartupParameters.ucBefore));
    CopyPart((PCHAR)StartupParameters.ucPrompt, pszOpen + 1, (size_t)(pszClose - pszOpen - 1),
             sizeof(StartupParameters.ucPrompt));
    CopyText((PCHAR)StartupParameters.ucAfter, pszClose + 1, sizeof(StartupParameters.ucAfter));
    ulResult = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, StartupDialogProcedure, NULLHANDLE,
                         IDD_STARTUPPARAMETERS, &StartupParameters);
    if (ulResult == DID_ERROR) {
        PMERROR(HookParameters.hab, HookParameters.hwndFrame, IDMB_DIALOG, LAUNCH_STYLE,
                "Creation of a dialog box failed - continuing...");
        return;
    }
    if (ulResult == DID_OK)
        FormatText(pszInputs, cbInputs, "%s%s %s", (PCSZ)StartupParameters.ucBefore,
                 (PCSZ)StartupParameters.ucPrompt, (PCSZ)StartupParameters.ucAfter);
}

/* Steps 2 and 3: the entry's drive, then its directory or the root. */
static VOID EnterDirectory(PCSZ pszDirectory, APIRET *prcDrive, APIRET *prcDirectory)
{
    *prcDrive = NO_ERROR;
    if (strlen(pszDirectory) >= 2 && pszDirectory[1] == ':')
        *prcDrive = DosSetDefaultDisk((ULONG)(toupper((UCHAR)pszDirectory[0]) - 'A' + 1));
    *prcDirectory = DosSetCurrentDir(strlen(pszDirectory) > 2 ? pszDirectory : "\\");
}

/* The priority of the calling thread (class in the high byte, level in
 * the low byte), as the process tree's changes leave it. */
static ULONG QueryPriority(VOID)
{
    PTIB ptib = NULL;
    PPIB ppib = NULL;

    if (DosGetInfoBlocks(&ptib, &ppib) != NO_ERROR || ptib == NULL || ptib->tib_ptib2 == NULL)
        return PRTYC_REGULAR << 8;
    return ptib->tib_ptib2->tib2_ulpri;
}

/* Back to the priority before the start. The opposite delta alone does
 * not undo a change that met the end of the level range (class 2 with
 * delta -5 from level 0 stays at 0 and would come back at 5): a change of
 * class sets the level, within the class the difference is applied. */
static APIRET RestorePriority(ULONG ulBefore)
{
    ULONG ulNow = QueryPriority();
    ULONG ulClass = ulBefore >> 8;
    LONG  lLevel = (LONG)(ulBefore & 0xFF);

    if ((ulNow >> 8) != ulClass)
        return DosSetPriority(PRTYS_PROCESSTREE, ulClass, lLevel, HookParameters.ulProcessId);
    if ((LONG)(ulNow & 0xFF) == lLevel)
        return NO_ERROR;
    return DosSetPriority(PRTYS_PROCESSTREE, PRTYC_NOCHANGE, lLevel - (LONG)(ulNow & 0xFF),
                          HookParameters.ulProcessId);
}

static BOOL IsDosSettingsType(USHORT usType)
{
    switch (usType) {
    case PROG_VDM:
    case PROG_WINDOWEDVDM:
    case PROG_WINDOW_REAL:
    case PROG_WINDOW_PROT:
    case PROG_31_STDSEAMLESSCOMMON:
    case PROG_31_ENHSEAMLESSCOMMON:
    case PROG_31_ENH:
        return TRUE;
    default:
        return FALSE;
    }
}

VOID StartSession(PSESSIONDATA pSessionData)
{
    STARTDATA   StartData;
    PROGDETAILS ProgDetails;
    CHAR        szTitle[ZEQ_TITLELEN];
    CHAR        szName[sizeof(pSessionData->PgmName)];
    CHAR        szDirectory[sizeof(pSessionData->PgmDirectory)];
    CHAR        szRawTitle[ZEQ_TITLELEN];
    CHAR        szInputs[LAUNCH_INPUTSLEN];
    CHAR        szWinCommand[LAUNCH_WINCMDLEN];
    CHAR        szMessage[ZEQ_REPORT_BUFFER];
    PCHAR       pEnvironment = NULL;
    PCHAR       pDosSettings = NULL;
    PCHAR       pObjectBuffer;
    ULONG       ulDrive = 0, ulMap = 0, ulSession = 0;
    PID         pid = 0;
    USHORT      usType;
    BOOL        fPriority;
    ULONG       ulPriority = PRTYC_REGULAR << 8;
    BOOL        fStarted = FALSE, fObjectFound = TRUE;
    DRIVEREPORTS Reports;
    ULONG       ulGeneration;
    CHAR        szCurrentDir[ZEQ_PATHLEN];
    ULONG       cbCurrentDir = sizeof(szCurrentDir);
    APIRET      rc, rcDrive, rcDirectory, rcStart = NO_ERROR;

    if (pSessionData == NULL)
        return;
    CopyText(szRawTitle, (PCSZ)pSessionData->PgmTitle, sizeof(szRawTitle));
    CopyText(szName, (PCSZ)pSessionData->PgmName, sizeof(szName));
    CopyText(szDirectory, (PCSZ)pSessionData->PgmDirectory, sizeof(szDirectory));
    CopyText(szInputs, (PCSZ)pSessionData->PgmInputs, sizeof(szInputs));
    StripMnemonic(szTitle, szRawTitle, sizeof(szTitle));
    usType = pSessionData->SessionType;
    fPriority = pSessionData->PriorityClass != 0 || pSessionData->PriorityDelta != 0;

    /* 1 to 3 under the drive lock; the reports wait until it is free. */
    Reports.ulCount = 0;
    DriveLockRequest();
    DosQueryCurrentDisk(&ulDrive, &ulMap);
    if (ulMap != HookParameters.ulLogicalDrives)
        ScanDrivesLocked(&Reports);
    EnterDirectory(szDirectory, &rcDrive, &rcDirectory);
    ulGeneration = ulScanGeneration;
    DriveLockRelease();
    ShowReports(&Reports);
    if (rcDrive != NO_ERROR) {
        FormatText(szMessage, sizeof(szMessage), "Can't change into the directory %s to invoke %s - continuing...",
                   szDirectory, szRawTitle);
        OS2ERROR(rcDrive, HookParameters.hwndFrame, IDMB_SESSION1, LAUNCH_STYLE, szMessage);
    }
    if (rcDirectory != NO_ERROR) {
        FormatText(szMessage, sizeof(szMessage), "Can't change into the directory %s to invoke %s - continuing...",
                   strlen(szDirectory) > 2 ? szDirectory : "\\", szRawTitle);
        OS2ERROR(rcDirectory, HookParameters.hwndFrame, IDMB_SESSION1, LAUNCH_STYLE, szMessage);
    }

    /* 4. */
    pObjectBuffer = (PCHAR)calloc(1, LAUNCH_OBJECTBUFFERLEN);
    memset(&StartData, 0, sizeof(StartData));
    StartData.Length = sizeof(STARTDATA);
    StartData.Related = SSF_RELATED_INDEPENDENT;
    StartData.FgBg = pSessionData->FgBg;
    StartData.TraceOpt = SSF_TRACEOPT_NONE;
    StartData.PgmTitle = szTitle;
    StartData.PgmName = szName;
    StartData.TermQ = NULL;
    StartData.InheritOpt = SSF_INHERTOPT_PARENT;
    StartData.SessionType = usType;
    StartData.PgmControl = (USHORT)(pSessionData->PgmControl & ~SSF_CONTROL_AUTOSTART);
    if (pSessionData->PgmControl & SSF_CONTROL_SETPOS) {
        StartData.InitXPos = (USHORT)(pSessionData->InitXPos - HookParameters.lVirtualDesktopPosX);
        StartData.InitYPos = (USHORT)(pSessionData->InitYPos - HookParameters.lVirtualDesktopPosY);
        StartData.InitXSize = (USHORT)pSessionData->InitXSize;
        StartData.InitYSize = (USHORT)pSessionData->InitYSize;
    }
    StartData.ObjectBuffer = pObjectBuffer;
    StartData.ObjectBuffLen = pObjectBuffer ? LAUNCH_OBJECTBUFFERLEN : 0;

    /* 5. The merge also applies its LIBPATH lines, for every type. */
    if (pSessionData->PgmEnvironment != NULL && *pSessionData->PgmEnvironment != '\0') {
        pEnvironment = BuildEnvironment(pSessionData->PgmEnvironment);
        StartData.Environment = (PBYTE)pEnvironment;
    }
    /* 6. */
    PromptParameters(szTitle, szInputs, sizeof(szInputs));
    StartData.PgmInputs = szInputs[0] != '\0' ? (PBYTE)szInputs : NULL;
    /* 7. DOS and WIN-OS2 sessions get their DOS settings instead. */
    if (IsDosSettingsType(usType)) {
        pDosSettings = DosSettingsBlock(pSessionData->PgmDosSettings);
        StartData.Environment = (PBYTE)pDosSettings;
    }
    /* 8. */
    if (usType == PROG_WINDOW_REAL || usType == PROG_WINDOW_PROT || usType == PROG_31_ENH) {
        PCSZ pszSwitch = usType == PROG_WINDOW_REAL ? "/r " : usType == PROG_WINDOW_PROT ? "/s " : "/3 ";

        /* The program stays one parameter: quoted when it holds a blank. */
        PCSZ pszQuote = strpbrk(szName, " \t") ? "\"" : "";

        FormatText(szWinCommand, sizeof(szWinCommand), "%s%s%s%s %s", pszSwitch, pszQuote, szName, pszQuote,
                   szInputs);
        StartData.PgmInputs = (PBYTE)szWinCommand;
        StartData.PgmName = (PSZ)"WIN.COM";
        StartData.SessionType = LAUNCH_SEAMLESSCOMMON;
    }
    memset(&ProgDetails, 0, sizeof(ProgDetails));
    if (usType == PROG_31_STDSEAMLESSCOMMON || usType == PROG_31_ENHSEAMLESSCOMMON) {
        ProgDetails.Length = sizeof(PROGDETAILS);
        ProgDetails.progt.progc = usType;
        ProgDetails.progt.fbVisible = SHE_VISIBLE;
        ProgDetails.pszTitle = szTitle;
        ProgDetails.pszExecutable = szName;
        ProgDetails.pszParameters = (PSZ)StartData.PgmInputs;
        ProgDetails.pszStartupDir = szDirectory;
        ProgDetails.pszIcon = NULL;
        ProgDetails.pszEnvironment = pDosSettings;
    }

    /* 9. */
    if (fPriority) {
        ulPriority = QueryPriority();
        rc = DosSetPriority(PRTYS_PROCESSTREE, pSessionData->PriorityClass, pSessionData->PriorityDelta,
                            HookParameters.ulProcessId);
        if (rc != NO_ERROR) {
            FormatText(szMessage, sizeof(szMessage), "Can't change the priority while invoking %s - continuing...",
                     szRawTitle);
            OS2ERROR(rc, HookParameters.hwndFrame, IDMB_SESSION2, LAUNCH_STYLE, szMessage);
        }
    }

    /* 10. A scan that ran while the prompt or a report was open has reset
     * the directory: enter it again (its failures were shown already). */
    DriveLockRequest();
    if (ulGeneration != ulScanGeneration)
        EnterDirectory(szDirectory, &rcDrive, &rcDirectory);
    switch (usType) {
    case PROG_31_STDSEAMLESSCOMMON:
    case PROG_31_ENHSEAMLESSCOMMON:
        fStarted = WinStartApp(NULLHANDLE, &ProgDetails, "", NULL, SAF_INSTALLEDCMDLINE) != NULLHANDLE;
        break;
    case PROG_WPSOBJECT: {
        HOBJECT hObject = WinQueryObject(szName);

        /* An object that is not there is as much a failed start as a
         * program that is not there. */
        fObjectFound = hObject != NULLHANDLE;
        fStarted = fObjectFound && WinSetObjectData(hObject, "OPEN=DEFAULT");
        break;
    }
    default:
        szCurrentDir[0] = '\0';
        DosQueryCurrentDisk(&ulDrive, &ulMap);
        if (DosQueryCurrentDir(ulDrive, (PBYTE)szCurrentDir, &cbCurrentDir) != NO_ERROR)
            szCurrentDir[0] = '\0';
        rcStart = DosStartSession(&StartData, &ulSession, &pid);
        fStarted = rcStart == NO_ERROR || rcStart == ERROR_SMG_START_IN_BACKGROUND;
        break;
    }
    DriveLockRelease();
    if (!fStarted) {
        if (usType == PROG_31_STDSEAMLESSCOMMON || usType == PROG_31_ENHSEAMLESSCOMMON || usType == PROG_WPSOBJECT) {
            FormatText(szMessage, sizeof(szMessage), "An error occured while invoking %s - continuing...", szRawTitle);
            if (usType == PROG_WPSOBJECT && !fObjectFound)
                OS2ERROR(ERROR_INVALID_HANDLE, HookParameters.hwndFrame, IDMB_SESSION3, LAUNCH_STYLE, szMessage);
            else
                PMERROR(HookParameters.hab, HookParameters.hwndFrame, IDMB_SESSION3, LAUNCH_STYLE, szMessage);
        } else {
            FormatText(szMessage, sizeof(szMessage),
                       "An error occured while invoking %s from directory %c:\\%s. Module %s contributed to the "
                       "failure - continuing...",
                       szRawTitle, (CHAR)(64 + ulDrive), szCurrentDir, pObjectBuffer ? pObjectBuffer : "");
            OS2ERROR(rcStart, HookParameters.hwndFrame, IDMB_SESSION3, LAUNCH_STYLE, szMessage);
        }
    }

    /* 11. */
    if (fPriority) {
        rc = RestorePriority(ulPriority);
        if (rc != NO_ERROR) {
            FormatText(szMessage, sizeof(szMessage),
                     "Can't change the priority back to default after invoking %s - continuing...", szRawTitle);
            OS2ERROR(rc, HookParameters.hwndFrame, IDMB_SESSION2, LAUNCH_STYLE, szMessage);
        }
    }
    /* 12 to 15. */
    SetExtLibpath("", BEGIN_LIBPATH);
    SetExtLibpath("", END_LIBPATH);
    free(pEnvironment);
    free(pDosSettings);
    SetExtLibpath(NULL, BEGIN_LIBPATH);
    SetExtLibpath(NULL, END_LIBPATH);
    free(pObjectBuffer);
}
