#pragma once

#include <chrono>

// Every slot of a station wakes its thread for each of its ticks. Given a
// slack, the kernel wakes together the threads whose timers fall due within
// it, with one interrupt, instead of one after the other: a tick may come up
// to the slack late, and a precise timer's next tick does not move with it.
// Applies to the calling thread only.
void GatherWakeUpsOfThisThread(std::chrono::microseconds slack);
