#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "control/HeadlessWindow.h"
#include "serial/PortTable.h"
#include "serial/SerialPort.h"
#include "tests/support/PseudoTerminal.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class SerialPortTest : public ::testing::Test {
 protected:
  PseudoTerminal programmer;
  PortTable table{{programmer.DevicePath()}};
  HeadlessWindow window;
  SerialPort port{window, table};

  void Open() { ASSERT_TRUE(port.OpenPort("\\\\.\\COM1", "57600,n,8,1")); }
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

  const PacketSet empty(1);
  EXPECT_EQ(port.WritePacket(empty, 0, 3), 62u);
  EXPECT_EQ(programmer.Receive(62), std::string(62, '\0'));
  EXPECT_EQ(port.WriteText(""), 0u);
  EXPECT_TRUE(window.messages.empty());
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

TEST_F(SerialPortTest, OpenFailuresShowTheirMessageWithDeviceReasonAndHint) {
  struct Case {
    const char* name;
    std::vector<std::string> devices;
    const char* portName;
    const char* detail;
  };
  const Case cases[] = {
      {"missing device", {"/dev/qz20-no-such-device"}, "\\\\.\\COM1", "/dev/qz20-no-such-device"},
      {"not in the table", {}, "\\\\.\\COM3", "is not in the port table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWindow screen;
    PortTable devices(c.devices);
    SerialPort missing(screen, devices);
    EXPECT_FALSE(missing.OpenPort(c.portName, "57600,n,8,1"));
    ASSERT_EQ(screen.messages.size(), 1u);
    EXPECT_EQ(screen.messages[0].text, std::string("Com Port ") + c.portName + " not available.");
    EXPECT_EQ(screen.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_NE(screen.messages[0].details.find(c.detail), std::string::npos)
        << screen.messages[0].details;
    EXPECT_EQ(missing.WriteText("V"), 0u);
  }
}

TEST_F(SerialPortTest, ASecondOpenerIsRefused) {
  Open();
  HeadlessWindow screen;
  SerialPort second(screen, table);
  EXPECT_FALSE(second.OpenPort("\\\\.\\COM1", "57600,n,8,1"));
  ASSERT_EQ(screen.messages.size(), 1u);
  EXPECT_EQ(screen.messages[0].text, "Com Port \\\\.\\COM1 not available.");
  EXPECT_NE(screen.messages[0].details.find("held by another program"), std::string::npos)
      << screen.messages[0].details;
  EXPECT_EQ(port.WriteText("V"), 1u);  // the first one keeps working
}

TEST_F(SerialPortTest, SettingsThatCannotBeParsedAreRefused) {
  for (const char* settings : {"57600,x,8,1", "fast,n,8,1", "57600,n,9,1", "57600,n,8", ""}) {
    SCOPED_TRACE(settings);
    window.messages.clear();
    EXPECT_FALSE(port.OpenPort("\\\\.\\COM1", settings));
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text,
              std::string("Unable to build Comm DCB ") + settings + " Error: 22");
    EXPECT_FALSE(port.IsOpen());
  }
  Open();  // the port was closed again and opens normally
}

TEST_F(SerialPortTest, AVanishedDeviceFailsWritesWithoutHanging) {
  Open();
  programmer.HangUp();
  EXPECT_EQ(port.WritePacket(PacketSet(1), 0, 0), 0u);
  EXPECT_EQ(port.ReadPort(), "");
}

TEST(PortTable, MapsComNamesToTheTable) {
  setenv("QZ20_PORTS", "/dev/null:/dev/qz20-none:/dev/zero", 1);
  PortTable table = PortTable::FromSystem();
  unsetenv("QZ20_PORTS");
  EXPECT_EQ(table.Devices(),
            (std::vector<std::string>{"/dev/null", "/dev/qz20-none", "/dev/zero"}));
  EXPECT_EQ(table.DeviceFor("\\\\.\\COM3"), "/dev/zero");
  EXPECT_EQ(table.DeviceFor("COM1"), "/dev/null");
  EXPECT_EQ(table.DeviceFor("\\\\.\\COM4"), std::nullopt);
  const struct {
    int number;
    bool exists;
  } probes[] = {{-1, false}, {0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& probe : probes) EXPECT_EQ(table.PortExists(probe.number), probe.exists);

  for (const char* bad : {"COM0", "COM", "COM01", "COMx", "LPT1", "\\\\.\\COM1x", "com1"}) {
    EXPECT_EQ(ComNumber(bad), 0) << bad;
  }
  EXPECT_EQ(ComNumber("\\\\.\\COM100"), 100);
}

TEST(PortTable, ListsUsbPortsFirstInNaturalOrder) {
  std::vector<std::string> devices = {"/dev/ttyS10",  "/dev/ttyUSB10", "/dev/ttyS2",
                                      "/dev/ttyACM0", "/dev/ttyUSB2",  "/dev/ttyAMA0"};
  SortSerialDevices(devices);
  EXPECT_EQ(devices, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyUSB2", "/dev/ttyUSB10",
                                               "/dev/ttyAMA0", "/dev/ttyS2", "/dev/ttyS10"}));
  std::vector<std::string> many(150, "/dev/null");
  EXPECT_EQ(PortTable(many).Devices().size(), 100u);
}

}  // namespace
