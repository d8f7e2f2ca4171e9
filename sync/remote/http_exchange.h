#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "remote_error.h"
#include "sync/crypto/bytes.h"
#include "webdav_settings.h"

// One HTTPS request with Basic authentication through libcurl: https only, certificates and
// host names verified, redirects not followed (credentials go to the configured server only).
namespace nubo::sync::remote {

struct HttpRequest {
  std::string method;
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  const Bytes* body = nullptr;
};

struct HttpAnswer {
  long status = 0;
  Bytes body;
  std::optional<std::uint64_t> contentLength;  // as the server announced it, when it did
};

// One connection to the server, kept open between requests so a sync pass pays for the TLS
// handshake once, not per request. One request at a time: the store that owns it serialises.
class HttpConnection {
 public:
  HttpConnection();
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;

  // Fails only when no complete answer arrived: no connection, an untrusted certificate, a
  // timeout, the connection dropped mid-transfer, or a body beyond kMaxFileSize. Any status is
  // an answer; the caller decides what it means.
  std::expected<HttpAnswer, RemoteError> exchange(const WebDavSettings& settings, const HttpRequest& request);

 private:
  CURL* curl_;
};

}  // namespace nubo::sync::remote
