// The container in details view with eight text columns and a split bar:
// 2 000 rows inserted one by one and painted (the rows in the window), then
// removed again the way a list that is rebuilt takes them away.
#include "os2.h"
#include "os2test_driver.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ROW {
    // Must stay the first member: the container hands out and takes back pointers to this core,
    // and Insert casts them to ROW.
    MINIRECORDCORE core;
    PSZ apsz[8];
};

HAB hab;
HWND hwndCnr;
// Row i, column k is at i * 8 + k, so index 28 is "Document number 3.pdf". The records point into
// these strings, so the vector must not change once rows are inserted.
std::vector<std::string> texts;

void SetUp()
{
    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    hwndCnr = WinCreateWindow(HWND_DESKTOP, WC_CONTAINER, "", WS_VISIBLE | CCS_MINIRECORDCORE | CCS_READONLY |
                              CCS_MULTIPLESEL, 0, 0, 800, 400, NULLHANDLE, HWND_TOP, 260, NULL, NULL);
    static PCSZ titles[8] = {"Queue", "Queue\nStatus", "Queue\nName", "Queue\nDriver",
                             "Job", "Job\nNumber", "Job\nStatus", "Job\nComment"};
    PFIELDINFO first = (PFIELDINFO)PVOIDFROMMR(WinSendMsg(hwndCnr, CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(8), 0));
    PFIELDINFO f = first, fourth = NULL;
    // The container returns the eight column descriptions as a linked chain, which ends the loop
    // with a null pointer.
    for (int i = 0; f; ++i, f = f->pNextFieldInfo) {
        f->flData = CFA_STRING | CFA_HORZSEPARATOR | CFA_SEPARATOR;
        f->pTitleData = (PVOID)titles[i];
        // Tells the container where in a record the column's string pointer lies: column 2 is two
        // pointers past the start of apsz.
        f->offStruct = offsetof(ROW, apsz) + i * sizeof(PSZ);
        if (i == 3)
            fourth = f;
    }
    FIELDINFOINSERT fii = {sizeof fii, (PFIELDINFO)CMA_FIRST, TRUE, 8};
    WinSendMsg(hwndCnr, CM_INSERTDETAILFIELDINFO, MPFROMP(first), MPFROMP(&fii));
    CNRINFO ci = {};
    ci.flWindowAttr = CV_DETAIL | CA_DETAILSVIEWTITLES;
    // The fourth column is the last one left of the split bar, so the Queue columns stand left of
    // it and the Job columns right.
    ci.pFieldInfoLast = fourth;
    ci.xVertSplitbar = 300;
    // The container takes over only the CNRINFO fields named in this mask; a new field set above
    // needs its flag here.
    WinSendMsg(hwndCnr, CM_SETCNRINFO, MPFROMP(&ci), MPFROMLONG(CMA_FLWINDOWATTR | CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR));
    char buf[64];
    for (int i = 0; i < 2000; ++i) {
        snprintf(buf, sizeof buf, "Queue%02d", i / 100);
        texts.push_back(buf);
        texts.push_back("Active");
        texts.push_back("Laser printer on the second floor");
        texts.push_back("IPP Everywhere");
        snprintf(buf, sizeof buf, "Document number %d.pdf", i);
        texts.push_back(buf);
        snprintf(buf, sizeof buf, "%4d", i);
        texts.push_back(buf);
        texts.push_back("Queued, Normal");
        texts.push_back("user");
    }
}

void Insert()
{
    for (int i = 0; i < 2000; ++i) {
        // The message wants the bytes beyond the standard record, not the whole size, hence the
        // subtraction.
        ROW *r = (ROW *)PVOIDFROMMR(WinSendMsg(hwndCnr, CM_ALLOCRECORD, MPFROMLONG(sizeof(ROW) - sizeof(MINIRECORDCORE)), MPFROMSHORT(1)));
        for (int k = 0; k < 8; ++k)
            r->apsz[k] = (PSZ)texts[i * 8 + k].c_str();
        RECORDINSERT ri = {sizeof ri, (PRECORDCORE)CMA_END, NULL, TRUE, CMA_TOP, 1};
        WinSendMsg(hwndCnr, CM_INSERTRECORD, MPFROMP(r), MPFROMP(&ri));
    }
}

void RemoveAll()
{
    PRECORDCORE p;
    // Takes the first record each time until none is left, so an empty container is fine. CMA_FREE
    // releases the record itself, while its strings stay in texts.
    while ((p = (PRECORDCORE)PVOIDFROMMR(WinSendMsg(hwndCnr, CM_QUERYRECORD, 0, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER)))))
        WinSendMsg(hwndCnr, CM_REMOVERECORD, MPFROMP(&p), MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE));
}

void BM_ContainerInsertPaint2000(benchmark::State &state)
{
    for (auto _ : state) {
        // With updates off the 2000 insertions do not paint one by one; the paint comes in the
        // pump after updates are back on, still inside the timing.
        WinEnableWindowUpdate(hwndCnr, FALSE);
        Insert();
        WinEnableWindowUpdate(hwndCnr, TRUE);
        os2test::pumpMessages();
        state.PauseTiming();
        // Emptied with the clock stopped, so that each iteration starts without rows.
        RemoveAll();
        os2test::pumpMessages();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ContainerInsertPaint2000)->Unit(benchmark::kMillisecond);

void BM_ContainerRemove2000(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Insert();
        // Paints the new rows before the clock starts, otherwise that work would be counted as
        // removal.
        os2test::pumpMessages();
        state.ResumeTiming();
        WinEnableWindowUpdate(hwndCnr, FALSE);
        RemoveAll();
        WinEnableWindowUpdate(hwndCnr, TRUE);
        os2test::pumpMessages();
    }
}
BENCHMARK(BM_ContainerRemove2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Both benchmarks share this one container, and each leaves it empty for the next.
    SetUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
