/*
 * Replaces and reads a SourceSlot's source under its mutex, moving the generation only when the
 * source really changes.
 */
#include "ndi/source_slot.hpp"

namespace tavrin::ndi {

SourceSlot::Copy SourceSlot::copy() const {
  std::lock_guard lock(mutex_);
  return {source_, generation_.load()};
}

void set_source_slot(SourceSlot& slot, std::optional<NdiSource> source) {
  std::lock_guard lock(slot.mutex_);
  if (source == slot.source_) return;
  slot.source_ = std::move(source);
  slot.generation_.fetch_add(1);
}

}  // namespace tavrin::ndi
