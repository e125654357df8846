/*
 * Drives a libpq connection without blocking. Connect runs the asynchronous connect under a
 * deadline. Run and CopyOut send a command, flush it and read its results. Each wait polls the
 * socket together with an optional interrupt eventfd, so another thread can end it. Messages name
 * the address only through ShownAddress or WithoutQuotedParts.
 */
#include "central/Database.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// How long a connection may take before it is given up, as libpq's own
// connect_timeout would (which the non-blocking connect does not apply).
constexpr std::chrono::seconds kConnectBound{10};

// Strips only trailing newlines and spaces, since libpq's messages end in a newline.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// libpq's words about an address it cannot read quote the piece it stumbled
// on, which may be a password: the quoted pieces are left out.
std::string WithoutQuotedParts(const std::string& text) {
  std::string shown;
  bool quoted = false;
  // For example, missing "=" after "secret" in connection info string becomes missing "..." after
  // "..." in connection info string. An unclosed quote hides everything after it.
  for (const char c : text) {
    if (c == '"') {
      if (!quoted) shown += "\"...\"";
      quoted = !quoted;
      continue;
    }
    if (!quoted) shown += c;
  }
  return Trimmed(shown);
}

}  // namespace

std::string ChosenDatabase(const std::string& given) {
  if (!given.empty()) return given;
  const char* environment = std::getenv("QZ20_DATABASE");
  return environment != nullptr ? environment : "";
}

std::optional<std::string> AddressProblem(const std::string& address) {
  if (address.empty()) return "the database address is empty";
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(address.c_str(), &error);
  if (options != nullptr) {
    PQconninfoFree(options);
    return std::nullopt;
  }
  // With no options, a null error is how libpq reports that it could not allocate.
  std::string reason = error != nullptr ? WithoutQuotedParts(error) : "out of memory";
  PQfreemem(error);
  return "the database address is neither a connection string nor a URI that libpq reads (" +
         reason + ")";
}

std::string ShownAddress(const std::string& address) {
  PQconninfoOption* options = PQconninfoParse(address.c_str(), nullptr);
  if (options == nullptr) return "(an address libpq cannot read)";
  std::string shown;
  // Keywords come out in this list's order, not the address's, and the password is never among
  // them. A value with a space, quote or backslash is single-quoted, so "my db" shows as
  // dbname='my db'.
  for (const char* keyword : {"service", "host", "hostaddr", "port", "dbname", "user"}) {
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
      if (std::strcmp(option->keyword, keyword) != 0 || option->val == nullptr) continue;
      const std::string value = option->val;
      if (value.empty()) continue;
      if (!shown.empty()) shown += ' ';
      const bool quote = value.find_first_of(" '\\") != std::string::npos;
      shown += std::string(keyword) + "=" + (quote ? "'" + value + "'" : value);
    }
  }
  PQconninfoFree(options);
  return shown.empty() ? "(libpq's defaults)" : shown;
}

Database::Opening Database::Connect(const std::string& address, const Options& options) {
  return Connect(address, options, -1);
}

Database::Opening Database::Connect(const std::string& address, const Options& options,
                                    int interrupt) {
  if (const std::optional<std::string> problem = AddressProblem(address))
    return {nullptr, *problem};
  // Defaults first, the address after them: what the address says wins.
  const char* keys[] = {"tcp_user_timeout", "keepalives_idle", "application_name", "dbname",
                        nullptr};
  // The address goes in under dbname with expand_dbname = 1, so libpq reads it whole as a
  // connection string or URI.
  const char* values[] = {"10000", "30", options.applicationName.c_str(), address.c_str(), nullptr};
  PGconn* connection = PQconnectStartParams(keys, values, 1);
  if (connection == nullptr) return {nullptr, "cannot connect to the database: out of memory"};
  // The Database owns the connection from here on, so each early return below frees it through the
  // destructor's PQfinish.
  std::unique_ptr<Database> database(new Database(connection, interrupt));
  const std::string where = ShownAddress(address);
  const auto deadline = std::chrono::steady_clock::now() + kConnectBound;
  // libpq's asynchronous connect begins as if polling had asked to write, so the first wait is for
  // a writable socket.
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (PQstatus(connection) != CONNECTION_BAD && state != PGRES_POLLING_OK &&
         state != PGRES_POLLING_FAILED) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left shrinks on each turn, so the bound covers the whole connect, not each wait. A
    // poll that times out returns 0, and the next turn ends here.
    if (left.count() <= 0) {
      return {nullptr, "cannot connect to the database (" + where + "): no answer within " +
                           std::to_string(kConnectBound.count()) + " s"};
    }
    pollfd waits[2] = {{PQsocket(connection),
                        static_cast<short>(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0},
                       {interrupt, POLLIN, 0}};
    const int ready = ::poll(waits, interrupt >= 0 ? 2 : 1, static_cast<int>(left.count()));
    // The interrupt is checked first, so it stops the connect even when the socket is ready too.
    if (ready > 0 && interrupt >= 0 && (waits[1].revents & POLLIN) != 0) {
      return {nullptr, "cannot connect to the database (" + where + "): stopped"};
    }
    if (ready > 0) state = PQconnectPoll(connection);
  }
  if (PQstatus(connection) != CONNECTION_OK) {
    return {nullptr, "cannot connect to the database (" + where +
                         "): " + Trimmed(PQerrorMessage(connection))};
  }
  // The connection is made non-blocking only once it is connected, so Run's flush and busy loops
  // can wait through WaitFor. The read-only setting goes through Run like any command, and if it
  // fails the connection is dropped.
  PQsetnonblocking(connection, 1);
  PQsetClientEncoding(connection, "UTF8");
  if (options.readOnly) {
    Result set = database->Run("SET default_transaction_read_only = on");
    if (!set.Ok()) return {nullptr, set.failure};
  }
  return {std::move(database), {}};
}

Database::~Database() { PQfinish(connection_); }

bool Database::WaitFor(short events) {
  // There is no timeout: only the socket or the interrupt ends the wait, and a signal restarts
  // poll.
  pollfd waits[2] = {{PQsocket(connection_), events, 0}, {interrupt_, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(waits, interrupt_ >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (interrupt_ >= 0 && (waits[1].revents & POLLIN) != 0) return false;
    return true;
  }
}

std::string Database::Failure(const std::string& what) const {
  return what + ": " + Trimmed(PQerrorMessage(connection_));
}

std::string Database::Result::Text(int row, int column) const {
  return PQgetvalue(rows.get(), row, column);
}

bool Database::Result::IsNull(int row, int column) const {
  return PQgetisnull(rows.get(), row, column) != 0;
}

Database::Result Database::Run(const std::string& sql,
                               const std::vector<std::optional<std::string>>& parameters) {
  Result result;
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const std::optional<std::string>& parameter : parameters) {
    values.push_back(parameter ? parameter->c_str() : nullptr);
  }
  // Without parameters several statements may go at once (a migration).
  const int sent =
      values.empty() ? PQsendQuery(connection_, sql.c_str())
                     : PQsendQueryParams(connection_, sql.c_str(), static_cast<int>(values.size()),
                                         nullptr, values.data(), nullptr, nullptr, 0);
  if (sent == 0) {
    result.failure = Failure("cannot send to the database");
    result.lostConnection = Broken();
    return result;
  }
  // Sending a large batch may take several turns of the socket.
  for (int flushed; (flushed = PQflush(connection_)) != 0;) {
    if (flushed < 0 || !WaitFor(POLLOUT | POLLIN) || PQconsumeInput(connection_) == 0) {
      result.failure = Failure("cannot send to the database");
      result.lostConnection = true;
      return result;
    }
  }
  for (;;) {
    while (PQisBusy(connection_) != 0) {
      if (!WaitFor(POLLIN)) {
        result.failure = "the database did not answer: stopped";
        result.lostConnection = true;
        return result;
      }
      if (PQconsumeInput(connection_) == 0) {
        result.failure = Failure("the connection to the database was lost");
        result.lostConnection = true;
        return result;
      }
    }
    // Results are read until libpq gives null, one per statement. Only then can the connection
    // take its next command.
    PGresult* next = PQgetResult(connection_);
    if (next == nullptr) break;
    const ExecStatusType status = PQresultStatus(next);
    // Only the first error is kept, with its SQLSTATE. The rows kept are the first result's, and
    // none are kept after a failure.
    if (status == PGRES_FATAL_ERROR && result.failure.empty()) {
      result.failure = Trimmed(PQresultErrorMessage(next));
      const char* state = PQresultErrorField(next, PG_DIAG_SQLSTATE);
      if (state != nullptr) result.sqlState = state;
      PQclear(next);
      continue;
    }
    if (!result.rows && result.failure.empty()) {
      result.rows.reset(next);
    } else {
      PQclear(next);
    }
  }
  result.lostConnection = Broken();
  if (result.failure.empty() && result.lostConnection) {
    result.failure = Failure("the connection to the database was lost");
  }
  return result;
}

std::string Database::CopyOut(const std::string& query,
                              const std::function<void(std::string_view row)>& onRow,
                              CopyFormat format) {
  const bool binary = format == CopyFormat::Binary;
  const std::string copy = "COPY (" + query + ") TO STDOUT" + (binary ? " (FORMAT binary)" : "");
  if (PQsendQuery(connection_, copy.c_str()) == 0) {
    return Failure("cannot send to the database");
  }
  std::string failure;
  // The first result says whether the copy began.
  while (PQisBusy(connection_) != 0) {
    if (!WaitFor(POLLIN)) return "the database did not answer: stopped";
    if (PQconsumeInput(connection_) == 0) return Failure("the connection to the database was lost");
  }
  // A query that fails before copying yields an error result instead of PGRES_COPY_OUT. The
  // remaining results are then drained.
  if (PGresult* first = PQgetResult(connection_)) {
    const bool copying = PQresultStatus(first) == PGRES_COPY_OUT;
    if (!copying) failure = Trimmed(PQresultErrorMessage(first));
    PQclear(first);
    if (!copying) {
      while (PGresult* rest = PQgetResult(connection_)) PQclear(rest);
      return failure.empty() ? "the database did not begin the copy" : failure;
    }
  }
  for (;;) {
    char* buffer = nullptr;
    // With async set to 1, PQgetCopyData returns 0 instead of blocking when no whole row has
    // arrived yet, so the wait stays interruptible. Each buffer is freed after onRow, so onRow
    // must not keep the view.
    const int length = PQgetCopyData(connection_, &buffer, 1);
    if (length > 0) {
      std::string_view row(buffer, static_cast<std::size_t>(length));
      if (!binary && !row.empty() && row.back() == '\n') row.remove_suffix(1);
      onRow(row);
      PQfreemem(buffer);
      continue;
    }
    if (length == 0) {
      if (!WaitFor(POLLIN)) return "the database did not answer: stopped";
      if (PQconsumeInput(connection_) == 0) {
        return Failure("the connection to the database was lost");
      }
      continue;
    }
    if (length == -2) failure = Failure("cannot read from the database");
    break;  // -1: the copy is done, or never began (the query failed)
  }
  // The final result says whether the COPY as a whole succeeded, so a server error during the copy
  // surfaces here.
  while (PGresult* result = PQgetResult(connection_)) {
    if (PQresultStatus(result) == PGRES_FATAL_ERROR && failure.empty()) {
      failure = Trimmed(PQresultErrorMessage(result));
    }
    PQclear(result);
  }
  return failure;
}
