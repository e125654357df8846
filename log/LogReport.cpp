/*
 * Reads a source once and passes each record the filter admits to both the shift report builder
 * and the summary, so that both describe the same records.
 */
#include "log/LogReport.h"

LogReport ReportRecords(const std::string& source, const RecordSource& read,
                        const RecordFilter& filter, const ShiftOptions& options) {
  ShiftReportBuilder shift(options);
  LogSummary summary = SummariseRecords(source, [&](const auto& onRecord) {
    return read([&](const LogRecord& record) {
      if (!filter.Admits(record)) return;
      shift.Add(record);
      onRecord(record);
    });
  });
  return {std::move(summary), shift.Finish()};
}
