#include "tests/support/ControllerFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Probe = ControllerFixture;

TEST_F(Probe, ConnectListsThePortsThatExistAndStartsTheTimer) {
  discovery.present = {3, 12, 100, 101};
  controller.Connect(discovery);
  EXPECT_EQ(window.ports, (std::vector<std::string>{"COM3", "COM12", "COM100"}));
  EXPECT_FALSE(window.IsEnabled(WindowControl::ConnectButton));
  EXPECT_EQ(controller.PortSettings, "57600,n,8,1");
  EXPECT_EQ(controller.DownloadStep, step::ProbePort);
  EXPECT_TRUE(window.checkConnection.enabled);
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

  EXPECT_EQ(link.opened, (std::vector<std::string>{"\\\\.\\COM1", "\\\\.\\COM3"}));
  EXPECT_EQ(link.lastSettings, "57600,n,8,1");
  EXPECT_EQ(link.writes, (std::vector<Bytes>{{0x56}, {0x56}}));
  EXPECT_EQ(link.writeDevices, (std::vector<std::string>{"\\\\.\\COM1", "\\\\.\\COM3"}));
  EXPECT_EQ(controller.NextPortIndex, 2);
  EXPECT_EQ(controller.PortPath, "\\\\.\\COM3");
  EXPECT_EQ(controller.DownloadStep, step::SendDefaultRow);
  EXPECT_TRUE(link.open);
  EXPECT_FALSE(window.checkConnection.enabled);
  EXPECT_EQ(window.checkConnection.interval, 20);
  EXPECT_EQ(window.connectionCaption, "Dispositivo Hardware Presente");
  EXPECT_EQ(window.connectionColour, (Rgb{0, 150, 0}));
  EXPECT_TRUE(window.IsEnabled(WindowControl::FileMenu));
  EXPECT_TRUE(window.messages.empty());
}

struct FatalCase {
  const char* name;
  std::set<int> ports;
  FakeSerialLink::Device com1;
  long failFromWrite;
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

    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].text, c.message);
    EXPECT_EQ(screen.unloaded, c.reason);
    EXPECT_FALSE(screen.checkConnection.enabled);
    EXPECT_FALSE(serial.open);
    machine.Tick();  // nothing runs after the unload
    EXPECT_EQ(screen.messages.size(), 1u);
  }
}

TEST_F(Probe, AFailedPortIsNeverTriedAgain) {
  discovery.present = {1, 2};
  controller.Connect(discovery);
  for (int tick = 0; tick < 4; ++tick) controller.Tick();
  EXPECT_EQ(controller.NextPortIndex, 2);
  EXPECT_EQ(link.opened.size(), 2u);
  controller.Tick();
  EXPECT_EQ(window.messages.back().text, "Dispositivo Hardware Non Presente");
  EXPECT_EQ(link.opened.size(), 2u);
}

TEST_F(Probe, ExitClosesThePortAndUnloads) {
  controller.Exit();
  EXPECT_EQ(window.unloaded, EndReason::Exit);
  EXPECT_GE(link.closeCalls, 1);
  EXPECT_TRUE(window.messages.empty());
}

}  // namespace
