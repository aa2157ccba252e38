/* startup.h - the start-up steps that decide from outside input: paths,
 * command line and the shell-process check. */
#ifndef STARTUP_H
#define STARTUP_H

#include "zeq.h"

#define ZEQ_PATHBUFFER          261

typedef struct _ZEQPATHS {
    CHAR szConfigFile[ZEQ_PATHBUFFER];
    CHAR szIniFile[ZEQ_PATHBUFFER];
    CHAR szHelpFile[ZEQ_PATHBUFFER];
    CHAR szProgramPath[ZEQ_PATHBUFFER];
} ZEQPATHS, *PZEQPATHS;

/* Derives the four paths from the program file's full name. ulDrive is
 * the current default drive (1 = A:), 0 when it could not be queried. */
void DerivePaths(PCSZ pszModule, ULONG ulDrive, PZEQPATHS pPaths);

/* Applies the command line (the text after the program name) to the
 * status and click flags and, for /PROFILE, to the configuration path.
 * The text is upper-cased in place. Returns FALSE when a /PROFILE name was
 * refused because the path would not fit. */
BOOL ParseCommandLine(PCHAR pszArgs, PULONG pulStatusFlag, PULONG pulClickFlag,
                      PCHAR pszConfigFile, ULONG cbConfigFile);

/* TRUE when RUNWORKPLACE names this program as the shell process. */
BOOL IsWorkplaceProcess(PCSZ pszRunWorkplace);

#endif /* STARTUP_H */
