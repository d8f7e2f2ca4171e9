/*
 * Answers the page's notification calls from the bridge and shows the notifications through
 * libnotify. A "notify" call has its arguments read and checked first, so bad ones come back as a
 * failure; the text then moves into a job for the worker pool, and showing it does not hold up the
 * answer. Both permission calls answer with constants and ask nobody.
 */
#include "notifications.h"

#include <mutex>
#include <string>

#include <libnotify/notify.h>

#include "bridge/arguments.h"
#include "host/platform/gobject_ptr.h"
#include "identity/identity.h"

namespace nubo::desktop {

namespace {

void show(const std::string& title, const std::string& body) {
  // libnotify is not made for concurrent callers; one at a time also keeps their order.
  static std::mutex serial;
  std::lock_guard lock(serial);
  // Initialisation happens with the first notification and is tried again at the next one if it
  // failed. Until it succeeds, notifications are dropped without an error.
  if (!notify_is_initted() && !notify_init(identity::kName)) return;
  platform::GObjectPtr<NotifyNotification> notification(
      notify_notification_new(title.c_str(), body.c_str(), nullptr));
  // The UI plays its own alert sound, so the desktop must stay silent.
  notify_notification_set_hint(notification.get(), "suppress-sound", g_variant_new_boolean(TRUE));
  notify_notification_set_timeout(notification.get(), NOTIFY_EXPIRES_DEFAULT);
  notify_notification_show(notification.get(), nullptr);
}

struct Shown {
  std::string title;
  std::string body;
};

// {options: {title?, body?}}: what the page's `new Notification(title, options)` was given.
std::expected<Shown, bridge::Failure> readNotification(const bridge::Json& args) {
  static const bridge::Json kNoOptions = bridge::Json::object();
  auto options = bridge::optionalObject(args, "options");
  if (!options) return std::unexpected(std::move(options.error()));
  const bridge::Json& given = *options ? **options : kNoOptions;
  auto title = bridge::optionalString(given, "title");
  if (!title) return std::unexpected(std::move(title.error()));
  auto body = bridge::optionalString(given, "body");
  if (!body) return std::unexpected(std::move(body.error()));
  // Owned strings, because the job that shows them can outlive the call whose arguments they came
  // from.
  return Shown{std::string(title->value_or("")), std::string(body->value_or(""))};
}

}  // namespace

void registerNotifications(bridge::Router& router, bridge::WorkerPool& background) {
  router.add("notifications", "isPermissionGranted", [](const bridge::Call&) -> bridge::Reply { return true; });
  router.add("notifications", "requestPermission", [](const bridge::Call&) -> bridge::Reply { return "granted"; });
  router.add("notifications", "notify", [&background](const bridge::Call& call) -> bridge::Reply {
    auto shown = readNotification(call.args);
    if (!shown) return std::unexpected(std::move(shown.error()));
    // The job holds the strings itself and nothing of `call`, which may be over before a worker
    // gets to it.
    background.post([shown = std::move(*shown)] { show(shown.title, shown.body); });
    return nullptr;
  });
}

}  // namespace nubo::desktop
