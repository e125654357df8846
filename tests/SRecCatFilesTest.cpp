#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "control/HeadlessWindow.h"
#include "control/ImageRead.h"
#include "fuzz/LoadProperties.h"
#include "prepare/Generico.h"
#include "tests/support/MotText.h"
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

// The same text with a lone CR ending each line.
std::string WithCrLineEnds(std::string text) {
  std::erase(text, '\r');
  std::replace(text.begin(), text.end(), '\n', '\r');
  return text;
}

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

      // The file as srec_cat wrote it, and its twin with a lone CR ending each line.
      const std::string crTwin = dir.Write("fw-cr.mot", WithCrLineEnds(dir.Read("fw.mot")));
      for (const std::string& loaded : {file, crTwin}) {
        SCOPED_TRACE(loaded);
        Generico generico;
        HeadlessWindow window;
        const ImageReadResult result = ImageRead(generico, window, loaded);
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
}

// srec_cat records, pieces in the order given, between a header and an end record.
std::string PiecesFile(std::initializer_list<std::vector<std::string>> pieces) {
  std::vector<std::string> records;
  for (const auto& piece : pieces) records.insert(records.end(), piece.begin(), piece.end());
  records.push_back("S8040080007B");
  return mot::FileWithoutEnd(records);
}

// Small real files that exercise every way the layout rules leave data out or
// move it, checked for the properties of every load: each S2 byte placed or
// reported, packets that carry exactly the areas, and no one-character damage
// of a data line that changes the image in silence (every such change is tried).
TEST(SRecCatFiles, EveryByteIsPlacedOrReportedAndDamageShows) {
  using mot::SRecCatRecords;
  using Kind = DroppedData::Kind;
  const struct {
    const char* name;
    std::string text;
    std::vector<Kind> kinds;  // of the report's entries
  } files[] = {
      {"three areas with a carry-over",
       PiecesFile({SRecCatRecords(0x8000, 0x8040, 16), SRecCatRecords(0xFD00, 0xFD10, 16),
                   SRecCatRecords(0xFFF0, 0x10050, 32)}),
       {}},
      {"a tenth high-page record past 0xFFFF, a relocated run, a later run, S1 records",
       PiecesFile({SRecCatRecords(0x8000, 0x8020, 16), SRecCatRecords(0xFD00, 0xFD90, 16),
                   SRecCatRecords(0xFFF0, 0x10010, 32), SRecCatRecords(0x20000, 0x20020, 16),
                   SRecCatRecords(0x9000, 0x9020, 16, 2), SRecCatRecords(0x30000, 0x30020, 16)}),
       {Kind::ExtraHighPageRecord, Kind::LaterRun}},
      {"a run at address 0, a replaced carry-over, overlapping high-page records, S3 records, "
       "CR line ends",
       WithCrLineEnds(
           PiecesFile({SRecCatRecords(0x0000, 0x0020, 16), SRecCatRecords(0xFFF0, 0x10010, 32),
                       SRecCatRecords(0xFFE0, 0x10010, 48), SRecCatRecords(0x19000, 0x19010, 16, 4),
                       SRecCatRecords(0x10010, 0x10030, 16)})),
       {Kind::ReplacedCarryOver, Kind::OverwrittenHighPage, Kind::RunAtAddressZero}},
      // Every byte at its own address: an area inside a page is sent from the
      // page, the same addresses twice are reported, and so are data on the
      // header line and a missing end record.
      {"reset vectors at 0xFFC0 and a second run inside the first one's last page",
       PiecesFile({SRecCatRecords(0x8000, 0x8154, 32), SRecCatRecords(0xFFC0, 0x10000, 16),
                   SRecCatRecords(0x8160, 0x8200, 32)}),
       {}},
      {"area 0 running into the high page with other bytes",
       PiecesFile({SRecCatRecords(0xFCF0, 0xFD10, 32), SRecCatRecords(0xFD00, 0xFD20, 16)}),
       {}},
      {"a data record on the header line, no end record",
       [] {
         std::string text;
         for (const std::string& line : SRecCatRecords(0x8000, 0x8080, 32)) text += line + "\n";
         return text;
       }(),
       {Kind::DataOnHeaderLine}},
      // Found by the fuzzer: the type of a one-byte S2 record damaged to 3 made
      // a valid S3 record without data, and the byte vanished in silence.
      {"a one-byte record beside a record announcing no data",
       mot::File({"S2030006F6", "S205000080007A"}),
       {Kind::AreaInPageZero}},
      // Found by the fuzzer too: damaged to 7, the same record made an S7 of
      // its normal length, silent in a file that also held an S3 record.
      {"a one-byte record beside an S3 record announcing no data",
       mot::File({"S3030006F6", "S205000080007A"}),
       {Kind::AreaInPageZero}},
      // And beside an S3 record with data, the file's only S2 record damaged
      // to 7 makes a plausible S3 file: its image holds no data then, which
      // every download refuses before sending anything.
      {"the only one-byte S2 record beside an S3 record with data",
       mot::File({"S3080080040506070859", "S205800000007A"}),
       {}},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    ImageFileLoad load = load_properties::LoadText(file.text);
    ASSERT_TRUE(load.image) << load.failure.Describe();
    std::vector<Kind> kinds;
    for (const DroppedData& entry : load.image->dropped.listed) kinds.push_back(entry.kind);
    EXPECT_EQ(kinds, file.kinds);
    EXPECT_EQ(load_properties::CheckLoad(file.text, *load.image), std::nullopt);

    Generico generico;
    HeadlessWindow window;
    ASSERT_EQ(CompleteImageRead(generico, window, std::move(load)).status, kImageReadLoaded);
    EXPECT_EQ(load_properties::CheckPackets(generico), std::nullopt);
    EXPECT_EQ(load_properties::CheckDataLineDamage(file.text, SIZE_MAX), std::nullopt);
  }
}

}  // namespace
