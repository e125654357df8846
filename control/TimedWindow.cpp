/*
 * Passes each timer change both to the headless window's own record and to real QTimers, so the
 * state machine's settings become actual ticks.
 */
#include "control/TimedWindow.h"

void TimedWindow::OnTicks(std::function<void()> checkConnection, std::function<void()> blink) {
  timers_.OnTicks(std::move(checkConnection), std::move(blink));
}

void TimedWindow::StopTicks() {
  timers_.StopAll();
  // Clears the window's recorded enabled flags too, so they agree with the stopped timers.
  checkConnection.enabled = false;
  blinkAttendere.enabled = false;
}

void TimedWindow::SetTimerEnabled(WindowTimer timer, bool enabled) {
  HeadlessWindow::SetTimerEnabled(timer, enabled);
  timers_.SetEnabled(timer, enabled);
}

void TimedWindow::SetTimerInterval(WindowTimer timer, int milliseconds) {
  HeadlessWindow::SetTimerInterval(timer, milliseconds);
  timers_.SetInterval(timer, milliseconds);
}

void TimedWindow::Unload(EndReason reason) {
  timers_.StopAll();
  HeadlessWindow::Unload(reason);
}
