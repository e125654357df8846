#pragma once

#include <utility>
#include <vector>

// A hashed table's entries that a report opens and closes by the million
// (the downloads or attempts open at a time) lend their room, the key's and
// the value's, to those that come after: a closed entry goes to `spare`
// (map.extract), and the entry for `key` is taken from there. The entry
// returned is the one already under `key`, else one whose value the caller
// overwrites whole.
template <typename Map>
typename Map::mapped_type& EntryInReusedRoom(Map& map, std::vector<typename Map::node_type>& spare,
                                             const typename Map::key_type& key) {
  if (spare.empty()) return map.try_emplace(key).first->second;
  typename Map::node_type node = std::move(spare.back());
  spare.pop_back();
  node.key() = key;
  auto inserted = map.insert(std::move(node));
  if (!inserted.inserted) spare.push_back(std::move(inserted.node));
  return inserted.position->second;
}
