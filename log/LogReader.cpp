/*
 * Reads a log line by line through LineReader, with lines capped at kMaxLogLineLength, and hands
 * each line that parses as a LogRecord to onRecord. Each non-blank line is held as pending and
 * judged only when the next non-blank line arrives or the stream ends, so the last line can be
 * reported as torn rather than invalid. ReadLog opens the file and delegates to ReadLogStream. A
 * read error ends the reading with a failure.
 */
#include "log/LogReader.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#include "image/LineReader.h"

namespace {

struct Line {
  std::int64_t number = 0;
  std::string text;
  bool ended = false;  // a newline followed it
  bool overlong = false;
};

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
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
  return ReadLogStream(file.get(), path, onRecord, listedInvalidLines);
}

LogReading ReadLogStream(std::FILE* file, const std::string& path,
                         const std::function<void(const LogRecord&)>& onRecord,
                         std::size_t listedInvalidLines) {
  LogReading reading;
  // A line is judged once the next non-blank one is seen, since only the last
  // line may be torn.
  std::optional<Line> pending;
  const auto judge = [&](const Line& line, bool last) {
    // A line with no newline, or one cut for length, is never parsed: it counts as invalid, or as
    // torn when it is the last.
    const std::optional<LogRecord> record =
        line.ended && !line.overlong ? ParseLogRecord(line.text) : std::nullopt;
    if (record) {
      ++reading.records;
      onRecord(*record);
    } else if (last) {
      reading.tornLastLine = line.number;
    } else {
      // Only the first listedInvalidLines numbers are kept, but every invalid line is counted:
      // with 10 listed and 13 invalid, there are 10 numbers and a count of 13.
      if (reading.invalidLines.size() < listedInvalidLines) {
        reading.invalidLines.push_back(line.number);
      }
      ++reading.invalidLineCount;
    }
  };

  // Lines longer than any record are passed over without being held, so that
  // memory stays bounded whatever the file holds.
  LineReader reader(file, kMaxLogLineLength, LineReader::LineEnds::LfOnly);
  std::string_view text;
  while (reader.Next(text)) {
    // A blank line that was cut for length is kept, since the rest of it was not seen.
    if (IsBlank(text) && !reader.Cut()) continue;
    Line line{reader.LineNumber(), std::string(text), reader.Ended(), reader.Cut()};
    if (line.overlong) {
      // Only the head of the line was read. The rest is skipped, and ended is read after the skip,
      // so it tells whether the whole line had a newline.
      line.text.clear();
      reader.SkipRestOfLine(nullptr);
      line.ended = reader.Ended();
      ++reading.overlongLineCount;
    }
    if (pending) judge(*pending, false);
    pending = std::move(line);
  }
  // The pending line is not judged after an error, so a failed read is never reported as a torn
  // last line.
  if (reader.Error() != 0) {
    reading.failure = CannotRead(path, reader.Error());
    return reading;
  }
  if (pending) judge(*pending, true);
  return reading;
}
