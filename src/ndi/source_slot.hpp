// The source that one receiver or recording session follows. Readers compare
// the generation with the one they last acted on and reconnect when it moved.
#pragma once
#include "ndi/ndi_source.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace tavrin::ndi {

class SourceSlot {
 public:
  // Starts at 0 and grows by one whenever the source is replaced.
  std::uint64_t generation() const { return generation_.load(); }

  struct Copy {
    std::optional<NdiSource> source;
    std::uint64_t generation = 0;
  };
  // The source and its generation, read together.
  Copy copy() const;

  friend void set_source_slot(SourceSlot& slot, std::optional<NdiSource> source);

 private:
  mutable std::mutex mutex_;
  std::optional<NdiSource> source_;
  std::atomic<std::uint64_t> generation_{0};
};

// Stores `source` and moves the generation on, unless it equals the stored one
// (both none, or the same name and url bytes).
void set_source_slot(SourceSlot& slot, std::optional<NdiSource> source);

}  // namespace tavrin::ndi
