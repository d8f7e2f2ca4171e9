#pragma once

#include <expected>
#include <string_view>

#include "sync/crypto/account_file.h"
#include "sync/remote/remote_store.h"
#include "sync_error.h"

namespace nubo::sync {

enum class WhenNoAccount { Create, Refuse };

// Reads the account file and proves the passphrase against it, deriving the key once for the
// session. With WhenNoAccount::Create the first device writes a new account; when two devices
// race to do so, the file written first wins and the other device joins it. Joining is the
// safe choice for a folder a file-sync service has not finished bringing over: creating there
// would split the devices into two accounts.
std::expected<crypto::UnlockedAccount, SyncError> connectAccount(remote::RemoteStore& store, std::string_view passphrase,
                                                                 WhenNoAccount whenNone,
                                                                 const crypto::KdfParameters& forNewAccount = {});

}  // namespace nubo::sync
