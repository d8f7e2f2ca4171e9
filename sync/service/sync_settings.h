#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

// Where this device syncs to, kept in a small file in the configuration folder. Secrets (the
// server password, the passphrase) never go in it: they live in the desktop's secret store.
namespace nubo::sync::service {

enum class PlaceKind { WebDav, Folder };

struct SyncSettings {
  PlaceKind kind = PlaceKind::Folder;
  std::string location;  // an https URL, or an absolute folder path
  std::string user;      // WebDAV only; empty for a folder
  std::optional<std::string> lastSyncedAt;  // ISO 8601 UTC of the last pass that ended well

  // The name the secrets are kept under: one server account, or one folder.
  std::string secretAccount() const;
};

std::string_view kindName(PlaceKind kind);
std::optional<PlaceKind> kindFromName(std::string_view name);

// nullopt when the file is missing (not connected); an error when it cannot be read or is not
// ours, so that a damaged file is reported rather than taken for "never connected".
std::expected<std::optional<SyncSettings>, std::string> loadSettings(const std::filesystem::path& file);
// Written whole to a temporary file and renamed over the old one, so a crash leaves either.
std::expected<void, std::string> saveSettings(const std::filesystem::path& file, const SyncSettings& settings);
std::expected<void, std::string> forgetSettings(const std::filesystem::path& file);

}  // namespace nubo::sync::service
