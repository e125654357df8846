#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a board's own value (a serial number, an IMEI, a MAC) is laid into its
// image: an unsigned number of 2, 4 or 8 bytes in either byte order, N
// characters of text, or N decimal digits packed two to a byte.
struct UnitFormat {
  enum class Kind { Number, Ascii, Bcd };
  Kind kind = Kind::Number;
  int width = 4;          // Number: bytes
  bool bigEndian = true;  // Number
  int length = 0;         // Ascii: characters; Bcd: digits

  // The bytes the field takes in the image.
  std::size_t Bytes() const;
  // As the station file spells it: "u32be", "ascii:16", "bcd:15".
  std::string Name() const;
  // The largest number the field holds (Number and Bcd), as decimal text.
  std::string Largest() const;
};

// "u16le" "u16be" "u32le" "u32be" "u64le" "u64be" "ascii:N" "bcd:N"; nothing
// for any other text. N is 1 to 256.
std::optional<UnitFormat> ParseUnitFormat(const std::string& text);

struct UnitEncoding {
  std::vector<std::uint8_t> bytes;  // empty when the value does not fit
  std::string error;                // why, naming the value and the format
  bool Fits() const { return error.empty(); }
};

// The bytes of `value` in `format`, or why it does not fit:
//  - Number: decimal digits, or 0x and hexadecimal digits, no larger than the
//    width holds;
//  - Ascii: printable characters (space to tilde), at most N; a shorter value
//    is followed by zero bytes up to N;
//  - Bcd: exactly N decimal digits, high digit first; an odd N starts with a
//    zero half-byte, so the field reads as the same number.
UnitEncoding EncodeUnit(const UnitFormat& format, const std::string& value);

// A counter's value as written in `format`: decimal, and for text and packed
// digits with leading zeros up to N digits.
std::string CounterText(const UnitFormat& format, std::uint64_t value);
