#pragma once

#include <sys/types.h>

#include <QJsonObject>
#include <QJsonValue>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"

// A real browser for the tests: Debian's Chromium, headless, in a profile of
// its own that is thrown away, opened on one address and driven through the
// DevTools protocol over a pipe (no port that another program could reach).
// It is stopped when the object goes, also when a test fails; the whole
// process group goes with it, and the kernel kills it should the test die.
class HeadlessChromium {
 public:
  static constexpr int kBoundMs = 60000;

  explicit HeadlessChromium(const std::string& url);
  ~HeadlessChromium();
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;

  // Empty when the browser runs with the page attached; else why not.
  const std::string& Failure() const { return failure_; }

  // The value of a JavaScript expression in the page; nothing when it threw
  // or the browser did not answer.
  std::optional<QJsonValue> Evaluate(const std::string& expression);
  // Waits until `condition` (an expression) is true in the page: checked at
  // once and again on every change of the page's document; false when the
  // bound passed first.
  bool WaitFor(const std::string& condition, int boundMs = kBoundMs);
  // What the browser said on its error output, for a test's message.
  std::string Log() const;

 private:
  std::optional<QJsonObject> Call(const QString& method, const QJsonObject& params,
                                  const QString& session = {}, int boundMs = kBoundMs);
  std::optional<QJsonObject> Read(int id, int boundMs);
  // Reads messages until `wanted` takes one; false when the bound passed or
  // the browser is gone.
  bool Next(const std::function<bool(const QJsonObject&)>& wanted, int boundMs);
  void Stop();

  TempDir profile_;
  pid_t pid_ = -1;
  int toBrowser_ = -1;
  int fromBrowser_ = -1;
  std::string received_;
  int lastId_ = 0;
  QString session_;
  bool loaded_ = false;  // the page's load event came
  std::string failure_;
};
