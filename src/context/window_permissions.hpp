// The one gate for every call a page makes: the application's commands are open
// to every window of the application origin; the shell's own operations are
// granted by window label and origin; links open only within their scope.
#pragma once
#include "context/page_source.hpp"
#include "core/result.hpp"

#include <array>
#include <string_view>

namespace tavrin::context {

// Who is calling: the window's label ("main", "recording", "clips3") and the
// origin of the page it shows.
struct Caller {
  std::string_view window_label;
  std::string_view origin;
};

// The shell operations the page interface offers; every one is granted to the
// windows of the grant below. Anything else is refused by the same rule.
inline constexpr std::array<std::string_view, 12> shell_operations = {
    "app:name",        "app:version",           "event:listen",        "event:unlisten",
    "dialog:open",     "dialog:save",           "dialog:message",      "dialog:confirm",
    "opener:open_url", "window:set_fullscreen", "window:is_fullscreen", "menu:run"};

// The shell's internal operation that tells a page where its page socket is
// (the binary frame channel and the command calls): open to every window of
// the application origin, like the commands.
inline constexpr std::string_view page_socket_operation = "socket:address";

// Window label patterns of the grant; "*" matches any run of characters.
inline constexpr std::array<std::string_view, 3> granted_windows = {"clips*", "main", "recording"};

bool label_matches(std::string_view pattern, std::string_view label);

// An application command: refused only for a page that is not the
// application's (`source` says which pages are).
core::Result<void> check_command(std::string_view command, const Caller& caller, const PageSource& source = {});

// A shell operation: allowed when it is one of ours, the page is the
// application's and the window's label matches the grant (the page socket's
// address needs no grant). The refusal names the operation.
core::Result<void> check_shell_operation(std::string_view operation, const Caller& caller,
                                         const PageSource& source = {});

// The link opener's scope: "mailto:*", "tel:*", "http://*", "https://*". The
// refusal names the address.
core::Result<void> check_link(std::string_view address);

}  // namespace tavrin::context
