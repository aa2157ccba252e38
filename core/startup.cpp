/* startup.cpp - paths, command line and the shell-process check.
 *
 * Paths are cut at the first "." of the program file's name (not of the
 * whole path: dotted directories are common), or the extension is added
 * when the name has none.
 */
#include "startup.h"

#include <ctype.h>
#include <string.h>

static void WithExtension(PCSZ pszFull, PCSZ pszExtension, PCHAR pszOut, ULONG cbOut)
{
    PCSZ   pszName = strrchr(pszFull, '\\');
    PCSZ   pszDot;
    size_t cbKeep;

    pszName = pszName ? pszName + 1 : pszFull;
    pszDot = strchr(pszName, '.');
    cbKeep = pszDot ? (size_t)(pszDot - pszFull) : strlen(pszFull);
    if (cbKeep + strlen(pszExtension) + 1 > cbOut)
        cbKeep = cbOut > strlen(pszExtension) + 1 ? cbOut - strlen(pszExtension) - 1 : 0;
    memcpy(pszOut, pszFull, cbKeep);
    pszOut[cbKeep] = '\0';
    strncat(pszOut, pszExtension, cbOut - cbKeep - 1);
}

void DerivePaths(PCSZ pszModule, ULONG ulDrive, PZEQPATHS pPaths)
{
    CHAR  szFull[ZEQ_PATHBUFFER];
    PCHAR pszSlash;

    memset(pPaths, 0, sizeof(*pPaths));
    szFull[0] = '\0';
    if (pszModule[0] == '\\') {
        szFull[0] = (ulDrive >= 1 && ulDrive <= 26) ? (CHAR)('A' + ulDrive - 1) : 'C';
        szFull[1] = ':';
        szFull[2] = '\0';
    }
    strncat(szFull, pszModule, sizeof(szFull) - strlen(szFull) - 1);

    WithExtension(szFull, ".cfg", pPaths->szConfigFile, sizeof(pPaths->szConfigFile));
    WithExtension(szFull, ".ini", pPaths->szIniFile, sizeof(pPaths->szIniFile));
    WithExtension(szFull, ".hlp", pPaths->szHelpFile, sizeof(pPaths->szHelpFile));
    CopyText(pPaths->szProgramPath, szFull, sizeof(pPaths->szProgramPath));
    pszSlash = strrchr(pPaths->szProgramPath, '\\');
    if (pszSlash != NULL)
        *pszSlash = '\0';
}

static BOOL TokenStarts(PCSZ pszToken, PCSZ pszOption)
{
    /* "/OPTION" or "-OPTION" at the token's start. */
    if (pszToken[0] != '/' && pszToken[0] != '-')
        return FALSE;
    return strncmp(pszToken + 1, pszOption, strlen(pszOption)) == 0;
}

/* Replaces the file name of the configuration path by pszName. */
static BOOL SetConfigName(PCHAR pszConfigFile, ULONG cbConfigFile, PCSZ pszName, size_t cbName)
{
    PCHAR  pszSlash = strrchr(pszConfigFile, '\\');
    size_t cbDir = pszSlash ? (size_t)(pszSlash + 1 - pszConfigFile) : 0;

    if (cbDir + cbName + 1 > cbConfigFile || cbDir + cbName > ZEQ_PATHLEN)
        return FALSE;
    memcpy(pszConfigFile + cbDir, pszName, cbName);
    pszConfigFile[cbDir + cbName] = '\0';
    return TRUE;
}

BOOL ParseCommandLine(PCHAR pszArgs, PULONG pulStatusFlag, PULONG pulClickFlag,
                      PCHAR pszConfigFile, ULONG cbConfigFile)
{
    PCHAR pch;
    BOOL  fResult = TRUE;

    if (pszArgs == NULL)
        return TRUE;
    for (pch = pszArgs; *pch; pch++)
        *pch = (CHAR)toupper((UCHAR)*pch);

    pch = pszArgs;
    while (*pch) {
        while (*pch == ' ')
            pch++;
        if (*pch == '\0')
            break;
        if (TokenStarts(pch, "PROFILE")) {
            PCHAR pszName;
            PCHAR pszEnd;

            while (*pch && *pch != ' ')
                pch++;
            while (*pch == ' ')
                pch++;
            if (*pch == '\0')
                break;                       /* no name: the option is ignored */
            if (*pch == '"') {
                pszName = pch + 1;
                pszEnd = strchr(pszName, '"');
                if (pszEnd == NULL)
                    pszEnd = pszName + strlen(pszName);
                pch = *pszEnd ? pszEnd + 1 : pszEnd;
            } else {
                pszName = pch;
                pszEnd = pch;
                while (*pszEnd && *pszEnd != ' ')
                    pszEnd++;
                pch = pszEnd;
            }
            if (pszEnd > pszName &&
                !SetConfigName(pszConfigFile, cbConfigFile, pszName, (size_t)(pszEnd - pszName)))
                fResult = FALSE;
            continue;
        }
        if (TokenStarts(pch, "INSTALL"))
            *pulStatusFlag |= DS_INSTALL;
        else if (TokenStarts(pch, "NOAUTOSTART"))
            *pulStatusFlag |= DS_IGNOREAUTOSTART;
        else if (TokenStarts(pch, "DOUBLECLICK"))
            *pulClickFlag = WM_BUTTON1DBLCLK;
        else if (TokenStarts(pch, "SINGLECLICK"))
            *pulClickFlag = WM_BUTTON1CLICK;
        while (*pch && *pch != ' ')
            pch++;
    }
    return fResult;
}

/* The value names this program when it ends with "ZEQ.EXE" (as the shell
 * setting of the system has it), or, for the program file on Linux, when
 * its last path component is "zeq". Case does not matter. */
BOOL IsWorkplaceProcess(PCSZ pszRunWorkplace)
{
    static const CHAR szName[] = "ZEQ.EXE";
    PCSZ   pszLast;
    size_t cb;
    size_t i;

    if (pszRunWorkplace == NULL)
        return FALSE;
    cb = strlen(pszRunWorkplace);
    if (cb >= sizeof(szName) - 1) {
        for (i = 0; i < sizeof(szName) - 1; i++)
            if (toupper((UCHAR)pszRunWorkplace[cb - (sizeof(szName) - 1) + i]) != szName[i])
                break;
        if (i == sizeof(szName) - 1)
            return TRUE;
    }
    pszLast = pszRunWorkplace + cb;
    while (pszLast > pszRunWorkplace && pszLast[-1] != '/' && pszLast[-1] != '\\')
        pszLast--;
    return strlen(pszLast) == 3 && toupper((UCHAR)pszLast[0]) == 'Z' &&
           toupper((UCHAR)pszLast[1]) == 'E' && toupper((UCHAR)pszLast[2]) == 'Q';
}
