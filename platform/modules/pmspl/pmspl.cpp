// pmspl.cpp - PMSPL, the print spooler, over a CUPS scheduler.
//
// The scheduler is the one the CUPS client settings name (CUPS_SERVER, the
// client configuration, else the local one). One enumeration is two IPP
// requests whatever the number of queues and jobs: CUPS-Get-Printers for
// every queue, then one Get-Jobs over all of them (not completed); each
// carries requesting-user-name, without which the scheduler looks the
// caller up for every job. The sizing call of SplEnumQueue keeps what it
// read, so the call with the buffer that follows at once fills it from the
// same answer (the list the caller sized is the list it gets).
//
// Job ids of PRJINFO2 are 16 bits; the scheduler's grow beyond. The last
// enumeration remembers which full id each 16-bit id of a queue stood for,
// and the job commands act on that one.
//
// SplWatchChanges keeps a pull subscription on the scheduler from a thread
// of its own (its own connection) and posts a message when events arrive.
#include "os2.h"
#include "os2module.h"
#include "cupsmap.hpp"

#include <cups/cups.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Job {
    ULONG id = 0;
    USHORT status = 0, priority = 0;
    ULONG submitted = 0, size = 0;
    std::string user, comment, document;
};

struct Queue {
    std::string name, comment, driver;
    bool isClass = false;
    USHORT status = 0, priority = 0;
    std::vector<std::string> reasons;
    std::vector<Job> jobs;
};

struct Snapshot {
    std::vector<Queue> queues;
    Clock::time_point when;
    bool valid = false;
};

std::mutex gLock;              // the main connection and what it read
http_t *gHttp = nullptr;
Snapshot gSized;               // what the last sizing call read
std::map<std::string, std::map<USHORT, ULONG>> gJobIds;   // queue -> 16-bit id -> id
std::map<std::string, bool> gClasses;                      // queue -> is a class

// A scheduler that stops answering: the request's connection is shut
// after this long, so the caller's window is not held up for good.
// (libcups's own timeout would do it too, but makes every read wait on the
// socket first: an enumeration takes 2.5 times as long with it.)
constexpr auto kAnswerTime = std::chrono::seconds(5);

class AnswerGuard {
public:
    AnswerGuard(http_t *h, bool &fired) : fd_(httpGetFd(h)), fired_(fired), thread_([this] { watch(); }) {}
    ~AnswerGuard()
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    AnswerGuard(const AnswerGuard &) = delete;
    AnswerGuard &operator=(const AnswerGuard &) = delete;

private:
    void watch()
    {
        std::unique_lock<std::mutex> l(lock_);
        if (!cv_.wait_for(l, kAnswerTime, [this] { return done_; })) {
            fired_ = true;
            shutdown(fd_, SHUT_RDWR);
        }
    }
    int fd_;
    bool &fired_;
    std::mutex lock_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;   // last: it starts once the rest is there
};

http_t *connectScheduler()
{
    http_t *h = httpConnect2(cupsServer(), ippPort(), NULL, AF_UNSPEC, cupsEncryption(), 1, 5000, NULL);
    return h;
}

void disconnect()
{
    if (gHttp)
        httpClose(gHttp);
    gHttp = nullptr;
}

// One request; a connection that went away is made again once.
ipp_t *request(const std::function<ipp_t *()> &make, ipp_status_t *status)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!gHttp && !(gHttp = connectScheduler())) {
            *status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
            return nullptr;
        }
        bool timedOut = false;
        ipp_t *resp;
        {
            AnswerGuard guard(gHttp, timedOut);
            resp = cupsDoRequest(gHttp, make(), "/");
        }
        *status = cupsLastError();
        if (timedOut) {
            ippDelete(resp);
            disconnect();
            *status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
            return nullptr;   // no second try: it would wait as long again
        }
        if (resp)
            return resp;
        if (*status < IPP_STATUS_ERROR_INTERNAL && *status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            return nullptr;   // an answer, not a lost connection
        disconnect();
    }
    return nullptr;
}

ipp_t *newRequest(ipp_op_t op)
{
    ipp_t *r = ippNewRequest(op);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", NULL, cupsUser());
    return r;
}

std::vector<std::string> strs(ipp_attribute_t *a)
{
    std::vector<std::string> v;
    for (int i = 0, n = a ? ippGetCount(a) : 0; i < n; ++i)
        if (const char *s = ippGetString(a, i, NULL))
            if (strcmp(s, "none") != 0)
                v.push_back(s);
    return v;
}

// The queue name at the end of a printer or class URI.
std::string queueOfUri(const std::string &uri)
{
    size_t s = uri.rfind('/');
    return s == std::string::npos ? uri : uri.substr(s + 1);
}

// Reads every queue with its jobs; false when the scheduler did not answer.
bool readQueues(std::vector<Queue> &out, SPLERR *err)
{
    static const char *const printerAttrs[] = {"printer-name", "printer-state", "printer-state-reasons",
                                               "printer-is-accepting-jobs", "printer-info",
                                               "printer-make-and-model", "printer-type", "job-priority-default"};
    static const char *const jobAttrs[] = {"job-id", "job-name", "job-state", "job-state-reasons",
                                           "job-printer-uri", "job-originating-user-name", "job-priority",
                                           "time-at-creation", "job-k-octets", "job-message-from-operator"};
    ipp_status_t st;
    ipp_t *resp = request([] {
        ipp_t *r = newRequest(IPP_OP_CUPS_GET_PRINTERS);
        ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                      sizeof printerAttrs / sizeof *printerAttrs, NULL, printerAttrs);
        return r;
    }, &st);
    if (!resp && st != IPP_STATUS_ERROR_NOT_FOUND) {
        *err = NERR_SpoolerNotLoaded;
        return false;
    }
    std::map<std::string, size_t> index;
    out.clear();
    for (ipp_attribute_t *a = resp ? ippFirstAttribute(resp) : NULL; a; a = ippNextAttribute(resp)) {
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER)
            continue;
        Queue q;
        int state = 3;
        bool accepting = true;
        for (; a && ippGetGroupTag(a) == IPP_TAG_PRINTER; a = ippNextAttribute(resp)) {
            const char *name = ippGetName(a);
            if (!name)
                continue;
            if (!strcmp(name, "printer-name"))
                q.name = ippGetString(a, 0, NULL) ? ippGetString(a, 0, NULL) : "";
            else if (!strcmp(name, "printer-state"))
                state = ippGetInteger(a, 0);
            else if (!strcmp(name, "printer-state-reasons"))
                q.reasons = strs(a);
            else if (!strcmp(name, "printer-is-accepting-jobs"))
                accepting = ippGetBoolean(a, 0);
            else if (!strcmp(name, "printer-info") && ippGetString(a, 0, NULL))
                q.comment = ippGetString(a, 0, NULL);
            else if (!strcmp(name, "printer-make-and-model") && ippGetString(a, 0, NULL))
                q.driver = ippGetString(a, 0, NULL);
            else if (!strcmp(name, "printer-type"))
                q.isClass = ippGetInteger(a, 0) & CUPS_PRINTER_CLASS;
            else if (!strcmp(name, "job-priority-default"))
                q.priority = (USHORT)ippGetInteger(a, 0);
        }
        q.status = pmspl::queueStatus(state, q.reasons, accepting);
        if (!q.name.empty()) {
            index[q.name] = out.size();
            out.push_back(std::move(q));
        }
        if (!a)
            break;
    }
    ippDelete(resp);
    if (out.empty())
        return true;

    resp = request([] {
        ipp_t *r = newRequest(IPP_OP_GET_JOBS);
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", NULL, "ipp://localhost/");
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", NULL, "not-completed");
        ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                      sizeof jobAttrs / sizeof *jobAttrs, NULL, jobAttrs);
        return r;
    }, &st);
    if (!resp && st != IPP_STATUS_ERROR_NOT_FOUND) {
        *err = NERR_SpoolerNotLoaded;
        return false;
    }
    for (ipp_attribute_t *a = resp ? ippFirstAttribute(resp) : NULL; a; a = ippNextAttribute(resp)) {
        if (ippGetGroupTag(a) != IPP_TAG_JOB)
            continue;
        Job j;
        int state = 3;
        std::vector<std::string> reasons;
        std::string queue, message;
        for (; a && ippGetGroupTag(a) == IPP_TAG_JOB; a = ippNextAttribute(resp)) {
            const char *name = ippGetName(a);
            if (!name)
                continue;
            const char *s = ippGetString(a, 0, NULL);
            if (!strcmp(name, "job-id"))
                j.id = (ULONG)ippGetInteger(a, 0);
            else if (!strcmp(name, "job-name") && s)
                j.document = s;
            else if (!strcmp(name, "job-state"))
                state = ippGetInteger(a, 0);
            else if (!strcmp(name, "job-state-reasons"))
                reasons = strs(a);
            else if (!strcmp(name, "job-printer-uri") && s)
                queue = queueOfUri(s);
            else if (!strcmp(name, "job-originating-user-name") && s)
                j.user = s;
            else if (!strcmp(name, "job-priority"))
                j.priority = (USHORT)ippGetInteger(a, 0);
            else if (!strcmp(name, "time-at-creation"))
                j.submitted = (ULONG)ippGetInteger(a, 0);
            else if (!strcmp(name, "job-k-octets"))
                j.size = (ULONG)ippGetInteger(a, 0) * 1024;
            else if (!strcmp(name, "job-message-from-operator") && s)
                message = s;
        }
        auto q = index.find(queue);
        if (j.id && q != index.end()) {
            Queue &qq = out[q->second];
            j.status = pmspl::jobStatus(state, reasons, qq.reasons);
            // The scheduler has no job comment: the operator's message, else who sent it.
            j.comment = !message.empty() ? message : j.user;
            qq.jobs.push_back(std::move(j));
        }
        if (!a)
            break;
    }
    ippDelete(resp);
    return true;
}

// Bytes a queue takes at a level: its records, then its strings.
void queueSize(const Queue &q, ULONG level, ULONG &recs, ULONG &strings)
{
    recs += sizeof(PRQINFO3);
    // Name, separator file, processor, parameters, comment, printers, driver.
    strings += q.name.size() + 1 + 1 + 1 + 1 + q.comment.size() + 1 + q.name.size() + 1 + q.driver.size() + 1;
    if (level == 4)
        for (const Job &j : q.jobs) {
            recs += sizeof(PRJINFO2);
            strings += j.user.size() + 1 + j.comment.size() + 1 + j.document.size() + 1;
        }
}

SPLERR fill(const std::vector<Queue> &queues, ULONG level, PBYTE buf, ULONG cb, PULONG pcReturned,
            PULONG pcTotal, PULONG pcbNeeded)
{
    ULONG recs = 0, strings = 0, fit = 0, fitRecs = 0, fitStrings = 0;
    for (const Queue &q : queues) {
        queueSize(q, level, recs, strings);
        if (recs + strings <= cb) {
            ++fit;
            fitRecs = recs;
            fitStrings = strings;
        }
    }
    *pcTotal = queues.size();
    *pcbNeeded = recs + strings;
    *pcReturned = 0;
    if (!buf || fit == 0)
        return queues.empty() ? NO_ERROR : NERR_BufTooSmall;
    PBYTE rec = buf, text = buf + fitRecs, end = text + fitStrings;
    auto put = [&](const std::string &s) {
        PSZ p = (PSZ)text;
        size_t n = s.size() + 1;
        if (text + n > end)
            return (PSZ)(end - 1);   // cannot happen: sizes are counted above
        memcpy(text, s.c_str(), n);
        text += n;
        return p;
    };
    for (ULONG i = 0; i < fit; ++i) {
        const Queue &q = queues[i];
        PPRQINFO3 p = (PPRQINFO3)rec;
        rec += sizeof(PRQINFO3);
        memset(p, 0, sizeof *p);
        p->pszName = put(q.name);
        p->uPriority = q.priority;
        p->pszSepFile = put("");
        p->pszPrProc = put("");
        p->pszParms = put("");
        p->pszComment = put(q.comment);
        p->fsStatus = q.status;
        p->cJobs = level == 4 ? (USHORT)std::min<size_t>(q.jobs.size(), 0xffff) : 0;
        p->pszPrinters = put(q.name);
        p->pszDriverName = put(q.driver);
        if (level != 4)
            continue;
        USHORT pos = 0;
        for (const Job &j : q.jobs) {
            PPRJINFO2 pj = (PPRJINFO2)rec;
            rec += sizeof(PRJINFO2);
            memset(pj, 0, sizeof *pj);
            pj->uJobId = (USHORT)j.id;
            pj->uPriority = j.priority;
            pj->pszUserName = put(j.user);
            pj->uPosition = ++pos;
            pj->fsStatus = j.status;
            pj->ulSubmitted = j.submitted;
            pj->ulSize = j.size;
            pj->pszComment = put(j.comment);
            pj->pszDocument = put(j.document);
        }
    }
    *pcReturned = fit;
    return fit < queues.size() ? ERROR_MORE_DATA : NO_ERROR;
}

void remember(const std::vector<Queue> &queues)
{
    gJobIds.clear();
    gClasses.clear();
    for (const Queue &q : queues) {
        gClasses[q.name] = q.isClass;
        auto &ids = gJobIds[q.name];
        for (const Job &j : q.jobs)
            ids[(USHORT)j.id] = j.id;
    }
}

bool localComputer(PSZ psz) { return !psz || !*psz; }

std::string queueUri(const std::string &q)
{
    auto c = gClasses.find(q);
    bool isClass = c != gClasses.end() && c->second;
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", NULL, "localhost", 0,
                     isClass ? "/classes/%s" : "/printers/%s", q.c_str());
    return uri;
}

SPLERR answer(ipp_t *resp, ipp_status_t st, SPLERR notFound, SPLERR invalidState)
{
    ippDelete(resp);
    if (st <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return NO_ERROR;
    switch (st) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
        return notFound;
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
        return invalidState;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
        return ERROR_ACCESS_DENIED;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
        return NERR_SpoolerNotLoaded;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

SPLERR jobCommand(PSZ pszComputer, PSZ pszQueue, ULONG ulJob, ipp_op_t op)
{
    if (!localComputer(pszComputer))
        return NERR_InvalidComputer;
    if (!pszQueue || !*pszQueue)
        return NERR_QNotFound;
    if (ulJob == 0)
        return NERR_JobNotFound;
    std::lock_guard<std::mutex> g(gLock);
    std::string q = pszQueue;
    ULONG id = ulJob;
    auto qi = gJobIds.find(q);
    if (qi != gJobIds.end() && ulJob <= 0xffff) {
        auto ji = qi->second.find((USHORT)ulJob);
        if (ji != qi->second.end())
            id = ji->second;
    }
    std::string uri = queueUri(q);
    ipp_status_t st;
    ipp_t *resp = request([&] {
        ipp_t *r = ippNewRequest(op);
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", NULL, uri.c_str());
        ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", (int)id);
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", NULL, cupsUser());
        return r;
    }, &st);
    return answer(resp, st, NERR_JobNotFound, NERR_JobInvalidState);
}

SPLERR queueCommand(PSZ pszComputer, PSZ pszQueue, ipp_op_t op)
{
    if (!localComputer(pszComputer))
        return NERR_InvalidComputer;
    if (!pszQueue || !*pszQueue)
        return NERR_QNotFound;
    std::lock_guard<std::mutex> g(gLock);
    std::string uri = queueUri(pszQueue);
    ipp_status_t st;
    ipp_t *resp = request([&] {
        ipp_t *r = newRequest(op);
        ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", NULL, uri.c_str());
        return r;
    }, &st);
    return answer(resp, st, NERR_QNotFound, NERR_QInvalidState);
}

// ---- the change watcher ---------------------------------------------------------------------

struct Watcher {
    std::mutex lock;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<HWND> hwnd{NULLHANDLE};
    std::atomic<ULONG> msg{0};
    bool ended = true;            // under lock: the thread has left its loop
};

// Never destroyed: the library's unload joins its thread first.
Watcher &watcher()
{
    static Watcher *w = new Watcher;
    return *w;
}

constexpr auto kPollInterval = std::chrono::milliseconds(250);

int subscribe(http_t *h)
{
    static const char *const events[] = {"job-created", "job-completed", "job-state-changed",
                                         "job-config-changed", "printer-added", "printer-deleted",
                                         "printer-modified", "printer-state-changed", "printer-config-changed"};
    ipp_t *r = newRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", NULL, "ipp://localhost/");
    ippAddString(r, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", NULL, "ippget");
    ippAddStrings(r, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events",
                  sizeof events / sizeof *events, NULL, events);
    ippAddInteger(r, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", 600);
    ipp_t *resp = cupsDoRequest(h, r, "/");
    ipp_attribute_t *a = resp ? ippFindAttribute(resp, "notify-subscription-id", IPP_TAG_INTEGER) : NULL;
    int id = a ? ippGetInteger(a, 0) : 0;
    ippDelete(resp);
    return id;
}

void unsubscribe(http_t *h, int id)
{
    ipp_t *r = newRequest(IPP_OP_CANCEL_SUBSCRIPTION);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", NULL, "ipp://localhost/");
    ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", id);
    ippDelete(cupsDoRequest(h, r, "/"));
}

// Events since the last sequence number: their count, or -1 when the
// subscription or the connection is gone.
int pull(http_t *h, int id, int &seq)
{
    ipp_t *r = newRequest(IPP_OP_GET_NOTIFICATIONS);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", NULL, "ipp://localhost/");
    ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", id);
    ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", seq);
    ipp_t *resp = cupsDoRequest(h, r, "/");
    if (!resp || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        ippDelete(resp);
        return -1;
    }
    int events = 0;
    for (ipp_attribute_t *a = ippFirstAttribute(resp); a; a = ippNextAttribute(resp))
        if (ippGetGroupTag(a) == IPP_TAG_EVENT_NOTIFICATION && ippGetName(a) &&
            !strcmp(ippGetName(a), "notify-sequence-number")) {
            int n = ippGetInteger(a, 0);
            if (n >= seq) {
                seq = n + 1;
                ++events;
            }
        }
    ippDelete(resp);
    return events;
}

void watch()
{
    Watcher &w = watcher();
    http_t *h = nullptr;
    int id = 0, seq = 1;
    while (true) {
        HWND hwnd = w.hwnd;
        if (w.stop || !hwnd || !WinIsWindowVisible(hwnd)) {
            // Asked again in the meantime? Then go on; else say it ended.
            std::lock_guard<std::mutex> g(w.lock);
            hwnd = w.hwnd;
            if (w.stop || !hwnd || !WinIsWindowVisible(hwnd)) {
                w.ended = true;
                break;
            }
        }
        if (!h && (h = connectScheduler()))
            httpSetTimeout(h, 5.0, NULL, NULL);
        if (h && !id) {
            id = subscribe(h);
            seq = 1;
        }
        int events = h && id ? pull(h, id, seq) : -1;
        if (events > 0)
            WinPostMsg(hwnd, w.msg, MPVOID, MPVOID);
        if (events < 0) {
            // Gone: connect and subscribe again; a scheduler that came back
            // may have changed everything, so the list is read again.
            if (h && id)
                WinPostMsg(hwnd, w.msg, MPVOID, MPVOID);
            if (h)
                httpClose(h);
            h = nullptr;
            id = 0;
            for (int i = 0; i < 8 && !w.stop; ++i)
                std::this_thread::sleep_for(kPollInterval);
            continue;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    if (h) {
        if (id)
            unsubscribe(h, id);
        httpClose(h);
    }
}

void stopWatching()
{
    Watcher &w = watcher();
    std::thread t;
    {
        std::lock_guard<std::mutex> g(w.lock);
        w.stop = true;
        w.hwnd = NULLHANDLE;
        t = std::move(w.thread);
    }
    if (t.joinable())
        t.join();
    std::lock_guard<std::mutex> g(w.lock);
    w.stop = false;
}

// At exit the watcher is stopped before the window manager's state goes
// (this runs before the destructors of what was there when it was set).
void stopAtExit() { stopWatching(); }

__attribute__((destructor)) void unload()
{
    stopWatching();
    std::lock_guard<std::mutex> g(gLock);
    disconnect();
}

} // namespace

extern "C" {

BOOL APIENTRY SPL32QMINITIALIZE(PULONG pulResult)
{
    std::lock_guard<std::mutex> g(gLock);
    if (!gHttp)
        gHttp = connectScheduler();
    if (pulResult)
        *pulResult = gHttp ? NO_ERROR : NERR_SpoolerNotLoaded;
    return gHttp != nullptr;
}

SPLERR APIENTRY SplEnumQueue(PSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcReturned,
                             PULONG pcTotal, PULONG pcbNeeded, PVOID pReserved)
{
    if (!pcReturned || !pcTotal || !pcbNeeded)
        return ERROR_INVALID_PARAMETER;
    *pcReturned = *pcTotal = *pcbNeeded = 0;
    if (!localComputer(pszComputerName))
        return NERR_InvalidComputer;
    if (ulLevel != 3 && ulLevel != 4)
        return ERROR_INVALID_LEVEL;
    if (!pBuf)
        cbBuf = 0;
    std::lock_guard<std::mutex> g(gLock);
    std::vector<Queue> queues;
    bool fresh = gSized.valid && Clock::now() - gSized.when < std::chrono::seconds(2);
    if (fresh) {
        queues = std::move(gSized.queues);
        gSized.valid = false;
    } else {
        SPLERR err = NO_ERROR;
        if (!readQueues(queues, &err))
            return err;
        remember(queues);
    }
    SPLERR rc = fill(queues, ulLevel, (PBYTE)pBuf, cbBuf, pcReturned, pcTotal, pcbNeeded);
    if (rc == NERR_BufTooSmall || rc == ERROR_MORE_DATA) {
        gSized.queues = std::move(queues);
        gSized.when = Clock::now();
        gSized.valid = true;
    }
    return rc;
}

SPLERR APIENTRY SplHoldJob(PSZ c, PSZ q, ULONG id) { return jobCommand(c, q, id, IPP_OP_HOLD_JOB); }
SPLERR APIENTRY SplReleaseJob(PSZ c, PSZ q, ULONG id) { return jobCommand(c, q, id, IPP_OP_RELEASE_JOB); }
SPLERR APIENTRY SplDeleteJob(PSZ c, PSZ q, ULONG id) { return jobCommand(c, q, id, IPP_OP_CANCEL_JOB); }
SPLERR APIENTRY SplHoldQueue(PSZ c, PSZ q) { return queueCommand(c, q, IPP_OP_PAUSE_PRINTER); }
SPLERR APIENTRY SplReleaseQueue(PSZ c, PSZ q) { return queueCommand(c, q, IPP_OP_RESUME_PRINTER); }

SPLERR APIENTRY SplWatchChanges(HWND hwndNotify, ULONG msg)
{
    Watcher &w = watcher();
    if (!hwndNotify) {
        stopWatching();
        return NO_ERROR;
    }
    std::lock_guard<std::mutex> g(w.lock);
    w.msg = msg;
    w.hwnd = hwndNotify;
    if (!w.ended)
        return NO_ERROR;   // the running watcher takes the new window
    if (w.thread.joinable())
        w.thread.join();   // ended by itself (the window was hidden)
    static bool atExitSet = false;
    if (!atExitSet) {
        atexit(stopAtExit);
        atExitSet = true;
    }
    w.ended = false;
    w.thread = std::thread(watch);
    return NO_ERROR;
}

} // extern "C"

OS2_ORDINALS_BEGIN
    OS2_ORDINAL(1, SPL32QMINITIALIZE)
    OS2_ORDINAL(2, SplEnumQueue)
    OS2_ORDINAL(3, SplHoldJob)
    OS2_ORDINAL(4, SplReleaseJob)
    OS2_ORDINAL(5, SplDeleteJob)
    OS2_ORDINAL(6, SplHoldQueue)
    OS2_ORDINAL(7, SplReleaseQueue)
    OS2_ORDINAL(8, SplWatchChanges)
OS2_ORDINALS_END
