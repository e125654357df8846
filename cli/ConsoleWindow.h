#pragma once

#include <QTimer>
#include <functional>
#include <ostream>

#include "control/HeadlessWindow.h"

// The window of the command-line front end: its timers are real QTimers at
// the intervals the state machine sets, and its messages are printed on the
// error stream with their details.
class ConsoleWindow : public HeadlessWindow {
 public:
  explicit ConsoleWindow(std::ostream& err);

  // What the two timers call on each tick.
  void OnTicks(std::function<void()> checkConnection, std::function<void()> blink);

  void ShowMessage(const Message& message) override;
  void SetTimerEnabled(WindowTimer timer, bool enabled) override;
  void SetTimerInterval(WindowTimer timer, int milliseconds) override;
  void SetConnectionLabel(const std::string& caption, Rgb colour) override;
  void Unload(EndReason reason) override;

  // Called before anything is printed (a progress bar ends its line).
  std::function<void()> beforeOutput;

 private:
  QTimer& QtTimer(WindowTimer timer) {
    return timer == WindowTimer::CheckConnection ? tmrCheckConnection_ : timerlblAttendere_;
  }

  std::ostream& err_;
  QTimer tmrCheckConnection_;
  QTimer timerlblAttendere_;
};
