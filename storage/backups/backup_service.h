#pragma once

#include <condition_variable>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "bridge/router.h"
#include "bridge/service.h"

namespace nubo::storage::backups {

// The local calendar day ("YYYY-MM-DD") and time of day ("HHMMSS") of now, as backups are named.
struct LocalStamp {
  std::string day;
  std::string time;
};
LocalStamp localStampNow();

// Where backups go: "backups" in Nubo's folder under the XDG data home ($XDG_DATA_HOME when
// absolute, else $HOME/.local/share); the environment values are passed in.
std::expected<std::filesystem::path, std::string> backupFolderFrom(const char* xdgDataHome, const char* home);

// Nubo's daily backups of its database, while it runs, and their restore.
class BackupService {
 public:
  BackupService(std::filesystem::path database, std::filesystem::path folder,
                std::function<LocalStamp()> now = localStampNow);
  ~BackupService();
  BackupService(const BackupService&) = delete;
  BackupService& operator=(const BackupService&) = delete;

  // Makes today's backup unless there is one, then drops what the keep rule no longer keeps.
  // Answers whether a backup was made.
  std::expected<bool, std::string> backUpToday();

  // Checks for a day without a backup every `period`, the first time after `firstAfter`, on a
  // thread of its own until the service ends.
  void runDaily(std::chrono::milliseconds firstAfter, std::chrono::milliseconds period);

  // {}: the backups, newest first: [{name, day, replaced, tasks}] (tasks null when unreadable).
  bridge::Reply list();
  // {name}: keeps the live database as a backup of its own, then makes it hold what the named
  // backup holds. The name must be one of the listed backups.
  bridge::Reply restore(const bridge::Json& args);
  // {}: keeps the live database as a backup of its own, before something replaces its rows.
  bridge::Reply keepCurrent();

 private:
  const std::filesystem::path database_;
  const std::filesystem::path folder_;
  const std::function<LocalStamp()> now_;
  std::expected<void, std::string> keepReplaced();
  // One backup or restore at a time.
  std::mutex work_;

  std::mutex waitMutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// Service "backups": "list", "restore" and "keepCurrent", on workers.
void registerBackupService(bridge::Router& router, BackupService& service);

}  // namespace nubo::storage::backups
