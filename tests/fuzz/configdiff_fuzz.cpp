// Differential fuzz target: the configuration reader in use against the
// reference reader it replaced (tests/fuzz/reference), on the same bytes,
// the whole read from the file's first line. Both must build the same tree
// (kinds, ids, texts, numbers, links), insert the same popup menu items in
// the same order, bind the same hotkeys and leave the same next id.
//
// The reader in use takes a CR LF, a CR CR LF and a CR alone as one line
// end, where the reference (behind the text stream, which turns CR LF into
// LF) kept the other CRs in the line. The reference therefore reads the
// bytes with every line end made a single LF, which is how the files that
// both accept read the same.
#include "zeqmain.h"
#include "reporters.h"
#include "menutree.h"
#include "popupmenu.h"
#include "configfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" VOID RefReadConfiguration(HWND hwndOwner);

// ---- what the readers need of the program and the platform -----------------
static HOOKPARAMETERS hpFuzz;
PHOOKPARAMETERS pHookParameters = &hpFuzz;
CHAR szConfigFile[ZEQ_PATHBUFFER] = "C:\\ZEQ.CFG";
static KEYDATA aKeys[ZEQ_KEYCOUNT];
static const std::vector<char> *pFileBytes;
static std::vector<std::string> *pLog;   // popup operations and boxes, in order

static int NodeIndex(PMENUDATA p);

extern "C" {
BOOL SetPopupMenu(ULONG ulOperation, PMENUDATA pMenuData, MPARAM mpReference)
{
    char sz[64];
    snprintf(sz, sizeof sz, "op %lu node %d ref %d", ulOperation, NodeIndex(pMenuData),
             NodeIndex((PMENUDATA)mpReference));
    pLog->push_back(sz);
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
FILE *os2_fopen(const char *, const char *)
{
    static char chNul;
    if (pFileBytes->empty())            // a memory stream holds a byte at least
        return fmemopen(&chNul, 1, "r");
    return fmemopen((void *)pFileBytes->data(), pFileBytes->size(), "r");
}
}
USHORT UserInfoReport(HWND, ULONG id, ULONG, PCSZ pszText, PCSZ, LONG)
{
    pLog->push_back(std::string("box ") + std::to_string(id) + " " + pszText);
    return MBID_OK;
}
LONG DebugPrintf(PCSZ, ...) { return 0; }

// ---- the tree as text ------------------------------------------------------------

static std::vector<PMENUDATA> *pOrder;   // nodes of the tree being dumped, pre-order

static int NodeIndex(PMENUDATA p)
{
    if (!p)
        return -1;
    for (size_t i = 0; i < pOrder->size(); i++)
        if ((*pOrder)[i] == p)
            return (int)i;
    pOrder->push_back(p);                // met first by the popup log
    return (int)pOrder->size() - 1;
}

static void Dump(PMENUDATA first, std::string &out)
{
    // Iterative pre-order: deep files must not recurse.
    std::vector<PMENUDATA> stack;
    for (PMENUDATA p = first; p || !stack.empty();) {
        if (!p) {
            p = stack.back()->Next;
            stack.pop_back();
            out += "}\n";
            continue;
        }
        char sz[256];
        snprintf(sz, sizeof sz, "#%d kind %u id %lu back #%d type %u ctl %#x fgbg %u pos %d %d %d %d "
                 "key %#x %#x wc %#lx prio %u %d\n",
                 NodeIndex(p), p->Item, p->id, NodeIndex(p->Back), p->SessionType, p->PgmControl, p->FgBg,
                 p->InitXPos, p->InitYPos, p->InitXSize, p->InitYSize, p->KeyControl, p->KeyData,
                 p->WindowControl, p->PriorityClass, p->PriorityDelta);
        out += sz;
        for (PCSZ t : {p->PgmTitle, p->WindowTitle, p->PgmName, p->PgmDirectory, p->PgmInputs,
                       p->PgmDosSettings, p->PgmEnvironment}) {
            out += '[';
            out += t ? t : "(null)";
            out += "]\n";
        }
        if (p->Item == ENTRY_SUBMENU && p->Submenu) {
            out += "{\n";
            stack.push_back(p);
            p = p->Submenu;
        } else {
            p = p->Next;
        }
    }
}

struct Result {
    std::string tree, keys;
    std::vector<std::string> log;
    USHORT nextId;
    ULONG status;
};

static Result Run(void (*read)(HWND), const std::vector<char> &bytes)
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

    Result r;
    std::vector<PMENUDATA> order;
    pOrder = &order;
    pLog = &r.log;
    pFileBytes = &bytes;
    read(NULLHANDLE);
    // The log named nodes as they were inserted; the dump names the rest.
    Dump(hpFuzz.pMenuRoot, r.tree);
    for (int i = 0; i < ZEQ_KEYCOUNT; i++)
        r.keys += std::to_string(aKeys[i].ulBound) + ":" + std::to_string(NodeIndex(aKeys[i].pMenuData)) + " ";
    r.nextId = hpFuzz.MenuDataId;
    r.status = hpFuzz.ulStatusFlag;
    FreeMenuTree(hpFuzz.pMenuRoot);
    return r;
}

// Every line end (CR LF, CRs with or without an LF, a lone LF) as one LF.
static std::vector<char> SingleLineEnds(const uint8_t *data, size_t size)
{
    std::vector<char> out;
    out.reserve(size);
    for (size_t i = 0; i < size; i++) {
        if (data[i] != '\r') {
            out.push_back((char)data[i]);
            continue;
        }
        while (i + 1 < size && data[i + 1] == '\r')
            i++;
        if (i + 1 < size && data[i + 1] == '\n')
            i++;
        out.push_back('\n');
    }
    return out;
}

static void Differ(const char *what, const std::string &a, const std::string &b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        i++;
    size_t from = i > 200 ? i - 200 : 0;
    fprintf(stderr, "configdiff: %s differ at %zu\n--- reference:\n%s\n--- reader:\n%s\n", what, i,
            a.substr(from, 400).c_str(), b.substr(from, 400).c_str());
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<char> raw(data, data + size), single = SingleLineEnds(data, size);
    Result ref = Run(RefReadConfiguration, single);
    Result now = Run(ReadConfiguration, raw);
    if (ref.tree != now.tree)
        Differ("trees", ref.tree, now.tree);
    std::string lr, ln;
    for (auto &s : ref.log)
        lr += s + "\n";
    for (auto &s : now.log)
        ln += s + "\n";
    if (lr != ln)
        Differ("popup operations and boxes", lr, ln);
    if (ref.keys != now.keys)
        Differ("hotkeys", ref.keys, now.keys);
    if (ref.nextId != now.nextId || ref.status != now.status)
        Differ("next id or status", std::to_string(ref.nextId) + " " + std::to_string(ref.status),
               std::to_string(now.nextId) + " " + std::to_string(now.status));
    return 0;
}
