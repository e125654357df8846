// The emulated USB adapter below the serial port: its queue and drain answer
// at the line's rate, as a real adapter's do, while the serial port's own
// code runs above it, every wait included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "sim/EmulatedAdapter.h"
#include "station/SerialSlotPort.h"
#include "station/Station.h"
#include "tests/support/ExpectedDownload.h"
#include "tests/support/HostPace.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBaud = 57600;
constexpr auto kByteTime = std::chrono::nanoseconds(10'000'000'000LL / kBaud);

// The queue falls by a byte each 10 bits at the baud rate, and the drain
// returns only once the last byte has left.
TEST(EmulatedAdapter, ItsQueueEmptiesAtTheLinesRateAndItsDrainWaitsForIt) {
  PseudoTerminal programmer;
  const int fd = ::open(programmer.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EmulatedAdapter adapter(kBaud);
  const std::string packet(62, 'U');
  const Clock::time_point before = Clock::now();
  ASSERT_EQ(adapter.Write(fd, packet.data(), packet.size()), 62);
  int pending = -1;
  ASSERT_EQ(adapter.QueuedOutput(fd, pending), 0);
  const auto left = (Clock::now() - before) / kByteTime;  // bytes that may have left by now
  EXPECT_LE(pending, 62);
  EXPECT_GE(pending, 62 - left - 1);

  ASSERT_EQ(adapter.Drain(fd), 0);
  EXPECT_GE(Clock::now() - before, 62 * kByteTime);
  ASSERT_EQ(adapter.QueuedOutput(fd, pending), 0);
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(programmer.Receive(62), packet);
  ::close(fd);
}

class EmulatedAdapterStation : public ::testing::Test {
 protected:
  void SetUp() override {
    file = (dir.Path() / "fw.mot").string();
    ASSERT_TRUE(MakeThreeAreaFile(file));
    FirmwareRead read = ReadStationFirmware(file, {}, false);
    ASSERT_TRUE(read.firmware) << read.error;
    firmware = std::make_shared<const StationFirmware>(std::move(*read.firmware));
    const std::vector<std::uint8_t> bytes = Flatten(ExpectedDownloadWrites(firmware->image));
    ASSERT_FALSE(bytes.empty());
    expected = "V" + std::string(bytes.begin(), bytes.end());
  }

  std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }

  // A programmer that keeps what it receives in capture-N.bin.
  void AddSim() {
    const std::string n = std::to_string(sims.size() + 1);
    sims.push_back(std::make_unique<SimProcess>(
        QZ20_SIM, QStringList{"--capture", QString::fromStdString(Path("capture-" + n + ".bin")),
                              "--idle-timeout", "60"}));
    setups.push_back({"fixture " + n, sims.back()->Device()});
  }

  // Slot n's port: on the emulated adapter `adapters` makes for it, or on
  // the system's own calls where it makes none.
  std::unique_ptr<Station> MakeStation(
      std::function<std::shared_ptr<EmulatedAdapter>(const SlotSetup&)> adapters) {
    const auto ports = [adapters](const SlotSetup& setup) {
      if (std::shared_ptr<EmulatedAdapter> adapter = adapters(setup)) {
        return MakeSerialSlotPortWith(setup, std::move(adapter));
      }
      return MakeSerialSlotPort(setup);
    };
    StationListener listener;
    listener.slotEnded = [this](int slot, const SlotOutcome& outcome) { outcomes[slot] = outcome; };
    listener.roundEnded = [this](int) { ++roundsEnded; };
    return std::make_unique<Station>(
        setups, firmware, ports, [](const SlotRecord&, std::string&) { return true; }, listener);
  }

  bool WaitForRound() {
    return QTest::qWaitFor([&] { return roundsEnded >= 1; }, 60000);
  }

  // What programmer n received, once its session has ended.
  std::string Received(int n) {
    sims.at(static_cast<std::size_t>(n - 1))->Finish(true);
    std::ifstream capture(Path("capture-" + std::to_string(n) + ".bin"), std::ios::binary);
    std::ostringstream bytes;
    bytes << capture.rdbuf();
    return bytes.str();
  }

  TempDir dir;
  std::string file;
  std::shared_ptr<const StationFirmware> firmware;
  std::string expected;
  std::vector<std::unique_ptr<SimProcess>> sims;
  std::vector<SlotSetup> setups;
  std::map<int, SlotOutcome> outcomes;
  int roundsEnded = 0;
};

// Behind a pseudo-terminal alone and behind the emulated adapter, the same
// round puts the same bytes on the wire in the same order, at the line's
// pace as the host's own record shows it.
TEST_F(EmulatedAdapterStation, SendsWhatAPseudoTerminalAloneIsSent) {
  const ScopedVariable record("QZ20_WRITE_RECORD", Path("writes.jsonl"));
  AddSim();
  AddSim();
  const std::string emulatedPort = setups[1].port;
  auto station = MakeStation([&](const SlotSetup& setup) {
    return setup.port == emulatedPort ? EmulatedAdapter::Make(kBaud) : nullptr;
  });
  ASSERT_TRUE(station->StartRound({}));
  ASSERT_TRUE(WaitForRound());
  for (int slot = 1; slot <= 2; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_STREQ(ResultWord(outcomes[slot].result), "sent") << outcomes[slot].reason;
    EXPECT_EQ(Received(slot), expected);
  }
  const HostPace pace = JudgeHostPace(Path("writes.jsonl"));
  EXPECT_EQ(pace.opens, 2);
  EXPECT_TRUE(pace.tooClose.empty()) << pace.tooClose.front();
}

// An adapter whose line stops mid-download holds its bytes and never
// drains: the slot fails with the reason, within the bytes' time and the
// drain's slack, and the round ends.
TEST_F(EmulatedAdapterStation, AStuckAdapterEndsItsSlotWithTheReason) {
  AddSim();
  auto station = MakeStation([&](const SlotSetup&) {
    auto adapter = EmulatedAdapter::Make(kBaud);
    adapter->StickAfterWrites(12);  // "V", FrameB, the default rows, ...
    return adapter;
  });
  ASSERT_TRUE(station->StartRound({}));
  ASSERT_TRUE(WaitForRound());
  EXPECT_STREQ(ResultWord(outcomes[1].result), "write_failed");
  EXPECT_NE(outcomes[1].reason.find("bytes did not leave the port within"), std::string::npos)
      << outcomes[1].reason;
  EXPECT_LT(outcomes[1].writes, 11);
}

}  // namespace
