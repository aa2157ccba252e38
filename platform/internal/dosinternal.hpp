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

// The per-user runtime directory ($XDG_RUNTIME_DIR or /tmp/os2-<uid>,
// mode 0700) for named semaphores, queues and shared memory.
const std::string &runtimeDir();

} // namespace os2
