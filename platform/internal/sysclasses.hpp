// sysclasses.hpp - registration of the system's window classes.
//
// WinInitialize registers the public classes of each area once per process
// through these entries.
#pragma once

#include "os2def.h"

namespace os2 {

// Frame, title bar helpers and the window manager's own private classes.
void registerFrameClasses(HAB hab);
// WC_BUTTON, WC_STATIC, WC_ENTRYFIELD, WC_LISTBOX, WC_SCROLLBAR,
// WC_TITLEBAR, WC_COMBOBOX, WC_SPINBUTTON, WC_MLE, ...
void registerControlClasses(HAB hab);
// WC_MENU and the dialog, message-box and help windows' classes.
void registerMenuClasses(HAB hab);

} // namespace os2
