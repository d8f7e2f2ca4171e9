/*
 * Drives the idle monitor through a chain of asynchronous calls: the bus, the signal subscription,
 * AddIdleWatch, then GetIdletime for a user who is idle already. From then on WatchFired signals
 * carry the ids of two watches, the idle one, which is added once, and the user-active one, which
 * is added at each turn to idle. `idle_` keeps the first query and the idle watch from reporting
 * the same absence twice. The callbacks of the asynchronous calls check for cancellation before
 * they use the object.
 */
#include "mutter_idle_watch.h"

#include "host/platform/epoch_ms.h"

namespace nubo::desktop {

namespace {

constexpr const char* kName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";
constexpr int kAnswerTimeoutMs = 5000;

bool cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

}  // namespace

MutterIdleWatch::MutterIdleWatch(std::chrono::milliseconds threshold, IdleReport report,
                                 std::function<void()> unavailable)
    : threshold_(threshold),
      report_(std::move(report)),
      unavailable_(std::move(unavailable)),
      cancellable_(g_cancellable_new()) {
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), onBus, this);
}

MutterIdleWatch::~MutterIdleWatch() {
  // Callbacks still pending run after this object is gone; the cancelled error is what makes them
  // return without using `data`.
  g_cancellable_cancel(cancellable_.get());
  if (!bus_) return;
  if (subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
  // The monitor keeps a watch until its client asks or leaves the bus.
  for (auto watch : {idleWatch_, activeWatch_})
    if (watch)
      g_dbus_connection_call(bus_.get(), kName, kPath, kInterface, "RemoveWatch", g_variant_new("(u)", watch), nullptr,
                             G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
}

// The common form of the calls whose answer matters. NO_AUTO_START keeps the bus from launching a
// service for the name, so an absent monitor gives an error, which onIdleWatch takes as
// unavailable. Floating `parameters` are consumed by the call.
void MutterIdleWatch::call(const char* method, GVariant* parameters, const GVariantType* answer,
                           GAsyncReadyCallback done) {
  g_dbus_connection_call(bus_.get(), kName, kPath, kInterface, method, parameters, answer,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, kAnswerTimeoutMs, cancellable_.get(), done, this);
}

void MutterIdleWatch::onBus(GObject*, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &raw);
  platform::GErrorPtr error(raw);
  if (cancelled(error.get())) return;
  auto* self = static_cast<MutterIdleWatch*>(data);
  // Without a session bus there can be no monitor, so the owner is told to use something else.
  if (!bus) {
    self->unavailable_();
    return;
  }
  self->bus_.reset(bus);
  // Listening first, so that a watch firing right after it is set is not missed.
  self->subscription_ = g_dbus_connection_signal_subscribe(bus, kName, kInterface, "WatchFired", kPath, nullptr,
                                                           G_DBUS_SIGNAL_FLAGS_NONE, onFired, self, nullptr);
  // The monitor takes unsigned milliseconds: a threshold of five minutes goes out as 300000.
  self->call("AddIdleWatch", g_variant_new("(t)", static_cast<guint64>(self->threshold_.count())),
             G_VARIANT_TYPE("(u)"), onIdleWatch);
}

void MutterIdleWatch::onIdleWatch(GObject* source, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  platform::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  platform::GErrorPtr error(raw);
  if (cancelled(error.get())) return;
  auto* self = static_cast<MutterIdleWatch*>(data);
  // Any failure other than cancellation lands here, a timeout included.
  if (!reply) {
    self->unavailable_();  // no GNOME session: another source has to tell
    return;
  }
  g_variant_get(reply.get(), "(u)", &self->idleWatch_);
  // A watch fires when the idle time passes its threshold, not when it has passed already.
  self->call("GetIdletime", nullptr, G_VARIANT_TYPE("(t)"), onIdleTime);
}

void MutterIdleWatch::onIdleTime(GObject* source, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  platform::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  platform::GErrorPtr error(raw);
  if (cancelled(error.get()) || !reply) return;
  auto* self = static_cast<MutterIdleWatch*>(data);
  guint64 idleFor = 0;
  g_variant_get(reply.get(), "(t)", &idleFor);
  // With a threshold of 300000 and an idle time of 420000, the user is reported idle since seven
  // minutes ago, the real last input, and not since the moment of asking.
  if (idleFor >= static_cast<guint64>(self->threshold_.count()))
    self->becameIdle(platform::epochMs() - static_cast<std::int64_t>(idleFor));
}

// Reached from the first idle time query and from the fired idle watch; whichever comes second
// finds `idle_` set and changes nothing.
void MutterIdleWatch::becameIdle(std::int64_t lastInput) {
  if (idle_) return;
  idle_ = true;
  report_(true, lastInput);
  // Needed anew at each turn to idle, since the previous one was used up by the user's return.
  call("AddUserActiveWatch", nullptr, G_VARIANT_TYPE("(u)"), onActiveWatch);
}

void MutterIdleWatch::onActiveWatch(GObject* source, GAsyncResult* result, gpointer data) {
  GError* raw = nullptr;
  platform::GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  platform::GErrorPtr error(raw);
  if (cancelled(error.get()) || !reply) return;
  // onFired compares this id to recognise the return, and the destructor removes the watch by it.
  g_variant_get(reply.get(), "(u)", &static_cast<MutterIdleWatch*>(data)->activeWatch_);
}

void MutterIdleWatch::onFired(GDBusConnection*, const char*, const char*, const char*, const char*,
                              GVariant* parameters, gpointer data) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(u)"))) return;
  auto* self = static_cast<MutterIdleWatch*>(data);
  guint watch = 0;
  g_variant_get(parameters, "(u)", &watch);
  // 0 stands for "no watch" in both members, so an id of 0 must not match one that is unset.
  if (watch != 0 && watch == self->idleWatch_) {
    // The signal carries only the id, so the last input is worked out as now less the threshold:
    // with 300000, five minutes ago.
    self->becameIdle(platform::epochMs() - self->threshold_.count());
  } else if (watch != 0 && watch == self->activeWatch_) {
    // A user-active watch fires once and is gone.
    self->activeWatch_ = 0;
    // Lets the idle watch, which stays set, report the next absence.
    self->idle_ = false;
    // The watch fires on the input itself, so the present moment serves as the time of the last
    // input.
    self->report_(false, platform::epochMs());
  }
}

}  // namespace nubo::desktop
