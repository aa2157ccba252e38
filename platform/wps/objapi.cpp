// objapi.cpp - the shell calls over objects and classes: WinQueryObject,
// WinSetObjectData, WinOpenObject, WinCreateObject, WinDestroyObject and
// the class table; and where opened objects go.
//
// Any program may call these. Program objects and data files open in the
// calling process (a session of their program, the opener); folders and
// abstract objects have views, which only the shell host shows: in another
// process they are handed to the host (the host program started with
// --open, which passes the request to a host already running).
#include "wpsinternal.hpp"

#include "../dos/dosimpl.hpp"
#include "wm.hpp"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>

namespace os2::wps {

namespace {

// Resolves handles, identifiers and paths to objects, then either calls the object's own methods
// or passes the request to the shell host. This pointer decides which role the process has: while
// it is null, isHost is false and views of folders and abstract objects go through openInHost,
// which has startWith launch the host program. The class table calls take a copy of the whole
// table, change it and write it back.
PFNWPSOPENFOLDER folderOpener = nullptr;

// Only double quotes are escaped: say "hi" becomes "say \"hi\"". Backslashes go through unchanged.
std::string quoteForStart(const std::string &s)
{
    std::string q = "\"";
    for (char c : s)
        q += c == '"' ? std::string("\\\"") : std::string(1, c);
    return q + "\"";
}

// The setting wins; otherwise the host is expected in the directory of the module that contains
// WinQueryObject, so /opt/lib/x.so leads to /opt/lib/wpshost. The bare name is the last resort
// when that module's path is unknown or has no slash.
std::string hostProgram()
{
    std::string p = os2::setting("OS2_WPS_HOST");
    if (!p.empty())
        return p;
    Dl_info info;
    if (dladdr((void *)&WinQueryObject, &info) && info.dli_fname) {
        std::string lib = info.dli_fname;
        size_t s = lib.rfind('/');
        if (s != std::string::npos)
            return lib.substr(0, s) + "/wpshost";
    }
    return "wpshost";
}

// Starts a program given as a command (program and leading arguments,
// split as the session starter splits) with one more argument.
bool startWith(const std::string &command, const std::string &lastArg)
{
    std::vector<std::string> args = os2::dos::splitArgs(command.c_str());
    if (args.empty())
        return false;
    std::string inputs;
    // The first word goes into PgmName, so the parameters begin at 1. The command wpshost --open
    // with the argument <X> gives "--open" "<X>" as inputs.
    for (size_t i = 1; i < args.size(); i++)
        inputs += quoteForStart(args[i]) + " ";
    inputs += quoteForStart(lastArg);
    STARTDATA sd{};
    sd.Length = sizeof sd;
    sd.Related = SSF_RELATED_INDEPENDENT;
    // sd only borrows the buffers of args and inputs, so both must stay unchanged until
    // DosStartSession returns.
    sd.PgmName = args[0].data();
    sd.PgmInputs = (PBYTE)inputs.c_str();
    sd.SessionType = SSF_TYPE_PM;
    sd.InheritOpt = SSF_INHERTOPT_PARENT;
    ULONG sid = 0;
    PID pid = 0;
    APIRET rc = DosStartSession(&sd, &sid, &pid);
    // A session that came up in the background has still been started, so that code counts as
    // success.
    if (rc == NO_ERROR || rc == ERROR_SMG_START_IN_BACKGROUND)
        return true;
    os2::wmSetError(rc == ERROR_SMG_INVALID_PROGRAM_TYPE ? PMERR_INVALID_APPL : PMERR_DOS_ERROR);
    return false;
}

// No location means the desktop, a leading < an identifier, anything else a path. The result may
// be null or an object that is not a folder, so the caller has to test it.
WPObject *locationFolder(PCSZ location)
{
    if (!location || !*location)
        return desktopFolder();
    if (location[0] == '<')
        return objectById(location);
    std::string host;
    if (os2::hostPath(location, host) != NO_ERROR)
        return nullptr;
    return objectForPath(host, nullptr);
}

} // namespace

bool isHost()
{
    return folderOpener != nullptr;
}

HWND openFolderView(WPObject *folder, ULONG view)
{
    if (folderOpener)
        return folderOpener(folder, view);
    ObjState *st = state(folder);
    if (!st)
        return NULLHANDLE;
    std::string what = st->objectId.empty() ? st->path : st->objectId;
    // The 1 is no window handle, only a non-null sign that the host was started. It must not be
    // passed to window calls.
    return openInHost(what) ? (HWND)1 : NULLHANDLE;
}

// True means that the opener was started, not that it could show the file.
bool openWithOpener(const std::string &hostPath)
{
    return startWith(os2::setting("OS2_OPENER", "xdg-open"), hostPath);
}

bool openInHost(const std::string &what)
{
    return startWith(hostProgram() + " --open", what);
}

} // namespace os2::wps

using namespace os2::wps;

extern "C" {

// Setting an opener makes this process the host from the next call on; setting null undoes that.
void APIENTRY WpsSetFolderOpener(PFNWPSOPENFOLDER pfn)
{
    folderOpener = pfn;
}

WPObject *APIENTRY WpsObjectFromHandle(HOBJECT h)
{
    return objectByHandle(h);
}

HOBJECT APIENTRY WinQueryObject(PCSZ pszObjectID)
{
    if (!pszObjectID || !*pszObjectID) {
        os2::wmSetError(PMERR_INVALID_PARAMETERS);
        return NULLHANDLE;
    }
    // The SOM runtime has to exist before objects are looked up, and this may be the first shell
    // call the program makes.
    somEnvironmentNew();
    WPObject *obj = nullptr;
    if (pszObjectID[0] == '<') {
        obj = objectById(pszObjectID);
    } else {
        std::string host;
        if (os2::hostPath(pszObjectID, host) == NO_ERROR)
            obj = objectForPath(host, nullptr);
    }
    if (!obj) {
        os2::wmSetError(PMERR_DOS_ERROR);     // no such object, no such file
        return NULLHANDLE;
    }
    return _wpQueryHandle(obj);
}

BOOL APIENTRY WinSetObjectData(HOBJECT hObject, PCSZ pszSetupString)
{
    // A null setup string is treated like an unknown handle, so both end in the same error and the
    // string can be searched below.
    WPObject *obj = pszSetupString ? objectByHandle(hObject) : nullptr;
    if (!obj) {
        os2::wmSetError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    // Outside the host an abstract object's view is the host's to show.
    ObjState *st = state(obj);
    if (!isHost() && st->kind == Kind::Abstract && strcasestr(pszSetupString, "OPEN=")) {
        // An object without an identifier is named by its handle in decimal, so handle 1234 is
        // passed as #1234.
        std::string what = st->objectId.empty() ? "#" + std::to_string(hObject) : st->objectId;
        return openInHost(what) ? TRUE : FALSE;
    }
    return _wpSetup(obj, pszSetupString);
}

BOOL APIENTRY WinOpenObject(HOBJECT hObject, ULONG ulView, BOOL fFlags)
{
    WPObject *obj = objectByHandle(hObject);
    if (!obj) {
        os2::wmSetError(PMERR_INVALID_PARAMETERS);
        return FALSE;
    }
    ObjState *st = state(obj);
    if (!isHost() && st->kind == Kind::Abstract) {
        std::string what = st->objectId.empty() ? "#" + std::to_string(hObject) : st->objectId;
        return openInHost(what) ? TRUE : FALSE;
    }
    if (fFlags)
        return _wpViewObject(obj, NULLHANDLE, ulView, 0) ? TRUE : FALSE;
    return _wpOpen(obj, NULLHANDLE, ulView, 0) ? TRUE : FALSE;
}

HOBJECT APIENTRY WinCreateObject(PCSZ pszClassName, PCSZ pszTitle, PCSZ pszSetupString,
                                 PCSZ pszLocation, ULONG ulFlags)
{
    if (!pszClassName)
        return NULLHANDLE;
    // somEnvironmentNew also sets SOMClassMgrObject, which the folder test below uses, so this
    // line must come first.
    SOMClass *cls = _somFindClass(somEnvironmentNew(), pszClassName, 0, 0);
    WPObject *folder = locationFolder(pszLocation);
    if (!cls || !folder || !_somIsA(folder, _somFindClass(SOMClassMgrObject, "WPFolder", 0, 0)))
        return NULLHANDLE;
    // An identifier already in use: fail, or give the object that has it.
    const char *idAt = pszSetupString ? strcasestr(pszSetupString, "OBJECTID=") : nullptr;
    if (idAt) {
        // 9 is the length of OBJECTID=. From TITLE=A;OBJECTID=<X>;OPEN=ICON this takes <X>;
        // without a semicolon the rest of the string is the identifier.
        std::string id = idAt + 9;
        id = id.substr(0, id.find(';'));
        // Once the identifier is found no second object is made. The class and folder were checked
        // earlier, so a bad one fails the call even if the object exists.
        if (WPObject *have = objectById(id)) {
            if (ulFlags == CO_FAILIFEXISTS)
                return NULLHANDLE;
            if (ulFlags == CO_UPDATEIFEXISTS && pszSetupString)
                _wpSetup(have, pszSetupString);
            return _wpQueryHandle(have);
        }
    }
    WPObject *obj = _wpclsNew(cls, pszTitle, pszSetupString, folder, FALSE);
    return obj ? _wpQueryHandle(obj) : NULLHANDLE;
}

BOOL APIENTRY WinDestroyObject(HOBJECT hObject)
{
    WPObject *obj = objectByHandle(hObject);
    return obj && _wpDelete(obj, 0) ? TRUE : FALSE;
}

// Places windows in a cascade of eight steps, each half the screen in width and height. On a 1024
// by 768 screen the first gets x 32 and y 352, the second x 56 and y 328: y counts from the
// bottom, so the steps go right and down.
BOOL APIENTRY WinQueryTaskSizePos(HAB hab, ULONG ulReserved, PSWP pswp)
{
    if (!pswp)
        return FALSE;
    static std::atomic<ULONG> next{0};
    // The counter is shared by all threads, and being atomic it gives concurrent callers different
    // steps. After the eighth the cascade starts over.
    LONG n = (LONG)(next++ % 8);
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    std::memset(pswp, 0, sizeof *pswp);
    pswp->fl = SWP_MOVE | SWP_SIZE;
    pswp->cx = cx / 2;
    pswp->cy = cy / 2;
    pswp->x = 32 + 24 * n;
    pswp->y = cy - pswp->cy - 32 - 24 * n;
    return TRUE;
}

BOOL APIENTRY WinRegisterObjectClass(PCSZ pszClassName, PCSZ pszModName)
{
    if (!pszClassName || !*pszClassName || !pszModName || !*pszModName)
        return FALSE;
    SOMClassMgr *mgr = somEnvironmentNew();
    // The class is loaded and its ancestry checked before the table is touched, so a wrong module
    // name or a class not derived from WPObject leaves the table as it was.
    SOMClass *cls = _somLoadClassFromModule(mgr, pszClassName, pszModName);
    if (!cls || !_somDescendedFrom(cls, _somFindClass(mgr, "WPObject", 0, 0)))
        return FALSE;
    auto table = classTable();
    // An older entry is dropped first, whatever its case, so registering a class again replaces
    // its module. The new entry takes the name the class itself reports, not the caller's
    // spelling.
    std::erase_if(table, [pszClassName](auto &e) { return strcasecmp(e.first.c_str(), pszClassName) == 0; });
    table.emplace_back(_somGetName(cls), pszModName);
    writeClassTable(table);
    return TRUE;
}

BOOL APIENTRY WinDeregisterObjectClass(PCSZ pszClassName)
{
    if (!pszClassName)
        return FALSE;
    auto table = classTable();
    size_t before = table.size();
    std::erase_if(table, [pszClassName](auto &e) { return strcasecmp(e.first.c_str(), pszClassName) == 0; });
    // An unchanged size means no entry matched, so the table is not written again.
    if (table.size() == before)
        return FALSE;
    writeClassTable(table);
    return TRUE;
}

// Meant to be called twice: a null or too small buffer only gets the needed size in pulSize and
// FALSE, and a second call with that much room fills it.
BOOL APIENTRY WinEnumObjectClasses(POBJCLASS pObjClass, PULONG pulSize)
{
    if (!pulSize)
        return FALSE;
    auto table = classTable();
    ULONG need = 0;
    // The 2 covers the terminators of both strings: names of 3 and 5 characters need 10 bytes
    // beyond the OBJCLASS record.
    for (const auto &[c, m] : table)
        need += sizeof(OBJCLASS) + (ULONG)(c.size() + m.size() + 2);
    if (!pObjClass || *pulSize < need) {
        *pulSize = need;
        return FALSE;
    }
    // The strings are packed behind the last record in the caller's own block. The pointers in the
    // records lead into that block, so they last only as long as it does, and copying it elsewhere
    // leaves them pointing at the old one.
    char *strings = reinterpret_cast<char *>(pObjClass + table.size());
    for (size_t i = 0; i < table.size(); i++) {
        OBJCLASS &oc = pObjClass[i];
        oc.pNext = i + 1 < table.size() ? &pObjClass[i + 1] : nullptr;
        oc.pszClassName = strings;
        std::memcpy(strings, table[i].first.c_str(), table[i].first.size() + 1);
        strings += table[i].first.size() + 1;
        oc.pszModName = strings;
        std::memcpy(strings, table[i].second.c_str(), table[i].second.size() + 1);
        strings += table[i].second.size() + 1;
    }
    *pulSize = need;
    return TRUE;
}

} // extern "C"
