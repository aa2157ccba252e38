// The desktop entry reader on arbitrary bytes: it must never crash, leak or
// hang, and the parameters it makes of an Exec line must come back as the
// same arguments when the session starter splits them (blanks separate,
// double quotes group, \" is a quote, other backslashes stay).
#include "desktopentry.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::vector<std::string> starterSplit(const std::string &s)
{
    std::vector<std::string> out;
    std::string cur;
    bool any = false, quoted = false;
    for (size_t i = 0; i <= s.size(); i++) {
        char c = i < s.size() ? s[i] : 0;
        if (c == 0 || (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))) {
            if (any)
                out.push_back(cur);
            cur.clear();
            any = false;
            if (c == 0)
                break;
        } else if (c == '\\' && i + 1 < s.size() && s[i + 1] == '"') {
            cur += '"';
            i++;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = "/tmp/zeq-desktopentry-fuzz-" + std::to_string(getpid()) + ".desktop";
    std::string text(reinterpret_cast<const char *>(data), size);
    if (text.find('\0') != std::string::npos)
        text.resize(text.find('\0'));   // an Exec value never holds a NUL
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    os2::wps::DesktopEntry e = os2::wps::readDesktopEntry(path);
    std::vector<std::string> args;
    if (e.execValid && os2::wps::expandFieldCodes(e, path, args)) {
        std::vector<std::string> back = starterSplit(os2::wps::joinParameters(args, 0));
        if (back != args)
            std::abort();
    }
    // The raw bytes as an Exec line too.
    os2::wps::DesktopEntry raw;
    if (os2::wps::splitExec(text, raw.argv) && os2::wps::expandFieldCodes(raw, path, args)) {
        if (starterSplit(os2::wps::joinParameters(args, 0)) != args)
            std::abort();
    }
    if (e.loaded)
        os2::wps::writeDesktopEntryKey(path, "X-OS2-ObjectID", "<FUZZ>");
    unlink(path.c_str());
    return 0;
}
