// One NDI source as the runtime reports it, and the helpers that copy, order
// and describe the runtime's lists.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::ndi {

struct NdiSource {
  std::string name;  // the source's NDI name
  std::string url;   // the runtime's address text, normally host:port; may be empty
  bool operator==(const NdiSource&) const = default;
};

// The text of a C string: null gives the empty text; bytes that are not UTF-8
// become U+FFFD.
std::string text_from_c_string(const char* text);

// text_from_c_string, or nothing when the string is longer than `max_bytes`.
// Reads at most `max_bytes` + 1 bytes.
std::optional<std::string> bounded_text_from_c_string(const char* text, std::size_t max_bytes);

// Orders by name lower-cased (Unicode), then compared bytewise; equal keys
// keep their order.
void sort_sources(std::vector<NdiSource>& sources);

// "{name} @ {url}" for each source, in list order.
std::vector<std::string> describe_sources(const std::vector<NdiSource>& sources);

}  // namespace tavrin::ndi
