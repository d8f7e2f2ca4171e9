#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nubo::desktop {

// The status area reads Nubo's icon by name from a folder; the icon is carried inside the
// program, so it is written to `<cache>/<name>/icons/<program>.svg` when it differs from what
// is there. Answers the folder, or "" when it cannot be written (the status area then shows
// its own placeholder).
std::string writeIconFolder(const std::vector<std::uint8_t>& svg);

}  // namespace nubo::desktop
