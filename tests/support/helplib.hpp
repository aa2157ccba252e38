// helplib.hpp - a help instance on the program's help library as built
// (bin/zeq.hlp), for tests that show its panels.
#pragma once

#include "os2.h"

#include <cstring>
#include <string>

namespace os2test {

// The instance, or NULLHANDLE with the help manager's code in *pulCode.
inline HWND CreateProgramHelp(HAB hab, ULONG *pulCode = nullptr)
{
    HELPINIT hi;
    std::memset(&hi, 0, sizeof(hi));
    hi.cb = sizeof(hi);
    hi.pszHelpWindowTitle = (PSZ)"";
    std::string library = std::string(ZEQ_BIN_DIR) + "/zeq.hlp";
    hi.pszHelpLibraryName = library.data();
    HWND hwndHelp = WinCreateHelpInstance(hab, &hi);
    if (pulCode)
        *pulCode = hi.ulReturnCode;
    return hwndHelp;
}

} // namespace os2test
