/*
 * Copies the runtime's C strings into UTF-8 text, and orders and labels source lists. The bounded
 * copy never reads more than max_bytes + 1 bytes. The sort builds each lower-cased key once,
 * stably sorts a list of indices by those keys, and then moves the sources into that order.
 */
#include "ndi/ndi_source.hpp"

#include "core/unicode.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace tavrin::ndi {

std::string text_from_c_string(const char* text) { return text ? core::decode_utf8_lossy(text) : std::string(); }

std::optional<std::string> bounded_text_from_c_string(const char* text, std::size_t max_bytes) {
  // Null gives the empty text, not nothing; only an over-long string is refused.
  if (text == nullptr) return std::string();
  // Example: with max_bytes 4, "abcdef" stops at 5, and 5 > 4 gives nothing. "abcd" measures 4 and
  // is kept.
  const std::size_t length = ::strnlen(text, max_bytes + 1);
  if (length > max_bytes) return std::nullopt;
  return core::decode_utf8_lossy(std::string_view(text, length));
}

void sort_sources(std::vector<NdiSource>& sources) {
  std::vector<std::string> keys;
  keys.reserve(sources.size());
  for (const auto& source : sources) keys.push_back(core::to_lower(source.name));
  std::vector<std::size_t> order(sources.size());
  std::iota(order.begin(), order.end(), 0);
  // Keys are built once instead of in every comparison. The stable sort keeps sources with equal
  // keys in their input order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<NdiSource> sorted;
  sorted.reserve(sources.size());
  // Each source is moved out of the old list, which is then replaced as a whole.
  for (std::size_t at : order) sorted.push_back(std::move(sources[at]));
  sources = std::move(sorted);
}

std::vector<std::string> describe_sources(const std::vector<NdiSource>& sources) {
  std::vector<std::string> labels;
  labels.reserve(sources.size());
  for (const auto& source : sources) labels.push_back(source.name + " @ " + source.url);
  return labels;
}

}  // namespace tavrin::ndi
