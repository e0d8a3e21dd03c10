// The project folder this program was built from. Only the small generated
// file behind it holds the path, so that every other object stays the same in
// every checkout.
#pragma once
#include <filesystem>

namespace tavrin::shell {

std::filesystem::path project_folder();

}  // namespace tavrin::shell
