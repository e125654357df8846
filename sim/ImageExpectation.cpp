#include "sim/ImageExpectation.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Hex(std::int64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

void CompareArea(const DecodedArea& received, const MemoryArea& expected,
                 std::vector<std::string>& differences) {
  const std::string name = "area " + std::to_string(received.index) + ": ";
  const std::int64_t expectedPage = expected.startAddress >> 8;
  if (received.addressPage != expectedPage) {
    differences.push_back(name + "address page " + Hex(received.addressPage, 4) +
                          ", the file's is " + Hex(expectedPage, 4));
  }
  const std::vector<std::uint8_t>& got = received.data;
  const std::vector<std::uint8_t>& want = expected.data;
  if (got.size() != want.size()) {
    differences.push_back(name + std::to_string(got.size()) + " bytes, the file has " +
                          std::to_string(want.size()));
  }
  const auto [gotAt, wantAt] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  if (gotAt != got.end() && wantAt != want.end()) {
    const auto offset = gotAt - got.begin();
    differences.push_back(name + "first different byte at offset " + std::to_string(offset) +
                          " (address " + Hex(expected.startAddress + offset, 6) +
                          "): " + Hex(*gotAt, 2) + ", the file has " + Hex(*wantAt, 2));
  }
}

}  // namespace

ExpectationResult CompareWithImage(const DecodedStream& stream,
                                   std::span<const MemoryArea, kAreaCount> image) {
  ExpectationResult result;
  std::vector<std::string>& differences = result.differences;
  if (stream.downloads.empty()) {
    differences.push_back("no download was received");
    return result;
  }
  const DecodedDownload& download = stream.downloads.back();
  if (!download.complete) differences.push_back("the download is incomplete");

  std::vector<bool> seen(kAreaCount, false);
  for (const DecodedArea& area : download.areas) {
    if (area.index >= kAreaCount || !image[static_cast<std::size_t>(area.index)].IsPresent()) {
      differences.push_back("area " + std::to_string(area.index) +
                            " was received but is not in the file");
      continue;
    }
    seen[static_cast<std::size_t>(area.index)] = true;
    CompareArea(area, image[static_cast<std::size_t>(area.index)], differences);
  }
  for (int index = 0; index < kAreaCount; ++index) {
    if (image[static_cast<std::size_t>(index)].IsPresent() &&
        !seen[static_cast<std::size_t>(index)]) {
      differences.push_back("area " + std::to_string(index) + " of the file was not received");
    }
  }
  result.match = differences.empty();
  return result;
}
