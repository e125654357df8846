#include "central/DatabaseReport.h"

#include <array>

#include "central/Database.h"

namespace {

// The columns a report reads, in the order of their use below. The time is
// written as the records write it; a record's attempt and unit value are read
// as a log's reader reads them.
constexpr const char* kColumns =
    "event, coalesce(to_char(time AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), "
    "record->>'time'), host, station, session_id, download_id, slot, slot_name, round, board, "
    "port, file, file_sha256, result, reason, record_id, coalesce(attempt, 1), usb_serial, "
    "CASE WHEN jsonb_typeof(record->'unit'->'value') = 'string' THEN record->'unit'->>'value' "
    "WHEN jsonb_typeof(record->'unit') = 'object' THEN '' END";
constexpr std::size_t kColumnCount = 19;

// One field of a row of COPY's text format: backslash escapes, \N for NULL.
std::optional<std::string> Unescaped(std::string_view field) {
  if (field == "\\N") return std::nullopt;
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
  record.time = text(1);
  record.host = text(2);
  record.station = text(3);
  record.sessionId = text(4);
  record.downloadId = text(5);
  record.slot = number(6);
  record.slotName = text(7);
  record.round = number(8);
  record.board = field[9];
  record.port = text(10);
  record.file = text(11);
  record.fileSha256 = text(12);
  record.result = text(13);
  record.reason = text(14);
  record.recordId = text(15);
  record.attempt = number(16);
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
