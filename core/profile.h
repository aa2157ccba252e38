/* profile.h - loading and saving the settings in the program's profile. */
#ifndef PROFILE_H
#define PROFILE_H

#include "zeq.h"

#define PROFILE_LOAD            1
#define PROFILE_SAVE            0

#define PRF_APP_DESKTOP         "Zeq Desktop Configuration"
#define PRF_APP_SPOOLER         "Zeq Spooler Configuration"

/* Loads (ulMode PROFILE_LOAD) or saves (any other mode) every setting of
 * HookParameters. Returns 1 when every key was read or written, else 0. */
ULONG AccessProfile(PCSZ pszProfile, ULONG ulMode);
/* Puts every profile setting of HookParameters to its default. */
void  ProfileDefaults(void);

#endif /* PROFILE_H */
