// profilefile.cpp - loading and crash-safe saving of one profile file.
#include "profilefile.hpp"
#include "os2test_prf.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace os2::prf {

namespace {

// Larger files are not profiles; reading them would only waste memory.
constexpr off_t kMaxProfileSize = 64 * 1024 * 1024;

// The errno value that the next save is to fail with; 0 means no failure is armed.
std::atomic<int> g_failErr{0};
std::atomic<size_t> g_failAfter{0};

// Owns one descriptor and closes it on all paths out of a scope; -1 means none. Copying is
// disabled because two owners would close the same number twice, the second time perhaps hitting a
// descriptor opened since.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int release()
    {
        int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

// Exclusive lock on the profile's directory for the length of one save.
// The lock cannot be on the file itself: the save replaces its inode.
class DirLock {
public:
    explicit DirLock(const std::string &dir)
        : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // Waits until the lock is free, starting over when a signal interrupts the wait. An flock
        // lock belongs to the open file description, so it also holds off another ProfileFile of
        // this process that saves in the same directory.
        if (fd_.get() >= 0)
            while (::flock(fd_.get(), LOCK_EX) < 0 && errno == EINTR) {
            }
    }
    ~DirLock()
    {
        if (fd_.get() >= 0)
            ::flock(fd_.get(), LOCK_UN);
    }

private:
    Fd fd_;
};

int writeAll(int fd, const char *p, size_t n)
{
    // The exchange disarms the failure as it is read, so it hits one save only. With ENOSPC armed
    // after 100 bytes, a 300-byte image gets its first 100 bytes written and the call returns
    // ENOSPC.
    int injected = g_failErr.exchange(0);
    if (injected) {
        size_t part = std::min(n, g_failAfter.load());
        n = part;
    }
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may take fewer bytes than asked for, so the loop goes on with the rest.
        p += w;
        n -= size_t(w);
    }
    return injected;
}

int makeDirs(const std::string &dir)
{
    std::string cur;
    size_t pos = 0;
    // Creates each prefix in turn: "/a/b/c" gives "/a", "/a/b" and, when find returns npos and
    // substr takes the whole string, "/a/b/c". Searching from pos + 1 passes over the leading
    // slash.
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        cur = dir.substr(0, pos);
        if (cur.empty())
            continue;
        if (::mkdir(cur.c_str(), 0700) < 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

std::string parentOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

ProfileFile::ProfileFile(std::string hostPath, bool createDirs)
    : path_(std::move(hostPath)), dir_(parentOf(path_)), createDirs_(createDirs)
{
}

// When stat fails the result is the default stamp, the same one loadLocked stores for a missing
// file, so a profile that stays absent is not loaded again and again.
ProfileFile::Stamp ProfileFile::stampNow() const
{
    Stamp s;
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return s;
}

bool ProfileFile::load()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return loadLocked();
}

bool ProfileFile::loadLocked()
{
    Fd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno != ENOENT)
            return false;
        // A missing file is a valid empty profile. Resetting both members also drops the old
        // contents when the file was deleted after an earlier load.
        data_ = IniData();
        stamp_ = Stamp();
        return true;
    }
    struct stat st;
    // Examined through the open descriptor, so stamp and contents come from the same inode even if
    // another process renames a new file into place meanwhile. The next stampNow then differs and
    // causes a reload.
    if (::fstat(fd.get(), &st) < 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }

    // What cannot be read counts as missing, so an oversized or unreadable
    // tail only shortens the image.
    std::string image;
    size_t want = size_t(std::min<off_t>(st.st_size, kMaxProfileSize));
    image.resize(want);
    size_t got = 0;
    while (got < want) {
        ssize_t r = ::read(fd.get(), &image[got], want - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += size_t(r);
    }
    image.resize(got);
    data_ = readIni(reinterpret_cast<const unsigned char *>(image.data()), image.size());

    stamp_.exists = true;
    stamp_.dev = st.st_dev;
    stamp_.ino = st.st_ino;
    stamp_.size = st.st_size;
    stamp_.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool ProfileFile::refreshLocked()
{
    if (stampNow() == stamp_)
        return true;
    return loadLocked();
}

// fn runs with mutex_ held, so it must not call read or update on the same object, nor keep
// references into the data after it returns.
void ProfileFile::read(const std::function<void(const IniData &)> &fn)
{
    std::lock_guard<std::mutex> lock(mutex_);
    refreshLocked();
    fn(data_);
}

bool ProfileFile::update(const std::function<Change(IniData &)> &change, int *errorOut)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Has to come before DirLock, which can only open a directory that exists.
    if (createDirs_) {
        if (int err = makeDirs(dir_)) {
            if (errorOut)
                *errorOut = err;
            return false;
        }
    }
    DirLock dirLock(dir_);
    // Has to follow the directory lock: if the refresh came first, another process could save in
    // between and this save would overwrite its change.
    refreshLocked();

    IniData next = data_;
    switch (change(next)) {
    case Change::Refuse:
        if (errorOut)
            *errorOut = 0;
        return false;
    case Change::Unchanged:
        return true;
    case Change::Save:
        break;
    }
    std::string image = writeIni(next);
    // An empty image is reported as EFBIG and not saved, so the old file is not replaced by an
    // empty one.
    int err = image.empty() ? EFBIG : saveLocked(image);
    if (err) {
        if (errorOut)
            *errorOut = err;
        return false;
    }
    data_ = std::move(next);
    // Taken while the directory lock is still held, so it describes the file just renamed into
    // place and the next refresh does not reread this save.
    stamp_ = stampNow();
    return true;
}

int ProfileFile::saveLocked(const std::string &image)
{
    std::string base = path_.substr(path_.rfind('/') + 1);
    // The temporary file sits beside the profile because rename works only within one file system.
    std::string tmpl = dir_ + "/." + base + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    Fd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return errno;

    // The errno argument is copied before close and unlink run, as either may change errno.
    auto fail = [&](int err) {
        fd.reset();
        ::unlink(name.data());
        return err;
    };

    struct stat old;
    // mkostemp creates the file with mode 0600, so the old file's permission bits are carried over
    // here; a new profile gets 0644, which fchmod sets whatever the umask.
    mode_t mode = ::stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd.get(), mode) < 0)
        return fail(errno);
    if (int err = writeAll(fd.get(), image.data(), image.size()))
        return fail(err);
    // Synced before the rename; otherwise a crash could leave the profile's name on a file whose
    // data never reached the disk.
    if (::fsync(fd.get()) < 0)
        return fail(errno);
    // release leaves -1 in fd, so the fail path does not close the descriptor a second time.
    if (::close(fd.release()) < 0)
        return fail(errno);
    if (::rename(name.data(), path_.c_str()) < 0)
        return fail(errno);

    // The rename itself must survive a crash too.
    Fd dfd(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.get() >= 0)
        ::fsync(dfd.get());
    return 0;
}

std::shared_ptr<ProfileFile> openProfileFile(const std::string &hostPath, bool createDirs,
                                             int *errorOut)
{
    static std::mutex registryMutex;
    // The weak references do not keep files alive: when the last owner lets go, the entry expires
    // and a later open sweeps it out.
    static std::map<std::string, std::weak_ptr<ProfileFile>> registry;

    // One key per file: the directory resolved, the name as given.
    std::string path = hostPath;
    if (path.empty() || path.back() == '/') {
        if (errorOut)
            *errorOut = EINVAL;
        return nullptr;
    }
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) {
            if (errorOut)
                *errorOut = errno;
            return nullptr;
        }
        path = std::string(cwd) + "/" + path;
    }
    std::string dir = parentOf(path);
    std::string base = path.substr(path.rfind('/') + 1);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // An existing file by its real name, so that a link to it stays a
        // link when the file is replaced.
        if (char *real = ::realpath(path.c_str(), nullptr)) {
            path = real;
            std::free(real);
        }
    } else if (char *real = ::realpath(dir.c_str(), nullptr)) {
        std::string r(real);
        std::free(real);
        // Serves a file that does not exist yet. The test for "/" avoids a double slash: the root
        // and X.INI give "/X.INI".
        path = (r == "/" ? "" : r) + "/" + base;
    } else if (!createDirs) {
        if (errorOut)
            *errorOut = errno;
        return nullptr;
    }

    // Held through search, load and insertion, so two threads opening the same path get the same
    // object.
    std::lock_guard<std::mutex> lock(registryMutex);
    for (auto i = registry.begin(); i != registry.end();)
        i = i->second.expired() ? registry.erase(i) : std::next(i);
    auto it = registry.find(path);
    if (it != registry.end())
        if (auto live = it->second.lock())
            return live;

    auto file = std::make_shared<ProfileFile>(path, createDirs);
    if (!file->load()) {
        if (errorOut)
            *errorOut = errno ? errno : EIO;
        return nullptr;
    }
    registry[path] = file;
    return file;
}

} // namespace os2::prf

namespace os2test {

void injectSaveFailure(int err, size_t bytesBeforeFailure)
{
    // The byte count is stored first, so a save that sees the error also sees the count that goes
    // with it.
    os2::prf::g_failAfter = bytesBeforeFailure;
    os2::prf::g_failErr = err;
}

} // namespace os2test
