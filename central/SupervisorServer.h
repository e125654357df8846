#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>

class Database;
class SupervisorFeed;

// The supervisor's page over HTTP: the page and its script and style
// (compiled in), and the read-only JSON API under /api/. Only GET is
// answered. Every answer carries a content security policy that lets the page
// load nothing but its own files and run no inline script, and a request
// whose Host is not this server's (a name a DNS rebinding would use) is
// refused, so that a web page elsewhere cannot read the API through the
// supervisor's browser.
class SupervisorServer : public QAbstractHttpServer {
 public:
  SupervisorServer(SupervisorFeed& feed, std::string address);
  ~SupervisorServer() override;

  // Listens on `host` (an address) and `port` (0: any free one); the port,
  // or 0 and why when it cannot listen there.
  quint16 Listen(const QHostAddress& host, quint16 port, QString& failure);

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  bool HostAllowed(const QHttpServerRequest& request) const;
  QByteArray Search(const QString& label, int& status);

  SupervisorFeed& feed_;
  const std::string address_;
  quint16 port_ = 0;
  QStringList hostNames_;  // names that reach this server without a rebinding
  // The search's own connection, opened on the first search.
  std::unique_ptr<Database> database_;
};

// "127.0.0.1:8080", "[::1]:8080", "localhost:8080", ":8080" (loopback) as
// an address and a port; nothing when it is not one.
struct ListenAddress {
  QHostAddress host;
  quint16 port = 0;
};
std::optional<ListenAddress> ParseListenAddress(const std::string& text);
