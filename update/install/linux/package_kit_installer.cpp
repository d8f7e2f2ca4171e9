/*
 * Installs an update that is a Debian package: it confirms the file's kind, writes it into a
 * working folder and hands the path to the install function given at construction. Each step runs
 * only if the one before succeeded, so a wrong kind is refused before a folder is asked for.
 */
#include "package_kit_installer.h"

#include <fmt/format.h>

#include "update/install/file_kind.h"
#include "update/install/working_files.h"

namespace nubo::update::linux_install {

PackageKitInstaller::PackageKitInstaller(std::string productName, std::filesystem::path program,
                                         InstallPackageFile installPackageFile)
    : productName_(std::move(productName)), program_(std::move(program)), installPackageFile_(std::move(installPackageFile)) {}

std::expected<Installed, InstallFailure> PackageKitInstaller::install(std::string_view version, signature::ByteView file,
                                                                      const std::filesystem::path& temp) {
  auto kind = recogniseFile(file);
  if (!kind) return std::unexpected(InstallFailure{.text = kind.error()});
  // A zip or ELF file is recognised but of no use here, so it gets the same text as an unknown
  // format.
  if (*kind != FileKind::debianPackage) return std::unexpected(InstallFailure{.text = "invalid updater binary format"});
  auto folder = createWorkingFolder(temp, productName_, version);
  if (!folder) return std::unexpected(InstallFailure{.text = folder.error()});
  std::filesystem::path package = *folder / fmt::format("{}-{}.deb", productName_, version);
  if (auto written = writeNewFile(package, file); !written) return std::unexpected(InstallFailure{.text = written.error()});
  // Passed on unchanged to keep its reason; the earlier failures set only a text and leave the
  // reason at `other`.
  if (auto installed = installPackageFile_(package); !installed) return std::unexpected(installed.error());
  return Installed{program_};
}

}  // namespace nubo::update::linux_install
