#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <linux/close_range.h>
#include <unistd.h>

#include "bridge/dispatcher.h"
#include "host/app/build_flavour.h"
#include "host/app/single_instance.h"
#include "host/app/window_services.h"
#include "host/desktop/autostart.h"
#include "host/desktop/file_chooser.h"
#include "host/desktop/icon_folder.h"
#include "host/desktop/link_opener.h"
#include "host/desktop/notifications.h"
#include "host/desktop/presence/presence_service.h"
#include "host/desktop/status_icon.h"
#include "host/platform/main_thread.h"
#include "host/platform/painting_backend.h"
#include "host/resources/embedded_table.h"
#include "host/window/main_window.h"
#include "storage/backups/backup_service.h"
#include "storage/config_folder.h"
#include "storage/database_name.h"
#include "storage/migrations.h"
#include "storage/register.h"
#include "storage/storage_service.h"
#include "sync/service/register.h"
#include "sync/service/sync_service.h"
#include "update/install/launcher.h"
#include "update/register.h"
#include "update/updater.h"

namespace {

constexpr int kRunFailed = 101;
constexpr std::size_t kMaxWorkers = 32;
// The first look for a day without a backup waits until start-up is over; the next ones are
// frequent enough that a new day (or a machine resumed on one) is backed up within a minute.
constexpr std::chrono::seconds kFirstBackupCheck{10};
constexpr std::chrono::seconds kBackupCheckPeriod{30};

// Where the database file is and where its backups go, from the environment as the storage
// service finds it; nothing when either folder cannot be found.
std::optional<std::pair<std::filesystem::path, std::filesystem::path>> backupPlaces() {
  auto config = nubo::storage::userConfigFolder();
  auto file = nubo::storage::databaseFilePart(nubo::storage::kAppDatabase);
  auto folder = nubo::storage::backups::backupFolderFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (!config || !file || !folder) return std::nullopt;
  return std::pair{*config / *file, *folder};
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "error while running the Nubo application: %s\n", why);
  std::exit(kRunFailed);
}

// Every write the UI was answered for is committed; the pools only need closing. Requests
// still running (a download, say) are abandoned rather than waited for, so the process
// ends without running destructors under their feet.
[[noreturn]] void endProcess(nubo::storage::StorageService& storage) {
  storage.closeAll();
  std::fflush(nullptr);
  _exit(EXIT_SUCCESS);
}

// After an update installed in place: the same ending, but the new version takes over this
// process. It must find the application's name free and inherit none of our descriptors (the
// window's display connection, the bus, the web view's sockets), whose peers then see us gone.
[[noreturn]] void restartAs(const std::filesystem::path& program, nubo::storage::StorageService& storage,
                            nubo::app::SingleInstance& instance) {
  storage.closeAll();
  instance.release();
  std::fflush(nullptr);
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  // The new version is started as this one was, with the same arguments.
  std::vector<std::string> args = nubo::update::processArguments();
  args.insert(args.begin(), program.string());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  fail("the updated program could not be started");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nubo;
  platform::paintOnCpuWhereGlIsSoftware();
  if (!gtk_init_check(&argc, &argv)) fail("no display to open the main window on");
  const bool startedAtLogin =
      std::any_of(argv + 1, argv + argc, [](const char* argument) { return argument == desktop::kAutostartArgument; });
  // The automation build's tests give each program folders of its own and may run several.
  app::SingleInstance instance(/*perConfigFolder=*/app::kAllowAutomation);
  if (instance.handedOver()) return EXIT_SUCCESS;

  bridge::Router router;
  bridge::WorkerPool workers(kMaxWorkers);
  platform::MainThreadQueue mainThread;
  storage::StorageService storage;

  // Installing an update ends the program at once, so that an installer can replace it, or
  // starts the version installed in its place.
  update::Updater updater(app::updaterConfig(), [&storage, &instance](const std::optional<std::filesystem::path>& restartWith) {
    if (restartWith) restartAs(*restartWith, storage, instance);
    endProcess(storage);
  });
  storage.addPendingMigrations(std::string(storage::kAppDatabase), storage::appMigrations());
  app::WindowServices windowServices(app::runningVersion());
  const auto places = backupPlaces();
  std::optional<storage::backups::BackupService> backups;
  if (places) backups.emplace(places->first, places->second);
  window::MainWindow* shown = nullptr;
  const auto toPage = [&shown](const std::string& channel, const bridge::Json& payload) {
    if (shown) shown->deliverEvent(channel, payload);
  };
  // Sync's passes run on its own threads; what it tells the page is handed to the window's thread.
  std::optional<sync::service::SyncService> syncService;
  const update::UpdaterConfig hostConfig = app::updaterConfig();
  if (places) {
    if (auto config = storage::userConfigFolder()) {
      syncService.emplace(sync::service::SyncServiceOptions{
          .databaseFile = places->first,
          .settingsFile = *config / "sync.json",
          .emit = [&mainThread, &toPage](std::string_view channel, bridge::Json payload) {
            mainThread.post([&toPage, channel = std::string(channel), payload = std::move(payload)] { toPage(channel, payload); });
          },
          .userAgent = hostConfig.productName + "/" + hostConfig.currentVersion,
          // The automation build's tests trust their own certificate authority, as for updates.
          .trustedCaFile = hostConfig.trustedCaFile});
    }
  }
  desktop::PresenceService presence(toPage);
  desktop::Autostart autostart;
  desktop::StatusIcon statusIcon(
      [&shown, &toPage](const std::string& id) {
        if (!shown) return;
        if (id == "showWindow")
          shown->present();
        else if (id == "quit")
          shown->requestClose();
        else
          toPage("statusIcon:activated", {{"id", id}});
      },
      desktop::writeIconFolder(resources::embeddedTable(), desktop::iconFolder()));
  // Two handlers for one operation are a wiring mistake: the program stops here, saying which,
  // rather than run with one of them silently gone.
  try {
    update::registerUpdater(router, updater);
    desktop::registerNotifications(router, workers);
    storage::registerStorageService(router, storage);
    if (backups) storage::backups::registerBackupService(router, *backups);
    if (syncService) sync::service::registerSyncService(router, *syncService);
    desktop::registerLinkOpener(router);
    // The runs export is built beside the rows: carrying tens of thousands of them to the page
    // and back as text took seconds before the chooser even opened.
    desktop::registerFileChooser(router, [&shown] { return shown ? shown->gtkWindow() : nullptr; },
                                 {{"runsCsv", [&storage](const bridge::Json& args) -> std::expected<std::string, bridge::Failure> {
                                     auto texts = storage::runsCsvTextsFrom(args);
                                     if (!texts) return std::unexpected(std::move(texts.error()));
                                     return storage.runsCsv(storage::kAppDatabase, *texts);
                                   }}});
    windowServices.registerOn(router);
    presence.registerOn(router);
    statusIcon.registerOn(router);
    autostart.registerOn(router);
  } catch (const bridge::DuplicateRoute& error) {
    fail(error.what());
  }

  bridge::Dispatcher dispatcher(
      router, workers, [&mainThread](std::function<void()> task) { mainThread.post(std::move(task)); }, toPage);
  window::MainWindow mainWindow(resources::embeddedTable(), dispatcher,
                                {.allowAutomation = app::kAllowAutomation, .takeFocus = !startedAtLogin});
  shown = &mainWindow;
  instance.presentOnRequest(mainWindow.gtkWindow());
  windowServices.attach(&mainWindow);
  mainWindow.onDestroyed([] { gtk_main_quit(); });
  if (backups) backups->runDaily(kFirstBackupCheck, kBackupCheckPeriod);
  if (syncService) syncService->start();
  gtk_main();
  endProcess(storage);
}
