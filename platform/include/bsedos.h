/* bsedos.h - the control program: files and drives, modules, memory,
 * semaphores, queues, threads, processes and sessions.
 *
 * Drives. OS2_DRIVES maps drive letters to host directories, entries
 * separated by ';':
 *
 *     C:=/;D:=/media/cdrom:cdrom;A:=/tmp/floppy:removable;E:=/home/u
 *
 * An entry is LETTER ":=" HOSTDIR, optionally followed by ":cdrom" or
 * ":removable" (the drive scan's media queries answer from it; every
 * other drive is fixed). Without the setting the map is "C:=/". The
 * current drive at start is the first drive whose directory contains the
 * process's working directory (the deepest such), else the first mapped
 * drive; its current directory is the rest of that path.
 *
 * OS/2 paths take '\' or '/' as separators, an optional "X:" prefix and
 * are relative to the drive's current directory unless they start with a
 * separator. Each component that does not exist with the exact spelling
 * is looked up case-insensitively in its host directory.
 */
#ifndef BSEDOS_H
#define BSEDOS_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "bseerr.h"

/* The size checks at the end of this header hold only where pointers and ULONG take four bytes;
   there this type is four bytes wide too. */
typedef unsigned long BOOL32;

#define CCHMAXPATH      260
/* Sizes achName in FILEFINDBUF3, so a component may have 255 characters plus its terminator. */
#define CCHMAXPATHCOMP  256

/* All bits set, as a ULONG, for the ulTimeout parameters of the semaphore calls; its neighbour 0
   asks for a test without waiting. */
#define SEM_INDEFINITE_WAIT   ((ULONG)-1)
#define SEM_IMMEDIATE_RETURN  0UL
#define DC_SEM_SHARED         0x01

/* ---- Files ----------------------------------------------------------- */

#define FILE_NORMAL     0x0000
/* FILE_NORMAL is zero and so cannot be tested with a mask; the attributes from here on are single
   bits that can be combined. */
#define FILE_READONLY   0x0001
#define FILE_HIDDEN     0x0002
#define FILE_SYSTEM     0x0004
#define FILE_DIRECTORY  0x0010
#define FILE_ARCHIVED   0x0020
/* Each required attribute is the plain one moved up by eight bits, so FILE_DIRECTORY 0x0010
   becomes 0x1000. In a DosFindFirst search the plain bit admits such files as well, while the
   shifted bit demands the attribute. */
#define MUST_HAVE_READONLY  (FILE_READONLY << 8)
#define MUST_HAVE_HIDDEN    (FILE_HIDDEN << 8)
#define MUST_HAVE_SYSTEM    (FILE_SYSTEM << 8)
#define MUST_HAVE_DIRECTORY (FILE_DIRECTORY << 8)
#define MUST_HAVE_ARCHIVED  (FILE_ARCHIVED << 8)

/* DosOpen actions taken */
#define FILE_EXISTED    1
#define FILE_CREATED    2
#define FILE_TRUNCATED  3

/* DosOpen open flags */
#define OPEN_ACTION_FAIL_IF_EXISTS     0x0000
/* The low hex digit says what to do with an existing file, the next one with a missing file.
   0x0011 opens or creates, 0x0012 replaces or creates, and 0 fails in both cases. */
#define OPEN_ACTION_OPEN_IF_EXISTS     0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS  0x0002
#define OPEN_ACTION_FAIL_IF_NEW        0x0000
#define OPEN_ACTION_CREATE_IF_NEW      0x0010

/* DosOpen open mode */
#define OPEN_ACCESS_READONLY        0x0000
/* The access modes are numbers 0 to 2 in the low bits, not separate flags, so read-only cannot be
   found by testing a bit. */
#define OPEN_ACCESS_WRITEONLY       0x0001
#define OPEN_ACCESS_READWRITE       0x0002
/* The sharing modes are also one field: DENYREAD, 0x0030, contains the bits of both values before
   it. Mask out the whole digit and compare it, as a single-bit test would confuse them. */
#define OPEN_SHARE_DENYREADWRITE    0x0010
#define OPEN_SHARE_DENYWRITE        0x0020
#define OPEN_SHARE_DENYREAD         0x0030
#define OPEN_SHARE_DENYNONE         0x0040
#define OPEN_FLAGS_NOINHERIT        0x0080
#define OPEN_FLAGS_NO_LOCALITY      0x0000
#define OPEN_FLAGS_SEQUENTIAL       0x0100
#define OPEN_FLAGS_RANDOM           0x0200
#define OPEN_FLAGS_RANDOMSEQUENTIAL 0x0300
#define OPEN_FLAGS_NO_CACHE         0x1000
#define OPEN_FLAGS_FAIL_ON_ERROR    0x2000
#define OPEN_FLAGS_WRITE_THROUGH    0x4000
#define OPEN_FLAGS_DASD             0x8000
/* This bit lies above the low 16, so an open mode kept in a USHORT would lose it. */
#define OPEN_FLAGS_NONSHARED        0x00010000

/* DosSetFilePtr */
#define FILE_BEGIN      0
/* The offset of DosSetFilePtr is a signed LONG, so with this origin or FILE_END a negative value
   moves backwards. */
#define FILE_CURRENT    1
#define FILE_END        2

/* DosQueryPathInfo / DosQueryFileInfo / DosFindFirst levels */
#define FIL_STANDARD    1
/* At this level the query fills the buffer with a path string, not with a FILESTATUS3. */
#define FIL_QUERYFULLNAME 5

/* DosFindFirst */
#define HDIR_SYSTEM     1
/* Put this in the handle variable before DosFindFirst to ask for a new search handle. The variable
   is both input and output, so a leftover value would name an existing search. */
#define HDIR_CREATE     ((HDIR)-1)

/* DosCopy */
#define DCPY_EXISTING   0x0001
#define DCPY_APPEND     0x0002

typedef ULONG HDIR, *PHDIR;

/* Packs a date into 16 bits with the day lowest. 15 March 1995 is 15 + (3 << 5) + (15 << 9) =
   0x1E6F; seven year bits reach 2107. */
typedef struct _FDATE {
    USHORT day   : 5;
    USHORT month : 4;
    USHORT year  : 7;   /* since 1980 */
} FDATE, *PFDATE;

/* Seconds are stored in steps of two, so odd seconds are lost. 13:45:30 is 15 + (45 << 5) + (13 <<
   11) = 0x6DAF. */
typedef struct _FTIME {
    USHORT twosecs : 5;
    USHORT minutes : 6;
    USHORT hours   : 5;
} FTIME, *PFTIME;

/* Six packed dates and times take 12 bytes, which puts cbFile at offset 12 with no padding. The
   sizes are 32-bit, so they cannot express 4 GB or more. */
typedef struct _FILESTATUS3 {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
} FILESTATUS3, *PFILESTATUS3;

/* Holds the fields of FILESTATUS3 moved up four bytes by the leading offset, so cbFile is at 16
   here and not at 12. The two types cannot be cast to each other. */
typedef struct _FILEFINDBUF3 {
    /* Distance in bytes from this record to the next in the same buffer; 0 marks the last one.
       Records are not stepped through with sizeof. */
    ULONG oNextEntryOffset;
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    /* The name's length without its terminator. One byte is enough because achName holds at most
       255 characters and a NUL. */
    UCHAR cchName;
    /* Starts at the odd offset 29, straight after the length byte; the size checks below pin this
       down. */
    CHAR  achName[CCHMAXPATHCOMP];
} FILEFINDBUF3, *PFILEFINDBUF3;

/* Device I/O control: the categories and functions the drive scan uses. */
#define IOCTL_DISK                  0x0008
#define DSK_BLOCKREMOVABLE          0x0020   /* data byte: 0 removable, 1 fixed */
#define DSK_GETDEVICEPARAMS         0x0063
#define IOCTL_CDROMDISK             0x0080
#define IOCTL_CDROMDISK2            0x0082
/* Drive numbers start at 0 in this reply, but at 1 in DosSetDefaultDisk. A count of 2 with first 3
   means D: and E:. */
#define CDROMDISK2_DRIVELETTERS     0x0060   /* data: USHORT count, USHORT first (0 = A:) */

/* ---- Memory ---------------------------------------------------------- */

#define PAG_READ        0x00000001
#define PAG_WRITE       0x00000002
#define PAG_EXECUTE     0x00000004
#define PAG_GUARD       0x00000008
#define PAG_COMMIT      0x00000010
#define PAG_DECOMMIT    0x00000020
#define OBJ_TILE        0x00000040
#define OBJ_PROTECTED   0x00000080
/* Shared memory must be allocated with this bit before other processes can take it with
   DosGetSharedMem; OBJ_GIVEABLE does the same for DosGiveSharedMem. */
#define OBJ_GETTABLE    0x00000100
#define OBJ_GIVEABLE    0x00000200
#define PAG_DEFAULT     0x00000400
#define PAG_SHARED      0x00002000
#define PAG_FREE        0x00004000
#define PAG_BASE        0x00010000
/* Masks the access rights out of a flag word: PAG_COMMIT | PAG_READ | PAG_WRITE is 0x13, and 0x13
   & 7 leaves 3. */
#define fPERM           (PAG_READ | PAG_WRITE | PAG_EXECUTE)

/* ---- Semaphores ------------------------------------------------------ */

#define SEMNAME_PREFIX  "\\SEM32\\"

/* ---- Queues ---------------------------------------------------------- */

#define QUE_FIFO                0x0000
/* The order is one value from 0 to 2, while QUE_CONVERT_ADDRESS is a separate bit that can be
   added to any of them. */
#define QUE_LIFO                0x0001
#define QUE_PRIORITY            0x0002
#define QUE_NOCONVERT_ADDRESS   0x0000
#define QUE_CONVERT_ADDRESS     0x0004

/* Waiting is the zero value. DosReadQueue takes this in a BOOL32 parameter called wait, so passing
   a true value there means not to wait. */
#define DCWW_WAIT       0
#define DCWW_NOWAIT     1

typedef struct _REQUESTDATA {
    PID   pid;      /* the writer's process id */
    ULONG ulData;   /* the writer's request word */
} REQUESTDATA, *PREQUESTDATA;

/* ---- Threads and processes ------------------------------------------ */

#define CREATE_READY        0
/* Start state and stack kind share the flag word of DosCreateThread as separate bits; suspended
   with a committed stack is 3. */
#define CREATE_SUSPENDED    1
#define STACK_SPARSE        0
#define STACK_COMMITTED     2

#define EXIT_THREAD     0
#define EXIT_PROCESS    1

#define EXLST_ADD       1
#define EXLST_REMOVE    2
/* An exit routine finishes by calling DosExitList with this code instead of simply returning, so
   that the next routine gets its turn. */
#define EXLST_EXIT      3

/* The numbering is the reverse of the PRTYS_ scopes below, where the single process is 0 and the
   tree is 1. Swapping the two sets would hit the wrong processes. */
#define DKP_PROCESSTREE 0
#define DKP_PROCESS     1

#define PRTYS_PROCESS       0
#define PRTYS_PROCESSTREE   1
#define PRTYS_THREAD        2

/* Zero keeps the present class, so that a call can change the delta alone. The numbers do not give
   the ranking: class 4 runs above regular but below time-critical. */
#define PRTYC_NOCHANGE          0
#define PRTYC_IDLETIME          1
#define PRTYC_REGULAR           2
#define PRTYC_TIMECRITICAL      3
#define PRTYC_FOREGROUNDSERVER  4

#define PRTYD_MINIMUM   (-31)
#define PRTYD_MAXIMUM   31

/* This is a function type, and PFNTHREAD the pointer to it. The one ULONG argument can carry a
   pointer because both are four bytes wide here. */
typedef void (APIENTRY FNTHREAD)(ULONG);
typedef FNTHREAD *PFNTHREAD;
typedef void (APIENTRY FNEXITLIST)(ULONG);
typedef FNEXITLIST *PFNEXITLIST;

/* Thread information block; tib2_ulpri is the priority word (class in the
 * high byte, delta in the low byte). */
typedef struct _TIB2 {
    ULONG  tib2_ultid;
    /* Regular class 2 with delta 5 reads 0x0205. */
    ULONG  tib2_ulpri;
    ULONG  tib2_version;
    USHORT tib2_usMCCount;
    USHORT tib2_fMCForceFlag;
} TIB2, *PTIB2;

/* The system-specific part sits in a separate block reached through tib_ptib2, whose offset of 12
   is checked below. */
typedef struct _TIB {
    /* Head of the thread's chain of exception registration records. */
    PVOID tib_pexchain;
    PVOID tib_pstack;
    PVOID tib_pstacklimit;
    PTIB2 tib_ptib2;
    ULONG tib_version;
    ULONG tib_ordinal;
} TIB, *PTIB;

typedef struct _PIB {
    ULONG pib_ulpid;
    ULONG pib_ulppid;
    ULONG pib_hmte;     /* the program's module handle */
    /* The arguments start one byte past the first NUL, so printing this as a plain string shows
       the program name alone. */
    PCHAR pib_pchcmd;   /* program name NUL arguments NUL NUL */
    PCHAR pib_pchenv;   /* NAME=value NUL ... NUL */
    ULONG pib_flstatus;
    ULONG pib_ultype;
} PIB, *PPIB;

/* ---- Exceptions ------------------------------------------------------ */

#define XCPT_CONTINUE_SEARCH     0x00000000
/* A handler returns this or XCPT_CONTINUE_SEARCH as a ULONG. Compare with the exact value, as it
   is not a yes or no answer. */
#define XCPT_CONTINUE_EXECUTION  0xFFFFFFFF
#define XCPT_ACCESS_VIOLATION    0xC0000005
#define XCPT_UNKNOWN_ACCESS      0x00000000
#define XCPT_READ_ACCESS         0x00000001
#define XCPT_WRITE_ACCESS        0x00000002
/* Stands in for the address when it is not known. As all ones it stays distinct from address 0,
   which a null pointer access reports. */
#define XCPT_DATA_UNKNOWN        0xFFFFFFFF
#define EH_NONCONTINUABLE        0x01
#define EXCEPTION_MAXIMUM_PARAMETERS 4

typedef struct _EXCEPTIONREPORTRECORD {
    ULONG ExceptionNum;
    ULONG fHandlerFlags;
    struct _EXCEPTIONREPORTRECORD *NestedExceptionReportRecord;
    PVOID ExceptionAddress;
    /* Says how many entries of ExceptionInfo are filled; check it before reading them. */
    ULONG cParameters;
    ULONG ExceptionInfo[EXCEPTION_MAXIMUM_PARAMETERS]; /* [0] access, [1] address */
} EXCEPTIONREPORTRECORD, *PEXCEPTIONREPORTRECORD;

/* The integer registers at the fault; the platform passes what the host
 * signal frame gives and does not read the record back. */
typedef struct _CONTEXT {
    ULONG ContextFlags;
    ULONG ctx_RegEdi, ctx_RegEsi, ctx_RegEax, ctx_RegEbx, ctx_RegEcx, ctx_RegEdx;
    ULONG ctx_RegEbp, ctx_RegEip, ctx_RegEsp;
} CONTEXTRECORD, *PCONTEXTRECORD;

/* Declared ahead because the handler type takes a pointer to this record, while the record itself
   holds a pointer to such a handler. */
struct _EXCEPTIONREGISTRATIONRECORD;
typedef ULONG (APIENTRY FNEXCEPTIONHANDLER)(PEXCEPTIONREPORTRECORD,
                                            struct _EXCEPTIONREGISTRATIONRECORD *,
                                            PCONTEXTRECORD, PVOID);
typedef FNEXCEPTIONHANDLER *ERR;

/* One link in a thread's handler chain. The caller provides the storage, often on its stack, so
   the record must be unset before that storage goes away. */
typedef struct _EXCEPTIONREGISTRATIONRECORD {
    struct _EXCEPTIONREGISTRATIONRECORD *prev_structure;
    ERR ExceptionHandler;
} EXCEPTIONREGISTRATIONRECORD, *PEXCEPTIONREGISTRATIONRECORD;

/* The chain ends with all ones and not with NULL, so a walk that tests for NULL would run past the
   last record. */
#define END_OF_CHAIN ((PEXCEPTIONREGISTRATIONRECORD)-1)

/* ---- Sessions -------------------------------------------------------- */

#define SSF_RELATED_INDEPENDENT 0
#define SSF_RELATED_CHILD       1

#define SSF_FGBG_FORE           0
#define SSF_FGBG_BACK           1

#define SSF_TRACEOPT_NONE       0
#define SSF_TRACEOPT_TRACE      1
#define SSF_TRACEOPT_TRACEALL   2

#define SSF_INHERTOPT_SHELL     0
#define SSF_INHERTOPT_PARENT    1

#define SSF_TYPE_DEFAULT        0
#define SSF_TYPE_FULLSCREEN     1
#define SSF_TYPE_WINDOWABLEVIO  2
#define SSF_TYPE_PM             3
#define SSF_TYPE_VDM            4
#define SSF_TYPE_GROUP          5
#define SSF_TYPE_DLL            6
#define SSF_TYPE_WINDOWEDVDM    7
#define SSF_TYPE_PDD            8
#define SSF_TYPE_VDD            9

#define SSF_CONTROL_VISIBLE     0x0000
#define SSF_CONTROL_INVISIBLE   0x0001
#define SSF_CONTROL_MAXIMIZE    0x0002
#define SSF_CONTROL_MINIMIZE    0x0004
#define SSF_CONTROL_NOAUTOCLOSE 0x0008
#define SSF_CONTROL_AUTOSTART   0x4000   /* the launcher's own flag */
/* Asks for the InitXPos to InitYSize fields to be used. It is the top bit of the 16-bit
   PgmControl, so the set has no room above it. */
#define SSF_CONTROL_SETPOS      0x8000

/* The USHORTs come in even groups, so each pointer falls on a four-byte boundary without padding.
   The six from PgmControl to Reserved fill offsets 40 to 51, and ObjectBuffer follows at 52. */
typedef struct _STARTDATA {
    /* The caller stores the size of the structure here, 60 for the full layout, which tells the
       call how many of the fields are present. */
    USHORT Length;
    USHORT Related;
    USHORT FgBg;
    USHORT TraceOpt;
    PSZ    PgmTitle;
    PSZ    PgmName;
    PBYTE  PgmInputs;
    PBYTE  TermQ;
    PBYTE  Environment;   /* NAME=value NUL ... NUL NUL, or NULL */
    USHORT InheritOpt;
    USHORT SessionType;
    PSZ    IconFile;
    ULONG  PgmHandle;
    USHORT PgmControl;
    USHORT InitXPos;
    USHORT InitYPos;
    USHORT InitXSize;
    USHORT InitYSize;
    USHORT Reserved;
    PSZ    ObjectBuffer;  /* receives the failing module's name */
    /* Size in bytes of the buffer that ObjectBuffer points to. */
    ULONG  ObjectBuffLen;
} STARTDATA, *PSTARTDATA;

/* DosQueryAppType */
#define FAPPTYP_NOTSPEC         0x0000
#define FAPPTYP_NOTWINDOWCOMPAT 0x0001
#define FAPPTYP_WINDOWCOMPAT    0x0002
/* Equals the two values before it combined, so the window types are numbers and not bits; the
   entries from FAPPTYP_BOUND on are real flags. */
#define FAPPTYP_WINDOWAPI       0x0003
#define FAPPTYP_BOUND           0x0008
#define FAPPTYP_DLL             0x0010
#define FAPPTYP_DOS             0x0020
#define FAPPTYP_PHYSDRV         0x0040
#define FAPPTYP_VIRTDRV         0x0080
#define FAPPTYP_PROTDLL         0x0100
#define FAPPTYP_WINDOWSREAL     0x0200
#define FAPPTYP_WINDOWSPROT     0x0400
#define FAPPTYP_WINDOWSPROT31   0x1000
#define FAPPTYP_32BIT           0x4000
/* Mask with this before comparing the window type: 0x4003 & 3 is 3, a 32-bit program that uses the
   window API. */
#define FAPPTYP_EXETYPE         0x0003

/* Extended LIBPATH (DOSCALL1 ordinals 998 and 999) */
#define BEGIN_LIBPATH   1
/* The two values pick separate paths, one searched before the regular LIBPATH and this one after
   it. */
#define END_LIBPATH     2
/* The entries as DOSCALL1 exports them (ordinal 998 DOSSETEXTLIBPATH,
 * 999 DOSQUERYEXTLIBPATH): a string and a flag word, as above. The query
 * fills a 1024-byte buffer. A null string clears the path. */
typedef APIRET (APIENTRY16 FNSETEXTLIBPATH)(PCSZ pszExtLIBPATH, ULONG flags);
/* No buffer length is passed, so the callee cannot tell if the caller's buffer is shorter than the
   1024 bytes. */
typedef APIRET (APIENTRY16 FNQUERYEXTLIBPATH)(PSZ pszExtLIBPATH, ULONG flags);
typedef FNSETEXTLIBPATH *PFNSETEXTLIBPATH;
typedef FNQUERYEXTLIBPATH *PFNQUERYEXTLIBPATH;

/* ---- Shutdown -------------------------------------------------------- */

#define SHUTDOWN_COMPLETE 0

#ifdef __cplusplus
/* These checks run in C++ builds only. They fix the 32-bit layouts, so a target with eight-byte
   pointers stops here instead of passing records with shifted fields. */
static_assert(sizeof(FDATE) == 2 && sizeof(FTIME) == 2, "FDATE/FTIME");
static_assert(sizeof(FILESTATUS3) == 24, "FILESTATUS3 size");
static_assert(offsetof(FILESTATUS3, cbFile) == 12, "FILESTATUS3.cbFile");
static_assert(offsetof(FILESTATUS3, attrFile) == 20, "FILESTATUS3.attrFile");
static_assert(offsetof(FILEFINDBUF3, cbFile) == 16, "FILEFINDBUF3.cbFile");
static_assert(offsetof(FILEFINDBUF3, cchName) == 28, "FILEFINDBUF3.cchName");
static_assert(offsetof(FILEFINDBUF3, achName) == 29, "FILEFINDBUF3.achName");
static_assert(sizeof(REQUESTDATA) == 8, "REQUESTDATA size");
static_assert(sizeof(TIB2) == 16, "TIB2 size");
static_assert(sizeof(TIB) == 24, "TIB size");
static_assert(offsetof(TIB, tib_ptib2) == 12 && offsetof(TIB, tib_ordinal) == 20, "TIB offsets");
static_assert(sizeof(PIB) == 28, "PIB size");
static_assert(offsetof(PIB, pib_hmte) == 8 && offsetof(PIB, pib_pchcmd) == 12 &&
              offsetof(PIB, pib_pchenv) == 16, "PIB offsets");
static_assert(sizeof(EXCEPTIONREPORTRECORD) == 36, "EXCEPTIONREPORTRECORD size");
static_assert(sizeof(EXCEPTIONREGISTRATIONRECORD) == 8, "EXCEPTIONREGISTRATIONRECORD size");
static_assert(sizeof(STARTDATA) == 60, "STARTDATA size");
static_assert(offsetof(STARTDATA, PgmTitle) == 8, "STARTDATA.PgmTitle");
static_assert(offsetof(STARTDATA, PgmInputs) == 16, "STARTDATA.PgmInputs");
static_assert(offsetof(STARTDATA, Environment) == 24, "STARTDATA.Environment");
static_assert(offsetof(STARTDATA, InheritOpt) == 28, "STARTDATA.InheritOpt");
static_assert(offsetof(STARTDATA, SessionType) == 30, "STARTDATA.SessionType");
static_assert(offsetof(STARTDATA, IconFile) == 32, "STARTDATA.IconFile");
static_assert(offsetof(STARTDATA, PgmControl) == 40, "STARTDATA.PgmControl");
static_assert(offsetof(STARTDATA, InitXPos) == 42, "STARTDATA.InitXPos");
static_assert(offsetof(STARTDATA, InitYSize) == 48, "STARTDATA.InitYSize");
static_assert(offsetof(STARTDATA, ObjectBuffer) == 52, "STARTDATA.ObjectBuffer");
static_assert(offsetof(STARTDATA, ObjectBuffLen) == 56, "STARTDATA.ObjectBuffLen");
#endif

OS2_BEGIN_DECLS

/* Drives, directories and files */
APIRET APIENTRY DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
APIRET APIENTRY DosSetDefaultDisk(ULONG disknum);              /* A: = 1 */
APIRET APIENTRY DosSetCurrentDir(PCSZ pszDir);
/* Drive 0 is the current one and 1 is A:. The length is a pointer because it goes in as the buffer
   size and can come back as the size needed. */
APIRET APIENTRY DosQueryCurrentDir(ULONG disknum, PBYTE pBuf, PULONG pcbBuf); /* 0 = current */
APIRET APIENTRY DosQueryPathInfo(PCSZ pszPath, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfo);
APIRET APIENTRY DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfo);
/* The count is in and out: the number of entries wanted, then the number found. Follow with
   DosFindNext on the same handle, then DosFindClose to release it. */
APIRET APIENTRY DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute,
                             PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames, ULONG ulInfoLevel);
APIRET APIENTRY DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames);
APIRET APIENTRY DosFindClose(HDIR hDir);
APIRET APIENTRY DosDelete(PCSZ pszFile);
APIRET APIENTRY DosMove(PCSZ pszOld, PCSZ pszNew);
APIRET APIENTRY DosCopy(PCSZ pszOld, PCSZ pszNew, ULONG option);
APIRET APIENTRY DosCreateDir(PCSZ pszDirName, PVOID peaop2);
APIRET APIENTRY DosDeleteDir(PCSZ pszDir);
/* The size and attribute matter when the call creates or replaces a file. What was done comes back
   through pulAction as one of the FILE_EXISTED group. */
APIRET APIENTRY DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG cbFile,
                        ULONG ulAttribute, ULONG fsOpenFlags, ULONG fsOpenMode, PVOID peaop2);
/* Reaching the end of the file is not an error: the call succeeds and the count falls short, down
   to 0. */
APIRET APIENTRY DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET APIENTRY DosWrite(HFILE hFile, PCVOID pBuffer, ULONG cbWrite, PULONG pcbActual);
APIRET APIENTRY DosClose(HFILE hFile);
APIRET APIENTRY DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
/* Category and function go together, such as IOCTL_DISK with DSK_BLOCKREMOVABLE. Each of the two
   buffers has its capacity and a separate in and out length. */
APIRET APIENTRY DosDevIOCtl(HFILE hDevice, ULONG category, ULONG function,
                            PVOID pParams, ULONG cbParmLenMax, PULONG pcbParmLen,
                            PVOID pData, ULONG cbDataLenMax, PULONG pcbDataLen);

/* Modules */
APIRET APIENTRY DosLoadModule(PSZ pszName, ULONG cbName, PCSZ pszModname, PHMODULE phmod);
APIRET APIENTRY DosFreeModule(HMODULE hmod);
/* With a nonzero ordinal the lookup goes by number; pass 0 to look up pszName. */
APIRET APIENTRY DosQueryProcAddr(HMODULE hmod, ULONG ordinal, PCSZ pszName, PFN *ppfn);
APIRET APIENTRY DosQueryModuleHandle(PCSZ pszModname, PHMODULE phmod);
APIRET APIENTRY DosQueryModuleName(HMODULE hmod, ULONG cbName, PCHAR pch);

/* Memory */
APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag);
APIRET APIENTRY DosFreeMem(PVOID pb);
APIRET APIENTRY DosSetMem(PVOID pb, ULONG cb, ULONG flag);
/* The size is in and out: the range to examine, then the length of the stretch from pb that shares
   the same flags. */
APIRET APIENTRY DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag);
APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag);
APIRET APIENTRY DosGetSharedMem(PVOID pb, ULONG flag);
APIRET APIENTRY DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG flag);
APIRET APIENTRY DosGiveSharedMem(PVOID pb, PID pid, ULONG flag);

/* Semaphores */
APIRET APIENTRY DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL32 fState);
APIRET APIENTRY DosOpenEventSem(PCSZ pszName, PHEV phev);
APIRET APIENTRY DosCloseEventSem(HEV hev);
APIRET APIENTRY DosPostEventSem(HEV hev);
/* Clears the event and hands back how many posts had gathered since it was last reset. */
APIRET APIENTRY DosResetEventSem(HEV hev, PULONG pulPostCt);
APIRET APIENTRY DosWaitEventSem(HEV hev, ULONG ulTimeout);
APIRET APIENTRY DosQueryEventSem(HEV hev, PULONG pulPostCt);
APIRET APIENTRY DosCreateMutexSem(PCSZ pszName, PHMTX phmtx, ULONG flAttr, BOOL32 fState);
/* The owning thread may request the mutex again; each request that succeeds needs its own
   DosReleaseMutexSem. */
APIRET APIENTRY DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
APIRET APIENTRY DosReleaseMutexSem(HMTX hmtx);
APIRET APIENTRY DosCloseMutexSem(HMTX hmtx);

/* Queues */
APIRET APIENTRY DosCreateQueue(PHQUEUE phq, ULONG priority, PCSZ pszName);
APIRET APIENTRY DosOpenQueue(PPID ppid, PHQUEUE phq, PCSZ pszName);
APIRET APIENTRY DosWriteQueue(HQUEUE hq, ULONG request, ULONG cbData, PVOID pbData, ULONG priority);
/* The semaphore is used with DCWW_NOWAIT, where it is posted once an element arrives. */
APIRET APIENTRY DosReadQueue(HQUEUE hq, PREQUESTDATA pRequest, PULONG pcbData, PPVOID ppbuf,
                             ULONG element, BOOL32 wait, PBYTE ppriority, HEV hsem);
APIRET APIENTRY DosQueryQueue(HQUEUE hq, PULONG pcbEntries);
APIRET APIENTRY DosPurgeQueue(HQUEUE hq);
APIRET APIENTRY DosCloseQueue(HQUEUE hq);

/* Threads and processes */
APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG param, ULONG flag, ULONG cbStack);
/* The thread id is in and out: 0 waits for any thread of the process, and the id of the one that
   ended is stored back. */
APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option);
APIRET APIENTRY DosGetInfoBlocks(PTIB *pptib, PPIB *pppib);
APIRET APIENTRY DosSleep(ULONG msec);
APIRET APIENTRY DosBeep(ULONG freq, ULONG dur);
/* PorTid is read according to scope, as a process id or a thread id, with 0 for the caller's own. */
APIRET APIENTRY DosSetPriority(ULONG scope, ULONG ulClass, LONG delta, ULONG PorTid);
APIRET APIENTRY DosErrClass(ULONG code, PULONG pClass, PULONG pAction, PULONG pLocus);
VOID   APIENTRY DosExit(ULONG action, ULONG result);
APIRET APIENTRY DosExitList(ULONG ordercode, PFNEXITLIST pfn);
APIRET APIENTRY DosKillProcess(ULONG action, PID pid);
APIRET APIENTRY DosShutdown(ULONG ulReserved);
APIRET APIENTRY DosScanEnv(PCSZ pszName, PSZ *ppszValue);
/* Links the caller's record in at the head of the thread's chain and does not copy it. Pair it
   with DosUnsetExceptionHandler on every way out of the function that holds the record. */
APIRET APIENTRY DosSetExceptionHandler(PEXCEPTIONREGISTRATIONRECORD pERegRec);
APIRET APIENTRY DosUnsetExceptionHandler(PEXCEPTIONREGISTRATIONRECORD pERegRec);

/* Sessions */
APIRET APIENTRY DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid);
APIRET APIENTRY DosQueryAppType(PCSZ pszName, PULONG pFlags);
/* The extended LIBPATH as the 32-bit entries give it; the 16-bit-style
 * entries of DOSCALL1 (998, 999) reach the same state. */
APIRET APIENTRY DosSetExtLIBPATH(PCSZ pszExtLIBPATH, ULONG flags);
APIRET APIENTRY DosQueryExtLIBPATH(PSZ pszExtLIBPATH, ULONG flags); /* 1024 bytes */

OS2_END_DECLS

#pragma GCC visibility pop
#endif /* BSEDOS_H */
