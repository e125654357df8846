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

constexpr std::size_t kRecentDownloads = 40;
constexpr int kRecentRefreshMs = 150;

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
      setup_(startup.setup),
      idealMilliseconds_(IdealMilliseconds(*firmware_)),
      parkedBoard_(options.board) {
  setObjectName("stationWindow");
  setWindowTitle(
      tr("qz20 station · %1").arg(Q(std::filesystem::path(firmware_->path).filename().string())));
  if (options_.json) {
    printer_ = std::make_unique<StationPrinter>(StationPrinter::Mode::Json, slotSetups_, std::cout,
                                                std::cerr);
  }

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
  connect(f5, &QShortcut::activated, this, [this] { PressStart(); });

  recentRefresh_.setSingleShot(true);
  recentRefresh_.setInterval(kRecentRefreshMs);
  connect(&recentRefresh_, &QTimer::timeout, this, [this] { ShowRecentDownloads(); });

  runner_ = std::make_unique<RoundRunner>(
      slotSetups_, firmware_, *log_, std::move(ports),
      RoundRunner::Rules{options_.rounds, options_.repeat, startup.units}, Listener());

  ShowTotals();
  ShowNextLabel();
  ShowRecentDownloads();
  SetControlsForRound(false);
  status_->setText(tr("Put the boards in and press Start."));
  scan_->setFocus();
}

void StationWindow::ShowOnScreen() {
  // The whole screen even where no window manager would carry out the
  // request, as on a line's kiosk.
  if (setup_.fullscreen) {
    setGeometry(screen()->geometry());
    showFullScreen();
  } else {
    setGeometry(screen()->availableGeometry());
    showMaximized();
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
    std::cerr << "qz20-station: " << reason << "; " << tr("the station stops.").toStdString()
              << '\n';
    SetControlsForRound(false);
    SetStatus(Q(reason) + ". " + tr("The station stops: close the window."), true);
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
  QString running = slots.size() == 1
                        ? tr("Round %1 running on one slot.").arg(round)
                        : tr("Round %1 running on %2 slots.").arg(round).arg(slots.size());
  if (!board.empty()) running += " " + tr("Board %1.").arg(Q(board));
  SetStatus(running, false);
  if (printer_) printer_->RoundStarted(round, slots, board);
}

void StationWindow::OnSlotState(int slot, SlotState state) {
  SlotView& view = slots_.at(static_cast<std::size_t>(slot - 1));
  if (state == SlotState::Sending) {
    view.sendingSince = Clock::now();
    view.tile->ShowProgress(0, idealMilliseconds_);
  }
  view.tile->ShowState(state);
  recentRefresh_.start();
  if (printer_) printer_->SlotState(slot, state);
}

void StationWindow::OnSlotProgress(int slot, int percent) {
  SlotView& view = slots_.at(static_cast<std::size_t>(slot - 1));
  std::int64_t left = -1;
  if (idealMilliseconds_ >= 0) {
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - view.sendingSince);
    left = std::max<std::int64_t>(0, idealMilliseconds_ - spent.count());
  }
  view.tile->ShowProgress(percent, left);
  if (printer_) printer_->SlotProgress(slot, percent);
}

void StationWindow::OnSlotEnded(int slot, const SlotOutcome& outcome) {
  SlotView& view = slots_.at(static_cast<std::size_t>(slot - 1));
  (outcome.Sent() ? view.sent : view.failed) += 1;
  if (!outcome.OnRecord()) {
    std::cerr << tr("Not on record: %1")
                     .arg(Q(DescribeUnrecorded(Tally().NotOnRecord().back())))
                     .toStdString()
              << '\n';
  }
  view.tile->ShowOutcome(outcome);
  view.tile->SetCounts(view.sent, view.failed);
  view.tile->SetRestartUsable(false);
  if (stopQuestion_ != nullptr) stopQuestion_->SetSlotsWorking(SlotsWorking());
  ShowTotals();
  recentRefresh_.start();
  if (printer_) printer_->SlotEnded(slot, outcome);
}

void StationWindow::OnRoundEnded(int round, const std::vector<SlotOutcome>& outcomes) {
  if (printer_) printer_->RoundEnded(round, outcomes);
  SetControlsForRound(false);
  ShowRecentDownloads();
  // Nothing is left to stop: a question asked during the round goes.
  if (stopQuestion_ != nullptr) stopQuestion_->RoundEnded();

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
  const std::size_t unrecorded = Tally().NotOnRecord().size();
  if (unrecorded > 0) {
    text += " " + tr("Boards not on record, the log failed: %1.").arg(unrecorded);
  }
  const bool trouble = failed > 0 || unrecorded > 0;
  if (runner_->Ending()) {
    SetStatus(text + " " + tr("Closing."), trouble);
    close();
    return;
  }
  if (!runner_->TakesRounds()) {
    SetStatus(text + " " + tr("Rounds done, as asked: %1. Close the window.").arg(options_.rounds),
              trouble);
    return;
  }
  // The programmers plugged in again during the round start theirs next.
  SetStatus(
      text + " " +
          (failed == 0 ? tr("Put in the next boards and press Start.") : tr("Then press Start.")),
      trouble);
}

void StationWindow::SetStatus(const QString& text, bool trouble) {
  status_->setText(text);
  QPalette colours = status_->palette();
  colours.setColor(QPalette::WindowText,
                   trouble ? QColor(160, 0, 0) : palette().color(QPalette::WindowText));
  status_->setPalette(colours);
}

int StationWindow::SlotsWorking() const {
  int working = 0;
  for (const SlotView& view : slots_) working += view.tile->Working() ? 1 : 0;
  return working;
}

void StationWindow::ShowTotals() {
  std::int64_t sent = 0;
  std::int64_t failed = 0;
  for (const SlotView& view : slots_) {
    sent += view.sent;
    failed += view.failed;
  }
  totals_->setText(tr("Since start: %1 sent, %2 failed").arg(sent).arg(failed));
}

void StationWindow::ShowNextLabel() {
  nextLabel_->SetText(parkedBoard_.empty() ? tr("Next round: no label")
                                           : tr("Next round: board %1").arg(Q(parkedBoard_)));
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
      SetStatus(tr("Closing once this round has ended; the same signal again stops it at once."),
                false);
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
