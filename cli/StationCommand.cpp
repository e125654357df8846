/*
 * Runs a station from the command line. RunStation prepares the station and turns away a refused
 * setup, then makes the signal watch, the printer and an optional central uploader before building
 * a StationRun. StationRun owns a RoundRunner whose listener events all go to the printer. With
 * --repeat, a LineTrigger turns each line of standard input into a start, a retry, a reject or a
 * scan. The Qt event loop runs until the runner's runEnded event or an EndNow signal quits it;
 * then the tally, the exit status and any records still waiting for the central record are
 * reported.
 */
#include "cli/StationCommand.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>

#include "central/CentralUploader.h"
#include "central/Database.h"
#include "cli/CommandLine.h"
#include "control/InterruptWatch.h"
#include "station/RoundRunner.h"
#include "station/SerialSlotPort.h"
#include "station/StationPrinter.h"
#include "station/StationStartup.h"

namespace {

// Reads whole lines from standard input as they come: each one is a trigger,
// its text the board's label. The end of the input is told once.
class LineTrigger {
 public:
  // The notifier fires whenever standard input can be read, and each firing runs Read once, so
  // `this` must outlive the notifier, which is its own member.
  LineTrigger(std::function<void(const std::string&)> line, std::function<void()> ended)
      : line_(std::move(line)),
        ended_(std::move(ended)),
        notifier_(STDIN_FILENO, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { Read(); });
  }

 private:
  // One read per firing. EINTR is retried and EAGAIN waits for the next firing. A read of 0 or any
  // other error is the end of input: the notifier is switched off so that ended_ is called once,
  // and a last line with no newline is not passed on.
  void Read() {
    char buffer[4096];
    ssize_t count = 0;
    do {
      count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    } while (count < 0 && errno == EINTR);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (count <= 0) {
      notifier_.setEnabled(false);
      ended_();
      return;
    }
    // Bytes after the last newline wait in pending_ for the next read: "AB12\r\nC" passes "AB12"
    // and keeps "C".
    pending_.append(buffer, static_cast<std::size_t>(count));
    std::size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
      std::string text = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
      line_(text);
    }
  }

  std::function<void(const std::string&)> line_;
  std::function<void()> ended_;
  QSocketNotifier notifier_;
  std::string pending_;
};

// One run of the command: the round runner, driven by standard input, the
// programmers plugged in again and the signals, shown by the printer.
class StationRun {
 public:
  // runner_ is declared after printer_, so printer_ is already bound when Listener() builds
  // lambdas that use it. The printer then reads each slot's board back from the runner.
  StationRun(const StationOptions& options, const StationSetup& setup,
             const std::vector<SlotSetup>& slots, std::shared_ptr<const StationFirmware> firmware,
             DownloadLog& log, std::shared_ptr<BoardUnits> units, StationPrinter& printer)
      : options_(options),
        printer_(printer),
        runner_(slots, std::move(firmware), log, MakeSerialSlotPort,
                RunRules(options, setup, std::move(units)), Listener(), setup.station) {
    printer_.ReadBoardsFrom(
        [this](int slot) -> const SlotBoards::Board& { return runner_.Board(slot); });
  }

  // Without --repeat, one round.
  static RoundRunner::Rules RunRules(const StationOptions& options, const StationSetup& setup,
                                     std::shared_ptr<BoardUnits> units) {
    RoundRunner::Rules rules;
    // Without --repeat there is one round and a programmer plugged in again starts nothing. With
    // --repeat, options.rounds is passed through as it is.
    rules.rounds = options.repeat ? options.rounds : 1;
    rules.replugs = options.repeat;
    rules.units = std::move(units);
    rules.perSlot = setup.boardsPerSlot;
    rules.autostart = setup.autostart;
    rules.rejectCode = setup.rejectCode;
    return rules;
  }

  // Without --repeat the round is triggered at once with the given board, and standard input is
  // never read. With --repeat, a board given on the command line is scanned first and the prompt
  // is shown. exec blocks until the loop is quit. The tally is printed for every --repeat run, and
  // for a single round only when some boards are not on record.
  int Run(InterruptWatch& interrupts) {
    interrupts.OnSignal([this](int signal) { OnSignal(signal); });
    if (!options_.repeat) {
      runner_.Trigger(options_.board);
    } else {
      // Every round waits for its trigger: the first as every later one.
      stdin_ = std::make_unique<LineTrigger>([this](const std::string& line) { OnLine(line); },
                                             [this] { InputEnded(); });
      if (!options_.board.empty()) runner_.Scan(options_.board);
      WaitForTrigger();
    }
    QCoreApplication::exec();
    const RunTally& tally = runner_.Tally();
    if (options_.repeat || !tally.NotOnRecord().empty()) printer_.RunEnded(tally);
    return runner_.ExitStatus();
  }

 private:
  // Each runner event goes to the printer. waiting shows the prompt again, runEnded quits the loop
  // so that Run goes on, and said ignores its third argument.
  RoundRunner::Listener Listener() {
    RoundRunner::Listener listener;
    listener.roundStarted = [this](int round, const std::vector<int>& slots,
                                   const std::string& board) {
      printer_.RoundStarted(round, slots, board);
    };
    listener.slotState = [this](int slot, SlotState state) { printer_.SlotState(slot, state); };
    listener.slotProgress = [this](int slot, int percent) { printer_.SlotProgress(slot, percent); };
    listener.slotEnded = [this](int slot, const SlotOutcome& outcome) {
      printer_.SlotEnded(slot, outcome);
    };
    listener.roundEnded = [this](int round, const std::vector<SlotOutcome>& outcomes) {
      printer_.RoundEnded(round, outcomes);
    };
    listener.logNotice = [this](const std::string& notice) {
      printer_.Note("log_reopened", notice);
    };
    listener.slotUnit = [this](int slot, const std::string& value) {
      printer_.SlotUnit(slot, value);
    };
    listener.unitsRanOut = [this](const std::string& reason) {
      printer_.Note("units_ran_out", reason + "; the station stops.");
    };
    listener.unplugged = [this](int slot) { Unplugged(slot); };
    listener.waiting = [this] { WaitForTrigger(); };
    listener.runEnded = [] { QCoreApplication::quit(); };
    listener.boardAssigned = [this](int slot, const std::string& board) {
      printer_.BoardAssigned(slot, board);
    };
    listener.boardRejected = [this](int slot, const std::string& board) {
      printer_.BoardRejected(slot, board);
    };
    listener.said = [this](const std::string& event, const std::string& text, const std::string&) {
      printer_.Note(event, text);
    };
    return listener;
  }

  // A line of standard input: an empty one starts the round, `retry` and
  // `reject` resolve the held boards, anything else is a scanned line.
  void OnLine(const std::string& line) {
    // A line that was only spaces or CR also counts as empty here, because LineTrigger trims it.
    if (line.empty()) {
      runner_.Start();
    } else if (line == "retry") {
      runner_.Retry();
    } else if (line == "reject") {
      runner_.Reject();
    } else {
      runner_.Scan(line);
    }
  }

  // No more lines can come: the rounds already asked for still run, then the
  // run ends as at its last round.
  void InputEnded() {
    printer_.Note("input_ended",
                  "Standard input ended: the run ends once the rounds asked for have ended.");
    // The runner decides when the run ends. Nothing here quits the loop.
    runner_.TriggersEnded();
  }

  void WaitForTrigger() {
    // Held boards come first, so their prompt replaces the usual one until they are retried,
    // rejected or rescanned.
    if (runner_.AnyHeld()) {
      printer_.Note("waiting", runner_.HeldText() +
                                   " Type retry or reject and Enter (or rescan a board); Ctrl-C "
                                   "ends.");
    } else if (runner_.PerSlot()) {
      printer_.Note("waiting",
                    "Waiting for the next boards: scan each board's label (it goes to the next "
                    "slot without a board; a slot's name or #N picks one), then press Enter; "
                    "Ctrl-C ends.");
    } else {
      printer_.Note("waiting",
                    "Waiting for the next board: press Enter (or scan its label), or "
                    "plug a slot's programmer in again; Ctrl-C ends.");
    }
  }

  void Unplugged(int slot) {
    printer_.Note("unplugged", "Slot " + std::to_string(slot) + " (" + runner_.Setup(slot).port +
                                   "): the programmer is unplugged; plugged in again, it starts "
                                   "its slot's round.");
  }

  void OnSignal(int signal) {
    // Only EndNow quits the event loop here. The other two effects only add a note.
    switch (runner_.Signal(signal)) {
      case RoundRunner::SignalEffect::EndNow:
        QCoreApplication::quit();
        break;
      case RoundRunner::SignalEffect::EndAfterRound:
        printer_.Note("stopping", std::string(SignalName(signal)) +
                                      ": the running round finishes and reports; again to stop "
                                      "at once.");
        break;
      case RoundRunner::SignalEffect::StopNow:
        printer_.Note("aborting", std::string(SignalName(signal)) +
                                      " again: every slot stops at once; the log records it.");
        break;
    }
  }

  const StationOptions& options_;
  StationPrinter& printer_;
  std::unique_ptr<LineTrigger> stdin_;
  // Declared last, so it is built after the members its listener uses and destroyed before stdin_.
  RoundRunner runner_;
};

// The records the central record does not hold at the end of a run are not
// lost: the next run, or qz20-cli upload, sends them.
void TellWhatWaits(CentralUploader& central, const std::string& log, StationPrinter& printer) {
  // The uploader is given up to kLastUploadBound to finish. Nothing is printed when no records are
  // waiting.
  const CentralUploader::Status last = central.Finish(kLastUploadBound);
  if (last.waiting == 0) return;
  printer.Note("central_record", StatusLine(last) +
                                     "; they are sent by the next run, or by "
                                     "qz20-cli upload " +
                                     log);
}

}  // namespace

int RunStation(const StationOptions& options, std::ostream& out, std::ostream& err) {
  StationStartup startup = PrepareStation(options);
  // This is checked before any progress is printed, so a setup that is otherwise fine still exits
  // with the usage status and prints only this.
  if (startup.refusal == StationStartup::Refusal::None && startup.setup.boardsPerSlot &&
      !options.repeat) {
    err << "qz20-cli station: boards per slot need --repeat: each board's label is a line on "
           "standard input\nNothing was sent.\n";
    return kExitUsage;
  }
  for (const std::string& line : startup.progress) err << line << '\n';
  if (startup.refusal != StationStartup::Refusal::None) {
    // The command's name goes first only for an Options refusal.
    err << (startup.refusal == StationStartup::Refusal::Options ? "qz20-cli station: " : "")
        << startup.error << "\nNothing was sent.\n";
    return ExitStatusOf(startup.refusal);
  }
  for (const std::string& line : StartupSummary(startup)) err << line << '\n';

  // Before the slots' threads start, so that they inherit the held signals.
  InterruptWatch interrupts;
  // --json wins. Otherwise live output goes only to a terminal on stderr, and plain output to
  // anything else.
  const StationPrinter::Mode mode = options.json                   ? StationPrinter::Mode::Json
                                    : ::isatty(STDERR_FILENO) == 1 ? StationPrinter::Mode::Live
                                                                   : StationPrinter::Mode::Plain;
  StationPrinter printer(mode, startup.slots, out, err);
  // The uploader tells from its own thread; the printer is the main thread's.
  const std::unique_ptr<CentralUploader> central = StartCentralUploader(
      *startup.log, startup.setup.database, "qz20-cli station",
      [&printer](const CentralUploader::Status& status) {
        // Queued to the application object, so the note is printed on the main thread. status is
        // copied into the lambda, and printer is declared before central, so it outlives the
        // uploader.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&printer, status] { printer.Note("central_record", StatusLine(status)); },
            Qt::QueuedConnection);
      });
  if (central) err << "Central record: " << ShownAddress(startup.setup.database) << '\n';
  StationRun run(options, startup.setup, startup.slots, startup.firmware, *startup.log,
                 startup.units, printer);
  const int status = run.Run(interrupts);
  // After exec has returned, so the final note follows the tally.
  if (central) TellWhatWaits(*central, startup.log->Path(), printer);
  return status;
}
