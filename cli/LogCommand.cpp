/*
 * Produces the report of `qz20-cli log` from one of three sources, checked in this order: a
 * station's ledger of board values, the central database, or the download log file. The --since
 * and --until texts are parsed once against the current time and stored in the record filter in
 * the records' own time text. Both the database and the log path build a LogReport through
 * ReportRecords and share one printer for JSON, CSV and text. Bad times give kExitUsage, database
 * trouble kExitDatabase, and log trouble kExitFile.
 */
#include "cli/LogCommand.h"

#include <QDateTime>
#include <tuple>

#include "central/Database.h"
#include "central/DatabaseReport.h"
#include "cli/CommandLine.h"
#include "log/DownloadLog.h"
#include "log/LogReport.h"
#include "log/TimeRange.h"
#include "station/UnitsSummary.h"

namespace {

// The summary's JSON object with the shift report in it, as `shift`.
std::string WithShift(const std::string& summary, const std::string& shift) {
  // The summary must be a JSON object ending in its closing brace: that brace is cut off and the
  // shift field appended, so {"a":1} becomes {"a":1,"shift":…}.
  return summary.substr(0, summary.size() - 1) + ",\"shift\":" + shift + "}";
}

// Empty when no filter was given, so the text report gains no shift line.
std::string RangeText(const LogOptions& options) {
  if (options.station.empty() && options.since.empty() && options.until.empty()) return {};
  std::string text = "Shift:";
  if (!options.station.empty()) text += " station " + options.station;
  if (!options.since.empty()) text += " since " + options.since;
  if (!options.until.empty()) text += " until " + options.until;
  return text + '\n';
}

// Counts as read only when neither the ledger contents nor the log reported a failure; the text
// goes to the error stream when either failed, while JSON always goes to the output.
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

// CSV carries only the shift report; text wraps it between the summary's head and tail.
void Print(const LogOptions& options, const LogReport& report, std::ostream& out) {
  if (options.json) {
    out << WithShift(SummaryJson(report.summary), ShiftReportJson(report.shift)) << '\n';
  } else if (options.csv) {
    out << ShiftReportCsv(report.shift, options.boards);
  } else {
    out << SummaryHeadText(report.summary) << RangeText(options)
        << ShiftReportText(report.shift, options.boards) << SummaryTailText(report.summary);
  }
}

}  // namespace

int RunLog(const LogOptions& options, std::ostream& out, std::ostream& err) {
  if (!options.ledger.empty()) return RunUnits(options, out, err);
  RecordFilter filter{options.station, {}, {}};
  const QDateTime now = QDateTime::currentDateTime();
  // Both bounds go through the same parsing and error path; the pointer lets the loop fill either
  // field of the filter.
  for (const auto& [option, given, bound] : {std::tuple{"--since", options.since, &filter.since},
                                             std::tuple{"--until", options.until, &filter.until}}) {
    if (given.empty()) continue;
    const std::optional<std::int64_t> time = ParseShiftTime(given, now);
    if (!time) {
      err << "qz20-cli log: " << option << " " << given
          << ": give an ISO 8601 time (2026-12-13T06:00), today, or a duration such as 8h\n";
      return kExitUsage;
    }
    *bound = RecordTimeText(*time);
  }
  ShiftOptions shift;
  // Zero lists every failure; otherwise only ten are listed.
  shift.listedFailures = options.all ? 0 : 10;
  shift.boards = options.boards;

  if (!options.database.empty()) {
    Database::Opening opening = Database::Connect(options.database, {"qz20-cli log", true});
    if (!opening.database) {
      err << "qz20-cli log: " << opening.failure << '\n';
      return kExitDatabase;
    }
    const LogReport report =
        ReportRecords("the central record at " + ShownAddress(options.database),
                      DatabaseRecords(*opening.database, filter), filter, shift);
    if (!report.summary.reading.failure.empty()) {
      err << "qz20-cli log: " << report.summary.reading.failure << '\n';
      return kExitDatabase;
    }
    Print(options, report, out);
    return kExitOk;
  }

  const std::string path = options.log.empty() ? DefaultLogPath() : options.log;
  if (path.empty()) {
    err << "qz20-cli log: no log file: the user's data folder is unknown; name one as FILE or "
           "with QZ20_LOG\n";
    return kExitFile;
  }
  const LogReport report = ReportRecords(
      path, [&](const auto& onRecord) { return ReadLog(path, onRecord); }, filter, shift);
  // On a failed read, JSON still gets the partial summary on the output before the failure goes to
  // the error stream.
  if (!report.summary.reading.failure.empty()) {
    if (options.json) out << SummaryJson(report.summary) << '\n';
    err << report.summary.reading.failure << '\n';
    return kExitFile;
  }
  Print(options, report, out);
  return kExitOk;
}
