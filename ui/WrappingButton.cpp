/*
 * Paints the button's frame through the style with the caption removed. The caption is then drawn
 * separately, word-wrapped and centred in the style's contents area. An unmodified Return or Enter
 * key clicks the button.
 */
#include "ui/WrappingButton.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

void WrappingButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  // Clearing the text keeps the style from drawing the caption a second time on a single line.
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);

  const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  // The pen follows the enabled state, so a disabled button shows the caption in the disabled text
  // colour.
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
}

void WrappingButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Only an unmodified, non-repeated press clicks; every other key event goes to QPushButton
  // unchanged.
  if (enter && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}
