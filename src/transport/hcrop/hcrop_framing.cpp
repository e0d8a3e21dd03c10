#include "transport/hcrop/hcrop_framing.hpp"

#include <algorithm>

#include "core/unicode.hpp"

namespace tavrin::transport {

std::vector<std::string> HcropFramer::push(std::string_view bytes) {
  // An end tag can straddle the previous read: search from just before the new bytes.
  const auto resume = pending_.size() - std::min(pending_.size(), hcrop_message_end.size() - 1);
  pending_.append(bytes);
  std::vector<std::string> messages;
  std::size_t start = 0;
  for (auto end = pending_.find(hcrop_message_end, resume); end != std::string::npos;
       end = pending_.find(hcrop_message_end, start)) {
    const auto cut = end + hcrop_message_end.size();
    messages.push_back(
        core::decode_utf8_lossy(std::string_view(pending_).substr(start, cut - start)));
    start = cut;
  }
  pending_.erase(0, start);
  if (pending_.size() > hcrop_pending_limit) pending_.clear();
  return messages;
}

}  // namespace tavrin::transport
