#pragma once

#include <optional>
#include <string>

#include "sync/remote/remote_error.h"

namespace nubo::sync {

enum class SyncErrorKind {
  Remote,           // the server or folder failed; `remote` says how
  NoAccount,        // nothing set up there yet, and this device was asked to join, not create
  WrongPassphrase,
  DamagedAccount,   // the account file is unreadable
  NewerFormat,      // a later version of the program set the account up
  Store,            // this device's change log failed
};

struct SyncError {
  SyncErrorKind kind;
  std::optional<remote::RemoteErrorKind> remote;
  std::string text;  // for people
};

}  // namespace nubo::sync
