// Fuzz target: the program's command-line parser. Whatever the text, the
// configuration path stays a terminated string inside its buffer and only
// the documented bits are set.
#include "startup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<char> args(data, data + size);
    args.push_back('\0');
    char cfg[ZEQ_PATHBUFFER] = "C:\\ZEQ\\ZEQ.cfg";
    ULONG status = 0, click = 0;
    ParseCommandLine(args.data(), &status, &click, cfg, sizeof cfg);
    if (strnlen(cfg, sizeof cfg) >= sizeof cfg)
        abort();
    if (status & ~(DS_INSTALL | DS_IGNOREAUTOSTART))
        abort();
    if (click != 0 && click != WM_BUTTON1DBLCLK && click != WM_BUTTON1CLICK)
        abort();
    return 0;
}
