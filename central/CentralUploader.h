#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Uploads a log's records to the central record in the background, in order,
// as they are synced to the log: on a thread of its own, so that no slot ever
// waits on the network. While the database is down, refuses or cannot be
// reached, it retries with a growing pause (up to a few seconds) and says how
// many records wait and why; it catches up when the database is back.
class CentralUploader {
 public:
  struct Status {
    std::int64_t waiting = 0;  // records of the log that the database does not hold yet
    std::string lastError;     // empty while the database takes them
    bool operator==(const Status&) const = default;
  };

  // `address` as libpq takes it; `program` names the connection on the server.
  CentralUploader(std::string logPath, std::string address, std::string program);
  // Stops at once: any wait on the network is cut short.
  ~CentralUploader();
  CentralUploader(const CentralUploader&) = delete;
  CentralUploader& operator=(const CentralUploader&) = delete;

  // Told on the uploader's thread whenever the status changes. Set before Start.
  std::function<void(const Status&)> onStatus;

  void Start();
  // A record was synced to the log.
  void Wake();
  // Tries once more to upload what waits, for at most `bound`, then stops.
  Status Finish(std::chrono::milliseconds bound);

 private:
  void Run();
  void Tell(Status status);

  const std::string logPath_;
  const std::string address_;
  const std::string program_;
  int interrupt_ = -1;  // an eventfd: written to stop every wait on the network
  std::atomic<bool> stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = false;
  bool finishing_ = false;
  bool finished_ = false;  // the last try after Finish is done
  Status told_;
  std::thread thread_;
};

// "central record: 37 waiting, last error: ..." or "central record: up to date".
std::string StatusLine(const CentralUploader::Status& status);

class DownloadLog;

// How long a program that ends gives its uploader to send what waits: a
// database that is down or refuses answers at once, so only one that hangs
// holds the end of the program this long.
inline constexpr std::chrono::seconds kLastUploadBound{15};

// Starts the uploader of `log` when `address` names a database (nothing
// otherwise): each record synced to the log wakes it. The log must outlive it.
std::unique_ptr<CentralUploader> StartCentralUploader(
    DownloadLog& log, const std::string& address, const std::string& program,
    std::function<void(const CentralUploader::Status&)> onStatus);
