#include "notifications.h"

#include <mutex>
#include <string>

#include <libnotify/notify.h>

#include "host/platform/gobject_ptr.h"
#include "identity/identity.h"

namespace nubo::desktop {

namespace {

void show(const std::string& title, const std::string& body) {
  // libnotify is not made for concurrent callers; one at a time also keeps their order.
  static std::mutex serial;
  std::lock_guard lock(serial);
  if (!notify_is_initted() && !notify_init(identity::kName)) return;
  platform::GObjectPtr<NotifyNotification> notification(
      notify_notification_new(title.c_str(), body.c_str(), nullptr));
  // The UI plays its own alert sound, so the desktop must stay silent.
  notify_notification_set_hint(notification.get(), "suppress-sound", g_variant_new_boolean(TRUE));
  notify_notification_set_timeout(notification.get(), NOTIFY_EXPIRES_DEFAULT);
  notify_notification_show(notification.get(), nullptr);
}

std::string textMember(const bridge::Json& object, const char* name) {
  if (!object.is_object()) return {};
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

}  // namespace

void registerNotifications(bridge::Router& router, bridge::WorkerPool& background) {
  router.add("notifications", "isPermissionGranted", [](const bridge::Call&) -> bridge::Reply { return true; });
  router.add("notifications", "requestPermission", [](const bridge::Call&) -> bridge::Reply { return "granted"; });
  router.add("notifications", "notify", [&background](const bridge::Call& call) -> bridge::Reply {
    const auto& options = call.args.contains("options") ? call.args["options"] : bridge::Json::object();
    background.post([title = textMember(options, "title"), body = textMember(options, "body")] { show(title, body); });
    return nullptr;
  });
}

}  // namespace nubo::desktop
