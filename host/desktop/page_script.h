#pragma once

#include <string>

namespace nubo::desktop {

// The script placed into the top frame before the UI's code, carrying this run's bridge token.
std::string pageScript(const std::string& bridgeToken);

}  // namespace nubo::desktop
