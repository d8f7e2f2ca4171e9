#pragma once

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// HTTPS GET through libcurl with the updater's transport rules: https only, certificates and
// host names verified, unless the configuration's dangerous switches say otherwise.
namespace nubo::update::http {

// What the caller of a check may add to its requests; the download reuses them.
struct RequestSettings {
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<long> timeoutMs;
  std::optional<std::string> proxy;
};

struct TransportPolicy {
  std::string userAgent;
  bool allowInsecureProtocol = false;
  bool acceptInvalidCerts = false;
  bool acceptInvalidHostnames = false;
  std::string trustedCaFile;
};

struct ResponseHead {
  long status = 0;
  std::map<std::string, std::string> headers;  // names in lower case; a repeated header keeps its last value

  const std::string* header(std::string_view lowerCaseName) const;
};

// Receives each piece of the body as it arrives; answering false stops the transfer.
using OnPiece = std::function<bool(const ResponseHead& head, std::string_view piece)>;

// Sends the request with the header Accept: `accept` unless the settings set Accept, and
// streams the body to `onPiece`. Fails with the client's message when the request cannot be
// sent or the transfer breaks; a transfer that `onPiece` stopped is not a failure.
std::expected<ResponseHead, std::string> get(const std::string& url, std::string_view accept,
                                             const RequestSettings& settings, const TransportPolicy& policy,
                                             const OnPiece& onPiece);

// "404 Not Found": the status with its standard reason phrase, or the bare number when the
// status has none.
std::string statusText(long status);

}  // namespace nubo::update::http
