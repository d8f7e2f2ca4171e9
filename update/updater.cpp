/*
 * Carries an update from check to download to installation, handing out number handles between the
 * steps. check() stores a found update, download() takes its handle and stores the file under
 * another, and install() needs both. The mutex guards only the maps and the counter; the slow work
 * runs outside it.
 */
#include "updater.h"

#include <fmt/format.h>

#include "install/platform_installer.h"

namespace nubo::update {

// startupError_ is computed from config_, not from the parameter, which has been moved from by
// then; config_ must therefore stay declared before it.
Updater::Updater(UpdaterConfig config, EndProcess endProcess, std::unique_ptr<Installer> installer)
    : config_(std::move(config)),
      endProcess_(std::move(endProcess)),
      installer_(std::move(installer)),
      startupError_(update::startupError(config_)) {}

// `config` is copied rather than moved, because platformInstaller() reads it too and the order in
// which arguments are evaluated is unspecified.
Updater::Updater(UpdaterConfig config, EndProcess endProcess)
    : Updater(config, std::move(endProcess), platformInstaller(config)) {}

std::expected<std::optional<Updater::Found>, std::string> Updater::check() {
  auto found = checkForUpdate(config_);
  if (!found) return std::unexpected(found.error());
  // Three outcomes: an error, a success holding nothing when there is no update, and a success
  // holding one.
  if (!*found) return std::nullopt;
  auto update = std::make_shared<const Update>(std::move(**found));
  std::lock_guard lock(mutex_);
  // Updates and files draw from the same counter, so a handle of one kind never matches the other:
  // after a first check gives 1, its download gives 2 and install(1, 1) finds no file.
  std::int64_t rid = nextRid_++;
  updates_.emplace(rid, update);
  return Found{rid, std::move(update)};
}

// Returns shared ownership, so the caller can go on using the update after the lock is released.
std::expected<std::shared_ptr<const Update>, std::string> Updater::findUpdate(std::int64_t rid) {
  std::lock_guard lock(mutex_);
  auto it = updates_.find(rid);
  if (it == updates_.end()) return std::unexpected(fmt::format("no update with the handle {}", rid));
  return it->second;
}

std::expected<std::int64_t, std::string> Updater::download(std::int64_t updateRid, const OnProgress& onProgress) {
  auto update = findUpdate(updateRid);
  if (!update) return std::unexpected(update.error());
  auto file = downloadUpdate(config_, **update, onProgress);
  if (!file) return std::unexpected(file.error());
  auto held = std::make_shared<const signature::Bytes>(std::move(*file));
  std::lock_guard lock(mutex_);
  std::int64_t rid = nextRid_++;
  files_.emplace(rid, std::move(held));
  return rid;
}

std::expected<void, InstallFailure> Updater::install(std::int64_t updateRid, std::int64_t fileRid) {
  auto update = findUpdate(updateRid);
  if (!update) return std::unexpected(InstallFailure{.text = update.error()});
  // Only the pointer is taken under the lock; it keeps the bytes alive while the installer works,
  // and other calls can proceed meanwhile.
  std::shared_ptr<const signature::Bytes> file;
  {
    std::lock_guard lock(mutex_);
    auto it = files_.find(fileRid);
    if (it == files_.end()) {
      return std::unexpected(InstallFailure{.text = fmt::format("no downloaded file with the handle {}", fileRid)});
    }
    file = it->second;
  }
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) return std::unexpected(InstallFailure{.text = fmt::format("no temporary folder: {}", error.message())});
  auto installed = installer_->install((*update)->manifest.version.text(), *file, temp);
  if (!installed) return std::unexpected(installed.error());
  // Reached only after a successful installation; every failure above returns with the program
  // still running.
  endProcess_(installed->restartWith);
  return {};
}

}  // namespace nubo::update
