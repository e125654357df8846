#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <optional>
#include <string>
#include <string_view>

// One JSON object on one line, its keys in the order they were added, so that
// a log read with `tail` shows the time and the event first. Qt's own objects
// sort their keys; the values are still written by Qt, escapes included.
class JsonLine {
 public:
  JsonLine& Add(std::string_view key, const QJsonValue& value);
  // A value that is already JSON text, such as another JsonLine or an array of them.
  JsonLine& AddJson(std::string_view key, const std::string& json);

  std::string Text() const { return text_ + '}'; }

 private:
  std::string text_ = "{";
};

// The compact JSON text of one value.
std::string JsonText(const QJsonValue& value);

// A line of a log as a record's JSON object: nothing when it is not a JSON
// object with an `event`.
std::optional<QJsonObject> RecordObject(std::string_view line);
