#pragma once

#include <string>
#include <vector>

namespace nubo::update::windows {

// How much of its own window an installer shows: "passive" (progress only) is this build's.
enum class InstallMode { basicUi, quiet, passive };

struct WindowsConfig {
  InstallMode installMode = InstallMode::passive;
  std::vector<std::string> installerArgs;  // added to every installer's command line
};

}  // namespace nubo::update::windows
