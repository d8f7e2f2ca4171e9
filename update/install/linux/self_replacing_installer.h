#pragma once

#include <filesystem>

#include "update/install/installer.h"

namespace nubo::update::linux_install {

// A build that is not a package: it replaces its own executable with the downloaded one. The
// new program is written beside the old one under a temporary name and checked, then renamed
// over it in one step, so the folder holds either the old program or the whole new one, never
// a part, whenever the update is interrupted. Then the new program is started in our place.
class SelfReplacingInstaller final : public Installer {
 public:
  explicit SelfReplacingInstaller(std::filesystem::path program);

  std::expected<Installed, InstallFailure> install(std::string_view version, signature::ByteView file,
                                                   const std::filesystem::path& temp) override;

 private:
  const std::filesystem::path program_;
};

}  // namespace nubo::update::linux_install
