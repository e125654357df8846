#include "log/LogSummary.h"

#include <algorithm>
#include <array>
#include <deque>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "log/JoinKey.h"

namespace {

DownloadEntry EntryOf(const LogRecord& record) {
  return {record.time,  record.host, record.slot,       record.slotName, record.round, record.port,
          record.board, record.file, record.fileSha256, record.result,   record.reason};
}

// "1 record", "2 records".
std::string Counted(std::int64_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// A key's entry in a table of strings, the key copied only when it is new.
template <typename Value>
Value& EntryFor(std::unordered_map<std::string, Value>& table, const std::string& key) {
  const auto found = table.find(key);
  return found != table.end() ? found->second : table.emplace(key, Value{}).first->second;
}

class SummaryBuilder {
 public:
  explicit SummaryBuilder(std::size_t listed) : listed_(listed) {}

  void Add(const LogRecord& record) {
    if (record.event == LogRecord::Event::Other) {
      ++summary_.unknownRecords;
      return;
    }
    // A rejection is no download: the shift report counts it.
    if (record.event == LogRecord::Event::Rejected) return;
    NoteTime(record.time);
    if (!hosts_.contains(record.host)) hosts_.insert(record.host);
    if (!rounds_.contains(JoinKey(key_, record.host, record.sessionId, record.round))) {
      rounds_.insert(key_);
    }
    JoinKey(download_, record.host, record.downloadId);
    JoinKey(slot_, record.host, record.sessionId, record.slot, record.slotName);
    NoteSlotWentOn(record.round);
    if (record.event == LogRecord::Event::Start) {
      CountsOf(record);  // files are listed in the order they first appear
      EntryFor(open_, download_) = {sequence_++, EntryOf(record)};
      EntryFor(openOnSlot_, slot_) = download_;
      return;
    }
    if (open_.erase(download_) == 0) {
      ++summary_.endsWithoutStart;
      return;
    }
    openOnSlot_.erase(slot_);
    const bool sent = record.result == "sent";
    for (DownloadCounts* counts : CountsOf(record)) ++(sent ? counts->sent : counts->failed);
    if (!sent) {
      failures_.push_back(EntryOf(record));
      if (failures_.size() > listed_) failures_.pop_front();
    }
  }

  LogSummary Finish(const std::string& path, LogReading reading) {
    // The downloads never ended, in log order: a slot's port is the one it
    // used last.
    std::vector<std::pair<std::int64_t, DownloadEntry>> unfinished;
    for (auto& [key, started] : open_) unfinished.push_back(std::move(started));
    std::sort(unfinished.begin(), unfinished.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [sequence, entry] : unfinished) {
      for (DownloadCounts* counts : CountsOf(entry)) ++counts->unfinished;
      if (entry.reason.empty()) {
        entry.reason =
            "never ended: the program was stopped during the download, or is still running";
      } else {
        ++summary_.endsNotWritten;
      }
    }
    for (auto started = unfinished.rbegin(); started != unfinished.rend(); ++started) {
      if (summary_.unfinished.size() == listed_) break;
      summary_.unfinished.push_back(started->second);
    }
    summary_.failures.assign(failures_.rbegin(), failures_.rend());
    summary_.perSlot = std::move(slots_);
    std::sort(summary_.perSlot.begin(), summary_.perSlot.end(),
              [](const SlotCounts& a, const SlotCounts& b) {
                return std::tie(a.host, a.slot, a.slotName) < std::tie(b.host, b.slot, b.slotName);
              });
    summary_.path = path;
    summary_.reading = std::move(reading);
    summary_.hosts = static_cast<std::int64_t>(hosts_.size());
    summary_.rounds = static_cast<std::int64_t>(rounds_.size());
    return summary_;
  }

 private:
  // A slot whose download is still open and that has now another record of
  // its own did not stop: the open download's end could not be written.
  void NoteSlotWentOn(int round) {
    const auto open = openOnSlot_.find(slot_);
    if (open == openOnSlot_.end() || open->second == download_) return;
    const auto started = open_.find(open->second);
    openOnSlot_.erase(open);
    if (started == open_.end()) return;
    DownloadEntry& entry = started->second.second;
    entry.reason = "end record could not be written: slot " + std::to_string(entry.slot) +
                   " went on to round " + std::to_string(round) + " of the same run";
  }

  // The total, the slot's and the file's counts of a download (of its
  // record, or of its entry).
  template <typename Download>
  std::array<DownloadCounts*, 3> CountsOf(const Download& download) {
    const auto [slotAt, slotAdded] = slotIndex_.try_emplace(
        JoinKey(key_, download.host, download.slot, download.slotName), slots_.size());
    if (slotAdded) slots_.push_back({download.host, download.slot, download.slotName, {}, {}});
    SlotCounts& slot = slots_[slotAt->second];
    slot.port = download.port;

    const auto [file, added] = files_.try_emplace(JoinKey(key_, download.file, download.fileSha256),
                                                  summary_.perFile.size());
    if (added) summary_.perFile.push_back({download.file, download.fileSha256, {}});
    return {&summary_.total, &slot.counts, &summary_.perFile[file->second].counts};
  }

  void NoteTime(const std::string& time) {
    if (time.empty()) return;
    if (summary_.firstTime.empty() || time < summary_.firstTime) summary_.firstTime = time;
    if (time > summary_.lastTime) summary_.lastTime = time;
  }

  const std::size_t listed_;
  LogSummary summary_;
  std::vector<SlotCounts> slots_;                           // in order of first use
  std::unordered_map<std::string, std::size_t> slotIndex_;  // by host, slot and name
  std::unordered_map<std::string, std::size_t> files_;      // index into summary_.perFile
  std::unordered_map<std::string, std::pair<std::int64_t, DownloadEntry>> open_;  // by host and id
  std::unordered_map<std::string, std::string> openOnSlot_;  // by host, session and slot
  std::deque<DownloadEntry> failures_;                       // the newest, in file order
  std::unordered_set<std::string> hosts_;
  std::unordered_set<std::string> rounds_;
  std::int64_t sequence_ = 0;
  // The keys of the record in hand.
  std::string key_;
  std::string download_;
  std::string slot_;
};

}  // namespace

bool RecordFilter::Admits(const LogRecord& record) const {
  return (station.empty() || record.station == station) &&
         (since.empty() || record.time >= since) && (until.empty() || record.time < until);
}

LogSummary SummariseLog(const std::string& path, std::size_t listed) {
  return SummariseRecords(
      path, [&](const auto& onRecord) { return ReadLog(path, onRecord); }, {}, listed);
}

LogSummary SummariseRecords(const std::string& source, const RecordSource& read,
                            const RecordFilter& filter, std::size_t listed) {
  SummaryBuilder builder(listed);
  std::int64_t admitted = 0;
  LogReading reading = read([&](const LogRecord& record) {
    if (!filter.Admits(record)) return;
    ++admitted;
    builder.Add(record);
  });
  reading.records = admitted;  // the records the summary is of
  return builder.Finish(source, std::move(reading));
}

std::vector<std::string> ReadingNotes(const LogSummary& summary) {
  const LogReading& reading = summary.reading;
  std::vector<std::string> notes;
  for (const std::int64_t line : reading.invalidLines) {
    notes.push_back("skipped line " + std::to_string(line) + ": not a valid record");
  }
  const auto unlisted =
      reading.invalidLineCount - static_cast<std::int64_t>(reading.invalidLines.size());
  if (unlisted > 0) {
    notes.push_back("skipped " + Counted(unlisted, "more invalid line"));
  }
  if (reading.tornLastLine != 0) {
    notes.push_back("skipped line " + std::to_string(reading.tornLastLine) +
                    ": the last line is incomplete (the program was stopped while writing it)");
  }
  if (reading.records == 0 && reading.invalidLineCount + (reading.tornLastLine != 0) > 1) {
    notes.push_back("no record at all: this does not look like a download log");
  }
  if (reading.overlongLineCount > 0) {
    notes.push_back(Counted(reading.overlongLineCount, "line") + " longer than " +
                    std::to_string(kMaxLogLineLength) +
                    " characters passed over unread: no record is that long");
  }
  if (summary.endsWithoutStart > 0) {
    notes.push_back(Counted(summary.endsWithoutStart, "end record") +
                    " without its start record, not counted as a board (the start may be in an "
                    "earlier log)");
  }
  if (summary.unknownRecords > 0) {
    notes.push_back("passed over " + Counted(summary.unknownRecords, "record") +
                    " of a kind this version does not know");
  }
  return notes;
}
