#include "control/GatheredWakeUps.h"

#include <sys/prctl.h>

void GatherWakeUpsOfThisThread(std::chrono::microseconds slack) {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(slack).count();
  // Best effort: without it the thread only wakes more often.
  ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(nanoseconds), 0, 0, 0);
}
