#pragma once

#include <functional>
#include <string>

#include <gio/gio.h>

#include "host/platform/gobject_ptr.h"

namespace nubo::desktop {

// Follows whether the session's screen is locked: logind's Lock and Unlock signals and its
// LockedHint on the system bus, and the desktop's screen saver (ActiveChanged of
// org.freedesktop.ScreenSaver and org.gnome.ScreenSaver) on the session bus. Only the names
// that own those interfaces are listened to. Where neither bus or service exists, nothing is
// ever reported.
class LockWatch {
 public:
  explicit LockWatch(std::function<void(bool locked)> report);
  ~LockWatch();
  LockWatch(const LockWatch&) = delete;
  LockWatch& operator=(const LockWatch&) = delete;

 private:
  static void onSystemBus(GObject*, GAsyncResult* result, gpointer self);
  static void onSessionBus(GObject*, GAsyncResult* result, gpointer self);
  static void onSessionPath(GObject* source, GAsyncResult* result, gpointer self);
  static void onLockedHint(GObject* source, GAsyncResult* result, gpointer self);
  static void onLogindSignal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                             GVariant* parameters, gpointer self);
  static void onScreenSaver(GDBusConnection*, const char*, const char*, const char*, const char*,
                            GVariant* parameters, gpointer self);

  std::function<void(bool)> report_;
  platform::GObjectPtr<GCancellable> cancellable_;
  platform::GObjectPtr<GDBusConnection> system_;
  platform::GObjectPtr<GDBusConnection> session_;
  std::string sessionPath_;
  guint logindSubscription_ = 0;
  guint screenSaverSubscriptions_[2] = {0, 0};
};

}  // namespace nubo::desktop
