// Per-board data on real programs: qz20-cli station with a [unit] section on
// virtual programmers, qz20-cli capture and info with --unit, and qz20-cli
// log --units. Each board's image is read back from what its programmer
// received. Every wait is for an event the station prints or for a program's
// end, bounded so that a fault fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/LogRecords.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "tests/support/StationEvents.h"
#include "tests/support/TempDir.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QJsonValue& value) { return value.toString().toStdString(); }
constexpr int kBoundMs = 120000;

std::vector<QJsonObject> ReadLines(const std::string& path) { return ReadLogRecords(path); }

// The bytes a programmer received at `address`, per complete download: from
// the area that holds it, as its report gives the areas.
std::vector<std::string> BytesReceivedAt(const QJsonObject& report, std::int64_t address,
                                         int count) {
  std::vector<std::string> found;
  for (const QJsonValue& download : report["downloads"].toArray()) {
    if (!download["complete"].toBool()) continue;
    for (const QJsonValue& area : download["areas"].toArray()) {
      const std::int64_t start = area["start"].toInteger();
      const QByteArray data = QByteArray::fromHex(area["data"].toString().toLatin1());
      if (address >= start && address + count <= start + data.size()) {
        found.push_back(data.mid(address - start, count).toStdString());
        break;
      }
    }
  }
  return found;
}

class CliUnit : public ::testing::Test {
 protected:
  void SetUp() override { log = Path("log.jsonl"); }
  std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }

  void MakeFirmware(const std::string& generate) {
    firmware = Path("fw.mot");
    ASSERT_EQ(RunShell(std::string(SRecCatPath()) + " " + generate + " -o " + firmware +
                       " -motorola -address-length=3 -obs=32"),
              0);
  }

  // A station file: the firmware, the log and the [unit] lines given.
  std::string StationFile(const std::string& unit, const std::string& name = "line.station") {
    return dir.Write(name, "[station]\nfirmware = fw.mot\nlog = log.jsonl\n[unit]\n" + unit +
                               "ledger = units.ledger\n");
  }

  // Programmer n keeps what it receives: capture-n.bin, and report-n.json
  // with the bytes of every download. The station reaches it by a name of
  // its own, programmer-n, which goes with it when it is pulled: its
  // /dev/pts/N may soon be another test's programmer.
  SimProcess& AddSim(const QStringList& options = {}) {
    const std::string n = std::to_string(sims.size() + 1);
    links.push_back(Path("programmer-" + n));
    sims.push_back(std::make_unique<SimProcess>(
        QZ20_SIM, QStringList{"--capture", Q(Path("capture-" + n + ".bin")), "--report",
                              Q(Path("report-" + n + ".json")), "--report-bytes", "--link",
                              Q(links.back()), "--idle-timeout", "120"} +
                      options));
    return *sims.back();
  }

  // The programmers from the n-th on, as --port options.
  QStringList Ports(std::size_t from = 0) const {
    QStringList ports;
    for (std::size_t n = from; n < links.size(); ++n) ports << "--port" << Q(links[n]);
    return ports;
  }

  void RemoveProgrammers() {
    sims.clear();
    links.clear();
  }

  QJsonObject Report(int n) {
    sims.at(static_cast<std::size_t>(n - 1))->Finish(true);
    return ReadSimReport(Path("report-" + std::to_string(n) + ".json"));
  }

  std::string Received(int n) {
    sims.at(static_cast<std::size_t>(n - 1))->Finish(true);
    return dir.Read("capture-" + std::to_string(n) + ".bin");
  }

  ProgramRun Cli(const QStringList& arguments, const std::string& input = {}) {
    ProgramSetup setup;
    setup.input = input;
    const ProgramRun run = RunProgram(QZ20_CLI, arguments, setup, kBoundMs);
    EXPECT_TRUE(run.ended);
    return run;
  }

  // A station with standard input open, printing JSON events.
  void Start(QProcess& station, const QStringList& arguments) {
    ProgramSetup setup;
    setup.keepInputOpen = true;
    StartProgram(station, QZ20_CLI, QStringList{"station", "--json", "--repeat"} + arguments,
                 setup);
    ASSERT_TRUE(station.waitForStarted());
  }

  QJsonObject NextEvent(QProcess& station, const QString& event) {
    return NextJsonEvent(station, event, events, kBoundMs);
  }
  // A round on board `label`; then, as the line's operator must before the
  // next one, every board it failed is rejected.
  void RoundThenRejectFailed(QProcess& station, const std::string& label) {
    station.write(QByteArray::fromStdString(label + "\n"));
    const int failed = NextEvent(station, "round_ended")["failed"].toInt();
    if (failed == 0) return;
    station.write("reject\n");
    for (int board = 0; board < failed; ++board) NextEvent(station, "board_rejected");
  }
  int EndInput(QProcess& station) { return EndStationInput(station, events, kBoundMs); }

  TempDir dir;
  std::string firmware;
  std::string log;
  std::vector<std::unique_ptr<SimProcess>> sims;
  std::vector<std::string> links;
  std::vector<QJsonObject> events;
};

// For each format, one board's stream as the station sent it is the stream
// capture --unit writes for its value, and info --unit names the bytes of the
// stream that carry it.
TEST_F(CliUnit, TheStationSendsTheStreamCaptureWritesForTheBoardsValue) {
  MakeFirmware(
      "-generate 0xC000 0xC777 -random -generate 0xFD00 0xFD10 -random -generate 0xFF80 0x10500 "
      "-random");
  const struct {
    const char* name;
    std::string unit;
    std::string board;
    std::string value;  // as written
    std::int64_t address;
    std::string bytes;
  } cases[] = {
      {"u16le across two packets",
       "address = 0xC13B\nformat = u16le\nsource = counter\nfirst = 65535\n", "", "65535", 0xC13B,
       std::string("\xFF\xFF", 2)},
      {"u32be in the third area",
       "address = 0x10200\nformat = u32be\nsource = counter\nfirst = 1000\n", "", "1000", 0x10200,
       std::string("\x00\x00\x03\xE8", 4)},
      {"u64le from a list", "address = 0xC400\nformat = u64le\nsource = list\nlist = macs.txt\n",
       "", "0x0000AABBCCDDEEFF", 0xC400, std::string("\xFF\xEE\xDD\xCC\xBB\xAA\x00\x00", 8)},
      {"ascii:10 from the label", "address = 0xC700\nformat = ascii:10\nsource = label\n",
       "SN-0042", "SN-0042", 0xC700, std::string("SN-0042\0\0\0", 10)},
      {"bcd:15 in the high page",
       "address = 0xFE00\nformat = bcd:15\nsource = list\nlist = imei.txt\n", "", "004901542032375",
       0xFE00, std::string("\x00\x04\x90\x15\x42\x03\x23\x75", 8)},
  };
  dir.Write("macs.txt", "0x0000AABBCCDDEEFF\n");
  dir.Write("imei.txt", "004901542032375\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveProgrammers();
    for (const char* name : {"units.ledger", "capture-1.bin", "report-1.json"}) {
      std::filesystem::remove(Path(name));
    }
    const std::string station = StationFile(c.unit);
    AddSim();
    QStringList arguments{"station", "--config", Q(station)};
    if (!c.board.empty()) arguments << "--board" << Q(c.board);
    const ProgramRun run = Cli(arguments + Ports());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const ProgramRun capture = Cli({"capture", Q(firmware), "-o", Q(Path("board.bin")), "--unit",
                                    Q(c.value), "--config", Q(station)});
    ASSERT_EQ(capture.exitCode, 0) << capture.err;
    const std::string stream = dir.Read("board.bin");
    EXPECT_TRUE(Received(1) == "V" + stream);
    EXPECT_EQ(BytesReceivedAt(Report(1), c.address, static_cast<int>(c.bytes.size())),
              std::vector<std::string>{c.bytes});

    const ProgramRun info =
        Cli({"info", Q(firmware), "--json", "--unit", Q(c.value), "--config", Q(station)});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const QJsonObject unit =
        QJsonDocument::fromJson(QByteArray::fromStdString(info.out))["unit"].toObject();
    std::string carried;
    for (const QJsonValue& packet : unit["packets"].toArray()) {
      carried += stream.substr(static_cast<std::size_t>(packet["stream_offset"].toInteger()),
                               static_cast<std::size_t>(packet["bytes"].toInt()));
    }
    EXPECT_EQ(carried, c.bytes);

    // The records name the value and the bytes each area was sent with.
    const std::vector<QJsonObject> records = ReadLines(log);
    ASSERT_FALSE(records.empty());
    const QJsonObject end = records.back();
    EXPECT_EQ(S(end["unit"]["value"]), c.value);
    EXPECT_EQ(end["unit"]["address"].toInteger(), c.address);
    const QJsonArray sentAreas =
        QJsonDocument::fromJson(QByteArray::fromStdString(info.out))["areas"].toArray();
    for (qsizetype index = 0; index < sentAreas.size(); ++index) {
      EXPECT_EQ(end["areas"][index]["sha256"], sentAreas[index]["sha256"]);
    }
  }
  // The release's own SHA-256 stays the file's.
  EXPECT_EQ(S(ReadLines(log).back()["file_sha256"]), Sha256Sum(firmware));
}

// A dry run of one board refuses what a station would refuse, and writes nothing.
TEST_F(CliUnit, CaptureAndInfoRefuseAValueOrFieldAStationWouldRefuse) {
  MakeFirmware("-generate 0x8000 0x8200 -random");
  const std::string fits = StationFile("address = 0x8010\nformat = u16be\nsource = label\n");
  const std::string outside =
      StationFile("address = 0x81FF\nformat = u16be\nsource = label\n", "outside.station");
  const std::string none = dir.Write("none.station", "[station]\nfirmware = fw.mot\n");
  const struct {
    const char* name;
    QStringList unit;
    int exitCode;
    const char* says;
  } cases[] = {
      {"too large", {"--unit", "65536", "--config", Q(fits)}, 64, "too large for u16be"},
      {"outside the areas", {"--unit", "7", "--config", Q(outside)}, 5, "not wholly inside"},
      {"no [unit]", {"--unit", "7", "--config", Q(none)}, 64, "no [unit] section"},
      {"no station file", {"--unit", "7"}, 64, "--config"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun capture =
        Cli(QStringList{"capture", Q(firmware), "-o", Q(Path("board.bin"))} + c.unit);
    EXPECT_EQ(capture.exitCode, c.exitCode);
    EXPECT_NE(capture.err.find(c.says), std::string::npos) << capture.err;
    EXPECT_FALSE(std::filesystem::exists(Path("board.bin")));
    const ProgramRun info = Cli(QStringList{"info", Q(firmware)} + c.unit);
    EXPECT_EQ(info.exitCode, c.exitCode);
    EXPECT_NE(info.err.find(c.says), std::string::npos) << info.err;
  }
}

// A value that does not fit refuses that board, before anything is sent to it.
TEST_F(CliUnit, AValueThatDoesNotFitRefusesItsBoard) {
  MakeFirmware("-generate 0x8000 0x8200 -random");
  const std::string station = StationFile("address = 0x8010\nformat = u16be\nsource = label\n");
  AddSim();
  const ProgramRun run =
      Cli(QStringList{"station", "--config", Q(station), "--board", "70000"} + Ports());
  EXPECT_EQ(run.exitCode, 4) << run.err;
  const std::vector<QJsonObject> records = ReadLines(log);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(S(records[1]["result"]), "refused");
  EXPECT_NE(S(records[1]["reason"]).find("too large for u16be"), std::string::npos);
  EXPECT_EQ(S(records[1]["unit"]["value"]), "70000");
  const QJsonObject report = Report(1);
  EXPECT_EQ(report["bytes_received"].toInteger(), 0);
}

TEST_F(CliUnit, AFieldTheBoardsWouldNotReceiveRefusesTheStation) {
  MakeFirmware("-generate 0x8000 0x8200 -random");
  dir.Write("ledger-is-log.station",
            "[station]\nfirmware = fw.mot\nlog = log.jsonl\n[unit]\naddress = 0x8010\n"
            "format = u32be\nsource = counter\nfirst = 1\nledger = log.jsonl\n");
  const struct {
    const char* name;
    std::string station;
    int exitCode;
    const char* says;
  } cases[] = {
      {"outside the areas",
       StationFile("address = 0x81FE\nformat = u32be\nsource = counter\nfirst = 1\n"), 5,
       "is not wholly inside a present area"},
      {"a list that cannot be read",
       StationFile("address = 0x8010\nformat = u32be\nsource = list\nlist = none.txt\n",
                   "list.station"),
       5, "cannot read the list"},
      {"the ledger is the log", Path("ledger-is-log.station"), 64, "the ledger"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = Cli({"station", "--config", Q(c.station), "--port", "/dev/null"});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Nothing was sent."), std::string::npos) << run.err;
  }
}

// A programmer pulled in the middle of a board: with skip its value is never
// issued again, with reuse the next board gets it; a board whose download
// never began gives its value back either way.
TEST_F(CliUnit, AFailedBoardsValueIsSkippedOrReused) {
  MakeFirmware("-generate 0x8000 0x8400 -random");
  for (const std::string onFail : {"skip", "reuse"}) {
    SCOPED_TRACE(onFail);
    std::filesystem::remove(Path("units.ledger"));
    const std::string station = StationFile(
        "address = 0x8300\nformat = u32le\nsource = counter\nfirst = 1000\non_fail = " + onFail +
        "\n");
    RemoveProgrammers();
    AddSim();
    AddSim({"--hangup-after", "300"});
    QProcess run;
    Start(run, QStringList{"--config", Q(station)} + Ports());
    run.write("B1\n");
    NextEvent(run, "round_ended");
    // Slot 2 holds its failed board until the operator rejects it.
    run.write("reject\n");
    NextEvent(run, "board_rejected");
    run.write("B2\n");
    NextEvent(run, "round_ended");
    EXPECT_EQ(EndInput(run), 4);
    std::vector<std::string> slotOne;
    for (const QJsonObject& event : events) {
      if (event["event"] == "slot_ended" && event["slot"] == 1) slotOne.push_back(S(event["unit"]));
    }
    events.clear();
    // Round 1: 1000 sent by slot 1, 1001 failed on slot 2; round 2: slot 2
    // has no programmer, its value is unused.
    EXPECT_EQ(slotOne, (std::vector<std::string>{"1000", onFail == "reuse" ? "1001" : "1002"}));
    const std::string le =
        onFail == "reuse" ? std::string("\xE9\x03\x00\x00", 4) : std::string("\xEA\x03\x00\x00", 4);
    EXPECT_EQ(BytesReceivedAt(Report(1), 0x8300, 4),
              (std::vector<std::string>{std::string("\xE8\x03\x00\x00", 4), le}));
    const ProgramRun units = Cli({"log", "--units", Q(Path("units.ledger")), "--json"});
    ASSERT_EQ(units.exitCode, 0) << units.err;
    const QJsonObject summary =
        QJsonDocument::fromJson(QByteArray::fromStdString(units.out)).object();
    EXPECT_EQ(summary["sent"].toInt(), 2);
    EXPECT_EQ(summary["failed"].toInt(), onFail == "reuse" ? 0 : 1);
    EXPECT_EQ(summary["unused"].toInt(), 1);
  }
}

// A list that runs out ends the run before its next round, with the reason,
// although standard input stays open.
TEST_F(CliUnit, AListThatRunsOutStopsTheStation) {
  MakeFirmware("-generate 0x8000 0x8200 -random");
  dir.Write("serials.txt", "SN-1\nSN-2\nSN-3\n");
  const std::string station =
      StationFile("address = 0x8010\nformat = ascii:8\nsource = list\nlist = serials.txt\n");
  AddSim();
  AddSim();
  QProcess run;
  Start(run, QStringList{"--config", Q(station)} + Ports());
  run.write("\n");
  NextEvent(run, "round_ended");
  run.write("\n");
  NextEvent(run, "round_ended");
  const QJsonObject ranOut = NextEvent(run, "units_ran_out");
  EXPECT_NE(S(ranOut["text"]).find("serials.txt has run out: all its 3 values were issued"),
            std::string::npos)
      << S(ranOut["text"]);
  ASSERT_TRUE(run.waitForFinished(kBoundMs));
  EXPECT_EQ(run.exitCode(), 4);  // the second board of round 2 got no value
  std::vector<std::string> values;
  for (const QJsonObject& event : events) {
    if (event["event"] == "slot_ended") {
      values.push_back(std::to_string(event["round"].toInt()) + "." +
                       std::to_string(event["slot"].toInt()) + " " + S(event["result"]) + " " +
                       S(event["unit"]));
    }
  }
  std::sort(values.begin(), values.end());
  // The boards of a round get their values in the order of their slots.
  EXPECT_EQ(values, (std::vector<std::string>{"1.1 sent SN-1", "1.2 sent SN-2", "2.1 sent SN-3",
                                              "2.2 refused "}));
}

// Two stations on one ledger: the second is refused and names the first.
TEST_F(CliUnit, ASecondStationOnTheSameLedgerIsRefused) {
  MakeFirmware("-generate 0x8000 0x8200 -random");
  const std::string station =
      StationFile("address = 0x8010\nformat = u32be\nsource = counter\nfirst = 7\n");
  AddSim();
  AddSim();
  QProcess first;
  Start(first, {"--config", Q(station), "--port", Q(links[0])});
  NextEvent(first, "waiting");
  const ProgramRun second = Cli(
      {"station", "--config", Q(station), "--port", Q(links[1]), "--log", Q(Path("other.jsonl"))});
  EXPECT_EQ(second.exitCode, 6);
  EXPECT_NE(second.err.find("in use by another station (process " +
                            std::to_string(first.processId()) + ")"),
            std::string::npos)
      << second.err;
  first.write("B1\n");
  NextEvent(first, "round_ended");
  EXPECT_EQ(EndInput(first), 0);
  EXPECT_EQ(Report(2)["bytes_received"].toInteger(), 0);
}

int EnvironmentNumber(const char* name, int otherwise) {
  const char* text = std::getenv(name);
  return text && std::atoi(text) > 0 ? std::atoi(text) : otherwise;
}

// A line of programmers, two of them pulled on the way, and the station
// killed with SIGKILL in the middle of a round, then started again: no value
// goes to two boards, every board that was sent holds its own value at the
// address, and the ledger and the log tell the same story. The full size of a
// line (16 slots, 200 rounds) runs as a benchmark:
// QZ20_LINE_SLOTS=16 QZ20_LINE_ROUNDS=200 (bench/unit-line-benchmark.sh).
TEST_F(CliUnit, ALineKilledInTheMiddleIssuesNoValueTwice) {
  const int slots = EnvironmentNumber("QZ20_LINE_SLOTS", 4);
  const int rounds = EnvironmentNumber("QZ20_LINE_ROUNDS", 10);
  constexpr std::int64_t kAddress = 0x8020;
  MakeFirmware("-generate 0x8000 0x8100 -random");
  const std::string station =
      StationFile("address = 0x8020\nformat = u32be\nsource = counter\nfirst = 5000\n");
  // A programmer of each run is pulled during its first board, another of
  // the first run a few boards later.
  const auto addProgrammers = [&](bool first) {
    const std::size_t before = sims.size();
    for (int slot = 1; slot <= slots; ++slot) {
      if (slot == 2) {
        AddSim({"--hangup-after", "200"});
      } else if (slot == 3 && first) {
        AddSim({"--hangup-after", "1500"});
      } else {
        AddSim();
      }
    }
    return QStringList{"--config", Q(station)} + Ports(before);
  };
  const int killedRound = rounds / 2 + 1;
  {
    QProcess first;
    Start(first, addProgrammers(true));
    for (int round = 1; round < killedRound; ++round) {
      RoundThenRejectFailed(first, "B" + std::to_string(round));
    }
    first.write(QByteArray::fromStdString("B" + std::to_string(killedRound) + "\n"));
    NextEvent(first, "slot_started");
    first.kill();  // SIGKILL: no handler, no last word
    ASSERT_TRUE(first.waitForFinished(kBoundMs));
  }
  events.clear();
  // The boards the killed station was writing come out half written; the
  // fixtures are started afresh (a programmer takes a stream cut short for
  // part of the next one) and the line goes on with new boards.
  QProcess second;
  Start(second, addProgrammers(false));
  for (int round = killedRound + 1; round <= rounds + 1; ++round) {
    RoundThenRejectFailed(second, "B" + std::to_string(round));
  }
  EXPECT_EQ(EndInput(second), 4);  // the pulled programmers' slots failed

  // The ledger: a value issued again only after its board never began.
  std::map<std::string, std::string> fates;  // by value: the latest
  std::map<std::string, std::string> fateOfDownload;
  std::map<std::string, std::string> valueOfDownload;
  for (const QJsonObject& entry : ReadLines(Path("units.ledger"))) {
    const std::string value = S(entry["value"]);
    if (entry["event"] == "issued") {
      if (fates.count(value)) {
        EXPECT_EQ(fates[value], "unused") << value << " issued twice";
      }
      fates[value] = "unknown";
      valueOfDownload[S(entry["download_id"])] = value;
      fateOfDownload[S(entry["download_id"])] = "unknown";
    } else if (entry["event"] == "outcome") {
      fates[value] = S(entry["fate"]);
      fateOfDownload[S(entry["download_id"])] = S(entry["fate"]);
    }
  }
  int unknown = 0;
  for (const auto& [value, fate] : fates) unknown += fate == "unknown" ? 1 : 0;
  EXPECT_GE(unknown, 1) << "the killed round's boards";

  // The boards: each complete download holds its own value, no value twice.
  std::map<std::string, int> received;
  std::string violations;  // what the programmers made of streams they could not decode
  for (int n = 1; n <= static_cast<int>(sims.size()); ++n) {
    const QJsonObject report = Report(n);
    for (const QJsonValue& violation : report["violations"].toArray()) {
      violations += "programmer " + std::to_string(n) + ": " + S(violation) + "\n";
    }
    for (const std::string& bytes : BytesReceivedAt(report, kAddress, 4)) {
      std::uint32_t number = 0;
      for (const char byte : bytes) number = number << 8 | static_cast<std::uint8_t>(byte);
      ++received[std::to_string(number)];
    }
  }
  for (const auto& [value, boards] : received) {
    EXPECT_EQ(boards, 1) << value << " reached " << boards << " boards";
    EXPECT_TRUE(fates[value] == "sent" || fates[value] == "unknown")
        << value << ": " << fates[value];
  }
  for (const auto& [value, fate] : fates) {
    if (fate == "sent") {
      EXPECT_EQ(received.count(value), 1u) << value << " is sent on no board\n" << violations;
    }
  }

  // The log and the ledger agree, board by board.
  std::set<std::string> started;
  for (const QJsonObject& record : ReadLines(log)) {
    const std::string id = S(record["download_id"]);
    ASSERT_TRUE(valueOfDownload.count(id)) << "a board with no value on the ledger";
    EXPECT_EQ(S(record["unit"]["value"]), valueOfDownload[id]);
    if (record["event"] == "start") started.insert(id);
    if (record["event"] != "end") continue;
    const std::string result = S(record["result"]);
    const std::string fate = fateOfDownload[id];
    if (result == "sent") {
      EXPECT_EQ(fate, "sent") << id;
    } else {
      EXPECT_TRUE(fate == "failed" || fate == "unused") << result << " but " << fate;
    }
  }
  EXPECT_EQ(started.size(), valueOfDownload.size());
  const ProgramRun units = Cli({"log", Q(log), "--units", Q(Path("units.ledger")), "--json"});
  ASSERT_EQ(units.exitCode, 0) << units.err;
  const QJsonObject summary =
      QJsonDocument::fromJson(QByteArray::fromStdString(units.out)).object();
  EXPECT_EQ(summary["unknown"].toInt(), unknown);
  int unknownGaps = 0;
  for (const QJsonValue& gap : summary["gaps"].toArray()) {
    if (gap["fate"] == "unknown") {
      ++unknownGaps;
      EXPECT_EQ(gap["log"], "started, no end");
    }
  }
  EXPECT_EQ(unknownGaps, unknown);
}

}  // namespace
