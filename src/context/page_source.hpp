// Where the windows load the page from: the application origin, or, in a
// development build started with the switch, the page's development server on
// this machine.
#pragma once
#include "context/identity.hpp"

#include <span>
#include <string>
#include <string_view>

namespace tavrin::context {

// The development server: plain HTTP on the local machine.
inline constexpr std::string_view dev_server_origin = "http://127.0.0.1:1420";
// The program's switch that asks for it.
inline constexpr std::string_view dev_server_switch = "--dev-server";

struct PageSource {
  bool dev_server = false;

  // The origin the windows load the page from.
  std::string_view origin() const { return dev_server ? dev_server_origin : application_origin; }
  // A page of the application: of the application origin, or of the
  // development server while the page comes from there.
  bool is_application_page(std::string_view page_origin) const {
    return page_origin == application_origin || (dev_server && page_origin == dev_server_origin);
  }
};

struct PageSourceChoice {
  PageSource source;
  std::string log_line;  // what to tell the developer; empty when the switch was not given
};

// `arguments` are the program's own, its path first. Only a development build
// follows the switch; a release build says that it ignored it.
PageSourceChoice choose_page_source(std::span<const std::string> arguments, bool development_build);

}  // namespace tavrin::context
