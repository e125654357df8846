#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The whole lines of a log from a byte offset on, read from an open file in
// bounded pieces. A last line without its newline is not handed out: its
// writer may not be done with it. A line longer than any record is passed
// over unread.
struct TailLine {
  std::string text;      // without the newline; empty when overlong
  std::int64_t end = 0;  // the offset right after its newline
  bool overlong = false;
};

struct TailRead {
  std::vector<TailLine> lines;
  std::string failure;  // the system's reason when a read failed
};

// At most `maxLines` lines and about `maxBytes` bytes from `offset`.
TailRead ReadTail(int descriptor, std::int64_t offset, std::size_t maxLines, std::size_t maxBytes);

// The number of whole lines from `offset` to the end of the file.
std::int64_t CountLines(int descriptor, std::int64_t offset);

// The line that ends right before `offset` (its newline at offset - 1), or
// nothing when there is none, or it is longer than any record.
std::optional<std::string> LineBefore(int descriptor, std::int64_t offset);
