/* os2.h - the OS/2 API of the platform, all of it.
 * The INCL_* selectors of OS/2 programs are accepted and ignored: every
 * declaration is always visible.
 */
#ifndef OS2_H
#define OS2_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"
#include "os2msgs.h"
#include "bseerr.h"
#include "bsedos.h"
#include "pmerr.h"
#include "pmwin.h"
#include "pmframe.h"
#include "pmgpi.h"
#include "pmwindraw.h"
#include "pmctrl.h"
#include "pmcnr.h"
#include "pmmenu.h"
#include "pmdlg.h"
#include "pmhelp.h"
#include "pmprf.h"
#include "pmshl.h"
#include "pmstddlg.h"
#include "pmdrg.h"
#include "pmspl.h"
#include "pmwp.h"
#include "pmdesk.h"
#include "os2rtl.h"

#pragma GCC visibility pop
#endif /* OS2_H */
