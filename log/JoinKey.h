#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Keys of several fields for a hashed table, made in room that is reused
// record after record. Each text goes with its length before it, so that no
// two keys of different fields are alike, whatever characters they hold.
inline void AppendKeyPart(std::string& key, std::string_view part) {
  const auto length = static_cast<std::uint32_t>(part.size());
  key.append(reinterpret_cast<const char*>(&length), sizeof length).append(part);
}

inline void AppendKeyPart(std::string& key, int part) {
  key.append(reinterpret_cast<const char*>(&part), sizeof part);
}

template <typename... Parts>
const std::string& JoinKey(std::string& key, const Parts&... parts) {
  key.clear();
  (AppendKeyPart(key, parts), ...);
  return key;
}
