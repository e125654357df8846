// A run of rounds of qz20-cli station on a virtual programmer, as a line
// runs it: triggered by lines on standard input, until the input ends, with
// the log rotated or full under it. Every wait is for an event the station
// prints, bounded so that a fault fails the test instead of hanging it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>

#include "tests/support/LogRecords.h"
#include "tests/support/MotText.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SimProcess.h"
#include "tests/support/StationEvents.h"
#include "tests/support/TempDir.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
constexpr int kBoundMs = 60000;

class CliStationRun : public ::testing::Test {
 protected:
  void SetUp() override {
    firmware = dir.Write("fw.mot", mot::File(mot::Run(0x8000, 0x8000 + 600, 32)));
    log = Path("log.jsonl");
  }
  std::string Path(const std::string& name) const { return (dir.Path() / name).string(); }

  SimProcess& AddSim(const QStringList& options = {}) {
    sims.push_back(
        std::make_unique<SimProcess>(QZ20_SIM, QStringList{"--idle-timeout", "60"} + options));
    return *sims.back();
  }

  // qz20-cli station with --repeat on every programmer, standard input open.
  void Start(const QStringList& extra = {}) {
    QStringList arguments{"station", Q(firmware), "--log", Q(log), "--repeat"};
    for (const auto& sim : sims) arguments << "--port" << Q(sim->Device());
    // A write past a file size limit fails instead of ending the station.
    station.setChildProcessModifier([] { ::signal(SIGXFSZ, SIG_IGN); });
    ProgramSetup setup;
    setup.keepInputOpen = true;
    StartProgram(station, QZ20_CLI, arguments + extra, setup);
    ASSERT_TRUE(station.waitForStarted());
  }

  // The next JSON event named `event` on the station's output; the events
  // read on the way are kept in `events`.
  QJsonObject NextEvent(const QString& event) {
    return NextJsonEvent(station, event, events, kBoundMs);
  }

  // A board scanned: a line on standard input, then the round's end.
  QJsonObject Round(const std::string& board) {
    station.write(QByteArray::fromStdString(board + "\n"));
    return NextEvent("round_ended");
  }

  // Standard input ends: the run ends by itself, with its status.
  int EndInput() { return EndStationInput(station, events, kBoundMs); }

  // The log takes writes only up to `bytes` from now on (RLIM_INFINITY: again).
  void LimitFileSize(rlim_t bytes) {
    const rlimit limit{bytes, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(static_cast<pid_t>(station.processId()), RLIMIT_FSIZE, &limit, nullptr), 0);
  }

  std::vector<QJsonObject> EventsNamed(const QString& event) const {
    std::vector<QJsonObject> named;
    for (const QJsonObject& object : events) {
      if (object["event"] == event) named.push_back(object);
    }
    return named;
  }

  TempDir dir;
  std::string firmware;
  std::string log;
  std::vector<std::unique_ptr<SimProcess>> sims;
  QProcess station;
  std::vector<QJsonObject> events;
};

// When standard input ends, the rounds asked for run, then the run ends by
// itself with the round tables, a summary of the run and its usual status.
TEST_F(CliStationRun, EndOfInputEndsTheRunWithItsSummary) {
  const struct {
    const char* name;
    QStringList programmers;  // one slot each: "" a working one, else its options
    std::string input;
    int exitCode;
    std::vector<std::string> out;  // lines the output holds
  } cases[] = {
      {"two boards",
       {""},
       "SN-1\nSN-2\n",
       0,
       {"Round 1 (board SN-1): 1 sent, 0 failed", "Round 2 (board SN-2): 1 sent, 0 failed",
        "Run: 2 rounds, 2 sent, 0 rejected, 0 held; 2 attempts; first-pass yield 100.0 %"}},
      {"a silent programmer",
       {"", "--silent"},
       "SN-1\n",
       4,
       {"Round 1 (board SN-1): 1 sent, 1 failed",
        "Run: 1 round, 1 sent, 0 rejected, 1 held; 2 attempts; first-pass yield 100.0 %"}},
      {"no board at all",
       {""},
       "",
       0,
       {"Run: 0 rounds, 0 sent, 0 rejected, 0 held; 0 attempts; first-pass yield -"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& options : c.programmers) {
      AddSim(options.isEmpty() ? QStringList{} : QStringList{options});
    }
    // A log of its own: round numbers go on from the rounds a log holds.
    QStringList arguments{"station", Q(firmware), "--log", Q(Path(std::string(c.name) + ".jsonl")),
                          "--repeat"};
    for (const auto& sim : sims) arguments << "--port" << Q(sim->Device());
    ProgramSetup setup;
    setup.input = c.input;
    const ProgramRun run = RunProgram(QZ20_CLI, arguments, setup, kBoundMs);
    ASSERT_TRUE(run.ended) << "the run did not end with its input";
    const std::string& out = run.out;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    for (const std::string& line : c.out) EXPECT_NE(out.find(line), std::string::npos) << out;
    // The summary per slot: slot, port, boards sent, rejected and held.
    EXPECT_NE(out.find("  slot  port"), std::string::npos) << out;
    sims.clear();
  }
}

// A log moved away while the station runs: the next record begins a new log
// at its path, and the station says so once.
TEST_F(CliStationRun, ARotatedLogBeginsAgainAtItsPath) {
  AddSim();
  ASSERT_NO_FATAL_FAILURE(Start({"--json"}));
  EXPECT_EQ(Round("SN-1")["sent"], 1);
  std::filesystem::rename(log, log + ".1");
  EXPECT_EQ(Round("SN-2")["sent"], 1);
  EXPECT_EQ(Round("SN-3")["sent"], 1);
  EXPECT_EQ(EndInput(), 0);

  const std::vector<QJsonObject> notices = EventsNamed("log_reopened");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0]["text"].toString().indexOf(Q(log + " was moved or removed")), -1);
  std::vector<std::string> rotated;
  for (const QJsonObject& record : ReadLogRecords(log + ".1")) {
    rotated.push_back(record["board"].toString().toStdString());
  }
  EXPECT_EQ(rotated, (std::vector<std::string>{"SN-1", "SN-1"}));
  std::vector<std::string> current;
  for (const QJsonObject& record : ReadLogRecords(log)) {
    current.push_back(record["board"].toString().toStdString());
  }
  EXPECT_EQ(current, (std::vector<std::string>{"SN-2", "SN-2", "SN-3", "SN-3"}));
}

// A log that cannot take a record is the station's broken promise: a board
// whose start could not be written was not sent, one whose end could not be
// written was; the run says which and exits 6, and the log's summary says
// that the end could not be written, not that the program was stopped.
TEST_F(CliStationRun, BoardsNotOnRecordEndTheRunWithStatusSix) {
  AddSim();
  ASSERT_NO_FATAL_FAILURE(Start({"--json"}));
  EXPECT_EQ(Round("SN-1")["sent"], 1);
  const std::uintmax_t size = std::filesystem::file_size(log);
  const std::uintmax_t startRecord = dir.Read("log.jsonl").find('\n') + 1;

  LimitFileSize(size);  // the disk is full before the start record
  const QJsonObject notStarted = Round("SN-2");
  EXPECT_EQ(notStarted["sent"], 0);
  EXPECT_EQ(EventsNamed("slot_ended").back()["result"], "log_failed");

  // Nothing was sent to SN-2, and its slot holds it: retried with room for
  // the start record, not for the end.
  LimitFileSize(size + startRecord + 10);
  station.write("SN-3\n");  // refused while SN-2 is held
  EXPECT_NE(NextEvent("boards_held")["text"].toString().indexOf("holds board SN-2"), -1);
  EXPECT_EQ(Round("retry")["sent"], 1);

  LimitFileSize(RLIM_INFINITY);
  EXPECT_EQ(Round("SN-4")["sent"], 1);
  EXPECT_EQ(EndInput(), 6);

  const std::vector<QJsonObject> summaries = EventsNamed("run_ended");
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0]["rounds"], 3);  // the retry is in SN-2's round
  const QJsonArray unrecorded = summaries[0]["not_on_record"].toArray();
  ASSERT_EQ(unrecorded.size(), 2);
  EXPECT_EQ(unrecorded[0]["board"], "SN-2");
  EXPECT_EQ(unrecorded[0]["result"], "log_failed");
  EXPECT_TRUE(
      unrecorded[0]["reason"].toString().startsWith("the start record could not be written"));
  EXPECT_EQ(unrecorded[1]["board"], "SN-2");
  EXPECT_EQ(unrecorded[1]["result"], "sent");
  EXPECT_TRUE(unrecorded[1]["reason"].toString().startsWith("the end record could not be written"));

  const ProgramRun summary = RunProgram(QZ20_CLI, {"log", Q(log)}, {}, kBoundMs);
  ASSERT_TRUE(summary.ended);
  const std::string& text = summary.out;
  EXPECT_NE(text.find("board SN-2  " + firmware +
                      "\n      end record could not be written: slot 1 went on to round 3 of "
                      "the same run"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("the program was stopped"), std::string::npos) << text;
}

// Boards per slot, headless, with lines on standard input: each label goes
// to the next slot without a board (a duplicate is refused, #N picks a slot),
// an empty line starts the slots that hold one; a failed board is held and
// the empty line refused until the board is retried, by `retry` (it fails
// again) and by its label (it is sent, at attempt 3).
TEST_F(CliStationRun, BoardsPerSlotAreHeldUntilRetried) {
  AddSim();
  SimProcess& late = AddSim({"--slow-boot"});
  ASSERT_NO_FATAL_FAILURE(Start({"--json", "--boards", "per-slot"}));
  station.write("SN-1\nSN-1\n#2\nSN-2\n\n");
  const QJsonObject first = NextEvent("round_ended");
  EXPECT_EQ(first["sent"], 1);
  EXPECT_EQ(first["failed"], 1);
  station.write("\n");
  EXPECT_NE(NextEvent("boards_held")["text"].toString().indexOf("slot 2 holds board SN-2"), -1);
  station.write("retry\n");
  EXPECT_EQ(NextEvent("round_ended")["failed"], 1);
  late.Boot();
  ASSERT_TRUE(late.WaitForNote("booted"));
  station.write("SN-2\n");
  EXPECT_EQ(NextEvent("round_ended")["sent"], 1);
  EXPECT_EQ(EndInput(), 4);

  std::vector<std::string> assigned;
  for (const QJsonObject& event : EventsNamed("board_assigned")) {
    assigned.push_back(std::to_string(event["slot"].toInt()) + " " +
                       event["board"].toString().toStdString());
  }
  EXPECT_EQ(assigned, (std::vector<std::string>{"1 SN-1", "2 SN-2"}));
  EXPECT_EQ(EventsNamed("duplicate_label").size(), 1u);
  EXPECT_EQ(EventsNamed("slot_picked").size(), 1u);
  std::vector<std::string> slot2;
  for (const QJsonObject& event : EventsNamed("slot_ended")) {
    if (event["slot"] != 2) continue;
    slot2.push_back(event["board"].toString().toStdString() + " #" +
                    std::to_string(event["attempt"].toInt()) + " " +
                    event["result"].toString().toStdString());
  }
  EXPECT_EQ(slot2, (std::vector<std::string>{"SN-2 #1 no_programmer", "SN-2 #2 no_programmer",
                                             "SN-2 #3 sent"}));
  const QJsonObject run = EventsNamed("run_ended").at(0);
  EXPECT_EQ(run["sent"], 2);
  EXPECT_EQ(run["held"], 0);
  EXPECT_EQ(run["attempts"], 4);
  EXPECT_EQ(run["first_pass_yield"], 50.0);
  // Every record carries its slot's own board and attempt.
  for (const QJsonObject& record : ReadLogRecords(log)) {
    EXPECT_EQ(record["board"], record["slot"] == 1 ? "SN-1" : "SN-2");
    EXPECT_GE(record["attempt"].toInt(), 1);
  }
}

// Held boards rejected by the station's reject code and by `reject`, with
// the round started by itself once every slot holds a board: one `rejected`
// record per board, with the download id of its last attempt.
TEST_F(CliStationRun, HeldBoardsAreRejectedOnRecord) {
  AddSim();
  AddSim({"--silent"});
  const std::string config =
      dir.Write("line.station",
                "[station]\nboards = per-slot\nautostart = yes\nreject_code = SCRAP\n"
                "[slot]\nport = " +
                    sims[0]->Device() + "\n[slot]\nport = " + sims[1]->Device() + "\n");
  QStringList arguments{"station", Q(firmware), "--config", Q(config),
                        "--log",   Q(log),      "--repeat", "--json"};
  ProgramSetup setup;
  setup.keepInputOpen = true;
  StartProgram(station, QZ20_CLI, arguments, setup);
  ASSERT_TRUE(station.waitForStarted());

  station.write("SN-1\nSN-2\n");  // autostart: every slot holds a board
  EXPECT_EQ(NextEvent("round_ended")["failed"], 1);
  station.write("SCRAP\n");
  EXPECT_EQ(NextEvent("board_rejected")["board"], "SN-2");
  station.write("reject\n");
  EXPECT_NE(NextEvent("nothing_held")["text"].toString().indexOf("nothing to reject"), -1);
  station.write("SN-3\nSN-4\n");
  EXPECT_EQ(NextEvent("round_ended")["failed"], 1);
  station.write("reject\n");
  EXPECT_EQ(NextEvent("board_rejected")["board"], "SN-4");
  EXPECT_EQ(EndInput(), 4);

  std::map<std::string, std::string> endOf;  // board: its end's download id
  std::vector<std::string> rejected;
  for (const QJsonObject& record : ReadLogRecords(log)) {
    const std::string board = record["board"].toString().toStdString();
    const std::string id = record["download_id"].toString().toStdString();
    if (record["event"] == "end") endOf[board] = id;
    if (record["event"] != "rejected") continue;
    rejected.push_back(std::to_string(record["slot"].toInt()) + " " + board);
    EXPECT_EQ(id, endOf[board]);
  }
  EXPECT_EQ(rejected, (std::vector<std::string>{"2 SN-2", "2 SN-4"}));
  const QJsonObject run = EventsNamed("run_ended").at(0);
  EXPECT_EQ(run["sent"], 2);
  EXPECT_EQ(run["rejected"], 2);
  EXPECT_EQ(run["first_pass_yield"], 50.0);

  // The shift report of the same log reads the same.
  const ProgramRun report = RunProgram(QZ20_CLI, {"log", Q(log), "--boards"}, {}, kBoundMs);
  ASSERT_TRUE(report.ended);
  EXPECT_NE(report.out.find("Boards: 2 sent, 2 rejected, 0 still held; 4 attempts; first-pass "
                            "yield 50.0 %"),
            std::string::npos)
      << report.out;
  EXPECT_NE(report.out.find("\n  SN-4  -    rejected    "), std::string::npos) << report.out;
}

// qz20-cli station without --repeat takes no board per slot: the labels come
// as lines on standard input.
TEST_F(CliStationRun, BoardsPerSlotNeedRepeat) {
  AddSim();
  const ProgramRun run = RunProgram(QZ20_CLI,
                                    {"station", Q(firmware), "--log", Q(log), "--port",
                                     Q(sims[0]->Device()), "--boards", "per-slot"},
                                    {}, kBoundMs);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exitCode, 64);
  EXPECT_NE(run.err.find("boards per slot need --repeat"), std::string::npos) << run.err;
}

}  // namespace
