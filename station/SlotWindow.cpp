/*
 * Drives a slot's download state machine from a real Qt timer: the headless window's
 * check-connection timer settings are mirrored onto a QTimer whose timeout calls onTick, and
 * unloading or StopTicks halts it.
 */
#include "station/SlotWindow.h"

SlotWindow::SlotWindow() {
  // Each slot keeps its own 20 ms beat.
  tmrCheckConnection_.setTimerType(Qt::PreciseTimer);
  tmrCheckConnection_.setInterval(checkConnection.interval);
  QObject::connect(&tmrCheckConnection_, &QTimer::timeout, [this] {
    if (onTick) onTick();
  });
}

void SlotWindow::SetTimerEnabled(WindowTimer timer, bool enabled) {
  HeadlessWindow::SetTimerEnabled(timer, enabled);
  if (timer != WindowTimer::CheckConnection) return;
  if (!enabled) {
    tmrCheckConnection_.stop();
  } else if (!tmrCheckConnection_.isActive()) {
    tmrCheckConnection_.start();
  }
}

void SlotWindow::SetTimerInterval(WindowTimer timer, int milliseconds) {
  HeadlessWindow::SetTimerInterval(timer, milliseconds);
  if (timer == WindowTimer::CheckConnection) tmrCheckConnection_.setInterval(milliseconds);
}

void SlotWindow::Unload(EndReason reason) {
  StopTicks();
  HeadlessWindow::Unload(reason);
}

void SlotWindow::StopTicks() {
  tmrCheckConnection_.stop();
  checkConnection.enabled = false;
}
