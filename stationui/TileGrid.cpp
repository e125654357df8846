/*
 * Lays widgets out in equal cells of a grid. Each AddTile reparents the tile and places every tile
 * again, and each resize does the same. Placing chooses the shape first: the fixed column count
 * when positive, else BestGridShape for the current width and height. Tiles fill the grid row by
 * row.
 */
#include "stationui/TileGrid.h"

#include <algorithm>

namespace {
constexpr int kSpacingScreenPixels = 6;
}  // namespace

int TileGrid::Spacing() const {
  // Six screen pixels in window pixels, truncated, never below 2; at ratio 1.5 this gives 4, at
  // ratio 4 it gives 1, raised to 2.
  return std::max(2, static_cast<int>(kSpacingScreenPixels / devicePixelRatioF()));
}

TileGrid::TileGrid(int columns, QWidget* parent) : QWidget(parent), columns_(columns) {
  setObjectName("tileGrid");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TileGrid::AddTile(QWidget* tile) {
  tile->setParent(this);
  tiles_.push_back(tile);
  PlaceTiles();
}

QSize TileGrid::sizeHint() const { return {960, 600}; }

QSize TileGrid::minimumSizeHint() const {
  if (tiles_.empty()) return {};
  const QSize tile = tiles_.front()->minimumSizeHint();
  // With best fill the minimum assumes a single cell, so the window may shrink to one tile's
  // minimum; the first tile's hint stands for all.
  const GridShape shape = columns_ > 0 ? shape_ : GridShape{1, 1};
  return {shape.columns * tile.width() + (shape.columns - 1) * Spacing(),
          shape.rows * tile.height() + (shape.rows - 1) * Spacing()};
}

void TileGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceTiles();
}

void TileGrid::PlaceTiles() {
  const int count = static_cast<int>(tiles_.size());
  shape_ = columns_ > 0 ? GridShapeWithColumns(count, columns_)
                        : BestGridShape(count, width(), height());
  // For example, 960 wide with 4 columns and spacing 6 gives (960 − 18) / 4 = 235 per cell; at
  // least 1, so a grid squeezed to nothing still gives valid geometry.
  const int cellWidth = std::max(1, (width() - (shape_.columns - 1) * Spacing()) / shape_.columns);
  const int cellHeight = std::max(1, (height() - (shape_.rows - 1) * Spacing()) / shape_.rows);
  for (int index = 0; index < count; ++index) {
    const int column = index % shape_.columns;
    const int row = index / shape_.columns;
    tiles_[static_cast<std::size_t>(index)]->setGeometry(
        column * (cellWidth + Spacing()), row * (cellHeight + Spacing()), cellWidth, cellHeight);
  }
}
