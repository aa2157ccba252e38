// wpprogram.cpp - program objects over desktop entries: reading an entry
// with GLib's key-file parser (locale names, escapes, unknown keys), the
// Exec line split and its field codes as the Desktop Entry Specification
// defines them, wpQueryProgDetails and starting the program as a session.
//
// The program is never handed to a shell: Exec becomes an executable and
// a parameter string that the session starter splits again exactly as it
// was split here.
#include "wpsinternal.hpp"

#include <cstring>
#include <glib.h>
#include <sys/stat.h>

extern char **environ;

namespace os2::wps {

namespace {

constexpr const char *GROUP = "Desktop Entry";

std::string keyString(GKeyFile *kf, const char *key, bool localized, std::string *problem)
{
    GError *err = nullptr;
    gchar *v = localized ? g_key_file_get_locale_string(kf, GROUP, key, nullptr, &err)
                         : g_key_file_get_string(kf, GROUP, key, &err);
    std::string out;
    if (v) {
        out = v;
        g_free(v);
    } else if (err) {
        if (problem && err->code != G_KEY_FILE_ERROR_KEY_NOT_FOUND)
            *problem = std::string(key) + ": " + err->message;
        g_error_free(err);
    }
    return out;
}

bool keyBool(GKeyFile *kf, const char *key)
{
    GError *err = nullptr;
    gboolean b = g_key_file_get_boolean(kf, GROUP, key, &err);
    if (err) {
        g_error_free(err);
        return false;
    }
    return b != FALSE;
}

// The executable's arguments after an "env NAME=value ..." prefix, whose
// assignments become the program's environment.
void takeEnvPrefix(std::vector<std::string> &args, std::vector<std::string> &env)
{
    if (args.size() < 2 || (args[0] != "env" && args[0] != "/usr/bin/env" && args[0] != "/bin/env"))
        return;
    size_t i = 1;
    while (i < args.size() && args[i].find('=') != std::string::npos && args[i][0] != '-' &&
           args[i][0] != '=')
        env.push_back(args[i++]);
    if (env.empty() || i >= args.size()) {
        env.clear();
        return;
    }
    args.erase(args.begin(), args.begin() + (long)i);
}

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

BOOL SOMLINK WPProgram_wpQueryProgDetails(WPProgram *self, PPROGDETAILS pd, PULONG pulSize)
{
    ObjState *st = state(self);
    if (!st || !pulSize)
        return FALSE;
    Details d = detailsOf(st);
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
        size += 1;
    }
    if (!pd || *pulSize < size) {
        *pulSize = size;
        return pd ? FALSE : TRUE;
    }
    std::memset(pd, 0, sizeof *pd);
    pd->Length = sizeof(PROGDETAILS);
    pd->progt.progc = d.progc;
    pd->progt.fbVisible = d.visible;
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
    return startProgram(self) ? (HWND)1 : NULLHANDLE;
}

ULONG SOMLINK M_WPProgram_wpclsQueryDefaultView(M_WPObject *cls)
{
    return OPEN_RUNNING;
}

#define WP_ENTRY(cls, name) {#name, (somMethodPtr)cls##_##name}

} // namespace

DesktopEntry readDesktopEntry(const std::string &path)
{
    DesktopEntry e;
    struct stat sb;
    if (stat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) {
        e.problem = "not a readable file";
        return e;
    }
    if ((size_t)sb.st_size > MAX_ENTRY_BYTES) {
        e.problem = "larger than a desktop entry may be";
        return e;
    }
    GKeyFile *kf = g_key_file_new();
    GError *err = nullptr;
    if (!g_key_file_load_from_file(kf, path.c_str(), G_KEY_FILE_NONE, &err)) {
        e.problem = err ? err->message : "not a key file";
        if (err)
            g_error_free(err);
        g_key_file_free(kf);
        return e;
    }
    if (!g_key_file_has_group(kf, GROUP)) {
        e.problem = "no [Desktop Entry] group";
        g_key_file_free(kf);
        return e;
    }
    e.loaded = true;
    e.type = keyString(kf, "Type", false, &e.problem);
    e.name = keyString(kf, "Name", true, &e.problem);
    e.icon = keyString(kf, "Icon", true, &e.problem);
    e.path = keyString(kf, "Path", false, &e.problem);
    e.objectId = keyString(kf, "X-OS2-ObjectID", false, &e.problem);
    e.terminal = keyBool(kf, "Terminal");
    e.noDisplay = keyBool(kf, "NoDisplay");
    e.hidden = keyBool(kf, "Hidden");
    gsize n = 0;
    if (gchar **order = g_key_file_get_string_list(kf, GROUP, "X-OS2-Order", &n, nullptr)) {
        for (gsize i = 0; i < n; i++)
            e.order.push_back(order[i]);
        g_strfreev(order);
    }
    std::string exec = keyString(kf, "Exec", false, &e.problem);
    if (exec.empty()) {
        if (e.type == "Application" && e.problem.empty())
            e.problem = "no Exec key";
    } else if (!splitExec(exec, e.argv) || e.argv.empty()) {
        e.problem = "Exec is not quoted as the specification requires";
        e.argv.clear();
    } else {
        std::vector<std::string> probe;
        e.execValid = expandFieldCodes(e, path, probe);
        if (!e.execValid)
            e.problem = "Exec holds a field code the specification does not define";
    }
    g_key_file_free(kf);
    return e;
}

bool writeDesktopEntryKey(const std::string &path, const char *key, const std::string &value)
{
    GKeyFile *kf = g_key_file_new();
    bool ok = g_key_file_load_from_file(kf, path.c_str(),
                                        (GKeyFileFlags)(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS),
                                        nullptr) &&
              g_key_file_has_group(kf, GROUP);
    if (ok) {
        g_key_file_set_string(kf, GROUP, key, value.c_str());
        ok = g_key_file_save_to_file(kf, path.c_str(), nullptr) != FALSE;
    }
    g_key_file_free(kf);
    return ok;
}

bool splitExec(const std::string &exec, std::vector<std::string> &argv)
{
    argv.clear();
    std::string cur;
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < exec.size(); i++) {
        char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1])) {
                cur += exec[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inArg)
                argv.push_back(cur);
            cur.clear();
            inArg = false;
        } else if (c == '"') {
            quoted = true;
            inArg = true;
        } else {
            cur += c;
            inArg = true;
        }
    }
    if (quoted)
        return false;
    if (inArg)
        argv.push_back(cur);
    return true;
}

bool expandFieldCodes(const DesktopEntry &e, const std::string &entryPath, std::vector<std::string> &args)
{
    args.clear();
    for (const std::string &a : e.argv) {
        if (a == "%i") {
            if (!e.icon.empty()) {
                args.push_back("--icon");
                args.push_back(e.icon);
            }
            continue;
        }
        std::string out;
        bool onlyFileCodes = !a.empty();
        for (size_t i = 0; i < a.size(); i++) {
            if (a[i] != '%') {
                out += a[i];
                onlyFileCodes = false;
                continue;
            }
            if (i + 1 >= a.size())
                return false;
            char code = a[++i];
            switch (code) {
            case '%': out += '%'; onlyFileCodes = false; break;
            case 'f': case 'F': case 'u': case 'U': break;        // no files given
            case 'd': case 'D': case 'n': case 'N': case 'v': case 'm': break;  // deprecated
            case 'c': out += e.name; onlyFileCodes = false; break;
            case 'k': out += entryPath; onlyFileCodes = false; break;
            case 'i': out += e.icon; onlyFileCodes = false; break;
            default: return false;
            }
        }
        if (!onlyFileCodes)
            args.push_back(out);
    }
    return true;
}

std::string joinParameters(const std::vector<std::string> &args, size_t from)
{
    std::string s;
    for (size_t i = from; i < args.size(); i++) {
        const std::string &a = args[i];
        if (!s.empty())
            s += ' ';
        bool plain = !a.empty() && a.find_first_of(" \t\r\n\"") == std::string::npos;
        if (plain) {
            s += a;
            continue;
        }
        s += '"';
        for (char c : a)
            s += c == '"' ? std::string("\\\"") : std::string(1, c);
        s += '"';
    }
    return s;
}

// Starts the program of a program object through the shell's application
// starter; the entry's environment assignments are added to ours.
bool startProgram(WPObject *program)
{
    ULONG size = 0;
    if (!_wpQueryProgDetails(program, nullptr, &size) || size < sizeof(PROGDETAILS))
        return false;
    std::vector<char> buf(size);
    auto *pd = reinterpret_cast<PPROGDETAILS>(buf.data());
    if (!_wpQueryProgDetails(program, pd, &size) || !pd->pszExecutable)
        return false;
    std::vector<char> envBlock;
    if (pd->pszEnvironment) {
        std::vector<std::string> vars;
        for (char **e = environ; e && *e; e++)
            vars.push_back(*e);
        for (const char *v = pd->pszEnvironment; *v; v += std::strlen(v) + 1) {
            std::string nv = v;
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
