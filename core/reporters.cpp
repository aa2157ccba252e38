/* reporters.cpp - user information, OS/2 error and PM error reporters.
 *
 * Each report beeps, composes its text with the call site and shows one
 * moveable message box. The 512-byte message buffer is the reporting
 * call's own (on its stack), so the main thread and the working thread can
 * report at the same time without meeting in one buffer.
 */
#include "reporters.h"

#include <stdio.h>
#include <string.h>

#define ZEQ_UNIT "Zeq - Reporters " ZEQ_VERSION

static const PCSZ apszClass[] = {
    "Out of ressource", "Temporary situation", "Authorization failed", "Internal error",
    "Device hardware failure", "System failure", "Probable application failure",
    "Item not located", "Bad format for call/data", "Resource or data locked",
    "Incorrect media, CRC check", "Action already taken or done", "Unclassified",
    "Cannot perform requested action", "Timeout",
};
static const PCSZ apszAction[] = {
    "Retry immediately", "Delay and retry", "Bad user input - get new values",
    "Terminate in an orderly manner", "Terminate immediately", "Ignore error",
    "Retry after user intervention",
};
static const PCSZ apszLocus[] = {
    "Unknown", "Random access device such as a disk", "Network", "Serial device", "Memory",
};
static const CHAR szUnknownText[] = "Error in file \"" ZEQ_UNIT "\"";

PCSZ ErrorClassText(ULONG ulClass)
{
    if (ulClass >= 1 && ulClass <= sizeof(apszClass) / sizeof(apszClass[0]))
        return apszClass[ulClass - 1];
    return szUnknownText;
}

PCSZ ErrorActionText(ULONG ulAction)
{
    if (ulAction >= 1 && ulAction <= sizeof(apszAction) / sizeof(apszAction[0]))
        return apszAction[ulAction - 1];
    return szUnknownText;
}

PCSZ ErrorLocusText(ULONG ulLocus)
{
    if (ulLocus >= 1 && ulLocus <= sizeof(apszLocus) / sizeof(apszLocus[0]))
        return apszLocus[ulLocus - 1];
    return szUnknownText;
}

static void ReportBeep(ULONG ulLast)
{
    DosBeep(1000, 100);
    DosBeep(300, 100);
    DosBeep(1000, ulLast);
}

static USHORT ShowReport(HWND hwndOwner, ULONG idBox, ULONG flStyle, PCSZ pszText, PCSZ pszTitle)
{
    ULONG ulResult = WinMessageBox(HWND_DESKTOP, hwndOwner, pszText, pszTitle, idBox, flStyle);
    /* A box that could not be shown counts as closed. */
    if (ulResult == MBID_ERROR)
        ulResult = MBID_OK;
    return (USHORT)ulResult;
}

USHORT UserInfoReport(HWND hwndOwner, ULONG idBox, ULONG flStyle, PCSZ pszText,
                      PCSZ pszUnit, LONG lLine)
{
    CHAR szBuffer[ZEQ_REPORT_BUFFER];

    ReportBeep(100);
    snprintf(szBuffer, sizeof(szBuffer), "%s\n\nModule: %s\nLinenumber: %d\n",
             pszText ? pszText : "Debug Information", pszUnit ? pszUnit : "", (int)lLine);
    return ShowReport(hwndOwner, idBox, flStyle, szBuffer, "Zeq: User Information");
}

USHORT Os2ErrorReport(APIRET rc, HWND hwndOwner, ULONG idBox, ULONG flStyle, PCSZ pszText,
                      PCSZ pszUnit, LONG lLine)
{
    CHAR  szBuffer[ZEQ_REPORT_BUFFER];
    ULONG ulClass = 0, ulAction = 0, ulLocus = 0;

    if (rc == NO_ERROR)
        return MBID_IGNORE;
    ReportBeep(100);
    DosErrClass(rc, &ulClass, &ulAction, &ulLocus);
    snprintf(szBuffer, sizeof(szBuffer),
             "%s\n\nModule: %s\nLinenumber: %d\nError reported by OS/2: %d\nClass: %s\nAction: %s\nLocation: %s\n",
             pszText ? pszText : "", pszUnit ? pszUnit : "", (int)lLine, (int)rc,
             ErrorClassText(ulClass), ErrorActionText(ulAction), ErrorLocusText(ulLocus));
    return ShowReport(hwndOwner, idBox, flStyle, szBuffer, "Zeq: OS/2 Error Message Information");
}

/* Appends at most what fits, always leaving the buffer terminated. */
static void AppendBounded(PCHAR pszBuffer, size_t cbBuffer, PCSZ pszText)
{
    size_t cbUsed = strnlen(pszBuffer, cbBuffer);
    if (cbUsed + 1 >= cbBuffer || pszText == NULL)
        return;
    strncat(pszBuffer, pszText, cbBuffer - cbUsed - 1);
}

USHORT PmErrorReport(HAB hab, HWND hwndOwner, ULONG idBox, ULONG flStyle, PCSZ pszText,
                     PCSZ pszUnit, LONG lLine)
{
    CHAR     szBuffer[ZEQ_REPORT_BUFFER];
    PERRINFO pErrInfo;
    int      iGuard = 0;

    snprintf(szBuffer, sizeof(szBuffer), "%s\n\nModule: %s\nLinenumber: %d\nError reported by PM: ",
             pszText ? pszText : "", pszUnit ? pszUnit : "", (int)lLine);
    /* Each call takes one pending error; the guard keeps a platform that
     * keeps answering from looping forever. */
    while (iGuard++ < 16 && (pErrInfo = WinGetErrorInfo(hab)) != NULL) {
        ReportBeep(200);
        if (pErrInfo->cDetailLevel > 0 && pErrInfo->offaoffszMsg != 0) {
            PULONG pulOffsets = (PULONG)((PBYTE)pErrInfo + pErrInfo->offaoffszMsg);
            AppendBounded(szBuffer, sizeof(szBuffer), (PCSZ)((PBYTE)pErrInfo + pulOffsets[0]));
        }
        WinFreeErrorInfo(pErrInfo);
    }
    return ShowReport(hwndOwner, idBox, flStyle, szBuffer, "Zeq: PM Error Message Information");
}
