#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "signature/bytes.h"

namespace nubo::update {

// Why an installation failed, as far as the user can act on it; the text says the rest.
enum class InstallFailureReason {
  other,
  notAuthorised,      // the user cancelled the authentication, or may not install packages
  packageRefused,     // the package system would not install the package
  noPackageService,   // no package system answers on the system bus
  folderNotWritable,  // the program's own folder cannot be written
};

struct InstallFailure {
  InstallFailureReason reason = InstallFailureReason::other;
  std::string text;
};

// What the program does once an installation has succeeded: end, or end and start
// `restartWith` (the newly installed program) in its place.
struct Installed {
  std::optional<std::filesystem::path> restartWith;
};

// Installs a downloaded update whose signature is already verified. How depends on the
// platform and its kind of installer; each platform's rules sit behind this one call.
class Installer {
 public:
  virtual ~Installer() = default;

  // Writes the working files of `version` under `temp` and installs them, or starts what
  // installs them. On success the program must end: for an installer that runs on its own, so
  // that it can replace the program; otherwise to start the new version. The working files stay
  // on disk.
  virtual std::expected<Installed, InstallFailure> install(std::string_view version, signature::ByteView file,
                                                           const std::filesystem::path& temp) = 0;
};

}  // namespace nubo::update
