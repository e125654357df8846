/*
 * Turns each slot's start and end events into log lines that carry the firmware and the station's
 * session id. A start is kept by slot and round so that its end can repeat the same fields and
 * download id. The latest start of each slot is also kept for a later rejected record. Each line
 * is built while the mutex is held and written only after it is released, so a slow write never
 * holds up the other slots' threads.
 */
#include "station/StationRecorder.h"

#include "log/DownloadLog.h"

StationRecorder::StationRecorder(DownloadLog& log, std::shared_ptr<const StationFirmware> firmware,
                                 std::string station)
    : log_(log),
      firmware_(std::move(firmware)),
      station_(std::move(station)),
      sessionId_(NewLogId()) {}

DownloadStart StationRecorder::StartOf(const SlotRecord& record) const {
  DownloadStart start;
  // An empty id gets a fresh one. This also applies to an end that has no start on hand, so such a
  // download still gets an id of its own.
  start.downloadId = record.downloadId.empty() ? NewLogId() : record.downloadId;
  start.sessionId = sessionId_;
  start.slot = record.slot;
  start.slotName = record.slotName;
  start.round = record.round;
  start.port = record.port;
  start.portResolved = record.portResolved;
  if (!record.usbSerial.empty()) start.usbSerial = record.usbSerial;
  start.file = firmware_->path;
  start.fileSha256 = firmware_->sha256;
  // Areas given by the slot override the firmware's. An empty list means the firmware's areas.
  start.areas = record.areas.empty() ? firmware_->areas : record.areas;
  start.unit = record.unit;
  if (!record.board.empty()) start.board = record.board;
  start.attempt = record.attempt;
  start.frontEnd = "station";
  start.station = station_;
  return start;
}

bool StationRecorder::Record(const SlotRecord& record, std::string& error) {
  const std::pair<int, int> key{record.slot, record.round};
  std::string line;
  {
    const std::lock_guard lock(mutex_);
    if (record.event == SlotRecord::Event::Start) {
      // A second start for the same slot and round replaces the first. Its end then finds only the
      // later one.
      started_[key] = StartOf(record);
      lastAttempt_[record.slot] = started_[key];
      line = StartRecord(started_[key]);
    } else {
      const auto found = started_.find(key);
      // An end with no start kept, such as a second end for one round, is recorded from the end
      // record's own fields. Erasing the start frees the key for the slot's next round.
      const DownloadStart start = found != started_.end() ? found->second : StartOf(record);
      if (found != started_.end()) started_.erase(found);
      line = EndRecord(start, record.outcome);
    }
  }
  return Append(line, error);
}

bool StationRecorder::RecordRejected(int slot, std::string& error) {
  std::string line;
  {
    const std::lock_guard lock(mutex_);
    // lastAttempt_ is never erased, so a rejection refers to the slot's latest start even after
    // that start has ended.
    const auto last = lastAttempt_.find(slot);
    if (last == lastAttempt_.end()) {
      error = "slot " + std::to_string(slot) + " has made no attempt";
      return false;
    }
    line = RejectedRecord(last->second);
  }
  return Append(line, error);
}

bool StationRecorder::Append(const std::string& line, std::string& error) {
  if (const std::optional<std::string> failure = log_.Append(line)) {
    error = *failure;
    return false;
  }
  return true;
}
