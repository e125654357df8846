// How the station window is laid out: the firmware at the top, a grid of
// tiles, and the panel with the scan field, Start, the counters and the
// latest downloads. Only the scan field and the Retry and Reject buttons of a
// tile that holds a failed board take the focus.
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "stationui/ElidedLabel.h"
#include "stationui/FirmwareSummary.h"
#include "stationui/ScanField.h"
#include "stationui/SlotTile.h"
#include "stationui/StationWindow.h"
#include "stationui/TileGrid.h"

namespace {

// A padlock, drawn, so that it shows whatever fonts the station has.
QPixmap Padlock(int pixels, qreal ratio) {
  // The pixmap has pixels × ratio device pixels and is marked with the ratio, so it is painted in
  // window pixels; 20 at ratio 1.5 gives 30 × 30 device pixels.
  QPixmap lock(QSize(pixels, pixels) * ratio);
  lock.setDevicePixelRatio(ratio);
  lock.fill(Qt::transparent);
  QPainter painter(&lock);
  painter.setRenderHint(QPainter::Antialiasing);
  // Every shape sits on a 16-unit grid scaled to the size. The arc spans 0 to 180 degrees, which
  // Qt counts in sixteenths of a degree. The shackle's legs end at 8, inside the body, which
  // starts at 7.
  const qreal unit = pixels / 16.0;
  painter.setPen(QPen(QColor(20, 60, 20), 2 * unit));
  painter.drawArc(QRectF(4 * unit, 1 * unit, 8 * unit, 10 * unit), 0, 180 * 16);
  painter.drawLine(QPointF(4 * unit, 6 * unit), QPointF(4 * unit, 8 * unit));
  painter.drawLine(QPointF(12 * unit, 6 * unit), QPointF(12 * unit, 8 * unit));
  // The body is filled without a pen, so no outline is drawn around it.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(27, 122, 47));
  painter.drawRoundedRect(QRectF(2 * unit, 7 * unit, 12 * unit, 8.5 * unit), unit, unit);
  return lock;
}

// A copy of the base font with a pixel size, so the size is the same whatever the font's point
// size.
QFont PixelFont(const QFont& base, int pixels, bool bold) {
  QFont font = base;
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The screen is the line's budget: what surrounds the tiles keeps its size
// in the screen's pixels at any scaling, and the tiles get the rest.
int StationWindow::ScreenPixels(int pixels) const {
  // Divides screen pixels by the window's ratio and rounds up, never below 1. The −0.01 keeps an
  // exact quotient from rounding up on floating error. For example, 15 at ratio 1.5 gives 10, and
  // 16 at 1.25 gives 12.8, so 13.
  return std::max(1, static_cast<int>(std::ceil(pixels / devicePixelRatioF() - 0.01)));
}

QWidget* StationWindow::BuildFirmwareBar() {
  auto* bar = new QWidget(this);
  auto* lines = new QVBoxLayout(bar);
  lines->setContentsMargins(2, 0, 2, 4);
  lines->setSpacing(1);

  // The line shows only the file's name; the full path and the full hash go in the tooltip.
  const QString name = Q(std::filesystem::path(firmware_->path).filename().string());
  auto* firmware = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, bar);
  firmware->setObjectName("firmware");
  firmware->setFont(PixelFont(font(), ScreenPixels(15), true));
  firmware->SetText(tr("Firmware %1   SHA-256 %2   Log %3")
                        .arg(name, Q(ShortSha256(firmware_->sha256)), Q(log_->Path())));
  firmware->setToolTip(Q(firmware_->path) + "\nSHA-256 " + Q(firmware_->sha256) + "\n" +
                       tr("Log %1").arg(Q(log_->Path())));
  lines->addWidget(firmware);
  // The lock line sits right under the firmware line, before the notices.
  lines->addWidget(BuildLockLine(bar));

  // Shown once the log has been begun again at its path (moved or removed).
  logNotice_ = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, bar);
  logNotice_->setObjectName("logNotice");
  logNotice_->setFont(PixelFont(font(), ScreenPixels(13), false));
  logNotice_->SetColour(QColor(140, 80, 0));
  logNotice_->hide();
  lines->addWidget(logNotice_);
  // The central status line starts hidden, like the log notice above it.
  centralStatus_ = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, bar);
  centralStatus_->setObjectName("centralStatus");
  centralStatus_->setFont(PixelFont(font(), 13, false));
  centralStatus_->SetColour(QColor(140, 80, 0));
  centralStatus_->hide();
  lines->addWidget(centralStatus_);

  // The warnings line is added only when the firmware has warnings. They are joined by "; " on one
  // elided line, and the tooltip lists one per line.
  if (!firmware_->warnings.empty()) {
    QStringList warnings;
    for (const std::string& warning : firmware_->warnings) warnings << Q(warning);
    auto* note = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, bar);
    note->setObjectName("warnings");
    note->setFont(PixelFont(font(), ScreenPixels(13), false));
    note->SetColour(QColor(140, 80, 0));
    note->SetText(tr("The load warns: %1").arg(warnings.join("; ")));
    note->setToolTip(warnings.join('\n'));
    lines->addWidget(note);
  }
  return bar;
}

QWidget* StationWindow::BuildLockLine(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setObjectName("lockLine");
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* text = new QLabel(line);
  text->setObjectName("lockText");
  text->setWordWrap(true);
  text->setFont(PixelFont(font(), ScreenPixels(15), true));
  // A non-empty expected hash locks the window. The wording names --expect-sha256 when that option
  // is given or no station file is set; otherwise it names the station file.
  const bool locked = !setup_.expectedSha256.empty();
  if (locked) {
    auto* lock = new QLabel(line);
    lock->setObjectName("lock");
    // The padlock is drawn at 20 screen pixels with the window's ratio, so it keeps its size and
    // stays sharp on scaled screens.
    lock->setPixmap(Padlock(ScreenPixels(20), devicePixelRatioF()));
    lock->setToolTip(tr("Locked"));
    row->addWidget(lock);
    text->setText(
        !options_.expectSha256.empty() || options_.config.empty()
            ? tr("Locked: only the firmware with SHA-256 %1 is sent (--expect-sha256).")
                  .arg(Q(ShortSha256(setup_.expectedSha256)))
            : tr("Locked by the station file %1: only the firmware with SHA-256 %2 is sent.")
                  .arg(Q(options_.config), Q(ShortSha256(setup_.expectedSha256))));
  } else {
    // Said plainly: nothing stops another file from being flashed.
    text->setText(tr("No expected SHA-256: this firmware file is sent as it is, whatever it holds. "
                     "Every board goes on record in %1.")
                      .arg(Q(log_->Path())));
    // When nothing is locked, the text is coloured by its palette's WindowText.
    QPalette colours = text->palette();
    colours.setColor(QPalette::WindowText, QColor(150, 70, 0));
    text->setPalette(colours);
  }
  // Stretch 1 gives the text the width left beside the padlock, so its word wrap has room.
  row->addWidget(text, 1);
  return line;
}

QWidget* StationWindow::BuildTiles() {
  // Columns from the setup: a value of zero or less lets the grid choose the best fill.
  grid_ = new TileGrid(setup_.columns, this);
  const int count = static_cast<int>(slotSetups_.size());
  // slots_ is sized before the loop, so each tile can be stored by index; slot numbers are index +
  // 1.
  slots_.resize(slotSetups_.size());
  for (int index = 0; index < count; ++index) {
    auto* tile = new SlotTile(index + 1, slotSetups_[static_cast<std::size_t>(index)],
                              setup_.boardsPerSlot, grid_);
    // Each tile's callback captures its slot number. Focus goes back to the scan field first. A
    // retry or reject pressed while a round runs changes nothing.
    tile->onRestart = [this, slot = index + 1] {
      scan_->setFocus();
      if (!runner_->RoundRunning()) runner_->Retry({slot});
    };
    tile->onReject = [this, slot = index + 1] {
      scan_->setFocus();
      if (!runner_->RoundRunning()) runner_->Reject({slot});
    };
    tile->SetProgrammer(slotSetups_[static_cast<std::size_t>(index)].port, {});
    grid_->AddTile(tile);
    slots_[static_cast<std::size_t>(index)].tile = tile;
  }
  return grid_;
}

QWidget* StationWindow::BuildSidePanel() {
  auto* panel = new QWidget(this);
  // The panel stays between 180 and 215 screen pixels wide; the tiles get the rest of the width.
  panel->setMinimumWidth(ScreenPixels(180));
  panel->setMaximumWidth(ScreenPixels(215));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(4, 0, 0, 0);
  column->setSpacing(6);

  scan_ = new ScanField(panel);
  scan_->setFont(PixelFont(font(), ScreenPixels(16), false));
  scan_->setFocusPolicy(Qt::StrongFocus);
  // Start from the scan field's keys and a click on the button both lead to PressStart.
  scan_->onStart = [this] { PressStart(); };
  // Escape on an empty field: with boards per slot set, the runner takes back; otherwise the
  // parked board is dropped and the next label is shown again.
  scan_->onEscapeEmpty = [this] {
    if (setup_.boardsPerSlot) {
      runner_->TakeBack();
      return;
    }
    parkedBoard_.clear();
    ShowNextLabel();
  };
  column->addWidget(scan_);

  nextLabel_ = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, panel);
  nextLabel_->setObjectName("nextLabel");
  nextLabel_->setFont(PixelFont(font(), ScreenPixels(13), false));
  column->addWidget(nextLabel_);

  start_ = new QPushButton(tr("Start"), panel);
  start_->setObjectName("startButton");
  start_->setFont(PixelFont(font(), ScreenPixels(28), true));
  // At least 64 screen pixels tall, wide as the panel, and fixed in height.
  start_->setMinimumHeight(ScreenPixels(64));
  start_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Keys press it from anywhere; a click must not take the scan field's focus.
  start_->setFocusPolicy(Qt::NoFocus);
  start_->setToolTip(tr("A round on every slot (Space, Return or F5)"));
  connect(start_, &QPushButton::clicked, this, [this] { PressStart(); });
  column->addWidget(start_);

  auto* keys = new QLabel(tr("Space, Return or F5 press Start; F8 rejects the held boards"), panel);
  keys->setObjectName("keys");
  keys->setAlignment(Qt::AlignHCenter);
  keys->setWordWrap(true);
  keys->setFont(PixelFont(font(), ScreenPixels(12), false));
  column->addWidget(keys);

  status_ = new QLabel(panel);
  status_->setObjectName("status");
  status_->setWordWrap(true);
  status_->setFont(PixelFont(font(), ScreenPixels(16), false));
  column->addWidget(status_);

  totals_ = new QLabel(panel);
  totals_->setObjectName("totals");
  totals_->setWordWrap(true);
  totals_->setFont(PixelFont(font(), ScreenPixels(15), true));
  column->addWidget(totals_);

  // The firmware's areas, one a line: for whoever checks a board's memory,
  // beside the tiles rather than above them, where the tiles need the height.
  QStringList areas;
  // AreaSummaries gives one line for each of the firmware's areas; the label shows them one per
  // line.
  for (const std::string& area : AreaSummaries(firmware_->areas)) areas << Q(area);
  auto* areaLines = new QLabel(areas.join('\n'), panel);
  areaLines->setObjectName("areas");
  areaLines->setWordWrap(true);
  areaLines->setFont(PixelFont(font(), ScreenPixels(12), false));
  column->addWidget(areaLines);

  auto* recentTitle = new QLabel(tr("Latest downloads in the log"), panel);
  recentTitle->setFont(PixelFont(font(), ScreenPixels(12), true));
  recentTitle->setWordWrap(true);
  column->addWidget(recentTitle);
  recent_ = new QListWidget(panel);
  recent_->setObjectName("recentDownloads");
  // The list takes no focus, so the scan field keeps it.
  recent_->setFocusPolicy(Qt::NoFocus);
  recent_->setFont(PixelFont(font(), ScreenPixels(12), false));
  recent_->setMinimumHeight(48);
  recent_->setTextElideMode(Qt::ElideRight);
  recent_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Stretch 1 gives the list the height left in the panel; its minimum is 48 pixels.
  column->addWidget(recent_, 1);
  return panel;
}
