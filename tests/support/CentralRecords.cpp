/*
 * Collects record ids from a log file and from the central qz20_records table, and creates a fresh
 * central database set up through the command-line tool, so tests can compare what a run logged
 * with what it stored.
 */
#include "tests/support/CentralRecords.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include "tests/support/LogRecords.h"
#include "tests/support/PrivatePostgres.h"
#include "tests/support/ProgramRun.h"

std::vector<std::string> LogRecordIds(const std::string& path) {
  std::vector<std::string> ids;
  for (const QJsonObject& record : ReadLogRecords(path)) {
    // A record without record_id contributes an empty string, so the list keeps one entry per
    // record.
    ids.push_back(record["record_id"].toString().toStdString());
  }
  return ids;
}

std::vector<std::string> TableRecordIds(const std::string& address, const std::string& station) {
  return PrivatePostgres::Query(
      address, "SELECT record_id FROM qz20_records WHERE station = '" + station + "' ORDER BY id");
}

std::string InitCentralDatabase(const QString& cli) {
  const std::string address = PrivatePostgres::Shared().NewDatabase();
  const ProgramRun init =
      RunProgram(cli, {"db", "init", "--database", QString::fromStdString(address)});
  // A failed init is reported, but the address is still returned and the test goes on against that
  // database.
  EXPECT_EQ(init.exitCode, 0) << init.err;
  return address;
}
