#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "station/RunTally.h"
#include "station/SlotBoards.h"
#include "station/Station.h"
#include "station/StationRecorder.h"

class DownloadLog;

// A station's run of rounds, with the rules both of its front ends follow: a
// trigger (a key, a scanned label, a line of input, a programmer plugged in
// again) starts a round, and one that comes while a round runs waits for it,
// the programmers plugged in again during one round all together; the first
// signal lets the running round finish and ends the run, the second stops the
// round at once; no round starts after the round limit; and the exit status
// follows from what the boards came to.
//
// It traces boards: per round, one label for the boards of a round; per slot,
// each scanned label is the board of one slot. A slot whose board failed holds
// it, and no round of new boards starts while one is held: the operator
// retries the board (the same board's next attempt, in the same round) or
// rejects it (a record of its own). Round numbers go on after the last round
// the log holds for this host; only new boards make a round, and the round
// limit counts those. It tells its front end what happens, on the front end's thread;
// the front end shows it.
class RoundRunner {
 public:
  struct Rules {
    int rounds = 0;        // rounds the run takes; 0 for no limit
    bool replugs = false;  // a programmer plugged in again starts its slot's round
    // Per-board data: each board's own value; a run whose values have run out
    // ends before its next round.
    std::shared_ptr<BoardUnits> units = nullptr;
    bool perSlot = false;               // each scanned label is one slot's board
    bool autostart = false;             // per slot: start once every slot holds a board
    std::string rejectCode = "REJECT";  // a scanned line that rejects the held boards
  };
  struct Listener {
    std::function<void(int round, const std::vector<int>& slots, const std::string& board)>
        roundStarted;
    std::function<void(int slot, SlotState state)> slotState;
    std::function<void(int slot, int percent)> slotProgress;
    std::function<void(int slot, const SlotOutcome& outcome)> slotEnded;
    // With every slot's last outcome, slot n at n - 1.
    std::function<void(int round, const std::vector<SlotOutcome>& outcomes)> roundEnded;
    // The device and the programmer's serial number a slot's start record names.
    std::function<void(int slot, const std::string& device, const std::string& usbSerial)>
        slotProgrammer;
    // The log was moved or removed and begins again at its path; told once.
    std::function<void(const std::string& notice)> logNotice;
    // The value a slot's board gets, once it is on record.
    std::function<void(int slot, const std::string& value)> slotUnit;
    // No value is left to issue: the run ends, and this says why.
    std::function<void(const std::string& reason)> unitsRanOut;
    std::function<void(int slot)> unplugged;  // with replugs watched
    std::function<void()> waiting;            // a round ended and none is asked for yet
    std::function<void()> runEnded;           // after the last round: no round starts again
    // A scanned label became a slot's board (per slot).
    std::function<void(int slot, const std::string& board)> boardAssigned;
    // A held board was rejected and its record written.
    std::function<void(int slot, const std::string& board)> boardRejected;
    // What a slot holds changed: Board(slot) tells what it holds now.
    std::function<void(int slot)> boardChanged;
    // What the operator is told, with a word for machines: a refusal
    // ("boards_held", "duplicate_label", "no_board", "no_free_slot", ...) or
    // a note ("slot_picked", "board_taken_back"); the text in English, as
    // machines read it, and in the operator's language.
    std::function<void(const std::string& event, const std::string& text,
                       const std::string& operatorText)>
        said;
  };
  // What a signal does: end the run now (no round runs), once the running
  // round has ended, or stop the round at once (the second signal).
  enum class SignalEffect { EndNow, EndAfterRound, StopNow };

  // `station` names the station in every record; empty: the host name.
  RoundRunner(const std::vector<SlotSetup>& slots, std::shared_ptr<const StationFirmware> firmware,
              DownloadLog& log, SlotPortFactory ports, Rules rules, Listener listener,
              std::string station = {});
  RoundRunner(const RoundRunner&) = delete;
  RoundRunner& operator=(const RoundRunner&) = delete;

  // A round labelled `board` on the given slots (1-based), every slot when
  // none is given: at once, or after the running round and those asked for
  // before it. False when the run takes no more rounds, or when a slot holds
  // a failed board (said).
  bool Trigger(const std::string& board, const std::vector<int>& slots = {});
  // A scanned line: the reject code rejects the held boards; per slot, a
  // label is the board of the next slot without one (or retries the held
  // board it names), a slot's name or "#N" picks the slot of the next label;
  // per round, a label starts a round labelled with it.
  void Scan(const std::string& line);
  // Start (its button, Return on an empty scan field, F5, an empty line):
  // per slot the slots that hold a board, per round a round on every slot.
  // Refused (said) while a slot holds a failed board.
  bool Start();
  // The held boards of `slots` (every held board when none is given) again,
  // each as its next attempt on its slot.
  bool Retry(const std::vector<int>& slots = {});
  // Puts the held boards of `slots` (every held board when none is given)
  // aside: a `rejected` record each, and their slots are free.
  void Reject(const std::vector<int>& slots = {});
  // Takes back the last label assigned and not started yet (per slot).
  void TakeBack();
  // A slot's programmer was plugged in again: its slot's round (per slot,
  // only when the slot holds a board).
  void Replugged(int slot);
  // No trigger will come again: the rounds asked for run, then the run ends.
  void TriggersEnded();
  SignalEffect Signal(int signal);
  // The operator stops the running round at once and ends the run.
  void StopNow();

  bool RoundRunning() const { return station_.RoundRunning(); }
  // Whether a trigger would start or queue a round now.
  bool TakesRounds() const;
  // A signal or the operator ended the run: no round starts again.
  bool Ending() const { return ending_; }
  // A round was stopped at once.
  bool Stopped() const { return aborted_; }
  int SlotCount() const { return station_.SlotCount(); }
  const SlotSetup& Setup(int slot) const { return station_.Setup(slot); }
  const RunTally& Tally() const { return tally_; }
  const SlotBoards::Board& Board(int slot) const { return boards_.Of(slot); }
  bool PerSlot() const { return rules_.perSlot; }
  bool AnyHeld() const { return boards_.AnyHeld(); }
  // Which slots hold which failed boards, and what to do: in English, and in
  // the operator's language.
  std::string HeldText() const;
  std::string OperatorHeldText() const;
  // 128 + the signal that stopped a round at once; else 6 when a board is not
  // on record, 4 when a slot failed or a round was stopped, 0 otherwise.
  int ExitStatus() const;

 private:
  struct Asked {
    enum class Kind {
      NewBoards,  // per round: a label for the boards of `slots` (empty: every slot)
      Assigned,   // per slot: the boards waiting for Start
      Retry,      // the held boards of `slots`
      Replug,     // the programmers of `slots` plugged in again
    };
    Kind kind = Kind::NewBoards;
    std::string board;
    std::vector<int> slots;
  };

  bool RoundsLeft() const;
  SlotRecorder Recorder();
  StationListener StationEvents();
  void OnRoundEnded(int round);
  bool Ask(Asked asked);
  void StartNextAsked();
  std::vector<SlotBoards::Attempt> AttemptsOf(const Asked& asked);
  bool RefuseWhileHeld();
  // The same words in English or in the operator's language.
  using Words = QString (*)(const char* english);
  void Say(const std::string& event, const std::function<QString(Words)>& text);
  QString SlotText(Words words, int slot) const;
  QString HeldText(Words words) const;
  void Changed(int slot);
  void EndRun();
  void TellLogNotice();
  // Ends the run when no board value is left; true when it did.
  bool EndedForUnits();

  Rules rules_;
  Listener listener_;
  DownloadLog& log_;
  QObject context_;  // on the front end's thread, for what the slots' threads report
  StationRecorder recorder_;
  RunTally tally_;
  SlotBoards boards_;
  int lastNewRound_ = 0;   // the round of the boards last started new
  bool retrying_ = false;  // the running round tries failed boards again
  std::deque<Asked> asked_;
  bool triggersEnded_ = false;
  bool ending_ = false;
  bool aborted_ = false;
  int signal_ = 0;
  Station station_;  // last: its slots report to everything above
};
