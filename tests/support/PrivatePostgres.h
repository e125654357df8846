#pragma once

#include <string>
#include <vector>

// A PostgreSQL server of the test suite's own (scripts/private-postgres.sh):
// a private cluster in a temporary folder, reached through a Unix socket
// there, run as nobody when the tests run as root. One per suite: started by
// the first Shared(), stopped at the suite's end, and by a watcher when the
// suite dies.
class PrivatePostgres {
 public:
  static PrivatePostgres& Shared();

  // The superuser's connection string for `database`.
  std::string Address(const std::string& database = "postgres") const;
  // A fresh database of its own for one test; its connection string.
  std::string NewDatabase();
  // Stops the server, keeping its data, and starts it again.
  void Pause();
  void Resume();

  // Runs SQL as the superuser on `address`; the rows, each as its columns
  // joined by '|'. The test fails on an error.
  static std::vector<std::string> Query(const std::string& address, const std::string& sql);

  const std::string& SocketFolder() const { return socket_; }

  ~PrivatePostgres();

 private:
  PrivatePostgres();
  std::string folder_;
  std::string socket_;
  int databases_ = 0;
};
