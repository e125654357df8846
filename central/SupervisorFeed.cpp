/*
 * Keeps a ready-made set of JSON documents for the supervisor's API, rebuilt whenever either of
 * two background readers finishes a look at the database. Each reader runs Run on its own thread
 * and connection and stores its part in recent_ or day_. Publish then merges both parts under
 * mutex_ into a fresh Snapshot, which Latest hands out by shared pointer, so request handlers
 * never touch the database. The constructor publishes once before Start; the destructor sets
 * stopping_, wakes every wait and joins both threads.
 */
#include "central/SupervisorFeed.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include "central/Database.h"
#include "central/SupervisorQueries.h"

namespace {

std::string Now() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

QByteArray Compact(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An empty text becomes JSON null, so "no problem" and "never updated" both reach the page as null
// rather than as "".
QJsonValue TextOrNull(const std::string& text) {
  return text.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromStdString(text));
}

}  // namespace

SupervisorFeed::SupervisorFeed(std::string address)
    : address_(std::move(address)), interrupt_(::eventfd(0, EFD_CLOEXEC)) {
  // Publishing here means latest_ is never null once the object exists. Latest can be called
  // before Start, and both parts then report "not read yet".
  const std::lock_guard lock(mutex_);
  Publish();
}

SupervisorFeed::~SupervisorFeed() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  const std::uint64_t one = 1;
  // notify_all only wakes the pause between looks. Writing 1 to the eventfd is what reaches a
  // Connect that was handed interrupt_ and is blocked on the network.
  if (interrupt_ >= 0) (void)!::write(interrupt_, &one, sizeof one);
  // Both threads are joined before the eventfd is closed, because a reader may still be waiting on
  // it.
  if (recentThread_.joinable()) recentThread_.join();
  if (dayThread_.joinable()) dayThread_.join();
  if (interrupt_ >= 0) ::close(interrupt_);
}

void SupervisorFeed::Start() {
  recentThread_ = std::thread([this] { Run(Part::Recent); });
  dayThread_ = std::thread([this] { Run(Part::Day); });
}

std::shared_ptr<const SupervisorFeed::Snapshot> SupervisorFeed::Latest() const {
  const std::lock_guard lock(mutex_);
  return latest_;
}

void SupervisorFeed::Publish() {
  const QJsonObject days = day_.view.value("days").toObject();
  QJsonArray stations;
  // The station list comes from the recent reading. Each station gets its day figures by name, or
  // EmptyDay's zeros when the day reading has no entry for it, for example before the day reader's
  // first read.
  for (const QJsonValue& read : recent_.view.value("stations").toArray()) {
    QJsonObject station = read.toObject();
    const QJsonValue day = days.value(station.value("name").toString());
    station.insert("day", day.isObject() ? day : QJsonValue(EmptyDay()));
    stations.append(station);
  }
  const QJsonValue hours =
      day_.view.value("hours").isArray() ? day_.view.value("hours") : QJsonValue(QJsonArray{});
  const QJsonValue failures = recent_.view.value("failures").isArray()
                                  ? recent_.view.value("failures")
                                  : QJsonValue(QJsonArray{});
  // The recent reader's problem wins. The database counts as reachable only when neither reader
  // reports one.
  const std::string& problem = !recent_.problem.empty() ? recent_.problem : day_.problem;
  const QJsonObject database{{"address", QString::fromStdString(ShownAddress(address_))},
                             {"reachable", problem.empty()},
                             {"error", TextOrNull(problem)},
                             {"checked", QString::fromStdString(Now())}};
  // A new snapshot is built every time and never changed afterwards, so a handler still holding an
  // older pointer keeps a consistent set of four documents.
  auto snapshot = std::make_shared<Snapshot>();
  snapshot->overview = Compact({{"database", database},
                                {"updated", TextOrNull(recent_.updated)},
                                {"day_updated", TextOrNull(day_.updated)},
                                {"stations", stations},
                                {"hours", hours},
                                {"failures", failures}});
  snapshot->stations = Compact({{"stations", stations}});
  snapshot->hours = Compact({{"hours", hours}});
  snapshot->failures = Compact({{"failures", failures}});
  latest_ = std::move(snapshot);
}

void SupervisorFeed::Run(Part part) {
  const bool day = part == Part::Day;
  // Each thread writes only its own Reading, and only under mutex_, which Publish needs anyway.
  Reading& reading = day ? day_ : recent_;
  std::unique_ptr<Database> database;
  long long newest = -1;
  auto lastRead = std::chrono::steady_clock::time_point{};
  bool failing = true;  // nothing read yet
  std::string told = "not read yet";
  for (bool first = true;; first = false) {
    if (!first) {
      std::unique_lock lock(mutex_);
      // The first pass skips this wait, so a look happens at once. A true result means stopping_
      // was set.
      if (stop_.wait_for(lock, kLook, [this] { return stopping_.load(); })) return;
    }
    std::string problem;
    if (!database) {
      // Read only: the page changes nothing, whatever the role may do.
      Database::Opening opening = Database::Connect(address_, {"qz20-cli serve", true}, interrupt_);
      database = std::move(opening.database);
      problem = opening.failure;
      if (database) {
        // A failure here counts like a failed connection: the connection is dropped below and
        // opened again on the next look.
        const Database::Result utc = database->Run("SET TIME ZONE 'UTC'");
        if (!utc.Ok()) problem = utc.failure;
      }
    }
    SupervisorView read;
    bool wasRead = false;
    if (database && problem.empty()) {
      const long long now = NewestRecord(*database, problem);
      const auto since = std::chrono::steady_clock::now() - lastRead;
      // lastRead starts at the clock's epoch, so since is huge until the first read. The recent
      // reader reads on any new record. The day reader waits kDayPace between reads: with records
      // arriving every second, the recent part is read every 500 ms look but the day part at most
      // every 5 s. Either reader also rereads after kReread, or after a failed look.
      const bool came = now != newest && (!day || since >= kDayPace);
      if (problem.empty() && (came || since >= kReread || failing)) {
        read = day ? ReadDay(*database) : ReadRecent(*database);
        problem = read.failure;
        if (problem.empty()) {
          wasRead = true;
          newest = now;
          lastRead = std::chrono::steady_clock::now();
        }
      }
    }
    // Checked after the database calls, which may have been cut short by the destructor, so that
    // nothing is published while stopping.
    if (stopping_) return;
    if (!problem.empty()) database.reset();  // a new connection for the next look
    failing = !problem.empty();
    {
      const std::lock_guard lock(mutex_);
      if (wasRead) {
        reading.view = read.view;
        reading.updated = Now();
      }
      // The problem is stored even when nothing new was read, so the last view stays with the
      // current reason beside it.
      reading.problem = problem;
      Publish();
    }
    // The recent reader says when the database comes and goes; the day's
    // reader uses the same database.
    if (!day && problem != told) {
      told = problem;
      // told starts as "not read yet", so the first successful look reports the empty text once.
      // Afterwards only changes are reported, and only by the recent reader.
      if (onState) onState(problem);
    }
  }
}
