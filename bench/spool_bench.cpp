// One refresh of the spooler window (enumeration, container rebuild and
// paint) over 10 queues of 100 held jobs each on a private CUPS scheduler,
// beside the IPP requests it makes, sent alone through libcups, in the same
// run; and for reference the same jobs asked for queue by queue through the
// high-level client call, and the Get-Jobs without requesting-user-name.
#include "os2.h"
#include "os2test_driver.h"
#include "cupsd.hpp"
#include "spooler.h"

#include <benchmark/benchmark.h>
#include <cups/cups.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

os2test::PrivateCupsd *cupsd;
// Points into the data of the loaded ZEQHook module; it is not allocated here and must not be
// freed.
PHOOKPARAMETERS pHP;
// One connection for all the direct requests, opened in SetUp, so that connecting is not part of
// their timings.
http_t *http;

const char *const printerAttrs[] = {"printer-name", "printer-state", "printer-state-reasons",
                                    "printer-is-accepting-jobs", "printer-info", "printer-make-and-model",
                                    "printer-type", "job-priority-default"};
// The requests sent alone compare with the refresh only while these lists ask for the same
// attributes as the spooler code; change them together.
const char *const jobAttrs[] = {"job-id", "job-name", "job-state", "job-state-reasons", "job-printer-uri",
                                "job-originating-user-name", "job-priority", "time-at-creation", "job-k-octets",
                                "job-message-from-operator"};

// The order matters: the scheduler must run before queues and jobs are made, and the hook data
// must be filled before the spooler module's entry is called. Any failing step returns false and
// main ends with 1.
bool SetUp()
{
    // The process id in the directory name keeps two runs at the same time apart.
    cupsd = new os2test::PrivateCupsd("/tmp/zeqbench-" + std::to_string(getpid()));
    if (!cupsd->start()) {
        fprintf(stderr, "spool_bench: no private scheduler: %s\n", cupsd->error().c_str());
        return false;
    }
    cups_option_t *opts = nullptr;
    // Held jobs are never printed, so all 1000 remain not completed and each iteration sees the
    // same load.
    int nopts = cupsAddOption("job-hold-until", "indefinite", 0, &opts);
    for (int q = 0; q < 10; ++q) {
        std::string name = "Queue" + std::to_string(q);
        cupsd->queue(name, "Printer number " + std::to_string(q));
        for (int j = 0; j < 100; ++j)
            cupsCreateJob(CUPS_HTTP_DEFAULT, name.c_str(), ("Document " + std::to_string(j) + ".pdf").c_str(), nopts,
                          opts);
    }
    cupsFreeOptions(nopts, opts);

    HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    CHAR sz[64];
    HMODULE hmodHook, hmodSpool;
    PFN pfn;
    if (DosLoadModule(sz, sizeof sz, "ZEQHook", &hmodHook) || DosQueryProcAddr(hmodHook, 4, NULL, &pfn))
        return false;
    // Ordinal 4 is the address of the parameter block, not of a function, hence the cast to a data
    // pointer.
    pHP = (PHOOKPARAMETERS)(PVOID)pfn;
    pHP->hab = hab;
    pHP->lDesktopCx = 1024;
    pHP->lDesktopCy = 768;
    pHP->swpSpooler.x = 0;
    pHP->swpSpooler.y = 0;
    pHP->swpSpooler.cx = 1000;
    pHP->swpSpooler.cy = 600;
    pHP->ulSplitbarPosition = 300;
    CopyText((PCHAR)pHP->ucSpoolerFont, "8.Helv", ZEQ_TITLELEN);
    if (DosLoadModule(sz, sizeof sz, "ZEQSpool", &hmodSpool) || DosQueryProcAddr(hmodSpool, 1, NULL, &pfn))
        return false;
    pHP->hDLLSpooler = hmodSpool;
    // Ordinal 1 is called with the hook module's handle, and 0 means success. Only after it is
    // pHP->hwndSpooler used.
    if (((ULONG(APIENTRY *)(HMODULE))pfn)(hmodHook) != 0)
        return false;
    // The parent of the spooler window is what gets shown; hidden, the refresh would have nothing
    // to paint.
    WinShowWindow(WinQueryWindow(pHP->hwndSpooler, QW_PARENT), TRUE);
    // A blocking connection with a limit of 5000 ms; null makes SetUp fail.
    http = httpConnect2(cupsServer(), ippPort(), NULL, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, NULL);
    return http != nullptr;
}

// Every attribute of the answer read once, as a client that uses them.
size_t Walk(ipp_t *resp)
{
    // Takes ownership of the answer and deletes it. Separators between attribute groups have no
    // name and are not counted; a null answer gives 0.
    size_t n = 0;
    for (ipp_attribute_t *a = ippFirstAttribute(resp); a; a = ippNextAttribute(resp))
        n += ippGetName(a) ? 1 : 0;
    ippDelete(resp);
    return n;
}

ipp_t *GetJobs(bool withUser)
{
    ipp_t *r = ippNewRequest(IPP_OP_GET_JOBS);
    if (withUser)
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", NULL, cupsUser());
    // The URI names no queue, so one request covers the jobs of all ten, 1000 in a single answer.
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", NULL, "ipp://localhost/");
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", NULL, "not-completed");
    ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  sizeof jobAttrs / sizeof *jobAttrs, NULL, jobAttrs);
    // cupsDoRequest frees the request; the answer belongs to the caller, here always Walk.
    return cupsDoRequest(http, r, "/");
}

void BM_SpoolerRefresh10x100(benchmark::State &state)
{
    for (auto _ : state) {
        WinSendMsg(pHP->hwndSpooler, WM_SPOOLERREFRESH, MPVOID, MPVOID);
        // The refresh message has been handled when WinSendMsg returns; the pump adds the painting
        // it left queued.
        os2test::pumpMessages();
    }
}

// The enumeration alone: sizes, then the buffer.
void BM_SplEnumQueue10x100(benchmark::State &state)
{
    for (auto _ : state) {
        ULONG c, t, cb;
        // With a buffer of size 0 this call only reports in cb how many bytes are needed. An
        // iteration therefore holds two enumerations, not one.
        SplEnumQueue(NULL, 4, NULL, 0, &c, &t, &cb, NULL);
        PVOID p = malloc(cb);
        SplEnumQueue(NULL, 4, p, cb, &c, &t, &cb, NULL);
        free(p);
    }
}

// The same pair in each iteration: one request for all printers, then one for all jobs, both
// answers walked and freed.
void BM_IppRequestsAlone10x100(benchmark::State &state)
{
    for (auto _ : state) {
        ipp_t *r = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", NULL, cupsUser());
        ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                      sizeof printerAttrs / sizeof *printerAttrs, NULL, printerAttrs);
        benchmark::DoNotOptimize(Walk(cupsDoRequest(http, r, "/")));
        benchmark::DoNotOptimize(Walk(GetJobs(true)));
    }
}

void BM_GetJobsOnly1000(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Walk(GetJobs(true)));
}

// Differs from BM_GetJobsOnly1000 in the requesting-user-name attribute alone, so the gap between
// the two is what that name costs.
void BM_GetJobsWithoutUser1000(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Walk(GetJobs(false)));
}

void BM_QueueByQueueHighLevel10x100(benchmark::State &state)
{
    for (auto _ : state)
        for (int q = 0; q < 10; ++q) {
            cups_job_t *jobs = nullptr;
            // The 0 asks for the jobs of all users. One iteration makes ten requests of 100 jobs
            // each, against the single one in GetJobs.
            int n = cupsGetJobs2(http, &jobs, ("Queue" + std::to_string(q)).c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
            cupsFreeJobs(n, jobs);
        }
}

// Interleaved, so that the scheduler's state and the machine's load are
// the same for the refresh and for its requests.
BENCHMARK(BM_SpoolerRefresh10x100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IppRequestsAlone10x100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplEnumQueue10x100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetJobsOnly1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetJobsWithoutUser1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueByQueueHighLevel10x100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!SetUp())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The connection is closed while the scheduler object still exists; only then is that deleted.
    httpClose(http);
    delete cupsd;
    return 0;
}
