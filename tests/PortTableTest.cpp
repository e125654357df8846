/*
 * Tests PortTable, which maps COM names, bare "COMn" or with the "\\.\" prefix, to device paths by
 * their place in a list numbered from 1. Also covered are SplitPortList, ComNumber and
 * SortSerialDevices. The list comes from a given vector, or through FromSystem from the QZ20_PORTS
 * environment variable, which PinnedPorts sets. WorkingDirectory moves the process into a
 * temporary directory so relative names resolve there. Both helpers undo their change in the
 * destructor, because the environment and the current directory are shared by the whole process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "serial/PortTable.h"
#include "tests/support/TempDir.h"

namespace {

using Names = std::vector<std::string>;

// QZ20_PORTS for the life of the object.
class PinnedPorts {
 public:
  explicit PinnedPorts(const std::string& list) { Set(list); }
  // This unsets the variable rather than restoring any value it had before.
  ~PinnedPorts() { ::unsetenv("QZ20_PORTS"); }
  PinnedPorts(const PinnedPorts&) = delete;
  PinnedPorts& operator=(const PinnedPorts&) = delete;
  // The final 1 makes setenv overwrite an existing value, so Set can change the list mid-test.
  void Set(const std::string& list) { ::setenv("QZ20_PORTS", list.c_str(), 1); }
};

// The current directory for the life of the object.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& path)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous_); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

TEST(PortTable, MapsComNamesToTheTable) {
  const PinnedPorts pinned("/dev/null:/dev/qz20-none:/dev/zero");
  PortTable table = PortTable::FromSystem();
  // /dev/qz20-none is listed even though it does not exist; existence is checked only by
  // PortExists.
  EXPECT_EQ(table.Devices(), (Names{"/dev/null", "/dev/qz20-none", "/dev/zero"}));
  EXPECT_EQ(table.DeviceFor("\\\\.\\COM3"), "/dev/zero");
  EXPECT_EQ(table.DeviceFor("COM1"), "/dev/null");
  // COM4 lies past the three entries, so it has no device.
  EXPECT_EQ(table.DeviceFor("\\\\.\\COM4"), std::nullopt);
  EXPECT_EQ(table.Describe("\\\\.\\COM2"), "/dev/qz20-none (COM2)");
  EXPECT_EQ(table.Describe("COM3"), "/dev/zero (COM3)");
  // With no device to map to, Describe returns the name unchanged.
  EXPECT_EQ(table.Describe("\\\\.\\COM4"), "\\\\.\\COM4");
  const struct {
    int number;
    bool exists;
  } probes[] = {{-1, false}, {0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& probe : probes) EXPECT_EQ(table.PortExists(probe.number), probe.exists);

  // ComNumber rejects a zero, a leading zero, lower case, a missing or non-digit number and
  // trailing characters, all with 0.
  for (const char* bad : {"COM0", "COM", "COM01", "COMx", "LPT1", "\\\\.\\COM1x", "com1"}) {
    EXPECT_EQ(ComNumber(bad), 0) << bad;
  }
  // ComNumber sets no upper bound; the limit of 100 is kept by the table instead.
  EXPECT_EQ(ComNumber("\\\\.\\COM100"), 100);
}

// The presence test and the open must mean one device: a bare name is under
// /dev, wherever the program runs; a relative path is from where it runs.
TEST(PortTable, ResolvesEachNameOnceForPresenceOpenAndMessages) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "sub");
  // Empty regular files are enough to make PortExists true for the relative names.
  dir.Write("ttyQZ20", "");
  dir.Write("sub/ttyQZ20", "");
  const WorkingDirectory here(dir.Path());
  const std::string cwd = std::filesystem::current_path().string();
  const struct {
    const char* name;
    std::string device;
    bool exists;
  } cases[] = {
      {"ttyQZ20", "/dev/ttyQZ20", false},
      {"./ttyQZ20", cwd + "/ttyQZ20", true},
      {"sub/ttyQZ20", cwd + "/sub/ttyQZ20", true},
      {"././sub/ttyQZ20", cwd + "/sub/ttyQZ20", true},
      {"null", "/dev/null", true},
      {"/dev/null", "/dev/null", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A one-entry table, so COM1 is this name.
    PortTable table({c.name});
    EXPECT_EQ(table.Devices(), Names{c.device});
    EXPECT_EQ(table.DeviceFor("COM1"), c.device);
    EXPECT_EQ(table.PortExists(1), c.exists);
  }
}

TEST(PortTable, SplitsQz20PortsOnlyWhereTheNextEntryIsAnAbsolutePath) {
  const std::string byPath = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0";
  const struct {
    std::string list;
    Names entries;
  } cases[] = {
      {"/dev/ttyUSB0:/dev/ttyUSB1", {"/dev/ttyUSB0", "/dev/ttyUSB1"}},
      {byPath, {byPath}},
      {"/dev/ttyS0:" + byPath + ":/dev/ttyACM0", {"/dev/ttyS0", byPath, "/dev/ttyACM0"}},
      {"ttyUSB0:/dev/ttyUSB1", {"ttyUSB0", "/dev/ttyUSB1"}},
      {"::/dev/ttyUSB0:", {"/dev/ttyUSB0"}},
      {":/dev/ttyUSB0::/dev/ttyUSB1:", {"/dev/ttyUSB0", "/dev/ttyUSB1"}},
      {"/dev/a:b:/dev/c", {"/dev/a:b", "/dev/c"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitPortList(c.list), c.entries) << c.list;
  }
  const PinnedPorts pinned("ttyUSB0:" + byPath);
  // Coming from the environment, the bare ttyUSB0 is resolved under /dev.
  EXPECT_EQ(PortTable::FromSystem().Devices(), (Names{"/dev/ttyUSB0", byPath}));
}

// A new search reads the ports again into the same table, which a port keeps
// a reference to; a table that was given its devices keeps them.
TEST(PortTable, RefreshReadsTheSystemAgain) {
  // This is not const, because Set changes the variable below.
  PinnedPorts pinned("/dev/null");
  PortTable fromSystem = PortTable::FromSystem();
  PortTable fixed({"/dev/zero"});
  pinned.Set("/dev/zero:/dev/null");
  fromSystem.Refresh();
  fixed.Refresh();
  // The table built from the system follows the new QZ20_PORTS; the table built from a fixed list
  // ignores it.
  EXPECT_EQ(fromSystem.Devices(), (Names{"/dev/zero", "/dev/null"}));
  EXPECT_EQ(fixed.Devices(), Names{"/dev/zero"});
}

TEST(PortTable, ListsUsbPortsFirstInNaturalOrder) {
  Names devices = {"/dev/ttyS10",  "/dev/ttyUSB10", "/dev/ttyS2",
                   "/dev/ttyACM0", "/dev/ttyUSB2",  "/dev/ttyAMA0"};
  // ttyACM and ttyUSB devices come first, then the rest, and numbers compare by value, so 2
  // precedes 10.
  SortSerialDevices(devices);
  EXPECT_EQ(devices, (Names{"/dev/ttyACM0", "/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyAMA0",
                            "/dev/ttyS2", "/dev/ttyS10"}));
  const Names many(150, "/dev/null");
  // The table keeps at most 100 devices, dropping the rest of a longer list.
  EXPECT_EQ(PortTable(many).Devices().size(), 100u);
}

}  // namespace
