/*
 * Serves the supervisor page and its API through Qt's HTTP server, with every request passing
 * through handleRequest. That method checks Host, accepts only GET, then serves compiled-in static
 * files, then the feed's latest snapshot documents, then the board search, and otherwise answers
 * 404. Snapshot documents are sent as they are, so only /api/boards costs database work. The
 * search runs on the server's own connection, opened on first use and reopened once when it
 * breaks. Listen must run before requests arrive, since HostAllowed compares against the port it
 * records.
 */
#include "central/SupervisorServer.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QTcpServer>
#include <QUrlQuery>

#include "central/Database.h"
#include "central/SupervisorFeed.h"
#include "central/SupervisorQueries.h"

namespace {

using Status = QHttpServerResponder::StatusCode;

// The page loads its own script, style and data and nothing else; no inline
// script runs, no other site may frame it, and a form posts nowhere.
constexpr const char* kContentPolicy =
    "default-src 'self'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// Maps a request path to a compiled-in Qt resource and its content type. "/" and "/index.html"
// serve the same page.
struct StaticFile {
  const char* path;
  const char* resource;
  const char* type;
};

constexpr StaticFile kStaticFiles[] = {
    {"/", ":/supervisor/index.html", "text/html; charset=utf-8"},
    {"/index.html", ":/supervisor/index.html", "text/html; charset=utf-8"},
    {"/supervisor.js", ":/supervisor/supervisor.js", "text/javascript; charset=utf-8"},
    {"/supervisor.css", ":/supervisor/supervisor.css", "text/css; charset=utf-8"},
};

// Every answer gets the same security and no-cache headers. At most one extra header can be added,
// which the 405 answer uses for Allow.
void Answer(QHttpServerResponder& responder, Status status, const QByteArray& type,
            const QByteArray& body, const QByteArray& extraName = {},
            const QByteArray& extraValue = {}) {
  responder.writeStatusLine(status);
  responder.writeHeader("Content-Type", type);
  responder.writeHeader("Content-Length", QByteArray::number(body.size()));
  responder.writeHeader("Content-Security-Policy", kContentPolicy);
  responder.writeHeader("X-Content-Type-Options", "nosniff");
  responder.writeHeader("X-Frame-Options", "DENY");
  responder.writeHeader("Referrer-Policy", "no-referrer");
  responder.writeHeader("Cross-Origin-Resource-Policy", "same-origin");
  // The figures change every second; the page is small.
  responder.writeHeader("Cache-Control", "no-store");
  if (!extraName.isEmpty()) responder.writeHeader(extraName, extraValue);
  responder.writeBody(body);
}

void AnswerText(QHttpServerResponder& responder, Status status, const QByteArray& text) {
  Answer(responder, status, "text/plain; charset=utf-8", text + "\n");
}

// Header names are compared case-insensitively, as HTTP requires. The first match wins, and an
// absent header gives an empty value.
QByteArray HeaderOf(const QHttpServerRequest& request, const QByteArray& name) {
  for (const auto& [key, value] : request.headers()) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

QByteArray JsonError(const std::string& text) {
  return QJsonDocument(QJsonObject{{"error", QString::fromStdString(text)}})
      .toJson(QJsonDocument::Compact);
}

}  // namespace

// Splitting at the last colon keeps an IPv6 address's own colons in the host; the brackets are
// stripped afterwards. "[::1]:8080" gives ::1 and 8080, ":8080" gives an empty host and so
// loopback. Text with no colon, a non-numeric port or a port above 65535 gives nothing.
std::optional<ListenAddress> ParseListenAddress(const std::string& text) {
  const QString given = QString::fromStdString(text);
  const qsizetype colon = given.lastIndexOf(':');
  if (colon < 0) return std::nullopt;
  QString host = given.left(colon);
  bool number = false;
  const uint port = given.mid(colon + 1).toUInt(&number);
  if (!number || port > 65535) return std::nullopt;
  if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);
  ListenAddress listen;
  listen.port = static_cast<quint16>(port);
  if (host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0) {
    listen.host = QHostAddress(QHostAddress::LocalHost);
  } else if (!listen.host.setAddress(host)) {
    return std::nullopt;
  }
  return listen;
}

SupervisorServer::SupervisorServer(SupervisorFeed& feed, std::string address)
    : feed_(feed), address_(std::move(address)) {
  // Lowercased, because HostAllowed lowercases the request's name before comparing.
  hostNames_ = {"localhost", QSysInfo::machineHostName().toLower()};
}

SupervisorServer::~SupervisorServer() = default;

quint16 SupervisorServer::Listen(const QHostAddress& host, quint16 port, QString& failure) {
  // Parented to the server so it is deleted with it; on failure it is deleted at once. serverPort
  // gives the real port when 0 was asked for.
  auto* listening = new QTcpServer(this);
  if (!listening->listen(host, port)) {
    failure = listening->errorString();
    delete listening;
    return 0;
  }
  bind(listening);
  port_ = listening->serverPort();
  return port_;
}

// A browser names in Host what the address bar holds. An address (of this
// machine, or the server would not have the request) or one of this machine's
// names is safe; any other name is one that a DNS rebinding made point here.
bool SupervisorServer::HostAllowed(const QHttpServerRequest& request) const {
  const QString host = QString::fromLatin1(HeaderOf(request, "Host")).trimmed();
  if (host.isEmpty()) return false;
  QString name = host;
  QString port;
  if (host.startsWith('[')) {
    const qsizetype close = host.indexOf(']');
    if (close < 0) return false;
    name = host.mid(1, close - 1);
    const QString rest = host.mid(close + 1);
    if (!rest.isEmpty() && !rest.startsWith(':')) return false;
    port = rest.mid(1);
  } else if (const qsizetype colon = host.lastIndexOf(':'); colon >= 0) {
    name = host.left(colon);
    port = host.mid(colon + 1);
  }
  // A Host without a port means 80, so a server on any other port accepts a Host only when it
  // names that port. "localhost:8080" passes only when listening on 8080. A port that is not a
  // number reads as 0.
  if ((port.isEmpty() ? 80 : port.toUInt()) != port_) return false;
  // Any literal address is accepted; only names are checked against hostNames_.
  if (!QHostAddress(name).isNull()) return true;
  return hostNames_.contains(name.toLower());
}

QByteArray SupervisorServer::Search(const QString& label, int& status) {
  status = 200;
  // The length limit counts the UTF-8 bytes of the trimmed label, not its characters.
  const std::string text = label.trimmed().toStdString();
  if (text.empty()) {
    status = 400;
    return JsonError("give a board label, or its beginning: /api/boards?label=SN-1");
  }
  if (text.size() > kBoardLabelLimit) {
    status = 400;
    return JsonError("a board label has at most " + std::to_string(kBoardLabelLimit) +
                     " characters");
  }
  // At most two tries. Any failure drops the connection, but only one the server closed (Broken)
  // is retried at once; anything else answers 503 with the failure.
  for (int tries = 0; tries < 2; ++tries) {
    if (!database_) {
      Database::Opening opening = Database::Connect(address_, {"qz20-cli serve", true});
      if (!opening.database) {
        status = 503;
        return JsonError(opening.failure);
      }
      database_ = std::move(opening.database);
    }
    BoardSearch search = SearchBoards(*database_, text);
    if (search.failure.empty()) {
      return QJsonDocument(QJsonObject{{"label", QString::fromStdString(text)},
                                       {"downloads", search.downloads}})
          .toJson(QJsonDocument::Compact);
    }
    // A connection the server closed meanwhile is opened again once.
    const bool lost = database_->Broken();
    database_.reset();
    if (!lost || tries == 1) {
      status = 503;
      return JsonError(search.failure);
    }
  }
  return {};
}

// Returns true for every request, since each answer, a 404 included, is written here.
bool SupervisorServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  QHttpServerResponder responder = makeResponder(request, socket);
  // The Host check comes before everything else, static files included.
  if (!HostAllowed(request)) {
    AnswerText(responder, Status::Forbidden,
               "This server answers only to its own address or name in Host.");
    return true;
  }
  if (request.method() != QHttpServerRequest::Method::Get) {
    Answer(responder, Status::MethodNotAllowed, "text/plain; charset=utf-8",
           "Only GET: the page and its API change nothing.\n", "Allow", "GET");
    return true;
  }
  const QString path = request.url().path();
  for (const StaticFile& file : kStaticFiles) {
    if (path != QLatin1String(file.path)) continue;
    QFile resource(file.resource);
    if (!resource.open(QIODevice::ReadOnly)) {
      AnswerText(responder, Status::InternalServerError, "The page is missing.");
      return true;
    }
    Answer(responder, Status::Ok, file.type, resource.readAll());
    return true;
  }
  // One snapshot per request, so each document comes from a single consistent set; the feed's
  // latest_ is never null.
  const std::shared_ptr<const SupervisorFeed::Snapshot> snapshot = feed_.Latest();
  const std::pair<const char*, const QByteArray*> documents[] = {
      {"/api/overview", &snapshot->overview},
      {"/api/stations", &snapshot->stations},
      {"/api/hours", &snapshot->hours},
      {"/api/failures", &snapshot->failures},
  };
  for (const auto& [documentPath, body] : documents) {
    if (path != QLatin1String(documentPath)) continue;
    Answer(responder, Status::Ok, "application/json", *body);
    return true;
  }
  if (path == QLatin1String("/api/boards")) {
    int status = 200;
    const QByteArray body =
        Search(request.query().queryItemValue("label", QUrl::FullyDecoded), status);
    Answer(responder, static_cast<Status>(status), "application/json", body);
    return true;
  }
  AnswerText(responder, Status::NotFound, "No such page.");
  return true;
}

void SupervisorServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  QHttpServerResponder responder = makeResponder(request, socket);
  AnswerText(responder, Status::NotFound, "No such page.");
}
