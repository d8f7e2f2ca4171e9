#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "bytes.h"
#include "key_derivation.h"
#include "sync_key.h"

// The one file every device of an account reads first: which account this is and how its key
// is made from the passphrase. It holds no secret: the salt and settings are public inputs of
// the derivation, and the check value is an empty sealed envelope that only the right key
// opens, so a wrong passphrase is told apart before any change file is touched.
//
//   {"format":1,"account":"<32 hex>","kdf":{"name":"scrypt","n":131072,"r":8,"p":1},
//    "salt":"<32 hex>","check":"<hex of the sealed check value>"}
namespace nubo::sync::crypto {

struct AccountFile {
  std::string accountId;
  Bytes salt;
  KdfParameters kdf;
  Bytes check;
};

struct UnlockedAccount {
  std::string accountId;
  SyncKey key;
};

enum class AccountRefusal {
  Damaged,          // unreadable, or not this program's
  NewerFormat,      // a later version of the program made it
  WrongPassphrase,
};

struct AccountError {
  AccountRefusal refusal;
  std::string text;  // for people
};

// A new account with a fresh id and salt, and its key.
std::pair<AccountFile, UnlockedAccount> createAccount(std::string_view passphrase, const KdfParameters& kdf = {});

std::string encodeAccountFile(const AccountFile& account);
std::expected<AccountFile, AccountError> parseAccountFile(std::string_view text);

// Derives the key and proves it against the check value.
std::expected<UnlockedAccount, AccountError> unlockAccount(const AccountFile& account, std::string_view passphrase);

}  // namespace nubo::sync::crypto
