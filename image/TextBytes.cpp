/*
 * Sorts the bytes of a firmware file's lines into text and not text, and words the fault for the
 * first byte that is not, counting columns from 1. EndOfFilePadding keeps state from line to line:
 * Cut must be called on each line in file order with its number. Once a line ends in padding,
 * every later line must hold only padding. Text after that is reported at the padding's first byte
 * through TextAfter.
 */
#include "image/TextBytes.h"

#include <cstdio>

namespace {

// Two uppercase hex digits; the buffer holds them and the terminator.
std::string Hex2(unsigned char byte) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", byte);
  return text;
}

Phrase NotText(unsigned char byte, std::int64_t column) {
  return Phrase("TextBytes", "not a text file (byte 0x%1 at column %2)")
      .Arg(Hex2(byte))
      .Arg(std::to_string(column));
}

}  // namespace

bool IsTextByte(unsigned char byte) {
  // DEL is the one byte from 0x20 up that is refused; bytes 0x80 and above count as text.
  if (byte >= 0x20) return byte != 0x7F;
  // CR and LF are refused too, like every other control byte.
  return byte == '\t' || byte == '\v' || byte == '\f';
}

Phrase NotTextReason(unsigned char byte, std::int64_t column) { return NotText(byte, column); }

bool IsPaddingByte(char byte) { return byte == '\0' || byte == '\x1A'; }

bool IsBlankByte(char byte) { return byte == ' ' || byte == '\t'; }

std::optional<Phrase> FindBinaryByte(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    // Columns count from 1, so the first byte of the line is column 1.
    if (!IsTextByte(byte)) return NotText(byte, static_cast<std::int64_t>(i) + 1);
  }
  return std::nullopt;
}

bool LooksLikeUtf16(std::string_view line) {
  if (line.size() < 2) return false;
  // A byte-order mark in either byte order.
  if ((line[0] == '\xFF' && line[1] == '\xFE') || (line[0] == '\xFE' && line[1] == '\xFF')) {
    return true;
  }
  if (line.size() < 4) return false;
  // For example, "S2" written as UTF-16LE reads 'S', NUL, '2', NUL.
  const bool littleEndian =
      line[0] != '\0' && line[1] == '\0' && line[2] != '\0' && line[3] == '\0';
  const bool bigEndian = line[0] == '\0' && line[1] != '\0' && line[2] == '\0' && line[3] != '\0';
  return littleEndian || bigEndian;
}

std::optional<EndOfFilePadding::Fault> EndOfFilePadding::Cut(std::string_view& line,
                                                             std::int64_t number) {
  // After padding began, the whole line must be padding; it is emptied, so the file loads as if it
  // ended at the padding.
  if (line_ != 0) {
    for (const char byte : line) {
      if (!IsPaddingByte(byte)) return TextAfter(number);
    }
    line = {};
    return std::nullopt;
  }
  // pad ends as the length of the line without its trailing padding: "S9\x1A\0" gives pad 2,
  // column 3 and byte 0x1A. A later line that is all padding gives pad 0 and begins the padding.
  std::size_t pad = line.size();
  while (pad > 0 && IsPaddingByte(line[pad - 1])) --pad;
  // A file that begins with padding holds no text at all.
  if (pad == line.size() || (number == 1 && pad == 0)) return std::nullopt;
  line_ = number;
  column_ = pad + 1;
  byte_ = static_cast<unsigned char>(line[pad]);
  line = line.substr(0, pad);
  return std::nullopt;
}

EndOfFilePadding::Fault EndOfFilePadding::TextAfter(std::int64_t number) const {
  // The fault is filed under the line where the padding began, not the line where text followed
  // it.
  return {line_,
          Phrase("TextBytes", "not a text file (byte 0x%1 at column %2, with more text on line %3)")
              .Arg(Hex2(byte_))
              .Arg(std::to_string(column_))
              .Arg(std::to_string(number))};
}
