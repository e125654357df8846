// The central record against a real PostgreSQL server of the suite's own:
// the schema, uploads by hand, and what a crash of the uploader leaves.
#include <gtest/gtest.h>
#include <signal.h>

#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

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

}  // namespace

TEST(CentralRecord, TheSchemaIsSetUpOnceHoweverOftenItIsAskedFor) {
  const std::string address = PrivatePostgres::Shared().NewDatabase();
  const QString database = QString::fromStdString(address);
  const ProgramRun first = Cli({"db", "init", "--database", database});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("is set up: schema version 1"), std::string::npos) << first.out;
  const ProgramRun second = Cli({"db", "init", "--database", database});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.out.find("has schema version 1 already"), std::string::npos) << second.out;
  EXPECT_EQ(PrivatePostgres::Query(address, "SELECT version FROM qz20_schema"),
            std::vector<std::string>{"1"});
  // The SQL a database administrator reads is the SQL that was run.
  const ProgramRun schema = Cli({"db", "schema"});
  EXPECT_EQ(schema.exitCode, 0);
  EXPECT_NE(schema.out.find("CREATE TABLE qz20_records"), std::string::npos);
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
