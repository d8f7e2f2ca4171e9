/*
 * Asks the PackageKit daemon for a transaction object, then follows that transaction's signals in
 * a private main loop until it ends. installPackageFile owns the bus connection, the loop and a
 * Progress on its stack; the two callbacks write into that Progress and stop the loop. Each method
 * call to the daemon goes through call, which turns a missing answer into a failure, while
 * failureOf reads the Progress once the loop has ended. The callbacks run on the calling thread,
 * inside the loop or the final draining of its context, so Progress needs no lock.
 */
#include "package_kit_transaction.h"

#include <fmt/format.h>
#include <memory>
#include <optional>
#include <string>

#include <gio/gio.h>

namespace nubo::update::linux_install {
namespace {

constexpr const char* kService = "org.freedesktop.PackageKit";
constexpr const char* kTransactionInterface = "org.freedesktop.PackageKit.Transaction";

// The numbers of PackageKit's D-Bus interface that matter here.
constexpr guint32 kExitSuccess = 1;
constexpr guint32 kExitCancelled = 3;
constexpr guint32 kErrorNotAuthorized = 48;
constexpr guint32 kErrorTransactionCancelled = 17;
constexpr guint64 kNoTransactionFlags = 0;  // the package is trusted by its verified signature, not by a repository key
// Limits the wait for the answer to one method call, not the installation, whose end arrives as a
// signal.
constexpr int kCallTimeoutMs = 25'000;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// What the transaction told us so far.
struct Progress {
  // Borrowed from installPackageFile, which keeps the loop alive until no callback can run any
  // more.
  GMainLoop* loop = nullptr;
  // Empty until an ErrorCode signal arrives; a later one overwrites it together with its details.
  std::optional<guint32> errorCode;
  std::string errorDetails;
  // Empty until the Finished signal arrives, so a wait ended by a vanished daemon can leave it
  // unset.
  std::optional<guint32> exit;
  bool daemonGone = false;
};

void onTransactionSignal(GDBusConnection*, const char*, const char*, const char*, const char* signal, GVariant* parameters,
                         gpointer data) {
  auto* progress = static_cast<Progress*>(data);
  if (g_str_equal(signal, "ErrorCode")) {
    guint32 code = 0;
    const char* details = nullptr;
    // "&s" lends a pointer into `parameters`, so the text is copied into Progress before the
    // callback returns. An error does not stop the loop: the exit number still has to come with
    // Finished.
    g_variant_get(parameters, "(u&s)", &code, &details);
    progress->errorCode = code;
    progress->errorDetails = details;
  } else if (g_str_equal(signal, "Finished")) {
    guint32 exit = 0, runtime = 0;
    g_variant_get(parameters, "(uu)", &exit, &runtime);
    progress->exit = exit;
    g_main_loop_quit(progress->loop);
  }
}

// The watcher also reports a name that has no owner when the watch begins, so a daemon that left
// before then ends the wait too.
void onDaemonVanished(GDBusConnection*, const char*, gpointer data) {
  auto* progress = static_cast<Progress*>(data);
  progress->daemonGone = true;
  g_main_loop_quit(progress->loop);
}

InstallFailure noService(std::string_view what, const GError* error) {
  return InstallFailure{InstallFailureReason::noPackageService,
                        fmt::format("no package service answers ({}): {}", what, error ? error->message : "no answer")};
}

// A call the daemon must answer: without an answer there is no package service to speak of;
// a refusal of a transaction's call is the daemon's verdict on the package.
std::expected<void, InstallFailure> call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
                                         GVariant* parameters, const GVariantType* replyType, VariantPtr* reply = nullptr) {
  GError* raw = nullptr;
  // With a reply type given, an answer of any other type comes back as an error, so the caller can
  // unpack "(o)" without checking it.
  GVariant* answer = g_dbus_connection_call_sync(bus, kService, path, interface, method, parameters, replyType,
                                                 G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &raw);
  ErrorPtr error(raw);
  // Only an error sent over the bus by a transaction's call counts as a refusal. The two excluded
  // errors mean that nobody answered, and a failing CreateTransaction uses the other interface, so
  // all of these end as noPackageService.
  if (!answer && error && g_dbus_error_is_remote_error(error.get()) && interface == std::string_view(kTransactionInterface) &&
      !g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) &&
      !g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY)) {
    return std::unexpected(InstallFailure{InstallFailureReason::packageRefused,
                                          fmt::format("the package service refused {}: {}", method, error->message)});
  }
  if (!answer) return std::unexpected(noService(method, error.get()));
  // The answer is a full reference: either the caller's pointer takes it over or it is released
  // here.
  if (reply) reply->reset(answer);
  else g_variant_unref(answer);
  return {};
}

// The order decides when several things are known: after error 48 followed by a vanished daemon,
// the result is noPackageService, not notAuthorised. An empty optional equals no number, so a
// signal that never came matches nothing. With exit 3 the result is notAuthorised even without an
// error code.
InstallFailure failureOf(const Progress& progress) {
  if (progress.daemonGone) {
    return InstallFailure{InstallFailureReason::noPackageService, "the package service stopped during the installation"};
  }
  if (progress.exit == kExitCancelled || progress.errorCode == kErrorNotAuthorized ||
      progress.errorCode == kErrorTransactionCancelled) {
    return InstallFailure{InstallFailureReason::notAuthorised,
                          fmt::format("the installation was not authorised: {}", progress.errorDetails)};
  }
  return InstallFailure{InstallFailureReason::packageRefused,
                        fmt::format("the package service refused the package (error {}, exit {}): {}",
                                    progress.errorCode.value_or(0), progress.exit.value_or(0), progress.errorDetails)};
}

// Signals are delivered to the main context that is the thread's default when subscribing: a
// context of our own keeps them off the window's main loop and this thread's wait.
class OwnContext {
 public:
  // The pop must happen on the thread that pushed, in reverse order. Copying is ruled out because
  // a second destructor would pop and release the same context again.
  OwnContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
  OwnContext(const OwnContext&) = delete;
  OwnContext& operator=(const OwnContext&) = delete;
  ~OwnContext() {
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }
  GMainContext* get() const { return context_; }

 private:
  GMainContext* context_;
};

}  // namespace

std::expected<void, InstallFailure> installPackageFile(const std::filesystem::path& package) {
  // Declared first so that it is destroyed last, after the loop and the connection, and is already
  // the default when the subscriptions are made.
  OwnContext context;
  GError* raw = nullptr;
  std::unique_ptr<GDBusConnection, ObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw));
  ErrorPtr busError(raw);
  if (!bus) return std::unexpected(noService("system bus", busError.get()));

  VariantPtr created;
  if (auto made = call(bus.get(), "/org/freedesktop/PackageKit", kService, "CreateTransaction", nullptr,
                       G_VARIANT_TYPE("(o)"), &created);
      !made) {
    return std::unexpected(made.error());
  }
  // Points into `created`, which therefore has to live as long as the path is used.
  const char* transaction = nullptr;
  g_variant_get(created.get(), "(&o)", &transaction);

  std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop(g_main_loop_new(context.get(), FALSE), g_main_loop_unref);
  Progress progress;
  progress.loop = loop.get();
  // Subscribed before the transaction is given any work; otherwise a quick Finished could be
  // missed and the loop would wait forever. Signals that arrive during the calls below stay queued
  // in our context until the loop runs.
  guint subscription = g_dbus_connection_signal_subscribe(bus.get(), kService, kTransactionInterface, nullptr, transaction,
                                                          nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onTransactionSignal, &progress, nullptr);
  guint watch = g_bus_watch_name_on_connection(bus.get(), kService, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr, onDaemonVanished,
                                               &progress, nullptr);
  // The comma after the list makes it a tuple with one member, the form in which D-Bus parameters
  // are passed.
  auto started = call(bus.get(), transaction, kTransactionInterface, "SetHints",
                      g_variant_new_parsed("(['interactive=true'],)"), nullptr);
  if (started) {
    // "^as" reads the array up to the null pointer, so that last entry is required.
    const char* files[] = {package.c_str(), nullptr};
    started = call(bus.get(), transaction, kTransactionInterface, "InstallFiles",
                   g_variant_new("(t^as)", kNoTransactionFlags, files), nullptr);
  }
  // The authentication dialog may stay open as long as the user likes: no time limit here.
  if (started) g_main_loop_run(loop.get());
  // Both sources of callbacks are removed before the queue is drained, or new ones could still be
  // added behind it.
  g_bus_unwatch_name(watch);
  g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
  // Callbacks already queued must not run against `progress` after we return.
  while (g_main_context_iteration(context.get(), FALSE)) {
  }

  if (!started) return std::unexpected(started.error());
  // Exit 1 counts as success only while the daemon was not seen to vanish; if both were recorded,
  // failureOf reports noPackageService.
  if (progress.exit == kExitSuccess && !progress.daemonGone) return {};
  return std::unexpected(failureOf(progress));
}

}  // namespace nubo::update::linux_install
