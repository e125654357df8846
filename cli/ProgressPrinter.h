#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>

// Shows the progress of a download on the error stream: a bar redrawn in
// place on a terminal, a plain line every 10 % otherwise.
class ProgressPrinter {
 public:
  ProgressPrinter(std::ostream& err, bool terminal, std::function<std::int64_t()> bytesSent);

  // A download that should take plannedMilliseconds begins now.
  void Start(std::int64_t plannedMilliseconds);
  void Show(int percent);
  // Ends the bar's line.
  void Finish();

 private:
  std::ostream& err_;
  bool terminal_;
  std::int64_t plannedMilliseconds_ = 0;
  std::function<std::int64_t()> bytesSent_;
  std::chrono::steady_clock::time_point start_;
  int lastPrinted_ = -1;
  bool barShown_ = false;
};
