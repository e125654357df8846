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
#include <QThread>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "control/DownloadController.h"
#include "control/HeadlessWindow.h"
#include "prepare/Generico.h"
#include "serial/PortTable.h"
#include "serial/SerialPort.h"
#include "tests/support/MotText.h"
#include "tests/support/ProcessOutput.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kNoDevice = "Dispositivo Hardware Non Presente";
constexpr const char* kPresent = "Dispositivo Hardware Presente";
constexpr const char* kWriteFailed = "Scaricamento interrotto: errore di scrittura sulla porta";
constexpr const char* kDone = "Download terminato";
constexpr const char* kCom1NotAvailable = "Com Port \\\\.\\COM1 not available.";
constexpr const char* kCom1ProbeFailed = "\\\\.\\COM1 Not available!";

constexpr std::filesystem::perms kOpenToAll =
    std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
    std::filesystem::perms::others_exec;

QString Q(const std::string& text) { return QString::fromStdString(text); }

ProgramRun DownloadOn(const std::string& file, const std::string& device) {
  return RunProgram(QZ20_CLI, {"download", Q(file), "--port", Q(device)});
}

// The run ended by itself with `exitCode`, its output shows `messages` in this
// order, and a failed run never claims that the download ended.
void ExpectEnding(const ProgramRun& run, int exitCode, const std::vector<std::string>& messages) {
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
  const ProgramRun capture = RunProgram(QZ20_CLI, {"capture", Q(file), "-o", Q(Path("wire.bin"))});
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
    std::string report;
    ProgramRun run;
    // A programmer starved of the processor for the whole read window answers
    // too late, and the download never begins: that point is tried again, at
    // most three times in all.
    for (int attempt = 1; attempt <= 3; ++attempt) {
      report = "hangup-" + std::to_string(hangUpAfter) + "-" + std::to_string(attempt) + ".json";
      SimProcess sim(QZ20_SIM,
                     ReportTo(report) + QStringList{"--reply-delay", "50", "--hangup-after",
                                                    QString::number(hangUpAfter)});
      ASSERT_FALSE(sim.Device().empty());
      run = DownloadOn(file, sim.Device());
      sim.Finish(true);
      const bool answerLate =
          hangUpAfter > kIdentifyBytes && run.ended && run.exitCode == 3 &&
          ReadSimReport(Path(report))["bytes_received"].toInteger() == kIdentifyBytes;
      if (!answerLate) break;
    }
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
    // The hang-up came where this point says.
    EXPECT_EQ(ReadSimReport(Path(report))["bytes_received"].toInteger(), hangUpAfter);
  }
}

struct ProbeFault {
  const char* name;
  QStringList simOptions;
  bool bootsAfterTheProbe = false;
};

// A programmer whose answer is not exactly the identity, or comes after the
// read window, is not the programmer. The late one is slow to boot: it
// answers only once the download has given up, so the answer is surely late.
TEST_F(FaultMatrix, AnswersThatAreNotTheIdentityWithinTheReadWindowFindNoProgrammer) {
  const std::string file = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 200, 32)));
  const std::string identity(kQz20Programmer.identity);
  const ProbeFault faults[] = {
      {"reply only after the probe gave up", {"--slow-boot"}, true},
      {"reply with CR LF", {"--reply", Q(identity + "\\r\\n")}},
      {"reply one character short", {"--reply", Q(identity.substr(0, identity.size() - 1))}},
  };
  for (const ProbeFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    SimProcess sim(QZ20_SIM, ReportTo("report.json") + fault.simOptions);
    ASSERT_FALSE(sim.Device().empty());
    ExpectEnding(DownloadOn(file, sim.Device()), 3, {kNoDevice});
    if (fault.bootsAfterTheProbe) {
      sim.Boot();
      EXPECT_TRUE(sim.WaitForNote("an answer to \"V\" was lost: no host had the port open"));
    }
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
  const ProgramRun run = RunProgram(QZ20_CLI, {"download", Q(file)}, {environment, {}});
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

// Reads the file `name` of process `pid` under /proc; empty when it is gone.
std::string ProcText(qint64 pid, const char* name) {
  QFile file(QString("/proc/%1/%2").arg(pid).arg(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().trimmed().toStdString();
}

// A program that holds the device without taking any lock, as a terminal
// program or a shell redirection does: `sleep 30 <DEVICE`.
class LocklessHolder {
 public:
  explicit LocklessHolder(const std::string& device) {
    StartProgram(process_, "sh", {"-c", Q("exec sleep 30 <" + device)});
    process_.waitForStarted(kProgramBoundMs);
    // The redirection is in place once the shell has become sleep.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ProcText(process_.processId(), "comm") != "sleep" &&
           std::chrono::steady_clock::now() < end) {
      QThread::msleep(5);
    }
  }
  ~LocklessHolder() {
    process_.kill();
    process_.waitForFinished(kProgramBoundMs);
  }
  LocklessHolder(const LocklessHolder&) = delete;
  LocklessHolder& operator=(const LocklessHolder&) = delete;
  qint64 Pid() const { return process_.processId(); }

 private:
  QProcess process_;
};

std::string HeldBy(const std::string& name, qint64 pid) {
  return name + " (pid " + std::to_string(pid) + ")";
}

// A port another program holds is never written to, whether that program
// takes a lock (QSerialPort here, in this test's own process) or none (a
// shell's redirection), and the message names the holder and its pid.
TEST_F(FaultMatrix, APortHeldByAnotherProgramIsNotAvailable) {
  const std::string file = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 200, 32)));
  for (const bool withLock : {true, false}) {
    SCOPED_TRACE(withLock ? "held with a lock" : "held without a lock");
    SimProcess sim(QZ20_SIM, ReportTo("report.json"));
    ASSERT_FALSE(sim.Device().empty());
    QSerialPort port(Q(sim.Device()));
    std::optional<LocklessHolder> lockless;
    std::string holder;
    if (withLock) {
      ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
      holder = HeldBy(ProcText(QCoreApplication::applicationPid(), "comm"),
                      QCoreApplication::applicationPid());
    } else {
      lockless.emplace(sim.Device());
      holder = HeldBy("sleep", lockless->Pid());
    }

    const ProgramRun run = DownloadOn(file, sim.Device());
    ExpectEnding(run, 3,
                 {kCom1NotAvailable, sim.Device() + ": ", "held by another program", holder,
                  kCom1ProbeFailed});
    EXPECT_EQ(run.err.find(kNoDevice), std::string::npos) << run.err;

    port.close();
    lockless.reset();
    sim.Finish(true);
    EXPECT_EQ(ReadSimReport(Path("report.json"))["bytes_received"].toInt(), 0);
  }
}

// A second download that names the same programmer another way (here its
// symlink) is refused while the first runs, as root too, and the first gets
// every byte of its download and nothing else. The first is frozen once it
// holds the programmer, so that it is surely still running while the second
// tries, however busy the machine; a test too slow to catch it before its end
// tries again.
TEST_F(FaultMatrix, ASecondDownloadByAnotherNameIsRefusedAndTheFirstCompletesUntouched) {
  const std::string file = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 9000, 32)));
  const ProgramRun capture = RunProgram(QZ20_CLI, {"capture", Q(file), "-o", Q(Path("wire.bin"))});
  ASSERT_TRUE(capture.ended && capture.exitCode == 0) << capture.err;
  QFile wire(Q(Path("wire.bin")));
  ASSERT_TRUE(wire.open(QIODevice::ReadOnly));
  const QByteArray download = "V" + wire.readAll();
  const std::string link = Path("programmer");

  bool held = false;
  for (int attempt = 1; attempt <= 3 && !held; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    const std::string received = Path("received-" + std::to_string(attempt) + ".bin");
    SimProcess sim(QZ20_SIM, QStringList{"--link", Q(link), "--capture", Q(received)});
    ASSERT_FALSE(sim.Device().empty());

    QProcess first;
    StartProgram(first, QZ20_CLI, {"download", Q(file), "--port", Q(sim.Device())});
    OutputWatch firstErr(first, QProcess::StandardError);
    ASSERT_TRUE(firstErr.WaitFor(kPresent)) << firstErr.Text();
    held = Freeze(first.processId()) && firstErr.Text().find(kDone) == std::string::npos;
    if (held) {
      const ProgramRun second = DownloadOn(file, link);
      ExpectEnding(second, 3,
                   {kCom1NotAvailable, link + ": ", "held by another program",
                    HeldBy("qz20-cli", first.processId()), kCom1ProbeFailed});
    }
    Thaw(first.processId());
    ASSERT_TRUE(first.waitForFinished(kProgramBoundMs));
    EXPECT_EQ(first.exitCode(), 0) << firstErr.Text();
    EXPECT_TRUE(firstErr.WaitFor(kDone)) << firstErr.Text();

    sim.Finish(true);
    QFile bytes(Q(received));
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_TRUE(bytes.readAll() == download) << "not byte for byte the download";
  }
  EXPECT_TRUE(held) << "the first download always ended before the test could hold it";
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
  SerialPort port(table);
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
  // A log that the user may write, so that the port alone stands in the way.
  const std::string log = dir.Write("log.jsonl", "");
  std::filesystem::permissions(log, std::filesystem::perms{0666});
  SimProcess sim(QZ20_SIM, ReportTo("report.json"));
  ASSERT_FALSE(sim.Device().empty());

  const ProgramRun run =
      RunProgram("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", Q(cli),
                             "download", Q(file), "--port", Q(sim.Device()), "--log", Q(log)});
  ExpectEnding(run, 3,
               {kCom1NotAvailable, sim.Device() + ": Permission denied",
                "add your user to the 'dialout' group", kCom1ProbeFailed});

  sim.Finish(true);
  EXPECT_EQ(ReadSimReport(Path("report.json"))["bytes_received"].toInt(), 0);
}

}  // namespace
