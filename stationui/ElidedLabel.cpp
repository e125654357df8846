/*
 * A one-line label that draws its text elided to its present width and keeps the full text as its
 * tooltip, so layouts can shrink it below the text's width.
 */
#include "stationui/ElidedLabel.h"

#include <QPainter>
#include <cmath>

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), mode_(mode), alignment_(alignment) {
  // Ignored lets the layout give any width regardless of the size hint, and Fixed keeps the label
  // at one line's height.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::SetText(const QString& text) {
  // Unchanged text skips the relayout and repaint.
  if (text == text_) return;
  text_ = text;
  setToolTip(text);
  // sizeHint depends on the text, so the layout must ask for it again.
  updateGeometry();
  update();
}

QString ElidedLabel::ShownText() const {
  return fontMetrics().elidedText(text_, mode_, contentsRect().width());
}

void ElidedLabel::SetColour(const QColor& colour) {
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, colour);
  setPalette(colours);
}

QSize ElidedLabel::sizeHint() const {
  // Whole pixels above the text's fractional width, so that it is never elided.
  const double width = QFontMetricsF(font()).horizontalAdvance(text_);
  return {
      static_cast<int>(std::ceil(width)) + 1 + contentsMargins().left() + contentsMargins().right(),
      fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  // The minimum is four average characters, enough for a few letters and the ellipsis.
  return {fontMetrics().averageCharWidth() * 4, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  // Vertical centring is always added to whatever horizontal alignment was set.
  painter.drawText(contentsRect(), static_cast<int>(alignment_ | Qt::AlignVCenter), ShownText());
}
