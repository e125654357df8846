#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Our own S-record writer, for the cases srec_cat will not produce.
namespace mot {

// An S2 line with a correct checksum.
std::string S2(std::uint32_t address, const std::vector<std::uint8_t>& data);

// `count` bytes whose values follow from their addresses, so that where a byte
// landed in an area shows where it came from.
std::vector<std::uint8_t> BytesAt(std::int64_t address, std::int64_t count);
std::uint8_t ByteAt(std::int64_t address);

// S2 lines of `recordBytes` bytes each covering first to end - 1.
std::vector<std::string> Run(std::int64_t first, std::int64_t end, std::int64_t recordBytes);

// A file: a header line, the given lines and an S8 end record, each ended
// with `lineEnd`.
std::string File(const std::vector<std::string>& lines, const std::string& lineEnd = "\n");
// The same without the end record, as a copy cut short leaves a file.
std::string FileWithoutEnd(const std::vector<std::string>& lines,
                           const std::string& lineEnd = "\n");
inline constexpr const char* kEndRecord = "S804000000FB";

// What srec_cat writes to its standard output: `srec_cat INPUT -o - FORMAT`.
std::string SRecCatOutput(const std::string& input, const std::string& format);

// The data records srec_cat writes for first to end - 1, `recordBytes` per
// record, with addresses of `addressBytes` bytes (S1, S2 or S3 records). The
// data is a text that names the first address, so that pieces differ.
std::vector<std::string> SRecCatRecords(std::int64_t first, std::int64_t end, int recordBytes,
                                        int addressBytes = 3);

}  // namespace mot
