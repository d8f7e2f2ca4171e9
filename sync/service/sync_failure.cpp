/*
 * Maps errors from the remote store and from a sync pass to a stable reason string, carrying the
 * error's own text along unchanged. Both overloads share one table for remote kinds, so a locked
 * file reads "locked" whichever way the error arrives.
 */
#include "sync_failure.h"

namespace nubo::sync::service {

namespace {

std::string remoteReason(remote::RemoteErrorKind kind) {
  using enum remote::RemoteErrorKind;
  switch (kind) {
    case Unauthorized:
    case Forbidden:
      return "unauthorised";
    // Both say the place (or a folder in it) is not there: a missing folder is 404 from some
    // servers and 409 from others.
    case NotFound:
    case Conflict:
      return "notFound";
    case Locked:
      return "locked";
    case InsufficientStorage:
      return "serverFull";
    case Unreachable:
    case Certificate:
      return "unreachable";
    case Local:
      return "folderNotWritable";
    case AlreadyExists:
    case ServerFault:
      return "serverFault";
  }
  // Reached only by a value outside the enum; with no default case, the compiler can warn when a
  // new kind is not handled.
  return "serverFault";
}

}  // namespace

SyncFailure failureOf(const remote::RemoteError& error) { return {remoteReason(error.kind), error.text}; }

SyncFailure failureOf(const SyncError& error) {
  switch (error.kind) {
    case SyncErrorKind::Remote:
      // The remote kind is optional, so a remote error without one falls back to the general
      // reason.
      return {error.remote ? remoteReason(*error.remote) : "serverFault", error.text};
    case SyncErrorKind::NoAccount:
      return {"noAccount", error.text};
    case SyncErrorKind::WrongPassphrase:
      return {"wrongPassphrase", error.text};
    case SyncErrorKind::DamagedAccount:
      return {"damagedFile", error.text};
    case SyncErrorKind::NewerFormat:
      return {"newerVersion", error.text};
    case SyncErrorKind::Store:
      return {"localDatabase", error.text};
  }
  return {"serverFault", error.text};
}

}  // namespace nubo::sync::service
