/*
 * Makes, writes, reads and unlocks the JSON record that lets a device turn a passphrase into the
 * account's key. createAccount draws an id and a salt, derives the key and seals an empty text as
 * the check value, and encodeAccountFile spells that out. In the other direction parseAccountFile
 * validates the fields it uses before unlockAccount derives the key from the stored salt and
 * settings and tries it on the check value. The functions share no state, and the key leaves only
 * in UnlockedAccount, never in the file.
 */
#include "account_file.h"

#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "envelope.h"
#include "hex.h"
#include "random_bytes.h"

namespace nubo::sync::crypto {
namespace {

constexpr int kAccountFormat = 1;
constexpr std::size_t kAccountIdBytes = 16;

// Sealing and unlocking must name the same place, because the envelope's tag covers it. Number 0
// keeps the check value apart from batches, which count from 1.
EnvelopePlace checkPlace(const std::string& accountId) { return EnvelopePlace{accountId, "", 0}; }

AccountError damaged(std::string why) { return AccountError{AccountRefusal::Damaged, "the account file is damaged: " + why}; }

}  // namespace

std::pair<AccountFile, UnlockedAccount> createAccount(std::string_view passphrase, const KdfParameters& kdf) {
  AccountFile account{randomHex(kAccountIdBytes), randomBytes(kSaltSize), kdf, {}};
  auto key = deriveKey(passphrase, account.salt, kdf);
  // Our own settings and salt are always accepted; failing here means memory ran out.
  if (!key) std::abort();
  // The sealed text is empty, so the check value is exactly kEnvelopeOverhead = 37 bytes, the
  // length parseAccountFile insists on.
  account.check = seal(*key, checkPlace(account.accountId), {});
  return {account, UnlockedAccount{account.accountId, *key}};
}

std::string encodeAccountFile(const AccountFile& account) {
  nlohmann::ordered_json json = {
      {"format", kAccountFormat},
      {"account", account.accountId},
      {"kdf", {{"name", "scrypt"}, {"n", account.kdf.costN}, {"r", account.kdf.blockSizeR}, {"p", account.kdf.parallelP}}},
      {"salt", toHex(account.salt)},
      {"check", toHex(account.check)},
  };
  return json.dump() + "\n";
}

std::expected<AccountFile, AccountError> parseAccountFile(std::string_view text) {
  // The false turns exceptions off: malformed text gives a discarded value, tested on the next
  // line.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::unexpected(damaged("not JSON"));
  const auto format = json.find("format");
  if (format == json.end() || !format->is_number_unsigned()) return std::unexpected(damaged("no format"));
  // Tested before the other fields, so a later format that changes them is reported as newer and
  // not as damaged.
  if (format->get<std::uint64_t>() != kAccountFormat) {
    return std::unexpected(AccountError{AccountRefusal::NewerFormat, "the account was set up by a newer version of the program"});
  }
  // A missing member and one of the wrong type both give nullopt; calling get on the wrong type
  // would throw.
  auto text_ = [&](const nlohmann::json& object, const char* name) -> std::optional<std::string> {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto number = [&](const nlohmann::json& object, const char* name) -> std::optional<std::uint64_t> {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<std::uint64_t>();
  };
  const auto accountId = text_(json, "account");
  const auto salt = text_(json, "salt").and_then(fromHex);
  const auto check = text_(json, "check").and_then(fromHex);
  const auto kdf = json.find("kdf");
  if (!accountId || accountId->size() != kAccountIdBytes * 2 || !fromHex(*accountId)) return std::unexpected(damaged("bad account id"));
  if (!salt || salt->size() != kSaltSize) return std::unexpected(damaged("bad salt"));
  if (!check || check->size() != kEnvelopeOverhead) return std::unexpected(damaged("bad check value"));
  // An absent name is nullopt, which compares unequal to "scrypt", so it is refused here too.
  if (kdf == json.end() || !kdf->is_object() || text_(*kdf, "name") != "scrypt") return std::unexpected(damaged("unknown key derivation"));
  const auto n = number(*kdf, "n");
  const auto r = number(*kdf, "r");
  const auto p = number(*kdf, "p");
  // The range test must precede the narrowing casts: 4294967304 would become 8 and then pass
  // checkKdfParameters.
  if (!n || !r || !p || *r > UINT32_MAX || *p > UINT32_MAX) return std::unexpected(damaged("bad key derivation settings"));
  AccountFile account{*accountId, *salt, KdfParameters{*n, static_cast<std::uint32_t>(*r), static_cast<std::uint32_t>(*p)}, *check};
  if (auto accepted = checkKdfParameters(account.kdf); !accepted) return std::unexpected(damaged(accepted.error()));
  return account;
}

std::expected<UnlockedAccount, AccountError> unlockAccount(const AccountFile& account, std::string_view passphrase) {
  auto key = deriveKey(passphrase, account.salt, account.kdf);
  if (!key) return std::unexpected(damaged(key.error()));
  // The tag cannot say what differs, so an altered id, salt or check value is also reported as a
  // wrong passphrase.
  if (!open(*key, checkPlace(account.accountId), account.check)) {
    return std::unexpected(AccountError{AccountRefusal::WrongPassphrase, "the passphrase does not open this account"});
  }
  return UnlockedAccount{account.accountId, *key};
}

}  // namespace nubo::sync::crypto
