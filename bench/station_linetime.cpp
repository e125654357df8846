// The station in process, each slot on a link that holds every write for its
// time on a 57600-baud line, as a real adapter's drain does: does every slot
// keep its 20 ms pace when sixteen of them run at once?
//   qz20-bench-station-linetime FILE.mot [SLOTS]
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

#include "sim/DownloadTiming.h"
#include "sim/LineTimeLink.h"
#include "sim/StreamDecoder.h"
#include "station/Station.h"

namespace {

// Returns the whole process's user and system CPU time, in seconds.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// How the device would have timed the writes of one slot.
DownloadTiming TimeWrites(const std::vector<LineTimeLink::TimedWrite>& writes) {
  StreamDecoder decoder;
  // Times run from the slot's first write, so its list of writes must not be empty. Each stamp is
  // shifted by one Timestamp unit.
  const auto first = writes.front().began;
  for (const LineTimeLink::TimedWrite& write : writes) {
    decoder.Feed(write.bytes,
                 std::chrono::duration_cast<Timestamp>(write.began - first) + Timestamp(1));
  }
  decoder.Finish();
  const DecodedStream& stream = decoder.Stream();
  // Without a decoded download the timing is all defaults; otherwise only the last download is
  // timed.
  return stream.downloads.empty() ? DownloadTiming{} : TimeDownload(stream.downloads.back());
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE.mot [SLOTS]\n", argv[0]);
    return 64;
  }
  // SLOTS defaults to 16 when not given.
  const int count = argc > 2 ? std::atoi(argv[2]) : 16;
  FirmwareRead read = ReadStationFirmware(argv[1], {}, false);
  if (!read.firmware) {
    std::fprintf(stderr, "%s\n", read.error.c_str());
    return 2;
  }
  const auto firmware = std::make_shared<const StationFirmware>(std::move(*read.firmware));

  std::vector<SlotSetup> setups;
  // Each port is named by its slot number, "1" to count. The factory parses the name back to file
  // that slot's link in the map.
  for (int slot = 1; slot <= count; ++slot) setups.push_back({"slot", std::to_string(slot)});
  std::mutex mutex;
  std::map<int, LineTimeLink*> links;
  const auto ports = [&](const SlotSetup& setup) {
    auto link = std::make_unique<LineTimeLink>();
    // The links map is written here under the lock and read only after the event loop ends.
    const std::lock_guard lock(mutex);
    links[std::stoi(setup.port)] = link.get();
    // The raw pointer kept in links stays usable while the station holds the moved link, which is
    // until main returns.
    return SlotPort{std::make_unique<SinglePortDiscovery>(), std::move(link), setup.port, {}};
  };
  std::map<int, SlotOutcome> outcomes;
  StationListener listener;
  listener.slotEnded = [&](int slot, const SlotOutcome& outcome) { outcomes[slot] = outcome; };
  // The end of the round quits the event loop, so exec returns and the report starts.
  listener.roundEnded = [&](int) { QCoreApplication::quit(); };
  Station station(
      setups, firmware, ports, [](const SlotRecord&, std::string&) { return true; }, listener);

  const double cpuBefore = CpuSeconds();
  const auto began = std::chrono::steady_clock::now();
  // A zero-delay shot starts the round only once exec is running the event loop.
  QTimer::singleShot(0, [&] { station.StartRound({}); });
  QCoreApplication::exec();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const double cpu = CpuSeconds() - cpuBefore;

  double worstRatio = 0;
  double worstP99 = 0;
  double idealMs = 0;
  for (int slot = 1; slot <= count; ++slot) {
    const DownloadTiming timing = TimeWrites(links.at(slot)->Writes());
    // Every slot has the same firmware, so the last slot's ideal serves for the round's ratio
    // below.
    idealMs = timing.idealMs;
    // For example, a 10100 ms download against a 10000 ms ideal gives 1.01, printed as +1.00 %.
    const double ratio = timing.downloadMs / timing.idealMs;
    worstRatio = std::max(worstRatio, ratio);
    worstP99 = std::max(worstP99, timing.gapP99Ms);
    std::printf(
        "slot %2d  %-5s  download %7.0f ms  ideal %7.0f ms  %+6.2f %%  gap median %5.2f "
        "p99 %6.2f max %6.2f ms\n",
        slot, ResultWord(outcomes[slot].result), timing.downloadMs, timing.idealMs,
        (ratio - 1) * 100, timing.gapMedianMs, timing.gapP99Ms, timing.gapMaxMs);
  }
  std::printf(
      "worst slot %+.2f %% of its ideal (goal within 1 %%), worst p99 gap %.2f ms "
      "(goal <= 25)\n",
      (worstRatio - 1) * 100, worstP99);
  // For example, a 10.2 s round over a 10000 ms ideal prints 1.020.
  std::printf(
      "round wall %.2f s = %.3f x one slot's ideal (goal <= 1.02); the round includes "
      "identification (two 100 ms ticks and the read)\n",
      wall, wall * 1000 / idealMs);
  // The CPU share of one core is cpu over wall: 0.5 s over 10 s prints 5.0 %.
  std::printf("CPU %.2f s of %.2f s wall: %.1f %% of one core (goal <= 10 %%)\n", cpu, wall,
              cpu / wall * 100);
  return 0;
}
