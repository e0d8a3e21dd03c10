// Temporary: lossy UTF-8 decoding until the shared text helpers land.
#pragma once
#include <string>
#include <string_view>

namespace tavrin::net::stub {

// Copies valid UTF-8 sequences whole and replaces each bad one with kReplacement. The lead byte
// sets the length and, for some lead bytes, narrower bounds on the second byte. A sequence cut
// short consumes only the bytes checked, so "\xC3A" gives one replacement followed by "A".
inline std::string lossy_utf8(std::string_view in) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) { out += static_cast<char>(c); ++i; continue; }
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) { len = 3; lo = 0xA0; }
    else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) len = 3;
    else if (c == 0xED) { len = 3; hi = 0x9F; }
    else if (c == 0xF0) { len = 4; lo = 0x90; }
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) { len = 4; hi = 0x8F; }
    if (len == 0) { out += kReplacement; ++i; continue; }
    std::size_t j = 1;
    for (; j < len && i + j < in.size(); ++j) {
      auto b = static_cast<unsigned char>(in[i + j]);
      unsigned char low = j == 1 ? lo : 0x80, high = j == 1 ? hi : 0xBF;
      if (b < low || b > high) break;
    }
    if (j == len) out.append(in.substr(i, len));
    else out += kReplacement;
    i += j;
  }
  return out;
}

// Strips the six ASCII white-space characters from both ends. The result views the input, so it
// must not outlive it: "  ab\t" gives "ab".
inline std::string_view trim_white_space(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace tavrin::net::stub
