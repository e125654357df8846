// The central record against a real PostgreSQL server of the suite's own:
// the schema, uploads by hand, and what a crash of the uploader leaves.
#include <gtest/gtest.h>
#include <signal.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUuid>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "central/ReportQuery.h"
#include "central/UploadState.h"
#include "log/DownloadRecord.h"
#include "tests/support/CentralRecords.h"
#include "tests/support/LogRecords.h"
#include "tests/support/PrivatePostgres.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

ProgramRun Cli(const QStringList& arguments) { return RunProgram(QZ20_CLI, arguments); }

// A log of `downloads` boards of a station: a start and an end record each,
// as the log's writer makes them (written at once: syncing each would only
// make the test slow).
std::string WriteLog(const TempDir& dir, const std::string& name, const std::string& station,
                     int downloads) {
  DownloadStart start;
  start.sessionId = NewLogId();
  start.station = station;
  start.slotName = "Fixture A";
  start.file = "/srv/firmware/modem.mot";
  start.fileSha256 = std::string(64, 'a');
  start.frontEnd = "station";
  std::string text;
  for (int round = 1; round <= downloads; ++round) {
    start.downloadId = NewLogId();
    start.round = round;
    start.slot = 1 + round % 4;
    start.board = "SN-" + std::to_string(round);
    const bool sent = round % 7 != 0;
    text += StartRecord(start) + "\n" +
            EndRecord(start, {sent ? DownloadResult::Sent : DownloadResult::WriteFailed,
                              sent ? "" : "the programmer went away", 2880, 47, 940}) +
            "\n";
  }
  return dir.Write(name, text);
}

// One record of a shift's fixture: at a minute past 06:00, on a station's
// slot, of the download `download` (its id and its slot's run are the
// station's).
struct ShiftLine {
  int minute;
  const char* event;
  const char* station;
  int slot;
  int round;
  std::optional<std::string> board;
  int attempt;
  const char* download;
  const char* result = "";  // an end's
  const char* file = "/srv/firmware/modem-2.4.mot";
  const char* unit = nullptr;
};

std::string ShiftLog(const std::vector<ShiftLine>& lines) {
  std::string text;
  for (const ShiftLine& line : lines) {
    const std::string station = line.station;
    QJsonObject record{
        {"time",
         QString::asprintf("2026-03-02T%02d:%02d:00.000Z", 6 + line.minute / 60, line.minute % 60)},
        {"event", line.event},
        {"host", QString::fromStdString("pc-" + station.substr(station.size() - 1))},
        {"station", line.station},
        {"session_id", QString::fromStdString("session of " + station)},
        {"download_id", QString::fromStdString(station + " " + line.download)},
        {"record_id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {"slot", line.slot},
        {"slot_name", QString("Fixture %1").arg(QChar('A' + line.slot - 1))},
        {"round", line.round},
        {"attempt", line.attempt},
        {"port", QString("/dev/qz20-%1").arg(line.slot)},
        {"usb_serial", QString::fromStdString(station.substr(station.size() - 1)) +
                           QString("K3XQ%1").arg(line.slot)},
        {"file", line.file},
        {"file_sha256", QString(64, QString(line.file).endsWith("2.4.mot") ? 'a' : 'b')},
        {"front_end", "station"}};
    record["board"] = line.board ? QJsonValue(QString::fromStdString(*line.board)) : QJsonValue();
    if (std::string(line.event) == "end") {
      record["result"] = line.result;
      record["reason"] = std::string(line.result) == "sent" ? "" : "it went wrong";
    }
    if (line.unit != nullptr) {
      record["unit"] = QJsonObject{{"value", line.unit}, {"address", 0x1F00}, {"format", "ascii"}};
    }
    text += QJsonDocument(record).toJson(QJsonDocument::Compact).toStdString() + "\n";
  }
  return text;
}

}  // namespace

TEST(CentralRecord, TheReportOverTheDatabaseHasTheFiguresOfTheLocalReport) {
  TempDir dir;
  const std::string address = InitCentralDatabase(QZ20_CLI);
  const std::optional<std::string> none;
  // Line 3: a board sent at once, one sent at its second attempt, one that
  // failed twice and was rejected, one still held at the end, another file, a
  // round's label-less board, a download whose slot went on without its end,
  // an end without its start, a download never ended, a record of an unknown
  // kind.
  const std::string line3 = ShiftLog({
      {0, "start", "line 3", 1, 1, "SN-1", 1, "d1", "", "/srv/firmware/modem-2.4.mot", "IMEI-1"},
      {1, "end", "line 3", 1, 1, "SN-1", 1, "d1", "sent", "/srv/firmware/modem-2.4.mot", "IMEI-1"},
      {2, "start", "line 3", 2, 1, "SN-2", 1, "d2"},
      {3, "end", "line 3", 2, 1, "SN-2", 1, "d2", "write_failed"},
      {4, "start", "line 3", 3, 1, "SN-3", 1, "d3"},
      {5, "end", "line 3", 3, 1, "SN-3", 1, "d3", "no_programmer"},
      {6, "start", "line 3", 4, 1, "SN-4", 1, "d4"},
      {7, "end", "line 3", 4, 1, "SN-4", 1, "d4", "port_error"},
      {8, "start", "line 3", 2, 2, "SN-2", 2, "d5"},
      {9, "end", "line 3", 2, 2, "SN-2", 2, "d5", "sent"},
      {10, "start", "line 3", 3, 2, "SN-3", 2, "d6"},
      {11, "end", "line 3", 3, 2, "SN-3", 2, "d6", "write_failed"},
      {12, "rejected", "line 3", 3, 2, "SN-3", 2, "d6"},
      {13, "start", "line 3", 1, 3, "SN-5", 1, "d7", "", "/srv/firmware/modem-2.5.mot", "IMEI-5"},
      {14, "end", "line 3", 1, 3, "SN-5", 1, "d7", "sent", "/srv/firmware/modem-2.5.mot", "IMEI-5"},
      {15, "start", "line 3", 2, 3, none, 1, "d8"},
      {16, "end", "line 3", 2, 3, none, 1, "d8", "sent"},
      {17, "start", "line 3", 3, 3, "SN-7", 1, "d9"},
      {18, "session_note", "line 3", 3, 3, none, 1, "-"},
      {20, "start", "line 3", 3, 4, "SN-8", 1, "d10"},
      {21, "end", "line 3", 3, 4, "SN-8", 1, "d10", "sent"},
      {22, "end", "line 3", 1, 4, "SN-9", 1, "d11", "sent"},
      {23, "start", "line 3", 2, 4, "SN-12", 1, "d12"},
  });
  // Line 4, an hour later: the board rejected on line 3 sent here, and a
  // board that failed twice and is still held.
  const std::string line4 = ShiftLog({
      {60, "start", "line 4", 1, 1, "SN-3", 1, "d1"},
      {61, "end", "line 4", 1, 1, "SN-3", 1, "d1", "sent"},
      {62, "start", "line 4", 2, 1, "SN-10", 1, "d2"},
      {63, "end", "line 4", 2, 1, "SN-10", 1, "d2", "interrupted"},
      {64, "start", "line 4", 2, 1, "SN-10", 2, "d3"},
      {65, "end", "line 4", 2, 1, "SN-10", 2, "d3", "refused"},
  });
  const std::string both = dir.Write("both.jsonl", line3 + line4);
  for (const std::string& log :
       {dir.Write("line3.jsonl", line3), dir.Write("line4.jsonl", line4)}) {
    const ProgramRun upload =
        Cli({"upload", QString::fromStdString(log), "--database", QString::fromStdString(address)});
    ASSERT_EQ(upload.exitCode, 0) << upload.err;
  }
  // The unit's value is a column of its own.
  EXPECT_EQ(PrivatePostgres::Query(address,
                                   "SELECT DISTINCT unit FROM qz20_records "
                                   "WHERE unit IS NOT NULL ORDER BY unit"),
            (std::vector<std::string>{"IMEI-1", "IMEI-5"}));

  const auto report = [](const QStringList& arguments) {
    const ProgramRun log = Cli(QStringList{"log"} + arguments);
    EXPECT_EQ(log.exitCode, 0) << log.err;
    if (!arguments.contains("--json")) return log.out;
    QJsonObject summary = QJsonDocument::fromJson(QByteArray::fromStdString(log.out)).object();
    summary.remove("log");  // names its source
    return QJsonDocument(summary).toJson().toStdString();
  };
  const QStringList filters[] = {
      {},
      {"--all"},
      {"--station", "line 3"},
      {"--station", "line 4"},
      {"--since", "2026-03-02T06:09:30Z"},
      {"--until", "2026-03-02T06:12:30Z"},
      {"--station", "line 3", "--since", "2026-03-02T06:05:30Z", "--until", "2026-03-02T06:21:30Z"},
      {"--boards"},
  };
  for (const QStringList& filter : filters) {
    for (const char* form : {"--json", "--csv"}) {
      const QStringList arguments = filter + QStringList{form};
      const std::string local = report(QStringList{QString::fromStdString(both)} + arguments);
      EXPECT_EQ(report(QStringList{"--database", QString::fromStdString(address)} + arguments),
                local)
          << arguments.join(' ').toStdString();
    }
  }
  // The figures themselves, as a supervisor reads them: SN-1, SN-5, SN-8, a
  // label-less board and SN-3 on line 4 sent (three of them at once: SN-2
  // needed two attempts), SN-3 on line 3 rejected, SN-4 and SN-10 held, SN-7
  // and SN-12 unfinished; SN-9's end without its start is a board too.
  const QJsonObject shift =
      QJsonDocument::fromJson(QByteArray::fromStdString(report(
                                  {"--database", QString::fromStdString(address), "--json"})))
          .object()["shift"]
          .toObject();
  EXPECT_EQ(shift["sent"], 7) << QJsonDocument(shift).toJson().toStdString();
  EXPECT_EQ(shift["rejected"], 1);
  EXPECT_EQ(shift["held"], 2);
  EXPECT_EQ(shift["unfinished"], 2);
  EXPECT_EQ(shift["attempts"], 15);

  // The supervisor's page counts each station's boards by the same rules:
  // its first-pass yield is the report's. (Its downloads are every end
  // record, SN-9's too.)
  const std::vector<std::string> page = PrivatePostgres::Query(address, StationFiguresQuery(""));
  std::vector<std::string> expected;
  for (const auto& [station, downloads] : {std::pair{"line 3", "6|4"}, {"line 4", "1|2"}}) {
    const QJsonObject counts =
        QJsonDocument::fromJson(QByteArray::fromStdString(report({QString::fromStdString(both),
                                                                  "--station", station, "--json"})))
            .object()["shift"]
            .toObject();
    const auto n = [&](const char* key) { return std::to_string(counts[key].toInteger()); };
    const std::int64_t boards = counts["sent"].toInteger() + counts["rejected"].toInteger() +
                                counts["held"].toInteger() + counts["unfinished"].toInteger();
    expected.push_back(std::string(station) + "|" + downloads + "|" + std::to_string(boards) + "|" +
                       n("first_pass") + "|" + n("sent") + "|" + n("rejected") + "|" + n("held"));
  }
  EXPECT_EQ(page, expected);
}

TEST(CentralRecord, TheReportFollowsRowsChangedOrRemovedInTheDatabase) {
  TempDir dir;
  const std::string address = InitCentralDatabase(QZ20_CLI);
  const QString database = QString::fromStdString(address);
  const auto lines = [](const char* firstResult) {
    return std::vector<ShiftLine>{
        {0, "start", "line 3", 1, 1, "SN-1", 1, "d1"},
        {1, "end", "line 3", 1, 1, "SN-1", 1, "d1", firstResult},
        {2, "start", "line 3", 2, 1, "SN-2", 1, "d2"},
        {3, "end", "line 3", 2, 1, "SN-2", 1, "d2", "sent"},
        {4, "start", "line 4", 1, 1, "SN-3", 1, "d1"},
        {5, "end", "line 4", 1, 1, "SN-3", 1, "d1", "sent"},
    };
  };
  const ProgramRun upload =
      Cli({"upload", QString::fromStdString(dir.Write("shift.jsonl", ShiftLog(lines("sent")))),
           "--database", database});
  ASSERT_EQ(upload.exitCode, 0) << upload.err;
  const auto shift = [](const QStringList& source) {
    const ProgramRun log = Cli(QStringList{"log"} + source + QStringList{"--csv"});
    EXPECT_EQ(log.exitCode, 0) << log.err;
    return log.out;
  };
  std::vector<ShiftLine> failed = lines("write_failed");
  // Each change by hand, and the log whose report the database's then equals.
  const std::pair<std::string, std::vector<ShiftLine>> changes[] = {
      {"UPDATE qz20_records SET result = 'write_failed' WHERE download_id = 'line 3 d1' "
       "AND event = 'end'",
       failed},
      {"DELETE FROM qz20_records WHERE station = 'line 4'", {failed.begin(), failed.begin() + 4}},
      {"TRUNCATE qz20_records", {}},
  };
  for (const auto& [change, expected] : changes) {
    PrivatePostgres::Query(address, change);
    EXPECT_EQ(shift({"--database", database}),
              shift({QString::fromStdString(dir.Write("expected.jsonl", ShiftLog(expected)))}))
        << change;
  }
}

TEST(CentralRecord, TheSchemaIsSetUpOnceHoweverOftenItIsAskedFor) {
  const std::string address = PrivatePostgres::Shared().NewDatabase();
  const QString database = QString::fromStdString(address);
  const ProgramRun first = Cli({"db", "init", "--database", database});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("is set up: schema version 3"), std::string::npos) << first.out;
  const ProgramRun second = Cli({"db", "init", "--database", database});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.out.find("has schema version 3 already"), std::string::npos) << second.out;
  EXPECT_EQ(PrivatePostgres::Query(address, "SELECT version FROM qz20_schema ORDER BY version"),
            (std::vector<std::string>{"1", "2", "3"}));
  // The SQL a database administrator reads is the SQL that was run.
  const ProgramRun schema = Cli({"db", "schema"});
  EXPECT_EQ(schema.exitCode, 0);
  EXPECT_NE(schema.out.find("CREATE TABLE qz20_records"), std::string::npos);
}

TEST(CentralRecord, AnOlderSchemaIsMigratedAndItsRowsAreReportedWithTheirUnit) {
  TempDir dir;
  const std::string address = InitCentralDatabase(QZ20_CLI);
  const std::string log =
      dir.Write("unit.jsonl", ShiftLog({{0, "start", "line 5", 1, 1, "SN-1", 1, "d1", "",
                                         "/srv/firmware/modem-2.4.mot", "IMEI-1"}}));
  const QString database = QString::fromStdString(address);
  ASSERT_EQ(Cli({"upload", QString::fromStdString(log), "--database", database}).exitCode, 0);
  // The database as the first schema left it: no later version, no unit in
  // its rows, no report rows.
  PrivatePostgres::Query(address, "DELETE FROM qz20_schema WHERE version >= 2");
  PrivatePostgres::Query(address,
                         "DROP TABLE qz20_report_rows; DROP FUNCTION qz20_report_rows_follow, "
                         "qz20_report_fields CASCADE");
  PrivatePostgres::Query(address, "UPDATE qz20_records SET unit = NULL");
  // A supervisor's role as the README made it before: reading the records.
  PrivatePostgres::Query(address,
                         "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                         "'qz20_reader_before_3') THEN CREATE ROLE qz20_reader_before_3; END IF; "
                         "END $$");
  PrivatePostgres::Query(address, "GRANT SELECT ON qz20_records TO qz20_reader_before_3");
  const ProgramRun tooOld = Cli({"log", "--database", database});
  EXPECT_NE(tooOld.exitCode, 0);
  EXPECT_NE(tooOld.err.find("schema is version 1, older than the report reads (3): run qz20-cli "
                            "db init"),
            std::string::npos)
      << tooOld.err;
  const ProgramRun init = Cli({"db", "init", "--database", database});
  EXPECT_EQ(init.exitCode, 0) << init.err;
  EXPECT_NE(init.out.find("is migrated from schema version 1"), std::string::npos) << init.out;
  EXPECT_EQ(PrivatePostgres::Query(address, "SELECT unit FROM qz20_records"),
            std::vector<std::string>{"IMEI-1"});
  // Who read the records reads their report rows.
  EXPECT_EQ(PrivatePostgres::Query(address,
                                   "SELECT has_table_privilege('qz20_reader_before_3', "
                                   "'qz20_report_rows', 'SELECT')"),
            std::vector<std::string>{"t"});
  // The report reads the rows stored before, unit and all.
  const ProgramRun report = Cli({"log", "--database", database, "--boards", "--csv"});
  EXPECT_EQ(report.exitCode, 0) << report.err;
  EXPECT_NE(report.out.find("SN-1"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("IMEI-1"), std::string::npos) << report.out;
}

TEST(CentralRecord, RecordsOfTwoLogsArriveOnceEachInTheOrderOfTheirLog) {
  TempDir dir;
  const std::string address = InitCentralDatabase(QZ20_CLI);
  const std::string line3 = WriteLog(dir, "line3.jsonl", "line 3", 40);
  const std::string line4 = WriteLog(dir, "line4.jsonl", "line 4", 25);
  const QString database = QString::fromStdString(address);
  for (const std::string& log : {line3, line4}) {
    const ProgramRun upload = Cli({"upload", QString::fromStdString(log), "--database", database});
    EXPECT_EQ(upload.exitCode, 0) << upload.err;
  }
  EXPECT_EQ(TableRecordIds(address, "line 3"), LogRecordIds(line3));
  EXPECT_EQ(TableRecordIds(address, "line 4"), LogRecordIds(line4));

  // Again, and after the state beside the log is lost: nothing twice.
  std::filesystem::remove(UploadStatePath(line3));
  for (const std::string& log : {line3, line4}) {
    const ProgramRun again = Cli({"upload", QString::fromStdString(log), "--database", database});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find(" 0 new to the central record"), std::string::npos) << again.out;
  }
  EXPECT_EQ(PrivatePostgres::Query(address, "SELECT count(*) FROM qz20_records"),
            std::vector<std::string>{"130"});
  // The columns hold the record's fields; the whole record is kept as jsonb.
  EXPECT_EQ(PrivatePostgres::Query(address,
                                   "SELECT event, station, slot, board, result, "
                                   "record->>'download_id' = download_id FROM qz20_records "
                                   "WHERE board = 'SN-7' AND event = 'end' AND station = 'line 3'"),
            std::vector<std::string>{"end|line 3|4|SN-7|write_failed|t"});
}

TEST(CentralRecord, AnUploaderKilledAtAnyMomentLosesNothingAndStoresNothingTwice) {
  TempDir dir;
  const std::string address = InitCentralDatabase(QZ20_CLI);
  const std::string log = WriteLog(dir, "big.jsonl", "line 9", 15000);
  const std::int64_t size = static_cast<std::int64_t>(std::filesystem::file_size(log));
  std::mt19937_64 random(std::random_device{}());
  for (int kill = 0; kill < 3; ++kill) {
    // A random point of the log: once the upload is past it, the uploader is
    // killed wherever it is in its next batch, between insert and state file
    // too.
    const std::int64_t past = std::uniform_int_distribution<std::int64_t>(0, size * 4 / 5)(random);
    QProcess upload;
    upload.start(QZ20_CLI, {"upload", QString::fromStdString(log), "--database",
                            QString::fromStdString(address)});
    ASSERT_TRUE(upload.waitForStarted());
    bool passed = false;
    while (!passed && upload.state() == QProcess::Running) {
      const std::optional<UploadState> state = ReadUploadState(log);
      passed = state && state->offset > past;
      if (!passed) upload.waitForFinished(5);
    }
    ::kill(static_cast<pid_t>(upload.processId()), SIGKILL);
    upload.waitForFinished(kProgramBoundMs);
    // The state never runs ahead of the table.
    const std::optional<UploadState> state = ReadUploadState(log);
    if (state) {
      const std::int64_t recordsBefore = [&] {
        std::ifstream in(log, std::ios::binary);
        std::int64_t lines = 0;
        char c;
        for (std::int64_t at = 0; at < state->offset && in.get(c); ++at) lines += c == '\n';
        return lines;
      }();
      const std::int64_t stored =
          std::stoll(PrivatePostgres::Query(address, "SELECT count(*) FROM qz20_records")[0]);
      EXPECT_GE(stored, recordsBefore);
    }
  }
  const ProgramRun rest =
      Cli({"upload", QString::fromStdString(log), "--database", QString::fromStdString(address)});
  EXPECT_EQ(rest.exitCode, 0) << rest.err;
  EXPECT_EQ(TableRecordIds(address, "line 9"), LogRecordIds(log));
}

TEST(CentralRecord, AnUploadSaysWhyTheDatabaseCannotTakeIt) {
  TempDir dir;
  const std::string log = WriteLog(dir, "a.jsonl", "line 1", 2);
  const std::string bare = PrivatePostgres::Shared().NewDatabase();  // no tables
  struct Case {
    std::string database;
    std::string says;
  };
  const Case cases[] = {
      {bare, "run qz20-cli db init"},
      {"host=" + dir.Path().string() + " port=5432 dbname=x", "cannot connect to the database"},
      {"postgresql://someone:s3cret-word@[", "neither a connection string nor a URI"},
  };
  for (const Case& test : cases) {
    const ProgramRun upload = Cli({"upload", QString::fromStdString(log), "--database",
                                   QString::fromStdString(test.database)});
    EXPECT_EQ(upload.exitCode, 7) << test.database;
    EXPECT_NE(upload.err.find(test.says), std::string::npos) << upload.err;
    EXPECT_EQ(upload.err.find("s3cret-word"), std::string::npos) << upload.err;
  }
}
