#pragma once

#include <expected>
#include <optional>
#include <string>

// The WebDAV password and the passphrase live in the desktop's secret store (the Secret
// Service, through libsecret), which keeps them encrypted under the user's login; they are
// never written to a file of ours. Each call may wait on the store (it can ask the user to
// unlock it), so call from a worker thread, never the GTK main thread.
namespace nubo::sync::secrets {

enum class SecretKind { WebDavPassword, Passphrase };

struct SecretError {
  std::string text;  // for people; never contains the secret
};

// `account` names whose secret it is: the server URL with the user name, or the folder.
std::expected<void, SecretError> saveSecret(SecretKind kind, const std::string& account, const std::string& secret);
// nullopt when none is stored.
std::expected<std::optional<std::string>, SecretError> loadSecret(SecretKind kind, const std::string& account);
std::expected<void, SecretError> forgetSecret(SecretKind kind, const std::string& account);

}  // namespace nubo::sync::secrets
