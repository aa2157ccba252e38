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

namespace {

std::mutex g_libLock;
std::string g_beginLib, g_endLib;

std::mutex g_placeLock;
std::map<PID, os2::PendingPlacement> g_placements;

std::atomic<ULONG> g_nextSession{1};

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

std::string lower(std::string s)
{
    for (char &c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

bool endsWithCI(const std::string &s, const char *sfx)
{
    size_t l = std::strlen(sfx);
    return s.size() >= l && strcasecmp(s.c_str() + s.size() - l, sfx) == 0;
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

ULONG queryAppType(const std::string &host, ULONG *flags);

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

// ---- executable headers -----------------------------------------------

namespace {

struct Reader {
    int fd;
    off_t size;
    bool at(off_t off, size_t len, void *out) const
    {
        if (off < 0 || (off_t)len > size || off > size - (off_t)len)
            return false;
        return pread(fd, out, len, off) == (ssize_t)len;
    }
    uint16_t u16(off_t off, bool &ok) const
    {
        unsigned char b[2];
        if (!at(off, 2, b)) {
            ok = false;
            return 0;
        }
        return (uint16_t)(b[0] | b[1] << 8);
    }
    uint32_t u32(off_t off, bool &ok) const
    {
        unsigned char b[4];
        if (!at(off, 4, b)) {
            ok = false;
            return 0;
        }
        return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    }
    uint64_t u64(off_t off, bool &ok) const
    {
        uint64_t lo = u32(off, ok), hi = u32(off + 4, ok);
        return lo | hi << 32;
    }
};

bool displayLibrary(const std::string &n)
{
    static const char *const libs[] = {"libX11.", "libxcb.", "libgtk", "libgdk", "libQt", "libwayland-client",
                                       "libSDL", "libglfw", "libos2.", "libXt.", "libfltk", nullptr};
    for (const char *const *l = libs; *l; l++)
        if (n.compare(0, std::strlen(*l), *l) == 0)
            return true;
    return false;
}

ULONG elfType(const Reader &r, ULONG *flags)
{
    unsigned char id[16];
    if (!r.at(0, 16, id))
        return ERROR_BAD_EXE_FORMAT;
    bool is64 = id[4] == 2;
    if ((id[4] != 1 && id[4] != 2) || id[5] != 1) {
        // Another word size or byte order: a program we do not look into.
        *flags = FAPPTYP_WINDOWCOMPAT;
        return NO_ERROR;
    }
    bool ok = true;
    uint16_t etype = r.u16(16, ok);
    uint64_t phoff = is64 ? r.u64(32, ok) : r.u32(28, ok);
    uint16_t phentsize = r.u16(is64 ? 54 : 42, ok);
    uint16_t phnum = r.u16(is64 ? 56 : 44, ok);
    if (!ok || (etype != 2 && etype != 3))
        return ERROR_BAD_EXE_FORMAT;
    if (phnum && (phentsize < (is64 ? 56 : 32) || phoff > (uint64_t)r.size ||
                  (uint64_t)phnum * phentsize > (uint64_t)r.size - phoff))
        return ERROR_BAD_EXE_FORMAT;
    struct Load { uint64_t vaddr, off, filesz; };
    std::vector<Load> loads;
    uint64_t dynOff = 0, dynSize = 0;
    bool interp = false;
    for (uint16_t i = 0; i < phnum; i++) {
        off_t p = (off_t)(phoff + (uint64_t)i * phentsize);
        uint32_t ptype = r.u32(p, ok);
        uint64_t off = is64 ? r.u64(p + 8, ok) : r.u32(p + 4, ok);
        uint64_t vaddr = is64 ? r.u64(p + 16, ok) : r.u32(p + 8, ok);
        uint64_t filesz = is64 ? r.u64(p + 32, ok) : r.u32(p + 16, ok);
        if (!ok)
            return ERROR_BAD_EXE_FORMAT;
        if (ptype == 1)
            loads.push_back({vaddr, off, filesz});
        else if (ptype == 2) {
            dynOff = off;
            dynSize = filesz;
        } else if (ptype == 3)
            interp = true;
    }
    ULONG f = FAPPTYP_32BIT;
    if (etype == 3 && !interp)
        f |= FAPPTYP_DLL;
    bool gui = false;
    if (dynSize && dynOff <= (uint64_t)r.size && dynSize <= (uint64_t)r.size - dynOff) {
        size_t ent = is64 ? 16 : 8;
        std::vector<uint64_t> needed;
        uint64_t strtab = 0, strsz = 0;
        for (uint64_t o = 0; o + ent <= dynSize && o < 65536 * ent; o += ent) {
            off_t p = (off_t)(dynOff + o);
            uint64_t tag = is64 ? r.u64(p, ok) : r.u32(p, ok);
            uint64_t val = is64 ? r.u64(p + 8, ok) : r.u32(p + 4, ok);
            if (!ok || tag == 0)
                break;
            if (tag == 1 && needed.size() < 256)
                needed.push_back(val);
            else if (tag == 5)
                strtab = val;
            else if (tag == 10)
                strsz = val;
        }
        // The string table's file offset from the load segment holding it.
        uint64_t strOff = 0;
        bool found = false;
        for (const Load &l : loads)
            if (strtab >= l.vaddr && strtab - l.vaddr < l.filesz) {
                strOff = l.off + (strtab - l.vaddr);
                found = true;
                break;
            }
        for (uint64_t n : needed) {
            if (!found || n >= strsz)
                continue;
            char name[128] = "";
            off_t at = (off_t)(strOff + n);
            size_t len = 0;
            while (len + 1 < sizeof name && r.at(at + (off_t)len, 1, name + len) && name[len])
                len++;
            name[len] = 0;
            gui = gui || displayLibrary(name);
        }
    }
    if (!(f & FAPPTYP_DLL))
        f |= gui ? FAPPTYP_WINDOWAPI : FAPPTYP_WINDOWCOMPAT;
    *flags = f;
    return NO_ERROR;
}

ULONG mzType(const Reader &r, ULONG *flags)
{
    bool ok = true;
    uint16_t lfarlc = r.u16(0x18, ok);
    if (!ok)
        return ERROR_BAD_EXE_FORMAT;
    uint32_t lfanew = r.u32(0x3c, ok);
    // Only a relocation table at 0x40 or later leaves room for a new header.
    if (!ok || lfarlc < 0x40) {
        *flags = FAPPTYP_DOS;
        return NO_ERROR;
    }
    char sig[4];
    if (lfanew < 0x40 || !r.at(lfanew, 2, sig))
        return ERROR_BAD_EXE_FORMAT;
    off_t h = lfanew;
    if (sig[0] == 'N' && sig[1] == 'E') {
        uint16_t fl = r.u16(h + 0x0c, ok);
        unsigned char os = 0;
        if (!r.at(h + 0x36, 1, &os))
            ok = false;
        uint16_t winver = r.u16(h + 0x3e, ok);
        if (!ok)
            return ERROR_BAD_EXE_FORMAT;
        bool dll = (fl & 0x8000) != 0;
        ULONG f = 0;
        if (os == 2 || os == 4) {
            f = winver >= 0x030a ? (FAPPTYP_WINDOWSPROT | FAPPTYP_WINDOWSPROT31)
              : winver >= 0x0300 ? FAPPTYP_WINDOWSPROT : FAPPTYP_WINDOWSREAL;
        } else if (os == 3) {
            f = FAPPTYP_DOS;
        } else {
            f = (fl >> 8) & 7;
            if (f > FAPPTYP_WINDOWAPI)
                f = FAPPTYP_NOTSPEC;
        }
        if (dll)
            f |= FAPPTYP_DLL;
        *flags = f;
        return NO_ERROR;
    }
    if ((sig[0] == 'L' && sig[1] == 'X') || (sig[0] == 'L' && sig[1] == 'E')) {
        uint16_t os = r.u16(h + 0x0a, ok);
        uint32_t mflags = r.u32(h + 0x10, ok);
        if (!ok)
            return ERROR_BAD_EXE_FORMAT;
        if (os == 4) {
            *flags = FAPPTYP_VIRTDRV;   // a Windows virtual device
            return NO_ERROR;
        }
        ULONG f = FAPPTYP_32BIT;
        switch (mflags & 0x00038000) {
        case 0x00008000: f |= FAPPTYP_DLL; break;
        case 0x00018000: f |= FAPPTYP_DLL | FAPPTYP_PROTDLL; break;
        case 0x00020000: f |= FAPPTYP_PHYSDRV; break;
        case 0x00028000: f |= FAPPTYP_VIRTDRV; break;
        default: f |= (mflags >> 8) & 7; break;
        }
        if ((f & 7) > FAPPTYP_WINDOWAPI)
            f &= ~7UL;
        *flags = f;
        return NO_ERROR;
    }
    if (sig[0] == 'P' && sig[1] == 'E') {
        char pe[4];
        if (!r.at(h, 4, pe) || pe[2] || pe[3])
            return ERROR_BAD_EXE_FORMAT;
        uint16_t chars = r.u16(h + 4 + 18, ok);
        uint16_t optSize = r.u16(h + 4 + 16, ok);
        uint16_t subsystem = r.u16(h + 24 + 68, ok);
        if (!ok || optSize < 70)
            return ERROR_BAD_EXE_FORMAT;
        ULONG f = FAPPTYP_WINDOWSPROT31;
        f |= subsystem == 3 ? FAPPTYP_WINDOWCOMPAT : FAPPTYP_WINDOWSPROT;
        if (chars & 0x2000)
            f |= FAPPTYP_DLL;
        *flags = f;
        return NO_ERROR;
    }
    // An unknown new header: the DOS stub is all that runs.
    *flags = FAPPTYP_DOS;
    return NO_ERROR;
}

ULONG queryAppType(const std::string &host, ULONG *flags)
{
    if (endsWithCI(host, ".CMD")) {
        *flags = FAPPTYP_WINDOWCOMPAT;
        return NO_ERROR;
    }
    if (endsWithCI(host, ".BAT")) {
        *flags = FAPPTYP_DOS;
        return NO_ERROR;
    }
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == EISDIR ? ERROR_ACCESS_DENIED : fromErrno(errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return ERROR_ACCESS_DENIED;
    }
    Reader r{fd, st.st_size};
    unsigned char m[4] = {0, 0, 0, 0};
    ULONG rc;
    if (r.at(0, 4, m) && m[0] == 0x7f && m[1] == 'E' && m[2] == 'L' && m[3] == 'F')
        rc = elfType(r, flags);
    else if (r.at(0, 2, m) && ((m[0] == 'M' && m[1] == 'Z') || (m[0] == 'Z' && m[1] == 'M')))
        rc = mzType(r, flags);
    else if (r.at(0, 2, m) && m[0] == '#' && m[1] == '!') {
        *flags = FAPPTYP_WINDOWCOMPAT;
        rc = NO_ERROR;
    } else if (endsWithCI(host, ".COM")) {
        *flags = FAPPTYP_DOS;   // a DOS memory image has no header
        rc = NO_ERROR;
    } else {
        rc = ERROR_INVALID_EXE_SIGNATURE;
    }
    close(fd);
    return rc;
}

} // namespace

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
