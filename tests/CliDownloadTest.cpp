#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>

#include "tests/support/HostPace.h"
#include "tests/support/LogRecords.h"
#include "tests/support/MotText.h"
#include "tests/support/ProcessOutput.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

struct CliRun {
  int exitCode;
  std::string err;
  std::string out;
};

QString Q(const std::string& text) { return QString::fromStdString(text); }

ProgramSetup WithPorts(const std::string& ports) { return WithVariable("QZ20_PORTS", Q(ports)); }

// qz20-cli with the port table pinned to `ports`, its writes on record in
// `writeRecord` when one is named.
CliRun RunCli(const QStringList& arguments, const std::string& ports,
              const std::string& writeRecord = {}) {
  ProgramSetup setup = WithPorts(ports);
  if (!writeRecord.empty()) setup.environment.insert("QZ20_WRITE_RECORD", Q(writeRecord));
  const ProgramRun run = RunProgram(QZ20_CLI, arguments, setup);
  EXPECT_TRUE(run.ended);
  return {run.crashed ? -1 : run.exitCode, run.err, run.out};
}

CliRun Download(const std::string& file, const std::string& ports, const QStringList& extra = {},
                const std::string& writeRecord = {}) {
  return RunCli(QStringList{"download", Q(file)} + extra, ports, writeRecord);
}

class CliDownload : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return (dir.Path() / name).string(); }
  QStringList ReportTo(const char* name) const { return {"--report", Q(Path(name))}; }

  TempDir dir;
};

// A file made by srec_cat reaches the virtual programmer whole: no violation,
// and the areas it rebuilt are the file's. The host's own record shows that
// no write came before the one before had left the line.
TEST_F(CliDownload, DeliversTheFilesImageToTheProgrammer) {
  const std::string file = Path("fw.mot");
  ASSERT_TRUE(MakeThreeAreaFile(file));
  SimProcess sim(QZ20_SIM, ReportTo("report.json") + QStringList{"--expect", Q(file)});

  const CliRun run = Download(file, sim.Device(), {}, Path("writes.jsonl"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("Download terminato"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("The programmer does not confirm what it received."), std::string::npos);

  EXPECT_EQ(sim.Finish(true), 0);
  const QJsonObject report = ReadSimReport(Path("report.json"));
  EXPECT_TRUE(report["identified"].toBool());
  EXPECT_TRUE(report["violations"].toArray().isEmpty()) << run.err;
  EXPECT_TRUE(report["expect"].toObject()["match"].toBool());
  EXPECT_EQ(report["areas"].toArray().size(), 3);

  const HostPace pace = JudgeHostPace(Path("writes.jsonl"));
  EXPECT_EQ(pace.opens, 1);  // the probe's port stays open for the download
  EXPECT_EQ(pace.writes, report["observed_timing"]["writes"].toInteger() + 1 + 1)
      << "\"V\", and FrameA, which reaches the device with its packet";
  EXPECT_TRUE(pace.tooClose.empty()) << pace.tooClose.front();
}

// The record of the writes only serves the proof of the pace: one that
// cannot be written is named once, and the download goes on.
TEST_F(CliDownload, AWriteRecordThatCannotBeWrittenIsNamedAndTheDownloadGoesOn) {
  const std::string file = dir.Write("fw.mot", mot::File({mot::S2(0x8000, {0xAB})}));
  SimProcess sim(QZ20_SIM, ReportTo("report.json"));
  const std::string record = Path("no-such-folder") + "/writes.jsonl";
  const CliRun run = Download(file, sim.Device(), {}, record);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("Warning: QZ20_WRITE_RECORD " + record +
                         ": No such file or directory: the writes are not recorded.\n"),
            std::string::npos)
      << run.err;
}

TEST_F(CliDownload, FindsTheProgrammerOnTheSecondPort) {
  const std::string file = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 300, 32)));
  SimProcess silent(QZ20_SIM, ReportTo("silent.json") + QStringList{"--silent"});
  SimProcess programmer(QZ20_SIM, ReportTo("report.json") + QStringList{"--expect", Q(file)});

  const CliRun run = Download(file, silent.Device() + ":" + programmer.Device());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(programmer.Finish(true), 0);
  silent.Finish(true);
  EXPECT_EQ(ReadSimReport(Path("silent.json"))["v_commands"].toInt(), 1);
}

struct FaultCase {
  const char* name;
  QStringList simOptions;
  int exitCode;
  const char* message;
};

TEST_F(CliDownload, FaultsEndWithTheirMessageAndStatus) {
  const std::string file = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 3000, 32)));
  const FaultCase cases[] = {
      {"silent programmer", {"--silent"}, 3, "Dispositivo Hardware Non Presente"},
      {"reply with CR LF",
       {"--reply", "Vaduviruzuvir_Kelbo\\r\\n"},
       3,
       "Dispositivo Hardware Non Presente"},
      {"hang-up mid-download",
       {"--hangup-after", "600"},
       4,
       "Scaricamento interrotto: errore di scrittura sulla porta"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim(QZ20_SIM, ReportTo("report.json") + c.simOptions);
    const CliRun run = Download(file, sim.Device());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Download terminato"), std::string::npos) << run.err;
    sim.Finish(true);
  }

  const CliRun missing = Download(file, "/dev/qz20-no-such-device");
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_NE(missing.err.find("Dispositivo Hardware Non Presente"), std::string::npos);

  // A device given with --port that does not exist is named.
  const CliRun named = Download(file, "", {"--port", "/dev/qz20-no-such-device"});
  EXPECT_EQ(named.exitCode, 3);
  EXPECT_NE(named.err.find("Dispositivo Hardware Non Presente"), std::string::npos);
  EXPECT_NE(named.err.find("--port /dev/qz20-no-such-device: No such file or directory"),
            std::string::npos)
      << named.err;
}

// Nothing is sent for a file that cannot be loaded or downloaded: the port is
// not even opened.
TEST_F(CliDownload, BadFilesAreRefusedBeforeAnyPortIsOpened) {
  SimProcess sim(QZ20_SIM, ReportTo("report.json"));
  const struct {
    std::string file;
    int exitCode;
  } cases[] = {
      {dir.Write("bad.mot", mot::File({"S2050080"})), 2},
      {dir.Write("high.mot", mot::File(mot::Run(0xFD00, 0xFD20, 16))), 5},
  };
  for (const auto& c : cases) EXPECT_EQ(Download(c.file, sim.Device()).exitCode, c.exitCode);
  sim.Finish(true);
  EXPECT_EQ(ReadSimReport(Path("report.json"))["bytes_received"].toInt(), 0);
}

TEST_F(CliDownload, PortsListsTheTableAndProbesForTheProgrammer) {
  SimProcess silent(QZ20_SIM, ReportTo("silent.json") + QStringList{"--silent"});
  SimProcess programmer(QZ20_SIM, ReportTo("report.json"));
  const CliRun run = RunCli({"ports", "--probe"}, silent.Device() + ":" + programmer.Device() +
                                                      ":/dev/qz20-no-such-device");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "COM1\t" + silent.Device() + "\tno answer\nCOM2\t" + programmer.Device() +
                         "\tprogrammer\nCOM3\t/dev/qz20-no-such-device\tmissing\n");
}

// Whatever the table, ports --probe ends with the status a download on it
// ends with, and says where a download would stop before the programmer.
TEST_F(CliDownload, PortsProbeAgreesWithTheDownload) {
  const std::string file = dir.Write("fw.mot", mot::File({mot::S2(0x8000, {0xAB})}));
  const std::string notATerminal = dir.Write("not-a-terminal", "");
  const struct {
    const char* name;
    std::string (*table)(const std::string& programmer, const std::string& silent,
                         const std::string& unusable);
    int exitCode;
    const char* says;
  } cases[] = {
      {"an empty table", [](auto&, auto&, auto&) { return std::string(); }, 3, ""},
      {"no programmer", [](auto&, auto& silent, auto&) { return silent; }, 3,
       "No programmer answered."},
      {"an unusable port before the programmer",
       [](auto& programmer, auto& silent, auto& unusable) {
         return silent + ":" + unusable + ":" + programmer;
       },
       3, "A download would stop at COM2 ("},
      {"the programmer before an unusable port",
       [](auto& programmer, auto&, auto& unusable) { return programmer + ":" + unusable; }, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess silent(QZ20_SIM, ReportTo("silent.json") + QStringList{"--silent"});
    SimProcess programmer(QZ20_SIM, ReportTo("report.json"));
    const std::string table = c.table(programmer.Device(), silent.Device(), notATerminal);
    const CliRun probe = RunCli({"ports", "--probe"}, table);
    EXPECT_EQ(probe.exitCode, c.exitCode) << probe.err;
    EXPECT_NE(probe.err.find(c.says), std::string::npos) << probe.err << probe.out;
    const CliRun download = Download(file, table);
    EXPECT_EQ(download.exitCode, c.exitCode) << download.err;
  }
}

// Ctrl-C or SIGTERM in the middle of a download stops it between two writes.
// The message says how far it got, in writes and in bytes, which are exactly
// the bytes the programmer received, and that the programmer holds a partial
// image. The download is frozen while the signal is sent, once it has said
// 20 % and before it has ended, so that the signal surely comes mid-download
// however busy the machine; a test too slow to catch it tries again.
TEST_F(CliDownload, ASignalStopsTheDownloadAndSaysHowFarItGot) {
  const std::string file = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 8000, 32)));
  ASSERT_EQ(RunCli({"capture", Q(file), "-o", Q(Path("wire.bin"))}, "").exitCode, 0);
  const auto wireBytes = static_cast<long long>(std::filesystem::file_size(Path("wire.bin")));
  const struct {
    int signal;
    int exitCode;
    const char* name;
  } cases[] = {{SIGINT, 130, "Ctrl-C (SIGINT)"}, {SIGTERM, 143, "SIGTERM"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool caught = false;
    for (int attempt = 1; attempt <= 3 && !caught; ++attempt) {
      SCOPED_TRACE("attempt " + std::to_string(attempt));
      std::filesystem::remove(Path("log.jsonl"));
      SimProcess sim(QZ20_SIM, ReportTo("report.json"));
      QProcess cli;
      StartProgram(cli, QZ20_CLI, {"download", Q(file), "--log", Q(Path("log.jsonl"))},
                   WithPorts(sim.Device()));
      OutputWatch said(cli, QProcess::StandardError);
      ASSERT_TRUE(said.WaitFor(" 20%")) << said.Text();
      caught =
          Freeze(cli.processId()) && said.Text().find("Download terminato") == std::string::npos;
      if (caught) ::kill(static_cast<pid_t>(cli.processId()), c.signal);
      Thaw(cli.processId());
      ASSERT_TRUE(cli.waitForFinished(60000));
      if (!caught) continue;
      const std::string err = said.Text();
      EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << err;
      EXPECT_EQ(cli.exitCode(), c.exitCode) << err;

      std::smatch found;
      ASSERT_TRUE(std::regex_search(
          err, found,
          std::regex(R"(Download interrupted by (.+) after (\d+) of (\d+) writes \((\d+) %\), )"
                     R"((\d+) of (\d+) bytes\.\n)")))
          << err;
      const long long writes = std::stoll(found[2]), planned = std::stoll(found[3]);
      const long long bytes = std::stoll(found[5]);
      EXPECT_EQ(found[1], c.name);
      EXPECT_GT(writes, 0);
      EXPECT_LT(writes, planned);
      EXPECT_EQ(std::stoll(found[4]), writes * 100 / planned);
      EXPECT_EQ(std::stoll(found[6]), wireBytes);
      EXPECT_NE(err.find("The programmer holds a partial image: it may need a reset"),
                std::string::npos)
          << err;
      EXPECT_EQ(err.find("Download terminato"), std::string::npos) << err;

      // What the programmer received; its verdict is no matter here, since a
      // frozen host pauses the download for as long as the test takes.
      sim.Finish(true);
      const QJsonObject report = ReadSimReport(Path("report.json"));
      EXPECT_EQ(report["bytes_received"].toInteger(), 1 + bytes) << "\"V\", then the download";

      // The log says the same: interrupted, by what, and how far it got.
      const std::vector<QJsonObject> records = ReadLogRecords(Path("log.jsonl"));
      ASSERT_FALSE(records.empty());
      const QJsonObject& end = records.back();
      EXPECT_EQ(end["result"], "interrupted");
      EXPECT_TRUE(end["reason"].toString().startsWith(c.name))
          << end["reason"].toString().toStdString();
      EXPECT_EQ(end["writes"].toInteger(), writes);
      EXPECT_EQ(end["bytes"].toInteger(), bytes);
    }
    EXPECT_TRUE(caught) << "the download always ended before the test could interrupt it";
  }
}

}  // namespace
