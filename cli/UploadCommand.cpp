/*
 * Uploads a log's records to the central database. RunUpload resolves the log path and the
 * database address, then connects while passing the interrupt watch's descriptor so a signal can
 * cut the connection attempt short. UploadLog reports progress through a callback, which draws a
 * bar on a terminal and sets the shared stop flag when a signal waits. A pending signal is checked
 * after the connection and after the upload, and it sets the exit status.
 */
#include "cli/UploadCommand.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "central/Database.h"
#include "central/LogUpload.h"
#include "cli/CommandLine.h"
#include "control/InterruptWatch.h"
#include "log/DownloadLog.h"

namespace {

constexpr int kBarWidth = 30;

// Whether a signal waits on the watch's descriptor, without taking it.
bool SignalWaiting(int descriptor) {
  // A negative descriptor means there is nothing to watch.
  if (descriptor < 0) return false;
  pollfd wait{descriptor, POLLIN, 0};
  // A timeout of 0 makes poll only look, and the signal stays for Take to read.
  return ::poll(&wait, 1, 0) > 0;
}

void ShowBar(std::ostream& err, const UploadProgress& progress) {
  // An offset of 512 in a size of 2048 gives 25%, so 25 * 30 / 100 = 7 '#' and 23 '.'. A size of 0
  // shows 100%, and a value past 100 is capped. The '\r' draws over the same line.
  const int percent =
      progress.size > 0
          ? static_cast<int>(std::min<std::int64_t>(100, progress.offset * 100 / progress.size))
          : 100;
  const int filled = percent * kBarWidth / 100;
  char line[160];
  std::snprintf(line, sizeof line, "\r[%s%s] %3d%%  %lld records ",
                std::string(static_cast<std::size_t>(filled), '#').c_str(),
                std::string(static_cast<std::size_t>(kBarWidth - filled), '.').c_str(), percent,
                static_cast<long long>(progress.sent));
  err << line << std::flush;
}

std::string Summary(const std::string& path, const UploadProgress& progress) {
  // Sent 10 with 7 stored reads "10 records sent, 7 new to the central record, 3 there already".
  std::string text = "Uploaded " + path + ": " + std::to_string(progress.sent) + " records sent, " +
                     std::to_string(progress.stored) + " new to the central record, " +
                     std::to_string(progress.sent - progress.stored) + " there already";
  if (progress.skipped > 0) {
    text += "; " + std::to_string(progress.skipped) + " lines passed over (no record)";
  }
  return text + ".\n";
}

}  // namespace

int RunUpload(const UploadOptions& options, std::ostream& out, std::ostream& err) {
  const std::string path = options.log.empty() ? DefaultLogPath() : options.log;
  if (path.empty()) {
    err << "qz20-cli upload: no log file: the user's data folder is unknown; name one as LOG or "
           "with QZ20_LOG\n";
    return kExitFile;
  }
  const std::string address = ChosenDatabase(options.database);
  if (address.empty()) {
    err << "qz20-cli upload: no database: give --database URL or set QZ20_DATABASE\n";
    return kExitUsage;
  }
  InterruptWatch interrupts;
  // Take consumes the signal. The newline ends the bar line only on a terminal. The exit status is
  // kExitSignalBase plus the signal number.
  const auto interrupted = [&] {
    if (const int signal = interrupts.Take(); signal != 0) {
      err << (::isatty(STDERR_FILENO) == 1 ? "\n" : "") << SignalName(signal)
          << ": the upload stops; what was sent is in the central record, and the next upload "
             "goes on from there.\n";
      return kExitSignalBase + signal;
    }
    return 0;
  };
  Database::Opening opening =
      Database::Connect(address, {"qz20-cli upload", false}, interrupts.Descriptor());
  if (!opening.database) {
    // A connection cut short by a signal is reported as the signal, not as a database failure.
    if (const int status = interrupted()) return status;
    err << "qz20-cli upload: " << opening.failure << '\n';
    return kExitDatabase;
  }
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  std::atomic<bool> stop = false;
  const UploadOutcome outcome = UploadLog(
      *opening.database, path,
      [&](const UploadProgress& progress) {
        if (terminal) ShowBar(err, progress);
        // This runs on every progress report, so the upload sees a signal at its next report.
        stop = SignalWaiting(interrupts.Descriptor());
      },
      &stop);
  if (terminal) err << '\n';
  // The counts of an interrupted upload are still printed, before the signal's status is returned.
  if (const int status = interrupted()) {
    out << Summary(path, outcome.progress);
    return status;
  }
  if (!outcome.warning.empty()) err << "Warning: " << outcome.warning << '\n';
  out << Summary(path, outcome.progress);
  if (!outcome.failure.empty()) {
    err << "qz20-cli upload: " << outcome.failure << '\n';
    // A failure is either the database's or the log file's, and each has its own exit status.
    return outcome.databaseFailure ? kExitDatabase : kExitFile;
  }
  return kExitOk;
}
