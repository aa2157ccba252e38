// doscall1.cpp - DOSCALL1, the control program's module of 16-bit-style
// entries; the platform has the two that set and query the extended
// LIBPATH (a string and a flag word, BEGIN_LIBPATH or END_LIBPATH).
#include "os2.h"
#include "os2module.h"

extern "C" {

APIRET APIENTRY16 DOSSETEXTLIBPATH(PCSZ pszExtLIBPATH, ULONG flags)
{
    return DosSetExtLIBPATH(pszExtLIBPATH, flags);
}

APIRET APIENTRY16 DOSQUERYEXTLIBPATH(PSZ pszExtLIBPATH, ULONG flags)
{
    return DosQueryExtLIBPATH(pszExtLIBPATH, flags);
}

} // extern "C"

OS2_ORDINALS_BEGIN
    OS2_ORDINAL(998, DOSSETEXTLIBPATH)
    OS2_ORDINAL(999, DOSQUERYEXTLIBPATH)
OS2_ORDINALS_END
