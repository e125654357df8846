/*
 * Reads a download log of one JSON object per line, picks out its end records, and hashes a file
 * with sha256sum as an outside check.
 */
#include "tests/support/LogRecords.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <fstream>

#include "tests/support/ProgramRun.h"

std::vector<QJsonObject> ReadLogRecords(const std::string& path) {
  std::vector<QJsonObject> records;
  std::ifstream log(path);
  // A file that cannot be opened gives no lines, so the result is empty and nothing fails. An
  // empty line is not an object, so it does fail.
  for (std::string line; std::getline(log, line);) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_TRUE(document.isObject()) << path << ": " << line;
    if (document.isObject()) records.push_back(document.object());
  }
  return records;
}

std::vector<QJsonObject> ReadEndRecords(const std::string& path) {
  std::vector<QJsonObject> ends;
  for (QJsonObject& record : ReadLogRecords(path)) {
    if (record["event"].toString() == "end") ends.push_back(std::move(record));
  }
  return ends;
}

std::string Sha256Sum(const std::string& path) {
  const ProgramRun sum = RunProgram("sha256sum", {QString::fromStdString(path)});
  EXPECT_TRUE(sum.ended);
  // sha256sum prints the 64 hex digits first. When it printed nothing, the result is empty.
  return sum.out.substr(0, 64);
}
