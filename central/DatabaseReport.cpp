#include "central/DatabaseReport.h"

#include <chrono>

#include "central/CopyBinaryRow.h"
#include "central/Database.h"

namespace {

// The columns a report reads, in the order of their use below: only what
// costs the server nothing per row, sent in the types' binary form (no text
// to make on the server, nor escapes to undo here). The record's own text of
// its time only where the column could not hold it; the unit is its value's
// column.
constexpr const char* kColumns =
    "event, time, CASE WHEN time IS NULL THEN record->>'time' END, host, station, session_id, "
    "download_id, slot, slot_name, round, board, port, file, file_sha256, result, reason, attempt, "
    "usb_serial, unit";
constexpr int kColumnCount = 19;

// Digits of `value` into `to`, `count` of them, leading zeros kept.
void PutDigits(char* to, int count, std::int64_t value) {
  for (int digit = count - 1; digit >= 0; --digit, value /= 10) {
    to[digit] = static_cast<char>('0' + value % 10);
  }
}

// "2024-05-02T06:00:00.250Z" of milliseconds since 1970 (UTC), as a log's
// writer writes a time, into `text` (whose room a million records reuse).
void WriteRecordTime(std::int64_t milliseconds, std::string& text) {
  using namespace std::chrono;
  constexpr std::int64_t kDay = 86400000;
  const std::int64_t day = milliseconds / kDay - (milliseconds % kDay < 0 ? 1 : 0);
  const year_month_day date{sys_days{days{day}}};
  std::int64_t clock = milliseconds - day * kDay;
  char made[] = "0000-00-00T00:00:00.000Z";
  PutDigits(made, 4, static_cast<int>(date.year()));
  PutDigits(made + 5, 2, static_cast<unsigned>(date.month()));
  PutDigits(made + 8, 2, static_cast<unsigned>(date.day()));
  PutDigits(made + 11, 2, clock / 3600000);
  PutDigits(made + 14, 2, clock / 60000 % 60);
  PutDigits(made + 17, 2, clock / 1000 % 60);
  PutDigits(made + 20, 3, clock % 1000);
  text.assign(made, sizeof made - 1);
}

std::string Literal(Database& database, const std::string& text) {
  char* quoted = PQescapeLiteral(database.Connection(), text.c_str(), text.size());
  if (quoted == nullptr) return "NULL";
  std::string literal = quoted;
  PQfreemem(quoted);
  return literal;
}

std::string Query(Database& database, const RecordFilter& filter) {
  std::string where;
  const auto add = [&](const std::string& condition) {
    where += (where.empty() ? " WHERE " : " AND ") + condition;
  };
  if (!filter.station.empty()) add("station = " + Literal(database, filter.station));
  if (!filter.since.empty()) add("time >= " + Literal(database, filter.since));
  if (!filter.until.empty()) add("time < " + Literal(database, filter.until));
  return std::string("SELECT ") + kColumns + " FROM qz20_records" + where + " ORDER BY id";
}

LogRecord::Event EventOf(std::string_view event) {
  return event == "start"      ? LogRecord::Event::Start
         : event == "end"      ? LogRecord::Event::End
         : event == "rejected" ? LogRecord::Event::Rejected
                               : LogRecord::Event::Other;
}

// A row's fields into `record`, in place: a report's million rows reuse one
// record's strings rather than make their own.
void FillRecord(CopyBinaryRow& row, LogRecord& record) {
  const auto text = [&](std::string& to) {
    const std::optional<std::string_view> field = row.Next();
    to.assign(field ? *field : std::string_view{});
  };
  const auto optionalText = [&](std::optional<std::string>& to) {
    const std::optional<std::string_view> field = row.Next();
    if (!field) {
      to.reset();
    } else if (to) {
      to->assign(*field);
    } else {
      to.emplace(*field);
    }
  };
  record.event = EventOf(row.Next().value_or(""));
  const std::optional<std::int64_t> time = row.NextInt64();
  const std::optional<std::string_view> timeText = row.Next();
  if (time) {
    WriteRecordTime(UnixMilliseconds(*time), record.time);
  } else {
    record.time.assign(timeText.value_or(""));
  }
  text(record.host);
  text(record.station);
  text(record.sessionId);
  text(record.downloadId);
  record.slot = row.NextInt32().value_or(0);
  text(record.slotName);
  record.round = row.NextInt32().value_or(0);
  optionalText(record.board);
  text(record.port);
  text(record.file);
  text(record.fileSha256);
  text(record.result);
  text(record.reason);
  // Records written before attempts were counted are first attempts.
  record.attempt = row.NextInt32().value_or(1);
  text(record.usbSerial);
  optionalText(record.unit);
}

}  // namespace

RecordSource DatabaseRecords(Database& database, const RecordFilter& filter) {
  return [&database, query = Query(database, filter)](const auto& onRecord) {
    LogReading reading;
    // The report's one long query gains nothing from compiling its plan.
    if (Database::Result jit = database.Run("SET jit = off"); !jit.Ok()) {
      reading.failure = jit.failure;
      return reading;
    }
    CopyBinaryRow row;
    LogRecord record;
    reading.failure = database.CopyOut(
        query,
        [&](std::string_view piece) {
          if (!row.Read(piece) || row.FieldCount() != kColumnCount) return;
          FillRecord(row, record);
          ++reading.records;
          onRecord(record);
        },
        Database::CopyFormat::Binary);
    return reading;
  };
}
