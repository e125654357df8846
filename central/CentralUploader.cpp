/*
 * Uploads the local download log to a central database on a background thread. When an address is
 * given, each append to the log calls Wake. Run then waits until woken or the next try is due,
 * connects if needed, uploads, and backs off after failures. Status reaches onStatus through Tell
 * only when it changes. Finish asks for one last pass and waits for it up to a bound, and the
 * destructor stops the thread, writing to the eventfd that Connect was given before the join.
 */
#include "central/CentralUploader.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "central/Database.h"
#include "central/LogUpload.h"
#include "log/DownloadLog.h"

namespace {

constexpr std::chrono::seconds kFirstPause{1};
constexpr std::chrono::seconds kLongestPause{5};

}  // namespace

std::string StatusLine(const CentralUploader::Status& status) {
  // For example, a status with three waiting lines and an error prints "central record: 3 waiting,
  // last error: ..." after the count.
  if (status.lastError.empty() && status.waiting == 0) return "central record: up to date";
  std::string line = "central record: " + std::to_string(status.waiting) + " waiting";
  if (!status.lastError.empty()) line += ", last error: " + status.lastError;
  return line;
}

CentralUploader::CentralUploader(std::string logPath, std::string address, std::string program)
    : logPath_(std::move(logPath)),
      address_(std::move(address)),
      program_(std::move(program)),
      interrupt_(::eventfd(0, EFD_CLOEXEC)) {}

CentralUploader::~CentralUploader() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  const std::uint64_t one = 1;
  // A negative descriptor means eventfd failed, so there is nothing to write to or close.
  if (interrupt_ >= 0) (void)!::write(interrupt_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  if (interrupt_ >= 0) ::close(interrupt_);
}

void CentralUploader::Start() {
  thread_ = std::thread([this] { Run(); });
}

void CentralUploader::Wake() {
  {
    const std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

CentralUploader::Status CentralUploader::Finish(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  finishing_ = true;
  woken_ = true;
  changed_.notify_all();
  // The wait ends at the bound even if the last pass has not finished, and either way returns the
  // status last told.
  changed_.wait_for(lock, bound, [this] { return finished_; });
  return told_;
}

void CentralUploader::Tell(Status status) {
  {
    const std::lock_guard lock(mutex_);
    // An unchanged status does not call onStatus. The callback runs outside the lock.
    if (status == told_) return;
    told_ = status;
  }
  if (onStatus) onStatus(status);
}

void CentralUploader::Run() {
  std::unique_ptr<Database> database;
  std::chrono::seconds pause = kFirstPause;
  auto nextTry = std::chrono::steady_clock::now();  // the first look is at once
  bool failing = false;
  for (;;) {
    bool finishing = false;
    {
      std::unique_lock lock(mutex_);
      // While failing, a new record only adds to the count: the next try
      // waits for its pause.
      changed_.wait_until(lock, nextTry, [this] { return stopping_ || woken_; });
      if (stopping_) return;
      const bool woken = woken_;
      woken_ = false;
      finishing = finishing_;
      // A wake during a failing pause only refreshes the waiting count; the upload is not retried
      // until the pause ends, unless Finish was asked for.
      if (failing && !finishing && woken && std::chrono::steady_clock::now() < nextTry) {
        const std::string lastError = told_.lastError;
        lock.unlock();
        Tell({WaitingLines(logPath_), lastError});
        continue;
      }
    }
    std::string failure;
    if (!database) {
      Database::Opening opening = Database::Connect(address_, {program_, false}, interrupt_);
      database = std::move(opening.database);
      failure = opening.failure;
    }
    if (database) {
      const UploadOutcome outcome = UploadLog(*database, logPath_, {}, &stopping_);
      failure = outcome.failure;
      if (!failure.empty()) database.reset();  // a new connection for the next try
    }
    if (stopping_) return;
    failing = !failure.empty();
    // Records synced during a pass that succeeded are no news: they woke the
    // uploader, which goes on with them at once.
    Tell({failing ? WaitingLines(logPath_) : 0, failure});
    if (failing) {
      nextTry = std::chrono::steady_clock::now() + pause;
      // Pauses after successive failures run 1, 2, 4, 5, 5 seconds.
      pause = std::min(pause * 2, kLongestPause);
    } else {
      pause = kFirstPause;
      // A day's deadline in effect leaves the next pass to Wake, Finish or stopping.
      nextTry = std::chrono::steady_clock::now() + std::chrono::hours(24);  // until woken
    }
    // A finishing pass ends the thread after one try, whether it succeeded or failed.
    if (finishing) {
      const std::lock_guard lock(mutex_);
      finished_ = true;
      changed_.notify_all();
      return;
    }
  }
}

std::unique_ptr<CentralUploader> StartCentralUploader(
    DownloadLog& log, const std::string& address, const std::string& program,
    std::function<void(const CentralUploader::Status&)> onStatus) {
  // An empty address means no central record: no uploader and no thread.
  if (address.empty()) return nullptr;
  auto uploader = std::make_unique<CentralUploader>(log.Path(), address, program);
  uploader->onStatus = std::move(onStatus);
  // Each append to the log wakes the uploader for a new pass.
  log.OnAppended([uploader = uploader.get()] { uploader->Wake(); });
  uploader->Start();
  return uploader;
}
