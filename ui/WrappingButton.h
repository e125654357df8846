#pragma once

#include <QPushButton>

// A push button whose caption wraps onto a second line when it does not fit,
// as the buttons of the original toolkit do; the caption text itself is
// unchanged.
class WrappingButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
