#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <vector>

#include "control/WindowTimers.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kBoundMs = 10000;
constexpr milliseconds kBeat{20};

// A timer of a window that keeps the station's beat, and when it ticked.
struct BeatTimer {
  BeatTimer() {
    timers.KeepBeat(kBeat);
    timers.SetInterval(WindowTimer::CheckConnection, static_cast<int>(kBeat.count()));
    timers.OnTicks([this] { ticks.push_back(Clock::now()); });
  }
  void Start() {
    startedAt = Clock::now();
    timers.SetEnabled(WindowTimer::CheckConnection, true);
  }

  WindowTimers timers;
  Clock::time_point startedAt;
  std::vector<Clock::time_point> ticks;
};

TEST(TicksOnABeat, NoTickComesBeforeOneIntervalFromItsStartAndTheTicksGoOn) {
  BeatTimer early;
  BeatTimer late;
  early.Start();
  QTest::qSleep(7);  // off the beat
  late.Start();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return early.ticks.size() >= 3 && late.ticks.size() >= 3; }, kBoundMs));
  for (const BeatTimer* timer : {&early, &late}) {
    EXPECT_GE(timer->ticks.front() - timer->startedAt, kBeat);
  }
}

// A slot that ends stops its ticks: a timer stopped, or given another
// interval, while it waits for its first beat does not tick for it.
TEST(TicksOnABeat, ATimerStoppedOrChangedBeforeItsFirstBeatDoesNotTickForIt) {
  BeatTimer stopped;
  BeatTimer changed;
  BeatTimer reference;
  stopped.Start();
  changed.Start();
  stopped.timers.SetEnabled(WindowTimer::CheckConnection, false);
  changed.timers.SetInterval(WindowTimer::CheckConnection, 60000);
  reference.Start();
  // Timers on one thread tick in the order they fall due: by the reference's
  // second tick, a first beat that was still set would have come.
  ASSERT_TRUE(QTest::qWaitFor([&] { return reference.ticks.size() >= 2; }, kBoundMs));
  EXPECT_TRUE(stopped.ticks.empty());
  EXPECT_TRUE(changed.ticks.empty());
}

}  // namespace
