#pragma once

#include <memory>

#include "update/config.h"
#include "update/install/installer.h"

namespace nubo::update {

// The way this build installs updates. The Windows rules are the only ones so far; this
// machine follows them with its own means of starting a program.
std::unique_ptr<Installer> platformInstaller(const UpdaterConfig& config);

}  // namespace nubo::update
