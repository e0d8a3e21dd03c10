/*
 * Returns the code of the first VISCA shutter label exactly equal to the text, or nothing.
 */
#include "transport/hcrop/hcrop_shutter.hpp"

#include "transport/visca/visca_exposure.hpp"

namespace tavrin::transport {

std::optional<std::uint8_t> hcrop_shutter_code(std::string_view text) {
  for (const auto& shutter : visca_shutter_labels())
    if (shutter.label == text) return shutter.code;
  return std::nullopt;
}

}  // namespace tavrin::transport
