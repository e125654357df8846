/*
 * Tests the summarising of a JSON-lines download log. The summary holds record and round counts,
 * per-slot and per-file tables of sent, failed and unfinished boards, newest-first lists of
 * failures and unfinished downloads, and notes about lines that were skipped. It is rendered both
 * by SummaryText and by SummaryJson as a single-line object. Most tests write a log into a TempDir
 * and pass its path to SummariseLog. Others feed records through SummariseRecords, read a failing
 * stdio stream with ReadLogStream, or ask LastRoundInLog for a host's highest round.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "log/DownloadLog.h"
#include "log/DownloadRecord.h"
#include "log/LastRound.h"
#include "log/LogReader.h"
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

Started but never ended, newest first:
  2026-12-13T03:20:00.002Z  slot 2 right  /dev/ttyUSB1  round 2  board SN-4  /fw/modem-1.3.mot
      never ended: the program was stopped during the download, or is still running

Note: skipped line 6: not a valid record
Note: skipped line 11: the last line is incomplete (the program was stopped while writing it)
Note: passed over 1 record of a kind this version does not know
)";

// Invalid JSON gives Qt's null document, whose object() is empty, so a bad summary fails the field
// checks instead of crashing.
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
  // The output must stay on one line, so the newline inside the failure reason has to come out
  // escaped.
  EXPECT_EQ(json.find('\n'), std::string::npos);
  const QJsonObject summary = ParsedObject(json);
  EXPECT_EQ(summary["records"], 8);
  EXPECT_EQ(summary["rounds"], 2);
  EXPECT_EQ(summary["sent"], 2);
  EXPECT_EQ(summary["failed"], 1);
  EXPECT_EQ(summary["unfinished"], 1);
  // Index 1 is slot 2, because slots are listed in slot order here; each slot entry also carries
  // its host.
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
  // Unlike the text, the JSON keeps the reason exactly as logged, newline included.
  EXPECT_EQ(summary["failures"][0]["reason"], "cannot write to /dev/ttyUSB1:\nInput/output error");
  EXPECT_EQ(summary["unfinished_downloads"][0]["board"], "SN-4");
  // A download that never ended has no result key at all, rather than an empty one.
  EXPECT_FALSE(summary["unfinished_downloads"][0].toObject().contains("result"));
  // This is the line number of the incomplete last line, counted from 1 with the blank line
  // included.
  EXPECT_EQ(summary["torn_last_line"], 11);
  EXPECT_EQ(summary["unknown_records"], 1);
  EXPECT_EQ(summary["invalid_lines"], (QJsonArray{6}));
  // The notes carry the same wording as the text output, without its "Note: " prefix.
  EXPECT_EQ(summary["notes"][1],
            "skipped line 11: the last line is incomplete (the program was stopped while writing "
            "it)");
}

// A round is a round number of one session of one host: the slots of a round
// count it once, however their records mingle with other sessions' and
// hosts', and a round that a slot comes back to is no new one.
TEST(LogSummary, CountsEachRoundOfEachSessionOfEachHostOnce) {
  // Each entry is one start record, keyed by host, session, slot and round.
  struct Start {
    const char* host;
    const char* session;
    int slot;
    int round;
  };
  // Records of different hosts and sessions interleave here. The seventh start brings line4 s1
  // slot 1 back to round 1, which must not count as a new round.
  const Start starts[] = {
      {"line4", "s1", 1, 1}, {"line4", "s2", 1, 1}, {"line4", "s1", 2, 1}, {"line5", "s1", 1, 1},
      {"line4", "s1", 1, 2}, {"line4", "s2", 2, 1}, {"line4", "s1", 1, 1}, {"line5", "s1", 2, 2},
  };
  std::vector<LogRecord> records;
  for (const Start& start : starts) {
    LogRecord& record = records.emplace_back();
    record.event = LogRecord::Event::Start;
    // Both fields get the same name, so host and station agree.
    record.host = record.station = start.host;
    record.sessionId = start.session;
    record.slot = start.slot;
    record.round = start.round;
    // records.size() already includes the new element, so the ids run d1 to d8 and each start is
    // its own download.
    record.downloadId = "d" + std::to_string(records.size());
  }
  // The reader is handed the onRecord callback and feeds it every record. It returns a default
  // LogReading, which means nothing was skipped and nothing failed.
  const LogSummary summary = SummariseRecords("records", [&](const auto& onRecord) {
    for (const LogRecord& record : records) onRecord(record);
    return LogReading{};
  });
  // line4 s1 rounds 1 and 2, line4 s2 round 1, line5 s1 rounds 1 and 2.
  EXPECT_EQ(summary.rounds, 5);
  // The two distinct hosts are line4 and line5.
  EXPECT_EQ(summary.hosts, 2);
}

// Records as the front ends write them, read back: the field names agree, a
// start pairs with its end, and long lists are cut with the count of the rest.
TEST(LogSummary, ReadsTheRecordsTheLogWrites) {
  TempDir dir;
  const std::string path = (dir.Path() / "downloads.jsonl").string();
  // Open yields either a log or a failure text explaining why it could not be opened.
  LogOpening opening = DownloadLog::Open(path);
  ASSERT_TRUE(opening.log) << opening.failure;
  DownloadLog& log = *opening.log;

  DownloadStart start;
  start.sessionId = NewLogId();
  start.slotName = "bench";
  start.port = "/dev/ttyACM0";
  start.file = "/fw/modem.mot";
  // This is 64 characters, the length of a hex SHA-256 digest.
  start.fileSha256 = std::string(64, 'c');
  constexpr int kFailures = 12;
  // Rounds run 1 to 14: round 1 is sent, rounds 2 to 13 fail (12 failures), and round 14 gets only
  // a start.
  for (int round = 1; round <= kFailures + 2; ++round) {
    start.downloadId = NewLogId();
    start.round = round;
    start.board = "SN-" + std::to_string(round);
    // Append returns a false value on success, so any true value stops the test.
    ASSERT_FALSE(log.Append(StartRecord(start)));
    if (round == kFailures + 2) break;  // killed during the last board
    const DownloadOutcome end =
        round == 1 ? DownloadOutcome{DownloadResult::Sent, "", 5022, 81, 1620}
                   : DownloadOutcome{DownloadResult::NoProgrammer, "no answer to V", 0, 1, 300};
    ASSERT_FALSE(log.Append(EndRecord(start, end)));
  }

  const LogSummary summary = SummariseLog(path);
  EXPECT_EQ(summary.rounds, kFailures + 2);
  EXPECT_EQ(summary.total.sent, 1);
  EXPECT_EQ(summary.total.failed, kFailures);
  EXPECT_EQ(summary.total.unfinished, 1);
  // Failures are listed up to 10, newest first: rounds 13 down to 4. Rounds 2 and 3 remain counted
  // but unlisted.
  ASSERT_EQ(summary.failures.size(), 10u);
  EXPECT_EQ(summary.failures.front().board, "SN-13");  // newest first
  EXPECT_EQ(summary.failures.back().board, "SN-4");
  ASSERT_EQ(summary.unfinished.size(), 1u);
  EXPECT_EQ(summary.unfinished[0].board, "SN-14");
  ASSERT_EQ(summary.perSlot.size(), 1u);
  EXPECT_EQ(summary.perSlot[0].port, "/dev/ttyACM0");
  // Every line was written by DownloadLog itself, so nothing should have been skipped.
  EXPECT_TRUE(ReadingNotes(summary).empty());

  const std::string text = SummaryText(summary);
  // The result prints in snake case under its board, followed by "and 2 more" for the 12 - 10
  // unlisted failures.
  EXPECT_NE(text.find("      no_programmer: no answer to V\n  and 2 more\n"), std::string::npos)
      << text;
  // The JSON form carries the same 12 - 10 remainder as a number.
  EXPECT_EQ(ParsedObject(SummaryJson(summary))["failures_not_listed"], 2);
}

TEST(LogSummary, AFileThatIsNoLogIsSaidToBeNone) {
  TempDir dir;
  std::string firmware;
  // These are 13 identical S-record lines, none of which parses as a JSON record.
  for (int line = 0; line < 13; ++line) firmware += "S20C00C000FFFFFFFFFFFFFFFF30\n";
  const LogSummary summary = SummariseLog(dir.Write("modem.mot", firmware));
  EXPECT_EQ(summary.reading.records, 0);
  const std::vector<std::string> notes = ReadingNotes(summary);
  // There are 13 notes: ten per-line notes, the "2 more" summary at index 10, an entry at index 11
  // that is not checked here, and the verdict at index 12.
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
  // The reason is the system's text for a missing file.
  const std::string failure = "cannot read the log " + path + ": No such file or directory";
  EXPECT_EQ(summary.reading.failure, failure);
  // Without a readable log, the text is only the failure line, with no "Log:" header.
  EXPECT_EQ(SummaryText(summary), failure + "\n");
  EXPECT_EQ(ParsedObject(SummaryJson(summary))["failure"], QString::fromStdString(failure));
}

// A record of slot 1 in session s1: `event` and `id`, with what `more` adds.
std::string Record(const std::string& event, const std::string& id, int round,
                   const std::string& more = {}) {
  // The round number doubles as the last digit of the seconds, so rounds 0 to 9 give valid,
  // ordered timestamps. `more` is spliced in before the closing brace, so it must start with a
  // comma.
  return R"({"time":"2026-12-13T03:14:4)" + std::to_string(round) + R"(.000Z","event":")" + event +
         R"(","host":"line4","slot":1,"slot_name":"left","round":)" + std::to_string(round) +
         R"(,"port":"/dev/ttyUSB0","file":"/fw/m.mot","file_sha256":"ab","session_id":"s1","download_id":")" +
         id + "\"" + more + "}\n";
}

// Where a start has no end, the log tells why when it can: a slot that went
// on in the same run did not stop, its end record could not be written. An
// end without its start is no board, and is said.
TEST(LogSummary, SaysWhichEndsCouldNotBeWrittenAndCountsEndsWithoutStartApart) {
  TempDir dir;
  const std::string sent = R"(,"result":"sent","reason":"")";
  const std::string path = dir.Write(
      "downloads.jsonl", Record("end", "d0", 1, sent) + R"({"event":"end","result":"sent"})" +
                             "\n" + Record("start", "d1", 2) + Record("start", "d2", 3) +
                             Record("end", "d2", 3, sent) + Record("start", "d3", 4));
  const LogSummary summary = SummariseLog(path);
  EXPECT_EQ(summary.total.sent, 1);
  EXPECT_EQ(summary.total.unfinished, 2);
  EXPECT_EQ(summary.endsNotWritten, 1);
  EXPECT_EQ(summary.endsWithoutStart, 1);
  ASSERT_EQ(summary.unfinished.size(), 2u);
  // Newest first: d3 is the last record of the log, so it may simply have been stopped.
  EXPECT_EQ(summary.unfinished[0].reason,
            "never ended: the program was stopped during the download, or is still running");
  // For d1, slot 1 later started round 3 in the same session, so the slot did not stop and only
  // d1's end record was lost.
  EXPECT_EQ(summary.unfinished[1].reason,
            "end record could not be written: slot 1 went on to round 3 of the same run");

  const std::string text = SummaryText(summary);
  EXPECT_NE(text.find("Boards: 1 sent, 0 failed, 2 unfinished (1 whose end record could not be "
                      "written)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("round 2  /fw/m.mot\n      end record could not be written: slot 1 went on "
                      "to round 3 of the same run\n"),
            std::string::npos)
      << text;
  // The Boards line adds a parenthesis only for ends that could not be written, never for the
  // never-ended kind.
  EXPECT_EQ(text.find("program was stopped during the download, or is still running):"),
            std::string::npos);
  EXPECT_NE(text.find("Note: skipped line 2: not a valid record\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Note: 1 end record without its start record, not counted as a board"),
            std::string::npos)
      << text;
  const QJsonObject json = ParsedObject(SummaryJson(summary));
  EXPECT_EQ(json["ends_not_written"], 1);
  EXPECT_EQ(json["ends_without_start"], 1);
  EXPECT_EQ(json["unfinished_downloads"][1]["reason"],
            "end record could not be written: slot 1 went on to round 3 of the same run");
}

// No line is held beyond the bound, and a read that fails mid-log is a
// failure, never the end of the log.
TEST(LogSummary, LongLinesArePassedOverAndAFailedReadIsAFailure) {
  TempDir dir;
  const std::string sent = R"(,"result":"sent","reason":"")";
  const std::string path =
      dir.Write("downloads.jsonl", Record("start", "d1", 1) + std::string(3 << 20, '{') + "\n" +
                                       Record("end", "d1", 1, sent) + std::string(2 << 20, 'x'));
  const LogSummary summary = SummariseLog(path);
  // The start and end of d1 still pair across the skipped 3 MiB line.
  EXPECT_EQ(summary.reading.records, 2);
  EXPECT_EQ(summary.total.sent, 1);
  EXPECT_EQ(summary.reading.overlongLineCount, 2);
  EXPECT_EQ(summary.reading.invalidLines, std::vector<std::int64_t>{2});
  EXPECT_EQ(summary.reading.tornLastLine, 4);
  const std::vector<std::string> notes = ReadingNotes(summary);
  // 1048576 is 1 << 20, the longest line the reader holds.
  EXPECT_NE(std::find(notes.begin(), notes.end(),
                      "2 lines longer than 1048576 characters passed over unread: no record is "
                      "that long"),
            notes.end());

  // A source that gives one record, then fails.
  struct Source {
    std::string text;
    bool given = false;
  } source{Record("start", "d1", 1)};
  // Only the read hook is given; the write, seek and close hooks are null.
  const cookie_io_functions_t functions{
      [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
        auto& from = *static_cast<Source*>(cookie);
        // A second read sets errno to EIO and returns -1, a read error that is not end of file.
        if (from.given) {
          errno = EIO;
          return -1;
        }
        from.given = true;
        // The first read copies at most `size` bytes; the record here is shorter than any stdio
        // buffer, so it arrives whole.
        const std::size_t count = std::min(size, from.text.size());
        std::copy_n(from.text.data(), count, buffer);
        return static_cast<ssize_t>(count);
      },
      nullptr, nullptr, nullptr};
  // fopencookie is a glibc extension that wraps the hooks above in a FILE.
  std::FILE* failing = fopencookie(&source, "r", functions);
  ASSERT_NE(failing, nullptr);
  std::int64_t seen = 0;
  const LogReading reading =
      ReadLogStream(failing, "line4.jsonl", [&](const LogRecord&) { ++seen; });
  std::fclose(failing);
  // The message names the stream as given and adds the system's text for EIO.
  EXPECT_EQ(reading.failure, "cannot read the log line4.jsonl: Input/output error");
}

// A station's next round goes on after the highest round the log holds for
// its host: other hosts' rounds, and words inside a value, do not count.
TEST(LastRound, IsTheHighestOfTheHost) {
  TempDir dir;
  const std::string path = dir.Write("log.jsonl",
                                     R"({"event":"start","host":"line4","round":7,"download_id":"a"}
{"event":"start","host":"line5","round":99,"download_id":"b"}
{"event":"end","host":"line4","round":3,"reason":"\"host\":\"line4\",\"round\":500","download_id":"c"}
{"event":"start","host":"line4x","round":80,"download_id":"d"}
not a record
{"event":"start","host":"line4","round":12,"downl)");
  // The answer is 12, from the cut-off last line; the 500 inside a reason and line4x's 80 do not
  // count.
  EXPECT_EQ(LastRoundInLog(path, "line4"), 12);
  EXPECT_EQ(LastRoundInLog(path, "line5"), 99);
  // A host absent from the log gives 0, and so does a missing file.
  EXPECT_EQ(LastRoundInLog(path, "line6"), 0);
  EXPECT_EQ(LastRoundInLog((dir.Path() / "missing.jsonl").string(), "line4"), 0);
}

}  // namespace
