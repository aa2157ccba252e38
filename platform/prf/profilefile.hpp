// profilefile.hpp - one profile file on disk and its in-memory state.
//
// Every change is saved at once and whole: the new image goes to a
// temporary file in the same directory, is synced and renamed over the old
// file, under an exclusive lock on the directory so that two processes
// never interleave their saves. Before a change (and before a query) the
// file is re-read when another process has replaced it since.
#pragma once

#include "iniformat.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace os2::prf {

class ProfileFile {
public:
    // hostPath: absolute host path. createDirs: make the directory on the
    // first save (the user and system profiles).
    ProfileFile(std::string hostPath, bool createDirs);

    const std::string &path() const { return path_; }

    // Reads the file if it exists; false only when it exists and cannot be
    // opened or read at all (a directory, no permission).
    bool load();

    // Runs fn on a current snapshot under the state lock.
    void read(const std::function<void(const IniData &)> &fn);

    enum class Change { Save, Unchanged, Refuse };

    // Applies change to a copy of the current state and saves the copy; the
    // state becomes the copy only when the save succeeded. Unchanged and
    // Refuse write nothing (update returns true and false). errorOut gets
    // the reason of a failure: 0 when change refused, else an errno value.
    bool update(const std::function<Change(IniData &)> &change, int *errorOut);

private:
    struct Stamp {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        int64_t mtimeNs = 0;
        bool operator==(const Stamp &) const = default;
    };

    Stamp stampNow() const;
    bool loadLocked();
    bool refreshLocked();
    int saveLocked(const std::string &image);

    std::string path_;
    std::string dir_;
    bool createDirs_;
    std::mutex mutex_;
    IniData data_;
    Stamp stamp_;
};

// The one state per file in this process: handles to the same file share it.
std::shared_ptr<ProfileFile> openProfileFile(const std::string &hostPath, bool createDirs,
                                             int *errorOut);

} // namespace os2::prf
