/*
 * Owns the two window timers plus a single-shot timer that delays the first check-connection tick
 * onto a shared beat. OnTicks binds the calls, while SetEnabled and SetInterval start, stop or
 * restart the timers. StartCheckConnection aligns the start only when KeepBeat has set a positive
 * beat. A timer with no bound call is kept stopped.
 */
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
  onBeat_.setTimerType(Qt::PreciseTimer);
  onBeat_.setSingleShot(true);
  // On the beat, the periodic timer starts and the first tick's call runs at once, so later ticks
  // follow an interval apart from the beat.
  QObject::connect(&onBeat_, &QTimer::timeout, [this] {
    checkConnection_.start();
    if (checkConnectionCall_) checkConnectionCall_();
  });
}

void WindowTimers::KeepBeat(std::chrono::milliseconds beat) { beat_ = beat; }

void WindowTimers::OnTicks(std::function<void()> checkConnection, std::function<void()> blink) {
  blinkCalls_ = static_cast<bool>(blink);
  // Calling OnTicks again adds a connection beside any earlier one, while checkConnectionCall_
  // keeps only the latest call.
  if (checkConnection) QObject::connect(&checkConnection_, &QTimer::timeout, checkConnection);
  checkConnectionCall_ = std::move(checkConnection);
  if (blink) QObject::connect(&blink_, &QTimer::timeout, blink);
}

QTimer& WindowTimers::Of(WindowTimer timer) {
  return timer == WindowTimer::CheckConnection ? checkConnection_ : blink_;
}

bool WindowTimers::CheckConnectionRuns() const {
  return checkConnection_.isActive() || onBeat_.isActive();
}

void WindowTimers::StartCheckConnection() {
  // With no beat, the timer simply starts now and first ticks an interval later.
  if (beat_.count() <= 0) {
    checkConnection_.start();
    return;
  }
  using std::chrono::ceil;
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  const steady_clock::duration beat = beat_;
  const steady_clock::duration now = steady_clock::now().time_since_epoch();
  const steady_clock::duration earliest = now + milliseconds(checkConnection_.interval());
  // The first multiple of the beat at or after the earliest tick.
  const steady_clock::duration first = (earliest + beat - steady_clock::duration(1)) / beat * beat;
  checkConnection_.stop();
  onBeat_.start(static_cast<int>(ceil<milliseconds>(first - now).count()));
}

void WindowTimers::SetEnabled(WindowTimer timer, bool enabled) {
  if (timer == WindowTimer::CheckConnection) {
    if (!enabled || !checkConnectionCall_) {
      onBeat_.stop();
      checkConnection_.stop();
    } else if (!CheckConnectionRuns()) {
      // A timer already running keeps its beat.
      StartCheckConnection();
    }
    return;
  }
  if (!enabled || !blinkCalls_) {
    blink_.stop();
  } else if (!blink_.isActive()) {
    blink_.start();
  }
}

void WindowTimers::SetInterval(WindowTimer timer, int milliseconds) {
  // A running timer given an interval starts again from now, on its beat
  // when it keeps one.
  Of(timer).setInterval(milliseconds);
  // Only check-connection realigns to the beat; QTimer itself restarts any other running timer
  // from now.
  if (timer == WindowTimer::CheckConnection && beat_.count() > 0 && CheckConnectionRuns()) {
    StartCheckConnection();
  }
}

void WindowTimers::StopAll() {
  onBeat_.stop();
  checkConnection_.stop();
  blink_.stop();
}
