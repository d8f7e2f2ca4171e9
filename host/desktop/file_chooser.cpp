/*
 * Serves the page's requests to save and open files and to choose a folder, all through GTK's
 * native chooser. Each handler checks its arguments, shows the dialog and touches the disk only
 * after the user has accepted, and a cancel travels back as a successful null, not as an error.
 * Both save operations meet in one helper that differs only in who makes the content. The file
 * helpers below report failures as text built from errno, so that text must be made before another
 * system call can overwrite it.
 */
#include "file_chooser.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "bridge/arguments.h"
#include "host/platform/gobject_ptr.h"

namespace nubo::desktop {
namespace {

std::string errnoText(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

// A write may take only part of the bytes, so the view shrinks by what was taken until nothing is
// left; empty content succeeds without a call. On failure errno is left for the caller to report.
bool writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      // A signal arrived before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::expected<void, std::string> writeFileWhole(const std::string& path, std::string_view content) {
  // A fresh name beside the target, created by us alone; the umask sets its permissions as it
  // would for any file the user saves.
  std::string temporary;
  int fd = -1;
  // Only a name that is already taken is worth another try; any other error, such as a folder
  // without write permission, ends the loop at once with errno intact for the message.
  for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
    temporary = path + ".partial-" + std::to_string(g_random_int());
    // O_EXCL makes the open fail rather than reuse a file that is already there. Staying in the
    // target's folder keeps the later rename within one file system in the ordinary case.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return std::unexpected(errnoText("cannot create a file beside " + path));
  // The sync comes before the rename; otherwise a crash could leave the new name on a file whose
  // bytes never reached the disk.
  const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
  // Closing may change errno, so the write's error is kept aside. The first failure is the one
  // reported; close's own error counts only when the write went well.
  const int writeErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    errno = written ? errno : writeErrno;
    const std::string error = errnoText("cannot write " + path);
    ::unlink(temporary.c_str());
    return std::unexpected(error);
  }
  // The rename swaps the name in one step, so a reader opening the path finds either the old file
  // or the complete new one.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string error = errnoText("cannot save " + path);
    ::unlink(temporary.c_str());
    return std::unexpected(error);
  }
  return {};
}

std::expected<std::string, std::string> readFileUpTo(const std::string& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errnoText("cannot open " + path));
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const std::string error = errnoText("cannot read " + path);
      ::close(fd);
      return std::unexpected(error);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    // Checked after each block rather than from the file's size beforehand, so a file that grows
    // while being read is stopped too. Exactly `limit` bytes still pass, and at most one 64 KiB
    // block is held beyond it.
    if (content.size() > limit) {
      ::close(fd);
      return std::unexpected(path + " is larger than " + std::to_string(limit) + " bytes");
    }
  }
  ::close(fd);
  return content;
}

std::string suggestedFileName(std::string_view proposed) {
  // "/tmp/a/runs.csv" gives "runs.csv", while "a/" gives an empty name, as do the two dot names
  // below.
  const auto slash = proposed.find_last_of('/');
  std::string name(slash == std::string_view::npos ? proposed : proposed.substr(slash + 1));
  if (name == "." || name == "..") name.clear();
  return name;
}

namespace {

// An export of many years of runs stays far below this; anything larger is not one.
constexpr std::size_t kLargestOpenedFile = 256 * 1024 * 1024;

// Shows the chooser over the window until the user has chosen (the dialog runs its own loop)
// and answers the chosen local path, or nothing when cancelled.
std::expected<std::optional<std::string>, bridge::Failure> choose(GtkFileChooserNative* chooser) {
  // Closing the dialog counts as cancelling, like any response other than accept. The result has
  // two layers: the outer one tells failure from success, the inner one is empty when nothing was
  // chosen.
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) != GTK_RESPONSE_ACCEPT) return std::nullopt;
  platform::GCharPtr chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)));
  if (!chosen) return bridge::fail(bridge::FailureCode::failed, "the chosen place is not a local file");
  return std::string(chosen.get());
}

// Asks where to save under the suggested name, then writes what `make` makes there; answers the
// path, or null when the user cancelled.
bridge::Reply saveChosen(GtkWindow* parent, std::string_view suggestedName, const MakeContent& make,
                         const bridge::Json& args) {
  platform::GObjectPtr<GtkFileChooserNative> chooser(
      gtk_file_chooser_native_new("書き出し", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "保存", "キャンセル"));
  // The write replaces an existing file without asking, so the question has to come from the
  // dialog.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser.get()), TRUE);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser.get()), suggestedFileName(suggestedName).c_str());
  auto path = choose(chooser.get());
  if (!path) return std::unexpected(std::move(path.error()));
  if (!*path) return nullptr;
  // Made only now, so a cancel never pays for building the content.
  auto content = make(args);
  if (!content) return std::unexpected(std::move(content.error()));
  if (auto written = writeFileWhole(**path, *content); !written) {
    return bridge::fail(bridge::FailureCode::failed, written.error());
  }
  return **path;
}

}  // namespace

// The parent is a function rather than a window because routes are registered before the window
// exists; it is called anew for each dialog. All four operations run on the main thread, as GTK
// requires, and so does their file work.
void registerFileChooser(bridge::Router& router, std::function<GtkWindow*()> parent, ContentMakers makers) {
  router.add(
      "files", "saveAs",
      [parent](const bridge::Call& call) -> bridge::Reply {
        auto name = bridge::requireString(call.args, "suggestedName");
        if (!name) return std::unexpected(std::move(name.error()));
        auto content = bridge::requireString(call.args, "content");
        if (!content) return std::unexpected(std::move(content.error()));
        // Wraps the page's text as a maker so that both save operations share one path. Capturing
        // by reference is enough because the maker is used only within this call.
        const MakeContent given = [&content](const bridge::Json&) -> std::expected<std::string, bridge::Failure> {
          return std::string(*content);
        };
        return saveChosen(parent(), *name, given, call.args);
      },
      bridge::Runs::onMainThread);
  router.add(
      "files", "saveMadeAs",
      [parent, makers = std::move(makers)](const bridge::Call& call) -> bridge::Reply {
        auto name = bridge::requireString(call.args, "suggestedName");
        if (!name) return std::unexpected(std::move(name.error()));
        auto kind = bridge::requireString(call.args, "kind");
        if (!kind) return std::unexpected(std::move(kind.error()));
        // Looked up before the dialog opens, so an unknown kind fails without making the user pick
        // a place first.
        const auto maker = makers.find(*kind);
        if (maker == makers.end()) {
          return bridge::fail(bridge::FailureCode::invalidArgument, "invalid arguments: no file of kind " + std::string(*kind));
        }
        // The maker receives the whole argument object, including the name and kind already read
        // here, and picks out what it needs.
        return saveChosen(parent(), *name, maker->second, call.args);
      },
      bridge::Runs::onMainThread);
  router.add(
      "files", "openText",
      [parent](const bridge::Call&) -> bridge::Reply {
        platform::GObjectPtr<GtkFileChooserNative> chooser(
            gtk_file_chooser_native_new("読み込み", parent(), GTK_FILE_CHOOSER_ACTION_OPEN, "開く", "キャンセル"));
        auto path = choose(chooser.get());
        if (!path) return std::unexpected(std::move(path.error()));
        if (!*path) return nullptr;
        auto content = readFileUpTo(**path, kLargestOpenedFile);
        if (!content) return bridge::fail(bridge::FailureCode::failed, content.error());
        // A list of pairs that each begin with a string becomes a JSON object, not an array.
        return bridge::Json{{"path", **path}, {"content", std::move(*content)}};
      },
      bridge::Runs::onMainThread);
  router.add(
      "files", "chooseFolder",
      [parent](const bridge::Call&) -> bridge::Reply {
        platform::GObjectPtr<GtkFileChooserNative> chooser(gtk_file_chooser_native_new(
            "フォルダーを選ぶ", parent(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "選ぶ", "キャンセル"));
        auto path = choose(chooser.get());
        if (!path) return std::unexpected(std::move(path.error()));
        if (!*path) return nullptr;
        return **path;
      },
      bridge::Runs::onMainThread);
}

}  // namespace nubo::desktop
