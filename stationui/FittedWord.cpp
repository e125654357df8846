/*
 * A widget that paints a word in bold, centred on a rounded band, with a pixel size taken from its
 * height and shrunk until the word fits its width.
 */
#include "stationui/FittedWord.h"

#include <QPainter>
#include <algorithm>

namespace {
constexpr int kSmallestPixels = 10;
constexpr int kLargestPixels = 120;
constexpr double kHeightShare = 0.78;  // of the band, so that the word has air above and below
constexpr double kWidthShare = 0.92;
}  // namespace

FittedWord::FittedWord(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
}

void FittedWord::SetWord(const QString& word, const QColor& text, const QColor& band) {
  // Unchanged word and colours skip the repaint.
  if (word == word_ && text == text_ && band == band_) return;
  word_ = word;
  text_ = text;
  band_ = band;
  // The word is painted rather than held as label text, so it is given to accessibility as the
  // widget's name.
  setAccessibleName(word);
  update();
}

QFont FittedWord::FittedFont() const {
  QFont fitted = font();
  fitted.setBold(true);
  // The starting size is 78 % of the height, kept between 10 and 120: a height of 50 starts at 39
  // pixels.
  int pixels =
      std::clamp(static_cast<int>(height() * kHeightShare), kSmallestPixels, kLargestPixels);
  const double room = width() * kWidthShare;
  // Text width is not quite proportional to the pixel size (hinting), so
  // shrink until it fits.
  for (int step = 0; step < 8 && pixels > kSmallestPixels; ++step) {
    fitted.setPixelSize(pixels);
    const int needed = QFontMetrics(fitted).horizontalAdvance(word_);
    if (needed <= room) break;
    // The size shrinks in proportion to the overflow, by at least one pixel. With 39 pixels, room
    // 92 and needed 120, 39 × 92 / 120 = 29.9 gives 29. After eight steps, or at 10 pixels, a long
    // word may still overflow.
    pixels =
        std::max(kSmallestPixels, std::min(pixels - 1, static_cast<int>(pixels * room / needed)));
  }
  fitted.setPixelSize(pixels);
  return fitted;
}

QSize FittedWord::sizeHint() const { return {kSmallestPixels * 8, kSmallestPixels * 4}; }

QSize FittedWord::minimumSizeHint() const { return {kSmallestPixels * 4, kSmallestPixels * 3 / 2}; }

void FittedWord::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(band_);
  // The band fills the whole widget, with corners of 4 pixels radius.
  painter.drawRoundedRect(rect(), 4, 4);
  painter.setFont(FittedFont());
  painter.setPen(text_);
  painter.drawText(rect(), Qt::AlignCenter, word_);
}
