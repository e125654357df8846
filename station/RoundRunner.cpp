#include "station/RoundRunner.h"

#include <algorithm>

#include "control/ExitStatus.h"
#include "log/DownloadLog.h"

RoundRunner::RoundRunner(const std::vector<SlotSetup>& slots,
                         std::shared_ptr<const StationFirmware> firmware, DownloadLog& log,
                         SlotPortFactory ports, Rules rules, Listener listener)
    : rules_(rules),
      listener_(std::move(listener)),
      log_(log),
      recorder_(log, firmware),
      tally_(static_cast<int>(slots.size())),
      station_(slots, firmware, std::move(ports), Recorder(), StationEvents(), rules_.units) {
  if (!rules_.replugs) return;
  station_.WatchReplugs([this](int slot) { Replugged(slot); },
                        [this](int slot) {
                          if (listener_.unplugged) listener_.unplugged(slot);
                        });
}

SlotRecorder RoundRunner::Recorder() {
  SlotRecorder record = recorder_.AsSlotRecorder();
  // The start record names the device and the programmer's serial number as
  // the round found them; the front end shows the same.
  return [this, record](const SlotRecord& slotRecord, std::string& error) {
    const bool written = record(slotRecord, error);
    if (slotRecord.event == SlotRecord::Event::Start) {
      QMetaObject::invokeMethod(
          &context_,
          [this, slot = slotRecord.slot, device = slotRecord.portResolved,
           serial = slotRecord.usbSerial,
           unit = slotRecord.unit ? slotRecord.unit->value : std::string()] {
            if (listener_.slotProgrammer) listener_.slotProgrammer(slot, device, serial);
            if (!unit.empty() && listener_.slotUnit) listener_.slotUnit(slot, unit);
          },
          Qt::QueuedConnection);
    }
    return written;
  };
}

StationListener RoundRunner::StationEvents() {
  StationListener events;
  events.roundStarted = [this](int round, const std::vector<int>& slots, const std::string& board) {
    tally_.RoundStarted(round, board);
    if (listener_.roundStarted) listener_.roundStarted(round, slots, board);
  };
  events.slotState = [this](int slot, SlotState state) {
    TellLogNotice();
    if (listener_.slotState) listener_.slotState(slot, state);
  };
  events.slotProgress = [this](int slot, int percent) {
    if (listener_.slotProgress) listener_.slotProgress(slot, percent);
  };
  events.slotEnded = [this](int slot, const SlotOutcome& outcome) {
    tally_.SlotEnded(slot, outcome);
    TellLogNotice();
    if (listener_.slotEnded) listener_.slotEnded(slot, outcome);
  };
  events.roundEnded = [this](int round) { OnRoundEnded(round); };
  return events;
}

// The slots write their records on their own threads; a new log begun at the
// log's path is told here, once, on the front end's.
void RoundRunner::TellLogNotice() {
  if (const std::optional<std::string> notice = log_.TakeNotice()) {
    if (listener_.logNotice) listener_.logNotice(*notice);
  }
}

bool RoundRunner::RoundsLeft() const {
  return rules_.rounds <= 0 || tally_.Rounds() < rules_.rounds;
}

bool RoundRunner::TakesRounds() const { return RoundsLeft() && !ending_ && !triggersEnded_; }

bool RoundRunner::Trigger(const std::string& board, const std::vector<int>& slots) {
  if (!TakesRounds()) return false;
  asked_.push_back({board, slots, false});
  if (!RoundRunning()) StartNextAsked();
  return true;
}

void RoundRunner::Replugged(int slot) {
  if (!TakesRounds()) return;
  // The programmers plugged in again while a round runs start together after it.
  if (asked_.empty() || !asked_.back().replug) asked_.push_back({{}, {}, true});
  std::vector<int>& slots = asked_.back().slots;
  if (std::find(slots.begin(), slots.end(), slot) == slots.end()) {
    slots.insert(std::upper_bound(slots.begin(), slots.end(), slot), slot);
  }
  if (!RoundRunning()) StartNextAsked();
}

bool RoundRunner::EndedForUnits() {
  if (!rules_.units) return false;
  const std::optional<std::string> noneLeft = rules_.units->NoneLeft();
  if (!noneLeft) return false;
  ending_ = true;
  if (listener_.unitsRanOut) listener_.unitsRanOut(*noneLeft);
  EndRun();
  return true;
}

void RoundRunner::StartNextAsked() {
  if (asked_.empty() || EndedForUnits()) return;
  const Asked next = asked_.front();
  asked_.pop_front();
  if (next.slots.empty()) {
    station_.StartRound(next.board);
  } else {
    station_.StartRound(next.board, next.slots);
  }
}

void RoundRunner::OnRoundEnded(int round) {
  tally_.RoundEnded();
  std::vector<SlotOutcome> outcomes;
  for (int slot = 1; slot <= station_.SlotCount(); ++slot) {
    outcomes.push_back(station_.LastOutcome(slot));
  }
  if (listener_.roundEnded) listener_.roundEnded(round, outcomes);
  // Rounds asked for before the triggers ended still run.
  if (ending_ || !RoundsLeft() || (asked_.empty() && triggersEnded_)) {
    EndRun();
  } else if (EndedForUnits()) {
    // Before the next round, not at its trigger: the operator learns it now.
  } else if (!asked_.empty()) {
    StartNextAsked();
  } else if (listener_.waiting) {
    listener_.waiting();
  }
}

void RoundRunner::TriggersEnded() {
  triggersEnded_ = true;
  if (!RoundRunning() && asked_.empty()) EndRun();
}

void RoundRunner::EndRun() {
  asked_.clear();
  if (listener_.runEnded) listener_.runEnded();
}

RoundRunner::SignalEffect RoundRunner::Signal(int signal) {
  signal_ = signal;
  if (!RoundRunning()) return SignalEffect::EndNow;
  if (!ending_) {
    ending_ = true;
    return SignalEffect::EndAfterRound;
  }
  aborted_ = true;
  station_.Abort();
  return SignalEffect::StopNow;
}

void RoundRunner::StopNow() {
  ending_ = true;
  aborted_ = true;
  station_.Abort();
}

int RoundRunner::ExitStatus() const {
  if (aborted_ && signal_ != 0) return kExitSignalBase + signal_;
  const int status = ExitStatusOf(tally_.Result());
  // A stopped round's slots may end with the program before they report.
  return status == kExitOk && aborted_ ? kExitWriteFailed : status;
}
