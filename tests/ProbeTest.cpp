/*
 * Drives the download controller's search for the programmer one Tick at a time, using fake serial
 * ports, a fake port discovery and a headless window. Connect lists the ports and starts the check
 * timer. Each port then takes two ticks: one opens it and writes "V", and the next reads the
 * reply, keeping the port only on an exact match and closing it otherwise. The tests check the
 * ports opened and written, the controller's step and timer, the window's caption, messages and
 * unload reason, the outcome told to an observer, and that the standalone probe reads once, a
 * probe interval after opening.
 */
#include <chrono>

#include "control/ProgrammerProbe.h"
#include "tests/support/ControllerFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Probe = ControllerFixture;

TEST_F(Probe, ConnectListsThePortsThatExistAndStartsTheTimer) {
  // Discovery also reports 101, yet the expected list stops at COM100, and COM12 follows COM3 in
  // numeric order rather than text order.
  discovery.present = {3, 12, 100, 101};
  controller.Connect(discovery);
  EXPECT_EQ(window.ports, (std::vector<std::string>{"COM3", "COM12", "COM100"}));
  EXPECT_FALSE(window.IsEnabled(WindowControl::ConnectButton));
  EXPECT_EQ(controller.PortSettings, "57600,n,8,1");
  EXPECT_EQ(controller.DownloadStep, step::ProbePort);
  EXPECT_TRUE(window.checkConnection.enabled);
  // The search timer runs at interval 100 while probing; identification stops it and sets the
  // interval to 20.
  EXPECT_EQ(window.checkConnection.interval, 100);

  controller.ListPorts(discovery);  // without clearing: every port twice
  EXPECT_EQ(window.ports.size(), 6u);
}

TEST_F(Probe, IdentifiesTheProgrammerOnTheSecondPort) {
  discovery.present = {1, 3};
  link.devices["\\\\.\\COM3"] = {true, "Vaduviruzuvir_Kelbo"};
  controller.Connect(discovery);

  controller.Tick();  // COM1 opened, "V" sent
  controller.Tick();  // silence: closed
  EXPECT_EQ(controller.DownloadStep, step::ProbePort);
  EXPECT_FALSE(link.open);
  controller.Tick();  // COM3 opened, "V" sent
  controller.Tick();  // identified

  // Only COM1 and COM3 are opened, because COM1's silence closes it before COM3 is tried.
  EXPECT_EQ(link.opened, (std::vector<std::string>{"\\\\.\\COM1", "\\\\.\\COM3"}));
  EXPECT_EQ(link.lastSettings, "57600,n,8,1");
  // 0x56 is the ASCII "V", written once to each opened port and to no other device.
  EXPECT_EQ(link.writes, (std::vector<Bytes>{{0x56}, {0x56}}));
  EXPECT_EQ(link.writeDevices, (std::vector<std::string>{"\\\\.\\COM1", "\\\\.\\COM3"}));
  // Both listed ports have been taken, so a further search would find none left.
  EXPECT_EQ(controller.NextPortIndex, 2);
  EXPECT_EQ(controller.PortPath, "\\\\.\\COM3");
  EXPECT_EQ(controller.DownloadStep, step::SendDefaultRow);
  EXPECT_TRUE(link.open);
  // Once the programmer is found, the search timer stops and its interval becomes 20, ready for
  // the download steps that begin with SendDefaultRow.
  EXPECT_FALSE(window.checkConnection.enabled);
  EXPECT_EQ(window.checkConnection.interval, 20);
  EXPECT_EQ(window.connectionCaption, "Dispositivo Hardware Presente");
  EXPECT_EQ(window.connectionColour, (Rgb{0, 150, 0}));
  EXPECT_TRUE(window.IsEnabled(WindowControl::FileMenu));
  EXPECT_TRUE(window.messages.empty());
}

// One way the search can fail: the port list, COM1's device, the write that fails, the ticks
// needed to reach the end, and the expected box text and unload reason.
struct FatalCase {
  const char* name;
  std::set<int> ports;
  FakeSerialLink::Device com1;
  // The value is -1 where every write succeeds; 0 makes the first write, the "V", fail.
  long failFromWrite;
  // One tick is enough when no port is listed, the port fails to open or the write fails. A
  // mismatch needs 3: the first opens and writes, the second reads the wrong reply and closes, and
  // the third finds no port left.
  int ticks;
  const char* message;
  EndReason reason;
};

TEST_F(Probe, FatalPathsShowTheirMessageAndUnload) {
  const FatalCase cases[] = {
      {"no port listed", {}, {}, -1, 1, "Dispositivo Hardware Non Presente", EndReason::NoDevice},
      {"a reply with CR LF is a mismatch",
       {1},
       {true, "Vaduviruzuvir_Kelbo\r\n"},
       -1,
       3,
       "Dispositivo Hardware Non Presente",
       EndReason::NoDevice},
      {"a reply in another case",
       {1},
       {true, "VADUVIRUZUVIR_KELBO"},
       -1,
       3,
       "Dispositivo Hardware Non Presente",
       EndReason::NoDevice},
      {"the port does not open",
       {1},
       {false, ""},
       -1,
       1,
       "\\\\.\\COM1 Not available!",
       EndReason::PortNotAvailable},
      {"\"V\" is not written",
       {1},
       {true, "Vaduviruzuvir_Kelbo"},
       0,
       1,
       "Error writing to USB",
       EndReason::IdentifyWriteFailed},
  };
  // Each case builds its own state, link, window and controller, so no port, timer or unload
  // carries over from the previous case.
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Generico state;
    FakeSerialLink serial;
    serial.open = false;  // no port is open before the search
    HeadlessWindow screen;
    DownloadController machine(state, serial, screen);
    FakeDiscovery ports;
    ports.present = c.ports;
    serial.devices["\\\\.\\COM1"] = c.com1;
    serial.failFromWrite = c.failFromWrite;
    // A tick that arrives while the box is open must not run.
    screen.onMessage = [&](const Message&) { machine.Tick(); };
    machine.Load();
    machine.Connect(ports);
    for (int tick = 0; tick < c.ticks; ++tick) machine.Tick();

    // There must be exactly one box, so the Tick fired from inside the box's handler must not add
    // a second message.
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].text, c.message);
    EXPECT_EQ(screen.unloaded, c.reason);
    EXPECT_FALSE(screen.checkConnection.enabled);
    EXPECT_FALSE(serial.open);
    machine.Tick();  // nothing runs after the unload
    EXPECT_EQ(screen.messages.size(), 1u);
  }
}

// The search ends as an outcome that a front end reads, never the box's text:
// the programmer found, or why not with the box that said so.
TEST(ProbeOutcome, TheSearchEndsWithWhatBecameOfIt) {
  // failure is empty when the programmer is found; reasonStart is the expected beginning of the
  // reason given with a failure.
  const struct {
    const char* name;
    std::set<int> ports;
    FakeSerialLink::Device com1;
    long failFromWrite;
    std::optional<DownloadResult> failure;
    const char* reasonStart;
  } cases[] = {
      {"identified", {1}, {true, "Vaduviruzuvir_Kelbo"}, -1, std::nullopt, ""},
      {"no port listed",
       {},
       {},
       -1,
       DownloadResult::NoProgrammer,
       "Dispositivo Hardware Non Presente: No serial port was found."},
      {"the port does not open",
       {1},
       {false, ""},
       -1,
       DownloadResult::PortError,
       "\\\\.\\COM1 Not available!: \\\\.\\COM1 could not be opened"},
      {"\"V\" is not written",
       {1},
       {true, ""},
       0,
       DownloadResult::PortError,
       "Error writing to USB: Could not send the command \"V\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Generico state;
    FakeSerialLink serial;
    serial.open = false;
    serial.devices["\\\\.\\COM1"] = c.com1;
    serial.failFromWrite = c.failFromWrite;
    HeadlessWindow screen;
    DownloadController machine(state, serial, screen);
    std::vector<std::optional<DownloadOutcome>> told;
    DownloadEvents events;
    events.identified = [&](const std::optional<DownloadOutcome>& failure) {
      told.push_back(failure);
    };
    machine.AddObserver(&events);
    FakeDiscovery ports;
    ports.present = c.ports;
    machine.Load();
    machine.Connect(ports);
    // The loop stops at the first tick after which the observer was told, so a success gets no
    // extra ticks; three ticks cover every case here.
    for (int tick = 0; tick < 3 && told.empty(); ++tick) machine.Tick();

    ASSERT_EQ(told.size(), 1u);
    ASSERT_EQ(told[0].has_value(), c.failure.has_value());
    if (!c.failure) continue;
    EXPECT_EQ(told[0]->result, *c.failure);
    // rfind at position 0 matches only at the start, so this checks that the reason begins with
    // the box text followed by ": " and a cause.
    EXPECT_EQ(told[0]->reason.rfind(c.reasonStart, 0), 0u) << told[0]->reason;
    EXPECT_TRUE(screen.unloaded.has_value());
  }
}

// Neither port answers: ticks 1 and 2 try COM1, ticks 3 and 4 try COM2, and the fifth tick finds
// the list used up.
TEST_F(Probe, AFailedPortIsNeverTriedAgain) {
  discovery.present = {1, 2};
  controller.Connect(discovery);
  for (int tick = 0; tick < 4; ++tick) controller.Tick();
  EXPECT_EQ(controller.NextPortIndex, 2);
  EXPECT_EQ(link.opened.size(), 2u);
  controller.Tick();
  EXPECT_EQ(window.messages.back().text, "Dispositivo Hardware Non Presente");
  // The failure box appears without either port being opened again.
  EXPECT_EQ(link.opened.size(), 2u);
}

// Exit is called without Connect having run, and the test asks only for at least one close call.
TEST_F(Probe, ExitClosesThePortAndUnloads) {
  controller.Exit();
  EXPECT_EQ(window.unloaded, EndReason::Exit);
  EXPECT_GE(link.closeCalls, 1);
  EXPECT_TRUE(window.messages.empty());
}

// A scripted programmer that notes when each write went out and when each
// read began.
class TimedLink : public FakeSerialLink {
 public:
  using Clock = std::chrono::steady_clock;
  // Each open and read is timed before being passed on to the fake, so the probe's wait can be
  // measured from the open.
  bool OpenPort(const std::string& deviceName, const std::string& settings) override {
    openedAt.push_back(Clock::now());
    return FakeSerialLink::OpenPort(deviceName, settings);
  }
  std::string ReadPort() override {
    readsAt.push_back(Clock::now());
    return FakeSerialLink::ReadPort();
  }
  std::vector<Clock::time_point> openedAt;
  std::vector<Clock::time_point> writesAt;
  std::vector<Clock::time_point> readsAt;

 protected:
  // The time is stamped after the fake's write returns, so a later read stamp means the read began
  // after the "V" went out.
  std::size_t Write(std::span<const std::uint8_t> bytes) override {
    const std::size_t written = FakeSerialLink::Write(bytes);
    writesAt.push_back(Clock::now());
    return written;
  }
};

// `ports --probe` asks as the download's search does: "V", then one read on
// the next tick, a probe interval after the tick that opened the port and
// wrote the "V" (the search's timer ticks at that interval, see above), so
// that a programmer that answers late is found by both or by neither. A busy
// machine only makes the wait longer.
TEST(ProgrammerProbe, ReadsOnceOneTickAfterTheV) {
  TimedLink link;
  link.open = false;
  link.devices["\\\\.\\COM1"] = {true, std::string(kQz20Programmer.identity)};
  const ProbeAnswer answer = ProbeForProgrammer(link, "COM1");
  EXPECT_TRUE(answer.IsProgrammer()) << answer.Describe();
  EXPECT_EQ(link.writes, (std::vector<Bytes>{{0x56}}));
  ASSERT_EQ(link.writesAt.size(), 1u);
  ASSERT_EQ(link.readsAt.size(), 1u);
  ASSERT_EQ(link.openedAt.size(), 1u);
  EXPECT_GT(link.readsAt[0], link.writesAt[0]);
  // The read must begin no sooner than one probe interval after the open, matching the search's
  // single tick between opening and reading.
  EXPECT_GE(link.readsAt[0] - link.openedAt[0],
            std::chrono::milliseconds(kQz20Programmer.probeIntervalMs));
  // The probe closes the port it opened.
  EXPECT_FALSE(link.open);
}

}  // namespace
