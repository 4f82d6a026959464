/*
 * Assembles the application context from the product identity, the fixed settings of the main
 * window, an icon compiled in from an include file and the caller's asset table.
 */
#include "config/app_config.h"

#include "core/identity.h"

namespace tornivex::config {

namespace {

constexpr WindowIcon kIcon = {
#include "config/window_icon.inc"
};

}  // namespace

AppContext build_app_context(const shell::PageAssetTable& assets) {
  const WindowSettings main{
      .label = "main",
      .page = "index.html",
      .title = std::string(identity::kProduct) + " v" + std::string(identity::kVersion) + " — Programmation ISO CNC",
      .width = 1280,
      .height = 800,
      .min_width = 900,
      .min_height = 600,
      .centered = true,
  };
  // Icon and assets are kept as pointers: the icon is static, but the asset table must outlive the
  // context.
  return AppContext{
      .config = {identity::kProduct, identity::kVersion, identity::kIdentifier, main},
      .icon = &kIcon,
      .assets = &assets,
  };
}

}  // namespace tornivex::config
