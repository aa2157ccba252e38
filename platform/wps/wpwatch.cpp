// wpwatch.cpp - folders watched for changes on disk (inotify): a window
// that shows a folder is told, once per burst of changes, that the folder
// changed, so files that other programs make, rename or remove show there.
//
// One thread reads the notifications for every watch of the process and
// posts each window's message after 200 ms without further changes.
#include "wpsinternal.hpp"

#include <chrono>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace os2::wps {

namespace {

using Clock = std::chrono::steady_clock;
// Counted from the last change, since each new event sets the deadline anew.
constexpr auto QUIET = std::chrono::milliseconds(200);
// IN_CLOSE_WRITE reports a written file when it is closed, so a long write does not bring an event
// for each block.
constexpr uint32_t EVENTS = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                            IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// Windows call watch and unwatch; the thread in run() turns events into deadlines in pending_ and
// posts when they pass. lock_ guards both maps.
class Watcher {
public:
    static Watcher &get()
    {
        // Never deleted, because the detached thread uses it until the process ends.
        static Watcher *w = new Watcher();   // lives as long as the process
        return *w;
    }
    bool watch(const std::vector<std::string> &dirs, HWND hwnd, ULONG msg)
    {
        if (fd_ < 0)
            return false;
        std::lock_guard<std::mutex> g(lock_);
        bool any = false;
        for (const std::string &d : dirs) {
            // inotify returns the same number for a directory already watched, so several windows
            // share one entry in watchers_. A directory that cannot be watched is skipped, and one
            // success is enough for TRUE.
            int wd = inotify_add_watch(fd_, d.c_str(), EVENTS | IN_ONLYDIR);
            if (wd < 0)
                continue;
            watchers_[wd].insert({hwnd, msg});
            any = true;
        }
        return any;
    }
    void unwatch(HWND hwnd)
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto it = watchers_.begin(); it != watchers_.end();) {
            std::erase_if(it->second, [hwnd](const Target &t) { return t.first == hwnd; });
            // The kernel's watch ends only when the last window interested in that directory has
            // gone.
            if (it->second.empty()) {
                inotify_rm_watch(fd_, it->first);
                it = watchers_.erase(it);
            } else {
                ++it;
            }
        }
        // Drops messages still waiting, so none is posted to this window after the call.
        std::erase_if(pending_, [hwnd](const auto &p) { return p.first.first == hwnd; });
    }

private:
    using Target = std::pair<HWND, ULONG>;

    Watcher()
    {
        // Reads must not block: run() reads until nothing is left while it holds lock_, and a
        // blocking read would shut out watch and unwatch.
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            std::thread([this] { run(); }).detach();
    }

    void run()
    {
        HAB hab = WinInitialize(0);
        alignas(struct inotify_event) char buf[16384];
        for (;;) {
            int timeout = -1;
            {
                std::lock_guard<std::mutex> g(lock_);
                if (!pending_.empty()) {
                    // Only a starting value for the search; real deadlines lie at most 200 ms
                    // ahead.
                    auto first = Clock::now() + std::chrono::hours(1);
                    for (auto &p : pending_)
                        first = std::min(first, p.second);
                    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(first - Clock::now()).count();
                    // The cast cuts off fractions, so 199.6 ms becomes 199 and the extra 1 makes
                    // it 200. Without it poll could return just before the deadline and loop with
                    // a timeout of 0.
                    timeout = ms < 0 ? 0 : (int)ms + 1;
                }
            }
            struct pollfd pfd = {fd_, POLLIN, 0};
            // Waits without the lock. Only this thread adds deadlines, so the timeout cannot
            // become too long meanwhile.
            int n = poll(&pfd, 1, timeout);
            std::lock_guard<std::mutex> g(lock_);
            if (n > 0) {
                ssize_t len;
                while ((len = read(fd_, buf, sizeof buf)) > 0) {
                    for (char *p = buf; p < buf + len;) {
                        auto *ev = reinterpret_cast<struct inotify_event *>(p);
                        // Events still queued for a watch that unwatch has removed find no entry
                        // and are passed over.
                        auto it = watchers_.find(ev->wd);
                        if (it != watchers_.end())
                            for (const Target &t : it->second)
                                pending_[t] = Clock::now() + QUIET;
                        // Records vary in length: the name follows the fixed part and ev->len
                        // includes its padding.
                        p += sizeof(struct inotify_event) + ev->len;
                    }
                }
            }
            auto now = Clock::now();
            for (auto it = pending_.begin(); it != pending_.end();) {
                if (it->second <= now) {
                    // For events at 0, 150 and 300 ms one message goes out at about 500 ms. It
                    // carries no details, so the window has to read the folder again.
                    WinPostMsg(it->first.first, it->first.second, 0, 0);
                    it = pending_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        WinTerminate(hab);
    }

    int fd_ = -1;
    std::mutex lock_;
    std::map<int, std::set<Target>> watchers_;
    std::map<Target, Clock::time_point> pending_;
};

} // namespace

} // namespace os2::wps

extern "C" {

// Watches all directories the folder shows, which can be several. TRUE means that at least one is
// watched.
BOOL APIENTRY WpsWatchFolder(WPFolder *folder, HWND hwnd, ULONG msg)
{
    os2::wps::ObjState *st = os2::wps::state(folder);
    if (!st || !hwnd)
        return FALSE;
    return os2::wps::Watcher::get().watch(st->dirs, hwnd, msg) ? TRUE : FALSE;
}

// Ends the window's watches on every folder and for every message at once.
void APIENTRY WpsUnwatchFolder(HWND hwnd)
{
    os2::wps::Watcher::get().unwatch(hwnd);
}

} // extern "C"
