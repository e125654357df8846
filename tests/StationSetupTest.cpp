// The station file and the checks a firmware passes before any slot gets a byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "station/StationFile.h"
#include "station/StationFirmware.h"
#include "station/StationOptions.h"
#include "station/StationStartup.h"
#include "station/UdevRule.h"
#include "tests/support/MotText.h"
#include "tests/support/TempDir.h"

namespace {

// Parsing a full station file shows how each key lands in the setup: relative paths are resolved,
// the sha256 key is read in any case, both # and ; lines are skipped, and unnamed slots take their
// position.
TEST(StationFile, ReadsTheStationAndItsSlotsInOrder) {
  // The second argument is the file's own path, used to resolve relative paths and to name the
  // file in errors.
  const StationFileRead read = ParseStationFile(
      "# line 3\n"
      "[station]\n"
      "firmware = fw/modem.mot\n"
      "SHA256 = " +
          std::string(64, 'A') +
          "\n"
          "log = /var/log/qz20/line3.jsonl\n"
          "strict = yes\n"
          "fullscreen = yes\n"
          "columns = 4\n"
          "station = line 3\n"
          "database = service=central\n"
          "\n"
          "[slot]\n"
          "name = Fixture A\n"
          "port = /dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0\n"
          "; the second fixture has no name\n"
          "[slot]\n"
          "port = ttyUSB1\n",
      "/etc/qz20/line3.ini");
  // The result holds either a setup or an error text; on failure, the error is printed as the
  // reason.
  ASSERT_TRUE(read.setup) << read.error;
  const StationSetup& setup = *read.setup;
  // The relative "fw/modem.mot" is joined to the directory of /etc/qz20/line3.ini, which gives
  // /etc/qz20/fw/modem.mot.
  EXPECT_EQ(setup.firmware, "/etc/qz20/fw/modem.mot");
  // The key was written "SHA256" with 64 upper-case 'A's; both are accepted, and the digits are
  // stored lower-case.
  EXPECT_EQ(setup.expectedSha256, std::string(64, 'a'));
  // An absolute log path is kept unchanged.
  EXPECT_EQ(setup.log, "/var/log/qz20/line3.jsonl");
  EXPECT_TRUE(setup.strict);
  EXPECT_TRUE(setup.fullscreen);
  EXPECT_EQ(setup.columns, 4);
  EXPECT_EQ(setup.station, "line 3");
  EXPECT_EQ(setup.database, "service=central");
  ASSERT_EQ(setup.slotSetups.size(), 2u);
  EXPECT_EQ(setup.slotSetups[0].name, "Fixture A");
  EXPECT_EQ(setup.slotSetups[0].port, "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0");
  // The second [slot] has no name key, so it is named by its position: "slot 2".
  EXPECT_EQ(setup.slotSetups[1].name, "slot 2");
  // A bare port name is stored as written; the duplicate-device check elsewhere still treats
  // ttyUSB7 and /dev/ttyUSB7 as one device.
  EXPECT_EQ(setup.slotSetups[1].port, "ttyUSB1");
}

// The example station file, at a path the build defines, must read cleanly with four slots, strict
// on, and firmware sample.mot.
TEST(StationFile, TheExampleReads) {
  const StationFileRead read = ReadStationFile(QZ20_EXAMPLE_STATION);
  ASSERT_TRUE(read.setup) << read.error;
  EXPECT_EQ(read.setup->slotSetups.size(), 4u);
  EXPECT_TRUE(read.setup->strict);
  EXPECT_EQ(std::filesystem::path(read.setup->firmware).filename(), "sample.mot");
}

// A typing mistake never silently changes what a line flashes.
TEST(StationFile, RefusesWhatItDoesNotUnderstandWithItsLine) {
  // Each case pairs a file text with the start of the error it must produce, always under the name
  // "f.ini".
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"[station]\nfirmwre = a.mot\n", "f.ini, line 2: unknown key 'firmwre'"},
      {"[slots]\n", "f.ini, line 1: unknown section [slots]"},
      {"port = /dev/ttyUSB0\n", "f.ini, line 1: 'port' comes before any [station] or [slot]"},
      {"[slot]\nname = A\n", "f.ini, line 1: the slot has no port"},
      {"[station]\nsha256 = abc\n", "f.ini, line 2: sha256 must be 64 hexadecimal digits"},
      {"[station]\nstrict = maybe\n", "f.ini, line 2: strict must be yes or no"},
      {"[station]\nfullscreen = big\n", "f.ini, line 2: fullscreen must be yes or no"},
      {"[station]\ncolumns = 0\n", "f.ini, line 2: columns must be a whole number from 1 to 16"},
      {"[station]\ncolumns = 2x4\n", "f.ini, line 2: columns must be a whole number"},
      {"[station]\ncolumns = 17\n", "f.ini, line 2: columns must be a whole number"},
      {"[station\n", "f.ini, line 1: a section name must end with ']'"},
      {"[slot]\nport\n", "f.ini, line 2: expected 'key = value'"},
      // A second value never silently wins, an empty path never means the
      // default, an empty sha256 never means no check.
      {"[station]\nstrict = yes\n\nstrict = no\n",
       "f.ini, line 4: 'strict' is given twice in [station] (first on line 2)"},
      {"[station]\nlog = a.jsonl\n[slot]\nport = /dev/a\n[station]\nlog = b.jsonl\n",
       "f.ini, line 6: 'log' is given twice in [station] (first on line 2)"},
      {"[slot]\nport = /dev/a\nname = A\nport = /dev/b\n",
       "f.ini, line 4: 'port' is given twice in [slot] (first on line 2)"},
      {"[station]\nlog =\n", "f.ini, line 2: log needs a path; leave the line out"},
      {"[station]\nfirmware =  \n", "f.ini, line 2: firmware needs a path"},
      {"[station]\nstation =\n", "f.ini, line 2: station needs a value"},
      {"[station]\ndatabase =\n", "f.ini, line 2: database needs a value"},
      {"[station]\nsha256 =\n", "f.ini, line 2: sha256 must be 64 hexadecimal digits"},
      // Two slots on one device would both fail every round.
      {"[slot]\nport = /dev/qz20-test-a\n[slot]\nname = B\nport = /dev/../dev/qz20-test-a\n",
       "f.ini, line 5: the slot's port /dev/../dev/qz20-test-a is the device of the slot on line "
       "1"},
      {"[slot]\nport = ttyUSB7\n[slot]\nport = /dev/ttyUSB7\n",
       "f.ini, line 4: the slot's port /dev/ttyUSB7 is the device of the slot on line 1"},
  };
  // Every case must be refused outright; no partial setup comes back.
  for (const auto& test : cases) {
    const StationFileRead read = ParseStationFile(test.text, "f.ini");
    EXPECT_FALSE(read.setup) << test.text;
    // rfind(x, 0) == 0 checks that the error begins with the expected text, so detail such as the
    // offending value may follow it.
    EXPECT_EQ(read.error.rfind(test.error, 0), 0u) << read.error;
  }
  // A path that cannot be opened is reported by ReadStationFile, since ParseStationFile only sees
  // text.
  EXPECT_NE(ReadStationFile("/nonexistent/station.ini").error.find("cannot open"),
            std::string::npos);
}

// A device is one device whatever name leads to it, in the station file and
// on the command line.
TEST(StationFile, RefusesTwoSlotsOnOneDeviceUnderAnyName) {
  // The symlink gives /dev/null a second name, fixture-a, inside the temporary directory.
  TempDir dir;
  std::filesystem::create_symlink("/dev/null", dir.Path() / "fixture-a");
  const StationFileRead read = ParseStationFile(
      "[slot]\nport = /dev/null\n[slot]\nport = ./fixture-a\n", (dir.Path() / "f.ini").string());
  EXPECT_FALSE(read.setup);
  EXPECT_NE(read.error.find("line 4: the slot's port"), std::string::npos) << read.error;

  // The same rule applies to ports given on the command line, checked by ResolveStationSetup.
  StationOptions options;
  options.firmware = "fw.mot";
  options.ports = {"/dev/null", (dir.Path() / "fixture-a").string()};
  const ResolvedStation resolved = ResolveStationSetup(options);
  EXPECT_FALSE(resolved.setup);
  // Here the error names the first slot by its number and its --port value rather than by a line.
  EXPECT_NE(resolved.error.find("is the device of slot 1 (--port /dev/null)"), std::string::npos)
      << resolved.error;
  // Two distinct devices resolve to a setup.
  options.ports = {"/dev/null", "/dev/zero"};
  EXPECT_TRUE(ResolveStationSetup(options).setup);
}

// A firmware read yields its SHA-256 and its areas, and is refused for a wrong digest, an
// unreadable file, nothing to send, or, in strict mode, any load warning.
TEST(StationFirmware, IsReadOnceAndCheckedBeforeAnythingIsSent) {
  TempDir dir;
  // One run from 0x8000 to 0x8100 in 32-byte records gives a single area of 256 bytes.
  const std::string good = dir.Write("good.mot", mot::File(mot::Run(0x8000, 0x8100, 32)));
  const FirmwareRead read = ReadStationFirmware(good, {}, false);
  ASSERT_TRUE(read.firmware) << read.error;
  EXPECT_EQ(read.firmware->sha256.size(), 64u);
  ASSERT_EQ(read.firmware->areas.size(), 1u);
  EXPECT_EQ(read.firmware->areas[0].start, 0x8000);
  EXPECT_EQ(read.firmware->areas[0].bytes, 256);
  // Giving back the digest just computed, with strict on, is accepted.
  EXPECT_TRUE(ReadStationFirmware(good, read.firmware->sha256, true).firmware);

  // Ten high-page records: the tenth is left out.
  std::vector<std::string> tenHighPageRecords = mot::Run(0x8000, 0x8020, 32);
  // From 0xFD00 to 0xFDA0 in 16-byte records makes ten records, which produces the dropped-record
  // warning.
  for (const std::string& line : mot::Run(0xFD00, 0xFD00 + 160, 16)) {
    tenHighPageRecords.push_back(line);
  }
  const std::string dropped = dir.Write("dropped.mot", mot::File(tenHighPageRecords));
  // An empty file and a file holding only the high page both leave nothing downloadable.
  const std::string empty = dir.Write("empty.mot", mot::File({}));
  const std::string highOnly = dir.Write("high.mot", mot::File(mot::Run(0xFD00, 0xFD40, 16)));
  // Strict mode refuses what the load warns of: the same addresses twice with
  // other bytes, data on the header line, a file without its end record.
  const std::string overlap =
      dir.Write("overlap.mot", mot::File({mot::S2(0xFCF0, std::vector<std::uint8_t>(32, 0x11)),
                                          mot::S2(0xFD00, std::vector<std::uint8_t>(16, 0x22))}));
  // The S2 record written before the real file sits where the header line is expected.
  const std::string headerData = dir.Write(
      "header.mot", mot::S2(0x8000, {1, 2}) + "\n" + mot::File(mot::Run(0x8000, 0x8100, 32)));
  const std::string noEnd =
      dir.Write("no-end.mot", mot::FileWithoutEnd(mot::Run(0x8000, 0x8100, 32)));
  // Each case gives the file, the expected digest (empty for none), the strict flag and the
  // refusal kind.
  const struct {
    std::string file;
    std::string sha256;
    bool strict;
    FirmwareRefusal refusal;
  } cases[] = {
      {good, std::string(64, '0'), false, FirmwareRefusal::WrongFile},
      {dir.Write("bad.mot", "S0\nS2240080000102\n"), {}, false, FirmwareRefusal::Unreadable},
      {(dir.Path() / "missing.mot").string(), {}, false, FirmwareRefusal::Unreadable},
      {dropped, {}, true, FirmwareRefusal::Strict},
      {empty, {}, false, FirmwareRefusal::NotDownloadable},
      {highOnly, {}, false, FirmwareRefusal::NotDownloadable},
      {overlap, {}, true, FirmwareRefusal::Strict},
      {headerData, {}, true, FirmwareRefusal::Strict},
      {noEnd, {}, true, FirmwareRefusal::Strict},
      {"/dev/zero", {}, false, FirmwareRefusal::Unreadable},
  };
  // Every refusal carries no firmware, the expected kind, and a non-empty error.
  for (const auto& test : cases) {
    const FirmwareRead refused = ReadStationFirmware(test.file, test.sha256, test.strict);
    EXPECT_FALSE(refused.firmware) << test.file;
    EXPECT_EQ(refused.refusal, test.refusal) << test.file << ": " << refused.error;
    EXPECT_FALSE(refused.error.empty());
  }
  // Without strict mode, the dropped record and the missing end record are only warnings, and the
  // firmware is read.
  EXPECT_TRUE(ReadStationFirmware(dropped, {}, false).firmware);
  EXPECT_TRUE(ReadStationFirmware(noEnd, {}, false).firmware);
  // An area inside a page is sent from its page: no warning, strict or not.
  const std::string vectors =
      dir.Write("vectors.mot", mot::File({mot::S2(0x8000, {1, 2, 3}), mot::S2(0xFFC0, {4, 5, 6})}));
  // Strict mode is on here, so this read would fail if padding an area to its page raised a
  // warning.
  const FirmwareRead padded = ReadStationFirmware(vectors, {}, true);
  ASSERT_TRUE(padded.firmware) << padded.error;
  // The 3 bytes at 0xFFC0 are sent from the page start 0xFF00, through 0xFFC2.
  EXPECT_EQ(padded.firmware->areas[1].start, 0xFF00);
  // 0xFFC0 - 0xFF00 = 0xC0, plus 3 bytes, gives 0xC3.
  EXPECT_EQ(padded.firmware->areas[1].bytes, 0xC3);
}

// A log that is the firmware file under any name would take the records into
// the firmware: the station is refused before anything is read or sent.
TEST(StationStartup, RefusesALogThatIsTheFirmware) {
  // The log is named through a symlink to the firmware, so only resolving both paths shows they
  // are the same file.
  TempDir dir;
  const std::string firmware = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8100, 32)));
  std::filesystem::create_symlink(firmware, dir.Path() / "link.mot");
  StationOptions options;
  options.firmware = firmware;
  options.ports = {"/dev/null"};
  options.log = (dir.Path() / "link.mot").string();
  const StationStartup startup = PrepareStation(options);
  // The refusal is of the options themselves, reported before any firmware read or slot work.
  EXPECT_EQ(startup.refusal, StationStartup::Refusal::Options);
  EXPECT_NE(startup.error.find("is the firmware file"), std::string::npos) << startup.error;
  // The firmware bytes are unchanged, so no log record was written into it.
  EXPECT_EQ(dir.Read("fw.mot"), mot::File(mot::Run(0x8000, 0x8100, 32)));
}

// Each USB adapter gets one rule line matched by vendor and product, and by serial when the serial
// is usable; each line also sets the ModemManager ignore flag, the dialout group and mode 0660.
TEST(UdevRule, NamesEachProgrammerAndKeepsModemManagerAway) {
  // MakeUdevRule returns an empty value when there is no USB adapter, so the dereference relies on
  // at least one being present.
  const std::string rule = *MakeUdevRule({
      {"/dev/ttyUSB0", 0x0403, 0x6001, "A10K3XQ2", "FT232R USB UART"},
      {"/dev/ttyUSB1", 0x0403, 0x6001, "", ""},
      {"/dev/ttyUSB2", 0x10c4, 0xea60, "bad\"serial*", ""},
      {"/dev/ttyS0", 0, 0, "", ""},
  });
  // An adapter with a plain serial is matched by it and gets the symlink qz20-<serial>.
  EXPECT_NE(rule.find("SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", "
                      "ATTRS{serial}==\"A10K3XQ2\", ENV{ID_MM_DEVICE_IGNORE}=\"1\", "
                      "GROUP=\"dialout\", MODE=\"0660\", SYMLINK+=\"qz20-A10K3XQ2\"\n"),
            std::string::npos)
      << rule;
  // No usable serial number: matched by kind, named by its socket; never a
  // value that could break out of the rule.
  EXPECT_NE(rule.find("ATTRS{idProduct}==\"ea60\", ENV{ID_MM_DEVICE_IGNORE}=\"1\""),
            std::string::npos);
  // The serial containing a quote and a star appears nowhere in the rule text.
  EXPECT_EQ(rule.find("bad"), std::string::npos);
  // A port with vendor and product 0 gets no line at all.
  EXPECT_EQ(rule.find("ttyS0"), std::string::npos);
  // No USB adapter, no rule.
  EXPECT_FALSE(MakeUdevRule({}));
  // A list holding only such a port also yields no rule.
  EXPECT_FALSE(MakeUdevRule({{"/dev/ttyS0", 0, 0, "", ""}}));
}

// The example rule among the documentation is what `qz20-cli udev-rule` prints
// for the programmers of the example station: three adapters with a serial
// number and one without (the fixture pinned by its USB socket).
TEST(UdevRule, TheExampleIsWhatTheCommandPrints) {
  // The documented example must equal the command's output byte for byte, including the adapter
  // that has no serial.
  std::ifstream file(QZ20_EXAMPLE_UDEV_RULE);
  std::stringstream example;
  example << file.rdbuf();
  EXPECT_EQ(example.str(), *MakeUdevRule({
                               {"/dev/ttyUSB0", 0x0403, 0x6001, "A10K3XQ2", "FT232R USB UART"},
                               {"/dev/ttyUSB1", 0x1a86, 0x7523, "", "USB Serial"},
                               {"/dev/ttyUSB2", 0x0403, 0x6001, "A10K3XQ4", "FT232R USB UART"},
                               {"/dev/ttyUSB3", 0x0403, 0x6001, "A10K3XQ5", "FT232R USB UART"},
                           }));
}

}  // namespace
