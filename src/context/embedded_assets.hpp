// The asset table generated from the page build. Defined by the generated
// source that only the application executable links.
#pragma once
#include "context/asset_table.hpp"

namespace tavrin::context {
AssetTable embedded_assets();
}  // namespace tavrin::context
