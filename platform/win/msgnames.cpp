// Message names for traces and test dumps, from the same tables as the ids.
#include "os2.h"

namespace {
struct MsgName { ULONG id; PCSZ name; };
const MsgName kNames[] = {
#define OS2_MSG(name, value) {(ULONG)(value), #name},
#include "os2msgs_win.def"
#include "os2msgs_ctl.def"
#include "os2msgs_menu.def"
#include "os2msgs_stddlg.def"
#include "os2msgs_drg.def"
#include "os2msgs_cnr.def"
#undef OS2_MSG
  {0, nullptr}
};
}

extern "C" PCSZ APIENTRY WinMessageName(ULONG msg)
{
    for (const MsgName &m : kNames)
        if (m.name && m.id == msg)
            return m.name;
    return nullptr;
}
