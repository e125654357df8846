// How the names of ports reach the devices, end to end through qz20-cli and
// the virtual programmer: a name means one device for the presence test, the
// open and the messages, and QZ20_PORTS keeps names that hold ':' whole.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <filesystem>
#include <string>

#include "tests/support/MotText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDone = "Download terminato";

QString Q(const std::string& text) { return QString::fromStdString(text); }

ProgramSetup In(const fs::path& workingDirectory) {
  ProgramSetup setup;
  setup.workingDirectory = Q(workingDirectory.string());
  return setup;
}

ProgramSetup WithPorts(const std::string& ports, const fs::path& workingDirectory = {}) {
  ProgramSetup setup = In(workingDirectory);
  setup.environment.insert("QZ20_PORTS", Q(ports));
  return setup;
}

class PortNames : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }
  QStringList ReportTo(const std::string& name) const { return {"--report", Q(Path(name))}; }

  TempDir dir;
  const std::string firmware = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 300, 32)));
};

// A bare name is a device under /dev wherever the program runs, even when a
// file of that name lies in the working directory; a relative path is taken
// from the working directory. Listing and downloading agree on it.
TEST_F(PortNames, ABareNameIsUnderDevAndARelativePathIsFromTheWorkingDirectory) {
  const fs::path work = dir.Path() / "work";
  fs::create_directories(work / "sub");
  const struct {
    const char* port;
    std::string device;  // as the port table lists it
    bool present;
  } cases[] = {
      {"ttyQZ20", "/dev/ttyQZ20", false},
      {"./ttyQZ20", (work / "ttyQZ20").string(), true},
      {"sub/ttyQZ20", (work / "sub/ttyQZ20").string(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    SimProcess sim(QZ20_SIM, ReportTo("report.json") + QStringList{"--expect", Q(firmware)});
    ASSERT_FALSE(sim.Device().empty());
    for (const char* link : {"ttyQZ20", "sub/ttyQZ20"}) {
      fs::remove(work / link);
      fs::create_symlink(sim.Device(), work / link);
    }

    const ProgramRun ports = RunProgram(QZ20_CLI, {"ports"}, WithPorts(c.port, work));
    EXPECT_EQ(ports.out, "COM1\t" + c.device + (c.present ? "\n" : "\tmissing\n"));

    ProgramSetup setup = WithPorts("", work);
    setup.environment.remove("QZ20_PORTS");
    const ProgramRun run = RunProgram(QZ20_CLI, {"download", Q(firmware), "--port", c.port}, setup);
    ASSERT_TRUE(run.ended && !run.crashed) << run.err;
    EXPECT_EQ(run.exitCode, c.present ? 0 : 3) << run.err;
    EXPECT_EQ(run.err.find(kDone) != std::string::npos, c.present) << run.err;

    EXPECT_EQ(sim.Finish(true), c.present ? 0 : 1);
    const QJsonObject report = ReadSimReport(Path("report.json"));
    EXPECT_EQ(report["bytes_received"].toInt() > 0, c.present);
    EXPECT_EQ(report["expect"].toObject()["match"].toBool(), c.present);
  }
}

// A programmer pinned to a USB socket by its /dev/serial/by-path name, whose
// ':' must not split it, found after another port of the same list.
TEST_F(PortNames, AByPathNameInQz20PortsStaysOneEntry) {
  SimProcess silent(QZ20_SIM, ReportTo("silent.json") + QStringList{"--silent"});
  SimProcess programmer(QZ20_SIM, ReportTo("report.json") + QStringList{"--expect", Q(firmware)});
  ASSERT_FALSE(silent.Device().empty());
  ASSERT_FALSE(programmer.Device().empty());
  fs::create_directories(dir.Path() / "by-path");
  const std::string byPath = Path("by-path/pci-0000:00:14.0-usb-0:1:1.0-port0");
  fs::create_symlink(programmer.Device(), byPath);
  const std::string list = silent.Device() + ":" + byPath;

  const ProgramRun ports = RunProgram(QZ20_CLI, {"ports"}, WithPorts(list));
  EXPECT_EQ(ports.out, "COM1\t" + silent.Device() + "\nCOM2\t" + byPath + "\n");

  const ProgramRun run = RunProgram(QZ20_CLI, {"download", Q(firmware)}, WithPorts(list));
  ASSERT_TRUE(run.ended && !run.crashed) << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find(kDone), std::string::npos) << run.err;

  EXPECT_EQ(programmer.Finish(true), 0);
  silent.Finish(true);
  EXPECT_TRUE(ReadSimReport(Path("report.json"))["expect"].toObject()["match"].toBool());
  EXPECT_EQ(ReadSimReport(Path("silent.json"))["bytes_received"].toInt(), 1);
}

}  // namespace
