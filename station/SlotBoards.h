#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Which board each slot holds, and the rules of a line that traces boards:
// a scanned label goes to the next slot without a board (or to the slot
// picked by its name or "#N"), a label already on a slot is refused, a failed
// board stays on its slot until it is retried or rejected, and a retry is
// the same board's next attempt. No Qt: the round runner applies it.
class SlotBoards {
 public:
  enum class Stage {
    Free,      // no board: the next label may go here
    Assigned,  // a board scanned, waiting for Start
    Running,   // its attempt runs
    Held,      // its last attempt failed: retry or reject it
  };
  struct Board {
    std::string label;  // empty: a board without a label (per round, none scanned)
    int attempt = 0;    // attempts made or running
    Stage stage = Stage::Free;
  };
  // A board on its way to a slot's next attempt.
  struct Attempt {
    int slot = 0;
    std::string label;
    int attempt = 1;
  };
  // What a scanned line came to.
  struct Scan {
    enum class Kind {
      Assigned,    // the label is now the board of `slot`
      Replaced,    // ... in place of the board that was assigned there (`previous`)
      Picked,      // `slot` takes the next label
      Retry,       // the label is the failed board that `slot` holds
      Duplicate,   // the label is already on `slot`: assigned nowhere
      NoFreeSlot,  // every slot holds a board
      SlotBusy,    // the picked `slot` is sending or holds a failed board
      NoSuchSlot,  // "#N" beyond the slots
    };
    Kind kind = Kind::Assigned;
    int slot = 0;
    std::string previous;
  };

  explicit SlotBoards(std::vector<std::string> slotNames);

  int SlotCount() const { return static_cast<int>(boards_.size()); }
  const Board& Of(int slot) const { return boards_.at(static_cast<std::size_t>(slot - 1)); }

  // A scanned line, one board per slot.
  Scan Take(const std::string& line);
  // Takes back the last assignment still waiting for Start: its slot and label.
  std::optional<std::pair<int, std::string>> TakeBack();
  // Every slot holds a board waiting for Start.
  bool AllAssigned() const;
  std::vector<int> InStage(Stage stage) const;
  bool AnyHeld() const { return !InStage(Stage::Held).empty(); }
  // "slot 2 (Fixture B) holds board SN-7; slot 5 holds a board without a label".
  std::string HeldText() const;
  std::string SlotText(int slot) const;

  // The attempts that start now, their slots then running: the boards waiting
  // for Start; the held boards of `slots` again; new boards labelled `label`
  // on `slots` (a round's boards).
  std::vector<Attempt> BeginAssigned();
  std::vector<Attempt> BeginRetry(const std::vector<int>& slots);
  std::vector<Attempt> BeginNew(const std::string& label, const std::vector<int>& slots);
  // A running attempt ended: a sent board leaves its slot, a failed one is held.
  void Ended(int slot, bool sent);
  // A held board put aside: its slot is free.
  void Rejected(int slot);

 private:
  std::optional<int> PickOf(const std::string& line) const;
  std::optional<int> SlotHolding(const std::string& label) const;
  Board& At(int slot) { return boards_.at(static_cast<std::size_t>(slot - 1)); }

  std::vector<std::string> names_;
  std::vector<Board> boards_;
  std::optional<int> picked_;                          // the slot of the next label
  std::vector<std::pair<int, std::string>> assigned_;  // in order, for taking back
};
