/* os2msgs.h - message ids, listed once.
 *
 * Each area lists its messages in a table file os2msgs_<area>.def as
 * OS2_MSG(name, value) lines. This header turns the tables into the
 * constants; WinMessageName() (os2test/trace use) turns a value back into
 * its name for traces and test dumps.
 */
#ifndef OS2MSGS_H
#define OS2MSGS_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"

enum os2_message_ids {
#define OS2_MSG(name, value) name = (value),
#include "os2msgs_win.def"
#include "os2msgs_ctl.def"
#include "os2msgs_menu.def"
#include "os2msgs_stddlg.def"
#include "os2msgs_drg.def"
#include "os2msgs_cnr.def"
#undef OS2_MSG
  OS2_MSG_LAST_ENUM_
};

OS2_BEGIN_DECLS
/* The name of a message id ("WM_PAINT"), or NULL when it is none the
 * platform lists. Platform extension, used by traces and tests. */
PCSZ APIENTRY WinMessageName(ULONG msg);
OS2_END_DECLS

#pragma GCC visibility pop
#endif /* OS2MSGS_H */
