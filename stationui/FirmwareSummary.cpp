/*
 * Formats firmware facts for display: a short SHA-256 prefix and one line per area sent.
 */
#include "stationui/FirmwareSummary.h"

#include <cstdio>

namespace {
constexpr std::size_t kShortSha256Digits = 12;
}  // namespace

// A digest shorter than 12 characters is returned whole.
std::string ShortSha256(const std::string& sha256) { return sha256.substr(0, kShortSha256Digits); }

std::vector<std::string> AreaSummaries(const std::vector<AreaDigest>& areas) {
  std::vector<std::string> summaries;
  for (const AreaDigest& area : areas) {
    char start[16];
    // A start of 0xC000 reads "0x00C000".
    std::snprintf(start, sizeof start, "0x%06llX", static_cast<unsigned long long>(area.start));
    summaries.push_back("area " + std::to_string(area.index) + " at " + start + ", " +
                        std::to_string(area.bytes) + " bytes");
  }
  return summaries;
}
