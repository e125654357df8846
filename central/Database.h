#pragma once

#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One connection to the central record's PostgreSQL server, through libpq.
// Every wait on the network can be cut short from another thread
// (Interrupt), so that a program never hangs at its end on a server that
// does not answer. The address is a connection string or URI as libpq takes
// it; the password comes from where libpq looks for it (~/.pgpass, a service
// file, PGPASSWORD) and is never part of a message.
class Database {
 public:
  struct Options {
    std::string applicationName = "qz20";
    // Every transaction is read only: the connection can change nothing.
    bool readOnly = false;
  };

  struct Opening {
    std::unique_ptr<Database> database;
    std::string failure;  // why it could not connect, without any password
  };

  static Opening Connect(const std::string& address, const Options& options);
  // The same, cut short when `interrupt` (an eventfd) becomes readable.
  static Opening Connect(const std::string& address, const Options& options, int interrupt);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  struct Result {
    std::unique_ptr<PGresult, void (*)(PGresult*)> rows{nullptr, &PQclear};
    std::string failure;   // empty when it succeeded
    std::string sqlState;  // the server's SQLSTATE of a failure, when it gave one
    bool lostConnection = false;

    bool Ok() const { return failure.empty(); }
    int RowCount() const { return rows ? PQntuples(rows.get()) : 0; }
    std::string Text(int row, int column) const;
    bool IsNull(int row, int column) const;
  };

  // Runs one statement; null parameters are nullopt. Text in and out.
  Result Run(const std::string& sql,
             const std::vector<std::optional<std::string>>& parameters = {});

  enum class CopyFormat { Text, Binary };
  // Streams `COPY (query) TO STDOUT` rows to `onRow`: in text, one line each
  // without its newline; in binary, each piece the server sends (the header
  // comes with or before the first row). The failure, or empty.
  std::string CopyOut(const std::string& query,
                      const std::function<void(std::string_view row)>& onRow,
                      CopyFormat format = CopyFormat::Text);

  bool Broken() const { return PQstatus(connection_) != CONNECTION_OK; }
  PGconn* Connection() { return connection_; }

 private:
  Database(PGconn* connection, int interrupt) : connection_(connection), interrupt_(interrupt) {}
  // Waits until the socket is ready for `events` or the interrupt fires;
  // false on the interrupt.
  bool WaitFor(short events);
  std::string Failure(const std::string& what) const;

  PGconn* connection_;
  int interrupt_;  // -1: none
};

// The address to use: the one given, else $QZ20_DATABASE; empty: no central
// record.
std::string ChosenDatabase(const std::string& given);

// What is wrong with an address before any connection is tried, or nothing.
std::optional<std::string> AddressProblem(const std::string& address);

// The address as it may be shown: its parts without the password, e.g.
// "host=central port=5432 dbname=qz20 user=station".
std::string ShownAddress(const std::string& address);
