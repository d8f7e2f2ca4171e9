#pragma once

#include <expected>
#include <memory>
#include <mutex>

#include "http_exchange.h"
#include "remote_store.h"
#include "webdav_settings.h"

namespace nubo::sync::remote {

// A folder on a WebDAV server over HTTPS. A new file is PUT under a temporary name and then
// MOVEd to its final name with "Overwrite: F": a transfer cut short leaves only a temporary
// file that no reader takes, and an existing file is never replaced.
class WebDavStore final : public RemoteStore {
 public:
  // Refuses a URL that is not https://, so the password never travels in the clear.
  static std::expected<std::unique_ptr<WebDavStore>, RemoteError> open(WebDavSettings settings);

  std::expected<std::vector<RemoteEntry>, RemoteError> list(const std::string& folder) override;
  std::expected<Bytes, RemoteError> read(const std::string& path) override;
  std::expected<std::optional<std::uint64_t>, RemoteError> fileSize(const std::string& path) override;
  std::expected<void, RemoteError> makeFolder(const std::string& path) override;
  std::expected<void, RemoteError> create(const std::string& path, const Bytes& bytes) override;
  std::expected<void, RemoteError> remove(const std::string& path) override;

 private:
  explicit WebDavStore(WebDavSettings settings);
  std::expected<std::string, RemoteError> urlOf(const std::string& path) const;
  std::expected<HttpAnswer, RemoteError> exchange(const HttpRequest& request);
  void removeQuietly(const std::string& url);

  WebDavSettings settings_;
  std::mutex mutex_;  // one request at a time on the connection
  HttpConnection connection_;
};

}  // namespace nubo::sync::remote
