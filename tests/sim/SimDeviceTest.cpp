#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/sim/SimTestImages.h"
#include "tests/support/ExpectedDownload.h"
#include "tests/support/MotText.h"
#include "tests/support/ProcessOutput.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

using namespace simtest;
using Clock = std::chrono::steady_clock;

// Every wait is bounded so that a fault fails the test instead of hanging it.
constexpr std::chrono::seconds kWaitBound{60};
constexpr int kWaitBoundMs = 60000;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The host's end, opened as a serial port is: raw, 8 bits, no translation.
int OpenRaw(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fd;
  termios settings{};
  tcgetattr(fd, &settings);
  cfmakeraw(&settings);
  tcsetattr(fd, TCSANOW, &settings);
  return fd;
}

void WriteAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    ASSERT_GT(written, 0) << std::strerror(errno);
    done += static_cast<std::size_t>(written);
  }
}

// Reads until `wanted` bytes came or `waitMs` passed.
std::string ReadFor(int fd, std::size_t wanted, int waitMs) {
  std::string text;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
  while (text.size() < wanted && Clock::now() < end) {
    pollfd watched{fd, POLLIN, 0};
    if (poll(&watched, 1, 50) <= 0) continue;
    char buffer[256];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

std::uintmax_t SizeOf(const std::string& file) {
  std::error_code ignored;
  const std::uintmax_t size = std::filesystem::file_size(file, ignored);
  return ignored ? 0 : size;
}

// The capture file shows how far the device has read.
void WaitForCapture(const std::string& file, std::uintmax_t size) {
  const Clock::time_point end = Clock::now() + kWaitBound;
  while (SizeOf(file) < size && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(SizeOf(file), size);
}

QJsonObject ReadReport(const TempDir& dir) {
  return ReadSimReport((dir.Path() / "report.json").string());
}

Bytes ReadBytes(const TempDir& dir, const std::string& name) {
  const std::string text = dir.Read(name);
  return Bytes(text.begin(), text.end());
}

QString Sha256(const std::vector<std::uint8_t>& data) {
  return QCryptographicHash::hash(QByteArrayView(data.data(), static_cast<qsizetype>(data.size())),
                                  QCryptographicHash::Sha256)
      .toHex();
}

// The whole road: a probe, then the stream `qz20-cli capture` makes for a
// file from srec_cat, written to the device through its link on a new open,
// judged against that file and against another. The stream goes out in one
// go: how fast the writes come is the host's to prove, not the device's.
TEST(SimDevice, IdentifiesAndChecksACapturedDownload) {
  TempDir dir;
  const std::string d = dir.Path().string() + "/";
  ASSERT_TRUE(MakeThreeAreaFile(d + "fw.mot"));
  ASSERT_EQ(RunShell(std::string(QZ20_CLI) + " capture " + d + "fw.mot -o " + d +
                     "download.bin 2>/dev/null"),
            0);
  const Bytes download = ReadBytes(dir, "download.bin");
  const std::string other = dir.Write("other.mot", mot::File(mot::Run(0xC000, 0xC777, 32)));
  const Generico loaded = LoadWithImageRead(d + "fw.mot");

  const struct {
    const char* name;
    std::string expect;
    int exitCode;
  } runs[] = {{"the right file", d + "fw.mot", 0}, {"another file", other, 1}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    std::filesystem::remove(d + "capture.bin");
    SimProcess sim(QZ20_SIM, {"--link", Q(d + "programmer"), "--report", Q(d + "report.json"),
                              "--capture", Q(d + "capture.bin"), "--expect", Q(run.expect)});
    ASSERT_EQ(sim.Device().rfind("/dev/pts/", 0), 0u) << sim.Device();
    EXPECT_EQ(std::filesystem::read_symlink(d + "programmer"), sim.Device());

    // The probe closes its port; the download opens it again.
    const int probe = OpenRaw(d + "programmer");
    ASSERT_GE(probe, 0) << std::strerror(errno);
    WriteAll(probe, {'V'});
    EXPECT_EQ(ReadFor(probe, 19, kWaitBoundMs), "Vaduviruzuvir_Kelbo");
    close(probe);
    const int port = OpenRaw(d + "programmer");
    ASSERT_GE(port, 0) << std::strerror(errno);
    WriteAll(port, download);
    WaitForCapture(d + "capture.bin", download.size() + 1);
    EXPECT_EQ(sim.Finish(true), run.exitCode);
    close(port);

    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(d + "programmer")));
    Bytes expectedCapture = {'V'};
    expectedCapture.insert(expectedCapture.end(), download.begin(), download.end());
    EXPECT_EQ(ReadBytes(dir, "capture.bin"), expectedCapture);

    const QJsonObject report = ReadReport(dir);
    EXPECT_EQ(report["device"].toString().toStdString(), sim.Device());
    EXPECT_TRUE(report["identified"].toBool());
    EXPECT_EQ(report["v_commands"].toInt(), 1);
    EXPECT_EQ(report["violations"].toArray(), QJsonArray())
        << QJsonDocument(report["violations"].toArray()).toJson().toStdString();
    EXPECT_TRUE(report["downloads"][0]["complete"].toBool());
    const QJsonArray areas = report["areas"].toArray();
    ASSERT_EQ(areas.size(), 3);
    for (int index = 0; index < 3; ++index) {
      const MemoryArea& area = loaded.MemoryAreas[index];
      EXPECT_EQ(areas[index]["start"].toInteger(), area.startAddress & ~0xFF);
      EXPECT_EQ(areas[index]["count"].toInteger(), area.byteCount);
      EXPECT_EQ(areas[index]["sha256"].toString(), Sha256(area.data));
    }
    EXPECT_EQ(report["expect"]["match"].toBool(), run.exitCode == 0);
    EXPECT_EQ(report["expect"]["differences"].toArray().isEmpty(), run.exitCode == 0);
  }
}

// Bytes the host wrote before the session was ended are on the line, and the
// device takes them all before it reports, however late it got round to
// reading them: here it is frozen while the host writes and the end comes.
TEST(SimDevice, TakesEveryByteWrittenBeforeTheSessionEnds) {
  TempDir dir;
  const std::string d = dir.Path().string() + "/";
  const std::string file = dir.Write("fw.mot", mot::File({mot::S2(0x8000, {0xAB})}));
  ASSERT_EQ(RunShell(std::string(QZ20_CLI) + " capture " + file + " -o " + d +
                     "download.bin 2>/dev/null"),
            0);
  Bytes sent = {'V'};
  const Bytes download = ReadBytes(dir, "download.bin");
  sent.insert(sent.end(), download.begin(), download.end());
  SimProcess sim(QZ20_SIM, {"--report", Q(d + "report.json"), "--capture", Q(d + "capture.bin"),
                            "--expect", Q(file)});
  const int port = OpenRaw(sim.Device());
  ASSERT_GE(port, 0) << std::strerror(errno);

  ASSERT_TRUE(Freeze(sim.Pid()));
  WriteAll(port, sent);
  ::kill(static_cast<pid_t>(sim.Pid()), SIGTERM);
  Thaw(sim.Pid());
  EXPECT_EQ(sim.Finish(false), 0);
  close(port);
  EXPECT_EQ(ReadBytes(dir, "capture.bin"), sent);
  const QJsonObject report = ReadReport(dir);
  EXPECT_TRUE(report["expect"]["match"].toBool());
  EXPECT_EQ(report["violations"].toArray(), QJsonArray());
}

// What the device answers to "V"; the host sets nothing on the line here, so
// the bytes pass unchanged only because the device made it raw.
TEST(SimDevice, RepliesAsTold) {
  const struct {
    QStringList arguments;
    std::string reply;
  } cases[] = {
      {{"--silent"}, ""},
      {{"--reply", R"(Vaduviruzuvir_Kelbo\r\n)"}, "Vaduviruzuvir_Kelbo\r\n"},
      {{"--reply", R"(\x00\x0a\x0d\x11\x13\xff)", "--reply-delay", "50"},
       std::string("\x00\x0a\x0d\x11\x13\xff", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    TempDir dir;
    SimProcess sim(QZ20_SIM, c.arguments + QStringList{"--report", Q(dir.Path() / "report.json")});
    const int port = open(sim.Device().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(port, 0) << std::strerror(errno);
    WriteAll(port, {'V'});
    // A silent device is given a moment to answer wrongly.
    const std::string reply =
        ReadFor(port, c.reply.empty() ? 1 : c.reply.size(), c.reply.empty() ? 300 : kWaitBoundMs);
    EXPECT_EQ(reply, c.reply);
    EXPECT_EQ(sim.Finish(true), 0);
    close(port);
    const QJsonObject report = ReadReport(dir);
    EXPECT_EQ(report["v_commands"].toInt(), 1);
    EXPECT_FALSE(report["identified"].toBool());
  }
}

// Bytes that a cooked line would translate or swallow reach the device as sent.
TEST(SimDevice, ControlBytesArriveUnchanged) {
  TempDir dir;
  const std::string capture = (dir.Path() / "capture.bin").string();
  SimProcess sim(QZ20_SIM, {"--capture", Q(capture), "--report", Q(dir.Path() / "report.json")});
  const int port = open(sim.Device().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(port, 0) << std::strerror(errno);
  const Bytes sent = {0x00, 0x0A, 0x0D, 0x11, 0x13, 0xFF, 0x03, 0x1A, 0x7F};
  WriteAll(port, sent);
  WaitForCapture(capture, sent.size());
  EXPECT_EQ(sim.Finish(true), 1);  // bytes while idle are a violation
  close(port);
  EXPECT_EQ(ReadBytes(dir, "capture.bin"), sent);
  EXPECT_EQ(ReadReport(dir)["violations"].toArray(),
            QJsonArray({"offset 0: 9 unexpected bytes while idle, the first 0x00"}));
}

// Like a pulled cable: once the device has its bytes, the host's writes fail.
TEST(SimDevice, HangupAfterMakesTheHostsWritesFail) {
  TempDir dir;
  SimProcess sim(QZ20_SIM, {"--hangup-after", "10", "--report", Q(dir.Path() / "report.json")});
  const int port = OpenRaw(sim.Device());
  ASSERT_GE(port, 0) << std::strerror(errno);
  // "V", FrameB, then half a default row.
  WriteAll(port, {'V', 0x42, 0x01, 0x08, 0x00, 0x24, 0x06, 0xFF, 0xFF, 0xFF});
  ssize_t written = 1;
  int error = 0;
  const Clock::time_point end = Clock::now() + kWaitBound;
  while (written > 0 && Clock::now() < end) {
    const std::uint8_t byte = 0xFF;
    written = write(port, &byte, 1);
    error = errno;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(written, -1);
  EXPECT_EQ(error, EIO);
  EXPECT_EQ(sim.Finish(false), 0);  // cut short is incomplete, not a violation
  close(port);
  const QJsonObject report = ReadReport(dir);
  EXPECT_EQ(report["bytes_received"].toInt(), 10);
  EXPECT_EQ(report["frames_b"].toArray(), QJsonArray({8}));
  EXPECT_FALSE(report["downloads"][0]["complete"].toBool());
}

// Whether process `pid` has `device` open, by any descriptor.
bool HoldsDevice(qint64 pid, const std::string& device) {
  struct stat wanted {};
  if (stat(device.c_str(), &wanted) != 0) return false;
  const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, ignored)) {
    struct stat held {};
    if (stat(entry.path().c_str(), &held) == 0 && S_ISCHR(held.st_mode) &&
        held.st_rdev == wanted.st_rdev) {
      return true;
    }
  }
  return false;
}

// Processor time the process has used, in clock ticks.
long CpuTicks(qint64 pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int index = 3; index <= 15 && fields >> field; ++index) {
    if (index >= 14) ticks += std::stol(field);  // utime, stime
  }
  return ticks;
}

// No real device holds its own port open: the virtual one never does, and a
// host may close its port and open it again (a probe, then the download). An
// answer that comes while no host has the port open is lost, as on a real
// line, instead of waiting for the next opener; and waiting for a host takes
// no processor time to speak of. The programmer is slow to boot, so that its
// answer to the first "V" surely comes once that host has gone.
TEST(SimDevice, NeverHoldsItsPortAndServesEachNewOpener) {
  TempDir dir;
  SimProcess sim(QZ20_SIM, {"--slow-boot", "--report", Q(dir.Path() / "report.json")});
  ASSERT_FALSE(sim.Device().empty());
  EXPECT_FALSE(HoldsDevice(sim.Pid(), sim.Device()));

  const int probe = OpenRaw(sim.Device());
  ASSERT_GE(probe, 0) << std::strerror(errno);
  WriteAll(probe, {'V'});
  close(probe);  // before the answer
  sim.Boot();
  ASSERT_TRUE(sim.WaitForNote("an answer to \"V\" was lost: no host had the port open"));

  // Processor time over a while with no host, against the time that passed.
  const Clock::time_point began = Clock::now();
  const long ticksBefore = CpuTicks(sim.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long ticksWaiting = CpuTicks(sim.Pid()) - ticksBefore;
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  EXPECT_LT(static_cast<double>(ticksWaiting),
            seconds * static_cast<double>(sysconf(_SC_CLK_TCK)) / 4)
      << "it spins while no host is there";
  EXPECT_FALSE(HoldsDevice(sim.Pid(), sim.Device()));

  const int port = OpenRaw(sim.Device());
  ASSERT_GE(port, 0) << std::strerror(errno);
  WriteAll(port, {'V'});
  EXPECT_EQ(ReadFor(port, 19, kWaitBoundMs), "Vaduviruzuvir_Kelbo");
  EXPECT_EQ(sim.Finish(true), 0);
  close(port);
  const QJsonObject report = ReadReport(dir);
  EXPECT_EQ(report["v_commands"].toInt(), 2);
  EXPECT_TRUE(report["identified"].toBool());
}

// With nothing on the line, the session ends by itself after its idle time
// and still reports.
TEST(SimDevice, AnIdleSessionEndsByItselfAndReports) {
  TempDir dir;
  SimProcess sim(QZ20_SIM, {"--idle-timeout", "0.2", "--report", Q(dir.Path() / "report.json")});
  ASSERT_FALSE(sim.Device().empty());
  EXPECT_EQ(sim.Finish(false), 0);
  const QJsonObject report = ReadReport(dir);
  EXPECT_EQ(report["device"].toString().toStdString(), sim.Device());
  EXPECT_EQ(report["bytes_received"].toInt(), 0);
  EXPECT_FALSE(report["identified"].toBool());
}

TEST(SimDevice, SetupErrorsExitWithTwo) {
  TempDir dir;
  const std::string notALink = dir.Write("file", "in the way");
  const QStringList cases[] = {
      {"--expect", Q(dir.Path() / "missing.mot")},
      {"--link", Q(notALink)},
  };
  for (const QStringList& arguments : cases) {
    const ProgramRun run = RunProgram(QZ20_SIM, arguments, {}, kWaitBoundMs);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_EQ(dir.Read("file"), "in the way");
}

}  // namespace
