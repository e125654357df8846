#include "central/RecordRow.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

#include "log/JsonLine.h"
#include "log/RecordId.h"

namespace {

enum class Kind { Text, Integer, BigInteger, Time, Unit };

struct Column {
  const char* name;
  Kind kind;
};

// Every column but record_id and the record itself comes from the field of
// the same name.
constexpr Column kFields[] = {
    {"time", Kind::Time},         {"event", Kind::Text},
    {"host", Kind::Text},         {"station", Kind::Text},
    {"slot", Kind::Integer},      {"slot_name", Kind::Text},
    {"round", Kind::Integer},     {"board", Kind::Text},
    {"attempt", Kind::Integer},   {"unit", Kind::Unit},
    {"port", Kind::Text},         {"usb_serial", Kind::Text},
    {"file", Kind::Text},         {"file_sha256", Kind::Text},
    {"front_end", Kind::Text},    {"result", Kind::Text},
    {"reason", Kind::Text},       {"bytes", Kind::BigInteger},
    {"writes", Kind::BigInteger}, {"duration_ms", Kind::BigInteger},
    {"session_id", Kind::Text},   {"download_id", Kind::Text},
};

// jsonb takes no NUL character, and the server takes no text that is not
// UTF-8: such a value would stop every later record from being stored.
QString Storable(QString text) { return text.replace(QChar(0), QChar(0xFFFD)); }

std::optional<std::string> ValueOf(const QJsonValue& value, Kind kind) {
  switch (kind) {
    case Kind::Text:
      if (!value.isString()) return std::nullopt;
      return Storable(value.toString()).toStdString();
    case Kind::Integer:
    case Kind::BigInteger: {
      if (!value.isDouble()) return std::nullopt;
      const double number = value.toDouble();
      const double limit = kind == Kind::Integer ? std::numeric_limits<qint32>::max() : 9.0e15;
      if (number != static_cast<double>(static_cast<qint64>(number)) || number > limit ||
          number < -limit) {
        return std::nullopt;
      }
      return std::to_string(static_cast<qint64>(number));
    }
    case Kind::Unit:
      // A board's unit is an object; what was written into the board is its
      // value ("" when it is no text, as a log's reader takes it).
      if (!value.isObject()) return std::nullopt;
      return Storable(value["value"].toString()).toStdString();
    case Kind::Time: {
      const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
      if (!time.isValid()) return std::nullopt;
      return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
    }
  }
  return std::nullopt;
}

bool NeedsRewriting(std::string_view line) {
  if (line.find("\\u0000") != std::string_view::npos) return true;
  for (const char c : line) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

}  // namespace

const std::vector<std::string>& RecordColumns() {
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> names{"record_id"};
    for (const Column& column : kFields) names.emplace_back(column.name);
    names.emplace_back("record");
    return names;
  }();
  return columns;
}

std::optional<RecordRow> RecordRowOf(std::string_view line) {
  const std::optional<QJsonObject> parsed = RecordObject(line);
  if (!parsed) return std::nullopt;
  const QJsonObject& object = *parsed;

  RecordRow row;
  row.recordId = RecordIdOf(object, line);
  row.values.reserve(RecordColumns().size());
  row.values.emplace_back(row.recordId);
  for (const Column& column : kFields)
    row.values.push_back(ValueOf(object[column.name], column.kind));
  // A record of an older log names no station: its host is its station.
  std::optional<std::string>& station = row.values[4];
  if (!station) station = row.values[3];
  if (!NeedsRewriting(line)) {
    row.values.emplace_back(std::string(line));
  } else {
    // Qt has read the text as UTF-8 (a broken sequence becomes U+FFFD); what
    // it writes back is what the server takes.
    QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    text.replace("\\u0000", "\\ufffd");
    row.values.emplace_back(text.toStdString());
  }
  return row;
}
