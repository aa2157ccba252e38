/* configwriter.cpp - writes the menu tree to the configuration file.
 *
 * The file is written beside the old one and replaces it in one step only
 * when it is complete, on disk, and every write succeeded, so a crash or a
 * full disk while saving never costs the user the menu saved before. The levels are
 * walked without recursion, as the reader reads them.
 */
#define ZEQ_UNIT "Zeq - Configuration Writer " ZEQ_VERSION

#include <stdio.h>
#include <string.h>

#include "zeqmain.h"
#include "reporters.h"
#include "menutree.h"
#include "configfile.h"


static const struct {
    PCSZ   pszName;
    USHORT usFlag;
} aControlFlags[] = {
    { "SSF_CONTROL_INVISIBLE", SSF_CONTROL_INVISIBLE },
    { "SSF_CONTROL_MAXIMIZE", SSF_CONTROL_MAXIMIZE },
    { "SSF_CONTROL_MINIMIZE", SSF_CONTROL_MINIMIZE },
    { "SSF_CONTROL_NOAUTOCLOSE", SSF_CONTROL_NOAUTOCLOSE },
    { "SSF_CONTROL_AUTOSTART", SSF_CONTROL_AUTOSTART },
    { "SSF_CONTROL_SETPOS", SSF_CONTROL_SETPOS },
};

static VOID WriteProgramEntry(FILE *pFile, PMENUDATA pMD)
{
    size_t i;

    fputs("MENUITEM\n", pFile);
    fprintf(pFile, "PgmTitle: %s\n", pMD->PgmTitle);
    if (strcmp(pMD->WindowTitle, pMD->PgmTitle) != 0)
        fprintf(pFile, "WindowTitle: %s\n", pMD->WindowTitle);
    if (*pMD->PgmName)
        fprintf(pFile, "PgmName: %s\n", pMD->PgmName);
    if (*pMD->PgmDirectory)
        fprintf(pFile, "PgmDirectory: %s\n", pMD->PgmDirectory);
    if (*pMD->PgmInputs)
        fprintf(pFile, "PgmInputs: %s\n", pMD->PgmInputs);
    if (*pMD->PgmDosSettings && SessionKeepsDosSettings(pMD->SessionType)) {
        fputs("DOSSETTINGS BEGIN\n", pFile);
        fputs(pMD->PgmDosSettings, pFile);
        fputs("DOSSETTINGS END\n", pFile);
    }
    if (*pMD->PgmEnvironment && SessionKeepsEnvironment(pMD->SessionType)) {
        fputs("ENVIRONMENT BEGIN\n", pFile);
        fputs(pMD->PgmEnvironment, pFile);
        fputs("ENVIRONMENT END\n", pFile);
    }
    if (pMD->SessionType) {
        PCSZ pszName = "";
        for (i = 0; i < ulCfgSessionTypes; i++)
            if (aCfgSessionTypes[i].usValue == pMD->SessionType) {
                pszName = aCfgSessionTypes[i].pszName;
                break;
            }
        fprintf(pFile, "SessionType: %s\n", pszName);
    }
    if (pMD->PgmControl) {
        fputs("PgmControl:", pFile);
        for (i = 0; i < sizeof(aControlFlags) / sizeof(aControlFlags[0]); i++)
            if (pMD->PgmControl & aControlFlags[i].usFlag)
                fprintf(pFile, " %s", aControlFlags[i].pszName);
        fputs("\n", pFile);
    }
    if (pMD->FgBg & SSF_FGBG_BACK)
        fputs("FgBg: SSF_FGBG_BACK\n", pFile);
    if (pMD->PgmControl & SSF_CONTROL_SETPOS) {
        fprintf(pFile, "InitXPos: %ld\n", (long)pMD->InitXPos);
        fprintf(pFile, "InitYPos: %ld\n", (long)pMD->InitYPos);
        fprintf(pFile, "InitXSize: %lu\n", (unsigned long)(ULONG)(LONG)pMD->InitXSize);
        fprintf(pFile, "InitYSize: %lu\n", (unsigned long)(ULONG)(LONG)pMD->InitYSize);
    }
    if (pMD->WindowControl & WC_NOMOVE)
        fputs("WindowControl: SWP_NOMOVE\n", pFile);
    if (pMD->KeyData) {
        if (pMD->KeyControl == KC_CTRL)
            fputs("KeyControl: KC_CTRL\n", pFile);
        if (pMD->KeyControl == KC_ALT)
            fputs("KeyControl: KC_ALT\n", pFile);
        if (pMD->WindowControl & SWP_MAXIMIZE)
            fputs("WindowControl: SWP_MAXIMIZE\n", pFile);
        if (pMD->WindowControl & SWP_RESTORE)
            fputs("WindowControl: SWP_RESTORE\n", pFile);
        fprintf(pFile, "KeyData: %c\n", (char)(pMD->KeyData & 0xff));
    }
    if (pMD->PriorityClass || pMD->PriorityDelta) {
        fprintf(pFile, "PriorityClass: %lu\n", (unsigned long)pMD->PriorityClass);
        fprintf(pFile, "PriorityDelta: %ld\n", (long)pMD->PriorityDelta);
    }
}

BOOL SaveMenuData(PMENUDATA pFirst)
{
    FILE *pFile = HookParameters.pConfigFile;
    PMENUDATA pMD = pFirst;
    ULONG ulDepth = 0;

    if (!pFile)
        return FALSE;
    MenuTreeLock();
    while (pMD) {
        switch (pMD->Item) {
        case ENTRY_SUBMENU:
            fputs("SUBMENU BEGIN\n", pFile);
            fprintf(pFile, "PgmTitle: %s\n", pMD->PgmTitle);
            if (pMD->Submenu) {
                ulDepth++;
                pMD = pMD->Submenu;
                continue;
            }
            fputs("SUBMENU END\n", pFile);
            break;
        case ENTRY_PROGRAM:
            WriteProgramEntry(pFile, pMD);
            break;
        case ENTRY_CONTROL:
            fputs("MENUCONTROL\n", pFile);
            fprintf(pFile, "PgmTitle: %s\n", pMD->PgmTitle);
            break;
        default:
            break;
        }
        /* At the end of a level its submenu is closed and the walk goes on
         * behind it. */
        while (pMD && !pMD->Next && ulDepth) {
            ulDepth--;
            pMD = ParentMenuData(pMD);
            fputs("SUBMENU END\n", pFile);
        }
        pMD = pMD ? pMD->Next : NULL;
    }
    MenuTreeUnlock();
    return !ferror(pFile);
}

BOOL SaveConfiguration(HWND hwndOwner)
{
    FILE *pFile;
    BOOL  fOk;

    /* The runtime's save stream: a new file beside the one the name leads
     * to, in its place in one step only when every write succeeded. */
    pFile = os2_fopen_save(szConfigFile, "w");
    fOk = pFile != NULL;
    if (fOk) {
        HookParameters.pConfigFile = pFile;
        fOk = fputs("PROFILE START\n", pFile) >= 0;
        fOk = SaveMenuData(HookParameters.pMenuRoot) && fOk;
        fOk = fputs("PROFILE END\n", pFile) >= 0 && fOk;
        HookParameters.pConfigFile = NULL;
        /* The file saved before stays beside the new one as one backup
         * generation (zeq.cfg.bak), so a menu saved by mistake can be got
         * back; it is kept in the same step that puts the new one in place. */
        fOk = os2_fclose_save(pFile, fOk, CFG_BACKUP_SUFFIX) == 0 && fOk;
    }
    if (!fOk)
        USERINFO(hwndOwner, IDMB_CONFIGFILE, MB_MOVEABLE | MB_HELP | MB_INFORMATION, CFG_TEXT_NOSAVE);
    return fOk;
}
