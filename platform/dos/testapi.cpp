// testapi.cpp - the control program's test API (os2test_dos.h).
#include "os2test_dos.h"
#include "dosinternal.hpp"

namespace os2test {

// The os2:: qualifier is needed: without it the call would find this namespace's own function of
// the same name and recurse.
ULONG hostPath(const char *os2path, std::string &host) { return os2::hostPath(os2path, host); }
std::string os2Path(const std::string &host) { return os2::os2Path(host); }
void reloadDriveMap() { os2::reloadDriveMap(); }
std::string extLibpath(ULONG which) { return os2::extLibpath(which); }
bool moduleInfo(HMODULE hmod, void **dlhandle, std::string *hostFile) { return os2::moduleInfo(hmod, dlhandle, hostFile); }
HMODULE moduleFromDlHandle(void *dlhandle) { return os2::moduleFromDlHandle(dlhandle); }
std::string runtimeDir() { return os2::runtimeDir(); }

// Taking removes the entry, so a second call for the same pid returns false unless a new start
// stored one.
bool takePendingPlacement(PID pid, PendingPlacement *out)
{
    os2::PendingPlacement pp{};
    if (!os2::takePendingPlacement(pid, &pp))
        return false;
    // The two PendingPlacement types are distinct, so fields are copied by position; a null out
    // still consumes the entry.
    if (out)
        *out = PendingPlacement{pp.control, pp.x, pp.y, pp.cx, pp.cy, pp.fgbg};
    return true;
}

} // namespace os2test
