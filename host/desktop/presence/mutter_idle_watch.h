#pragma once

#include <chrono>
#include <functional>

#include <gio/gio.h>

#include "host/desktop/presence/idle_report.h"
#include "host/platform/gobject_ptr.h"

namespace nubo::desktop {

// GNOME's idle monitor (org.gnome.Mutter.IdleMonitor on the session bus), which also knows the
// input of a Wayland session: a watch fires when no input has come for the threshold, and a
// one-shot "user active" watch, set then, fires at the next input. Where the monitor is not
// on the bus, `unavailable` is called once.
class MutterIdleWatch {
 public:
  MutterIdleWatch(std::chrono::milliseconds threshold, IdleReport report, std::function<void()> unavailable);
  ~MutterIdleWatch();
  MutterIdleWatch(const MutterIdleWatch&) = delete;
  MutterIdleWatch& operator=(const MutterIdleWatch&) = delete;

 private:
  static void onBus(GObject*, GAsyncResult* result, gpointer self);
  static void onIdleWatch(GObject* source, GAsyncResult* result, gpointer self);
  static void onIdleTime(GObject* source, GAsyncResult* result, gpointer self);
  static void onActiveWatch(GObject* source, GAsyncResult* result, gpointer self);
  static void onFired(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                      gpointer self);
  void becameIdle(std::int64_t lastInput);
  void call(const char* method, GVariant* parameters, const GVariantType* answer, GAsyncReadyCallback done);

  std::chrono::milliseconds threshold_;
  IdleReport report_;
  std::function<void()> unavailable_;
  platform::GObjectPtr<GCancellable> cancellable_;
  platform::GObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
  guint idleWatch_ = 0;
  guint activeWatch_ = 0;
  bool idle_ = false;
};

}  // namespace nubo::desktop
