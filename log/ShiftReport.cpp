#include "log/ShiftReport.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <tuple>

#include "log/TimeRange.h"

namespace {

struct Board {
  std::vector<ShiftAttempt> attempts;
  bool rejected = false;
  std::string rejectedTime;
};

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
  std::int64_t records = 0;
  std::deque<Board> boards;  // in order of first attempt
  // The board each slot of each run works on: by host, session and slot.
  std::map<std::tuple<std::string, std::string, int>, std::size_t> current;
  // Where each attempt is: by host and download id.
  std::map<std::pair<std::string, std::string>, std::pair<std::size_t, std::size_t>> attempts;
  std::set<std::string> hosts;

  bool InRange(const LogRecord& record) const {
    if (!options.sinceMs && !options.untilMs) return true;
    const std::optional<std::int64_t> time = RecordTimeMs(record.time);
    if (!time) return false;
    return (!options.sinceMs || *time >= *options.sinceMs) &&
           (!options.untilMs || *time <= *options.untilMs);
  }

  static ShiftAttempt AttemptOf(const LogRecord& record) {
    return {record.time,
            record.host,
            record.slot,
            record.slotName,
            record.port,
            record.usbSerial,
            record.round,
            record.board,
            record.attempt,
            record.file,
            record.fileSha256,
            {},
            {}};
  }

  // The attempt a start (or an end whose start is not in range) begins.
  std::pair<std::size_t, std::size_t>& Begin(const LogRecord& record) {
    const auto slot = std::make_tuple(record.host, record.sessionId, record.slot);
    const auto found = current.find(slot);
    std::size_t board = 0;
    if (record.attempt > 1 && found != current.end() &&
        boards[found->second].attempts.back().board == record.board) {
      board = found->second;
    } else {
      board = boards.size();
      boards.emplace_back();
      current[slot] = board;
    }
    boards[board].attempts.push_back(AttemptOf(record));
    auto& where = attempts[{record.host, record.downloadId}];
    where = {board, boards[board].attempts.size() - 1};
    return where;
  }

  void Add(const LogRecord& record) {
    if (record.event == LogRecord::Event::Other || !InRange(record)) return;
    ++records;
    hosts.insert(record.host);
    const auto found = attempts.find({record.host, record.downloadId});
    if (record.event == LogRecord::Event::Rejected) {
      if (found == attempts.end()) return;
      Board& board = boards[found->second.first];
      board.rejected = true;
      board.rejectedTime = record.time;
      return;
    }
    if (record.event == LogRecord::Event::Start) {
      if (found == attempts.end()) Begin(record);
      return;
    }
    const auto [board, index] = found != attempts.end() ? found->second : Begin(record);
    ShiftAttempt& attempt = boards[board].attempts[index];
    attempt.time = record.time;
    attempt.result = record.result;
    attempt.reason = record.reason;
  }

  std::string SlotName(const ShiftAttempt& attempt) const {
    std::string name = hosts.size() > 1 ? attempt.host + " " : "";
    name += "slot " + std::to_string(attempt.slot);
    if (!attempt.slotName.empty() && attempt.slotName != "slot " + std::to_string(attempt.slot)) {
      name += " " + attempt.slotName;
    }
    return name;
  }

  static std::string FileName(const ShiftAttempt& attempt) {
    return attempt.file + "  " + attempt.fileSha256.substr(0, 12);
  }

  static std::string Disposition(const Board& board) {
    if (board.rejected) return "rejected";
    const std::string& result = board.attempts.back().result;
    if (result.empty()) return "unfinished";
    return result == "sent" ? "sent" : "held";
  }

  ShiftReport Finish() {
    ShiftReport report;
    report.recordsInRange = records;
    std::map<std::string, std::size_t> slotIndex, programmerIndex, fileIndex;
    const auto group = [](std::vector<ShiftGroup>& groups,
                          std::map<std::string, std::size_t>& index,
                          const std::string& name) -> ShiftCounts& {
      const auto [at, added] = index.try_emplace(name, groups.size());
      if (added) groups.push_back({name, {}});
      return groups[at->second].counts;
    };
    std::map<std::string, std::size_t> labelIndex;
    std::vector<ShiftAttempt> failures;
    for (const Board& board : boards) {
      for (const ShiftAttempt& attempt : board.attempts) {
        const std::string programmer = attempt.usbSerial.empty() ? "(unknown)" : attempt.usbSerial;
        const std::string file = FileName(attempt);
        for (ShiftCounts* counts :
             {&report.total, &group(report.perSlot, slotIndex, SlotName(attempt)),
              &group(report.perProgrammer, programmerIndex, programmer),
              &group(report.perFile, fileIndex, file)}) {
          ++counts->attempts;
        }
        if (!attempt.result.empty() && attempt.result != "sent") {
          ++report.failuresByCause[static_cast<std::size_t>(CauseOf(attempt.result))];
          failures.push_back(attempt);
        }
      }
      // A board counts where its last attempt ran.
      const ShiftAttempt& last = board.attempts.back();
      const std::string disposition = Disposition(board);
      const bool firstPass =
          board.attempts.front().attempt == 1 && board.attempts.front().result == "sent";
      for (ShiftCounts* counts : {&report.total, &group(report.perSlot, slotIndex, SlotName(last)),
                                  &group(report.perProgrammer, programmerIndex,
                                         last.usbSerial.empty() ? "(unknown)" : last.usbSerial),
                                  &group(report.perFile, fileIndex, FileName(last))}) {
        if (disposition == "sent") ++counts->sent;
        if (disposition == "rejected") ++counts->rejected;
        if (disposition == "held") ++counts->held;
        if (disposition == "unfinished") ++counts->unfinished;
        if (firstPass) ++counts->firstPass;
      }
      if (!last.board) {
        ++report.unlabelledBoards;
        continue;
      }
      const auto [at, added] = labelIndex.try_emplace(*last.board, report.boards.size());
      if (added)
        report.boards.push_back({*last.board, {}, {}, board.attempts.front().time, {}, {}});
      BoardHistory& history = report.boards[at->second];
      for (const ShiftAttempt& attempt : board.attempts) {
        history.attempts.push_back(attempt);
        const std::string slot = SlotName(attempt);
        if (std::find(history.slots.begin(), history.slots.end(), slot) == history.slots.end()) {
          history.slots.push_back(slot);
        }
      }
      history.lastTime = board.rejected ? board.rejectedTime : last.time;
      history.disposition = disposition;
    }
    report.failureCount = static_cast<std::int64_t>(failures.size());
    std::stable_sort(failures.begin(), failures.end(),
                     [](const ShiftAttempt& a, const ShiftAttempt& b) { return a.time > b.time; });
    if (options.listedFailures > 0 && failures.size() > options.listedFailures) {
      failures.resize(options.listedFailures);
    }
    report.failures = std::move(failures);
    return report;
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
