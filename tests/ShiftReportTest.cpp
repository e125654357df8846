// The shift report over a small log of two stations: boards with retries,
// a rejection, a board still held, a board scanned again on another station.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "log/LogRecord.h"
#include "log/LogSummary.h"
#include "log/ShiftReport.h"
#include "log/TimeRange.h"

namespace {

// One log line before it becomes JSON. The result is read only for end events.
struct Line {
  const char* time;
  const char* event;
  const char* host;
  const char* session;
  const char* id;
  int slot;
  const char* board;
  int attempt;
  const char* result;  // for an end
};

// line4: slot 1 "A" on programmer U1, slot 2 "B" on U2; line5: slot 1 with no
// serial number known.
std::string JsonOf(const Line& line) {
  // The host decides slot names and programmer serials, so line5 records get slot name "slot 1"
  // and a null usb_serial, which the report files under "(unknown)".
  const std::string host = line.host;
  const bool line4 = host == "line4";
  // Every record gets the same file and digest, so the report has a single file group. The port
  // follows the slot, so slot 1 is /dev/ttyUSB0.
  QJsonObject object{
      {"time", line.time},
      {"event", line.event},
      {"host", line.host},
      {"session_id", line.session},
      {"download_id", line.id},
      {"slot", line.slot},
      {"slot_name", line4 ? (line.slot == 1 ? "A" : "B") : "slot 1"},
      {"round", 1},
      {"board", line.board},
      {"attempt", line.attempt},
      {"port", "/dev/ttyUSB" + QString::number(line.slot - 1)},
      {"usb_serial", line4 ? QJsonValue(line.slot == 1 ? "U1" : "U2") : QJsonValue()},
      {"file", "/fw/m.mot"},
      {"file_sha256", "aaaaaaaaaaaabbbb"}};
  // Only end events carry a result and a reason, and the reason is empty for a sent board.
  if (std::string(line.event) == "end") {
    object["result"] = line.result;
    object["reason"] = std::string(line.result) == "sent" ? "" : "it went wrong";
  }
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Nineteen lines over three sessions. SN-2 fails twice on line4 slot 2, is sent at attempt 3, and
// is then sent again on line5. SN-3 is interrupted and then rejected. SN-5 ends with port_error
// and nothing after it.
const std::vector<Line> kShift = {
    {"2026-12-13T05:00:00.000Z", "start", "line4", "s0", "d0", 1, "SN-0", 1, ""},
    {"2026-12-13T05:01:00.000Z", "end", "line4", "s0", "d0", 1, "SN-0", 1, "sent"},
    {"2026-12-13T06:00:00.000Z", "start", "line4", "s1", "d1", 1, "SN-1", 1, ""},
    {"2026-12-13T06:00:00.001Z", "start", "line4", "s1", "d2", 2, "SN-2", 1, ""},
    {"2026-12-13T06:00:30.000Z", "end", "line4", "s1", "d2", 2, "SN-2", 1, "write_failed"},
    {"2026-12-13T06:01:00.000Z", "end", "line4", "s1", "d1", 1, "SN-1", 1, "sent"},
    {"2026-12-13T06:02:00.000Z", "start", "line4", "s1", "d3", 2, "SN-2", 2, ""},
    {"2026-12-13T06:02:01.000Z", "end", "line4", "s1", "d3", 2, "SN-2", 2, "no_programmer"},
    {"2026-12-13T06:03:00.000Z", "start", "line4", "s1", "d4", 2, "SN-2", 3, ""},
    {"2026-12-13T06:04:00.000Z", "end", "line4", "s1", "d4", 2, "SN-2", 3, "sent"},
    {"2026-12-13T06:05:00.000Z", "start", "line4", "s1", "d5", 1, "SN-3", 1, ""},
    {"2026-12-13T06:05:30.000Z", "end", "line4", "s1", "d5", 1, "SN-3", 1, "interrupted"},
    {"2026-12-13T06:06:00.000Z", "rejected", "line4", "s1", "d5", 1, "SN-3", 1, ""},
    {"2026-12-13T07:00:00.000Z", "start", "line4", "s1", "d6", 1, "SN-4", 1, ""},
    {"2026-12-13T07:00:00.001Z", "start", "line4", "s1", "d7", 2, "SN-5", 1, ""},
    {"2026-12-13T07:01:00.000Z", "end", "line4", "s1", "d6", 1, "SN-4", 1, "sent"},
    {"2026-12-13T07:01:00.001Z", "end", "line4", "s1", "d7", 2, "SN-5", 1, "port_error"},
    {"2026-12-13T08:00:00.000Z", "start", "line5", "s2", "d8", 1, "SN-2", 1, ""},
    {"2026-12-13T08:01:00.000Z", "end", "line5", "s2", "d8", 1, "SN-2", 1, "sent"},
};

// A line that fails to parse is flagged and left out, which would throw off every figure below.
std::vector<LogRecord> Records() {
  std::vector<LogRecord> records;
  for (const Line& line : kShift) {
    const std::optional<LogRecord> record = ParseLogRecord(JsonOf(line));
    EXPECT_TRUE(record) << JsonOf(line);
    if (record) records.push_back(*record);
  }
  return records;
}

std::int64_t Ms(const char* time) {
  return QDateTime::fromString(time, Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// The five counts of a ShiftCounts plus its yield as text, so that each figure gets its own EXPECT
// and a failure names the one that differs.
struct Figures {
  std::int64_t sent, rejected, held, attempts, firstPass;
  const char* yield;
};

Figures FiguresOf(const ShiftCounts& counts) {
  // The yield text lives in a static string so the returned pointer outlives the call. Each call
  // overwrites it, so a Figures must be checked before the next call. A negative yield shows as
  // "-", and any other has one decimal, such as 4 of 6 as "66.7".
  static std::string yield;
  yield = counts.FirstPassYield() < 0
              ? "-"
              : QString::number(counts.FirstPassYield(), 'f', 1).toStdString();
  return {counts.sent,     counts.rejected,  counts.held,
          counts.attempts, counts.firstPass, yield.c_str()};
}

void ExpectFigures(const ShiftCounts& counts, const Figures& expected) {
  const Figures got = FiguresOf(counts);
  EXPECT_EQ(got.sent, expected.sent);
  EXPECT_EQ(got.rejected, expected.rejected);
  EXPECT_EQ(got.held, expected.held);
  EXPECT_EQ(got.attempts, expected.attempts);
  EXPECT_EQ(got.firstPass, expected.firstPass);
  EXPECT_STREQ(got.yield, expected.yield);
}

// The group of that name; a slot's name begins with its station only when the
// records in range come from several stations (a record without a station is
// its host's).
const ShiftGroup* Group(const std::vector<ShiftGroup>& groups, const std::string& name) {
  for (const ShiftGroup& group : groups) {
    // Matching either the name or "line4 " plus it covers both forms. "since the shift began"
    // holds line5 records, so names carry the station, while "until 06:30" holds only line4 and
    // names read like "slot 1 A".
    if (group.name == name || "line4 " + group.name == name) return &group;
  }
  // A missing group fails the test and returns null, which the loop below checks before use.
  ADD_FAILURE() << "no group " << name;
  return nullptr;
}

// A table of expected figures: boards count once however many attempts they
// took, where their last attempt ran; the yield is boards sent at attempt 1
// over boards sent or rejected.
TEST(ShiftReport, CountsBoardsNotAttempts) {
  const struct {
    const char* name;
    const char* since;  // as the records write their time; empty: none
    const char* until;
    Figures total;
    Figures slot1;  // line4 slot 1 A
    // Whole log: SN-2 is counted once for its line4 run and once for its line5 run. Sent SN-0,
    // SN-1, SN-2 twice and SN-4 make 5, with SN-3 rejected and SN-5 held. Nine download ids are
    // the attempts. First pass SN-0, SN-1, SN-4 and SN-2 on line5 gives 4 over 6 = 66.7.
    Figures slot2;  // line4 slot 2 B
  } cases[] = {
      {"the whole log",
       "",
       "",
       {5, 1, 1, 9, 4, "66.7"},
       {3, 1, 0, 4, 3, "75.0"},
       {1, 0, 1, 4, 0, "0.0"}},
      {"since the shift began",
       "2026-12-13T06:00:00.000Z",
       "",
       {4, 1, 1, 8, 3, "60.0"},
       {2, 1, 0, 3, 2, "66.7"},
       {1, 0, 1, 4, 0, "0.0"}},
      {"until 06:30",
       "",
       "2026-12-13T06:30:00.000Z",
       {3, 1, 0, 6, 2, "50.0"},
       {2, 1, 0, 3, 2, "66.7"},
       {1, 0, 0, 3, 0, "0.0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Since 06:00 drops SN-0's two records: sent 4, attempts 8, first pass 3 of 5 = 60.0. Until
    // 06:30 drops SN-4, SN-5 and line5: sent 3, rejected 1, first pass 2 of 4 = 50.0.
    const RecordFilter filter{{}, c.since, c.until};
    std::vector<LogRecord> records;
    for (const LogRecord& record : Records()) {
      if (filter.Admits(record)) records.push_back(record);
    }
    // Empty options give the default report.
    const ShiftReport report = ReportShift(records, {});
    ExpectFigures(report.total, c.total);
    if (const ShiftGroup* slot = Group(report.perSlot, "line4 slot 1 A")) {
      ExpectFigures(slot->counts, c.slot1);
    }
    if (const ShiftGroup* slot = Group(report.perSlot, "line4 slot 2 B")) {
      ExpectFigures(slot->counts, c.slot2);
    }
  }
}

TEST(ShiftReport, GroupsByProgrammerAndFileAndSortsFailuresByCause) {
  const ShiftReport report = ReportShift(Records(), {});
  // U1 and U2 match line4's two slots. Line5's board has no serial and falls under "(unknown)" as
  // one sent first-pass board, giving 100.0.
  ExpectFigures(Group(report.perProgrammer, "U1")->counts, {3, 1, 0, 4, 3, "75.0"});
  ExpectFigures(Group(report.perProgrammer, "U2")->counts, {1, 0, 1, 4, 0, "0.0"});
  ExpectFigures(Group(report.perProgrammer, "(unknown)")->counts, {1, 0, 0, 1, 1, "100.0"});
  ASSERT_EQ(report.perFile.size(), 1u);
  // A file group is named by path, two spaces and the first 12 characters of the digest, which
  // here leaves out the trailing "bbbb".
  EXPECT_EQ(report.perFile[0].name, "/fw/m.mot  aaaaaaaaaaaa");
  ExpectFigures(report.perFile[0].counts, {5, 1, 1, 9, 4, "66.7"});

  const auto cause = [&](FailureCause c) {
    return report.failuresByCause[static_cast<std::size_t>(c)];
  };
  EXPECT_EQ(cause(FailureCause::Board), 1);      // write_failed
  EXPECT_EQ(cause(FailureCause::Equipment), 2);  // no_programmer, port_error
  EXPECT_EQ(cause(FailureCause::Operator), 1);   // interrupted
  EXPECT_EQ(cause(FailureCause::Other), 0);
  // Each end that is not sent is one failure, so the four causes add up to 4.
  EXPECT_EQ(report.failureCount, 4);
  ASSERT_EQ(report.failures.size(), 4u);
  // port_error at 07:01:00.001 is the newest failed end, and write_failed at 06:00:30 is the
  // oldest.
  EXPECT_EQ(report.failures.front().result, "port_error");  // newest first
  EXPECT_EQ(report.failures.back().result, "write_failed");

  ShiftOptions fewer;
  fewer.listedFailures = 2;
  // Capping the list keeps failureCount at 4 while failures holds only the 2 newest. The text then
  // says how many are shown of how many.
  const ShiftReport latest = ReportShift(Records(), fewer);
  EXPECT_EQ(latest.failureCount, 4);
  EXPECT_EQ(latest.failures.size(), 2u);
  EXPECT_NE(ShiftReportText(latest, false).find("(the latest 2 of 4; --all lists every one)"),
            std::string::npos);
}

// A board label appears once, with every attempt on any station, and what
// became of its last board.
TEST(ShiftReport, EveryBoardLabelOnceWithAllItsAttempts) {
  ShiftOptions options;
  options.boards = true;
  const ShiftReport report = ReportShift(Records(), options);
  std::vector<std::string> labels;
  for (const BoardHistory& board : report.boards) labels.push_back(board.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"SN-0", "SN-1", "SN-2", "SN-3", "SN-4", "SN-5"}));
  // SN-2's four attempts are three on line4 slot 2 and one on line5. firstTime is the start of d2
  // and lastTime the end of d8, across both stations.
  const BoardHistory& twice = report.boards[2];
  ASSERT_EQ(twice.attempts.size(), 4u);
  EXPECT_EQ(twice.slots, (std::vector<std::string>{"line4 slot 2 B", "line5 slot 1"}));
  EXPECT_EQ(twice.firstTime, "2026-12-13T06:00:00.001Z");
  EXPECT_EQ(twice.lastTime, "2026-12-13T08:01:00.000Z");
  EXPECT_EQ(twice.disposition, "sent");
  // The rejected record, not SN-3's earlier interrupted end, gives both its disposition and its
  // lastTime.
  EXPECT_EQ(report.boards[3].disposition, "rejected");
  EXPECT_EQ(report.boards[3].lastTime, "2026-12-13T06:06:00.000Z");
  // SN-5's last end is port_error with nothing after it, so it stays held.
  EXPECT_EQ(report.boards[5].disposition, "held");

  const std::string csv = ShiftReportCsv(report, true);
  EXPECT_NE(csv.find("SN-2,,4,sent,2026-12-13T06:00:00.001Z,2026-12-13T08:01:00.000Z,line4 slot 2 "
                     "B; line5 slot 1\n"),
            std::string::npos)
      << csv;
  const std::string counts = ShiftReportCsv(report, false);
  EXPECT_NE(counts.find("all,all,5,1,1,0,9,66.7\n"), std::string::npos) << counts;
  const QJsonObject json =
      QJsonDocument::fromJson(QByteArray::fromStdString(ShiftReportJson(report))).object();
  EXPECT_EQ(json["held"], 1);
  EXPECT_EQ(json["failures_by_cause"].toObject()["equipment"], 2);
  // The JSON lists 6 boards, one per label, although the counts above total 7 boards with SN-2
  // counted twice.
  EXPECT_EQ(json["boards"].toArray().size(), 6);
}

TEST(ShiftReport, ShiftTimes) {
  // A fixed now of 14:00 UTC makes relative spans exact: 8h gives 06:00, 90m gives 12:30, and 2d
  // gives two days earlier at 14:00.
  const QDateTime now = QDateTime::fromString("2026-12-13T14:00:00Z", Qt::ISODate);
  const struct {
    const char* text;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"2026-12-13T06:00:00Z", Ms("2026-12-13T06:00:00.000Z")},
      {"2026-12-13T06:00:00.500Z", Ms("2026-12-13T06:00:00.500Z")},
      {"8h", Ms("2026-12-13T06:00:00.000Z")},
      {"90m", Ms("2026-12-13T12:30:00.000Z")},
      {"2d", Ms("2026-12-11T14:00:00.000Z")},
      {"today", QDateTime(now.toLocalTime().date(), QTime(0, 0)).toMSecsSinceEpoch()},
      {"2026-12-13", QDateTime(QDate(2026, 12, 13), QTime(0, 0)).toMSecsSinceEpoch()},
      {"yesterday", std::nullopt},
      {"8 hours", std::nullopt},
      {"-8h", std::nullopt},
  };
  // "today" and a bare date give local midnight, so their expectations are built in local time. A
  // word, a spaced unit or a negative span gives no time at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseShiftTime(c.text, now), c.expected);
  }
  // A bound is compared with the records' times as text: it is written as theirs.
  EXPECT_EQ(RecordTimeText(Ms("2026-12-13T07:00:00.5+01:00")), "2026-12-13T06:00:00.500Z");
}

}  // namespace
