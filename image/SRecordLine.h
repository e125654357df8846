#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/Wording.h"

// One line of a Motorola S-record file, read by character position.
// Only S2 records (24-bit address) carry firmware data.
//
//   position 2         record type
//   positions 3-4      count C: address, data and checksum bytes that follow
//   positions 5-10     address A, most significant digit first
//   positions 11..2C+2 data, two digits per byte
//   positions 2C+3..   checksum

struct DataRecord {
  std::int64_t address = 0;      // A
  std::int64_t length = 0;       // N = C - 4, the number of data bytes; 0 or less for none
  std::int64_t lastAddress = 0;  // E = A + N - 1
  std::vector<std::uint8_t> bytes;
};

// The value of the hexadecimal digits at the start of text, up to the first
// character that is not one; 0 when text does not begin with a digit.
std::uint32_t HexValue(std::string_view text);

// True when the second character is "2"; the first one is not looked at.
bool IsDataRecord(std::string_view line);

// Decodes a line for which IsDataRecord holds. A field that lies partly or
// wholly behind the end of the line is cut at the end (an absent field is 0).
DataRecord ReadDataRecord(std::string_view line);
// The same, reusing record's storage.
void ReadDataRecord(std::string_view line, DataRecord& record);

// The line without the spaces and tabs at its end.
std::string_view WithoutTrailingBlanks(std::string_view line);

// The line check, for a record of any type: the line (trailing spaces and tabs
// aside) is exactly as long as its count announces, 2C + 4 characters, all of
// them hexadecimal after the type, and its checksum byte is 0xFF minus the low
// byte of the sum of the count, address and data bytes. Returns what is wrong,
// or nothing.
std::optional<Phrase> FindLineFault(std::string_view line);

// The count C of a line that passed the line check.
std::int64_t CountOf(std::string_view line);
