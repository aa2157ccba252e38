/* launcher.h - starting a program entry as a session, the environment
 * merge and the drive scan.
 *
 * StartSession runs on the main window's thread; ScanDrives runs there and
 * on the working thread. Both change the process's current drive and
 * directories, so both hold the drive lock (a mutex semaphore) while they
 * do: a start while it enters the entry's directory and again around the
 * start call (entering the directory once more if a scan ran in between),
 * a scan for the whole scan. Reports are shown only after the lock has
 * been released, so neither thread waits for the lock while the other
 * runs a message box or the parameter prompt.
 */
#ifndef LAUNCHER_H
#define LAUNCHER_H

#include "zeq.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the entry; every failure is reported and the start goes on. */
VOID   StartSession(PSESSIONDATA pSessionData);
/* The program's own environment merged with the CR LF separated lines of
 * pszEnvironment (a NULL or empty text merges nothing); BEGINLIBPATH= and
 * ENDLIBPATH= lines set the extended LIBPATH instead. The block is
 * NAME=value NUL ... NUL NUL, allocated with malloc; the caller frees it.
 * NULL when no memory is left. */
PCHAR  BuildEnvironment(PCSZ pszEnvironment);
/* Records the logical drive map in HookParameters.ulLogicalDrives and
 * sets every fixed drive from C: to Z: to its root. Returns 0. */
ULONG  ScanDrives(VOID);

/* The lock around changes of the current drive and directories. */
VOID   DriveLockRequest(VOID);
VOID   DriveLockRelease(VOID);

/* Sizes of the buffers the launcher builds its strings in; longer parts
 * are cut to fit. */
#define LAUNCH_INPUTSLEN        256     /* parameters, also after the prompt */
#define LAUNCH_ENVSTRINGLEN     1024    /* one environment string or LIBPATH value */
#define LAUNCH_OBJECTBUFFERLEN  260

#ifdef __cplusplus
}
#endif

#endif /* LAUNCHER_H */
