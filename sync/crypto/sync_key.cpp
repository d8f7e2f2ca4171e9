/*
 * Wipes each key copy with OPENSSL_cleanse, which optimisers do not remove.
 */
#include "sync_key.h"

#include <openssl/crypto.h>

namespace nubo::sync::crypto {

SyncKey::~SyncKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

}  // namespace nubo::sync::crypto
