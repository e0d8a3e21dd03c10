/*
 * Keeps, for each NDI source name, the distinct addresses it has been seen under, newest last. A
 * pass counter stamps each name when it is noted, and when the map is full a new name evicts the
 * name with the oldest stamp. Every access goes through one mutex.
 */
#include "ndi/address_history.hpp"

#include <algorithm>

namespace tavrin::ndi {

void AddressHistory::note(const std::vector<NdiSource>& sources) {
  std::lock_guard lock(mutex_);
  ++passes_;
  for (const auto& source : sources) {
    if (source.url.empty()) continue;
    auto found = entries_.find(source.name);
    if (found == entries_.end()) {
      make_room();
      found = entries_.emplace(source.name, Entry{}).first;
    }
    auto& addresses = found->second.addresses;
    // Erasing before appending moves a repeated address to the newest end instead of duplicating
    // it: noting b on [a, b, c] gives [a, c, b].
    std::erase(addresses, source.url);
    addresses.push_back(source.url);
    if (addresses.size() > kAddressesPerName) addresses.erase(addresses.begin());
    found->second.last_seen = passes_;
  }
}

std::vector<std::string> AddressHistory::addresses(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(name);
  return found == entries_.end() ? std::vector<std::string>() : found->second.addresses;
}

void AddressHistory::make_room() {
  if (entries_.size() < max_names_ || entries_.empty()) return;
  // On equal stamps min_element returns the first in name order, so that name is the one evicted.
  auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                 [](const auto& a, const auto& b) { return a.second.last_seen < b.second.last_seen; });
  entries_.erase(oldest);
}

}  // namespace tavrin::ndi
