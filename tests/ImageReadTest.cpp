#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "control/HeadlessWindow.h"
#include "image/ImageRead.h"
#include "prepare/Generico.h"
#include "tests/support/MotText.h"
#include "tests/support/TempDir.h"

namespace {

using mot::S2;

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The worked example of the loader: a run, the high page with a hole, a run
// from 0x10000.
std::string WorkedExampleFile() {
  return mot::File(Concat({mot::Run(0x8000, 0xFD00, 32),
                           {S2(0xFD00, mot::BytesAt(0xFD00, 16))},
                           mot::Run(0xFF80, 0x10000, 16),
                           mot::Run(0x10000, 0x10400, 32)}));
}

class ImageReadTest : public ::testing::Test {
 protected:
  ImageReadResult Load(const std::string& content) {
    return ImageRead(generico, window, dir.Write("firmware.mot", content));
  }

  TempDir dir;
  Generico generico;
  HeadlessWindow window;
};

TEST_F(ImageReadTest, LoadsTheWorkedExampleAndPreparesTheDownload) {
  const ImageReadResult result = Load(WorkedExampleFile());
  ASSERT_EQ(result.status, 0) << result.failure.Describe();

  const auto& areas = generico.MemoryAreas;
  EXPECT_EQ(areas[0].startAddress, 0x8000);
  EXPECT_EQ(areas[0].byteCount, 0x7D00);
  EXPECT_EQ(areas[1].startAddress, 0xFD00);
  EXPECT_EQ(areas[1].byteCount, 768);
  EXPECT_EQ(areas[2].startAddress, 0x10000);
  EXPECT_EQ(areas[2].byteCount, 0x400);
  EXPECT_FALSE(areas[3].IsPresent());
  EXPECT_FALSE(areas[4].IsPresent());

  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].text, "File Corretto");
  EXPECT_EQ(window.messages[0].icon, MessageIcon::None);
  EXPECT_NE(window.messages[0].details.find("Area 1: start 0x00FD00, 768 bytes, 3 pages"),
            std::string::npos);

  // Target 0's table, the packets of each present area, and the timer on.
  EXPECT_EQ(generico.TargetRowCounts[0], 3);
  EXPECT_EQ(generico.TargetTables[0][1][0], 2);
  EXPECT_EQ(generico.AreaPackets[0].PageCount(), 125);
  EXPECT_EQ(generico.AreaPackets[1].PageCount(), 3);
  EXPECT_EQ(generico.AreaPackets[2].PageCount(), 4);
  EXPECT_TRUE(window.checkConnection.enabled);
}

TEST_F(ImageReadTest, FilesWithoutDataLoadAsAnEmptyImage) {
  for (const std::string& content :
       {std::string("S00600004844521B\n"),
        std::string("S0030000FC\nS1130000285F245F2212226A000424290008237C2A\n"),
        S2(0x8000, {1, 2, 3}) + "\n"}) {
    Generico fresh;
    HeadlessWindow freshWindow;
    const ImageReadResult result =
        ImageRead(fresh, freshWindow, dir.Write("header-only.mot", content));
    ASSERT_EQ(result.status, 0) << content;
    for (const MemoryArea& area : fresh.MemoryAreas) EXPECT_FALSE(area.IsPresent());
    EXPECT_EQ(fresh.TargetRowCounts[0], 0);
    EXPECT_EQ(fresh.AreaPackets[0].PageCount(), 0);
    ASSERT_EQ(freshWindow.messages.size(), 1u);
    EXPECT_EQ(freshWindow.messages[0].text, "File Corretto");
    EXPECT_TRUE(freshWindow.checkConnection.enabled);
  }
}

TEST_F(ImageReadTest, ALaterLoadReplacesTheImageWhole) {
  ASSERT_EQ(Load(WorkedExampleFile()).status, 0);
  ASSERT_EQ(Load(mot::File(mot::Run(0x9000, 0x9100, 32))).status, 0);
  EXPECT_EQ(generico.MemoryAreas[0].startAddress, 0x9000);
  EXPECT_EQ(generico.MemoryAreas[0].byteCount, 0x100);
  EXPECT_FALSE(generico.MemoryAreas[1].IsPresent());
  EXPECT_EQ(generico.MemoryAreas[1].byteCount, 0);
  EXPECT_FALSE(generico.MemoryAreas[2].IsPresent());
  EXPECT_EQ(generico.TargetRowCounts[0], 1);
  EXPECT_EQ(generico.AreaPackets[0].PageCount(), 1);
}

TEST_F(ImageReadTest, DroppedDataIsListedInTheBox) {
  const std::string file = mot::File(Concat(
      {mot::Run(0x1000, 0x1020, 16), mot::Run(0x2000, 0x2020, 16), mot::Run(0x3000, 0x3030, 16)}));
  const ImageReadResult result = Load(file);
  ASSERT_EQ(result.status, 0);
  ASSERT_EQ(result.dropped.listed.size(), 1u);
  const std::string& details = window.messages.at(0).details;
  EXPECT_NE(details.find("Not loaded: run from 0x003000 (line 6), 48 bytes"), std::string::npos)
      << details;
  EXPECT_NE(details.find("Area 2: start 0x002000, 32 bytes, 1 page"), std::string::npos) << details;
}

// A corrupt or unreadable file fails with its line and reason and leaves the
// previous image, tables and packets exactly as they were.
TEST_F(ImageReadTest, BadFilesFailAndKeepThePreviousImage) {
  const std::string good = S2(0x8000, mot::BytesAt(0x8000, 16));
  std::string badChecksum = good;
  badChecksum.back() = badChecksum.back() == '0' ? '1' : '0';
  std::string nonHex = good;
  nonHex[20] = 'Z';
  std::mt19937 random(7);
  std::string binary(4096, '\0');
  for (char& byte : binary) byte = static_cast<char>(random());

  const std::string missing = (dir.Path() / "missing.mot").string();
  const std::string directory = (dir.Path() / "folder.mot").string();
  std::filesystem::create_directory(directory);

  const struct {
    const char* name;
    std::string path;
    std::int64_t line;
    const char* reason;
  } cases[] = {
      {"wrong checksum", dir.Write("a.mot", mot::File({good, badChecksum})), 3,
       "checksum mismatch"},
      {"truncated line", dir.Write("b.mot", mot::File({good, good.substr(0, 30), good})), 3,
       "line shorter than its count announces"},
      {"non-hex character", dir.Write("c.mot", mot::File({nonHex})), 2,
       "non-hexadecimal 'Z' at column 21"},
      {"empty file", dir.Write("d.mot", ""), 0, "the file is empty"},
      {"missing file", missing, 0, "cannot open: No such file or directory"},
      {"directory", directory, 0, "is a directory"},
      {"binary file", dir.Write("e.mot", binary), 1, "not a text file"},
      {"UTF-16 file",
       dir.Write("f.mot", std::string("\xFF\xFES\0"
                                      "0\0",
                                      6)),
       1, "UTF-16"},
      {"NUL byte in a later line", dir.Write("g.mot", mot::File({good, std::string("S2\0", 3)})), 3,
       "not a text file (byte 0x00 at column 3)"},
  };

  ASSERT_EQ(Load(WorkedExampleFile()).status, 0);
  const auto areas = generico.MemoryAreas;
  const auto packets = generico.AreaPackets;
  const auto tables = generico.TargetTables;
  const auto counts = generico.TargetRowCounts;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.messages.clear();
    window.checkConnection.enabled = false;
    const ImageReadResult result = ImageRead(generico, window, c.path);
    EXPECT_EQ(result.status, kImageReadFailed);
    EXPECT_EQ(result.failure.file, c.path);
    EXPECT_EQ(result.failure.line, c.line);
    EXPECT_NE(result.failure.reason.find(c.reason), std::string::npos) << result.failure.reason;
    EXPECT_TRUE(window.messages.empty());
    EXPECT_FALSE(window.checkConnection.enabled);
    EXPECT_EQ(generico.MemoryAreas, areas);
    EXPECT_EQ(generico.AreaPackets, packets);
    EXPECT_EQ(generico.TargetTables, tables);
    EXPECT_EQ(generico.TargetRowCounts, counts);
  }
}

TEST_F(ImageReadTest, FailureDescriptionNamesFileLineAndReason) {
  const LoadFailure failure{"fw.mot", 12, "checksum mismatch (line has 3A, its bytes give FF)"};
  EXPECT_EQ(failure.Describe(),
            "fw.mot, line 12: checksum mismatch (line has 3A, its bytes give FF)");
  EXPECT_EQ((LoadFailure{"fw.mot", 0, "the file is empty"}).Describe(),
            "fw.mot: the file is empty");
}

}  // namespace
