/*
 * Saves and loads how far a log file has been uploaded, in a JSON file beside it named after the
 * log with ".uploaded" appended. The state holds the log's device and inode, an offset and a
 * record id, with every number written as decimal text. A write goes to a temporary file that is
 * synced and then renamed over the old state, so a reader finds either the old state or the new
 * one, whole.
 */
#include "central/UploadState.h"

#include <fcntl.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

std::string Reason() { return std::system_category().message(errno); }

// Partial writes are continued and EINTR is retried. A write of 0 bytes, or any other error, ends
// with false.
bool WriteWhole(int descriptor, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

std::string UploadStatePath(const std::string& logPath) { return logPath + ".uploaded"; }

// An unreadable file, invalid JSON, a missing or non-numeric field, or a negative offset each give
// nothing. A missing record_id only becomes empty text.
std::optional<UploadState> ReadUploadState(const std::string& logPath) {
  std::ifstream file(UploadStatePath(logPath), std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  const QJsonObject object =
      QJsonDocument::fromJson(QByteArray::fromStdString(text.str())).object();
  // Numbers as text: a JSON number cannot hold every inode.
  bool deviceOk = false, inodeOk = false, offsetOk = false;
  UploadState state;
  state.device = object["device"].toString().toULongLong(&deviceOk);
  state.inode = object["inode"].toString().toULongLong(&inodeOk);
  state.offset = object["offset"].toString().toLongLong(&offsetOk);
  state.recordId = object["record_id"].toString().toStdString();
  if (!deviceOk || !inodeOk || !offsetOk || state.offset < 0) return std::nullopt;
  return state;
}

std::optional<std::string> WriteUploadState(const std::string& logPath, const UploadState& state) {
  const std::string path = UploadStatePath(logPath);
  const std::string temporary = path + ".new";
  const QJsonObject object{{"device", QString::number(state.device)},
                           {"inode", QString::number(state.inode)},
                           {"offset", QString::number(state.offset)},
                           {"record_id", QString::fromStdString(state.recordId)}};
  const std::string text =
      QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return "cannot write " + temporary + ": " + Reason();
  const bool written = WriteWhole(descriptor, text) && ::fsync(descriptor) == 0;
  // The reason is read before close, so errno is still that of the failed write or fsync.
  const std::string failure = written ? "" : "cannot write " + temporary + ": " + Reason();
  ::close(descriptor);
  if (!written) return failure;
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    return "cannot replace " + path + ": " + Reason();
  }
  // Syncing the directory makes the rename itself last; its failure is ignored. A log path with no
  // directory part uses ".".
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return std::nullopt;
}
