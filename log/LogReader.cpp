#include "log/LogReader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>

namespace {

struct Line {
  std::int64_t number = 0;
  std::string text;
  bool ended = false;  // a newline followed it
};

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string CannotRead(const std::string& path, int error) {
  return "cannot read the log " + path + ": " + std::system_category().message(error);
}

}  // namespace

LogReading ReadLog(const std::string& path, const std::function<void(const LogRecord&)>& onRecord,
                   std::size_t listedInvalidLines) {
  LogReading reading;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) {
    reading.failure = CannotRead(path, errno);
    return reading;
  }

  // A line is judged once the next non-blank one is seen, since only the last
  // line may be torn.
  std::optional<Line> pending;
  const auto judge = [&](const Line& line, bool last) {
    const std::optional<LogRecord> record = line.ended ? ParseLogRecord(line.text) : std::nullopt;
    if (record) {
      ++reading.records;
      onRecord(*record);
    } else if (last) {
      reading.tornLastLine = line.number;
    } else {
      if (reading.invalidLines.size() < listedInvalidLines) {
        reading.invalidLines.push_back(line.number);
      }
      ++reading.invalidLineCount;
    }
  };

  char* buffer = nullptr;
  std::size_t capacity = 0;
  std::int64_t number = 0;
  errno = 0;
  for (ssize_t length; (length = ::getline(&buffer, &capacity, file.get())) >= 0;) {
    Line line{++number, std::string(buffer, static_cast<std::size_t>(length)), false};
    if (!line.text.empty() && line.text.back() == '\n') {
      line.text.pop_back();
      line.ended = true;
    }
    if (IsBlank(line.text)) continue;
    if (pending) judge(*pending, false);
    pending = std::move(line);
  }
  const int readError = std::ferror(file.get()) ? errno : 0;
  std::free(buffer);
  if (readError != 0) {
    reading.failure = CannotRead(path, readError);
    return reading;
  }
  if (pending) judge(*pending, true);
  return reading;
}
