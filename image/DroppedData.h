#pragma once

#include <cstdint>
#include <vector>

// Data that the layout rules leave out of the image, kept so that the operator
// can be told.
struct DroppedData {
  enum class Kind {
    LaterRun,             // only the first two runs are stored
    ExtraHighPageRecord,  // only the first nine high-page records are stored
    RunAtAddressZero,     // an area that starts at address 0 counts as absent
  };
  Kind kind;
  std::int64_t address;  // of the first byte left out
  std::int64_t bytes;
  std::int64_t line;  // of the first record concerned
};

struct DroppedDataList {
  static constexpr std::size_t kMaxListed = 200;

  std::vector<DroppedData> listed;
  std::int64_t unlistedEntries = 0;
  std::int64_t unlistedBytes = 0;

  bool Empty() const { return listed.empty() && unlistedEntries == 0; }
  void Add(const DroppedData& entry) {
    if (listed.size() < kMaxListed) {
      listed.push_back(entry);
    } else {
      ++unlistedEntries;
      unlistedBytes += entry.bytes;
    }
  }
  // More bytes for the entry added last (a dropped run that goes on).
  void ExtendLast(std::int64_t bytes) {
    if (unlistedEntries > 0) {
      unlistedBytes += bytes;
    } else if (!listed.empty()) {
      listed.back().bytes += bytes;
    }
  }
};
