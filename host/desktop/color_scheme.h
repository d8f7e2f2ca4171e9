#pragma once

#include <optional>

#include <gio/gio.h>

#include "host/platform/gobject_ptr.h"

namespace nubo::desktop {

// The freedesktop appearance setting "color-scheme": 0 no preference, 1 dark, 2 light.
enum class ColorScheme { noPreference, dark, light };

// Reads the setting from a portal answer: ReadOne gives the number in one variant, the older
// Read wraps it in a second one. Anything else is not an answer.
std::optional<ColorScheme> colorSchemeFromAnswer(GVariant* value);

// Carries the desktop's light/dark preference into GTK, whose "prefer dark" setting the web
// view turns into prefers-color-scheme. GTK 3 does not read the desktop's setting itself, so
// it is asked of the desktop portal's Settings interface once and then followed through its
// change signal; nothing is polled. Where no portal answers, GTK's own setting stays.
class ColorSchemeFollower {
 public:
  ColorSchemeFollower();
  ~ColorSchemeFollower();
  ColorSchemeFollower(const ColorSchemeFollower&) = delete;
  ColorSchemeFollower& operator=(const ColorSchemeFollower&) = delete;

 private:
  static void onBus(GObject* source, GAsyncResult* result, gpointer self);
  static void onAnswer(GObject* source, GAsyncResult* result, gpointer self);
  static void onChanged(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                        const char* signal, GVariant* parameters, gpointer self);
  void ask(const char* method);
  void apply(ColorScheme scheme) const;

  platform::GObjectPtr<GCancellable> cancellable_;
  platform::GObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
  bool askedWithRead_ = false;
  // GTK's own preference from before the desktop was asked: "no preference" returns to it.
  bool gtkPrefersDark_ = false;
};

}  // namespace nubo::desktop
