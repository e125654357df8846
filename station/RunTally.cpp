/*
 * Counts each slot's boards and attempts from the station's slot events, keeps every board whose
 * records could not be written, and turns the totals into a verdict, an exit status and one line
 * per unrecorded board. SlotEnded and Rejected change one slot's totals, and RoundStarted must
 * come before a round's slots end so that each unrecorded entry carries its round.
 */
#include "station/RunTally.h"

#include "control/ExitStatus.h"

void RunTally::SlotEnded(int slot, const std::string& board, int attempt,
                         const SlotOutcome& outcome) {
  // Slots are numbered from 1, and at() throws for a number outside the tally.
  SlotTotals& totals = slots_.at(static_cast<std::size_t>(slot - 1));
  ++totals.attempts;
  // A retry that ends either way resolves the board the slot held.
  if (attempt > 1 && totals.held > 0) --totals.held;
  // For example, a board that fails at attempt 1 gives held 1 and failedAttempts 1; if it then
  // sends at attempt 2, held is back to 0, with sent 1, firstPass 0 and attempts 2.
  if (outcome.Sent()) {
    ++totals.sent;
    if (attempt == 1) ++totals.firstPass;
  } else {
    ++totals.failedAttempts;
    ++totals.held;
  }
  // The entry takes round_ as RoundStarted last set it.
  if (!outcome.OnRecord()) unrecorded_.push_back({slot, round_, board, outcome});
}

void RunTally::Rejected(int slot) {
  SlotTotals& totals = slots_.at(static_cast<std::size_t>(slot - 1));
  // This is guarded so that a rejection with nothing held cannot take the count below zero.
  if (totals.held > 0) --totals.held;
  ++totals.rejected;
}

RunTally::SlotTotals RunTally::Total() const {
  SlotTotals total;
  for (const SlotTotals& slot : slots_) {
    total.sent += slot.sent;
    total.held += slot.held;
    total.rejected += slot.rejected;
    total.firstPass += slot.firstPass;
    total.attempts += slot.attempts;
    total.failedAttempts += slot.failedAttempts;
  }
  return total;
}

RunTally::Verdict RunTally::Result() const {
  // A board off record outweighs failed attempts, and a board that failed once and sent later
  // still makes the verdict SomeFailed.
  if (!unrecorded_.empty()) return Verdict::NotAllOnRecord;
  return Total().failedAttempts > 0 ? Verdict::SomeFailed : Verdict::AllSent;
}

std::string DescribeUnrecorded(const RunTally::Unrecorded& board) {
  const SlotOutcome& outcome = board.outcome;
  // The prefix says what the board got: its stream, nothing because its start could not be
  // recorded, or its result word.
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
