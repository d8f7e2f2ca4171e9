/*
 * Turns the downloaded bytes into an installer on disk and a command line that starts it.
 * prepareInstallation does the work in a fixed order: recognise the file, create a new folder,
 * write or unpack into it, then choose the program and its arguments. WindowsInstaller::install
 * splits the resulting argument string and passes it to the start function. Any failure before
 * that point returns its text and starts nothing.
 */
#include "windows_installer.h"

#include <cstdlib>
#include <fmt/format.h>

#include "command_line.h"
#include "installer_args.h"
#include "update/install/file_kind.h"
#include "update/install/working_files.h"
#include "update/install/zip_extract.h"

namespace nubo::update::windows {
namespace {

struct WrittenInstaller {
  std::filesystem::path path;
  // Decides how the file is started: a package is opened by the Windows Installer program,
  // anything else is run directly.
  bool isPackage = false;
};

// The first top-level entry named *.exe or *.msi, in the order the system lists the folder.
std::expected<WrittenInstaller, std::string> findInstaller(const std::filesystem::path& folder) {
  std::error_code error;
  // Opening or advancing the listing reports trouble through `error`, which ends the loop and is
  // told apart below from a listing that simply held no installer.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::filesystem::path extension = it->path().extension();
    if (extension == ".exe" || extension == ".msi") return WrittenInstaller{it->path(), extension == ".msi"};
  }
  if (error) return std::unexpected(error.message());
  return std::unexpected("binary for the current target not found in the archive");
}

std::expected<WrittenInstaller, std::string> writeInstaller(FileKind kind, signature::ByteView file,
                                                            const std::filesystem::path& folder, const std::string& name) {
  // An archive keeps its own file names, so `name` is used only for a file that is itself the
  // installer.
  if (kind == FileKind::zip) {
    if (auto extracted = extractZip(file, folder); !extracted) return std::unexpected(extracted.error());
    return findInstaller(folder);
  }
  bool isPackage = kind == FileKind::windowsInstaller;
  // The extension is appended to the text instead of set through the path, because versions
  // contain dots: in App-1.2.0-installer, replacing the extension would cut off ".0-installer".
  WrittenInstaller installer{folder / (name + (isPackage ? ".msi" : ".exe")), isPackage};
  if (auto written = writeNewFile(installer.path, file); !written) return std::unexpected(written.error());
  return installer;
}

}  // namespace

std::expected<Installation, std::string> prepareInstallation(std::string_view productName, const WindowsConfig& windows,
                                                             std::string_view version, signature::ByteView file,
                                                             const std::vector<std::string>& currentArgs,
                                                             const std::filesystem::path& temp) {
  // Recognised from the content before anything is written, so a file of the wrong kind leaves no
  // folder behind.
  auto kind = recogniseFile(file);
  if (!kind) return std::unexpected(kind.error());
  // Linux packages and programs are not Windows installers.
  if (*kind != FileKind::zip && *kind != FileKind::executable && *kind != FileKind::windowsInstaller) {
    return std::unexpected("invalid updater binary format");
  }
  // A new folder for each call means findInstaller sees only what this archive unpacked, not the
  // leftovers of an earlier update.
  auto folder = createWorkingFolder(temp, productName, version);
  if (!folder) return std::unexpected(folder.error());
  auto installer = writeInstaller(*kind, file, *folder, fmt::format("{}-{}-installer", productName, version));
  if (!installer) return std::unexpected(installer.error());

  if (installer->isPackage) {
    // getenv gives null for an unset variable, and a string_view must not be built from null,
    // hence the explicit step to an empty optional.
    const char* systemRoot = std::getenv("SYSTEMROOT");
    // In passive mode without current or configured arguments the string is /i "<path>" /passive
    // /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="". The package is only read by that
    // program, so it needs no execute permission.
    return Installation{packageInstallerProgram(systemRoot ? std::optional<std::string_view>(systemRoot) : std::nullopt),
                        joinArgs(packageInstallerArgs(windows, installer->path.string(), currentArgs))};
  }
  // Here an installer only runs when the user may execute it; on Windows the extension suffices.
  if (auto executable = makeExecutable(installer->path); !executable) return std::unexpected(executable.error());
  // In passive mode without other arguments this is /P /R /UPDATE /ARGS.
  return Installation{installer->path.string(), joinArgs(executableInstallerArgs(windows, currentArgs))};
}

// The arguments to hand on are fixed at construction, not read when the update is installed.
WindowsInstaller::WindowsInstaller(std::string productName, WindowsConfig windows, StartProgram startProgram,
                                   std::vector<std::string> currentArgs)
    : productName_(std::move(productName)),
      windows_(std::move(windows)),
      startProgram_(std::move(startProgram)),
      currentArgs_(std::move(currentArgs)) {}

std::expected<Installed, InstallFailure> WindowsInstaller::install(std::string_view version, signature::ByteView file,
                                                                   const std::filesystem::path& temp) {
  auto installation = prepareInstallation(productName_, windows_, version, file, currentArgs_, temp);
  // Only the text is set, so the reason keeps the default that InstallFailure gives it.
  if (!installation) return std::unexpected(InstallFailure{.text = installation.error()});
  // A Windows installer receives one command line and splits it itself; here it is split the
  // same way before the program starts.
  startProgram_(installation->program, splitWindowsCommandLine(installation->arguments));
  // The installer starts the new version itself once it has replaced the program.
  return Installed{};
}

}  // namespace nubo::update::windows
