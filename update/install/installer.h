#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "signature/bytes.h"

namespace nubo::update {

// Installs a downloaded update whose signature is already verified. How depends on the
// platform and its kind of installer; each platform's rules sit behind this one call.
class Installer {
 public:
  virtual ~Installer() = default;

  // Writes the working files of `version` under `temp` and starts what installs them. On
  // success the installer runs on its own and the program must end so that it can be
  // replaced; the working files stay on disk for it.
  virtual std::expected<void, std::string> install(std::string_view version, signature::ByteView file,
                                                   const std::filesystem::path& temp) = 0;
};

}  // namespace nubo::update
