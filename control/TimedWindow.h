#pragma once

#include <chrono>
#include <functional>

#include "control/HeadlessWindow.h"
#include "control/WindowTimers.h"

// A window without a screen whose timers are real: the command line's and a
// station slot's. The ticks come at the intervals the state machine sets, on
// the thread the window lives on.
class TimedWindow : public HeadlessWindow {
 public:
  // What the two timers call on each tick; a timer without a call never runs.
  void OnTicks(std::function<void()> checkConnection, std::function<void()> blink = {});
  // Stops the ticks for good (a slot that ends or is stopped).
  void StopTicks();
  // The ticks start on a beat shared with other windows (see WindowTimers).
  void KeepBeat(std::chrono::milliseconds beat) { timers_.KeepBeat(beat); }

  void SetTimerEnabled(WindowTimer timer, bool enabled) override;
  void SetTimerInterval(WindowTimer timer, int milliseconds) override;
  void Unload(EndReason reason) override;

 private:
  WindowTimers timers_;
};
