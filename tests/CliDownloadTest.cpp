#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>

#include "tests/support/MotText.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

struct CliRun {
  int exitCode;
  std::string err;
};

QString Q(const std::string& text) { return QString::fromStdString(text); }

// qz20-cli download with the port table pinned to `ports`.
CliRun Download(const std::string& file, const std::string& ports, const QStringList& extra = {}) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QZ20_PORTS", Q(ports));
  process.setProcessEnvironment(environment);
  process.start(QZ20_CLI, QStringList{"download", Q(file)} + extra);
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardError().toStdString()};
}

class CliDownload : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return (dir.Path() / name).string(); }
  QStringList ReportTo(const char* name) const { return {"--report", Q(Path(name))}; }

  TempDir dir;
};

// A file made by srec_cat reaches the virtual programmer whole: no violation,
// and the areas it rebuilt are the file's.
TEST_F(CliDownload, DeliversTheFilesImageToTheProgrammer) {
  const std::string file = Path("fw.mot");
  ASSERT_TRUE(MakeThreeAreaFile(file));
  SimProcess sim(QZ20_SIM, ReportTo("report.json") + QStringList{"--expect", Q(file)});

  const CliRun run = Download(file, sim.Device());
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("Download terminato"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("The programmer does not confirm what it received."), std::string::npos);

  EXPECT_EQ(sim.Finish(true), 0);
  const QJsonObject report = ReadSimReport(Path("report.json"));
  EXPECT_TRUE(report["identified"].toBool());
  EXPECT_TRUE(report["violations"].toArray().isEmpty()) << run.err;
  EXPECT_TRUE(report["expect"].toObject()["match"].toBool());
  EXPECT_EQ(report["areas"].toArray().size(), 3);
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
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QZ20_PORTS",
                     Q(silent.Device() + ":" + programmer.Device() + ":/dev/qz20-no-such-device"));
  process.setProcessEnvironment(environment);
  process.start(QZ20_CLI, {"ports", "--probe"});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(process.readAllStandardOutput().toStdString(),
            "COM1\t" + silent.Device() + "\tno answer\nCOM2\t" + programmer.Device() +
                "\tprogrammer\nCOM3\t/dev/qz20-no-such-device\tmissing\n");
}

}  // namespace
