/*
 * Reports lock changes from two independent chains of asynchronous D-Bus calls, both started by
 * the constructor. The system bus chain gets the connection, asks logind for the session's object
 * path, subscribes to that object's signals and then reads its present LockedHint; the session bus
 * chain only subscribes to the screen savers. The callbacks of the asynchronous calls get a raw
 * pointer to the watch, so they check for cancellation before they use it. One lock can be told by
 * more than one source, so the receiver has to bear repeats.
 */
#include "lock_watch.h"

#include <cstring>

namespace nubo::desktop {

namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSession = "org.freedesktop.login1.Session";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kScreenSavers[] = {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"};
constexpr int kAnswerTimeoutMs = 5000;

// True when the destructor has cancelled the call; the user data pointer may then dangle and must
// not be followed.
bool cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

}  // namespace

LockWatch::LockWatch(std::function<void(bool locked)> report)
    : report_(std::move(report)), cancellable_(g_cancellable_new()) {
  // Neither call waits: the results arrive later, through the main context that is the thread's
  // default at this point.
  g_bus_get(G_BUS_TYPE_SYSTEM, cancellable_.get(), onSystemBus, this);
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), onSessionBus, this);
}

LockWatch::~LockWatch() {
  // Pending calls still call back, with "cancelled", and then touch nothing of ours.
  g_cancellable_cancel(cancellable_.get());
  // An id of 0 means that the subscription was never made, because the chain ended before it got
  // that far.
  if (system_ && logindSubscription_) g_dbus_connection_signal_unsubscribe(system_.get(), logindSubscription_);
  for (auto subscription : screenSaverSubscriptions_)
    if (session_ && subscription) g_dbus_connection_signal_unsubscribe(session_.get(), subscription);
}

void LockWatch::onSystemBus(GObject*, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &raw);
  platform::GErrorPtr error(raw);
  // This check has to stand before the first use of `data`. Without a system bus this chain ends
  // here, while the session bus one goes on by itself.
  if (cancelled(error.get()) || !bus) return;
  auto* self = static_cast<LockWatch*>(data);
  self->system_.reset(bus);
  // "auto" is the caller's own session, or the user's graphical one when the caller runs
  // outside any session.
  g_dbus_connection_call(bus, kLogind, kLogindPath, kManager, "GetSession", g_variant_new("(s)", "auto"),
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kAnswerTimeoutMs, self->cancellable_.get(),
                         onSessionPath, self);
}

void LockWatch::onSessionPath(GObject* source, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  platform::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  platform::GErrorPtr error(raw);
  if (cancelled(error.get()) || !reply) return;  // no logind, or no session of ours
  auto* self = static_cast<LockWatch*>(data);
  const char* path = nullptr;
  // "&o" borrows the path from `reply`, so the pointer is good only while that lives.
  g_variant_get(reply.get(), "(&o)", &path);
  self->sessionPath_ = path;
  // Every signal of our session's object from logind itself: Lock, Unlock and the
  // PropertiesChanged that carries LockedHint.
  self->logindSubscription_ =
      g_dbus_connection_signal_subscribe(self->system_.get(), kLogind, nullptr, nullptr, path, nullptr,
                                         G_DBUS_SIGNAL_FLAGS_NONE, onLogindSignal, self, nullptr);
  // Asked after subscribing, so a lock that falls between the two is not lost. A session that was
  // locked before the watch began sends no signal for it and is known only through this read.
  g_dbus_connection_call(self->system_.get(), kLogind, path, kProperties, "Get",
                         g_variant_new("(ss)", kSession, "LockedHint"), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE,
                         kAnswerTimeoutMs, self->cancellable_.get(), onLockedHint, self);
}

void LockWatch::onLockedHint(GObject* source, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  platform::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  platform::GErrorPtr error(raw);
  if (cancelled(error.get()) || !reply) return;
  GVariant* inner = nullptr;
  // The property comes boxed in a variant; unpacking "v" gives a new reference, which `value` then
  // releases.
  g_variant_get(reply.get(), "(v)", &inner);
  platform::GVariantPtr value(inner);
  // Only a true hint is reported; false, or a value of another type, leaves the receiver with what
  // it knows.
  if (value && g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value.get()))
    static_cast<LockWatch*>(data)->report_(true);
}

void LockWatch::onLogindSignal(GDBusConnection*, const char*, const char*, const char* interface, const char* signal,
                               GVariant* parameters, gpointer data) {
  auto* self = static_cast<LockWatch*>(data);
  // The subscription filters by sender and path alone, so interface and signal name are told apart
  // here.
  if (g_strcmp0(interface, kSession) == 0) {
    if (g_strcmp0(signal, "Lock") == 0) self->report_(true);
    if (g_strcmp0(signal, "Unlock") == 0) self->report_(false);
    return;
  }
  if (g_strcmp0(interface, kProperties) != 0 || g_strcmp0(signal, "PropertiesChanged") != 0 ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)")))
    return;
  const char* changedInterface = nullptr;
  GVariant* changedRaw = nullptr;
  // "&s" borrows the name, "@a{sv}" takes a new reference to the dictionary, and the null skips
  // the list of invalidated properties.
  g_variant_get(parameters, "(&s@a{sv}@as)", &changedInterface, &changedRaw, nullptr);
  platform::GVariantPtr changed(changedRaw);
  // An object can carry several interfaces that share this one signal, so the changed interface is
  // compared as well.
  if (g_strcmp0(changedInterface, kSession) != 0) return;
  gboolean locked = FALSE;
  // The lookup fails when LockedHint is not among the changes, for example when only IdleHint
  // changed, and then nothing is reported.
  if (g_variant_lookup(changed.get(), "LockedHint", "b", &locked)) self->report_(locked);
}

void LockWatch::onSessionBus(GObject*, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &raw);
  platform::GErrorPtr error(raw);
  if (cancelled(error.get()) || !bus) return;
  auto* self = static_cast<LockWatch*>(data);
  self->session_.reset(bus);
  // The same string serves as sender and as interface. A name that nobody owns is no error: its
  // subscription stays silent until an owner appears.
  for (std::size_t i = 0; i < std::size(kScreenSavers); ++i)
    self->screenSaverSubscriptions_[i] =
        g_dbus_connection_signal_subscribe(bus, kScreenSavers[i], kScreenSavers[i], "ActiveChanged", nullptr, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, onScreenSaver, self, nullptr);
}

void LockWatch::onScreenSaver(GDBusConnection*, const char*, const char*, const char*, const char*,
                              GVariant* parameters, gpointer data) {
  // The parameters come from another process, and g_variant_get treats a type mismatch as a
  // programming error, so the type is checked first.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
  gboolean active = FALSE;
  g_variant_get(parameters, "(b)", &active);
  static_cast<LockWatch*>(data)->report_(active);
}

}  // namespace nubo::desktop
