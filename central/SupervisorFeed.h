#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The supervisor's page as the server hands it out: read from the central
// record on a thread of its own, twice a second when a new record came, so
// that any number of browsers costs the database nothing more and no request
// ever waits on it. While the database is away the last figures stay, with
// the reason beside them.
class SupervisorFeed {
 public:
  // The API's documents, each a whole JSON object.
  struct Snapshot {
    QByteArray overview;  // everything below and the database's state
    QByteArray stations;
    QByteArray hours;
    QByteArray failures;
  };

  // How often the feed looks for new records.
  static constexpr std::chrono::milliseconds kLook{500};
  // How often it reads everything again anyway: the last day moves on.
  static constexpr std::chrono::seconds kReread{30};

  explicit SupervisorFeed(std::string address);
  // Stops at once: any wait on the network is cut short.
  ~SupervisorFeed();
  SupervisorFeed(const SupervisorFeed&) = delete;
  SupervisorFeed& operator=(const SupervisorFeed&) = delete;

  // Told on the feed's thread when the database becomes reachable (an empty
  // text) or not (why). Set before Start.
  std::function<void(const std::string& problem)> onState;

  void Start();
  std::shared_ptr<const Snapshot> Latest() const;

 private:
  void Run();
  void Publish(const QJsonObject& view, const std::string& problem);

  const std::string address_;
  int interrupt_ = -1;  // an eventfd: written to stop every wait on the network
  std::atomic<bool> stopping_ = false;
  mutable std::mutex mutex_;
  std::condition_variable stop_;
  std::shared_ptr<const Snapshot> latest_;
  std::thread thread_;
};
