/* os2.h - the OS/2 API of the platform, all of it.
 * The INCL_* selectors of OS/2 programs are accepted and ignored: every
 * declaration is always visible.
 */
#ifndef OS2_H
#define OS2_H

#include "os2def.h"
#include "os2msgs.h"
#if __has_include("bseerr.h")
#include "bseerr.h"
#endif
#if __has_include("bsedos.h")
#include "bsedos.h"
#endif
#if __has_include("pmerr.h")
#include "pmerr.h"
#endif
#if __has_include("pmwin.h")
#include "pmwin.h"
#endif
#if __has_include("pmframe.h")
#include "pmframe.h"
#endif
#if __has_include("pmgpi.h")
#include "pmgpi.h"
#endif
#if __has_include("pmwindraw.h")
#include "pmwindraw.h"
#endif
#if __has_include("pmctrl.h")
#include "pmctrl.h"
#endif
#if __has_include("pmmenu.h")
#include "pmmenu.h"
#endif
#if __has_include("pmdlg.h")
#include "pmdlg.h"
#endif
#if __has_include("pmhelp.h")
#include "pmhelp.h"
#endif
#if __has_include("pmprf.h")
#include "pmprf.h"
#endif
#if __has_include("pmshl.h")
#include "pmshl.h"
#endif
#if __has_include("pmdrg.h")
#include "pmdrg.h"
#endif
#if __has_include("pmwp.h")
#include "pmwp.h"
#endif
#if __has_include("pmspl.h")
#include "pmspl.h"
#endif
#if __has_include("pmdesk.h")
#include "pmdesk.h"
#endif
#if __has_include("os2rtl.h")
#include "os2rtl.h"
#endif

#endif /* OS2_H */
