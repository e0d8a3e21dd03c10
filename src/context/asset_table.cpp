/*
 * Serves the built-in page files: a request path becomes a list of candidate keys, the first key
 * found in the table is Brotli-decoded whole into memory, and the content type comes from that
 * key's extension. Lookups are linear scans over the table.
 */
#include "context/asset_table.hpp"

#include <algorithm>
#include <brotli/decode.h>

namespace tavrin::context {

namespace {

// A linear search by key; null when absent, otherwise a pointer into the table's own storage.
const Asset* find(AssetTable table, std::string_view key) {
  auto it = std::ranges::find(table, key, &Asset::key);
  return it == table.end() ? nullptr : &*it;
}

}  // namespace

std::string_view content_type_for(std::string_view key) {
  if (key.ends_with(".html")) return "text/html";
  if (key.ends_with(".js")) return "text/javascript";
  if (key.ends_with(".css")) return "text/css";
  return "application/octet-stream";
}

// Decodes in 16 KiB chunks until the decoder stops asking for more room. A truncated stream stops
// with the decoder still wanting input, and bytes after the stream's end leave available_in above
// zero; both are reported as damaged.
core::Result<std::string> brotli_decode(std::span<const std::uint8_t> stream) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return core::fail("out of memory");
  std::string out;
  const std::uint8_t* next_in = stream.data();
  std::size_t available_in = stream.size();
  BrotliDecoderResult result;
  do {
    std::uint8_t buffer[16384];
    std::uint8_t* next_out = buffer;
    std::size_t available_out = sizeof buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out,
                                           nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0)
    return core::fail("damaged Brotli stream");
  return out;
}

AssetReply serve_asset(AssetTable table, std::string_view path) {
  std::string key(path);
  if (!key.starts_with('/')) key.insert(0, "/");
  // For "/docs/" the candidates are "/docs/", "/docs/.html", "/docs/index.html" and then
  // "/index.html"; for "/docs" the third one is also "/docs/index.html".
  std::string folder_page = key.ends_with('/') ? key + "index.html" : key + "/index.html";
  const Asset* asset = nullptr;
  // An unknown path therefore falls back to /index.html and, when that decodes, is answered with
  // status 200.
  for (const std::string& candidate : {key, key + ".html", folder_page, std::string("/index.html")})
    if ((asset = find(table, candidate))) break;
  if (!asset) return {500, "text/plain", "The page /index.html is missing from this build."};
  auto plain = brotli_decode(asset->brotli);
  if (!plain) return {500, "text/plain", "The page file " + std::string(asset->key) + " is damaged."};
  return {200, content_type_for(asset->key), std::move(*plain)};
}

}  // namespace tavrin::context
