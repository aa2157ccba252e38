// prfpath.hpp - where profiles live on the host, and error reporting.
#pragma once

#include "os2def.h"

#include <string>

namespace os2::prf {

// Host path of a profile named by an OS/2 path ("C:\ZEQ\ZEQ.INI") or a host
// path; empty when the name cannot be mapped.
std::string profileHostPath(const char *name);

// OS2.INI (user) or OS2SYS.INI (system) in the per-user platform directory:
// $XDG_CONFIG_HOME/os2, else ~/.config/os2. Empty when there is no home.
std::string wellKnownProfilePath(bool system);

// Records the code of a failed Prf call for WinGetLastError.
void setError(ULONG code);

} // namespace os2::prf
