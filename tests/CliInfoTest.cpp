/*
 * Runs qz20-cli's info command as a child process on S-record files built in a temporary folder,
 * and checks both its text and its JSON report: areas with their page count and SHA-256, rows,
 * packets and ticks, warnings for runs that are moved, notes for padded areas, and one-line
 * refusals of input that cannot be loaded. It also checks the usage, help and version paths. Each
 * test goes through Cli, which collects the exit status and both output streams.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/support/MotText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

// Output is kept as QByteArray so that it can go straight to QJsonDocument::fromJson or be
// searched with contains.
struct CliRun {
  int exitCode;
  QByteArray out;
  QByteArray err;
};

// Uses RunProgram's default setup. A run that did not end is reported as a failure, but its exit
// code is still returned.
CliRun Cli(const QStringList& arguments) {
  const ProgramRun run = RunProgram(QZ20_CLI, arguments);
  EXPECT_TRUE(run.ended);
  return {run.exitCode, QByteArray::fromStdString(run.out), QByteArray::fromStdString(run.err)};
}

TEST(CliInfo, JsonReportsAreasRowsPacketsAndTicks) {
  TempDir dir;
  std::vector<std::string> lines;
  // Ten 30-byte records, at 0x8000, 0x801E, and so on up to 0x8000 + 270, leave no gap between
  // them. So they form one area of 300 bytes.
  for (std::uint32_t address = 0x8000; address < 0x8000 + 300; address += 30) {
    lines.push_back(mot::S2(address, mot::BytesAt(address, 30)));
  }
  const std::string file = dir.Write("fw.mot", mot::File(lines));

  const CliRun run = Cli({"info", QString::fromStdString(file), "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject report = QJsonDocument::fromJson(run.out).object();

  const QJsonArray areas = report["areas"].toArray();
  ASSERT_EQ(areas.size(), 1);
  const QJsonObject area = areas[0].toObject();
  EXPECT_EQ(area["index"].toInt(), 0);
  EXPECT_EQ(area["start"].toInt(), 0x8000);
  EXPECT_EQ(area["count"].toInt(), 300);
  // 0x8000 lies on a page boundary, so 300 bytes are 256 + 44, which takes two pages.
  EXPECT_EQ(area["pages"].toInt(), 2);
  // sha256 of mot::BytesAt(0x8000, 300), checked against sha256sum.
  dir.Write("area.bin", [] {
    const auto bytes = mot::BytesAt(0x8000, 300);
    return std::string(bytes.begin(), bytes.end());
  }());
  // The expected digest comes from the system's sha256sum, cut to its 64 hex digits. The file
  // "sum" therefore ends in a newline, which is why one is added to the report's value before
  // comparing.
  ASSERT_EQ(RunShell("cd " + dir.Path().string() + " && sha256sum area.bin | cut -c1-64 > sum"), 0);
  EXPECT_EQ(area["sha256"].toString().toStdString() + "\n", dir.Read("sum"));

  // Target 7, as a download from the window: entry 36, two pages, sequence page 1806.
  EXPECT_EQ(report["rows"].toArray(),
            QJsonArray({QJsonArray({0x24, 0x06, 0x80, 0x00, 0x02, 0x00, 0x0E, 0x07, 0xC1})}));
  EXPECT_EQ(report["packets"].toInt(), 10);
  EXPECT_EQ(report["ticks"].toInt(), 9 + 1 + 10 + 2);
}

TEST(CliInfo, TextReportShowsTheSample) {
  const CliRun run = Cli({"info", QZ20_SAMPLE});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const std::string out = run.out.toStdString();
  // 768 bytes are exactly three 256-byte pages.
  EXPECT_NE(out.find("Area 1: start 0x00FD00, 768 bytes, 3 pages"), std::string::npos) << out;
  EXPECT_NE(out.find("default row 0   24 06 FF FF FF FF FF FF FF"), std::string::npos) << out;
}

// The run after a carry-over is programmed right behind it, not where the file
// puts it: the warnings say which run and both addresses.
TEST(CliInfo, WarnsOfARunProgrammedAtAnotherAddress) {
  TempDir dir;
  // The record at 0xFFF0 has 16 bytes above 0xFFFF, which land at 0x10000 to 0x1000F. The 64-byte
  // run at 0x20000 then continues from 0x010010.
  const std::string file =
      dir.Write("fw.mot", mot::File({mot::S2(0x8000, mot::BytesAt(0x8000, 32)),
                                     mot::S2(0xFFF0, mot::BytesAt(0xFFF0, 32)),
                                     mot::S2(0x20000, mot::BytesAt(0x20000, 32)),
                                     mot::S2(0x20020, mot::BytesAt(0x20020, 32))}));
  const std::string warning =
      "Programmed elsewhere: the run from 0x020000 (line 4), 64 bytes, follows the bytes above "
      "0xFFFF of the record on line 3 directly, so it is programmed from 0x010010, not from "
      "0x020000 as the file gives";

  const CliRun text = Cli({"info", QString::fromStdString(file)});
  ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
  EXPECT_TRUE(text.out.contains(QByteArray::fromStdString("\nWarning: " + warning + "\n")))
      << text.out.toStdString();

  const CliRun json = Cli({"info", QString::fromStdString(file), "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
  const QJsonObject report = QJsonDocument::fromJson(json.out).object();
  EXPECT_EQ(report["warnings"].toArray(), QJsonArray({QString::fromStdString(warning)}));
  // Area 2 holds the 16 carried-over bytes and the 64 bytes of the moved run.
  EXPECT_EQ(report["areas"].toArray()[2].toObject()["count"].toInt(), 16 + 64);
}

// Reset vectors at 0xFFC0: the device learns only the page, so area 1 is sent
// from 0xFF00 with 0xFF before it, and both reports say so.
TEST(CliInfo, SaysWhereAnAreaInsideAPageIsSent) {
  TempDir dir;
  // The records at 0xFFC0 and 0xFFE0 are contiguous and end at 0xFFFF. Padding back to 0xFF00 adds
  // 0xC0 = 192 bytes, which makes 256 bytes in one page.
  const std::string file =
      dir.Write("fw.mot", mot::File({mot::S2(0x8000, mot::BytesAt(0x8000, 32)),
                                     mot::S2(0xFFC0, mot::BytesAt(0xFFC0, 32)),
                                     mot::S2(0xFFE0, mot::BytesAt(0xFFE0, 32))}));
  const std::string note =
      "Padded: area 1 begins at 0x00FFC0, inside a 256-byte page, and the device learns only the "
      "page; so it is sent from 0x00FF00, with 192 bytes before its first byte (0xFF, as in an "
      "erased page), and every byte lands at its own address";

  const CliRun text = Cli({"info", QString::fromStdString(file)});
  ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
  EXPECT_TRUE(text.out.contains(
      QByteArray::fromStdString("Area 1: start 0x00FF00, 256 bytes, 1 page\n" + note + "\n")))
      << text.out.toStdString();
  // Padding is reported as a note, not as a warning.
  EXPECT_FALSE(text.out.contains("Warning:")) << text.out.toStdString();

  const CliRun json = Cli({"info", QString::fromStdString(file), "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
  const QJsonObject report = QJsonDocument::fromJson(json.out).object();
  const QJsonObject area1 = report["areas"].toArray()[1].toObject();
  EXPECT_EQ(area1["start"].toInt(), 0xFF00);
  EXPECT_EQ(area1["count"].toInt(), 256);
  EXPECT_EQ(area1["padding"].toInt(), 192);
  // Area 0 starts on a page boundary at 0x8000, so it needs no padding.
  EXPECT_EQ(report["areas"].toArray()[0].toObject()["padding"].toInt(), 0);
  EXPECT_EQ(report["notes"].toArray(), QJsonArray({QString::fromStdString(note)}));
  EXPECT_EQ(report["warnings"].toArray(), QJsonArray());
  // The row tells the device page 0xFF, where the padded area begins.
  EXPECT_EQ(report["rows"].toArray()[1].toArray()[2].toInt(), 0xFF);
}

// Endless input is refused at its first line, in bounded memory.
TEST(CliInfo, EndlessInputIsRefusedAtItsFirstLine) {
  TempDir dir;
  // 8 << 20 gives 8 MiB of 'S' with no newline. It must be refused as soon as the 1024-character
  // limit is passed, not after the whole file has been read.
  const std::string endless = dir.Write("endless.mot", std::string(8 << 20, 'S'));
  const struct {
    std::string file;
    std::string reason;
  } cases[] = {
      {"/dev/zero", "not a text file (byte 0x00 at column 1)"},
      {endless, "line longer than 1024 characters: no S-record line is longer than 514"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const CliRun run = Cli({"info", QString::fromStdString(c.file)});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.toStdString(), "errore lettura: " + c.file + ", line 1: " + c.reason + "\n");
  }
}

TEST(CliInfo, AFileThatCannotBeLoadedGivesStatusTwoAndOneLine) {
  TempDir dir;
  // An S2 record with four data bytes has count 08 (3 address bytes, 4 data bytes, 1 checksum
  // byte). That count needs 4 + 8 × 2 = 20 characters, and cutting the record to 14 characters
  // must trigger the short-line error.
  const std::string bad = mot::S2(0x8000, {1, 2, 3, 4}).substr(0, 14);
  const std::string file = dir.Write("bad.mot", mot::File({bad}));
  // The text and JSON forms must refuse in the same way: status 2, nothing on stdout, and exactly
  // one line on stderr.
  for (const QStringList& arguments :
       {QStringList{"info", QString::fromStdString(file)},
        QStringList{"info", QString::fromStdString(file), "--json"}}) {
    const CliRun run = Cli(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    const std::string err = run.err.toStdString();
    EXPECT_EQ(err, "errore lettura: " + file +
                       ", line 2: line shorter than its count announces (count 08 needs 20 "
                       "characters, the line has 14)\n");
  }
  // A file that cannot be opened also gives status 2. The message carries the system's reason
  // after "cannot open:".
  const CliRun missing = Cli({"info", "/nonexistent/fw.mot"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.err.toStdString(),
            "errore lettura: /nonexistent/fw.mot: cannot open: No such file or directory\n");
}

TEST(CliInfo, UsageHelpAndVersion) {
  // A missing command, info without a file, and an unknown command all end with 64, the usage
  // status of sysexits.
  EXPECT_EQ(Cli({}).exitCode, 64);
  EXPECT_EQ(Cli({"info"}).exitCode, 64);
  EXPECT_EQ(Cli({"frobnicate"}).exitCode, 64);
  const CliRun help = Cli({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.contains("info FILE.mot"));
  const CliRun version = Cli({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.out.startsWith("qz20-cli "));
}

}  // namespace
