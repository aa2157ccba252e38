// wpprogram.cpp - program objects over desktop entries: wpQueryProgDetails
// and starting the program as a session.
//
// The program is never handed to a shell: Exec becomes an executable and
// a parameter string that the session starter splits again exactly as it
// was split (desktopentry.cpp).
#include "wpsinternal.hpp"
#include "wm.hpp"

#include <cstring>
#include <sys/stat.h>

extern char **environ;

namespace os2::wps {

namespace {

// The executable's arguments after an "env NAME=value ..." prefix, whose
// assignments become the program's environment.
void takeEnvPrefix(std::vector<std::string> &args, std::vector<std::string> &env)
{
    // Needs something after env itself; only these three spellings count as the prefix.
    if (args.size() < 2 || (args[0] != "env" && args[0] != "/usr/bin/env" && args[0] != "/bin/env"))
        return;
    size_t i = 1;
    // An assignment has a '=' that is not its first character and does not begin with '-'. From
    // {"env", "LANG=C", "prog", "a=b"} the loop takes "LANG=C" and stops at "prog", so "a=b" stays
    // an argument.
    while (i < args.size() && args[i].find('=') != std::string::npos && args[i][0] != '-' &&
           args[i][0] != '=')
        env.push_back(args[i++]);
    // With no assignment, or no program after them, args stays whole and env itself is run. That
    // covers options too, as in "env -i prog".
    if (env.empty() || i >= args.size()) {
        env.clear();
        return;
    }
    args.erase(args.begin(), args.begin() + (long)i);
}

// haveExe false means that Exec gave no usable program; title, directory and flags are filled in
// all the same.
struct Details {
    bool haveExe = false;
    std::string title, exe, params, dir;
    std::vector<std::string> env;
    ULONG progc = PROG_PM;
    ULONG visible = SHE_VISIBLE;
};

Details detailsOf(ObjState *st)
{
    Details d;
    d.title = st->title;
    const DesktopEntry &e = st->entry;
    std::vector<std::string> args;
    if (e.execValid && expandFieldCodes(e, st->path, args) && !args.empty()) {
        // Must come before args[0] is read, or the executable would be env. At least one argument
        // is left afterwards.
        takeEnvPrefix(args, d.env);
        d.haveExe = true;
        d.exe = args[0];
        d.params = joinParameters(args, 1);
    }
    if (!e.path.empty())
        d.dir = os2::os2Path(e.path);
    d.progc = e.terminal ? PROG_WINDOWABLEVIO : PROG_PM;
    d.visible = (e.noDisplay || e.hidden) ? SHE_INVISIBLE : SHE_VISIBLE;
    return d;
}

// Writes the structure and its strings into one buffer of the caller. A call with a null pd gives
// the size needed and returns TRUE; too small a buffer also gives the size but returns FALSE.
BOOL SOMLINK WPProgram_wpQueryProgDetails(WPProgram *self, PPROGDETAILS pd, PULONG pulSize)
{
    ObjState *st = state(self);
    if (!st || !pulSize)
        return FALSE;
    Details d = detailsOf(st);
    // The sum must count exactly what put() writes below, each string with its zero. Title "Edit"
    // and executable "/bin/ed" alone need sizeof(PROGDETAILS) + 5 + 8.
    ULONG size = sizeof(PROGDETAILS) + (ULONG)d.title.size() + 1;
    if (d.haveExe) {
        size += (ULONG)d.exe.size() + 1;
        if (!d.params.empty())
            size += (ULONG)d.params.size() + 1;
    }
    if (!d.dir.empty())
        size += (ULONG)d.dir.size() + 1;
    if (!d.env.empty()) {
        for (const std::string &v : d.env)
            size += (ULONG)v.size() + 1;
        // The extra zero that ends the environment block.
        size += 1;
    }
    if (!pd || *pulSize < size) {
        *pulSize = size;
        return pd ? FALSE : TRUE;
    }
    // Strings not present stay null pointers; startProgram relies on that for pszExecutable.
    std::memset(pd, 0, sizeof *pd);
    pd->Length = sizeof(PROGDETAILS);
    pd->progt.progc = d.progc;
    pd->progt.fbVisible = d.visible;
    // The strings follow the structure and its pointers lead into this same buffer, so a plain
    // copy of the bytes elsewhere would still point here.
    char *p = reinterpret_cast<char *>(pd + 1);
    auto put = [&p](const std::string &s) {
        char *at = p;
        std::memcpy(p, s.c_str(), s.size() + 1);
        p += s.size() + 1;
        return at;
    };
    pd->pszTitle = put(d.title);
    if (d.haveExe) {
        pd->pszExecutable = put(d.exe);
        if (!d.params.empty())
            pd->pszParameters = put(d.params);
    }
    if (!d.dir.empty())
        pd->pszStartupDir = put(d.dir);
    if (!d.env.empty()) {
        // The assignments stand one after another, closed by an empty string: "A=1", 0, "B=2", 0,
        // 0.
        pd->pszEnvironment = p;
        for (const std::string &v : d.env)
            put(v);
        *p++ = 0;
    }
    *pulSize = size;
    return TRUE;
}

HWND SOMLINK WPProgram_wpOpen(WPObject *self, HWND hwndCnr, ULONG view, ULONG param)
{
    if (view != OPEN_DEFAULT && view != OPEN_RUNNING)
        return NULLHANDLE;
    // The 1 is no window, only a value other than NULLHANDLE that tells callers such as
    // wpViewObject that the start succeeded.
    return startProgram(self) ? (HWND)1 : NULLHANDLE;
}

// Makes a plain open start the program instead of asking for the settings view.
ULONG SOMLINK M_WPProgram_wpclsQueryDefaultView(M_WPObject *cls)
{
    return OPEN_RUNNING;
}

#define WP_ENTRY(cls, name) {#name, (somMethodPtr)cls##_##name}

} // namespace

// Starts the program of a program object through the shell's application
// starter; the entry's environment assignments are added to ours.
bool startProgram(WPObject *program)
{
    // The first call asks for the size, the second fills a buffer of that size.
    ULONG size = 0;
    if (!_wpQueryProgDetails(program, nullptr, &size) || size < sizeof(PROGDETAILS))
        return false;
    std::vector<char> buf(size);
    auto *pd = reinterpret_cast<PPROGDETAILS>(buf.data());
    if (!_wpQueryProgDetails(program, pd, &size) || !pd->pszExecutable) {
        os2::wmSetError(PMERR_INVALID_APPL);   // an entry without a usable program
        return false;
    }
    // Declared outside the block below because pd points into it until WinStartApp has returned.
    std::vector<char> envBlock;
    if (pd->pszEnvironment) {
        std::vector<std::string> vars;
        for (char **e = environ; e && *e; e++)
            vars.push_back(*e);
        for (const char *v = pd->pszEnvironment; *v; v += std::strlen(v) + 1) {
            std::string nv = v;
            // The name keeps its '=', so replacing PATH removes "PATH=..." but not "PATHEXT=...".
            // The entry's value thus takes the place of ours.
            std::string name = nv.substr(0, nv.find('=') + 1);
            std::erase_if(vars, [&name](const std::string &s) { return s.compare(0, name.size(), name) == 0; });
            vars.push_back(nv);
        }
        for (const std::string &v : vars)
            envBlock.insert(envBlock.end(), v.c_str(), v.c_str() + v.size() + 1);
        envBlock.push_back(0);
        pd->pszEnvironment = envBlock.data();
    }
    return WinStartApp(NULLHANDLE, pd, nullptr, nullptr, 0) != NULLHANDLE;
}

// Methods that the program class introduces; the two lists after this one replace inherited
// methods, of the object and of its class.
const std::vector<somMethodEntry> &programNew()
{
    static const std::vector<somMethodEntry> v = {WP_ENTRY(WPProgram, wpQueryProgDetails)};
    return v;
}

const std::vector<somMethodEntry> &programOverrides()
{
    static const std::vector<somMethodEntry> v = {WP_ENTRY(WPProgram, wpOpen)};
    return v;
}

const std::vector<somMethodEntry> &programClassOverrides()
{
    static const std::vector<somMethodEntry> v = {WP_ENTRY(M_WPProgram, wpclsQueryDefaultView)};
    return v;
}

} // namespace os2::wps
