/* pmprf.h - profiles (Prf*): named application/key/value stores kept in
 * files of the OS/2 binary INI format, interchangeable with OS/2's own.
 *
 * Behaviour the callers may rely on:
 *
 * - Names of applications and keys are case-sensitive, non-empty C strings.
 *   Values are byte strings of 0 to 65535 bytes.
 * - PrfOpenProfile takes an OS/2 path ("C:\ZEQ\ZEQ.INI") or a host path. A
 *   missing file opens as an empty profile and is created by the first
 *   write. A file that exists but is damaged, truncated or not an INI file
 *   at all also opens: it holds whatever could be read from it (possibly
 *   nothing), and the file is replaced only by the next write.
 * - Every successful PrfWriteProfileData/PrfWriteProfileString is on disk
 *   when it returns; the file is replaced whole (temporary file, fsync,
 *   rename), so a failed save leaves the previous file as it was, and the
 *   call returns FALSE with the error set (PMERR_INI_WRITE_FAIL).
 *   PrfCloseProfile has nothing left to write. PrfWriteProfileDataList
 *   (an extension of this platform) makes several writes in one save.
 * - Handles to the same file in one process share one state. Between
 *   processes, each save takes an exclusive lock, re-reads the file when
 *   another process has replaced it and then writes the whole file; a
 *   query also re-reads a file that another process has replaced.
 * - PrfQueryProfileData: FALSE (PMERR_NOT_IN_IDX) when the application or
 *   key does not exist. When the buffer is smaller than the value, the first
 *   *pulBufferLength bytes are copied and the call returns TRUE; on return
 *   *pulBufferLength holds the number of bytes copied. Callers that must
 *   detect a value longer than their buffer ask PrfQueryProfileSize first.
 * - Lists: pszApp NULL gives the names of all applications, pszKey NULL the
 *   names of the keys of pszApp, each name followed by its NUL and the list
 *   by one more NUL ("a\0b\0\0"); an empty list is the single NUL. A list
 *   of the keys of a missing application fails (PMERR_NOT_IN_IDX).
 * - An application exists only while it holds at least one key: deleting
 *   its last key deletes it.
 * - HINI_USERPROFILE and HINI_SYSTEMPROFILE are the files OS2.INI and
 *   OS2SYS.INI in $XDG_CONFIG_HOME/os2 (or ~/.config/os2), created when first
 *   written. HINI_PROFILE queries the user profile, then the system profile
 *   (lists merge both); writes through HINI_PROFILE go to the user profile.
 */
#ifndef PMPRF_H
#define PMPRF_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "pmerr.h"

OS2_BEGIN_DECLS

typedef LHANDLE HINI, *PHINI;

#define HINI_PROFILE        ((HINI)0)
#define HINI_USERPROFILE    ((HINI)-1L)
#define HINI_SYSTEMPROFILE  ((HINI)-2L)
#define HINI_USER           HINI_USERPROFILE
#define HINI_SYSTEM         HINI_SYSTEMPROFILE

typedef struct _PRFPROFILE {
    ULONG cchUserName;
    PSZ   pszUserName;
    ULONG cchSysName;
    PSZ   pszSysName;
} PRFPROFILE, *PPRFPROFILE;

/* Profile error codes (the low word of WinGetLastError's ERRORID). */
#ifndef PMERR_INVALID_PARM
#define PMERR_INVALID_PARM             0x1303
#endif
#ifndef PMERR_NOT_IN_IDX
#define PMERR_NOT_IN_IDX               0x1304
#endif
#ifndef PMERR_INI_WRITE_FAIL
#define PMERR_INI_WRITE_FAIL           0x1301
#endif
#ifndef PMERR_INVALID_INI_FILE_HANDLE
#define PMERR_INVALID_INI_FILE_HANDLE  0x1115
#endif
#ifndef PMERR_OPEN_INI_FILE
#define PMERR_OPEN_INI_FILE            0x1309
#endif

HINI  APIENTRY PrfOpenProfile(HAB hab, PCSZ pszFileName);
BOOL  APIENTRY PrfCloseProfile(HINI hini);

BOOL  APIENTRY PrfQueryProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey,
                                   PVOID pBuffer, PULONG pulBufferLength);
BOOL  APIENTRY PrfQueryProfileSize(HINI hini, PCSZ pszApp, PCSZ pszKey,
                                   PULONG pulReqLen);
/* Copies the value (or pszDefault when the key is missing) NUL-terminated
 * and cut to cchBufferMax; returns the bytes copied, the terminator
 * included. A missing key without a default gives "" and 0. */
ULONG APIENTRY PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey,
                                     PCSZ pszDefault, PVOID pBuffer,
                                     ULONG cchBufferMax);
/* The value read as a decimal integer (optional blanks and sign); sDefault
 * when the key is missing or does not start with a number. */
LONG  APIENTRY PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey,
                                  LONG sDefault);

/* pData NULL deletes the key; pszKey NULL deletes the application.
 * Deleting what does not exist fails (PMERR_NOT_IN_IDX); writing the value
 * a key already holds succeeds without saving. */
BOOL  APIENTRY PrfWriteProfileData(HINI hini, PCSZ pszApp, PCSZ pszKey,
                                   PCVOID pData, ULONG cchDataLen);
/* Stores the string with its terminator; pszData NULL deletes the key,
 * pszKey NULL the application. */
BOOL  APIENTRY PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey,
                                     PCSZ pszData);

/* Extension: the writes of paItems[0 .. cItems-1], each as by
 * PrfWriteProfileData and in that order, reach the file in one save (one
 * rename), so a crash leaves either all of them or none. All or nothing:
 * an invalid item (PMERR_INVALID_PARM), a deletion of what does not exist
 * (PMERR_NOT_IN_IDX) or a failed save (PMERR_INI_WRITE_FAIL) writes none.
 * When every item already holds its value nothing is saved. */
typedef struct _PRFWRITEITEM {
    PCSZ   pszApp;
    PCSZ   pszKey;
    PCVOID pData;
    ULONG  cchDataLen;
} PRFWRITEITEM, *PPRFWRITEITEM;

BOOL  APIENTRY PrfWriteProfileDataList(HINI hini, ULONG cItems,
                                       const PRFWRITEITEM *paItems);

OS2_END_DECLS

#ifdef __cplusplus
static_assert(sizeof(PRFPROFILE) == 16, "PRFPROFILE");
#endif

#pragma GCC visibility pop
#endif /* PMPRF_H */
