/*
 * Tests the steps from a decoded stream to the simulator's report. A StreamDecoder fed timestamped
 * writes yields a DecodedStream. TimeDownload derives timing figures from one of its downloads,
 * and CompareWithImage sets the received areas against a file's areas. ReportJson serializes all
 * of it into the JSON the simulator writes. The host's side is always a download built by
 * ExpectedDownloadWrites from a loaded .mot image, so expected counts follow from the image's
 * areas and pages.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "sim/DownloadTiming.h"
#include "sim/ImageExpectation.h"
#include "sim/SimReport.h"
#include "sim/StreamDecoder.h"
#include "tests/sim/SimTestImages.h"
#include "tests/support/ExpectedDownload.h"
#include "tests/support/MotText.h"

namespace {

using namespace simtest;

// One step of the host's write schedule; idealMs is the tick count times this 20 ms.
constexpr std::chrono::milliseconds kTick{20};

// The download fed write by write on the host's schedule: FrameB, default
// rows on ticks 1, 3, 5, 7, the first row on tick 10, then one write per tick,
// FrameA `frameADelay` after the packet whose tick it shares.
DecodedStream DecodeOnSchedule(const Writes& writes, std::chrono::microseconds frameADelay = {}) {
  // Write 0 is FrameB at tick 0. Writes 1 to 4 are the default rows on tick 2i-1, so write 4 lands
  // on tick 7. Write 5, the first row, lands on tick 10. Every later write that is not FrameA
  // advances one tick.
  StreamDecoder decoder;
  int tick = 0;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    if (i >= 1 && i <= 4) tick = 2 * static_cast<int>(i) - 1;
    if (i == 5) tick = 10;
    // FrameA is recognised only by its length matching the programmer's FrameA, so no other write
    // in this download may have that length.
    const bool frameA = writes[i].size() == kQz20Programmer.frameA.size();
    if (i > 5 && !frameA) ++tick;
    decoder.Feed(writes[i], Timestamp(tick * kTick) + (frameA ? frameADelay : Timestamp{}));
  }
  // Stream is read only after Finish, here and in every test below.
  decoder.Finish();
  return decoder.Stream();
}

TEST(SimReport, TimingOfADownloadOnTheHostsSchedule) {
  TempDir dir;
  const Generico loaded = LoadLines(dir, ThreeAreaLines());
  const Writes writes = ExpectedDownloadWrites(loaded);
  const DecodedStream stream = DecodeOnSchedule(writes);
  ASSERT_EQ(stream.downloads.size(), 1u);
  const DownloadTiming timing = TimeDownload(stream.downloads[0]);

  // Ticks run from FrameB at tick 0 to the last write. The first row sits on tick 10, which is 9
  // plus its own tick, so the count starts at 9.
  std::int64_t ticks = 9;
  for (const MemoryArea& area : loaded.MemoryAreas) {
    // Each present area adds its row and five packets per page, each on its own tick.
    if (area.IsPresent()) ticks += 1 + 5 * PageCountOf(area.byteCount);
  }
  EXPECT_EQ(timing.ticks, ticks);
  // The three-area download has one FrameA, which shares its tick with the packet before it, so it
  // is the one write not counted.
  EXPECT_EQ(timing.writes, static_cast<std::int64_t>(writes.size()) - 1);  // FrameA rides along
  EXPECT_DOUBLE_EQ(timing.idealMs, static_cast<double>(ticks * 20));
  EXPECT_DOUBLE_EQ(timing.downloadMs, timing.idealMs);
  // Most writes are one tick apart. The 40 ms gaps between default rows are few and leave the
  // median at 20 ms.
  EXPECT_DOUBLE_EQ(timing.gapMinMs, 20);
  EXPECT_DOUBLE_EQ(timing.gapMedianMs, 20);
  EXPECT_DOUBLE_EQ(timing.gapMaxMs, 60);  // last default row on tick 7, first row on tick 10
}

// The device's memory against the file's, byte by byte at whole addresses.
TEST(SimReport, ExpectationComparesBytesAtTheirAddresses) {
  // Each case alters exactly one thing against the received download, so the first difference
  // listed must be that one.
  TempDir dir;
  const Generico loaded = LoadLines(dir, ThreeAreaLines());
  const DecodedStream received = DecodeAll(Flatten(ExpectedDownloadWrites(loaded)));
  Writes cut = ExpectedDownloadWrites(loaded);
  // Dropping the last three writes leaves the download unfinished, which the "incomplete" case
  // expects to be named.
  cut.resize(cut.size() - 3);
  const DecodedStream incomplete = DecodeAll(Flatten(cut));

  // Copies the loaded areas and applies one edit, leaving the loaded image itself untouched for
  // the other cases.
  const auto changed = [&](const std::function<void(MemoryAreaArray&)>& change) {
    MemoryAreaArray areas = loaded.MemoryAreas;
    change(areas);
    return areas;
  };
  const struct {
    const char* name;
    const DecodedStream& stream;
    MemoryAreaArray image;
    std::string difference;  // empty: a match
  } cases[] = {
      {"the same file", received, loaded.MemoryAreas, ""},
      {"another byte", received, changed([](auto& a) { a[2].data[600] ^= 0x5A; }),
       "area 2: 1 of 700 addresses differ, the first 0x010258: the device has 0x87, the file 0xDD"},
      {"a byte more", received, changed([](auto& a) { a[0].data.push_back(0x00); }),
       "area 0: 300 bytes, the file has 301"},
      {"another page", received, changed([](auto& a) { a[0].startAddress = 0x9000; }),
       "area 0: starts at 0x008000 on the device (its row gives only the page), the file's at "
       "0x009000"},
      // The device learns only the page: bytes meant for 0x8010 on land 0x10 too low.
      {"the same page, another start byte", received,
       changed([](auto& a) { a[0].startAddress = 0x8010; }),
       "area 0: starts at 0x008000 on the device (its row gives only the page), the file's at "
       "0x008010"},
      {"an area more", received, changed([](auto& a) {
         // Area 3 is empty in the three-area image, so giving it a start and one byte makes the
         // file hold an area the device never got.
         a[3].startAddress = 0x40000;
         a[3].data = {1};
       }),
       "area 3 of the file was not received"},
      {"an area less", received, changed([](auto& a) { a[2] = MemoryArea{}; }),
       "area 2 was received but is not in the file"},
      {"incomplete", incomplete, loaded.MemoryAreas, "the download is incomplete"},
      {"nothing received", DecodedStream{}, loaded.MemoryAreas, "no download was received"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExpectationResult result = CompareWithImage(c.stream, c.image);
    EXPECT_EQ(result.match, c.difference.empty());
    if (!c.difference.empty()) {
      ASSERT_FALSE(result.differences.empty());
      // rfind at position 0 checks only that the message begins with the expected text; details
      // after it are free.
      EXPECT_EQ(result.differences[0].rfind(c.difference, 0), 0u) << result.differences[0];
    }
  }
}

// A parse error is reported as a test failure, but the empty object is still returned, so later
// checks fail instead of crashing.
QJsonObject ParseReport(const std::string& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
  return document.object();
}

// The areas carry the keys of `qz20-cli info --json`, with the page address
// as start, since that is all the device learns.
TEST(SimReport, ReportCarriesTheRebuiltAreas) {
  // The area starts 16 bytes into its page. The device counts from page start 0x8000, so its 616
  // bytes need 3 pages of 256.
  TempDir dir;
  const Generico loaded = LoadLines(dir, mot::Run(0x8010, 0x8010 + 600, 32));
  const Bytes stream = Flatten(ExpectedDownloadWrites(loaded));
  const DecodedStream decoded = DecodeAll(stream);

  // With no expectation passed, the report has no "expect" key at all.
  const QJsonObject report = ParseReport(ReportJson({"/dev/pts/9", true}, decoded, std::nullopt));
  EXPECT_EQ(report["device"].toString(), "/dev/pts/9");
  EXPECT_TRUE(report["identified"].toBool());
  EXPECT_EQ(report["bytes_received"].toInteger(), static_cast<qint64>(stream.size()));
  EXPECT_EQ(report["frames_b"].toArray(), QJsonArray({8}));
  EXPECT_TRUE(report["violations"].toArray().isEmpty());
  EXPECT_FALSE(report.contains("expect"));
  const QJsonArray downloads = report["downloads"].toArray();
  ASSERT_EQ(downloads.size(), 1);
  EXPECT_TRUE(downloads[0]["complete"].toBool());
  // There are four default rows and one row for the single area.
  EXPECT_EQ(downloads[0]["default_rows"].toInt(), 4);
  EXPECT_EQ(downloads[0]["rows"].toArray().size(), 1);
  // With one download, the top-level areas are exactly that download's areas.
  EXPECT_EQ(downloads[0]["areas"], report["areas"]);

  const std::vector<std::uint8_t>& data = loaded.MemoryAreas[0].data;
  const QJsonObject area = report["areas"].toArray().at(0).toObject();
  // QJsonObject keeps its keys sorted, so this list is alphabetical and does not reflect the order
  // of writing.
  EXPECT_EQ(area.keys(), (QStringList{"count", "index", "pages", "sha256", "start"}));
  EXPECT_EQ(area["index"].toInt(), 0);
  EXPECT_EQ(area["start"].toInteger(), 0x8000);
  EXPECT_EQ(area["count"].toInteger(), 16 + 600);  // sent from its page, 0x8000
  EXPECT_EQ(area["pages"].toInteger(), 3);
  EXPECT_EQ(
      area["sha256"].toString(),
      QCryptographicHash::hash(QByteArrayView(data.data(), static_cast<qsizetype>(data.size())),
                               QCryptographicHash::Sha256)
          .toHex());
  // That is FrameB, four default rows, one row and 15 packets (3 pages of 5). FrameA is not
  // counted, as in the timing test.
  EXPECT_EQ(report["observed_timing"]["writes"].toInteger(), 1 + 4 + 1 + 15);

  // Asked for, each download's areas carry their bytes, so that what the
  // board received can be read at any address.
  const QJsonObject withBytes =
      ParseReport(ReportJson({"/dev/pts/9", true}, decoded, std::nullopt, true));
  // With the fourth argument true, each area gains a "data" field in hex; decoding it must give
  // back the loaded bytes.
  const QJsonObject received = withBytes["downloads"][0]["areas"][0].toObject();
  EXPECT_EQ(
      QByteArray::fromHex(received["data"].toString().toLatin1()),
      QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())));
}

// Behind a pseudo-terminal a write arrives late by a delay nothing bounds,
// and the ones held up behind it then follow at once: the device reports
// that in its observed timing and never calls it a violation.
TEST(SimReport, WritesThatArriveCloseTogetherAreAnObservationNotAViolation) {
  // Writes come 300 timestamp units apart, and the 0.3 ms minimum gap below shows those units are
  // microseconds. That is far tighter than the 20 ms tick.
  TempDir dir;
  const Writes writes = ExpectedDownloadWrites(LoadLines(dir, ThreeAreaLines()));
  StreamDecoder decoder;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    decoder.Feed(writes[i], Timestamp(300 * static_cast<std::int64_t>(i + 1)));
  }
  decoder.Finish();
  const DecodedStream& close = decoder.Stream();
  EXPECT_EQ(close.violationCount, 0);
  ASSERT_EQ(close.downloads.size(), 1u);
  EXPECT_TRUE(close.downloads[0].complete);

  const QJsonObject report = ParseReport(ReportJson({"/dev/pts/9", true}, close, std::nullopt));
  // Close writes produce only "observed_timing", never a "timing" verdict.
  EXPECT_FALSE(report.contains("timing"));
  const QJsonObject observed = report["observed_timing"].toObject();
  EXPECT_TRUE(observed["note"].toString().contains("never a verdict"));
  EXPECT_DOUBLE_EQ(observed["gap_ms"]["min"].toDouble(), 0.3);
  EXPECT_TRUE(report["violations"].toArray().isEmpty());
}

TEST(SimReport, ExpectationAndExcessViolations) {
  // There are 250 FrameBs whose target code, byte 2, is 9. That lies outside 1 to 8, so each one
  // is refused.
  Bytes badFrames;
  for (int i = 0; i < 250; ++i) badFrames.insert(badFrames.end(), {0x42, 0x01, 0x09, 0x00});
  const DecodedStream decoded = DecodeAll(badFrames);
  // The expectation is passed in already decided; ReportJson copies its file, match and
  // differences instead of comparing anything.
  const ExpectedImage expected{"fw.mot", {false, {"no download was received"}}};

  const QJsonObject report = ParseReport(ReportJson({"/dev/pts/9", false}, decoded, expected));
  const QJsonArray violations = report["violations"].toArray();
  // The list holds at most kMaxListedViolations entries plus one summary line. With 250 refused
  // frames, "50 more" puts that limit at 200.
  ASSERT_EQ(violations.size(), static_cast<qsizetype>(DecodedStream::kMaxListedViolations) + 1);
  EXPECT_EQ(violations.last().toString(), "... and 50 more");
  // No download was decoded, so there are no areas to report.
  EXPECT_EQ(report["areas"].toArray(), QJsonArray());
  EXPECT_EQ(report["expect"]["file"].toString(), "fw.mot");
  EXPECT_FALSE(report["expect"]["match"].toBool());
  EXPECT_EQ(report["expect"]["differences"].toArray(), QJsonArray({"no download was received"}));
}

}  // namespace
