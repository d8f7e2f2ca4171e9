/*
 * Runs the daily copy on a background thread and answers the bridge's list, restore and keep
 * requests, leaving the file work to the functions of backup_files.h. Both sides take work_ first,
 * so a request waits while a backup is being made, and a name found in the folder is not pruned by
 * this service before it is restored. A second mutex guards just the stop flag, which lets the
 * destructor signal the thread while a copy holds work_.
 */
#include "storage/backups/backup_service.h"

#include <cstdio>
#include <ctime>

#include "bridge/arguments.h"
#include "identity/identity.h"
#include "storage/backups/backup_files.h"

namespace nubo::storage::backups {

// One clock reading serves both texts, so day and time agree even at midnight: 10:30:00 on 1 June
// 2026 gives "2026-06-01" and "103000".
LocalStamp localStampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[16];
  char time[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  std::strftime(time, sizeof time, "%H%M%S", &local);
  return {day, time};
}

std::expected<std::filesystem::path, std::string> backupFolderFrom(const char* xdgDataHome, const char* home) {
  // As for the configuration folder: a relative XDG path is invalid and ignored.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    return std::filesystem::path(xdgDataHome) / identity::kName / "backups";
  }
  // An empty variable fails the '/' test just as a relative path does, so an empty XDG value falls
  // through to here.
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".local/share" / identity::kName / "backups";
  return std::unexpected(std::string("no folder for backups was found"));
}

BackupService::BackupService(std::filesystem::path database, std::filesystem::path folder, std::function<LocalStamp()> now)
    : database_(std::move(database)), folder_(std::move(folder)), now_(std::move(now)) {}

BackupService::~BackupService() {
  {
    std::lock_guard lock(waitMutex_);
    // Set under the mutex, so the change cannot slip in between the thread's check of the flag and
    // its going to sleep, which would lose the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  // Waits for a backup already running to finish, since the thread uses the members. It is not
  // joinable if runDaily was never called.
  if (thread_.joinable()) thread_.join();
}

std::expected<bool, std::string> BackupService::backUpToday() {
  std::lock_guard lock(work_);
  // Nothing to copy before the program has made its database.
  if (!std::filesystem::exists(database_)) return false;
  const std::string name = dailyName(now_().day);
  const bool made = !std::filesystem::exists(folder_ / name);
  if (made) {
    if (auto copied = copyDatabase(database_, folder_, name); !copied) return std::unexpected(copied.error());
  }
  // Reached only when today's backup exists, so a failed copy never leads to older backups being
  // removed.
  pruneBackups(folder_);
  return made;
}

// Call at most once: assigning to a thread that is still joinable ends the program.
void BackupService::runDaily(std::chrono::milliseconds firstAfter, std::chrono::milliseconds period) {
  thread_ = std::thread([this, firstAfter, period] {
    auto wait = firstAfter;
    for (;;) {
      {
        std::unique_lock lock(waitMutex_);
        // True means stopping, false that the wait ran out. The lock is released before the backup
        // starts.
        if (wake_.wait_for(lock, wait, [this] { return stopping_; })) return;
      }
      // A failed backup is tried again at the next check; there is no one to tell meanwhile.
      if (auto made = backUpToday(); !made) std::fprintf(stderr, "backup failed: %s\n", made.error().c_str());
      wait = period;
    }
  });
}

bridge::Reply BackupService::list() {
  std::lock_guard lock(work_);
  bridge::Json answer = bridge::Json::array();
  for (const auto& backup : listBackups(folder_)) {
    // A backup that cannot be read stays in the list, with null for its count.
    const auto tasks = countTasks(folder_ / backup.name);
    answer.push_back({{"name", backup.name},
                      {"day", backup.day},
                      {"replaced", backup.replaced},
                      {"tasks", tasks ? bridge::Json(*tasks) : bridge::Json(nullptr)}});
  }
  return answer;
}

bridge::Reply BackupService::restore(const bridge::Json& args) {
  auto name = bridge::requireString(args, "name");
  if (!name) return std::unexpected(std::move(name.error()));
  std::lock_guard lock(work_);
  // Only a listed backup, by its exact name: the page never names a path.
  bool listed = false;
  for (const auto& backup : listBackups(folder_)) listed = listed || backup.name == *name;
  if (!listed) return bridge::fail(bridge::FailureCode::invalidArgument, "no backup named " + std::string(*name));
  // The live data is copied before it is overwritten; if that copy fails, the restore stops with
  // the live database untouched.
  if (auto kept = keepReplaced(); !kept) return bridge::fail(bridge::FailureCode::failed, kept.error());
  if (auto restored = restoreInto(database_, folder_ / std::string(*name)); !restored) {
    return bridge::fail(bridge::FailureCode::failed, restored.error());
  }
  return true;
}

// The caller must hold work_; locking it again here would deadlock, as the mutex is not recursive.
std::expected<void, std::string> BackupService::keepReplaced() {
  const LocalStamp stamp = now_();
  return copyDatabase(database_, folder_, replacedName(stamp.day, stamp.time));
}

bridge::Reply BackupService::keepCurrent() {
  std::lock_guard lock(work_);
  if (auto kept = keepReplaced(); !kept) return bridge::fail(bridge::FailureCode::failed, kept.error());
  return true;
}

// The handlers hold a reference, so the service must outlive their last call. They run on workers
// because they may block on work_ for a whole copy.
void registerBackupService(bridge::Router& router, BackupService& service) {
  router.add("backups", "list", [&service](const bridge::Call&) { return service.list(); }, bridge::Runs::onWorker);
  router.add(
      "backups", "restore", [&service](const bridge::Call& call) { return service.restore(call.args); },
      bridge::Runs::onWorker);
  router.add(
      "backups", "keepCurrent", [&service](const bridge::Call&) { return service.keepCurrent(); },
      bridge::Runs::onWorker);
}

}  // namespace nubo::storage::backups
