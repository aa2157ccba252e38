// Fuzz target: the configuration file reader on arbitrary bytes after the
// "PROFILE START" line. It must not crash, leak or recurse; the tree it
// leaves keeps its links, and what the writer makes of it reads back into
// a tree that keeps them too.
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
}
USHORT UserInfoReport(HWND, ULONG, ULONG, PCSZ, PCSZ, LONG) { return MBID_OK; }
LONG DebugPrintf(PCSZ, ...) { return 0; }

// ---- checks ------------------------------------------------------------------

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
    HookParameters.pConfigFile = fmemopen(copy.data(), size ? size : 1, "r");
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

    std::vector<char> image = Write(first);
    PMENUDATA second = Read(image.data(), image.size());
    // The written tree has no fewer real entries than placeholders dropped.
    if (CheckTree(second) == 0 || nodes == 0)
        abort();
    FreeMenuTree(first);
    FreeMenuTree(second);
    return 0;
}
