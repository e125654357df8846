#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Reads a text file line by line through a large buffer. LF, CR LF and a lone
// CR each end a line, so that files of every convention read alike.
class LineReader {
 public:
  explicit LineReader(std::FILE* file);

  // The next line, valid until the next call; false at the end of the file or
  // on a read error (see Error()).
  bool Next(std::string_view& line);
  std::int64_t LineNumber() const { return lineNumber_; }
  int Error() const { return error_; }  // errno of a failed read, else 0

 private:
  bool Fill();
  // The index of the first CR or LF at or after `from`, or end_.
  std::size_t LineEnd(std::size_t from);

  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool endOfFile_ = false;
  int error_ = 0;
  std::int64_t lineNumber_ = 0;
  std::size_t nextLf_ =
      kUnknown;  // of the next LF, or end_ when there is none; kUnknown after a fill
};
