#include "stationui/SlotTile.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "stationui/ElidedLabel.h"
#include "stationui/FittedWord.h"
#include "stationui/OperatorText.h"
#include "stationui/ReasonLine.h"
#include "stationui/TileFonts.h"

namespace {

struct WordLook {
  QString word;
  QColor text;
  QColor band;
};

}  // namespace

// The words stand for the state, so they are the operator's language too.
static WordLook LookOf(SlotState state) {
  switch (state) {
    case SlotState::Waiting:
      return {SlotTile::tr("WAITING"), QColor(85, 85, 85), QColor(228, 228, 228)};
    case SlotState::Identifying:
      return {SlotTile::tr("IDENTIFYING"), QColor(60, 50, 0), QColor(255, 240, 190)};
    case SlotState::Ready:
      return {SlotTile::tr("READY"), QColor(60, 50, 0), QColor(255, 240, 190)};
    case SlotState::Sending:
      return {SlotTile::tr("SENDING"), QColor(13, 60, 120), QColor(214, 230, 250)};
    case SlotState::Sent:
      return {SlotTile::tr("SENT"), Qt::white, QColor(27, 122, 47)};
    case SlotState::Failed:
      break;
  }
  return {SlotTile::tr("FAILED"), Qt::white, QColor(183, 28, 28)};
}

static QString DisplayName(int number, const SlotSetup& setup) {
  const std::string plain = "slot " + std::to_string(number);
  return setup.name == plain ? SlotTile::tr("Slot %1").arg(number)
                             : QString::number(number) + " · " + QString::fromStdString(setup.name);
}

static QString TimeLeft(std::int64_t milliseconds) {
  const std::int64_t seconds = (milliseconds + 999) / 1000;
  return SlotTile::tr("%1:%2 left").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

static QString Seconds(std::int64_t milliseconds) {
  return SlotTile::tr("%1 s").arg(static_cast<double>(milliseconds) / 1000.0, 0, 'f', 1);
}

SlotTile::SlotTile(int number, const SlotSetup& setup, bool retryByScan, QWidget* parent)
    : QFrame(parent), number_(number), setup_(setup), retryByScan_(retryByScan) {
  setObjectName("tile" + QString::number(number));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);

  name_ = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, this);
  name_->setObjectName("name");
  name_->SetText(DisplayName(number, setup));
  // The end of a label tells boards apart: its start gives way.
  board_ = new ElidedLabel(Qt::ElideLeft, Qt::AlignRight, this);
  board_->setObjectName("board");
  board_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  counts_ = new ElidedLabel(Qt::ElideLeft, Qt::AlignLeft, this);
  counts_->setObjectName("counts");
  port_ = new ElidedLabel(Qt::ElideLeft, Qt::AlignRight, this);
  port_->setObjectName("port");
  port_->SetColour(QColor(70, 70, 70));
  serial_ = new ElidedLabel(Qt::ElideRight, Qt::AlignRight, this);
  serial_->setObjectName("serial");
  serial_->SetColour(QColor(70, 70, 70));
  word_ = new FittedWord(this);
  word_->setObjectName("word");
  // Whole, on as many lines as it takes: the next step is in its last words.
  reason_ = new QLabel(this);
  reason_->setObjectName("reason");
  reason_->setWordWrap(true);
  reason_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  reason_->setTextFormat(Qt::PlainText);
  restart_ =
      HeldBoardButton(tr("Retry"), "restart", tr("Retry slot %1").arg(number),
                      tr("Try the failed board again on this slot: its next attempt"), onRestart);
  reject_ = HeldBoardButton(
      tr("Reject"), "reject", tr("Reject the board of slot %1").arg(number),
      tr("Put the failed board aside: it goes on record as rejected (F8 rejects every held board)"),
      onReject);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("progress");
  progress_->setRange(0, 100);
  progress_->setFocusPolicy(Qt::NoFocus);

  // What is read from afar stands first and largest: the name and the
  // board, the counters, the word; the port and the serial number are for
  // whoever stands at the tile, and give way first (a long port name,
  // /dev/serial/by-path/..., before the serial number). Gaps in the screen's pixels, as the text's
  // floors are: at 150 % the text needs every pixel of a tile of sixteen.
  const auto gap = [ratio = devicePixelRatioF()](int pixels) {
    return static_cast<int>(std::ceil(pixels / ratio - 0.01));
  };
  // The first of a row takes what the others leave.
  const auto row = [&gap](std::initializer_list<QWidget*> widgets) {
    auto* line = new QHBoxLayout;
    line->setSpacing(gap(6));
    int stretch = 1;
    for (QWidget* widget : widgets) {
      line->addWidget(widget, stretch);
      stretch = 0;
    }
    return line;
  };
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(gap(5), 1, gap(5), 1);
  rows->setSpacing(0);
  rows->addLayout(row({name_, board_}));
  // The counters stay whole; the port takes the room they leave and gives
  // way first, then the serial number.
  auto* details = row({counts_, port_, serial_});
  details->setStretch(0, 0);
  details->setStretch(1, 1);
  rows->addLayout(details);
  name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  counts_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  serial_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // A held board's buttons beside the word, side by side: the reason keeps
  // all the height it needs to stand whole.
  auto* band = row({word_, restart_, reject_});
  band->setSpacing(gap(3));
  band->setAlignment(restart_, Qt::AlignVCenter);
  band->setAlignment(reject_, Qt::AlignVCenter);
  rows->addLayout(band, 1);
  rows->addWidget(reason_);
  rows->addWidget(progress_);

  SetProgrammer(setup.port, {});
  SetCounts(0, 0);
  ShowWord(SlotState::Waiting);
  reason_->setText(tr("No round yet"));
  ShowProgress(0, -1);
  FitText();
}

QPushButton* SlotTile::HeldBoardButton(const QString& text, const QString& name,
                                       const QString& accessibleName, const QString& tip,
                                       std::function<void()>& pressed) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(name);
  button->setAccessibleName(accessibleName);
  button->setToolTip(tip);
  // Seen from the line, not only by the cursor: a thick frame when focused.
  button->setStyleSheet(
      "QPushButton { border: 2px solid #8a8a8a; margin: 1px; border-radius: 4px;"
      " background: #f2f2f2; padding: 0px 1px; }"
      "QPushButton:focus { border: 3px solid #0a4fd6; margin: 0px; background: #dce8ff; }");
  // Reached with Tab, never by a click: the scan field keeps the focus.
  button->setFocusPolicy(Qt::TabFocus);
  button->setAutoDefault(false);
  button->hide();
  connect(button, &QPushButton::clicked, this, [&pressed] {
    if (pressed) pressed();
  });
  return button;
}

void SlotTile::SetProgrammer(const std::string& device, const std::string& usbSerial) {
  const QString port = QString::fromStdString(setup_.port);
  port_->SetText(port);
  if (!device.empty() && device != setup_.port) {
    port_->setToolTip(port + " → " + QString::fromStdString(device));
  }
  serial_->SetText(usbSerial.empty() ? tr("no serial")
                                     : tr("serial %1").arg(QString::fromStdString(usbSerial)));
  serial_->setToolTip(usbSerial.empty()
                          ? tr("The system knows no USB serial number for this programmer")
                          : tr("The programmer's USB serial number"));
}

void SlotTile::StartRound(int round, const std::string& board) {
  failed_ = false;
  working_ = true;
  unit_.clear();
  round_ = round;
  ShowWord(SlotState::Identifying);
  board_->SetText(board.empty() ? QString() : QString::fromStdString(board));
  ShowReason(RoundText(), {}, false);
  ShowProgress(0, -1);
}

// The board's label has its own line; its attempt and its value join the round.
QString SlotTile::RoundText() const {
  return tr("Round %1").arg(round_) +
         (attempt_ > 1 ? ", " + tr("attempt %1").arg(attempt_) : QString()) +
         (unit_.empty() ? QString() : ", " + tr("value %1").arg(QString::fromStdString(unit_)));
}

QString SlotTile::FailureText() const {
  return OperatorText::Of(
      outcome_, retryByScan_ ? OperatorText::Resolve::Rescan : OperatorText::Resolve::RetryButton);
}

void SlotTile::ShowUnit(const std::string& value) {
  unit_ = value;
  if (working_) reason_->setText(RoundText());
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
  progress_->show();
  progress_->setValue(percent);
  progress_->setFormat(millisecondsLeft < 0 ? QStringLiteral("%p %")
                                            : "%p % · " + TimeLeft(millisecondsLeft));
}

void SlotTile::ShowOutcome(const SlotOutcome& outcome) {
  outcome_ = outcome;
  failed_ = !outcome.Sent();
  working_ = false;
  ShowWord(outcome.Sent() ? SlotState::Sent : SlotState::Failed);
  const QString operatorText = FailureText();
  if (outcome.Sent()) {
    progress_->setValue(100);
    progress_->setFormat(QStringLiteral("%p %"));
    const QString sent =
        (outcome.unit.empty() ? QString()
                              : tr("value %1").arg(QString::fromStdString(outcome.unit)) + ", ") +
        tr("%1 bytes in %2").arg(outcome.bytes).arg(Seconds(outcome.durationMs));
    ShowReason(operatorText.isEmpty() ? sent : operatorText, QString::fromStdString(outcome.reason),
               !operatorText.isEmpty());
    return;
  }
  progress_->setFormat(tr("stopped at %p %"));
  // The reason needs the room more: how far it got is in the log.
  progress_->hide();
  // The technical account, for whoever looks closer; the log holds it too.
  const QString line = QString::fromStdString(
      ReasonLine(ResultWord(outcome.result), outcome.reason, setup_.port, outcome.writes));
  const QString value =
      outcome.unit.empty() ? QString() : "Value " + QString::fromStdString(outcome.unit) + ": ";
  // A retried board's attempt, where its text has no room for it on sixteen tiles.
  const QString attempt = attempt_ > 1 ? tr("Attempt %1").arg(attempt_) + "\n" : QString();
  ShowReason(operatorText,
             attempt + (outcome.reason.empty()
                            ? line
                            : line + "\n\n" + value + QString::fromStdString(outcome.reason)),
             true);
}

void SlotTile::ShowReason(const QString& text, const QString& technical, bool failure) {
  QPalette colours = reason_->palette();
  colours.setColor(QPalette::WindowText,
                   failure ? QColor(140, 0, 0) : palette().color(QPalette::WindowText));
  reason_->setPalette(colours);
  reason_->setText(text);
  reason_->setToolTip(technical);
}

void SlotTile::SetCounts(std::int64_t sent, std::int64_t rejected) {
  // Short, so that the slot's name keeps its room on sixteen tiles.
  counts_->SetText(tr("%1 sent · %2 rej.").arg(sent).arg(rejected));
  counts_->setToolTip(tr("%1 boards sent, %2 rejected since start").arg(sent).arg(rejected));
}

void SlotTile::ShowBoard(const SlotBoards::Board& board, bool rejected) {
  using Stage = SlotBoards::Stage;
  const Stage was = stage_;
  const bool attemptChanged = board.attempt != attempt_;
  stage_ = board.stage;
  attempt_ = board.attempt;
  held_ = board.stage == Stage::Held;
  switch (board.stage) {
    case Stage::Free:
      // A board sent leaves its slot; its label stays on the tile until the next.
      if (rejected) {
        ShowReason(tr("Rejected: put the board aside"), {}, true);
      } else if (was == Stage::Assigned) {
        board_->SetText({});
        ShowReason(tr("No board"), {}, false);
      }
      return;
    case Stage::Assigned:
      board_->SetText(QString::fromStdString(board.label));
      if (working_) return;
      failed_ = false;
      ShowWord(SlotState::Waiting);
      ShowReason(tr("Waiting for Start"), {}, false);
      ShowProgress(0, -1);
      return;
    case Stage::Running:
      board_->SetText(QString::fromStdString(board.label));
      if (working_ && attemptChanged) ShowReason(RoundText(), {}, false);
      return;
    case Stage::Held:
      board_->SetText(QString::fromStdString(board.label));
      return;
  }
}

void SlotTile::SetRestartUsable(bool usable) {
  for (QPushButton* button : {restart_, reject_}) {
    button->setVisible(held_);
    button->setEnabled(held_ && usable);
  }
}

QSize SlotTile::minimumSizeHint() const {
  // What the smallest text needs; larger text comes with a larger tile.
  return {180, 150};
}

void SlotTile::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  FitText();
}

void SlotTile::FitText() {
  const double ratio = devicePixelRatioF();
  if (size() == fittedSize_ && ratio == fittedRatio_) return;
  fittedSize_ = size();
  fittedRatio_ = ratio;
  const TileFonts sizes = TileFontsFor(width(), height(), ratio);
  const auto sized = [this](int pixels, bool bold) {
    QFont text = font();
    text.setPixelSize(pixels);
    text.setBold(bold);
    return text;
  };
  name_->setFont(sized(sizes.name, true));
  board_->setFont(sized(sizes.name, false));
  reason_->setFont(sized(sizes.reason, false));
  counts_->setFont(sized(sizes.counts, false));
  restart_->setFont(sized(sizes.counts, true));
  reject_->setFont(sized(sizes.counts, true));
  for (QWidget* line : std::initializer_list<QWidget*>{port_, serial_, progress_}) {
    line->setFont(sized(sizes.detail, false));
  }
  progress_->setFixedHeight(sizes.detail + 6);
  // Its text and a frame that shows the focus, no more: the reason needs the room.
  restart_->setFixedHeight(sizes.counts + 8);
  reject_->setFixedHeight(sizes.counts + 8);
}
