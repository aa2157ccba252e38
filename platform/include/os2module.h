/* os2module.h - how a shared library of the platform exports by ordinal.
 *
 * A module (ZEQHOOK, DOSCALL1, ...) lists its exports once:
 *
 *     OS2_ORDINALS_BEGIN
 *         OS2_ORDINAL(1, ZEQDLL_SetParameters)
 *         ...
 *     OS2_ORDINALS_END
 *
 * DosQueryProcAddr(hmod, ordinal, NULL, &pfn) finds an export in that
 * table; by name it looks the symbol up directly. Data exports (a shared
 * record) are found by name.
 */
#ifndef OS2MODULE_H
#define OS2MODULE_H
#pragma GCC visibility push(default)   /* the library exports what is declared here */

#include "os2def.h"

typedef struct _OS2ORDINAL {
    ULONG ordinal;       /* 0 ends the table */
    PCSZ  pszName;
    PFN   pfn;
} OS2ORDINAL, *POS2ORDINAL;

/* The symbol every module's ordinal table is exported under. */
#define OS2_ORDINAL_TABLE_SYMBOL "os2_ordinals"

/* Every module exports its table under the same name, found per module
 * by dlsym on that module's handle. The section of its own keeps the table
 * out of AddressSanitizer's one-definition check, which would take two
 * modules' tables for one global defined twice. */
#define OS2_ORDINALS_BEGIN \
    OS2_EXTERN_C __attribute__((visibility("default"), section(".data.rel.ro.os2_ordinals"))) \
    const OS2ORDINAL os2_ordinals[] = {
#define OS2_ORDINAL(ord, fn) { (ord), #fn, (PFN)(fn) },
#define OS2_ORDINALS_END { 0, NULL, NULL } };

#pragma GCC visibility pop
#endif /* OS2MODULE_H */
