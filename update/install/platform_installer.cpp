/*
 * Picks the way this build is updated and creates the matching Installer, which the caller then
 * owns.
 */
#include "platform_installer.h"

#include <cstdlib>

#include "update/install/launcher.h"
#include "update/install/linux/package_kit_installer.h"
#include "update/install/linux/package_kit_transaction.h"
#include "update/install/linux/self_replacing_installer.h"
#include "update/install/windows/windows_installer.h"

namespace nubo::update {

InstallPath installPathFor(const Platform& platform) {
  // Tested first, so the installer kind can decide alone: target "linux" with kind "nsis" takes
  // the Windows path. An empty or unknown kind on another target falls through to selfReplacing.
  if (platform.target == "windows" || platform.installerKind == "nsis" || platform.installerKind == "msi") {
    return InstallPath::windows;
  }
  if (platform.installerKind == "deb") return InstallPath::packageKit;
  return InstallPath::selfReplacing;
}

std::unique_ptr<Installer> platformInstaller(const UpdaterConfig& config) {
  switch (installPathFor(config.platform)) {
    case InstallPath::windows:
      // The default configuration means passive mode and no additional installer arguments.
      return std::make_unique<windows::WindowsInstaller>(config.productName, windows::WindowsConfig{});
    case InstallPath::packageKit:
      return std::make_unique<linux_install::PackageKitInstaller>(config.productName, runningProgram(),
                                                                  linux_install::installPackageFile);
    case InstallPath::selfReplacing:
      return std::make_unique<linux_install::SelfReplacingInstaller>(runningProgram());
  }
  // Reached only with a value outside the enum, since each named path returns above.
  std::abort();
}

}  // namespace nubo::update
