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
// record on threads of their own, so that any number of browsers costs the
// database nothing more and no request ever waits on it. Two readers, each on
// its own connection and at its own pace: the stations' latest rounds and the
// latest failures, found through indexes, are read again within half a
// second of a new record; the last day's sums (per hour, per station, the
// first-pass yield), which take longer the busier the day, at most every few
// seconds, so that a busy day never holds back a new failure. While the
// database is away the last figures stay, with the reason beside them.
class SupervisorFeed {
 public:
  // The API's documents, each a whole JSON object.
  struct Snapshot {
    QByteArray overview;  // everything below and the database's state
    QByteArray stations;
    QByteArray hours;
    QByteArray failures;
  };

  // How often the readers look for new records.
  static constexpr std::chrono::milliseconds kLook{500};
  // The day's sums are read again at most this often when records came.
  static constexpr std::chrono::seconds kDayPace{5};
  // How often everything is read again anyway: the last day moves on.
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
  enum class Part { Recent, Day };
  struct Reading {
    QJsonObject view;     // the last that was read
    std::string updated;  // when, UTC
    std::string problem = "not read yet";
  };

  void Run(Part part);
  // Puts the two parts together into a new snapshot; called with mutex_ held.
  void Publish();

  const std::string address_;
  int interrupt_ = -1;  // an eventfd: written to stop every wait on the network
  std::atomic<bool> stopping_ = false;
  mutable std::mutex mutex_;
  std::condition_variable stop_;
  Reading recent_;
  Reading day_;
  std::shared_ptr<const Snapshot> latest_;
  std::thread recentThread_;
  std::thread dayThread_;
};
