// apptype.cpp - DosQueryAppType's reading of executable headers.
//
// Only the headers needed are read, each field through a reader that
// checks its offset against the file's size, so a truncated or lying
// header is an error and never a read past the end:
//   ELF      a windowed program (FAPPTYP_WINDOWAPI) or a text program
//            (FAPPTYP_WINDOWCOMPAT), decided as below
//   #!       a script with the execute bit: a text program
//   MZ       DOS; with a new header NE (OS/2 1.x by its application
//            flags, Windows by its real/protected-mode flags), LX/LE (the
//            module's own PM/VIO/full-screen flags), PE (a Windows program)
//   .CMD .BAT  command files by extension; .COM a DOS memory image
// Anything else, a directory, a FIFO or a device, is an error.
//
// ELF programs: an XDG desktop entry (applications/ under $XDG_DATA_HOME
// and $XDG_DATA_DIRS) whose Exec or TryExec names the executable decides
// by its Terminal key. Otherwise the program is windowed when it, or a
// library it needs directly or through other libraries, imports a call
// that creates a window (XCreateWindow, XCreateSimpleWindow,
// xcb_create_window). Linking the X library alone (xdotool, xprop) does
// not make a program windowed; reaching X through a library of its own
// (an image viewer over its imaging library) does.
#include "dosimpl.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <glob.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace os2::dos;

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
    // A word of the file's class: 8 bytes in a 64-bit file, else 4.
    uint64_t word(off_t off, bool is64, bool &ok) const { return is64 ? u64(off, ok) : u32(off, ok); }
};

// An open regular file; anything else is refused before it is read, so a
// FIFO never blocks the caller.
class File {
public:
    explicit File(const std::string &path)
    {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd_ < 0) {
            rc_ = errno == EISDIR ? ERROR_ACCESS_DENIED : fromErrno(errno);
            return;
        }
        if (fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode)) {
            rc_ = ERROR_ACCESS_DENIED;
            return;
        }
        rc_ = NO_ERROR;
    }
    ~File()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    ULONG rc() const { return rc_; }
    Reader reader() const { return Reader{fd_, st_.st_size}; }
    const struct stat &st() const { return st_; }

private:
    int fd_ = -1;
    ULONG rc_ = ERROR_FILE_NOT_FOUND;
    struct stat st_ {};
};

// ---- ELF -------------------------------------------------------------------

constexpr size_t kMaxObjects = 512;           // libraries followed per program
constexpr uint64_t kMaxTable = 32u << 20;     // bytes of a symbol or string table read

struct Elf {
    bool is64 = false;
    uint16_t type = 0, machine = 0;
    bool interp = false;
    std::vector<std::string> needed;
    std::vector<std::string> rpath, runpath;
    bool createsWindow = false;
};

bool windowCall(const char *name)
{
    static const char *const calls[] = {"XCreateWindow", "XCreateSimpleWindow", "xcb_create_window",
                                        "xcb_create_window_checked", "xcb_create_window_aux",
                                        "xcb_create_window_aux_checked", nullptr};
    for (const char *const *c = calls; *c; c++)
        if (std::strcmp(name, *c) == 0)
            return true;
    return false;
}

std::vector<std::string> splitColons(const std::string &s)
{
    std::vector<std::string> v;
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t e = s.find(':', pos);
        if (e == std::string::npos)
            e = s.size();
        if (e > pos)
            v.push_back(s.substr(pos, e - pos));
        pos = e + 1;
    }
    return v;
}

// A NUL-terminated string of at most 255 characters at off.
std::string stringAt(const Reader &r, off_t off)
{
    char buf[256];
    size_t len = 0;
    while (len + 1 < sizeof buf && r.at(off + (off_t)len, 1, buf + len) && buf[len])
        len++;
    return std::string(buf, len);
}

// Undefined dynamic symbols through the section headers; a file without
// them (stripped of sections) says nothing.
bool importsWindowCall(const Reader &r, bool is64)
{
    bool ok = true;
    uint64_t shoff = r.word(is64 ? 40 : 32, is64, ok);
    uint16_t shentsize = r.u16(is64 ? 58 : 46, ok);
    uint16_t shnum = r.u16(is64 ? 60 : 48, ok);
    if (!ok || shnum == 0 || shentsize < (is64 ? 64 : 40) || shoff > (uint64_t)r.size ||
        (uint64_t)shnum * shentsize > (uint64_t)r.size - shoff)
        return false;
    for (uint16_t i = 0; i < shnum; i++) {
        off_t s = (off_t)(shoff + (uint64_t)i * shentsize);
        if (r.u32(s + 4, ok) != 11 /* SHT_DYNSYM */ || !ok)
            continue;
        uint64_t off = r.word(s + (is64 ? 24 : 16), is64, ok);
        uint64_t size = r.word(s + (is64 ? 32 : 20), is64, ok);
        uint32_t link = r.u32(s + (is64 ? 40 : 24), ok);
        uint64_t ent = r.word(s + (is64 ? 56 : 36), is64, ok);
        if (!ok || link >= shnum || ent < (uint64_t)(is64 ? 24 : 16) || size > kMaxTable ||
            off > (uint64_t)r.size || size > (uint64_t)r.size - off)
            return false;
        off_t l = (off_t)(shoff + (uint64_t)link * shentsize);
        uint64_t stroff = r.word(l + (is64 ? 24 : 16), is64, ok);
        uint64_t strsize = r.word(l + (is64 ? 32 : 20), is64, ok);
        if (!ok || strsize > kMaxTable || stroff > (uint64_t)r.size || strsize > (uint64_t)r.size - stroff)
            return false;
        std::vector<char> strtab(strsize + 1, '\0');
        std::vector<unsigned char> syms(size);
        if ((strsize && !r.at((off_t)stroff, strsize, strtab.data())) || (size && !r.at((off_t)off, size, syms.data())))
            return false;
        for (uint64_t o = 0; o + ent <= size; o += ent) {
            const unsigned char *p = syms.data() + o;
            uint32_t name = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
            const unsigned char *sh = p + (is64 ? 6 : 14);
            uint16_t shndx = (uint16_t)(sh[0] | sh[1] << 8);
            if (shndx == 0 && name != 0 && name < strsize && windowCall(strtab.data() + name))
                return true;
        }
        return false;
    }
    return false;
}

// The parts of an ELF header the type needs. False: a damaged header.
bool readElf(const Reader &r, Elf &e, bool symbols)
{
    unsigned char id[16];
    if (!r.at(0, 16, id) || (id[4] != 1 && id[4] != 2))
        return false;
    e.is64 = id[4] == 2;
    if (id[5] != 1)
        return true;             // another byte order: nothing more is read
    bool ok = true;
    e.type = r.u16(16, ok);
    e.machine = r.u16(18, ok);
    uint64_t phoff = r.word(e.is64 ? 32 : 28, e.is64, ok);
    uint16_t phentsize = r.u16(e.is64 ? 54 : 42, ok);
    uint16_t phnum = r.u16(e.is64 ? 56 : 44, ok);
    if (!ok || (e.type != 2 && e.type != 3))
        return false;
    if (phnum && (phentsize < (e.is64 ? 56 : 32) || phoff > (uint64_t)r.size ||
                  (uint64_t)phnum * phentsize > (uint64_t)r.size - phoff))
        return false;
    struct Load { uint64_t vaddr, off, filesz; };
    std::vector<Load> loads;
    uint64_t dynOff = 0, dynSize = 0;
    for (uint16_t i = 0; i < phnum; i++) {
        off_t p = (off_t)(phoff + (uint64_t)i * phentsize);
        uint32_t ptype = r.u32(p, ok);
        uint64_t off = r.word(p + (e.is64 ? 8 : 4), e.is64, ok);
        uint64_t vaddr = r.word(p + (e.is64 ? 16 : 8), e.is64, ok);
        uint64_t filesz = r.word(p + (e.is64 ? 32 : 16), e.is64, ok);
        if (!ok)
            return false;
        if (ptype == 1)
            loads.push_back({vaddr, off, filesz});
        else if (ptype == 2) {
            dynOff = off;
            dynSize = filesz;
        } else if (ptype == 3)
            e.interp = true;
    }
    if (dynSize && dynOff <= (uint64_t)r.size && dynSize <= (uint64_t)r.size - dynOff) {
        size_t ent = e.is64 ? 16 : 8;
        std::vector<uint64_t> needed;
        uint64_t strtab = 0, strsz = 0, rpath = UINT64_MAX, runpath = UINT64_MAX;
        for (uint64_t o = 0; o + ent <= dynSize && o < 65536 * ent; o += ent) {
            off_t p = (off_t)(dynOff + o);
            uint64_t tag = r.word(p, e.is64, ok);
            uint64_t val = r.word(p + (off_t)ent / 2, e.is64, ok);
            if (!ok || tag == 0)
                break;
            if (tag == 1 && needed.size() < 256)
                needed.push_back(val);
            else if (tag == 5)
                strtab = val;
            else if (tag == 10)
                strsz = val;
            else if (tag == 15)
                rpath = val;
            else if (tag == 29)
                runpath = val;
        }
        // The string table's file offset from the load segment holding it.
        for (const Load &l : loads)
            if (strtab >= l.vaddr && strtab - l.vaddr < l.filesz) {
                uint64_t base = l.off + (strtab - l.vaddr);
                auto str = [&](uint64_t n) { return n < strsz ? stringAt(r, (off_t)(base + n)) : std::string(); };
                for (uint64_t n : needed)
                    if (!str(n).empty())
                        e.needed.push_back(str(n));
                if (rpath != UINT64_MAX)
                    e.rpath = splitColons(str(rpath));
                if (runpath != UINT64_MAX)
                    e.runpath = splitColons(str(runpath));
                break;
            }
    }
    if (symbols)
        e.createsWindow = importsWindowCall(r, e.is64);
    return true;
}

// The directories of /etc/ld.so.conf with its includes, then the defaults.
const std::vector<std::string> &systemLibraryDirs()
{
    static const std::vector<std::string> dirs = [] {
        std::vector<std::string> v;
        std::set<std::string> seen;
        std::function<void(const std::string &, int)> read = [&](const std::string &file, int depth) {
            std::ifstream f(file);
            std::string line;
            while (depth < 8 && std::getline(f, line)) {
                line = line.substr(0, line.find('#'));
                while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
                    line.pop_back();
                size_t b = line.find_first_not_of(" \t");
                if (b == std::string::npos)
                    continue;
                line = line.substr(b);
                if (line.compare(0, 8, "include ") == 0) {
                    glob_t g{};
                    if (glob(line.substr(8).c_str(), 0, nullptr, &g) == 0)
                        for (size_t i = 0; i < g.gl_pathc; i++)
                            read(g.gl_pathv[i], depth + 1);
                    globfree(&g);
                } else if (line[0] == '/' && seen.insert(line).second) {
                    v.push_back(line);
                }
            }
        };
        read("/etc/ld.so.conf", 0);
        for (const char *d : {"/lib", "/usr/lib", "/lib64", "/usr/lib64"})
            if (seen.insert(d).second)
                v.push_back(d);
        return v;
    }();
    return dirs;
}

std::string directoryOf(const std::string &path)
{
    size_t s = path.rfind('/');
    return s == std::string::npos ? "." : path.substr(0, s ? s : 1);
}

// The file a needed library resolves to for an object of this class and
// machine, as the dynamic loader searches: RPATH (without RUNPATH),
// LD_LIBRARY_PATH, RUNPATH, the system directories.
std::string findLibrary(const std::string &name, const Elf &from, const std::string &fromPath)
{
    auto matches = [&](const std::string &file) {
        File f(file);
        if (f.rc() != NO_ERROR)
            return false;
        Elf e;
        Reader r = f.reader();
        unsigned char id[20];
        if (!r.at(0, 20, id) || id[0] != 0x7f || id[1] != 'E' || id[2] != 'L' || id[3] != 'F')
            return false;
        return (id[4] == 2) == from.is64 && (uint16_t)(id[18] | id[19] << 8) == from.machine;
    };
    if (name.find('/') != std::string::npos)
        return matches(name) ? name : std::string();
    std::vector<std::string> dirs;
    auto add = [&](const std::vector<std::string> &v) {
        for (std::string d : v) {
            size_t o = d.find("$ORIGIN");
            if (o != std::string::npos)
                d.replace(o, 7, directoryOf(fromPath));
            dirs.push_back(d);
        }
    };
    if (from.runpath.empty())
        add(from.rpath);
    const char *lp = std::getenv("LD_LIBRARY_PATH");
    if (lp)
        add(splitColons(lp));
    add(from.runpath);
    add(systemLibraryDirs());
    for (const std::string &d : dirs) {
        std::string file = d + "/" + name;
        if (matches(file))
            return file;
    }
    return std::string();
}

// Whether the program or a library it reaches creates a window.
bool reachesWindow(const std::string &path, const Elf &program)
{
    if (program.createsWindow)
        return true;
    std::set<std::string> seen;
    std::vector<std::pair<std::string, Elf>> todo{{path, program}};
    while (!todo.empty() && seen.size() < kMaxObjects) {
        auto [from, elf] = std::move(todo.back());
        todo.pop_back();
        for (const std::string &n : elf.needed) {
            if (!seen.insert(n).second)
                continue;
            std::string file = findLibrary(n, elf, from);
            if (file.empty())
                continue;
            File f(file);
            Elf lib;
            if (f.rc() != NO_ERROR || !readElf(f.reader(), lib, true))
                continue;
            if (lib.createsWindow)
                return true;
            todo.emplace_back(file, std::move(lib));
        }
    }
    return false;
}

// ---- XDG desktop entries ----------------------------------------------------

std::string realPath(const std::string &p)
{
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

// The program a TryExec value (a path or a name) names, as a real path.
std::string tryExecProgram(const std::string &word)
{
    if (word.empty())
        return std::string();
    if (word.find('/') != std::string::npos)
        return realPath(word);
    std::string found = onPath(word);
    return found.empty() ? std::string() : realPath(found);
}

// The program an Exec value (a command line, the program perhaps quoted)
// names, as a real path.
std::string execProgram(const std::string &value)
{
    std::string word;
    size_t i = 0;
    while (i < value.size() && value[i] == ' ')
        i++;
    if (i < value.size() && value[i] == '"') {
        for (i++; i < value.size() && value[i] != '"'; i++) {
            if (value[i] == '\\' && i + 1 < value.size())
                i++;
            word += value[i];
        }
    } else {
        while (i < value.size() && value[i] != ' ')
            word += value[i++];
    }
    return tryExecProgram(word);
}

// Terminal of the first desktop entry that names the program: 1 true,
// 0 false, -1 none names it.
int desktopTerminal(const std::string &program)
{
    std::string want = realPath(program);
    if (want.empty())
        return -1;
    std::vector<std::string> roots;
    const char *home = std::getenv("HOME");
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome)
        roots.push_back(dataHome);
    else if (home && *home)
        roots.push_back(std::string(home) + "/.local/share");
    const char *dataDirs = std::getenv("XDG_DATA_DIRS");
    for (const std::string &d : splitColons(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share"))
        roots.push_back(d);
    std::function<int(const std::string &, int)> scan = [&](const std::string &dir, int depth) -> int {
        DIR *dp = opendir(dir.c_str());
        if (!dp)
            return -1;
        std::vector<std::string> names;
        while (struct dirent *de = readdir(dp))
            if (de->d_name[0] != '.')
                names.push_back(de->d_name);
        closedir(dp);
        std::sort(names.begin(), names.end());
        for (const std::string &n : names) {
            std::string p = dir + "/" + n;
            struct stat st;
            if (stat(p.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                int t = depth < 3 ? scan(p, depth + 1) : -1;
                if (t >= 0)
                    return t;
                continue;
            }
            if (!S_ISREG(st.st_mode) || !endsWithCI(n, ".desktop") || st.st_size > (1 << 20))
                continue;
            std::ifstream f(p);
            std::string line, exec, tryExec;
            bool inEntry = false, terminal = false, hidden = false;
            while (std::getline(f, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (!line.empty() && line[0] == '[') {
                    inEntry = line == "[Desktop Entry]";
                    continue;
                }
                if (!inEntry)
                    continue;
                if (line.compare(0, 5, "Exec=") == 0)
                    exec = line.substr(5);
                else if (line.compare(0, 8, "TryExec=") == 0)
                    tryExec = line.substr(8);
                else if (line.compare(0, 9, "Terminal=") == 0)
                    terminal = line.substr(9) == "true";
                else if (line.compare(0, 7, "Hidden=") == 0)
                    hidden = line.substr(7) == "true";
            }
            if (hidden)
                continue;
            if ((!exec.empty() && execProgram(exec) == want) || tryExecProgram(tryExec) == want)
                return terminal ? 1 : 0;
        }
        return -1;
    };
    for (const std::string &r : roots) {
        int t = scan(r + "/applications", 0);
        if (t >= 0)
            return t;
    }
    return -1;
}

ULONG elfType(const Reader &r, const std::string &path, ULONG *flags)
{
    Elf e;
    if (!readElf(r, e, true))
        return ERROR_BAD_EXE_FORMAT;
    if (e.type == 0) {
        // Another byte order: a program we do not look into.
        *flags = FAPPTYP_WINDOWCOMPAT;
        return NO_ERROR;
    }
    ULONG f = FAPPTYP_32BIT;
    if (e.type == 3 && !e.interp) {
        *flags = f | FAPPTYP_DLL;
        return NO_ERROR;
    }
    int terminal = desktopTerminal(path);
    bool windowed = terminal >= 0 ? terminal == 0 : reachesWindow(path, e);
    *flags = f | (windowed ? FAPPTYP_WINDOWAPI : FAPPTYP_WINDOWCOMPAT);
    return NO_ERROR;
}

// ---- MZ and its new headers -------------------------------------------------

ULONG neType(const Reader &r, off_t h, ULONG *flags)
{
    bool ok = true;
    uint16_t fl = r.u16(h + 0x0c, ok);
    unsigned char os = 0;
    if (!r.at(h + 0x36, 1, &os))
        ok = false;
    uint16_t winver = r.u16(h + 0x3e, ok);
    if (!ok)
        return ERROR_BAD_EXE_FORMAT;
    ULONG f = 0;
    if (os == 2 || os == 4) {
        // Windows: protected mode when the program says it runs only
        // there (0x0008) or expects Windows 3.0 or later; 3.1 programs
        // are protected-mode programs of 3.1.
        bool prot = (fl & 0x0008) != 0 || winver >= 0x0300;
        f = !prot ? FAPPTYP_WINDOWSREAL : FAPPTYP_WINDOWSPROT;
        if (winver >= 0x030a)
            f |= FAPPTYP_WINDOWSPROT31;
    } else if (os == 3) {
        f = FAPPTYP_DOS;
    } else {
        f = (fl >> 8) & 7;
        if (f > FAPPTYP_WINDOWAPI)
            f = FAPPTYP_NOTSPEC;
    }
    if (fl & 0x8000)
        f |= FAPPTYP_DLL;
    *flags = f;
    return NO_ERROR;
}

ULONG lxType(const Reader &r, off_t h, ULONG *flags)
{
    bool ok = true;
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

ULONG peType(const Reader &r, off_t h, ULONG *flags)
{
    bool ok = true;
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
    char sig[2];
    if (lfanew < 0x40 || !r.at(lfanew, 2, sig))
        return ERROR_BAD_EXE_FORMAT;
    off_t h = lfanew;
    if (sig[0] == 'N' && sig[1] == 'E')
        return neType(r, h, flags);
    if (sig[0] == 'L' && (sig[1] == 'X' || sig[1] == 'E'))
        return lxType(r, h, flags);
    if (sig[0] == 'P' && sig[1] == 'E')
        return peType(r, h, flags);
    // An unknown new header: the DOS stub is all that runs.
    *flags = FAPPTYP_DOS;
    return NO_ERROR;
}

} // namespace

namespace os2::dos {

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
    File file(host);
    if (file.rc() != NO_ERROR)
        return file.rc();
    Reader r = file.reader();
    unsigned char m[4] = {0, 0, 0, 0};
    if (r.at(0, 4, m) && m[0] == 0x7f && m[1] == 'E' && m[2] == 'L' && m[3] == 'F')
        return elfType(r, host, flags);
    if (r.at(0, 2, m) && ((m[0] == 'M' && m[1] == 'Z') || (m[0] == 'Z' && m[1] == 'M')))
        return mzType(r, flags);
    if (r.at(0, 2, m) && m[0] == '#' && m[1] == '!' && (file.st().st_mode & 0111) != 0) {
        *flags = FAPPTYP_WINDOWCOMPAT;
        return NO_ERROR;
    }
    if (endsWithCI(host, ".COM") && file.st().st_size > 0) {
        *flags = FAPPTYP_DOS;   // a DOS memory image has no header
        return NO_ERROR;
    }
    return ERROR_INVALID_EXE_SIGNATURE;
}

} // namespace os2::dos
