#include "log/LogRecord.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::string TextOf(const QJsonObject& object, const char* key) {
  return object[key].toString().toStdString();
}

}  // namespace

std::optional<LogRecord> ParseLogRecord(std::string_view line) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size())), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject object = document.object();
  if (!object["event"].isString()) return std::nullopt;

  LogRecord record;
  const QString event = object["event"].toString();
  record.event = event == "start" ? LogRecord::Event::Start
                 : event == "end" ? LogRecord::Event::End
                                  : LogRecord::Event::Other;
  record.downloadId = TextOf(object, "download_id");
  // Without its id a download's start and end cannot be paired.
  if (record.event != LogRecord::Event::Other && record.downloadId.empty()) return std::nullopt;
  record.time = TextOf(object, "time");
  record.host = TextOf(object, "host");
  record.sessionId = TextOf(object, "session_id");
  record.slot = object["slot"].toInt();
  record.slotName = TextOf(object, "slot_name");
  record.round = object["round"].toInt();
  if (object["board"].isString()) record.board = TextOf(object, "board");
  record.port = TextOf(object, "port");
  record.file = TextOf(object, "file");
  record.fileSha256 = TextOf(object, "file_sha256");
  if (object["unit"].isObject()) record.unit = object["unit"]["value"].toString().toStdString();
  record.result = TextOf(object, "result");
  record.reason = TextOf(object, "reason");
  return record;
}
