/*
 * Test helpers that load firmware images the way the window does and predict or decode the serial
 * stream of a download. LoadLines writes mot::File text into a temporary directory and passes the
 * path to LoadWithImageRead, which runs ImageRead against a fresh Generico and a headless window.
 * DownloadWrites rebuilds the expected write sequence from memory areas with the project's own
 * table and packet builders. DecodeAll runs a StreamDecoder over a whole byte stream in one pass.
 */
#include "tests/sim/SimTestImages.h"

#include <gtest/gtest.h>

#include "control/HeadlessWindow.h"
#include "control/ImageRead.h"
#include "sim/StreamDecoder.h"
#include "tests/support/MotText.h"

namespace simtest {

Generico LoadWithImageRead(const std::string& file) {
  Generico generico;
  HeadlessWindow window;
  const ImageReadResult result = ImageRead(generico, window, file);
  // EXPECT rather than ASSERT, so a failed load is reported but the Generico is still returned and
  // the test goes on with it.
  EXPECT_EQ(result.status, kImageReadLoaded) << result.failure.Describe();
  return generico;
}

Generico LoadLines(const TempDir& dir, const std::vector<std::string>& lines) {
  return LoadWithImageRead(dir.Write("fw.mot", mot::File(lines)));
}

Writes DownloadWrites(const MemoryAreaArray& areas, int target) {
  Writes writes = {{kQz20Programmer.frameBMark, kQz20Programmer.frameBVersion,
                    kQz20Programmer.TargetCode(target), 0}};
  const TargetTable defaults = DefaultTargetTable(target);
  // Default rows 0 to 3 are written before any area row, whatever areas are present.
  for (int row = 0; row < 4; ++row) writes.emplace_back(defaults[row].begin(), defaults[row].end());
  const BuiltTargetTable table = BuildTable(target, areas);
  for (int area = 0; area < table.rowCount; ++area) {
    writes.emplace_back(table.table[area].begin(), table.table[area].end());
    const PacketSet packets = PacketizeArea(areas[area].data);
    for (std::int64_t page = 0; page < packets.PageCount(); ++page) {
      for (int packet = 0; packet < kQz20Programmer.packetsPerPage; ++packet) {
        const auto bytes = packets.Packet(page, packet);
        writes.emplace_back(bytes.begin(), bytes.end());
      }
    }
    // FrameA follows only areas 0 and 4, and only when table.rowCount reaches that area.
    if (area == 0 || area == 4)
      writes.emplace_back(kQz20Programmer.frameA.begin(), kQz20Programmer.frameA.end());
  }
  return writes;
}

DecodedStream DecodeAll(const Bytes& stream) {
  StreamDecoder decoder;
  // Every byte arrives at the same timestamp in a single Feed, and Finish runs before Stream is
  // read.
  decoder.Feed(stream, Timestamp{0});
  decoder.Finish();
  return decoder.Stream();
}

std::vector<std::string> ThreeAreaLines() {
  // 300 bytes from 0x8000 in records of 32 bytes gives nine full records and a tenth of 12 bytes.
  std::vector<std::string> lines = mot::Run(0x8000, 0x8000 + 300, 32);
  for (const auto& more : {mot::Run(0xFD00, 0xFD10, 16), mot::Run(0x10000, 0x10000 + 700, 40)}) {
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

}  // namespace simtest
