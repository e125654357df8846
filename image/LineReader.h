#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

// Reads a text file line by line through a buffer of bounded size, whatever
// the file holds: a line longer than the bound is handed out cut at it, and
// the rest of it is passed over without being held. By default LF, CR LF and
// a lone CR each end a line, so that files of every convention read alike.
class LineReader {
 public:
  enum class LineEnds {
    CrOrLf,  // LF, CR LF or a lone CR
    LfOnly,  // LF alone; a CR is part of the line
  };

  LineReader(std::FILE* file, std::size_t maxLineLength, LineEnds ends = LineEnds::CrOrLf);

  // The next line, at most maxLineLength bytes of it, valid until the next
  // call of Next or SkipRestOfLine; false at the end of the file or on a read
  // error (see Error()). The rest of a line that was cut is passed over first.
  bool Next(std::string_view& line);
  std::int64_t LineNumber() const { return lineNumber_; }
  int Error() const { return error_; }  // errno of a failed read, else 0
  // The last line was longer than maxLineLength and was cut there.
  bool Cut() const { return cut_; }
  // The last line ended with a line end; false for a last line without one.
  bool Ended() const { return ended_; }

  struct Byte {
    std::int64_t column;  // from 1, in the whole line
    unsigned char value;
  };
  // Passes over the rest of a cut line, up to its line end, without holding
  // it; stops at the first byte for which `keep` is false and returns it.
  std::optional<Byte> SkipRestOfLine(bool (*keep)(char));

 private:
  bool Fill();
  // The index of the first line end at or after `from`, or end_.
  std::size_t LineEnd(std::size_t from);
  // Takes the line end at buffer index `at`; false when a CR is the last byte
  // read so far and whether an LF follows it needs another read.
  bool TakeLineEnd(std::size_t at);

  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

  std::FILE* file_;
  const std::size_t maxLineLength_;
  const LineEnds ends_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool endOfFile_ = false;
  int error_ = 0;
  std::int64_t lineNumber_ = 0;
  bool cut_ = false;
  bool restPending_ = false;  // the rest of a cut line is still to be passed over
  std::int64_t column_ = 0;   // bytes of a cut line passed so far
  bool ended_ = true;
  std::size_t nextLf_ =
      kUnknown;  // of the next LF, or end_ when there is none; kUnknown after a fill
};
