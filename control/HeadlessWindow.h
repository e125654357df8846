#pragma once

#include <vector>

#include "control/WindowOperations.h"

// A window without a screen: it keeps the messages it was asked to show and
// the state of its timers, for the command-line front end and the tests.
class HeadlessWindow : public WindowOperations {
 public:
  struct TimerState {
    bool enabled = false;
    int interval = 0;
  };

  void ShowMessage(const Message& message) override { messages.push_back(message); }
  void SetTimerEnabled(WindowTimer timer, bool enabled) override { Timer(timer).enabled = enabled; }
  void SetTimerInterval(WindowTimer timer, int milliseconds) override {
    Timer(timer).interval = milliseconds;
  }

  TimerState& Timer(WindowTimer timer) {
    return timer == WindowTimer::CheckConnection ? checkConnection : blinkAttendere;
  }

  std::vector<Message> messages;
  TimerState checkConnection{false, 100};
  TimerState blinkAttendere{false, 500};
};
