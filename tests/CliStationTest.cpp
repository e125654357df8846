// qz20-cli station against virtual programmers on pseudo-terminals.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/support/HostPace.h"
#include "tests/support/MotText.h"
#include "tests/support/ProcessOutput.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TempDir.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class CliStation : public ::testing::Test {
 protected:
  void SetUp() override {
    firmware = Path("fw.mot");
    ASSERT_TRUE(MakeThreeAreaFile(firmware));
    const ProgramRun capture =
        RunProgram(QZ20_CLI, {"capture", Q(firmware), "-o", Q(Path("expected.bin"))});
    ASSERT_TRUE(capture.ended);
    ASSERT_EQ(capture.exitCode, 0);
    expected = "V" + dir.Read("expected.bin");
  }

  std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }

  // Programmer n, capturing what it receives in capture-n.bin.
  SimProcess& AddSim(const QStringList& options = {}) {
    const std::string n = std::to_string(sims.size() + 1);
    sims.push_back(std::make_unique<SimProcess>(
        QZ20_SIM, QStringList{"--capture", Q(Path("capture-" + n + ".bin")), "--report",
                              Q(Path("report-" + n + ".json")), "--idle-timeout", "30"} +
                      options));
    return *sims.back();
  }

  // A programmer that will be pulled is reached through a link of its own,
  // which goes with it, as a pulled adapter's udev name does: its bare
  // pseudo-terminal may meanwhile be given to another test's programmer, which
  // the station would open ahead for a next round.
  SimProcess& AddPulledSim(const QStringList& options) {
    const std::string link = Path("pulled-" + std::to_string(sims.size() + 1));
    SimProcess& sim = AddSim(options + QStringList{"--link", Q(link)});
    linkOf[&sim] = link;
    return sim;
  }

  QStringList Ports() const {
    QStringList ports;
    for (const auto& sim : sims) {
      const auto link = linkOf.find(sim.get());
      ports << "--port" << Q(link != linkOf.end() ? link->second : sim->Device());
    }
    return ports;
  }

  // The station run to its end; its writes on record in `writeRecord` when
  // one is named.
  CliRun Station(const QStringList& arguments, const std::string& input = {},
                 const std::string& writeRecord = {}) {
    ProgramSetup setup;
    if (!writeRecord.empty()) setup.environment.insert("QZ20_WRITE_RECORD", Q(writeRecord));
    setup.input = input;
    const ProgramRun run = RunProgram(QZ20_CLI, QStringList{"station"} + arguments, setup, 120000);
    EXPECT_TRUE(run.ended);
    return {run.crashed ? -1 : run.exitCode, run.out, run.err};
  }

  // What programmer n received, once its session has ended.
  std::string Received(int n) {
    sims.at(static_cast<std::size_t>(n - 1))->Finish(true);
    std::ifstream file(Path("capture-" + std::to_string(n) + ".bin"), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

  bool SignalMidRound(QProcess& station, OutputWatch& err, int signal, const std::string& answer);

  QJsonArray Violations(int n) {
    return ReadSimReport(Path("report-" + std::to_string(n) + ".json"))["violations"].toArray();
  }

  // Every line of the log, each of which must be a whole JSON object.
  std::vector<QJsonObject> LogRecords(const std::string& log = "log.jsonl") {
    std::vector<QJsonObject> records;
    std::istringstream lines(dir.Read(log));
    std::string line;
    while (std::getline(lines, line)) {
      QJsonParseError error{};
      const QJsonDocument document =
          QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
      EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
      records.push_back(document.object());
    }
    return records;
  }

  std::vector<QJsonObject> Ends(const std::string& log = "log.jsonl") {
    std::vector<QJsonObject> ends;
    for (const QJsonObject& record : LogRecords(log)) {
      if (record["event"] == "end") ends.push_back(record);
    }
    return ends;
  }

  TempDir dir;
  std::string firmware;
  std::string expected;
  std::vector<std::unique_ptr<SimProcess>> sims;
  std::map<const SimProcess*, std::string> linkOf;
};

// Every slot's writes keep the line's pace, as the host's own record shows,
// with a few slots and with as many as a line's gang programmers drive.
TEST_F(CliStation, EverySlotOfARoundReceivesExactlyTheCapture) {
  int first = 1;
  for (const int slots : {4, 32}) {
    SCOPED_TRACE(slots);
    const std::string log = "log-" + std::to_string(slots) + ".jsonl";
    const std::string writes = "writes-" + std::to_string(slots) + ".jsonl";
    for (int slot = 0; slot < slots; ++slot) AddSim({"--expect", Q(firmware)});
    QStringList ports;
    for (std::size_t n = static_cast<std::size_t>(first); n <= sims.size(); ++n) {
      ports << "--port" << Q(sims[n - 1]->Device());
    }
    const CliRun run =
        Station(QStringList{Q(firmware), "--log", Q(Path(log))} + ports, {}, Path(writes));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Round 1: " + std::to_string(slots) + " sent, 0 failed"),
              std::string::npos)
        << run.out;
    for (int n = first; n < first + slots; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(Received(n), expected);
      EXPECT_TRUE(Violations(n).isEmpty()) << QJsonDocument(Violations(n)).toJson().toStdString();
    }
    const std::vector<QJsonObject> records = LogRecords(log);
    ASSERT_EQ(records.size(), 2u * static_cast<std::size_t>(slots));
    const std::vector<QJsonObject> ends = Ends(log);
    for (const QJsonObject& end : ends) {
      EXPECT_EQ(end["result"], "sent");
      EXPECT_EQ(end["bytes"].toInteger(), static_cast<qint64>(expected.size() - 1));
      EXPECT_EQ(end["front_end"], "station");
      EXPECT_EQ(end["file"].toString().toStdString(), firmware);
    }
    const HostPace pace = JudgeHostPace(Path(writes));
    EXPECT_EQ(pace.opens, slots);
    EXPECT_EQ(pace.writes, slots * ends[0]["writes"].toInteger() + slots)  // and each slot's "V"
        << "every write of every slot is on record";
    EXPECT_TRUE(pace.tooClose.empty()) << pace.tooClose.front();
    first += slots;
  }
}

// A programmer pulled mid-round and a silent one fail alone, and the log
// says which and why; the others complete untouched.
TEST_F(CliStation, ASlotsFailureIsItsOwnAndOnRecord) {
  AddSim();
  AddPulledSim({"--hangup-after", "1500"});
  AddSim({"--silent"});
  AddSim();
  const CliRun run = Station(QStringList{Q(firmware), "--log", Q(Path("log.jsonl"))} + Ports());
  EXPECT_EQ(run.exitCode, 4) << run.err;
  EXPECT_EQ(Received(1), expected);
  EXPECT_EQ(Received(4), expected);
  std::map<int, QJsonObject> ends;
  for (const QJsonObject& end : Ends()) ends[end["slot"].toInt()] = end;
  ASSERT_EQ(ends.size(), 4u);
  EXPECT_EQ(ends[1]["result"], "sent");
  EXPECT_EQ(ends[2]["result"], "write_failed");
  EXPECT_FALSE(ends[2]["reason"].toString().isEmpty());
  EXPECT_EQ(ends[3]["result"], "no_programmer");
  EXPECT_EQ(ends[4]["result"], "sent");
  EXPECT_NE(run.out.find("Round 1: 2 sent, 2 failed"), std::string::npos) << run.out;
}

TEST_F(CliStation, RepeatedRoundsStartOnLinesThatLabelTheirBoards) {
  AddSim();
  AddSim();
  const CliRun run = Station(QStringList{Q(firmware), "--log", Q(Path("log.jsonl")), "--repeat",
                                         "--rounds", "2", "--json"} +
                                 Ports(),
                             "SN-0001\nSN-0002\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Received(1), expected + expected);
  EXPECT_EQ(Received(2), expected + expected);
  std::map<int, QString> boards;
  for (const QJsonObject& end : Ends()) {
    EXPECT_EQ(end["result"], "sent");
    boards[end["round"].toInt()] = end["board"].toString();
  }
  EXPECT_EQ(boards, (std::map<int, QString>{{1, "SN-0001"}, {2, "SN-0002"}}));
  // One JSON object per line on the output, ending with the second round and
  // the run's summary.
  std::istringstream lines(run.out);
  std::string line;
  std::string last;
  while (std::getline(lines, line)) {
    EXPECT_FALSE(QJsonDocument::fromJson(QByteArray::fromStdString(line)).isNull()) << line;
    last = line;
  }
  EXPECT_NE(run.out.find("{\"event\":\"round_ended\",\"failed\":0,\"round\":2"), std::string::npos);
  EXPECT_NE(last.find("\"event\":\"run_ended\""), std::string::npos) << last;
}

// A programmer unplugged and plugged in again starts its slot's round alone.
// The station says when it watches its ports and when it saw the programmer go.
TEST_F(CliStation, APlugInAgainStartsThatSlotsRound) {
  const QString link = Q(Path("fixture"));
  auto first = std::make_unique<SimProcess>(QZ20_SIM, QStringList{"--link", link});
  QProcess station;
  ProgramSetup openInput;  // plugged in again, not a line, starts the round
  openInput.keepInputOpen = true;
  StartProgram(station, QZ20_CLI,
               {"station", Q(firmware), "--log", Q(Path("log.jsonl")), "--port", link, "--repeat",
                "--rounds", "1", "--json"},
               openInput);
  ASSERT_TRUE(station.waitForStarted());
  OutputWatch events(station, QProcess::StandardOutput);
  ASSERT_TRUE(events.WaitFor(R"("event":"waiting")")) << events.Text();
  first->Finish(true);  // unplugged: the link goes with it
  first.reset();
  ASSERT_TRUE(events.WaitFor(R"("event":"unplugged")")) << events.Text();
  EXPECT_NE(events.Text().find("Slot 1 (" + link.toStdString() + "): the programmer is unplugged"),
            std::string::npos)
      << events.Text();
  SimProcess& plugged = AddSim({"--link", link});
  ASSERT_FALSE(plugged.Device().empty());
  ASSERT_TRUE(station.waitForFinished(60000));
  EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
  EXPECT_EQ(Received(1), expected);
  const std::vector<QJsonObject> ends = Ends();
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0]["result"], "sent");
}

// Freezes the station while `signal` is sent, once its round is seen running
// and before any slot has ended it, so that the signal surely comes mid-round
// however busy the machine; then waits for the station to say `answer`. False
// when the round had ended first: the test was too slow to catch it.
bool CliStation::SignalMidRound(QProcess& station, OutputWatch& err, int signal,
                                const std::string& answer) {
  if (!Freeze(station.processId())) return false;
  if (!Ends().empty()) {
    Thaw(station.processId());
    return false;
  }
  ::kill(static_cast<pid_t>(station.processId()), signal);
  Thaw(station.processId());
  return err.WaitFor(answer);
}

// The first Ctrl-C lets the round finish; a second stops every slot at once,
// and the log says so. A round that ended before a Ctrl-C could catch it is
// run again.
TEST_F(CliStation, CtrlCFinishesTheRoundAndASecondStopsAtOnce) {
  const std::string big = Path("big.mot");
  ASSERT_EQ(std::system((std::string(SRecCatPath()) + " -generate 0x20000 0x22000 -random -o " +
                         big + " -motorola -address-length=3 -output-block-size=32")
                            .c_str()),
            0);
  for (const bool twice : {false, true}) {
    SCOPED_TRACE(twice ? "twice" : "once");
    bool caught = false;
    for (int attempt = 1; attempt <= 3 && !caught; ++attempt) {
      SCOPED_TRACE("attempt " + std::to_string(attempt));
      std::filesystem::remove(Path("log.jsonl"));
      SimProcess& sim = AddSim();
      QProcess station;
      StartProgram(station, QZ20_CLI,
                   {"station", Q(big), "--log", Q(Path("log.jsonl")), "--port", Q(sim.Device())});
      OutputWatch err(station, QProcess::StandardError);
      ASSERT_TRUE(err.WaitFor(": sending")) << err.Text();
      caught = SignalMidRound(station, err, SIGINT, "the running round finishes") &&
               (!twice || SignalMidRound(station, err, SIGINT, "every slot stops at once"));
      ASSERT_TRUE(station.waitForFinished(60000));
      if (!caught) continue;
      const std::vector<QJsonObject> ends = Ends();
      ASSERT_EQ(ends.size(), 1u) << err.Text();
      if (twice) {
        EXPECT_EQ(station.exitCode(), 130) << err.Text();
        EXPECT_EQ(ends[0]["result"], "interrupted");
        EXPECT_NE(ends[0]["reason"].toString().toStdString().find("stopped at once"),
                  std::string::npos);
      } else {
        EXPECT_EQ(station.exitCode(), 0) << err.Text();
        EXPECT_EQ(ends[0]["result"], "sent");
      }
    }
    EXPECT_TRUE(caught) << "the round always ended before the test could interrupt it";
  }
}

// Killed mid-round: every started board has its start record, and every line
// of the log is whole. The station is frozen once both boards are on record
// and killed there, before either has ended.
TEST_F(CliStation, AKilledStationLeavesEveryStartedBoardOnRecord) {
  bool caught = false;
  for (int attempt = 1; attempt <= 3 && !caught; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    std::filesystem::remove(Path("log.jsonl"));
    sims.clear();
    AddSim();
    AddSim();
    QProcess process;
    StartProgram(process, QZ20_CLI,
                 QStringList{"station", Q(firmware), "--log", Q(Path("log.jsonl"))} + Ports());
    OutputWatch err(process, QProcess::StandardError);
    ASSERT_TRUE(err.WaitFor(": sending")) << err.Text();
    ASSERT_TRUE(err.WaitFor(": sending")) << err.Text();  // both slots started
    caught = Freeze(process.processId()) && Ends().empty();
    process.kill();
    Thaw(process.processId());
    ASSERT_TRUE(process.waitForFinished(60000));
    if (!caught) continue;
    int starts = 0;
    for (const QJsonObject& record : LogRecords()) starts += record["event"] == "start";
    EXPECT_EQ(starts, 2);
    EXPECT_TRUE(Ends().empty());
  }
  EXPECT_TRUE(caught) << "the round always ended before the test could kill it";
}

// Nothing goes to any slot when the file or the log is refused.
TEST_F(CliStation, RefusalsSendNothing) {
  // Ten high-page records: the load leaves the tenth out.
  std::vector<std::string> lines = mot::Run(0x8000, 0x8020, 32);
  for (const std::string& line : mot::Run(0xFD00, 0xFD00 + 160, 16)) lines.push_back(line);
  const std::string dropped = dir.Write("dropped.mot", mot::File(lines));
  std::filesystem::create_directory(Path("a-folder"));
  const struct {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {"another release",
       {Q(firmware), "--expect-sha256", QString(64, 'a'), "--log", Q(Path("log.jsonl"))},
       5,
       "is not the expected"},
      {"strict", {Q(dropped), "--strict", "--log", Q(Path("log.jsonl"))}, 5, "--strict refuses"},
      {"an unwritable log", {Q(firmware), "--log", Q(Path("a-folder"))}, 6, "cannot write the log"},
  };
  AddSim();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun run = Station(c.arguments + Ports());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Nothing was sent."), std::string::npos) << run.err;
  }
  EXPECT_EQ(Received(1), "");
}

}  // namespace
