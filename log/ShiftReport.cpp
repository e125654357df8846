#include "log/ShiftReport.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "log/JoinKey.h"
#include "log/ReusedRoom.h"

namespace {

// Where an attempt is counted: its slot's, programmer's and file's group.
using GroupsOf = std::array<std::size_t, 3>;

// A board: its attempts on one slot of one run, and whether it was rejected.
struct Chain {
  std::vector<ShiftAttempt> attempts;
  std::vector<GroupsOf> groups;  // of each attempt
  bool rejected = false;
  std::string rejectedTime;
};

// The groups of one table in order of first appearance, by a key whose name
// is made at the end (a slot's name holds its station only when there are
// several).
struct Groups {
  std::unordered_map<std::string, std::size_t> index;
  std::vector<std::pair<ShiftAttempt, ShiftCounts>> groups;  // an attempt that names it

  std::size_t Of(const std::string& key, const ShiftAttempt& attempt) {
    const auto found = index.find(key);
    if (found != index.end()) return found->second;
    index.emplace(key, groups.size());
    groups.push_back({attempt, {}});
    return groups.size() - 1;
  }
};

const std::string& SlotKeyText(const ShiftAttempt& attempt, std::string& key) {
  return JoinKey(key, attempt.station, attempt.slot, attempt.slotName);
}

std::string ProgrammerName(const ShiftAttempt& attempt) {
  return attempt.usbSerial.empty() ? "(unknown)" : attempt.usbSerial;
}

// A file's group is known by its name and the start of its SHA-256, made in
// reused room.
const std::string& FileKey(const ShiftAttempt& attempt, std::string& key) {
  key.assign(attempt.file).append("  ");
  return key.append(std::string_view(attempt.fileSha256).substr(0, 12));
}

std::string FileName(const ShiftAttempt& attempt) {
  std::string name;
  return FileKey(attempt, name);
}

std::string Disposition(const Chain& chain) {
  if (chain.rejected) return "rejected";
  const std::string& result = chain.attempts.back().result;
  if (result.empty()) return "unfinished";
  return result == "sent" ? "sent" : "held";
}

// An attempt of its first record, written into `attempt` in place: the
// attempts of a million records reuse the room of boards settled before.
void AssignAttempt(ShiftAttempt& attempt, const LogRecord& record) {
  attempt.downloadId.assign(record.downloadId);
  attempt.sessionId.assign(record.sessionId);
  attempt.started.assign(record.time);
  attempt.time.assign(record.time);
  attempt.host.assign(record.host);
  attempt.station.assign(record.station);
  attempt.slot = record.slot;
  attempt.slotName.assign(record.slotName);
  attempt.port.assign(record.port);
  attempt.usbSerial.assign(record.usbSerial);
  attempt.round = record.round;
  attempt.board = record.board;
  attempt.attempt = record.attempt;
  attempt.file.assign(record.file);
  attempt.fileSha256.assign(record.fileSha256);
  attempt.unit = record.unit;
  attempt.result.clear();
  attempt.reason.clear();
}

// Whether a record's attempt counts in the same slot, programmer and file as
// `attempt`.
bool SameGroups(const ShiftAttempt& attempt, const LogRecord& record) {
  return attempt.station == record.station && attempt.slot == record.slot &&
         attempt.slotName == record.slotName && attempt.usbSerial == record.usbSerial &&
         attempt.file == record.file &&
         std::string_view(attempt.fileSha256).substr(0, 12) ==
             std::string_view(record.fileSha256).substr(0, 12);
}

}  // namespace

double FirstPassYield(std::int64_t firstPass, std::int64_t sent, std::int64_t rejected) {
  const std::int64_t finished = sent + rejected;
  return finished == 0 ? -1
                       : 100.0 * static_cast<double>(firstPass) / static_cast<double>(finished);
}

std::string YieldText(double percent) {
  if (percent < 0) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f %%", percent);
  return text;
}

const char* FailureCauseName(FailureCause cause) {
  switch (cause) {
    case FailureCause::Board:
      return "board or contact";
    case FailureCause::Equipment:
      return "equipment";
    case FailureCause::Operator:
      return "operator";
    case FailureCause::Other:
      break;
  }
  return "other";
}

FailureCause CauseOf(const std::string& result) {
  if (result == "write_failed") return FailureCause::Board;
  if (result == "no_programmer" || result == "port_error") return FailureCause::Equipment;
  if (result == "interrupted" || result == "refused") return FailureCause::Operator;
  return FailureCause::Other;
}

struct ShiftReportBuilder::State {
  ShiftOptions options;
  ShiftReport report;
  std::unordered_map<std::string, Chain> open;  // the board each slot works on: by station,
                                                // session and slot
  // The board of each attempt of an open board: by station and download id.
  std::unordered_map<std::string, Chain*> attempts;
  std::vector<decltype(attempts)::node_type> spareAttempts;  // of settled boards
  std::string firstStation;
  bool seenStation = false;
  bool severalStations = false;
  Groups slots, programmers, files;
  std::deque<ShiftAttempt> failures;                  // in log order, the newest last
  std::map<std::string, std::size_t> labels;          // index into report.boards
  std::vector<std::vector<ShiftAttempt>> boardSlots;  // an attempt per slot of each label
  std::string key_, otherKey_;                        // room for keys, reused

  std::array<ShiftCounts*, 4> CountsOf(const GroupsOf& groups) {
    return {&report.total, &slots.groups[groups[0]].second, &programmers.groups[groups[1]].second,
            &files.groups[groups[2]].second};
  }

  GroupsOf GroupsOfAttempt(const ShiftAttempt& attempt) {
    const std::string programmer = ProgrammerName(attempt);
    return {slots.Of(SlotKeyText(attempt, key_), attempt), programmers.Of(programmer, attempt),
            files.Of(FileKey(attempt, key_), attempt)};
  }

  // The attempt a start (or an end whose start is not in range) begins: the
  // next of its slot's board, or the first of a new board, which settles the
  // slot's board before it.
  ShiftAttempt& Begin(const LogRecord& record) {
    Chain& chain = open[JoinKey(key_, record.station, record.sessionId, record.slot)];
    const bool continues = record.attempt > 1 && !chain.attempts.empty() &&
                           chain.attempts.back().board == record.board;
    // A slot's attempts mostly count where the one before counted.
    std::optional<GroupsOf> groups;
    if (!chain.attempts.empty() && SameGroups(chain.attempts.back(), record)) {
      groups = chain.groups.back();
    }
    // A new board takes the room of the first attempt of the board settled.
    const bool reuse = !continues && !chain.attempts.empty();
    if (reuse) {
      Settle(chain);
      chain.attempts.resize(1);
      chain.groups.clear();
      chain.rejected = false;
      chain.rejectedTime.clear();
    }
    ShiftAttempt& attempt = reuse ? chain.attempts.front() : chain.attempts.emplace_back();
    AssignAttempt(attempt, record);
    chain.groups.push_back(groups ? *groups : GroupsOfAttempt(attempt));
    EntryInReusedRoom(attempts, spareAttempts, JoinKey(key_, record.station, record.downloadId)) =
        &chain;
    for (ShiftCounts* counts : CountsOf(chain.groups.back())) ++counts->attempts;
    return attempt;
  }

  void NoteStation(const std::string& station) {
    if (!seenStation) {
      firstStation = station;
      seenStation = true;
    } else if (station != firstStation) {
      severalStations = true;
    }
  }

  Chain* ChainOf(const LogRecord& record) {
    const auto at = attempts.find(JoinKey(otherKey_, record.station, record.downloadId));
    return at == attempts.end() ? nullptr : at->second;
  }

  ShiftAttempt* Find(const LogRecord& record) {
    Chain* chain = ChainOf(record);
    if (chain == nullptr) return nullptr;
    for (ShiftAttempt& attempt : chain->attempts) {
      if (attempt.downloadId == record.downloadId) return &attempt;
    }
    return nullptr;
  }

  void Add(const LogRecord& record) {
    if (record.event == LogRecord::Event::Other) return;
    NoteStation(record.station);
    ShiftAttempt* attempt = Find(record);
    if (record.event == LogRecord::Event::Rejected) {
      if (attempt == nullptr) return;
      Chain& chain = *ChainOf(record);
      chain.rejected = true;
      chain.rejectedTime = record.time;
      return;
    }
    if (record.event == LogRecord::Event::Start) {
      if (attempt == nullptr) Begin(record);
      return;
    }
    if (attempt == nullptr) attempt = &Begin(record);
    attempt->time = record.time;
    attempt->result = record.result;
    attempt->reason = record.reason;
    if (attempt->result != "sent") {
      ++report.failuresByCause[static_cast<std::size_t>(CauseOf(attempt->result))];
      ++report.failureCount;
      failures.push_back(*attempt);
      if (options.listedFailures > 0 && failures.size() > options.listedFailures) {
        failures.pop_front();
      }
    }
  }

  // A board whose slot went on, or whose records ended: counted where its
  // last attempt ran, and kept by its label when asked.
  void Settle(const Chain& chain) {
    for (const ShiftAttempt& attempt : chain.attempts) {
      auto settled = attempts.extract(JoinKey(key_, attempt.station, attempt.downloadId));
      if (!settled.empty()) spareAttempts.push_back(std::move(settled));
    }
    const ShiftAttempt& last = chain.attempts.back();
    const std::string disposition = Disposition(chain);
    const bool firstPass =
        chain.attempts.front().attempt == 1 && chain.attempts.front().result == "sent";
    for (ShiftCounts* counts : CountsOf(chain.groups.back())) {
      if (disposition == "sent") ++counts->sent;
      if (disposition == "rejected") ++counts->rejected;
      if (disposition == "held") ++counts->held;
      if (disposition == "unfinished") ++counts->unfinished;
      if (firstPass) ++counts->firstPass;
    }
    if (!last.board) {
      ++report.unlabelledBoards;
      return;
    }
    if (!options.boards) return;
    const auto [at, added] = labels.try_emplace(*last.board, report.boards.size());
    if (added) {
      report.boards.push_back({*last.board, {}, {}, chain.attempts.front().started, {}, {}, {}});
      boardSlots.emplace_back();
    }
    BoardHistory& history = report.boards[at->second];
    std::vector<ShiftAttempt>& slotsOf = boardSlots[at->second];
    for (const ShiftAttempt& attempt : chain.attempts) {
      history.attempts.push_back(attempt);
      if (attempt.unit) history.unit = attempt.unit;
      if (std::none_of(slotsOf.begin(), slotsOf.end(), [&](const ShiftAttempt& seen) {
            return SlotKeyText(seen, key_) == SlotKeyText(attempt, otherKey_);
          })) {
        slotsOf.push_back(attempt);
      }
    }
    history.firstTime = std::min(history.firstTime, chain.attempts.front().started);
    history.lastTime = chain.rejected ? chain.rejectedTime : last.time;
    history.disposition = disposition;
  }

  std::string SlotName(const ShiftAttempt& attempt) const {
    std::string name = severalStations ? attempt.station + " " : "";
    name += "slot " + std::to_string(attempt.slot);
    if (!attempt.slotName.empty() && attempt.slotName != "slot " + std::to_string(attempt.slot)) {
      name += " " + attempt.slotName;
    }
    return name;
  }

  ShiftReport Finish() {
    // The boards still open, in the order they began (by their slot when
    // they began at once).
    std::vector<const Chain*> last;
    for (const auto& [slot, chain] : open) last.push_back(&chain);
    std::sort(last.begin(), last.end(), [](const Chain* a, const Chain* b) {
      const ShiftAttempt& first = a->attempts.front();
      const ShiftAttempt& other = b->attempts.front();
      return std::tie(first.started, first.station, first.sessionId, first.slot) <
             std::tie(other.started, other.station, other.sessionId, other.slot);
    });
    for (const Chain* chain : last) Settle(*chain);
    open.clear();

    for (const auto& [attempt, counts] : slots.groups) {
      report.perSlot.push_back({SlotName(attempt), counts});
    }
    for (const auto& [attempt, counts] : programmers.groups) {
      report.perProgrammer.push_back({ProgrammerName(attempt), counts});
    }
    for (const auto& [attempt, counts] : files.groups) {
      report.perFile.push_back({FileName(attempt), counts});
    }
    for (std::size_t board = 0; board < report.boards.size(); ++board) {
      for (const ShiftAttempt& attempt : boardSlots[board]) {
        report.boards[board].slots.push_back(SlotName(attempt));
      }
    }
    // Boards are settled as their slots go on; they are listed as they began.
    std::stable_sort(
        report.boards.begin(), report.boards.end(),
        [](const BoardHistory& a, const BoardHistory& b) { return a.firstTime < b.firstTime; });
    report.failures.assign(failures.rbegin(), failures.rend());
    return std::move(report);
  }
};

ShiftReportBuilder::ShiftReportBuilder(ShiftOptions options) : state_(std::make_unique<State>()) {
  state_->options = options;
}

ShiftReportBuilder::~ShiftReportBuilder() = default;

void ShiftReportBuilder::Add(const LogRecord& record) { state_->Add(record); }

ShiftReport ShiftReportBuilder::Finish() { return state_->Finish(); }

ShiftReport ReportShift(const std::vector<LogRecord>& records, const ShiftOptions& options) {
  ShiftReportBuilder builder(options);
  for (const LogRecord& record : records) builder.Add(record);
  return builder.Finish();
}
