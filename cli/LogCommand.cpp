#include "cli/LogCommand.h"

#include "cli/CommandLine.h"
#include "log/DownloadLog.h"
#include "log/LogSummary.h"
#include "station/UnitsSummary.h"

namespace {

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
  const LogSummary summary = SummariseLog(path);
  const bool read = summary.reading.failure.empty();
  if (options.json) {
    out << SummaryJson(summary) << '\n';
  } else {
    (read ? out : err) << SummaryText(summary);
  }
  return read ? kExitOk : kExitFile;
}
