/*
 * Picks the page source from the program's arguments, skipping the first one (the program's path)
 * and looking for the switch anywhere among the rest.
 */
#include "context/page_source.hpp"

#include <algorithm>

namespace tavrin::context {

PageSourceChoice choose_page_source(std::span<const std::string> arguments, bool development_build) {
  const auto options = arguments.empty() ? arguments : arguments.subspan(1);
  if (std::ranges::find(options, dev_server_switch) == options.end()) return {};
  if (!development_build)
    return {{}, std::string(dev_server_switch) + " ignored: a release build loads only its own page"};
  return {{.dev_server = true}, "loading the page from the development server at " + std::string(dev_server_origin)};
}

}  // namespace tavrin::context
