// ctlclasses.hpp - the window procedures of the standard control classes,
// registered by registerControlClasses.
#pragma once

#include "os2.h"

namespace os2::ctl {

PFNWP buttonWindowProc();
PFNWP staticWindowProc();
PFNWP entryFieldWindowProc();
PFNWP listBoxWindowProc();
PFNWP scrollBarWindowProc();
PFNWP titleBarWindowProc();
PFNWP spinButtonWindowProc();
PFNWP comboBoxWindowProc();
PFNWP mleWindowProc();
PFNWP notebookWindowProc();
PFNWP containerWindowProc();

} // namespace os2::ctl
