/*
 * Builds the desk's P2Control messages and reads replies by plain substring search. Log-in, log-in
 * answer, session opening and camera control each have their own message text; the last three
 * carry the auth digest, and control adds the session id. Reply values are found by "$key:" and
 * run to the next "<".
 */
#include "transport/hcrop/hcrop_message.hpp"

#include <algorithm>

namespace tavrin::transport {

std::optional<std::string> extract_between(std::string_view text, std::string_view start,
                                           std::string_view end) {
  // Only the first start marker counts, and end is searched after it: "<a>1</a><a>2</a>" with
  // "<a>" and "</a>" gives "1".
  const auto from = text.find(start);
  if (from == std::string_view::npos) return std::nullopt;
  const auto begin = from + start.size();
  const auto to = text.find(end, begin);
  if (to == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(begin, to - begin));
}

// Quotes are left as they are, which is enough for element text but not for attribute values.
std::string hcrop_escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string hcrop_login_message(std::string_view user_name) {
  // The user name is escaped because it is user text placed inside the Login element.
  return "<P2Control><Login>" + hcrop_escape_text(user_name) + "</Login></P2Control>";
}

std::string hcrop_login_answer_message(std::string_view auth) {
  return "<P2Control><Auth>" + std::string(auth) + "</Auth><Query Type=\"env\"/></P2Control>";
}

std::string hcrop_session_open_message(std::string_view auth) {
  // SessionID is sent empty; the id comes from the camera's reply, read by hcrop_session_id. The
  // message also switches Connect on and announces hcrop_client_name.
  return "<P2Control><Auth>" + std::string(auth) +
         "</Auth><SessionID></SessionID><CamCtl>$Connect:=On</CamCtl><CamCtl>$MyName:s" +
         std::string(hcrop_client_name) + "</CamCtl></P2Control>";
}

std::string hcrop_camctl_message(std::string_view auth, std::string_view session_id,
                                 std::string_view command) {
  return "<P2Control><Auth>" + std::string(auth) + "</Auth><SessionID>" + std::string(session_id) +
         "</SessionID><CamCtl>" + std::string(command) + "</CamCtl></P2Control>";
}

std::string hcrop_command_key(std::string_view command) {
  // "$Irs:=2000" gives "Irs" and "$$KpAlive" gives "KpAlive"; text made only of "$" gives empty,
  // because npos from find_first_not_of is clamped to the size.
  auto key = command.substr(0, command.find(':'));
  key.remove_prefix(std::min(key.find_first_not_of('$'), key.size()));
  return std::string(key);
}

std::optional<std::string> hcrop_reply_value(std::string_view message, std::string_view key) {
  // Key "Irs" in "<CamCtl>$Irs:2000</CamCtl>" gives "2000"; when no "<" follows, the result is
  // empty text, not nothing.
  const auto prefix = "$" + std::string(key) + ":";
  const auto at = message.find(prefix);
  if (at == std::string_view::npos) return std::nullopt;
  auto value = message.substr(at + prefix.size());
  const auto end = value.find('<');
  if (end == std::string_view::npos) return std::string();
  return std::string(value.substr(0, end));
}

core::Result<std::string> hcrop_query_result(std::string_view key, std::string_view value) {
  // "sABC" gives "ABC", while "2000" stays "2000"; only one leading "s" is removed.
  if (value == "!") return core::fail(std::string(key) + ": this camera has no such control");
  if (value.starts_with('s')) value.remove_prefix(1);
  return std::string(value);
}

std::optional<std::string> hcrop_session_id(std::string_view reply) {
  // SessionID="42" gives "42"; SessionID="" gives nothing, as does a reply without the attribute.
  auto id = extract_between(reply, "SessionID=\"", "\"");
  if (!id || id->empty()) return std::nullopt;
  return id;
}

}  // namespace tavrin::transport
