#include "log/DownloadLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

std::string SystemReason(int error) { return std::system_category().message(error); }

std::string CannotWrite(const std::string& path, const std::string& reason) {
  return "cannot write the log " + path + ": " + reason;
}

// Whether a non-empty file's last byte is something other than a newline.
bool EndsWithoutNewline(const std::string& path, off_t size) {
  if (size <= 0) return false;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;  // a write-only log: it cannot be told
  char last = '\n';
  const bool read = ::pread(descriptor, &last, 1, size - 1) == 1;
  ::close(descriptor);
  return read && last != '\n';
}

// The log at `path`, open for appending: its descriptor, or why it cannot be
// written.
struct OpenedFile {
  int descriptor = -1;
  bool tornTail = false;
  std::string failure;
};

OpenedFile OpenForAppending(const std::string& path) {
  if (path.empty()) {
    return {-1, false,
            "no log file: the user's data folder is unknown; name one with --log or QZ20_LOG"};
  }
  std::error_code folderError;
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, folderError);

  // A pipe or a device in the log's place would take records and keep none.
  // O_NONBLOCK as well, so that a pipe put there meanwhile fails at once
  // instead of waiting for a reader; it changes nothing for a regular file.
  std::error_code statusError;
  const std::filesystem::file_status existing = std::filesystem::status(path, statusError);
  if (std::filesystem::exists(existing) && !std::filesystem::is_regular_file(existing) &&
      !std::filesystem::is_directory(existing)) {
    return {-1, false, CannotWrite(path, "not a regular file")};
  }
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (descriptor < 0) {
    const int openError = errno;
    if (folderError && openError == ENOENT) {
      return {-1, false,
              CannotWrite(path, "cannot create the folder " + parent.string() + ": " +
                                    folderError.message())};
    }
    return {-1, false, CannotWrite(path, SystemReason(openError))};
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return {-1, false, CannotWrite(path, "not a regular file")};
  }
  ::fcntl(descriptor, F_SETFL, O_APPEND);
  return {descriptor, EndsWithoutNewline(path, status.st_size), {}};
}

// Whether `path` still leads to the file open as `descriptor`.
bool StillAtPath(const std::string& path, int descriptor) {
  struct stat atPath {};
  struct stat open {};
  return ::stat(path.c_str(), &atPath) == 0 && ::fstat(descriptor, &open) == 0 &&
         atPath.st_dev == open.st_dev && atPath.st_ino == open.st_ino;
}

}  // namespace

LogOpening DownloadLog::Open(const std::string& path) {
  OpenedFile opened = OpenForAppending(path);
  if (opened.descriptor < 0) return {nullptr, opened.failure};
  return {std::unique_ptr<DownloadLog>(new DownloadLog(path, opened.descriptor, opened.tornTail)),
          ""};
}

DownloadLog::DownloadLog(std::string path, int descriptor, bool tornTail)
    : path_(std::move(path)), descriptor_(descriptor), tornTail_(tornTail) {}

DownloadLog::~DownloadLog() { ::close(descriptor_); }

std::optional<std::string> DownloadLog::Append(const std::string& record) {
  std::optional<std::string> failure = AppendSynced(record);
  if (!failure && appended_) appended_();
  return failure;
}

std::optional<std::string> DownloadLog::AppendSynced(const std::string& record) {
  if (record.find('\n') != std::string::npos) {
    return "a record for the log " + path_ + " holds a line break";
  }
  std::unique_lock lock(mutex_);
  if (const std::optional<std::string> failure = FollowPath(lock)) return failure;
  std::string line;
  line.reserve(record.size() + 2);
  if (tornTail_) line += '\n';
  line += record;
  line += '\n';

  ssize_t written = 0;
  do {
    written = ::write(descriptor_, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) return "cannot write to the log " + path_ + ": " + SystemReason(errno);
  if (static_cast<std::size_t>(written) != line.size()) {
    tornTail_ = true;
    return "cannot write to the log " + path_ + ": only " + std::to_string(written) + " of " +
           std::to_string(line.size()) + " bytes written (is the disk full?)";
  }
  tornTail_ = false;
  // A record is on disk once a sync that began after its write has ended.
  if (!unsynced_) unsynced_ = std::make_shared<SyncBatch>();
  const std::shared_ptr<SyncBatch> batch = unsynced_;
  while (!batch->done) {
    if (syncing_) {
      synced_.wait(lock);
    } else {
      SyncWritten(lock);
    }
  }
  return batch->failure;
}

void DownloadLog::SyncWritten(std::unique_lock<std::mutex>& lock) {
  const std::shared_ptr<SyncBatch> batch = std::move(unsynced_);
  unsynced_.reset();
  if (!batch) return;
  // The sync runs on a descriptor of its own, so that the log may move to a
  // new file meanwhile; without one, it runs under the lock.
  const int descriptor = ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) {
    const int result = ::fsync(descriptor_);
    EndBatch(*batch, result, errno);
    return;
  }
  syncing_ = true;
  lock.unlock();
  const int result = ::fsync(descriptor);
  const int error = errno;
  ::close(descriptor);
  lock.lock();
  syncing_ = false;
  EndBatch(*batch, result, error);
}

void DownloadLog::EndBatch(SyncBatch& batch, int result, int error) {
  batch.done = true;
  if (result != 0) {
    batch.failure = "cannot sync the log " + path_ + " to disk: " + SystemReason(error);
  }
  synced_.notify_all();
}

std::optional<std::string> DownloadLog::FollowPath(std::unique_lock<std::mutex>& lock) {
  if (StillAtPath(path_, descriptor_)) return std::nullopt;
  // The records written to the file that goes are synced before it is let go.
  while (syncing_) synced_.wait(lock);
  SyncWritten(lock);
  if (StillAtPath(path_, descriptor_)) return std::nullopt;  // another record followed it
  // Removed, or moved away by a log rotation: a new log begins at the path.
  OpenedFile opened = OpenForAppending(path_);
  if (opened.descriptor < 0) {
    return "the log " + path_ +
           " was moved or removed, and a new one cannot be made there: " + opened.failure;
  }
  ::close(descriptor_);
  descriptor_ = opened.descriptor;
  tornTail_ = opened.tornTail;
  notice_ =
      "The log " + path_ +
      " was moved or removed (rotated): the records from now on go to a new log at that path.";
  return std::nullopt;
}

std::optional<std::string> DownloadLog::TakeNotice() {
  std::lock_guard lock(mutex_);
  std::optional<std::string> notice = std::move(notice_);
  notice_.reset();
  return notice;
}

std::string DefaultLogPath() {
  const QByteArray fromEnvironment = qgetenv("QZ20_LOG");
  if (!fromEnvironment.isEmpty()) return fromEnvironment.toStdString();
  const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (dataFolder.isEmpty()) return {};
  return QFile::encodeName(dataFolder + "/qz20/downloads.jsonl").toStdString();
}
