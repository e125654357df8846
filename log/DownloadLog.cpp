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

LogOpening CannotWrite(const std::string& path, const std::string& reason) {
  return {nullptr, "cannot write the log " + path + ": " + reason};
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

}  // namespace

LogOpening DownloadLog::Open(const std::string& path) {
  if (path.empty()) {
    return {nullptr,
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
    return CannotWrite(path, "not a regular file");
  }
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (descriptor < 0) {
    const int openError = errno;
    if (folderError && openError == ENOENT) {
      return CannotWrite(
          path, "cannot create the folder " + parent.string() + ": " + folderError.message());
    }
    return CannotWrite(path, SystemReason(openError));
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return CannotWrite(path, "not a regular file");
  }
  ::fcntl(descriptor, F_SETFL, O_APPEND);
  return {std::unique_ptr<DownloadLog>(
              new DownloadLog(path, descriptor, EndsWithoutNewline(path, status.st_size))),
          ""};
}

DownloadLog::DownloadLog(std::string path, int descriptor, bool tornTail)
    : path_(std::move(path)), descriptor_(descriptor), tornTail_(tornTail) {}

DownloadLog::~DownloadLog() { ::close(descriptor_); }

std::optional<std::string> DownloadLog::Append(const std::string& record) {
  if (record.find('\n') != std::string::npos) {
    return "a record for the log " + path_ + " holds a line break";
  }
  std::lock_guard lock(mutex_);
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
  if (::fsync(descriptor_) != 0) {
    return "cannot sync the log " + path_ + " to disk: " + SystemReason(errno);
  }
  return std::nullopt;
}

std::string DefaultLogPath() {
  const QByteArray fromEnvironment = qgetenv("QZ20_LOG");
  if (!fromEnvironment.isEmpty()) return fromEnvironment.toStdString();
  const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (dataFolder.isEmpty()) return {};
  return QFile::encodeName(dataFolder + "/qz20/downloads.jsonl").toStdString();
}
