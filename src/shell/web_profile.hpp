// The named, persistent web profile every window uses: it keeps the page's
// local storage between runs, serves the application origin and puts the
// page interface into every page.
#pragma once
#include "shell/application_context.hpp"

#include <QWebEngineProfile>
#include <memory>

namespace tavrin::shell {

std::unique_ptr<QWebEngineProfile> make_web_profile(const ApplicationContext& context);

}  // namespace tavrin::shell
