#pragma once

#include <QJsonObject>
#include <string>
#include <vector>

// The records of a download log, one JSON object per line, in file order. A
// line that is not a JSON object fails the test and is left out.
std::vector<QJsonObject> ReadLogRecords(const std::string& path);

// Its end records only, in file order.
std::vector<QJsonObject> ReadEndRecords(const std::string& path);

// What sha256sum prints for a file: the independent check of file_sha256.
std::string Sha256Sum(const std::string& path);
