/*
 * Unpacks the table's icons in one pass: each matching entry is decompressed, compared with the
 * file on disk and written on a difference, so a repeated run with unchanged icons rewrites none.
 */
#include "icon_folder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "host/platform/gobject_ptr.h"
#include "host/resources/decompress.h"
#include "identity/identity.h"

namespace nubo::desktop {

namespace {

// A missing or unreadable file counts as different, which leads the caller to write it.
bool holds(const std::string& file, const std::vector<std::uint8_t>& bytes) {
  gchar* existing = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &existing, &length, nullptr)) return false;
  platform::GCharPtr owned(existing);
  // The length is compared first, so std::equal cannot read past the file's bytes.
  return length == bytes.size() && std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const std::uint8_t*>(existing));
}

bool writeFile(const std::string& file, const std::vector<std::uint8_t>& bytes) {
  platform::GCharPtr parent(g_path_get_dirname(file.c_str()));
  if (g_mkdir_with_parents(parent.get(), 0700) != 0) return false;
  return g_file_set_contents(file.c_str(), reinterpret_cast<const gchar*>(bytes.data()), static_cast<gssize>(bytes.size()),
                             nullptr);
}

}  // namespace

std::string iconFolder() {
  platform::GCharPtr folder(g_build_filename(g_get_user_cache_dir(), identity::kName, "icons", nullptr));
  return folder.get();
}

std::string writeIconFolder(const resources::Table& table, const std::string& folder) {
  for (const auto& entry : table.entries) {
    if (!entry.path.starts_with(kStatusIconPath)) continue;
    auto bytes = resources::decompress(entry);
    // Stopping here leaves the files already written in place and the old SVG unremoved.
    if (!bytes) return {};
    // "/status-icon/hicolor/48x48/apps/a.png" loses its 13-character prefix and becomes folder +
    // "/hicolor/48x48/apps/a.png".
    const std::string file = folder + "/" + std::string(entry.path.substr(kStatusIconPath.size()));
    if (!holds(file, *bytes) && !writeFile(file, *bytes)) return {};
  }
  // Earlier versions wrote the icon there as an SVG; left in place, a status area that takes
  // unthemed icons first would still render that one.
  g_remove((folder + "/" + identity::kProgram + ".svg").c_str());
  // A failed removal, as when no SVG exists, does not change the answer.
  return folder;
}

}  // namespace nubo::desktop
