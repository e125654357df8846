#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "control/PortMessages.h"
#include "serial/PortHolders.h"
#include "serial/PortTable.h"
#include "serial/SerialPort.h"
#include "tests/support/HostPace.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = WriteFailure::Kind;

constexpr const char* kCom1 = "\\\\.\\COM1";
constexpr const char* kCom1NotAvailable = "Com Port \\\\.\\COM1 not available.";
constexpr const char* kLine = "57600,n,8,1";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// How a holder in this very process is named.
std::string ThisProgram() { return "(pid " + std::to_string(::getpid()) + ", this program)"; }

class SerialPortTest : public ::testing::Test {
 protected:
  PseudoTerminal programmer;
  PortTable table{{programmer.DevicePath()}};
  SerialPort port{table};

  void Open() { ASSERT_TRUE(port.OpenPort(kCom1, kLine)); }
};

TEST_F(SerialPortTest, WritesGoOutWholeAndReturnTheirCount) {
  Open();
  EXPECT_EQ(port.WriteText("V"), 1u);
  EXPECT_EQ(programmer.Receive(1), "V");

  const std::string text = [] {
    std::string t;
    for (int i = 0; i < 600; ++i) t += static_cast<char>('a' + i % 26);
    return t;
  }();
  EXPECT_EQ(port.WriteText(text), 600u);
  EXPECT_EQ(programmer.Receive(600), text);

  EXPECT_EQ(port.WriteBytes(Bytes(62, 0x00)), 62u);
  EXPECT_EQ(programmer.Receive(62), std::string(62, '\0'));
  EXPECT_EQ(port.WriteText(""), 0u);
  EXPECT_EQ(port.LastOpenFailure().kind, OpenFailure::Kind::None);
}

TEST_F(SerialPortTest, ControlAndLineBytesPassUnchangedBothWays) {
  Open();
  const Bytes special = {0x00, 0x0A, 0x0D, 0x11, 0x13, 0xFF, 0x0D, 0x0A, 0x03, 0x1A, 0x7F};
  const std::string asText(special.begin(), special.end());
  EXPECT_EQ(port.WriteBytes(special), special.size());
  EXPECT_EQ(programmer.Receive(special.size()), asText);
  programmer.Send(asText);
  EXPECT_EQ(port.ReadPort(), asText);
}

TEST_F(SerialPortTest, ReadsOneBurstOrNothing) {
  Open();
  programmer.Send("Vaduviruzuvir_Kelbo");
  EXPECT_EQ(port.ReadPort(), "Vaduviruzuvir_Kelbo");
  EXPECT_EQ(port.ReadPort(), "");  // silence: returns after its bounded wait

  programmer.Send(std::string(300, 'x'));
  EXPECT_EQ(port.ReadPort().size(), 255u);
  EXPECT_EQ(port.ReadPort().size(), 45u);
}

TEST_F(SerialPortTest, WithoutAnOpenPortWritesSendNothingAndReadsAreEmpty) {
  port.ClosePort();  // no effect when nothing is open
  EXPECT_EQ(port.WriteText("V"), 0u);
  EXPECT_EQ(port.ReadPort(), "");
  Open();
  port.ClosePort();
  EXPECT_EQ(port.WriteText("V"), 0u);
  EXPECT_EQ(programmer.Receive(1, 100), "");
}

// Each cause gets the system's reason and its own hint, and none blames the
// line settings or a cause it is not.
TEST_F(SerialPortTest, OpenFailuresShowTheirMessageWithDeviceReasonAndHint) {
  TempDir dir;
  const std::string directory = dir.Path().string();
  const std::string file = dir.Write("regular", "not a port");
  struct Case {
    const char* name;
    std::vector<std::string> devices;
    const char* portName;
    std::vector<std::string> details;
  };
  const Case cases[] = {
      {"missing device",
       {"/dev/qz20-no-such-device"},
       kCom1,
       {"/dev/qz20-no-such-device: ", "does not exist"}},
      {"not in the table", {}, "\\\\.\\COM3", {"is not in the port table"}},
      {"a directory", {directory}, kCom1, {directory + ": Is a directory.", "not a serial port"}},
      {"a regular file", {file}, kCom1, {file + ": ", "not a serial port"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortTable devices(c.devices);
    SerialPort missing(devices);
    EXPECT_FALSE(missing.OpenPort(c.portName, kLine));
    const Message shown = OpenFailureMessage(missing.LastOpenFailure());
    EXPECT_EQ(shown.text, std::string("Com Port ") + c.portName + " not available.");
    EXPECT_EQ(shown.icon, MessageIcon::Exclamation);
    const std::string& details = shown.details;
    for (const std::string& part : c.details) EXPECT_TRUE(Contains(details, part)) << details;
    for (const char* wrong : {"57600", "dialout", "held by"}) {
      EXPECT_FALSE(Contains(details, wrong)) << details;
    }
    EXPECT_EQ(missing.WriteText("V"), 0u);
  }
}

// One device, one opener, whatever name each uses and whether or not the
// holder takes a lock; other descriptors of this same process count too.
TEST_F(SerialPortTest, ADeviceHeldUnderAnyNameIsRefusedNamingItsHolder) {
  TempDir dir;
  const std::string link = (dir.Path() / "programmer").string();
  std::filesystem::create_symlink(programmer.DevicePath(), link);

  SerialPort first(table);
  // Each holder returns the descriptor it holds the device by, or -1 when the
  // first port holds it.
  const std::function<int()> byPort = [&] {
    EXPECT_TRUE(first.OpenPort(kCom1, kLine));
    return -1;
  };
  const std::function<int()> byDescriptor = [&] {
    return ::open(programmer.DevicePath().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  };
  const struct {
    const char* name;
    std::string openerName;  // the name the second opener uses
    const std::function<int()>& hold;
  } cases[] = {
      {"a port, by the same name", programmer.DevicePath(), byPort},
      {"a port, by a symlink", link, byPort},
      {"a descriptor without a lock", link, byDescriptor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int held = c.hold();
    PortTable other({c.openerName});
    SerialPort second(other);
    EXPECT_FALSE(second.OpenPort(kCom1, kLine));
    const Message shown = OpenFailureMessage(second.LastOpenFailure());
    EXPECT_EQ(shown.text, kCom1NotAvailable);
    const std::string& details = shown.details;
    EXPECT_TRUE(Contains(details, c.openerName + ": ")) << details;
    EXPECT_TRUE(Contains(details, "held by another program")) << details;
    EXPECT_TRUE(Contains(details, ThisProgram())) << details;
    if (held >= 0) {
      ::close(held);
    } else {
      EXPECT_EQ(first.WriteText("V"), 1u);  // the holder keeps working
      first.ClosePort();
    }
    if (held < 0) {
      EXPECT_EQ(programmer.Receive(1), "V");
    }
    EXPECT_EQ(programmer.Receive(1, 50), "") << "nothing more";
    EXPECT_TRUE(second.OpenPort(kCom1, kLine)) << "free again";
  }
}

// A second device node of a pseudo-terminal cannot be opened at all, so the
// search is shown to see through one on its own.
TEST_F(SerialPortTest, HoldersAreFoundByDeviceNumberAndOwnDescriptorIsNotOne) {
  const int held = ::open(programmer.DevicePath().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const std::vector<PortHolder> holders = FindPortHolders(programmer.DevicePath(), -1);
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(holders[0].pid, ::getpid());
  EXPECT_EQ(DescribeHolders(holders).English(), "SerialPortTest " + ThisProgram());
  EXPECT_TRUE(FindPortHolders(programmer.DevicePath(), held).empty());

  TempDir dir;
  const std::string node = (dir.Path() / "node").string();
  struct stat device {};
  ASSERT_EQ(::fstat(held, &device), 0);
  if (::mknod(node.c_str(), S_IFCHR | 0600, device.st_rdev) == 0) {  // root only
    EXPECT_EQ(FindPortHolders(node, -1).size(), 1u);
  }
  EXPECT_TRUE(FindPortHolders(dir.Write("file", ""), -1).empty());
  ::close(held);
  EXPECT_TRUE(FindPortHolders(programmer.DevicePath(), -1).empty());
}

// Each opener looks for other holders once its own descriptor exists, so two
// that race for one device by two names never both get it.
TEST_F(SerialPortTest, OfTwoOpenersRacingByTwoNamesNeverBothGetTheDevice) {
  TempDir dir;
  const std::string link = (dir.Path() / "programmer").string();
  std::filesystem::create_symlink(programmer.DevicePath(), link);
  PortTable byLink({link});
  for (int round = 0; round < 20; ++round) {
    std::atomic<int> arrived = 0;
    std::atomic<int> opened = 0;
    const auto race = [&](const PortTable& ports) {
      SerialPort port(ports);
      ++arrived;
      while (arrived < 2) std::this_thread::yield();
      if (port.OpenPort(kCom1, kLine)) ++opened;
      ++arrived;
      while (arrived < 4) std::this_thread::yield();  // neither closes before both have looked
      port.ClosePort();
    };
    // Qt's threads, which the ports' notifiers need.
    const std::unique_ptr<QThread> one(QThread::create(race, std::cref(table)));
    const std::unique_ptr<QThread> two(QThread::create(race, std::cref(byLink)));
    one->start();
    two->start();
    one->wait();
    two->wait();
    EXPECT_LE(opened.load(), 1) << "round " << round;
  }
}

TEST_F(SerialPortTest, SettingsThatCannotBeParsedAreRefused) {
  for (const char* settings : {"57600,x,8,1", "fast,n,8,1", "57600,n,9,1", "57600,n,8", ""}) {
    SCOPED_TRACE(settings);
    EXPECT_FALSE(port.OpenPort("\\\\.\\COM1", settings));
    EXPECT_EQ(OpenFailureMessage(port.LastOpenFailure()).text,
              std::string("Unable to build Comm DCB ") + settings + " Error: 22");
    EXPECT_FALSE(port.IsOpen());
  }
  Open();  // the port was closed again and opens normally
}

TEST_F(SerialPortTest, AVanishedDeviceFailsWritesWithoutHanging) {
  Open();
  programmer.HangUp();
  EXPECT_EQ(port.WriteBytes(Bytes(62, 0x00)), 0u);
  EXPECT_NE(port.LastWriteFailure().kind, Kind::None);
  EXPECT_FALSE(port.LastWriteFailure().reason.empty());
  EXPECT_FALSE(port.FlushPort());
  EXPECT_EQ(port.LastWriteFailure().kind, Kind::NotConfirmed);
  EXPECT_EQ(port.ReadPort(), "");
}

TEST_F(SerialPortTest, EveryWriteAndDrainSaysWhatBecameOfIt) {
  EXPECT_EQ(port.WriteText("V"), 0u);
  EXPECT_EQ(port.LastWriteFailure().kind, Kind::NoPort);
  EXPECT_FALSE(port.FlushPort());
  EXPECT_EQ(port.LastWriteFailure().kind, Kind::NoPort);
  Open();
  EXPECT_EQ(port.WriteText("V"), 1u);
  EXPECT_EQ(port.LastWriteFailure().kind, Kind::None);
  EXPECT_TRUE(port.FlushPort());
  EXPECT_EQ(port.LastWriteFailure().kind, Kind::None);
}

TEST_F(SerialPortTest, DescribesAPortByItsDeviceAndName) {
  EXPECT_EQ(port.DescribePort(kCom1), programmer.DevicePath() + " (COM1)");
  EXPECT_EQ(port.DescribePort("\\\\.\\COM2"), "\\\\.\\COM2");
}

// The system's calls but for the drain, which `drain` makes.
class CallsWithDrain : public SystemPortCalls {
 public:
  explicit CallsWithDrain(std::function<int(int)> drain) : drain_(std::move(drain)) {}
  int Drain(int fd) override { return drain_(fd); }

 private:
  std::function<int(int)> drain_;
};

// An adapter whose transmitter never reports empty until it is let go. Its
// drain waits as the kernel's does, in a call that a signal ends with EINTR;
// it lets go by itself after a while, so that a drain that is not bounded
// fails the test instead of hanging it.
class StuckTransmitter {
 public:
  StuckTransmitter() : free_(::eventfd(0, EFD_CLOEXEC)) {}
  ~StuckTransmitter() { ::close(free_); }
  StuckTransmitter(const StuckTransmitter&) = delete;
  StuckTransmitter& operator=(const StuckTransmitter&) = delete;

  int Drain() {
    pollfd free{free_, POLLIN, 0};
    const int ready = ::poll(&free, 1, 60000);
    if (ready < 0) {
      ++interrupted_;
      return -1;
    }
    ++drains_;
    return 0;
  }
  void Release() {
    const std::uint64_t one = 1;
    ASSERT_EQ(::write(free_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  }
  int Drains() const { return drains_; }
  int Interrupted() const { return interrupted_; }

 private:
  const int free_;
  std::atomic<int> drains_{0};
  std::atomic<int> interrupted_{0};
};

// The last step of a drain has no limit of its own; a stuck one is a failed
// write that was handed over, found at the next write or the flush, never a
// hang, and once the transmitter goes on again the port writes again.
TEST(SerialPortDrain, AStuckDrainIsAFailedWriteAndHangsNothing) {
  PseudoTerminal programmer;
  PortTable table({programmer.DevicePath()});
  const auto transmitter = std::make_shared<StuckTransmitter>();
  SerialPort port(
      table, std::make_shared<CallsWithDrain>([transmitter](int) { return transmitter->Drain(); }));
  ASSERT_TRUE(port.OpenPort(kCom1, kLine));

  // The write is taken whole; the port confirms it at the next write, which
  // the stuck drain fails before anything of it is handed over, and so does
  // FlushPort() after a last write.
  EXPECT_EQ(port.WriteBytes(Bytes(62, 0x00)), 62u);
  EXPECT_EQ(port.WriteBytes(Bytes(62, 0x01)), 0u);
  EXPECT_EQ(port.LastWriteFailure().kind, Kind::EarlierNotConfirmed);
  EXPECT_EQ(port.LastWriteFailure().handedOver, 0u);
  EXPECT_TRUE(Contains(port.LastWriteFailure().reason, "did not finish sending"))
      << port.LastWriteFailure().reason;
  EXPECT_EQ(programmer.Receive(62), std::string(62, '\0'));
  // Ended at its bound, and once more after a last short try.
  EXPECT_EQ(transmitter->Interrupted(), 2);
  EXPECT_EQ(transmitter->Drains(), 0);
  EXPECT_EQ(port.BytesWritten(), 0);

  EXPECT_EQ(port.WriteBytes(Bytes(62, 0x02)), 62u);
  EXPECT_FALSE(port.FlushPort());
  EXPECT_EQ(port.LastWriteFailure().kind, Kind::NotConfirmed);
  EXPECT_EQ(transmitter->Interrupted(), 4);
  EXPECT_EQ(programmer.Receive(62), std::string(62, '\2'));

  transmitter->Release();
  EXPECT_EQ(port.WriteText("V"), 1u);
  EXPECT_EQ(port.LastWriteFailure().kind, Kind::None);
  EXPECT_EQ(programmer.Receive(1), "V");
}

// The host's own record proves the pace: no write enters write() before the
// one before has returned and had its bytes' time on the line, also when the
// drain of the write before failed at once (that write fails the next, which
// sends nothing, and the one after goes out again).
TEST(SerialPortPace, NoWriteEntersBeforeTheBytesBeforeHaveLeftTheLine) {
  const struct {
    const char* name;
    std::function<int(int)> drain;
    std::vector<std::size_t> results;  // of five packets and FrameA
    int handedOver;
  } cases[] = {
      {"drained", [](int fd) { return SystemPortCalls().Drain(fd); }, {62, 62, 62, 62, 62, 6}, 6},
      {"every drain fails at once",
       [](int) {
         errno = EIO;
         return -1;
       },
       {62, 0, 62, 0, 62, 0},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string record = (dir.Path() / "writes.jsonl").string();
    const ScopedVariable variable("QZ20_WRITE_RECORD", record);
    PseudoTerminal programmer;
    PortTable table({programmer.DevicePath()});
    SerialPort port(table, std::make_shared<CallsWithDrain>(c.drain));
    ASSERT_TRUE(port.OpenPort(kCom1, kLine));
    // Back to back, as the tick that ends an area writes its last packet and FrameA.
    for (std::size_t packet = 0; packet < 5; ++packet) {
      EXPECT_EQ(port.WriteBytes(Bytes(62, 0x00)), c.results[packet]) << "packet " << packet;
    }
    EXPECT_EQ(port.WriteBytes(std::vector<std::uint8_t>{0x41, 0x01, 0, 0, 0, 0}), c.results[5]);
    port.ClosePort();

    const HostPace pace = JudgeHostPace(record);
    EXPECT_EQ(pace.writes, c.handedOver);
    EXPECT_EQ(pace.opens, 1);
    EXPECT_TRUE(pace.tooClose.empty()) << pace.tooClose.front();
  }
}

// The judge of the record sees a write that came too soon.
TEST(SerialPortPace, ARecordWithAWriteTooSoonIsJudgedSo) {
  TempDir dir;
  const std::string common = R"({"pid":7,"device":"/dev/ttyUSB0","opened_ns":5,"bytes":62,)";
  const std::string record = dir.Write(
      "writes.jsonl",
      common + R"("write":0,"entry_ns":1000000,"exit_ns":1100000,"line_ns":10763888})" + "\n" +
          common + R"("write":1,"entry_ns":11800000,"exit_ns":11900000,"line_ns":10763888})" +
          "\n" + common +
          R"("write":2,"entry_ns":22700000,"exit_ns":22800000,"line_ns":10763888})" + "\n");
  const HostPace pace = JudgeHostPace(record);
  EXPECT_EQ(pace.writes, 3);
  ASSERT_EQ(pace.tooClose.size(), 1u);
  EXPECT_EQ(pace.tooClose[0],
            "/dev/ttyUSB0 write 1 entered write() 10.70 ms after write 0 returned, whose 62 "
            "bytes take 10.76 ms on the line");
}

}  // namespace
