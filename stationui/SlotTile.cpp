#include "stationui/SlotTile.h"

#include <QBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "stationui/ElidedLabel.h"
#include "stationui/FittedWord.h"
#include "stationui/ReasonLine.h"

namespace {

// The lines of a tile are a tenth of its height and an eighteenth of its
// width, within these bounds: sixteen tiles at 150 % on 1366x768 get the
// smallest.
constexpr int kSmallestTextPixels = 10;
constexpr int kLargestTextPixels = 14;

struct WordLook {
  const char* word;
  QColor text;
  QColor band;
};

WordLook LookOf(SlotState state) {
  switch (state) {
    case SlotState::Waiting:
      return {"WAITING", QColor(85, 85, 85), QColor(228, 228, 228)};
    case SlotState::Identifying:
      return {"IDENTIFYING", QColor(60, 50, 0), QColor(255, 240, 190)};
    case SlotState::Ready:
      return {"READY", QColor(60, 50, 0), QColor(255, 240, 190)};
    case SlotState::Sending:
      return {"SENDING", QColor(13, 60, 120), QColor(214, 230, 250)};
    case SlotState::Sent:
      return {"SENT", Qt::white, QColor(27, 122, 47)};
    case SlotState::Failed:
      break;
  }
  return {"FAILED", Qt::white, QColor(183, 28, 28)};
}

QString DisplayName(int number, const SlotSetup& setup) {
  const std::string plain = "slot " + std::to_string(number);
  return setup.name == plain ? "Slot " + QString::number(number)
                             : QString::number(number) + " · " + QString::fromStdString(setup.name);
}

QString TimeLeft(std::int64_t milliseconds) {
  const std::int64_t seconds = (milliseconds + 999) / 1000;
  return QString("%1:%2 left").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

QString Seconds(std::int64_t milliseconds) {
  return QString::number(static_cast<double>(milliseconds) / 1000.0, 'f', 1) + " s";
}

}  // namespace

SlotTile::SlotTile(int number, const SlotSetup& setup, QWidget* parent)
    : QFrame(parent), number_(number), setup_(setup) {
  setObjectName("tile" + QString::number(number));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);

  name_ = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, this);
  name_->setObjectName("name");
  name_->SetText(DisplayName(number, setup));
  counts_ = new ElidedLabel(Qt::ElideLeft, Qt::AlignRight, this);
  counts_->setObjectName("counts");
  counts_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // A long port name (/dev/serial/by-path/...) gives way before the serial number.
  port_ = new ElidedLabel(Qt::ElideLeft, Qt::AlignLeft, this);
  port_->setObjectName("port");
  port_->SetColour(QColor(70, 70, 70));
  serial_ = new ElidedLabel(Qt::ElideRight, Qt::AlignRight, this);
  serial_->setObjectName("serial");
  serial_->SetColour(QColor(70, 70, 70));
  serial_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  word_ = new FittedWord(this);
  word_->setObjectName("word");
  // The middle gives way: the start says what failed, the end the system's reason.
  reason_ = new ElidedLabel(Qt::ElideMiddle, Qt::AlignLeft, this);
  reason_->setObjectName("reason");
  board_label_ = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, this);
  board_label_->setObjectName("board");
  advice_ = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, this);
  advice_->setObjectName("advice");
  advice_->SetColour(QColor(140, 0, 0));
  advice_->hide();
  restart_ = new QPushButton("Retry", this);
  restart_->setObjectName("restart");
  restart_->setAccessibleName("Retry slot " + QString::number(number));
  restart_->setToolTip("Try the failed board again on this slot: its next attempt");
  // Reached with Tab, never by a click: the scan field keeps the focus.
  restart_->setFocusPolicy(Qt::TabFocus);
  restart_->setAutoDefault(false);
  restart_->hide();
  connect(restart_, &QPushButton::clicked, this, [this] {
    if (onRestart) onRestart();
  });
  reject_ = new QPushButton("Reject", this);
  reject_->setObjectName("reject");
  reject_->setAccessibleName("Reject the board of slot " + QString::number(number));
  reject_->setToolTip(
      "Put the failed board aside: it goes on record as rejected (F8 rejects "
      "every held board)");
  reject_->setFocusPolicy(Qt::TabFocus);
  reject_->setAutoDefault(false);
  reject_->hide();
  connect(reject_, &QPushButton::clicked, this, [this] {
    if (onReject) onReject();
  });
  progress_ = new QProgressBar(this);
  progress_->setObjectName("progress");
  progress_->setRange(0, 100);
  progress_->setFocusPolicy(Qt::NoFocus);

  // Rows of their own, so that a wide counter never narrows the port.
  const auto row = [](QWidget* left, QWidget* right) {
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(left, 1);
    line->addWidget(right);
    return line;
  };
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(4, 3, 4, 4);
  rows->setSpacing(2);
  rows->addLayout(row(name_, counts_));
  rows->addLayout(row(port_, serial_));
  rows->addWidget(word_, 1);
  rows->addLayout(row(reason_, restart_));
  rows->addLayout(row(board_label_, reject_));
  rows->addWidget(advice_);
  rows->addWidget(progress_);

  SetProgrammer(setup.port, {});
  SetCounts(0, 0);
  ShowWord(SlotState::Waiting);
  reason_->SetText("No round yet");
  ShowProgress(0, -1);
  ShowBoard("No board", false, false, {});
  FitText();
}

void SlotTile::SetProgrammer(const std::string& device, const std::string& usbSerial) {
  const QString port = QString::fromStdString(setup_.port);
  port_->SetText(port);
  if (!device.empty() && device != setup_.port) {
    port_->setToolTip(port + " → " + QString::fromStdString(device));
  }
  serial_->SetText(usbSerial.empty() ? "no serial" : "serial " + QString::fromStdString(usbSerial));
  serial_->setToolTip(usbSerial.empty()
                          ? "The system knows no USB serial number for this programmer"
                          : "The programmer's USB serial number");
}

void SlotTile::StartRound(int round, const std::string& board) {
  failed_ = false;
  working_ = true;
  board_ = board;
  unit_.clear();
  round_ = round;
  ShowWord(SlotState::Identifying);
  reason_->SetColour(palette().color(QPalette::WindowText));
  reason_->SetText(RoundText());
  reason_->setToolTip({});
  ShowProgress(0, -1);
}

QString SlotTile::RoundText() const {
  return "Round " + QString::number(round_) +
         (board_.empty() ? "" : ", board " + QString::fromStdString(board_)) +
         (unit_.empty() ? "" : ", value " + QString::fromStdString(unit_));
}

void SlotTile::ShowUnit(const std::string& value) {
  unit_ = value;
  if (working_) reason_->SetText(RoundText());
}

void SlotTile::ShowState(SlotState state) {
  // The result word is set with the outcome, which carries the reason.
  if (state == SlotState::Sent || state == SlotState::Failed) return;
  ShowWord(state);
}

void SlotTile::ShowWord(SlotState state) {
  const WordLook look = LookOf(state);
  word_->SetWord(look.word, look.text, look.band);
}

void SlotTile::ShowProgress(int percent, std::int64_t millisecondsLeft) {
  progress_->setValue(percent);
  progress_->setFormat(millisecondsLeft < 0 ? "%p %" : "%p % · " + TimeLeft(millisecondsLeft));
}

void SlotTile::ShowOutcome(const SlotOutcome& outcome) {
  failed_ = !outcome.Sent();
  working_ = false;
  ShowWord(outcome.Sent() ? SlotState::Sent : SlotState::Failed);
  if (outcome.Sent()) {
    progress_->setValue(100);
    progress_->setFormat("%p %");
    reason_->SetColour(palette().color(QPalette::WindowText));
    reason_->SetText(
        (board_.empty() ? QString() : "Board " + QString::fromStdString(board_) + ", ") +
        (outcome.unit.empty() ? QString()
                              : "value " + QString::fromStdString(outcome.unit) + ", ") +
        QString::number(outcome.bytes) + " bytes in " + Seconds(outcome.durationMs));
    return;
  }
  progress_->setFormat("stopped at %p %");
  reason_->SetColour(QColor(140, 0, 0));
  const QString line = QString::fromStdString(
      ReasonLine(ResultWord(outcome.result), outcome.reason, setup_.port, outcome.writes));
  reason_->SetText(line);
  const std::string value = outcome.unit.empty() ? "" : "Value " + outcome.unit + ": ";
  if (!outcome.reason.empty()) reason_->setToolTip(QString::fromStdString(value + outcome.reason));
}

void SlotTile::SetCounts(std::int64_t sent, std::int64_t rejected) {
  // Short, so that the slot's name keeps its room on sixteen tiles.
  counts_->SetText(QString::number(sent) + " sent · " + QString::number(rejected) + " rej.");
  counts_->setToolTip(QString::number(sent) + " boards sent, " + QString::number(rejected) +
                      " rejected since start");
}

void SlotTile::ShowBoard(const QString& line, bool assigned, bool held, const QString& advice) {
  held_ = held;
  board_label_->SetText(line);
  // A slot that has held no board needs no line for it: the result word keeps its room.
  board_label_->setVisible(held || line != "No board");
  board_label_->SetColour(held ? QColor(140, 0, 0) : palette().color(QPalette::WindowText));
  advice_->SetText(advice);
  advice_->setVisible(held);
  if (assigned && !working_) {
    failed_ = false;
    ShowWord(SlotState::Waiting);
    reason_->SetColour(palette().color(QPalette::WindowText));
    reason_->SetText("Waiting for Start");
    reason_->setToolTip({});
    ShowProgress(0, -1);
  }
}

void SlotTile::SetRestartUsable(bool usable) {
  restart_->setVisible(held_);
  restart_->setEnabled(held_ && usable);
  reject_->setVisible(held_);
  reject_->setEnabled(held_ && usable);
}

QSize SlotTile::minimumSizeHint() const {
  // What the smallest text needs; larger text comes with a larger tile.
  return {150, 88};
}

void SlotTile::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  FitText();
}

void SlotTile::FitText() {
  const int pixels =
      std::clamp(std::min(height() / 10, width() / 18), kSmallestTextPixels, kLargestTextPixels);
  if (pixels == textPixels_) return;
  textPixels_ = pixels;
  QFont text = font();
  text.setPixelSize(pixels);
  for (QWidget* line : std::initializer_list<QWidget*>{
           counts_, port_, serial_, reason_, board_label_, advice_, restart_, reject_, progress_}) {
    line->setFont(text);
  }
  QFont bold = text;
  bold.setBold(true);
  name_->setFont(bold);
  progress_->setFixedHeight(pixels + 4);
  restart_->setFixedHeight(pixels + 6);
  reject_->setFixedHeight(pixels + 6);
}
