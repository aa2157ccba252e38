// prfpath.cpp - profile names to host paths, the well-known profiles, and
// error reporting through the window manager.
#include "prfpath.hpp"

#include "dosinternal.hpp"
#include "settings.hpp"
#include "wm.hpp"

#include <pwd.h>
#include <unistd.h>

namespace os2::prf {

std::string profileHostPath(const char *name)
{
    // Drive letters, backslashes, the current directory of the drive and
    // case-insensitive names, as every other file of the system.
    std::string host;
    if (!name || !*name || os2::hostPath(name, host) != 0)
        return std::string();
    return host;
}

std::string wellKnownProfilePath(bool system)
{
    std::string dir = setting("XDG_CONFIG_HOME");
    if (dir.empty()) {
        std::string home = setting("HOME");
        if (home.empty())
            if (const struct passwd *pw = ::getpwuid(::getuid()))
                home = pw->pw_dir ? pw->pw_dir : "";
        if (home.empty())
            return std::string();
        dir = home + "/.config";
    }
    return dir + (system ? "/os2/OS2SYS.INI" : "/os2/OS2.INI");
}

void setError(ULONG code)
{
    os2::wmSetError(code, SEVERITY_ERROR);
}

} // namespace os2::prf
