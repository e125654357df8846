#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class Database;

// How far an upload of one log has come.
struct UploadProgress {
  std::int64_t offset = 0;   // the bytes of the log that are in the database
  std::int64_t size = 0;     // the log's size when last looked at
  std::int64_t sent = 0;     // records handed to the database by this upload
  std::int64_t stored = 0;   // of them, those it did not hold yet
  std::int64_t skipped = 0;  // lines passed over: no record (torn, invalid, overlong)
};

struct UploadOutcome {
  UploadProgress progress;
  std::string failure;  // empty: every whole line of the log is in the database
  // The failure is the database's (down, refusing, no tables): a later try
  // may succeed. Otherwise the log itself cannot be read.
  bool databaseFailure = false;
  // The state file beside the log cannot be written: the records went in, but
  // the next upload starts from the beginning of the log again.
  std::string warning;
};

// Uploads a log to the central record from where its state file (beside it)
// says, in order, in batches: each batch is one INSERT whose conflict rule on
// record_id stores a record the database holds already nothing twice, and
// only once the database has taken a batch does the state file move past it.
// So a crash at any point loses nothing and duplicates nothing. Uploaders of
// the same log (a station's and `qz20-cli upload`) take turns per batch.
// Stops between batches when `stop` is set.
UploadOutcome UploadLog(Database& database, const std::string& logPath,
                        const std::function<void(const UploadProgress&)>& onProgress = {},
                        const std::atomic<bool>* stop = nullptr);

// How many whole lines of the log are not in the database by its state file.
std::int64_t WaitingLines(const std::string& logPath);
