// cupsmap.cpp - the scheduler's states and reasons as the spooler's status
// words. A reason keyword may carry a severity suffix ("-error",
// "-warning", "-report"); it is matched without it.
#include "cupsmap.hpp"
#include "pmspl.h"

#include <cstring>

namespace pmspl {
namespace {

bool endsWith(const std::string &s, const char *suffix)
{
    size_t n = strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Strips at most one suffix: "media-jam-error" becomes "media-jam", while a keyword without a
// suffix comes back unchanged.
std::string bare(const std::string &r)
{
    for (const char *suffix : {"-error", "-warning", "-report"})
        if (endsWith(r, suffix))
            return r.substr(0, r.size() - strlen(suffix));
    return r;
}

// Compares whole keywords after stripping, so the name asked for must be given without a severity
// suffix.
bool has(const std::vector<std::string> &reasons, const char *what)
{
    for (const std::string &r : reasons)
        if (bare(r) == what)
            return true;
    return false;
}

// Looks at the raw keywords, because bare() would remove the very suffix that is sought.
bool anyError(const std::vector<std::string> &reasons)
{
    for (const std::string &r : reasons)
        if (endsWith(r, "-error"))
            return true;
    return false;
}

// Printer conditions that a job waiting on that printer shares.
USHORT printerBits(const std::vector<std::string> &pr)
{
    // Bits add up over all reasons: "media-jam-error" alone sets PRJ_INTERV here and PRJ_NOTIFY
    // below.
    USHORT bits = 0;
    for (const char *r : {"cover-open", "door-open", "interlock-open", "media-jam", "output-area-full",
                          "input-tray-missing", "output-tray-missing"})
        if (has(pr, r))
            bits |= PRJ_INTERV;
    if (has(pr, "offline") || has(pr, "shutdown") || has(pr, "timed-out") || has(pr, "connecting-to-device"))
        bits |= PRJ_DESTOFFLINE;
    if (has(pr, "paused"))
        bits |= PRJ_DESTPAUSED;
    if (anyError(pr) || has(pr, "other"))
        bits |= PRJ_NOTIFY;
    if (has(pr, "media-empty"))
        bits |= PRJ_DESTNOPAPER;
    if (has(pr, "media-needed"))
        bits |= PRJ_DESTFORMCHG;
    if (has(pr, "toner-empty") || has(pr, "marker-supply-empty"))
        bits |= PRJ_DESTCRTCHG;
    return bits;
}

} // namespace

USHORT queueStatus(int printerState, const std::vector<std::string> &pr, bool accepting)
{
    // Tested before the plain stopped state, which would otherwise hide the cause. State 5 with
    // "media-jam-warning" is an error; with just "paused" it falls through to PRQ_PAUSED. An
    // "-error" reason wins in any state, even next to "paused".
    if (anyError(pr) || (printerState == 5 && !pr.empty() && !has(pr, "paused") && !has(pr, "none")))
        return PRQ_ERROR;
    if (printerState == 5)
        return PRQ_PAUSED;
    // Reached only when the printer is not stopped, so a stopped queue that also refuses jobs
    // shows as paused.
    if (!accepting || has(pr, "moving-to-paused"))
        return PRQ_PENDING;
    return PRQ_ACTIVE;
}

USHORT jobStatus(int jobState, const std::vector<std::string> &jr, const std::vector<std::string> &pr)
{
    USHORT st;
    switch (jobState) {
    case 4:   // pending-held
    case 6:   // stopped
        st = PRJ_QS_PAUSED;
        break;
    case 5:   // processing
        st = has(jr, "job-incoming") || has(jr, "job-data-insufficient") ? PRJ_QS_SPOOLING : PRJ_QS_PRINTING;
        break;
    default:  // pending; ended jobs are not listed
        st = PRJ_QS_QUEUED;
        break;
    }
    // These flags are added to the queue state chosen above: job state 8 ends as PRJ_QS_QUEUED
    // with PRJ_COMPLETE and PRJ_ERROR.
    if (jobState >= 7 || has(jr, "job-completed-successfully"))
        st |= PRJ_COMPLETE;
    if (jobState == 7 || jobState == 8 || has(jr, "job-completed-with-errors"))
        st |= PRJ_ERROR;
    // A held job (4) takes nothing from its printer, and a pending one (3) at most PRJ_DESTPAUSED.
    if (jobState == 5 || jobState == 6)
        st |= printerBits(pr);
    else if (jobState == 3 && (has(jr, "printer-stopped") || has(pr, "paused")))
        st |= PRJ_DESTPAUSED;
    return st;
}

} // namespace pmspl
