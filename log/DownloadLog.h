#pragma once

#include <condition_variable>
#include <functional>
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
// or processes never mix. Safe to share between the threads of many slots:
// records written while a sync runs share the next one, so that many slots
// starting or ending together wait for one or two syncs, not one each.
// The log follows its path: when the file there is no longer the one open
// (removed, or moved away by a log rotation), the next record opens a new log
// at the path, and a notice says so once.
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

  // Called after each record that is whole and synced, on the appending
  // thread: the central record's uploader takes it from there. Set before the
  // first record.
  void OnAppended(std::function<void()> appended) { appended_ = std::move(appended); }

  // What a front end should tell the operator once: that a new log was begun
  // at the path. Each notice is handed out once.
  std::optional<std::string> TakeNotice();

 private:
  DownloadLog(std::string path, int descriptor, bool tornTail);
  std::optional<std::string> AppendSynced(const std::string& record);
  // Records written and not yet synced, told together how their sync went.
  struct SyncBatch {
    bool done = false;
    std::optional<std::string> failure;
  };

  // Opens the log again when the path no longer leads to the open file; why
  // that failed, or nothing.
  std::optional<std::string> FollowPath(std::unique_lock<std::mutex>& lock);
  // Syncs the records written so far, outside the lock when it can.
  void SyncWritten(std::unique_lock<std::mutex>& lock);
  // Tells the records of `batch` how their sync went.
  void EndBatch(SyncBatch& batch, int result, int error);

  const std::string path_;
  int descriptor_;
  std::optional<std::string> notice_;
  std::function<void()> appended_;
  std::mutex mutex_;
  std::condition_variable synced_;
  std::shared_ptr<SyncBatch> unsynced_;  // written since the last sync began
  bool syncing_ = false;
  // The file does not end with a newline (a line cut short by a power cut or
  // a short write): the next record starts on a new line, so that it stays
  // whole and the torn piece stays a line of its own.
  bool tornTail_;
};

// Where the log goes when no --log is given: $QZ20_LOG when set, else
// qz20/downloads.jsonl in the user's data folder. Empty when neither is known.
std::string DefaultLogPath();
