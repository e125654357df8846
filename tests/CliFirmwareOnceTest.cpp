// qz20-cli reads the firmware once, from wherever it comes, and never takes
// the firmware for its log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <thread>

#include "tests/support/LogRecords.h"
#include "tests/support/MotText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
constexpr int kBoundMs = 60000;

class CliFirmwareOnce : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }

  TempDir dir;
  const std::string content = mot::File(mot::Run(0x8000, 0x8400, 32));
};

// A FIFO gives its bytes once: the download takes the image, the SHA-256 on
// record and the checks from that one read, and completes.
TEST_F(CliFirmwareOnce, ADownloadFromAFifoReadsItOnce) {
  const std::string fifo = Path("fw.mot");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::string copy = dir.Write("copy.mot", content);
  SimProcess sim(QZ20_SIM, {"--report", Q(Path("report.json")), "--expect", Q(copy)});
  QProcess cli;
  StartProgram(cli, QZ20_CLI,
               {"download", Q(fifo), "--port", Q(sim.Device()), "--log", Q(Path("log.jsonl"))});
  ASSERT_TRUE(cli.waitForStarted());
  // The writer's open waits for the download's; the writer closes once done,
  // and a second open of the FIFO would wait for ever.
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    for (std::size_t done = 0; done < content.size();) {
      const ssize_t written = ::write(fd, content.data() + done, content.size() - done);
      if (written <= 0) break;
      done += static_cast<std::size_t>(written);
    }
    ::close(fd);
  });
  const bool ended = cli.waitForFinished(kBoundMs);
  if (!ended) cli.kill();
  writer.join();
  ASSERT_TRUE(ended) << "the download waited for ever";
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  sim.Finish(true);
  const QJsonObject report = ReadSimReport(Path("report.json"));
  EXPECT_TRUE(report["expect"]["match"].toBool());
  const std::vector<QJsonObject> records = ReadLogRecords(Path("log.jsonl"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["file_sha256"].toString().toStdString(), Sha256Sum(copy));
}

// SIGTERM ends a download still waiting for its firmware's bytes: nothing
// reaches the programmer.
TEST_F(CliFirmwareOnce, SigtermEndsTheWaitForTheFirmware) {
  const std::string fifo = Path("fw.mot");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  SimProcess sim(QZ20_SIM, {"--report", Q(Path("report.json"))});
  QProcess cli;
  StartProgram(cli, QZ20_CLI,
               {"download", Q(fifo), "--port", Q(sim.Device()), "--log", Q(Path("log.jsonl"))});
  ASSERT_TRUE(cli.waitForStarted());
  // A writer's open that does not wait succeeds once the download has opened
  // the FIFO to read; it then waits for bytes that do not come.
  int writer = -1;
  for (int attempt = 0; attempt < kBoundMs / 10 && writer < 0; ++attempt) {
    writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(writer, 0) << "the download never opened its firmware";
  ::kill(static_cast<pid_t>(cli.processId()), SIGTERM);
  const bool ended = cli.waitForFinished(kBoundMs);
  if (!ended) cli.kill();
  ::close(writer);
  ASSERT_TRUE(ended) << "SIGTERM did not end the wait";
  EXPECT_TRUE(cli.exitStatus() == QProcess::CrashExit || cli.exitCode() == 143) << cli.exitCode();
  sim.Finish(true);
  const QJsonObject report = ReadSimReport(Path("report.json"));
  EXPECT_EQ(report["bytes_received"].toInteger(), 0);
}

// The log named as the firmware, under any name and by any front end of
// qz20-cli, is wrong usage, as the capture's output onto its input is: the
// firmware stays as it was and nothing is sent.
TEST_F(CliFirmwareOnce, ALogThatIsTheFirmwareIsWrongUsage) {
  SimProcess sim(QZ20_SIM, {"--report", Q(Path("report.json"))});
  const QString port = Q(sim.Device());
  const std::string firmware = dir.Write("fw.mot", content);
  std::filesystem::create_symlink(firmware, Path("link.jsonl"));
  std::filesystem::create_hard_link(firmware, Path("hard.jsonl"));
  dir.Write("line.ini", "[station]\nfirmware = fw.mot\nlog = hard.jsonl\n[slot]\nport = " +
                            sim.Device() + "\n");
  const struct {
    const char* name;
    QStringList arguments;
    QString environmentLog;  // QZ20_LOG, when not empty
  } cases[] = {
      {"download --log", {"download", Q(firmware), "--port", port, "--log", Q(firmware)}, {}},
      {"download --log through a symlink",
       {"download", Q(firmware), "--port", port, "--log", Q(Path("link.jsonl"))},
       {}},
      {"download, QZ20_LOG a hard link",
       {"download", Q(firmware), "--port", port},
       Q(Path("hard.jsonl"))},
      {"station --log", {"station", Q(firmware), "--port", port, "--log", Q(firmware)}, {}},
      {"station file", {"station", "--config", Q(Path("line.ini"))}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramSetup setup;
    if (!c.environmentLog.isEmpty()) setup.environment.insert("QZ20_LOG", c.environmentLog);
    const ProgramRun cli = RunProgram(QZ20_CLI, c.arguments, setup, kBoundMs);
    ASSERT_TRUE(cli.ended);
    const std::string& err = cli.err;
    EXPECT_EQ(cli.exitCode, 64) << err;
    EXPECT_NE(err.find("is the firmware file"), std::string::npos) << err;
    EXPECT_EQ(dir.Read("fw.mot"), content);
  }
  sim.Finish(true);
  const QJsonObject report = ReadSimReport(Path("report.json"));
  EXPECT_EQ(report["bytes_received"].toInteger(), 0);
}

}  // namespace
