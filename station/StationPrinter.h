#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <functional>

#include "station/RunTally.h"
#include "station/SlotBoards.h"
#include "station/SlotOutcome.h"
#include "station/StationFile.h"

// What a station shows while it runs. On a terminal one live line per slot
// (port, state, percent, elapsed), redrawn in place; otherwise plain lines, a
// state change or every 10 % each; with --json one JSON object per line for
// each event instead. After each round, a table.
class StationPrinter {
 public:
  enum class Mode { Live, Plain, Json };

  StationPrinter(Mode mode, std::vector<SlotSetup> slots, std::ostream& out, std::ostream& err);

  // Where the printer learns the board each slot holds (its label, attempt).
  void ReadBoardsFrom(std::function<const SlotBoards::Board&(int slot)> boards) {
    boards_ = std::move(boards);
  }

  void RoundStarted(int round, const std::vector<int>& slots, const std::string& board);
  void SlotState(int slot, SlotState state);
  void SlotProgress(int slot, int percent);
  // The board's own value, once it is on record.
  void SlotUnit(int slot, const std::string& value);
  void SlotEnded(int slot, const SlotOutcome& outcome);
  // The table of the round's slots.
  void RoundEnded(int round, const std::vector<SlotOutcome>& outcomes);
  // A scanned label is a slot's board now; a held board was rejected.
  void BoardAssigned(int slot, const std::string& board);
  void BoardRejected(int slot, const std::string& board);
  // A line for the operator ("Press Enter for the next board"); in JSON an
  // event of its own.
  void Note(const std::string& event, const std::string& text);
  // The summary of a run of rounds: the boards sent and failed, per slot and
  // in all, and every board that is not on record.
  void RunEnded(const RunTally& tally);

 private:
  using Clock = std::chrono::steady_clock;
  struct Line {
    ::SlotState state = ::SlotState::Waiting;
    int percent = 0;
    Clock::time_point started{};
    bool inRound = false;
    std::string result;
    std::string unit;
  };

  void Redraw();
  std::string LiveText(int slot) const;
  std::string Slot(int slot) const;
  // " (board SN-7, attempt 2)", or nothing when the slot's board has no label
  // and is at its first attempt.
  std::string BoardText(int slot) const;
  double Elapsed(int slot) const;

  Mode mode_;
  std::vector<SlotSetup> slots_;
  std::ostream& out_;
  std::ostream& err_;
  std::vector<Line> lines_;
  int round_ = 0;
  std::string board_;
  bool drawn_ = false;
  std::function<const SlotBoards::Board&(int slot)> boards_;
};
