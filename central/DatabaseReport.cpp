#include "central/DatabaseReport.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "central/Database.h"

namespace {

// The columns a report reads, in the order of their use below: only what
// costs the server nothing per row. The time comes as milliseconds since
// 1970 and is written here as the records write it (the record's own text
// only where the column could not hold it); the unit is its value's column.
constexpr const char* kColumns =
    "event, floor(extract(epoch FROM time) * 1000)::bigint, CASE WHEN time IS NULL THEN "
    "record->>'time' END, host, station, session_id, download_id, slot, slot_name, round, board, "
    "port, file, file_sha256, result, reason, attempt, usb_serial, unit";
constexpr std::size_t kColumnCount = 19;

// "2024-05-02T06:00:00.250Z" of milliseconds since 1970 (UTC), as a log's
// writer writes a time.
std::string RecordTime(std::int64_t milliseconds) {
  using namespace std::chrono;
  const sys_time<std::chrono::milliseconds> time{std::chrono::milliseconds{milliseconds}};
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::milliseconds> clock{time - day};
  char text[40];
  std::snprintf(
      text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
      static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

// One field of a row of COPY's text format: backslash escapes, \N for NULL.
std::optional<std::string> Unescaped(std::string_view field) {
  if (field == "\\N") return std::nullopt;
  if (field.find('\\') == std::string_view::npos) return std::string(field);
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char next = field[++i];
    switch (next) {
      case 't':
        text += '\t';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 'b':
        text += '\b';
        break;
      case 'f':
        text += '\f';
        break;
      case 'v':
        text += '\v';
        break;
      default:
        text += next;
        break;
    }
  }
  return text;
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

LogRecord RecordOf(const std::array<std::optional<std::string>, kColumnCount>& field) {
  const auto text = [&](std::size_t column) { return field[column].value_or(""); };
  const auto number = [&](std::size_t column) {
    return field[column] ? std::atoi(field[column]->c_str()) : 0;
  };
  LogRecord record;
  const std::string event = text(0);
  record.event = event == "start"      ? LogRecord::Event::Start
                 : event == "end"      ? LogRecord::Event::End
                 : event == "rejected" ? LogRecord::Event::Rejected
                                       : LogRecord::Event::Other;
  record.time = field[1] ? RecordTime(std::stoll(*field[1])) : text(2);
  record.host = text(3);
  record.station = text(4);
  record.sessionId = text(5);
  record.downloadId = text(6);
  record.slot = number(7);
  record.slotName = text(8);
  record.round = number(9);
  record.board = field[10];
  record.port = text(11);
  record.file = text(12);
  record.fileSha256 = text(13);
  record.result = text(14);
  record.reason = text(15);
  // Records written before attempts were counted are first attempts.
  record.attempt = field[16] ? number(16) : 1;
  record.usbSerial = text(17);
  record.unit = field[18];
  return record;
}

}  // namespace

RecordSource DatabaseRecords(Database& database, const RecordFilter& filter) {
  return [&database, query = Query(database, filter)](const auto& onRecord) {
    LogReading reading;
    std::array<std::optional<std::string>, kColumnCount> fields;
    reading.failure = database.CopyOut(query, [&](std::string_view row) {
      std::size_t column = 0;
      for (std::size_t start = 0; column < kColumnCount; ++column) {
        const std::size_t tab = row.find('\t', start);
        fields[column] = Unescaped(row.substr(start, tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
      }
      ++reading.records;
      onRecord(RecordOf(fields));
    });
    return reading;
  };
}
