/*
 * Tests StreamDecoder on byte streams built the way a host downloads. ExpectedDownloadWrites or
 * DownloadWrites give one download as a list of writes, and Flatten joins them. DecodeAll, or a
 * StreamDecoder fed piece by piece with timestamps and then finished, yields a DecodedStream of
 * downloads, FrameB codes, counts and violations. The tests check several things: clean downloads
 * rebuild the loaded areas; each injected fault is named with its place or byte offset; decoding
 * recovers after a lost packet or a pause; and random input keeps the violation list bounded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <random>

#include "sim/StreamDecoder.h"
#include "tests/sim/SimTestImages.h"
#include "tests/support/ExpectedDownload.h"
#include "tests/support/MotText.h"
#include "tests/support/SRecCat.h"

namespace {

using namespace simtest;
using namespace std::chrono_literals;

// Decoded areas must be exactly the present areas of the image, each at its own index. Each must
// start at its page (start & ~0xFF), have the page count for its data size and hold equal bytes.
// The count is asserted first, so a missing area stops the check early.
void ExpectAreasEqual(const DecodedDownload& download, const MemoryAreaArray& image) {
  int present = 0;
  for (const MemoryArea& area : image) present += area.IsPresent() ? 1 : 0;
  ASSERT_EQ(static_cast<int>(download.areas.size()), present);
  for (const DecodedArea& area : download.areas) {
    // The decoded index selects the image area to compare with.
    const MemoryArea& expected = image[static_cast<std::size_t>(area.index)];
    EXPECT_EQ(area.StartAddress(), expected.startAddress & ~0xFF) << "area " << area.index;
    EXPECT_EQ(area.pages, PageCountOf(static_cast<std::int64_t>(expected.data.size())));
    EXPECT_EQ(area.data, expected.data) << "area " << area.index;
  }
}

// Joins every listed violation, one per line, both for failure messages and for substring
// searches.
std::string ViolationText(const DecodedStream& stream) {
  return std::accumulate(stream.violations.begin(), stream.violations.end(), std::string(),
                         [](std::string all, const std::string& v) { return all + v + "\n"; });
}

// Images the host sends, each decoded from the writes a download from the
// window puts on the wire: nothing is reported and every area comes back.
TEST(SimStreamDecoder, DownloadsFromTheWindowDecodeToTheLoadedAreas) {
  // The cases probe packet edges. The 300-byte image fills page 0 and leaves 44 bytes for packet 0
  // of page 1, under a packet's 60. The three-area file from srec_cat must decode the same as the
  // hand-written one.
  TempDir dir;
  const std::string d = dir.Path().string() + "/";
  ASSERT_TRUE(MakeThreeAreaFile(d + "srec.mot"));
  const struct {
    const char* name;
    std::string file;
    int areas;
  } cases[] = {
      {"one byte", dir.Write("one.mot", mot::File({mot::S2(0x8000, {0xAB})})), 1},
      {"exactly one page", dir.Write("256.mot", mot::File(mot::Run(0x8000, 0x8100, 32))), 1},
      {"partial packet 0 of page 1", dir.Write("300.mot", mot::File(mot::Run(0x8000, 0x812C, 32))),
       1},
      {"partial packet 4", dir.Write("500.mot", mot::File(mot::Run(0x8010, 0x8204, 50))), 1},
      {"exactly two pages", dir.Write("512.mot", mot::File(mot::Run(0x8000, 0x8200, 64))), 1},
      {"areas 0 to 2", dir.Write("three.mot", mot::File(ThreeAreaLines())), 3},
      {"srec_cat, areas 0 to 2", d + "srec.mot", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Generico loaded = LoadWithImageRead(c.file);
    const DecodedStream stream = DecodeAll(Flatten(ExpectedDownloadWrites(loaded)));
    EXPECT_EQ(stream.violationCount, 0) << ViolationText(stream);
    // In these downloads FrameB carries code 8 and the decoded target is 7.
    EXPECT_EQ(stream.framesB, std::vector<int>{8});
    ASSERT_EQ(stream.downloads.size(), 1u);
    const DecodedDownload& download = stream.downloads[0];
    EXPECT_TRUE(download.complete);
    EXPECT_EQ(download.target, 7);
    EXPECT_EQ(download.defaultRows, 4);
    EXPECT_EQ(download.framesA, 1);
    EXPECT_EQ(static_cast<int>(download.rows.size()), c.areas);
    // Rows must match, byte for byte, the table BuildTable makes for target 7 from the same areas.
    const BuiltTargetTable table = BuildTable(7, loaded.MemoryAreas);
    for (std::size_t row = 0; row < download.rows.size(); ++row) {
      EXPECT_EQ(download.rows[row], table.table[row]);
    }
    ExpectAreasEqual(download, loaded.MemoryAreas);
  }
}

// Five areas and targets other than 7: rows 3 and 4 have their own check
// byte, FrameA follows area 4 too, and entries and sequence pages follow k.
TEST(SimStreamDecoder, EveryTargetAndFiveAreas) {
  // The sizes 768 and 256 are whole pages, 1 is a single byte and 61 is one more than a packet
  // holds. 0x20080 starts mid-page.
  MemoryAreaArray areas;
  const std::int64_t starts[] = {0x8000, 0xFD00, 0x10000, 0x20080, 0x30000};
  const std::int64_t sizes[] = {700, 768, 1, 256, 61};
  // All five areas are filled, so none is absent and every row and FrameA position is exercised.
  for (int index = 0; index < kAreaCount; ++index) {
    areas[index].startAddress = starts[index];
    areas[index].data = mot::BytesAt(starts[index], sizes[index]);
    areas[index].byteCount = sizes[index];
  }
  // Runs every target from 0 up to one below targetCount.
  for (int target = 0; target < kQz20Programmer.targetCount; ++target) {
    SCOPED_TRACE("target " + std::to_string(target));
    const DecodedStream stream = DecodeAll(Flatten(DownloadWrites(areas, target)));
    EXPECT_EQ(stream.violationCount, 0) << ViolationText(stream);
    ASSERT_EQ(stream.downloads.size(), 1u);
    EXPECT_EQ(stream.downloads[0].target, target);
    EXPECT_EQ(stream.downloads[0].framesA, 2);
    EXPECT_TRUE(stream.downloads[0].complete);
    ExpectAreasEqual(stream.downloads[0], areas);
  }
}

// Probes, target choices and two downloads in one session.
TEST(SimStreamDecoder, SeveralDownloadsInOneSession) {
  // The stream holds a probe, a FrameB with code 3 and no download after it, the first download, a
  // second probe, and the second download.
  TempDir dir;
  const Generico first = LoadLines(dir, ThreeAreaLines());
  const Generico second = LoadLines(dir, mot::Run(0x9000, 0x9000 + 1000, 32));
  Bytes stream = {'V'};
  for (const auto& part : {Bytes{0x42, 0x01, 0x03, 0x00}, Flatten(ExpectedDownloadWrites(first)),
                           Bytes{'V'}, Flatten(ExpectedDownloadWrites(second))}) {
    stream.insert(stream.end(), part.begin(), part.end());
  }
  StreamDecoder decoder;
  // Fed in bursts that cut through rows and packets, as a line delivers them.
  int commands = 0;
  // Bursts of 37 bytes match neither a 9-byte row nor a 62-byte packet, so cuts fall at varying
  // places inside both.
  for (std::size_t at = 0; at < stream.size(); at += 37) {
    const std::size_t count = std::min<std::size_t>(37, stream.size() - at);
    // All bursts share timestamp 0, so no pause separates the downloads and the decoder must split
    // them by content alone. Feed's returns add up to the two probes.
    commands += decoder.Feed(std::span(stream).subspan(at, count), Timestamp{0});
  }
  decoder.Finish();
  const DecodedStream& decoded = decoder.Stream();
  EXPECT_EQ(commands, 2);
  EXPECT_EQ(decoded.identifyCommands, 2);
  EXPECT_EQ(decoded.bytesReceived, static_cast<std::int64_t>(stream.size()));
  EXPECT_EQ(decoded.framesB, (std::vector<int>{3, 8, 8}));
  EXPECT_EQ(decoded.violationCount, 0) << ViolationText(decoded);
  ASSERT_EQ(decoded.downloads.size(), 2u);
  EXPECT_TRUE(decoded.downloads[0].complete);
  EXPECT_TRUE(decoded.downloads[1].complete);
  ExpectAreasEqual(decoded.downloads[0], first.MemoryAreas);
  ExpectAreasEqual(decoded.downloads[1], second.MemoryAreas);
}

// Where the writes of the three-area download lie.
struct Layout {
  explicit Layout(const Writes& writes) {
    for (std::size_t i = 5; i < writes.size(); ++i) {
      if (writes[i].size() == 9) rows.push_back(i);
      if (writes[i].size() == 6) frameA = i;
    }
  }
  // A write's byte offset in the flattened stream is the sum of the sizes of the writes before it;
  // violations quote such offsets.
  std::int64_t OffsetOf(const Writes& writes, std::size_t write) const {
    std::int64_t offset = 0;
    for (std::size_t i = 0; i < write; ++i) offset += static_cast<std::int64_t>(writes[i].size());
    return offset;
  }
  std::vector<std::size_t> rows;
  std::size_t frameA = 0;
};

// The check byte is recomputed for the row's index after an edit, so only the intended fault is
// reported and not a check byte error as well.
void FixCheckByte(Bytes& row, int index) {
  TableRow table;
  std::copy(row.begin(), row.end(), table.begin());
  row[8] = RowCheckByte(table, index);
}

// Each fault yields its own violation; a stream cut short is only incomplete.
TEST(SimStreamDecoder, FaultsAreReportedWithTheirOffset) {
  TempDir dir;
  const Generico loaded = LoadLines(dir, ThreeAreaLines());
  const Writes clean = ExpectedDownloadWrites(loaded);
  const Layout at(clean);
  ASSERT_EQ(at.rows.size(), 3u);
  // Row 0 is followed by packet 0 of page 0, so +5 is packet 4 of that page. +6 is packet 0 of
  // page 1, which holds area 0's last 44 bytes, and +8 is packet 2 of page 1, which holds no data.
  const std::size_t area0Page0Packet4 = at.rows[0] + 5;
  const std::size_t area0LastDataPacket = at.rows[0] + 6;  // page 1 packet 0: 44 bytes
  const std::size_t area0EmptyPacket = at.rows[0] + 8;
  const std::size_t area1FirstPacket = at.rows[1] + 1;

  // Each case breaks the writes and returns the violation expected, "" for
  // a stream that is only incomplete.
  const struct {
    const char* name;
    std::function<std::string(Writes&)> breakIt;
  } cases[] = {
      {"check byte",
       [&](Writes& w) {
         // The check byte is the row's last byte, so the expected offset is the row's offset plus
         // 8.
         w[at.rows[1]][8] ^= 0x01;
         return "offset " + std::to_string(at.OffsetOf(w, at.rows[1]) + 8) + ": row 1: check byte";
       }},
      {"sequence page",
       [&](Writes& w) {
         // Byte 6 carries the sequence page.
         ++w[at.rows[2]][6];
         FixCheckByte(w[at.rows[2]], 2);
         return std::string("row 2: sequence page");
       }},
      {"entry",
       [&](Writes& w) {
         w[at.rows[0]][0] = 0x23;
         FixCheckByte(w[at.rows[0]], 0);
         return std::string("row 0: entry 0x23, expected 0x24");
       }},
      {"the constant 6",
       [&](Writes& w) {
         w[at.rows[1]][1] = 0x07;
         FixCheckByte(w[at.rows[1]], 1);
         return std::string("row 1: byte 1 is 0x07, expected 0x06");
       }},
      {"default row",
       [&](Writes& w) {
         // Write 2 is default row 1, since write 1 is default row 0. Default rows are not refixed,
         // so byte 5 alone is wrong.
         w[2][5] = 0x00;
         return "offset " + std::to_string(at.OffsetOf(w, 2) + 5) +
                ": default row 1: byte 5 is 0x00, expected 0xFF";
       }},
      {"filler of packet 4 before the last page",
       [&](Writes& w) {
         // Packet 4 of a full page holds 256 - 240 = 16 data bytes at bytes 2 to 17. Byte 40 is
         // therefore filler, which is 0xFF before the last page.
         w[area0Page0Packet4][40] = 0x00;
         return std::string("area 0 page 0 packet 4: filler byte 0x00 at byte 40, expected 0xFF");
       }},
      {"filler of the last data packet",
       [&](Writes& w) {
         // In the last data packet the 44 data bytes sit at bytes 2 to 45, and filler after them
         // is 0x00. Byte 61, the packet's last, breaks that.
         w[area0LastDataPacket][61] = 0xFF;
         return std::string("area 0 page 1 packet 0: filler byte 0xFF at byte 61, expected 0x00");
       }},
      {"start byte",
       [&](Writes& w) {
         w[area1FirstPacket][0] = 0x41;
         return std::string("area 1 page 0 packet 0: start byte 0x41, expected 0x40");
       }},
      {"count byte",
       [&](Writes& w) {
         // A packet carries at most 60 data bytes, so a count of 61 is refused.
         w[at.rows[0] + 1][1] = 61;
         return std::string("area 0 page 0 packet 0: count byte 61, expected 1 to 60");
       }},
      {"empty packet not empty",
       [&](Writes& w) {
         // Packet 2 of page 1 lies wholly past area 0's data, so any nonzero byte in it is
         // reported.
         w[area0EmptyPacket][30] = 0x01;
         return std::string("area 0 page 1 packet 2: byte 30 is 0x01 behind the area's last data");
       }},
      {"missing packet",
       [&](Writes& w) {
         // Only the place is matched; the rest of this message is free.
         w.erase(w.begin() + static_cast<std::ptrdiff_t>(at.rows[0] + 2));
         return std::string("area 0 page 0 packet 3");
       }},
      {"page count above the data",
       [&](Writes& w) {
         // Zeroing every packet from page 1 packet 0 up to FrameA makes the data end earlier,
         // while row 0 still announces 2 pages.
         for (std::size_t i = area0LastDataPacket; i < at.frameA; ++i) w[i].assign(62, 0x00);
         return std::string(
             "area 0: data ends before page 1 packet 0, but row 0 announces 2 pages");
       }},
      {"FrameA missing",
       [&](Writes& w) {
         // After the erase, the old FrameA index points at the next write, so the offset is where
         // FrameA was due.
         w.erase(w.begin() + static_cast<std::ptrdiff_t>(at.frameA));
         return "offset " + std::to_string(at.OffsetOf(w, at.frameA)) +
                ": FrameA missing after area 0";
       }},
      {"FrameA after area 1",
       [&](Writes& w) {
         // A copy of FrameA goes in front of row 2, that is, straight after area 1.
         w.insert(w.begin() + static_cast<std::ptrdiff_t>(at.rows[2]), w[at.frameA]);
         return std::string("FrameA after area 1, where none is due");
       }},
      {"bytes while idle",
       [&](Writes& w) {
         // These bytes come before FrameB, so the decoder is still idle and the offset is 0.
         w.insert(w.begin(), Bytes{0x13, 0x00, 0x40});
         return std::string("offset 0: 3 unexpected bytes while idle, the first 0x13");
       }},
      {"target code",
       [&](Writes& w) {
         // Write 0 is FrameB, and byte 2 is its target code.
         w[0][2] = 9;
         return std::string("offset 2: FrameB target code 9, expected 1 to 8");
       }},
      {"cut inside area 1",
       [&](Writes& w) {
         // The stream keeps area 1's first two packets and cuts the second to 30 bytes. A stream
         // cut short gives no violation.
         w.resize(area1FirstPacket + 2);
         w.back().resize(30);
         return std::string();
       }},
      {"cut inside the default rows",
       [&](Writes& w) {
         // This keeps FrameB and the first two default rows.
         w.resize(3);
         return std::string();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Writes writes = clean;
    const std::string expected = c.breakIt(writes);
    const DecodedStream stream = DecodeAll(Flatten(writes));
    // An empty expectation means the only outcome allowed is one download marked incomplete.
    if (expected.empty()) {
      EXPECT_EQ(stream.violationCount, 0) << ViolationText(stream);
      ASSERT_EQ(stream.downloads.size(), 1u);
      EXPECT_FALSE(stream.downloads[0].complete);
    } else {
      EXPECT_NE(ViolationText(stream).find(expected), std::string::npos)
          << "expected: " << expected << "\ngot:\n"
          << ViolationText(stream);
    }
  }
}

// A packet lost in area 1 costs that area, not the rest: the decoder finds
// row 2 again and the download completes.
TEST(SimStreamDecoder, DecodingResumesAtTheNextRowAfterALostPacket) {
  TempDir dir;
  const Generico loaded = LoadLines(dir, ThreeAreaLines());
  Writes writes = ExpectedDownloadWrites(loaded);
  const Layout at(writes);
  // Erasing area 1's first packet spoils only area 1; areas 0 and 2 must still arrive intact.
  writes.erase(writes.begin() + static_cast<std::ptrdiff_t>(at.rows[1] + 1));
  const DecodedStream stream = DecodeAll(Flatten(writes));
  EXPECT_GT(stream.violationCount, 0);
  ASSERT_EQ(stream.downloads.size(), 1u);
  const DecodedDownload& download = stream.downloads[0];
  EXPECT_TRUE(download.complete);
  ASSERT_EQ(download.areas.size(), 3u);
  EXPECT_EQ(download.areas[0].data, loaded.MemoryAreas[0].data);
  EXPECT_NE(download.areas[1].data, loaded.MemoryAreas[1].data);
  EXPECT_EQ(download.areas[2].data, loaded.MemoryAreas[2].data);
}

// A cable pulled inside an area: the host comes back after a while, probes
// and downloads again. The pause tells the device that the first download is
// over, so the probe is answered instead of being taken for packet data.
TEST(SimStreamDecoder, AfterAPauseTheHostStartsAfresh) {
  TempDir dir;
  const Generico loaded = LoadLines(dir, ThreeAreaLines());
  const Bytes download = Flatten(ExpectedDownloadWrites(loaded));
  StreamDecoder decoder;
  // 500 bytes end mid-download, at time 0.
  decoder.Feed(std::span(download).first(500), Timestamp{0});
  // Arriving kDownloadPause after, the 'V' is counted as a probe rather than taken as packet data.
  EXPECT_EQ(decoder.Feed(Bytes{'V'}, StreamDecoder::kDownloadPause), 1);
  decoder.Feed(download, StreamDecoder::kDownloadPause + 1s);
  decoder.Finish();
  const DecodedStream& stream = decoder.Stream();
  EXPECT_EQ(stream.violationCount, 0) << ViolationText(stream);
  ASSERT_EQ(stream.downloads.size(), 2u);
  // The download that was cut off stays incomplete, but not as a violation.
  EXPECT_FALSE(stream.downloads[0].complete);
  EXPECT_TRUE(stream.downloads[1].complete);
  ExpectAreasEqual(stream.downloads[1], loaded.MemoryAreas);
}

// Whatever arrives, the decoder returns, keeps its violation list bounded,
// and after a pause decodes a clean download again.
TEST(SimStreamDecoder, RandomAndMangledBytesNeverBreakIt) {
  TempDir dir;
  const Generico loaded = LoadLines(dir, ThreeAreaLines());
  const Bytes clean = Flatten(ExpectedDownloadWrites(loaded));
  // Fixed seeds make every run repeat. Even seeds give 20000 random bytes, and odd seeds give the
  // clean download with eight edits.
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Bytes noise;
    if (seed % 2 == 0) {
      noise.resize(20000);
      for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
    } else {
      // A real download with some bytes changed, dropped or doubled.
      noise = clean;
      for (int change = 0; change < 8; ++change) {
        // The position is taken modulo the current size. The clean stream is far longer than eight
        // bytes, so erases never empty it.
        const auto at = static_cast<std::ptrdiff_t>(random() % noise.size());
        switch (random() % 3) {
          case 0:
            noise[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(random());
            break;
          case 1:
            noise.erase(noise.begin() + at);
            break;
          default:
            noise.insert(noise.begin() + at, noise[static_cast<std::size_t>(at)]);
        }
      }
    }
    StreamDecoder decoder;
    for (std::size_t at = 0; at < noise.size();) {
      // Bursts of 1 to 100 bytes, capped at what remains, cut the noise at random places.
      const std::size_t count = std::min<std::size_t>(1 + random() % 100, noise.size() - at);
      decoder.Feed(std::span(noise).subspan(at, count), Timestamp{0});
      at += count;
    }
    // After a pause a clean download must decode, whatever state the noise left behind.
    decoder.Feed(clean, StreamDecoder::kDownloadPause + 1s);
    decoder.Finish();
    const DecodedStream& stream = decoder.Stream();
    // However many faults the noise causes, the listed violations never exceed the limit.
    EXPECT_LE(stream.violations.size(), DecodedStream::kMaxListedViolations);
    ASSERT_FALSE(stream.downloads.empty());
    EXPECT_TRUE(stream.downloads.back().complete);
    ExpectAreasEqual(stream.downloads.back(), loaded.MemoryAreas);
  }
}

}  // namespace
