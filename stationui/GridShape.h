#pragma once

// Columns and rows of the station's tiles.
struct GridShape {
  int columns = 1;
  int rows = 1;

  bool operator==(const GridShape&) const = default;
};

// The grid that fills an area of width x height best with `tiles` tiles: a
// grid without an empty cell whenever one gives tiles of a usable shape (a
// fixture of eight is 2x4 or 4x2, never 3x3 with a hole), and of those the
// one whose tiles come nearest twice as wide as high, where a tile's lines read
// best.
GridShape BestGridShape(int tiles, int width, int height);

// The grid the station file asks for (`columns = N`): that many columns, no
// more than there are tiles, and the rows they need.
GridShape GridShapeWithColumns(int tiles, int columns);
