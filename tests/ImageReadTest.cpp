/*
 * Tests how ImageRead turns Motorola S-record firmware files into the memory areas, target tables
 * and area packets of a Generico, and how it reports the result through a HeadlessWindow. Each
 * test writes its file into a TempDir, calls ImageRead, then checks the result's status, its
 * failure (file, line, reason) or its dropped data, the areas left in the Generico, and the one
 * message box the window records. The table-driven cases pair file content with an Outcome and run
 * through ExpectLoadingCase, which gives every case a fresh Generico and window so that no case
 * sees another's image. The fixture's Load instead reuses one Generico, which lets tests show that
 * a later load replaces the image and that a failed load leaves it untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "control/HeadlessWindow.h"
#include "control/ImageRead.h"
#include "image/LoadReport.h"
#include "prepare/Generico.h"
#include "tests/support/MotText.h"
#include "tests/support/TempDir.h"

namespace {

using mot::S2;

// Flattens the parts in the order given, so records keep their file order; an empty list gives an
// empty vector.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The worked example of the loader: a run, the high page with a hole, a run
// from 0x10000.
std::string WorkedExampleFile() {
  // Area 0 is the 32-byte run 0x8000-0xFCFF (0x7D00 bytes); the lone 16-byte record at 0xFD00 and
  // the run from 0xFF80 end up in one area 1 of 768 bytes, gap included; the run from 0x10000 is
  // area 2.
  return mot::File(Concat({mot::Run(0x8000, 0xFD00, 32),
                           {S2(0xFD00, mot::BytesAt(0xFD00, 16))},
                           mot::Run(0xFF80, 0x10000, 16),
                           mot::Run(0x10000, 0x10400, 32)}));
}

class ImageReadTest : public ::testing::Test {
 protected:
  // Every call overwrites the same file name and loads into the fixture's own generico and window,
  // so within one test the image is replaced and the window's messages pile up.
  ImageReadResult Load(const std::string& content) {
    return ImageRead(generico, window, dir.Write("firmware.mot", content));
  }

  // Scratch directory that holds every file the tests write, and the missing and directory paths
  // of the failure cases.
  TempDir dir;
  // Loaded image state that is kept between Load calls within one test.
  Generico generico;
  // Records each message box (text, icon, details) and whether the connection check is enabled.
  HeadlessWindow window;
};

TEST_F(ImageReadTest, LoadsTheWorkedExampleAndPreparesTheDownload) {
  const ImageReadResult result = Load(WorkedExampleFile());
  // Status 0 is success; Describe() is printed only when the assertion fails, which shows why the
  // file was refused.
  ASSERT_EQ(result.status, 0) << result.failure.Describe();

  const auto& areas = generico.MemoryAreas;
  EXPECT_EQ(areas[0].startAddress, 0x8000);
  EXPECT_EQ(areas[0].byteCount, 0x7D00);
  EXPECT_EQ(areas[1].startAddress, 0xFD00);
  // 768 = 0x10000 - 0xFD00: area 1 runs from the lone record across the gap to the end of the run
  // below 0x10000, which is three 256-byte pages.
  EXPECT_EQ(areas[1].byteCount, 768);
  EXPECT_EQ(areas[2].startAddress, 0x10000);
  EXPECT_EQ(areas[2].byteCount, 0x400);
  // Only three areas are filled, so the next two must stay absent.
  EXPECT_FALSE(areas[3].IsPresent());
  EXPECT_FALSE(areas[4].IsPresent());

  // A successful load posts exactly one box, and its details list each area.
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].text, "File Corretto");
  EXPECT_EQ(window.messages[0].icon, MessageIcon::None);
  EXPECT_NE(window.messages[0].details.find("Area 1: start 0x00FD00, 768 bytes, 3 pages"),
            std::string::npos);

  // Target 0's table, the packets of each present area, and the timer on.
  EXPECT_EQ(generico.TargetRowCounts[0], 3);
  EXPECT_EQ(generico.TargetTables[0][1][0], 2);
  // 0x7D00 / 256 = 125 pages for area 0; area 1's 768 bytes give 3 and area 2's 0x400 give 4.
  EXPECT_EQ(generico.AreaPackets[0].PageCount(), 125);
  EXPECT_EQ(generico.AreaPackets[1].PageCount(), 3);
  EXPECT_EQ(generico.AreaPackets[2].PageCount(), 4);
  // The connection check is switched on only as part of a successful load.
  EXPECT_TRUE(window.checkConnection.enabled);
}

TEST_F(ImageReadTest, FilesWithoutDataLoadAsAnEmptyImage) {
  for (const std::string& content :
       {std::string("S00600004844521B\n"),
        std::string("S0030000FC\nS1130000285F245F2212226A000424290008237C2A\n"),
        S2(0x8000, {1, 2, 3}) + "\n"}) {
    // Fresh objects for each content, so an earlier file's areas cannot hide a case that leaves an
    // area behind.
    Generico fresh;
    HeadlessWindow freshWindow;
    const ImageReadResult result =
        ImageRead(fresh, freshWindow, dir.Write("header-only.mot", content));
    // The content is printed if the status check fails, which tells the three files apart.
    ASSERT_EQ(result.status, 0) << content;
    for (const MemoryArea& area : fresh.MemoryAreas) EXPECT_FALSE(area.IsPresent());
    EXPECT_EQ(fresh.TargetRowCounts[0], 0);
    EXPECT_EQ(fresh.AreaPackets[0].PageCount(), 0);
    ASSERT_EQ(freshWindow.messages.size(), 1u);
    EXPECT_EQ(freshWindow.messages[0].text, "File Corretto");
    EXPECT_TRUE(freshWindow.checkConnection.enabled);
  }
}

// The second file holds only 0x100 bytes at 0x9000: one page, so one row and one packet page.
TEST_F(ImageReadTest, ALaterLoadReplacesTheImageWhole) {
  ASSERT_EQ(Load(WorkedExampleFile()).status, 0);
  ASSERT_EQ(Load(mot::File(mot::Run(0x9000, 0x9100, 32))).status, 0);
  EXPECT_EQ(generico.MemoryAreas[0].startAddress, 0x9000);
  EXPECT_EQ(generico.MemoryAreas[0].byteCount, 0x100);
  EXPECT_FALSE(generico.MemoryAreas[1].IsPresent());
  // Area 1 is cleared as well as marked absent, so no byte count from the first load survives.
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
  // Exactly one dropped run is listed, and its line must appear in the box details.
  ASSERT_EQ(result.dropped.listed.size(), 1u);
  const std::string& details = window.messages.at(0).details;
  EXPECT_NE(details.find("Not loaded: run from 0x003000 (line 6), 48 bytes"), std::string::npos)
      << details;
  EXPECT_NE(details.find("Area 2: start 0x002000, 32 bytes, 1 page"), std::string::npos) << details;
}

// A corrupt or unreadable file fails with its line and reason and leaves the
// previous image, tables and packets exactly as they were.
TEST_F(ImageReadTest, BadFilesFailAndKeepThePreviousImage) {
  // One valid S2 record of 16 bytes; each bad variant below is derived from it.
  const std::string good = S2(0x8000, mot::BytesAt(0x8000, 16));
  std::string badChecksum = good;
  // Toggling between '0' and '1' always changes the last checksum digit, whatever it was.
  badChecksum.back() = badChecksum.back() == '0' ? '1' : '0';
  std::string nonHex = good;
  // Index 20 is column 21 counted from 1, which falls inside the data bytes.
  nonHex[20] = 'Z';
  // A fixed seed makes the binary file identical on every run, so its failure line stays 1.
  std::mt19937 random(7);
  std::string binary(4096, '\0');
  // Each 32-bit draw is narrowed to char, so all byte values can occur, NUL and control bytes
  // included.
  for (char& byte : binary) byte = static_cast<char>(random());

  // This path is never created, which gives the "cannot open" case.
  const std::string missing = (dir.Path() / "missing.mot").string();
  const std::string directory = (dir.Path() / "folder.mot").string();
  // A directory whose name ends in .mot, so the extension alone does not make it a file.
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
      {"NUL byte in a later line",
       dir.Write("g.mot", mot::File({good, std::string("S2\0", 3) + good.substr(2)})), 3,
       "not a text file (byte 0x00 at column 3)"},
  };

  // A good image is loaded first so that each failing case can be checked against it.
  ASSERT_EQ(Load(WorkedExampleFile()).status, 0);
  // Copies rather than references, taken before the failing loads, so the comparisons below see
  // the previous values.
  const auto areas = generico.MemoryAreas;
  const auto packets = generico.AreaPackets;
  const auto tables = generico.TargetTables;
  const auto counts = generico.TargetRowCounts;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before each case, so each case must show on its own that it posts no box and leaves
    // the connection check off.
    window.messages.clear();
    window.checkConnection.enabled = false;
    // Loads straight from the case's path, because the missing and directory cases must not be
    // written through Load.
    const ImageReadResult result = ImageRead(generico, window, c.path);
    EXPECT_EQ(result.status, kImageReadFailed);
    EXPECT_EQ(result.failure.file, c.path);
    EXPECT_EQ(result.failure.line, c.line);
    EXPECT_NE(result.failure.reason.English().find(c.reason), std::string::npos)
        << result.failure.reason.English();
    EXPECT_TRUE(window.messages.empty());
    EXPECT_FALSE(window.checkConnection.enabled);
    // Each failing case must leave areas, packets, tables and row counts equal to their values
    // before it.
    EXPECT_EQ(generico.MemoryAreas, areas);
    EXPECT_EQ(generico.AreaPackets, packets);
    EXPECT_EQ(generico.TargetTables, tables);
    EXPECT_EQ(generico.TargetRowCounts, counts);
  }
}

// How a loading case ends: failing at a line with a reason, or loading these
// areas (index order) with these lines in the report, in order.
struct AreaSpan {
  int index;
  std::int64_t start;
  std::int64_t count;
};

// Outcome of one case: a failure when failLine is 0 or more, otherwise a load with the listed
// areas and report lines.
struct Outcome {
  std::int64_t failLine = -1;  // -1: the file loads
  // Matched as a prefix of the English reason.
  std::string reason;          // how the failure's reason begins
  std::vector<AreaSpan> areas;
  // Each fragment must sit in the matching line of DescribeDropped, in the same order and with the
  // same number of lines.
  std::vector<std::string> report;  // what each line of the report contains
  // Same rule, for the lines of DescribePadding.
  std::vector<std::string> padded;  // what each line on padded areas contains
};

// A failing outcome; areas and report lines stay empty because they are never checked for
// failures.
Outcome FailsAt(std::int64_t line, std::string reason) {
  return {line, std::move(reason), {}, {}, {}};
}
// A loading outcome; report and padding default to none, which ExpectLoadingCase then requires.
Outcome Loads(std::vector<AreaSpan> areas, std::vector<std::string> report = {},
              std::vector<std::string> padded = {}) {
  return {-1, {}, std::move(areas), std::move(report), std::move(padded)};
}

// One table row: a name for the trace, the raw file content, and its expected outcome.
struct LoadingCase {
  const char* name;
  std::string content;
  Outcome outcome;
};

// Splits on LF only, so a CR stays part of its line; a final LF adds no empty line, text after the
// last LF is kept, and empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    lines.push_back(text.substr(begin, end - begin));
  }
  if (begin < text.size()) lines.push_back(text.substr(begin));
  return lines;
}

// Puts lineEnd after every line, the last included, so the result always ends with a line end.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

// `text` (LF line ends) with line `number` (from 1) changed by `change`.
std::string WithLine(const std::string& text, std::size_t number,
                     const std::function<std::string(std::string)>& change) {
  // Passing number 0 wraps to a huge index and at() throws, as it does for a number past the last
  // line.
  std::vector<std::string> lines = SplitLines(text);
  lines.at(number - 1) = change(lines.at(number - 1));
  // The result always uses LF and ends with one, even where the input did not.
  return JoinLines(lines, "\n");
}

std::string WithCount(const std::string& text, std::size_t line, const char* count) {
  // Characters 3 and 4 of a record are its count field, so "S224..." with "04" becomes "S204...".
  return WithLine(text, line, [count](std::string record) { return record.replace(2, 2, count); });
}

// A file of srec_cat records: its header, `records`, and an S8 end record.
std::string SRecCatFile(std::initializer_list<std::vector<std::string>> pieces) {
  // Records keep the order of the pieces, and the S8 end record comes after all of them.
  std::vector<std::string> records;
  for (const auto& piece : pieces) records.insert(records.end(), piece.begin(), piece.end());
  return mot::FileWithoutEnd(Concat({records, {"S8040080007B"}}));
}

// Loading behaviours, with files made by srec_cat where it writes them.
std::vector<LoadingCase> LoadingCases() {
  // Lines 2-9: eight 32-byte records from 0x8000; line 10 the S8 end record.
  const std::string run = SRecCatFile({mot::SRecCatRecords(0x8000, 0x8100, 32)});
  // Middle of the expected wording for a run that follows a carry-over; the case joins it with the
  // text around it.
  const std::string carryOver = "bytes above 0xFFFF of the record on line 4 directly, so it";
  // Conversion hint expected at the end of the Intel HEX reason.
  const std::string hexHint = "srec_cat IN.hex -intel -o OUT.mot -address-length=3";
  // Hint expected on every dropped S1 record line.
  const std::string s1Hint =
      "only S2 records (24-bit addresses) are downloaded; convert the file with: srec_cat IN.mot "
      "-o OUT.mot -address-length=3";
  // Expected area of the 256-byte run when a case loads it unchanged.
  const std::vector<AreaSpan> runArea = {{0, 0x8000, 0x100}};
  // A 32-byte S2 record has count 0x24 = 36 bytes (3 address, 32 data, 1 checksum), which is 72
  // hex digits plus 4, so 76 characters; count 04 would need 4 + 8 = 12 and count 23 would need
  // 74.
  return {
      // A data line whose count does not match its length fails, whatever the count.
      {"damaged count 24 to 04", WithCount(run, 3, "04"),
       FailsAt(3,
               "line longer than its count announces (count 04 needs 12 characters, the line "
               "has 76)")},
      {"count G4", WithCount(run, 3, "G4"), FailsAt(3, "non-hexadecimal 'G' at column 3")},
      {"count blank 4", WithCount(run, 3, " 4"), FailsAt(3, "non-hexadecimal ' ' at column 3")},
      {"count 23", WithCount(run, 3, "23"),
       FailsAt(3, "line longer than its count announces (count 23 needs 74")},
      {"text after the checksum", WithLine(run, 4, [](std::string r) { return r + "00"; }),
       FailsAt(4, "line longer than its count announces (count 24 needs 76 characters")},
      {"spaces and tabs after the checksum",
       WithLine(run, 4, [](std::string r) { return r + " \t "; }), Loads(runArea)},
      {"a genuine record without data is passed over",
       WithLine(run, 4, [](std::string r) { return "S204001000EB\n" + r; }), Loads(runArea)},
      {"a record without data whose checksum is wrong",
       WithLine(run, 4, [](std::string r) { return "S204001000EC\n" + r; }),
       FailsAt(4, "checksum mismatch (line has EC, its bytes give EB)")},
      // Every convention of line ends reads alike, a lone CR too.
      {"CR line ends", JoinLines(SplitLines(run), "\r"), Loads(runArea)},
      {"CR line ends, a damaged line", JoinLines(SplitLines(WithCount(run, 7, "04")), "\r"),
       FailsAt(7, "line longer than its count announces (count 04")},
      {"mixed line ends",
       [&] {
         // Line i ends with LF, CR LF or CR in turn, so all three conventions appear in one file.
         const std::vector<std::string> lines = SplitLines(run);
         const char* const ends[] = {"\n", "\r\n", "\r"};
         std::string text;
         for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + ends[i % 3];
         return text;
       }(),
       Loads(runArea)},
      // Only what a tenth high-page record leaves below 0x10000 is dropped.
      {"a tenth high-page record reaching past 0xFFFF",
       SRecCatFile({mot::SRecCatRecords(0x8000, 0x8040, 32),
                    mot::SRecCatRecords(0xFD00, 0xFD90, 16),
                    mot::SRecCatRecords(0xFFF0, 0x10040, 32)}),
       Loads({{0, 0x8000, 0x40}, {1, 0xFD00, 0x90}, {2, 0x10000, 0x40}},
             {"Not loaded: record at 0x00FFF0 (line 13), 16 bytes: only the first nine records"})},
      // Files with no S2 record.
      {"an Intel HEX file", mot::SRecCatOutput("-generate 0x8000 0x8100 -constant 1", "-intel"),
       FailsAt(2,
               "an Intel HEX record: the file is Intel HEX, not Motorola S-records; convert it "
               "with " +
                   hexHint)},
      {"a file of S1 records", mot::File(mot::SRecCatRecords(0x8000, 0x8100, 32, 2)),
       Loads({}, {"Not loaded: 8 S1 records (lines 2-9), 256 bytes: " + s1Hint})},
      {"a file of S3 records with its S7 end record",
       mot::SRecCatOutput("-generate 0x18000 0x18100 -constant 1 -execution-start-address 0x18000",
                          "-motorola -address-length=4 -obs=32"),
       Loads({}, {"Not loaded: 8 S3 records (lines 2-9), 256 bytes: only S2 records"})},
      {"S1 and S3 records among S2 records",
       SRecCatFile(
           {mot::SRecCatRecords(0x8000, 0x8080, 32), mot::SRecCatRecords(0x9000, 0x9010, 16, 2),
            mot::SRecCatRecords(0x8080, 0x8100, 32), mot::SRecCatRecords(0x19000, 0x19020, 16, 4)}),
       Loads(runArea, {"Not loaded: S1 record (line 6), 16 bytes: " + s1Hint,
                       "Not loaded: 2 S3 records (lines 11-12), 32 bytes: only S2 records"})},
      {"an S7 end record in a file of S2 records",
       WithLine(run, 10, [](std::string) { return "S705000080007A"; }),
       Loads(runArea, {"Passed over: S7 record (line 10): S7 records hold a start address"})},
      {"two srec_cat files joined: a header record inside the file",
       run + mot::SRecCatOutput("-generate 0x8100 0x8200 -constant 1",
                                "-motorola -address-length=3 -obs=32"),
       Loads({{0, 0x8000, 0x200}}, {"Not loaded: S0 record (line 11), 31 bytes: S0 records hold a "
                                    "header, not firmware"})},
      {"a line that is no S-record", WithLine(run, 5, [](std::string r) { return "; " + r; }),
       FailsAt(5, "not an S-record: the line begins with '; ', not with S and a record type 0-9")},
      {"an S4 record", WithLine(run, 5, [](std::string r) { return r.replace(1, 1, "4"); }),
       FailsAt(5, "S4 is not a record type of S-record files")},
      // Padding after the last line loads; control bytes elsewhere do not.
      {"a DOS end-of-file mark", run + "\x1A", Loads(runArea)},
      {"NUL padding", run + std::string(100, '\0'), Loads(runArea)},
      {"an end-of-file mark and NUL padding right after the last record",
       run.substr(0, run.size() - 1) + "\x1A" + std::string(5, '\0') + "\r\n\x1A", Loads(runArea)},
      {"an end-of-file mark before more records",
       WithLine(run, 5, [](std::string r) { return "\x1A\n" + r; }),
       FailsAt(5, "not a text file (byte 0x1A at column 1, with more text on line 6)")},
      {"a NUL byte inside a data record",
       WithLine(run, 5, [](std::string r) { return r.replace(20, 1, std::string(1, '\0')); }),
       FailsAt(5, "not a text file (byte 0x00 at column 21)")},
      {"a control byte inside a data record",
       WithLine(run, 5, [](std::string r) { return r.replace(20, 1, "\x02"); }),
       FailsAt(5, "not a text file (byte 0x02 at column 21)")},
      {"UTF-16 without a byte-order mark",
       [&] {
         std::string wide;
         // Each byte followed by a NUL reads as UTF-16 little-endian text with no byte-order mark.
         for (const char c : run) wide += std::string{c, '\0'};
         return wide;
       }(),
       FailsAt(1, "a UTF-16 text file")},
      {"a file of NUL bytes", std::string(64, '\0'),
       FailsAt(1, "not a text file (byte 0x00 at column 1)")},
      // The run after a carry-over is programmed right behind it.
      {"a run after a carry-over, at another address",
       SRecCatFile({mot::SRecCatRecords(0x8000, 0x8040, 32),
                    mot::SRecCatRecords(0xFFF0, 0x10010, 32),
                    mot::SRecCatRecords(0x20000, 0x20040, 32)}),
       Loads({{0, 0x8000, 0x40}, {1, 0xFF00, 256}, {2, 0x10000, 0x50}},
             {"Programmed elsewhere: the run from 0x020000 (line 5), 64 bytes, follows the " +
              carryOver + " is programmed from 0x010010, not from 0x020000 as the file gives"},
             {"Padded: area 1 begins at 0x00FFF0"})},
      {"a run right behind a carry-over",
       SRecCatFile(
           {mot::SRecCatRecords(0x8000, 0x8040, 32), mot::SRecCatRecords(0xFFF0, 0x10050, 32)}),
       Loads({{0, 0x8000, 0x40}, {1, 0xFF00, 256}, {2, 0x10000, 0x50}}, {},
             {"Padded: area 1 begins at 0x00FFF0"})},
  };
}

// A record of count copies of one byte value, which makes the overlap cases' bytes differ.
std::vector<std::uint8_t> Repeated(std::uint8_t value, std::size_t count) {
  return std::vector<std::uint8_t>(count, value);
}

// Loading behaviours of where each byte lands, which lines are records, how
// a file ends, and how long a line may be.
std::vector<LoadingCase> AddressRecordAndBoundCases() {
  // Eight 32-byte records from 0x8000; as a File their lines are 2-9 after the header.
  const std::vector<std::string> run = mot::Run(0x8000, 0x8100, 32);
  const std::vector<AreaSpan> runArea = {{0, 0x8000, 0x100}};
  // 514 = 4 + 255 * 2: "S", the type digit and the two count digits, plus the largest count of 255
  // bytes written as hex.
  const std::string tooLong =
      "line longer than 1024 characters: no S-record line is longer than 514";
  // Prefix of the reason for a line that does not begin with S and a type digit.
  const std::string notAnSRecord = "not an S-record: the line begins with ";
  return {
      // An area inside a page is sent from the page's start: reset vectors
      // at 0xFFC0 land at 0xFFC0, after 0xC0 bytes of 0xFF.
      {"reset vectors at 0xFFC0", mot::File(Concat({run, mot::Run(0xFFC0, 0x10000, 16)})),
       Loads({{0, 0x8000, 0x100}, {1, 0xFF00, 0x100}}, {},
             {"Padded: area 1 begins at 0x00FFC0, inside a 256-byte page, and the device learns "
              "only the page; so it is sent from 0x00FF00, with 192 bytes before its first byte "
              "(0xFF, as in an erased page), and every byte lands at its own address"})},
      // A run that begins in the page where the first one ends: its page
      // carries the first run's bytes again, so that neither is undone.
      {"a second run inside the first run's last page",
       mot::File(Concat({mot::Run(0x8000, 0x8154, 32), mot::Run(0x8160, 0x8200, 32)})),
       Loads({{0, 0x8000, 0x154}, {2, 0x8100, 0x100}}, {},
             {"with 96 bytes before its first byte (84 of them the image's own bytes there, the "
              "rest 0xFF, as in an erased page)"})},
      {"a run in the first page", mot::File(mot::Run(0x0010, 0x0050, 32)),
       Loads({}, {"Not loaded: run from 0x000010 (line 2), 64 bytes: an area in the first 256-byte "
                  "page is not downloaded"})},
      // The same addresses twice: reported with the area the device keeps.
      {"area 0 runs into the high page with other bytes",
       mot::File({mot::S2(0xFCF0, Repeated(0x11, 32)), mot::S2(0xFD00, Repeated(0x22, 16))}),
       Loads({{0, 0xFC00, 0x110}, {1, 0xFD00, 16}},
             {"Sent twice: 0x00FD00-0x00FD0F (16 addresses) are in area 0 and in area 1, with "
              "different bytes at 16 of them, from 0x00FD00; area 1 is sent after area 0, so the "
              "device keeps area 1's bytes there"},
             {"Padded: area 0 begins at 0x00FCF0"})},
      {"area 0 runs into the high page with the same bytes",
       mot::File(
           {mot::S2(0xFCF0, mot::BytesAt(0xFCF0, 32)), mot::S2(0xFD00, mot::BytesAt(0xFD00, 16))}),
       Loads({{0, 0xFC00, 0x110}, {1, 0xFD00, 16}}, {}, {"Padded: area 0 begins at 0x00FCF0"})},
      {"a second run over the first",
       mot::File({mot::S2(0x8000, Repeated(0x11, 32)), mot::S2(0x8010, Repeated(0x22, 32))}),
       Loads({{0, 0x8000, 32}, {2, 0x8000, 48}},
             {"Sent twice: 0x008010-0x00801F (16 addresses) are in area 0 and in area 2"},
             {"Padded: area 2 begins at 0x008010, inside a 256-byte page, and the device learns "
              "only the page; so it is sent from 0x008000, with 16 bytes before its first byte "
              "(the image's own bytes there)"})},
      // The first line is a header, whatever it holds.
      {"a data record on line 1",
       mot::S2(0x8000, mot::BytesAt(0x8000, 32)) + "\n" +
           mot::S2(0x8020, mot::BytesAt(0x8020, 32)) + "\n" + mot::kEndRecord + "\n",
       Loads({{0, 0x8000, 0x40}},
             {"Not loaded: record at 0x008000 (line 1), 32 bytes: the first line of a file is its "
              "header and is never loaded"},
             {"Padded: area 0 begins at 0x008020"})},
      {"S1 records from line 1",
       [] {
         std::string text;
         for (const std::string& line : mot::SRecCatRecords(0x8000, 0x8040, 32, 2)) {
           text += line + "\n";
         }
         return text + "S9030000FC\n";
       }(),
       Loads({}, {"Not loaded: 2 S1 records (lines 1-2), 64 bytes"})},
      // A file cut short at a line boundary has lost its end record.
      {"no end record", mot::FileWithoutEnd(run),
       Loads(runArea, {"No end record: the file has no S7, S8 or S9 record, nor a record count of "
                       "all its data records, after its last data record (line 9), so it may "
                       "have been cut short: check that the whole file was copied"})},
      {"an end record before the last data record",
       mot::FileWithoutEnd(Concat({{run.begin(), run.end() - 1}, {mot::kEndRecord}, {run.back()}})),
       Loads(runArea, {"No end record: "})},
      {"a header alone", mot::FileWithoutEnd({}),
       Loads({}, {"No end record: the file has no S7, "
                  "S8 or S9 record, nor a record count "
                  "of all its data records, so it"})},
      // srec_cat closes a file that names no start address with a record count.
      {"a record count of every data record",
       mot::SRecCatOutput("-generate 0x8000 0x8100 -constant 1", "-motorola -address-length=3"),
       Loads(runArea)},
      {"a record count that misses records", mot::FileWithoutEnd(Concat({run, {"S5030007F5"}})),
       Loads(runArea, {"No end record: "})},
      // Only 'S' starts a record.
      {"X in place of S", mot::File(Concat({run, {"X" + run[0].substr(1)}})),
       FailsAt(10, notAnSRecord + "'X2'")},
      {"s in place of S", mot::File(Concat({run, {"s" + run[0].substr(1)}})),
       FailsAt(10, notAnSRecord + "'s2'")},
      // No line is held beyond the bound; only blanks or padding may follow.
      {"a long line of text", mot::File(Concat({run, {std::string(5000, 'S')}})),
       FailsAt(10, tooLong)},
      {"a long header",
       "S0" + std::string(5000, '3') + "\n" + mot::File(run).substr(mot::File(run).find('\n') + 1),
       FailsAt(1, tooLong)},
      {"blanks after a record, past the bound",
       mot::File(Concat({{run.begin(), run.end() - 1}, {run.back() + std::string(5000, ' ')}})),
       Loads(runArea)},
      {"a control byte past the bound",
       mot::File(Concat({run, {run[0] + std::string(3000, ' ') + "\x02"}})),
       FailsAt(10, "not a text file (byte 0x02 at column 3077)")},
      {"NUL padding without a line end, past the bound",
       mot::File(run).substr(0, mot::File(run).size() - 1) + std::string(100000, '\0'),
       Loads(runArea)},
      {"text after long NUL padding", mot::File(run) + std::string(100000, '\0') + "S",
       FailsAt(11, "not a text file (byte 0x00 at column 1, with more text on line 11)")},
      {"NUL bytes alone, past the bound", std::string(100000, '\0'),
       FailsAt(1, "not a text file (byte 0x00 at column 1)")},
  };
}

// Runs one table case against a fresh Generico and window, so its areas and report come from its
// own file only.
void ExpectLoadingCase(const TempDir& dir, const LoadingCase& c) {
  SCOPED_TRACE(c.name);
  Generico fresh;
  HeadlessWindow freshWindow;
  const ImageReadResult result = ImageRead(fresh, freshWindow, dir.Write("case.mot", c.content));
  const Outcome& expected = c.outcome;
  if (expected.failLine >= 0) {
    // ASSERT stops the case if the load did not fail, so the line and reason checks never read a
    // result that has none.
    ASSERT_EQ(result.status, kImageReadFailed);
    EXPECT_EQ(result.failure.line, expected.failLine) << result.failure.reason.English();
    // rfind from position 0 only matches at the start, which makes the expected reason a prefix.
    EXPECT_EQ(result.failure.reason.English().rfind(expected.reason, 0), 0u)
        << result.failure.reason.English();
    return;
  }
  ASSERT_EQ(result.status, kImageReadLoaded) << result.failure.Describe();
  std::vector<int> present;
  // Collects every present area, so an extra area the case did not expect fails the size check
  // below.
  for (int index = 0; index < kAreaCount; ++index) {
    if (fresh.MemoryAreas[index].IsPresent()) present.push_back(index);
  }
  ASSERT_EQ(present.size(), expected.areas.size());
  for (const AreaSpan& area : expected.areas) {
    EXPECT_EQ(fresh.MemoryAreas[area.index].startAddress, area.start) << "area " << area.index;
    EXPECT_EQ(fresh.MemoryAreas[area.index].byteCount, area.count) << "area " << area.index;
  }
  // at(0) throws if the load posted no box, which also fails the case.
  const std::string& details = freshWindow.messages.at(0).details;
  // Each described line must contain its wanted fragment in order and appear word for word in the
  // box details; the ASSERT inside returns from this lambda only.
  const auto expectLines = [&](const std::vector<std::string>& lines,
                               const std::vector<std::string>& wanted) {
    ASSERT_EQ(lines.size(), wanted.size()) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_NE(lines[i].find(wanted[i]), std::string::npos) << lines[i];
      EXPECT_NE(details.find(lines[i]), std::string::npos) << details;
    }
  };
  // The dropped and padding descriptions are checked separately, each against its own list in the
  // outcome.
  expectLines(DescribeDropped(result.dropped), expected.report);
  expectLines(DescribePadding(result.dropped), expected.padded);
}

// Runs the line-format, record-type and padding cases.
TEST_F(ImageReadTest, LoadingCases) {
  for (const LoadingCase& c : LoadingCases()) ExpectLoadingCase(dir, c);
}

// Runs the address, overlap, end-record and line-length cases.
TEST_F(ImageReadTest, AddressRecordAndBoundCases) {
  for (const LoadingCase& c : AddressRecordAndBoundCases()) ExpectLoadingCase(dir, c);
}

// The file is read in chunks of 64 KiB: a CR LF or a lone CR that falls on the
// edge of the first chunk ends one line, whichever way it is cut. The header's
// length puts a record's CR as the chunk's last byte, or as the next one's first.
TEST_F(ImageReadTest, LineEndsAcrossTheReadBufferEdge) {
  // 64 << 10 = 65536 bytes, the chunk size the test aims at.
  constexpr std::size_t kChunk = 64 << 10;
  // 0x7000 bytes in 32-byte records is 896 records, enough lines to cross the first chunk edge.
  const std::vector<std::string> records = mot::Run(0x8000, 0x8000 + 0x7000, 32);
  // Every record has count 0x24, so all of them have this length (76 characters).
  const std::size_t recordLength = records[0].size();
  // Each const char* is converted to a std::string, so size() gives the line end's byte count.
  for (const std::string lineEnd : {"\r\n", "\r"}) {
    for (const std::size_t crAt : {kChunk - 1, kChunk}) {
      SCOPED_TRACE("line end of " + std::to_string(lineEnd.size()) + " bytes, CR at " +
                   std::to_string(crAt));
      // The header "S0" and padding, its line end, then records: a record's CR
      // lies at 2 + padding + end + k * (record + end) + record.
      const std::size_t stride = recordLength + lineEnd.size();
      // For CR LF and crAt 65535: stride 78, (65535 - 2 - 2 - 76) % 78 = 13, so the header is 17
      // bytes and record 839's CR sits at 17 + 839 * 78 + 76 = 65535.
      const std::size_t padding = (crAt - 2 - lineEnd.size() - recordLength) % stride;
      const std::string header = "S0" + std::string(padding, 'x') + lineEnd;
      const std::string file = header + JoinLines(records, lineEnd) + "S8040080007B";
      // Checks the arithmetic above before relying on it.
      ASSERT_EQ(file[crAt], '\r');

      const ImageReadResult result = Load(file);
      ASSERT_EQ(result.status, kImageReadLoaded) << result.failure.Describe();
      EXPECT_TRUE(result.dropped.Empty());
      EXPECT_EQ(generico.MemoryAreas[0].startAddress, 0x8000);
      // The data must match byte for byte, which fails if a line at the edge were dropped, split
      // or repeated.
      EXPECT_EQ(generico.MemoryAreas[0].data, mot::BytesAt(0x8000, 0x7000));
      // No line is lost or made up at the edge: a damaged last line keeps its number.
      const ImageReadResult damaged = Load(file.substr(0, file.size() - 1) + "C");
      EXPECT_EQ(damaged.failure.line, static_cast<std::int64_t>(records.size()) + 2);
    }
  }
}

// A wording that marks every text it words, and keeps the values out.
std::string Marked(const char* context, const char* english) {
  return std::string("<") + context + ": " + english + ">";
}

// %1 and %2 are filled from the Arg calls in order.
TEST_F(ImageReadTest, FailureDescriptionNamesFileLineAndReason) {
  const LoadFailure failure{
      "fw.mot", 12,
      Phrase("SRecordLine", "checksum mismatch (line has %1, its bytes give %2)")
          .Arg("3A")
          .Arg("FF")};
  EXPECT_EQ(failure.Describe(),
            "fw.mot, line 12: checksum mismatch (line has 3A, its bytes give FF)");
  EXPECT_EQ((LoadFailure{"fw.mot", 0, Phrase("ImageFile", "the file is empty")}).Describe(),
            "fw.mot: the file is empty");
  // In another wording the texts are worded, the file's name and the values not.
  EXPECT_EQ(failure.Describe(Marked),
            "<ImageFile: fw.mot, line 12: <SRecordLine: checksum mismatch (line has 3A, its "
            "bytes give FF)>>");
}

}  // namespace
