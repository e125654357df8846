#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "station/RunTally.h"
#include "station/Station.h"
#include "station/StationRecorder.h"

class DownloadLog;

// A station's run of rounds, with the rules both of its front ends follow: a
// trigger (a key, a scanned label, a line of input, a programmer plugged in
// again) starts a round, and one that comes while a round runs waits for it,
// the programmers plugged in again during one round all together; the first
// signal lets the running round finish and ends the run, the second stops the
// round at once; no round starts after the round limit; and the exit status
// follows from what the boards came to. It tells its front end what happens,
// on the front end's thread; the front end shows it.
class RoundRunner {
 public:
  struct Rules {
    int rounds = 0;        // rounds the run takes; 0 for no limit
    bool replugs = false;  // a programmer plugged in again starts its slot's round
    // Per-board data: each board's own value; a run whose values have run out
    // ends before its next round.
    std::shared_ptr<BoardUnits> units = nullptr;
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
  };
  // What a signal does: end the run now (no round runs), once the running
  // round has ended, or stop the round at once (the second signal).
  enum class SignalEffect { EndNow, EndAfterRound, StopNow };

  RoundRunner(const std::vector<SlotSetup>& slots, std::shared_ptr<const StationFirmware> firmware,
              DownloadLog& log, SlotPortFactory ports, Rules rules, Listener listener);
  RoundRunner(const RoundRunner&) = delete;
  RoundRunner& operator=(const RoundRunner&) = delete;

  // A round labelled `board` on the given slots (1-based), every slot when
  // none is given: at once, or after the running round and those asked for
  // before it. False when the run takes no more rounds.
  bool Trigger(const std::string& board, const std::vector<int>& slots = {});
  // A slot's programmer was plugged in again: its slot's round.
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
  // 128 + the signal that stopped a round at once; else 6 when a board is not
  // on record, 4 when a slot failed or a round was stopped, 0 otherwise.
  int ExitStatus() const;

 private:
  struct Asked {
    std::string board;
    std::vector<int> slots;  // empty: every slot
    bool replug = false;
  };

  bool RoundsLeft() const;
  SlotRecorder Recorder();
  StationListener StationEvents();
  void OnRoundEnded(int round);
  void StartNextAsked();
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
  std::deque<Asked> asked_;
  bool triggersEnded_ = false;
  bool ending_ = false;
  bool aborted_ = false;
  int signal_ = 0;
  Station station_;  // last: its slots report to everything above
};
