// The floor this machine sets for any paced download: an idle precise QTimer
// at 20 ms, doing no work, for the given number of ticks. Prints the mean,
// median, p99 and max gap between ticks.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  const std::size_t ticks = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 500;
  std::vector<double> gaps;
  auto last = std::chrono::steady_clock::now();
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const auto now = std::chrono::steady_clock::now();
    gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    if (gaps.size() > ticks) QCoreApplication::quit();
  });
  timer.start();
  QCoreApplication::exec();
  gaps.erase(gaps.begin());
  double sum = 0;
  for (const double gap : gaps) sum += gap;
  std::sort(gaps.begin(), gaps.end());
  std::printf("idle 20 ms QTimer, %zu ticks: mean %.2f median %.2f p99 %.2f max %.2f ms\n",
              gaps.size(), sum / static_cast<double>(gaps.size()), gaps[gaps.size() / 2],
              gaps[gaps.size() * 99 / 100], gaps.back());
  return 0;
}
