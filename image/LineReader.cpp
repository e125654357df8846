#include "image/LineReader.h"

#include <cerrno>
#include <cstring>

namespace {
constexpr std::size_t kChunk = 64 << 10;

}  // namespace

LineReader::LineReader(std::FILE* file) : file_(file), buffer_(kChunk) {}

bool LineReader::Fill() {
  if (endOfFile_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() - end_ < kChunk / 2) buffer_.resize(buffer_.size() + kChunk);
  nextLf_ = kUnknown;
  errno = 0;
  const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  end_ += got;
  if (got == 0) {
    endOfFile_ = true;
    if (std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
  }
  return got > 0;
}

std::size_t LineReader::LineEnd(std::size_t from) {
  // The next LF is searched once per fill of the buffer, so that a file of CR
  // line ends is read in one pass too; a CR is searched only up to it.
  if (nextLf_ == kUnknown || nextLf_ < from) {
    const void* lf = std::memchr(buffer_.data() + from, '\n', end_ - from);
    nextLf_ = lf != nullptr
                  ? static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data())
                  : end_;
  }
  const void* cr = std::memchr(buffer_.data() + from, '\r', nextLf_ - from);
  return cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - buffer_.data())
                       : nextLf_;
}

bool LineReader::Next(std::string_view& line) {
  std::size_t searched = 0;  // bytes from begin_ known to hold no line end
  for (;;) {
    const char* first = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const std::size_t at = LineEnd(begin_ + searched) - begin_;
    if (at < available) {
      const bool cr = first[at] == '\r';
      if (cr && at + 1 == available && !endOfFile_) {
        // Whether an LF follows this CR is known only after the next read.
        searched = at;
        Fill();
        continue;
      }
      line = std::string_view(first, at);
      const bool crlf = cr && at + 1 < available && first[at + 1] == '\n';
      begin_ += at + (crlf ? 2 : 1);
      break;
    }
    searched = available;
    if (!Fill()) {
      if (error_ != 0 || begin_ == end_) return false;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);  // last line, no line end
      begin_ = end_;
      break;
    }
  }
  ++lineNumber_;
  return true;
}
