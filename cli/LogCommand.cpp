#include "cli/LogCommand.h"

#include <QDateTime>

#include "central/Database.h"
#include "central/DatabaseReport.h"
#include "cli/CommandLine.h"
#include "log/DownloadLog.h"
#include "log/LogSummary.h"
#include "station/UnitsSummary.h"

namespace {

// A time as the operator gives it (a date, or a date and time, local unless
// it names its zone) as the records write theirs: UTC with milliseconds.
std::optional<std::string> RecordTime(const std::string& given) {
  QDateTime time = QDateTime::fromString(QString::fromStdString(given), Qt::ISODateWithMs);
  if (!time.isValid()) {
    const QDate date = QDate::fromString(QString::fromStdString(given), Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    time = date.startOfDay();
  }
  return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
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

int Print(const LogSummary& summary, bool json, std::ostream& out, std::ostream& err) {
  const bool read = summary.reading.failure.empty();
  if (json) {
    out << SummaryJson(summary) << '\n';
  } else {
    (read ? out : err) << SummaryText(summary);
  }
  return read ? kExitOk : kExitFile;
}

}  // namespace

int RunLog(const LogOptions& options, std::ostream& out, std::ostream& err) {
  if (!options.ledger.empty()) return RunUnits(options, out, err);
  RecordFilter filter{options.station, {}, {}};
  for (const auto& [given, time, name] : {std::tuple{options.since, &filter.since, "--since"},
                                          std::tuple{options.until, &filter.until, "--until"}}) {
    if (given.empty()) continue;
    const std::optional<std::string> utc = RecordTime(given);
    if (!utc) {
      err << "qz20-cli log: " << name << " needs a date or a time (ISO 8601: 2024-05-02 or "
          << "2024-05-02T06:00), not '" << given << "'\n";
      return kExitUsage;
    }
    *time = *utc;
  }
  if (!options.database.empty()) {
    Database::Opening opening = Database::Connect(options.database, {"qz20-cli log", true});
    if (!opening.database) {
      err << "qz20-cli log: " << opening.failure << '\n';
      return kExitDatabase;
    }
    const LogSummary summary =
        SummariseDatabase(*opening.database, ShownAddress(options.database), filter);
    if (!summary.reading.failure.empty()) {
      err << "qz20-cli log: " << summary.reading.failure << '\n';
      return kExitDatabase;
    }
    return Print(summary, options.json, out, err);
  }
  const std::string path = options.log.empty() ? DefaultLogPath() : options.log;
  if (path.empty()) {
    err << "qz20-cli log: no log file: the user's data folder is unknown; name one as FILE or "
           "with QZ20_LOG\n";
    return kExitFile;
  }
  return Print(SummariseRecords(
                   path, [&](const auto& onRecord) { return ReadLog(path, onRecord); }, filter),
               options.json, out, err);
}
