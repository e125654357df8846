/*
 * Runs a station's rounds. Triggers, scans, retries and replugs become Asked requests in a queue,
 * and StartNextAsked turns the front request into slot attempts through AttemptsOf, starting them
 * on the Station whenever no round runs. The Station reports back through the closures from
 * StationEvents: these update the tally and the board stages, and at a round's end OnRoundEnded
 * decides whether to end the run or start the next request. A Held board in SlotBoards blocks new
 * boards until it is retried or rejected. Every message goes through Say and is built twice, once
 * in English and once translated.
 */
#include "station/RoundRunner.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

#include "control/ExitStatus.h"
#include "log/DownloadLog.h"
#include "log/LastRound.h"

namespace {

std::vector<std::string> NamesOf(const std::vector<SlotSetup>& slots) {
  std::vector<std::string> names;
  for (const SlotSetup& slot : slots) names.push_back(slot.name);
  return names;
}

// What the operator is told is made twice from the same words: in English,
// as machines and the terminal read it (--json, qz20-cli), and in the
// language the program installed, as the window shows it.
QString English(const char* english) { return QString::fromUtf8(english); }
// The translation context must match the "RoundRunner" context of the QT_TRANSLATE_NOOP marks
// below, or the marked strings are never found.
QString Local(const char* english) { return QCoreApplication::translate("RoundRunner", english); }

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Members are built in declaration order. recorder_, tally_ and boards_ therefore exist before
// station_, which is handed the Recorder() and StationEvents() closures that use them.
RoundRunner::RoundRunner(const std::vector<SlotSetup>& slots,
                         std::shared_ptr<const StationFirmware> firmware, DownloadLog& log,
                         SlotPortFactory ports, Rules rules, Listener listener, std::string station)
    : rules_(rules),
      listener_(std::move(listener)),
      log_(log),
      recorder_(log, firmware, std::move(station)),
      tally_(static_cast<int>(slots.size())),
      boards_(NamesOf(slots)),
      station_(slots, firmware, std::move(ports), Recorder(), StationEvents(), rules_.units) {
  // A round number names one round of this host within the log.
  station_.ContinueAfterRound(LastRoundInLog(log.Path(), ThisHost()));
  // Replugs are watched only when the rules ask for them. Otherwise no Replug request is ever
  // queued.
  if (!rules_.replugs) return;
  station_.WatchReplugs([this](int slot) { Replugged(slot); },
                        [this](int slot) {
                          if (listener_.unplugged) listener_.unplugged(slot);
                        });
}

// Wraps the log's recorder. The record is written on the slot's thread, and only a start record's
// listener calls are posted, through context_, onto the front end's thread.
SlotRecorder RoundRunner::Recorder() {
  SlotRecorder record = recorder_.AsSlotRecorder();
  // The start record names the device and the programmer's serial number as
  // the round found them; the front end shows the same.
  return [this, record](const SlotRecord& slotRecord, std::string& error) {
    const bool written = record(slotRecord, error);
    if (slotRecord.event == SlotRecord::Event::Start) {
      // Everything is captured by value, because the queued call runs after slotRecord is gone. An
      // absent unit is captured as an empty string, and slotUnit is then skipped.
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
    // Returns the wrapped recorder's result unchanged. The queued notice is posted whether or not
    // the write succeeded.
    return written;
  };
}

// Each station event updates the tally and the board stages before it reaches the listener, so a
// listener that reads Tally() or Board() sees the new state.
StationListener RoundRunner::StationEvents() {
  StationListener events;
  events.roundStarted = [this](int round, const std::vector<int>& slots, const std::string& board) {
    tally_.RoundStarted(round);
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
    const SlotBoards::Board& board = boards_.Of(slot);
    // The board is read before boards_.Ended moves it on, so the tally gets the label and attempt
    // the slot has just run.
    tally_.SlotEnded(slot, board.label, board.attempt, outcome);
    boards_.Ended(slot, outcome.Sent());
    TellLogNotice();
    if (listener_.slotEnded) listener_.slotEnded(slot, outcome);
    Changed(slot);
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
  // When rounds is 0 or less there is no limit. With rounds = 3, a fourth round is refused once
  // the tally counts 3.
  return rules_.rounds <= 0 || tally_.Rounds() < rules_.rounds;
}

bool RoundRunner::TakesRounds() const { return RoundsLeft() && !ending_ && !triggersEnded_; }

// text is called twice, with English and with Local, so each message's arguments are filled into
// both wordings. Nothing is built when no listener is set.
void RoundRunner::Say(const std::string& event, const std::function<QString(Words)>& text) {
  if (listener_.said) {
    listener_.said(event, text(English).toStdString(), text(Local).toStdString());
  }
}

// A slot whose name is the default "slot N" is shown as that. Any other name is added in brackets,
// so slot 2 named left becomes "slot 2 (left)".
QString RoundRunner::SlotText(Words words, int slot) const {
  const std::string& name = Setup(slot).name;
  if (name == "slot " + std::to_string(slot)) {
    return words(QT_TRANSLATE_NOOP("RoundRunner", "slot %1")).arg(slot);
  }
  return words(QT_TRANSLATE_NOOP("RoundRunner", "slot %1 (%2)")).arg(slot).arg(Q(name));
}

void RoundRunner::Changed(int slot) {
  if (listener_.boardChanged) listener_.boardChanged(slot);
}

std::string RoundRunner::HeldText() const { return HeldText(English).toStdString(); }

std::string RoundRunner::OperatorHeldText() const { return HeldText(Local).toStdString(); }

// Empty while nothing is held. Otherwise gives one clause per held slot, joined by "; ", then how
// to resolve them: rescan in per-slot mode, retry in per-round mode, always naming the reject
// code.
QString RoundRunner::HeldText(Words words) const {
  if (!boards_.AnyHeld()) return {};
  QStringList held;
  for (const int slot : boards_.InStage(SlotBoards::Stage::Held)) {
    const std::string& label = boards_.Of(slot).label;
    held << (label.empty()
                 ? words(QT_TRANSLATE_NOOP("RoundRunner", "%1 holds a board without a label"))
                       .arg(SlotText(words, slot))
                 : words(QT_TRANSLATE_NOOP("RoundRunner", "%1 holds board %2"))
                       .arg(SlotText(words, slot), Q(label)));
  }
  const QString resolve =
      rules_.perSlot
          ? words(QT_TRANSLATE_NOOP("RoundRunner", "Rescan a board to try it again, or reject it"))
          : words(QT_TRANSLATE_NOOP("RoundRunner", "Retry a board, or reject it"));
  return words(QT_TRANSLATE_NOOP("RoundRunner",
                                 "Failed and held: %1. %2 (%3); no new board starts before."))
      .arg(held.join("; "), resolve, Q(rules_.rejectCode));
}

bool RoundRunner::RefuseWhileHeld() {
  if (!boards_.AnyHeld()) return false;
  Say("boards_held", [this](Words words) { return HeldText(words); });
  return true;
}

// Only an idle runner with an empty queue refuses new boards at once. While a round runs or
// requests wait, the request is queued, and AttemptsOf checks for held boards again when its turn
// comes.
bool RoundRunner::Ask(Asked asked) {
  if (!TakesRounds()) return false;
  if (!RoundRunning() && asked_.empty()) {
    // Said at once, and nothing waits: the operator resolves the held board first.
    const bool newBoards =
        asked.kind == Asked::Kind::NewBoards || asked.kind == Asked::Kind::Assigned;
    if (newBoards && RefuseWhileHeld()) return false;
  }
  asked_.push_back(std::move(asked));
  if (!RoundRunning()) StartNextAsked();
  return true;
}

bool RoundRunner::Trigger(const std::string& board, const std::vector<int>& slots) {
  return Ask({Asked::Kind::NewBoards, board, slots});
}

// In per-round mode, Start is an unlabelled trigger on every slot. Per slot, an idle runner with
// no Assigned board refuses: it names held boards when there are any, and says no_board otherwise.
// While a round runs, the Assigned request is queued whatever the stages are now.
bool RoundRunner::Start() {
  if (!rules_.perSlot) return Trigger({});
  if (!RoundRunning() && boards_.InStage(SlotBoards::Stage::Assigned).empty()) {
    if (!RefuseWhileHeld()) {
      Say("no_board", [](Words words) {
        return words(QT_TRANSLATE_NOOP(
            "RoundRunner", "No board to start: scan the boards' labels first, one per slot."));
      });
    }
    return false;
  }
  return Ask({Asked::Kind::Assigned, {}, {}});
}

// Keeps only the held slots that were asked for. Asked slots that hold no failed board are dropped
// without a word, and nothing_held is said only when none is left.
bool RoundRunner::Retry(const std::vector<int>& slots) {
  std::vector<int> held = boards_.InStage(SlotBoards::Stage::Held);
  if (!slots.empty()) {
    std::erase_if(
        held, [&](int slot) { return std::find(slots.begin(), slots.end(), slot) == slots.end(); });
  }
  if (held.empty()) {
    Say("nothing_held", [](Words words) {
      return words(QT_TRANSLATE_NOOP("RoundRunner", "No failed board is held: nothing to retry."));
    });
    return false;
  }
  return Ask({Asked::Kind::Retry, {}, held});
}

void RoundRunner::Reject(const std::vector<int>& slots) {
  std::vector<int> held = boards_.InStage(SlotBoards::Stage::Held);
  if (held.empty()) {
    Say("nothing_held", [](Words words) {
      return words(QT_TRANSLATE_NOOP("RoundRunner", "No failed board is held: nothing to reject."));
    });
    return;
  }
  // Slots that were not asked for are skipped. An asked slot that holds nothing is passed over
  // silently.
  for (const int slot : held) {
    if (!slots.empty() && std::find(slots.begin(), slots.end(), slot) == slots.end()) continue;
    // The label is copied before Rejected frees the slot, because boardRejected still needs it
    // afterwards.
    const std::string label = boards_.Of(slot).label;
    std::string error;
    if (!recorder_.RecordRejected(slot, error)) {
      // Not on record, not rejected: the board stays held, and the operator is told.
      Say("reject_failed", [&](Words words) {
        if (label.empty()) {
          return words(QT_TRANSLATE_NOOP("RoundRunner",
                                         "The rejection of %1's board could not be put on record, "
                                         "so the slot still holds it: %2"))
              .arg(SlotText(words, slot), Q(error));
        }
        return words(QT_TRANSLATE_NOOP("RoundRunner",
                                       "The rejection of %1's board %2 could not be put on "
                                       "record, so the slot still holds it: %3"))
            .arg(SlotText(words, slot), Q(label), Q(error));
      });
      continue;
    }
    boards_.Rejected(slot);
    tally_.Rejected(slot);
    if (listener_.boardRejected) listener_.boardRejected(slot, label);
    Changed(slot);
  }
  // Checked once, after the loop: the rejected records may have begun a new log.
  TellLogNotice();
}

void RoundRunner::Scan(const std::string& line) {
  // The reject code is checked before anything else, so it can never become a board's label. In
  // per-round mode, any other line is a trigger labelled with it.
  if (line == rules_.rejectCode) {
    Reject();
    return;
  }
  if (!rules_.perSlot) {
    Trigger(line);
    return;
  }
  // Take decides what the line means for the slots. Each outcome except Assigned and Replaced only
  // says something and returns, and Retry hands the named slot to Retry.
  const SlotBoards::Scan scan = boards_.Take(line);
  const auto slot = [&](Words words) { return SlotText(words, scan.slot); };
  using Kind = SlotBoards::Scan::Kind;
  switch (scan.kind) {
    case Kind::Picked:
      Say("slot_picked", [&](Words words) {
        return words(QT_TRANSLATE_NOOP("RoundRunner", "The next label goes to %1."))
            .arg(slot(words));
      });
      return;
    case Kind::NoSuchSlot:
      Say("no_such_slot", [&](Words words) {
        return words(QT_TRANSLATE_NOOP("RoundRunner",
                                       "There is no slot %1: the station has %2 slots."))
            .arg(Q(line.substr(1)))
            .arg(SlotCount());
      });
      return;
    case Kind::Retry:
      Retry({scan.slot});
      return;
    case Kind::Duplicate:
      Say("duplicate_label", [&](Words words) {
        return words(QT_TRANSLATE_NOOP(
                         "RoundRunner",
                         "Board %1 is already on %2: the same label twice is refused and goes on "
                         "no slot."))
            .arg(Q(line), slot(words));
      });
      return;
    case Kind::NoFreeSlot:
      Say("no_free_slot", [&](Words words) {
        return words(QT_TRANSLATE_NOOP("RoundRunner",
                                       "Every slot holds a board: board %1 goes on no slot. Start "
                                       "the round, or pick a slot (#N) first."))
            .arg(Q(line));
      });
      return;
    case Kind::SlotBusy:
      Say("slot_busy", [&](Words words) {
        return (boards_.Of(scan.slot).stage == SlotBoards::Stage::Held
                    ? words(QT_TRANSLATE_NOOP("RoundRunner",
                                              "%1 holds a failed board: retry or reject it first; "
                                              "board %2 goes on no slot."))
                    : words(QT_TRANSLATE_NOOP("RoundRunner",
                                              "%1 is sending; board %2 goes on no slot.")))
            .arg(slot(words), Q(line));
      });
      return;
    case Kind::Replaced:
      Say("board_replaced", [&](Words words) {
        return words(QT_TRANSLATE_NOOP("RoundRunner", "Board %1 is taken off %2."))
            .arg(Q(scan.previous), slot(words));
      });
      // Replaced first says which board left, then falls through so the new board is announced as
      // for Assigned.
      [[fallthrough]];
    case Kind::Assigned:
      break;
  }
  if (listener_.boardAssigned) listener_.boardAssigned(scan.slot, line);
  Changed(scan.slot);
  // Autostart fires as soon as a scan leaves every slot assigned. It goes through Start, which can
  // still refuse.
  if (rules_.autostart && boards_.AllAssigned()) Start();
}

void RoundRunner::TakeBack() {
  const std::optional<std::pair<int, std::string>> taken = boards_.TakeBack();
  if (!taken) {
    Say("nothing_assigned", [](Words words) {
      return words(
          QT_TRANSLATE_NOOP("RoundRunner", "No label waits for Start: nothing to take back."));
    });
    return;
  }
  Say("board_taken_back", [&](Words words) {
    return words(QT_TRANSLATE_NOOP("RoundRunner", "Board %1 is taken back off %2."))
        .arg(Q(taken->second), SlotText(words, taken->first));
  });
  Changed(taken->first);
}

void RoundRunner::Replugged(int slot) {
  if (!TakesRounds()) return;
  // The programmers plugged in again while a round runs start together after it.
  if (asked_.empty() || asked_.back().kind != Asked::Kind::Replug) {
    asked_.push_back({Asked::Kind::Replug, {}, {}});
  }
  std::vector<int>& slots = asked_.back().slots;
  if (std::find(slots.begin(), slots.end(), slot) == slots.end()) {
    // upper_bound keeps the slots in ascending order: inserting 2 into [1, 3] gives [1, 2, 3].
    slots.insert(std::upper_bound(slots.begin(), slots.end(), slot), slot);
  }
  if (!RoundRunning()) StartNextAsked();
}

// The attempts a request starts now, as the boards stand once the rounds
// before it have ended; nothing (said) when it is refused.
std::vector<SlotBoards::Attempt> RoundRunner::AttemptsOf(const Asked& asked) {
  using Stage = SlotBoards::Stage;
  switch (asked.kind) {
    case Asked::Kind::NewBoards: {
      // Held boards are checked again here, because the request may have waited in the queue while
      // a board failed.
      if (RefuseWhileHeld()) return {};
      std::vector<int> slots = asked.slots;
      if (slots.empty()) {
        // An empty slot list means every slot, from 1 to SlotCount().
        for (int slot = 1; slot <= SlotCount(); ++slot) slots.push_back(slot);
      }
      return boards_.BeginNew(asked.board, slots);
    }
    case Asked::Kind::Assigned:
      if (RefuseWhileHeld()) return {};
      return boards_.BeginAssigned();
    case Asked::Kind::Retry:
      // Retry is never refused for held boards, since retrying is one of the two ways to resolve
      // them.
      return boards_.BeginRetry(asked.slots);
    case Asked::Kind::Replug:
      break;
  }
  // A replugged slot that holds a failed board tries it again; the others
  // start a new board only while no slot holds a failed one.
  std::vector<int> retried;
  std::vector<int> fresh;
  // Per slot, a fresh start needs a scanned label (Assigned); per round, a free slot is enough. A
  // per-slot slot that is free is told to scan. Slots in any other stage are passed over.
  for (const int slot : asked.slots) {
    const Stage stage = boards_.Of(slot).stage;
    if (stage == Stage::Held) {
      retried.push_back(slot);
    } else if (rules_.perSlot ? stage == Stage::Assigned : stage == Stage::Free) {
      fresh.push_back(slot);
    } else if (rules_.perSlot && stage == Stage::Free) {
      Say("no_board", [&](Words words) {
        return words(QT_TRANSLATE_NOOP(
                         "RoundRunner",
                         "%1: the programmer is back, but the slot holds no board: scan one."))
            .arg(SlotText(words, slot));
      });
    }
  }
  // Retries begin first. When any retry begins, the fresh slots are left out of this round.
  std::vector<SlotBoards::Attempt> attempts = boards_.BeginRetry(retried);
  // A round tries boards again or starts new ones, never both: a retry keeps
  // the number of its board's round.
  if (!attempts.empty() && !fresh.empty()) {
    Say("boards_held", [](Words words) {
      return words(QT_TRANSLATE_NOOP("RoundRunner",
                                     "The programmers plugged in again on slots that hold no "
                                     "failed board start nothing while failed boards are tried "
                                     "again."));
    });
  } else if (!fresh.empty() && !RefuseWhileHeld()) {
    // Reached only when no retry began and RefuseWhileHeld found nothing held. Each fresh slot
    // begins its own new board: its scanned label per slot, no label per round.
    for (const int slot : fresh) {
      const std::string label = rules_.perSlot ? boards_.Of(slot).label : std::string();
      for (const SlotBoards::Attempt& attempt : boards_.BeginNew(label, {slot})) {
        attempts.push_back(attempt);
      }
    }
  }
  // Sorted by slot, so the station gets the round's boards in slot order whatever order retried
  // and fresh attempts were added in.
  std::sort(attempts.begin(), attempts.end(),
            [](const auto& a, const auto& b) { return a.slot < b.slot; });
  return attempts;
}

// Only a run with board values can run out. A reason from NoneLeft marks the run as ending, tells
// the listener, and clears the queue through EndRun.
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
  // Values are checked once, before any queued request can become a round.
  if (asked_.empty() || EndedForUnits()) return;
  while (!asked_.empty() && !RoundRunning()) {
    // Requests whose attempts come out empty (refused, or nothing to start) are dropped and the
    // next one is tried. The loop stops as soon as a round runs.
    const Asked next = asked_.front();
    asked_.pop_front();
    const std::vector<SlotBoards::Attempt> attempts = AttemptsOf(next);
    if (attempts.empty()) continue;
    std::vector<Station::SlotBoard> boards;
    for (const SlotBoards::Attempt& attempt : attempts) {
      boards.push_back({attempt.slot, attempt.label, attempt.attempt});
    }
    // Boards tried again run in the round they were first tried in: only
    // new boards make a new round.
    retrying_ = attempts.front().attempt > 1;
    // Only a new round can be the last of the run. With rounds = 5 and 4 tallied, the next new
    // round is marked last, while retries never count toward the limit.
    const bool lastOfRun = !retrying_ && rules_.rounds > 0 && tally_.Rounds() + 1 >= rules_.rounds;
    // A retry passes the round number of the boards last started new. A new round passes 0.
    station_.StartBoards(boards, retrying_ ? lastNewRound_ : 0, lastOfRun);
    // Remembered only for new rounds, so a later retry reuses this number.
    if (!retrying_) lastNewRound_ = station_.Round();
    for (const SlotBoards::Attempt& attempt : attempts) Changed(attempt.slot);
  }
}

void RoundRunner::OnRoundEnded(int round) {
  // Retry rounds are not counted again: they reuse a round that has already been tallied.
  if (!retrying_) tally_.RoundEnded();
  std::vector<SlotOutcome> outcomes;
  for (int slot = 1; slot <= station_.SlotCount(); ++slot) {
    outcomes.push_back(station_.LastOutcome(slot));
  }
  if (listener_.roundEnded) listener_.roundEnded(round, outcomes);
  // Rounds asked for before the triggers ended still run.
  if (ending_ || !RoundsLeft() || (asked_.empty() && triggersEnded_)) {
    EndRun();
    return;
  }
  // Before the next round, not at its trigger: the operator learns it now.
  if (EndedForUnits()) return;
  StartNextAsked();
  // When the next request was refused or came to nothing, the run ends if triggers have ended.
  // Otherwise the front end is told it is waiting.
  if (RoundRunning() || ending_) return;
  if (triggersEnded_) {
    EndRun();
  } else if (listener_.waiting) {
    listener_.waiting();
  }
}

void RoundRunner::TriggersEnded() {
  triggersEnded_ = true;
  // While a round runs or requests wait, OnRoundEnded ends the run later instead.
  if (!RoundRunning() && asked_.empty()) EndRun();
}

void RoundRunner::EndRun() {
  // Drops every request not yet started. A round that is running is not touched here.
  asked_.clear();
  if (listener_.runEnded) listener_.runEnded();
}

RoundRunner::SignalEffect RoundRunner::Signal(int signal) {
  // The latest signal is always kept for the exit status. The first signal while idle ends the run
  // now. The first while a round runs sets ending_, so OnRoundEnded ends the run after that round.
  // Any later signal while a round runs aborts it.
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
  // Works like a second signal, but signal_ is left as it was, so ExitStatus reports a signal only
  // if one had come before.
  ending_ = true;
  aborted_ = true;
  station_.Abort();
}

int RoundRunner::ExitStatus() const {
  // After an abort with a signal, the signal decides the status alone, for example kExitSignalBase
  // + 2 for signal 2. Otherwise the tally decides.
  if (aborted_ && signal_ != 0) return kExitSignalBase + signal_;
  const int status = ExitStatusOf(tally_.Result());
  // A stopped round's slots may end with the program before they report.
  return status == kExitOk && aborted_ ? kExitWriteFailed : status;
}
