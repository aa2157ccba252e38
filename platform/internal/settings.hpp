// settings.hpp - the platform's own settings, read from the environment.
//
//   OS2_DRIVER         memory | x11 (default: x11 when $DISPLAY is set)
//   OS2_SCREEN         memory driver screen size, "1024x768"
//   OS2_DRIVES         drive map, "C:=/" by default, "C:=/;D:=/home/u"
//   OS2_MSGBOX_LOG     file receiving one line per message box shown
//   OS2_MSGBOX_ANSWER  "default": every box is answered with its default
//   OS2_DUMP           file the window-tree dump (SIGUSR1) goes to
//   OS2_RUNNER_*       session runners (see the session launcher)
//   OS2_SHUTDOWN_CMD   command run by DosShutdown after sync (none)
//   OS2_OPENER         program opening objects for OPEN=DEFAULT (xdg-open)
#pragma once

#include <cstdlib>
#include <string>

namespace os2 {

inline std::string setting(const char *name, const char *fallback = "")
{
    const char *v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string(fallback);
}

} // namespace os2
