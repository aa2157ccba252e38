// resources.hpp - resources of a module (the program or a shared library).
//
// Every module that has resources links in a table of ResourceEntry built
// from its declarations under resources/; the table is found by module
// handle. Data formats by type:
//   RT_DIALOG     the dialog template structure of pmdlg.h's loader
//   RT_MENU       the menu template structure of pmmenu.h's loader
//   RT_ACCELTABLE an ACCELTABLE record (pmwin.h layout)
//   RT_POINTER,   the bytes of an OS/2 or Windows pointer, icon or
//   RT_BITMAP     bitmap file (BMP / ICO / PTR), decoded by the GPI
//   RT_HELPTABLE, RT_HELPSUBTABLE  the help manager's table records
//   RT_STRING, RT_MESSAGE          NUL-terminated text
#pragma once

#include "os2def.h"

namespace os2 {

struct ResourceEntry {
    ULONG type;        // RT_*
    ULONG id;
    const void *data;
    ULONG size;        // bytes of data, 0 for structured templates
};

// The resource (type, id) of module hmod (NULLHANDLE: the program itself),
// or nullptr.
const ResourceEntry *findResource(HMODULE hmod, ULONG type, ULONG id);

} // namespace os2
