#include "central/LogUpload.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <set>
#include <system_error>
#include <vector>

#include "central/Database.h"
#include "central/LogTail.h"
#include "central/RecordRow.h"
#include "central/Schema.h"
#include "central/UploadState.h"
#include "log/RecordId.h"

namespace {

// A batch stays well below the protocol's 65535 parameters, and big enough
// that a backfill is not held back by round trips.
constexpr std::size_t kBatchLines = 1000;
constexpr std::size_t kBatchBytes = 4 << 20;

std::string Reason() { return std::system_category().message(errno); }

// The id the state file keeps for the line that ends at its offset: the
// record's own for a record, else one made from the line.
std::string LineId(const std::string& line) {
  const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
  return RecordIdOf(object, line);
}

class OpenLog {
 public:
  explicit OpenLog(const std::string& path)
      : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenLog() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  OpenLog(const OpenLog&) = delete;
  OpenLog& operator=(const OpenLog&) = delete;
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

// Held for one batch: two uploaders of one log never read the same state.
class BatchTurn {
 public:
  explicit BatchTurn(int descriptor) : descriptor_(descriptor) {
    while (::flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~BatchTurn() { ::flock(descriptor_, LOCK_UN); }
  BatchTurn(const BatchTurn&) = delete;
  BatchTurn& operator=(const BatchTurn&) = delete;

 private:
  int descriptor_;
};

// Where the upload of the open log goes on: the state's offset when the state
// is of this very file and the line before the offset is the one it names,
// else the beginning.
std::int64_t ResumeOffset(const std::string& logPath, int descriptor, const struct stat& status) {
  const std::optional<UploadState> state = ReadUploadState(logPath);
  if (!state || state->offset == 0) return 0;
  if (state->device != status.st_dev || state->inode != status.st_ino) return 0;
  if (state->offset > status.st_size) return 0;
  const std::optional<std::string> line = LineBefore(descriptor, state->offset);
  if (!line || LineId(*line) != state->recordId) return 0;
  return state->offset;
}

std::string InsertSql(std::size_t rows) {
  const std::vector<std::string>& columns = RecordColumns();
  std::string sql = "INSERT INTO qz20_records (";
  for (std::size_t column = 0; column < columns.size(); ++column) {
    sql += (column == 0 ? "" : ", ") + columns[column];
  }
  sql += ") VALUES ";
  std::size_t parameter = 1;
  for (std::size_t row = 0; row < rows; ++row) {
    sql += row == 0 ? "(" : ", (";
    for (std::size_t column = 0; column < columns.size(); ++column) {
      sql += (column == 0 ? "$" : ", $") + std::to_string(parameter++);
    }
    sql += ')';
  }
  return sql + " ON CONFLICT (record_id) DO NOTHING";
}

}  // namespace

UploadOutcome UploadLog(Database& database, const std::string& logPath,
                        const std::function<void(const UploadProgress&)>& onProgress,
                        const std::atomic<bool>* stop) {
  UploadOutcome outcome;
  UploadProgress& progress = outcome.progress;
  const OpenLog log(logPath);
  if (log.Descriptor() < 0) {
    outcome.failure = "cannot read the log " + logPath + ": " + Reason();
    return outcome;
  }
  std::optional<std::int64_t> ownOffset;  // when the state file cannot be written
  for (;;) {
    if (stop != nullptr && stop->load()) return outcome;
    const BatchTurn turn(log.Descriptor());
    struct stat status {};
    if (::fstat(log.Descriptor(), &status) != 0) {
      outcome.failure = "cannot read the log " + logPath + ": " + Reason();
      return outcome;
    }
    progress.size = status.st_size;
    progress.offset = ownOffset ? *ownOffset : ResumeOffset(logPath, log.Descriptor(), status);
    const TailRead tail = ReadTail(log.Descriptor(), progress.offset, kBatchLines, kBatchBytes);
    if (!tail.failure.empty()) {
      outcome.failure = "cannot read the log " + logPath + ": " + tail.failure;
      return outcome;
    }
    if (tail.lines.empty()) return outcome;

    std::vector<std::optional<std::string>> parameters;
    std::set<std::string> ids;
    std::size_t rows = 0;
    for (const TailLine& line : tail.lines) {
      std::optional<RecordRow> row = line.overlong ? std::nullopt : RecordRowOf(line.text);
      if (!row) {
        ++progress.skipped;
        continue;
      }
      // The same record twice in one log (two logs joined with cat) is one.
      if (!ids.insert(row->recordId).second) continue;
      for (std::optional<std::string>& value : row->values) parameters.push_back(std::move(value));
      ++rows;
    }
    if (rows > 0) {
      const Database::Result inserted = database.Run(InsertSql(rows), parameters);
      if (!inserted.Ok()) {
        outcome.failure = SchemaFailure(inserted);
        outcome.databaseFailure = true;
        return outcome;
      }
      progress.sent += static_cast<std::int64_t>(rows);
      progress.stored += std::atoll(PQcmdTuples(inserted.rows.get()));
    }
    const TailLine& last = tail.lines.back();
    const UploadState state{status.st_dev, status.st_ino, last.end,
                            last.overlong ? std::string() : LineId(last.text)};
    if (const std::optional<std::string> failure = WriteUploadState(logPath, state)) {
      // The records are stored all the same; only a later upload starts again
      // from the beginning, and stores nothing twice.
      if (outcome.warning.empty()) outcome.warning = *failure;
      ownOffset = last.end;
    }
    progress.offset = last.end;
    if (onProgress) onProgress(progress);
  }
}

std::int64_t WaitingLines(const std::string& logPath) {
  const OpenLog log(logPath);
  if (log.Descriptor() < 0) return 0;
  struct stat status {};
  if (::fstat(log.Descriptor(), &status) != 0) return 0;
  return CountLines(log.Descriptor(), ResumeOffset(logPath, log.Descriptor(), status));
}
