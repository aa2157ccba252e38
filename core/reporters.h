/* reporters.h - the three message-box reporters and the debug output client.
 *
 * Every failure of the program is shown through one of the reporters, with
 * the call site's unit name and line; the message-box id is also the help
 * panel id. Each unit names itself with ZEQ_UNIT before using the macros.
 */
#ifndef REPORTERS_H
#define REPORTERS_H

#include "zeq.h"

#define ZEQ_VERSION             "V1.90"
#define ZEQ_REPORT_BUFFER       512

USHORT UserInfoReport(HWND hwndOwner, ULONG idBox, ULONG flStyle, PCSZ pszText,
                      PCSZ pszUnit, LONG lLine);
USHORT Os2ErrorReport(APIRET rc, HWND hwndOwner, ULONG idBox, ULONG flStyle, PCSZ pszText,
                      PCSZ pszUnit, LONG lLine);
USHORT PmErrorReport(HAB hab, HWND hwndOwner, ULONG idBox, ULONG flStyle, PCSZ pszText,
                     PCSZ pszUnit, LONG lLine);
LONG   DebugPrintf(PCSZ pszFormat, ...) __attribute__((format(printf, 1, 2)));

/* The text the OS/2 error reporter shows for a DosErrClass class, action
 * or locus (pszTable is "Class", "Action" or "Locus"). */
PCSZ   ErrorClassText(ULONG ulClass);
PCSZ   ErrorActionText(ULONG ulAction);
PCSZ   ErrorLocusText(ULONG ulLocus);

#define USERINFO(owner, id, style, text) \
    UserInfoReport((owner), (id), (style), (text), ZEQ_UNIT, __LINE__)
#define OS2ERROR(rc, owner, id, style, text) \
    Os2ErrorReport((rc), (owner), (id), (style), (text), ZEQ_UNIT, __LINE__)
#define PMERROR(hab, owner, id, style, text) \
    PmErrorReport((hab), (owner), (id), (style), (text), ZEQ_UNIT, __LINE__)

#define DEBUG_QUEUE_NAME        "\\QUEUES\\PRINTF32"
#define DEBUG_LINE_COLUMNS      101
#define DEBUG_MAX_FORMATTED     300
#define DEBUG_THREAD_SLOTS      55

#endif /* REPORTERS_H */
