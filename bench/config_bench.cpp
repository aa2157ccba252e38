// Reading and writing a configuration file of 1500 entries: 50 submenus
// of 28 programs and a separator each, the programs with DOS settings or
// environment blocks, hotkeys, positions and priorities. Reading includes
// building the popup menu in the platform's menu control.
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

KEYDATA aKeys[ZEQ_KEYCOUNT];
std::string hostFile;

ULONG APIENTRY AnswerOk(PVOID, const OS2TESTBOX *) { return MBID_OK; }

void SetText(PSZ *pp, const std::string &s)
{
    free(*pp);
    *pp = strdup(s.c_str());
}

void ResetRecord()
{
    HookParameters.MenuDataId = ID_FIRSTENTRY;
    for (int i = 0; i < ZEQ_KEYCOUNT; i++) {
        aKeys[i] = KEYDATA{};
        aKeys[i].usFlags = i < 36 ? KC_CTRL : KC_ALT;
        aKeys[i].usCharacter = (USHORT)("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[i % 36]);
    }
    HookParameters.pKeyData = aKeys;
    if (HookParameters.hwndPopupMenu)
        WinDestroyWindow(HookParameters.hwndPopupMenu);
    HookParameters.hwndPopupMenu = WinCreateMenu(HWND_DESKTOP, NULL);
}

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
    if (n % 10 == 0) {
        p->KeyControl = n % 20 ? KC_ALT : KC_CTRL;
        p->KeyData = (USHORT)('A' + n % 26);
    }
    return p;
}

// The tree of 1500 ids, written once to the file the benchmarks use.
void WriteFixture()
{
    PMENUDATA first = nullptr, last = nullptr;
    int n = 0;
    for (int s = 0; s < 50; s++) {
        PMENUDATA sub = AllocateMenuData();
        sub->Item = ENTRY_SUBMENU;
        AssignMenuDataId(sub);
        SetText(&sub->PgmTitle, "Submenu " + std::to_string(s));
        PMENUDATA prev = nullptr;
        for (int i = 0; i < 29; i++) {
            PMENUDATA p;
            if (i == 14) {
                p = AllocateMenuData();
                p->Item = ENTRY_CONTROL;
                AssignMenuDataId(p);
                SetText(&p->PgmTitle, CTRL_SEPARATOR);
            } else {
                p = Program(n++);
            }
            if (prev) {
                prev->Next = p;
                p->Back = prev;
            } else {
                sub->Submenu = p;
                p->Back = sub;
            }
            prev = p;
        }
        if (last) {
            last->Next = sub;
            sub->Back = last;
        } else {
            first = sub;
        }
        last = sub;
    }
    PMENUDATA cfg = AllocateMenuData();
    cfg->Item = ENTRY_CONTROL;
    cfg->id = ID_CONFIGMENU;
    SetText(&cfg->PgmTitle, CTRL_CONFIGMENU);
    last->Next = cfg;
    cfg->Back = last;
    HookParameters.pMenuRoot = first;
    if (!SaveConfiguration(NULLHANDLE))
        abort();
}

void BM_ReadConfiguration1500(benchmark::State &state)
{
    struct stat st;
    stat(hostFile.c_str(), &st);
    for (auto _ : state) {
        ReadConfiguration(NULLHANDLE);
        state.PauseTiming();
        if (HookParameters.MenuDataId != ID_FIRSTENTRY + 1500)
            state.SkipWithError("the file did not read into 1500 ids");
        FreeMenuTree(HookParameters.pMenuRoot);
        HookParameters.pMenuRoot = nullptr;
        ResetRecord();
        state.ResumeTiming();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * st.st_size);
    state.counters["file_bytes"] = (double)st.st_size;
}
BENCHMARK(BM_ReadConfiguration1500)->Unit(benchmark::kMillisecond);

void BM_WriteConfiguration1500(benchmark::State &state)
{
    ReadConfiguration(NULLHANDLE);
    struct stat st;
    stat(hostFile.c_str(), &st);
    for (auto _ : state)
        if (!SaveConfiguration(NULLHANDLE))
            state.SkipWithError("save failed");
    state.SetBytesProcessed((int64_t)state.iterations() * st.st_size);
    FreeMenuTree(HookParameters.pMenuRoot);
    HookParameters.pMenuRoot = nullptr;
    ResetRecord();
}
BENCHMARK(BM_WriteConfiguration1500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("OS2_DRIVER", "memory", 0);
    HAB hab = WinInitialize(0);
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    OS2TESTRESPONDER r{AnswerOk, nullptr, nullptr, nullptr};
    Os2TestSetResponder(&r);
    HookParameters.hab = hab;
    HookParameters.lScreenCx = 1024;
    HookParameters.lScreenCy = 768;
    ResetRecord();

    char tmpl[] = "/tmp/zeqbenchXXXXXX";
    std::string dir = mkdtemp(tmpl);
    hostFile = dir + "/zeq.cfg";
    std::string os2 = "C:" + hostFile;
    for (char &c : os2)
        if (c == '/')
            c = '\\';
    CopyText(szConfigFile, os2.c_str(), sizeof(szConfigFile));
    WriteFixture();
    FreeMenuTree(HookParameters.pMenuRoot);
    HookParameters.pMenuRoot = nullptr;
    ResetRecord();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    unlink(hostFile.c_str());
    rmdir(dir.c_str());
    WinDestroyWindow(HookParameters.hwndPopupMenu);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
