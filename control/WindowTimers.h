#pragma once

#include <QTimer>
#include <functional>

#include "control/WindowOperations.h"

// The two timers of a window over QTimer: tmrCheckConnection, whose ticks
// step the state machine, and TimerlblAttendere, which blinks "Attendere
// prego". They tick at the intervals the state machine sets, precisely, on
// the thread they live on. Every front end drives its downloads with them.
class WindowTimers {
 public:
  // The timers are children of `parent` when one is given, found by name.
  explicit WindowTimers(QObject* parent = nullptr);
  WindowTimers(const WindowTimers&) = delete;
  WindowTimers& operator=(const WindowTimers&) = delete;

  // What each tick calls; a timer without a call is never started.
  void OnTicks(std::function<void()> checkConnection, std::function<void()> blink = {});
  void SetEnabled(WindowTimer timer, bool enabled);
  void SetInterval(WindowTimer timer, int milliseconds);
  void StopAll();

 private:
  QTimer& Of(WindowTimer timer);

  QTimer checkConnection_;
  QTimer blink_;
  bool checkConnectionCalls_ = false;
  bool blinkCalls_ = false;
};
