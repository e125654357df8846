#include "control/WindowTimers.h"

#include "prepare/ProgrammerProfile.h"

WindowTimers::WindowTimers(QObject* parent) {
  checkConnection_.setObjectName("tmrCheckConnection");
  blink_.setObjectName("TimerlblAttendere");
  for (QTimer* timer : {&checkConnection_, &blink_}) {
    timer->setParent(parent);
    timer->setTimerType(Qt::PreciseTimer);
  }
  // As the window is created: the search's pace, and the blink's.
  checkConnection_.setInterval(kQz20Programmer.probeIntervalMs);
  blink_.setInterval(kBlinkInterval);
}

void WindowTimers::OnTicks(std::function<void()> checkConnection, std::function<void()> blink) {
  checkConnectionCalls_ = static_cast<bool>(checkConnection);
  blinkCalls_ = static_cast<bool>(blink);
  if (checkConnection) QObject::connect(&checkConnection_, &QTimer::timeout, checkConnection);
  if (blink) QObject::connect(&blink_, &QTimer::timeout, blink);
}

QTimer& WindowTimers::Of(WindowTimer timer) {
  return timer == WindowTimer::CheckConnection ? checkConnection_ : blink_;
}

void WindowTimers::SetEnabled(WindowTimer timer, bool enabled) {
  QTimer& qtTimer = Of(timer);
  const bool calls = timer == WindowTimer::CheckConnection ? checkConnectionCalls_ : blinkCalls_;
  if (!enabled || !calls) {
    qtTimer.stop();
  } else if (!qtTimer.isActive()) {
    // A timer already running keeps its beat.
    qtTimer.start();
  }
}

void WindowTimers::SetInterval(WindowTimer timer, int milliseconds) {
  Of(timer).setInterval(milliseconds);
}

void WindowTimers::StopAll() {
  checkConnection_.stop();
  blink_.stop();
}
