/*
 * Reads a write log with one JSON record per line and groups the writes by the open they belong
 * to: process id, device and open time. Within each group it orders the writes by index and checks
 * that every write entered write() no sooner than the one before returned plus that one's line
 * time. Each breach becomes one readable sentence in tooClose, and the totals count records and
 * opens. ScopedVariable sets an environment variable and restores its earlier state when it goes.
 */
#include "tests/support/HostPace.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <tuple>

namespace {

// One write as the record gives it. Times are nanoseconds, and line is how long its bytes take on
// the line.
struct RecordedWrite {
  qint64 index = 0;
  qint64 bytes = 0;
  qint64 entry = 0;
  qint64 exit = 0;
  qint64 line = 0;
};

// Two decimals in milliseconds: 260000 ns gives "0.26 ms".
std::string Milliseconds(qint64 nanoseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", static_cast<double>(nanoseconds) / 1e6);
  return text;
}

}  // namespace

HostPace JudgeHostPace(const std::string& path) {
  // One port's open in one process: pid, device, open time.
  using Open = std::tuple<qint64, std::string, qint64>;
  std::map<Open, std::vector<RecordedWrite>> opens;
  std::ifstream file(path);
  EXPECT_TRUE(file.is_open()) << "no write record at " << path;
  HostPace pace;
  for (std::string line; std::getline(file, line);) {
    const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    EXPECT_TRUE(record.contains("exit_ns")) << path << ": " << line;
    // A record without exit_ns has already failed the test and counts toward nothing.
    if (!record.contains("exit_ns")) continue;
    ++pace.writes;
    opens[{record["pid"].toInteger(), record["device"].toString().toStdString(),
           record["opened_ns"].toInteger()}]
        .push_back({record["write"].toInteger(), record["bytes"].toInteger(),
                    record["entry_ns"].toInteger(), record["exit_ns"].toInteger(),
                    record["line_ns"].toInteger()});
  }
  pace.opens = static_cast<std::int64_t>(opens.size());
  for (auto& [open, writes] : opens) {
    // Sorting by index makes neighbours in the vector consecutive writes, whatever order the file
    // listed them in.
    std::sort(writes.begin(), writes.end(),
              [](const RecordedWrite& a, const RecordedWrite& b) { return a.index < b.index; });
    for (std::size_t i = 1; i < writes.size(); ++i) {
      const RecordedWrite& before = writes[i - 1];
      const RecordedWrite& next = writes[i];
      // Example: the earlier write returned at 1000000 ns with a line time of 10760000 ns, and the
      // next entered at 1260000 ns. The gap of 260000 ns is below 10760000, so it is reported as
      // 0.26 ms against 10.76 ms.
      if (next.entry - before.exit >= before.line) continue;
      pace.tooClose.push_back(std::get<1>(open) + " write " + std::to_string(next.index) +
                              " entered write() " + Milliseconds(next.entry - before.exit) +
                              " after write " + std::to_string(before.index) + " returned, whose " +
                              std::to_string(before.bytes) + " bytes take " +
                              Milliseconds(before.line) + " on the line");
    }
  }
  return pace;
}

ScopedVariable::ScopedVariable(const char* name, const std::string& value)
    : name_(name), wasSet_(std::getenv(name) != nullptr) {
  // The old value is copied into a std::string before setenv can replace the text getenv points
  // to. name_ keeps the caller's pointer, so that name must outlive the object.
  if (wasSet_) old_ = std::getenv(name);
  ::setenv(name, value.c_str(), 1);
}

ScopedVariable::~ScopedVariable() {
  if (wasSet_) {
    ::setenv(name_, old_.c_str(), 1);
  } else {
    ::unsetenv(name_);
  }
}
