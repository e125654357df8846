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

  recentRefresh_.setSingleShot(true);
  recentRefresh_.setInterval(kRecentRefreshMs);
  connect(&recentRefresh_, &QTimer::timeout, this, [this] { ShowRecentDownloads(); });
  progressRefresh_.setSingleShot(true);
  progressRefresh_.setInterval(kProgressRefreshMs);
  connect(&progressRefresh_, &QTimer::timeout, this, [this] { ShowDueProgress(); });

  runner_ = std::make_unique<RoundRunner>(
      slotSetups_, firmware_, *log_, std::move(ports),
      RoundRunner::Rules{options_.rounds, options_.repeat, startup.units}, Listener(),
      startup.setup.station);

  ShowTotals();
  ShowNextLabel();
  ShowRecentDownloads();
  SetControlsForRound(false);
  status_->setText("Put the boards in and press Start.");
  scan_->setFocus();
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
  return listener;
}

void StationWindow::PressStart() {
  std::string scanned = scan_->text().trimmed().toStdString();
  scan_->clear();
  if (!scanned.empty()) parkedBoard_ = scanned;
  if (runner_->RoundRunning() || !runner_->TakesRounds()) {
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
    view.board = board;
    view.tile->StartRound(round, board);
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
  (outcome.Sent() ? view.sent : view.failed) += 1;
  ShowProgressIfDue(view);  // where it ended, for the outcome to show
  if (!outcome.OnRecord()) {
    std::cerr << "Not on record: " << DescribeUnrecorded(Tally().NotOnRecord().back()) << '\n';
  }
  view.tile->ShowOutcome(outcome);
  view.tile->SetCounts(view.sent, view.failed);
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
  if (runner_->Ending()) {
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
  status_->setText(text + ". Put in the next boards and press Start.");
}

void StationWindow::ShowTotals() {
  std::int64_t sent = 0;
  std::int64_t failed = 0;
  for (const SlotView& view : slots_) {
    sent += view.sent;
    failed += view.failed;
  }
  totals_->setText("Since start: " + QString::number(sent) + " sent, " + QString::number(failed) +
                   " failed");
}

void StationWindow::ShowNextLabel() {
  nextLabel_->SetText(parkedBoard_.empty() ? "Next round: no label"
                                           : "Next round: board " + Q(parkedBoard_));
}

void StationWindow::ShowRecentDownloads() {
  recent_->clear();
  for (const LogRecord& record : RecentDownloads(log_->Path(), kRecentDownloads)) {
    auto* item = new QListWidgetItem(Q(DescribeRecentDownload(record)), recent_);
    item->setToolTip(record.reason.empty() ? item->text() : Q(record.reason));
    if (record.event == LogRecord::Event::End &&
        record.result != ResultWord(DownloadResult::Sent)) {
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
  if (!runner_->RoundRunning() || runner_->Stopped()) {
    event->accept();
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
  runner_->StopNow();
  event->accept();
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
