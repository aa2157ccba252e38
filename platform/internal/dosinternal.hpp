// dosinternal.hpp - control-program internals other platform areas use.
#pragma once

#include "os2def.h"
#include <string>

namespace os2 {

// Modules: the dlopen handle and the host file of an HMODULE. hmod 0 is
// the program itself (dlopen(nullptr), /proc/self/exe). False for a
// handle that is not loaded.
bool moduleInfo(HMODULE hmod, void **dlhandle, std::string *hostPath);
// The HMODULE of a loaded dlopen handle, NULLHANDLE if it was not loaded
// through DosLoadModule.
HMODULE moduleFromDlHandle(void *dlhandle);

// Paths: an OS/2 path resolved through the drive map, the per-drive
// current directory and case-insensitive lookup. Returns an APIRET
// (NO_ERROR, ERROR_INVALID_DRIVE, ERROR_PATH_NOT_FOUND, ...); a missing
// last component is not an error (host gets the name as spelt).
ULONG hostPath(const char *os2path, std::string &host);
// Reads OS2_DRIVES again and resets the current drive and directories
// (tests and settings changes).
void reloadDriveMap();
// A host path back to OS/2 form ("C:\DIR\FILE"), empty when no drive
// maps it.
std::string os2Path(const std::string &host);

// Window placement requested at DosStartSession / WinStartApp, kept until
// the display side applies it to the process's first top-level window.
struct PendingPlacement {
    ULONG control;        // SSF_CONTROL_* as passed
    LONG x, y, cx, cy;    // valid when control has SSF_CONTROL_SETPOS
    ULONG fgbg;           // SSF_FGBG_*
};
// Takes (and forgets) the placement recorded for pid.
bool takePendingPlacement(PID pid, PendingPlacement *out);

// The extended LIBPATH that started sessions receive.
std::string extLibpath(ULONG which);   // BEGIN_LIBPATH / END_LIBPATH

// The runtime directory of this display's system for named semaphores,
// queues and shared memory ($XDG_RUNTIME_DIR/os2-<display>, or under
// ${TMPDIR:-/tmp}/os2-<uid>), mode 0700; "" when it was refused, and then
// runtimeDirProblem() says why.
const std::string &runtimeDir();
const std::string &runtimeDirProblem();
int runtimeDirFd();   // the directory, opened; -1 when refused
// Opens a file of the runtime directory, never through a link, and only
// when it is a regular file of the user that nobody else can write to.
// With O_CREAT the file is made exclusively; unless exclusive is set, one
// that is there already is opened instead. -1 and errno on failure.
int openRuntimeFile(const std::string &leaf, int flags, bool exclusive = false);
int unlinkRuntimeFile(const std::string &leaf);

// Removes the hooks that name hmod (the window manager's part of freeing
// a module); absent when the window manager is not linked.
__attribute__((weak)) void releaseModuleHooks(HMODULE hmod);

} // namespace os2
