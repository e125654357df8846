#include "station/RunTally.h"

#include "control/ExitStatus.h"

void RunTally::RoundStarted(int round, const std::string& board) {
  round_ = round;
  board_ = board;
}

void RunTally::SlotEnded(int slot, const SlotOutcome& outcome) {
  SlotTotals& totals = slots_.at(static_cast<std::size_t>(slot - 1));
  (outcome.Sent() ? totals.sent : totals.failed) += 1;
  if (!outcome.OnRecord()) unrecorded_.push_back({slot, round_, board_, outcome});
}

RunTally::SlotTotals RunTally::Total() const {
  SlotTotals total;
  for (const SlotTotals& slot : slots_) {
    total.sent += slot.sent;
    total.failed += slot.failed;
  }
  return total;
}

RunTally::Verdict RunTally::Result() const {
  if (!unrecorded_.empty()) return Verdict::NotAllOnRecord;
  return Total().failed > 0 ? Verdict::SomeFailed : Verdict::AllSent;
}

std::string DescribeUnrecorded(const RunTally::Unrecorded& board) {
  const SlotOutcome& outcome = board.outcome;
  const std::string what = outcome.Sent() ? "sent, but "
                           : outcome.result == DownloadResult::NotRecorded
                               ? "nothing sent: "
                               : std::string(ResultWord(outcome.result)) + ", and ";
  return "slot " + std::to_string(board.slot) + ", round " + std::to_string(board.round) +
         (board.board.empty() ? "" : " (board " + board.board + ")") + ": " + what +
         outcome.recordFailure;
}

int ExitStatusOf(RunTally::Verdict verdict) {
  switch (verdict) {
    case RunTally::Verdict::NotAllOnRecord:
      return kExitLog;
    case RunTally::Verdict::SomeFailed:
      return kExitWriteFailed;
    case RunTally::Verdict::AllSent:
      break;
  }
  return kExitOk;
}
