/*
 * Records each download of one controller as a start record and an end record in one log, which is
 * opened by OpenLog or on the first download. Files opened through the recorder are read once and
 * hashed, so a start record can name the loaded file and its digest. DownloadStarting builds the
 * start record from the controller's port, the loaded file and Generico's memory areas, then
 * appends it. DownloadEnded pairs the end record with that start through running_. Write failures
 * go to onFailure through Tell, which reports only the first one when the log is best effort.
 */
#include "log/DownloadRecorder.h"

#include <filesystem>

#include "control/DownloadController.h"
#include "log/DownloadLog.h"
#include "log/FileIdentity.h"
#include "prepare/Generico.h"
#include "serial/PortIdentity.h"
#include "serial/SerialLink.h"

namespace {

// A bench download has no station slot of its own: it is slot 1, named so
// that a summary keeps it apart from a station's first slot.
constexpr int kBenchSlot = 1;
constexpr const char* kBenchSlotName = "bench";

// Makes a path absolute and normal: run from /w, "fw/../a.hex" becomes "/w/a.hex". If the
// filesystem call fails, the path is returned as it was given.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

DownloadRecorder::DownloadRecorder(const Generico& generico, std::string frontEnd,
                                   std::string logPath, LogNeed need)
    : generico_(generico),
      frontEnd_(std::move(frontEnd)),
      logPath_(std::move(logPath)),
      need_(need),
      sessionId_(NewLogId()) {}

DownloadRecorder::~DownloadRecorder() = default;

std::optional<std::string> DownloadRecorder::OpenLog() {
  // A log that is already open is kept: calling this again is a no-op that reports no failure.
  if (log_) return std::nullopt;
  LogOpening opening = DownloadLog::Open(logPath_);
  if (!opening.log) return opening.failure;
  log_ = std::move(opening.log);
  return std::nullopt;
}

ImageReadResult DownloadRecorder::OpenFile(DownloadController& controller,
                                           const std::string& fileName) {
  // An empty name goes straight to the controller, with no log check and no hashing, so loaded_ is
  // left as it was.
  if (fileName.empty()) return controller.OpenFile(fileName);
  if (const std::optional<std::string> problem = LogIsFirmware(logPath_, fileName)) {
    return controller.OpenImage(fileName, {std::nullopt, {fileName, 0, Phrase::AsItIs(*problem)}});
  }
  return OpenLoaded(controller, fileName, LoadHashedImageFile(fileName));
}

ImageReadResult DownloadRecorder::OpenLoaded(DownloadController& controller,
                                             const std::string& fileName, HashedImageLoad hashed) {
  // Only hashed.load is moved, so hashed.sha256, a separate member, can still be read below.
  ImageReadResult result = controller.OpenImage(fileName, std::move(hashed.load));
  // A failed load leaves the image, and so its file, as they were.
  if (result.status == kImageReadLoaded) loaded_ = {AbsolutePath(fileName), hashed.sha256};
  return result;
}

DownloadStart DownloadRecorder::StartOf(const DownloadController& controller) const {
  DownloadStart start;
  // Each start gets a new download id, while the session id stays fixed for the recorder's
  // lifetime. The round is downloads_, which DownloadStarting has already raised, so the first
  // download is round 1.
  start.downloadId = NewLogId();
  start.sessionId = sessionId_;
  start.slot = kBenchSlot;
  start.slotName = kBenchSlotName;
  start.round = downloads_;
  const std::string device = controller.Link().DevicePath(controller.PortPath);
  // With no device path from the link, the configured port stands for both the port and the
  // resolved port, and no USB serial is recorded.
  if (device.empty()) {
    start.port = start.portResolved = controller.PortPath;
  } else {
    PortIdentity identity = IdentifyPort(device);
    start.port = device;
    start.portResolved = std::move(identity.resolved);
    start.usbSerial = std::move(identity.usbSerial);
  }
  // An image loaded around the recorder has no digest of its file on record.
  start.file = loaded_ ? loaded_->path : AbsolutePath(controller.ImageFileName);
  if (loaded_) start.fileSha256 = loaded_->sha256;
  start.areas = AreaDigestsOf(generico_.MemoryAreas);
  start.frontEnd = frontEnd_;
  return start;
}

bool DownloadRecorder::DownloadStarting(const DownloadController& controller) {
  const bool required = need_ == LogNeed::Required;
  if (const std::optional<std::string> failure = OpenLog()) {
    Tell(*failure, required);
    // A required log refuses the download before downloads_ changes. A best-effort log lets it go
    // on, and Record then returns false because log_ is null.
    if (required) return false;
  }
  // The count is raised before StartOf so that the record carries the new round. It is undone
  // below if a required record fails, so a refused download uses up no round number.
  ++downloads_;
  running_ = StartOf(controller);
  if (!Record(StartRecord(*running_), required) && required) {
    --downloads_;
    running_.reset();
    return false;
  }
  return true;
}

void DownloadRecorder::DownloadEnded(const DownloadController& /*controller*/,
                                     const DownloadOutcome& outcome) {
  // A download refused before its start record has no end record either.
  if (!running_) return;
  const std::string record = EndRecord(*running_, outcome);
  // Cleared first, so a second call for the same download returns early.
  running_.reset();
  // The download has already run, so a failed end record is only reported, never treated as a
  // refusal.
  Record(record, false);
}

bool DownloadRecorder::Record(const std::string& record, bool refusesDownload) {
  if (!log_) return false;  // it could not be opened, and that was told
  const std::optional<std::string> failure = log_->Append(record);
  // The notice is taken after every append, failed or not, and it is dropped when onNotice is not
  // set.
  if (const std::optional<std::string> notice = log_->TakeNotice(); notice && onNotice) {
    onNotice(*notice);
  }
  if (failure) {
    Tell(*failure, refusesDownload);
    return false;
  }
  // Called only for an append that returned no failure.
  if (onRecorded) onRecorded();
  return true;
}

void DownloadRecorder::Tell(const std::string& reason, bool refused) {
  // Under BestEffort only the first failure reaches onFailure; under Required every failure does.
  // told_ is set even when onFailure is not set.
  if (need_ == LogNeed::BestEffort && told_) return;
  told_ = true;
  if (onFailure) onFailure({reason, refused});
}
