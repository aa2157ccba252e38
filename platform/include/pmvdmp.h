/* pmvdmp.h - the DOS settings entry of the system module PMVDMP.
 *
 * Ordinal 11 shows the system's DOS settings dialog on a settings list (a
 * sequence of NUL-terminated "NAME=value" strings, cbSettings bytes; a
 * value of several lines holds LF between them). It answers a new list in
 * the same form, allocated with DosAllocMem (the caller releases it with
 * DosFreeMem) and its size in *pcbResult, or NULL when the user cancelled
 * or the list could not be built. *pusReserved is 0 on entry and is not
 * read.
 */
#ifndef PMVDMP_H
#define PMVDMP_H

#include "os2def.h"

#define PMVDMP_MODULE           "PMVDMP"
#define PMVDMP_ORD_DOSSETTINGS  11

typedef PSZ (APIENTRY *PFNDOSSETTINGS)(HWND hwndParent, HWND hwndOwner, PSZ pSettings,
                                       USHORT cbSettings, PUSHORT pcbResult, PUSHORT pusReserved);

#endif /* PMVDMP_H */
