#include "stationui/StationWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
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

namespace {

constexpr std::size_t kRecentDownloads = 40;
constexpr int kRecentRefreshMs = 150;
// The tiles' progress is drawn once a second, as the time left counts down:
// a percent goes by about every quarter of a second on each slot, and drawn
// as it came, thirty-two tiles cost the window's thread a few per cent of a
// core.
constexpr int kProgressRefreshMs = 1000;

// How long one slot's stream takes on the wire: every slot keeps the ticks of
// a download from the window, so the time left is this less the time spent.
std::int64_t IdealMilliseconds(const StationFirmware& firmware) {
  Generico generico;
  HeadlessWindow window;
  if (CompleteImageRead(generico, window, {firmware.image, {}}).status != kImageReadLoaded) {
    return -1;
  }
  return PlanDownload(generico, kQz20Programmer.modemTarget).Milliseconds();
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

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
  setWindowTitle("qz20 station · " + Q(std::filesystem::path(firmware_->path).filename().string()));
  if (options_.json) {
    printer_ = std::make_unique<StationPrinter>(StationPrinter::Mode::Json, slotSetups_, std::cout,
                                                std::cerr);
  }

  auto* body = new QHBoxLayout;
  body->addWidget(BuildTiles(), 3);
  body->addWidget(BuildSidePanel(), 1);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 6, 8, 8);
  outer->addWidget(BuildFirmwareBar());
  outer->addLayout(body, 1);

  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
  // A foot switch held down must not start the next round as this one ends.
  f5->setAutoRepeat(false);
  connect(f5, &QShortcut::activated, this, [this] { PressStart(); });
  auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
  f8->setAutoRepeat(false);
  connect(f8, &QShortcut::activated, this, [this] { RejectHeld(); });

  recentRefresh_.setSingleShot(true);
  recentRefresh_.setInterval(kRecentRefreshMs);
  connect(&recentRefresh_, &QTimer::timeout, this, [this] { ShowRecentDownloads(); });
  progressRefresh_.setSingleShot(true);
  progressRefresh_.setInterval(kProgressRefreshMs);
  connect(&progressRefresh_, &QTimer::timeout, this, [this] { ShowDueProgress(); });

  runner_ = std::make_unique<RoundRunner>(
      slotSetups_, firmware_, *log_, std::move(ports),
      RoundRunner::Rules{options_.rounds, options_.repeat, startup.units, setup_.boardsPerSlot,
                         setup_.autostart, setup_.rejectCode},
      Listener(), startup.setup.station);
  if (printer_) {
    printer_->ReadBoardsFrom(
        [this](int slot) -> const SlotBoards::Board& { return runner_->Board(slot); });
  }

  ShowTotals();
  ShowNextLabel();
  ShowRecentDownloads();
  SetControlsForRound(false);
  status_->setText(setup_.boardsPerSlot
                       ? "Scan each board's label (it goes to the next slot without a board), "
                         "then press Start."
                       : "Put the boards in and press Start.");
  scan_->setFocus();
  if (setup_.boardsPerSlot && !parkedBoard_.empty()) {
    // --board: the first board, as if scanned.
    const std::string first = std::exchange(parkedBoard_, {});
    runner_->Scan(first);
  }
}

StationWindow::~StationWindow() = default;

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
  listener.unitsRanOut = [this](const std::string& reason) {
    if (printer_) printer_->Note("units_ran_out", reason);
    std::cerr << "qz20-station: " << reason << "; the station stops.\n";
    SetControlsForRound(false);
    status_->setText(Q(reason) + ". The station stops: close the window.");
  };
  listener.boardAssigned = [this](int slot, const std::string& board) {
    slots_.at(static_cast<std::size_t>(slot - 1)).rejected = false;
    Say("Board " + board + " on " + runner_->Setup(slot).name + ".");
    if (printer_) printer_->BoardAssigned(slot, board);
  };
  listener.boardRejected = [this](int slot, const std::string& board) {
    slots_.at(static_cast<std::size_t>(slot - 1)).rejected = true;
    Say((board.empty() ? "The board" : "Board " + board) + " of " + runner_->Setup(slot).name +
        " is rejected.");
    ShowTotals();
    recentRefresh_.start();
    if (printer_) printer_->BoardRejected(slot, board);
  };
  listener.boardChanged = [this](int slot) { ShowBoard(slot); };
  listener.said = [this](const std::string& event, const std::string& text) {
    Say(text);
    if (printer_) printer_->Note(event, text);
  };
  return listener;
}

void StationWindow::Say(const std::string& text) { status_->setText(Q(text)); }

void StationWindow::ShowBoard(int slot) {
  using Stage = SlotBoards::Stage;
  const SlotBoards::Board& board = runner_->Board(slot);
  SlotView& view = slots_.at(static_cast<std::size_t>(slot - 1));
  const QString label = board.label.empty() ? QString() : Q(board.label);
  const QString attempt =
      board.attempt > 1 ? ", attempt " + QString::number(board.attempt) : QString();
  QString line;
  switch (board.stage) {
    case Stage::Free:
      // A board sent leaves its slot: the reason line says so, with its label.
      line = view.rejected ? (label.isEmpty() ? "Board without a label" : "Board " + label) +
                                 " · rejected" + attempt
                           : "No board";
      break;
    case Stage::Assigned:
      line = "Board " + label + " · waiting for Start";
      break;
    case Stage::Running:
      line = label.isEmpty() ? "No board" : "Board " + label + attempt;
      break;
    case Stage::Held:
      line = (label.isEmpty() ? "Board without a label" : "Board " + label) + " · held" + attempt;
      break;
  }
  const QString advice = setup_.boardsPerSlot ? "Rescan the board to try again, or reject it"
                                              : "Retry the board, or reject it";
  view.tile->ShowBoard(line, board.stage == Stage::Assigned, board.stage == Stage::Held, advice);
  view.tile->SetRestartUsable(!runner_->RoundRunning() && runner_->TakesRounds());
  ShowNextLabel();
}

void StationWindow::RejectHeld() {
  if (runner_->RoundRunning()) {
    Say("A round is running: reject the held boards once it has ended.");
    return;
  }
  runner_->Reject();
  scan_->setFocus();
}

void StationWindow::PressStart() {
  std::string scanned = scan_->text().trimmed().toStdString();
  scan_->clear();
  if (setup_.boardsPerSlot || scanned == setup_.rejectCode) {
    if (!scanned.empty()) {
      runner_->Scan(scanned);
    } else if (runner_->RoundRunning()) {
      Say("A round is running: Start waits for its end.");
    } else {
      runner_->Start();
    }
    return;
  }
  if (!scanned.empty()) parkedBoard_ = scanned;
  if (runner_->RoundRunning() || !runner_->TakesRounds()) {
    ShowNextLabel();
    return;
  }
  if (runner_->AnyHeld()) {
    // Said by the runner; the label waits for the held boards to be resolved.
    runner_->Start();
    ShowNextLabel();
    return;
  }
  const std::string board = parkedBoard_;
  parkedBoard_.clear();
  std::vector<int> all;
  for (int slot = 1; slot <= runner_->SlotCount(); ++slot) all.push_back(slot);
  StartRound(board, all);
}

void StationWindow::StartRound(const std::string& board, const std::vector<int>& slots) {
  // While a round runs, a label waits in the scan field's line, never as a round.
  if (runner_->RoundRunning() || !runner_->Trigger(board, slots)) return;
  ShowNextLabel();
}

void StationWindow::OnRoundStarted(int round, const std::vector<int>& slots,
                                   const std::string& board) {
  for (const int slot : slots) {
    SlotView& view = slots_.at(static_cast<std::size_t>(slot - 1));
    view.rejected = false;
    view.tile->StartRound(round, runner_->Board(slot).label);
  }
  SetControlsForRound(true);
  status_->setText("Round " + QString::number(round) + " running on " +
                   QString::number(slots.size()) + (slots.size() == 1 ? " slot" : " slots") +
                   (board.empty() ? "" : ", board " + Q(board)) + ".");
  if (printer_) printer_->RoundStarted(round, slots, board);
}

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

void StationWindow::OnSlotEnded(int slot, const SlotOutcome& outcome) {
  SlotView& view = slots_.at(static_cast<std::size_t>(slot - 1));
  ShowProgressIfDue(view);  // where it ended, for the outcome to show
  if (!outcome.OnRecord()) {
    std::cerr << "Not on record: " << DescribeUnrecorded(Tally().NotOnRecord().back()) << '\n';
  }
  view.tile->ShowOutcome(outcome);
  view.tile->SetRestartUsable(false);
  ShowTotals();
  recentRefresh_.start();
  if (printer_) printer_->SlotEnded(slot, outcome);
}

void StationWindow::OnRoundEnded(int round, const std::vector<SlotOutcome>& outcomes) {
  if (printer_) printer_->RoundEnded(round, outcomes);
  SetControlsForRound(false);
  ShowRecentDownloads();

  QString text = "Round " + QString::number(round) + " over";
  if (const std::size_t unrecorded = Tally().NotOnRecord().size(); unrecorded > 0) {
    text += " (" + QString::number(unrecorded) + (unrecorded == 1 ? " board is" : " boards are") +
            " not on record: the log failed)";
  }
  if (runner_->Ending() || closing_) {
    status_->setText(text + "; closing.");
    close();
    return;
  }
  if (!runner_->TakesRounds()) {
    status_->setText(text + ". " + QString::number(options_.rounds) +
                     (options_.rounds == 1 ? " round" : " rounds") +
                     " done, as asked: close the window.");
    return;
  }
  // The programmers plugged in again during the round start theirs next.
  if (runner_->AnyHeld()) {
    status_->setText(text + ". " + Q(runner_->HeldText()));
  } else if (!runner_->RoundRunning()) {
    status_->setText(text + (setup_.boardsPerSlot
                                 ? ". Scan the next boards' labels and press Start."
                                 : ". Put in the next boards and press Start."));
  }
}

void StationWindow::ShowTotals() {
  const RunTally::SlotTotals total = Tally().Total();
  for (std::size_t index = 0; index < slots_.size(); ++index) {
    const RunTally::SlotTotals& slot = Tally().Slots().at(index);
    slots_[index].tile->SetCounts(slot.sent, slot.rejected);
  }
  totals_->setText("Since start: " + QString::number(total.sent) + " sent, " +
                   QString::number(total.held) + " held, " + QString::number(total.rejected) +
                   " rejected; first-pass yield " + Q(YieldText(total.FirstPassYield())));
}

void StationWindow::ShowNextLabel() {
  if (!setup_.boardsPerSlot) {
    nextLabel_->SetText(parkedBoard_.empty() ? "Next round: no label"
                                             : "Next round: board " + Q(parkedBoard_));
    return;
  }
  int waiting = 0;
  for (int slot = 1; slot <= runner_->SlotCount(); ++slot) {
    waiting += runner_->Board(slot).stage == SlotBoards::Stage::Assigned ? 1 : 0;
  }
  nextLabel_->SetText(QString::number(waiting) + (waiting == 1 ? " board" : " boards") +
                      " waiting for Start");
}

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

void StationWindow::ShowLogNotice(const std::string& notice) {
  std::cerr << notice << '\n';
  logNotice_->SetText(Q(notice));
  logNotice_->setToolTip(Q(notice));
  logNotice_->show();
  if (printer_) printer_->Note("log_reopened", notice);
}

void StationWindow::ShowCentralStatus(const std::string& line) {
  std::cerr << line << '\n';
  centralStatus_->SetText(Q(line));
  centralStatus_->setToolTip(Q(line));
  centralStatus_->show();
  if (printer_) printer_->Note("central_record", line);
}

void StationWindow::SetControlsForRound(bool running) {
  start_->setEnabled(!running && runner_->TakesRounds());
  for (const SlotView& view : slots_) {
    view.tile->SetRestartUsable(!running && runner_->TakesRounds());
  }
  // A restart button that turns unusable must not hand the focus on.
  scan_->setFocus();
}

void StationWindow::Interrupt(int signal) {
  switch (runner_->Signal(signal)) {
    case RoundRunner::SignalEffect::EndNow:
      close();
      break;
    case RoundRunner::SignalEffect::EndAfterRound:
      SetControlsForRound(true);
      status_->setText(
          "Closing once this round has ended; the same signal again stops it at once.");
      break;
    case RoundRunner::SignalEffect::StopNow:
      break;
  }
}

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
  int working = 0;
  for (const SlotView& view : slots_) working += view.tile->Working() ? 1 : 0;
  if (!AskToStopRound(this, working)) {
    event->ignore();
    activateWindow();
    scan_->setFocus();
    return;
  }
  // The window closes once every slot has reported its end, so that the
  // round's last events are told and its records written.
  closing_ = true;
  runner_->StopNow();
  event->ignore();
}

void StationWindow::keyPressEvent(QKeyEvent* event) {
  // Keys that a focused restart button does not take.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    if (!event->isAutoRepeat()) PressStart();
    return;
  }
  if (plain && event->key() == Qt::Key_Escape) {
    scan_->setFocus();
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
