/*
 * Keeps, for each slot numbered from 1, the board label it holds and its stage (Free, Assigned,
 * Running or Held) as lines are scanned through a run. Take assigns labels or picks slots, and
 * TakeBack undoes assignments in reverse order. The Begin methods turn slots to Running with their
 * attempt numbers. Ended frees a slot or holds its failed board, and Rejected frees a held one.
 */
#include "station/SlotBoards.h"

#include <algorithm>
#include <cctype>

SlotBoards::SlotBoards(std::vector<std::string> slotNames)
    : names_(std::move(slotNames)), boards_(names_.size()) {}

std::string SlotBoards::SlotText(int slot) const {
  // A slot whose name is already its plain form is not named twice: slot 3 named "slot 3" gives
  // "slot 3", while slot 3 named "left" gives "slot 3 (left)".
  const std::string& name = names_.at(static_cast<std::size_t>(slot - 1));
  const std::string plain = "slot " + std::to_string(slot);
  return name == plain ? plain : plain + " (" + name + ")";
}

std::optional<int> SlotBoards::PickOf(const std::string& line) const {
  // A '#' followed only by digits picks a slot by number, so "#12" gives 12; a lone "#" is no pick
  // and goes on to the name search.
  if (line.size() > 1 && line[0] == '#' &&
      std::all_of(line.begin() + 1, line.end(), [](unsigned char c) { return std::isdigit(c); })) {
    // More than three digits gives 0, which Take reports as no such slot, and it keeps stoi away
    // from huge numbers.
    if (line.size() > 4) return 0;  // no station has a thousand slots
    return std::stoi(line.substr(1));
  }
  // Otherwise a line equal to a slot's name picks that slot, so names are matched before labels.
  for (std::size_t index = 0; index < names_.size(); ++index) {
    if (names_[index] == line) return static_cast<int>(index) + 1;
  }
  return std::nullopt;
}

std::optional<int> SlotBoards::SlotHolding(const std::string& label) const {
  for (int slot = 1; slot <= SlotCount(); ++slot) {
    const Board& board = Of(slot);
    // Free slots are skipped, so the label of a board that was sent can be scanned again.
    if (board.stage != Stage::Free && board.label == label) return slot;
  }
  return std::nullopt;
}

SlotBoards::Scan SlotBoards::Take(const std::string& line) {
  // A pick only remembers the slot for the next label and assigns nothing.
  if (const std::optional<int> pick = PickOf(line)) {
    if (*pick < 1 || *pick > SlotCount()) return {Scan::Kind::NoSuchSlot, *pick, {}};
    picked_ = *pick;
    return {Scan::Kind::Picked, *pick, {}};
  }
  // If the label is already held, a slot holding it after a failure asks for a retry; otherwise it
  // is a duplicate and nothing changes.
  if (const std::optional<int> holder = SlotHolding(line)) {
    if (Of(*holder).stage == Stage::Held) return {Scan::Kind::Retry, *holder, {}};
    return {Scan::Kind::Duplicate, *holder, {}};
  }
  int slot = 0;
  if (picked_) {
    slot = *picked_;
    const Stage stage = Of(slot).stage;
    // A picked slot that is running or holds a failed board cannot take a label, and the pick is
    // dropped.
    if (stage == Stage::Running || stage == Stage::Held) {
      picked_.reset();
      return {Scan::Kind::SlotBusy, slot, {}};
    }
  } else {
    const std::vector<int> free = InStage(Stage::Free);
    // Without a pick, only Free slots are taken, the lowest first, so Assigned slots change only
    // when picked.
    if (free.empty()) return {Scan::Kind::NoFreeSlot, 0, {}};
    slot = free.front();
  }
  picked_.reset();
  Board& board = At(slot);
  Scan scan{Scan::Kind::Assigned, slot, {}};
  // This is reached only through a pick: the earlier label is reported and its undo entry is
  // removed.
  if (board.stage == Stage::Assigned) {
    scan = {Scan::Kind::Replaced, slot, board.label};
    std::erase(assigned_, std::make_pair(slot, board.label));
  }
  board = {line, 0, Stage::Assigned};
  // assigned_ keeps the order of assignments for TakeBack.
  assigned_.emplace_back(slot, line);
  return scan;
}

std::optional<std::pair<int, std::string>> SlotBoards::TakeBack() {
  while (!assigned_.empty()) {
    const std::pair<int, std::string> last = assigned_.back();
    assigned_.pop_back();
    Board& board = At(last.first);
    // Entries whose slot no longer holds that label as Assigned, such as one overwritten by
    // BeginNew, are dropped and the next one is tried.
    if (board.stage != Stage::Assigned || board.label != last.second) continue;
    board = {};
    return last;
  }
  return std::nullopt;
}

bool SlotBoards::AllAssigned() const {
  return std::all_of(boards_.begin(), boards_.end(),
                     [](const Board& board) { return board.stage == Stage::Assigned; });
}

std::vector<int> SlotBoards::InStage(Stage stage) const {
  std::vector<int> slots;
  for (int slot = 1; slot <= SlotCount(); ++slot) {
    if (Of(slot).stage == stage) slots.push_back(slot);
  }
  return slots;
}

std::string SlotBoards::HeldText() const {
  std::string text;
  for (const int slot : InStage(Stage::Held)) {
    const Board& board = Of(slot);
    text += (text.empty() ? "" : "; ") + SlotText(slot) + " holds " +
            (board.label.empty() ? "a board without a label" : "board " + board.label);
  }
  return text;
}

std::vector<SlotBoards::Attempt> SlotBoards::BeginAssigned() {
  std::vector<Attempt> attempts;
  for (const int slot : InStage(Stage::Assigned)) {
    Board& board = At(slot);
    board.attempt = 1;
    board.stage = Stage::Running;
    attempts.push_back({slot, board.label, 1});
  }
  // Boards that have started cannot be taken back.
  assigned_.clear();
  return attempts;
}

std::vector<SlotBoards::Attempt> SlotBoards::BeginRetry(const std::vector<int>& slots) {
  std::vector<Attempt> attempts;
  for (const int slot : slots) {
    Board& board = At(slot);
    // Only held slots are retried; other slots in the list are skipped, and the attempt number
    // counts on from the failed one.
    if (board.stage != Stage::Held) continue;
    ++board.attempt;
    board.stage = Stage::Running;
    attempts.push_back({slot, board.label, board.attempt});
  }
  return attempts;
}

std::vector<SlotBoards::Attempt> SlotBoards::BeginNew(const std::string& label,
                                                      const std::vector<int>& slots) {
  std::vector<Attempt> attempts;
  for (const int slot : slots) {
    Board& board = At(slot);
    // Free and Assigned slots are overwritten with the new label at attempt 1, while running and
    // held slots keep theirs.
    if (board.stage == Stage::Running || board.stage == Stage::Held) continue;
    board = {label, 1, Stage::Running};
    attempts.push_back({slot, label, 1});
  }
  return attempts;
}

void SlotBoards::Ended(int slot, bool sent) {
  Board& board = At(slot);
  // An end for a slot that is not running, such as a second end, changes nothing.
  if (board.stage != Stage::Running) return;
  board.stage = sent ? Stage::Free : Stage::Held;
}

void SlotBoards::Rejected(int slot) {
  Board& board = At(slot);
  // Only a held board is put aside, and the slot becomes Free for a new label.
  if (board.stage == Stage::Held) board.stage = Stage::Free;
}
