// HTTP status codes as people read them.
#pragma once
#include <string>
#include <string_view>

namespace tavrin::net {

// The standard reason phrase of a status code, or none for a code without one.
std::string_view standard_reason_phrase(unsigned status);

// The code, a blank and its standard reason phrase ("404 Not Found"); a code
// without a standard phrase is followed by "<unknown status code>".
std::string http_status_text(unsigned status);

}  // namespace tavrin::net
