// Fuzz target: the configuration file reader on arbitrary bytes after the
// "PROFILE START" line. It must not crash, leak or recurse; the tree it
// leaves keeps its links, and what the writer makes of it reads back into
// a tree that keeps them too and is written again byte for byte.
#include "zeqmain.h"
#include "reporters.h"
#include "menutree.h"
#include "popupmenu.h"
#include "configfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// ---- what the reader and writer need of the program and the platform ----
static HOOKPARAMETERS hpFuzz;
PHOOKPARAMETERS pHookParameters = &hpFuzz;
CHAR szConfigFile[ZEQ_PATHBUFFER];
static KEYDATA aKeys[ZEQ_KEYCOUNT];
static ULONG cInserted;

extern "C" {
BOOL SetPopupMenu(ULONG ulOperation, PMENUDATA pMenuData, MPARAM mpReference)
{
    cInserted++;
    return TRUE;
}
MRESULT APIENTRY WinSendMsg(HWND, ULONG, MPARAM, MPARAM) { return 0; }
APIRET APIENTRY DosCreateMutexSem(PCSZ, PHMTX phmtx, ULONG, BOOL32)
{
    *phmtx = 1;
    return NO_ERROR;
}
APIRET APIENTRY DosRequestMutexSem(HMTX, ULONG) { return NO_ERROR; }
APIRET APIENTRY DosReleaseMutexSem(HMTX) { return NO_ERROR; }
APIRET APIENTRY DosDelete(PCSZ) { return NO_ERROR; }
APIRET APIENTRY DosMove(PCSZ, PCSZ) { return NO_ERROR; }
FILE *os2_fopen(const char *, const char *) { return nullptr; }
FILE *os2_fopen_save(const char *, const char *) { return nullptr; }
int os2_fclose_save(FILE *, int, const char *) { return EOF; }
}
USHORT UserInfoReport(HWND, ULONG, ULONG, PCSZ, PCSZ, LONG) { return MBID_OK; }
LONG DebugPrintf(PCSZ, ...) { return 0; }

// ---- checks ------------------------------------------------------------------

// Trees that have no exact round trip: the reader finds its keywords
// anywhere in a line, so a text that holds one is read back as that
// keyword; and a session type or start flags without a name are written
// as an empty value, which reads back as 0.
static BOOL NamedType(USHORT usType)
{
    for (ULONG i = 0; i < ulCfgSessionTypes; i++)
        if (aCfgSessionTypes[i].usValue == usType)
            return TRUE;
    return usType == 0;
}

static BOOL NoExactRoundTrip(PMENUDATA first)
{
    static const char *const apszKeywords[] = {
        "PROFILE", "SUBMENU", "MENUITEM", "MENUCONTROL", "DOSSETTINGS", "ENVIRONMENT", "Pgm", "WindowTitle",
        "SessionType", "FgBg", "KeyControl", "KeyData", "WindowControl", "Priority", "InitX", "InitY",
        "KC_", "SWP_", "SSF_", "PROG_",
    };
    size_t depth = 0;
    for (PMENUDATA p = first; p;) {
        const USHORT usNamedControl = SSF_CONTROL_INVISIBLE | SSF_CONTROL_MAXIMIZE | SSF_CONTROL_MINIMIZE |
                                      SSF_CONTROL_NOAUTOCLOSE | SSF_CONTROL_AUTOSTART | SSF_CONTROL_SETPOS;
        if (p->Item == ENTRY_PROGRAM && (!NamedType(p->SessionType) || (p->PgmControl & ~usNamedControl)))
            return TRUE;
        const char *apszText[] = {p->PgmTitle, p->WindowTitle, p->PgmName, p->PgmDirectory, p->PgmInputs,
                                  p->PgmDosSettings, p->PgmEnvironment};
        for (const char *pszText : apszText)
            for (const char *pszKeyword : apszKeywords)
                if (pszText && strstr(pszText, pszKeyword))
                    return TRUE;
        if (p->Item == ENTRY_SUBMENU && p->Submenu) {
            depth++;
            p = p->Submenu;
            continue;
        }
        while (p && !p->Next && depth) {
            p = ParentMenuData(p);
            depth--;
        }
        p = p ? p->Next : nullptr;
    }
    return FALSE;
}

static size_t CheckTree(PMENUDATA first)
{
    size_t nodes = 0, depth = 0;
    PMENUDATA p = first;
    while (p) {
        nodes++;
        if (p->Item > ENTRY_EMPTY || !p->PgmTitle || !p->PgmEnvironment)
            abort();
        if (strlen(p->PgmTitle) >= CFG_LINE_SIZE || strlen(p->PgmDosSettings) >= MENU_SETTINGS_SIZE)
            abort();
        if (p->Next && p->Next->Back != p)
            abort();
        if (p->Item == ENTRY_SUBMENU) {
            if (!p->Submenu || p->Submenu->Back != p)
                abort();
            depth++;
            p = p->Submenu;
            continue;
        }
        while (p && !p->Next && depth) {
            p = ParentMenuData(p);
            depth--;
        }
        p = p ? p->Next : nullptr;
    }
    return nodes;
}

static PMENUDATA Read(const char *data, size_t size)
{
    std::vector<char> copy(data, data + size);
    copy.push_back('\0');
    PMENUDATA root = AllocateMenuData();
    // fmemopen takes no empty buffer: an empty file is an empty temporary.
    HookParameters.pConfigFile = size ? fmemopen(copy.data(), size, "r") : tmpfile();
    if (!HookParameters.pConfigFile)
        abort();
    LoadMenuData(root);
    fclose(HookParameters.pConfigFile);
    HookParameters.pConfigFile = nullptr;
    return root;
}

static std::vector<char> Write(PMENUDATA root)
{
    char *buf = nullptr;
    size_t cb = 0;
    HookParameters.pConfigFile = open_memstream(&buf, &cb);
    if (!HookParameters.pConfigFile || !SaveMenuData(root))
        abort();
    fclose(HookParameters.pConfigFile);
    HookParameters.pConfigFile = nullptr;
    std::vector<char> v(buf, buf + cb);
    free(buf);
    return v;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    memset(&hpFuzz, 0, sizeof(hpFuzz));
    for (int i = 0; i < ZEQ_KEYCOUNT; i++) {
        aKeys[i] = KEYDATA{};
        aKeys[i].usFlags = i < 36 ? KC_CTRL : KC_ALT;
        aKeys[i].usCharacter = (USHORT)("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[i % 36]);
    }
    hpFuzz.pKeyData = aKeys;
    hpFuzz.MenuDataId = ID_FIRSTENTRY;
    hpFuzz.lScreenCx = 1024;
    hpFuzz.lScreenCy = 768;

    PMENUDATA first = Read(reinterpret_cast<const char *>(data), size);
    size_t nodes = CheckTree(first);
    for (int i = 0; i < ZEQ_KEYCOUNT; i++)
        if (aKeys[i].ulBound && (!aKeys[i].pMenuData || aKeys[i].pMenuData->Item != ENTRY_PROGRAM))
            abort();
    if (SearchMenuDataId(first, hpFuzz.MenuDataId) != nullptr)
        abort();                      // ids handed out are below the next one

    // What the writer makes of the tree reads back into a tree that keeps
    // its links and that the writer writes again byte for byte (where the
    // format allows).
    std::vector<char> image = Write(first);
    PMENUDATA second = Read(image.data(), image.size());
    CheckTree(second);
    std::vector<char> again = Write(second);
    if (again != image && !NoExactRoundTrip(first)) {
        fprintf(stderr, "written:\n%.*s\nwritten again:\n%.*s\n", (int)image.size(), image.data(),
                (int)again.size(), again.data());
        abort();
    }
    (void)nodes;
    FreeMenuTree(first);
    FreeMenuTree(second);
    return 0;
}
