/*
 * Decides whether a page may make a call. Commands only need an application-page origin; shell
 * operations must also be on the list and come from a granted window label; links must start with
 * an allowed scheme. The checks run in a fixed order, so the refusal names the first rule that
 * failed.
 */
#include "context/window_permissions.hpp"

#include "core/unicode.hpp"

#include <algorithm>
#include <string>

namespace tavrin::context {

namespace {

// The scheme part of an address is compared without regard to letter case.
bool starts_with_scheme(std::string_view address, std::string_view prefix) {
  return address.size() >= prefix.size() && core::equals_ignore_ascii_case(address.substr(0, prefix.size()), prefix);
}

}  // namespace

// A recursive glob: the literal head must match, then the rest of the pattern is tried against
// every suffix of the label. For "clips*" against "clips3", the head "clips" matches, the empty
// rest fails against "3" and then succeeds against "".
bool label_matches(std::string_view pattern, std::string_view label) {
  auto star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == label;
  std::string_view head = pattern.substr(0, star);
  if (!label.starts_with(head)) return false;
  std::string_view rest = pattern.substr(star + 1);
  label.remove_prefix(head.size());
  // Try every split point for the star (patterns are short).
  for (std::size_t skip = 0; skip <= label.size(); ++skip)
    if (label_matches(rest, label.substr(skip))) return true;
  return false;
}

core::Result<void> check_command(std::string_view command, const Caller& caller, const PageSource& source) {
  if (!source.is_application_page(caller.origin))
    return core::fail("Command " + std::string(command) + " not allowed from " + std::string(caller.origin));
  return {};
}

core::Result<void> check_shell_operation(std::string_view operation, const Caller& caller,
                                         const PageSource& source) {
  // The page socket operation skips the list and the window grant, but it still has to pass the
  // origin check.
  const bool page_socket = operation == page_socket_operation;
  if (!page_socket && std::ranges::find(shell_operations, operation) == shell_operations.end())
    return core::fail(std::string(operation) + " not allowed: the shell offers no such operation");
  if (!source.is_application_page(caller.origin))
    return core::fail(std::string(operation) + " not allowed from " + std::string(caller.origin));
  const bool window_granted = page_socket || std::ranges::any_of(granted_windows, [&](std::string_view pattern) {
                                return label_matches(pattern, caller.window_label);
                              });
  if (!window_granted)
    return core::fail(std::string(operation) + " not allowed on window " + std::string(caller.window_label));
  return {};
}

core::Result<void> check_link(std::string_view address) {
  for (std::string_view scheme : {"mailto:", "tel:", "http://", "https://"})
    if (starts_with_scheme(address, scheme)) return {};
  return core::fail("Not allowed to open " + std::string(address) +
                    " (only web, mail and telephone addresses are opened)");
}

}  // namespace tavrin::context
