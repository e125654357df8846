/*
 * Turns a LogSummary into one compact JSON object using Qt's JSON classes. It holds the reading's
 * figures, the totals, one object per slot and per file, the listed failures and unfinished
 * downloads with how many were left out, and what the reading skipped. Counts are cast to qint64,
 * the integer type QJsonValue takes. Empty times, an absent board and a zero torn line come out as
 * JSON null, not as missing keys. The notes are the same sentences ReadingNotes gives the text
 * summary.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "log/LogSummary.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

void AddCounts(QJsonObject& object, const DownloadCounts& counts) {
  object["sent"] = static_cast<qint64>(counts.sent);
  object["failed"] = static_cast<qint64>(counts.failed);
  object["unfinished"] = static_cast<qint64>(counts.unfinished);
}

QJsonArray EntriesJson(const std::vector<DownloadEntry>& entries) {
  QJsonArray array;
  for (const DownloadEntry& entry : entries) {
    QJsonObject object;
    object["time"] = Text(entry.time);
    object["host"] = Text(entry.host);
    object["slot"] = entry.slot;
    object["slot_name"] = Text(entry.slotName);
    object["round"] = entry.round;
    object["port"] = Text(entry.port);
    // A download with no board on record gets "board": null, so every entry has the same keys up
    // to result and reason.
    object["board"] = entry.board ? QJsonValue(Text(*entry.board)) : QJsonValue();
    object["file"] = Text(entry.file);
    object["file_sha256"] = Text(entry.fileSha256);
    // "result" is present only for a download that ended. "reason" is present for an ended one
    // even when empty, and for an unfinished one only when it says why there is no end. So an
    // entry without "result" is an unfinished download.
    if (!entry.result.empty()) object["result"] = Text(entry.result);
    if (!entry.reason.empty() || !entry.result.empty()) object["reason"] = Text(entry.reason);
    array.append(object);
  }
  return array;
}

// How many of `count` the list leaves out: for example, 14 failures with 10 listed gives 4.
qint64 Unlisted(std::int64_t count, const std::vector<DownloadEntry>& listed) {
  return count - static_cast<qint64>(listed.size());
}

}  // namespace

std::string SummaryJson(const LogSummary& summary) {
  QJsonObject object;
  object["log"] = Text(summary.path);
  // "failure" appears only when the reading failed; the other fields are still written from
  // whatever the summary holds.
  if (!summary.reading.failure.empty()) object["failure"] = Text(summary.reading.failure);
  object["records"] = static_cast<qint64>(summary.reading.records);
  object["first_time"] = summary.firstTime.empty() ? QJsonValue() : Text(summary.firstTime);
  object["last_time"] = summary.lastTime.empty() ? QJsonValue() : Text(summary.lastTime);
  object["rounds"] = static_cast<qint64>(summary.rounds);
  AddCounts(object, summary.total);

  QJsonArray slotArray;
  for (const SlotCounts& slot : summary.perSlot) {
    QJsonObject entry{{"host", Text(slot.host)},
                      {"slot", slot.slot},
                      {"slot_name", Text(slot.slotName)},
                      {"port", Text(slot.port)}};
    AddCounts(entry, slot.counts);
    slotArray.append(entry);
  }
  object["slots"] = slotArray;
  QJsonArray fileArray;
  for (const FileCounts& file : summary.perFile) {
    QJsonObject entry{{"file", Text(file.file)}, {"file_sha256", Text(file.fileSha256)}};
    AddCounts(entry, file.counts);
    fileArray.append(entry);
  }
  object["files"] = fileArray;

  object["failures"] = EntriesJson(summary.failures);
  object["failures_not_listed"] = Unlisted(summary.total.failed, summary.failures);
  object["unfinished_downloads"] = EntriesJson(summary.unfinished);
  object["unfinished_not_listed"] = Unlisted(summary.total.unfinished, summary.unfinished);
  object["ends_not_written"] = static_cast<qint64>(summary.endsNotWritten);
  object["ends_without_start"] = static_cast<qint64>(summary.endsWithoutStart);

  const LogReading& reading = summary.reading;
  // A torn last line gives its number, otherwise null.
  object["torn_last_line"] = reading.tornLastLine != 0
                                 ? QJsonValue(static_cast<qint64>(reading.tornLastLine))
                                 : QJsonValue();
  QJsonArray invalidLines;
  for (const std::int64_t line : reading.invalidLines)
    invalidLines.append(static_cast<qint64>(line));
  object["invalid_lines"] = invalidLines;
  object["invalid_line_count"] = static_cast<qint64>(reading.invalidLineCount);
  object["overlong_line_count"] = static_cast<qint64>(reading.overlongLineCount);
  object["unknown_records"] = static_cast<qint64>(summary.unknownRecords);
  QJsonArray notes;
  for (const std::string& note : ReadingNotes(summary)) notes.append(Text(note));
  object["notes"] = notes;
  // Compact output puts the whole object on one line, and it has no final newline, as SummaryJson
  // promises.
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}
