#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "log/ShiftReport.h"
#include "station/SlotOutcome.h"

// What a station's run of rounds came to, for its counters, its summary and
// its exit status. It counts boards, not attempts: a board retried on its
// slot is one board however many attempts it took; it is sent, still held
// (failed and not resolved) or rejected. Every board that is not on record is
// kept. Fed with the station's own events, in order.
class RunTally {
 public:
  struct SlotTotals {
    std::int64_t sent = 0;       // boards whose last attempt sent their whole stream
    std::int64_t held = 0;       // boards failed and held by the slot now (0 or 1)
    std::int64_t rejected = 0;   // failed boards put aside
    std::int64_t firstPass = 0;  // boards sent at their first attempt
    std::int64_t attempts = 0;
    std::int64_t failedAttempts = 0;

    double FirstPassYield() const { return ::FirstPassYield(firstPass, sent, rejected); }
  };
  // A board whose start or end record could not be written.
  struct Unrecorded {
    int slot = 0;
    int round = 0;
    std::string board;
    SlotOutcome outcome;
  };
  enum class Verdict {
    AllSent,         // every attempt of every slot sent its whole stream, all on record
    SomeFailed,      // an attempt failed
    NotAllOnRecord,  // a board is not on record: the station broke its promise
  };

  explicit RunTally(int slotCount) : slots_(static_cast<std::size_t>(slotCount)) {}

  void RoundStarted(int round) { round_ = round; }
  void SlotEnded(int slot, const std::string& board, int attempt, const SlotOutcome& outcome);
  void Rejected(int slot);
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
};

// The exit status of a run of rounds that no signal stopped, for both front
// ends of the station: 6 when a board is not on record, 4 when an attempt
// failed, else 0.
int ExitStatusOf(RunTally::Verdict verdict);

// "slot 2, round 3 (board SN-3): sent, but the end record could not be
// written: ...".
std::string DescribeUnrecorded(const RunTally::Unrecorded& board);
