#include "log/RecordId.h"

#include <QUuid>

namespace {

// The namespace of the ids derived from a line: fixed for good, or an old
// record would get another id after an upgrade and be stored twice.
const QUuid kLineNamespace("27cdddab-51ea-48ef-aee1-e39796db21ca");

std::string Text(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toStdString(); }

}  // namespace

std::string NewRecordId() { return Text(QUuid::createUuid()); }

bool IsRecordId(std::string_view text) {
  if (text.size() != 36) return false;
  const QUuid id = QUuid::fromString(QLatin1StringView(text.data(), 36));
  return !id.isNull();
}

std::string RecordIdOf(const QJsonObject& record, std::string_view line) {
  const QString own = record["record_id"].toString();
  if (own.size() == 36) {
    const QUuid id = QUuid::fromString(own);
    if (!id.isNull()) return Text(id);
  }
  return Text(QUuid::createUuidV5(
      kLineNamespace, QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size()))));
}
