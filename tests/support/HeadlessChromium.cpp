/*
 * Runs a headless Chromium as a child process and drives one page over the DevTools
 * remote-debugging pipe. The constructor starts the browser with commands on descriptor 3 and
 * replies on 4, finds the page target, attaches to it and navigates to the url, then waits for the
 * load event; a failed step leaves its message in failure_. Call sends one NUL-terminated JSON
 * command, and Read waits for the reply with the same id through Next, which buffers bytes in
 * received_ and notes the load event on the way. Evaluate and WaitFor run script in the page
 * session. Stop, which the destructor also runs, closes the browser and kills its process group.
 */
#include "tests/support/HeadlessChromium.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A descriptor above the ones the child gives the browser (3 and 4), closed
// on exec.
int High(int fd) {
  // Moves the descriptor to 10 or above, so the child's dup2 calls onto 0 to 4 cannot overwrite a
  // pipe end still needed; the original is closed even if fcntl fails and returns -1.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  return moved;
}

// Clamped at zero, so a passed deadline makes poll return at once instead of getting a negative
// timeout, which would mean waiting forever.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

HeadlessChromium::HeadlessChromium(const std::string& url) {
  int commands[2];
  int replies[2];
  if (::pipe(commands) != 0 || ::pipe(replies) != 0) {
    failure_ = "no pipe for the browser";
    return;
  }
  const int commandRead = High(commands[0]);
  toBrowser_ = High(commands[1]);
  fromBrowser_ = High(replies[0]);
  const int replyWrite = High(replies[1]);

  // The profile and the log sit under profile_'s directory, so each instance runs with its own
  // browser profile.
  const std::string profile = "--user-data-dir=" + (profile_.Path() / "profile").string();
  const std::string log = (profile_.Path() / "chromium.log").string();
  std::vector<std::string> arguments = {"/usr/bin/chromium",
                                        "--headless",
                                        "--no-sandbox",
                                        "--disable-gpu",
                                        "--disable-dev-shm-usage",
                                        "--no-first-run",
                                        "--no-default-browser-check",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--disable-extensions",
                                        "--remote-debugging-pipe",
                                        "--window-size=1280,1000",
                                        profile,
                                        "about:blank"};
  // argv points into the strings of arguments, so those must live until execv.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The log takes the browser's stdout and stderr; Log reads it back into failure messages.
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

  pid_ = ::fork();
  // The child gets its own process group so that Stop can kill the whole group, and a death signal
  // so the browser ends with the test. stdin then comes from /dev/null, output goes to the log,
  // and the pipes go on 3 and 4. Exit code 127 means exec failed.
  if (pid_ == 0) {
    // Only calls that are safe after a fork in a program with threads.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(nullFd, 0);
    ::dup2(logFd, 1);
    ::dup2(logFd, 2);
    ::dup2(commandRead, 3);
    ::dup2(replyWrite, 4);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(commandRead);
  ::close(replyWrite);
  ::close(logFd);
  ::close(nullFd);
  // The parent has already closed the child's ends, so a browser that exits makes reads on
  // fromBrowser_ see end of file.
  if (pid_ < 0) {
    failure_ = "cannot start the browser";
    return;
  }
  ::signal(SIGPIPE, SIG_IGN);  // a browser that died is said by the failed call

  // The page the browser opened, once it is there.
  const auto deadline = Clock::now() + std::chrono::milliseconds(kBoundMs);
  QString target;
  // The target list is asked for again until a page appears or kBoundMs pass; a failed call ends
  // the loop at once, and of several pages the last one listed wins.
  while (target.isEmpty() && Clock::now() < deadline) {
    const std::optional<QJsonObject> targets = Call("Target.getTargets", {});
    if (!targets) break;
    for (const QJsonValue& info : (*targets)["targetInfos"].toArray()) {
      if (info["type"].toString() == "page") target = info["targetId"].toString();
    }
  }
  if (target.isEmpty()) {
    failure_ = "the browser opened no page: " + Log();
    return;
  }
  const std::optional<QJsonObject> attached =
      Call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}});
  if (!attached) {
    failure_ = "cannot attach to the page: " + Log();
    return;
  }
  // Later calls pass this session id so that they reach the page and not the browser.
  session_ = (*attached)["sessionId"].toString();
  // The page is loaded, its script run, before any question is asked of it.
  if (!Call("Page.enable", {}, session_) ||
      !Call("Page.navigate", {{"url", QString::fromStdString(url)}}, session_) ||
      !(loaded_ || Next([this](const QJsonObject&) { return loaded_; }, kBoundMs))) {
    // loaded_ may already be set by a message read while waiting for an earlier reply, so it is
    // checked before waiting for more.
    failure_ = "the browser did not load " + url + ": " + Log();
  }
}

HeadlessChromium::~HeadlessChromium() { Stop(); }

void HeadlessChromium::Stop() {
  // A second call finds pid_ and both descriptors at -1 and does nothing.
  if (pid_ > 0) {
    // Asked to close, it ends its renderers and closes its end of the pipe;
    // whatever of its group is left then is killed.
    Call("Browser.close", {}, {}, 10000);
    ::close(toBrowser_);
    toBrowser_ = -1;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // Reading until end of file waits for the browser to close its end of the reply pipe, for at
    // most ten seconds.
    for (pollfd closed{fromBrowser_, POLLIN, 0};
         ::poll(&closed, 1, MillisecondsLeft(deadline)) > 0;) {
      char discard[4096];
      if (::read(fromBrowser_, discard, sizeof discard) <= 0) break;
    }
    ::kill(-pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  // Covers a constructor that stopped before the fork or whose fork failed.
  if (toBrowser_ >= 0) ::close(toBrowser_);
  if (fromBrowser_ >= 0) ::close(fromBrowser_);
  toBrowser_ = fromBrowser_ = -1;
}

std::string HeadlessChromium::Log() const {
  std::ifstream in(profile_.Path() / "chromium.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<QJsonObject> HeadlessChromium::Call(const QString& method, const QJsonObject& params,
                                                  const QString& session, int boundMs) {
  if (toBrowser_ < 0) return std::nullopt;
  // Each call takes a new id, so its reply can be told apart from others.
  QJsonObject message{{"id", ++lastId_}, {"method", method}, {"params", params}};
  if (!session.isEmpty()) message.insert("sessionId", session);
  // Messages on the pipe end with a NUL byte.
  const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\0';
  // Retries partial writes and EINTR; with SIGPIPE ignored, a browser that has gone shows up as a
  // failed write here.
  for (qsizetype sent = 0; sent < bytes.size();) {
    const ssize_t written = ::write(toBrowser_, bytes.data() + sent, bytes.size() - sent);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return std::nullopt;
    sent += written;
  }
  return Read(lastId_, boundMs);
}

std::optional<QJsonObject> HeadlessChromium::Read(int id, int boundMs) {
  std::optional<QJsonObject> answer;
  const bool came = Next(
      [&](const QJsonObject& message) {
        // Replies to other ids and events are consumed and dropped while waiting.
        if (message["id"].toInt() != id) return false;
        // An error reply still ends the wait, but leaves answer empty.
        if (!message.contains("error")) answer = message["result"].toObject();
        return true;
      },
      boundMs);
  return came ? answer : std::nullopt;
}

bool HeadlessChromium::Next(const std::function<bool(const QJsonObject&)>& wanted, int boundMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(boundMs);
  for (;;) {
    // Messages end with a NUL byte; those that are not wanted are passed over.
    for (std::size_t end; (end = received_.find('\0')) != std::string::npos;) {
      const QJsonObject message =
          QJsonDocument::fromJson(QByteArray::fromStdString(received_.substr(0, end))).object();
      // A message is removed before wanted sees it, so each message is handled only once.
      received_.erase(0, end + 1);
      // The load event is noted whatever is being waited for.
      if (message["method"] == "Page.loadEventFired") loaded_ = true;
      if (wanted(message)) return true;
    }
    pollfd ready{fromBrowser_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, MillisecondsLeft(deadline));
    if (polled < 0 && errno == EINTR) continue;
    // A timeout or a poll error ends the wait with false, as do end of file and a read error
    // below.
    if (polled <= 0) return false;
    char buffer[65536];
    const ssize_t got = ::read(fromBrowser_, buffer, sizeof buffer);
    if (got <= 0) return false;
    received_.append(buffer, static_cast<std::size_t>(got));
  }
}

std::optional<QJsonValue> HeadlessChromium::Evaluate(const std::string& expression) {
  const std::optional<QJsonObject> result =
      Call("Runtime.evaluate",
           {{"expression", QString::fromStdString(expression)}, {"returnByValue", true}}, session_);
  // An exception thrown by the page's script gives nullopt, just as a failed call does.
  if (!result || result->contains("exceptionDetails")) return std::nullopt;
  return (*result)["result"].toObject()["value"];
}

bool HeadlessChromium::WaitFor(const std::string& condition, int boundMs) {
  // The condition is tested at once and then after each change to the document; a condition that
  // throws counts as false, and nothing retests it without a document change.
  const std::string waiting =
      "new Promise((resolve) => {\n"
      "  const holds = () => { try { return !!(" +
      condition +
      "); } catch (e) { return false; } };\n"
      "  if (holds()) { resolve(true); return; }\n"
      "  new MutationObserver((changes, observer) => {\n"
      "    if (holds()) { observer.disconnect(); resolve(true); }\n"
      "  }).observe(document, {subtree: true, childList: true, characterData: true, attributes: "
      "true});\n"
      "})";
  // awaitPromise holds the reply until the promise resolves, so boundMs bounds the whole wait; a
  // promise that never resolves ends in Read timing out, and WaitFor returns false.
  const std::optional<QJsonObject> result = Call("Runtime.evaluate",
                                                 {{"expression", QString::fromStdString(waiting)},
                                                  {"awaitPromise", true},
                                                  {"returnByValue", true}},
                                                 session_, boundMs);
  return result && !result->contains("exceptionDetails") &&
         (*result)["result"].toObject()["value"].toBool();
}
