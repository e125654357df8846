#include "stationui/TileFonts.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDetailScreenPixels = 12;
constexpr int kLargestCountsScreenPixels = 22;
constexpr int kLargestDetailScreenPixels = 16;
// Beyond this a name only takes room from the result word.
constexpr int kLargestNameScreenPixels = 40;

int WindowPixels(double screenPixels, double ratio) {
  return static_cast<int>(std::ceil(screenPixels / ratio - 0.01));
}

}  // namespace

TileFonts TileFontsFor(int tileWidth, int tileHeight, double devicePixelRatio) {
  const double ratio = std::max(devicePixelRatio, 1.0);
  // A name line is a seventh of a tile's height and a twelfth of its width,
  // so that a narrow tile still holds its lines; within a floor and a ceiling.
  const int name =
      std::clamp(std::min(tileHeight / 7, tileWidth / 12), WindowPixels(kNameScreenPixels, ratio),
                 WindowPixels(kLargestNameScreenPixels, ratio));
  // The counters and the details grow less: they leave the row's room to
  // the port and the serial number.
  return {
      name,
      std::max(WindowPixels(kReasonScreenPixels, ratio), name * 3 / 4),
      std::clamp(name * 2 / 3, WindowPixels(kCountsScreenPixels, ratio),
                 WindowPixels(kLargestCountsScreenPixels, ratio)),
      std::clamp(name / 2, WindowPixels(kDetailScreenPixels, ratio),
                 WindowPixels(kLargestDetailScreenPixels, ratio)),
  };
}
