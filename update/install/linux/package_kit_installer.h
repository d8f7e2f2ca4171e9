#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "update/install/installer.h"

namespace nubo::update::linux_install {

// A build installed as a Debian package: the package system owns its files, so the downloaded
// package is handed to it (PackageKit, which asks the desktop for permission), and the program
// at the same path, now the new version, is started in our place.
class PackageKitInstaller final : public Installer {
 public:
  using InstallPackageFile = std::function<std::expected<void, InstallFailure>(const std::filesystem::path&)>;

  PackageKitInstaller(std::string productName, std::filesystem::path program, InstallPackageFile installPackageFile);

  std::expected<Installed, InstallFailure> install(std::string_view version, signature::ByteView file,
                                                   const std::filesystem::path& temp) override;

 private:
  const std::string productName_;
  const std::filesystem::path program_;
  const InstallPackageFile installPackageFile_;
};

}  // namespace nubo::update::linux_install
