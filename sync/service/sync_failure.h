#pragma once

#include <string>

#include "sync/remote/remote_error.h"
#include "sync/run/sync_error.h"

// Why sync stopped, as a stable name the page chooses its words by, beside a text for people.
namespace nubo::sync::service {

struct SyncFailure {
  std::string reason;  // lower camel case, e.g. "unauthorised"
  std::string text;
};

SyncFailure failureOf(const remote::RemoteError& error);
SyncFailure failureOf(const SyncError& error);

}  // namespace nubo::sync::service
