#pragma once

#include <string>

#include "log/LogSummary.h"
#include "log/ShiftReport.h"

// What `qz20-cli log` tells of one source's records: the summary and the
// shift report, both of the records the filter admits, read once.
struct LogReport {
  LogSummary summary;
  ShiftReport shift;
};

LogReport ReportRecords(const std::string& source, const RecordSource& read,
                        const RecordFilter& filter, const ShiftOptions& options);
