#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "station/SlotOutcome.h"

// What a station's run of rounds came to, for its summary and its exit
// status: the boards sent and failed, per slot and in all, and every board
// that is not on record. Fed with the station's own events, in order.
class RunTally {
 public:
  struct SlotTotals {
    std::int64_t sent = 0;
    std::int64_t failed = 0;
  };
  // A board whose start or end record could not be written.
  struct Unrecorded {
    int slot = 0;
    int round = 0;
    std::string board;
    SlotOutcome outcome;
  };
  enum class Verdict {
    AllSent,         // every slot of every round sent its whole stream, all on record
    SomeFailed,      // a slot failed in some round
    NotAllOnRecord,  // a board is not on record: the station broke its promise
  };

  explicit RunTally(int slotCount) : slots_(static_cast<std::size_t>(slotCount)) {}

  void RoundStarted(int round, const std::string& board);
  void SlotEnded(int slot, const SlotOutcome& outcome);
  void RoundEnded() { ++rounds_; }

  int Rounds() const { return rounds_; }
  const std::vector<SlotTotals>& Slots() const { return slots_; }  // slot n at n - 1
  SlotTotals Total() const;
  const std::vector<Unrecorded>& NotOnRecord() const { return unrecorded_; }
  Verdict Result() const;

 private:
  std::vector<SlotTotals> slots_;
  std::vector<Unrecorded> unrecorded_;
  int rounds_ = 0;
  int round_ = 0;
  std::string board_;
};

// The exit status of a run of rounds that no signal stopped, for both front
// ends of the station: 6 when a board is not on record, 4 when a slot
// failed, else 0.
int ExitStatusOf(RunTally::Verdict verdict);

// "slot 2, round 3 (board SN-3): sent, but the end record could not be
// written: ...".
std::string DescribeUnrecorded(const RunTally::Unrecorded& board);
