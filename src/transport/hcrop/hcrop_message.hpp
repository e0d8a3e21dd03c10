// hcrop message texts: the messages the desk sends and the plain text
// searches that read the camera's replies. Replies are never parsed as XML.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace tavrin::transport {

// The client name the desk announces when it opens a camera session.
inline constexpr std::string_view hcrop_client_name = "RO_VoririzoZur";

// The text after the first `start`, up to the first `end` after it; nothing
// when either marker is missing.
std::optional<std::string> extract_between(std::string_view text, std::string_view start,
                                           std::string_view end);

// `& < >` written as character references, for text the desk puts inside an
// element of its own messages.
std::string hcrop_escape_text(std::string_view text);

std::string hcrop_login_message(std::string_view user_name);
std::string hcrop_login_answer_message(std::string_view auth);
std::string hcrop_session_open_message(std::string_view auth);
std::string hcrop_camctl_message(std::string_view auth, std::string_view session_id,
                                 std::string_view command);

// The setting a command names: the text before its first ":" (all of it when
// it has none) without its leading "$" characters.
std::string hcrop_command_key(std::string_view command);

// The value a reply gives for `key`, or nothing when the message does not name
// the setting. The value runs to the next "<" (empty when none follows).
std::optional<std::string> hcrop_reply_value(std::string_view message, std::string_view key);

// A query's result from a reply value: "!" means the camera has no such
// control; a text value loses its one leading type marker "s".
core::Result<std::string> hcrop_query_result(std::string_view key, std::string_view value);

// The session id of a session reply: the text between the two double quotes
// after "SessionID="; nothing when it is missing or empty.
std::optional<std::string> hcrop_session_id(std::string_view reply);

}  // namespace tavrin::transport
