#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "update/config.h"
#include "update/minisign/bytes.h"

namespace nubo::update {

// The installer to start and its joined argument string.
struct Installation {
  std::string program;
  std::string arguments;
};

// Writes the working files of a verified update under `temp` and works out how to start its
// installer: the file itself for an executable, the first top-level ".exe" or ".msi" of a zip
// archive, or the Windows Installer for a package. The working files stay on disk.
std::expected<Installation, std::string> prepareInstallation(const UpdaterConfig& config, const std::string& version,
                                                             minisign::ByteView file,
                                                             const std::vector<std::string>& currentArgs,
                                                             const std::filesystem::path& temp);

}  // namespace nubo::update
