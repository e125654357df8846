#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "image/Wording.h"

// Whether the bytes of a firmware file are text. Printable characters, tab,
// VT and FF may stand in a line; any other control byte means the file is not
// text, except the padding that old tools leave behind the last line.

// "not a text file (byte 0x.. at column N)" for the first byte that may not
// stand in a line of text, or nothing.
std::optional<Phrase> FindBinaryByte(std::string_view line);

// Whether a byte may stand in a line of text.
bool IsTextByte(unsigned char byte);
// "not a text file (byte 0x.. at column N)".
Phrase NotTextReason(unsigned char byte, std::int64_t column);

// NUL and the DOS end-of-file mark 0x1A, which old tools leave after the last line.
bool IsPaddingByte(char byte);
// A space or a tab, which may follow a record.
bool IsBlankByte(char byte);

// True when the first line reads as UTF-16: a byte-order mark, or NUL bytes
// between the characters.
bool LooksLikeUtf16(std::string_view firstLine);

// The DOS end-of-file mark 0x1A and NUL bytes are padding when nothing but
// padding follows them to the end of the file, on their line and on every
// later one. Such a file loads as if it ended before them.
class EndOfFilePadding {
 public:
  struct Fault {
    std::int64_t line;
    Phrase reason;
  };

  // Cuts the padding at the end of line number `number` off it, and all of a
  // line once padding has begun on an earlier one. Text on a line after the
  // padding began is a fault at the padding's first byte. Padding inside a line,
  // or at the very start of the file, is left in place for FindBinaryByte.
  std::optional<Fault> Cut(std::string_view& line, std::int64_t number);
  // Whether padding has begun: from then on, only padding may follow.
  bool Began() const { return line_ != 0; }
  // The fault of a byte other than padding on line `number`, after it began.
  Fault TextAfter(std::int64_t number) const;

 private:
  std::int64_t line_ = 0;  // where the padding began; 0 while it has not
  std::size_t column_ = 0;
  unsigned char byte_ = 0;
};
