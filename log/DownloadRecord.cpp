/*
 * Builds the JSON Lines records of a download (start, end and rejected) with JsonLine from one
 * DownloadStart. It also gives the ids, the host name and the SHA-256 digests of a file and of
 * image areas. Every record begins with time, event, host and station, then where the board sits
 * (slot, round, board, port). After that comes what was sent, ending with the ids. Only the end
 * record puts its outcome between where and what. NewRecordId is called for each record built.
 */
#include "log/DownloadRecord.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <QUuid>

#include "log/JsonLine.h"
#include "log/RecordId.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

QJsonValue TextOrNull(const std::optional<std::string>& text) {
  return text ? QJsonValue(Text(*text)) : QJsonValue(QJsonValue::Null);
}

// The array is put together by hand: a comma goes before every element but the first, and no areas
// give "[]".
std::string AreasJson(const std::vector<AreaDigest>& areas) {
  std::string json = "[";
  for (const AreaDigest& area : areas) {
    if (json.size() > 1) json += ',';
    // Each area is spliced in as the JSON text of an object of its own.
    json += JsonLine()
                .Add("index", area.index)
                .Add("start", static_cast<qint64>(area.start))
                .Add("bytes", static_cast<qint64>(area.bytes))
                .Add("sha256", Text(area.sha256))
                .Text();
  }
  return json + ']';
}

// The fields both records begin with.
JsonLine Record(const char* event, const DownloadStart& start) {
  JsonLine line;
  const QString host = Text(ThisHost());
  // UTC with milliseconds, read at the moment the record is built.
  line.Add("time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
  line.Add("event", event);
  line.Add("host", host);
  // An empty station name falls back to the host name.
  line.Add("station", start.station.empty() ? host : Text(start.station));
  return line;
}

void AddWhere(JsonLine& line, const DownloadStart& start) {
  // board and usb_serial are written as null when unknown rather than left out.
  line.Add("slot", start.slot)
      .Add("slot_name", Text(start.slotName))
      .Add("round", start.round)
      .Add("board", TextOrNull(start.board))
      .Add("attempt", start.attempt)
      .Add("port", Text(start.port))
      .Add("port_resolved", Text(start.portResolved))
      .Add("usb_serial", TextOrNull(start.usbSerial));
}

std::string UnitJson(const std::optional<UnitOnRecord>& unit) {
  if (!unit) return "null";
  return JsonLine()
      .Add("value", Text(unit->value))
      .Add("address", static_cast<qint64>(unit->address))
      .Add("format", Text(unit->format))
      .Text();
}

void AddWhat(JsonLine& line, const DownloadStart& start) {
  line.Add("file", Text(start.file))
      .Add("file_sha256", Text(start.fileSha256))
      .AddJson("areas", AreasJson(start.areas));
  // The unit key is left out entirely when there is no unit, unlike board, which is written as
  // null.
  if (start.unit) line.AddJson("unit", UnitJson(start.unit));
  line.Add("front_end", Text(start.frontEnd))
      .Add("version", QZ20_VERSION)
      .Add("session_id", Text(start.sessionId))
      .Add("download_id", Text(start.downloadId))
      .Add("record_id", Text(NewRecordId()));
}

}  // namespace

std::string ThisHost() { return QSysInfo::machineHostName().toStdString(); }

std::string NewLogId() { return QUuid::createUuid().toString(QUuid::Id128).toStdString(); }

std::vector<AreaDigest> AreaDigestsOf(const MemoryAreaArray& areas) {
  std::vector<AreaDigest> digests;
  // index stays the area's position in the array: with areas 0 and 2 present, the digests carry 0
  // and 2.
  for (int index = 0; index < kAreaCount; ++index) {
    const MemoryArea& area = areas[index];
    if (!area.IsPresent()) continue;
    // The digest covers the data bytes only; the start address is listed beside it.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(area.data.data(), static_cast<qsizetype>(area.data.size())),
        QCryptographicHash::Sha256);
    digests.push_back({index, area.startAddress, static_cast<std::int64_t>(area.data.size()),
                       digest.toHex().toStdString()});
  }
  return digests;
}

// Nothing when the file cannot be opened or when reading it fails.
std::optional<std::string> FileSha256(const std::string& path) {
  QFile file(QFile::decodeName(path.c_str()));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return std::nullopt;
  return hash.result().toHex().toStdString();
}

std::string StartRecord(const DownloadStart& start) {
  JsonLine line = Record("start", start);
  AddWhere(line, start);
  AddWhat(line, start);
  return line.Text();
}

std::string EndRecord(const DownloadStart& start, const DownloadOutcome& end) {
  JsonLine line = Record("end", start);
  AddWhere(line, start);
  // The outcome fields sit between where and what, so start and end records differ only in event
  // and these.
  line.Add("result", ResultWord(end.result))
      .Add("reason", Text(end.reason))
      .Add("bytes", static_cast<qint64>(end.bytes))
      .Add("writes", static_cast<qint64>(end.writes))
      .Add("duration_ms", static_cast<qint64>(end.durationMs));
  AddWhat(line, start);
  return line.Text();
}

std::string RejectedRecord(const DownloadStart& lastAttempt) {
  // The same fields as a start record, under the event "rejected", with no outcome.
  JsonLine line = Record("rejected", lastAttempt);
  AddWhere(line, lastAttempt);
  AddWhat(line, lastAttempt);
  return line.Text();
}
