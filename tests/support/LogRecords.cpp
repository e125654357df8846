#include "tests/support/LogRecords.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QProcess>
#include <fstream>

std::vector<QJsonObject> ReadLogRecords(const std::string& path) {
  std::vector<QJsonObject> records;
  std::ifstream log(path);
  for (std::string line; std::getline(log, line);) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_TRUE(document.isObject()) << path << ": " << line;
    if (document.isObject()) records.push_back(document.object());
  }
  return records;
}

std::string Sha256Sum(const std::string& path) {
  QProcess sum;
  sum.start("sha256sum", {QString::fromStdString(path)});
  EXPECT_TRUE(sum.waitForFinished(60000));
  return sum.readAllStandardOutput().left(64).toStdString();
}
