// Feeds arbitrary text through the whole load as the window runs it: line
// decoding and checks, placement, the tables of every target and the packets
// of every present area. A crash, a sanitizer report, or packets that do not
// carry exactly their area's bytes fail the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "control/HeadlessWindow.h"
#include "image/ImageRead.h"
#include "prepare/DownloadPlan.h"
#include "prepare/Generico.h"

namespace {

// The data bytes of the packets, read in order, are the area's bytes.
void CheckPackets(const MemoryArea& area, const PacketSet& packets) {
  std::size_t offset = 0;
  for (std::int64_t page = 0; page < packets.PageCount(); ++page) {
    for (int packet = 0; packet < device::kPacketsPerPage; ++packet) {
      const PacketBytes bytes = packets.Packet(page, packet);
      if (bytes[0] == 0) continue;
      for (int i = 0; i < bytes[1]; ++i) {
        if (offset >= area.data.size() || area.data[offset++] != bytes[2 + i]) std::abort();
      }
    }
  }
  if (offset != static_cast<std::size_t>(area.byteCount)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static char empty = 0;
  std::FILE* file =
      size > 0 ? fmemopen(const_cast<std::uint8_t*>(data), size, "rb") : fmemopen(&empty, 1, "r");
  if (file == nullptr) return 0;
  if (size == 0) std::fgetc(file);  // an empty file
  ImageFileLoad load = LoadImageStream(file, "fuzz.mot");
  std::fclose(file);

  Generico generico;
  HeadlessWindow window;
  generico.InitFrameA();
  const ImageReadResult result = CompleteImageRead(generico, window, std::move(load));
  if (result.status != kImageReadLoaded) return 0;
  for (int target = 0; target < device::kTargetCount; ++target) {
    generico.BuildTargetTable(target);
    PlanDownload(generico, target);
  }
  for (int area = 0; area < kAreaCount; ++area) {
    if (generico.MemoryAreas[area].byteCount > 0) {
      CheckPackets(generico.MemoryAreas[area], generico.AreaPackets[area]);
    }
  }
  return 0;
}
