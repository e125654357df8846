#pragma once

#include <QCoreApplication>
#include <QLineEdit>
#include <functional>

// Where a barcode scanner types a board's label and ends it with Return.
// Return presses Start with the label, or without one on an empty field; Space
// on an empty field presses Start too, as a foot switch that sends Space
// expects, while inside a label it is part of the label. Escape empties it.
class ScanField : public QLineEdit {
  Q_DECLARE_TR_FUNCTIONS(ScanField)

 public:
  explicit ScanField(QWidget* parent = nullptr);

  std::function<void()> onStart;
  // Escape on an empty field.
  std::function<void()> onEscapeEmpty;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
