// Faults of the programmer, the cable and the port, each driven through the real
// qz20-cli download against the virtual programmer: every one must end with its
// own message and exit status, by itself, and never with a claim of success.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSerialPort>
#include <filesystem>
#include <string>
#include <vector>

#include "control/DownloadController.h"
#include "control/HeadlessWindow.h"
#include "prepare/Generico.h"
#include "serial/PortTable.h"
#include "serial/SerialPort.h"
#include "tests/support/MotText.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kNoDevice = "Dispositivo Hardware Non Presente";
constexpr const char* kPresent = "Dispositivo Hardware Presente";
constexpr const char* kWriteFailed = "Scaricamento interrotto: errore di scrittura sulla porta";
constexpr const char* kDone = "Download terminato";
constexpr const char* kCom1NotAvailable = "Com Port \\\\.\\COM1 not available.";
constexpr const char* kCom1ProbeFailed = "\\\\.\\COM1 Not available!";

constexpr int kCliBoundMs = 60000;

constexpr std::filesystem::perms kOpenToAll =
    std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
    std::filesystem::perms::others_exec;

QString Q(const std::string& text) { return QString::fromStdString(text); }

struct CliRun {
  bool ended = false;    // ended by itself within the bound
  bool crashed = false;  // ended by a signal
  int exitCode = -1;
  std::string err;
};

CliRun RunProgram(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  process.closeWriteChannel();
  CliRun run;
  run.ended = process.waitForFinished(kCliBoundMs);
  if (!run.ended) {
    process.kill();
    process.waitForFinished(kCliBoundMs);
  }
  run.crashed = process.exitStatus() != QProcess::NormalExit;
  run.exitCode = process.exitCode();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

CliRun DownloadOn(const std::string& file, const std::string& device) {
  return RunProgram(QZ20_CLI, {"download", Q(file), "--port", Q(device)});
}

// The run ended by itself with `exitCode`, its output shows `messages` in this
// order, and a failed run never claims that the download ended.
void ExpectEnding(const CliRun& run, int exitCode, const std::vector<std::string>& messages) {
  ASSERT_TRUE(run.ended) << "did not end within the bound:\n" << run.err;
  ASSERT_FALSE(run.crashed) << "ended by a signal:\n" << run.err;
  EXPECT_EQ(run.exitCode, exitCode) << run.err;
  std::size_t from = 0;
  for (const std::string& message : messages) {
    const std::size_t at = run.err.find(message, from);
    EXPECT_NE(at, std::string::npos) << "missing, or out of order: " << message << "\n" << run.err;
    if (at != std::string::npos) from = at + message.size();
  }
  if (exitCode != 0) {
    EXPECT_EQ(run.err.find(kDone), std::string::npos) << run.err;
  }
}

// Three areas, small enough for a download of about 33 writes: a run, the top
// of the high page, and the run above 0xFFFF.
std::string ThreeAreaImage() {
  std::vector<std::string> lines = mot::Run(0x8000, 0x8000 + 300, 32);
  for (const std::string& line : mot::Run(0xFF80, 0x10000, 16)) lines.push_back(line);
  for (const std::string& line : mot::Run(0x10000, 0x10000 + 300, 32)) lines.push_back(line);
  return mot::File(lines);
}

class FaultMatrix : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }
  QStringList ReportTo(const std::string& name) const { return {"--report", Q(Path(name))}; }

  TempDir dir;
};

// The programmer hangs up after N bytes: right after the "V" of the
// identification, then at 20 points spread evenly from inside FrameB to the
// middle of the last packet. The reply to "V" comes 50 ms late, well inside the
// read window, so that a hang-up right after the "V" always comes before the
// answer: the identification cannot complete and the probe ends with its own
// message. Any later hang-up breaks a write of the download.
TEST_F(FaultMatrix, AHangUpAnywhereInTheDownloadEndsItWithAWriteError) {
  const std::string file = dir.Write("fw.mot", ThreeAreaImage());
  const CliRun capture = RunProgram(QZ20_CLI, {"capture", Q(file), "-o", Q(Path("wire.bin"))});
  ASSERT_TRUE(capture.ended && !capture.crashed && capture.exitCode == 0) << capture.err;
  const auto downloadBytes =
      static_cast<std::int64_t>(std::filesystem::file_size(Path("wire.bin")));

  constexpr std::int64_t kIdentifyBytes = 1;  // "V"
  const std::int64_t received = kIdentifyBytes + downloadBytes;
  const std::int64_t first = kIdentifyBytes + 1;  // one byte into FrameB
  const std::int64_t last = received - 31;        // halfway into the last 62-byte packet
  constexpr int kPoints = 20;
  std::vector<std::int64_t> points = {kIdentifyBytes};
  for (int point = 0; point < kPoints; ++point) {
    points.push_back(first + point * (last - first) / (kPoints - 1));
  }
  for (const std::int64_t hangUpAfter : points) {
    SCOPED_TRACE("--hangup-after " + std::to_string(hangUpAfter) + " of " +
                 std::to_string(received) + " bytes");
    const std::string report = "hangup-" + std::to_string(hangUpAfter) + ".json";
    SimProcess sim(QZ20_SIM, ReportTo(report) + QStringList{"--reply-delay", "50", "--hangup-after",
                                                            QString::number(hangUpAfter)});
    ASSERT_FALSE(sim.Device().empty());

    const CliRun run = DownloadOn(file, sim.Device());
    if (hangUpAfter <= kIdentifyBytes) {
      // The probe fails either way: on the missing answer, or, when the
      // hang-up overtakes the drain of the "V", on the write itself.
      ASSERT_TRUE(run.ended && !run.crashed) << run.err;
      EXPECT_EQ(run.exitCode, 3) << run.err;
      EXPECT_TRUE(run.err.find(kNoDevice) != std::string::npos ||
                  run.err.find("Error writing to USB") != std::string::npos)
          << run.err;
      EXPECT_EQ(run.err.find(kPresent), std::string::npos) << run.err;
    } else {
      ExpectEnding(run, 4, {kPresent, kWriteFailed});
    }
    sim.Finish(true);
    // The hang-up came where this point says.
    EXPECT_EQ(ReadSimReport(Path(report))["bytes_received"].toInteger(), hangUpAfter);
  }
}

struct ProbeFault {
  const char* name;
  QStringList simOptions;
};

// A programmer whose answer is not exactly the identity, or comes after the
// read window, is not the programmer.
TEST_F(FaultMatrix, AnswersThatAreNotTheIdentityWithinTheReadWindowFindNoProgrammer) {
  const std::string file = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 200, 32)));
  const std::string identity = kIdentity;
  const ProbeFault faults[] = {
      {"reply delayed far past the 256 ms read window", {"--reply-delay", "1500"}},
      {"reply with CR LF", {"--reply", Q(identity + "\\r\\n")}},
      {"reply one character short", {"--reply", Q(identity.substr(0, identity.size() - 1))}},
  };
  for (const ProbeFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    SimProcess sim(QZ20_SIM, ReportTo("report.json") + fault.simOptions);
    ASSERT_FALSE(sim.Device().empty());
    ExpectEnding(DownloadOn(file, sim.Device()), 3, {kNoDevice});
    sim.Finish(true);
    const QJsonObject report = ReadSimReport(Path("report.json"));
    EXPECT_EQ(report["v_commands"].toInt(), 1);
    EXPECT_EQ(report["bytes_received"].toInt(), 1) << "nothing but \"V\" may be sent";
  }
}

TEST_F(FaultMatrix, AProgrammerOnTheSecondPortOnlyGetsTheWholeImage) {
  const std::string file = dir.Write("fw.mot", ThreeAreaImage());
  SimProcess silent(QZ20_SIM, ReportTo("silent.json") + QStringList{"--silent"});
  SimProcess programmer(QZ20_SIM, ReportTo("programmer.json") + QStringList{"--expect", Q(file)});
  ASSERT_FALSE(silent.Device().empty());
  ASSERT_FALSE(programmer.Device().empty());

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QZ20_PORTS", Q(silent.Device() + ":" + programmer.Device()));
  const CliRun run = RunProgram(QZ20_CLI, {"download", Q(file)}, environment);
  ExpectEnding(run, 0, {kPresent, kDone});

  EXPECT_EQ(programmer.Finish(true), 0);
  silent.Finish(true);
  const QJsonObject report = ReadSimReport(Path("programmer.json"));
  EXPECT_TRUE(report["identified"].toBool());
  EXPECT_TRUE(report["violations"].toArray().isEmpty());
  EXPECT_TRUE(report["expect"].toObject()["match"].toBool());
  const QJsonObject asked = ReadSimReport(Path("silent.json"));
  EXPECT_EQ(asked["v_commands"].toInt(), 1);
  EXPECT_EQ(asked["bytes_received"].toInt(), 1);
}

// Another program holds the port the way qz20 itself would: through QSerialPort,
// whose lock file keeps out a second opener even when it runs as root (the
// kernel's exclusive flag does not stop root).
TEST_F(FaultMatrix, APortHeldByAnotherProgramIsNotAvailable) {
  const std::string file = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 200, 32)));
  SimProcess sim(QZ20_SIM, ReportTo("report.json"));
  ASSERT_FALSE(sim.Device().empty());
  QSerialPort holder(Q(sim.Device()));
  ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();

  const CliRun run = DownloadOn(file, sim.Device());
  ExpectEnding(run, 3,
               {kCom1NotAvailable, sim.Device(), "held by another program", kCom1ProbeFailed});
  EXPECT_EQ(run.err.find(kNoDevice), std::string::npos) << run.err;

  holder.close();
  sim.Finish(true);
  EXPECT_EQ(ReadSimReport(Path("report.json"))["bytes_received"].toInt(), 0);
}

// The port table lists a port when its device exists, and the first probe tick
// opens it 100 ms later. qz20-cli gives no sign in between, so the programmer
// is unplugged between the two here, in process, on the same table, port and
// state machine: the session ends and takes its device link with it.
TEST_F(FaultMatrix, ADeviceThatVanishesBetweenListingAndOpeningIsNotAvailable) {
  const std::string link = Path("programmer");
  SimProcess sim(QZ20_SIM, ReportTo("report.json") + QStringList{"--link", Q(link)});
  ASSERT_FALSE(sim.Device().empty());

  PortTable table({link});
  Generico generico;
  HeadlessWindow window;
  SerialPort port(window, table);
  DownloadController controller(generico, port, window);
  controller.Load();
  controller.Connect(table);
  ASSERT_EQ(window.ports, std::vector<std::string>{"COM1"});

  ASSERT_EQ(sim.Finish(true), 0);
  ASSERT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
  controller.Tick();

  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[0].text, kCom1NotAvailable);
  EXPECT_NE(window.messages[0].details.find(link), std::string::npos);
  EXPECT_NE(window.messages[0].details.find("does not exist"), std::string::npos)
      << window.messages[0].details;
  EXPECT_EQ(window.messages[1].text, kCom1ProbeFailed);
  EXPECT_EQ(window.unloaded, EndReason::PortNotAvailable);  // qz20-cli exits with 3 on it
  EXPECT_FALSE(port.IsOpen());
}

// The pseudo-terminal belongs to root and gives others no access, as a serial
// device belongs to root:dialout: a user outside the group gets the hint. The
// lock file comes first (under /run/lock, open to everyone), so only the open
// of the device itself is refused.
TEST_F(FaultMatrix, ADeviceTheUserMayNotOpenGivesTheDialoutHint) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run qz20-cli as the user nobody";
  std::filesystem::permissions(dir.Path(), kOpenToAll);
  const std::string file = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 200, 32)));
  const std::string cli = Path("qz20-cli");
  ASSERT_TRUE(QFile::copy(QZ20_CLI, Q(cli)));
  std::filesystem::permissions(cli, kOpenToAll);
  SimProcess sim(QZ20_SIM, ReportTo("report.json"));
  ASSERT_FALSE(sim.Device().empty());

  const CliRun run =
      RunProgram("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", Q(cli),
                             "download", Q(file), "--port", Q(sim.Device())});
  ExpectEnding(run, 3,
               {kCom1NotAvailable, sim.Device() + ": Permission denied",
                "add your user to the 'dialout' group", kCom1ProbeFailed});

  sim.Finish(true);
  EXPECT_EQ(ReadSimReport(Path("report.json"))["bytes_received"].toInt(), 0);
}

}  // namespace
