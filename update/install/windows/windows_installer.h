#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "signature/bytes.h"
#include "update/install/installer.h"
#include "update/install/launcher.h"
#include "update/install/windows/windows_config.h"

// Installation by Windows' rules: an NSIS executable or a Windows Installer package, started
// with the command line Windows installers expect.
namespace nubo::update::windows {

// The installer to start and its joined argument string.
struct Installation {
  std::string program;
  std::string arguments;
};

// Writes the working files of a verified update under `temp` and works out how to start its
// installer: the file itself for an executable, the first top-level ".exe" or ".msi" of a zip
// archive, or the Windows Installer for a package. The working files stay on disk.
std::expected<Installation, std::string> prepareInstallation(std::string_view productName, const WindowsConfig& windows,
                                                             std::string_view version, signature::ByteView file,
                                                             const std::vector<std::string>& currentArgs,
                                                             const std::filesystem::path& temp);

class WindowsInstaller final : public Installer {
 public:
  // `currentArgs` are handed on to the installer, which starts the new version with them.
  WindowsInstaller(std::string productName, WindowsConfig windows, StartProgram startProgram = startDetached,
                   std::vector<std::string> currentArgs = processArguments());

  std::expected<Installed, InstallFailure> install(std::string_view version, signature::ByteView file,
                                                   const std::filesystem::path& temp) override;

 private:
  const std::string productName_;
  const WindowsConfig windows_;
  const StartProgram startProgram_;
  const std::vector<std::string> currentArgs_;
};

}  // namespace nubo::update::windows
