// Damaged, odd and unreadable firmware files, through qz20-cli info and through
// the window's File > Open. A file that cannot be loaded names its reason and
// changes nothing; a file that the loader's rules accept loads, however odd it
// looks (a header alone, lone CR line ends, padding after the last line), and
// says what it leaves out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>

#include "tests/support/ControllerFixture.h"
#include "tests/support/ModalBoxWatcher.h"
#include "tests/support/MotText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "ui/frmSchermataPrincipale.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMegabyte = 1 << 20;

struct AreaSpan {
  std::int64_t start;
  std::int64_t count;
};

struct BadFileCase {
  const char* name;
  std::function<std::string(const TempDir&)> make;  // writes the file, returns its path
  bool loads = false;                               // by the loader's rules, not an error
  std::int64_t line = 0;                            // the failing line; 0: the whole file
  std::string reason;                               // how the reason begins
  std::vector<AreaSpan> areas;                      // the areas of a file that loads
  bool unreadable = false;                          // root reads it anyway
  std::string warning = {};                         // in the report of a file that loads
};

void PrintTo(const BadFileCase& c, std::ostream* out) { *out << c.name; }

BadFileCase Fails(const char* name, std::function<std::string(const TempDir&)> make,
                  std::int64_t line, std::string reason) {
  return {name, std::move(make), false, line, std::move(reason), {}, false};
}

BadFileCase Loads(const char* name, std::function<std::string(const TempDir&)> make,
                  std::vector<AreaSpan> areas, std::string warning = {}) {
  return {name, std::move(make), true, 0, {}, std::move(areas), false, std::move(warning)};
}

std::function<std::string(const TempDir&)> Content(std::string content) {
  return
      [content = std::move(content)](const TempDir& dir) { return dir.Write("fw.mot", content); };
}

// Two records of 32 bytes from 0x8000: one area of 64 bytes.
const std::vector<std::string> kRecords = mot::Run(0x8000, 0x8040, 32);

std::string WithWrongChecksum(std::string record) {
  record.back() = record.back() == '0' ? '1' : '0';
  return record;
}

std::string WithCharacter(std::string line, std::size_t column, char c) {
  line[column - 1] = c;
  return line;
}

// A data record of the largest count (251 data bytes at 0x8000) followed by a
// megabyte of `tail` that its count does not cover.
std::string MegabyteDataLine(bool rightChecksum, char tail) {
  const std::string record = mot::S2(0x8000, mot::BytesAt(0x8000, 251));
  return (rightChecksum ? record : WithWrongChecksum(record)) + std::string(kMegabyte, tail);
}

std::string Utf16(const std::string& text) {
  std::string wide = "\xFF\xFE";
  for (const char c : text) wide += std::string{c, '\0'};
  return wide;
}

std::string Binary() {
  std::mt19937 random(7);
  std::string bytes =
      "\x7F"
      "ELF";
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(random());
  return bytes;
}

std::vector<BadFileCase> Cases() {
  const std::string fileWhole = mot::File(kRecords);
  const std::string cutShort = mot::FileWithoutEnd(kRecords);
  return {
      Fails("WrongChecksum", Content(mot::File({kRecords[0], WithWrongChecksum(kRecords[1])})), 3,
            "checksum mismatch (line has "),
      // The last record cut in the middle, as a copy that stopped short leaves it.
      Fails(
          "TruncatedLine", Content(cutShort.substr(0, cutShort.size() - 40)), 3,
          "line shorter than its count announces (count 24 needs 76 characters, the line has 37)"),
      Fails("NonHexCharacter",
            Content(mot::File({kRecords[0], WithCharacter(kRecords[1], 21, 'G')})), 3,
            "non-hexadecimal 'G' at column 21"),
      // A data line is exactly as long as its count announces, however long.
      Fails("DamagedCount", Content(mot::File({kRecords[0], WithCharacter(kRecords[1], 3, '0')})),
            3,
            "line longer than its count announces (count 04 needs 12 characters, the line has 76)"),
      // Of a line longer than any S-record, no more than the bound is held.
      Fails("MegabyteS3Line",
            Content(mot::File({kRecords[0], "S3" + std::string(kMegabyte, 'F'), kRecords[1]})), 3,
            "line longer than 1024 characters: no S-record line is longer than 514"),
      Fails("MegabyteOfDigitsAfterARightRecord",
            Content(mot::File({MegabyteDataLine(true, '0'),
                               mot::S2(0x80FB, mot::BytesAt(0x80FB, 5))})),
            2, "line longer than 1024 characters: no S-record line is longer than 514"),
      // Spaces and tabs after the checksum do not count.
      Loads("MegabyteOfBlanksAfterARightRecord",
            Content(mot::File({MegabyteDataLine(true, ' '),
                               mot::S2(0x80FB, mot::BytesAt(0x80FB, 5))})),
            {{0x8000, 256}}),
      Fails("MegabyteDataLineWithAWrongChecksum",
            Content(mot::File({MegabyteDataLine(false, '\t')})), 2, "checksum mismatch"),
      // What the file format of the data is, and line ends of every convention.
      Fails("IntelHexFile",
            Content(":020000040000FA\n:048000000102030472\n:00000001FF\n"), 2,
            "an Intel HEX record: the file is Intel HEX"),
      Loads("S1RecordsOnly", Content(mot::File({"S1078000010203046E", "S9030000FC"})), {},
            "Not loaded: S1 record (line 2), 4 bytes: only S2 records"),
      Loads("LoneCrLineEnds", Content(mot::File(kRecords, "\r")), {{0x8000, 64}}),
      Fails("NotAnSRecord", Content(mot::File({kRecords[0], "hello", kRecords[1]})), 3,
            "not an S-record"),
      // The run after a carry-over is programmed right behind it.
      Loads("RunMovedBehindACarryOver",
            Content(mot::File({kRecords[0], mot::S2(0xFFF0, mot::BytesAt(0xFFF0, 32)),
                               mot::S2(0x20000, mot::BytesAt(0x20000, 32))})),
            {{0x8000, 32}, {0xFF00, 256}, {0x10000, 48}},
            "Programmed elsewhere: the run from 0x020000 (line 4), 32 bytes"),
      // Padding after the last line, as old tools leave it.
      Loads("DosEndOfFileMarkAndNulPadding",
            Content(mot::File(kRecords) + "\x1A" + std::string(1000, '\0')), {{0x8000, 64}}),
      Fails("EndOfFileMarkBeforeMoreRecords",
            Content(mot::File({kRecords[0], "\x1A", kRecords[1]})), 3,
            "not a text file (byte 0x1A at column 1, with more text on line 4)"),
      Fails("NulBytes", Content(mot::File({kRecords[0], WithCharacter(kRecords[1], 11, '\0')})), 3,
            "not a text file (byte 0x00 at column 11)"),
      Fails("Utf16File", Content(Utf16(fileWhole)), 1, "a UTF-16 text file"),
      Fails("Utf16FileWithoutByteOrderMark", Content(Utf16(fileWhole).substr(2)), 1,
            "a UTF-16 text file"),
      Fails("BinaryData", Content(Binary()), 1, "not a text file (byte 0x7F at column 1)"),
      // The first line is a header and is never read as a record.
      Loads("OnlyAHeaderLine", Content(mot::File({})), {}),
      Fails("EmptyFile", Content(""), 0, "the file is empty"),
      Fails(
          "MissingFile", [](const TempDir& dir) { return (dir.Path() / "missing.mot").string(); },
          0, "cannot open: No such file or directory"),
      Fails(
          "Directory",
          [](const TempDir& dir) {
            const fs::path folder = dir.Path() / "folder.mot";
            fs::create_directory(folder);
            return folder.string();
          },
          0, "is a directory"),
      [&] {
        BadFileCase unreadable = Fails(
            "NoReadPermission",
            [fileWhole](const TempDir& dir) {
              const std::string path = dir.Write("fw.mot", fileWhole);
              fs::permissions(path, fs::perms::none);
              return path;
            },
            0, "cannot open: Permission denied");
        unreadable.unreadable = true;
        return unreadable;
      }(),
  };
}

std::string CaseName(const ::testing::TestParamInfo<BadFileCase>& info) { return info.param.name; }

// "FILE, line N: " or "FILE: ", as a failure is described.
std::string FailurePrefix(const std::string& path, std::int64_t line) {
  return path + (line > 0 ? ", line " + std::to_string(line) : "") + ": ";
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

constexpr fs::perms kOpenToAll = fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec;

using CliRun = ProgramRun;

// qz20-cli with `arguments`; as the user nobody when `asNobody`, from a copy
// in `dir` that nobody may run.
CliRun Cli(const QStringList& arguments, const TempDir& dir, bool asNobody) {
  QString program = QZ20_CLI;
  QStringList all = arguments;
  if (asNobody) {
    const std::string copy = (dir.Path() / "qz20-cli").string();
    if (!fs::exists(copy)) {
      EXPECT_TRUE(QFile::copy(QZ20_CLI, Q(copy)));
      fs::permissions(copy, kOpenToAll);
    }
    all = QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", Q(copy)} + arguments;
    program = "setpriv";
  }
  return RunProgram(program, all);
}

class BadFileCli : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFileCli, InfoNamesTheFileAndReasonOrLoads) {
  const BadFileCase& c = GetParam();
  TempDir dir;
  fs::permissions(dir.Path(), kOpenToAll);
  const std::string path = c.make(dir);
  // Root reads any file: the user nobody does not.
  const bool asNobody = c.unreadable && ::geteuid() == 0;

  const CliRun run = Cli({"info", Q(path)}, dir, asNobody);
  ASSERT_TRUE(run.ended) << "did not end within the bound";
  ASSERT_FALSE(run.crashed) << run.err;
  if (!c.loads) {
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    const std::string expected = "errore lettura: " + FailurePrefix(path, c.line) + c.reason;
    EXPECT_EQ(run.err.compare(0, expected.size(), expected), 0)
        << "expected a line beginning with: " << expected << "\n  got: " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
    return;
  }

  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  const CliRun json = Cli({"info", Q(path), "--json"}, dir, asNobody);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
  const QJsonArray areas = report["areas"].toArray();
  if (!c.warning.empty()) {
    const QStringList warnings = report["warnings"].toVariant().toStringList();
    EXPECT_EQ(warnings.filter(Q(c.warning)).size(), 1) << json.out;
  }
  ASSERT_EQ(areas.size(), static_cast<qsizetype>(c.areas.size())) << json.out;
  for (std::size_t i = 0; i < c.areas.size(); ++i) {
    const QJsonObject area = areas[static_cast<qsizetype>(i)].toObject();
    EXPECT_EQ(area["index"].toInt(), static_cast<int>(i));
    EXPECT_EQ(area["start"].toInteger(), c.areas[i].start);
    EXPECT_EQ(area["count"].toInteger(), c.areas[i].count);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileCli, ::testing::ValuesIn(Cases()), CaseName);

// The real window on the offscreen platform, identified on a scripted link,
// with a good three-area image loaded before the case's file is opened.
class BadFileWindow : public ControllerFixture, public ::testing::WithParamInterface<BadFileCase> {
 protected:
  BadFileWindow() : window(generico, discovery) {
    window.Load(link);
    window.show();
    window.SetFileChooser([this](QWidget*) { return chosenFile; });
  }

  void Open(const std::string& path, const char* box) {
    chosenFile = Q(path);
    boxes.Expect({box});
    window.findChild<QAction*>("mnuOpen")->trigger();
    EXPECT_TRUE(boxes.AllSeen()) << boxes.Seen().join("; ").toStdString();
  }

  ModalBoxWatcher boxes;
  frmSchermataPrincipale window;
  QString chosenFile;
};

std::string GoodImage() {
  std::vector<std::string> lines = mot::Run(0x9000, 0x9000 + 700, 32);
  for (const std::string& line : mot::Run(0xFF80, 0x10000, 16)) lines.push_back(line);
  for (const std::string& line : mot::Run(0x10000, 0x10100, 32)) lines.push_back(line);
  return mot::File(lines);
}

TEST_P(BadFileWindow, OpenShowsTheReasonAndKeepsThePreviousImage) {
  const BadFileCase& c = GetParam();
  if (c.unreadable && ::geteuid() == 0) {
    GTEST_SKIP() << "running as root, which reads a file without read permission";
  }
  link.devices["\\\\.\\COM1"] = {true, std::string(kQz20Programmer.identity)};
  discovery.present = {1};
  QTest::mouseClick(window.findChild<QPushButton*>("cmdConnessioneDispositivo"), Qt::LeftButton);
  auto* fileMenu = window.findChild<QMenu*>("mnuFile");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fileMenu->isEnabled(); }, 60000));

  Open(dir.Write("good.mot", GoodImage()), "File Corretto");
  ASSERT_TRUE(generico.MemoryAreas[2].IsPresent());
  auto* start = window.findChild<QPushButton*>("cmdEseguiScaricamento");
  const bool startEnabled = start->isEnabled();
  const auto areas = generico.MemoryAreas;
  const auto packets = generico.AreaPackets;
  const auto tables = generico.TargetTables;
  const auto counts = generico.TargetRowCounts;

  const std::string path = c.make(dir);
  if (c.loads) {
    Open(path, "File Corretto");
    for (int area = 0; area < kAreaCount; ++area) {
      SCOPED_TRACE("area " + std::to_string(area));
      const MemoryArea& loaded = generico.MemoryAreas[area];
      if (area < static_cast<int>(c.areas.size())) {
        EXPECT_EQ(loaded.startAddress, c.areas[area].start);
        EXPECT_EQ(loaded.byteCount, c.areas[area].count);
      } else {
        EXPECT_FALSE(loaded.IsPresent());
      }
    }
    if (!c.warning.empty()) {
      ASSERT_FALSE(boxes.SeenDetails().isEmpty());
      EXPECT_TRUE(boxes.SeenDetails().back().contains(Q(c.warning)))
          << boxes.SeenDetails().back().toStdString();
    }
    return;
  }

  Open(path, "errore lettura");
  ASSERT_FALSE(boxes.SeenDetails().isEmpty());
  const std::string details = boxes.SeenDetails().back().toStdString();
  const std::string expected = FailurePrefix(path, c.line) + c.reason;
  EXPECT_EQ(details.compare(0, expected.size(), expected), 0) << details;
  EXPECT_EQ(generico.MemoryAreas, areas);
  EXPECT_EQ(generico.AreaPackets, packets);
  EXPECT_EQ(generico.TargetTables, tables);
  EXPECT_EQ(generico.TargetRowCounts, counts);
  EXPECT_EQ(start->isEnabled(), startEnabled);
  EXPECT_TRUE(fileMenu->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileWindow, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
