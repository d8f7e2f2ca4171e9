/*
 * Carries out the store operations as HTTP requests: urlOf checks a path and turns it into a URL,
 * exchange sends the request, and the status becomes a result or a RemoteError. A path that urlOf
 * refuses never reaches the network. Stores are made through open, which brings the base URL into
 * the form urlOf relies on. The requests share one connection behind a mutex that is held for a
 * single request, not for a whole operation such as create.
 */
#include "webdav_store.h"

#include <algorithm>
#include <cctype>

#include "http_status.h"
#include "propfind_listing.h"
#include "remote_layout.h"
#include "remote_path.h"

namespace nubo::sync::remote {
namespace {

// Asks for resourcetype alone, the property that tells a folder from a file; names come from the
// hrefs of the answer.
constexpr std::string_view kPropfindBody =
    R"(<?xml version="1.0" encoding="utf-8"?><propfind xmlns="DAV:"><prop><resourcetype/></prop></propfind>)";

bool success(long status) { return status >= 200 && status < 300; }

std::string percentEncoded(std::string_view part) {
  std::string out;
  // The bytes are taken as unsigned because std::isalnum is undefined for negative values and the
  // shift below must give an index from 0 to 15. Encoding goes byte by byte: a space becomes
  // "%20", and a UTF-8 "é" becomes "%C3%A9".
  for (unsigned char c : part) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0x0f];
    }
  }
  return out;
}

std::string urlPath(const std::string& url) {
  const std::size_t scheme = url.find("://");
  const std::size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return start == std::string::npos ? "/" : url.substr(start);
}

}  // namespace

std::expected<std::unique_ptr<WebDavStore>, RemoteError> WebDavStore::open(WebDavSettings settings) {
  if (!settings.url.starts_with("https://") || settings.url.size() <= 8) {
    return std::unexpected(RemoteError{RemoteErrorKind::Local, "the server address must begin with https://"});
  }
  // urlOf appends the first part of a path without a slash, so the base must end in one.
  if (!settings.url.ends_with('/')) settings.url += '/';
  // std::make_unique cannot reach the private constructor, hence the plain new.
  return std::unique_ptr<WebDavStore>(new WebDavStore(std::move(settings)));
}

WebDavStore::WebDavStore(WebDavSettings settings) : settings_(std::move(settings)) {}

std::expected<std::string, RemoteError> WebDavStore::urlOf(const std::string& path) const {
  if (!isInsideRoot(path)) return std::unexpected(RemoteError{RemoteErrorKind::Local, "not a path inside the sync folder: " + path});
  std::string url = settings_.url;
  // The check above rules out empty parts, so each round adds one. For "a/b" the parts are [0,1)
  // and [2,3); start then becomes 4, past the size of 3, and the loop ends.
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (start > 0) url += '/';
    url += percentEncoded(std::string_view(path).substr(start, end - start));
    start = end + 1;
  }
  return url;
}

std::expected<std::vector<RemoteEntry>, RemoteError> WebDavStore::list(const std::string& folder) {
  auto url = urlOf(folder);
  // Added before both uses below, so the path given to the parser is the one the request was sent
  // to, and the folder's own entry can be recognised by it.
  if (!url) return std::unexpected(url.error());
  *url += '/';
  const Bytes body(kPropfindBody.begin(), kPropfindBody.end());
  auto answer = exchange({"PROPFIND", *url, {"Depth: 1", "Content-Type: application/xml; charset=utf-8"}, &body});
  if (!answer) return std::unexpected(answer.error());
  // Only 207 Multi-Status carries a listing; even a plain 200 is an error here.
  if (answer->status != 207) return std::unexpected(statusError(answer->status, "listing " + folder));
  auto entries = parsePropfindListing(
      std::string_view(reinterpret_cast<const char*>(answer->body.data()), answer->body.size()), urlPath(*url));
  if (!entries) return std::unexpected(RemoteError{RemoteErrorKind::ServerFault, "listing " + folder + ": " + entries.error()});
  return *entries;
}

std::expected<Bytes, RemoteError> WebDavStore::read(const std::string& path) {
  auto url = urlOf(path);
  if (!url) return std::unexpected(url.error());
  auto answer = exchange({"GET", *url, {}, nullptr});
  if (!answer) return std::unexpected(answer.error());
  if (answer->status != 200) return std::unexpected(statusError(answer->status, "reading " + path));
  // The body is a member of the answer, so without std::move the return would copy the whole file.
  return std::move(answer->body);
}

std::expected<std::optional<std::uint64_t>, RemoteError> WebDavStore::fileSize(const std::string& path) {
  auto url = urlOf(path);
  if (!url) return std::unexpected(url.error());
  auto answer = exchange({"HEAD", *url, {}, nullptr});
  if (!answer) return std::unexpected(answer.error());
  // A missing file is a successful answer here, whereas read reports it as an error.
  if (answer->status == 404) return std::nullopt;
  if (answer->status != 200) return std::unexpected(statusError(answer->status, "looking at " + path));
  // A server may leave out the length. The file is there all the same, so the result is 0 and not
  // nullopt.
  return answer->contentLength.value_or(0);
}

std::expected<void, RemoteError> WebDavStore::makeFolder(const std::string& path) {
  auto url = urlOf(path);
  if (!url) return std::unexpected(url.error());
  auto answer = exchange({"MKCOL", *url + "/", {}, nullptr});
  if (!answer) return std::unexpected(answer.error());
  // 405: MKCOL on something that exists, which is what we wanted.
  if (success(answer->status) || answer->status == 405) return {};
  return std::unexpected(statusError(answer->status, "creating the folder " + path));
}

std::expected<void, RemoteError> WebDavStore::create(const std::string& path, const Bytes& bytes) {
  // Both URLs are worked out before anything is sent, so a refused path leaves nothing on the
  // server.
  auto url = urlOf(path);
  auto temporaryUrl = urlOf(temporaryPathFor(path));
  if (!url) return std::unexpected(url.error());
  if (!temporaryUrl) return std::unexpected(temporaryUrl.error());

  auto put = exchange({"PUT", *temporaryUrl, {"Content-Type: application/octet-stream"}, &bytes});
  if (!put) {
    // The server may hold part of the upload although no answer came. The outcome of the clean-up
    // is dropped, so the caller gets the error of the PUT.
    removeQuietly(*temporaryUrl);
    return std::unexpected(put.error());
  }
  if (!success(put->status)) return std::unexpected(statusError(put->status, "uploading " + path));

  // The final name appears only with this step, after the server has accepted the whole upload.
  auto move = exchange({"MOVE", *temporaryUrl, {"Destination: " + *url, "Overwrite: F"}, nullptr});
  if (move && success(move->status)) return {};
  // If only the answer to the MOVE was lost, the file may already have its final name. Deleting
  // the temporary URL does not touch it then, but the caller still gets an error, so an error does
  // not prove that the file is absent.
  removeQuietly(*temporaryUrl);
  if (!move) return std::unexpected(move.error());
  return std::unexpected(statusError(move->status, "naming " + path));
}

std::expected<void, RemoteError> WebDavStore::remove(const std::string& path) {
  auto url = urlOf(path);
  if (!url) return std::unexpected(url.error());
  auto answer = exchange({"DELETE", *url, {}, nullptr});
  if (!answer) return std::unexpected(answer.error());
  if (success(answer->status) || answer->status == 404) return {};
  return std::unexpected(statusError(answer->status, "removing " + path));
}

std::expected<HttpAnswer, RemoteError> WebDavStore::exchange(const HttpRequest& request) {
  // The mutex is not recursive: a caller must not hold it already. Requests of other threads may
  // come between the PUT and the MOVE of create; the random part of the temporary name keeps two
  // uploads apart.
  std::lock_guard lock(mutex_);
  return connection_.exchange(settings_, request);
}

// Best effort: a temporary file left behind takes space but is never read; the next pass that
// publishes removes it.
void WebDavStore::removeQuietly(const std::string& url) { (void)exchange({"DELETE", url, {}, nullptr}); }

}  // namespace nubo::sync::remote
