/*
 * Reads S-record lines. FindLineFault checks a line's count, hex digits, length and checksum, and
 * ReadDataRecord decodes an S2 line's 24-bit address and data bytes. Positions are 1-based
 * columns: type at 1-2, count at 3-4, address at 5-10 and data from 11. Hex parsing stops quietly
 * at the first non-digit instead of failing, so ReadDataRecord itself rejects nothing and produces
 * values even for a faulty line.
 */
#include "image/SRecordLine.h"

#include <array>
#include <cstdio>

namespace {

constexpr std::int8_t kNotHex = -1;

// Maps every byte value to 0-15 for hex digits of either case and to -1 otherwise; it is built at
// compile time.
constexpr std::array<std::int8_t, 256> MakeDigitTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = kNotHex;
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::int8_t>(c - 'a' + 10);
  return table;
}

constexpr std::array<std::int8_t, 256> kDigitValue = MakeDigitTable();

// The cast to unsigned char keeps characters above 0x7F at indexes 128-255 instead of negative
// ones.
int DigitValue(char c) { return kDigitValue[static_cast<unsigned char>(c)]; }

// The field at 1-based position `position` of `length` characters, cut at the
// end of the line.
std::string_view Field(std::string_view line, std::size_t position, std::size_t length) {
  // A position past the end gives an empty field, and substr clips the length at the line's end.
  if (position > line.size()) return {};
  return line.substr(position - 1, length);
}

std::int64_t CountField(std::string_view line) { return HexValue(Field(line, 3, 2)); }

// The byte whose two digits start at 0-based index i; both must be digits.
unsigned ByteAtIndex(std::string_view line, std::size_t i) {
  // Does no check of its own; callers make sure both characters are hex digits first.
  return static_cast<unsigned>(DigitValue(line[i]) * 16 + DigitValue(line[i + 1]));
}

std::string Hex2(unsigned value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
  return text;
}

// Printable characters are quoted as they are, and others are shown as a hex byte. The column is
// 1-based.
Phrase NonHexCharacter(char c, std::size_t column) {
  const auto code = static_cast<unsigned char>(c);
  Phrase phrase =
      code >= 0x20 && code < 0x7F
          ? Phrase("SRecordLine", "non-hexadecimal '%1' at column %2").Arg({c})
          : Phrase("SRecordLine", "non-hexadecimal byte 0x%1 at column %2").Arg(Hex2(code));
  return phrase.Arg(std::to_string(column));
}

// The first character of line[begin, end) that is not a hexadecimal digit.
std::optional<Phrase> FindNonHex(std::string_view line, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    if (DigitValue(line[i]) == kNotHex) return NonHexCharacter(line[i], i + 1);
  }
  return std::nullopt;
}

}  // namespace

// Reads digits until the first non-digit: "1G3" gives 1 and an empty text gives 0. The 32-bit
// value wraps past eight digits.
std::uint32_t HexValue(std::string_view text) {
  std::uint32_t value = 0;
  for (const char c : text) {
    const int digit = DigitValue(c);
    if (digit == kNotHex) break;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Only the type character is checked, not the leading character.
bool IsDataRecord(std::string_view line) { return line.size() >= 2 && line[1] == '2'; }

void ReadDataRecord(std::string_view line, DataRecord& record) {
  const std::int64_t count = CountField(line);
  record.address = HexValue(Field(line, 5, 6));
  // The count covers three address bytes, the data and the checksum. Count 0x14 (20) gives 16 data
  // bytes ending at address + 15, while counts under 5 give no bytes.
  record.length = count - 4;
  record.lastAddress = record.address + count - 5;
  record.bytes.clear();
  if (record.length <= 0) return;
  record.bytes.resize(static_cast<std::size_t>(record.length));
  for (std::size_t j = 0; j < record.bytes.size(); ++j) {
    const std::size_t position = 11 + 2 * j;
    // Both digits present takes the direct path. Otherwise HexValue reads whatever leading digits
    // the cut-off field has, and a missing field gives 0.
    const bool bothDigits = position + 1 <= line.size() && DigitValue(line[position - 1]) >= 0 &&
                            DigitValue(line[position]) >= 0;
    record.bytes[j] = static_cast<std::uint8_t>(bothDigits ? ByteAtIndex(line, position - 1)
                                                           : HexValue(Field(line, position, 2)));
  }
}

DataRecord ReadDataRecord(std::string_view line) {
  DataRecord record;
  ReadDataRecord(line, record);
  return record;
}

std::string_view WithoutTrailingBlanks(std::string_view line) {
  const std::size_t last = line.find_last_not_of(" \t");
  return last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
}

std::optional<Phrase> FindLineFault(std::string_view line) {
  // Trailing spaces and tabs are ignored, so every length check below measures up to the last
  // other character.
  line = WithoutTrailingBlanks(line);
  if (line.size() < 4) {
    return Phrase("SRecordLine", "line too short to hold a count (%1 characters)")
        .Arg(std::to_string(line.size()));
  }
  // The count digits are checked first, because CountField would silently read a bad digit as a
  // shorter number.
  if (auto fault = FindNonHex(line, 2, 4)) return fault;
  const auto count = static_cast<std::size_t>(CountField(line));
  if (count == 0) return Phrase("SRecordLine", "count 00 leaves no room for a checksum");
  // "S2" plus the count's two digits plus two digits per counted byte: count 0x14 needs 44
  // characters.
  const std::size_t needed = 2 * count + 4;
  const auto lengthFault = [&](Phrase phrase) {
    return phrase.Arg(Hex2(count)).Arg(std::to_string(needed)).Arg(std::to_string(line.size()));
  };
  if (line.size() < needed) {
    return lengthFault(Phrase("SRecordLine",
                              "line shorter than its count announces (count %1 needs %2 "
                              "characters, the line has %3)"));
  }
  // The hex scan comes after the short-line check, so every index it reads lies within the line.
  if (auto fault = FindNonHex(line, 4, needed)) return fault;
  if (line.size() > needed) {
    return lengthFault(Phrase("SRecordLine",
                              "line longer than its count announces (count %1 needs %2 "
                              "characters, the line has %3)"));
  }
  unsigned sum = 0;
  // Sums the count byte and the count-1 bytes after it (address and data), leaving out the
  // checksum. For a sum of 0x1A3, the low byte 0xA3 gives an expected 0x5C.
  for (std::size_t byte = 0; byte < count; ++byte) {
    sum += ByteAtIndex(line, 2 + 2 * byte);
  }
  const unsigned expected = 0xFFu - (sum & 0xFFu);
  const unsigned stated = ByteAtIndex(line, 2 * count + 2);
  if (stated != expected) {
    return Phrase("SRecordLine", "checksum mismatch (line has %1, its bytes give %2)")
        .Arg(Hex2(stated))
        .Arg(Hex2(expected));
  }
  return std::nullopt;
}

std::int64_t CountOf(std::string_view line) { return CountField(line); }
