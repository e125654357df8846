/*
 * Reads a log file at byte offsets with pread, which leaves the file position alone. ReadTail
 * returns whole lines from an offset, each with the offset just past its newline. CountLines
 * counts newlines from an offset to the end. LineBefore fetches the line that ends just before an
 * offset.
 */
#include "central/LogTail.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "log/LogReader.h"

namespace {

constexpr std::size_t kPiece = 1 << 20;

// Reads at most `size` bytes at `offset`; the count, or -1 with errno.
ssize_t ReadAt(int descriptor, char* buffer, std::size_t size, std::int64_t offset) {
  ssize_t count;
  do {
    count = ::pread(descriptor, buffer, size, static_cast<off_t>(offset));
  } while (count < 0 && errno == EINTR);
  return count;
}

}  // namespace

TailRead ReadTail(int descriptor, std::int64_t offset, std::size_t maxLines, std::size_t maxBytes) {
  TailRead read;
  std::string buffer(kPiece, '\0');
  std::string line;
  bool skipping = false;  // within a line longer than any record
  std::size_t bytes = 0;
  std::int64_t at = offset;
  while (read.lines.size() < maxLines && bytes < maxBytes) {
    const ssize_t count = ReadAt(descriptor, buffer.data(), buffer.size(), at);
    if (count < 0) {
      read.failure = std::system_category().message(errno);
      return read;
    }
    // A last line with no newline is dropped. A later read from the last line's end finds it once
    // it is whole.
    if (count == 0) break;
    std::size_t start = 0;
    const std::size_t size = static_cast<std::size_t>(count);
    while (start < size && read.lines.size() < maxLines && bytes < maxBytes) {
      const void* found = std::memchr(buffer.data() + start, '\n', size - start);
      const std::size_t end =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - buffer.data()) : size;
      if (!skipping) line.append(buffer, start, end - start);
      if (line.size() > kMaxLogLineLength) {
        skipping = true;
        line.clear();
      }
      if (!found) {
        start = size;
        break;
      }
      const std::int64_t lineEnd = at + static_cast<std::int64_t>(end) + 1;
      // Only kept text and the newline count toward maxBytes, so a skipped line costs 1 byte.
      bytes += line.size() + 1;
      // An overlong line is reported empty with its flag set, so the caller still gets its end
      // offset to resume past it.
      read.lines.push_back({skipping ? std::string() : std::move(line), lineEnd, skipping});
      line.clear();
      skipping = false;
      start = end + 1;
    }
    // A limit reached inside the piece ends the read. Each returned line carries its own end, so
    // the caller resumes from there.
    if (start < size) break;  // enough lines
    at += count;
  }
  return read;
}

std::int64_t CountLines(int descriptor, std::int64_t offset) {
  std::string buffer(kPiece, '\0');
  std::int64_t lines = 0;
  for (std::int64_t at = offset;;) {
    const ssize_t count = ReadAt(descriptor, buffer.data(), buffer.size(), at);
    // A read error ends the count the same way the end of the file does.
    if (count <= 0) break;
    for (ssize_t i = 0; i < count; ++i) lines += buffer[static_cast<std::size_t>(i)] == '\n';
    at += count;
  }
  return lines;
}

std::optional<std::string> LineBefore(int descriptor, std::int64_t offset) {
  if (offset <= 0) return std::nullopt;
  // The window holds a longest line, its newline and the newline before it. For "abc\ndefgh\n" at
  // offset 10, the text becomes "abc\ndefgh" and the result is "defgh".
  const std::int64_t from =
      std::max<std::int64_t>(0, offset - 1 - static_cast<std::int64_t>(kMaxLogLineLength) - 1);
  std::string text(static_cast<std::size_t>(offset - from), '\0');
  const ssize_t count = ReadAt(descriptor, text.data(), text.size(), from);
  if (count != static_cast<ssize_t>(text.size()) || text.back() != '\n') return std::nullopt;
  text.pop_back();
  const std::size_t previous = text.rfind('\n');
  if (previous == std::string::npos) {
    if (from != 0) return std::nullopt;  // longer than any record
    return text;
  }
  return text.substr(previous + 1);
}
