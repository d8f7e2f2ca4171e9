#pragma once

#include <string>
#include <string_view>

#include "host/resources/table.h"

namespace nubo::desktop {

// Where the program carries the status area's icon: below this path the table holds an icon
// theme's layout (hicolor/<size>x<size>/apps/<program>.png), rendered from resources/icon.svg
// at build time in every size a theme offers for applications, so that neither the status
// area's fallback in this process nor a panel has to render SVG.
inline constexpr std::string_view kStatusIconPath = "/status-icon/";

// The folder the status area reads Nubo's icon from by name: `<cache>/<name>/icons`.
std::string iconFolder();

// Writes every file the table carries below kStatusIconPath into `folder`, each only when it
// differs from what is there, and removes the SVG icon that earlier versions wrote beside them.
// Answers the folder, or "" when a file cannot be written (the status area then shows its
// own placeholder).
std::string writeIconFolder(const resources::Table& table, const std::string& folder);

}  // namespace nubo::desktop
