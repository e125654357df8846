#include "log/JsonLine.h"

#include <QJsonArray>
#include <QJsonDocument>

std::string JsonText(const QJsonValue& value) {
  // A document holds only arrays and objects: write the value as the one
  // element of an array and take the brackets off.
  const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2).toStdString();
}

JsonLine& JsonLine::AddJson(std::string_view key, const std::string& json) {
  if (text_.size() > 1) text_ += ',';
  text_ += JsonText(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
  text_ += ':';
  text_ += json;
  return *this;
}

JsonLine& JsonLine::Add(std::string_view key, const QJsonValue& value) {
  return AddJson(key, JsonText(value));
}

std::optional<QJsonObject> RecordObject(std::string_view line) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size())), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  QJsonObject object = document.object();
  if (!object["event"].isString()) return std::nullopt;
  return object;
}
