/*
 * Commits a loaded image into Generico and prepares the download. A failed load returns 255 with
 * its failure before anything is touched. Otherwise areas 0 to 2 are copied and reported, counts
 * are set, target 0's table is built, and the packets of every counted area are built before
 * Inizializza_trasmissione.
 */
#include "control/ImageRead.h"

#include "control/WindowOperations.h"
#include "image/LoadReport.h"
#include "prepare/Generico.h"

namespace {
// The loader fills areas 0 to 2; areas 3 and 4 stay absent.
constexpr int kLoadedAreas = 3;
}  // namespace

ImageReadResult ImageRead(Generico& generico, WindowOperations& window,
                          const std::string& fileName) {
  return CompleteImageRead(generico, window, LoadImageFile(fileName));
}

ImageReadResult CompleteImageRead(Generico& generico, WindowOperations& window,
                                  ImageFileLoad load) {
  if (!load.image) return {kImageReadFailed, std::move(load.failure), {}};

  auto& areas = generico.MemoryAreas;
  for (int area = 0; area < kLoadedAreas; ++area) {
    areas[area] = std::move(load.image->areas[area]);
    // Each copied area starts with a zero count while the message is built. The loop after it sets
    // the count from the data size, and only for present areas.
    areas[area].byteCount = 0;
  }

  Message loaded{"File Corretto", DescribeLoad(areas, load.image->dropped, OperatorWording())};
  loaded.layout = Message::Details::Entries;  // one area or warning per line
  window.ShowMessage(loaded);

  for (MemoryArea& area : areas) {
    if (area.IsPresent()) area.byteCount = static_cast<std::int64_t>(area.data.size());
  }
  generico.BuildTargetTable(0);
  for (int area = 0; area < kAreaCount; ++area) {
    if (areas[area].byteCount != 0) generico.BuildAreaPackets(area);
  }
  Inizializza_trasmissione(window);
  return {kImageReadLoaded, {}, std::move(load.image->dropped)};
}
