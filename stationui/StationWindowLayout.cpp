// How the station window is laid out: the firmware at the top, a grid of
// tiles, and the panel with the scan field, Start, the counters and the
// latest downloads. Only the scan field and the Retry and Reject buttons of a
// tile that holds a failed board take the focus.
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "stationui/ElidedLabel.h"
#include "stationui/FirmwareSummary.h"
#include "stationui/ScanField.h"
#include "stationui/SlotTile.h"
#include "stationui/StationWindow.h"

namespace {

// Columns of the grid: side by side up to three, then as square as it goes,
// so that sixteen tiles are four by four.
int ColumnsFor(int slots) {
  if (slots <= 3) return std::max(slots, 1);
  return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(slots))));
}

QFont PixelFont(const QFont& base, int pixels, bool bold) {
  QFont font = base;
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QWidget* StationWindow::BuildFirmwareBar() {
  auto* bar = new QWidget(this);
  auto* lines = new QVBoxLayout(bar);
  lines->setContentsMargins(2, 0, 2, 4);
  lines->setSpacing(1);

  const QString name = Q(std::filesystem::path(firmware_->path).filename().string());
  auto* firmware = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, bar);
  firmware->setObjectName("firmware");
  firmware->setFont(PixelFont(font(), 15, true));
  firmware->SetText("Firmware " + name + "   SHA-256 " + Q(ShortSha256(firmware_->sha256)) +
                    "   Log " + Q(log_->Path()));
  firmware->setToolTip(Q(firmware_->path) + "\nSHA-256 " + Q(firmware_->sha256) + "\nLog " +
                       Q(log_->Path()));
  lines->addWidget(firmware);

  // Each area stays whole on its line; lines break between areas.
  QStringList areas;
  for (const std::string& area : AreaSummaries(firmware_->areas)) {
    areas << Q(area).replace(' ', QChar::Nbsp);
  }
  auto* areaLine = new QLabel(areas.join("  ·  "), bar);
  areaLine->setObjectName("areas");
  areaLine->setWordWrap(true);
  areaLine->setFont(PixelFont(font(), 13, false));
  lines->addWidget(areaLine);

  // Shown once the log has been begun again at its path (moved or removed).
  logNotice_ = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, bar);
  logNotice_->setObjectName("logNotice");
  logNotice_->setFont(PixelFont(font(), 13, false));
  logNotice_->SetColour(QColor(140, 80, 0));
  logNotice_->hide();
  lines->addWidget(logNotice_);
  centralStatus_ = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, bar);
  centralStatus_->setObjectName("centralStatus");
  centralStatus_->setFont(PixelFont(font(), 13, false));
  centralStatus_->SetColour(QColor(140, 80, 0));
  centralStatus_->hide();
  lines->addWidget(centralStatus_);

  if (!firmware_->warnings.empty()) {
    QStringList warnings;
    for (const std::string& warning : firmware_->warnings) warnings << Q(warning);
    auto* note = new ElidedLabel(Qt::ElideRight, Qt::AlignLeft, bar);
    note->setObjectName("warnings");
    note->setFont(PixelFont(font(), 13, false));
    note->SetColour(QColor(140, 80, 0));
    note->SetText("The load warns: " + warnings.join("; "));
    note->setToolTip(warnings.join('\n'));
    lines->addWidget(note);
  }
  return bar;
}

QWidget* StationWindow::BuildTiles() {
  auto* area = new QWidget(this);
  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(5);
  const int count = static_cast<int>(slotSetups_.size());
  const int columns = ColumnsFor(count);
  slots_.resize(slotSetups_.size());
  for (int index = 0; index < count; ++index) {
    auto* tile = new SlotTile(index + 1, slotSetups_[static_cast<std::size_t>(index)], area);
    tile->onRestart = [this, slot = index + 1] {
      scan_->setFocus();
      if (!runner_->RoundRunning()) runner_->Retry({slot});
    };
    tile->onReject = [this, slot = index + 1] {
      scan_->setFocus();
      if (!runner_->RoundRunning()) runner_->Reject({slot});
    };
    tile->SetProgrammer(slotSetups_[static_cast<std::size_t>(index)].port, {});
    grid->addWidget(tile, index / columns, index % columns);
    slots_[static_cast<std::size_t>(index)].tile = tile;
  }
  for (int column = 0; column < columns; ++column) grid->setColumnStretch(column, 1);
  for (int row = 0; row < (count + columns - 1) / columns; ++row) grid->setRowStretch(row, 1);
  return area;
}

QWidget* StationWindow::BuildSidePanel() {
  auto* panel = new QWidget(this);
  panel->setMinimumWidth(180);
  panel->setMaximumWidth(330);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(4, 0, 0, 0);
  column->setSpacing(6);

  scan_ = new ScanField(panel);
  scan_->setFont(PixelFont(font(), 16, false));
  scan_->setFocusPolicy(Qt::StrongFocus);
  scan_->onStart = [this] { PressStart(); };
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
  nextLabel_->setFont(PixelFont(font(), 13, false));
  column->addWidget(nextLabel_);

  start_ = new QPushButton("Start", panel);
  start_->setObjectName("startButton");
  start_->setFont(PixelFont(font(), 28, true));
  start_->setMinimumHeight(64);
  start_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Keys press it from anywhere; a click must not take the scan field's focus.
  start_->setFocusPolicy(Qt::NoFocus);
  start_->setToolTip("A round on every slot (Space, Return or F5)");
  connect(start_, &QPushButton::clicked, this, [this] { PressStart(); });
  column->addWidget(start_);

  auto* keys = new QLabel("Space, Return or F5 press Start; F8 rejects the held boards", panel);
  keys->setObjectName("keys");
  keys->setAlignment(Qt::AlignHCenter);
  keys->setWordWrap(true);
  keys->setFont(PixelFont(font(), 12, false));
  column->addWidget(keys);

  status_ = new QLabel(panel);
  status_->setObjectName("status");
  status_->setWordWrap(true);
  status_->setFont(PixelFont(font(), 14, false));
  column->addWidget(status_);

  totals_ = new QLabel(panel);
  totals_->setObjectName("totals");
  totals_->setWordWrap(true);
  totals_->setFont(PixelFont(font(), 15, true));
  column->addWidget(totals_);

  auto* recentTitle = new QLabel("Latest downloads in the log", panel);
  recentTitle->setFont(PixelFont(font(), 12, true));
  recentTitle->setWordWrap(true);
  column->addWidget(recentTitle);
  recent_ = new QListWidget(panel);
  recent_->setObjectName("recentDownloads");
  recent_->setFocusPolicy(Qt::NoFocus);
  recent_->setFont(PixelFont(font(), 12, false));
  recent_->setMinimumHeight(48);
  recent_->setTextElideMode(Qt::ElideRight);
  recent_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(recent_, 1);
  return panel;
}
