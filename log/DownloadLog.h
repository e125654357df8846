#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class DownloadLog;

struct LogOpening {
  std::unique_ptr<DownloadLog> log;  // empty when the log cannot be written
  std::string failure;               // why: the path and the system's reason
};

// An append-only JSON Lines file of download records. Each record goes out in
// one write() of the whole line to a file opened with O_APPEND, then fsync():
// a killed process never leaves half a line, and records from several threads
// or processes never mix. Safe to share between the threads of many slots.
class DownloadLog {
 public:
  // Opens the log for appending, creating it and its missing folders. Fails
  // when the file cannot be written, so that a station can refuse to start
  // before it flashes a board it cannot trace.
  static LogOpening Open(const std::string& path);

  ~DownloadLog();
  DownloadLog(const DownloadLog&) = delete;
  DownloadLog& operator=(const DownloadLog&) = delete;

  const std::string& Path() const { return path_; }

  // Appends one record (one line of JSON, without its newline) and syncs it to
  // disk. Returns why the record is not safely on disk, or nothing when it is.
  std::optional<std::string> Append(const std::string& record);

 private:
  DownloadLog(std::string path, int descriptor, bool tornTail);

  const std::string path_;
  const int descriptor_;
  std::mutex mutex_;
  // The file does not end with a newline (a line cut short by a power cut or
  // a short write): the next record starts on a new line, so that it stays
  // whole and the torn piece stays a line of its own.
  bool tornTail_;
};

// Where the log goes when no --log is given: $QZ20_LOG when set, else
// qz20/downloads.jsonl in the user's data folder. Empty when neither is known.
std::string DefaultLogPath();
