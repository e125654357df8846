#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "station/Slot.h"

// What the station tells its front end, on the front end's thread.
struct StationListener {
  std::function<void(int round, const std::vector<int>& slotNumbers, const std::string& board)>
      roundStarted;
  std::function<void(int slot, SlotState state)> slotState;
  std::function<void(int slot, int percent)> slotProgress;
  std::function<void(int slot, const SlotOutcome& outcome)> slotEnded;
  std::function<void(int round)> roundEnded;
};

// Runs rounds on the slots: every slot of a round first asks its programmer
// "V"; once each has answered or failed, the identified ones start together.
// The station only starts rounds and collects what the slots report.
class Station {
 public:
  Station(const std::vector<SlotSetup>& setups, std::shared_ptr<const StationFirmware> firmware,
          SlotPortFactory ports, SlotRecorder recorder, StationListener listener,
          std::shared_ptr<BoardUnits> units = nullptr);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // A round on every slot, or on the given slots (1-based); false while a
  // round runs.
  bool StartRound(const std::string& board);
  bool StartRound(const std::string& board, const std::vector<int>& slotNumbers);
  // A board of its own on each slot (its label and attempt), in a new round,
  // or again in `round` (boards tried again keep the number of their round).
  struct SlotBoard {
    int slot = 0;
    std::string board;
    int attempt = 1;
  };
  // With `lastOfRun`, no round follows: the slots do not open their ports
  // again ahead of one.
  bool StartBoards(const std::vector<SlotBoard>& boards, int round = 0, bool lastOfRun = false);
  // The next round is numbered after `round`.
  void ContinueAfterRound(int round) { round_ = round; }
  bool RoundRunning() const { return !running_.empty(); }
  // Stops every slot of the running round at once.
  void Abort();

  int SlotCount() const { return static_cast<int>(slots_.size()); }
  const SlotSetup& Setup(int slot) const { return slots_.at(slot - 1)->Setup(); }
  const SlotOutcome& LastOutcome(int slot) const { return outcomes_.at(slot - 1); }
  int Round() const { return round_; }

  // Watches the slots' ports between rounds: a port that disappears and comes
  // back (a programmer unplugged and plugged in again) is reported, and so is
  // its going, when `unplugged` is given.
  void WatchReplugs(std::function<void(int slot)> replugged,
                    std::function<void(int slot)> unplugged = {});

 private:
  void OnState(int slot, SlotState state);
  void OnEnded(int slot, const SlotOutcome& outcome);
  void StartReadySlots();
  void CheckPorts();

  QObject context_;  // before the slots: their last reports are dropped with it
  std::shared_ptr<const StationFirmware> firmware_;
  std::shared_ptr<BoardUnits> units_;
  StationListener listener_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<SlotOutcome> outcomes_;
  int round_ = 0;
  std::set<int> running_;  // slots of the round not yet ended
  std::set<int> pending_;  // slots still identifying
  std::set<int> ready_;    // identified, waiting for the others
  QTimer portWatch_;
  std::vector<bool> portPresent_;
  std::function<void(int)> replugged_;
  std::function<void(int)> unplugged_;
};
