/*
 * Opens the sync account in a store, or sets one up when none exists and the caller allows it. The
 * file is read first; only its absence leads on to creating one. Creation relies on the store
 * never replacing a file, so the loser of a race learns of it from AlreadyExists and unlocks the
 * winner's file instead.
 */
#include "account_access.h"

#include "sync/remote/remote_layout.h"

namespace nubo::sync {
namespace {

SyncError remoteFailure(const remote::RemoteError& error) { return SyncError{SyncErrorKind::Remote, error.kind, error.text}; }

std::expected<crypto::UnlockedAccount, SyncError> unlockText(const Bytes& text, std::string_view passphrase) {
  auto account = crypto::parseAccountFile(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  // A parse failure is carried into the same variable, so one switch sorts the refusals of both
  // steps.
  auto unlocked = account ? crypto::unlockAccount(*account, passphrase) : std::unexpected(account.error());
  if (unlocked) return std::move(*unlocked);
  switch (unlocked.error().refusal) {
    case crypto::AccountRefusal::WrongPassphrase:
      return std::unexpected(SyncError{SyncErrorKind::WrongPassphrase, std::nullopt, unlocked.error().text});
    case crypto::AccountRefusal::NewerFormat:
      return std::unexpected(SyncError{SyncErrorKind::NewerFormat, std::nullopt, unlocked.error().text});
    case crypto::AccountRefusal::Damaged:
      break;
  }
  return std::unexpected(SyncError{SyncErrorKind::DamagedAccount, std::nullopt, unlocked.error().text});
}

}  // namespace

std::expected<crypto::UnlockedAccount, SyncError> connectAccount(remote::RemoteStore& store, std::string_view passphrase,
                                                                 WhenNoAccount whenNone, const crypto::KdfParameters& forNewAccount) {
  auto existing = store.read(remote::accountPath());
  if (existing) return unlockText(*existing, passphrase);
  // Only NotFound means there is no account. After a timeout or a 403 one may well be there, so
  // nothing is created.
  if (existing.error().kind != remote::RemoteErrorKind::NotFound) return std::unexpected(remoteFailure(existing.error()));
  if (whenNone == WhenNoAccount::Refuse) {
    return std::unexpected(SyncError{SyncErrorKind::NoAccount, std::nullopt, "no sync account has been set up there yet"});
  }

  // The folder must exist before the file can be written into it. It is made only after the Refuse
  // check, so a device that may only join leaves nothing behind.
  if (auto made = store.makeFolder(std::string(remote::kSyncFolder)); !made) return std::unexpected(remoteFailure(made.error()));
  // The new key counts only if the create below succeeds. After a lost race it is dropped, and the
  // passphrase must fit the other device's file, or the result is WrongPassphrase.
  auto [file, unlocked] = crypto::createAccount(passphrase, forNewAccount);
  const std::string text = crypto::encodeAccountFile(file);
  auto created = store.create(remote::accountPath(), Bytes(text.begin(), text.end()));
  if (created) return unlocked;
  if (created.error().kind != remote::RemoteErrorKind::AlreadyExists) return std::unexpected(remoteFailure(created.error()));
  // Another device created the account a moment earlier: join theirs.
  auto theirs = store.read(remote::accountPath());
  if (!theirs) return std::unexpected(remoteFailure(theirs.error()));
  return unlockText(*theirs, passphrase);
}

}  // namespace nubo::sync
