// Reading and writing configuration files: 1500 entries nested (50
// submenus of 28 programs and a separator each) and flat (one level of
// programs with a separator after every 29th), and 15000 entries of both
// shapes; the programs with DOS settings or environment blocks, hotkeys,
// positions and priorities. Reading includes building the popup menu in
// the platform's menu control and binding the hotkeys.
#include "zeqmain.h"
#include "menutree.h"
#include "configfile.h"
#include "os2test_dlg.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// HookParameters.pKeyData points at this array, so it has to outlive each read and save.
// ResetRecord refills it in place.
KEYDATA aKeys[ZEQ_KEYCOUNT];
std::string benchDir;

// One file per shape, written once before the benchmarks run.
struct Fixture {
    // Counts ids, not nodes: submenus, programs and separators take one each, while the Config
    // ~Menu entry has a fixed id and comes on top. Keep it a multiple of 30, because the nested
    // shape is built in blocks of 30 ids.
    int entries;
    bool flat;
    // The same path twice, filled in by main: host for stat and unlink, os2 with drive letter and
    // backslashes for szConfigFile.
    std::string host, os2;
};
Fixture fixtures[] = {{1500, false, {}, {}}, {1500, true, {}, {}}, {15000, false, {}, {}}, {15000, true, {}, {}}};

ULONG APIENTRY AnswerOk(PVOID, const OS2TESTBOX *) { return MBID_OK; }

// Replaces the string with a heap copy of its own. The old pointer must be null or come from
// malloc, since it is freed here.
void SetText(PSZ *pp, const std::string &s)
{
    free(*pp);
    *pp = strdup(s.c_str());
}

// Puts back what a read changes: the id counter, the key table and the popup menu.
// BM_ReadConfiguration checks its ids against ID_FIRSTENTRY, so this has to run between two reads.
void ResetRecord()
{
    HookParameters.MenuDataId = ID_FIRSTENTRY;
    for (int i = 0; i < ZEQ_KEYCOUNT; i++) {
        aKeys[i] = KEYDATA{};
        // The first 36 slots are Ctrl with A to Z and 0 to 9, and later ones use Alt with the same
        // row: slot 40 is Alt+E, as 40 % 36 is 4.
        aKeys[i].usFlags = i < 36 ? KC_CTRL : KC_ALT;
        aKeys[i].usCharacter = (USHORT)("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[i % 36]);
    }
    HookParameters.pKeyData = aKeys;
    if (HookParameters.hwndPopupMenu)
        WinDestroyWindow(HookParameters.hwndPopupMenu);
    HookParameters.hwndPopupMenu = WinCreateMenu(HWND_DESKTOP, NULL);
}

// Everything in the entry follows from n, so each run writes the same file. Program 20, for
// example, is a PM program with environment, priority delta 20, a maximized window and the hotkey
// Ctrl+U.
PMENUDATA Program(int n)
{
    PMENUDATA p = AllocateMenuData();
    p->Item = ENTRY_PROGRAM;
    AssignMenuDataId(p);
    SetText(&p->PgmTitle, "Program number " + std::to_string(n));
    SetText(&p->WindowTitle, "Window " + std::to_string(n));
    SetText(&p->PgmName, "C:\\APPS\\PROGRAM" + std::to_string(n) + "\\PROGRAM.EXE");
    SetText(&p->PgmDirectory, "C:\\APPS\\PROGRAM" + std::to_string(n));
    SetText(&p->PgmInputs, "/option " + std::to_string(n) + " [Parameters:]");
    if (n % 2) {
        p->SessionType = PROG_WINDOWEDVDM;
        SetText(&p->PgmDosSettings, "DOS_HIGH=1\r\nDOS_UMB=1\r\nDOS_DEVICE=C:\\A.SYS*C:\\B.SYS\r\n");
    } else {
        p->SessionType = PROG_PM;
        SetText(&p->PgmEnvironment, "PATH=C:\\APPS;C:\\OS2\r\nHOME=C:\\HOME\r\n");
        p->PriorityClass = 2;
        p->PriorityDelta = (SHORT)(n % 31);
    }
    p->PgmControl = SSF_CONTROL_SETPOS | (n % 3 ? SSF_CONTROL_MAXIMIZE : 0);
    p->InitXPos = (SHORT)(n % 640);
    p->InitYPos = (SHORT)(n % 480);
    // Every tenth program has a hotkey: 10 gets Alt+K, 20 gets Ctrl+U. There are 26 different
    // combinations, so program 260 repeats the Ctrl+A of program 0.
    if (n % 10 == 0) {
        p->KeyControl = n % 20 ? KC_ALT : KC_CTRL;
        p->KeyData = (USHORT)('A' + n % 26);
    }
    return p;
}

// Appends p in constant time through pLast. The Back of a first child leads to its parent, that of
// a later sibling to the one before it; at the top level the first entry's Back is null.
void Link(PMENUDATA *pFirst, PMENUDATA *pLast, PMENUDATA p, PMENUDATA parent)
{
    if (*pLast) {
        (*pLast)->Next = p;
        p->Back = *pLast;
    } else {
        *pFirst = p;
        p->Back = parent;
        if (parent)
            parent->Submenu = p;
    }
    *pLast = p;
}

PMENUDATA Separator()
{
    PMENUDATA p = AllocateMenuData();
    p->Item = ENTRY_CONTROL;
    AssignMenuDataId(p);
    SetText(&p->PgmTitle, CTRL_SEPARATOR);
    return p;
}

// A tree of f.entries ids and a Config ~Menu entry, saved to f's file.
void WriteFixture(Fixture &f)
{
    PMENUDATA first = nullptr, last = nullptr;
    int n = 0;
    HookParameters.MenuDataId = ID_FIRSTENTRY;
    // Index 29 of each 30 is a separator, so 1500 ids make 1450 programs and 50 separators. n
    // advances for programs only, which keeps their numbers without gaps.
    if (f.flat) {
        for (int i = 0; i < f.entries; i++)
            Link(&first, &last, i % 30 == 29 ? Separator() : Program(n++), nullptr);
    } else {
        // One submenu uses 30 ids: its own, 28 programs and a separator at index 14 with 14
        // programs on either side. 1500 ids thus give 50 submenus.
        for (int s = 0; s < f.entries / 30; s++) {
            PMENUDATA sub = AllocateMenuData();
            sub->Item = ENTRY_SUBMENU;
            AssignMenuDataId(sub);
            SetText(&sub->PgmTitle, "Submenu " + std::to_string(s));
            PMENUDATA subFirst = nullptr, subLast = nullptr;
            for (int i = 0; i < 29; i++)
                Link(&subFirst, &subLast, i == 14 ? Separator() : Program(n++), sub);
            Link(&first, &last, sub, nullptr);
        }
    }
    PMENUDATA cfg = AllocateMenuData();
    cfg->Item = ENTRY_CONTROL;
    cfg->id = ID_CONFIGMENU;
    SetText(&cfg->PgmTitle, CTRL_CONFIGMENU);
    Link(&first, &last, cfg, nullptr);
    HookParameters.pMenuRoot = first;
    // SaveConfiguration takes no path, so the target has to be in szConfigFile before the call.
    CopyText(szConfigFile, f.os2.c_str(), sizeof(szConfigFile));
    if (!SaveConfiguration(NULLHANDLE))
        abort();
    FreeMenuTree(HookParameters.pMenuRoot);
    HookParameters.pMenuRoot = nullptr;
    ResetRecord();
}

// Call it after the timing loop, when the iteration count is final: bytes processed are iterations
// times file size.
void UseFixture(benchmark::State &state, const Fixture &f)
{
    CopyText(szConfigFile, f.os2.c_str(), sizeof(szConfigFile));
    struct stat st;
    stat(f.host.c_str(), &st);
    state.counters["file_bytes"] = (double)st.st_size;
    state.SetBytesProcessed((int64_t)state.iterations() * st.st_size);
}

// args: entries, flat
const Fixture &FixtureOf(benchmark::State &state)
{
    for (const Fixture &f : fixtures)
        if (f.entries == state.range(0) && f.flat == (state.range(1) != 0))
            return f;
    // Reached when a registered pair of arguments has no row in fixtures; add the row together
    // with the Args line.
    abort();
}

void BM_ReadConfiguration(benchmark::State &state)
{
    const Fixture &f = FixtureOf(state);
    CopyText(szConfigFile, f.os2.c_str(), sizeof(szConfigFile));
    for (auto _ : state) {
        ReadConfiguration(NULLHANDLE);
        state.PauseTiming();
        // An entry lost in reading shows up here: 1500 entries must leave the counter exactly 1500
        // above ID_FIRSTENTRY.
        if (HookParameters.MenuDataId != ID_FIRSTENTRY + f.entries)
            state.SkipWithError("the file did not read into all its ids");
        // Freeing the tree and rebuilding the empty menu happen with the clock stopped, so only
        // the read is timed.
        FreeMenuTree(HookParameters.pMenuRoot);
        HookParameters.pMenuRoot = nullptr;
        ResetRecord();
        state.ResumeTiming();
    }
    UseFixture(state, f);
}
BENCHMARK(BM_ReadConfiguration)
    ->ArgNames({"entries", "flat"})
    ->Args({1500, 0})
    ->Args({1500, 1})
    ->Args({15000, 0})
    ->Args({15000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_WriteConfiguration(benchmark::State &state)
{
    const Fixture &f = FixtureOf(state);
    CopyText(szConfigFile, f.os2.c_str(), sizeof(szConfigFile));
    // The tree is read once, outside the timing; each iteration then saves it over the same file.
    ReadConfiguration(NULLHANDLE);
    for (auto _ : state)
        if (!SaveConfiguration(NULLHANDLE))
            state.SkipWithError("save failed");
    UseFixture(state, f);
    FreeMenuTree(HookParameters.pMenuRoot);
    HookParameters.pMenuRoot = nullptr;
    ResetRecord();
}
BENCHMARK(BM_WriteConfiguration)->ArgNames({"entries", "flat"})->Args({1500, 0})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The last argument 0 keeps a driver that the environment already names.
    setenv("OS2_DRIVER", "memory", 0);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    OS2TESTRESPONDER r{AnswerOk, nullptr, nullptr, nullptr};
    Os2TestSetResponder(&r);
    HookParameters.hab = hab;
    HookParameters.lScreenCx = 1024;
    HookParameters.lScreenCy = 768;
    ResetRecord();

    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/zeqbenchXXXXXX";
    benchDir = mkdtemp(tmpl);
    for (Fixture &f : fixtures) {
        f.host = benchDir + "/zeq" + std::to_string(f.entries) + (f.flat ? "flat" : "nested") + ".cfg";
        // For example, /tmp/zeqbenchAbCdEf/zeq1500flat.cfg becomes
        // C:\tmp\zeqbenchAbCdEf\zeq1500flat.cfg.
        f.os2 = "C:" + f.host;
        for (char &c : f.os2)
            if (c == '/')
                c = '\\';
        WriteFixture(f);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const Fixture &f : fixtures)
        unlink(f.host.c_str());
    // rmdir takes only an empty directory, hence the unlinks first.
    rmdir(benchDir.c_str());
    WinDestroyWindow(HookParameters.hwndPopupMenu);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
