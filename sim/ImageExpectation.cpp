/*
 * Checks the last decoded download against the areas of a loaded image and reports each difference
 * as a sentence. CompareWithImage matches areas by index. It reports received areas the image
 * lacks and image areas that did not arrive, and passes each matching pair to CompareArea. That
 * function compares start address, size and bytes over the union of both address ranges. The
 * result matches only when no difference was found.
 */
#include "sim/ImageExpectation.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

std::string Hex(std::int64_t value, int digits) {
  char text[24];
  // Zero-padded to `digits` hex digits, e.g. Hex(0x1200, 6) gives "0x001200".
  std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

// The byte a piece of memory holds at `address`, if it holds one.
std::optional<std::uint8_t> ByteAt(const std::vector<std::uint8_t>& data, std::int64_t start,
                                   std::int64_t address) {
  const std::int64_t offset = address - start;
  // An address outside the piece gives nullopt, so a byte that one side has and the other lacks
  // compares unequal.
  if (offset < 0 || offset >= static_cast<std::int64_t>(data.size())) return std::nullopt;
  return data[static_cast<std::size_t>(offset)];
}

std::string Described(const std::optional<std::uint8_t>& byte, const char* none) {
  return byte ? Hex(*byte, 2) : none;
}

// The area as the device rebuilt it, at the address its row gives, against
// the file's bytes at their own addresses.
void CompareArea(const DecodedArea& received, const MemoryArea& expected,
                 std::vector<std::string>& differences) {
  const std::string name = "area " + std::to_string(received.index) + ": ";
  const std::vector<std::uint8_t>& got = received.data;
  const std::vector<std::uint8_t>& want = expected.data;
  const std::int64_t gotStart = received.StartAddress();
  const std::int64_t wantStart = expected.startAddress;
  if (gotStart != wantStart) {
    differences.push_back(name + "starts at " + Hex(gotStart, 6) +
                          " on the device (its row gives only the page), the file's at " +
                          Hex(wantStart, 6));
  }
  if (got.size() != want.size()) {
    differences.push_back(name + std::to_string(got.size()) + " bytes, the file has " +
                          std::to_string(want.size()));
  }
  // The span covers both ranges. Received at 0x1200 with 256 bytes and wanted at 0x1234 with 256
  // bytes gives 0x1200 up to 0x1334, which is 308 addresses.
  const std::int64_t first = std::min(gotStart, wantStart);
  const std::int64_t end = std::max(gotStart + static_cast<std::int64_t>(got.size()),
                                    wantStart + static_cast<std::int64_t>(want.size()));
  std::int64_t differing = 0;
  std::int64_t firstDiffering = 0;
  for (std::int64_t address = first; address < end; ++address) {
    // Two nullopts compare equal, which happens only in a gap between two ranges that do not
    // touch.
    if (ByteAt(got, gotStart, address) == ByteAt(want, wantStart, address)) continue;
    // Because addresses rise, only the first mismatch sets firstDiffering.
    if (differing++ == 0) firstDiffering = address;
  }
  if (differing == 0) return;
  differences.push_back(
      name + std::to_string(differing) + " of " + std::to_string(end - first) +
      " addresses differ, the first " + Hex(firstDiffering, 6) + ": the device has " +
      Described(ByteAt(got, gotStart, firstDiffering), "nothing") + ", the file " +
      Described(ByteAt(want, wantStart, firstDiffering), "no byte"));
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
  // Only the last download of the session is compared.
  const DecodedDownload& download = stream.downloads.back();
  if (!download.complete) differences.push_back("the download is incomplete");

  std::vector<bool> seen(kAreaCount, false);
  for (const DecodedArea& area : download.areas) {
    // An index of kAreaCount or more, or an area the file lacks, is reported and skipped before
    // seen and image are indexed with it.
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
