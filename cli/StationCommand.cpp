#include "cli/StationCommand.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <deque>

#include "cli/CommandLine.h"
#include "control/InterruptWatch.h"
#include "station/RunTally.h"
#include "station/SerialSlotPort.h"
#include "station/Station.h"
#include "station/StationPrinter.h"
#include "station/StationRecorder.h"
#include "station/StationStartup.h"

namespace {

// Reads whole lines from standard input as they come: each one is a trigger,
// its text the board's label. The end of the input is told once.
class LineTrigger {
 public:
  LineTrigger(std::function<void(const std::string&)> line, std::function<void()> ended)
      : line_(std::move(line)),
        ended_(std::move(ended)),
        notifier_(STDIN_FILENO, QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { Read(); });
  }

 private:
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

// The rounds of one run of the command.
class StationRun {
 public:
  StationRun(const StationOptions& options, std::vector<SlotSetup> slots,
             std::shared_ptr<const StationFirmware> firmware, DownloadLog& log,
             StationPrinter& printer)
      : options_(options),
        printer_(printer),
        log_(log),
        recorder_(log, firmware),
        tally_(static_cast<int>(slots.size())),
        station_(slots, firmware, MakeSerialSlotPort, recorder_.AsSlotRecorder(), Listener()) {}

  int Run(InterruptWatch& interrupts) {
    interrupts.OnSignal([this](int signal) { OnSignal(signal); });
    if (!options_.repeat) {
      Start(options_.board, {});
    } else {
      // Every round waits for its trigger: the first as every later one.
      station_.WatchReplugs([this](int slot) { Trigger({}, {slot}); },
                            [this](int slot) { Unplugged(slot); });
      stdin_ = std::make_unique<LineTrigger>([this](const std::string& line) { Trigger(line, {}); },
                                             [this] { InputEnded(); });
      if (!options_.board.empty()) Trigger(options_.board, {});
      WaitForTrigger();
    }
    QCoreApplication::exec();
    if (options_.repeat || !tally_.NotOnRecord().empty()) printer_.RunEnded(tally_);
    if (signal_ != 0 && aborted_) return kExitSignalBase + signal_;
    return ExitStatusOf(tally_.Result());
  }

 private:
  StationListener Listener() {
    StationListener listener;
    listener.roundStarted = [this](int round, const std::vector<int>& slots,
                                   const std::string& board) {
      tally_.RoundStarted(round, board);
      printer_.RoundStarted(round, slots, board);
    };
    listener.slotState = [this](int slot, SlotState state) {
      TellLogNotice();
      printer_.SlotState(slot, state);
    };
    listener.slotProgress = [this](int slot, int percent) { printer_.SlotProgress(slot, percent); };
    listener.slotEnded = [this](int slot, const SlotOutcome& outcome) {
      tally_.SlotEnded(slot, outcome);
      TellLogNotice();
      printer_.SlotEnded(slot, outcome);
    };
    listener.roundEnded = [this](int round) { RoundEnded(round); };
    return listener;
  }

  void Start(const std::string& board, std::vector<int> slots) {
    if (slots.empty()) {
      station_.StartRound(board);
    } else {
      station_.StartRound(board, slots);
    }
  }

  // The slots write their records on their own threads; a new log begun at
  // the log's path is told here, once, on the station's.
  void TellLogNotice() {
    if (const std::optional<std::string> notice = log_.TakeNotice()) {
      printer_.Note("log_reopened", *notice);
    }
  }

  // A trigger while a round runs waits for it to end.
  void Trigger(const std::string& board, std::vector<int> slots) {
    if (stopping_ || inputEnded_) return;
    queued_.push_back({board, std::move(slots)});
    if (!station_.RoundRunning()) StartQueued();
  }

  void StartQueued() {
    if (queued_.empty()) return;
    const Queued next = queued_.front();
    queued_.pop_front();
    Start(next.board, next.slots);
  }

  void RoundEnded(int round) {
    std::vector<SlotOutcome> outcomes;
    for (int slot = 1; slot <= station_.SlotCount(); ++slot) {
      outcomes.push_back(station_.LastOutcome(slot));
    }
    printer_.RoundEnded(round, outcomes);
    tally_.RoundEnded();
    const bool enough = options_.rounds > 0 && tally_.Rounds() >= options_.rounds;
    if (!options_.repeat || stopping_ || enough) {
      QCoreApplication::quit();
      return;
    }
    if (!queued_.empty()) {
      StartQueued();
    } else if (inputEnded_) {
      QCoreApplication::quit();
    } else {
      WaitForTrigger();
    }
  }

  // No more lines can come: the rounds already asked for still run, then the
  // run ends as at its last round.
  void InputEnded() {
    inputEnded_ = true;
    printer_.Note("input_ended",
                  "Standard input ended: the run ends once the rounds asked for have ended.");
    if (!station_.RoundRunning() && queued_.empty()) QCoreApplication::quit();
  }

  void WaitForTrigger() {
    printer_.Note("waiting",
                  "Waiting for the next board: press Enter (or scan its label), or "
                  "plug a slot's programmer in again; Ctrl-C ends.");
  }

  void Unplugged(int slot) {
    printer_.Note("unplugged", "Slot " + std::to_string(slot) + " (" + station_.Setup(slot).port +
                                   "): the programmer is unplugged; plugged in again, it starts "
                                   "its slot's round.");
  }

  void OnSignal(int signal) {
    signal_ = signal;
    if (!station_.RoundRunning()) {
      QCoreApplication::quit();
      return;
    }
    if (!stopping_) {
      stopping_ = true;
      printer_.Note("stopping", std::string(SignalName(signal)) +
                                    ": the running round finishes and reports; again to stop at "
                                    "once.");
      return;
    }
    aborted_ = true;
    printer_.Note("aborting", std::string(SignalName(signal)) +
                                  " again: every slot stops at once; the log records it.");
    station_.Abort();
  }

  struct Queued {
    std::string board;
    std::vector<int> slots;
  };

  const StationOptions& options_;
  StationPrinter& printer_;
  DownloadLog& log_;
  StationRecorder recorder_;
  RunTally tally_;
  Station station_;
  std::unique_ptr<LineTrigger> stdin_;
  std::deque<Queued> queued_;
  bool inputEnded_ = false;
  bool stopping_ = false;
  bool aborted_ = false;
  int signal_ = 0;
};

}  // namespace

int RunStation(const StationOptions& options, std::ostream& out, std::ostream& err) {
  StationStartup startup = PrepareStation(options);
  for (const std::string& line : startup.progress) err << line << '\n';
  if (startup.refusal != StationStartup::Refusal::None) {
    err << (startup.refusal == StationStartup::Refusal::Options ? "qz20-cli station: " : "")
        << startup.error << "\nNothing was sent.\n";
    return ExitStatusOf(startup.refusal);
  }
  for (const std::string& line : StartupSummary(startup)) err << line << '\n';

  // Before the slots' threads start, so that they inherit the held signals.
  InterruptWatch interrupts;
  const StationPrinter::Mode mode = options.json                   ? StationPrinter::Mode::Json
                                    : ::isatty(STDERR_FILENO) == 1 ? StationPrinter::Mode::Live
                                                                   : StationPrinter::Mode::Plain;
  StationPrinter printer(mode, startup.slots, out, err);
  StationRun run(options, startup.slots, startup.firmware, *startup.log, printer);
  return run.Run(interrupts);
}
