/* bseerr.h - return codes of the control program and their classes. */
#ifndef BSEERR_H
#define BSEERR_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

/* Zero is success, so an APIRET can be tested directly as a condition. Compiled programs carry
   these numbers rather than the names, so an existing value cannot change without breaking them.
   The list ascends with gaps, and a new code goes in at its own number. */
#define NO_ERROR                        0
#define ERROR_INVALID_FUNCTION          1
#define ERROR_FILE_NOT_FOUND            2
#define ERROR_PATH_NOT_FOUND            3
#define ERROR_TOO_MANY_OPEN_FILES       4
#define ERROR_ACCESS_DENIED             5
#define ERROR_INVALID_HANDLE            6
#define ERROR_ARENA_TRASHED             7
#define ERROR_NOT_ENOUGH_MEMORY         8
#define ERROR_INVALID_BLOCK             9
#define ERROR_BAD_ENVIRONMENT           10
#define ERROR_BAD_FORMAT                11
#define ERROR_INVALID_ACCESS            12
#define ERROR_INVALID_DATA              13
/* 14 has no name here, so the names cannot be used as a dense table index. */
#define ERROR_INVALID_DRIVE             15
#define ERROR_CURRENT_DIRECTORY         16
#define ERROR_NOT_SAME_DEVICE           17
/* The normal end of a directory search: a find loop treats it as completion and reports other
   nonzero codes as failures. */
#define ERROR_NO_MORE_FILES             18
#define ERROR_WRITE_PROTECT             19
#define ERROR_BAD_UNIT                  20
#define ERROR_NOT_READY                 21
#define ERROR_BAD_COMMAND               22
#define ERROR_CRC                       23
#define ERROR_BAD_LENGTH                24
#define ERROR_SEEK                      25
#define ERROR_NOT_DOS_DISK              26
#define ERROR_SECTOR_NOT_FOUND          27
#define ERROR_OUT_OF_PAPER              28
#define ERROR_WRITE_FAULT               29
#define ERROR_READ_FAULT                30
#define ERROR_GEN_FAILURE               31
/* Sharing concerns the modes in which a whole file is opened, the next code a locked byte range
   inside it. */
#define ERROR_SHARING_VIOLATION         32
#define ERROR_LOCK_VIOLATION            33
#define ERROR_WRONG_DISK                34
#define ERROR_SHARING_BUFFER_EXCEEDED   36
#define ERROR_HANDLE_EOF                38
/* Distinct from ERROR_DISK_FULL (112), so code that handles a full disk by testing one value
   misses the other. */
#define ERROR_HANDLE_DISK_FULL          39
#define ERROR_NOT_SUPPORTED             50
/* Not the same value as ERROR_ALREADY_EXISTS (183); a test for an existing object must name the
   code its call returns. */
#define ERROR_FILE_EXISTS               80
#define ERROR_CANNOT_MAKE               82
#define ERROR_INVALID_PARAMETER         87
#define ERROR_INTERRUPT                 95
#define ERROR_TOO_MANY_SEMAPHORES       100
/* The previous owner ended while holding the mutex, so the data it protects may be half updated
   and needs checking before use. */
#define ERROR_SEM_OWNER_DIED            105
#define ERROR_DRIVE_LOCKED              108
#define ERROR_BROKEN_PIPE               109
#define ERROR_OPEN_FAILED               110
/* Separate from ERROR_INSUFFICIENT_BUFFER (122); a loop that grows its buffer and retries must
   test the code of the call it makes. */
#define ERROR_BUFFER_OVERFLOW           111
#define ERROR_DISK_FULL                 112
#define ERROR_NO_MORE_SEARCH_HANDLES    113
#define ERROR_INVALID_TARGET_HANDLE     114
#define ERROR_PROTECTION_VIOLATION      115
#define ERROR_INVALID_CATEGORY          117
#define ERROR_CALL_NOT_IMPLEMENTED      120
/* Differs from ERROR_TIMEOUT (640), the code that 32-bit semaphore waits return when their time
   runs out. */
#define ERROR_SEM_TIMEOUT               121
#define ERROR_INSUFFICIENT_BUFFER       122
#define ERROR_INVALID_NAME              123
#define ERROR_INVALID_LEVEL             124
#define ERROR_MOD_NOT_FOUND             126
#define ERROR_PROC_NOT_FOUND            127
#define ERROR_WAIT_NO_CHILDREN          128
/* Answers a wait that does not block: the child exists but is still running.
   ERROR_WAIT_NO_CHILDREN means there is nothing to wait for. */
#define ERROR_CHILD_NOT_COMPLETE        129
#define ERROR_NEGATIVE_SEEK             131
#define ERROR_SEEK_ON_DEVICE            132
#define ERROR_DIR_NOT_EMPTY             145
#define ERROR_BAD_PATHNAME              161
#define ERROR_BUSY                      170
#define ERROR_INVALID_ORDINAL           182
#define ERROR_ALREADY_EXISTS            183
#define ERROR_SEM_NOT_FOUND             187
#define ERROR_INVALID_MODULETYPE        190
#define ERROR_INVALID_EXE_SIGNATURE     191
#define ERROR_BAD_EXE_FORMAT            193
#define ERROR_ENVVAR_NOT_FOUND          203
#define ERROR_FILENAME_EXCED_RANGE      206
#define ERROR_DUPLICATE_NAME            285
/* Releasing a mutex is tied to the thread that requested it; another thread of the same process
   gets this code too. */
#define ERROR_NOT_OWNER                 288
#define ERROR_TOO_MANY_HANDLES          290
#define ERROR_TOO_MANY_OPENS            291
#define ERROR_THREAD_NOT_TERMINATED     294
#define ERROR_TOO_MANY_POSTS            298
/* A notice more than a failure: the event semaphore was already posted and stays posted, so many
   callers accept it like NO_ERROR. ERROR_ALREADY_RESET is its counterpart for a reset. */
#define ERROR_ALREADY_POSTED            299
#define ERROR_ALREADY_RESET             300
#define ERROR_SEM_BUSY                  301
#define ERROR_INVALID_PROCID            303
#define ERROR_INVALID_PDELTA            304
#define ERROR_NOT_DESCENDANT            305
#define ERROR_NOT_SESSION_MANAGER       306
#define ERROR_INVALID_PCLASS            307
#define ERROR_INVALID_SCOPE             308
#define ERROR_INVALID_THREADID          309
#define ERROR_QUE_PROC_NOT_OWNED        330
#define ERROR_QUE_DUPLICATE             332
#define ERROR_QUE_ELEMENT_NOT_EXIST     333
#define ERROR_QUE_NO_MEMORY             334
#define ERROR_QUE_INVALID_NAME          335
#define ERROR_QUE_INVALID_PRIORITY      336
#define ERROR_QUE_INVALID_HANDLE        337
/* For a read that does not wait, this reports that no element is queued, which a polling loop
   expects. */
#define ERROR_QUE_EMPTY                 342
#define ERROR_QUE_NAME_NOT_EXIST        343
#define ERROR_SMG_INVALID_PROGRAM_TYPE  349
#define ERROR_INVALID_FREQUENCY         395
/* Nonzero although the session was started: it runs, but not in the foreground. Treating it as a
   failed start could launch the program twice. */
#define ERROR_SMG_START_IN_BACKGROUND   457
#define ERROR_INVALID_ADDRESS           487
#define ERROR_TIMEOUT                   640

/* DosErrClass: class */
#define ERRCLASS_OUTRES     1   /* out of resource */
/* Classes are consecutive numbers, not bits: 1 | 2 would read as ERRCLASS_AUTH (3). Compare them
   with == or a switch. */
#define ERRCLASS_TEMPSIT    2   /* temporary situation */
#define ERRCLASS_AUTH       3   /* permission problem */
#define ERRCLASS_INTRN      4   /* internal error */
#define ERRCLASS_HRDFAIL    5   /* hardware failure */
#define ERRCLASS_SYSFAIL    6   /* system failure */
#define ERRCLASS_APPERR     7   /* application error */
#define ERRCLASS_NOTFND     8   /* not found */
#define ERRCLASS_BADFMT     9   /* bad format */
#define ERRCLASS_LOCKED     10  /* locked */
#define ERRCLASS_MEDIA      11  /* media failure */
#define ERRCLASS_ALREADY    12  /* collision with existing item */
#define ERRCLASS_UNK        13  /* unknown */
#define ERRCLASS_CANT       14  /* cannot perform the action */
#define ERRCLASS_TIME       15  /* timeout */

/* DosErrClass: action */
#define ERRACT_RETRY        1
/* Retry after a pause, where ERRACT_RETRY repeats at once. */
#define ERRACT_DLYRET       2
#define ERRACT_USER         3
/* Abort ends the program in an orderly way; ERRACT_PANIC ends it without cleanup, because its
   state may be damaged. */
#define ERRACT_ABORT        4
#define ERRACT_PANIC        5
#define ERRACT_IGNORE       6
/* Retry once the user has intervened, for instance by changing a disk. */
#define ERRACT_INTRET       7

/* DosErrClass: locus */
#define ERRLOC_UNK          1
/* Locus numbering starts at 1 for unknown, so 0 is none of these values. */
#define ERRLOC_DISK         2
#define ERRLOC_NET          3
#define ERRLOC_SERDEV       4
#define ERRLOC_MEM          5

#pragma GCC visibility pop
#endif /* BSEERR_H */
