// The station window's own cost on real ports: a round on the programmers
// given with --port, started as the operator starts it (Return on the scan
// field). Prints, per slot, the time from the key press to the first byte
// handed to its port ("V") and to the first byte of its stream, and the CPU
// time of the whole process (window and slot threads) and of the window's own
// thread during the round, and what each write of the stream cost the slot's
// thread. With --emulated, each port has an emulated 57600-baud adapter below
// the serial port. With --bare the writes are not measured and only the CPU
// is printed: the window's own.
//
//   qz20-bench-station-window FILE.mot --port DEV [--port DEV ...] --log FILE [--emulated] [--bare]
#include <sys/resource.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/MeasuredLink.h"
#include "control/PlainEventLoops.h"
#include "prepare/ProgrammerProfile.h"
#include "station/StationStartup.h"
#include "stationui/StationWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  std::optional<MeasuredStation> station = StartMeasuredStation(argc, argv);
  if (!station) return 1;
  StationStartup& startup = station->startup;
  const StationOptions& options = station->bench.station;
  const std::size_t slots = startup.slots.size();
  const WriteCosts& costs = *station->costs;
  const SlotPortFactory& ports = station->ports;

  PlainEventLoopsForNewThreads();  // as qz20-station does
  StationWindow window(std::move(startup), options, ports);
  window.resize(1366, 700);
  window.show();
  // As an operator presses Start: once the window has settled and its slots
  // have made their ports ready.
  QTimer::singleShot(2000, [&] {
    auto* scan = window.findChild<QLineEdit*>("scanField");
    const double processBefore = CpuSeconds(RUSAGE_SELF);
    const double windowBefore = CpuSeconds(RUSAGE_THREAD);
    const Clock::time_point pressed = Clock::now();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(scan, &press);

    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, [&, poll, processBefore, windowBefore, pressed] {
      if (window.RoundRunning()) return;
      poll->stop();
      const double wall = Ms(Clock::now() - pressed) / 1000.0;
      const double process = CpuSeconds(RUSAGE_SELF) - processBefore;
      const double own = CpuSeconds(RUSAGE_THREAD) - windowBefore;
      if (station->bench.bare) {
        std::printf(
            "bare round (no measures): %.2f s wall; CPU of the process %.2f s (%.1f %% of one "
            "core), of the window's thread %.2f s (%.1f %%)\n",
            wall, process, process / wall * 100, own, own / wall * 100);
        std::printf("exit status %d\n", window.ExitStatus());
        QApplication::quit();
        return;
      }
      std::vector<double> toV;
      std::vector<double> toStream;
      for (std::size_t slot = 0; slot < slots; ++slot) {
        toV.push_back(Ms(costs.FirstAny(slot) - pressed));
        toStream.push_back(Ms(costs.FirstStream(slot) - pressed));
        std::printf("slot %2zu: first byte (\"V\") %7.1f ms, first byte of the stream %7.1f ms\n",
                    slot + 1, toV.back(), toStream.back());
      }
      const auto [vMin, vMax] = std::minmax_element(toV.begin(), toV.end());
      const auto [sMin, sMax] = std::minmax_element(toStream.begin(), toStream.end());
      std::printf("Start to \"V\": %.1f to %.1f ms; Start to the stream: %.1f to %.1f ms\n", *vMin,
                  *vMax, *sMin, *sMax);
      std::printf(
          "round %.2f s wall; CPU of the process %.2f s (%.1f %% of one core), of the "
          "window's thread %.2f s (%.1f %%)\n",
          wall, process, process / wall * 100, own, own / wall * 100);
      std::printf("the stream's %s\n", CostSummary(costs.StreamCosts()).c_str());
      std::printf("exit status %d\n", window.ExitStatus());
      QApplication::quit();
    });
    poll->start(100);
  });
  QApplication::exec();
  return window.ExitStatus();
}
