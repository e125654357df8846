// Stations that upload to the central record as they flash, against a real
// PostgreSQL server of the suite's own and virtual programmers: records of
// two stations arrive once each, in order; a database that is stopped,
// refuses the password or cannot be reached never stops a station, which
// says why and catches up later.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <memory>

#include "tests/support/CentralRecords.h"
#include "tests/support/LogRecords.h"
#include "tests/support/PrivatePostgres.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SRecCat.h"
#include "tests/support/SimProcess.h"
#include "tests/support/StationEvents.h"
#include "tests/support/TempDir.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

class CentralStation : public ::testing::Test {
 protected:
  void SetUp() override {
    firmware = (dir.Path() / "fw.mot").string();
    ASSERT_EQ(RunShell(std::string(SRecCatPath()) + " -generate 0xC000 0xC400 -random -o " +
                       firmware + " -motorola -address-length=3"),
              0);
  }

  // A station of two virtual programmers, named in its station file. The
  // station reaches each by a name of its own, which goes with it when it is
  // pulled: its /dev/pts/N may soon be another test's programmer.
  std::string StationFile(const std::string& station, const std::string& database,
                          const std::string& sections = {}) {
    std::string text = "[station]\nfirmware = " + firmware + "\nlog = " + station +
                       ".jsonl\nstation = " + station + "\n";
    if (!database.empty()) text += "database = " + database + "\n";
    text += sections;
    for (int slot = 1; slot <= 2; ++slot) {
      const std::string link =
          (dir.Path() / (station + "-programmer-" + std::to_string(slot))).string();
      sims.push_back(std::make_unique<SimProcess>(
          QZ20_SIM, QStringList{"--idle-timeout", "60", "--link", Q(link)}));
      text += "[slot]\nport = " + link + "\n";
    }
    return dir.Write(station + ".ini", text);
  }

  std::string Log(const std::string& station) const {
    return (dir.Path() / (station + ".jsonl")).string();
  }

  // A run of the station: one round per label, then its input ends.
  ProgramRun Station(
      const std::string& config, const std::string& labels,
      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QZ20_CLI, {"station", "--config", Q(config), "--repeat"});
    process.write(labels.data(), static_cast<qint64>(labels.size()));
    process.closeWriteChannel();
    ProgramRun run;
    run.ended = process.waitForFinished(kProgramBoundMs * 2);
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
  }

  TempDir dir;
  std::string firmware;
  std::vector<std::unique_ptr<SimProcess>> sims;
};

}  // namespace

TEST_F(CentralStation, RecordsOfTwoStationsArriveOnceEachInTheOrderOfTheirLog) {
  const std::string address = InitCentralDatabase(QZ20_CLI);
  const std::string line1 = StationFile("line1", address);
  const std::string line2 = StationFile("line2", address);
  for (const std::string& config : {line1, line2}) {
    const ProgramRun run = Station(config, "SN-1\nSN-2\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("central record: "), std::string::npos) << run.err;
  }
  const std::vector<std::string> logged1 = LogRecordIds(Log("line1"));
  EXPECT_EQ(logged1.size(), 8u);  // two rounds of two slots, a start and an end each
  EXPECT_EQ(TableRecordIds(address, "line1"), logged1);
  EXPECT_EQ(TableRecordIds(address, "line2"), LogRecordIds(Log("line2")));
}

TEST_F(CentralStation, AStoppedDatabaseStopsNoStationAndGetsEveryRecordOnceWhenBack) {
  const std::string address = InitCentralDatabase(QZ20_CLI);
  const std::string config = StationFile("line5", address);
  PrivatePostgres::Shared().Pause();
  const ProgramRun away = Station(config, "SN-1\nSN-2\n");
  PrivatePostgres::Shared().Resume();
  EXPECT_EQ(away.exitCode, 0) << away.err;
  EXPECT_NE(away.err.find(" waiting, last error: cannot connect to the database"),
            std::string::npos)
      << away.err;
  EXPECT_TRUE(TableRecordIds(address, "line5").empty());

  // The next run sends what waited, then its own records.
  const ProgramRun back = Station(config, "SN-3\n");
  EXPECT_EQ(back.exitCode, 0) << back.err;
  const std::vector<std::string> logged = LogRecordIds(Log("line5"));
  EXPECT_EQ(logged.size(), 12u);
  EXPECT_EQ(TableRecordIds(address, "line5"), logged);
}

TEST_F(CentralStation, AWrongPasswordOrAnUnreachableServerIsSaidAndTheStationFlashesOn) {
  const std::string address = InitCentralDatabase(QZ20_CLI);
  // The role a station is given: insert and select only, as the README creates it.
  PrivatePostgres::Query(address,
                         "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                         "'qz20_station') THEN CREATE ROLE qz20_station LOGIN PASSWORD "
                         "'right-one'; END IF; END $$");
  PrivatePostgres::Query(address, "GRANT SELECT, INSERT ON qz20_records TO qz20_station");
  PrivatePostgres::Query(address, "GRANT SELECT ON qz20_schema TO qz20_station");
  const std::string asStation = "host=" + PrivatePostgres::Shared().SocketFolder() +
                                " port=5432 user=qz20_station dbname=" +
                                PrivatePostgres::Query(address, "SELECT current_database()")[0];

  struct Case {
    std::string station;
    std::string database;
    std::string password;
    std::string says;
  };
  const Case cases[] = {
      {"right", asStation, "right-one", ""},
      {"wrong", asStation, "wrong-one", "password authentication failed for user \"qz20_station\""},
      {"away", "host=127.0.0.1 port=1 dbname=qz20 user=qz20_station", "wrong-one",
       "Connection refused"},
  };
  for (const Case& test : cases) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PGPASSWORD", Q(test.password));
    const ProgramRun run = Station(StationFile(test.station, test.database), "SN-1\n", environment);
    EXPECT_EQ(run.exitCode, 0) << test.station << ": " << run.err;  // every board sent
    EXPECT_EQ(run.err.find(test.password), std::string::npos) << run.err;
    if (test.says.empty()) {
      EXPECT_EQ(run.err.find("central record: "), std::string::npos) << run.err;
      EXPECT_EQ(TableRecordIds(address, test.station), LogRecordIds(Log(test.station)));
    } else {
      EXPECT_NE(run.err.find(" waiting, last error: "), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(test.says), std::string::npos) << run.err;
    }
  }
}

TEST_F(CentralStation, TheReportOverTheDatabaseIsTheReportOfTheLogForTheSameRecords) {
  const std::string address = InitCentralDatabase(QZ20_CLI);
  // Each board is given its own value, which the report shows.
  const std::string config =
      StationFile("line7", address,
                  "[unit]\naddress = 0xC010\nformat = u32be\nsource = counter\nfirst = 1000\n"
                  "ledger = line7.ledger\n");
  sims.front()->Finish(true);  // a pulled programmer: its slot fails
  // The first round's failed board is rejected, the second's stays held.
  QProcess line7;
  ProgramSetup setup;
  setup.keepInputOpen = true;
  StartProgram(line7, QZ20_CLI, {"station", "--json", "--repeat", "--config", Q(config)}, setup);
  std::vector<QJsonObject> events;
  line7.write("SN-1\n");
  EXPECT_EQ(NextJsonEvent(line7, "round_ended", events, kProgramBoundMs)["failed"], 1);
  line7.write("reject\n");
  NextJsonEvent(line7, "board_rejected", events, kProgramBoundMs);
  line7.write("SN-2\n");
  EXPECT_EQ(NextJsonEvent(line7, "round_ended", events, kProgramBoundMs)["failed"], 1);
  EXPECT_EQ(EndStationInput(line7, events, kProgramBoundMs), 4);
  // Another station's records in the same database, and a filter that leaves
  // them out.
  const ProgramRun other = Station(StationFile("line8", address), "SN-9\n");
  EXPECT_EQ(other.exitCode, 0) << other.err;

  const auto report = [](const QStringList& arguments) {
    const ProgramRun log = RunProgram(QZ20_CLI, QStringList{"log", "--json"} + arguments);
    EXPECT_EQ(log.exitCode, 0) << log.err;
    QJsonObject summary = QJsonDocument::fromJson(QByteArray::fromStdString(log.out)).object();
    EXPECT_FALSE(summary.isEmpty()) << log.out;
    summary.remove("log");  // names its source
    return summary;
  };
  const QJsonObject local = report({Q(Log("line7"))});
  EXPECT_EQ(local["failed"], 2) << QJsonDocument(local).toJson().toStdString();
  const QJsonObject shift = local["shift"].toObject();
  EXPECT_EQ(shift["sent"], 2);
  EXPECT_EQ(shift["rejected"], 1);
  EXPECT_EQ(shift["held"], 1);
  EXPECT_EQ(report({"--database", Q(address), "--station", "line7"}), local);
  const QJsonObject boards = report({Q(Log("line7")), "--boards"});
  const QJsonArray listed = boards["shift"].toObject()["boards"].toArray();
  ASSERT_EQ(listed.size(), 2);  // a round's label goes to each of its boards
  for (const QJsonValue board : listed) {
    EXPECT_TRUE(board["unit"].isString()) << QJsonDocument(board.toObject()).toJson().toStdString();
  }
  EXPECT_EQ(report({"--database", Q(address), "--station", "line7", "--boards"}), boards);
  EXPECT_EQ(report({"--database", Q(address), "--station", "line7", "--since", "2000-01-01",
                    "--until", "2999-01-01T00:00"}),
            local);
  EXPECT_EQ(
      report({"--database", Q(address), "--station", "line7", "--until", "2000-01-01"})["records"],
      report({Q(Log("line7")), "--until", "2000-01-01"})["records"]);
}
