/*
 * Draws download progress from the percent values the caller passes, reading the bytes sent
 * through the callback only when a line is actually printed. The time left is the planned duration
 * minus the time since Start, so Start should come before the first Show; Finish closes the bar's
 * line.
 */
#include "cli/ProgressPrinter.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
constexpr int kBarWidth = 30;
}

ProgressPrinter::ProgressPrinter(std::ostream& err, bool terminal,
                                 std::function<std::int64_t()> bytesSent)
    : err_(err),
      terminal_(terminal),
      bytesSent_(std::move(bytesSent)),
      start_(std::chrono::steady_clock::now()) {}

void ProgressPrinter::Start(std::int64_t plannedMilliseconds) {
  plannedMilliseconds_ = plannedMilliseconds;
  start_ = std::chrono::steady_clock::now();
  lastPrinted_ = -1;
}

void ProgressPrinter::Show(int percent) {
  percent = std::clamp(percent, 0, 100);
  // Off a terminal, a line is printed only when the tens digit changes: after 10, 13 is skipped
  // and 20 printed. The first call always prints, since lastPrinted_ starts at -1.
  if (!terminal_ && percent / 10 == lastPrinted_ / 10 && lastPrinted_ >= 0) return;
  if (percent == lastPrinted_) return;
  lastPrinted_ = percent;

  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // Held at zero once the download runs past its plan.
  const double left = std::max(0.0, plannedMilliseconds_ / 1000.0 - elapsed);
  char line[160];
  if (terminal_) {
    // Integer division: 50 % fills 15 of the 30 cells.
    const int filled = percent * kBarWidth / 100;
    std::snprintf(line, sizeof line, "\r[%s%s] %3d%%  %lld bytes  %.1f s elapsed  %.1f s left ",
                  std::string(static_cast<std::size_t>(filled), '#').c_str(),
                  std::string(static_cast<std::size_t>(kBarWidth - filled), '.').c_str(), percent,
                  static_cast<long long>(bytesSent_()), elapsed, left);
    barShown_ = true;
    err_ << line << std::flush;
  } else {
    std::snprintf(line, sizeof line, "%3d%%  %lld bytes  %.1f s elapsed  %.1f s left\n", percent,
                  static_cast<long long>(bytesSent_()), elapsed, left);
    err_ << line << std::flush;
  }
}

void ProgressPrinter::Finish() {
  if (barShown_) err_ << '\n';
  barShown_ = false;
}
