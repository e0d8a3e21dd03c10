/*
 * Checks serve_asset and brotli_decode against a table of Brotli-compressed files built in the
 * same shape as the generated one. Plain texts are compressed by a local helper, then served by
 * path. Each reply gives status, content type and decoded body. The cases cover the exact match,
 * the fallback to /index.html for unknown paths, the ".html" and "/index.html" fallbacks, and 500
 * replies for a missing page or a damaged stream.
 */
#include "context/asset_table.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace tavrin::context {
namespace {

// Sizes the buffer to Brotli's worst case, compresses at quality 5, then shrinks it to the bytes
// actually written.
std::vector<std::uint8_t> compress(std::string_view plain) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()));
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                    plain.size(), reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

// A table built like the generated one, from plain texts.
class Table {
 public:
  // stored_ keeps the compressed bytes for the Table's lifetime, and assets_ is filled only after
  // every file is stored, listing them in key order.
  Table(std::initializer_list<std::pair<const std::string, std::string>> files) {
    for (auto& [key, plain] : files) stored_.emplace(key, compress(plain));
    for (auto& [key, bytes] : stored_) assets_.push_back({key, bytes});
  }
  AssetTable table() const { return assets_; }

 private:
  std::map<std::string, std::vector<std::uint8_t>> stored_;
  std::vector<Asset> assets_;
};

const std::string page = "<!doctype html><title>Tavrin</title><div id=\"app\"></div>";

TEST(AssetTable, LooksUpKeysWithFallbacksToThePage) {
  // The assets hold no 404 page, so a path that matches nothing falls back to /index.html.
  Table files{{"/index.html", page},
               {"/assets/index-1.js", "console.log(1)"},
               {"/assets/index-1.css", "body{}"},
               {"/about.html", "about"},
               {"/docs/index.html", "docs"}};
  struct Case {
    std::string_view path, content_type, body;
  } cases[] = {
      {"/", "text/html", page},
      {"", "text/html", page},
      {"/index.html", "text/html", page},
      {"/recording", "text/html", page},
      {"/no/such/file.js", "text/html", page},
      {"/assets/index-1.js", "text/javascript", "console.log(1)"},
      {"/assets/index-1.css", "text/css", "body{}"},
      {"/about", "text/html", "about"},
      {"/docs", "text/html", "docs"},
      {"/docs/", "text/html", "docs"},
  };
  for (auto& c : cases) {
    AssetReply reply = serve_asset(files.table(), c.path);
    EXPECT_EQ(reply.status, 200) << c.path;
    EXPECT_EQ(reply.content_type, c.content_type) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
  }
}

// A direct hit works without /index.html; only a path that needs the page fallback fails.
TEST(AssetTable, MissingPageIsAnErrorOnlyWhenNothingMatches) {
  Table files{{"/assets/index-1.js", "x"}};
  EXPECT_EQ(serve_asset(files.table(), "/assets/index-1.js").status, 200);
  AssetReply reply = serve_asset(files.table(), "/");
  // A missing page is reported as a 500 in plain text with a non-empty message, not as a 404.
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.content_type, "text/plain");
  EXPECT_FALSE(reply.body.empty());
}

TEST(AssetTable, DamagedStreamIsAnError) {
  // These bytes are not a valid Brotli stream, so decoding /index.html fails and the reply is 500.
  static const std::uint8_t garbage[] = {0x1b, 0xff, 0x00, 0x10, 0x20};
  const Asset table[] = {{"/index.html", garbage}};
  EXPECT_EQ(serve_asset(table, "/").status, 500);
  auto truncated = compress(page);
  // Dropping the last byte leaves the stream unfinished, and brotli_decode returns an empty result
  // instead of a partial text.
  truncated.pop_back();
  EXPECT_FALSE(brotli_decode(truncated));
}

TEST(AssetTable, DecodesLargeFiles) {
  std::string big;
  // Builds a text of more than 300000 bytes so the whole large output must come back exactly.
  for (int i = 0; big.size() < 300000; ++i) big += std::to_string(i * 7919) + ",";
  auto stored = compress(big);
  EXPECT_EQ(brotli_decode(stored).value(), big);
}

}  // namespace
}  // namespace tavrin::context
