// What NDI video reads of one desk channel.
#pragma once
#include <string>

namespace tavrin::ndi {

struct ChannelSourceEntry {
  std::string host;       // the camera's host
  std::string ndiSource;  // the configured NDI source name, possibly empty
  bool isEnabled = false;
  bool operator==(const ChannelSourceEntry&) const = default;
};

}  // namespace tavrin::ndi
