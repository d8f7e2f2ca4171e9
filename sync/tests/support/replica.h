#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sync/sqlite_change_store.h"
#include "sync/sqlite_access.h"

// One device in a test: a real database file built from the migrations, a second connection
// that writes the way the page does through the SQL service (so the capture triggers see the
// writes as they see the page's), and the change store on its own connection.
namespace nubo::sync::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A new database file in write-ahead-log mode with every migration applied.
void createDatabase(const std::filesystem::path& file);

struct Published {
  std::string device;
  std::uint64_t number;
  std::vector<std::uint8_t> bytes;
};

class Replica {
 public:
  // `deviceId` fixes the id (tests decide who wins clock ties); the snapshot is stamped at 1 ms.
  // The migrations' three sample tasks are removed first unless kept: two fresh devices that
  // both hold them would otherwise add the same rows to every test.
  Replica(const std::filesystem::path& folder, const std::string& deviceId, bool keepSampleTasks = false);

  // The wall-clock milliseconds this device's next writes are stamped with; the capture takes
  // the real clock, this stands in for a device whose clock says otherwise.
  void setClock(std::int64_t millis) { clock_ = millis; }

  // Writes as the page makes them.
  void addTask(const std::string& id, const std::optional<std::string>& parent, const std::string& position,
               const std::string& title);
  void retitle(const std::string& id, const std::string& title);
  void setToday(const std::string& id, bool today);
  void setDone(const std::string& id, const std::optional<std::string>& doneAt);
  void move(const std::string& id, const std::optional<std::string>& parent, const std::string& position);
  void deleteSubtree(const std::string& id);
  void addRun(const std::string& id, const std::optional<std::string>& taskId, double elapsed);
  void correctRun(const std::string& id, double elapsed);
  void deleteRun(const std::string& id);
  void sql(const std::string& statement);

  // Seals and hands out every batch not yet published.
  std::vector<Published> publish();
  // The store's answer to another device's batch.
  std::expected<void, StoreError> receive(const Published& batch);

  // Every row of tasks / task_histories / the conflict records as text, sorted.
  std::vector<std::string> tasks() const;
  std::vector<std::string> runs() const;
  std::vector<std::string> conflicts() const;
  // The conflict records worth showing the user.
  std::vector<std::string> openConflicts() const;
  std::optional<std::string> value(const std::string& query) const;
  // Tasks as id -> (parent or "", position).
  std::map<std::string, std::pair<std::string, std::string>> tree() const;
  std::vector<std::string> children(const std::optional<std::string>& parent) const;

  const std::string& id() const { return deviceId_; }
  SqliteChangeStore& store() { return *store_; }
  const std::filesystem::path& file() const { return file_; }
  std::vector<AppliedChanges>& applied() { return applied_; }

 private:
  void stampClock();
  std::vector<std::string> lines(const std::string& query) const;

  std::filesystem::path file_;
  std::string deviceId_;
  std::int64_t clock_ = 1000;
  std::int64_t stampedUpTo_ = 0;
  db::Connection writer_;
  std::vector<AppliedChanges> applied_;
  std::unique_ptr<SqliteChangeStore> store_;
};

}  // namespace nubo::sync::testing
