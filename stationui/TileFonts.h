#pragma once

// The pixel sizes of a tile's lines, in the window's pixels. A line read from
// two metres has a floor in the screen's own pixels: the slot's name and its
// board label 24, the reason 18, the counters 16; at 150 % scaling a window
// pixel is one and a half of the screen's. Larger tiles get larger text.
struct TileFonts {
  int name = 0;    // the slot's name and its board label
  int reason = 0;  // what happened and the next step
  int counts = 0;  // the boards sent and failed, the tile's button
  int detail = 0;  // the port and the programmer's serial number, the progress
};

constexpr int kNameScreenPixels = 24;
constexpr int kReasonScreenPixels = 18;
constexpr int kCountsScreenPixels = 16;

TileFonts TileFontsFor(int tileWidth, int tileHeight, double devicePixelRatio);
