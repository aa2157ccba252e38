// cupsmap.hpp - how the scheduler's printer and job states, with their
// reasons, become the spooler's queue and job status words.
#pragma once

#include "os2def.h"

#include <string>
#include <vector>

namespace pmspl {

// printer-state (3 idle, 4 processing, 5 stopped), printer-state-reasons,
// printer-is-accepting-jobs.
USHORT queueStatus(int printerState, const std::vector<std::string> &printerReasons, bool accepting);

// job-state (3 pending ... 9 completed), job-state-reasons, and the
// reasons of the job's printer.
USHORT jobStatus(int jobState, const std::vector<std::string> &jobReasons,
                 const std::vector<std::string> &printerReasons);

} // namespace pmspl
