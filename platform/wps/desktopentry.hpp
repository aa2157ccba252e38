// desktopentry.hpp - desktop entries as the object model reads them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace os2::wps {

// A desktop entry as far as the object model uses it. A key that is
// missing or unreadable leaves its field empty; problem says why the entry
// (or its Exec) was not usable.
struct DesktopEntry {
    bool loaded = false;            // the file parsed as a key file
    std::string type;               // "Application", "Directory", ...
    std::string name;               // Name, in the locale's language where given
    std::string icon;
    std::string path;               // Path (host directory)
    std::string objectId;           // X-OS2-ObjectID
    bool terminal = false, noDisplay = false, hidden = false;
    bool execValid = false;         // Exec present and well-formed
    std::vector<std::string> argv;  // Exec split, field codes still in place
    std::vector<std::string> order; // X-OS2-Order of a .directory entry
    std::string problem;
};

// Largest desktop entry read; bigger files are not desktop entries.
constexpr size_t MAX_ENTRY_BYTES = 256 * 1024;

DesktopEntry readDesktopEntry(const std::string &hostPath);
// Writes one key of the [Desktop Entry] group, keeping the rest of the file.
bool writeDesktopEntryKey(const std::string &hostPath, const char *key, const std::string &value);
// Exec split into arguments as the Desktop Entry Specification quotes them;
// false when the quoting is broken.
bool splitExec(const std::string &exec, std::vector<std::string> &argv);
// The arguments with field codes expanded for a start without files; false
// when an argument holds a field code that desktop entries do not define.
bool expandFieldCodes(const DesktopEntry &e, const std::string &entryPath,
                      std::vector<std::string> &args);
// One parameter string for the session starter (blanks separate, double
// quotes group, \" is a quote).
std::string joinParameters(const std::vector<std::string> &args, size_t from);

} // namespace os2::wps
