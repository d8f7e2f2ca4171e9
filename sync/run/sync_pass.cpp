#include "sync_pass.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "sync/crypto/envelope.h"
#include "sync/remote/remote_layout.h"

namespace nubo::sync {
namespace {

SyncError remoteFailure(const remote::RemoteError& error) { return SyncError{SyncErrorKind::Remote, error.kind, error.text}; }
SyncError storeFailure(const StoreError& error) { return SyncError{SyncErrorKind::Store, std::nullopt, error.text}; }

// Makes this device's folder and clears away uploads an earlier run began and never finished
// (the program was killed, the server vanished). Only this device writes in its folder, so
// every temporary file there is its own.
std::expected<void, SyncError> prepareOwnFolder(remote::RemoteStore& store, const std::string& self) {
  const std::string folder = remote::deviceFolder(self);
  if (auto made = store.makeFolder(folder); !made) return std::unexpected(remoteFailure(made.error()));
  auto entries = store.list(folder);
  if (!entries) return std::unexpected(remoteFailure(entries.error()));
  for (const remote::RemoteEntry& entry : *entries) {
    if (entry.folder || !remote::isTemporaryName(entry.name)) continue;
    if (auto removed = store.remove(folder + "/" + entry.name); !removed) return std::unexpected(remoteFailure(removed.error()));
  }
  return {};
}

std::expected<void, SyncError> publishPending(remote::RemoteStore& store, ChangeStore& changes, const crypto::UnlockedAccount& account,
                                              PassReport& report) {
  const std::string self = changes.deviceId();
  bool folderReady = false;
  std::uint64_t lastNumber = 0;
  while (true) {
    auto next = changes.nextOutgoing();
    if (!next) return std::unexpected(storeFailure(next.error()));
    if (!*next) return {};
    const OutgoingBatch& batch = **next;
    // Numbers only grow; a store handing out an old one again would loop here forever.
    if (batch.number <= lastNumber) {
      return std::unexpected(SyncError{SyncErrorKind::Store, std::nullopt, fmt::format("batch {} was offered twice", batch.number)});
    }
    lastNumber = batch.number;
    if (!folderReady) {
      if (auto prepared = prepareOwnFolder(store, self); !prepared) return prepared;
      folderReady = true;
    }
    const Bytes sealed = crypto::seal(account.key, {account.accountId, self, batch.number}, batch.bytes);
    auto created = store.create(remote::changePath(self, batch.number), sealed);
    // Already there: an earlier pass uploaded this very batch and stopped before noting it.
    if (!created && created.error().kind != remote::RemoteErrorKind::AlreadyExists) return std::unexpected(remoteFailure(created.error()));
    if (auto marked = changes.markPublished(batch.number); !marked) return std::unexpected(storeFailure(marked.error()));
    ++report.published;
  }
}

// Applies the device's files that follow what is already applied, in order, up to the first
// gap. Fails only when the server failed in a way that ends the whole pass.
std::expected<void, SyncError> fetchDevice(remote::RemoteStore& store, ChangeStore& changes, const crypto::UnlockedAccount& account,
                                           const std::string& device, std::uint64_t appliedUpTo, PassReport& report) {
  auto entries = store.list(remote::deviceFolder(device));
  if (!entries) {
    if (entries.error().kind == remote::RemoteErrorKind::NotFound) return {};
    return std::unexpected(remoteFailure(entries.error()));
  }
  std::set<std::uint64_t> present;
  for (const remote::RemoteEntry& entry : *entries) {
    if (auto number = remote::changeNumber(entry.name); number && !entry.folder && *number > appliedUpTo) present.insert(*number);
  }
  for (std::uint64_t number = appliedUpTo + 1; present.contains(number); ++number) {
    auto sealed = store.read(remote::changePath(device, number));
    if (!sealed) {
      // Listed a moment ago and gone now: a sync client is replacing it. Try again next pass.
      if (sealed.error().kind == remote::RemoteErrorKind::NotFound) return {};
      return std::unexpected(remoteFailure(sealed.error()));
    }
    auto plain = crypto::open(account.key, {account.accountId, device, number}, *sealed);
    if (!plain) {
      report.refused.push_back({device, number, "the change file is " + plain.error().text});
      return {};
    }
    if (auto applied = changes.applyRemote(device, number, *plain); !applied) {
      report.refused.push_back({device, number, applied.error().text});
      return {};
    }
    ++report.applied;
  }
  return {};
}

}  // namespace

std::expected<PassReport, SyncError> runSyncPass(remote::RemoteStore& store, ChangeStore& changes, const crypto::UnlockedAccount& account) {
  PassReport report;
  if (auto published = publishPending(store, changes, account, report); !published) return std::unexpected(published.error());

  auto devices = store.list(std::string(remote::kSyncFolder));
  if (!devices) return std::unexpected(remoteFailure(devices.error()));
  // Listings come in any order; a fixed one makes passes repeatable. Only the order within a
  // device matters to the merge.
  std::ranges::sort(*devices, {}, &remote::RemoteEntry::name);
  auto applied = changes.appliedUpTo();
  if (!applied) return std::unexpected(storeFailure(applied.error()));
  const std::string self = changes.deviceId();
  for (const remote::RemoteEntry& entry : *devices) {
    if (!entry.folder || entry.name == self || !remote::isDeviceId(entry.name)) continue;
    const auto known = applied->find(entry.name);
    const std::uint64_t upTo = known == applied->end() ? 0 : known->second;
    if (auto fetched = fetchDevice(store, changes, account, entry.name, upTo, report); !fetched) return std::unexpected(fetched.error());
  }
  return report;
}

}  // namespace nubo::sync
