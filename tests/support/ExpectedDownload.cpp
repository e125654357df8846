/*
 * Predicts the writes a download from the window makes for target 7, either from an already loaded
 * Generico or from an image that is first completed into one. Flatten joins such a sequence into
 * one byte vector for comparison with a raw stream.
 */
#include "tests/support/ExpectedDownload.h"

#include "control/HeadlessWindow.h"
#include "control/ImageRead.h"

std::vector<std::vector<std::uint8_t>> ExpectedDownloadWrites(const Generico& loaded) {
  // FrameB is fixed here as the header gives it for target 7, while DownloadWrites takes the
  // target byte from TargetCode.
  std::vector<std::vector<std::uint8_t>> writes = {{0x42, 0x01, 0x08, 0x00}};
  const TargetTable defaults = DefaultTargetTable(7);
  for (int row = 0; row < 4; ++row) writes.emplace_back(defaults[row].begin(), defaults[row].end());
  const BuiltTargetTable table = BuildTable(7, loaded.MemoryAreas);
  for (int area = 0; area < table.rowCount; ++area) {
    writes.emplace_back(table.table[area].begin(), table.table[area].end());
    // Uses the packets the load already built rather than packetizing the area again, so the
    // expectation follows what the loader stored.
    const PacketSet& packets = loaded.AreaPackets[area];
    for (std::int64_t page = 0; page < packets.PageCount(); ++page) {
      for (int packet = 0; packet < 5; ++packet) {
        const auto bytes = packets.Packet(page, packet);
        writes.emplace_back(bytes.begin(), bytes.end());
      }
    }
    // FrameA is written as a literal here, not taken from kQz20Programmer.
    if (area == 0 || area == 4) writes.push_back({0x41, 0x01, 0x00, 0x00, 0x00, 0x00});
  }
  return writes;
}

std::vector<std::uint8_t> Flatten(const std::vector<std::vector<std::uint8_t>>& writes) {
  std::vector<std::uint8_t> bytes;
  for (const auto& write : writes) bytes.insert(bytes.end(), write.begin(), write.end());
  return bytes;
}

std::vector<std::vector<std::uint8_t>> ExpectedDownloadWrites(const LoadedImage& image) {
  Generico generico;
  HeadlessWindow window;
  // The image goes in with an empty second member; any status other than loaded gives an empty
  // expectation, which a test comparing writes sees as a mismatch.
  if (CompleteImageRead(generico, window, {image, {}}).status != kImageReadLoaded) return {};
  return ExpectedDownloadWrites(generico);
}
