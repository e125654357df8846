#include <gtest/gtest.h>

#include <random>

#include "control/HeadlessWindow.h"
#include "image/ImageRead.h"
#include "prepare/Generico.h"
#include "tests/support/SRecCat.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A firmware file made by srec_cat from random data laid out as the programmer
// expects: a run at 0x8000, two pieces of the high page, a run from 0x10000
// that the high page runs into. Each area must equal what srec_cat itself
// extracts for the area's address range.
TEST(SRecCatFiles, AreasEqualWhatSrecCatExtracts) {
  TempDir dir;
  dir.Write("run0.bin",
            std::string(reinterpret_cast<const char*>(RandomBytes(5000, 1).data()), 5000));
  const Bytes run0 = AsBytes(dir.Read("run0.bin"));
  const Bytes high0 = RandomBytes(16, 2);
  const Bytes high1 = RandomBytes(128, 3);
  const Bytes run1 = RandomBytes(3001, 4);
  dir.Write("high0.bin", std::string(high0.begin(), high0.end()));
  dir.Write("high1.bin", std::string(high1.begin(), high1.end()));
  dir.Write("run1.bin", std::string(run1.begin(), run1.end()));
  const std::string d = dir.Path().string() + "/";

  for (const int recordBytes : {16, 32, 64, 100, 250}) {
    for (const char* lineEnd : {"", "-crlf"}) {
      SCOPED_TRACE("record bytes " + std::to_string(recordBytes) + " " + lineEnd);
      const std::string file = d + "fw.mot";
      ASSERT_EQ(
          RunShell(std::string(SRecCatPath()) + " " + d + "run0.bin -binary -offset 0x8000 " + d +
                   "high0.bin -binary -offset 0xFD00 " + d + "high1.bin -binary -offset 0xFF80 " +
                   d + "run1.bin -binary -offset 0x10000 -o " + file +
                   " -motorola -address-length=3 -obs=" + std::to_string(recordBytes) + " " +
                   lineEnd),
          0);
      const std::string extract = std::string(SRecCatPath()) + " " + file;
      ASSERT_EQ(
          RunShell(extract + " -crop 0x8000 0xFD00 -offset -0x8000 -o " + d + "area0.bin -binary"),
          0);
      ASSERT_EQ(RunShell(extract + " -crop 0xFD00 0x10000 -fill 0xFF 0xFD00 0x10000" +
                         " -offset -0xFD00 -o " + d + "area1.bin -binary"),
                0);
      ASSERT_EQ(RunShell(extract + " -crop 0x10000 0x1000000 -offset -0x10000 -o " + d +
                         "area2.bin -binary"),
                0);

      Generico generico;
      HeadlessWindow window;
      const ImageReadResult result = ImageRead(generico, window, file);
      ASSERT_EQ(result.status, 0) << result.failure.Describe();
      EXPECT_TRUE(result.dropped.Empty());
      const auto& areas = generico.MemoryAreas;
      EXPECT_EQ(areas[0].startAddress, 0x8000);
      EXPECT_EQ(areas[1].startAddress, 0xFD00);
      EXPECT_EQ(areas[2].startAddress, 0x10000);
      EXPECT_EQ(areas[0].data, AsBytes(dir.Read("area0.bin")));
      EXPECT_EQ(areas[1].data, AsBytes(dir.Read("area1.bin")));
      EXPECT_EQ(areas[2].data, AsBytes(dir.Read("area2.bin")));
      EXPECT_EQ(areas[0].data, run0);
      EXPECT_EQ(areas[2].data, run1);
      EXPECT_EQ(areas[1].byteCount, 768);
    }
  }
}

}  // namespace
