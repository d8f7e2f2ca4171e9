#pragma once

#include <memory>

#include "update/config.h"
#include "update/install/installer.h"

namespace nubo::update {

// The ways an update is installed.
enum class InstallPath {
  windows,        // start the Windows installer the update holds (an NSIS executable or a package)
  packageKit,     // hand the Debian package to the desktop's package system
  selfReplacing,  // replace the program's own executable
};

// Which way fits this build: a Windows build, or a build packaged with a Windows installer,
// takes the Windows rules; a Debian package build goes through the package system; any other
// build is a lone executable that replaces itself.
InstallPath installPathFor(const Platform& platform);

// The installer of this build.
std::unique_ptr<Installer> platformInstaller(const UpdaterConfig& config);

}  // namespace nubo::update
