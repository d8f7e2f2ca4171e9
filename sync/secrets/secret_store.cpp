/*
 * Saves, looks up and removes secrets through libsecret's blocking calls. The schema's name with
 * the kind and account attributes identifies an item, so all three operations must pass the same
 * ones to reach the same secret.
 */
#include "secret_store.h"

#include <libsecret/secret.h>

#include "identity/identity.h"

namespace nubo::sync::secrets {
namespace {

const SecretSchema* schema() {
  // Static because the schema below holds only the pointer from c_str(), which must stay valid as
  // long as the schema is used.
  static const std::string name = std::string(identity::kApplicationId) + ".Sync";
  static const SecretSchema value = {
      name.c_str(),
      SECRET_SCHEMA_NONE,
      {{"kind", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &value;
}

// Stored as an attribute and matched on lookup: changing a string here would leave secrets already
// saved under it unfound.
const char* kindName(SecretKind kind) { return kind == SecretKind::WebDavPassword ? "webdav-password" : "passphrase"; }

std::string label(SecretKind kind, const std::string& account) {
  return std::string(identity::kName) + (kind == SecretKind::WebDavPassword ? " sync server password: " : " sync passphrase: ") + account;
}

// Takes ownership of the error: the message is copied before the free.
SecretError failure(const char* doing, GError* error) {
  SecretError out{std::string(doing) + ": " + (error ? error->message : "the secret store did not answer")};
  if (error) g_error_free(error);
  return out;
}

}  // namespace

std::expected<void, SecretError> saveSecret(SecretKind kind, const std::string& account, const std::string& secret) {
  GError* error = nullptr;
  const gboolean saved = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label(kind, account).c_str(), secret.c_str(),
                                                    nullptr, &error, "kind", kindName(kind), "account", account.c_str(), nullptr);
  if (!saved) return std::unexpected(failure("cannot keep the secret in the secret store", error));
  return {};
}

std::expected<std::optional<std::string>, SecretError> loadSecret(SecretKind kind, const std::string& account) {
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "kind", kindName(kind), "account", account.c_str(), nullptr);
  // A null result means either a failure or no match; only the error tells them apart, so it is
  // tested first.
  if (error) return std::unexpected(failure("cannot read the secret store", error));
  if (!found) return std::optional<std::string>();
  std::string secret(found);
  // Wipes the store's copy before freeing it.
  secret_password_free(found);
  return std::optional<std::string>(std::move(secret));
}

std::expected<void, SecretError> forgetSecret(SecretKind kind, const std::string& account) {
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "kind", kindName(kind), "account", account.c_str(), nullptr);
  // The clear also returns false when nothing matched, so only an error counts as failure.
  if (error) return std::unexpected(failure("cannot remove the secret from the secret store", error));
  return {};
}

}  // namespace nubo::sync::secrets
