#pragma once

#include <QTimer>
#include <chrono>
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

  // From now on tmrCheckConnection starts on a beat: its first tick comes at
  // the first multiple of `beat` on the steady clock that is at least one
  // interval away, and the next ones keep the interval from there. Timers
  // on one beat, on many threads, fall due together, and the machine wakes
  // once for all of them instead of once for each.
  void KeepBeat(std::chrono::milliseconds beat);

 private:
  QTimer& Of(WindowTimer timer);
  bool CheckConnectionRuns() const;
  void StartCheckConnection();

  QTimer checkConnection_;
  QTimer blink_;
  QTimer onBeat_;                              // single shot: the first tick on the beat
  std::function<void()> checkConnectionCall_;  // none: the timer never runs
  std::chrono::milliseconds beat_{0};
  bool blinkCalls_ = false;
};
