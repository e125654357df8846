/*
 * Turns one log line into a LogRecord, using RecordObject to check that the line is a JSON object
 * with an event. It then copies the fields a summary needs. Absent text keys become empty strings,
 * and absent numbers become zero.
 */
#include "log/LogRecord.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "log/JsonLine.h"
#include "log/RecordId.h"

namespace {

std::string TextOf(const QJsonObject& object, const char* key) {
  return object[key].toString().toStdString();
}

}  // namespace

std::optional<LogRecord> ParseLogRecord(std::string_view line) {
  const std::optional<QJsonObject> parsed = RecordObject(line);
  if (!parsed) return std::nullopt;
  const QJsonObject& object = *parsed;

  LogRecord record;
  const QString event = object["event"].toString();
  // Any other event name becomes Other, which the summary counts as unknown and which may have no
  // download_id.
  record.event = event == "start"      ? LogRecord::Event::Start
                 : event == "end"      ? LogRecord::Event::End
                 : event == "rejected" ? LogRecord::Event::Rejected
                                       : LogRecord::Event::Other;
  record.downloadId = TextOf(object, "download_id");
  // Without its id a download's start and end cannot be paired.
  if (record.event != LogRecord::Event::Other && record.downloadId.empty()) return std::nullopt;
  record.time = TextOf(object, "time");
  record.host = TextOf(object, "host");
  // A record with no station string takes its host: host "b3" and no station give station "b3".
  record.station = object["station"].isString() ? TextOf(object, "station") : record.host;
  record.recordId = RecordIdOf(object, line);
  record.sessionId = TextOf(object, "session_id");
  // toInt gives 0 when slot or round is missing or not an integer.
  record.slot = object["slot"].toInt();
  record.slotName = TextOf(object, "slot_name");
  record.round = object["round"].toInt();
  if (object["board"].isString()) record.board = TextOf(object, "board");
  // Records written before attempts were counted are first attempts.
  record.attempt = object["attempt"].toInt(1);
  record.port = TextOf(object, "port");
  record.usbSerial = TextOf(object, "usb_serial");
  record.file = TextOf(object, "file");
  record.fileSha256 = TextOf(object, "file_sha256");
  // Set only when "unit" is an object. Its "value" becomes the text, which is empty when that
  // value is not a string.
  if (object["unit"].isObject()) record.unit = object["unit"]["value"].toString().toStdString();
  record.result = TextOf(object, "result");
  record.reason = TextOf(object, "reason");
  return record;
}
