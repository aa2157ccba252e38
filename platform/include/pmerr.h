/* pmerr.h - window manager error codes and the error information record.
 * An ERRORID holds the severity in the high word and the code in the low
 * word; WinGetLastError returns it and clears it for the thread's anchor
 * block. */
#ifndef PMERR_H
#define PMERR_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"

#define SEVERITY_NOERROR       0x0000
#define SEVERITY_WARNING       0x0004
#define SEVERITY_ERROR         0x0008
#define SEVERITY_SEVERE        0x000C
#define SEVERITY_UNRECOVERABLE 0x0010

#define WINERR_BASE 0x1000
#define GPIERR_BASE 0x2000
#define DEVERR_BASE 0x3000
#define SPLERR_BASE 0x4000

#define MAKEERRORID(sev, error) ((ERRORID)(((ULONG)(error)) | ((ULONG)(sev) << 16)))
#define ERRORIDERROR(errid) (LOUSHORT(errid))
#define ERRORIDSEV(errid)   (HIUSHORT(errid))

#define PMERR_OK                         0x0000
#define PMERR_INVALID_HWND               0x1001
#define PMERR_INVALID_HMQ                0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE     0x1003
#define PMERR_WINDOW_LOCK_UNDERFLOW      0x1004
#define PMERR_WINDOW_LOCK_OVERFLOW       0x1005
#define PMERR_BAD_WINDOW_LOCK_COUNT      0x1006
#define PMERR_WINDOW_NOT_LOCKED          0x1007
#define PMERR_INVALID_SELECTOR           0x1008
#define PMERR_CALL_FROM_WRONG_THREAD     0x1009
#define PMERR_RESOURCE_NOT_FOUND         0x100A
#define PMERR_INVALID_STRING_PARM        0x100B
#define PMERR_INVALID_HHEAP              0x100C
#define PMERR_INVALID_HEAP_POINTER       0x100D
#define PMERR_INVALID_HEAP_SIZE_PARM     0x100E
#define PMERR_INVALID_HEAP_SIZE          0x100F
#define PMERR_INVALID_HEAP_SIZE_WORD     0x1010
#define PMERR_HEAP_OUT_OF_MEMORY         0x1011
#define PMERR_HEAP_MAX_SIZE_REACHED      0x1012
#define PMERR_INVALID_HATOMTBL           0x1013
#define PMERR_INVALID_ATOM               0x1014
#define PMERR_INVALID_ATOM_NAME          0x1015
#define PMERR_INVALID_INTEGER_ATOM       0x1016
#define PMERR_ATOM_NAME_NOT_FOUND        0x1017
#define PMERR_QUEUE_TOO_LARGE            0x1018
#define PMERR_INVALID_FLAG               0x1019
#define PMERR_INVALID_HACCEL             0x101A
#define PMERR_INVALID_HPTR               0x101B
#define PMERR_INVALID_HENUM              0x101C
#define PMERR_INVALID_SRC_CODEPAGE       0x101D
#define PMERR_INVALID_DST_CODEPAGE       0x101E
#define PMERR_UNKNOWN_COMPONENT_ID       0x101F
#define PMERR_UNKNOWN_ERROR_CODE         0x1020
#define PMERR_SEVERITY_LEVELS            0x1021
#define PMERR_INVALID_RESOURCE_FORMAT    0x1034
#define PMERR_NO_MSG_QUEUE               0x1036
#define PMERR_QUEUE_FULL                 0x1038
#define PMERR_LIBRARY_LOAD_FAILED        0x1039
#define PMERR_PROCEDURE_LOAD_FAILED      0x103A
#define PMERR_LIBRARY_DELETE_FAILED      0x103B
#define PMERR_PROCEDURE_DELETE_FAILED    0x103C
#define PMERR_ARRAY_TOO_LARGE            0x103D
#define PMERR_ARRAY_TOO_SMALL            0x103E
#define PMERR_DATATYPE_ENTRY_BAD_INDEX   0x103F
#define PMERR_DOS_ERROR                  0x1200
#define PMERR_INVALID_PARAMETERS         0x1208
#define PMERR_INVALID_APPL               0x1530
/* Direct manipulation. */
#define PMERR_INSUFFICIENT_MEMORY        0x203E

/* Error information (WinGetErrorInfo): the record, then an array of
 * offsets (from the record's start) of the message texts, then the texts;
 * freed by WinFreeErrorInfo. */
typedef struct _ERRINFO {
    ULONG   cbFixedErrInfo;
    ERRORID idError;
    ULONG   cDetailLevel;
    ULONG   offaoffszMsg;
    ULONG   offBinaryData;
} ERRINFO, *PERRINFO;

#ifdef __cplusplus
static_assert(sizeof(ERRINFO) == 20, "ERRINFO");
#endif

OS2_BEGIN_DECLS
ERRORID  APIENTRY WinGetLastError(HAB hab);
PERRINFO APIENTRY WinGetErrorInfo(HAB hab);
BOOL     APIENTRY WinFreeErrorInfo(PERRINFO perrinfo);
OS2_END_DECLS

#pragma GCC visibility pop
#endif /* PMERR_H */
