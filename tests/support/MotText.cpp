/*
 * Builds S-record text for tests: S2 data lines with their checksum, filler bytes derived from
 * their addresses, runs of lines over a range, and whole files with or without the end record.
 * Other helpers run srec_cat through the shell. They keep only its data lines of the requested
 * address size, for comparison with the lines built here.
 */
#include "tests/support/MotText.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "tests/support/SRecCat.h"

namespace mot {

std::string S2(std::uint32_t address, const std::vector<std::uint8_t>& data) {
  // The count byte covers the three address bytes, the data and the checksum byte, so one data
  // byte gives 5.
  const unsigned count = static_cast<unsigned>(data.size()) + 4;
  std::vector<unsigned> bytes = {count, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                                 address & 0xFF};
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  std::string line = "S2";
  char hex[4];
  for (const unsigned byte : bytes) {
    sum += byte;
    std::snprintf(hex, sizeof hex, "%02X", byte & 0xFF);
    line += hex;
  }
  // Example: address 0x001000 with data {0xAA} gives bytes 05 00 10 00 AA, which sum to 0xBF. The
  // checksum is then 0x40 and the line is S205001000AA40.
  std::snprintf(hex, sizeof hex, "%02X", 0xFF - (sum & 0xFF));
  return line + hex;
}

std::uint8_t ByteAt(std::int64_t address) {
  // Example: ByteAt(0x100) = (1792 + 13 + 5) & 0xFF = 0x12.
  return static_cast<std::uint8_t>((address * 7 + (address >> 8) * 13 + 5) & 0xFF);
}

std::vector<std::uint8_t> BytesAt(std::int64_t address, std::int64_t count) {
  std::vector<std::uint8_t> bytes;
  for (std::int64_t i = 0; i < count; ++i) bytes.push_back(ByteAt(address + i));
  return bytes;
}

std::vector<std::string> Run(std::int64_t first, std::int64_t end, std::int64_t recordBytes) {
  std::vector<std::string> lines;
  // With first 0, end 10 and recordBytes 4, the records start at 0, 4 and 8 and hold 4, 4 and 2
  // bytes.
  for (std::int64_t address = first; address < end; address += recordBytes) {
    lines.push_back(S2(static_cast<std::uint32_t>(address),
                       BytesAt(address, std::min(recordBytes, end - address))));
  }
  return lines;
}

std::string FileWithoutEnd(const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string text = "S00F000068656C6C6F202020202000003C" + lineEnd;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

std::string File(const std::vector<std::string>& lines, const std::string& lineEnd) {
  return FileWithoutEnd(lines, lineEnd) + kEndRecord + lineEnd;
}

std::string SRecCatOutput(const std::string& input, const std::string& format) {
  // Input and format reach the shell as they are, so any argument holding spaces must carry its
  // own quotes.
  const std::string command = std::string(SRecCatPath()) + " " + input + " -o - " + format;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string output;
  // If popen fails the output is empty; if srec_cat fails the output is whatever it wrote.
  if (!pipe) return output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    output.append(buffer, got);
  }
  return output;
}

std::vector<std::string> SRecCatRecords(std::int64_t first, std::int64_t end, int recordBytes,
                                        int addressBytes) {
  char text[48];
  // The single quotes keep the repeated text a single shell argument.
  std::snprintf(text, sizeof text, "'data from 0x%llX. '", static_cast<long long>(first));
  std::istringstream output(SRecCatOutput(
      "-generate " + std::to_string(first) + " " + std::to_string(end) + " -repeat-string " + text,
      "-motorola -address-length=" + std::to_string(addressBytes) +
          " -obs=" + std::to_string(recordBytes)));
  // addressBytes 2, 3 and 4 select S1, S2 and S3 lines. Header, count and end lines differ in that
  // character and are dropped.
  const char type = static_cast<char>('0' + addressBytes - 1);
  std::vector<std::string> records;
  for (std::string line; std::getline(output, line);) {
    if (line.size() > 1 && line[1] == type) records.push_back(line);
  }
  return records;
}

}  // namespace mot
