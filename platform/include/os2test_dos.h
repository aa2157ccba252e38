// os2test_dos.h - the control program's inner workings, for its tests:
// the drive map, modules, the extended LIBPATH and the placement kept
// for started programs.
#pragma once
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"

#include <string>

namespace os2test {

// An OS/2 path through the drive map, the current directories and
// case-insensitive lookup: NO_ERROR, ERROR_INVALID_DRIVE, ...
ULONG hostPath(const char *os2path, std::string &host);
// A host path in OS/2 form ("C:\DIR\FILE"), empty when no drive maps it.
std::string os2Path(const std::string &host);
// Reads OS2_DRIVES again; current drive and directories start afresh.
void reloadDriveMap();
// BEGIN_LIBPATH or END_LIBPATH as started sessions receive it.
std::string extLibpath(ULONG which);
// The dlopen handle and host file of a module; false when not loaded.
bool moduleInfo(HMODULE hmod, void **dlhandle, std::string *hostFile);
HMODULE moduleFromDlHandle(void *dlhandle);
// The directory that holds the platform's named objects.
std::string runtimeDir();

// The placement DosStartSession kept for a started process.
struct PendingPlacement {
    ULONG control = 0;        // SSF_CONTROL_*
    LONG x = 0, y = 0, cx = 0, cy = 0;
    ULONG fgbg = 0;           // SSF_FGBG_*
};
// Takes (and forgets) it, as the window manager does at the first window.
bool takePendingPlacement(PID pid, PendingPlacement *out);

} // namespace os2test

#pragma GCC visibility pop
