#pragma once

#include <QString>
#include <string>
#include <vector>

// The record_id of every record of a log, in file order.
std::vector<std::string> LogRecordIds(const std::string& path);
// The record_id of a station's records in the central record, in the order
// they were stored.
std::vector<std::string> TableRecordIds(const std::string& address, const std::string& station);
// A fresh database of the suite's server, set up by `qz20-cli db init`.
std::string InitCentralDatabase(const QString& cli);
