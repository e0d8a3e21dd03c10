// What an OBSBOT Tail 2 says of its memory card.
#pragma once
#include <cstdint>

namespace tavrin::camera {

struct CardStatus {
  bool present = false;
  std::uint32_t secondsLeft = 0;
  bool operator==(const CardStatus&) const = default;
};

}  // namespace tavrin::camera
