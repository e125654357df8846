// The station's engine in process, on the ports given with --port, as
// `qz20-cli station` runs one round: on pseudo-terminals as they are, or with
// --emulated on each port an emulated 57600-baud adapter below the serial
// port (its queue and drain answer at the line's rate, as a USB adapter's
// do). Prints the time from the round's start to each slot's first byte ("V")
// and to the first byte of its stream, what each write of the stream cost the
// slot's thread (CPU time and wake-ups), the round's wall time against one
// slot's ideal, and the CPU of the process. The pace comes from the host's
// write record (QZ20_WRITE_RECORD), judged by host_pace.py.
//
// With --bare the writes are not measured and only the round's wall time and
// the process's CPU are printed: qz20's own CPU (run it without the record).
//
//   qz20-bench-station-ports FILE.mot --port DEV [--port DEV ...] --log FILE [--emulated] [--bare]
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/MeasuredLink.h"
#include "control/HeadlessWindow.h"
#include "control/ImageRead.h"
#include "control/PlainEventLoops.h"
#include "prepare/DownloadPlan.h"
#include "prepare/Generico.h"
#include "prepare/ProgrammerProfile.h"
#include "station/RoundRunner.h"
#include "station/StationStartup.h"

namespace {

using Clock = std::chrono::steady_clock;

// One slot's ideal: every tick of the download's plan at its interval.
double IdealMs(const StationFirmware& firmware) {
  Generico generico;
  HeadlessWindow window;
  CompleteImageRead(generico, window, {firmware.image, {}});
  return static_cast<double>(
      PlanDownload(generico, kQz20Programmer.modemTarget, kQz20Programmer).Milliseconds());
}

}  // namespace

int main(int argc, char* argv[]) {
  PlainEventLoopsForNewThreads();  // as qz20-cli does
  QCoreApplication application(argc, argv);
  std::optional<MeasuredStation> station = StartMeasuredStation(argc, argv);
  if (!station) return 1;
  StationStartup& startup = station->startup;
  const bool emulated = station->bench.emulated;
  const std::size_t slots = startup.slots.size();
  const WriteCosts& costs = *station->costs;
  const SlotPortFactory& ports = station->ports;

  const double idealMs = IdealMs(*startup.firmware);
  int failed = 0;
  RoundRunner::Listener listener;
  listener.slotEnded = [&](int, const SlotOutcome& outcome) {
    if (!outcome.Sent()) ++failed;
  };
  listener.runEnded = [] { QCoreApplication::quit(); };
  RoundRunner runner(startup.slots, startup.firmware, *startup.log, ports, {1, false}, listener);

  Clock::time_point started;
  double cpuBefore = 0;
  // The round starts as a line's trigger starts it (`--repeat`): once the
  // station is up and its slots have made their ports ready.
  QTimer::singleShot(2000, [&] {
    cpuBefore = CpuSeconds(RUSAGE_SELF);
    started = Clock::now();
    runner.Trigger({});
  });
  QCoreApplication::exec();
  const double wall = Ms(Clock::now() - started) / 1000.0;
  const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;

  const char* kind = emulated ? "emulated 57600-baud adapters" : "pseudo-terminals";
  if (station->bench.bare) {
    std::printf(
        "%s, %zu slots, %d failed, bare (no measures, no host's record): round wall %.2f s; CPU "
        "%.2f s: %.1f %% of one core\n",
        kind, slots, failed, wall, cpu, cpu / wall * 100);
    return failed == 0 ? 0 : 4;
  }
  std::vector<double> toV;
  std::vector<double> toStream;
  for (std::size_t slot = 0; slot < slots; ++slot) {
    toV.push_back(Ms(costs.FirstAny(slot) - started));
    toStream.push_back(Ms(costs.FirstStream(slot) - started));
  }
  const auto [vMin, vMax] = std::minmax_element(toV.begin(), toV.end());
  const auto [sMin, sMax] = std::minmax_element(toStream.begin(), toStream.end());
  std::printf("%s, %zu slots, %d failed\n", kind, slots, failed);
  std::printf("  start to \"V\" %.1f to %.1f ms; start to the stream %.1f to %.1f ms\n", *vMin,
              *vMax, *sMin, *sMax);
  std::printf("  the stream's %s\n", CostSummary(costs.StreamCosts()).c_str());
  std::printf(
      "  round wall %.2f s = %.3f x one slot's ideal; CPU %.2f s: %.1f %% of one core, the host's "
      "record and the measures of each write included\n",
      wall, wall * 1000 / idealMs, cpu, cpu / wall * 100);
  return failed == 0 ? 0 : 4;
}
