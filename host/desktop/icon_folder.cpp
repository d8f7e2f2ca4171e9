/*
 * Puts the embedded icon into a folder under the user's cache and answers that folder, leaving a
 * file with the same bytes untouched and giving an empty string on failure.
 */
#include "icon_folder.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "host/platform/gobject_ptr.h"
#include "identity/identity.h"

namespace nubo::desktop {

std::string writeIconFolder(const std::vector<std::uint8_t>& svg) {
  platform::GCharPtr folder(g_build_filename(g_get_user_cache_dir(), identity::kName, "icons", nullptr));
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) return {};
  const std::string file = std::string(folder.get()) + "/" + identity::kProgram + ".svg";
  gchar* existing = nullptr;
  gsize length = 0;
  if (g_file_get_contents(file.c_str(), &existing, &length, nullptr)) {
    platform::GCharPtr owned(existing);
    // The lengths are compared first because std::equal takes its range from the icon alone and
    // would read past a shorter file.
    if (length == svg.size() && std::equal(svg.begin(), svg.end(), reinterpret_cast<const std::uint8_t*>(existing)))
      return folder.get();
  }
  if (!g_file_set_contents(file.c_str(), reinterpret_cast<const gchar*>(svg.data()), static_cast<gssize>(svg.size()),
                           nullptr))
    return {};
  return folder.get();
}

}  // namespace nubo::desktop
