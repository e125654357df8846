/*
 * Runs rounds across the slots and gathers their reports. StartBoards marks each slot of the round
 * as running and pending, issues per-board values in slot order, then begins every slot. Slots
 * report back through OnState and OnEnded, which move a slot from pending to ready and, once none
 * is pending, start every ready slot together. A round ends when its last running slot ends.
 * Separately, a 250 ms timer polls each slot's port and reports ports that go or come back.
 */
#include "station/Station.h"

#include <sys/stat.h>

#include <algorithm>

namespace {
constexpr int kPortWatchMs = 250;

bool PortPresent(const std::string& port) {
  // A bare name such as ttyUSB0 is looked up under /dev; anything with a slash is taken as a path
  // as it stands.
  const std::string path = port.find('/') == std::string::npos ? "/dev/" + port : port;
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}
}  // namespace

Station::Station(const std::vector<SlotSetup>& setups,
                 std::shared_ptr<const StationFirmware> firmware, SlotPortFactory ports,
                 SlotRecorder recorder, StationListener listener, std::shared_ptr<BoardUnits> units)
    : firmware_(std::move(firmware)), units_(std::move(units)), listener_(std::move(listener)) {
  SlotListener slotListener;
  slotListener.state = [this](int slot, SlotState state) { OnState(slot, state); };
  slotListener.progress = [this](int slot, int percent) {
    if (listener_.slotProgress) listener_.slotProgress(slot, percent);
  };
  slotListener.ended = [this](int slot, const SlotOutcome& outcome) { OnEnded(slot, outcome); };
  for (std::size_t index = 0; index < setups.size(); ++index) {
    slots_.push_back(std::make_unique<Slot>(static_cast<int>(index) + 1, setups[index], ports,
                                            recorder, &context_, slotListener));
  }
  outcomes_.resize(slots_.size());
  portWatch_.setInterval(kPortWatchMs);
  QObject::connect(&portWatch_, &QTimer::timeout, &context_, [this] { CheckPorts(); });
}

Station::~Station() {
  portWatch_.stop();
  // Clearing slots_ first destroys the slots while the later-declared sets and timer still exist;
  // by declaration order alone those would go first.
  slots_.clear();
}

bool Station::StartRound(const std::string& board) {
  std::vector<int> all;
  for (const auto& slot : slots_) all.push_back(slot->Number());
  return StartRound(board, all);
}

bool Station::StartRound(const std::string& board, const std::vector<int>& slotNumbers) {
  std::vector<SlotBoard> boards;
  for (const int slot : slotNumbers) boards.push_back({slot, board, 1});
  return StartBoards(boards);
}

bool Station::StartBoards(const std::vector<SlotBoard>& boards, int round, bool lastOfRun) {
  if (RoundRunning() || boards.empty()) return false;
  // A positive round keeps that number, as a retry does; otherwise the count goes up by one, e.g.
  // after round 4 the next round is 5.
  round_ = round > 0 ? round : round_ + 1;
  std::vector<int> slotNumbers;
  for (const SlotBoard& board : boards) {
    slotNumbers.push_back(board.slot);
    running_.insert(board.slot);
    pending_.insert(board.slot);
  }
  ready_.clear();
  // The round's label when every slot has the same.
  const bool oneLabel = std::all_of(boards.begin(), boards.end(), [&](const SlotBoard& board) {
    return board.board == boards.front().board;
  });
  if (listener_.roundStarted) {
    listener_.roundStarted(round_, slotNumbers, oneLabel ? boards.front().board : std::string());
  }
  std::vector<SlotRound> rounds;
  std::vector<UnitHolder> holders;
  for (const SlotBoard& board : boards) {
    rounds.push_back({round_, board.board, board.attempt, firmware_, units_, NewLogId(),
                      std::nullopt, lastOfRun});
    // rounds and holders stay index-aligned with boards, and issues is read by the same index, so
    // IssueRound must give one issue per holder in holder order.
    holders.push_back({board.slot, slots_.at(board.slot - 1)->Setup().name, round_, board.board,
                       rounds.back().downloadId});
  }
  // In slot order, so that the boards of a round get their values in the
  // order of their fixtures, all on the ledger before any slot begins.
  if (units_) {
    std::vector<UnitIssue> issues = units_->IssueRound(holders);
    for (std::size_t index = 0; index < rounds.size(); ++index)
      rounds[index].unit = std::move(issues[index]);
  }
  for (std::size_t index = 0; index < rounds.size(); ++index) {
    slots_.at(boards[index].slot - 1)->Begin(std::move(rounds[index]));
  }
  return true;
}

void Station::Abort() {
  for (const int slot : running_) slots_.at(slot - 1)->Abort();
}

void Station::OnState(int slot, SlotState state) {
  // Only a slot still pending counts; a repeated Ready report, or one from a slot outside the
  // round, erases nothing and is only forwarded.
  if (state == SlotState::Ready && pending_.erase(slot) > 0) {
    ready_.insert(slot);
    StartReadySlots();
  }
  if (listener_.slotState) listener_.slotState(slot, state);
}

void Station::OnEnded(int slot, const SlotOutcome& outcome) {
  outcomes_.at(slot - 1) = outcome;
  if (listener_.slotEnded) listener_.slotEnded(slot, outcome);
  ready_.erase(slot);
  // A slot that ends while still identifying leaves pending_, which may release the ready slots
  // that were waiting on it.
  if (pending_.erase(slot) > 0) StartReadySlots();
  // roundEnded fires once, when the last running slot ends; an end report for a slot not running
  // changes nothing.
  if (running_.erase(slot) > 0 && running_.empty() && listener_.roundEnded) {
    listener_.roundEnded(round_);
  }
}

void Station::StartReadySlots() {
  // All slots of a round start together, once every one has answered or failed.
  if (!pending_.empty()) return;
  // Every ready slot gets Go in the same pass, then ready_ empties so a later call starts none
  // twice.
  for (const int slot : ready_) slots_.at(slot - 1)->Go();
  ready_.clear();
}

void Station::WatchReplugs(std::function<void(int slot)> replugged,
                           std::function<void(int slot)> unplugged) {
  replugged_ = std::move(replugged);
  unplugged_ = std::move(unplugged);
  portPresent_.clear();
  // The present state is recorded first, so a port already missing here reports only its later
  // return.
  for (const auto& slot : slots_) portPresent_.push_back(PortPresent(slot->Setup().port));
  portWatch_.start();
}

void Station::CheckPorts() {
  for (std::size_t index = 0; index < slots_.size(); ++index) {
    const bool present = PortPresent(slots_[index]->Setup().port);
    // Only a change since the last poll counts: a port missing for many polls reports its going
    // once and its return once.
    const bool cameBack = present && !portPresent_[index];
    const bool went = !present && portPresent_[index];
    portPresent_[index] = present;
    if (went && unplugged_) unplugged_(static_cast<int>(index) + 1);
    if (cameBack && replugged_) replugged_(static_cast<int>(index) + 1);
  }
}
