/*
 * Builds the station's window around a RoundRunner and turns the runner's events into the tiles,
 * status line, totals and recent-downloads list, and, with --json, into the printer's events. The
 * constructor lays out the widgets, binds F5 and F8, sets up two single-shot timers, and only then
 * makes the runner. The runner's Listener lambdas call back into the On* methods. Progress is
 * coalesced: each percent only marks its slot as due, and the progress timer draws every due slot
 * at most once a second, with the time left taken from the ideal stream time. Closing during a
 * round asks first; after a stop, the close is ignored until the round-ended event calls close()
 * again.
 */
#include "stationui/StationWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <filesystem>
#include <iostream>
#include <utility>

#include "control/ExitStatus.h"
#include "control/HeadlessWindow.h"
#include "control/ImageRead.h"
#include "prepare/DownloadPlan.h"
#include "prepare/Generico.h"
#include "station/StationPrinter.h"
#include "stationui/ElidedLabel.h"
#include "stationui/RecentDownloads.h"
#include "stationui/ScanField.h"
#include "stationui/SlotTile.h"
#include "stationui/StopRoundQuestion.h"
#include "stationui/TileGrid.h"

namespace {

// The most log records the side panel lists.
constexpr std::size_t kRecentDownloads = 40;
// Each event that touches the list restarts a single-shot timer, so a burst of events rereads the
// log only once, this long after the last one.
constexpr int kRecentRefreshMs = 150;
// The tiles' progress is drawn once a second, as the time left counts down:
// a percent goes by about every quarter of a second on each slot, and drawn
// as it came, thirty-two tiles cost the window's thread a few per cent of a
// core.
constexpr int kProgressRefreshMs = 1000;

// How long one slot's stream takes on the wire: every slot keeps the ticks of
// a download from the window, so the time left is this less the time spent.
std::int64_t IdealMilliseconds(const StationFirmware& firmware) {
  // Loads the image into a fresh Generico through a headless window, so the plan can be timed
  // without touching the screen. A file that does not load gives -1, which idealMilliseconds_
  // keeps as "unknown". That value stops ShowProgressIfDue from counting down a time left.
  Generico generico;
  HeadlessWindow window;
  if (CompleteImageRead(generico, window, {firmware.image, {}}).status != kImageReadLoaded) {
    return -1;
  }
  return PlanDownload(generico, kQz20Programmer.modemTarget).Milliseconds();
}

// Shorthand for std::string to QString. fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The log's ownership is moved out of startup, but startup.units and startup.setup.station are
// still read below when the runner is made. idealMilliseconds_ can read firmware_ because
// firmware_ is declared, and so initialised, before it.
StationWindow::StationWindow(StationStartup startup, const StationOptions& options,
                             SlotPortFactory ports, QWidget* parent)
    : QWidget(parent),
      firmware_(startup.firmware),
      setup_(startup.setup),
      log_(std::move(startup.log)),
      slotSetups_(startup.slots),
      options_(options),
      idealMilliseconds_(IdealMilliseconds(*firmware_)),
      parkedBoard_(options.board) {
  setObjectName("stationWindow");
  setWindowTitle(
      tr("qz20 station · %1").arg(Q(std::filesystem::path(firmware_->path).filename().string())));
  // Only with --json; every use of printer_ below checks it for null.
  if (options_.json) {
    printer_ = std::make_unique<StationPrinter>(StationPrinter::Mode::Json, slotSetups_, std::cout,
                                                std::cerr);
  }

  // The firmware bar goes on top. Below it, the tiles take all spare width (stretch 1) beside the
  // side panel.
  auto* body = new QHBoxLayout;
  body->addWidget(BuildTiles(), 1);
  body->addWidget(BuildSidePanel());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(ScreenPixels(8), ScreenPixels(6), ScreenPixels(8), ScreenPixels(8));
  outer->addWidget(BuildFirmwareBar());
  outer->addLayout(body, 1);

  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  // A foot switch held down must not start the next round as this one ends.
  f5->setAutoRepeat(false);
  // With auto-repeat off, one press gives one activation however long the key is held.
  connect(f5, &QShortcut::activated, this, [this] { PressStart(); });
  auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
  f8->setAutoRepeat(false);
  // F8 goes through RejectHeld, which refuses while a round runs.
  connect(f8, &QShortcut::activated, this, [this] { RejectHeld(); });

  // Used as a debounce: start() on a running single-shot timer pushes its timeout back.
  recentRefresh_.setSingleShot(true);
  recentRefresh_.setInterval(kRecentRefreshMs);
  connect(&recentRefresh_, &QTimer::timeout, this, [this] { ShowRecentDownloads(); });
  // Unlike the recent list, this timer is started only when idle, so a steady flow of percents
  // cannot keep pushing it back. For example, percents at 0, 250, 500 and 750 ms are drawn once,
  // at 1000 ms, with the latest value.
  progressRefresh_.setSingleShot(true);
  progressRefresh_.setInterval(kProgressRefreshMs);
  connect(&progressRefresh_, &QTimer::timeout, this, [this] { ShowDueProgress(); });

  // Made after every widget and timer, because its Listener callbacks use them. Its rules come
  // from the options and the station file's setup.
  runner_ = std::make_unique<RoundRunner>(
      slotSetups_, firmware_, *log_, std::move(ports),
      RoundRunner::Rules{options_.rounds, options_.repeat, startup.units, setup_.boardsPerSlot,
                         setup_.autostart, setup_.rejectCode},
      Listener(), startup.setup.station);
  // The lambda reads runner_ at call time, which is set by now.
  if (printer_) {
    printer_->ReadBoardsFrom(
        [this](int slot) -> const SlotBoards::Board& { return runner_->Board(slot); });
  }

  // The first display: no round runs yet, so Start and the restart buttons follow TakesRounds.
  ShowTotals();
  ShowNextLabel();
  ShowRecentDownloads();
  SetControlsForRound(false);
  SetStatus(setup_.boardsPerSlot
                ? tr("Scan each board's label (it goes to the next slot without a board), then "
                     "press Start.")
                : tr("Put the boards in and press Start."),
            false);
  scan_->setFocus();
  // In per-slot mode, --board goes to the runner as the first scan, and std::exchange empties
  // parkedBoard_ so it does not also show as a round label. In per-round mode, parkedBoard_ keeps
  // it as the first round's label.
  if (setup_.boardsPerSlot && !parkedBoard_.empty()) {
    // --board: the first board, as if scanned.
    const std::string first = std::exchange(parkedBoard_, {});
    runner_->Scan(first);
  }
}

void StationWindow::ShowOnScreen() {
  // The whole screen even where no window manager would carry out the
  // request, as on a line's kiosk.
  if (setup_.fullscreen) {
    // The geometry is set before the show call, so the window already covers the screen if the
    // full-screen request is not carried out.
    setGeometry(screen()->geometry());
    showFullScreen();
  } else {
    setGeometry(screen()->availableGeometry());
    showMaximized();
  }
}

StationWindow::~StationWindow() = default;

// Every callback forwards to this window. Slots are numbered from 1, so the view's index is slot -
// 1, and at() throws for a number outside the tiles.
RoundRunner::Listener StationWindow::Listener() {
  RoundRunner::Listener listener;
  listener.roundStarted = [this](int round, const std::vector<int>& slots,
                                 const std::string& board) { OnRoundStarted(round, slots, board); };
  listener.slotState = [this](int slot, SlotState state) { OnSlotState(slot, state); };
  listener.slotProgress = [this](int slot, int percent) { OnSlotProgress(slot, percent); };
  listener.slotEnded = [this](int slot, const SlotOutcome& outcome) { OnSlotEnded(slot, outcome); };
  listener.roundEnded = [this](int round, const std::vector<SlotOutcome>& outcomes) {
    OnRoundEnded(round, outcomes);
  };
  listener.slotProgrammer = [this](int slot, const std::string& device,
                                   const std::string& usbSerial) {
    slots_.at(static_cast<std::size_t>(slot - 1)).tile->SetProgrammer(device, usbSerial);
  };
  listener.logNotice = [this](const std::string& notice) { ShowLogNotice(notice); };
  listener.slotUnit = [this](int slot, const std::string& value) {
    slots_.at(static_cast<std::size_t>(slot - 1)).tile->ShowUnit(value);
    if (printer_) printer_->SlotUnit(slot, value);
  };
  // The runner has no units left. Start and the restart buttons are disabled and the status turns
  // red, but the window stays open for the operator to close.
  listener.unitsRanOut = [this](const std::string& reason) {
    if (printer_) printer_->Note("units_ran_out", reason);
    std::cerr << "qz20-station: " << reason << "; " << tr("the station stops.").toStdString()
              << '\n';
    SetControlsForRound(false);
    SetStatus(Q(reason) + ". " + tr("The station stops: close the window."), true);
  };
  // A newly assigned board clears the slot's rejected mark, so its tile no longer draws the last
  // board as rejected.
  listener.boardAssigned = [this](int slot, const std::string& board) {
    slots_.at(static_cast<std::size_t>(slot - 1)).rejected = false;
    SetStatus(tr("Board %1 on %2.").arg(Q(board), Q(runner_->Setup(slot).name)), false);
    if (printer_) printer_->BoardAssigned(slot, board);
  };
  // A rejection changes the counts and the log, so the totals are redrawn now and the recent list
  // soon.
  listener.boardRejected = [this](int slot, const std::string& board) {
    slots_.at(static_cast<std::size_t>(slot - 1)).rejected = true;
    const QString name = Q(runner_->Setup(slot).name);
    SetStatus(board.empty() ? tr("The board of %1 is rejected.").arg(name)
                            : tr("Board %1 of %2 is rejected.").arg(Q(board), name),
              false);
    ShowTotals();
    recentRefresh_.start();
    if (printer_) printer_->BoardRejected(slot, board);
  };
  listener.boardChanged = [this](int slot) { ShowBoard(slot); };
  // The status is red whenever any board is still held.
  listener.said = [this](const std::string& event, const std::string& text,
                         const std::string& operatorText) {
    SetStatus(Q(operatorText), runner_->AnyHeld());
    if (printer_) printer_->Note(event, text);
  };
  return listener;
}

// Restart is usable only between rounds and while the runner still takes rounds.
void StationWindow::ShowBoard(int slot) {
  SlotView& view = slots_.at(static_cast<std::size_t>(slot - 1));
  view.tile->ShowBoard(runner_->Board(slot), view.rejected);
  view.tile->SetRestartUsable(!runner_->RoundRunning() && runner_->TakesRounds());
  ShowNextLabel();
}

// Held boards are only rejected between rounds. The focus goes back to the scan field afterwards,
// because the press may have come from a tile's button.
void StationWindow::RejectHeld() {
  if (runner_->RoundRunning()) {
    SetStatus(tr("A round is running: reject the held boards once it has ended."), false);
    return;
  }
  runner_->Reject();
  scan_->setFocus();
}

void StationWindow::PressStart() {
  // The field is cleared before anything else, so a line is never acted on twice.
  std::string scanned = scan_->text().trimmed().toStdString();
  scan_->clear();
  // In per-slot mode, and for the reject code in either mode, a non-empty line goes to the runner
  // as a scan. An empty line starts a round, unless one is already running.
  if (setup_.boardsPerSlot || scanned == setup_.rejectCode) {
    if (!scanned.empty()) {
      runner_->Scan(scanned);
    } else if (runner_->RoundRunning()) {
      SetStatus(tr("A round is running: Start waits for its end."), false);
    } else {
      runner_->Start();
    }
    return;
  }
  // In per-round mode, a newly scanned label replaces any parked one.
  if (!scanned.empty()) parkedBoard_ = scanned;
  // For example, scanning "A1" while a round runs parks it and shows "Next round: board A1". An
  // empty Start after that round ends starts the next round, labelled A1.
  if (runner_->RoundRunning() || !runner_->TakesRounds()) {
    ShowNextLabel();
    return;
  }
  // parkedBoard_ is kept here, so the label survives until the held boards are resolved.
  if (runner_->AnyHeld()) {
    // Said by the runner; the label waits for the held boards to be resolved.
    runner_->Start();
    ShowNextLabel();
    return;
  }
  // The parked label is taken and cleared before the round, which runs on every slot from 1 to
  // SlotCount.
  const std::string board = parkedBoard_;
  parkedBoard_.clear();
  std::vector<int> all;
  for (int slot = 1; slot <= runner_->SlotCount(); ++slot) all.push_back(slot);
  StartRound(board, all);
}

void StationWindow::StartRound(const std::string& board, const std::vector<int>& slots) {
  // While a round runs, a label waits in the scan field's line, never as a round.
  if (runner_->RoundRunning() || !runner_->Trigger(board, slots)) return;
  // The caller has cleared parkedBoard_, so the label line now reads "no label".
  ShowNextLabel();
}

// Clears the rejected mark of each slot in the round and gives its tile the round number and the
// board label the runner holds for it.
void StationWindow::OnRoundStarted(int round, const std::vector<int>& slots,
                                   const std::string& board) {
  for (const int slot : slots) {
    SlotView& view = slots_.at(static_cast<std::size_t>(slot - 1));
    view.rejected = false;
    view.tile->StartRound(round, runner_->Board(slot).label);
  }
  SetControlsForRound(true);
  QString running = slots.size() == 1
                        ? tr("Round %1 running on one slot.").arg(round)
                        : tr("Round %1 running on %2 slots.").arg(round).arg(slots.size());
  if (!board.empty()) running += " " + tr("Board %1.").arg(Q(board));
  SetStatus(running, false);
  if (printer_) printer_->RoundStarted(round, slots, board);
}

// On entering Sending, the slot's clock starts and any stale due percent is dropped. The tile then
// shows 0% with the whole ideal time left, or -1 when that time is unknown.
void StationWindow::OnSlotState(int slot, SlotState state) {
  SlotView& view = slots_.at(static_cast<std::size_t>(slot - 1));
  if (state == SlotState::Sending) {
    view.sendingSince = Clock::now();
    view.progressDue = false;
    view.tile->ShowProgress(0, idealMilliseconds_);
  }
  view.tile->ShowState(state);
  recentRefresh_.start();
  if (printer_) printer_->SlotState(slot, state);
}

// Only the latest percent is kept; the percents between draws are never shown.
void StationWindow::OnSlotProgress(int slot, int percent) {
  SlotView& view = slots_.at(static_cast<std::size_t>(slot - 1));
  view.percent = percent;
  view.progressDue = true;
  if (!progressRefresh_.isActive()) progressRefresh_.start();
  if (printer_) printer_->SlotProgress(slot, percent);
}

void StationWindow::ShowDueProgress() {
  for (SlotView& view : slots_) ShowProgressIfDue(view);
}

// The time left is the ideal time less the time since Sending, floored at 0. For example, with an
// ideal of 60000 ms, 45000 ms spent gives 15000 ms, and 70000 ms spent gives 0.
void StationWindow::ShowProgressIfDue(SlotView& view) {
  if (!view.progressDue) return;
  view.progressDue = false;
  std::int64_t left = -1;
  if (idealMilliseconds_ >= 0) {
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - view.sendingSince);
    left = std::max<std::int64_t>(0, idealMilliseconds_ - spent.count());
  }
  view.tile->ShowProgress(view.percent, left);
}

// The message names the newest entry of the tally's not-on-record list.
void StationWindow::OnSlotEnded(int slot, const SlotOutcome& outcome) {
  SlotView& view = slots_.at(static_cast<std::size_t>(slot - 1));
  ShowProgressIfDue(view);  // where it ended, for the outcome to show
  if (!outcome.OnRecord()) {
    std::cerr << tr("Not on record: %1")
                     .arg(Q(DescribeUnrecorded(Tally().NotOnRecord().back())))
                     .toStdString()
              << '\n';
  }
  // Once the outcome is shown, restart stays off until SetControlsForRound or ShowBoard turns it
  // back on.
  view.tile->ShowOutcome(outcome);
  view.tile->SetRestartUsable(false);
  // An open stop question updates how many slots are still working.
  if (stopQuestion_ != nullptr) stopQuestion_->SetSlotsWorking(SlotsWorking());
  ShowTotals();
  recentRefresh_.start();
  if (printer_) printer_->SlotEnded(slot, outcome);
}

// The printer is told first, then Start and the list are refreshed at once, without the timer's
// delay.
void StationWindow::OnRoundEnded(int round, const std::vector<SlotOutcome>& outcomes) {
  if (printer_) printer_->RoundEnded(round, outcomes);
  SetControlsForRound(false);
  ShowRecentDownloads();
  // Nothing is left to stop: a question asked during the round goes.
  if (stopQuestion_ != nullptr) stopQuestion_->RoundEnded();

  // Counts the outcomes that did not send. For example, three outcomes with one failure give "1 of
  // 3 boards FAILED".
  int failed = 0;
  for (const SlotOutcome& outcome : outcomes) failed += outcome.Sent() ? 0 : 1;
  // Never "fine" while a tile says FAILED.
  QString text = failed == 0 ? tr("Round %1 over: every board sent.").arg(round)
                 : failed == 1
                     ? tr("Round %1 over: 1 of %2 boards FAILED; its red tile says what to do.")
                           .arg(round)
                           .arg(outcomes.size())
                     : tr("Round %1 over: %2 of %3 boards FAILED; each red tile says what to do.")
                           .arg(round)
                           .arg(failed)
                           .arg(outcomes.size());
  // A board can have sent and still not be on record. Such boards also make the status red.
  const std::size_t unrecorded = Tally().NotOnRecord().size();
  if (unrecorded > 0) {
    text += " " + tr("Boards not on record, the log failed: %1.").arg(unrecorded);
  }
  const bool trouble = failed > 0 || unrecorded > 0 || runner_->AnyHeld();
  // close() goes through closeEvent again, which accepts once RoundRunning() is false.
  if (runner_->Ending() || closing_) {
    SetStatus(text + " " + tr("Closing."), trouble);
    close();
    return;
  }
  // No rounds are left to offer (the --rounds limit). The count asked for is named.
  if (!runner_->TakesRounds()) {
    SetStatus(text + " " + tr("Rounds done, as asked: %1. Close the window.").arg(options_.rounds),
              trouble);
    return;
  }
  // The programmers plugged in again during the round start theirs next.
  if (runner_->AnyHeld()) {
    SetStatus(text + " " + Q(runner_->OperatorHeldText()), true);
  } else if (!runner_->RoundRunning()) {
    SetStatus(text + " " +
                  (setup_.boardsPerSlot ? tr("Scan the next boards' labels and press Start.")
                                        : tr("Put in the next boards and press Start.")),
              trouble);
  }
}

// The label's own palette is copied, so that only the text colour changes. Without trouble, the
// text takes the window's normal colour.
void StationWindow::SetStatus(const QString& text, bool trouble) {
  status_->setText(text);
  QPalette colours = status_->palette();
  colours.setColor(QPalette::WindowText,
                   trouble ? QColor(160, 0, 0) : palette().color(QPalette::WindowText));
  status_->setPalette(colours);
}

// Counts the tiles whose Working() is true; the stop question shows this number.
int StationWindow::SlotsWorking() const {
  int working = 0;
  for (const SlotView& view : slots_) working += view.tile->Working() ? 1 : 0;
  return working;
}

// The tally's per-slot totals are indexed alongside slots_; at() throws if the tally has fewer
// slots. The header line sums every slot.
void StationWindow::ShowTotals() {
  const RunTally::SlotTotals total = Tally().Total();
  for (std::size_t index = 0; index < slots_.size(); ++index) {
    const RunTally::SlotTotals& slot = Tally().Slots().at(index);
    slots_[index].tile->SetCounts(slot.sent, slot.rejected);
  }
  totals_->setText(tr("Since start: %1 sent, %2 held, %3 rejected; first-pass yield %4")
                       .arg(total.sent)
                       .arg(total.held)
                       .arg(total.rejected)
                       .arg(Q(YieldText(total.FirstPassYield()))));
}

// Per-round mode shows the parked label. Per-slot mode counts the boards in the Assigned stage,
// the ones waiting for Start.
void StationWindow::ShowNextLabel() {
  if (!setup_.boardsPerSlot) {
    nextLabel_->SetText(parkedBoard_.empty() ? tr("Next round: no label")
                                             : tr("Next round: board %1").arg(Q(parkedBoard_)));
    return;
  }
  int waiting = 0;
  for (int slot = 1; slot <= runner_->SlotCount(); ++slot) {
    waiting += runner_->Board(slot).stage == SlotBoards::Stage::Assigned ? 1 : 0;
  }
  nextLabel_->SetText(waiting == 1 ? tr("1 board waiting for Start")
                                   : tr("%1 boards waiting for Start").arg(waiting));
}

// Rebuilds the whole list by rereading the log file. A record is red if it is a rejection, or an
// end whose result is not the word for Sent. Its tooltip is its reason, when it has one.
void StationWindow::ShowRecentDownloads() {
  recent_->clear();
  for (const LogRecord& record : RecentDownloads(log_->Path(), kRecentDownloads)) {
    auto* item = new QListWidgetItem(Q(DescribeRecentDownload(record)), recent_);
    item->setToolTip(record.reason.empty() ? item->text() : Q(record.reason));
    if (record.event == LogRecord::Event::Rejected ||
        (record.event == LogRecord::Event::End &&
         record.result != ResultWord(DownloadResult::Sent))) {
      item->setForeground(QColor(160, 0, 0));
    }
  }
}

// Goes to standard error as well as the window. The label, once shown, stays shown.
void StationWindow::ShowLogNotice(const std::string& notice) {
  std::cerr << notice << '\n';
  logNotice_->SetText(Q(notice));
  logNotice_->setToolTip(Q(notice));
  logNotice_->show();
  if (printer_) printer_->Note("log_reopened", notice);
}

// Reached through the queued call RunStationWindow sets up, so it always runs on the window's
// thread.
void StationWindow::ShowCentralStatus(const std::string& line) {
  std::cerr << line << '\n';
  centralStatus_->SetText(Q(line));
  centralStatus_->setToolTip(Q(line));
  centralStatus_->show();
  if (printer_) printer_->Note("central_record", line);
}

// Start is enabled only between rounds and while the runner takes rounds; every tile's restart
// button follows the same rule.
void StationWindow::SetControlsForRound(bool running) {
  start_->setEnabled(!running && runner_->TakesRounds());
  for (const SlotView& view : slots_) {
    view.tile->SetRestartUsable(!running && runner_->TakesRounds());
  }
  // A restart button that turns unusable must not hand the focus on.
  scan_->setFocus();
}

// The runner decides what each signal means. StopNow leaves the window as it is: the round's end
// comes back through OnRoundEnded.
void StationWindow::Interrupt(int signal) {
  switch (runner_->Signal(signal)) {
    case RoundRunner::SignalEffect::EndNow:
      close();
      break;
    case RoundRunner::SignalEffect::EndAfterRound:
      // Start and the restart buttons stay disabled until the window closes.
      SetControlsForRound(true);
      SetStatus(tr("Closing once this round has ended; the same signal again stops it at once."),
                false);
      break;
    case RoundRunner::SignalEffect::StopNow:
      break;
  }
}

// Between rounds, the window closes at once.
void StationWindow::closeEvent(QCloseEvent* event) {
  if (!runner_->RoundRunning()) {
    event->accept();
    return;
  }
  if (runner_->Stopped()) {
    // Stopping: the window closes as soon as the slots have reported.
    event->ignore();
    return;
  }
  // The question is modal and lives on the stack. stopQuestion_ points to it only while Ask()
  // runs, so that OnSlotEnded and OnRoundEnded can update it.
  StopRoundQuestion question(this, SlotsWorking());
  stopQuestion_ = &question;
  const bool stop = question.Ask();
  stopQuestion_ = nullptr;
  // A round that ended while the question was asked has nothing left to
  // stop, and the window stays: closing it is asked again.
  if (!stop || !runner_->RoundRunning()) {
    event->ignore();
    activateWindow();
    scan_->setFocus();
    return;
  }
  // The window closes once every slot has reported its end, so that the
  // round's last events are told and its records written.
  closing_ = true;
  // The close is ignored for now. OnRoundEnded sees closing_ and calls close() again.
  runner_->StopNow();
  event->ignore();
}

void StationWindow::keyPressEvent(QKeyEvent* event) {
  // Keys that a focused restart button does not take.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // Ignoring auto-repeat means a held key starts a single round.
    if (!event->isAutoRepeat()) PressStart();
    return;
  }
  if (plain && event->key() == Qt::Key_Escape) {
    scan_->setFocus();
    // With an empty field in per-slot mode, Escape also makes the runner take back the last scan.
    if (setup_.boardsPerSlot && scan_->text().isEmpty()) runner_->TakeBack();
    return;
  }
  // A scanner's line goes to the scan field wherever the focus was.
  if (!event->text().isEmpty() && event->text().front().isPrint() && !scan_->hasFocus()) {
    scan_->setFocus();
    QCoreApplication::sendEvent(scan_, event);
    return;
  }
  QWidget::keyPressEvent(event);
}
