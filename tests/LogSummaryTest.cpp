#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "log/DownloadLog.h"
#include "log/DownloadRecord.h"
#include "log/LogSummary.h"
#include "tests/support/TempDir.h"

namespace {

// Two rounds on two slots of one station: in the first, slot 2's programmer
// went away; in the second, slot 2 never ended (the station was killed) and
// the end record of slot 1 was being written when the power went.
constexpr const char* kSmallLog =
    R"({"time":"2026-12-13T03:14:46.123Z","event":"start","host":"line4","slot":1,"slot_name":"left","round":1,"board":"SN-1","port":"/dev/ttyUSB0","file":"/fw/modem-1.2.mot","file_sha256":"1a2b3c4d5e6f1a2b3c4d5e6f1a2b3c4d5e6f1a2b3c4d5e6f1a2b3c4d5e6f1a2b","session_id":"s1","download_id":"d1"}
{"time":"2026-12-13T03:14:46.125Z","event":"start","host":"line4","slot":2,"slot_name":"right","round":1,"board":"SN-2","port":"/dev/ttyUSB1","file":"/fw/modem-1.2.mot","file_sha256":"1a2b3c4d5e6f1a2b3c4d5e6f1a2b3c4d5e6f1a2b3c4d5e6f1a2b3c4d5e6f1a2b","session_id":"s1","download_id":"d2"}
{"time":"2026-12-13T03:14:48.500Z","event":"end","host":"line4","slot":2,"slot_name":"right","round":1,"board":"SN-2","port":"/dev/ttyUSB1","result":"write_failed","reason":"cannot write to /dev/ttyUSB1:\nInput/output error","bytes":1240,"file":"/fw/modem-1.2.mot","file_sha256":"1a2b3c4d5e6f1a2b3c4d5e6f1a2b3c4d5e6f1a2b3c4d5e6f1a2b3c4d5e6f1a2b","session_id":"s1","download_id":"d2"}
{"time":"2026-12-13T03:14:51.000Z","event":"end","host":"line4","slot":1,"slot_name":"left","round":1,"board":"SN-1","port":"/dev/ttyUSB0","result":"sent","reason":"","bytes":5022,"file":"/fw/modem-1.2.mot","file_sha256":"1a2b3c4d5e6f1a2b3c4d5e6f1a2b3c4d5e6f1a2b3c4d5e6f1a2b3c4d5e6f1a2b","session_id":"s1","download_id":"d1"}

not a record
{"time":"2026-12-13T03:20:00.000Z","event":"start","host":"line4","slot":1,"slot_name":"left","round":2,"board":"SN-3","port":"/dev/ttyUSB0","file":"/fw/modem-1.3.mot","file_sha256":"9f8e7d6c5b4a9f8e7d6c5b4a9f8e7d6c5b4a9f8e7d6c5b4a9f8e7d6c5b4a9f8e","session_id":"s1","download_id":"d3"}
{"time":"2026-12-13T03:20:00.002Z","event":"start","host":"line4","slot":2,"slot_name":"right","round":2,"board":"SN-4","port":"/dev/ttyUSB1","file":"/fw/modem-1.3.mot","file_sha256":"9f8e7d6c5b4a9f8e7d6c5b4a9f8e7d6c5b4a9f8e7d6c5b4a9f8e7d6c5b4a9f8e","session_id":"s1","download_id":"d4"}
{"time":"2026-12-13T03:20:05.000Z","event":"end","host":"line4","slot":1,"slot_name":"left","round":2,"board":"SN-3","port":"/dev/ttyUSB0","result":"sent","reason":"","bytes":5022,"file":"/fw/modem-1.3.mot","file_sha256":"9f8e7d6c5b4a9f8e7d6c5b4a9f8e7d6c5b4a9f8e7d6c5b4a9f8e7d6c5b4a9f8e","session_id":"s1","download_id":"d3"}
{"time":"2026-12-13T03:20:05.050Z","event":"a kind of record from a later version","host":"line4"}
{"time":"2026-12-13T03:20:05.100Z","event":"end","host":"line4","slot)";

constexpr const char* kSmallLogSummary =
    R"(Records: 8, from 2026-12-13T03:14:46.123Z to 2026-12-13T03:20:05.000Z
Rounds: 2
Boards: 2 sent, 1 failed, 1 unfinished

  slot         port         sent failed unfinished
  slot 1 left  /dev/ttyUSB0    2      0          0
  slot 2 right /dev/ttyUSB1    0      1          1

  file              sha256       sent failed unfinished
  /fw/modem-1.2.mot 1a2b3c4d5e6f    1      1          0
  /fw/modem-1.3.mot 9f8e7d6c5b4a    1      0          1

Failures, newest first:
  2026-12-13T03:14:48.500Z  slot 2 right  /dev/ttyUSB1  round 1  board SN-2  /fw/modem-1.2.mot
      write_failed: cannot write to /dev/ttyUSB1: Input/output error

Started but never ended, newest first (the program was stopped during the download, or is still running):
  2026-12-13T03:20:00.002Z  slot 2 right  /dev/ttyUSB1  round 2  board SN-4  /fw/modem-1.3.mot

Note: skipped line 6: not a valid record
Note: skipped line 11: the last line is incomplete (the program was stopped while writing it)
Note: passed over 1 record of a kind this version does not know
)";

QJsonObject ParsedObject(const std::string& text) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

TEST(LogSummary, TextSaysWhatASmallLogHolds) {
  TempDir dir;
  const std::string path = dir.Write("downloads.jsonl", kSmallLog);
  EXPECT_EQ(SummaryText(SummariseLog(path)), "Log: " + path + "\n" + kSmallLogSummary);
}

TEST(LogSummary, JsonSaysTheSameInOneObject) {
  TempDir dir;
  const std::string json = SummaryJson(SummariseLog(dir.Write("downloads.jsonl", kSmallLog)));
  EXPECT_EQ(json.find('\n'), std::string::npos);
  const QJsonObject summary = ParsedObject(json);
  EXPECT_EQ(summary["records"], 8);
  EXPECT_EQ(summary["rounds"], 2);
  EXPECT_EQ(summary["sent"], 2);
  EXPECT_EQ(summary["failed"], 1);
  EXPECT_EQ(summary["unfinished"], 1);
  EXPECT_EQ(summary["slots"][1].toObject(), (QJsonObject{{"host", "line4"},
                                                         {"slot", 2},
                                                         {"slot_name", "right"},
                                                         {"port", "/dev/ttyUSB1"},
                                                         {"sent", 0},
                                                         {"failed", 1},
                                                         {"unfinished", 1}}));
  EXPECT_EQ(summary["files"][0]["file"], "/fw/modem-1.2.mot");
  EXPECT_EQ(summary["files"][0]["failed"], 1);
  EXPECT_EQ(summary["failures"][0]["board"], "SN-2");
  EXPECT_EQ(summary["failures"][0]["result"], "write_failed");
  EXPECT_EQ(summary["failures"][0]["reason"], "cannot write to /dev/ttyUSB1:\nInput/output error");
  EXPECT_EQ(summary["unfinished_downloads"][0]["board"], "SN-4");
  EXPECT_FALSE(summary["unfinished_downloads"][0].toObject().contains("result"));
  EXPECT_EQ(summary["torn_last_line"], 11);
  EXPECT_EQ(summary["unknown_records"], 1);
  EXPECT_EQ(summary["invalid_lines"], (QJsonArray{6}));
  EXPECT_EQ(summary["notes"][1],
            "skipped line 11: the last line is incomplete (the program was stopped while writing "
            "it)");
}

// Records as the front ends write them, read back: the field names agree, a
// start pairs with its end, and long lists are cut with the count of the rest.
TEST(LogSummary, ReadsTheRecordsTheLogWrites) {
  TempDir dir;
  const std::string path = (dir.Path() / "downloads.jsonl").string();
  LogOpening opening = DownloadLog::Open(path);
  ASSERT_TRUE(opening.log) << opening.failure;
  DownloadLog& log = *opening.log;

  DownloadStart start;
  start.sessionId = NewLogId();
  start.slotName = "bench";
  start.port = "/dev/ttyACM0";
  start.file = "/fw/modem.mot";
  start.fileSha256 = std::string(64, 'c');
  constexpr int kFailures = 12;
  for (int round = 1; round <= kFailures + 2; ++round) {
    start.downloadId = NewLogId();
    start.round = round;
    start.board = "SN-" + std::to_string(round);
    ASSERT_FALSE(log.Append(StartRecord(start)));
    if (round == kFailures + 2) break;  // killed during the last board
    const DownloadEnd end =
        round == 1 ? DownloadEnd{DownloadResult::Sent, "", 5022, 81, 1620}
                   : DownloadEnd{DownloadResult::NoProgrammer, "no answer to V", 0, 1, 300};
    ASSERT_FALSE(log.Append(EndRecord(start, end)));
  }

  const LogSummary summary = SummariseLog(path);
  EXPECT_EQ(summary.rounds, kFailures + 2);
  EXPECT_EQ(summary.total.sent, 1);
  EXPECT_EQ(summary.total.failed, kFailures);
  EXPECT_EQ(summary.total.unfinished, 1);
  ASSERT_EQ(summary.failures.size(), 10u);
  EXPECT_EQ(summary.failures.front().board, "SN-13");  // newest first
  EXPECT_EQ(summary.failures.back().board, "SN-4");
  ASSERT_EQ(summary.unfinished.size(), 1u);
  EXPECT_EQ(summary.unfinished[0].board, "SN-14");
  ASSERT_EQ(summary.perSlot.size(), 1u);
  EXPECT_EQ(summary.perSlot[0].port, "/dev/ttyACM0");
  EXPECT_TRUE(ReadingNotes(summary).empty());

  const std::string text = SummaryText(summary);
  EXPECT_NE(text.find("      no_programmer: no answer to V\n  and 2 more\n"), std::string::npos)
      << text;
  EXPECT_EQ(ParsedObject(SummaryJson(summary))["failures_not_listed"], 2);
}

TEST(LogSummary, AFileThatIsNoLogIsSaidToBeNone) {
  TempDir dir;
  std::string firmware;
  for (int line = 0; line < 13; ++line) firmware += "S20C00C000FFFFFFFFFFFFFFFF30\n";
  const LogSummary summary = SummariseLog(dir.Write("modem.mot", firmware));
  EXPECT_EQ(summary.reading.records, 0);
  const std::vector<std::string> notes = ReadingNotes(summary);
  ASSERT_EQ(notes.size(), 13u);
  EXPECT_EQ(notes[0], "skipped line 1: not a valid record");
  EXPECT_EQ(notes[9], "skipped line 10: not a valid record");
  EXPECT_EQ(notes[10], "skipped 2 more invalid lines");
  EXPECT_EQ(notes[12], "no record at all: this does not look like a download log");
}

TEST(LogSummary, ALogThatCannotBeReadSaysWhy) {
  TempDir dir;
  const std::string path = (dir.Path() / "missing.jsonl").string();
  const LogSummary summary = SummariseLog(path);
  const std::string failure = "cannot read the log " + path + ": No such file or directory";
  EXPECT_EQ(summary.reading.failure, failure);
  EXPECT_EQ(SummaryText(summary), failure + "\n");
  EXPECT_EQ(ParsedObject(SummaryJson(summary))["failure"], QString::fromStdString(failure));
}

}  // namespace
