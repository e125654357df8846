#include "image/LineReader.h"

#include <cerrno>
#include <cstring>

namespace {
constexpr std::size_t kChunk = 64 << 10;
}

LineReader::LineReader(std::FILE* file) : file_(file), buffer_(kChunk) {}

bool LineReader::Fill() {
  if (endOfFile_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() - end_ < kChunk / 2) buffer_.resize(buffer_.size() + kChunk);
  errno = 0;
  const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  end_ += got;
  if (got == 0) {
    endOfFile_ = true;
    if (std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
  }
  return got > 0;
}

bool LineReader::Next(std::string_view& line) {
  std::size_t searched = begin_;
  for (;;) {
    const void* newline = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
    if (newline != nullptr) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(newline) - buffer_.data());
      line = std::string_view(buffer_.data() + begin_, at - begin_);
      begin_ = at + 1;
      break;
    }
    searched = end_ - begin_;  // offset of the unsearched part once Fill() has moved it
    if (!Fill()) {
      if (error_ != 0 || begin_ == end_) return false;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);  // last line, no LF
      begin_ = end_;
      break;
    }
    searched += begin_;
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++lineNumber_;
  return true;
}
