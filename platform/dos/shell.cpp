// shell.cpp - the shell's application starter, objects by path and the
// system shutdown.
#include "dosimpl.hpp"
#include "settings.hpp"
#include "wm.hpp"

#include <map>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>

namespace os2::dos {
ULONG startSession(const STARTDATA &sd, const std::string &workDir, PID *ppid);
}

using namespace os2::dos;

namespace {

struct ObjState {
    std::mutex lock;
    std::map<HOBJECT, std::string> objects;   // handle -> host path
    HOBJECT next = 0x40000;
};

ObjState &objs()
{
    static ObjState s;
    return s;
}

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

HOBJECT APIENTRY WinQueryObject(PCSZ pszObjectID)
{
    if (!pszObjectID || !*pszObjectID) {
        os2::wmSetError(PMERR_INVALID_PARAMETERS);
        return NULLHANDLE;
    }
    // Objects are files: an identifier "<...>" names none here.
    std::string host;
    struct stat st;
    if (pszObjectID[0] == '<' || os2::hostPath(pszObjectID, host) != NO_ERROR || stat(host.c_str(), &st) != 0) {
        os2::wmSetError(PMERR_DOS_ERROR);
        return NULLHANDLE;
    }
    std::lock_guard<std::mutex> g(objs().lock);
    for (auto &[h, p] : objs().objects)
        if (p == host)
            return h;
    HOBJECT h = objs().next++;
    objs().objects[h] = host;
    return h;
}

BOOL APIENTRY WinSetObjectData(HOBJECT hObject, PCSZ pszSetupString)
{
    std::string host;
    {
        std::lock_guard<std::mutex> g(objs().lock);
        auto it = objs().objects.find(hObject);
        if (!pszSetupString || it == objs().objects.end()) {
            os2::wmSetError(PMERR_INVALID_PARAMETERS);
            return FALSE;
        }
        host = it->second;
    }
    // Setup strings are KEY=value pairs separated by ';'; OPEN= opens.
    std::string s = pszSetupString;
    bool open = false;
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t e = s.find(';', pos);
        if (e == std::string::npos)
            e = s.size();
        std::string kv = s.substr(pos, e - pos);
        pos = e + 1;
        if (strncasecmp(kv.c_str(), "OPEN=", 5) == 0)
            open = true;
    }
    if (!open)
        return TRUE;
    std::string opener = os2::setting("OS2_OPENER", "xdg-open");
    std::vector<std::string> args = splitArgs(opener.c_str());
    if (args.empty()) {
        os2::wmSetError(PMERR_DOS_ERROR);
        return FALSE;
    }
    std::string tail;
    for (char ch : host)
        tail += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    std::vector<std::string> rest(args.begin() + 1, args.end());
    std::string inputs;
    for (auto &a : rest) {
        std::string q;
        for (char ch : a)
            q += ch == '"' ? std::string("\\\"") : std::string(1, ch);
        inputs += "\"" + q + "\" ";
    }
    inputs += "\"" + tail + "\"";
    STARTDATA sd{};
    sd.Length = sizeof sd;
    sd.PgmName = args[0].data();
    sd.PgmInputs = (PBYTE)inputs.c_str();
    sd.SessionType = SSF_TYPE_PM;
    PID pid = 0;
    ULONG rc = startSession(sd, std::string(), &pid);
    if (rc != NO_ERROR) {
        os2::wmSetError(startError(rc));
        return FALSE;
    }
    return TRUE;
}

BOOL APIENTRY WinShutdownSystem(HAB hab, HMQ hmq)
{
    return DosShutdown(0) == NO_ERROR ? TRUE : FALSE;
}

} // extern "C"
