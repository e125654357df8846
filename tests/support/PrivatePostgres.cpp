/*
 * Runs a private PostgreSQL server through the bash script named by QZ20_PRIVATE_POSTGRES. The one
 * shared instance makes a temporary folder, starts the server there, and stops it when static
 * objects are destroyed at exit. Connection strings point libpq at the socket folder. NewDatabase
 * hands out numbered databases, and Query runs SQL over a fresh connection, turning errors into
 * test failures.
 */
#include "tests/support/PrivatePostgres.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/ProgramRun.h"

namespace {

std::string Script() { return QZ20_PRIVATE_POSTGRES; }

std::string RunScript(const QStringList& arguments) {
  const ProgramRun run =
      RunProgram("bash", QStringList{QString::fromStdString(Script())} + arguments);
  // A run that timed out or exited non-zero throws with the script's error output, so a failed
  // start aborts construction.
  if (!run.ended || run.exitCode != 0) {
    throw std::runtime_error("private-postgres.sh " + arguments.join(' ').toStdString() +
                             " failed: " + run.err);
  }
  return run.out;
}

}  // namespace

PrivatePostgres& PrivatePostgres::Shared() {
  // Constructed on the first call and destroyed at program exit.
  static PrivatePostgres server;
  return server;
}

PrivatePostgres::PrivatePostgres() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qz20-pg-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the folder's name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  // This process's id goes to the script along with start.
  RunScript({"start", QString::fromStdString(folder_), QString::number(::getpid())});
  socket_ = folder_ + "/socket";
}

// At the end of the program, where Qt's process machinery may be gone.
PrivatePostgres::~PrivatePostgres() {
  // The folder and script path are single-quoted for the shell.
  const std::string command = "bash '" + Script() + "' stop '" + folder_ + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "%s failed\n", command.c_str());
}

std::string PrivatePostgres::Address(const std::string& database) const {
  // A host that begins with a slash makes libpq use the Unix socket in that folder, and the port
  // picks the socket file's name.
  return "host=" + socket_ + " port=5432 user=postgres dbname=" + database;
}

std::string PrivatePostgres::NewDatabase() {
  // Names run test_1, test_2 and so on within one run. The CREATE DATABASE runs in the postgres
  // database.
  const std::string name = "test_" + std::to_string(++databases_);
  Query(Address(), "CREATE DATABASE " + name);
  return Address(name);
}

void PrivatePostgres::Pause() { RunScript({"pause", QString::fromStdString(folder_)}); }
void PrivatePostgres::Resume() { RunScript({"resume", QString::fromStdString(folder_)}); }

std::vector<std::string> PrivatePostgres::Query(const std::string& address,
                                                const std::string& sql) {
  std::vector<std::string> rows;
  // Each call opens and closes its own connection. If the connection fails, the test fails and no
  // rows come back.
  PGconn* connection = PQconnectdb(address.c_str());
  if (PQstatus(connection) != CONNECTION_OK) {
    ADD_FAILURE() << "cannot connect: " << PQerrorMessage(connection);
    PQfinish(connection);
    return rows;
  }
  PGresult* result = PQexec(connection, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result);
  } else {
    for (int row = 0; row < PQntuples(result); ++row) {
      std::string text;
      for (int column = 0; column < PQnfields(result); ++column) {
        if (column > 0) text += '|';
        // PQgetvalue gives an empty string for NULL, so NULL and empty text look the same in a
        // row.
        text += PQgetvalue(result, row, column);
      }
      rows.push_back(text);
    }
  }
  PQclear(result);
  PQfinish(connection);
  return rows;
}
