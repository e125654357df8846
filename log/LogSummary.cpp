#include "log/LogSummary.h"

#include <algorithm>
#include <array>
#include <deque>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "log/JoinKey.h"
#include "log/ReusedRoom.h"

namespace {

// A download's entry of its record, written into `entry` in place: the
// entries of a million downloads reuse the room of those that ended.
void AssignEntry(DownloadEntry& entry, const LogRecord& record) {
  entry.time.assign(record.time);
  entry.host.assign(record.host);
  entry.slot = record.slot;
  entry.slotName.assign(record.slotName);
  entry.round = record.round;
  entry.port.assign(record.port);
  entry.board = record.board;
  entry.file.assign(record.file);
  entry.fileSha256.assign(record.fileSha256);
  entry.result.assign(record.result);
  entry.reason.assign(record.reason);
}

DownloadEntry EntryOf(const LogRecord& record) {
  DownloadEntry entry;
  AssignEntry(entry, record);
  return entry;
}

// "1 record", "2 records".
std::string Counted(std::int64_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// What the summary keeps of one slot of one session of a host: its
// session's rounds and the round it is in, the download it works on, and
// the tables' rows its downloads count in (its file's as of its latest
// download), so that a record finds them without a search.
struct SlotState {
  std::unordered_set<int>* rounds = nullptr;  // of its session; none before its first record
  int round = 0;                              // its latest
  std::string open;                           // the key of its unfinished download; empty: none
  std::size_t slotRow = kNone;
  std::size_t fileRow = kNone;
  std::string file;
  std::string fileSha256;
};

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
    SlotState& slot = SlotOf(record);
    NoteHostAndRound(record, slot);
    JoinKey(download_, record.host, record.downloadId);
    NoteSlotWentOn(slot, record.round);
    if (record.event == LogRecord::Event::Start) {
      CountsOf(record, slot);  // files are listed in the order they first appear
      Open(record);
      slot.open.assign(download_);
      return;
    }
    const auto started = open_.find(download_);
    if (started == open_.end()) {
      ++summary_.endsWithoutStart;
      return;
    }
    spare_.push_back(open_.extract(started));
    slot.open.clear();
    const bool sent = record.result == "sent";
    for (DownloadCounts* counts : CountsOf(record, slot)) ++(sent ? counts->sent : counts->failed);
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
    summary_.rounds = roundCount_;
    return summary_;
  }

 private:
  using OpenDownloads = std::unordered_map<std::string, std::pair<std::int64_t, DownloadEntry>>;

  // A slot names its host and session: only its first record looks the host
  // and the session up, and only the first of each round counts the round.
  void NoteHostAndRound(const LogRecord& record, SlotState& slot) {
    if (slot.rounds == nullptr) {
      if (!hosts_.contains(record.host)) hosts_.insert(record.host);
      slot.rounds = &rounds_[JoinKey(key_, record.host, record.sessionId)];
    } else if (slot.round == record.round) {
      return;
    }
    slot.round = record.round;
    if (slot.rounds->insert(record.round).second) ++roundCount_;
  }

  SlotState& SlotOf(const LogRecord& record) {
    return slotStates_[JoinKey(key_, record.host, record.sessionId, record.slot, record.slotName)];
  }

  // A slot whose download is still open and that has now another record of
  // its own did not stop: the open download's end could not be written.
  void NoteSlotWentOn(SlotState& slot, int round) {
    if (slot.open.empty() || slot.open == download_) return;
    const auto started = open_.find(slot.open);
    slot.open.clear();
    if (started == open_.end()) return;
    DownloadEntry& entry = started->second.second;
    entry.reason = "end record could not be written: slot " + std::to_string(entry.slot) +
                   " went on to round " + std::to_string(round) + " of the same run";
  }

  // The download a start opens (again, when its id was open already), in
  // the room of one that ended where there is one.
  void Open(const LogRecord& record) {
    auto& [sequence, entry] = EntryInReusedRoom(open_, spare_, download_);
    sequence = sequence_++;
    AssignEntry(entry, record);
  }

  // The total, the slot's and the file's counts of a download's record, by
  // the rows its slot keeps.
  std::array<DownloadCounts*, 3> CountsOf(const LogRecord& record, SlotState& state) {
    if (state.slotRow == kNone) state.slotRow = SlotRow(record);
    SlotCounts& slot = slots_[state.slotRow];
    slot.port = record.port;
    if (state.fileRow == kNone || state.file != record.file ||
        state.fileSha256 != record.fileSha256) {
      state.fileRow = FileRow(record);
      state.file.assign(record.file);
      state.fileSha256.assign(record.fileSha256);
    }
    return {&summary_.total, &slot.counts, &summary_.perFile[state.fileRow].counts};
  }

  // The same of an entry, looked up in the tables.
  std::array<DownloadCounts*, 3> CountsOf(const DownloadEntry& download) {
    SlotCounts& slot = slots_[SlotRow(download)];
    slot.port = download.port;
    return {&summary_.total, &slot.counts, &summary_.perFile[FileRow(download)].counts};
  }

  template <typename Download>
  std::size_t SlotRow(const Download& download) {
    const auto [row, added] = slotIndex_.try_emplace(
        JoinKey(rowKey_, download.host, download.slot, download.slotName), slots_.size());
    if (added) slots_.push_back({download.host, download.slot, download.slotName, {}, {}});
    return row->second;
  }

  template <typename Download>
  std::size_t FileRow(const Download& download) {
    const auto [row, added] = files_.try_emplace(
        JoinKey(rowKey_, download.file, download.fileSha256), summary_.perFile.size());
    if (added) summary_.perFile.push_back({download.file, download.fileSha256, {}});
    return row->second;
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
  OpenDownloads open_;                                      // by host and id
  std::vector<OpenDownloads::node_type> spare_;             // of downloads that ended
  std::unordered_map<std::string, SlotState> slotStates_;   // by host, session, slot and name
  std::deque<DownloadEntry> failures_;                      // the newest, in file order
  std::unordered_set<std::string> hosts_;
  std::unordered_map<std::string, std::unordered_set<int>> rounds_;  // by host and session
  std::int64_t roundCount_ = 0;
  std::int64_t sequence_ = 0;
  // The keys of the record in hand.
  std::string key_;
  std::string rowKey_;
  std::string download_;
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
