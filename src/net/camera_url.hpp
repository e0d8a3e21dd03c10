// The start of every URL sent to a camera's HTTP interface.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::net {

// "http://" + host + ":" + port, with the host trimmed of white space. An IPv6
// address is put in brackets. A host that would change the URL's meaning or
// cannot stand in one ("/", "@", "?", "#", blanks, control characters and the
// like) gives "Cannot reach " + the trimmed host, so no request is made.
core::Result<std::string> camera_http_base(std::string_view host, std::uint16_t port);

}  // namespace tavrin::net
