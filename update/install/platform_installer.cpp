#include "platform_installer.h"

#include "update/install/windows/windows_installer.h"

namespace nubo::update {

std::unique_ptr<Installer> platformInstaller(const UpdaterConfig& config) {
  return std::make_unique<windows::WindowsInstaller>(config.productName, windows::WindowsConfig{});
}

}  // namespace nubo::update
