#include "cli/LogCommand.h"

#include <QDateTime>
#include <tuple>

#include "cli/CommandLine.h"
#include "log/DownloadLog.h"
#include "log/LogSummary.h"
#include "log/ShiftReport.h"
#include "log/TimeRange.h"

#include "station/UnitsSummary.h"

namespace {

// The summary's JSON object with the shift report in it, as `shift`.
std::string WithShift(const std::string& summary, const std::string& shift) {
  return summary.substr(0, summary.size() - 1) + ",\"shift\":" + shift + "}";
}

std::string RangeText(const LogOptions& options, const ShiftReport& report) {
  if (options.since.empty() && options.until.empty()) return {};
  std::string text = "Shift:";
  if (!options.since.empty()) text += " since " + options.since;
  if (!options.until.empty()) text += " until " + options.until;
  return text + ", " + std::to_string(report.recordsInRange) + " records\n";
}

int RunUnits(const LogOptions& options, std::ostream& out, std::ostream& err) {
  const UnitsSummary summary = SummariseUnits(options.ledger, options.log);
  const bool read = summary.contents.failure.empty() && summary.logFailure.empty();
  if (options.json) {
    out << UnitsSummaryJson(summary) << '\n';
  } else {
    (read ? out : err) << UnitsSummaryText(summary);
  }
  return read ? kExitOk : kExitFile;
}

}  // namespace

int RunLog(const LogOptions& options, std::ostream& out, std::ostream& err) {
  if (!options.ledger.empty()) return RunUnits(options, out, err);
  const std::string path = options.log.empty() ? DefaultLogPath() : options.log;
  if (path.empty()) {
    err << "qz20-cli log: no log file: the user's data folder is unknown; name one as FILE or "
           "with QZ20_LOG\n";
    return kExitFile;
  }
  ShiftOptions shift;
  const QDateTime now = QDateTime::currentDateTime();
  for (const auto& [option, value, bound] :
       {std::tuple{"--since", options.since, &shift.sinceMs},
        std::tuple{"--until", options.until, &shift.untilMs}}) {
    if (value.empty()) continue;
    *bound = ParseShiftTime(value, now);
    if (!*bound) {
      err << "qz20-cli log: " << option << " " << value
          << ": give an ISO 8601 time (2026-12-13T06:00), today, or a duration such as 8h\n";
      return kExitUsage;
    }
  }
  shift.listedFailures = options.all ? 0 : 10;
  shift.boards = options.boards;
  ShiftReportBuilder builder(shift);
  const bool ranged = shift.sinceMs || shift.untilMs;
  const LogSummary summary = SummariseLog(path, 10, [&](const LogRecord& record) {
    builder.Add(record);
    if (!ranged) return true;
    const std::optional<std::int64_t> time = RecordTimeMs(record.time);
    return time && (!shift.sinceMs || *time >= *shift.sinceMs) &&
           (!shift.untilMs || *time <= *shift.untilMs);
  });
  const ShiftReport report = builder.Finish();
  if (!summary.reading.failure.empty()) {
    if (options.json) out << SummaryJson(summary) << '\n';
    err << summary.reading.failure << '\n';
    return kExitFile;
  }
  if (options.json) {
    out << WithShift(SummaryJson(summary), ShiftReportJson(report)) << '\n';
  } else if (options.csv) {
    out << ShiftReportCsv(report, options.boards);
  } else {
    out << SummaryHeadText(summary) << RangeText(options, report)
        << ShiftReportText(report, options.boards) << SummaryTailText(summary);
  }
  return kExitOk;
}
