#pragma once

#include <QTimer>
#include <functional>

#include "control/HeadlessWindow.h"

// The window of one slot of a station: no screen, a real timer for the ticks
// of the download state machine, and what the machine shows handed on as
// events. Lives on the slot's own thread.
class SlotWindow : public HeadlessWindow {
 public:
  SlotWindow();

  void SetTimerEnabled(WindowTimer timer, bool enabled) override;
  void SetTimerInterval(WindowTimer timer, int milliseconds) override;
  void Unload(EndReason reason) override;

  // Stops the ticks for good (a slot that ends or is stopped).
  void StopTicks();

  std::function<void()> onTick;

 private:
  QTimer tmrCheckConnection_;
};
