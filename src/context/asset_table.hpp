// The page files built into the program: each stored as a Brotli stream under
// its path from the application origin's root ("/index.html").
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavrin::context {

struct Asset {
  std::string_view key;
  std::span<const std::uint8_t> brotli;
};

using AssetTable = std::span<const Asset>;

// The answer to one request on the application origin.
struct AssetReply {
  int status = 200;
  std::string_view content_type;
  std::string body;
};

// Answers a request path: the key itself, then the key with ".html", then with
// "/index.html", then "/index.html". Only when that is missing too (or a stored
// stream is damaged) the answer is status 500 with a plain-text body.
AssetReply serve_asset(AssetTable table, std::string_view path);

// "text/html", "text/javascript" or "text/css" by the key's extension.
std::string_view content_type_for(std::string_view key);

// The plain bytes of one Brotli stream.
core::Result<std::string> brotli_decode(std::span<const std::uint8_t> stream);

}  // namespace tavrin::context
