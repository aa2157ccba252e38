// The executable-header reader of DosQueryAppType on arbitrary bytes: it
// must never crash, hang or read outside the file, whatever its offsets
// and counts claim; the answer is a type or an error, nothing else.
#include "dosimpl.hpp"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

// The two pieces of the control program the reader leans on.
namespace os2::dos {
ULONG fromErrno(int err) { return err == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED; }
std::string onPath(const std::string &) { return std::string(); }
} // namespace os2::dos

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = [] {
        setenv("XDG_DATA_DIRS", "/nonexistent", 1);
        setenv("XDG_DATA_HOME", "/nonexistent", 1);
        return "/tmp/zeq-apptype-fuzz-" + std::to_string(getpid());
    }();
    static const bool cleanup = [] { return std::atexit([] { unlink(path.c_str()); }) == 0; }();
    (void)cleanup;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return 0;
    bool whole = size == 0 || write(fd, data, size) == (ssize_t)size;
    close(fd);
    if (!whole)
        return 0;
    ULONG flags = 0xdeadbeef;
    ULONG rc = os2::dos::queryAppType(path, &flags);
    if (rc == NO_ERROR && flags == 0xdeadbeef)
        std::abort();          // a type answered without one
    return 0;
}
