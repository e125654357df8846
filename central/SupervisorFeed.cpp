#include "central/SupervisorFeed.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QDateTime>
#include <QJsonDocument>

#include "central/Database.h"
#include "central/SupervisorQueries.h"

namespace {

QString Now() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

QByteArray Compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

SupervisorFeed::SupervisorFeed(std::string address)
    : address_(std::move(address)), interrupt_(::eventfd(0, EFD_CLOEXEC)) {
  Publish({}, "not read yet");
}

SupervisorFeed::~SupervisorFeed() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  const std::uint64_t one = 1;
  if (interrupt_ >= 0) (void)!::write(interrupt_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  if (interrupt_ >= 0) ::close(interrupt_);
}

void SupervisorFeed::Start() {
  thread_ = std::thread([this] { Run(); });
}

std::shared_ptr<const SupervisorFeed::Snapshot> SupervisorFeed::Latest() const {
  const std::lock_guard lock(mutex_);
  return latest_;
}

void SupervisorFeed::Publish(const QJsonObject& view, const std::string& problem) {
  auto snapshot = std::make_shared<Snapshot>();
  QJsonObject overview = view;
  overview.insert(
      "database",
      QJsonObject{{"address", QString::fromStdString(ShownAddress(address_))},
                  {"reachable", problem.empty()},
                  {"error", problem.empty() ? QJsonValue(QJsonValue::Null)
                                            : QJsonValue(QString::fromStdString(problem))},
                  {"checked", Now()}});
  snapshot->overview = Compact(overview);
  snapshot->stations = Compact({{"stations", view.value("stations")}});
  snapshot->hours = Compact({{"hours", view.value("hours")}});
  snapshot->failures = Compact({{"failures", view.value("failures")}});
  const std::lock_guard lock(mutex_);
  latest_ = std::move(snapshot);
}

void SupervisorFeed::Run() {
  std::unique_ptr<Database> database;
  QJsonObject view{{"stations", QJsonArray{}}, {"hours", QJsonArray{}}, {"failures", QJsonArray{}}};
  std::string told = "not read yet";
  long long newest = -1;
  auto lastRead = std::chrono::steady_clock::time_point{};
  for (bool first = true;; first = false) {
    if (!first) {
      std::unique_lock lock(mutex_);
      if (stop_.wait_for(lock, kLook, [this] { return stopping_.load(); })) return;
    }
    std::string problem;
    if (!database) {
      // Read only: the page changes nothing, whatever the role may do.
      Database::Opening opening = Database::Connect(address_, {"qz20-cli serve", true}, interrupt_);
      database = std::move(opening.database);
      problem = opening.failure;
      if (database) {
        const Database::Result utc = database->Run("SET TIME ZONE 'UTC'");
        if (!utc.Ok()) problem = utc.failure;
      }
    }
    if (database && problem.empty()) {
      const long long now = NewestRecord(*database, problem);
      const bool stale = std::chrono::steady_clock::now() - lastRead >= kReread;
      if (problem.empty() && (now != newest || stale || told != "")) {
        SupervisorView read = ReadOverview(*database);
        problem = read.failure;
        if (problem.empty()) {
          view = read.overview;
          view.insert("updated", Now());
          newest = now;
          lastRead = std::chrono::steady_clock::now();
        }
      }
    }
    if (stopping_) return;
    if (!problem.empty()) database.reset();  // a new connection for the next look
    Publish(view, problem);
    if (problem != told) {
      told = problem;
      if (onState) onState(problem);
    }
  }
}
