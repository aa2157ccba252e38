// sessions.cpp - starting programs as sessions, the extended LIBPATH and
// the placement each start asks for.
//
// A session is a Linux process started with posix_spawn in a session of
// its own, without a shell: the parameters are split into argv here. The
// session type chooses a runner, a command prefix from the settings:
//   OS2_RUNNER_TEXT  full-screen and windowed text sessions
//                    (default "xterm -e", else "x-terminal-emulator -e")
//   OS2_RUNNER_DOS   DOS sessions (default "dosbox" when on PATH)
//   OS2_RUNNER_WIN   Windows sessions (default "wine" when on PATH)
// PM and default sessions run directly (a default session of a DOS or
// Windows executable takes that runner). The environment block of a DOS
// or Windows session holds its DOS settings: such a runner gets our
// environment with each setting as DOSSETTING_NAME. A thread per started
// process collects its exit status so that no zombie stays behind.
#include "dosimpl.hpp"
#include "settings.hpp"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace os2::dos;

namespace os2::dos {

bool isExecFile(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A bare program name along PATH.
std::string onPath(const std::string &name)
{
    const char *pv = std::getenv("PATH");
    std::string path = pv ? pv : "/usr/local/bin:/usr/bin:/bin";
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t e = path.find(':', pos);
        if (e == std::string::npos)
            e = path.size();
        std::string dir = e > pos ? path.substr(pos, e - pos) : ".";
        std::string c = dir + "/" + name;
        if (isExecFile(c) && access(c.c_str(), X_OK) == 0)
            return c;
        pos = e + 1;
    }
    return std::string();
}

} // namespace os2::dos

namespace {

std::mutex g_libLock;
std::string g_beginLib, g_endLib;

std::mutex g_placeLock;
std::map<PID, os2::PendingPlacement> g_placements;

std::atomic<ULONG> g_nextSession{1};

std::string lower(std::string s)
{
    for (char &c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

// An OS/2 path list ("D:\DLL;E:\LIB") as a host list ("/d/dll:/e/lib").
std::string hostList(const std::string &os2list)
{
    std::string out;
    size_t pos = 0;
    while (pos <= os2list.size()) {
        size_t e = os2list.find(';', pos);
        if (e == std::string::npos)
            e = os2list.size();
        std::string item = os2list.substr(pos, e - pos);
        pos = e + 1;
        if (item.empty())
            continue;
        std::string host;
        if (os2::hostPath(item.c_str(), host) != NO_ERROR && item[0] == '/')
            host = item;
        if (host.empty())
            continue;
        if (!out.empty())
            out += ':';
        out += host;
    }
    return out;
}

// The runner prefix for a session kind; empty when none is available.
std::vector<std::string> runner(const char *setting, const char *const *defaults)
{
    std::string v = os2::setting(setting);
    if (!v.empty())
        return splitArgs(v.c_str());
    for (const char *const *d = defaults; *d; d++) {
        std::vector<std::string> args = splitArgs(*d);
        if (!args.empty() && !onPath(args[0]).empty())
            return args;
    }
    return {};
}

void *reaper(void *p)
{
    pid_t pid = (pid_t)(intptr_t)p;
    int st;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

void reapLater(pid_t pid)
{
    pthread_attr_t a;
    pthread_attr_init(&a);
    pthread_attr_setstacksize(&a, 64 * 1024);
    pthread_attr_setdetachstate(&a, PTHREAD_CREATE_DETACHED);
    pthread_t th;
    pthread_create(&th, &a, reaper, (void *)(intptr_t)pid);
    pthread_attr_destroy(&a);
}

enum Kind { K_DIRECT, K_TEXT, K_DOS, K_WIN };

} // namespace

namespace os2::dos {

std::vector<std::string> splitArgs(const char *s)
{
    std::vector<std::string> out;
    if (!s)
        return out;
    std::string cur;
    bool any = false, quoted = false;
    for (const char *p = s;; p++) {
        char c = *p;
        if (c == 0 || (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))) {
            if (any)
                out.push_back(cur);
            cur.clear();
            any = false;
            if (c == 0)
                break;
            continue;
        }
        if (c == '\\' && p[1] == '"') {
            cur += '"';
            p++;
            any = true;
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else {
            cur += c;
            any = true;
        }
    }
    return out;
}

ULONG findExecutable(const std::string &name, std::string &host)
{
    if (name.empty())
        return ERROR_FILE_NOT_FOUND;
    bool hasDir = name.find_first_of("\\/:") != std::string::npos;
    auto tryOne = [&](const std::string &n, std::string &out) -> ULONG {
        std::string h;
        ULONG rc = os2::hostPath(n.c_str(), h);
        if (rc == NO_ERROR && isExecFile(h)) {
            out = h;
            return NO_ERROR;
        }
        if (n[0] == '/' && isExecFile(n)) {
            out = n;
            return NO_ERROR;
        }
        return rc == NO_ERROR ? ERROR_FILE_NOT_FOUND : rc;
    };
    if (hasDir) {
        ULONG rc = tryOne(name, host);
        if (rc == NO_ERROR)
            return rc;
        if (endsWithCI(name, ".EXE") || endsWithCI(name, ".COM"))
            if (tryOne(name.substr(0, name.size() - 4), host) == NO_ERROR)
                return NO_ERROR;
        return rc;
    }
    // The current directory first, then PATH, as the system loader does.
    if (tryOne(name, host) == NO_ERROR)
        return NO_ERROR;
    std::vector<std::string> names{name, lower(name)};
    if (endsWithCI(name, ".EXE") || endsWithCI(name, ".COM")) {
        names.push_back(name.substr(0, name.size() - 4));
        names.push_back(lower(name.substr(0, name.size() - 4)));
    }
    for (const auto &n : names) {
        std::string p = onPath(n);
        if (!p.empty()) {
            host = p;
            return NO_ERROR;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

} // namespace os2::dos

namespace {

// ---- one start, step by step ----------------------------------------------
//
// Each step either fills in its part of the command or fails with a return
// code and the name of the module that caused it (the ObjectBuffer's text).

struct Failure {
    ULONG rc;
    std::string module;
};

// The runner kind that a session type asks for; false for a type no
// session is started for.
bool kindOfType(ULONG type, Kind &kind)
{
    switch (type) {
    case SSF_TYPE_DEFAULT: case SSF_TYPE_PM: kind = K_DIRECT; return true;
    case SSF_TYPE_FULLSCREEN: case SSF_TYPE_WINDOWABLEVIO: kind = K_TEXT; return true;
    case SSF_TYPE_VDM: case SSF_TYPE_WINDOWEDVDM: kind = K_DOS; return true;
    case 10: case 11: case 12: case 13: case 14: case 15: case 16:
    case 17: case 18: case 19: case 20: kind = K_WIN; return true;
    default: return false;
    }
}

// A full-screen Windows session names WIN.COM and a mode switch; the
// Windows runner takes the program itself, the first parameter after the
// switch (quoted when its path holds a blank).
bool windowsProgram(std::string &pgm, std::vector<std::string> &inputs, Failure &f)
{
    size_t slash = pgm.find_last_of("\\/:");
    std::string base = pgm.substr(slash == std::string::npos ? 0 : slash + 1);
    if (strcasecmp(base.c_str(), "WIN.COM") != 0 && strcasecmp(base.c_str(), "WIN") != 0)
        return true;
    if (!inputs.empty() && inputs[0].size() == 2 && inputs[0][0] == '/')
        inputs.erase(inputs.begin());
    if (inputs.empty()) {
        f = {ERROR_FILE_NOT_FOUND, base};
        return false;
    }
    pgm = inputs[0];
    inputs.erase(inputs.begin());
    return true;
}

// No program: the session's command processor. "/c FILE ARGS" runs a
// command file (FILE may stand in doubled quotes when it holds a blank);
// "/c" with anything else is a command line. DOS and Windows sessions
// need a file for their runner.
bool commandProcessor(const STARTDATA &sd, Kind &kind, std::string &exe, std::vector<std::string> &inputs,
                      Failure &f)
{
    std::string raw = sd.PgmInputs ? (const char *)sd.PgmInputs : "";
    size_t b = raw.find_first_not_of(' ');
    raw = b == std::string::npos ? std::string() : raw.substr(b);
    bool slashC = raw.size() >= 2 && raw[0] == '/' && (raw[1] == 'c' || raw[1] == 'C' || raw[1] == 'k' ||
                                                       raw[1] == 'K') && (raw.size() == 2 || raw[2] == ' ');
    std::string rest = slashC ? raw.substr(2) : raw;
    b = rest.find_first_not_of(' ');
    rest = b == std::string::npos ? std::string() : rest.substr(b);
    std::string file;
    std::vector<std::string> tail;
    size_t close;
    if (rest.compare(0, 2, "\"\"") == 0 && (close = rest.find("\"\"", 2)) != std::string::npos) {
        file = rest.substr(2, close - 2);
        tail = splitArgs(rest.c_str() + close + 2);
    } else {
        tail = splitArgs(rest.c_str());
        if (!tail.empty()) {
            file = tail[0];
            tail.erase(tail.begin());
        }
    }
    std::string fileHost;
    bool isFile = !file.empty() && os2::hostPath(file.c_str(), fileHost) == NO_ERROR && isExecFile(fileHost);
    if (kind == K_DOS || kind == K_WIN) {
        if (!isFile) {
            f = {ERROR_FILE_NOT_FOUND, file};
            return false;
        }
        exe = fileHost;
        inputs = tail;
        return true;
    }
    const char *sh = std::getenv("SHELL");
    exe = sh && *sh ? sh : "/bin/sh";
    if (isFile) {
        inputs = tail;
        inputs.insert(inputs.begin(), fileHost);
    } else if (slashC) {
        inputs = {"-c", rest};
    }
    kind = K_TEXT;
    return true;
}

// The program (host path) and its parameters; a default session of a DOS
// or Windows executable takes that runner.
bool findProgram(const STARTDATA &sd, Kind &kind, std::string &exe, std::vector<std::string> &inputs,
                 std::string &pgm, Failure &f)
{
    pgm = sd.PgmName ? sd.PgmName : "";
    inputs = splitArgs((const char *)sd.PgmInputs);
    if (kind == K_WIN && !windowsProgram(pgm, inputs, f))
        return false;
    if (pgm.empty()) {
        if (!commandProcessor(sd, kind, exe, inputs, f))
            return false;
    } else {
        ULONG rc = findExecutable(pgm, exe);
        if (rc != NO_ERROR) {
            f = {rc, pgm};
            return false;
        }
    }
    if (sd.SessionType == SSF_TYPE_DEFAULT) {
        ULONG fl = 0;
        if (queryAppType(exe, &fl) == NO_ERROR) {
            if (fl & FAPPTYP_DOS)
                kind = K_DOS;
            else if (fl & (FAPPTYP_WINDOWSREAL | FAPPTYP_WINDOWSPROT | FAPPTYP_WINDOWSPROT31))
                kind = K_WIN;
        }
    }
    return true;
}

// The runner's command prefix for the kind; empty for programs that run
// directly.
bool runnerPrefix(const STARTDATA &sd, Kind kind, std::vector<std::string> &argv, Failure &f)
{
    struct Runner {
        Kind kind;
        const char *setting;
        const char *const *defaults;
        const char *missing;        // named when no runner is there
    };
    static const char *const textDefs[] = {"xterm -e", "x-terminal-emulator -e", nullptr};
    static const char *const dosDefs[] = {"dosbox", nullptr};
    static const char *const winDefs[] = {"wine", nullptr};
    static const Runner runners[] = {
        {K_TEXT, "OS2_RUNNER_TEXT", textDefs, "xterm"},
        {K_DOS, "OS2_RUNNER_DOS", dosDefs, "dosbox"},
        {K_WIN, "OS2_RUNNER_WIN", winDefs, "wine"},
    };
    argv.clear();
    for (const Runner &r : runners) {
        if (r.kind != kind)
            continue;
        argv = runner(r.setting, r.defaults);
        if (argv.empty()) {
            f = {ERROR_FILE_NOT_FOUND, r.missing};
            return false;
        }
    }
    // Our default terminal gets the session's title and keeps a window
    // that is not to close by itself.
    if (kind == K_TEXT && os2::setting("OS2_RUNNER_TEXT").empty() && argv[0] == "xterm") {
        std::vector<std::string> opts;
        if (sd.PgmTitle && *sd.PgmTitle)
            opts = {"-T", sd.PgmTitle};
        if (sd.PgmControl & SSF_CONTROL_NOAUTOCLOSE)
            opts.push_back("-hold");
        argv.insert(argv.begin() + 1, opts.begin(), opts.end());
    }
    return true;
}

// The file to spawn and the whole argv: the runner's prefix, the program,
// its parameters.
bool commandLine(const std::string &exe, const std::string &pgm, const std::vector<std::string> &inputs,
                 std::vector<std::string> &argv, std::string &spawnPath, Failure &f)
{
    if (argv.empty()) {
        if (access(exe.c_str(), X_OK) != 0) {
            f = {ERROR_ACCESS_DENIED, pgm};
            return false;
        }
        spawnPath = exe;
    } else {
        spawnPath = argv[0].find('/') == std::string::npos ? onPath(argv[0]) : argv[0];
        if (spawnPath.empty() || access(spawnPath.c_str(), X_OK) != 0) {
            f = {ERROR_FILE_NOT_FOUND, argv[0]};
            return false;
        }
    }
    argv.push_back(exe);
    argv.insert(argv.end(), inputs.begin(), inputs.end());
    return true;
}

// NAME=value into env, in place of an earlier NAME.
void setVariable(std::vector<std::string> &env, const std::string &name, const std::string &value)
{
    for (std::string &e : env)
        if (e.size() > name.size() && e[name.size()] == '=' && e.compare(0, name.size(), name) == 0) {
            e = name + "=" + value;
            return;
        }
    env.push_back(name + "=" + value);
}

// The extended LIBPATH around the session's LD_LIBRARY_PATH.
void applyExtLibpath(std::vector<std::string> &env)
{
    std::string begin, end;
    {
        std::lock_guard<std::mutex> g(g_libLock);
        begin = hostList(g_beginLib);
        end = hostList(g_endLib);
    }
    if (begin.empty() && end.empty())
        return;
    std::string cur;
    auto it = env.begin();
    for (; it != env.end(); ++it)
        if (it->compare(0, 16, "LD_LIBRARY_PATH=") == 0)
            break;
    if (it != env.end()) {
        cur = it->substr(16);
        env.erase(it);
    }
    std::string v = begin;
    for (const std::string *part : {&cur, &end})
        if (!part->empty())
            v += (v.empty() ? "" : ":") + *part;
    env.push_back("LD_LIBRARY_PATH=" + v);
}

// The session's environment. A DOS or Windows session's block holds its
// DOS settings, not an environment: the runner gets ours, and each setting
// NAME=value as the variable DOSSETTING_NAME (a value of several lines
// keeps its line feeds). Other sessions get the block given, else ours.
std::vector<std::string> sessionEnvironment(const STARTDATA &sd, bool dosSettings)
{
    std::vector<std::string> env;
    const char *block = (const char *)sd.Environment;
    if (block && !dosSettings) {
        for (const char *e = block; *e; e += std::strlen(e) + 1)
            env.push_back(e);
    } else {
        for (char **e = environ; e && *e; e++)
            env.push_back(*e);
    }
    if (block && dosSettings)
        for (const char *e = block; *e; e += std::strlen(e) + 1) {
            const char *eq = std::strchr(e, '=');
            if (eq && eq > e)
                setVariable(env, "DOSSETTING_" + std::string(e, (size_t)(eq - e)), eq + 1);
        }
    applyExtLibpath(env);
    return env;
}

// posix_spawn in a session of its own, with the signals a program expects;
// dir (host) empty: the platform's current directory.
ULONG spawnSession(const std::string &path, std::vector<std::string> &argv, std::vector<std::string> &env,
                   std::string dir, pid_t &pid)
{
    std::vector<char *> cargv, cenv;
    for (auto &a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto &e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);

    if (dir.empty() && os2::hostPath(".", dir) != NO_ERROR)
        dir.clear();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    sigset_t none, dflt;
    sigemptyset(&none);
    sigemptyset(&dflt);
    sigaddset(&dflt, SIGPIPE);
    sigaddset(&dflt, SIGCHLD);
    sigaddset(&dflt, SIGSEGV);
    posix_spawnattr_setsigmask(&at, &none);
    posix_spawnattr_setsigdefault(&at, &dflt);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    int err = posix_spawn(&pid, path.c_str(), &fa, &at, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&at);
    if (err == 0)
        return NO_ERROR;
    return err == ENOEXEC ? ERROR_BAD_EXE_FORMAT
         : err == ENOENT ? (dir.empty() || access(dir.c_str(), F_OK) == 0 ? ERROR_FILE_NOT_FOUND
                                                                       : ERROR_PATH_NOT_FOUND)
         : fromErrno(err);
}

// The placement the display side applies to the process's first window.
void keepPlacement(pid_t pid, const STARTDATA &sd)
{
    if (sd.PgmControl == 0 && sd.FgBg != SSF_FGBG_BACK)
        return;
    os2::PendingPlacement pp{sd.PgmControl, (SHORT)sd.InitXPos, (SHORT)sd.InitYPos,
                             (SHORT)sd.InitXSize, (SHORT)sd.InitYSize, sd.FgBg};
    std::lock_guard<std::mutex> g(g_placeLock);
    g_placements[(PID)pid] = pp;
}

} // namespace

namespace os2::dos {

// Starts a session from sd; workDir (host) empty: the platform's current
// directory. Fills ObjectBuffer on failure.
ULONG startSession(const STARTDATA &sd, const std::string &workDir, PID *ppid)
{
    if (sd.ObjectBuffer && sd.ObjectBuffLen)
        sd.ObjectBuffer[0] = 0;
    Kind kind;
    if (!kindOfType(sd.SessionType, kind))
        return ERROR_SMG_INVALID_PROGRAM_TYPE;
    // The type, not the program found, says what the block holds.
    bool dosSettings = kind == K_DOS || kind == K_WIN;
    Failure f{NO_ERROR, std::string()};
    std::string pgm, exe, spawnPath;
    std::vector<std::string> inputs, argv;
    pid_t pid = 0;
    if (findProgram(sd, kind, exe, inputs, pgm, f) && runnerPrefix(sd, kind, argv, f) &&
        commandLine(exe, pgm, inputs, argv, spawnPath, f)) {
        std::vector<std::string> env = sessionEnvironment(sd, dosSettings);
        ULONG rc = spawnSession(spawnPath, argv, env, workDir, pid);
        if (rc != NO_ERROR)
            f = {rc, argv.size() > 1 && spawnPath != exe ? argv[0] : pgm};
    }
    if (f.rc != NO_ERROR) {
        if (sd.ObjectBuffer && sd.ObjectBuffLen)
            copyOut(sd.ObjectBuffer, sd.ObjectBuffLen, f.module);
        return f.rc;
    }
    reapLater(pid);
    keepPlacement(pid, sd);
    *ppid = (PID)pid;
    return NO_ERROR;
}

} // namespace os2::dos

namespace os2 {

bool takePendingPlacement(PID pid, PendingPlacement *out)
{
    std::lock_guard<std::mutex> g(g_placeLock);
    auto it = g_placements.find(pid);
    if (it == g_placements.end())
        return false;
    if (out)
        *out = it->second;
    g_placements.erase(it);
    return true;
}

std::string extLibpath(ULONG which)
{
    std::lock_guard<std::mutex> g(g_libLock);
    return which == END_LIBPATH ? g_endLib : g_beginLib;
}

} // namespace os2


extern "C" {

APIRET APIENTRY DosStartSession(PSTARTDATA psd, PULONG pidSession, PPID ppid)
{
    if (!psd || psd->Length < 24)
        return ERROR_INVALID_PARAMETER;
    STARTDATA sd{};
    std::memcpy(&sd, psd, psd->Length < sizeof sd ? psd->Length : sizeof sd);
    if (sd.Length < offsetof(STARTDATA, ObjectBuffLen) + sizeof(ULONG)) {
        sd.ObjectBuffer = nullptr;
        sd.ObjectBuffLen = 0;
    }
    PID pid = 0;
    ULONG rc = startSession(sd, std::string(), &pid);
    if (rc != NO_ERROR)
        return rc;
    if (pidSession)
        *pidSession = g_nextSession.fetch_add(1);
    if (ppid)
        *ppid = pid;
    return sd.FgBg == SSF_FGBG_BACK ? ERROR_SMG_START_IN_BACKGROUND : NO_ERROR;
}

APIRET APIENTRY DosQueryAppType(PCSZ pszName, PULONG pFlags)
{
    if (!pszName || !*pszName || !pFlags)
        return ERROR_INVALID_PARAMETER;
    std::string name = pszName, host;
    struct stat st;
    ULONG rc = os2::hostPath(pszName, host);
    bool found = rc == NO_ERROR && stat(host.c_str(), &st) == 0;
    if (!found && name.find('.') == std::string::npos) {
        std::string h2;
        if (os2::hostPath((name + ".EXE").c_str(), h2) == NO_ERROR && stat(h2.c_str(), &st) == 0) {
            host = h2;
            found = true;
        }
    }
    if (!found && name.find_first_of("\\/:") == std::string::npos) {
        std::string p = onPath(name);
        if (p.empty())
            p = onPath(lower(name));
        if (!p.empty()) {
            host = p;
            found = true;
        }
    }
    if (!found)
        return rc == NO_ERROR ? ERROR_FILE_NOT_FOUND : rc;
    return queryAppType(host, pFlags);
}

APIRET APIENTRY DosSetExtLIBPATH(PCSZ pszExtLIBPATH, ULONG flags)
{
    if (flags != BEGIN_LIBPATH && flags != END_LIBPATH)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(g_libLock);
    std::string &target = flags == BEGIN_LIBPATH ? g_beginLib : g_endLib;
    if (!pszExtLIBPATH) {
        target.clear();
        return NO_ERROR;
    }
    // %BEGINLIBPATH% and %ENDLIBPATH% stand for the values so far.
    std::string v = pszExtLIBPATH, out;
    for (size_t i = 0; i < v.size();) {
        if (strncasecmp(v.c_str() + i, "%BEGINLIBPATH%", 14) == 0) {
            out += g_beginLib;
            i += 14;
        } else if (strncasecmp(v.c_str() + i, "%ENDLIBPATH%", 12) == 0) {
            out += g_endLib;
            i += 12;
        } else {
            out += v[i++];
        }
    }
    if (out.size() >= 1024)
        return ERROR_INVALID_PARAMETER;
    target = out;
    return NO_ERROR;
}

APIRET APIENTRY DosQueryExtLIBPATH(PSZ pszExtLIBPATH, ULONG flags)
{
    if (!pszExtLIBPATH)
        return ERROR_INVALID_PARAMETER;
    if (flags != BEGIN_LIBPATH && flags != END_LIBPATH)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(g_libLock);
    copyOut(pszExtLIBPATH, 1024, flags == BEGIN_LIBPATH ? g_beginLib : g_endLib);
    return NO_ERROR;
}

} // extern "C"
