#include "central/DatabaseReport.h"

#include <charconv>
#include <chrono>

#include "central/CopyBinaryRow.h"
#include "central/Database.h"
#include "central/Schema.h"

namespace {

// What a report reads of each record: its report row (kept beside the
// record by the schema), sent in the types' binary form: no text to make on
// the server, nor escapes to undo here. The record's own text of its time
// only where the column could not hold it.
constexpr const char* kColumns = "time, time_text, fields";
constexpr int kColumnCount = 3;

// The fields of a report row, in the order the schema packs them: each as
// its length in bytes, a colon and its bytes, or "-" for NULL.
class PackedFields {
 public:
  explicit PackedFields(std::string_view packed) : rest_(packed) {}

  std::optional<std::string_view> Next() {
    if (rest_.empty() || rest_.front() == '-') {
      if (!rest_.empty()) rest_.remove_prefix(1);
      return std::nullopt;
    }
    std::size_t length = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), length);
    if (error != std::errc{} || end == rest_.data() + rest_.size() || *end != ':') {
      rest_ = {};
      return std::nullopt;
    }
    rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()) + 1);
    const std::string_view field = rest_.substr(0, length);
    rest_.remove_prefix(field.size());
    return field;
  }

  std::optional<int> NextNumber() {
    const std::optional<std::string_view> field = Next();
    int number = 0;
    if (!field ||
        std::from_chars(field->data(), field->data() + field->size(), number).ec != std::errc{}) {
      return std::nullopt;
    }
    return number;
  }

 private:
  std::string_view rest_;
};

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
  return std::string("SELECT ") + kColumns + " FROM qz20_report_rows" + where + " ORDER BY id";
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
  const std::optional<std::int64_t> time = row.NextInt64();
  const std::optional<std::string_view> timeText = row.Next();
  if (time) {
    WriteRecordTime(UnixMilliseconds(*time), record.time);
  } else {
    record.time.assign(timeText.value_or(""));
  }
  PackedFields fields(row.Next().value_or(""));
  const auto text = [&](std::string& to) { to.assign(fields.Next().value_or("")); };
  const auto optionalText = [&](std::optional<std::string>& to) {
    const std::optional<std::string_view> field = fields.Next();
    if (!field) {
      to.reset();
    } else if (to) {
      to->assign(*field);
    } else {
      to.emplace(*field);
    }
  };
  record.event = EventOf(fields.Next().value_or(""));
  text(record.host);
  text(record.station);
  text(record.sessionId);
  text(record.downloadId);
  record.slot = fields.NextNumber().value_or(0);
  text(record.slotName);
  record.round = fields.NextNumber().value_or(0);
  optionalText(record.board);
  text(record.port);
  text(record.file);
  text(record.fileSha256);
  text(record.result);
  text(record.reason);
  // Records written before attempts were counted are first attempts.
  record.attempt = fields.NextNumber().value_or(1);
  text(record.usbSerial);
  optionalText(record.unit);
}

// Why the database cannot give a report its rows, or nothing: a schema
// older than the report rows is brought up to date by `qz20-cli db init`.
std::string ReportRowsFailure(Database& database) {
  const Database::Result version = ReadSchemaVersion(database);
  if (!version.Ok()) return SchemaFailure(version);
  const std::string found = version.Text(0, 0);
  if (std::stoi(found) >= kReportRowsSchemaVersion) return {};
  return "the database's schema is version " + found + ", older than the report reads (" +
         std::to_string(kReportRowsSchemaVersion) +
         "): run qz20-cli db init to bring it up to date";
}

}  // namespace

RecordSource DatabaseRecords(Database& database, const RecordFilter& filter) {
  return [&database, query = Query(database, filter)](const auto& onRecord) {
    LogReading reading;
    reading.failure = ReportRowsFailure(database);
    if (!reading.failure.empty()) return reading;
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
