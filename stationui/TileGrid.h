#pragma once

#include <QWidget>
#include <vector>

#include "stationui/GridShape.h"

// The station's tiles in a grid that follows the fixture: the columns the
// station file sets, or else the grid that fills the space best, chosen
// again whenever the space changes (a window made full screen, another
// scaling).
class TileGrid : public QWidget {
 public:
  // columns <= 0: the best fill.
  explicit TileGrid(int columns, QWidget* parent = nullptr);

  void AddTile(QWidget* tile);
  GridShape Shape() const { return shape_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceTiles();
  int Spacing() const;

  const int columns_;
  std::vector<QWidget*> tiles_;
  GridShape shape_;
};
