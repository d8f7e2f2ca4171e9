/*
 * Opens a link from the page in the user's default program, after checking its scheme against a
 * short list. A refused link is reported as an invalid argument, a launch that fails as a failure
 * with GIO's own text.
 */
#include "link_opener.h"

#include <array>
#include <string>

#include <gio/gio.h>

#include "bridge/arguments.h"
#include "host/platform/gobject_ptr.h"

namespace nubo::desktop {

bool isAllowedLink(std::string_view url) {
  static constexpr std::array prefixes{"http://", "https://", "mailto:", "tel:"};
  for (std::string_view prefix : prefixes) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

namespace {

bridge::Reply openUrl(const bridge::Call& call) {
  auto url = bridge::requireString(call.args, "url");
  if (!url) return std::unexpected(std::move(url.error()));
  if (!isAllowedLink(*url)) {
    return bridge::fail(bridge::FailureCode::invalidArgument, "Not allowed to open url " + std::string(*url));
  }
  GError* raw = nullptr;
  // Starting the handler does not wait for it: the launcher returns once it is spawned.
  if (!g_app_info_launch_default_for_uri(std::string(*url).c_str(), nullptr, &raw)) {
    platform::GErrorPtr error(raw);
    return bridge::fail(bridge::FailureCode::failed, error->message);
  }
  return nullptr;
}

}  // namespace

// No thread is named, so the operation runs on a worker by default.
void registerLinkOpener(bridge::Router& router) { router.add("opener", "openUrl", openUrl); }

}  // namespace nubo::desktop
