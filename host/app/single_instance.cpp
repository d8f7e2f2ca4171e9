#include "single_instance.h"

#include <cstdio>
#include <string>

#include <gtk/gtk.h>

#include "identity/identity.h"

namespace nubo::app {

namespace {

std::string applicationId(bool perConfigFolder) {
  if (!perConfigFolder) return identity::kApplicationId;
  // A bus name element must not begin with a digit, hence the letter before the hash.
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".Folder.h%08x", g_str_hash(g_get_user_config_dir()));
  return std::string(identity::kApplicationId) + suffix;
}

}  // namespace

SingleInstance::SingleInstance(bool perConfigFolder) {
  const auto id = applicationId(perConfigFolder);
  application_.reset(g_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  g_signal_connect(application_.get(), "activate", G_CALLBACK(presentWindow), this);
  GError* raw = nullptr;
  if (!g_application_register(application_.get(), nullptr, &raw)) {
    platform::GErrorPtr error(raw);
    std::fprintf(stderr, "Nubo runs without the check for another running Nubo: %s\n",
                 error ? error->message : "registration failed");
    return;
  }
  if (g_application_get_is_remote(application_.get())) {
    g_application_activate(application_.get());
    // The request to the running program is sent before this one ends.
    if (auto* bus = g_application_get_dbus_connection(application_.get())) g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    handedOver_ = true;
  }
}

// Another start asked for the window: show it above the others and give it the focus.
void SingleInstance::presentWindow(GApplication*, gpointer self) {
  if (GtkWindow* window = static_cast<SingleInstance*>(self)->window_) gtk_window_present(window);
}

void SingleInstance::release() {
  GDBusConnection* bus = g_application_get_dbus_connection(application_.get());
  const char* id = g_application_get_application_id(application_.get());
  if (!bus || !id || handedOver_) return;
  GVariant* answer = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                 "ReleaseName", g_variant_new("(s)", id), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                 -1, nullptr, nullptr);
  if (answer) g_variant_unref(answer);
}

}  // namespace nubo::app
