#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "log/DownloadRecord.h"
#include "station/Slot.h"

class DownloadLog;

// Puts every slot's downloads on record: a start record (whole and synced)
// before the slot's first byte to its programmer, an end record after its
// last. Called from the slots' own threads.
class StationRecorder {
 public:
  // `station` names the station in every record; empty: the host name.
  StationRecorder(DownloadLog& log, std::shared_ptr<const StationFirmware> firmware,
                  std::string station = {});

  bool Record(const SlotRecord& record, std::string& error);
  // A `rejected` record for the board of the slot's last attempt, with that
  // attempt's download id; false, and why, when there was no attempt or the
  // record could not be written.
  bool RecordRejected(int slot, std::string& error);

  // As a SlotRecorder for the station.
  SlotRecorder AsSlotRecorder() {
    return [this](const SlotRecord& record, std::string& error) { return Record(record, error); };
  }

 private:
  DownloadStart StartOf(const SlotRecord& record) const;
  bool Append(const std::string& line, std::string& error);

  DownloadLog& log_;
  std::shared_ptr<const StationFirmware> firmware_;
  const std::string station_;
  const std::string sessionId_;
  std::mutex mutex_;
  std::map<std::pair<int, int>, DownloadStart> started_;  // by slot and round
  std::map<int, DownloadStart> lastAttempt_;              // by slot
};
