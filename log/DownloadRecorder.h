#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "control/DownloadObserver.h"
#include "control/ImageRead.h"
#include "log/DownloadRecord.h"
#include "log/HashedImageLoad.h"

class DownloadController;
class DownloadLog;
class Generico;

// Why a record did not reach the log.
struct RecordFailure {
  std::string reason;    // the log's path and the system's reason
  bool refused = false;  // the download was not started for it: nothing was sent
};

// Puts every download of one front end (the window, `qz20-cli download`) on
// record: a start record before its first write, an end record after its
// last, on slot 1 of this host. Files are loaded through it, so that each
// record names the file that made the image being sent and the SHA-256 of the
// bytes that were read for it.
class DownloadRecorder : public DownloadObserver {
 public:
  enum class LogNeed {
    // The log was named (--log, QZ20_LOG): a download that cannot be put on
    // record is not started.
    Required,
    // The default log: a download goes on without it, and the first failure
    // alone is told.
    BestEffort,
  };

  DownloadRecorder(const Generico& generico, std::string frontEnd, std::string logPath,
                   LogNeed need);
  ~DownloadRecorder() override;
  DownloadRecorder(const DownloadRecorder&) = delete;
  DownloadRecorder& operator=(const DownloadRecorder&) = delete;

  // Opens the log now, when it is not open yet; why it cannot be written, or
  // nothing. A download opens it by itself otherwise.
  std::optional<std::string> OpenLog();

  // File > Open: loads the file for the controller, as its OpenFile does, and
  // keeps the file's path and SHA-256 when the load replaces the image. The
  // log itself is refused as a firmware file: a download would append its
  // records to it.
  ImageReadResult OpenFile(DownloadController& controller, const std::string& fileName);
  // The same for a file already read, once: its image and SHA-256 come from
  // the same bytes.
  ImageReadResult OpenLoaded(DownloadController& controller, const std::string& fileName,
                             HashedImageLoad hashed);

  bool DownloadStarting(const DownloadController& controller) override;
  void DownloadEnded(const DownloadController& controller, const DownloadOutcome& outcome) override;

  // Told why a record could not be written: every time when the log is
  // required, only the first time otherwise.
  std::function<void(const RecordFailure& failure)> onFailure;
  // Told after each record that is whole and synced in the log.
  std::function<void()> onRecorded;
  // Told once when the log was moved or removed and begins again at its path.
  std::function<void(const std::string& notice)> onNotice;

  const std::string& LogPath() const { return logPath_; }

 private:
  struct LoadedFile {
    std::string path;  // absolute
    std::string sha256;
  };

  DownloadStart StartOf(const DownloadController& controller) const;
  // Appends a record; false when it is not on disk (a failure to append is
  // told; one to open the log was told when it happened).
  bool Record(const std::string& record, bool refusesDownload);
  void Tell(const std::string& reason, bool refused);

  const Generico& generico_;
  const std::string frontEnd_;
  const std::string logPath_;
  const LogNeed need_;
  const std::string sessionId_;
  std::unique_ptr<DownloadLog> log_;
  std::optional<LoadedFile> loaded_;  // the file of the image in Generico
  std::optional<DownloadStart> running_;
  int downloads_ = 0;
  bool told_ = false;
};
