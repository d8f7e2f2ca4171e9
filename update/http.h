#pragma once

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

// HTTPS GET through libcurl with the updater's transport rules: https only, certificates and
// host names verified.
namespace nubo::update::http {

struct TransportPolicy {
  std::string userAgent;
  std::string trustedCaFile;
};

struct ResponseHead {
  long status = 0;
  std::map<std::string, std::string> headers;  // names in lower case; a repeated header keeps its last value

  const std::string* header(std::string_view lowerCaseName) const;
};

// Receives each piece of the body as it arrives; answering false stops the transfer.
using OnPiece = std::function<bool(const ResponseHead& head, std::string_view piece)>;

// Sends the request with the header Accept: `accept` and streams the body to `onPiece`. Fails
// with the client's message when the request cannot be sent or the transfer breaks; a transfer
// that `onPiece` stopped is not a failure.
std::expected<ResponseHead, std::string> get(const std::string& url, std::string_view accept,
                                             const TransportPolicy& policy, const OnPiece& onPiece);

// "404 Not Found": the status with its standard reason phrase, or the bare number when the
// status has none.
std::string statusText(long status);

}  // namespace nubo::update::http
