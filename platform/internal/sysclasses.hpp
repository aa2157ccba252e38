// sysclasses.hpp - registration of the system's window classes.
//
// WinInitialize registers the public classes of each area once per process
// through these entries. They are weak so that an area that is not linked
// (or not written yet) simply contributes no classes.
#pragma once

#include "os2def.h"

namespace os2 {

// Frame, title bar helpers and the window manager's own private classes.
void registerFrameClasses(HAB hab) __attribute__((weak));
// WC_BUTTON, WC_STATIC, WC_ENTRYFIELD, WC_LISTBOX, WC_SCROLLBAR,
// WC_TITLEBAR, WC_COMBOBOX, WC_SPINBUTTON, WC_MLE, ...
void registerControlClasses(HAB hab) __attribute__((weak));
// WC_MENU and the dialog, message-box and help windows' classes.
void registerMenuClasses(HAB hab) __attribute__((weak));

} // namespace os2
