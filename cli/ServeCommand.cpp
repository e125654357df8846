/*
 * Checks the database address and the listen address before anything starts, then runs the
 * supervisor feed and its HTTP server on the Qt event loop until an interrupt quits it. The server
 * listens before the feed starts, so a port that cannot be bound ends the command with kExitOutput
 * before the feed is started. Feed state changes are printed on the event loop's thread.
 */
#include "cli/ServeCommand.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "central/Database.h"
#include "central/SupervisorFeed.h"
#include "central/SupervisorServer.h"
#include "control/ExitStatus.h"
#include "control/InterruptWatch.h"

int RunServe(const ServeOptions& options, std::ostream& out, std::ostream& err) {
  const std::string address = ChosenDatabase(options.database);
  if (address.empty()) {
    err << "qz20-cli serve: no database: give --database URL or set QZ20_DATABASE\n";
    return kExitUsage;
  }
  // As a station does: a mistake in the address is told before anything starts.
  if (const std::optional<std::string> problem = AddressProblem(address)) {
    err << "qz20-cli serve: " << *problem << '\n';
    return kExitUsage;
  }
  const std::optional<ListenAddress> listen = ParseListenAddress(options.listen);
  if (!listen) {
    err << "qz20-cli serve: --listen needs an address and a port (127.0.0.1:8080, "
           "[::1]:8080, 0.0.0.0:8080), not '"
        << options.listen << "'\n";
    return kExitUsage;
  }

  InterruptWatch interrupts;
  SupervisorFeed feed(address);
  // Said once per change, from the event loop: the feed's thread prints nothing.
  feed.onState = [&err](const std::string& problem) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&err, problem] {
      if (problem.empty()) {
        err << "qz20-cli serve: the central record is read\n";
      } else {
        err << "qz20-cli serve: the central record cannot be read (trying again): " << problem
            << '\n';
      }
    });
  };
  SupervisorServer server(feed, address);
  QString failure;
  // Returns the port actually bound, 0 on failure with the reason in `failure`; the address
  // printed below uses this returned port.
  const quint16 port = server.Listen(listen->host, listen->port, failure);
  if (port == 0) {
    err << "qz20-cli serve: cannot listen on " << options.listen << ": " << failure.toStdString()
        << '\n';
    return kExitOutput;
  }
  feed.Start();
  const bool ipv6 = listen->host.protocol() == QHostAddress::IPv6Protocol;
  const std::string host = listen->host.toString().toStdString();
  out << "The supervisor's page: http://" << (ipv6 ? "[" + host + "]" : host) << ':' << port
      << "/ (Ctrl-C ends it)" << std::endl;
  if (!listen->host.isLoopback()) {
    err << "qz20-cli serve: the page is open to the network at " << host
        << ": whoever reaches it reads every station's records\n";
  }
  // Ctrl-C quits the event loop, so exec returns and the command ends with kExitOk.
  interrupts.OnSignal([](int) { QCoreApplication::quit(); });
  QCoreApplication::exec();
  return kExitOk;
}
