// The network addresses under which each NDI source name has been seen: at
// most four per name, oldest first.
#pragma once
#include "ndi/ndi_source.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::ndi {

class AddressHistory {
 public:
  static constexpr std::size_t kAddressesPerName = 4;

  // `max_names` bounds how many names are kept: a new name beyond it replaces
  // the name that was seen longest ago.
  explicit AddressHistory(std::size_t max_names) : max_names_(max_names) {}

  // Notes one pass of the finder: each source with an address makes it the
  // newest of its name, dropping the oldest beyond four. Sources without an
  // address change nothing.
  void note(const std::vector<NdiSource>& sources);

  // The addresses of `name`, oldest first; empty for an unknown name.
  std::vector<std::string> addresses(std::string_view name) const;

 private:
  struct Entry {
    std::vector<std::string> addresses;
    std::uint64_t last_seen = 0;
  };
  void make_room();

  const std::size_t max_names_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::uint64_t passes_ = 0;
};

}  // namespace tavrin::ndi
