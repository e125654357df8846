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
        "Run: 2 rounds, 2 sent, 0 failed"}},
      {"a silent programmer",
       {"", "--silent"},
       "SN-1\n",
       4,
       {"Round 1 (board SN-1): 1 sent, 1 failed", "Run: 1 round, 1 sent, 1 failed"}},
      {"no board at all", {""}, "", 0, {"Run: 0 rounds, 0 sent, 0 failed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& options : c.programmers) {
      AddSim(options.isEmpty() ? QStringList{} : QStringList{options});
    }
    QStringList arguments{"station", Q(firmware), "--log", Q(log), "--repeat"};
    for (const auto& sim : sims) arguments << "--port" << Q(sim->Device());
    ProgramSetup setup;
    setup.input = c.input;
    const ProgramRun run = RunProgram(QZ20_CLI, arguments, setup, kBoundMs);
    ASSERT_TRUE(run.ended) << "the run did not end with its input";
    const std::string& out = run.out;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    for (const std::string& line : c.out) EXPECT_NE(out.find(line), std::string::npos) << out;
    // The summary per slot: slot, port, boards sent and failed.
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

  LimitFileSize(size + startRecord + 10);  // room for the start record, not for the end
  EXPECT_EQ(Round("SN-3")["sent"], 1);

  LimitFileSize(RLIM_INFINITY);
  EXPECT_EQ(Round("SN-4")["sent"], 1);
  EXPECT_EQ(EndInput(), 6);

  const std::vector<QJsonObject> summaries = EventsNamed("run_ended");
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0]["rounds"], 4);
  const QJsonArray unrecorded = summaries[0]["not_on_record"].toArray();
  ASSERT_EQ(unrecorded.size(), 2);
  EXPECT_EQ(unrecorded[0]["board"], "SN-2");
  EXPECT_EQ(unrecorded[0]["result"], "log_failed");
  EXPECT_TRUE(
      unrecorded[0]["reason"].toString().startsWith("the start record could not be written"));
  EXPECT_EQ(unrecorded[1]["board"], "SN-3");
  EXPECT_EQ(unrecorded[1]["result"], "sent");
  EXPECT_TRUE(unrecorded[1]["reason"].toString().startsWith("the end record could not be written"));

  const ProgramRun summary = RunProgram(QZ20_CLI, {"log", Q(log)}, {}, kBoundMs);
  ASSERT_TRUE(summary.ended);
  const std::string& text = summary.out;
  EXPECT_NE(text.find("board SN-3  " + firmware +
                      "\n      end record could not be written: slot 1 went on to round 4 of "
                      "the same run"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("the program was stopped"), std::string::npos) << text;
}

}  // namespace
