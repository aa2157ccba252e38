/* configreader_ref.cpp - the configuration reader as it was before it read
 * in blocks and matched keywords in one pass: a keyword search per rule
 * and line, lines through fgets. Kept as the reference of the differential
 * fuzz target; its public names are renamed so that it links beside the
 * reader in use.
 */
#define LoadMenuData        RefLoadMenuData
#define ReadConfiguration   RefReadConfiguration
#define aCfgSessionTypes    aRefCfgSessionTypes
#define ulCfgSessionTypes   ulRefCfgSessionTypes
#define ZEQ_UNIT "Zeq - Configuration Reader " ZEQ_VERSION

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zeqmain.h"
#include "reporters.h"
#include "menutree.h"
#include "popupmenu.h"
#include "configfile.h"

// State of one load, shared by every routine that reads lines. A routine that reads ahead leaves
// the unhandled line in szLine, where its caller tests it next.
typedef struct _READER {
    FILE *pFile;
    // Set once a read yields nothing, not on the last line itself, so a last line without a line
    // end is still handled.
    BOOL  fEof;
    CHAR  szLine[CFG_LINE_SIZE];
} READER, *PREADER;

// One name can begin another (PROG_31_ENH and PROG_31_ENHSEAMLESSCOMMON), so the lookup takes the
// longest match and the order here does not matter.
const CFGNAMEDVALUE aCfgSessionTypes[] = {
    { "PROG_FULLSCREEN", 1 },           { "PROG_WINDOWABLEVIO", 2 },
    { "PROG_PM", 3 },                   { "PROG_VDM", 4 },
    { "PROG_WINDOWEDVDM", 7 },          { "PROG_WINDOW_REAL", 10 },
    { "PROG_WINDOW_PROT", 11 },         { "PROG_31_STDSEAMLESSCOMMON", 16 },
    { "PROG_31_ENHSEAMLESSCOMMON", 18 }, { "PROG_31_ENH", 19 },
    { "PROG_WPSOBJECT", 21 },
};
const ULONG ulCfgSessionTypes = sizeof(aCfgSessionTypes) / sizeof(aCfgSessionTypes[0]);

static const struct {
    PCSZ   pszName;
    USHORT usFlag;
} aControlFlags[] = {
    { "SSF_CONTROL_VISIBLE", SSF_CONTROL_VISIBLE },
    { "SSF_CONTROL_INVISIBLE", SSF_CONTROL_INVISIBLE },
    { "SSF_CONTROL_MAXIMIZE", SSF_CONTROL_MAXIMIZE },
    { "SSF_CONTROL_MINIMIZE", SSF_CONTROL_MINIMIZE },
    { "SSF_CONTROL_NOAUTOCLOSE", SSF_CONTROL_NOAUTOCLOSE },
    { "SSF_CONTROL_AUTOSTART", SSF_CONTROL_AUTOSTART },
    { "SSF_CONTROL_SETPOS", SSF_CONTROL_SETPOS },
};

/* The nine control texts in the order they are compared; id 0 takes the
 * next id of MenuDataId. */
static const struct {
    PCSZ  pszText;
    // NULL where only the exact text may match.
    PCSZ  pszAbbreviation;
    ULONG id;
} aControls[] = {
    { CTRL_CONFIGMENU, "Menu", ID_CONFIGMENU },
    { CTRL_CONFIGDESKTOP, "Desktop", ID_CONFIGDESKTOP },
    { CTRL_ABOUT, "About", ID_ABOUT },
    { CTRL_SHUTDOWN, "ShutDown", ID_SHUTDOWN },
    { CTRL_HELP, "Help", ID_HELP },
    { CTRL_SPOOLER, "Spooler", ID_SPOOLER },
    { CTRL_EXIT, "Exit", ID_EXIT },
    { CTRL_BREAKSEPARATOR, NULL, 0 },
    { CTRL_SEPARATOR, NULL, 0 },
};

// A line longer than the buffer arrives in pieces, each handled as a line of its own. At the end
// szLine is emptied, so no keyword of the previous line can match again.
static BOOL ReadLine(PREADER pR)
{
    if (pR->fEof || !fgets(pR->szLine, sizeof(pR->szLine), pR->pFile)) {
        pR->szLine[0] = '\0';
        pR->fEof = TRUE;
        return FALSE;
    }
    return TRUE;
}

// Case counts, and the word may stand anywhere in the line, in its value too.
static BOOL LineHas(PCSZ pszLine, PCSZ pszWord)
{
    return strstr(pszLine, pszWord) != NULL;
}

static VOID StripLineEnd(PSZ psz)
{
    size_t cb = strlen(psz);

    if (cb && psz[cb - 1] == '\n')
        psz[cb - 1] = '\0';
}

static PCSZ SkipBlanks(PCSZ psz)
{
    while (*psz == ' ')
        psz++;
    return psz;
}

static PCSZ TitleValue(PCSZ pszLine)
{
    PCSZ p = strchr(pszLine, ' ');

    return p ? SkipBlanks(p + 1) : "";
}

// The value starts after the first blank behind the first colon: "PgmName: C:\A B.EXE" gives "C:\A
// B.EXE". Without a colon, or without a blank behind it, the value is empty but never NULL, so
// callers can search it unchecked.
static PCSZ KeywordValue(PCSZ pszLine)
{
    PCSZ p = strchr(pszLine, ':');

    if (!p)
        return "";
    p = strchr(p, ' ');
    return p ? SkipBlanks(p + 1) : "";
}

/* Optional blanks, an optional sign, digits; no digits read as 0. Kept
 * to 32 bits (wrapping) before the caller keeps 16 of them. */
static LONG DecimalValue(PCSZ psz)
{
    // Unsigned, so that overflow wraps in a defined way. "-12x" stops at the x and gives -12;
    // "70000" cut to 16 bits by the caller gives 4464.
    ULONG ul = 0;
    BOOL fNegative = FALSE;

    psz = SkipBlanks(psz);
    if (*psz == '-' || *psz == '+')
        fNegative = *psz++ == '-';
    while (*psz >= '0' && *psz <= '9')
        ul = ul * 10 + (ULONG)(*psz++ - '0');
    return fNegative ? (LONG)(0 - ul) : (LONG)ul;
}

// Replaces a text the node owns; the old one must come from malloc or be NULL. The copy is made
// before the old text is freed, and when memory runs out the old text stays.
static VOID SetText(PSZ *ppsz, PCSZ pszValue)
{
    size_t cb = strlen(pszValue);
    PSZ pszNew = (PSZ)malloc(cb + 1);

    if (!pszNew)
        return;
    memcpy(pszNew, pszValue, cb + 1);
    free(*ppsz);
    *ppsz = pszNew;
}

/* Reads a settings block up to the line holding pszEnd (consumed) or the
 * end of the file; every line stored ends in one CR LF. */
static VOID ReadSettings(PREADER pR, PSZ *ppszField, PCSZ pszEnd)
{
    PSZ pszText = (PSZ)malloc(MENU_SETTINGS_SIZE);
    size_t cbText = 0;

    if (pszText)
        pszText[0] = '\0';
    // Runs even when there is no buffer: the block's lines must be consumed, or they would be
    // taken for keywords of the entry.
    while (ReadLine(pR)) {
        // Two bytes over a line: a full one of CFG_LINE_SIZE - 1 characters without a line end
        // gains CR LF and still needs its terminator.
        CHAR szPiece[CFG_LINE_SIZE + 2];
        size_t cb;

        if (LineHas(pR->szLine, pszEnd))
            break;
        cb = strlen(pR->szLine);
        memcpy(szPiece, pR->szLine, cb + 1);
        if (cb >= 2 && szPiece[cb - 2] == '\r' && szPiece[cb - 1] == '\n') {
            /* already CR LF */
        } else if (cb >= 1 && szPiece[cb - 1] == '\n') {
            // The LF becomes CR and a new LF follows: "A=1\n", 4 bytes, turns into "A=1\r\n", 5
            // bytes.
            szPiece[cb - 1] = '\r';
            szPiece[cb++] = '\n';
            szPiece[cb] = '\0';
        } else {
            szPiece[cb++] = '\r';
            szPiece[cb++] = '\n';
            szPiece[cb] = '\0';
        }
        // A length of 2 is an empty line, which is dropped. A line that does not fit is skipped
        // whole, yet a shorter one after it may still go in.
        if (cb == 2 || !pszText || cbText + cb + 2 >= MENU_SETTINGS_SIZE)
            continue;
        memcpy(pszText + cbText, szPiece, cb + 1);
        cbText += cb;
    }
    if (pszText) {
        // Gives back the unused part of the buffer. If realloc fails the larger block is still
        // valid and is stored instead. A block without lines leaves an empty text.
        PSZ pszFit = (PSZ)realloc(pszText, cbText + 1);
        free(*ppszField);
        *ppszField = pszFit ? pszFit : pszText;
    }
}

// Uses the KeyControl the node has at this moment, so that line has to come before KeyData. When
// two programs name the same key, the later one takes it over.
static VOID BindHotkey(PMENUDATA pMD)
{
    PKEYDATA pKD = HookParameters.pKeyData;
    int i;

    if (!pKD)
        return;
    for (i = 0; i < ZEQ_KEYCOUNT; i++)
        if (pKD[i].usFlags == pMD->KeyControl && pKD[i].usCharacter == pMD->KeyData) {
            pKD[i].ulBound = 1;
            pKD[i].pMenuData = pMD;
        }
}

/* Applies every keyword rule whose keyword occurs in the line. */
static VOID ApplyKeywords(PREADER pR, PMENUDATA pMD, PCSZ pszLine)
{
    // Points into pszLine, which must therefore not be the reader's own szLine: ReadSettings
    // overwrites that one while later rules still use this value.
    PCSZ pszValue = KeywordValue(pszLine);
    size_t i;

    if (LineHas(pszLine, "WindowTitle"))
        SetText(&pMD->WindowTitle, pszValue);
    if (LineHas(pszLine, "PgmName"))
        SetText(&pMD->PgmName, pszValue);
    if (LineHas(pszLine, "PgmDirectory"))
        SetText(&pMD->PgmDirectory, pszValue);
    if (LineHas(pszLine, "PgmInputs"))
        SetText(&pMD->PgmInputs, pszValue);
    if (LineHas(pszLine, "DOSSETTINGS BEGIN"))
        ReadSettings(pR, &pMD->PgmDosSettings, "DOSSETTINGS END");
    if (LineHas(pszLine, "ENVIRONMENT BEGIN"))
        ReadSettings(pR, &pMD->PgmEnvironment, "ENVIRONMENT END");
    if (LineHas(pszLine, "SessionType")) {
        // PROG_31_ENHSEAMLESSCOMMON also contains PROG_31_ENH; its 25 characters beat 11, so the
        // type is 18 and not 19. A value with no known name is read as a number.
        size_t cbBest = 0;
        USHORT usType = 0;
        for (i = 0; i < ulCfgSessionTypes; i++) {
            size_t cb = strlen(aCfgSessionTypes[i].pszName);
            if (cb > cbBest && strstr(pszValue, aCfgSessionTypes[i].pszName)) {
                cbBest = cb;
                usType = aCfgSessionTypes[i].usValue;
            }
        }
        pMD->SessionType = cbBest ? usType : (USHORT)DecimalValue(pszValue);
    }
    if (LineHas(pszLine, "PgmControl")) {
        for (i = 0; i < sizeof(aControlFlags) / sizeof(aControlFlags[0]); i++)
            if (strstr(pszValue, aControlFlags[i].pszName))
                pMD->PgmControl |= aControlFlags[i].usFlag;
        // Flags add up over several PgmControl lines, so a number counts only while none is set.
        if (!pMD->PgmControl)
            pMD->PgmControl = (USHORT)DecimalValue(pszValue);
    }
    if (LineHas(pszLine, "FgBg"))
        pMD->FgBg = LineHas(pszValue, "SSF_FGBG_BACK") ? SSF_FGBG_BACK : 0;
    if (LineHas(pszLine, "InitXPos"))
        pMD->InitXPos = (SHORT)DecimalValue(pszValue);
    if (LineHas(pszLine, "InitYPos"))
        pMD->InitYPos = (SHORT)DecimalValue(pszValue);
    if (LineHas(pszLine, "InitXSize"))
        pMD->InitXSize = (SHORT)DecimalValue(pszValue);
    if (LineHas(pszLine, "InitYSize"))
        pMD->InitYSize = (SHORT)DecimalValue(pszValue);
    if (LineHas(pszLine, "KeyControl")) {
        if (LineHas(pszValue, "KC_CTRL"))
            pMD->KeyControl = KC_CTRL;
        if (LineHas(pszValue, "KC_ALT"))
            pMD->KeyControl = KC_ALT;
    }
    if (LineHas(pszLine, "KeyData")) {
        // The key is the single character after the last blank of the line. The UCHAR cast keeps
        // codes above 127 from being sign-extended into the 16-bit field.
        PCSZ pBlank = strrchr(pszLine, ' ');
        if (pBlank) {
            pMD->KeyData = (USHORT)(UCHAR)pBlank[1];
            /* No character is no hotkey: free table entries stay free. */
            if (pMD->KeyData)
                BindHotkey(pMD);
        }
    }
    if (LineHas(pszLine, "WindowControl")) {
        // Maximize and restore exclude each other; if a value names both, restore wins because it
        // is tested last.
        if (LineHas(pszValue, "SWP_MAXIMIZE"))
            pMD->WindowControl = (pMD->WindowControl | SWP_MAXIMIZE) & ~(ULONG)SWP_RESTORE;
        if (LineHas(pszValue, "SWP_RESTORE"))
            pMD->WindowControl = (pMD->WindowControl | SWP_RESTORE) & ~(ULONG)SWP_MAXIMIZE;
        if (LineHas(pszValue, "SWP_NOMOVE"))
            pMD->WindowControl |= WC_NOMOVE;
    }
    if (LineHas(pszLine, "PriorityClass"))
        pMD->PriorityClass = (USHORT)DecimalValue(pszValue);
    if (LineHas(pszLine, "PriorityDelta"))
        pMD->PriorityDelta = (SHORT)DecimalValue(pszValue);
}

static BOOL EndsProgramEntry(PCSZ pszLine)
{
    return LineHas(pszLine, "MENUITEM") || LineHas(pszLine, "MENUCONTROL") ||
           LineHas(pszLine, "SUBMENU BEGIN") || LineHas(pszLine, "SUBMENU END") ||
           LineHas(pszLine, "PROFILE END");
}

// Reads up to the line that starts the next item or closes the level, and leaves that line in
// pR->szLine for LoadMenuData to act on.
static VOID ReadProgramEntry(PREADER pR, PMENUDATA pMD)
{
    pMD->Item = ENTRY_PROGRAM;
    while (ReadLine(pR)) {
        CHAR szLine[CFG_LINE_SIZE];

        StripLineEnd(pR->szLine);
        memcpy(szLine, pR->szLine, sizeof(szLine));
        ApplyKeywords(pR, pMD, szLine);
        /* A settings block moved the current line on; its end line does
         * not end the entry. */
        if (EndsProgramEntry(szLine) || pR->fEof) {
            if (!pR->fEof)
                memcpy(pR->szLine, szLine, sizeof(szLine));
            break;
        }
    }
    if (!*pMD->WindowTitle)
        SetText(&pMD->WindowTitle, pMD->PgmTitle);
    // Done after the loop because SessionType may follow the priority lines.
    if (!SessionKeepsPriority(pMD->SessionType)) {
        pMD->PriorityClass = 0;
        pMD->PriorityDelta = 0;
    }
}

static VOID ReadControlEntry(PREADER pR, PMENUDATA pMD)
{
    size_t i;
    ULONG id = 0;
    BOOL fKnown = FALSE;

    // LoadMenuData has already assigned this node an id. Stepping back lets a command with a fixed
    // id use up none.
    HookParameters.MenuDataId = (USHORT)(HookParameters.MenuDataId - 1);
    pMD->Item = ENTRY_CONTROL;
    for (i = 0; i < sizeof(aControls) / sizeof(aControls[0]); i++) {
        // The first table entry that fits wins: "Help Menu" contains "Menu" and so becomes the
        // first control, not Help.
        if (strcmp(pMD->PgmTitle, aControls[i].pszText) == 0 ||
            (aControls[i].pszAbbreviation && strstr(pMD->PgmTitle, aControls[i].pszAbbreviation))) {
            SetText(&pMD->PgmTitle, aControls[i].pszText);
            id = aControls[i].id;
            fKnown = TRUE;
            break;
        }
    }
    /* Breaks, separators and titles that name no command take an id of
     * their own, so no two items share one. */
    if (fKnown && id)
        pMD->id = id;
    else
        AssignMenuDataId(pMD);
    // Fetches the line after the title, which LoadMenuData tests next; at the end of the file it
    // is empty and fEof is set.
    ReadLine(pR);
    StripLineEnd(pR->szLine);
}

// Back is the previous item, or the parent for the first node of a submenu; comparing the parent's
// Submenu tells them apart. The node must be linked before this call.
static VOID InsertIntoPopupMenu(PMENUDATA pMD)
{
    if (!pMD->Back)
        SetPopupMenu(MM_INSERTITEMMENU, pMD, 0);
    else if (pMD->Back->Submenu == pMD)
        SetPopupMenu(MM_INSERTITEMSUBMENU, pMD, MPFROMP(pMD->Back));
    else
        SetPopupMenu(MM_INSERTITEMMENU, pMD, MPFROMP(pMD->Back));
}

// Builds the tree in a loop with a depth count instead of recursion, so deep nesting does not use
// up the stack. pMD is the node being filled; pR->szLine holds the line that decides the next
// step.
VOID LoadMenuData(PMENUDATA pMenuData)
{
    READER r;
    PREADER pR = &r;
    PMENUDATA pMD = pMenuData, pNew;
    ULONG ulDepth = 0;

    memset(&r, 0, sizeof(r));
    r.pFile = HookParameters.pConfigFile;
    if (!pMD || !r.pFile)
        return;

level_start:
    /* pMD is the fresh first node of a level. */
    if (!ReadLine(pR))
        goto level_end;
    if (LineHas(pR->szLine, "SUBMENU END")) {
        ReadLine(pR);
        goto level_end;
    }
entry:
    AssignMenuDataId(pMD);
    if (LineHas(pR->szLine, "PROFILE END"))
        goto level_end;
    {
        // A line with neither keyword opens a submenu; in all three cases the title is on the
        // following line.
        BOOL fProgram = LineHas(pR->szLine, "MENUITEM");
        BOOL fControl = !fProgram && LineHas(pR->szLine, "MENUCONTROL");

        ReadLine(pR);
        StripLineEnd(pR->szLine);
        SetText(&pMD->PgmTitle, TitleValue(pR->szLine));
        if (fProgram) {
            ReadProgramEntry(pR, pMD);
            InsertIntoPopupMenu(pMD);
        } else if (fControl) {
            ReadControlEntry(pR, pMD);
            InsertIntoPopupMenu(pMD);
        } else {
            pNew = AllocateMenuData();
            if (!pNew)
                goto level_end;
            pMD->Item = ENTRY_SUBMENU;
            // Both links are set under one lock, so no holder of it sees only one of them.
            MenuTreeLock();
            pNew->Back = pMD;
            pMD->Submenu = pNew;
            MenuTreeUnlock();
            // The parent goes in before its children, whose insertion refers to it.
            InsertIntoPopupMenu(pMD);
            pMD = pNew;
            ulDepth++;
            goto level_start;
        }
    }
after_entry:
    // PROFILE END is not consumed, so each open level finds it here in turn until the depth is 0.
    if (LineHas(pR->szLine, "PROFILE END"))
        goto level_end;
    if (!LineHas(pR->szLine, "SUBMENU END")) {
        pNew = AllocateMenuData();
        if (!pNew)
            goto level_end;
        LinkMenuDataAfter(pNew, pMD);
        pMD = pNew;
    }
    if (pR->fEof)
        goto level_end;
    if (LineHas(pR->szLine, "SUBMENU END")) {
        // Moves past SUBMENU END, so that the parent level continues with the line behind it.
        ReadLine(pR);
        goto level_end;
    }
    goto entry;

level_end:
    if (ulDepth == 0)
        return;
    ulDepth--;
    // Back to the submenu's own entry; after_entry then decides whether a sibling follows it.
    pMD = ParentMenuData(pMD);
    if (!pMD)
        return;
    goto after_entry;
}

VOID ReadConfiguration(HWND hwndOwner)
{
    CHAR szLine[CFG_SCAN_SIZE];
    BOOL fOpened;

    HookParameters.ulStatusFlag |= DS_NOCONFIGMENU;
    HookParameters.pConfigFile = fopen(szConfigFile, "r");
    // Allocated even if the file did not open, so the menu pointers then refer to an empty entry.
    HookParameters.pMenuRoot = AllocateMenuData();
    fOpened = HookParameters.pConfigFile != NULL;
    if (!fOpened) {
        USERINFO(hwndOwner, IDMB_CONFIGFILE, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 CFG_TEXT_NOOPEN_READ);
    } else {
        // Lines before PROFILE START are ignored; LoadMenuData reads on from the same stream
        // position.
        while (fgets(szLine, sizeof(szLine), HookParameters.pConfigFile))
            if (strstr(szLine, "PROFILE START")) {
                LoadMenuData(HookParameters.pMenuRoot);
                break;
            }
        fclose(HookParameters.pConfigFile);
        HookParameters.pConfigFile = NULL;
        // The root is still empty when no start line was found or no entry followed it.
        if (!HookParameters.pMenuRoot || HookParameters.pMenuRoot->Item == ENTRY_EMPTY)
            USERINFO(hwndOwner, IDMB_CONFIGFILE, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                     CFG_TEXT_INVALID);
    }
    HookParameters.pMenuCurrent = HookParameters.pMenuRoot;
}
