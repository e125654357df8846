/*
 * Runs the command-line tool's capture subcommand on firmware files and checks what it writes. The
 * capture must equal the writes expected for the loaded image, the tick listing must show each
 * tick's bytes, and a bad or refused image must leave no output. The output path may never reach
 * the input by any spelling or link, and the output is replaced only whole. Each test builds its
 * files in its own TempDir and runs the tool through Cli.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "control/HeadlessWindow.h"
#include "control/ImageRead.h"
#include "prepare/Generico.h"
#include "tests/support/ExpectedDownload.h"
#include "tests/support/MotText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SRecCat.h"
#include "tests/support/TempDir.h"

namespace {

struct CliRun {
  int exitCode;
  std::string out;
  std::string err;
};

// A run that did not end is recorded as a failure, but its exit code and streams are still
// returned so the caller's checks can print them.
CliRun Cli(const QStringList& arguments) {
  const ProgramRun run = RunProgram(QZ20_CLI, arguments);
  EXPECT_TRUE(run.ended);
  return {run.exitCode, run.out, run.err};
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A file made by srec_cat: the capture holds exactly FrameB, the default rows,
// and the rows and packets built for the file, in order.
TEST(CliCapture, CaptureEqualsTheRowsAndPacketsBuiltForTheFile) {
  TempDir dir;
  // Has a trailing slash so file names can be appended directly.
  const std::string d = dir.Path().string() + "/";
  ASSERT_TRUE(MakeThreeAreaFile(d + "fw.mot"));
  const CliRun run = Cli({"capture", Q(d + "fw.mot"), "-o", Q(d + "out.bin")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("Download terminato"), std::string::npos);

  Generico loaded;
  HeadlessWindow window;
  ASSERT_EQ(ImageRead(loaded, window, d + "fw.mot").status, 0);
  // The byte comparison only means something if the file loaded as the three-area image, with
  // three rows in its first target.
  ASSERT_EQ(loaded.TargetRowCounts[0], 3);
  const std::vector<std::uint8_t> expected = Flatten(ExpectedDownloadWrites(loaded));
  const std::string captured = dir.Read("out.bin");
  EXPECT_EQ(std::vector<std::uint8_t>(captured.begin(), captured.end()), expected);
}

TEST(CliCapture, TicksListsTheBytesOfEachTick) {
  TempDir dir;
  const std::string file = dir.Write("fw.mot", mot::File({mot::S2(0x8000, {0xAB})}));
  const CliRun run = Cli({"capture", Q(file), "-o", Q(dir.Path() / "out.bin"), "--ticks"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // 47 is the length of the two expected lines: 18 for the start line and 29 for tick 1.
  EXPECT_EQ(run.out.substr(0, 47), "start 42 01 08 00\n1 24 06 FF FF FF FF FF FF FF\n");
  EXPECT_NE(run.out.find("\n10 24 06 80 00 01 00 0E 07 C0\n11 40 01 AB 00"), std::string::npos);
  // Ticks 16 and 17 are listed with no bytes after their numbers.
  EXPECT_NE(run.out.find(" 00 41 01 00 00 00 00\n16\n17\n"), std::string::npos);
}

TEST(CliCapture, BadOrRefusedImagesLeaveNoCapture) {
  TempDir dir;
  const std::string output = (dir.Path() / "out.bin").string();
  const struct {
    std::string file;
    int exitCode;
    const char* message;
  } cases[] = {
      {dir.Write("bad.mot", mot::File({"S2050080"})), 2, "errore lettura: "},
      {dir.Write("high.mot", mot::File({mot::S2(0xFD00, mot::BytesAt(0xFD00, 16))})), 5,
       "Scaricamento non possibile"},
  };
  for (const auto& c : cases) {
    const CliRun run = Cli({"capture", Q(c.file), "-o", Q(output)});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // Position 0 means the message opens stderr rather than appearing somewhere inside it.
    EXPECT_EQ(run.err.find(c.message), 0u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(output));
  }
  // With a directory that does not exist, the exit code is 1, not the 2 this unreadable file gives
  // on its own.
  EXPECT_EQ(Cli({"capture", Q(cases[0].file), "-o", "/nonexistent/dir/out.bin"}).exitCode, 1);
}

// The output is the firmware file under another name: refused as wrong usage
// before anything is opened, and the file is whole.
TEST(CliCapture, NeverWritesOverItsInput) {
  TempDir dir;
  const std::string file = dir.Write("fw.mot", mot::File({mot::S2(0x8000, {0xAB})}));
  const std::string before = dir.Read("fw.mot");
  std::filesystem::create_symlink("fw.mot", dir.Path() / "link.mot");
  std::filesystem::create_hard_link(file, dir.Path() / "hard.mot");
  const std::string d = dir.Path().string();
  // Five spellings of the same file: plain, through ./, through the parent folder, by symlink and
  // by hard link. Each must get exit 64 and leave fw.mot unchanged.
  for (const std::string& output :
       {file, d + "/./fw.mot", d + "/../" + dir.Path().filename().string() + "/fw.mot",
        d + "/link.mot", d + "/hard.mot"}) {
    const CliRun run = Cli({"capture", Q(file), "-o", Q(output)});
    EXPECT_EQ(run.exitCode, 64) << output;
    EXPECT_NE(run.err.find("is the firmware file"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Usage: qz20-cli capture FILE.mot -o OUT.bin"), std::string::npos);
    EXPECT_EQ(dir.Read("fw.mot"), before) << output;
  }
}

// OUT.bin is replaced only by a whole capture: a failure leaves the file it
// held as it was, and no staging file behind. A symlink still points where it
// did, at the new capture.
TEST(CliCapture, OutputIsReplacedWholeOrNotAtAll) {
  TempDir dir;
  const std::string good = dir.Write("fw.mot", mot::File({mot::S2(0x8000, {0xAB})}));
  const std::string bad = dir.Write("bad.mot", mot::File({"S2050080"}));
  const std::string output = dir.Write("out.bin", "an earlier capture");
  std::filesystem::create_symlink("out.bin", dir.Path() / "latest.bin");
  // The directory holds fw.mot, bad.mot, out.bin and latest.bin. A staging file left behind would
  // raise the count from 4 to 5.
  const auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(dir.Path()),
                         std::filesystem::directory_iterator());
  };

  EXPECT_EQ(Cli({"capture", Q(bad), "-o", Q(output)}).exitCode, 2);
  EXPECT_EQ(dir.Read("out.bin"), "an earlier capture");
  EXPECT_EQ(entries(), 4);

  // Uses the --output= form and writes through the symlink. The link must stay a link while
  // out.bin receives the capture, which begins with the bytes of the start tick.
  const CliRun run = Cli({"capture", Q(good), "--output=" + Q(dir.Path() / "latest.bin")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "latest.bin"));
  EXPECT_EQ(dir.Read("out.bin").substr(0, 4), std::string("\x42\x01\x08\x00", 4));
  EXPECT_EQ(entries(), 4);
}

}  // namespace
