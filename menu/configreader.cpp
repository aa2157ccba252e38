/* configreader.cpp - reads the configuration file into the menu tree,
 * inserting every entry into the popup menu and binding hotkeys.
 *
 * The file is read in large blocks and cut into lines here, not through
 * the text stream: a line ends at LF, at CR LF, at CR CR LF (what the
 * writer makes of a settings line) and at a CR alone (files of other
 * editors), so no line ever ends in a CR. A line is handed on in pieces
 * of at most 511 characters (255 before "PROFILE START"), as the stream
 * did. Each piece is searched once for every keyword it holds; the rules
 * then test those bits.
 *
 * The reader walks the levels without recursion: a level's submenu node
 * is found again through the Back links when the level ends, so the
 * depth of nesting in a file costs heap, never stack. End of file ends
 * the reading at every level.
 *
 * A PM menu window holds at most CFG_LEVEL_ITEMS items, and ids past
 * 65535 start again below the first entry id, where the command ids are:
 * entries beyond either limit stay in the tree (and in the file when it
 * is saved) but get no popup menu item, and the reader says so once.
 *
 * At debug level 1 and up the debug output names what the user cannot
 * see: texts longer than the start record holds, a hotkey that binds no
 * key of the table, a hotkey that a later entry takes over.
 */
#define ZEQ_UNIT "Zeq - Configuration Reader " ZEQ_VERSION

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zeqmain.h"
#include "reporters.h"
#include "menutree.h"
#include "popupmenu.h"
#include "configfile.h"

#define CFG_BLOCK_SIZE          65536   /* bytes read from the file at once */

/* The keywords the reader looks for, one bit each. */
#define KW_WINDOWTITLE          0x00000001UL
#define KW_PGMNAME              0x00000002UL
#define KW_PGMDIRECTORY         0x00000004UL
#define KW_PGMINPUTS            0x00000008UL
#define KW_DOSBEGIN             0x00000010UL
#define KW_ENVBEGIN             0x00000020UL
#define KW_SESSIONTYPE          0x00000040UL
#define KW_PGMCONTROL           0x00000080UL
#define KW_FGBG                 0x00000100UL
#define KW_INITXPOS             0x00000200UL
#define KW_INITYPOS             0x00000400UL
#define KW_INITXSIZE            0x00000800UL
#define KW_INITYSIZE            0x00001000UL
#define KW_KEYCONTROL           0x00002000UL
#define KW_KEYDATA              0x00004000UL
#define KW_WINDOWCONTROL        0x00008000UL
#define KW_PRIORITYCLASS        0x00010000UL
#define KW_PRIORITYDELTA        0x00020000UL
#define KW_MENUITEM             0x00040000UL
#define KW_MENUCONTROL          0x00080000UL
#define KW_SUBMENUBEGIN         0x00100000UL
#define KW_SUBMENUEND           0x00200000UL
#define KW_PROFILEEND           0x00400000UL
#define KW_PROFILESTART         0x00800000UL
#define KW_DOSEND               0x01000000UL
#define KW_ENVEND               0x02000000UL

#define KW_ENDSENTRY (KW_MENUITEM | KW_MENUCONTROL | KW_SUBMENUBEGIN | KW_SUBMENUEND | KW_PROFILEEND)

/* One level being read. */
typedef struct _LEVEL {
    ULONG cItems;               /* items it holds so far */
    BOOL  fShown;               /* its submenu has an item */
} LEVEL, *PLEVEL;

typedef struct _READER {
    FILE   *pFile;
    BOOL    fEof;               /* no line is left */
    ULONG   flLine;             /* KW_* of the keywords in szLine */
    PCHAR   pBlock;             /* bytes read from the file, not yet cut */
    size_t  ibBlock, cbBlock;
    BOOL    fFileEnd;
    PLEVEL  paLevels;           /* the open levels, innermost last */
    ULONG   cLevels;
    BOOL    fNextShown;         /* for the level about to open */
    BOOL    fLimitReported;
    CHAR    szLine[CFG_LINE_SIZE];
} READER, *PREADER;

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

/* ---- lines ---------------------------------------------------------------- */

static BOOL FillBlock(PREADER pR)
{
    if (pR->fFileEnd || !pR->pBlock)
        return FALSE;
    pR->ibBlock = 0;
    pR->cbBlock = fread(pR->pBlock, 1, CFG_BLOCK_SIZE, pR->pFile);
    if (pR->cbBlock == 0)
        pR->fFileEnd = TRUE;
    return pR->cbBlock != 0;
}

/* A run of CRs with the LF that may follow it, or one LF: one line end. */
static VOID SkipLineEnd(PREADER pR)
{
    if (pR->pBlock[pR->ibBlock] == '\n') {
        pR->ibBlock++;
        return;
    }
    for (;;) {
        if (pR->ibBlock == pR->cbBlock && !FillBlock(pR))
            return;
        if (pR->pBlock[pR->ibBlock] == '\n') {
            pR->ibBlock++;
            return;
        }
        if (pR->pBlock[pR->ibBlock] != '\r')
            return;
        pR->ibBlock++;
    }
}

#define AT(p, cbLeft, lit) ((cbLeft) >= sizeof(lit) - 1 && memcmp((p), (lit), sizeof(lit) - 1) == 0)

/* The letters a keyword starts with, D to W, one bit each from D. */
#define KW_START(c)     (1UL << ((c) - 'D'))
#define KW_STARTS       (KW_START('D') | KW_START('E') | KW_START('F') | KW_START('I') | KW_START('K') | \
                         KW_START('M') | KW_START('P') | KW_START('S') | KW_START('W'))
#define IS_KW_START(c)  ((c) >= 'D' && (c) <= 'W' && (KW_STARTS & KW_START(c)))

/* Every keyword that occurs in the text, in one pass over it. */
static ULONG MatchKeywords(PCSZ psz, size_t cb)
{
    PCSZ   pEnd = psz + cb;
    ULONG  fl = 0;
    size_t n;

    for (; psz < pEnd; psz++) {
        if (!IS_KW_START(*psz))
            continue;
        n = (size_t)(pEnd - psz);
        switch (*psz) {
        case 'D':
            if (AT(psz, n, "DOSSETTINGS ")) {
                if (AT(psz, n, "DOSSETTINGS BEGIN"))
                    fl |= KW_DOSBEGIN;
                else if (AT(psz, n, "DOSSETTINGS END"))
                    fl |= KW_DOSEND;
            }
            break;
        case 'E':
            if (AT(psz, n, "ENVIRONMENT ")) {
                if (AT(psz, n, "ENVIRONMENT BEGIN"))
                    fl |= KW_ENVBEGIN;
                else if (AT(psz, n, "ENVIRONMENT END"))
                    fl |= KW_ENVEND;
            }
            break;
        case 'F':
            if (AT(psz, n, "FgBg"))
                fl |= KW_FGBG;
            break;
        case 'I':
            if (AT(psz, n, "Init")) {
                if (AT(psz, n, "InitXPos"))
                    fl |= KW_INITXPOS;
                else if (AT(psz, n, "InitYPos"))
                    fl |= KW_INITYPOS;
                else if (AT(psz, n, "InitXSize"))
                    fl |= KW_INITXSIZE;
                else if (AT(psz, n, "InitYSize"))
                    fl |= KW_INITYSIZE;
            }
            break;
        case 'K':
            if (AT(psz, n, "KeyControl"))
                fl |= KW_KEYCONTROL;
            else if (AT(psz, n, "KeyData"))
                fl |= KW_KEYDATA;
            break;
        case 'M':
            if (AT(psz, n, "MENUITEM"))
                fl |= KW_MENUITEM;
            else if (AT(psz, n, "MENUCONTROL"))
                fl |= KW_MENUCONTROL;
            break;
        case 'P':
            if (AT(psz, n, "Pgm")) {
                if (AT(psz, n, "PgmName"))
                    fl |= KW_PGMNAME;
                else if (AT(psz, n, "PgmDirectory"))
                    fl |= KW_PGMDIRECTORY;
                else if (AT(psz, n, "PgmInputs"))
                    fl |= KW_PGMINPUTS;
                else if (AT(psz, n, "PgmControl"))
                    fl |= KW_PGMCONTROL;
            } else if (AT(psz, n, "Priority")) {
                if (AT(psz, n, "PriorityClass"))
                    fl |= KW_PRIORITYCLASS;
                else if (AT(psz, n, "PriorityDelta"))
                    fl |= KW_PRIORITYDELTA;
            } else if (AT(psz, n, "PROFILE ")) {
                if (AT(psz, n, "PROFILE END"))
                    fl |= KW_PROFILEEND;
                else if (AT(psz, n, "PROFILE START"))
                    fl |= KW_PROFILESTART;
            }
            break;
        case 'S':
            if (AT(psz, n, "SessionType"))
                fl |= KW_SESSIONTYPE;
            else if (AT(psz, n, "SUBMENU ")) {
                if (AT(psz, n, "SUBMENU BEGIN"))
                    fl |= KW_SUBMENUBEGIN;
                else if (AT(psz, n, "SUBMENU END"))
                    fl |= KW_SUBMENUEND;
            }
            break;
        case 'W':
            if (AT(psz, n, "Window")) {
                if (AT(psz, n, "WindowTitle"))
                    fl |= KW_WINDOWTITLE;
                else if (AT(psz, n, "WindowControl"))
                    fl |= KW_WINDOWCONTROL;
            }
            break;
        default:
            break;
        }
    }
    return fl;
}

/* The next piece of a line, at most cbMax characters, into szLine without
 * its line end; its keywords into flLine. FALSE at the end of the file. */
static BOOL ReadPiece(PREADER pR, size_t cbMax)
{
    size_t cb = 0;

    pR->szLine[0] = '\0';
    pR->flLine = 0;
    if (pR->fEof)
        return FALSE;
    for (;;) {
        PCHAR  p;
        PCHAR  pLf, pCr;
        size_t cbScan;

        if (pR->ibBlock == pR->cbBlock && !FillBlock(pR)) {
            if (cb == 0) {
                pR->fEof = TRUE;
                return FALSE;
            }
            break;
        }
        p = pR->pBlock + pR->ibBlock;
        cbScan = pR->cbBlock - pR->ibBlock;
        if (cbScan > cbMax - cb)
            cbScan = cbMax - cb;
        pLf = (PCHAR)memchr(p, '\n', cbScan);
        pCr = (PCHAR)memchr(p, '\r', pLf ? (size_t)(pLf - p) : cbScan);
        if (pCr)
            pLf = pCr;
        if (pLf)
            cbScan = (size_t)(pLf - p);
        memcpy(pR->szLine + cb, p, cbScan);
        cb += cbScan;
        pR->ibBlock += cbScan;
        if (pLf) {
            SkipLineEnd(pR);
            break;
        }
        if (cb == cbMax)
            break;
    }
    pR->szLine[cb] = '\0';
    /* A NUL in the line ends what the rules see of it. */
    pR->flLine = MatchKeywords(pR->szLine, strlen(pR->szLine));
    return TRUE;
}

static BOOL ReadLine(PREADER pR)
{
    return ReadPiece(pR, CFG_LINE_SIZE - 1);
}

static BOOL OpenReader(PREADER pR, FILE *pFile)
{
    memset(pR, 0, sizeof(*pR));
    pR->pFile = pFile;
    pR->pBlock = (PCHAR)malloc(CFG_BLOCK_SIZE);
    return pR->pBlock != NULL;
}

/* Gives the bytes read ahead back to the stream where it can take them,
 * so that it stands right after the last line the reader used. */
static VOID CloseReader(PREADER pR)
{
    if (pR->ibBlock < pR->cbBlock)
        fseek(pR->pFile, -(long)(pR->cbBlock - pR->ibBlock), SEEK_CUR);
    free(pR->pBlock);
    free(pR->paLevels);
    pR->pBlock = NULL;
    pR->paLevels = NULL;
}

/* ---- values --------------------------------------------------------------- */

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
    ULONG ul = 0;
    BOOL fNegative = FALSE;

    psz = SkipBlanks(psz);
    if (*psz == '-' || *psz == '+')
        fNegative = *psz++ == '-';
    while (*psz >= '0' && *psz <= '9')
        ul = ul * 10 + (ULONG)(*psz++ - '0');
    return fNegative ? (LONG)(0 - ul) : (LONG)ul;
}

/* Bit i set for every name of a table (cNames records of cbRecord bytes,
 * each starting with its name) that occurs in the value. All the names
 * begin with pszPrefix, so names are compared only where it occurs. */
static ULONG NamesIn(PCSZ pszValue, PCSZ pszPrefix, const VOID *pTable, size_t cbRecord, size_t cNames)
{
    size_t cbPrefix = strlen(pszPrefix);
    ULONG fl = 0;
    size_t i;
    PCSZ p;

    for (p = strstr(pszValue, pszPrefix); p; p = strstr(p + 1, pszPrefix))
        for (i = 0; i < cNames; i++) {
            PCSZ pszName = *(const PCSZ *)((const CHAR *)pTable + i * cbRecord);
            size_t cb = strlen(pszName);
            if (strncmp(p + cbPrefix, pszName + cbPrefix, cb - cbPrefix) == 0)
                fl |= 1UL << i;
        }
    return fl;
}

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

/* ---- the debug trace of what the user cannot see -------------------------- */

static BOOL Tracing(VOID)
{
    return HookParameters.ulDebug >= 1;
}

static PCSZ HotkeyName(USHORT usKeyControl)
{
    return usKeyControl == KC_ALT ? "Alt" : usKeyControl == KC_CTRL ? "Ctrl" : "?";
}

/* Texts that the start record holds in fewer characters than the file. */
static VOID TraceLongTexts(PMENUDATA pMD)
{
    static const struct {
        PCSZ   pszName;
        size_t offText;
        size_t cbField;
    } aFields[] = {
        { "PgmTitle", offsetof(MENUDATA, PgmTitle), sizeof(((PSESSIONDATA)0)->PgmTitle) },
        { "WindowTitle", offsetof(MENUDATA, WindowTitle), sizeof(((PSESSIONDATA)0)->WindowTitle) },
        { "PgmName", offsetof(MENUDATA, PgmName), sizeof(((PSESSIONDATA)0)->PgmName) },
        { "PgmDirectory", offsetof(MENUDATA, PgmDirectory), sizeof(((PSESSIONDATA)0)->PgmDirectory) },
        { "PgmInputs", offsetof(MENUDATA, PgmInputs), sizeof(((PSESSIONDATA)0)->PgmInputs) },
    };
    size_t i;

    if (!Tracing())
        return;
    for (i = 0; i < sizeof(aFields) / sizeof(aFields[0]); i++) {
        PCSZ psz = *(PSZ *)((PCHAR)pMD + aFields[i].offText);
        size_t cb = strlen(psz);
        if (cb >= aFields[i].cbField)
            DebugPrintf("ZEQ: Entry %.60s: %s has %u characters, %u are used\n", pMD->PgmTitle,
                        aFields[i].pszName, (unsigned)cb, (unsigned)(aFields[i].cbField - 1));
    }
}

/* ---- program entries ------------------------------------------------------ */

/* Reads a settings block up to the line holding its end keyword (consumed)
 * or the end of the file; every line stored ends in one CR LF. */
static VOID ReadSettings(PREADER pR, PSZ *ppszField, ULONG flEnd)
{
    PSZ pszText = (PSZ)malloc(MENU_SETTINGS_SIZE);
    size_t cbText = 0;

    if (pszText)
        pszText[0] = '\0';
    while (ReadLine(pR)) {
        size_t cb;

        if (pR->flLine & flEnd)
            break;
        cb = strlen(pR->szLine);
        /* Empty lines are dropped, and lines that do not fit. */
        if (cb == 0 || !pszText || cbText + cb + 4 >= MENU_SETTINGS_SIZE)
            continue;
        memcpy(pszText + cbText, pR->szLine, cb);
        cbText += cb;
        pszText[cbText++] = '\r';
        pszText[cbText++] = '\n';
        pszText[cbText] = '\0';
    }
    if (pszText) {
        PSZ pszFit = (PSZ)realloc(pszText, cbText + 1);
        free(*ppszField);
        *ppszField = pszFit ? pszFit : pszText;
    }
}

static VOID BindHotkey(PMENUDATA pMD)
{
    PKEYDATA pKD = HookParameters.pKeyData;
    BOOL fBound = FALSE;
    int i;

    if (!pKD)
        return;
    for (i = 0; i < ZEQ_KEYCOUNT; i++)
        if (pKD[i].usFlags == pMD->KeyControl && pKD[i].usCharacter == pMD->KeyData) {
            if (Tracing() && pKD[i].ulBound && pKD[i].pMenuData && pKD[i].pMenuData != pMD)
                DebugPrintf("ZEQ: Hotkey %s+%c of entry %.60s replaces entry %.60s\n",
                            HotkeyName(pMD->KeyControl), (char)pMD->KeyData, pMD->PgmTitle,
                            pKD[i].pMenuData->PgmTitle);
            pKD[i].ulBound = 1;
            pKD[i].pMenuData = pMD;
            fBound = TRUE;
        }
    if (!fBound && Tracing())
        DebugPrintf("ZEQ: Hotkey %s+%c of entry %.60s binds no key of the table\n",
                    HotkeyName(pMD->KeyControl), (char)pMD->KeyData, pMD->PgmTitle);
}

/* Applies every keyword rule whose keyword occurs in the line (flLine). */
static VOID ApplyKeywords(PREADER pR, PMENUDATA pMD, PCSZ pszLine, ULONG flLine)
{
    PCSZ pszValue = KeywordValue(pszLine);
    size_t i;

    if (flLine & KW_WINDOWTITLE)
        SetText(&pMD->WindowTitle, pszValue);
    if (flLine & KW_PGMNAME)
        SetText(&pMD->PgmName, pszValue);
    if (flLine & KW_PGMDIRECTORY)
        SetText(&pMD->PgmDirectory, pszValue);
    if (flLine & KW_PGMINPUTS)
        SetText(&pMD->PgmInputs, pszValue);
    if (flLine & KW_DOSBEGIN)
        ReadSettings(pR, &pMD->PgmDosSettings, KW_DOSEND);
    if (flLine & KW_ENVBEGIN)
        ReadSettings(pR, &pMD->PgmEnvironment, KW_ENVEND);
    if (flLine & KW_SESSIONTYPE) {
        ULONG flNames = NamesIn(pszValue, "PROG_", aCfgSessionTypes, sizeof(aCfgSessionTypes[0]),
                                ulCfgSessionTypes);
        size_t cbBest = 0;
        USHORT usType = 0;
        for (i = 0; i < ulCfgSessionTypes; i++) {
            size_t cb = strlen(aCfgSessionTypes[i].pszName);
            if (cb > cbBest && (flNames & (1UL << i))) {
                cbBest = cb;
                usType = aCfgSessionTypes[i].usValue;
            }
        }
        pMD->SessionType = cbBest ? usType : (USHORT)DecimalValue(pszValue);
    }
    if (flLine & KW_PGMCONTROL) {
        ULONG flNames = NamesIn(pszValue, "SSF_CONTROL_", aControlFlags, sizeof(aControlFlags[0]),
                                sizeof(aControlFlags) / sizeof(aControlFlags[0]));
        for (i = 0; i < sizeof(aControlFlags) / sizeof(aControlFlags[0]); i++)
            if (flNames & (1UL << i))
                pMD->PgmControl |= aControlFlags[i].usFlag;
        if (!pMD->PgmControl)
            pMD->PgmControl = (USHORT)DecimalValue(pszValue);
    }
    if (flLine & KW_FGBG)
        pMD->FgBg = strstr(pszValue, "SSF_FGBG_BACK") ? SSF_FGBG_BACK : 0;
    if (flLine & KW_INITXPOS)
        pMD->InitXPos = (SHORT)DecimalValue(pszValue);
    if (flLine & KW_INITYPOS)
        pMD->InitYPos = (SHORT)DecimalValue(pszValue);
    if (flLine & KW_INITXSIZE)
        pMD->InitXSize = (SHORT)DecimalValue(pszValue);
    if (flLine & KW_INITYSIZE)
        pMD->InitYSize = (SHORT)DecimalValue(pszValue);
    if (flLine & KW_KEYCONTROL) {
        if (strstr(pszValue, "KC_CTRL"))
            pMD->KeyControl = KC_CTRL;
        if (strstr(pszValue, "KC_ALT"))
            pMD->KeyControl = KC_ALT;
    }
    if (flLine & KW_KEYDATA) {
        PCSZ pBlank = strrchr(pszLine, ' ');
        if (pBlank) {
            pMD->KeyData = (USHORT)(UCHAR)pBlank[1];
            /* No character is no hotkey: free table entries stay free. */
            if (pMD->KeyData)
                BindHotkey(pMD);
        }
    }
    if (flLine & KW_WINDOWCONTROL) {
        if (strstr(pszValue, "SWP_MAXIMIZE"))
            pMD->WindowControl = (pMD->WindowControl | SWP_MAXIMIZE) & ~(ULONG)SWP_RESTORE;
        if (strstr(pszValue, "SWP_RESTORE"))
            pMD->WindowControl = (pMD->WindowControl | SWP_RESTORE) & ~(ULONG)SWP_MAXIMIZE;
        if (strstr(pszValue, "SWP_NOMOVE"))
            pMD->WindowControl |= WC_NOMOVE;
    }
    if (flLine & KW_PRIORITYCLASS)
        pMD->PriorityClass = (USHORT)DecimalValue(pszValue);
    if (flLine & KW_PRIORITYDELTA)
        pMD->PriorityDelta = (SHORT)DecimalValue(pszValue);
}

static VOID ReadProgramEntry(PREADER pR, PMENUDATA pMD)
{
    pMD->Item = ENTRY_PROGRAM;
    while (ReadLine(pR)) {
        CHAR szLine[CFG_LINE_SIZE];
        ULONG flLine = pR->flLine;

        /* Only a settings block moves the current line on. */
        if (flLine & (KW_DOSBEGIN | KW_ENVBEGIN)) {
            memcpy(szLine, pR->szLine, sizeof(szLine));
            ApplyKeywords(pR, pMD, szLine, flLine);
            /* A settings block moved the current line on; its end line
             * does not end the entry. */
            if ((flLine & KW_ENDSENTRY) || pR->fEof) {
                if (!pR->fEof) {
                    memcpy(pR->szLine, szLine, sizeof(szLine));
                    pR->flLine = flLine;
                }
                break;
            }
        } else {
            if (flLine & ~KW_ENDSENTRY)
                ApplyKeywords(pR, pMD, pR->szLine, flLine);
            if (flLine & KW_ENDSENTRY)
                break;
        }
    }
    if (!*pMD->WindowTitle)
        SetText(&pMD->WindowTitle, pMD->PgmTitle);
    if (!SessionKeepsPriority(pMD->SessionType)) {
        pMD->PriorityClass = 0;
        pMD->PriorityDelta = 0;
    }
    TraceLongTexts(pMD);
}

static VOID ReadControlEntry(PREADER pR, PMENUDATA pMD)
{
    size_t i;
    ULONG id = 0;
    BOOL fKnown = FALSE;

    HookParameters.MenuDataId = (USHORT)(HookParameters.MenuDataId - 1);
    pMD->Item = ENTRY_CONTROL;
    for (i = 0; i < sizeof(aControls) / sizeof(aControls[0]); i++) {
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
    ReadLine(pR);
}

/* ---- the popup menu ------------------------------------------------------- */

/* Opens a level: the top level (shown), or the level of the submenu just
 * read, shown when that submenu got an item. */
static BOOL EnterLevel(PREADER pR)
{
    PLEVEL p = (PLEVEL)realloc(pR->paLevels, (pR->cLevels + 1) * sizeof(LEVEL));

    if (!p)
        return FALSE;
    pR->paLevels = p;
    p[pR->cLevels].cItems = 0;
    p[pR->cLevels].fShown = pR->cLevels == 0 || pR->fNextShown;
    pR->cLevels++;
    return TRUE;
}

/* An entry gets an item while its level is shown and has room, and its id
 * is not one that wrapped round to the command ids below the first entry
 * id. A break has no item of its own and takes no room. */
static BOOL ItemFits(PREADER pR, PMENUDATA pMD)
{
    PLEVEL pLevel = &pR->paLevels[pR->cLevels - 1];
    BOOL fIdWrapped = pMD->id < ID_FIRSTENTRY &&
                      (pMD->Item != ENTRY_CONTROL || pMD->id < ID_CONFIGMENU || pMD->id > ID_SPOOLER);

    if (!pLevel->fShown || fIdWrapped || pLevel->cItems >= CFG_LEVEL_ITEMS)
        return FALSE;
    if (!IsBreakSeparator(pMD))
        pLevel->cItems++;
    return TRUE;
}

/* Inserts the entry's item, or says once that entries go without one (in
 * a level that is not shown, because its submenu went without, silently).
 * TRUE when the item was asked for. */
static BOOL InsertIntoPopupMenu(PREADER pR, PMENUDATA pMD)
{
    if (!ItemFits(pR, pMD)) {
        if (!pR->fLimitReported && pR->paLevels[pR->cLevels - 1].fShown) {
            pR->fLimitReported = TRUE;
            USERINFO(HookParameters.hwndFrame, IDMB_CONFIGFILE, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                     CFG_TEXT_TOOMANY);
        }
        return FALSE;
    }
    /* Not InsertPopupMenuItem: the reader is also built on its own, with
     * SetPopupMenu stood in for. */
    if (!pMD->Back)
        SetPopupMenu(MM_INSERTITEMMENU, pMD, 0);
    else if (pMD->Back->Submenu == pMD)
        SetPopupMenu(MM_INSERTITEMSUBMENU, pMD, MPFROMP(pMD->Back));
    else
        SetPopupMenu(MM_INSERTITEMMENU, pMD, MPFROMP(pMD->Back));
    return TRUE;
}

/* ---- the levels ----------------------------------------------------------- */

static VOID ReadEntries(PREADER pR, PMENUDATA pMenuData)
{
    PMENUDATA pMD = pMenuData, pNew;
    ULONG ulDepth = 0;

level_start:
    /* pMD is the fresh first node of a level. */
    if (!EnterLevel(pR))
        goto level_end;
    if (!ReadLine(pR))
        goto level_end;
    if (pR->flLine & KW_SUBMENUEND) {
        ReadLine(pR);
        goto level_end;
    }
entry:
    AssignMenuDataId(pMD);
    if (pR->flLine & KW_PROFILEEND)
        goto level_end;
    {
        BOOL fProgram = (pR->flLine & KW_MENUITEM) != 0;
        BOOL fControl = !fProgram && (pR->flLine & KW_MENUCONTROL);

        ReadLine(pR);
        SetText(&pMD->PgmTitle, TitleValue(pR->szLine));
        if (fProgram) {
            ReadProgramEntry(pR, pMD);
            InsertIntoPopupMenu(pR, pMD);
        } else if (fControl) {
            ReadControlEntry(pR, pMD);
            InsertIntoPopupMenu(pR, pMD);
        } else {
            pNew = AllocateMenuData();
            if (!pNew)
                goto level_end;
            pMD->Item = ENTRY_SUBMENU;
            MenuTreeLock();
            pNew->Back = pMD;
            pMD->Submenu = pNew;
            MenuTreeUnlock();
            pR->fNextShown = InsertIntoPopupMenu(pR, pMD);
            pMD = pNew;
            ulDepth++;
            goto level_start;
        }
    }
after_entry:
    if (pR->flLine & KW_PROFILEEND)
        goto level_end;
    if (!(pR->flLine & KW_SUBMENUEND)) {
        pNew = AllocateMenuData();
        if (!pNew)
            goto level_end;
        LinkMenuDataAfter(pNew, pMD);
        pMD = pNew;
    }
    if (pR->fEof)
        goto level_end;
    if (pR->flLine & KW_SUBMENUEND) {
        ReadLine(pR);
        goto level_end;
    }
    goto entry;

level_end:
    if (pR->cLevels > ulDepth)
        pR->cLevels = ulDepth;
    if (ulDepth == 0)
        return;
    ulDepth--;
    pMD = ParentMenuData(pMD);
    if (!pMD)
        return;
    goto after_entry;
}

VOID LoadMenuData(PMENUDATA pMenuData)
{
    READER r;

    if (!pMenuData || !HookParameters.pConfigFile)
        return;
    if (OpenReader(&r, HookParameters.pConfigFile))
        ReadEntries(&r, pMenuData);
    CloseReader(&r);
}

VOID ReadConfiguration(HWND hwndOwner)
{
    READER r;

    HookParameters.ulStatusFlag |= DS_NOCONFIGMENU;
    /* Binary: the reader takes every kind of line end itself. */
    HookParameters.pConfigFile = fopen(szConfigFile, "rb");
    HookParameters.pMenuRoot = AllocateMenuData();
    if (!HookParameters.pConfigFile) {
        USERINFO(hwndOwner, IDMB_CONFIGFILE, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                 CFG_TEXT_NOOPEN_READ);
    } else {
        if (OpenReader(&r, HookParameters.pConfigFile)) {
            while (ReadPiece(&r, CFG_SCAN_SIZE - 1))
                if (r.flLine & KW_PROFILESTART) {
                    if (HookParameters.pMenuRoot)
                        ReadEntries(&r, HookParameters.pMenuRoot);
                    break;
                }
        }
        CloseReader(&r);
        fclose(HookParameters.pConfigFile);
        HookParameters.pConfigFile = NULL;
        if (!HookParameters.pMenuRoot || HookParameters.pMenuRoot->Item == ENTRY_EMPTY)
            USERINFO(hwndOwner, IDMB_CONFIGFILE, MB_MOVEABLE | MB_HELP | MB_INFORMATION,
                     CFG_TEXT_INVALID);
    }
    HookParameters.pMenuCurrent = HookParameters.pMenuRoot;
}
