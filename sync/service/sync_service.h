#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "bridge/service.h"
#include "sync/crypto/account_file.h"
#include "sync/crypto/key_derivation.h"
#include "sync/remote/remote_store.h"
#include "sync/service/sync_failure.h"
#include "sync/service/sync_settings.h"
#include "sync/sqlite_access.h"

// Sync as the program runs it: where to sync to (settings file + secret store), passes in the
// background shortly after local writes, as soon as a look at the place finds another device's
// new file, and every minute, "sync now", and the conflicts to review. Every pass runs on this
// service's own thread, at a lower CPU priority than the program's other threads, with a
// database connection of its own, one pass at a time: a pass applying a large batch keeps a core
// busy for seconds, and typing must not wait for it. The window's thread never waits on a pass,
// and the page's SQL service only waits for a pass's short transactions; "sync now" waits on the
// bridge worker that asked.
namespace nubo::sync::service {

struct SyncServiceOptions {
  std::filesystem::path databaseFile;
  std::filesystem::path settingsFile;
  // Sends an event to the page; called from this service's threads.
  std::function<void(std::string_view channel, bridge::Json payload)> emit;
  // Local writes are sent once none came for this long.
  std::chrono::milliseconds quietAfterWrite{2000};
  std::chrono::milliseconds period{60000};
  // Between passes the place is looked at this often for other devices' new files; a look is a
  // request or a file status per other device, far lighter than a pass.
  std::chrono::milliseconds lookEvery{10000};
  crypto::KdfParameters forNewAccount{};
  std::string userAgent = "Nubo";
  std::string trustedCaFile;  // empty: the system's trust store
};

class SyncService {
 public:
  explicit SyncService(SyncServiceOptions options);
  ~SyncService();
  SyncService(const SyncService&) = delete;
  SyncService& operator=(const SyncService&) = delete;

  // Starts the background thread; a device connected before picks up where it was. syncNow
  // waits for that thread, so it is called first.
  void start();

  bridge::Reply status();
  bridge::Reply connect(const bridge::Json& args);
  bridge::Reply syncNow();
  bridge::Reply disconnect();
  bridge::Reply conflicts();
  bridge::Reply restoreConflict(const bridge::Json& args);

 private:
  struct Session;
  enum class State { Idle, Syncing, Error };

  // All four need passMutex_ held.
  std::optional<SyncFailure> unlock();
  std::optional<SyncFailure> runPass();
  bool othersHaveNews();
  void setState(State state, std::optional<SyncFailure> failure);

  bridge::Json statusJson();
  void emitStatus();
  void backgroundLoop();
  void answerRequests(std::uint64_t upTo, bridge::Reply answer);
  std::int64_t lastCapturedWrite();
  void requestPass();

  const SyncServiceOptions options_;

  // One pass, connect or disconnect at a time; it guards session_.
  std::mutex passMutex_;
  std::unique_ptr<Session> session_;

  // What status answers; read without waiting for a pass.
  std::mutex stateMutex_;
  std::optional<SyncSettings> settings_;
  State state_ = State::Idle;
  std::optional<SyncFailure> failure_;
  std::int64_t conflictCount_ = 0;

  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool passRequested_ = false;
  // syncNow's requests by number, the last one a finished pass began after, and the status
  // that pass ended with (or a refusal when the device was not connected).
  std::condition_variable passDone_;
  std::uint64_t passesAsked_ = 0;
  std::uint64_t passesAnswered_ = 0;
  bridge::Reply lastAnswer_;
  // The background thread's own connection for lastCapturedWrite.
  db::Connection captureWatch_;
  std::thread thread_;
};

}  // namespace nubo::sync::service
