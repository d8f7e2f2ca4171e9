#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "sync/change_store.h"
#include "sync/crypto/account_file.h"
#include "sync/remote/remote_store.h"
#include "sync_error.h"

// One sync pass: this device's pending batches go out as numbered, encrypted, never-changed
// files; then every other device's new files come in, in number order per device, and are
// handed to the change store. Runs on a worker thread with the change store's own database
// connection; the GTK main thread never waits on it.
namespace nubo::sync {

struct RefusedFile {
  std::string device;
  std::uint64_t number = 0;
  std::string text;  // for people
};

struct PassReport {
  std::uint64_t published = 0;
  std::uint64_t applied = 0;
  // Files that could not be opened or applied. That device's later files wait behind them; the
  // next pass tries again (a file-sync client may still be bringing the file in whole).
  std::vector<RefusedFile> refused;
};

// Fails as a whole only when the server or folder, or the change store, fails; what was
// published or applied before that stays done, and the next pass continues from there.
std::expected<PassReport, SyncError> runSyncPass(remote::RemoteStore& store, ChangeStore& changes, const crypto::UnlockedAccount& account);

}  // namespace nubo::sync
