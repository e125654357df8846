/*
 * Records what the controller asks of a screenless window and passes each change to any callback
 * that is set. Unload takes effect only once: it stops both timers, and later calls are ignored.
 */
#include "control/HeadlessWindow.h"

void HeadlessWindow::ShowMessage(const Message& message) {
  messages.push_back(message);
  if (onMessage) onMessage(message);
}

void HeadlessWindow::Unload(EndReason reason) {
  if (unloaded) return;
  unloaded = reason;
  checkConnection.enabled = false;
  blinkAttendere.enabled = false;
  if (onUnload) onUnload(reason);
}

bool HeadlessWindow::IsEnabled(WindowControl control) const {
  const auto found = enabled.find(control);
  return found != enabled.end() && found->second;
}
