// Per-board data in process: the formats a value is laid in, the [unit]
// section of a station file, where a field may lie in an image, and the
// ledger that issues each value once, across restarts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <set>

#include "image/ImageFile.h"
#include "prepare/HexText.h"
#include "station/BoardUnits.h"
#include "station/StationFile.h"
#include "station/UnitPlacement.h"
#include "tests/support/MotText.h"
#include "tests/support/SRecCat.h"
#include "tests/support/TempDir.h"

namespace {

// The largest value of each width, leading zeros, and values that must be
// refused before anything is sent.
TEST(UnitFormat, LaysEachValueInOrSaysWhyNot) {
  const struct {
    const char* format;
    const char* value;
    const char* bytes;  // nullptr: refused
    const char* why;    // a piece of the refusal
  } cases[] = {
      {"u16le", "65535", "FF FF", nullptr},
      {"u16be", "4660", "12 34", nullptr},
      {"u16le", "0x1234", "34 12", nullptr},
      {"u16be", "65536", nullptr, "too large for u16be (at most 65535)"},
      {"u32be", "4294967295", "FF FF FF FF", nullptr},
      {"u32le", "1000", "E8 03 00 00", nullptr},
      {"u32be", "0001000", "00 00 03 E8", nullptr},
      {"u32le", "4294967296", nullptr, "too large for u32le"},
      {"u64be", "18446744073709551615", "FF FF FF FF FF FF FF FF", nullptr},
      {"u64be", "0x0000AABBCCDDEEFF", "00 00 AA BB CC DD EE FF", nullptr},
      {"u64le", "18446744073709551616", nullptr, "too large for u64le"},
      {"u32be", "12a", nullptr, "is no number"},
      {"u32be", "-1", nullptr, "is no number"},
      {"u32be", "0x", nullptr, "is no number"},
      {"u32be", "", nullptr, "is no number"},
      {"ascii:4", "0042", "30 30 34 32", nullptr},
      {"ascii:6", "AB", "41 42 00 00 00 00", nullptr},
      {"ascii:3", "ABCD", nullptr, "longer than ascii:3 holds"},
      {"ascii:8", "SN\t1", nullptr, "not printable ASCII"},
      {"ascii:8", "\xC3\xA9t\xC3\xA9", nullptr, "not printable ASCII"},
      {"ascii:4", "", nullptr, "empty"},
      {"bcd:6", "000123", "00 01 23", nullptr},
      {"bcd:15", "490154203237518", "04 90 15 42 03 23 75 18", nullptr},
      {"bcd:15", "49015420323751", nullptr, "needs exactly 15"},
      {"bcd:4", "12a4", nullptr, "decimal digits alone"},
      {"bcd:2", "99", "99", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " '" + c.value + "'");
    const std::optional<UnitFormat> format = ParseUnitFormat(c.format);
    ASSERT_TRUE(format);
    const UnitEncoding encoding = EncodeUnit(*format, c.value);
    if (c.bytes) {
      EXPECT_TRUE(encoding.Fits()) << encoding.error;
      EXPECT_EQ(HexText(encoding.bytes), c.bytes);
      EXPECT_EQ(encoding.bytes.size(), format->Bytes());
    } else {
      EXPECT_FALSE(encoding.Fits());
      EXPECT_TRUE(encoding.bytes.empty());
      EXPECT_NE(encoding.error.find(c.why), std::string::npos) << encoding.error;
    }
  }
}

TEST(UnitFormat, KnowsOnlyItsOwnNames) {
  for (const char* good : {"u16le", "u16be", "u32le", "u32be", "u64le", "u64be", "ascii:1",
                           "ascii:256", "bcd:1", "bcd:15"}) {
    const std::optional<UnitFormat> format = ParseUnitFormat(good);
    ASSERT_TRUE(format) << good;
    EXPECT_EQ(format->Name(), good);
  }
  for (const char* bad : {"u24be", "u32", "U32BE", "ascii", "ascii:", "ascii:0", "ascii:257",
                          "bcd:x", "bcd:-1", "ascii:4x", ""}) {
    EXPECT_FALSE(ParseUnitFormat(bad)) << bad;
  }
  // A counter's value in text and packed digits keeps the field's width.
  EXPECT_EQ(CounterText(*ParseUnitFormat("bcd:8"), 1000), "00001000");
  EXPECT_EQ(CounterText(*ParseUnitFormat("ascii:6"), 42), "000042");
  EXPECT_EQ(CounterText(*ParseUnitFormat("u16be"), 42), "42");
}

TEST(UnitSection, IsReadStrictly) {
  const std::string head = "[station]\nfirmware = fw.mot\n[unit]\n";
  const struct {
    const char* name;
    std::string text;
    const char* error;  // nullptr: read
  } cases[] = {
      {"counter",
       head + "address = 0x00FF00 ; where\nformat = u32be\nsource = counter\nfirst = 1000\n"
              "ledger = units.ledger\n",
       nullptr},
      {"list with reuse",
       head + "address = 65280\nformat = bcd:15\nsource = list\nlist = imei.txt\n"
              "ledger = /srv/units.ledger\non_fail = reuse\n",
       nullptr},
      {"no ledger", head + "address = 1\nformat = u16le\nsource = label\n",
       "line 3: [unit] needs ledger ="},
      {"counter without first",
       head + "address = 1\nformat = u16le\nsource = counter\nledger = l\n", "needs first ="},
      {"list without list", head + "address = 1\nformat = u16le\nsource = list\nledger = l\n",
       "needs list ="},
      {"first with a list",
       head + "address = 1\nformat = u16le\nsource = list\nlist = a\nfirst = 3\nledger = l\n",
       "line 8: first does not go with source = list"},
      {"bad format", head + "format = u24be\n", "line 4: format must be"},
      {"bad source", head + "source = random\n", "source must be counter, list or label"},
      {"zero step", head + "step = 0\n", "step must be a positive whole number"},
      {"bad on_fail", head + "on_fail = retry\n", "on_fail must be skip or reuse"},
      {"unknown key", head + "addr = 1\n", "unknown key 'addr' in [unit]"},
      {"key twice", head + "address = 1\naddress = 2\n", "'address' is given twice in [unit]"},
      {"two sections", head + "[unit]\n", "a second [unit] section (the first is on line 3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StationFileRead read = ParseStationFile(c.text, "/etc/qz20/line.station");
    if (!c.error) {
      ASSERT_TRUE(read.setup) << read.error;
      ASSERT_TRUE(read.setup->unit);
      EXPECT_EQ(read.setup->unit->address, 0xFF00);
      EXPECT_EQ(read.setup->unit->ledger.front(), '/');  // relative to the station file
    } else {
      EXPECT_FALSE(read.setup);
      EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
    }
  }
  const StationFileRead read = ParseStationFile(cases[0].text, "/etc/qz20/line.station");
  EXPECT_EQ(read.setup->unit->ledger, "/etc/qz20/units.ledger");
  EXPECT_EQ(read.setup->unit->first, 1000u);
  EXPECT_EQ(read.setup->unit->step, 1u);
  EXPECT_EQ(read.setup->unit->onFail, UnitSetup::OnFail::Skip);
}

TEST(UnitSection, TheExampleReadsAndFitsTheSample) {
  const StationFileRead read = ReadStationFile(QZ20_EXAMPLE_UNITS);
  ASSERT_TRUE(read.setup) << read.error;
  ASSERT_TRUE(read.setup->unit);
  const UnitSetup& unit = *read.setup->unit;
  EXPECT_EQ(unit.address, 0xFF00);
  EXPECT_EQ(unit.format.Name(), "u32be");
  EXPECT_EQ(unit.first, 1000u);
  const ImageFileLoad sample = LoadImageFile(read.setup->firmware);
  ASSERT_TRUE(sample.image);
  EXPECT_FALSE(UnitFieldProblem(*sample.image, unit.address, unit.format.Bytes()));
  // Its list holds IMEIs that the list's format takes.
  std::ifstream list(std::filesystem::path(QZ20_EXAMPLE_UNITS).parent_path() / "imei-batch7.txt");
  std::string line;
  int values = 0;
  while (std::getline(list, line)) {
    EXPECT_TRUE(EncodeUnit(*ParseUnitFormat("bcd:15"), line).Fits()) << line;
    ++values;
  }
  EXPECT_EQ(values, 5);
}

class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    // Area 0 at 0xC000-0xC776, the high page 0xFD00-0xFFFF, area 2 from 0x10000.
    firmware = (dir.Path() / "fw.mot").string();
    ASSERT_TRUE(MakeThreeAreaFile(firmware));
    ImageFileLoad load = LoadImageFile(firmware);
    ASSERT_TRUE(load.image) << load.failure.Describe();
    image = *load.image;
  }

  UnitSetup Setup(const std::string& format, UnitSetup::Source source) const {
    UnitSetup setup;
    setup.address = 0xC100;
    setup.format = *ParseUnitFormat(format);
    setup.source = source;
    setup.first = 1000;
    setup.list = (dir.Path() / "list.txt").string();
    setup.ledger = (dir.Path() / "units.ledger").string();
    return setup;
  }

  std::shared_ptr<BoardUnits> Open(const UnitSetup& setup) {
    BoardUnits::Opening opening = BoardUnits::Open(setup, image);
    EXPECT_TRUE(opening.units) << opening.error;
    return opening.units;
  }

  // Issues one value to slot `slot` and settles it with `fate`; its value.
  std::string Board(BoardUnits& units, int slot, UnitFate fate, const std::string& label = {}) {
    const UnitHolder holder{slot, "slot " + std::to_string(slot), ++round, label, "id"};
    const UnitIssue issue = units.Issue(holder);
    EXPECT_EQ(issue.kind, UnitIssue::Kind::Issued) << issue.reason;
    if (issue.kind != UnitIssue::Kind::Issued) return {};
    if (fate != UnitFate::Unknown) {
      EXPECT_FALSE(units.Settle(issue.unit, holder, fate, FateWord(fate), {}));
    }
    return issue.unit.value;
  }

  TempDir dir;
  std::string firmware;
  LoadedImage image;
  int round = 0;
};

TEST_F(Units, AFieldOutsideTheAreasSentIsRefusedAtStart) {
  const struct {
    std::int64_t address;
    const char* format;
    const char* problem;  // nullptr: accepted
  } cases[] = {
      {0xC000, "u32be", nullptr},
      {0xC773, "u32be", nullptr},  // the last four bytes of area 0
      {0xC774, "u32be", "not wholly inside a present area"},
      {0xFD00, "ascii:16", nullptr},
      {0x104FC, "u32le", nullptr},
      {0x104FD, "u32le", "not wholly inside"},
      {0x8000, "u16be", "not wholly inside"},
      {0x200000, "bcd:15", "not wholly inside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const std::optional<std::string> problem =
        UnitFieldProblem(image, c.address, ParseUnitFormat(c.format)->Bytes());
    if (!c.problem) {
      EXPECT_FALSE(problem) << *problem;
    } else {
      ASSERT_TRUE(problem);
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
}

// The load report says where data is left out or moved: a field there would
// not reach the boards as the operator means it.
TEST_F(Units, AFieldInDataTheLoadLeavesOutOrMovesIsRefused) {
  // A run, a high-page record that reaches past 0xFFFF, a run that the file
  // puts at 0x20000 but that is programmed right behind the carry-over, at
  // 0x10010, and a third run, which is left out. srec_cat writes no record
  // across 0xFFFF, so these lines are our own.
  const std::string moved = dir.Write(
      "moved.mot", mot::File({mot::S2(0xC000, mot::BytesAt(0xC000, 32)),
                              mot::S2(0xFFF0, mot::BytesAt(0xFFF0, 32)),
                              mot::S2(0x20000, mot::BytesAt(0x20000, 32)),
                              mot::S2(0x30000, mot::BytesAt(0x30000, 32))}));
  ImageFileLoad load = LoadImageFile(moved);
  ASSERT_TRUE(load.image);
  ASSERT_TRUE(load.image->dropped.relocated);
  const std::optional<std::string> relocated = UnitFieldProblem(*load.image, 0x20004, 4);
  ASSERT_TRUE(relocated);
  EXPECT_NE(relocated->find("programmed at other addresses"), std::string::npos) << *relocated;
  const std::optional<std::string> dropped = UnitFieldProblem(*load.image, 0x30010, 4);
  ASSERT_TRUE(dropped);
  EXPECT_NE(dropped->find("data the load leaves out"), std::string::npos) << *dropped;
}

TEST_F(Units, TheBoardsImageHoldsItsValueAndNothingElseChanges) {
  StationFirmware release;
  release.image = image;
  release.areas = AreaDigestsOf(image.areas);
  BoardUnit unit{"4660", "1234", 0xC13A, "u64be", {1, 2, 3, 4, 5, 6, 7, 8}};
  const BoardImage board = ImageForBoard(release, unit);
  for (int index = 0; index < kAreaCount; ++index) {
    const auto& before = image.areas[index].data;
    const auto& after = board.image.areas[index].data;
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t at = 0; at < before.size(); ++at) {
      const std::int64_t address = image.areas[index].startAddress + static_cast<std::int64_t>(at);
      if (index == 0 && address >= 0xC13A && address < 0xC142) {
        EXPECT_EQ(after[at], address - 0xC13A + 1);
      } else {
        ASSERT_EQ(after[at], before[at]) << index << " " << address;
      }
    }
  }
  EXPECT_NE(board.areas[0].sha256, release.areas[0].sha256);
  EXPECT_EQ(board.areas[1].sha256, release.areas[1].sha256);
  EXPECT_EQ(board.areas[2].sha256, release.areas[2].sha256);
  // The field straddles packets 0 and 1 of page 1 of area 0.
  const std::vector<FieldInPacket> pieces = PacketsHoldingField(image.areas, 0xC13A, 8);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].page, 1);
  EXPECT_EQ(pieces[0].packet, 0);
  EXPECT_EQ(pieces[0].offset, 2 + 58);
  EXPECT_EQ(pieces[0].bytes, 2);
  EXPECT_EQ(pieces[1].packet, 1);
  EXPECT_EQ(pieces[1].offset, 2);
  EXPECT_EQ(pieces[1].bytes, 6);
}

// A counter moves on only when a value is issued; a value whose board never
// received a byte goes to the next board; an unknown fate is never reissued;
// with skip a failed board's value is gone, with reuse the next board gets it.
TEST_F(Units, ACounterIssuesEachValueOnceAcrossRestarts) {
  for (const UnitSetup::OnFail onFail : {UnitSetup::OnFail::Skip, UnitSetup::OnFail::Reuse}) {
    SCOPED_TRACE(OnFailName(onFail));
    std::filesystem::remove(dir.Path() / "units.ledger");
    UnitSetup setup = Setup("u32be", UnitSetup::Source::Counter);
    setup.onFail = onFail;
    std::vector<std::string> issued;
    {
      std::shared_ptr<BoardUnits> units = Open(setup);
      issued.push_back(Board(*units, 1, UnitFate::Sent));     // 1000
      issued.push_back(Board(*units, 2, UnitFate::Unused));   // 1001: comes back
      issued.push_back(Board(*units, 1, UnitFate::Sent));     // 1001 again
      issued.push_back(Board(*units, 2, UnitFate::Failed));   // 1002
      issued.push_back(Board(*units, 1, UnitFate::Unknown));  // 1003, or 1002 with reuse
    }
    const bool reuse = onFail == UnitSetup::OnFail::Reuse;
    EXPECT_EQ(issued,
              (std::vector<std::string>{"1000", "1001", "1001", "1002", reuse ? "1002" : "1003"}));
    // The station stopped: a new one reads the ledger and goes on.
    std::shared_ptr<BoardUnits> units = Open(setup);
    EXPECT_EQ(Board(*units, 1, UnitFate::Sent), reuse ? "1003" : "1004");
    const LedgerContents contents = ReadUnitLedger(setup.ledger);
    EXPECT_TRUE(contents.invalidLines.empty());
    EXPECT_EQ(contents.tornLastLine, 0);
  }
}

// A board tried again (the same slot, the same label) is the same board: with
// reuse it gets its own failed value back, not another board's; with skip a
// new one.
TEST_F(Units, ABoardTriedAgainGetsItsOwnValueBackWithReuse) {
  for (const UnitSetup::OnFail onFail : {UnitSetup::OnFail::Skip, UnitSetup::OnFail::Reuse}) {
    SCOPED_TRACE(OnFailName(onFail));
    std::filesystem::remove(dir.Path() / "units.ledger");
    UnitSetup setup = Setup("u32be", UnitSetup::Source::Counter);
    setup.onFail = onFail;
    std::shared_ptr<BoardUnits> units = Open(setup);
    // One round of two boards; both fail once bytes went out.
    const std::vector<UnitHolder> holders{{1, "slot 1", 1, "B1", "a"}, {2, "slot 2", 1, "B2", "b"}};
    const std::vector<UnitIssue> issues = units->IssueRound(holders);
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].unit.value, "1000");
    EXPECT_EQ(issues[1].unit.value, "1001");
    for (std::size_t index = 0; index < 2; ++index) {
      EXPECT_FALSE(units->Settle(issues[index].unit, holders[index], UnitFate::Failed, "write_failed", {}));
    }
    const bool reuse = onFail == UnitSetup::OnFail::Reuse;
    EXPECT_EQ(Board(*units, 2, UnitFate::Sent, "B2"), reuse ? "1001" : "1002");
    EXPECT_EQ(Board(*units, 1, UnitFate::Sent, "B3"), reuse ? "1000" : "1003");
  }
}

TEST_F(Units, AListIsTakenInOrderAndRunsOut) {
  std::ofstream(dir.Path() / "list.txt") << "490154203237518\n\n  490154203237526  \n4901542\n"
                                            "490154203237534\n";
  UnitSetup setup = Setup("bcd:15", UnitSetup::Source::List);
  setup.address = 0xFD10;
  {
    std::shared_ptr<BoardUnits> units = Open(setup);
    EXPECT_EQ(Board(*units, 1, UnitFate::Sent), "490154203237518");
    EXPECT_EQ(Board(*units, 2, UnitFate::Sent), "490154203237526");
    // A line that is not 15 digits: the board is refused, the line spent.
    const UnitIssue bad = units->Issue({1, "slot 1", 9, {}, "id"});
    EXPECT_EQ(bad.kind, UnitIssue::Kind::Refused);
    EXPECT_EQ(bad.unit.value, "4901542");
    EXPECT_NE(bad.reason.find("needs exactly 15"), std::string::npos) << bad.reason;
  }
  std::shared_ptr<BoardUnits> units = Open(setup);
  EXPECT_FALSE(units->NoneLeft());
  EXPECT_EQ(Board(*units, 1, UnitFate::Sent), "490154203237534");
  const std::optional<std::string> noneLeft = units->NoneLeft();
  ASSERT_TRUE(noneLeft);
  EXPECT_NE(noneLeft->find("has run out"), std::string::npos) << *noneLeft;
  const UnitIssue none = units->Issue({1, "slot 1", 10, {}, "id"});
  EXPECT_EQ(none.kind, UnitIssue::Kind::NoneLeft);
  units.reset();
  // A station on a spent list does not start.
  const BoardUnits::Opening spent = BoardUnits::Open(setup, image);
  EXPECT_EQ(spent.refusal, BoardUnits::Opening::Refusal::Empty);
}

TEST_F(Units, ALabelIsItsBoardsValueOnce) {
  UnitSetup setup = Setup("ascii:8", UnitSetup::Source::Label);
  std::shared_ptr<BoardUnits> units = Open(setup);
  EXPECT_EQ(Board(*units, 1, UnitFate::Sent, "SN-0042"), "SN-0042");
  const struct {
    const char* label;
    const char* why;
  } refusals[] = {{"SN-0042", "was issued before (sent)"},
                  {"", "no label was scanned"},
                  {"SN-000000042", "longer than ascii:8 holds"}};
  for (const auto& refusal : refusals) {
    const UnitIssue issue = units->Issue({1, "slot 1", 5, refusal.label, "id"});
    EXPECT_EQ(issue.kind, UnitIssue::Kind::Refused) << refusal.label;
    EXPECT_NE(issue.reason.find(refusal.why), std::string::npos) << issue.reason;
  }
}

TEST_F(Units, ACounterThatPassesItsFormatHasNoValueLeft) {
  UnitSetup setup = Setup("u16le", UnitSetup::Source::Counter);
  setup.first = 65534;
  std::shared_ptr<BoardUnits> units = Open(setup);
  EXPECT_EQ(Board(*units, 1, UnitFate::Sent), "65534");
  EXPECT_EQ(Board(*units, 1, UnitFate::Sent), "65535");
  const std::optional<std::string> noneLeft = units->NoneLeft();
  ASSERT_TRUE(noneLeft);
  EXPECT_NE(noneLeft->find("largest value u16le holds (65535)"), std::string::npos) << *noneLeft;
}

// One ledger, one station: the second says which process holds it.
TEST_F(Units, ALedgerInUseIsRefusedWithItsHolder) {
  const UnitSetup setup = Setup("u32be", UnitSetup::Source::Counter);
  std::shared_ptr<BoardUnits> first = Open(setup);
  const BoardUnits::Opening second = BoardUnits::Open(setup, image);
  EXPECT_FALSE(second.units);
  EXPECT_EQ(second.refusal, BoardUnits::Opening::Refusal::Ledger);
  EXPECT_NE(
      second.error.find("in use by another station (process " + std::to_string(::getpid()) + ")"),
      std::string::npos)
      << second.error;
  first.reset();
  EXPECT_TRUE(BoardUnits::Open(setup, image).units);
}

// A ledger whose middle cannot be read cannot say what it issued.
TEST_F(Units, ALedgerWithABrokenLineIsRefused) {
  const UnitSetup setup = Setup("u32be", UnitSetup::Source::Counter);
  {
    std::shared_ptr<BoardUnits> units = Open(setup);
    Board(*units, 1, UnitFate::Sent);
  }
  std::ofstream(setup.ledger, std::ios::app) << "{\"event\":\"issued\",\"val\n";
  {
    // A torn last line is passed over: the entry never reached the disk whole.
    std::shared_ptr<BoardUnits> units = Open(setup);
    EXPECT_EQ(Board(*units, 1, UnitFate::Sent), "1001");
  }
  std::ofstream(setup.ledger, std::ios::app) << "garbage\n";
  std::ofstream(setup.ledger, std::ios::app) << "{}\n";
  const BoardUnits::Opening broken = BoardUnits::Open(setup, image);
  EXPECT_FALSE(broken.units);
  EXPECT_NE(broken.error.find("is no entry"), std::string::npos) << broken.error;
}

}  // namespace
