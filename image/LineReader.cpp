#include "image/LineReader.h"

#include <cerrno>
#include <cstring>

namespace {
constexpr std::size_t kChunk = 64 << 10;

}  // namespace

LineReader::LineReader(std::FILE* file, std::size_t maxLineLength, LineEnds ends)
    : file_(file), maxLineLength_(maxLineLength), ends_(ends), buffer_(kChunk) {}

bool LineReader::Fill() {
  if (endOfFile_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // What stays in the buffer is at most a line of the bound and a CR.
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
  if (ends_ == LineEnds::LfOnly) return nextLf_;
  const void* cr = std::memchr(buffer_.data() + from, '\r', nextLf_ - from);
  return cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - buffer_.data())
                       : nextLf_;
}

bool LineReader::TakeLineEnd(std::size_t at) {
  const bool cr = buffer_[at] == '\r';
  if (cr && at + 1 == end_ && !endOfFile_) return false;
  const bool crlf = cr && at + 1 < end_ && buffer_[at + 1] == '\n';
  begin_ = at + (crlf ? 2 : 1);
  return true;
}

bool LineReader::Next(std::string_view& line) {
  if (restPending_) SkipRestOfLine(nullptr);
  cut_ = false;
  ended_ = true;
  std::size_t searched = 0;  // bytes from begin_ known to hold no line end
  for (;;) {
    const char* first = buffer_.data() + begin_;
    const std::size_t available = end_ - begin_;
    const std::size_t at = LineEnd(begin_ + searched) - begin_;
    if (std::min(at, available) > maxLineLength_) {
      line = std::string_view(first, maxLineLength_);
      begin_ += maxLineLength_;
      cut_ = restPending_ = true;
      column_ = static_cast<std::int64_t>(maxLineLength_);
      break;
    }
    if (at < available) {
      line = std::string_view(first, at);
      if (!TakeLineEnd(begin_ + at)) {
        // Whether an LF follows this CR is known only after the next read.
        searched = at;
        Fill();
        continue;
      }
      break;
    }
    searched = available;
    if (!Fill()) {
      if (error_ != 0 || begin_ == end_) return false;
      line = std::string_view(buffer_.data() + begin_, end_ - begin_);  // last line, no line end
      begin_ = end_;
      ended_ = false;
      break;
    }
  }
  ++lineNumber_;
  return true;
}

std::optional<LineReader::Byte> LineReader::SkipRestOfLine(bool (*keep)(char)) {
  while (restPending_) {
    const std::size_t at = LineEnd(begin_);
    if (keep != nullptr) {
      for (std::size_t i = begin_; i < at; ++i) {
        if (keep(buffer_[i])) continue;
        const Byte stop{column_ + static_cast<std::int64_t>(i - begin_) + 1,
                        static_cast<unsigned char>(buffer_[i])};
        column_ += static_cast<std::int64_t>(i - begin_);
        begin_ = i;
        return stop;
      }
    }
    column_ += static_cast<std::int64_t>(at - begin_);
    if (at < end_ && TakeLineEnd(at)) {
      restPending_ = false;
      break;
    }
    begin_ = at;  // a CR whose LF is still to come stays in the buffer
    if (!Fill()) {
      restPending_ = false;
      ended_ = begin_ < end_;  // a last CR ends the line
      begin_ = end_;
    }
  }
  return std::nullopt;
}
