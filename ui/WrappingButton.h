#pragma once

#include <QPushButton>

// A push button whose caption wraps onto a second line when it does not fit,
// as the buttons of the original toolkit do; the caption text itself is
// unchanged. Return and Enter press it when it has the focus, as Space does.
class WrappingButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
