#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "sync/change_store.h"
#include "sync/merge/materialize.h"
#include "sync/sqlite_access.h"

// The change store over the program's database file, on a connection of its own. The first
// open gives the device its id and records every existing row as its first writes; from then
// on the capture triggers note every write to tasks and task_histories, whichever path made it
// (the page's edits, undo, corrections, imports), and this stamps and seals them.
//
// Not for several threads at once: one sync pass at a time owns it, on a worker thread, never
// on the window's thread. Its transactions are short and SQLite's locking lets the page's
// writes wait for them (up to the shared 5 seconds), so typing is never refused.
namespace nubo::sync {

class SqliteChangeStore final : public ChangeStore {
 public:
  // Called after a remote batch has been committed, with the rows it changed, so the shell can
  // tell the page to read them again.
  using AppliedListener = std::function<void(const AppliedChanges&)>;
  // Random device ids by default; tests hand in their own.
  using IdSource = std::function<std::string()>;
  using WallClock = std::function<std::int64_t()>;  // milliseconds since 1970

  static std::expected<std::unique_ptr<SqliteChangeStore>, StoreError> open(const std::string& databaseFile,
                                                                            AppliedListener onApplied = {},
                                                                            IdSource newId = {}, WallClock now = {});

  std::string deviceId() const override { return deviceId_; }
  std::expected<std::optional<OutgoingBatch>, StoreError> nextOutgoing() override;
  std::expected<void, StoreError> markPublished(std::uint64_t number) override;
  std::expected<std::map<std::string, std::uint64_t>, StoreError> appliedUpTo() override;
  std::expected<void, StoreError> applyRemote(const std::string& device, std::uint64_t number,
                                              std::span<const std::uint8_t> bytes) override;

 private:
  SqliteChangeStore(db::Connection connection, std::string deviceId, AppliedListener onApplied)
      : connection_(std::move(connection)), deviceId_(std::move(deviceId)), onApplied_(std::move(onApplied)) {}

  db::Connection connection_;
  std::string deviceId_;
  AppliedListener onApplied_;
};

// What appliedUpTo answers, read on any connection to the database: the service looks at it
// between passes without opening a change store.
std::expected<std::map<std::string, std::uint64_t>, StoreError> readAppliedUpTo(sqlite3* connection);

// A new device id: 128 random bits as 32 lower-case hex digits.
std::string randomDeviceId();

}  // namespace nubo::sync
