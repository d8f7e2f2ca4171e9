/*
 * Turns starting at login on and off by writing or removing one desktop entry file, whose presence
 * is the whole state. The entry's text is built from the program's path, which is first escaped
 * for the Exec key. The bridge operations only check their argument and pass on to the same two
 * methods that host code can call directly. Nothing is cached, so a file removed by other means
 * shows up at the next question.
 */
#include "autostart.h"

#include <cerrno>
#include <cstring>

#include <glib.h>
#include <glib/gstdio.h>

#include "bridge/arguments.h"
#include "host/platform/gobject_ptr.h"
#include "identity/identity.h"

namespace nubo::desktop {

namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

std::string programPath() {
  // The link names the running binary wherever it is installed; if it cannot be read, the bare
  // program name is left for the desktop to look up on its search path.
  platform::GCharPtr path(g_file_read_link("/proc/self/exe", nullptr));
  return path ? path.get() : identity::kProgram;
}

std::string defaultEntryPath() {
  platform::GCharPtr path(g_build_filename(g_get_user_config_dir(), "autostart",
                                           (std::string(identity::kApplicationId) + ".desktop").c_str(), nullptr));
  return path.get();
}

}  // namespace

std::expected<std::string, std::string> execArgument(std::string_view argument) {
  std::string quoted;
  // An empty argument has to be written as a pair of quotes, or it would vanish from the command
  // line.
  bool needsQuotes = argument.empty();
  for (const char c : argument) {
    // The cast matters where char is signed: bytes of non-ASCII letters would be negative there
    // and be taken for control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return std::unexpected("the path holds a control character, which a desktop entry cannot carry");
    if (kReserved.find(c) != std::string_view::npos) needsQuotes = true;
    // Inside quotes ", `, $ and \ take a backslash; the key's string value then doubles every
    // backslash, and a field code's % is written twice.
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    // One backslash ends up as four: reading the string value halves them to two, and reading the
    // quoted argument leaves one.
    if (c == '\\') quoted += "\\\\\\";
    // The percent sign is not a reserved character, so /opt/50% becomes /opt/50%% without quotes.
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return needsQuotes ? "\"" + quoted + "\"" : quoted;
}

std::expected<std::string, std::string> autostartEntry(std::string_view program) {
  auto exec = execArgument(program);
  if (!exec) return std::unexpected(exec.error());
  return std::string("[Desktop Entry]\n") + "Type=Application\n" + "Name=" + identity::kName + "\n" + "Exec=" + *exec +
         " " + std::string(kAutostartArgument) + "\n" + "Icon=" + identity::kProgram + "\n" + "Terminal=false\n" +
         "X-GNOME-Autostart-enabled=true\n";
}

Autostart::Autostart() : Autostart(defaultEntryPath(), programPath()) {}

Autostart::Autostart(std::string entryPath, std::string program)
    : entryPath_(std::move(entryPath)), program_(std::move(program)) {}

bool Autostart::isEnabled() const { return g_file_test(entryPath_.c_str(), G_FILE_TEST_IS_REGULAR); }

std::expected<void, std::string> Autostart::set(bool enabled) const {
  if (!enabled) {
    // An entry that is already gone is what was asked for, so switching off twice succeeds.
    if (g_remove(entryPath_.c_str()) != 0 && errno != ENOENT)
      return std::unexpected("cannot remove the autostart entry: " + std::string(std::strerror(errno)));
    return {};
  }
  // Built before the disk is touched, so a path that cannot be written as an argument leaves an
  // existing entry as it was.
  auto entry = autostartEntry(program_);
  if (!entry) return std::unexpected(entry.error());
  platform::GCharPtr folder(g_path_get_dirname(entryPath_.c_str()));
  if (g_mkdir_with_parents(folder.get(), 0700) != 0)
    return std::unexpected("cannot make the autostart folder: " + std::string(std::strerror(errno)));
  GError* raw = nullptr;
  // Written beside and renamed over, so a login never meets half an entry.
  if (!g_file_set_contents(entryPath_.c_str(), entry->data(), static_cast<gssize>(entry->size()), &raw)) {
    platform::GErrorPtr error(raw);
    return std::unexpected("cannot write the autostart entry: " + std::string(error->message));
  }
  return {};
}

// The handlers keep a bare pointer to this object, so it must outlive the router's use of them.
void Autostart::registerOn(bridge::Router& router) {
  router.add("autostart", "isEnabled", [this](const bridge::Call&) -> bridge::Reply { return isEnabled(); });
  router.add("autostart", "set", [this](const bridge::Call& call) -> bridge::Reply {
    auto enabled = bridge::optionalBool(call.args, "enabled");
    if (!enabled) return std::unexpected(std::move(enabled.error()));
    // A missing value is refused rather than read as false, which would delete the entry.
    if (!*enabled)
      return std::unexpected(bridge::Failure{bridge::FailureCode::invalidArgument,
                                             "invalid arguments: `enabled` must be true or false", std::nullopt});
    auto done = set(**enabled);
    if (!done) return std::unexpected(bridge::Failure{bridge::FailureCode::failed, done.error(), std::nullopt});
    return nullptr;
  });
}

}  // namespace nubo::desktop
