/*
 * A line edit for scanned labels that treats Return, Enter and Space on an empty field as Start,
 * and Escape as clear, or as onEscapeEmpty when already empty. Either callback may be unset.
 */
#include "stationui/ScanField.h"

#include <QKeyEvent>

ScanField::ScanField(QWidget* parent) : QLineEdit(parent) {
  setObjectName("scanField");
  setPlaceholderText(tr("Scan a board label"));
  setAccessibleName(tr("Board label"));
  setClearButtonEnabled(false);
}

void ScanField::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // The keypad modifier is ignored, so the keypad's Enter counts as plain.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter ||
                (key == Qt::Key_Space && text().isEmpty()))) {
    // A held key presses Start once, not on each repeat.
    if (!event->isAutoRepeat() && onStart) onStart();
    return;
  }
  if (plain && key == Qt::Key_Escape) {
    if (text().isEmpty()) {
      if (onEscapeEmpty) onEscapeEmpty();
    } else {
      clear();
    }
    return;
  }
  QLineEdit::keyPressEvent(event);
}
