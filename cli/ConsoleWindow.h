#pragma once

#include <functional>
#include <ostream>

#include "control/TimedWindow.h"

// The window of the command-line front end: its timers are real, and its
// messages are printed on the error stream with their details.
class ConsoleWindow : public TimedWindow {
 public:
  explicit ConsoleWindow(std::ostream& err) : err_(err) {}

  void ShowMessage(const Message& message) override;
  void SetConnectionLabel(const std::string& caption, Rgb colour) override;

  // Called before anything is printed (a progress bar ends its line).
  std::function<void()> beforeOutput;

 private:
  std::ostream& err_;
};
