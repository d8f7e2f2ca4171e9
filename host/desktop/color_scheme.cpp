#include "color_scheme.h"

#include <gtk/gtk.h>

namespace nubo::desktop {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
constexpr const char* kPreferDark = "gtk-application-prefer-dark-theme";
// A portal that is being started may take a moment; the window does not wait for it anyway.
constexpr int kAnswerTimeoutMs = 5000;

bool gtkPrefersDark() {
  gboolean dark = FALSE;
  if (auto* settings = gtk_settings_get_default()) g_object_get(settings, kPreferDark, &dark, nullptr);
  return dark;
}

bool cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

}  // namespace

std::optional<ColorScheme> colorSchemeFromAnswer(GVariant* value) {
  if (!value) return std::nullopt;
  platform::GVariantPtr inner(g_variant_ref(value));
  while (g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_VARIANT)) inner.reset(g_variant_get_variant(inner.get()));
  if (!g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
  switch (g_variant_get_uint32(inner.get())) {
    case 1:
      return ColorScheme::dark;
    case 2:
      return ColorScheme::light;
    default:
      // Values the portal may add later mean nothing to us yet.
      return ColorScheme::noPreference;
  }
}

ColorSchemeFollower::ColorSchemeFollower() : cancellable_(g_cancellable_new()), gtkPrefersDark_(gtkPrefersDark()) {
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), onBus, this);
}

ColorSchemeFollower::~ColorSchemeFollower() {
  // Pending calls still call back, with "cancelled", and then touch nothing of ours.
  g_cancellable_cancel(cancellable_.get());
  if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void ColorSchemeFollower::onBus(GObject*, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &raw);
  platform::GErrorPtr error(raw);
  if (cancelled(error.get())) return;
  auto* self = static_cast<ColorSchemeFollower*>(data);
  if (!bus) return;  // no session bus: GTK's own setting stays
  self->bus_.reset(bus);
  // Listening first, so a change between the question and its answer is not lost.
  self->subscription_ =
      g_dbus_connection_signal_subscribe(bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath,
                                         kNamespace, G_DBUS_SIGNAL_FLAGS_NONE, onChanged, self, nullptr);
  self->ask("ReadOne");
}

void ColorSchemeFollower::ask(const char* method) {
  g_dbus_connection_call(bus_.get(), kPortalName, kPortalPath, kSettingsInterface, method,
                         g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
                         kAnswerTimeoutMs, cancellable_.get(), onAnswer, this);
}

void ColorSchemeFollower::onAnswer(GObject* source, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  platform::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  platform::GErrorPtr error(raw);
  if (cancelled(error.get())) return;
  auto* self = static_cast<ColorSchemeFollower*>(data);
  if (!reply) {
    // Portals before version 2 of the interface only know Read.
    if (!self->askedWithRead_ && g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
      self->askedWithRead_ = true;
      self->ask("Read");
    }
    return;  // no portal, or it does not know the setting: GTK's own setting stays
  }
  platform::GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
  if (auto scheme = colorSchemeFromAnswer(value.get())) self->apply(*scheme);
}

void ColorSchemeFollower::onChanged(GDBusConnection*, const char*, const char*, const char*, const char*,
                                    GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const char* key = nullptr;
  g_variant_get_child(parameters, 1, "&s", &key);
  if (g_strcmp0(key, kKey) != 0) return;
  platform::GVariantPtr value(g_variant_get_child_value(parameters, 2));
  if (auto scheme = colorSchemeFromAnswer(value.get())) static_cast<ColorSchemeFollower*>(data)->apply(*scheme);
}

void ColorSchemeFollower::apply(ColorScheme scheme) const {
  auto* settings = gtk_settings_get_default();
  if (!settings) return;
  const bool dark = scheme == ColorScheme::dark || (scheme == ColorScheme::noPreference && gtkPrefersDark_);
  // Setting the same value would still tell the web view that the theme changed.
  gboolean current = FALSE;
  g_object_get(settings, kPreferDark, &current, nullptr);
  if (static_cast<bool>(current) != dark) g_object_set(settings, kPreferDark, dark, nullptr);
}

}  // namespace nubo::desktop
