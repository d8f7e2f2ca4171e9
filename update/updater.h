#pragma once

#include <cstdint>
#include <filesystem>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "check.h"
#include "config.h"
#include "download.h"
#include "install/installer.h"

namespace nubo::update {

// The host side of updating: checks, downloads and installs, and keeps what the UI refers to
// by handle in between (found updates and downloaded files). Safe to use from several
// threads at once.
class Updater {
 public:
  // Ends the program with exit code 0, or replaces it with the program at `restartWith`.
  using EndProcess = std::function<void(const std::optional<std::filesystem::path>& restartWith)>;

  // `endProcess` is called once an installation has succeeded.
  Updater(UpdaterConfig config, EndProcess endProcess, std::unique_ptr<Installer> installer);
  // The same with the installer of this build's platform.
  Updater(UpdaterConfig config, EndProcess endProcess);

  // The text that keeps the updater from starting, when its configuration fails the
  // start-up check.
  const std::optional<std::string>& startupError() const { return startupError_; }

  struct Found {
    std::int64_t rid;
    std::shared_ptr<const Update> update;
  };
  std::expected<std::optional<Found>, std::string> check();

  // Answers the handle of the downloaded, verified file.
  std::expected<std::int64_t, std::string> download(std::int64_t updateRid, const OnProgress& onProgress);

  // Installs, or starts the installer, and ends the program; returns only on failure (or when
  // the injected `endProcess` does not end it).
  std::expected<void, InstallFailure> install(std::int64_t updateRid, std::int64_t fileRid);

 private:
  std::expected<std::shared_ptr<const Update>, std::string> findUpdate(std::int64_t rid);

  const UpdaterConfig config_;
  const EndProcess endProcess_;
  const std::unique_ptr<Installer> installer_;
  const std::optional<std::string> startupError_;

  std::mutex mutex_;
  std::int64_t nextRid_ = 1;
  std::map<std::int64_t, std::shared_ptr<const Update>> updates_;
  std::map<std::int64_t, std::shared_ptr<const signature::Bytes>> files_;
};

}  // namespace nubo::update
