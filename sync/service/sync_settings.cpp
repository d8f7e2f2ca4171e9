/*
 * Keeps the sync settings as one JSON object on disk, and turns place kinds into the names stored
 * there and back. What saveSettings writes, loadSettings checks before it fills a SyncSettings, so
 * a caller gets settings, nothing, or an error text that names the file. No state is held between
 * calls.
 */
#include "sync_settings.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace nubo::sync::service {

namespace fs = std::filesystem;

// User "u" and location "L" give "u@L"; with no user the key is plain "L". Changing this form
// would leave secrets already stored under the old name unfound.
std::string SyncSettings::secretAccount() const { return user.empty() ? location : user + "@" + location; }

std::string_view kindName(PlaceKind kind) { return kind == PlaceKind::WebDav ? "webdav" : "folder"; }

std::optional<PlaceKind> kindFromName(std::string_view name) {
  if (name == "webdav") return PlaceKind::WebDav;
  if (name == "folder") return PlaceKind::Folder;
  return std::nullopt;
}

std::expected<std::optional<SyncSettings>, std::string> loadSettings(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::error_code error;
    // A failed open alone doesn't tell a missing file from an unreadable one, so existence is
    // asked separately.
    if (!fs::exists(file, error)) return std::nullopt;
    return std::unexpected(fmt::format("The sync settings {} could not be read.", file.string()));
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, bad or empty text parses to a discarded value, which the is_object check
  // below turns into "damaged".
  const auto json = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  const auto damaged = [&] { return std::unexpected(fmt::format("The sync settings {} are damaged.", file.string())); };
  if (!json.is_object() || !json.contains("kind") || !json["kind"].is_string() || !json.contains("location") ||
      !json["location"].is_string())
    return damaged();
  auto kind = kindFromName(json["kind"].get<std::string>());
  if (!kind) return damaged();
  SyncSettings settings;
  settings.kind = *kind;
  settings.location = json["location"].get<std::string>();
  // The user and the time are optional: if absent or not a string, the default stays and the load
  // still succeeds.
  if (json.contains("user") && json["user"].is_string()) settings.user = json["user"].get<std::string>();
  if (json.contains("lastSyncedAt") && json["lastSyncedAt"].is_string())
    settings.lastSyncedAt = json["lastSyncedAt"].get<std::string>();
  return settings;
}

std::expected<void, std::string> saveSettings(const fs::path& file, const SyncSettings& settings) {
  nlohmann::json json{{"kind", kindName(settings.kind)}, {"location", settings.location}, {"user", settings.user}};
  if (settings.lastSyncedAt) json["lastSyncedAt"] = *settings.lastSyncedAt;
  std::error_code error;
  // The error isn't looked at here: without the folder, the temporary file fails to open and the
  // stream check reports it.
  fs::create_directories(file.parent_path(), error);
  const fs::path temporary = file.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << json.dump(2) << '\n';
    // Flushing first makes a failed write show in the stream before the old file is replaced; the
    // block's end closes the file ahead of the rename.
    out.flush();
    if (!out) return std::unexpected(fmt::format("The sync settings {} could not be written.", file.string()));
  }
  fs::rename(temporary, file, error);
  if (error) return std::unexpected(fmt::format("The sync settings {} could not be written: {}", file.string(), error.message()));
  return {};
}

std::expected<void, std::string> forgetSettings(const fs::path& file) {
  std::error_code error;
  // Removing a file that is already gone isn't an error, so forgetting twice succeeds.
  fs::remove(file, error);
  if (error) return std::unexpected(fmt::format("The sync settings {} could not be removed: {}", file.string(), error.message()));
  return {};
}

}  // namespace nubo::sync::service
