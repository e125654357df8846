#include "stationui/GridShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A tile twice as wide as high holds its name and board on one line and its
// reason on few; one far wider or far narrower wastes the screen on either.
constexpr double kCardAspect = 2.0;
constexpr double kNarrowestAspect = 0.5;
constexpr double kWidestAspect = 4.0;

double TileAspect(GridShape shape, int width, int height) {
  return (static_cast<double>(width) / shape.columns) /
         std::max(1.0, static_cast<double>(height) / shape.rows);
}

}  // namespace

GridShape GridShapeWithColumns(int tiles, int columns) {
  tiles = std::max(tiles, 1);
  columns = std::clamp(columns, 1, tiles);
  return {columns, (tiles + columns - 1) / columns};
}

GridShape BestGridShape(int tiles, int width, int height) {
  tiles = std::max(tiles, 1);
  GridShape best;
  double bestDistance = std::numeric_limits<double>::infinity();
  bool bestFull = false;
  for (int columns = 1; columns <= tiles; ++columns) {
    const GridShape shape = GridShapeWithColumns(tiles, columns);
    // A whole empty row or column is never the best fill.
    if ((shape.rows - 1) * columns >= tiles) continue;
    const double aspect = TileAspect(shape, width, height);
    const bool full = shape.rows * shape.columns == tiles && aspect >= kNarrowestAspect &&
                      aspect <= kWidestAspect;
    const double distance = std::abs(std::log(aspect / kCardAspect));
    if ((full && !bestFull) || (full == bestFull && distance < bestDistance)) {
      best = shape;
      bestDistance = distance;
      bestFull = full;
    }
  }
  return best;
}
