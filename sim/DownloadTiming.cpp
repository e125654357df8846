#include "sim/DownloadTiming.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "prepare/ProgrammerProfile.h"

namespace {

constexpr const ProgrammerProfile& kProfile = kQz20Programmer;
// Ticks from FrameB to the first table row: the default rows, each with its
// pause tick, and the tick that switches to the table.
constexpr std::int64_t kTicksBeforeRows = 2 * kProfile.defaultRowsSent + 1;

double Milliseconds(Timestamp time) { return static_cast<double>(time.count()) / 1000.0; }

}  // namespace

DownloadTiming TimeDownload(const DecodedDownload& download) {
  DownloadTiming timing;
  const std::vector<Timestamp>& arrivals = download.writeArrivals;
  timing.writes = static_cast<std::int64_t>(arrivals.size());
  if (!arrivals.empty()) {
    timing.downloadMs = Milliseconds(download.lastByteArrival - arrivals.front());
  }

  std::vector<double> gaps;
  for (std::size_t i = 1; i < arrivals.size(); ++i) {
    gaps.push_back(Milliseconds(arrivals[i] - arrivals[i - 1]));
  }
  if (!gaps.empty()) {
    std::sort(gaps.begin(), gaps.end());
    const std::size_t count = gaps.size();
    timing.gapMinMs = gaps.front();
    timing.gapMaxMs = gaps.back();
    timing.gapMedianMs =
        count % 2 == 1 ? gaps[count / 2] : (gaps[count / 2 - 1] + gaps[count / 2]) / 2.0;
    // Nearest rank: the smallest gap that at least 99 % of the gaps do not exceed.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(count)));
    timing.gapP99Ms = gaps[std::max<std::size_t>(rank, 1) - 1];
  }

  timing.ticks = kTicksBeforeRows;
  for (const DecodedArea& area : download.areas) {
    timing.ticks += 1 + area.pages * kProfile.packetsPerPage;
  }
  timing.idealMs = static_cast<double>(timing.ticks * kProfile.downloadIntervalMs);
  return timing;
}
