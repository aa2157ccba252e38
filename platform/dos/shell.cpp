// shell.cpp - the shell's application starter and the system shutdown.
// (Objects are the object model's, platform/wps.)
#include "dosimpl.hpp"
#include "settings.hpp"
#include "wm.hpp"


namespace os2::dos {
ULONG startSession(const STARTDATA &sd, const std::string &workDir, PID *ppid);
}

using namespace os2::dos;

namespace {

bool windowsCategory(ULONG c)
{
    return c >= PROG_WINDOW_REAL && c <= PROG_31_STD;
}

// The error information of a failed start: a program type no session
// runs, or the control program's refusal (its text names no more).
ULONG startError(ULONG rc)
{
    return rc == ERROR_SMG_INVALID_PROGRAM_TYPE ? PMERR_INVALID_APPL : PMERR_DOS_ERROR;
}

} // namespace

extern "C" {

HAPP APIENTRY WinStartApp(HWND hwndNotify, PPROGDETAILS pDetails, PCSZ pszParams,
                          PVOID Reserved, ULONG fbOptions)
{
    if (!pDetails || !pDetails->pszExecutable || !*pDetails->pszExecutable) {
        os2::wmSetError(PMERR_INVALID_PARAMETERS);
        return NULLHANDLE;
    }
    STARTDATA sd{};
    sd.Length = sizeof sd;
    sd.Related = (fbOptions & SAF_STARTCHILDAPP) ? SSF_RELATED_CHILD : SSF_RELATED_INDEPENDENT;
    sd.FgBg = (fbOptions & SAF_BACKGROUND) ? SSF_FGBG_BACK : SSF_FGBG_FORE;
    sd.PgmTitle = pDetails->pszTitle;
    sd.PgmName = pDetails->pszExecutable;
    std::string params = (pszParams && *pszParams) ? pszParams
                       : (pDetails->pszParameters ? pDetails->pszParameters : "");
    sd.PgmInputs = (PBYTE)params.c_str();
    sd.Environment = (PBYTE)pDetails->pszEnvironment;
    sd.InheritOpt = SSF_INHERTOPT_PARENT;
    ULONG c = pDetails->progt.progc;
    // Windows categories all go to the Windows runner (seamless or not).
    sd.SessionType = (USHORT)(windowsCategory(c) ? PROG_31_ENHSEAMLESSCOMMON : c);
    if (pDetails->progt.fbVisible & SHE_INVISIBLE)
        sd.PgmControl |= SSF_CONTROL_INVISIBLE;
    if (fbOptions & SAF_MAXIMIZED)
        sd.PgmControl |= SSF_CONTROL_MAXIMIZE;
    if (fbOptions & SAF_MINIMIZED)
        sd.PgmControl |= SSF_CONTROL_MINIMIZE;
    std::string dir;
    if (pDetails->pszStartupDir && *pDetails->pszStartupDir &&
        os2::hostPath(pDetails->pszStartupDir, dir) != NO_ERROR) {
        os2::wmSetError(PMERR_DOS_ERROR);
        return NULLHANDLE;
    }
    PID pid = 0;
    ULONG rc = startSession(sd, dir, &pid);
    if (rc != NO_ERROR) {
        os2::wmSetError(startError(rc));
        return NULLHANDLE;
    }
    return (HAPP)pid;
}

BOOL APIENTRY WinShutdownSystem(HAB hab, HMQ hmq)
{
    return DosShutdown(0) == NO_ERROR ? TRUE : FALSE;
}

} // extern "C"
