// dosimpl.hpp - shared pieces of the control program's implementation.
#pragma once

#include "os2.h"
#include "dosinternal.hpp"

#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace os2::dos {

// errno of a failed host call as an OS/2 return code.
ULONG fromErrno(int err);

// Copies s into buf[cb] with a terminator, cut to fit. Nothing for cb 0.
inline void copyOut(char *buf, ULONG cb, const std::string &s)
{
    if (!buf || cb == 0)
        return;
    size_t n = s.size() < cb - 1 ? s.size() : cb - 1;
    std::memcpy(buf, s.data(), n);
    buf[n] = 0;
}

// Drive map.
enum DriveKind { DRIVE_NONE = 0, DRIVE_FIXED, DRIVE_REMOVABLE, DRIVE_CDROM };
DriveKind driveKind(ULONG drive);            // 1 = A:
std::string driveRoot(ULONG drive);          // host directory, "" if unmapped
ULONG currentDrive();
void resetDrivesForTest();                   // re-reads OS2_DRIVES (tests)

// Resolves an OS/2 path; drive receives the drive it lies on.
ULONG resolve(const char *os2path, std::string &host, ULONG *drive = nullptr);

// True when name matches the OS/2 wildcard pattern (case-insensitive).
bool wildMatch(const char *pattern, const char *name);

// The executable found for a program name: OS/2 path through the drive
// map, a host path as given, or a bare name on PATH (also with the
// usual executable suffixes stripped case-insensitively).
ULONG findExecutable(const std::string &name, std::string &host);

// Split a parameter string into arguments: blanks separate, double quotes
// group, \" is a literal quote, backslashes elsewhere stay as they are.
std::vector<std::string> splitArgs(const char *s);

// The program's module handle (PIB pib_hmte).
HMODULE programModule();

// The calling thread's exception handler chain (END_OF_CHAIN when empty).
PEXCEPTIONREGISTRATIONRECORD exceptionChain();

// Does s end in sfx (case-insensitive)?
inline bool endsWithCI(const std::string &s, const char *sfx)
{
    size_t l = std::strlen(sfx);
    return s.size() >= l && strncasecmp(s.c_str() + s.size() - l, sfx, l) == 0;
}

// A bare program name along PATH (an executable regular file), or "".
std::string onPath(const std::string &name);

// The application type of a host file from its header (DosQueryAppType).
ULONG queryAppType(const std::string &host, ULONG *flags);

// Thread ordinal (1 = the first thread that called into the platform).
ULONG threadOrdinal();

} // namespace os2::dos
